#pragma once
// The values a Suunto chart read, copied into the exercise editor.

class TfrmMaintenance;
class TChartSuunto;

void LoadSuuntoSummary(TfrmMaintenance &AEditor, TChartSuunto &AChart);

#pragma once
// The values a SRM chart read, copied into the exercise editor.

class TfrmMaintenance;
class TChartSRM;

void LoadSRMSummary(TfrmMaintenance &AEditor, TChartSRM &AChart);

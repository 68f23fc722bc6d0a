#pragma once
// The values a HAC4 chart read, copied into the exercise editor.

class TfrmMaintenance;
class TChartHAC4;

void LoadHAC4Summary(TfrmMaintenance &AEditor, TChartHAC4 &AChart);

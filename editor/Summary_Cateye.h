#pragma once
// The values a Cateye chart read, copied into the exercise editor.

class TfrmMaintenance;
class TChartCateye;

void LoadCateyeSummary(TfrmMaintenance &AEditor, TChartCateye &AChart);

#pragma once
// What a Timex recording gives the exercise editor.

class TfrmMaintenance;
class TChartTimex;

void LoadTimexSummary(TfrmMaintenance &AEditor, TChartTimex &AChart);

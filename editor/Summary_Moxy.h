#pragma once
// The values a Moxy chart read, copied into the exercise editor.

class TfrmMaintenance;
class TChartMoxy;

void LoadMoxySummary(TfrmMaintenance &AEditor, TChartMoxy &AChart);

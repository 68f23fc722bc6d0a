#pragma once
// The Cardio chart's session values (raw heart-rate files, manual entry) into the editor.

class TfrmMaintenance;
class TChartCardio;

void LoadCardioSummary(TfrmMaintenance &AEditor, TChartCardio &AChart);

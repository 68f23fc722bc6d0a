#pragma once
// The session an SLG chart wrote into the editor (in miles when the Suunto conversion is on).

class TfrmMaintenance;
class THVSLGChart;

void LoadSLGSummary(TfrmMaintenance &AEditor, THVSLGChart &AChart);

#pragma once
// The PowerTap chart's session values (PowerTap and converted Kettler files) into the editor.

class TfrmMaintenance;
class THVPowerTapChart;

void LoadPowerTapSummary(TfrmMaintenance &AEditor, THVPowerTapChart &AChart);

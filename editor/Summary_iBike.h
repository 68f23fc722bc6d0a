#pragma once
// What an iBike ride gives the exercise editor, in the units of the sport "Cycling".

class TfrmMaintenance;
class THViBikeChart;

void LoadiBikeSummary(TfrmMaintenance &AEditor, THViBikeChart &AChart);

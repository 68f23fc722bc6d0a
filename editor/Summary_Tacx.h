#pragma once
// What a Tacx recording gives the exercise editor. The CompuTrainer's summary takes the same
// values of its own chart (LoadTrainerSummary).

class TfrmMaintenance;
class THVTacxChart;
class THVTrainerChart;

void LoadTacxSummary(TfrmMaintenance &AEditor, THVTacxChart &AChart);
// The values both trainer charts give: date, duration, heart rate, cadence, distance, speeds,
// power and the heart and power zones.
void LoadTrainerSummary(TfrmMaintenance &AEditor, THVTrainerChart &AChart);

#pragma once
// What a CompuTrainer recording gives the exercise editor (the values of the Tacx summary).

class TfrmMaintenance;
class THVCompuTrainerChart;

void LoadCompuTrainerSummary(TfrmMaintenance &AEditor, THVCompuTrainerChart &AChart);

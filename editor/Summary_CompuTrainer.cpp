/*
 * Hands the CompuTrainer chart to the trainer loader shared with Tacx.
 */
#include "editor/Summary_CompuTrainer.h"

#include "editor/Summary_Tacx.h"
#include "recordings/HVCompuTrainerChart.h"

void LoadCompuTrainerSummary(TfrmMaintenance &AEditor, THVCompuTrainerChart &AChart) {
    LoadTrainerSummary(AEditor, AChart);
}

#include "editor/HeartImportKinds.h"
#include "editor/Summary_Timex.h"
#include "editor/Summary_CompuTrainer.h"
#include "editor/Summary_Tacx.h"
#include "editor/Summary_iBike.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();

    // Timex, the two trainers and iBike: each loader reads its own kind of chart.
    k.LoadSummary[static_cast<int>(TDeviceChart::Timex)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<TChartTimex *>(&AChart))
            LoadTimexSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::Tacx)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVTacxChart *>(&AChart))
            LoadTacxSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::CompuTrainer)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVCompuTrainerChart *>(&AChart))
            LoadCompuTrainerSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::iBike)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THViBikeChart *>(&AChart))
            LoadiBikeSummary(AEditor, *chart);
    };
}

#include "editor/HeartImportKinds.h"
#include "editor/Summary_Cardio.h"
#include "editor/Summary_PowerTap.h"
#include "editor/Summary_SLG.h"
#include "recordings/HVCardioChart.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVSLGChart.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();

    // PowerTap (and converted Kettler), SLG and Cardio (raw and manual) summaries.
    k.LoadSummary[static_cast<int>(TDeviceChart::PowerTap)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVPowerTapChart *>(&AChart))
            LoadPowerTapSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::SLG)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVSLGChart *>(&AChart))
            LoadSLGSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::Cardio)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<TChartCardio *>(&AChart))
            LoadCardioSummary(AEditor, *chart);
    };
}

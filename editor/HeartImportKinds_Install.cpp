#include "editor/HeartImportKinds.h"
#include "editor/Summary_Garmin.h"
#include "recordings/HVGarminChart.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();

    k.LoadSummary[static_cast<int>(TDeviceChart::Garmin)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *garmin = dynamic_cast<THVGarminChart *>(&AChart))
            LoadGarminSummary(AEditor, *garmin);
    };
}

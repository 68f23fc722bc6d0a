#include "editor/HeartImportKinds.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/Summary_Garmin.h"
#include "recordings/HVGarminChart.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();

    // Polar: the editor reads the recording and the Polar software's files itself.
    k.LoadPolarSummary = [](TfrmMaintenance &AEditor, THeartChart &AChart, const QString &AChosenFile,
                            const QString &AStoredFile, const QString &AAthlete) {
        LoadPolarSummary(AEditor, AChart, AChosenFile, AStoredFile, AAthlete, true);
    };
    k.ImportPolarDayFile = [](TfrmMaintenance &AEditor, const QString &AFile, const QString &AAthlete,
                              const std::function<void()> &AAdded) {
        ImportPolarDayFile(AEditor, AFile, AAthlete, true, AAdded);
    };

    k.LoadSummary[static_cast<int>(TDeviceChart::Garmin)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *garmin = dynamic_cast<THVGarminChart *>(&AChart))
            LoadGarminSummary(AEditor, *garmin);
    };
}

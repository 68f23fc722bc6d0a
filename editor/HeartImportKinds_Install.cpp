#include "editor/HeartImportKinds.h"
#include "editor/Form_Maintenance_Polar.h"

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
}

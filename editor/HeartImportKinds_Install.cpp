#include "editor/HeartImportKinds.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/Summary_Cateye.h"
#include "editor/Summary_Garmin.h"
#include "editor/Summary_HAC4.h"
#include "editor/Summary_Moxy.h"
#include "editor/Summary_SRM.h"
#include "editor/Summary_Suunto.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"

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

    // Cateye, HAC4, SRM, Moxy and Suunto: each loader reads its own kind of chart.
    {
        const auto forChart = []<class TChart>(void (*ALoad)(TfrmMaintenance &, TChart &)) {
            return THeartImportKinds::TSummaryLoader([ALoad](TfrmMaintenance &AEditor, THeartChart &AChart) {
                if (auto *chart = dynamic_cast<TChart *>(&AChart))
                    ALoad(AEditor, *chart);
            });
        };
        k.LoadSummary[static_cast<int>(TDeviceChart::HAC4)] = forChart(&LoadHAC4Summary);
        k.LoadSummary[static_cast<int>(TDeviceChart::Suunto)] = forChart(&LoadSuuntoSummary);
        k.LoadSummary[static_cast<int>(TDeviceChart::SRM)] = forChart(&LoadSRMSummary);
        k.LoadSummary[static_cast<int>(TDeviceChart::Cateye)] = forChart(&LoadCateyeSummary);
        k.LoadSummary[static_cast<int>(TDeviceChart::Moxy)] = forChart(&LoadMoxySummary);
    }
}

/*
 * Fills the shared THeartImportKinds table. The two Polar entries forward to the editor's own
 * Polar readers, with true as the extra last argument. Each LoadSummary slot, indexed by its
 * TDeviceChart value, gets a loader that casts the THeartChart to that kind's chart class and
 * calls its summary function. A chart of another class fails the cast, so that loader leaves the
 * editor unchanged. The Polar slot of LoadSummary is not filled here, and calling the function
 * again only reassigns the same entries.
 */
#include "editor/HeartImportKinds.h"
#include "editor/Form_Maintenance.h"
#include <QFileInfo>
#include "editor/Form_Maintenance_Polar.h"
#include "editor/Summary_Cardio.h"
#include "editor/Summary_Cateye.h"
#include "editor/Summary_CompuTrainer.h"
#include "editor/Summary_Garmin.h"
#include "editor/Summary_HAC4.h"
#include "editor/Summary_Moxy.h"
#include "editor/Summary_PowerTap.h"
#include "editor/Summary_SLG.h"
#include "editor/Summary_SRM.h"
#include "editor/Summary_Suunto.h"
#include "editor/Summary_Tacx.h"
#include "editor/Summary_Timex.h"
#include "editor/Summary_iBike.h"
#include "recordings/HVCardioChart.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVSLGChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();

    // Polar: the editor reads the recording and the Polar software's files itself.
    k.LoadPolarSummary = [](TfrmMaintenance &AEditor, THeartChart &AChart, const QString &AChosenFile,
                            const QString &AStoredFile, const QString &AAthlete) {
        return LoadPolarSummary(AEditor, AChart, AChosenFile, AStoredFile, AAthlete, true);
    };
    k.ImportPolarDayFile = [](TfrmMaintenance &AEditor, const QString &AFile, const QString &AAthlete,
                              const std::function<void()> &AAdded) {
        ImportPolarDayFile(AEditor, AFile, AAthlete, true, AAdded);
    };

    // Garmin and the kinds below use dynamic_cast, while the remaining kinds use qobject_cast.
    // Either way a null result skips the load.
    k.LoadSummary[static_cast<int>(TDeviceChart::Garmin)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *garmin = dynamic_cast<THVGarminChart *>(&AChart))
            LoadGarminSummary(AEditor, *garmin);
    };

    // Cateye, HAC4, SRM, Moxy and Suunto: each loader reads its own kind of chart.
    {
        // A template lambda: TChart is deduced from the second parameter of the function pointer,
        // for example HAC4's chart class from &LoadHAC4Summary. The pointer is captured by value
        // in the returned TSummaryLoader.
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

    // Timex, the two trainers and iBike: each loader reads its own kind of chart.
    k.LoadSummary[static_cast<int>(TDeviceChart::Timex)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        // The heart-file name is set to the stored file's name without its folder, before the
        // summary is loaded. An empty stored name keeps the editor's current one.
        if (auto *chart = qobject_cast<TChartTimex *>(&AChart)) {
            // The chart wrote the sample file itself; the exercise refers to it.
            if (!chart->StoredFileName().isEmpty())
                AEditor.SetHeartFileName(QFileInfo(chart->StoredFileName()).fileName());
            LoadTimexSummary(AEditor, *chart);
        }
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::Tacx)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVTacxChart *>(&AChart))
            LoadTacxSummary(AEditor, *chart);
    };
    // CompuTrainer goes through its own loader, which reuses the Tacx trainer summary.
    k.LoadSummary[static_cast<int>(TDeviceChart::CompuTrainer)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVCompuTrainerChart *>(&AChart))
            LoadCompuTrainerSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::iBike)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THViBikeChart *>(&AChart))
            LoadiBikeSummary(AEditor, *chart);
    };

    // PowerTap (and converted Kettler), SLG and Cardio (raw and manual) summaries.
    k.LoadSummary[static_cast<int>(TDeviceChart::PowerTap)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVPowerTapChart *>(&AChart))
            LoadPowerTapSummary(AEditor, *chart);
    };
    k.LoadSummary[static_cast<int>(TDeviceChart::SLG)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<THVSLGChart *>(&AChart))
            LoadSLGSummary(AEditor, *chart);
    };
    // Raw files and manual entries both arrive as the Cardio chart class.
    k.LoadSummary[static_cast<int>(TDeviceChart::Cardio)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
        if (auto *chart = qobject_cast<TChartCardio *>(&AChart))
            LoadCardioSummary(AEditor, *chart);
    };
}

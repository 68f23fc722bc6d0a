// The Preferences command: the options dialog on a chosen page, then the options applied
// to the grids, the calendar and the charts; and the recalculation of every exercise's
// points when the points method changes.
#include "mainwindow/Form_Main.h"
#include "mainwindow/ExerciseTables.h"
#include "dialogs/Form_Options.h"
#include "foundation/HVGrid.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVHeartChart_Samples.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// Progress and pending events at most this often while recalculating: a diary of many
// thousand exercises would otherwise spend most of its time repainting.
constexpr qint64 kProgressInterval = 50;

} // namespace

// ---- the command ------------------------------------------------------------------------------------

void TfrmMain::InstallOptionsCommand() {
    actToolsOptions->setText(QStringLiteral("&Preferences"));
    actToolsOptions->setToolTip(QStringLiteral("Preferences"));
    actToolsOptions->setStatusTip(QStringLiteral("Change the options of Halvoran Runvale"));
    disconnect(actToolsOptions, &QAction::triggered, nullptr, nullptr);
    connect(actToolsOptions, &QAction::triggered, this, &TfrmMain::actToolsOptionsExecute);
    if (hv::RibbonTab *tools = Ribbon()->tab(QStringLiteral("Tools"))) {
        hv::RibbonGroup *settings = tools->group(QStringLiteral("Settings"));
        if (!settings)
            settings = tools->addGroup(QStringLiteral("Settings"));
        settings->addLargeButton(actToolsOptions);
    }
}

void TfrmMain::ShowOptionsPage(int APage) {
    OptionsTabIndex = APage;
    actToolsOptions->trigger();
}

void TfrmMain::actToolsOptionsExecute() {
    QPointer<TfrmOptions> form = new TfrmOptions(this);
    {
        // One-shot: the next plain Preferences opens the first page, also after a failure.
        struct TRelease {
            TfrmMain *main;
            QPointer<TfrmOptions> &form;
            ~TRelease() {
                main->OptionsTabIndex = 0;
                if (form) {
                    form->hide();
                    delete form.data();
                }
            }
        } release{this, form};
        form->SelectPage(OptionsTabIndex);
        form->ShowModal();
    }
    ApplyOptions();
}

void TfrmMain::ApplyOptions() {
    TMainPageHooks &h = Hooks();
    if (THVGrid *grid = Grid())
        grid->RefreshColour();
    RunHook(h.ReloadPlannerDetails);
    RunHook(h.ReloadPlanner);
    RunHook(h.ApplyDeviceChartOptions);
    RegWriteInteger(kOptionsKey, QStringLiteral("PolarConnection"), Options.PolarConnection);
    RegWriteInteger(kOptionsKey, QStringLiteral("PolarSonicLink"), Options.PolarSonicLink);
    RunHook(h.ReloadChartFilterLookups);
    HeartRateCorrectionOn = Options.HRCorrection;
    for (const auto &apply : h.ApplyDistributionOptions)
        RunHook(apply);
    for (const auto &apply : h.ApplyGoogleEarthOptions)
        RunHook(apply);
    ApplyHeartZoneSettings();
    ApplyPowerZoneColours();
    RunHook(h.ApplyHeartArrivalOptions);
}

// ---- points recalculation -----------------------------------------------------------------------------

namespace {

// What the recalculation changes on the exercise table, the log and calendar views, the
// status bar and the cursor; everything is put back when it goes, on every path.
class TPointsRecalculation {
public:
    explicit TPointsRecalculation(TfrmMain &AMain) : FMain(AMain), FTables(*AMain.Tables()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        THVGrid *grid = AMain.Grid() ? AMain.Grid() : AMain.findChild<THVGrid *>(QStringLiteral("Grid"));
        if (grid && grid->ActiveView()) {
            FLogView = grid->ActiveView();
            FLogView->BeginUpdate();
        }
        if ((FPlannerView = AMain.Page(apPlanner))) {
            FPlannerUpdates = FPlannerView->updatesEnabled();
            FPlannerView->setUpdatesEnabled(false);
        }
        // The clones hear every row's change; their views catch up once at the end.
        for (hv::DataSet *clone : Clones())
            clone->DisableControls();
        hv::DataSet &master = *FTables.cdsMaster;
        master.DisableControls();
        FPosition = master.GetBookmark();
        FFilter = master.Filter();
        FFiltered = master.Filtered();
        master.SetFiltered(false);
        FStatus = AMain.StatusPanelText();
        if ((FProgress = AMain.dxmStatusProgress)) {
            FProgressVisible = FProgress->isVisible();
            FProgress->setMaximum(std::max(1, master.RecordCount()));
            FProgress->setValue(0);
            FProgress->setVisible(true);
        }
        AMain.StatusText(QStringLiteral("Calculating points.  Please wait..."));
        PendingEvents();
    }

    ~TPointsRecalculation() {
        hv::DataSet &master = *FTables.cdsMaster;
        FMain.StatusText(FStatus);
        if (FProgress) {
            FProgress->setValue(0);
            FProgress->setVisible(FProgressVisible);
        }
        // Each step on its own, so one that fails leaves the others done.
        Try([&] {
            if (master.State() != hv::DataSetState::Browse)
                master.Cancel();
        });
        Try([&] { master.SetFilter(FFilter); });
        Try([&] { master.SetFiltered(FFiltered); });
        Try([&] {
            if (FPosition >= 0 && master.BookmarkValid(FPosition))
                master.GotoBookmark(FPosition);
        });
        for (hv::DataSet *clone : Clones())
            clone->EnableControls();
        master.EnableControls();
        if (FPlannerView)
            FPlannerView->setUpdatesEnabled(FPlannerUpdates);
        if (FLogView)
            FLogView->EndUpdate();
        QApplication::restoreOverrideCursor();
    }
    TPointsRecalculation(const TPointsRecalculation &) = delete;
    TPointsRecalculation &operator=(const TPointsRecalculation &) = delete;

    // Every exercise gets APoints of its row; all or nothing.
    template <class F> void Run(F APoints) {
        hv::DataSet &master = *FTables.cdsMaster;
        std::vector<hv::Bookmark> rows;
        rows.reserve(size_t(master.RecordCount()));
        for (master.First(); !master.Eof(); master.Next())
            rows.push_back(master.GetBookmark());
        hv::Field *points = FTables.cdsMasterPoints;
        const bool logging = master.LogChanges();
        master.SetLogChanges(true);
        const int savePoint = master.SavePoint();
        std::exception_ptr error;
        try {
            QElapsedTimer shown;
            shown.start();
            int done = 0;
            for (const hv::Bookmark row : rows) {
                master.GotoBookmark(row);
                master.Edit();
                points->SetAsInteger(APoints());
                master.Post();
                ++done;
                if (shown.elapsed() >= kProgressInterval) {
                    Progress(done);
                    shown.restart();
                }
            }
            Progress(done);
        } catch (...) {
            error = std::current_exception();
            try {
                if (master.State() != hv::DataSetState::Browse)
                    master.Cancel();
                master.SetSavePoint(savePoint);
            } catch (...) {
            }
        }
        master.SetLogChanges(logging);
        if (error)
            std::rethrow_exception(error);
    }

private:
    template <class F> static void Try(F AStep) {
        try {
            AStep();
        } catch (...) {
        }
    }
    std::vector<hv::DataSet *> Clones() const {
        std::vector<hv::DataSet *> clones;
        for (hv::DataSet *clone : {FTables.cdsPlanner, FTables.cdsChart, FTables.cdsHeart})
            if (clone)
                clones.push_back(clone);
        return clones;
    }
    void Progress(int ADone) {
        if (FProgress)
            FProgress->setValue(ADone);
        PendingEvents();
    }
    // The window repaints and timers run; clicks and keys wait until the work is done.
    static void PendingEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    TfrmMain &FMain;
    TExerciseTables &FTables;
    QPointer<hv::GridView> FLogView;
    QPointer<QWidget> FPlannerView;
    bool FPlannerUpdates = true;
    hv::Bookmark FPosition = -1;
    QString FFilter;
    bool FFiltered = false;
    QString FStatus;
    QPointer<QProgressBar> FProgress;
    bool FProgressVisible = false;
};

} // namespace

void TfrmMain::CalculateDistancePoints() {
    TExerciseTables &t = *FTables;
    // A cursor of its own on the sports table, so the table keeps its position; each sport
    // is looked up once.
    hv::DataSet sports;
    if (hv::DataSet *table = SportsTable(); table && table->Active())
        sports.CloneCursor(*table, true);
    struct TSportPoints { QString unit; int points = 0; bool known = false; };
    QHash<QString, TSportPoints> known;
    TPointsRecalculation recalculation(*this);
    recalculation.Run([&]() -> int {
        const QString sport = t.dsPomvexSport->AsString();
        auto it = known.find(sport);
        if (it == known.end()) {
            TSportPoints p;
            if (sports.Active())
                p.known = GetSportUnitAndPoints(&sports, sport, p.unit, p.points, false);
            it = known.insert(sport, p);
        }
        return it->known ? GetDistancePoints(it->unit, it->points, t.dsPomvexDistance->AsFloat()) : 0;
    });
}

void TfrmMain::CalculateIntensityPoints() {
    TExerciseTables &t = *FTables;
    TPointsRecalculation recalculation(*this);
    recalculation.Run([&]() -> int {
        return GetIntensityPoints(t.cdsMasterIntensity->AsInteger(), t.dsPomvexDuration->AsDateTime());
    });
}

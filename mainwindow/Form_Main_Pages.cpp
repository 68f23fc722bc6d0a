// The main window's page-dependent commands: enabling by page, the navigator's compact
// and pinned states, the window-size commands and the heart page's arrangement.
#include "mainwindow/Form_Main.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVReportPreview.h"
#include "foundation/Unit_ObjectProg.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include "platform/ui/DateTimeEdit.h"
#include <QLineEdit>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

// A function-local static, so one hook is shared by every main window; it stays empty until
// something assigns it. actListUpdate treats an empty hook as one selected row on the log, athlete
// and goal pages, but as no selected card on the programme page.
std::function<int(TfrmMain *, THVActivePage)> &TfrmMain::SelectedCountHook() {
    static std::function<int(TfrmMain *, THVActivePage)> h;
    return h;
}

// Same shared-static pattern. When the hook is empty, actListUpdate counts zero selected days, so
// Delete on the planner then depends only on the planner table having rows.
std::function<int(TfrmMain *)> &TfrmMain::PlannerSelectedDaysHook() {
    static std::function<int(TfrmMain *)> h;
    return h;
}

namespace {

// A null, closed or empty dataset all count as "no rows", so callers can pass a dataset pointer
// that may be null without testing it first.
bool HasRows(const hv::DataSet *ADataSet) { return ADataSet && ADataSet->Active() && ADataSet->RecordCount() > 0; }

// A linear search of the brace list. For example, OnPage(apChart, {apChart, apHeart}) is true and
// OnPage(apLog, {apChart, apHeart}) is false.
bool OnPage(THVActivePage APage, std::initializer_list<THVActivePage> APages) {
    for (THVActivePage p : APages)
        if (p == APage)
            return true;
    return false;
}

} // namespace

void TfrmMain::BuildPageCommands() {
    // Each action is owned by the window and added to it, so its shortcut works while the window
    // has focus even when no menu or ribbon shows the action.
    auto newAction = [this](const char *AName, const QString &ACaption, const QKeySequence &AKeys = {}) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setShortcut(AKeys);
        addAction(a);
        return a;
    };
    actSelectAll2 = newAction("actSelectAll2", QStringLiteral("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));
    actExportJPEG = newAction("actExportJPEG", QStringLiteral("&JPEG Picture"));
    actViewNavigationPane = newAction("actViewNavigationPane", QStringLiteral("&Navigation Pane"));
    actViewNavigationPane->setCheckable(true);
    actViewNavigationPane->setChecked(true);
    connect(actViewNavigationPane, &QAction::triggered, this, &TfrmMain::actViewNavigationPaneExecute);
    actSizeSave = newAction("actSizeSave", QStringLiteral("&Save Size"));
    connect(actSizeSave, &QAction::triggered, this, &TfrmMain::actSizeSaveExecute);
    actSizeLoad = newAction("actSizeLoad", QStringLiteral("&Load Size"));
    connect(actSizeLoad, &QAction::triggered, this, &TfrmMain::actSizeLoadExecute);
    actSizeRestore = newAction("actSizeRestore", QStringLiteral("&Restore Size"));
    connect(actSizeRestore, &QAction::triggered, this, &TfrmMain::actSizeRestoreExecute);

    // Every earlier triggered connection of actOpen is removed first, so one trigger runs only the
    // page dispatcher; without this, both the old handler and the new one would run. actDelete,
    // actPrint and actPrintPreview are rewired the same way.
    disconnect(actOpen, &QAction::triggered, nullptr, nullptr);
    connect(actOpen, &QAction::triggered, this, &TfrmMain::actOpenAnyExecute);
    disconnect(actDelete, &QAction::triggered, nullptr, nullptr);
    connect(actDelete, &QAction::triggered, this, &TfrmMain::actDeleteExecute);
    actOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    actDelete->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    addAction(actOpen);
    addAction(actDelete);
    disconnect(actPrint, &QAction::triggered, nullptr, nullptr);
    connect(actPrint, &QAction::triggered, this, &TfrmMain::actPrintExecute);
    disconnect(actPrintPreview, &QAction::triggered, nullptr, nullptr);
    connect(actPrintPreview, &QAction::triggered, this, &TfrmMain::actPrintPreviewExecute);
    connect(actSelectAll2, &QAction::triggered, this, &TfrmMain::actSelectAll2Execute);
    // Single-shot with a one-second interval: each start fires timRegisterTimer once, a second
    // later.
    timRegister = new QTimer(this);
    timRegister->setObjectName(QStringLiteral("timRegister"));
    timRegister->setInterval(1000);
    timRegister->setSingleShot(true);
    connect(timRegister, &QTimer::timeout, this, &TfrmMain::timRegisterTimer);

    // The three ribbon tabs are only created here, with their captions; what they hold and when
    // they show is decided elsewhere.
    tabContextLog = dxRibbon->addTab(QStringLiteral("Runvale Tools"));
    tabContextChart = dxRibbon->addTab(QStringLiteral("Chart Tools"));
    tabContextHeart = dxRibbon->addTab(QStringLiteral("Heart Tools"));

}

// Compares the stored factory's target type with the base dialog's factory. The result is true
// only when a factory is set and it makes some other class. actNew and the default New item depend
// on it.
bool TfrmMain::ExerciseEditorBuilt() {
    // The base editor is an empty dialog: the editor's own class replaces it when it is built.
    const TfrmHVMaintenanceClass &cls = MaintenanceFormClass();
    return cls && cls.target_type() != MaintenanceClassOf<TfrmHVMaintenance>().target_type();
}

// The page value indexes FInstalled. A value outside 0..9 gives false instead of reading past the
// array.
bool TfrmMain::PageHasContent(THVActivePage APage) const {
    const int index = int(APage);
    return index >= 0 && index < 10 && FInstalled[index];
}

// Maps an index of the "Create New Item" pane to the hook that makes that item. For example, index
// 3 is enabled only when NewUserHook is set. Index 0, and any unknown index, falls back to whether
// the exercise editor is built.
bool TfrmMain::CanInvokeNewItem(int AIndex) const {
    switch (AIndex) {
    case 1: return NewHeartExerciseHook() != nullptr;
    case 2: return NewProgrammeHook() != nullptr;
    case 3: return NewUserHook() != nullptr;
    case 4: return NewGoalHook() != nullptr;
    default: return ExerciseEditorBuilt();
    }
}

void TfrmMain::actListUpdate() {
    // Every command is enabled only when what it runs exists: the page's content, the step a
    // page fills in, the editor's class. A command that would do nothing stays disabled.
    TMainPageHooks &h = Hooks();
    // With no count hook, one selection is assumed, so Open stays possible on pages that can show
    // only one row.
    auto selected = [this](THVActivePage APage) {
        return SelectedCountHook() ? SelectedCountHook()(this, APage) : 1;
    };
    const THVActivePage p = FActivePage;
    const bool content = PageHasContent(p);
    const bool editor = ExerciseEditorBuilt();
    const THVDataSet *master = FTables->cdsMaster;
    bool open = false, del = false, save = false;
    switch (p) {
    // Delete needs the hook plus either rows in the planner table (with the master table open) or
    // more than one selected day. Save is enabled here and on the log, athlete and goal pages, but
    // not on the programme page.
    case apPlanner: {
        open = h.ShowPlannerMaintenance != nullptr;
        const int days = PlannerSelectedDaysHook() ? PlannerSelectedDaysHook()(this) : 0;
        del = h.DeleteSelectedPeriod && ((master->Active() && HasRows(FTables->cdsPlanner)) || days > 1);
        save = true;
        break;
    }
    case apLog:
        // Open needs the editor, at least one row and at most one selection. For example, with two
        // rows selected Open is disabled while Delete stays enabled.
        open = editor && HasRows(master) && selected(apLog) < 2;
        del = HasRows(master);
        save = true;
        break;
    case apUser: {
        const hv::DataSet *users = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
        open = h.OpenAthlete && HasRows(users) && selected(apUser) < 2;
        del = HasRows(users);
        save = true;
        break;
    }
    case apGoal: {
        const hv::DataSet *goals = dmHalvoran ? dmHalvoran->cdsGoals : nullptr;
        open = h.OpenGoal && HasRows(goals) && selected(apGoal) < 2;
        del = h.DeleteGoal && HasRows(goals);
        save = true;
        break;
    }
    case apProgramme: {
        // Unlike the other pages, an empty count hook gives zero cards here, which disables both
        // Open and Delete. Open needs exactly one card; Delete needs one or more cards and the
        // hook that lists their ids.
        const int cards = SelectedCountHook() ? SelectedCountHook()(this, apProgramme) : 0;
        open = h.OpenProgramme && cards == 1;
        del = h.DeleteProgramme && h.SelectedProgrammeIds && cards >= 1;
        break;
    }
    default:
        break;
    }
    actOpen->setEnabled(open);
    actDelete->setEnabled(del);
    actSave->setEnabled(save);

    // New: by page, as actNewAnyExecute dispatches it; the "Create New Item" pane by item.
    int newItem = 0;
    // For example, on apUser the value 3 checks NewUserHook. apExercises uses -1, which disables
    // New whatever the hooks are. Pages not listed use 0, the editor's check.
    switch (p) {
    case apUser: newItem = 3; break;
    case apExercises: newItem = -1; break;
    case apGoal: newItem = 4; break;
    case apHeart: newItem = 1; break;
    case apProgramme: newItem = 2; break;
    default: break;
    }
    actNewAny->setEnabled(newItem >= 0 && CanInvokeNewItem(newItem));
    actNew->setEnabled(editor);
    // Pane item i is enabled by CanInvokeNewItem(i), so the pane's items must keep the same order
    // as that switch's indices.
    hv::ApplicationMenu *menu = dxRibbon->applicationMenu();
    for (int i = 0; i < menu->extraPaneItems().size(); ++i)
        menu->setExtraPaneItemEnabled(i, CanInvokeNewItem(i));

    // Printing and exports act on what the page shows.
    actPrint->setEnabled(FHavePrinter && content);
    // Preview copies Print's state, so Print must be set before this line.
    actPrintPreview->setEnabled(actPrint->isEnabled());
    actPrintSetup->setEnabled(FHavePrinter);
    actWeeklyReport->setEnabled(FHavePrinter);
    // The table exports need one of the five table pages, content on that page and some grid
    // already known.
    const bool tables = OnPage(p, {apPlanner, apLog, apUser, apGoal, apProgramme});
    // The log's grid, looked up once: a search of every child on each update costs more than
    // the rest of it.
    if (!FLogGrid)
        FLogGrid = findChild<THVGrid *>(QStringLiteral("Grid"));
    // FLogGrid keeps the first match found by name, so a grid created later under that name is not
    // seen while a cached one exists.
    const bool grid = FGrid || FLogGrid;
    for (QAction *a : {actExportXML, actExportHTML, actExportText, actExportExcel})
        a->setEnabled(tables && content && grid);
    // Picture exports need the ExportPicture hook and content. Bitmap and JPEG are enabled on the
    // planner, chart, exercise and heart pages; the metafile export only on the chart and heart
    // pages.
    const bool pictures = h.ExportPicture != nullptr && content;
    const bool zoomPage = OnPage(p, {apChart, apHeart});
    actExportBitmap->setEnabled(pictures && OnPage(p, {apPlanner, apChart, apExercises, apHeart}));
    actExportMetafile->setEnabled(pictures && zoomPage);
    actExportJPEG->setEnabled(pictures && (zoomPage || OnPage(p, {apPlanner, apExercises})));
    // Points at the hook member that fits the page, matching actSelectAll2Execute. The command is
    // enabled only when that page has such a member and the member is set.
    const std::function<void()> *selectAll = p == apLog ? &h.SelectAllLog
                                           : p == apPlanner ? &h.SelectAllPlanner
                                           : p == apProgramme ? &h.SelectAllProgrammes : nullptr;
    actSelectAll2->setEnabled(selectAll && *selectAll);

    // The log's filter commands and search box come with the log page.
    // A filter of the log's view (the comment search, a column's) counts as much as the table's.
    const hv::GridView *logView = FLogGrid ? FLogGrid->ViewByName(QStringLiteral("vwMaster")) : nullptr;
    const bool viewFilter = logView && !logView->Data().Filter().isEmpty();
    // actFilter is enabled on any page whenever the master table or the log view carries a filter.
    // actFilterActive also needs the log page's content, and it ignores the table's Filtered flag
    // when the filter text is empty.
    const bool filterSet = master->Filtered() || !master->Filter().isEmpty() || viewFilter;
    actFilter->setEnabled(filterSet);
    actFilterActive->setEnabled(PageHasContent(apLog) && (!master->Filter().isEmpty() || viewFilter));
    edtLogSearch->setEnabled(PageHasContent(apLog));
    // Zooming acts on the chart of the chart and heart pages.
    actViewZoomIn->setEnabled(zoomPage && content);
    actViewZoomOut->setEnabled(zoomPage && content);

    // The page bars' commands run the steps their pages fill in.
    for (QAction *a : std::as_const(actPlannerWeeks))
        a->setEnabled(h.SetPlannerWeeks != nullptr);
    for (QAction *a : std::as_const(actPlannerDetail))
        a->setEnabled(h.SetPlannerDetail != nullptr);
    for (QAction *a : std::as_const(actChartPeriod))
        a->setEnabled(h.SetDisplayPeriod != nullptr);
    for (QAction *a : std::as_const(actHeartViews))
        a->setEnabled(h.SetHeartView != nullptr);
    actGoToDate->setEnabled(h.GoToDate != nullptr);
    dtpGoToDate->setEnabled(h.GoToDate != nullptr);
    actTodayAtStartup->setEnabled(h.SetPlannerTodayAtStartup != nullptr);
    // The command needs the go-to bar to be visible within the ribbon, as well as the options
    // hook.
    actViewBarCaption->setEnabled(barGoTo->isVisibleTo(dxRibbon) && h.PlannerViewOptions != nullptr);
    actViewGraphBackground->setEnabled(h.ChartBackgrounds != nullptr);
}

// ---- heart page ---------------------------------------------------------------------------

void TfrmMain::SetHeartArrangement(int AType) {
    // The value is stored before the caption is chosen. Types 1 to 5 have their own captions; any
    // other value, including 0 or a negative one, reads "Arranged by Day". The heading changes
    // only while the heart page is active; otherwise only FHeartCaption is updated.
    Options.HeartExerciseArrangement = AType;
    switch (AType) {
    case 1: FHeartCaption = QStringLiteral("Arranged by Athlete"); break;
    case 2: FHeartCaption = QStringLiteral("Arranged by Sport"); break;
    case 3: FHeartCaption = QStringLiteral("Arranged by Type"); break;
    case 4: FHeartCaption = QStringLiteral("Arranged by Event"); break;
    case 5: FHeartCaption = QStringLiteral("Arranged by Week"); break;
    default: FHeartCaption = QStringLiteral("Arranged by Day"); break;
    }
    if (FActivePage == apHeart)
        pnlNavigatorHeading->setText(FHeartCaption);
}

// Writes to the first status panel; StatusPanelText reads the same panel back.
void TfrmMain::StatusText(const QString &AText) { stbPanel0->setText(AText); }

QString TfrmMain::StatusPanelText() const { return stbPanel0->text(); }

// ---- Open and Delete ----------------------------------------------------------------------

TMainPageHooks &TfrmMain::Hooks() {
    // One static table of hooks, shared by every window. The page modules fill it in, and the
    // commands here only call what has been set.
    static TMainPageHooks hooks;
    return hooks;
}

namespace {
// An empty hook counts as false, so anything that callers chain on the answer is skipped.
template <class... A> bool Ask(const std::function<bool(A...)> &AHook, A... AArgs) {
    return AHook && AHook(AArgs...);
}
} // namespace

// Open does the current page's own work. On the programme page the list is refreshed only when
// OpenProgramme reports true, using the hook if set and this window's own refresh otherwise. On
// pages not listed, the editor opens and then the planner is reloaded.
void TfrmMain::actOpenAnyExecute() {
    TMainPageHooks &h = Hooks();
    switch (FActivePage) {
    case apPlanner: RunHook(h.ShowPlannerMaintenance); break;
    case apGoal:
        if (Ask(h.OpenGoal)) RunHook(h.ExpandGoalGroups);
        break;
    case apProgramme:
        if (h.OpenProgramme && h.OpenProgramme(GetSelectedProgrammeName()))
            h.RefreshProgrammes ? h.RefreshProgrammes() : RefreshProgrammes();
        break;
    case apUser:
        RunHook(h.OpenAthlete);
        RunHook(h.DoAthleteTabs);
        break;
    default:
        actOpenExecute();
        RunHook(h.ReloadPlanner);
    }
}

void TfrmMain::actDeleteExecute() {
    TMainPageHooks &h = Hooks();
    if (FActivePage == apPlanner) {
        StatusText(QStringLiteral("Deleting selected entries.  Please wait..."));
        // The destructor clears the status text when the block ends, even if the hook throws. No
        // confirmation is asked here; the installed hook passes Options.ConfirmDelete on to the
        // calendar.
        struct TClear { TfrmMain *f; ~TClear() { f->StatusText(QString()); } } clear{this};
        RunHook(h.DeleteSelectedPeriod);
        return;
    }
    if (FActivePage == apGoal) {
        // Goals are not confirmed here either; the groups are expanded again only when the hook
        // reports a deletion.
        if (Ask(h.DeleteGoal)) RunHook(h.ExpandGoalGroups);
        return;
    }
    // The remaining pages ask only when ConfirmDelete is on. Any answer other than Yes cancels.
    if (Options.ConfirmDelete &&
        MessageDlg(QStringLiteral("Delete now?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    switch (FActivePage) {
    case apLog: {
        THVDataSet *master = FTables->cdsMaster;
        if (!master->Active() || master->RecordCount() == 0)
            break;
        // The keys are collected before any row is deleted, so deleting does not disturb the
        // selection being read. A key that can no longer be located is skipped. Without the hook,
        // only the current row's key is used.
        QList<qlonglong> keys;
        if (h.SelectedLogKeys)
            keys = h.SelectedLogKeys();
        else
            keys << FTables->cdsMasterKey->AsLargeInt();
        for (qlonglong key : keys)
            if (master->Locate(QStringLiteral("key"), key))
                master->Delete();
        RunHook(h.ReloadPlanner);
        RunHook(h.RefreshSummaryChart);
        break;
    }
    case apUser: {
        if (!dmHalvoran || !dmHalvoran->cdsUser || !dmHalvoran->cdsUser->Active())
            break;
        THVDataSet *users = dmHalvoran->cdsUser;
        THVDataSet *measurements = dmHalvoran->cdsStatistics;
        // A positive athlete level deletes only the current measurement row, never the athlete.
        if (h.AthleteLevel && h.AthleteLevel() > 0) {
            if (measurements && measurements->RecordCount() > 0)
                measurements->Delete();
            break;
        }
        if (users->RecordCount() == 0)
            break;
        // The measurements follow the current athlete (master link on the name).
        while (measurements && measurements->Active() && measurements->RecordCount() > 0) {
            measurements->First();
            measurements->Delete();
        }
        users->Delete();
        RunHook(h.DoAthleteTabs);
        break;
    }
    case apProgramme:
        // Each selected id goes to the delete hook in turn. The list is refreshed afterwards even
        // when no ids were returned.
        if (h.SelectedProgrammeIds)
            for (const QString &id : h.SelectedProgrammeIds())
                RunHook(h.DeleteProgramme, id);
        h.RefreshProgrammes ? h.RefreshProgrammes() : RefreshProgrammes();
        break;
    default:
        break;
    }
}

void TfrmMain::actSelectAll2Execute() {
    switch (FActivePage) {
    case apLog: RunHook(Hooks().SelectAllLog); break;
    case apPlanner: RunHook(Hooks().SelectAllPlanner); break;
    case apProgramme: RunHook(Hooks().SelectAllProgrammes); break;
    default: break;
    }
}

void TfrmMain::DisplayHint(const QString &AHint) {
    // Hints take the form "short|long" and only the long part is shown. For example, "Open|Opens
    // the entry" shows "Opens the entry"; a hint without a bar is shown whole.
    const int bar = AHint.indexOf(QLatin1Char('|'));
    StatusText(bar < 0 ? AHint : AHint.mid(bar + 1));
}

void TfrmMain::timRegisterTimer() {
    // Stopped before the hook runs, so a hook that restarts the timer gets a fresh single shot.
    timRegister->stop();
    RunHook(Hooks().RegisterTimer);
}

void TfrmMain::SetChartBackgrounds(bool AOn) {
    // The flag is stored before the hook is told, so the hook sees the new state.
    FChartBackgrounds = AOn;
    RunHook(Hooks().ChartBackgrounds, AOn);
}

void TfrmMain::PrintPage(bool APreview) {
    // A PrintImage hook, when set, replaces this window's own image printing and preview.
    auto print = [this, APreview](QWidget *AControl) {
        if (Hooks().PrintImage)
            Hooks().PrintImage(AControl, APreview);
        else if (APreview)
            PreviewControlImage(AControl);
        else
            PrintControlImage(AControl);
    };
    if (FActivePage != apChart && FActivePage != apHeart) {
        print(pnlMain);
        return;
    }
    // The chart's own buttons and scroll panels stay off the paper.
    QWidget *page = Page(FActivePage);
    const QStringList names = FActivePage == apChart
        ? QStringList{QStringLiteral("pnlChartButtons"), QStringLiteral("pnlChartScrollLeftRight")}
        : QStringList{QStringLiteral("pnlHeartChartLeftRightScroll"), QStringLiteral("pnlHeartChartUpDownScroll"),
                      QStringLiteral("btnGoogleEarth")};
    // Only widgets that were visible are hidden and recorded, so restoring does not show one that
    // was already hidden.
    QList<QWidget *> hidden;
    for (const QString &name : names)
        if (QWidget *w = page->findChild<QWidget *>(name); w && w->isVisibleTo(page)) {
            w->hide();
            hidden << w;
        }
    // The destructor runs when PrintPage returns, however printing ends. It shows the recorded
    // widgets again and turns the chart backgrounds on.
    struct TRestore {
        TfrmMain *f;
        QList<QWidget *> &hidden;
        ~TRestore() {
            for (QWidget *w : hidden) w->show();
            f->SetChartBackgrounds(true);
        }
    } restore{this, hidden};
    SetChartBackgrounds(false);
    // Repainting before the capture keeps the hidden widgets and the backgrounds out of the
    // printed image.
    repaint();
    // On the chart page only the summary chart is printed when it is found; otherwise, and on the
    // heart page, the whole page is printed.
    QWidget *target = FActivePage == apChart ? page->findChild<QWidget *>(QStringLiteral("chtSummary")) : nullptr;
    print(target ? target : page);
}

void TfrmMain::RefreshProgrammes() {
    lbxProgrammes->clear();
    FProgrammeCards.clear();
    // The views of the cards follow, however this ends.
    struct TRefreshed {
        ~TRefreshed() {
            for (const auto &refreshed : Hooks().ProgrammesRefreshed)
                RunHook(refreshed);
        }
    } refreshed;
    TProgrammeObject *programmes = ProgrammeObject;
    if (!programmes || !programmes->Storage() || !programmes->Storage()->Active())
        return;
    const QStringList periods = Hooks().PeriodNames ? Hooks().PeriodNames() : QStringList();
    for (programmes->First(); !programmes->Eof(); programmes->Next()) {
        QStringList card;
        // Each card holds 34 strings: 0 is the name, 1 the week count, 2 to 13 the weekly periods,
        // 14 to 25 the weekly targets, 26 to 32 the exercises of days 1 to 7, and 33 the id.
        for (int row = 0; row < 34; ++row)
            card << QString();
        card[0] = programmes->Name();
        lbxProgrammes->addItem(card[0]);
        lbxProgrammes->item(lbxProgrammes->count() - 1)->setToolTip(card[0]);
        card[33] = QString::number(programmes->ID());
        card[1] = QString::number(programmes->WeekCount());
        TWeekObject *weeks = programmes->Weeks();
        for (weeks->First(); !weeks->Eof(); weeks->Next()) {
            const int week = weeks->Week();
            if (week < 0 || week > 11)
                continue; // a programme has at most 12 weeks; a stray row is not shown
            // For example, week 3 puts its period in card[5] and its target in card[17].
            card[2 + week] = ProgrammePeriodText(weeks->Period(), periods);
            card[14 + week] = ProgrammeTargetText(weeks->Target());
            if (week != 0)
                continue;
            TExerciseObject *exercises = weeks->Exercises();
            // Only week 0 contributes exercises. Each exercise is added as a line of its day's
            // text, so day 2 adds "name\n" to card[27]. Days outside 1 to 7 are dropped.
            for (exercises->First(); !exercises->Eof(); exercises->Next()) {
                const int day = exercises->Day();
                if (day >= 1 && day <= 7)
                    card[25 + day] += exercises->Exercise() + QLatin1Char('\n');
            }
        }
        FProgrammeCards << card;
    }
}

#include "mainwindow/Form_Main.h"
#include "platform/registry/Registry.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_Hooks.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVGrid.h"
#include "foundation/HVPersistent.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Agent.h"
#include "recordings/HVHeartChart.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include "platform/ui/DateTimeEdit.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMain *frmMain = nullptr;
hv::FormatSettings FilterDateSettings;

namespace {

const QString kRoot = QStringLiteral("\\Software\\Halvoran\\RV3");
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
const QString kImageSize = QStringLiteral("\\Software\\Halvoran\\RV3\\ImageSize");
const QString kPlanner = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner");
const QString kAllAthletes = QStringLiteral("All Athletes");

// The five training-chart choosers: key, value name and default.
struct TSummaryChartValue { const char *key; const char *name; int def; };
const TSummaryChartValue kSummaryChart[5] = {
    {"\\Software\\Halvoran\\RV3\\SummaryChart\\Period", "Index", 0},
    {"\\Software\\Halvoran\\RV3\\SummaryChart\\Groups", "ItemIndex", 3},
    {"\\Software\\Halvoran\\RV3\\SummaryChart\\Values", "ItemIndex", 1},
    {"\\Software\\Halvoran\\RV3\\SummaryChart\\LeftStyle", "ItemIndex", 3},
    {"\\Software\\Halvoran\\RV3\\SummaryChart\\RightStyle", "ItemIndex", 3},
};

constexpr qint64 kActionUpdateGapMs = 50;

const QElapsedTimer &ActionUpdateClock() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// Watches every event of the GUI thread for those after which the commands' enabled states
// may be stale, and arms the window's update for when the loop is idle.
class TActionUpdateTrigger : public QObject {
public:
    explicit TActionUpdateTrigger(TfrmMain *AForm) : FForm(AForm) {}
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override {
        if (FForm->EventMayChangeCommands(AWatched, AEvent))
            FForm->RequestActionUpdate();
        return false;
    }

private:
    TfrmMain *FForm;
};

// The window's own values that its close stores: the ribbon, the saved size, the training
// chart's choosers and filters, and the layouts of the pages.
void WriteCloseValues(TfrmMain *AForm) {
    AForm->SaveRibbonState(AForm->Ribbon(), AForm->Ribbon()->quickAccessBar());
    RegWriteInteger(kImageSize, QStringLiteral("RestoreWidth"), AForm->SavedWidth());
    RegWriteInteger(kImageSize, QStringLiteral("RestoreHeight"), AForm->SavedHeight());
    for (int i = 0; i < 5; ++i)
        RegWriteInteger(QString::fromLatin1(kSummaryChart[i].key), QString::fromLatin1(kSummaryChart[i].name),
                        AForm->SummaryChartValue(i));
    AForm->StoreChartChoices();
    RunHook(TfrmMain::Hooks().StoreLayouts);
}

// From the close on, everything the window's end writes is one transaction of the settings
// store: the close's own values, the options as the window goes, the pages' settings as they
// go. Another program sees all of it or none of it.
struct TClosingSettings {
    TfrmMain *Form = nullptr;
    std::unique_ptr<hv::RegistryTransaction> Transaction;
};

TClosingSettings &ClosingSettings() {
    static TClosingSettings closing;
    return closing;
}

// The close's transaction of AForm, taken over by the caller (null when it has none).
std::unique_ptr<hv::RegistryTransaction> TakeClosingTransaction(TfrmMain *AForm) {
    TClosingSettings &c = ClosingSettings();
    if (c.Form != AForm)
        return nullptr;
    c.Form = nullptr;
    return std::move(c.Transaction);
}

} // namespace

void WriteWindowSettings(TfrmMain *AForm) {
    if (!AForm)
        return;
    hv::RegistryTransaction settings;
    WriteCloseValues(AForm);
    AForm->SaveOptions();
    // The device charts store their views as they go.
    if (TfrmMain::Hooks().DeviceCharts)
        for (THeartChart *chart : TfrmMain::Hooks().DeviceCharts())
            if (chart)
                chart->SaveSettings();
    // What the window's end writes as its parts go: every form's placement, and the layouts,
    // charts, remembered controls and pages that keep their settings.
    for (TfrmHVBase *form : TfrmHVBase::Forms())
        if (form->IsLoaded())
            form->SavePlacement();
    StoreControls(AForm);
    settings.Commit();
}

const TfrmMain::TPageInfo TfrmMain::kPages[10] = {
    {"Training Calendar", "framePlanner"}, {"Runvale", "Grid"},           {"Training Chart", "pnlChart"},
    {"Start Page", "webBrowser"},          {"Help", "webHelp"},          {"Athletes", "User"},
    {"Exercises", "pnlExercises"},         {"Season Goals", "grdGoal"},  {"Heart Zone", "pnlHeart"},
    {"Training Programmes", "grdProgramme"},
};

QString TfrmMain::PageCaption(THVActivePage APage) {
    return int(APage) >= 0 && int(APage) < 10 ? QString::fromLatin1(kPages[APage].document) : QString();
}

std::function<void(TfrmMain *)> &TfrmMain::UpgradeDataFilesHook() { static std::function<void(TfrmMain *)> h; return h; }
std::function<bool(TfrmMain *)> &TfrmMain::NewProgrammeHook() { static std::function<bool(TfrmMain *)> h; return h; }
std::function<void(TfrmMain *)> &TfrmMain::NewHeartExerciseHook() { static std::function<void(TfrmMain *)> h; return h; }
std::function<void(TfrmMain *)> &TfrmMain::NewUserHook() { static std::function<void(TfrmMain *)> h; return h; }
std::function<bool(TfrmMain *)> &TfrmMain::NewGoalHook() { static std::function<bool(TfrmMain *)> h; return h; }
std::function<void(TfrmMain *)> &TfrmMain::PageShownHook() { static std::function<void(TfrmMain *)> h; return h; }
std::function<void(TfrmMain *)> &TfrmMain::CloseHook() { static std::function<void(TfrmMain *)> h; return h; }

TfrmMain::TfrmMain(QWidget *AOwner) : TfrmHVMain(AOwner, QStringLiteral("frmMain")) {
    setWindowTitle(QStringLiteral("Halvoran Runvale"));
    resize(1024, 700);
    // Before the options are read: a chart page shown at start filters its period's dates in
    // these settings, and its filter reads them back in the system's.
    FilterDateSettings = hv::formatSettings();
    FilterDateSettings.shortDatePattern = CollapseRepeatedChars(FilterDateSettings.shortDatePattern);

    // Creation, before the options are read.
    FMapHasChanged = false;
    FMapLoaded = false;
    FFinishedLoading = false;
    FLogging = false;
    FRestoreHeight = height();
    FRestoreWidth = width();
    FSavedWidth = hv::ReadStateInteger(kImageSize, QStringLiteral("RestoreWidth"), width());
    FSavedHeight = hv::ReadStateInteger(kImageSize, QStringLiteral("RestoreHeight"), height());

    BuildPages();
    BuildNavigator();
    BuildPageCommands();
    BuildBars();
    ApplyOffice2010BlackSkin(barManager, dxRibbon, dxSkinController);
    // The exercise tables after the bars: a read ahead of their files has had the bars' time,
    // and the pages that show them come next.
    FTables = new TExerciseTables(this);
    SetMasterTable(FTables->cdsMaster);
    cdsDetail = FTables->cdsDetail;
    for (const auto &build : Hooks().PageBuilders)
        if (build)
            build(this);
    // A diary without sports, rows or copies kept beside has never been set up; a sports table
    // that did not read whole is no sign of that. One whose tables were not all read is not
    // known to be empty, and one whose session has ended is not set up now.
    if (DiaryIsNew(this) && THVDataSet::TablesNotRead().isEmpty() && !SessionEnding())
        RunHook(Hooks().FirstRun, this);
    RunHook(Hooks().HideMapBrowser);

    // Hovering a command shows its long hint in the status bar; once the command has run
    // (a dialog it opened has closed) its hint leaves, unless something else replaced it.
    for (QAction *a : findChildren<QAction *>()) {
        connect(a, &QAction::hovered, this, [this, a] { DisplayHint(a->statusTip()); });
        connect(a, &QAction::triggered, this, [this, a] {
            const QString hint = a->statusTip();
            if (!hint.isEmpty() && StatusPanelText() == hint.mid(hint.indexOf(QLatin1Char('|')) + 1))
                DisplayHint(QString());
        });
    }

    FormCreate();
    FHavePrinter = actPrint->isEnabled();
    // Commands follow what their pages and tables allow, as the window's state changes: the
    // update runs once the loop has handled whatever may have changed that state, never on a
    // clock, so an idle window sleeps.
    timActionUpdate = new QTimer(this);
    timActionUpdate->setObjectName(QStringLiteral("timActionUpdate"));
    timActionUpdate->setSingleShot(true);
    timActionUpdate->setInterval(0);
    connect(timActionUpdate, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        FLastActionUpdate = ActionUpdateClock().elapsed();
        FUpdatingActions = true;
        struct TDone {
            bool &f;
            ~TDone() { f = false; }
        } done{FUpdatingActions};
        actListUpdate();
    });
    FActionUpdateTrigger = new TActionUpdateTrigger(this);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(FActionUpdateTrigger);
    WatchTablesForActionUpdate();
    actListUpdate();

    RunHook(Hooks().HookFilterHistory);
    if (!IsAgentRunning() && IsAgentEnabled())
        StartAgent(true);
    actWeeklyReport->setEnabled(actPrint->isEnabled());
    InstallApplicationMessage();
    RunHook(Hooks().CreateFloatingWindows);
    LoadRibbonState(dxRibbon, dxRibbon->quickAccessBar());
}

TfrmMain::~TfrmMain() {
    if (QCoreApplication *app = QCoreApplication::instance(); app && FActionUpdateTrigger)
        app->removeEventFilter(FActionUpdateTrigger);
    delete FActionUpdateTrigger;
    FActionUpdateTrigger = nullptr;
    // A window deleted while shown: its pages see it hide (status bar, focus) while it is whole,
    // not from the base class's destructor.
    if (isVisible())
        hide();
    // The tables outlive the window: what they signal while its pages go must not reach it.
    QList<hv::DataSet *> tables = FTables->findChildren<hv::DataSet *>();
    if (dmHalvoran)
        tables << dmHalvoran->findChildren<hv::DataSet *>();
    for (hv::DataSet *table : tables)
        QObject::disconnect(table, nullptr, this, nullptr);
    // Saves this window's options while it is whole; a window closed but not ended through
    // FinishMainWindow commits its close here.
    const std::unique_ptr<hv::RegistryTransaction> closing = TakeClosingTransaction(this);
    FormDestroyOnce();
    if (closing)
        closing->Commit();
    if (frmMain == this)
        frmMain = nullptr;
}

QAction *TfrmMain::NewViewAction(const char *AName, const QString &ACaption, THVActivePage APage,
                                 const QKeySequence &AShortcut) {
    auto *action = new QAction(ACaption, this);
    action->setObjectName(QString::fromLatin1(AName));
    if (!AShortcut.isEmpty()) {
        action->setShortcut(AShortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(action);
    connect(action, &QAction::triggered, this, [this, APage] { SetActivePage(APage); });
    return action;
}

void TfrmMain::BuildPages() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxRibbon = new hv::Ribbon(this);
    dxRibbon->setObjectName(QStringLiteral("dxRibbon"));
    layout->addWidget(dxRibbon);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    auto *dock = new QWidget(this);
    dock->setObjectName(QStringLiteral("dockOptions"));
    dock->setFixedWidth(184);
    body->addWidget(dock);

    pnlMain = new QStackedWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    body->addWidget(pnlMain, 1);
    // Each page is a placeholder until its own content arrives.
    auto *helpBox = new THVTaskBox(this);
    helpBox->setObjectName(QStringLiteral("gbxHelp"));
    BuildHelpPages(helpBox);
    for (int i = 0; i < 10; ++i) {
        if (i == apStartPage || i == apHelp) {
            QWidget *browser = i == apStartPage ? static_cast<QWidget *>(webBrowser) : webHelp;
            pnlMain->addWidget(browser);
            FPages << browser;
            FInstalled[i] = true;
            continue;
        }
        QWidget *page = nullptr;
        if (i == apChart) {
            // The training chart's page: its period title above the chart.
            page = new QWidget(pnlMain);
            auto *chartLayout = new QVBoxLayout(page);
            chartLayout->setContentsMargins(0, 0, 0, 0);
            pnlChartTitle = new QLabel(page);
            pnlChartTitle->setObjectName(QStringLiteral("pnlChartTitle"));
            pnlChartTitle->setAlignment(Qt::AlignCenter);
            QFont font = pnlChartTitle->font();
            font.setBold(true);
            pnlChartTitle->setFont(font);
            chartLayout->addWidget(pnlChartTitle);
            chartLayout->addStretch(1);
        } else {
            auto *label = new QLabel(QString::fromLatin1(kPages[i].document), pnlMain);
            label->setAlignment(Qt::AlignCenter);
            page = label;
        }
        page->setObjectName(QString::fromLatin1(kPages[i].objectName));
        pnlMain->addWidget(page);
        FPages << page;
    }

    // View commands; the view commands of the log and the chart are the base's.
    actViewPlanner = NewViewAction("actViewPlanner", QStringLiteral("Training &Calendar"), apPlanner,
                                   QKeySequence(QStringLiteral("Ctrl+1")));
    actViewGrid->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    connect(actViewGrid, &QAction::triggered, this, [this] { SetActivePage(apLog); });
    actViewGraph->setShortcut(QKeySequence(QStringLiteral("Ctrl+3")));
    connect(actViewGraph, &QAction::triggered, this, [this] { SetActivePage(apChart); });
    actViewWebBrowser = NewViewAction("actViewWebBrowser", QStringLiteral("&Start Page"), apStartPage,
                                      QKeySequence(QStringLiteral("Ctrl+9")));
    actViewWebBrowser->setEnabled(false);
    actViewWebBrowser->setVisible(false);
    actViewHelp = NewViewAction("actViewHelp", QStringLiteral("&Help"), apHelp, QKeySequence(Qt::Key_F1));
    actViewUsers = NewViewAction("actViewUsers", QStringLiteral("&Athletes"), apUser,
                                 QKeySequence(QStringLiteral("Ctrl+6")));
    actViewExercises = NewViewAction("actViewExercises", QStringLiteral("&Exercises"), apExercises,
                                     QKeySequence(QStringLiteral("Ctrl+4")));
    actViewGoals = NewViewAction("actViewGoals", QStringLiteral("Season &Goals"), apGoal,
                                 QKeySequence(QStringLiteral("Ctrl+7")));
    actViewHeart = NewViewAction("actViewHeart", QStringLiteral("&Heart Zone"), apHeart,
                                 QKeySequence(QStringLiteral("Ctrl+5")));
    // Ctrl+4 belongs to the exercises command, the first of the two that carry it.
    actViewProgramme = NewViewAction("actViewProgramme", QStringLiteral("Training &Programmes"), apProgramme);

    actNewAny = new QAction(QStringLiteral("&New"), this);
    actNewAny->setObjectName(QStringLiteral("actNewAny"));
    actNewAny->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addAction(actNewAny);
    connect(actNewAny, &QAction::triggered, this, &TfrmMain::actNewAnyExecute);
    actUndo = new QAction(QStringLiteral("&Undo"), this);
    actUndo->setObjectName(QStringLiteral("actUndo"));
    actUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    addAction(actUndo);
    connect(actUndo, &QAction::triggered, this, &TfrmMain::actUndoExecute);
    // The base's Save writes only the exercise table; this window saves both tables.
    disconnect(actSave, &QAction::triggered, nullptr, nullptr);
    connect(actSave, &QAction::triggered, this, &TfrmMain::actSaveExecute);
    actSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    addAction(actSave);
    // The plain new-exercise command has no shortcut on this window.
    actNew->setShortcut(QKeySequence());

    hv::RibbonTab *home = dxRibbon->addTab(QStringLiteral("Home"));
    hv::RibbonGroup *file = home->addGroup(QStringLiteral("File"));
    file->addLargeButton(actNewAny);
    file->addSmallButton(actSave);
    file->addSmallButton(actUndo);
    hv::RibbonTab *view = dxRibbon->addTab(QStringLiteral("View"));
    hv::RibbonGroup *pages = view->addGroup(QStringLiteral("Pages"));
    for (QAction *a : {actViewPlanner, actViewGrid, actViewGraph, actViewExercises, actViewHeart, actViewUsers,
                       actViewGoals, actViewProgramme})
        pages->addSmallButton(a);
    dxRibbon->setHelpAction(actViewHelp);

    // The theme gallery; an item's data is its theme index.
    hv::RibbonGroup *themes = view->addGroup(QStringLiteral("Theme"));
    dxmThemeGallery = new QActionGroup(this);
    dxmThemeGallery->setObjectName(QStringLiteral("dxmThemeGallery"));
    dxmThemeGallery->setExclusive(true);
    const char *const themeNames[6] = {"Black", "Blue", "Silver", "Green", "Pink", "White"};
    for (int i = 0; i < 6; ++i) {
        auto *item = new QAction(QString::fromLatin1(themeNames[i]), dxmThemeGallery);
        item->setObjectName(QStringLiteral("dxmTheme") + QString::fromLatin1(themeNames[i]));
        item->setCheckable(true);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { ThemeGalleryClick(i); });
        themes->addSmallButton(item);
    }
}

QList<QAction *> TfrmMain::ThemeGalleryItems() const { return dxmThemeGallery->actions(); }

void TfrmMain::NavigationButtonClick(TOutlookStyleButton *AButton) {
    const int page = AButton->property("Tag").toInt() - 1;
    QAction *commands[10] = {actViewPlanner, actViewGrid,  actViewGraph, actViewWebBrowser, actViewHelp,
                             actViewUsers,   actViewExercises, actViewGoals, actViewHeart,  actViewProgramme};
    if (page >= 0 && page < 10)
        commands[page]->trigger();
}

QWidget *TfrmMain::Page(THVActivePage APage) const { return FPages.value(int(APage)); }

void TfrmMain::InstallPage(THVActivePage APage, QWidget *AWidget) {
    const int index = int(APage);
    if (!AWidget || index < 0 || index >= FPages.size())
        return;
    FInstalled[index] = true;
    // The commands of the page come to life with it.
    struct TUpdate {
        TfrmMain *f;
        ~TUpdate() {
            if (!f->FGrid)
                f->FGrid = f->findChild<THVGrid *>(QStringLiteral("Grid"));
            if (f->actOpen && f->dxRibbon)
                f->ApplyPageCommands();
        }
    } update{this};
    QWidget *old = FPages.at(index);
    if (APage == apChart) {
        // The chart page keeps its period title; the content takes the stretch below it.
        auto *layout = qobject_cast<QVBoxLayout *>(old->layout());
        if (layout && layout->count() > 1)
            delete layout->takeAt(layout->count() - 1);
        AWidget->setParent(old);
        if (layout)
            layout->addWidget(AWidget, 1);
        return;
    }
    if (AWidget->objectName().isEmpty())
        AWidget->setObjectName(QString::fromLatin1(kPages[index].objectName));
    const bool current = pnlMain->currentWidget() == old;
    pnlMain->insertWidget(index, AWidget);
    pnlMain->removeWidget(old);
    FPages[index] = AWidget;
    if (current)
        pnlMain->setCurrentWidget(AWidget);
    old->deleteLater();
}

QString TfrmMain::NavigatorHeading() const { return pnlNavigatorHeading->text(); }

void TfrmMain::SetNavigatorHeading(const QString &AText) { pnlNavigatorHeading->setText(AText); }

void TfrmMain::SetActivePage(THVActivePage AValue) {
    if (int(AValue) > int(apProgramme))
        AValue = apHelp;
    setUpdatesEnabled(false);
    dxRibbon->beginUpdate();
    struct TUnlock {
        TfrmMain *f;
        ~TUnlock() { f->dxRibbon->endUpdate(); f->setUpdatesEnabled(true); }
    } unlock{this};

    dxRibbon->setDocumentName(QString());
    actEditBeforeScheduling->setVisible(false);
    FActivePage = AValue;
    barManager->beginUpdate();
    struct TBarUnlock {
        hv::BarManager *m;
        ~TBarUnlock() { m->endUpdate(); }
    } barUnlock{barManager};
    SetNewPicture(AValue);
    QString heading = QStringLiteral("Current View");
    switch (AValue) {
    case apPlanner: heading = QStringLiteral("Drag Programme to week"); break;
    case apChart:
        RunHook(Hooks().RefreshSummaryChart);
        pnlChartTitle->setText(GetPeriodTitle(FDisplayPeriod, FDisplayPeriodStartDate, FDisplayPeriodEndDate));
        break;
    case apHeart:
        heading = FHeartCaption;
        RunHook(Hooks().ResetZoomBar);
        break;
    default: break;
    }
    pnlNavigatorHeading->setText(heading);
    if (AValue == apStartPage)
        ShowStartPage();
    else if (AValue == apHelp)
        ShowHelpPage();
    dxRibbon->setDocumentName(QString::fromLatin1(kPages[AValue].document));
    pnlMain->setCurrentIndex(int(AValue));
    // The calendar draws its own frame.
    pnlMain->setFrameShape(AValue == apPlanner ? QFrame::NoFrame : QFrame::StyledPanel);
    for (TOutlookStyleButton *b : FNavButtons)
        b->SetChecked(b->property("Tag").toInt() - 1 == int(AValue));
    // A command's hint belongs to the page it was shown on.
    DisplayHint(QString());
    ApplyPageCommands();
    if (PageShownHook())
        PageShownHook()(this);
}

// ---- options --------------------------------------------------------------------------------

void TfrmMain::LoadOptions() {
    TfrmHVMain::LoadOptions();
    RunHook(Hooks().DoAthleteTabs);
    // With one athlete tab the planner shows that athlete.
    if (Hooks().PlannerAthleteTabCount) {
        if (Hooks().PlannerAthleteTabCount() == 1 && Hooks().PlannerAthleteTabCaption)
            FPlannerAthlete = Hooks().PlannerAthleteTabCaption();
        else
            FPlannerAthlete = hv::ReadStateString(kPlanner, QStringLiteral("Athlete"), kAllAthletes);
    } else if (dmHalvoran && dmHalvoran->cdsUser && dmHalvoran->cdsUser->Active() &&
               dmHalvoran->cdsUser->RecordCount() == 1) {
        // Until the calendar's tabs exist, its tabs are the athletes.
        hv::DataSet one;
        one.CloneCursor(*dmHalvoran->cdsUser, true);
        one.First();
        FPlannerAthlete = one.FieldByName(QStringLiteral("Name"))->AsString();
    } else {
        FPlannerAthlete = hv::ReadStateString(kPlanner, QStringLiteral("Athlete"), kAllAthletes);
    }
    FFinishedLoading = true;
    RunHook(Hooks().AthleteTabsChanged);
    const int tab = hv::ReadStateInteger(kOptionsKey, QStringLiteral("TabIndex"), int(apHelp));
    SetActivePage(tab >= 0 && tab <= int(apProgramme) ? THVActivePage(tab) : apHelp);
    FExpandedSideBar = hv::ReadStateBool(kOptionsKey, QStringLiteral("ExpandedSideBar"), true);
    pnlNavigator->SetExpanded(FExpandedSideBar);
    int theme = hv::ReadStateInteger(kOptionsKey, QStringLiteral("Theme"), 0);
    if (theme < 0 || theme > 5)
        theme = 0;
    ThemeIndex = theme;
    ThemeGalleryItems().at(theme)->setChecked(true);
    ApplyColourTheme();
    if (!FExpandedSideBar)
        SetCompactNavigator(true);

    // The training chart's period: its stored filter dates, today as the end of a custom one.
    RunHook(Hooks().LoadChartSettings, this, false);
    FDisplayPeriod = Options.DisplayPeriod;
    if (FDisplayPeriod == dpCustom && Hooks().ChartUseTodayAsEndDate && Hooks().ChartUseTodayAsEndDate()) {
        FDisplayPeriodEndDate = Date();
        RunHook(Hooks().SetChartEndDate, FDisplayPeriodEndDate);
    }
    // No stored chart settings (a first start): the period is the one around today.
    if (FDisplayPeriodStartDate <= 0) {
        FDisplayPeriodStartDate = Date();
        if (FDisplayPeriodEndDate < FDisplayPeriodStartDate)
            FDisplayPeriodEndDate = FDisplayPeriodStartDate;
        PeriodDates(FDisplayPeriod, FDisplayPeriodStartDate, FDisplayPeriodEndDate);
    }
    if (int(FDisplayPeriod) >= 0 && int(FDisplayPeriod) < actChartPeriod.size())
        actChartPeriod.at(int(FDisplayPeriod))->setChecked(true);
    RunHook(Hooks().SetDisplayPeriod, FDisplayPeriod);

    FNavigatorPinned = hv::ReadStateBool(kOptionsKey, QStringLiteral("Navigator"), true);
    SetDockExpanded(FNavigatorPinned);
    if (Hooks().PlannerDetailLevel) {
        const int level = Hooks().PlannerDetailLevel();
        if (level >= 0 && level < actPlannerDetail.size())
            actPlannerDetail.at(level)->setChecked(true);
    }
    actPolarImportDefault->setChecked(Options.DefaultHeartImportIsPolar);
    HeartRateCorrectionOn = Options.HRCorrection;
    RunHook(Hooks().ApplyDeviceChartOptions);
    for (const auto &apply : Hooks().ApplyDistributionOptions)
        RunHook(apply);
    for (const auto &apply : Hooks().ApplyGoogleEarthOptions)
        RunHook(apply);
    SetHeartArrangement(Options.HeartExerciseArrangement);
    ApplyHeartZoneSettings();
    ApplyPowerZoneColours();
    RunHook(Hooks().SetLogZoneGroups, !Options.LogHeartExerciseZoneTime, !Options.LogHeartTrainingZoneTime);
    FGERouteColour = hv::ReadStateInteger(kOptionsKey, QStringLiteral("GERouteColour"), 0);
    FGERouteHeight = hv::ReadStateInteger(kOptionsKey, QStringLiteral("GERouteHeight"), 0);
    RunHook(Hooks().SetRouteOptions, FGERouteColour, FGERouteHeight);
}

void TfrmMain::SaveOptions() {
    TfrmHVMain::SaveOptions();
    RegWriteBool(kOptionsKey, QStringLiteral("ExpandedSideBar"), FExpandedSideBar);
    RegWriteInteger(kOptionsKey, QStringLiteral("TabIndex"), int(FActivePage));
    RegWriteBool(kOptionsKey, QStringLiteral("Navigator"), FNavigatorPinned);
    RegWriteInteger(kOptionsKey, QStringLiteral("Theme"), ThemeIndex >= 0 && ThemeIndex <= 5 ? ThemeIndex : 0);
    // The athlete the calendar shows now; the one read at start while it has no tabs.
    if (Hooks().PlannerSelectedAthlete && Hooks().PlannerAthleteTabCount && Hooks().PlannerAthleteTabCount() > 0) {
        const QString athlete = Hooks().PlannerSelectedAthlete();
        FPlannerAthlete = athlete.isEmpty() ? kAllAthletes : athlete;
    }
    RegWriteString(kPlanner, QStringLiteral("Athlete"), FPlannerAthlete);
    RegWriteInteger(kOptionsKey, QStringLiteral("SideBox"), FNavigationPaneVisible ? 0 : -1);
    RegWriteInteger(kOptionsKey, QStringLiteral("GERouteColour"), FGERouteColour);
    RegWriteInteger(kOptionsKey, QStringLiteral("GERouteHeight"), FGERouteHeight);
}

void TfrmMain::ApplyColourTheme() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    struct TRestore {
        TfrmMain *f;
        ~TRestore() { f->setUpdatesEnabled(true); QApplication::restoreOverrideCursor(); }
    } restore{this};
    ApplySkinIndex(ThemeIndex, barManager, dxRibbon, dxSkinController);
    // The navigation panel and everything in it take the theme's panel colours, down
    // through nested containers.
    QPalette pal = pnlOptions->palette();
    pal.setColor(QPalette::Window, clThemePanel);
    pal.setColor(QPalette::WindowText, clThemePanelText);
    pal.setColor(QPalette::Base, clThemePanel);
    pal.setColor(QPalette::Text, clThemePanelText);
    pal.setColor(QPalette::ButtonText, clThemePanelText);
    for (QWidget *panel : {dockOptions, pnlOptions}) {
        panel->setAutoFillBackground(true);
        panel->setPalette(pal);
    }
    // Lists, edits and combos keep the skin's own white field and dark text: the panel's
    // light text on their white base would be invisible.
    auto isField = [this](QWidget *AWidget) {
        for (QWidget *w = AWidget; w && w != pnlOptions; w = w->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QLineEdit *>(w) ||
                qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
                return true;
        return false;
    };
    for (QWidget *w : pnlOptions->findChildren<QWidget *>())
        if (!isField(w))
            w->setPalette(pal);
    pnlDockStrip->setPalette(pal);
    pnlDockStrip->setAutoFillBackground(true);
    // Charts, views and the floating windows redraw in the new colours.
    RunHook(Hooks().ThemeChanged);
    repaint();
}

void TfrmMain::ThemeGalleryClick(int AIndex) {
    if (AIndex == ThemeIndex)
        return;
    ThemeIndex = AIndex;
    if (AIndex >= 0 && AIndex < ThemeGalleryItems().size())
        ThemeGalleryItems().at(AIndex)->setChecked(true);
    ApplyColourTheme();
    ApplyColourTheme();
}

void TfrmMain::ApplyHeartZoneSettings() {
    RunHook(Hooks().SetLogHeartZoneCaptions,
            QStringList{Options.HRZone1Name, Options.HRZone2Name, Options.HRZone3Name, Options.HRZone4Name,
                        Options.HRZone5Name});
    RunHook(Hooks().SetHeartZoneColours,
            QList<QColor>{ColorFromBGR(Options.HRZone0Colour), ColorFromBGR(Options.HRZone1Colour),
                          ColorFromBGR(Options.HRZone2Colour), ColorFromBGR(Options.HRZone3Colour),
                          ColorFromBGR(Options.HRZone4Colour), ColorFromBGR(Options.HRZone5Colour)});
}

void TfrmMain::ApplyPowerZoneColours() {
    RunHook(Hooks().SetPowerZoneColours,
            QList<QColor>{ColorFromBGR(Options.PZone0Colour), ColorFromBGR(Options.PZone1Colour),
                          ColorFromBGR(Options.PZone2Colour), ColorFromBGR(Options.PZone3Colour),
                          ColorFromBGR(Options.PZone4Colour), ColorFromBGR(Options.PZone5Colour),
                          ColorFromBGR(Options.PZone6Colour)});
}

void TfrmMain::SyncHeartChartCommands() {
    barManager->beginUpdate();
    ChartSettingsLoading = true;
    struct TUnlock {
        TfrmMain *f;
        ~TUnlock() { ChartSettingsLoading = false; f->barManager->endUpdate(); }
    } unlock{this};
    RunHook(Hooks().SyncHeartChartCommands);
}

void TfrmMain::CollapseHeartGroups() { RunHook(Hooks().CollapseHeartGroups); }

void TfrmMain::StoreChartChoices() { RunHook(Hooks().StoreChartChoices); }

void TfrmMain::ShowHook() { TfrmHVMain::ShowHook(); }

// ---- start-up and shutdown ------------------------------------------------------------------

void TfrmMain::FormShow() {
    dtpGoToDate->setDate(QDate::currentDate());
    FSavePointA = FTables->cdsMaster->SavePoint();
    FSavePointB = FTables->cdsDetail->SavePoint();
    btnNavigatorShow->setVisible(!FNavigatorPinned);
    btnNavigatorHide->setVisible(FNavigatorPinned);
    FGrid = findChild<THVGrid *>(QStringLiteral("Grid"));
    TfrmHVMain::FormShow();
    if (UpgradeDataFilesHook())
        UpgradeDataFilesHook()(this);
    FTables->OpenClones();
    WatchTablesForActionUpdate();
    RunHook(Hooks().WirePlanner);
    RunHook(Hooks().BindChartEvents);
    RunHook(Hooks().FocusPlannerDate, Date());
    RunHook(Hooks().ExpandGoalGroups);
    // A new program version opens on the help page once.
    const QString version = GetFileVersionString();
    if (hv::ReadStateString(kRoot, QStringLiteral("Version"), QString()) != version) {
        RegWriteString(kRoot, QStringLiteral("Version"), version);
        SetActivePage(apHelp);
    }
    RefreshProgrammes();
    RunHook(Hooks().SelectFirstCards);
    // The calendar's span buttons: custom when it shows none of the three spans.
    const int weeks = Hooks().PlannerWeeks ? Hooks().PlannerWeeks() : 0;
    actPlannerWeeks.at(weeks == 6 ? 0 : weeks == 12 ? 1 : weeks == 24 ? 2 : 3)->setChecked(true);
    actTodayAtStartup->setChecked(Hooks().PlannerTodayAtStartup && Hooks().PlannerTodayAtStartup());
    for (int i = 0; i < 5; ++i)
        FSummaryChart[i] = hv::ReadStateInteger(QString::fromLatin1(kSummaryChart[i].key),
                                          QString::fromLatin1(kSummaryChart[i].name), kSummaryChart[i].def);
    RunHook(Hooks().LoadChartChoosers);
    RunHook(Hooks().LoadChartSettings, this, true);
    RunHook(Hooks().SyncGridCommands);
    RunHook(Hooks().ShowAthletesStatistics);
    timTip->setInterval(1000);
    timTip->start();
    RequestActionUpdate();
    if (QScreen *screen = this->screen(); screen && screen->geometry().width() > 1700)
        actViewGraphBackground->setChecked(false);
    if (Options.HRAutoDetect)
        RunHook(Hooks().ScanHeartFolder);
    const int zoomType = Hooks().ChartZoomType ? Hooks().ChartZoomType() : 0;
    actZoomType.at(zoomType == 1 ? 1 : zoomType == 2 ? 2 : 0)->setChecked(true);
    RunHook(Hooks().UpdateCustomFields);
    CollapseHeartGroups();
    if (Options.LogHeartTrainingZoneTime)
        RunHook(Hooks().ShowTrainingZoneTime);
    if (Options.LogHeartExerciseZoneTime)
        RunHook(Hooks().ShowExerciseZoneTime);
    RunHook(Hooks().RestoreLayouts);
    SyncHeartChartCommands();
    ChartSettingsLoading = false;
    FormResize();
}

void TfrmMain::timTipTimer() {
    TfrmHVMain::timTipTimer();
    timRegister->start();
}

void TfrmMain::RequestActionUpdate() {
    if (!timActionUpdate || timActionUpdate->isActive() || FClosed)
        return;
    // A stream of events (a drag, a fade) runs the update at most once per gap.
    const qint64 since = FLastActionUpdate < 0 ? kActionUpdateGapMs : ActionUpdateClock().elapsed() - FLastActionUpdate;
    timActionUpdate->start(int(qBound<qint64>(0, kActionUpdateGapMs - since, kActionUpdateGapMs)));
}

bool TfrmMain::EventMayChangeCommands(QObject *AReceiver, QEvent *AEvent) const {
    // What the update itself causes (changed actions, repaints) does not call for another.
    if (FUpdatingActions || AReceiver == timActionUpdate)
        return false;
    switch (AEvent->type()) {
    // The user's input, focus and windows coming and going.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::DragLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::FileOpen:
    // Work that arrives without input: queued calls (threads, deferred steps), sockets and
    // watched files, objects going away.
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::DeferredDelete:
        return true;
    case QEvent::MouseMove:
        // Dragging a selection changes it; a mere hover does not.
        return static_cast<QMouseEvent *>(AEvent)->buttons() != Qt::NoButton;
    case QEvent::Timer:
        // A timer that runs code (a QTimer or a single shot); widgets' own drawing timers
        // (cursor blink, animations) change no command.
        return qobject_cast<QTimer *>(AReceiver) || AReceiver->inherits("QSingleShotTimer");
    default:
        return AEvent->type() >= QEvent::User;
    }
}

void TfrmMain::WatchTablesForActionUpdate() {
    // Rows added, removed or filtered by code (an arriving recording, a dialog's change) move
    // Open and Delete without any input. The calendar's clone exists from the first show on.
    QList<hv::DataSet *> tables{FTables->cdsMaster, FTables->cdsPlanner};
    if (dmHalvoran)
        tables << dmHalvoran->cdsUser << dmHalvoran->cdsGoals;
    for (hv::DataSet *table : tables) {
        if (!table)
            continue;
        connect(table, &hv::DataSet::dataChanged, this, &TfrmMain::RequestActionUpdate, Qt::UniqueConnection);
        connect(table, &hv::DataSet::stateChanged, this, &TfrmMain::RequestActionUpdate, Qt::UniqueConnection);
    }
}

void TfrmMain::FormCloseQuery(bool &ACanClose) { TfrmHVMain::FormCloseQuery(ACanClose); }

void TfrmMain::closeEvent(QCloseEvent *AEvent) {
    TfrmHVMain::closeEvent(AEvent);
    if (AEvent->isAccepted())
        FormClose();
}

void TfrmMain::FormClose() {
    if (FClosed)
        return;
    FClosed = true;
    if (CloseHook())
        CloseHook()(this);
    TClosingSettings &closing = ClosingSettings();
    if (!closing.Transaction) {
        closing.Transaction = std::make_unique<hv::RegistryTransaction>();
        closing.Form = this;
    }
    WriteCloseValues(this);
}

std::unique_ptr<TExerciseTables> FinishMainWindow(TfrmMain *AForm) {
    if (!AForm)
        return nullptr;
    // The tables outlive the pages that show them.
    std::unique_ptr<TExerciseTables> tables(AForm->Tables());
    tables->setParent(nullptr);
    {
        // The close's values, then every page, chart and grid as it goes: one commit for all of
        // them, in the transaction the close began.
        std::unique_ptr<hv::RegistryTransaction> settings = TakeClosingTransaction(AForm);
        if (!settings)
            settings = std::make_unique<hv::RegistryTransaction>();
        AForm->FormDestroyOnce();
        delete AForm;
        settings->Commit();
    }
    // Each table keeps its filter and writes itself when changed, clones before their source
    // and the sets before the exercises, as the tables' own end does.
    for (THVDataSet *table : {tables->cdsHeart, tables->cdsChart, tables->cdsPlanner, tables->cdsDetail,
                              tables->cdsMaster})
        if (table)
            table->CloseAndSave();
    return tables;
}

void TfrmMain::actShowTipExecute() {
    auto *tips = new TfrmHVTips(this);
    tips->ShowNow(false);
}

QString TfrmMain::GetSelectedProgrammeName() const {
    return Hooks().SelectedProgrammeName ? Hooks().SelectedProgrammeName() : QString();
}

void TfrmMain::SelectFocusedHeartRow() { RunHook(Hooks().SelectFocusedHeartRow); }

// ---- tips -------------------------------------------------------------------------------------

QString TfrmMain::GetTip(int ATipNumber) {
    static const char *const tips[27] = {
        "You can import heart rate data files from Polar, Timex, Power Tap, CicloSport, Specialized, Suunto, SRM, "
        "Cateye, Garmin, Tacx and CompuTrainer.",
        "If you take part in multiple sports, create a workout template for each and add them to your Favourite "
        "exercises.",
        "To set average, min, max, count or summary totals for each column in the Runvale, right click the summary "
        "bar at the bottom of the Log.",
        "Double-clicking an exercise with the mouse in the Log will open it so you can change it.",
        "You can drag Favourite exercises onto the Calendar to save time when designing your training plan.",
        "Right-click the mouse on the column headers in the Log to bring up a menu allowing you to change various "
        "column options.",
        "Holding down the middle mouse button and moving while over the Training Chart will move the chart in the "
        "direction you move.",
        "When a Log filter is applied, you can turn it on and off by clicking the checkbox in the filter display box "
        "at the bottom of the Log.",
        "Double-clicking a day in the Calendar will allow you to change daily measurements, weekly settings or "
        "exercises.",
        "All your display settings are saved and restored the next time you use the Halvoran Runvale.",
        "Dragging the mouse from top left to bottom right over the Training Chart will zoom into the area you have "
        "dragged.",
        "Dragging the mouse from bottom right to top left over the Training Chart will restore it to its original "
        "size.",
        "Right-click the mouse on the Chart to bring up a context sensitive menu allowing you to zoom in and zoom "
        "out.",
        "Holding down the SHIFT key while clicking a column header in the Log will allow you to perform multi-column "
        "sorts.",
        "Holding down the CTRL key while clicking a column header will remove any sort on that column.",
        "You should perform a backup at least one a month, the backup data should be kept in a safe place just "
        "incase you lose your original data.",
        "Dragging a column header from the Log to your desktop will remove it from display, it can be replaced by "
        "selecting \"Customise Columns\".",
        "Dragging a band header from the Log to your desktop will remove it and all of the associated columns from "
        "display.",
        "Holding down the SHIFT or CTRL key while clicking entries in the Heart Zone will display heart rate lines "
        "over each other for comparison.",
        "Once you have entered an exercise duration you can select the Calories burned for a particular activity and "
        "intensity.",
        "When adding the Training Chart to your Custom Views, the filter, display and options will all be saved.",
        "You can quickly remove the Log filter by pressing the red button in the filter display box at the bottom of "
        "the Log.",
        "You can send exercises to the Halvoran Online Runvale by using the \"Upload\" function.",
        "You can import exercises from the Halvoran Online Runvale by using the \"Download\" function.",
        "Create your own weekly training programmes using \"Training Programme\" from the File | New menu.",
        "Define different training periods by right-clicking the Calendar and selecting a Training Period.",
        "All information you enter is automatically saved when you close the Halvoran Runvale.",
    };
    if (ATipNumber >= 1 && ATipNumber <= 27)
        return QString::fromLatin1(tips[ATipNumber - 1]);
    return QStringLiteral("The Runvale can detect and import new heart rate monitor files for you.  Click the heart "
                          "on the status bar for more details.");
}

// ---- generic commands -----------------------------------------------------------------------

void TfrmMain::InvokeNewItem(int AIndex) {
    switch (AIndex) {
    case 1:
        if (NewHeartExerciseHook()) NewHeartExerciseHook()(this);
        break;
    case 2:
        if (!HaveFavouriteWorkouts()) {
            MessageDlg(QStringLiteral("You must have Favourite Workouts before you can create a Training Programme."),
                       mtWarning, mbOK);
        } else if (NewProgrammeHook() && NewProgrammeHook()(this)) {
            RefreshProgrammes();
        }
        break;
    case 3:
        if (NewUserHook()) NewUserHook()(this);
        break;
    case 4:
        if (NewGoalHook()) NewGoalHook()(this);
        break;
    default:
        actNew->trigger();
    }
}

bool TfrmMain::HaveFavouriteWorkouts() {
    return !RegGetKeyNames(QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry")).isEmpty();
}

void TfrmMain::actNewAnyExecute() {
    switch (FActivePage) {
    case apUser: InvokeNewItem(3); break;
    case apExercises: break; // the picture command has no function
    case apGoal: InvokeNewItem(4); break;
    case apHeart: InvokeNewItem(1); break;
    case apProgramme: InvokeNewItem(2); break;
    default: actNew->trigger();
    }
}

void TfrmMain::actSaveExecute() {
    for (auto *table : {FTables->cdsMaster, FTables->cdsDetail}) {
        try {
            table->SaveToFile(table->FileName());
        } catch (const std::exception &e) {
            // A full disk or another program's save: the rows stay in memory and the file
            // stays whole; the program goes on, and Undo still returns to the last save.
            MessageDlg(QStringLiteral("The table file \"") + table->FileName() + QStringLiteral("\" could not be saved.\r\n")
                           + QString::fromUtf8(e.what()),
                       mtError, mbOK);
            return;
        }
    }
    FSavePointA = FTables->cdsMaster->SavePoint();
    FSavePointB = FTables->cdsDetail->SavePoint();
}

void TfrmMain::actUndoExecute() {
    if (MessageDlg(QStringLiteral("This will undo all changes to your exercises since you last saved or since you "
                                  "started the Runvale.\n\r\n\rDo you want to proceed?"),
                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    THVDataSet *master = FTables->cdsMaster;
    THVDataSet *detail = FTables->cdsDetail;
    master->DisableControls();
    detail->DisableControls();
    try {
        master->SetSavePoint(FSavePointA);
        detail->SetSavePoint(FSavePointB);
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("An error prevented changes from being undone."), mtError, mbOK);
    }
    detail->EnableControls();
    master->EnableControls();
    QApplication::restoreOverrideCursor();
    if (FActivePage == apPlanner && Hooks().ReloadPlanner)
        Hooks().ReloadPlanner();
    if (FActivePage == apChart && Hooks().RefreshSummaryChart)
        Hooks().RefreshSummaryChart();
}

QString TfrmMain::GetPeriodTitle(THVDisplayPeriod APeriod, TDateTime AStart, TDateTime AEnd) {
    const QString dayPattern = QStringLiteral("d mmmm yyyy");
    switch (APeriod) {
    case dpDay: return FormatDateTime(dayPattern, AStart);
    case dpWeek:
        return QStringLiteral("Week ") + QString::number(WeekOfTheYear(AStart)) + QStringLiteral(" : ") +
               FormatDateTime(dayPattern, AStart) + QStringLiteral(" - ") + FormatDateTime(dayPattern, AEnd);
    case dpMonth: return FormatDateTime(QStringLiteral("mmmm yyyy"), AStart);
    case dpYear: return FormatDateTime(QStringLiteral("yyyy"), AStart);
    case dpCustom:
        return FormatDateTime(dayPattern, AStart) + QStringLiteral(" - ") + FormatDateTime(dayPattern, AEnd);
    }
    return QString();
}

void TfrmMain::PeriodDates(THVDisplayPeriod APeriod, TDateTime &AStart, TDateTime &AEnd) {
    const TDateTime lastMs = 1.0 - 1.0 / MSecsPerDay;
    const TDateTime day = DateOf(AStart);
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    switch (APeriod) {
    case dpDay:
        AEnd = day + lastMs;
        break;
    case dpWeek:
        AStart = day - (DayOfTheWeek(day) - 1);
        AEnd = AStart + 6 + lastMs;
        break;
    case dpMonth:
        AStart = EncodeDate(y, m, 1);
        AEnd = EncodeDate(y, m, DaysInAMonth(y, m)) + lastMs;
        break;
    case dpYear:
        AStart = EncodeDate(y, 1, 1);
        AEnd = EncodeDate(y, 12, 31) + lastMs;
        break;
    case dpCustom:
        break;
    }
}

QString TfrmMain::ProgrammePeriodText(int APeriod, const QStringList &APeriodNames) {
    if (APeriod < 0 || APeriod > 6 || APeriod >= APeriodNames.size())
        return QStringLiteral("None");
    return APeriodNames.at(APeriod);
}

QString TfrmMain::ProgrammeTargetText(double AHours) { return Format(QStringLiteral("%1.2f hours"), {AHours}); }

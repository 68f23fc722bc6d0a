#pragma once
// The application's main window: the exercise and sets tables, the window settings kept
// in the registry, the stack of pages with the navigator, the ribbon's view commands and
// their shortcuts, and the generic commands (New, Save, Undo) dispatched by page.

#include "foundation/HVMainForm.h"
#include "foundation/OutlookStyleButton.h"

#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>

class QActionGroup;
class QCheckBox;
namespace hv {
class DateTimeEdit;
}
class QLineEdit;
class QMenu;
class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QToolBar;
class THVGraph;
class THVTaskBox;
class THVTitlePanel;
class THVWebBrowser;
class QStackedWidget;
class QToolButton;
class TExerciseTables;
namespace hv { class BarManager; class DataSet; class Ribbon; class RibbonGroup; class RibbonTab; class SkinController; }

// The visible page; its ordinal is stored as option value TabIndex.
enum THVActivePage : quint8 {
    apPlanner = 0, apLog = 1, apChart = 2, apStartPage = 3, apHelp = 4,
    apUser = 5, apExercises = 6, apGoal = 7, apHeart = 8, apProgramme = 9
};

class TfrmMain;

// Steps of Open and Delete that the planner, goal, programme, athlete and log pages fill in
// as they are built; an empty step does nothing (a Boolean one answers False).
struct TMainPageHooks {
    // Builders of the pages and their commands, run in order once the window's ribbon, bars
    // and placeholders exist (before the options are read); each calls InstallPage for its page.
    QList<std::function<void(TfrmMain *)>> PageBuilders;
    std::function<void()> ReloadPlanner;                 // the calendar's ReloadData
    std::function<void()> RefreshSummaryChart;           // rebuild the training chart
    std::function<void()> ShowPlannerMaintenance;        // the day dialog for the selected period
    std::function<void()> DeleteSelectedPeriod;          // the calendar deletes its selection
    std::function<bool()> OpenGoal, DeleteGoal;          // True when something changed
    std::function<void()> ExpandGoalGroups;
    std::function<bool(const QString &)> OpenProgramme;  // by name
    std::function<void(const QString &)> DeleteProgramme; // by identifier
    std::function<QStringList()> SelectedProgrammeIds;   // identifiers of the selected cards
    std::function<QString()> SelectedProgrammeName;      // empty unless exactly one card is selected
    std::function<void()> RefreshProgrammes;
    std::function<void()> OpenAthlete;                   // the athlete editor on the selected athlete
    std::function<void()> DoAthleteTabs;
    std::function<int()> AthleteLevel;                   // 0: "All Athletes", else one athlete's level
    std::function<QList<qlonglong>()> SelectedLogKeys;   // keys of the selected log rows
    std::function<void()> SelectAllLog, SelectAllPlanner, SelectAllProgrammes;
    std::function<void()> RegisterTimer;                 // the command-line hand-off after start-up
    std::function<QStringList()> PeriodNames;            // the planner's names of training periods 1..7
    std::function<void(bool)> ChartBackgrounds;          // background pictures of the charts on or off
    // Prints (False) or previews (True) a control's picture; empty: the platform's print and preview.
    std::function<void(QWidget *, bool)> PrintImage;

    // Steps of creation, options, first show, theme and close that belong to the pages,
    // charts and floating windows built elsewhere, in the order the window runs them.
    std::function<void()> CreateFloatingWindows;          // the lap and statistics windows
    std::function<void()> HideMapBrowser;                 // the route map's browser
    std::function<void()> HookFilterHistory;              // keys of the log's filter history
    std::function<int()> PlannerAthleteTabCount;          // tabs of the calendar's athlete tab control
    std::function<QString()> PlannerAthleteTabCaption;    // caption of its only tab
    std::function<void()> AthleteTabsChanged;             // the athlete tabs' change handler
    // Reads the training chart's stored settings and hands its filter dates to SetDisplayPeriodDates.
    std::function<void(TfrmMain *, bool)> LoadChartSettings;
    std::function<bool()> ChartUseTodayAsEndDate;         // the chart's use-today-as-end-date setting
    std::function<void(TDateTime)> SetChartEndDate;       // the chart's filter end date
    std::function<void(THVDisplayPeriod)> SetDisplayPeriod; // the training chart's period
    std::function<int()> PlannerDetailLevel;              // 0 low, 1 medium, 2 high
    std::function<void()> ApplyDeviceChartOptions;        // distance conversion of the device charts
    std::function<void(const QStringList &)> SetLogHeartZoneCaptions; // log columns of zones 1..5
    std::function<void(const QList<QColor> &)> SetHeartZoneColours;   // zones 0..5 on every device chart
    std::function<void(const QList<QColor> &)> SetPowerZoneColours;   // zones 0..6 on every device chart
    std::function<void(bool, bool)> SetLogZoneGroups;     // exercise and training zones as percentages
    std::function<void(int, int)> SetRouteOptions;        // the map page's route colour and height
    std::function<void()> WirePlanner;                    // the calendar on its tables and events
    std::function<void()> BindChartEvents;                // device charts and table events
    std::function<void(TDateTime)> FocusPlannerDate;      // the calendar cell of a date
    std::function<void()> SelectFirstCards;               // first programme and athlete card
    std::function<int()> PlannerWeeks;                    // weeks the calendar shows
    std::function<bool()> PlannerTodayAtStartup;
    std::function<void()> LoadChartChoosers;              // the chart's filter lists
    std::function<void()> SyncGridCommands;               // the log's ribbon buttons
    std::function<void()> ShowAthletesStatistics;         // the athletes page's latest statistics
    std::function<void()> ScanHeartFolder;                // automatic detection of new heart files
    std::function<int()> ChartZoomType;                   // 0 both, 1 horizontal, 2 vertical
    std::function<void()> UpdateCustomFields;             // captions of the custom-field columns
    std::function<void()> CollapseHeartGroups;            // the heart page's file view
    std::function<void()> ShowTrainingZoneTime, ShowExerciseZoneTime;
    std::function<void()> RestoreLayouts, StoreLayouts;   // the sets and goals views' "Last Used"
    std::function<void()> SyncHeartChartCommands;         // the Polar chart's profiles into the ribbon
    std::function<void()> StoreChartChoices;              // the chart's filter lists and choosers
    std::function<void()> ThemeChanged;                   // charts, views and floating windows repaint
    std::function<QWidget *()> HeartChart;                // the Polar chart, whose size the status bar shows
    // Commands of the page bars; a command whose step is empty is disabled.
    std::function<void(int)> SetPlannerWeeks;             // 6, 12, 24; 0 the custom span
    std::function<void(int)> SetPlannerDetail;            // 0 low, 1 medium, 2 high
    std::function<void(int)> SetHeartView;                // index of the heart page's views
    std::function<void(TDateTime)> GoToDate;              // the calendar's go-to box
    std::function<void()> PlannerViewOptions;             // the view bar's caption button
    std::function<void()> WeeklyReport;                   // the calendar's weekly report
    std::function<void(bool)> SetPlannerTodayAtStartup;   // the calendar opens on today
    std::function<void(THVActivePage, int)> ExportPicture; // 0 bitmap, 1 metafile, 2 JPEG of the page
    std::function<void()> SelectFocusedHeartRow;          // the heart view: only the focused row selected
    std::function<void()> ArrangeHeartFiles;              // after the heart page's grouping changed
    std::function<void()> ResetZoomBar;                   // the heart page's zoom bar back to 100 %

    // Between the calendar, the exercise editor and the dialogs (filled by the calendar).
    std::function<TDateTime()> PlannerSelectedDate;       // first selected day, or 0 when none
    std::function<TDateTime()> PlannerSelectedEndDate;    // last selected day, or 0 when none
    std::function<QString()> PlannerSelectedAthlete;      // "" for "All Athletes"
    std::function<void(TDateTime, const QString &, const QString &)> SetDayNote; // date, athlete, note
    std::function<void(TDateTime, const QString &)> SetDayIndicator;             // date, athlete
    // Every view that shows the favourites (the log's and the calendar's trees, menus) refreshes.
    QList<std::function<void()>> FavouritesChanged;

    // Between the log and the training chart: the shared "hide future items" handler.
    std::function<void(bool)> SetHideFuture;              // the log's handler; either box calls it
    std::function<bool()> LogHideFuture;                  // chkLogHideFuture's state
    QList<std::function<void(bool)>> HideFutureBoxes;     // each box takes the state (no signal)
    std::function<void()> ApplyChartFilter;               // the training chart rebuilds its filter

    // Exercise editor (filled by the online service).
    // One exercise picked from the online service: rows with Date, Group, Person, Event,
    // Sport, Comment, Duration, Distance and Flag (the picked row); null when none was picked.
    std::function<std::unique_ptr<THVDataSet>()> DownloadOnlineExercise;

    // Athletes (dialogs): tables of other pages that name an athlete (the calendar's day and
    // week tables), each with the field holding the name; renaming an athlete changes them too.
    QList<std::function<QList<QPair<hv::DataSet *, QString>>()>> AthleteNameFields;
    // The log's commands: document exports and mail by page (keyed by THVActivePage).
    // A page's own document export (0 Excel, 1 HTML, 2 text, 3 XML); the other pages export the log grid.
    QMap<int, std::function<void(int)>> ExportDocument;
    // The file a page's exporting control wrote last, which "Export in email" mails.
    QMap<int, std::function<QString()>> LastExportFile;
    std::function<void()> ExportOutlook;                  // the calendar's Outlook export

    // First-run wizard (dialogs): run at creation while the sports table is empty; it fills
    // the diary and refreshes every favourites view (FavouritesChanged).
    std::function<void(TfrmMain *)> FirstRun;
    // The training chart, on which the wizard stores its ready-made charts; null while that
    // page is not there (filled by the chart page).
    std::function<THVGraph *()> TrainingChart;

    // Exercise editor: adding an entry to its athlete, sport, event or type list.
    // The new entry made by its own editor (filled by InstallEditor with the athlete grid's
    // New and the sport, event and type dialogs): 0 athlete, 1 sport, 2 event, 3 type; the
    // new name, "" when cancelled.
    std::function<QString(int)> NewListEntry;
    // Its favourites (filled by InstallEditor with the favourites dialog): the name of a new
    // favourite exercise, "" when cancelled; and the choice of one to delete.
    std::function<QString()> NewFavouriteName;
    std::function<void()> DeleteFavourite;
    // The main window's filter list of the kind reloads its items (filled by the page that
    // shows the filter lists): 1 types (cbxFilter1), 2 athletes (cbxFilter2), 3 events
    // (cbxFilter3), 4 sports (cbxFilter4).
    std::function<void(int)> ReloadFilterList;

    // Options (the options dialog and the Preferences command): what the views take over
    // once the dialog has closed, each empty until its page or chart is there.
    std::function<void()> ReloadPlannerDetails;           // the calendar's detail levels read and applied
    std::function<void()> ReloadChartFilterLookups;       // the training chart's type, event and sport filters
    // Each device chart with distributions (Polar, Garmin) takes the six distribution options.
    QList<std::function<void()>> ApplyDistributionOptions;
    // Each device chart that exports routes (Garmin) takes the Google Earth options.
    QList<std::function<void()>> ApplyGoogleEarthOptions;
    // The calendar's day styles as the dialog edits them: labels of styles 1..7 and their font;
    // SetPlannerStyles hands over periods, labels and font (the caller rebuilds the calendar).
    std::function<QStringList()> PlannerStyleLabels;
    std::function<QFont()> PlannerStyleFont;
    std::function<void(const QStringList &, const QStringList &, const QFont &)> SetPlannerStyles;
    std::function<void(bool)> SetPlannerDragCopy;         // a plain drag on the calendar copies

    // The training chart: the heart page's charts its view commands reach, and mailing pictures.
    // The fourteen device charts in the heart page's order: Polar, PowerTap, iBike, Tacx,
    // CompuTrainer, Timex, HAC4, Suunto, Garmin, SRM, Cardio, Cateye, SLG, Moxy (null: absent).
    std::function<QList<class THeartChart *>()> DeviceCharts;
    std::function<bool()> ExportInEmail;                  // "&Export in email" is checked
    std::function<void(const QString &)> EmailLastExport; // mails the active page's last export (LastExportFile) to a recipient

    // The heart page: shows a stored heart file (name without folder) of the athlete in its
    // device chart when the page's file table holds it; false when it does not.
    std::function<bool(const QString &AAthlete, const QString &AFileName, const QString &ASport)> ShowHeartFile;

    // The heart page (filled by it): a recording shown in its device chart (the number of
    // selected rows, the heart-files folder, athlete, file name, sport), for the imports and
    // the agent's hand-off; and the athlete grid's editor of the focused athlete on its heart
    // zones (false) or power zones (true), filled by the athletes page.
    std::function<void(int, const QString &, const QString &, const QString &, const QString &)> HeartFileChanged;
    std::function<void(bool)> OpenAthleteZones;
    // Athletes, goals, programmes, browser and help pages (filled by the calendar).
    // The calendar's athlete tabs from the athletes' names, AAthlete selected (or the only
    // athlete, or "All Athletes" when AAthlete has no tab), its filter following, reloaded.
    std::function<void(const QStringList &ANames, const QString &AAthlete)> SetPlannerAthleteTabs;
    // The day-information mark of an athlete's day set or cleared; AUpdate reloads the calendar.
    std::function<void(TDateTime ADate, const QString &AAthlete, bool AFlag, bool AUpdate)> SetPlannerDayMark;
    // Views of the programme cards, refreshed after every RefreshProgrammes (filled by the programmes page).
    QList<std::function<void()>> ProgrammesRefreshed;

    // Heart-file arrival: the folder watch takes over the heart options once the options
    // dialog has closed (filled by the heart-file arrival).
    std::function<void()> ApplyHeartArrivalOptions;
};

// Runs a step of TMainPageHooks; an empty step does nothing.
template <class F, class... A> void RunHook(const F &AHook, A &&...AArgs) {
    if (AHook)
        AHook(std::forward<A>(AArgs)...);
}

class TfrmMain : public TfrmHVMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *AOwner = nullptr);
    ~TfrmMain() override;

    TExerciseTables *Tables() const { return FTables; }
    THVDataSet *cdsDetail = nullptr;

    void LoadOptions() override;
    void SaveOptions() override;
    void ShowHook() override;
    QString GetTip(int ATipNumber) override;
    void InvokeNewItem(int AIndex) override;
    // Whether the New command of an item (0 exercise ... 4 season goal) is built yet.
    bool CanInvokeNewItem(int AIndex) const override;
    // The exercise editor's own class is registered (the base dialog would show nothing).
    static bool ExerciseEditorBuilt();
    void FormShow() override;
    void FormCloseQuery(bool &ACanClose) override;
    void timTipTimer() override;
    // The settings written when the window closes (after the close was allowed).
    void FormClose();

    // ---- pages ----
    THVActivePage ActivePage() const { return FActivePage; }
    void SetActivePage(THVActivePage AValue);
    QStackedWidget *pnlMain = nullptr;
    QWidget *Page(THVActivePage APage) const;
    // Puts a page's own widget in place of its placeholder (the chart page keeps its title
    // above the widget); the window owns it from then on.
    void InstallPage(THVActivePage APage, QWidget *AWidget);
    QString NavigatorHeading() const;
    hv::Ribbon *Ribbon() const { return dxRibbon; }
    // The page shows its own content (installed, or one of the two browser pages), not a placeholder.
    bool PageHasContent(THVActivePage APage) const;

    // View commands (each only sets ActivePage) and the generic commands of this window.
    QAction *actViewPlanner, *actViewWebBrowser, *actViewHelp, *actViewUsers, *actViewExercises,
        *actViewGoals, *actViewHeart, *actViewProgramme;
    QAction *actNewAny, *actUndo;
    // Navigation buttons; each carries its page number plus one as its "Tag" property.
    QList<TOutlookStyleButton *> NavigationButtons() const { return FNavButtons; }
    void NavigationButtonClick(TOutlookStyleButton *AButton);

    // ---- commands ----
    static TMainPageHooks &Hooks();
    void actSelectAll2Execute();
    // Print and Print Preview: on the chart and heart pages without their buttons and backgrounds.
    void actPrintExecute() { PrintPage(false); }
    void actPrintPreviewExecute() { PrintPage(true); }
    void SetChartBackgrounds(bool AOn);
    // Refills the programme cards (34 rows each: name, weeks, 12 periods, 12 targets, Mon..Sun,
    // ID) and the planner's programme list from the programme objects.
    void RefreshProgrammes();
    const QList<QStringList> &ProgrammeCards() const { return FProgrammeCards; }
    QListWidget *lbxProgrammes = nullptr;
    bool ChartBackgrounds() const { return FChartBackgrounds; }
    // The application's hint: the long part (after the first "|") into status-bar panel 0.
    void DisplayHint(const QString &AHint);
    QTimer *timRegister = nullptr;
    void timRegisterTimer();
    // Status-bar panel 0.
    void StatusText(const QString &AText);
    QString StatusPanelText() const;
    void actOpenAnyExecute();
    void actDeleteExecute();
    void actNewAnyExecute();
    void actSaveExecute();
    void actUndoExecute();

    // The training chart's title for a display period.
    static QString GetPeriodTitle(THVDisplayPeriod APeriod, TDateTime AStart, TDateTime AEnd);
    // A display period's dates from its start: the start's day, its week (Monday to Sunday),
    // month or year, each ending at the last millisecond; a custom period keeps both dates.
    static void PeriodDates(THVDisplayPeriod APeriod, TDateTime &AStart, TDateTime &AEnd);
    // Texts of a programme card: a week's training period (names of periods 0..6), and its target.
    static QString ProgrammePeriodText(int APeriod, const QStringList &APeriodNames);
    static QString ProgrammeTargetText(double AHours);

    // ---- enabling, navigator, window size (Form_Main_Pages.cpp) ----
    // The action list's update: Open, Delete and Save by page.
    void actListUpdate();
    QAction *actSelectAll2, *actExportJPEG, *actViewNavigationPane, *actSizeSave, *actSizeLoad, *actSizeRestore;
    // Selection counts of views that later fill them in (log rows, athlete cards, goal rows,
    // programme cards); the planner's selected span in whole days.
    static std::function<int(TfrmMain *, THVActivePage)> &SelectedCountHook();
    static std::function<int(TfrmMain *)> &PlannerSelectedDaysHook();
    void SetCompactNavigator(bool ACompact);
    bool CompactNavigator() const { return FCompactNavigator; }
    void pnlNavigatorClick();
    void btnNavigatorHideClick();
    void btnNavigatorShowClick();
    void actViewNavigationPaneExecute();
    bool NavigationPaneVisible() const { return FNavigationPaneVisible; }
    void actSizeSaveExecute();
    void actSizeLoadExecute();
    void actSizeRestoreExecute();
    void popSizePopup();
    // Groups the heart page's files (0 day, 1 athlete, 2 sport, 3 type, 4 event, 5 week).
    void SetHeartArrangement(int AType);
    QString HeartArrangementCaption() const { return FHeartCaption; }
    QToolButton *btnNavigatorShow = nullptr, *btnNavigatorHide = nullptr;
    // The three ribbon context tabs: log, chart, heart.
    hv::RibbonTab *tabContextLog = nullptr, *tabContextChart = nullptr, *tabContextHeart = nullptr;

    // ---- start and help pages (Form_Main_Help.cpp) ----
    // The start page's browser, the help page's browser and the help task box's online switch.
    THVWebBrowser *webBrowser = nullptr, *webHelp = nullptr;
    QCheckBox *chkHelpOnline = nullptr;
    // The folder of the pages the program ships: <program folder>/help/.
    static QString HelpFolder();
    // The maker's online help page: setting \Software\Halvoran\RV3\Maker, value HelpAddress.
    static QString OnlineHelpAddress();
    // Creates webBrowser and webHelp (added to the page stack by BuildPages) and puts
    // chkHelpOnline into the help page's task box.
    void BuildHelpPages(THVTaskBox *AHelpTaskBox);
    // The page switch's steps for the start and help pages: navigate, and for help the heading.
    void ShowStartPage();
    void ShowHelpPage();
    // The keyboard hook of the start page's browser, installed on the application at creation.
    void InstallApplicationMessage();
    bool ApplicationMessage(QObject *AReceiver, QEvent *AEvent);
    // The navigator's heading (pnlNavigatorHeading).
    void SetNavigatorHeading(const QString &AText);

    // ---- bars, status bar and the page-dependent commands (Form_Main_Layout.cpp) ----
    QToolBar *barStandard = nullptr;          // the "Standard" toolbar with the page buttons
    QStatusBar *stbMain = nullptr;
    QLabel *dxmStatusSize = nullptr;          // "<width> x <height>" of the Polar chart
    QProgressBar *dxmStatusProgress = nullptr;
    QLineEdit *edtLogSearch = nullptr;
    hv::DateTimeEdit *dtpGoToDate = nullptr;
    QList<QAction *> actPlannerWeeks;         // 6, 12, 24 weeks, custom
    QList<QAction *> actPlannerDetail;        // low, medium, high
    QList<QAction *> actChartPeriod;          // day, week, month, year, custom
    QList<QAction *> actHeartViews;           // heart data, map, power data, speed, cadence and power
                                              // distributions, GPS view, lap view, statistics
    QAction *actWeeklyReport = nullptr, *actTodayAtStartup = nullptr, *actShowTip = nullptr;
    void actShowTipExecute();
    // The name of the selected programme card when exactly one is selected, else empty.
    QString GetSelectedProgrammeName() const;
    void SelectFocusedHeartRow();
    QAction *actGoToDate = nullptr, *actViewBarCaption = nullptr, *actPolarImportDefault = nullptr,
        *actViewGraphBackground = nullptr, *actEditBeforeScheduling = nullptr;
    QList<QAction *> actZoomType;             // both, horizontal, vertical
    hv::RibbonGroup *barView = nullptr, *barExercises = nullptr, *barEditing = nullptr, *barGoTo = nullptr;
    hv::RibbonGroup *grpPlannerView = nullptr, *grpChartPeriod = nullptr, *grpHeartView = nullptr;
    QToolButton *btnNavigatorHeartZone = nullptr;
    QMenu *popArrangeBy = nullptr;
    void btnNavigatorHeartZoneClick();
    void FormResize();
    // The New command's picture for a page: athlete, goal, programme, heart exercise or plain.
    void SetNewPicture(THVActivePage APage);
    QLabel *pnlChartTitle = nullptr;
    // The task box of a page in the navigator (gbxPlanner ... gbxProgramme).
    THVTaskBox *TaskBox(THVActivePage APage) const { return FTaskBoxes.value(int(APage)); }
    void actViewStatusBarExecute();
    void barManagerBarVisibleChange();
    void actCustomiseExecute();

    // ---- steps of start-up and shutdown ----
    void ApplyHeartZoneSettings();
    void ApplyPowerZoneColours();
    void SyncHeartChartCommands();
    void CollapseHeartGroups();
    void StoreChartChoices();
    THVDisplayPeriod DisplayPeriod() const { return FDisplayPeriod; }
    TDateTime DisplayPeriodStartDate() const { return FDisplayPeriodStartDate; }
    TDateTime DisplayPeriodEndDate() const { return FDisplayPeriodEndDate; }
    void SetDisplayPeriodDates(TDateTime AStart, TDateTime AEnd) { FDisplayPeriodStartDate = AStart; FDisplayPeriodEndDate = AEnd; }
    void SetDisplayPeriodValue(THVDisplayPeriod AValue) { FDisplayPeriod = AValue; }
    hv::BarManager *BarManager() const { return barManager; }

    // ---- theme ----
    // The theme gallery: six checkable items, Black, Blue, Silver, Green, Pink, White; each
    // item's data is its theme index.
    QActionGroup *dxmThemeGallery = nullptr;
    QList<QAction *> ThemeGalleryItems() const;
    void ApplyColourTheme();
    // The theme gallery's click: nothing for the current index, otherwise store and apply.
    void ThemeGalleryClick(int AIndex);

    // ---- options command and points recalculation (Form_Main_Options.cpp) ----
    // Captions the options command "&Preferences", binds it and puts it on the Tools tab.
    void InstallOptionsCommand();
    // The options dialog on page OptionsTabIndex (0 again afterwards); whatever its result,
    // the options are then applied to the grids, the calendar and the charts.
    void actToolsOptionsExecute();
    void ApplyOptions();
    // The options dialog on a page, through the options command.
    void ShowOptionsPage(int APage);
    // Points of every exercise from its distance, or from its intensity and duration. All or
    // nothing: an error rolls every exercise back to its old points and, once the table, the
    // views and the status bar are as before, reaches the caller.
    void CalculateDistancePoints();
    void CalculateIntensityPoints();

    // Save points of the exercise and sets tables that Undo rolls back to.
    int SavePointA() const { return FSavePointA; }
    int SavePointB() const { return FSavePointB; }
    int SavedWidth() const { return FSavedWidth; }
    int SavedHeight() const { return FSavedHeight; }
    bool FinishedLoading() const { return FFinishedLoading; }
    // Off while a page rebuilds what the calendar's tab handler would otherwise act on.
    void SetFinishedLoading(bool AValue) { FFinishedLoading = AValue; }
    QString PlannerAthlete() const { return FPlannerAthlete; }
    bool ExpandedSideBar() const { return FExpandedSideBar; }
    bool NavigatorPinned() const { return FNavigatorPinned; }
    int GERouteColour() const { return FGERouteColour; }
    int GERouteHeight() const { return FGERouteHeight; }
    // The route options the heart page's Google Earth menu chose (stored when the window closes).
    void SetGERouteOptions(int AColour, int AHeight) { FGERouteColour = AColour; FGERouteHeight = AHeight; }
    int SummaryChartValue(int AIndex) const { return FSummaryChart[AIndex]; }
    void SetSummaryChartValue(int AIndex, int AValue) { FSummaryChart[AIndex] = AValue; }

    // Steps that other parts of the window fill in as they are built; empty hooks do nothing.
    static std::function<void(TfrmMain *)> &UpgradeDataFilesHook(); // data-file upgrade at first show
    static std::function<bool(TfrmMain *)> &NewProgrammeHook();     // programme editor; True when one was made
    static std::function<void(TfrmMain *)> &NewHeartExerciseHook(); // new heart exercise command
    static std::function<void(TfrmMain *)> &NewUserHook();          // new athlete command
    static std::function<bool(TfrmMain *)> &NewGoalHook();          // new season goal; True when one was made
    static std::function<void(TfrmMain *)> &PageShownHook();        // page-specific refresh after a switch
    static std::function<void(TfrmMain *)> &CloseHook();            // lap and statistics windows at close
    // Whether the favourites of exercises hold any entry (the programme editor needs one).
    static bool HaveFavouriteWorkouts();
    // A page's caption, the ribbon's document name while it shows ("Training Calendar").
    static QString PageCaption(THVActivePage APage);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // A page's ribbon document name and the name of the control brought to the front.
    struct TPageInfo { const char *document; const char *objectName; };
    static const TPageInfo kPages[10];
    QAction *NewViewAction(const char *AName, const QString &ACaption, THVActivePage APage,
                           const QKeySequence &AShortcut = QKeySequence());
    void BuildPages();
    void BuildNavigator();
    void BuildPageCommands();
    void BuildBars();
    void ApplyPageCommands();
    void SetDockExpanded(bool AExpanded);
    void PrintPage(bool APreview);

    TExerciseTables *FTables = nullptr;
    hv::Ribbon *dxRibbon = nullptr;
    QLabel *pnlNavigatorHeading = nullptr;
    QLabel *stbPanel0 = nullptr;
    QList<TOutlookStyleButton *> FNavButtons;
    TOutlookStyleButton *btnHolder = nullptr;   // the compact row's spacer
    QList<QWidget *> FPages;

    THVActivePage FActivePage = apHelp;
    bool FFinishedLoading = false;
    bool FMapLoaded = false, FMapHasChanged = false, FLogging = false;
    bool FClosed = false;
    int FSavedWidth = 0, FSavedHeight = 0, FRestoreWidth = 0, FRestoreHeight = 0;
    int FSavePointA = 0, FSavePointB = 0;
    bool FExpandedSideBar = true;
    bool FNavigatorPinned = true;
    bool FNavigationPaneVisible = true;
    int FGERouteColour = 0, FGERouteHeight = 0;
    int FSummaryChart[5] = {0, 3, 1, 3, 3};
    QString FPlannerAthlete;
    QString FHeartCaption = QStringLiteral("Arranged by Day");
    bool FCompactNavigator = false;
    bool FChartBackgrounds = true;
    QList<QStringList> FProgrammeCards;
    QList<THVTaskBox *> FTaskBoxes;
    QStackedWidget *FTaskBoxStack = nullptr;
    QWidget *dockOptions = nullptr, *pnlOptions = nullptr, *pnlNavigation = nullptr, *pnlDockStrip = nullptr;
    THVTitlePanel *pnlNavigator = nullptr;
    QWidget *pnlProgrammes = nullptr;
    hv::BarManager *barManager = nullptr;
    hv::SkinController *dxSkinController = nullptr;
    THVDisplayPeriod FDisplayPeriod = dpDay;
    TDateTime FDisplayPeriodStartDate = 0, FDisplayPeriodEndDate = 0;
    bool FInstalled[10] = {};          // pages showing their own content
    bool FHavePrinter = false;         // the system had a printer when the window was made
    // The commands' enabled states, brought up to date once the loop has handled what may have
    // changed them (input, focus, shown windows, posted work, timers, table changes); single shot,
    // so an idle window sleeps.
    QTimer *timActionUpdate = nullptr;
    QObject *FActionUpdateTrigger = nullptr;
    bool FUpdatingActions = false;
    qint64 FLastActionUpdate = -1;     // when the update last ran (ms of a steady clock)
    QPointer<THVGrid> FLogGrid;        // the log page's grid, looked up once it exists
    void WatchTablesForActionUpdate();

public:
    // Arms the enabled states' update for when the loop is idle.
    void RequestActionUpdate();
    // Whether AEvent to AReceiver may have changed what the commands act on.
    bool EventMayChangeCommands(QObject *AReceiver, QEvent *AEvent) const;
};

// Dates inside data-set filter texts: the user's settings with the short date pattern's
// runs of equal letters reduced to one (dd/MM/yyyy becomes d/M/y). Filled at creation.
extern hv::FormatSettings FilterDateSettings;

// The one main window.
extern TfrmMain *frmMain;

// The program's end for its main window: the window's settings and pages are saved and freed
// as at any close, all settings it writes on the way out in one commit of the settings store,
// and the exercise tables save after the pages, as the window's own would. The tables are
// handed back saved and closed: a caller that ends the process leaves their rows to the system
// rather than freeing them one by one.
std::unique_ptr<TExerciseTables> FinishMainWindow(TfrmMain *AForm);

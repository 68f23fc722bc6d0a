#pragma once
// Which steps of TMainPageHooks the program's own installation fills, and the ones the window
// runs without by design, each with its reason.

#include "mainwindow/Form_Main.h"

#include <QMap>
#include <QStringList>

// Every member of TMainPageHooks in its order: a member added to the struct is added here too
// (Form_Main_Hooks.cpp refuses to compile otherwise).
#define HV_MAIN_PAGE_HOOKS(X) X(PageBuilders) X(ReloadPlanner) X(RefreshSummaryChart) \
    X(ShowPlannerMaintenance) X(DeleteSelectedPeriod) X(OpenGoal) X(DeleteGoal) X(ExpandGoalGroups) \
    X(OpenProgramme) X(DeleteProgramme) X(SelectedProgrammeIds) X(SelectedProgrammeName) X(RefreshProgrammes) \
    X(OpenAthlete) X(DoAthleteTabs) X(AthleteLevel) X(SelectedLogKeys) X(SelectAllLog) X(SelectAllPlanner) \
    X(SelectAllProgrammes) X(RegisterTimer) X(PeriodNames) X(ChartBackgrounds) X(PrintImage) \
    X(CreateFloatingWindows) X(HideMapBrowser) X(HookFilterHistory) X(PlannerAthleteTabCount) \
    X(PlannerAthleteTabCaption) X(AthleteTabsChanged) X(LoadChartSettings) X(ChartUseTodayAsEndDate) \
    X(SetChartEndDate) X(SetDisplayPeriod) X(PlannerDetailLevel) X(ApplyDeviceChartOptions) \
    X(SetLogHeartZoneCaptions) X(SetHeartZoneColours) X(SetPowerZoneColours) X(SetLogZoneGroups) \
    X(SetRouteOptions) X(WirePlanner) X(BindChartEvents) X(FocusPlannerDate) X(SelectFirstCards) \
    X(PlannerWeeks) X(PlannerTodayAtStartup) X(LoadChartChoosers) X(SyncGridCommands) \
    X(ShowAthletesStatistics) X(ScanHeartFolder) X(ChartZoomType) X(UpdateCustomFields) X(CollapseHeartGroups) \
    X(ShowTrainingZoneTime) X(ShowExerciseZoneTime) X(RestoreLayouts) X(StoreLayouts) \
    X(SyncHeartChartCommands) X(StoreChartChoices) X(ThemeChanged) X(HeartChart) X(SetPlannerWeeks) \
    X(SetPlannerDetail) X(SetHeartView) X(GoToDate) X(PlannerViewOptions) X(WeeklyReport) \
    X(SetPlannerTodayAtStartup) X(ExportPicture) X(SelectFocusedHeartRow) X(ArrangeHeartFiles) X(ResetZoomBar) \
    X(PlannerSelectedDate) X(PlannerSelectedEndDate) X(PlannerSelectedAthlete) X(SetDayNote) \
    X(SetDayIndicator) X(FavouritesChanged) X(SetHideFuture) X(LogHideFuture) X(HideFutureBoxes) \
    X(ApplyChartFilter) X(DownloadOnlineExercise) X(AthleteNameFields) X(ExportDocument) X(LastExportFile) \
    X(ExportOutlook) X(FirstRun) X(TrainingChart) X(NewListEntry) X(NewFavouriteName) X(DeleteFavourite) \
    X(ReloadFilterList) X(ReloadPlannerDetails) X(ReloadChartFilterLookups) X(ApplyDistributionOptions) \
    X(ApplyGoogleEarthOptions) X(PlannerStyleLabels) X(PlannerStyleFont) X(SetPlannerStyles) \
    X(SetPlannerDragCopy) X(DeviceCharts) X(ExportInEmail) X(EmailLastExport) X(ShowHeartFile) \
    X(HeartFileChanged) X(OpenAthleteZones) X(SetPlannerAthleteTabs) X(SetPlannerDayMark) \
    X(ProgrammesRefreshed) X(ApplyHeartArrivalOptions)

// The names of the members, in the struct's order.
QStringList PageHookNames();
// The members the window runs without, each with the reason.
const QMap<QString, QString> &OptionalPageHooks();
// The members of AHooks that are empty and not optional; a map member is named by the page
// whose commands need its entry ("ExportDocument[Athletes]").
QStringList EmptyPageHooks(const TMainPageHooks &AHooks);

// Writes, in one commit, what the window keeps while it runs and stores as it closes: its
// ribbon, saved size, the training chart's choosers, the layouts, the options record with the
// window's own values and the device charts' views. A backup writes them first, so that it
// holds the settings the user sees.
void WriteWindowSettings(TfrmMain *AForm);

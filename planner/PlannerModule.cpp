// The calendar on the main window: the page's builder and the window's calendar steps; the
// handlers of the calendar's events and the page's commands are Form_Main_Planner's.
#include "planner/PlannerModule.h"
#include "mainwindow/Form_Main_Planner.h"
#include "planner/PlannerOptions.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVPanels.h"

#include <QAction>
#include <cmath>

// A function-local static, created on first use and shared by every unit that fills or calls the
// entry points.
TPlannerEntryPoints &PlannerEntryPoints() {
    static TPlannerEntryPoints points;
    return points;
}

namespace {

// The window the calendar is on; the global may not be set yet while the window is built.
TfrmMain *MainWindow() { return framePlanner ? qobject_cast<TfrmMain *>(framePlanner->window()) : nullptr; }

// The calendar's athlete tabs from the names: AAthlete stays selected while it has a tab,
// else the only athlete, else "All Athletes"; the calendar builds its own filter.
void ApplyAthleteTabs(const QStringList &ANames, QString AAthlete) {
    if (!framePlanner)
        return;
    TframePlanner *frame = framePlanner;
    frame->SetAthleteTabs(ANames, AAthlete);
    // For example, with names {"X"} and AAthlete "Y": Y has no tab, so the only athlete X is
    // chosen. With two or more names, the empty string selects "All Athletes".
    if (!ANames.contains(AAthlete))
        AAthlete = ANames.size() == 1 ? ANames.first() : QString();
    frame->SetSelectedAthlete(AAthlete);
    frame->SetAthlete(AAthlete);
    // ReloadData comes last, after both the tab selection and the athlete are set.
    frame->ReloadData();
}

// The calendar's part of rebuilding the athlete tabs: one tab per athlete of the table.
void PlannerAthleteTabs() {
    if (!framePlanner)
        return;
    QStringList names;
    // Without an active user table the list stays empty, and ApplyAthleteTabs then falls back to
    // the empty athlete.
    if (dmHalvoran && dmHalvoran->cdsUser && dmHalvoran->cdsUser->Active()) {
        hv::DataSet users;
        // The walk runs on a clone of cdsUser's cursor rather than on cdsUser itself.
        users.CloneCursor(*dmHalvoran->cdsUser, true);
        hv::Field *name = users.FieldByName(QStringLiteral("Name"));
        for (users.First(); !users.Eof(); users.Next())
            names << name->AsString();
    }
    ApplyAthleteTabs(names, framePlanner->SelectedAthlete());
}

// Gives the indexes that SetPlannerDetail maps back: low 0, medium 1, anything else 2.
int DetailIndex(TDetailLevel ALevel) { return ALevel == dlLow ? 0 : ALevel == dlMedium ? 1 : 2; }

void CheckWeekButtons(int AWeeks) {
    TfrmMain *form = MainWindow();
    if (!form || form->actPlannerWeeks.size() < 4)
        return;
    // 6, 12 and 24 weeks have buttons 0 to 2. Any other count, such as 8 from the custom prompt,
    // checks the fourth button; the size check above guarantees it exists.
    const int index = AWeeks == 6 ? 0 : AWeeks == 12 ? 1 : AWeeks == 24 ? 2 : 3;
    form->actPlannerWeeks.at(index)->setChecked(true);
}

} // namespace

void InstallPlanner() {
    TMainPageHooks &h = TfrmMain::Hooks();
    // framePlanner is set before InstallPage. The tab-change handler looks up AthleteTabsChanged
    // each time it fires, so a later assignment of that hook is still honoured.
    h.PageBuilders << [](TfrmMain *AForm) {
        auto *frame = new TframePlanner(AForm);
        framePlanner = frame;
        AForm->InstallPage(apPlanner, frame);
        QObject::connect(frame->tabCalendar, &QTabBar::currentChanged, frame,
                         [] { RunHook(TfrmMain::Hooks().AthleteTabsChanged); });
    };
    // Hands the calendar its datasets and event handlers. It does nothing while the calendar has
    // no main window.
    h.WirePlanner = [] {
        TfrmMain *form = MainWindow();
        if (!form)
            return;
        TframePlanner *frame = framePlanner;
        TExerciseTables *tables = form->Tables();
        frame->SetMasterDataSet(tables->cdsMaster);
        frame->SetDetailDataSet(tables->cdsDetail);
        frame->SetUserDataSet(dmHalvoran ? dmHalvoran->cdsUser : nullptr);
        frame->SetMeasurementsDataSet(dmHalvoran ? dmHalvoran->cdsStatistics : nullptr);
        frame->SetDataSet(tables->cdsPlanner);
        frame->OnReloadData = PlannerReloadedData;
        frame->OnDragEntry = PlannerDragEntry;
        frame->OnDragProgramme = PlannerDragProgramme;
        frame->OnDoubleClick = PlannerDblClick;
    };
    h.ReloadPlanner = [] {
        if (framePlanner)
            framePlanner->ReloadData();
    };
    h.FocusPlannerDate = [](TDateTime ADate) {
        if (!framePlanner)
            return;
        // Whole days from the calendar's start to ADate's day. For example, 9 days gives row 9 / 7
        // = 1, and the column is DayOfTheWeek minus 1. Dates outside the shown weeks are ignored.
        const int days = int(std::floor(DateOf(ADate) - framePlanner->StartDate()));
        if (days >= 0 && days < 7 * framePlanner->Weeks())
            framePlanner->grdPlanner->SetFocusedCell(days / 7, DayOfTheWeek(ADate) - 1, true);
    };
    h.PlannerWeeks = [] { return framePlanner ? framePlanner->Weeks() : 0; };
    h.PlannerTodayAtStartup = [] { return framePlanner && framePlanner->TodayAtStartup(); };
    h.PlannerDetailLevel = [] { return framePlanner ? DetailIndex(framePlanner->DetailLevel()) : 0; };
    h.PlannerAthleteTabCount = [] { return framePlanner ? framePlanner->tabCalendar->count() : 0; };
    h.PlannerAthleteTabCaption = [] {
        return framePlanner && framePlanner->tabCalendar->count() > 0 ? framePlanner->tabCalendar->tabText(0)
                                                                       : QString();
    };
    h.AthleteTabsChanged = framePlannertabCalendarChange;
    // Until the athletes page rebuilds the tabs itself, the calendar's own are built here.
    if (!h.DoAthleteTabs)
        h.DoAthleteTabs = PlannerAthleteTabs;
    h.SelectAllPlanner = [] {
        if (!framePlanner)
            return;
        framePlanner->grdPlanner->SelectAll();
        framePlanner->grdPlanner->setFocus();
    };
    h.PeriodNames = [] { return framePlanner ? framePlanner->StylePeriods() : PlannerDefaultPeriodNames(); };
    h.SetPlannerWeeks = [](int AWeeks) {
        if (!framePlanner)
            return;
        // A count of 0 or less asks the user; GetCustomWeeks returns the current count when the
        // prompt is cancelled.
        framePlanner->SetWeeks(AWeeks > 0 ? AWeeks : GetCustomWeeks(framePlanner->Weeks()));
        // The buttons follow the count the frame holds after SetWeeks, not the requested one.
        CheckWeekButtons(framePlanner->Weeks());
    };
    h.SetPlannerDetail = [](int AIndex) {
        if (framePlanner)
            framePlanner->SetDetailLevel(AIndex == 0 ? dlLow : AIndex == 1 ? dlMedium : dlHigh);
    };
    h.GoToDate = [](TDateTime ADate) {
        if (framePlanner)
            framePlanner->SetSelectedDate(ADate);
    };
    // Both date steps give 0.0 while no calendar exists.
    h.PlannerSelectedDate = [] { return framePlanner ? framePlanner->SelectedStartDate() : 0.0; };
    h.PlannerSelectedEndDate = [] { return framePlanner ? framePlanner->SelectedEndDate() : 0.0; };
    h.PlannerSelectedAthlete = [] { return framePlanner ? framePlanner->SelectedAthlete() : QString(); };
    h.SetDayNote = [](TDateTime ADate, const QString &AAthlete, const QString &ANote) {
        if (framePlanner)
            framePlanner->SetDayNote(AAthlete, ADate, ANote);
    };
    h.SetDayIndicator = [](TDateTime ADate, const QString &AAthlete) {
        if (framePlanner)
            framePlanner->SetDayIndicator(AAthlete, ADate, true, true);
    };
    // The athletes page's steps: tabs and day marks.
    h.SetPlannerAthleteTabs = [](const QStringList &ANames, const QString &AAthlete) { ApplyAthleteTabs(ANames, AAthlete); };
    h.SetPlannerDayMark = [](TDateTime ADate, const QString &AAthlete, bool AFlag, bool AUpdate) {
        if (framePlanner)
            framePlanner->SetDayIndicator(AAthlete, ADate, AFlag, AUpdate);
    };
    InstallPlannerOptions();
    TfrmMain::PlannerSelectedDaysHook() = [](TfrmMain *) {
        // The number of days between the selected start and end dates, or 0 without a calendar.
        return framePlanner ? int(DaysBetween(framePlanner->SelectedStartDate(), framePlanner->SelectedEndDate())) : 0;
    };
    // The calendar's day and week notes name their athlete: a renamed athlete keeps them.
    h.AthleteNameFields << [] {
        QList<QPair<hv::DataSet *, QString>> fields;
        // Without a calendar the list is empty, so a rename touches no note tables.
        if (framePlanner)
            fields << qMakePair<hv::DataSet *, QString>(framePlanner->cdsDays, QStringLiteral("athlete"))
                   << qMakePair<hv::DataSet *, QString>(framePlanner->cdsWeeks, QStringLiteral("athlete"));
        return fields;
    };
    InstallPlannerCommands();
    InstallPlannerExports();
}

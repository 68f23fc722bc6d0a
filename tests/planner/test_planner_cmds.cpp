// The planner page's commands of the main window: applying a dropped programme, the
// calendar's popup and ribbon commands, the side panel's favourites and the window's
// calendar steps.
#include "test_planner_cmds_fixture.h"
#include "mainwindow/Form_Main_Log.h"

#include "planner/Form_MaintainProgramme.h"
#include "planner/Form_PlannerMaintenance.h"
#include "planner/Form_Programme.h"
#include "planner/Form_WeeklyTarget.h"
#include "planner/PlannerMime.h"
#include "foundation/HVGrid.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVPanels.h"
#include "dialogs/HVLinkMemo.h"
#include <QComboBox>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <tuple>

namespace planner_cmds_test {

using namespace plannercmds;

namespace {

// week counts from 0 and target is in hours; a period of -1 leaves the week without a period,
// which later reads as 0.
struct TWeekSpec { int week, period; double target; };
// day runs from 1 (Monday) to 7 (Sunday); favourite is the name of a favourite whose values the
// exercise takes.
struct TExerciseSpec { int week, day; QString favourite; };

// A programme of AWeeks weeks, stored through the programme objects; its ID.
int AddProgramme(const QString &AName, int AWeeks, const QList<TWeekSpec> &AWeekRows,
                 const QList<TExerciseSpec> &AExercises) {
    // The programme, its weeks and their exercises are stored through the shared ProgrammeObject
    // and its detail objects, not written into the tables directly.
    TProgrammeObject *p = ProgrammeObject;
    p->SetName(AName);
    p->SetWeekCount(AWeeks);
    p->SetComment(QString());
    p->Insert();
    // The ID is taken right after Insert, while the new programme is the current record.
    const int id = p->ID();
    for (const TWeekSpec &w : AWeekRows) {
        // Before each row the new programme is located again, so that Weeks() and Exercises() work
        // on its rows.
        p->Locate("ID", id);
        TWeekObject *weeks = p->Weeks();
        weeks->SetProgID(id);
        weeks->SetWeek(w.week);
        weeks->SetPeriod(w.period);
        weeks->SetTarget(w.target);
        weeks->Insert();
    }
    for (const TExerciseSpec &e : AExercises) {
        p->Locate("ID", id);
        TWeekObject *weeks = p->Weeks();
        // Each exercise spec must name a week that already has a row; otherwise the check fails
        // and the exercise is added to whatever week is current.
        EXPECT_TRUE(weeks->Locate("Week", e.week));
        TExerciseObject *exercises = weeks->Exercises();
        exercises->SetProgID(id);
        exercises->SetWeekID(weeks->ID());
        exercises->SetExercise(e.favourite);
        exercises->SetDay(e.day);
        // The duration is in days: 0.5 / 24 is 30 minutes.
        exercises->SetDuration(0.5 / 24);
        exercises->SetDistance(5);
        exercises->Insert();
    }
    return id;
}

// A fixture with athletes Ann and Bob and two favourites, which programmes refer to by name.
class ProgrammeRun : public PlannerCommandsTest {
protected:
    void SetUp() override {
        PlannerCommandsTest::SetUp();
        AddAthlete("Ann");
        AddAthlete("Bob");
        AddFavourite("Easy Run", "Run");
        AddFavourite("Long Ride", "Bike");
    }
    // Drops the programme on the cell of ADay as the user does.
    void Drop(const QString &AName, TDateTime ADay) {
        // Drop focuses the day's cell and passes the programme's name in planner MIME data, with
        // no source widget, to the grid's drop handler.
        Select(ADay);
        std::unique_ptr<QMimeData> data(NewPlannerProgrammeMime(AName));
        framePlanner->vwPlannerDragDrop(data.get(), nullptr, framePlanner->grdPlanner->FocusedRow(),
                                        framePlanner->grdPlanner->FocusedColumn());
    }
    // Dragged collects the keys of the exercises the programme run created, in the order they were
    // recorded.
    QList<qint64> Dragged() const {
        QList<qint64> keys;
        for (const auto &c : TDraggedEditor::Calls())
            if (c.What == "dragged")
                keys << c.Key;
        return keys;
    }
    // SetsOf reads every detail row through a cloned cursor, so the check does not move the main
    // cursor.
    QStringList SetsOf(qint64 AKey) const {
        QStringList sets;
        hv::DataSet all;
        all.CloneCursor(*main->Tables()->cdsDetail, true);
        for (all.First(); !all.Eof(); all.Next())
            if (all.FieldByName("detailkey")->AsLargeInt() == AKey)
                sets << all.FieldByName("exercise")->AsString();
        return sets;
    }
    // CommentOf returns "(gone)" when no master row has the key, so a missing exercise cannot be
    // mistaken for an empty comment.
    QString CommentOf(qint64 AKey) const {
        hv::DataSet all;
        all.CloneCursor(*main->Tables()->cdsMaster, true);
        return all.Locate("Key", AKey) ? all.FieldByName("Comment")->AsString() : "(gone)";
    }
};

} // namespace

TEST_F(ProgrammeRun, ThreeWeeksAppliedTwiceFourWeeksApartFillTheirWeeksFromTheMondays) {
    // A three-week programme with exercises on days 1 and 7 of week 0, day 3 of week 1 and day 5
    // of week 2.
    AddProgramme("Base", 3, {{0, 2, 5}, {1, -1, 6}, {2, 0, 4}},
                 {{0, 1, "Easy Run"}, {0, 7, "Long Ride"}, {1, 3, "Easy Run"}, {2, 5, "Long Ride"}});
    Shown("Ann");
    AddExercise(At(2025, 4, 1, 18, 0), "Ann", "Swim");   // the week of 31 March keeps its plan
    Next<TfrmMaintainProgramme>([](TfrmMaintainProgramme &d) {
        EXPECT_EQ(d.windowTitle(), "Training Programme");
        // The gap cannot be shorter than the programme: with 3 weeks, the minimum is 3.
        EXPECT_EQ(d.edtGap->minimum(), 3) << "a repetition starts after the previous one ended";
        EXPECT_EQ(d.edtGap->value(), 3);
        EXPECT_EQ(d.edtWeeks->value(), 1);
        d.edtWeeks->setValue(2);
        d.edtGap->setValue(4);
        d.ClickButton(d.btnOK);
    });
    // A drop on Wednesday 12 March starts the programme on Monday 10 March, and the second
    // repetition begins 4 weeks (28 days) later, on 7 April.
    Drop("Base", Day(2025, 3, 12));   // a Wednesday

    // First run: 10/3, 16/3, 19/3, 28/3; second run, 28 days on: 7/4, 13/4, 16/4, 25/4. The Swim
    // on 1/4 stays because replacing was not switched on.
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 10/3", "Ann Bike 16/3", "Ann Run 19/3", "Ann Bike 28/3",
                                        "Ann Swim 1/4", "Ann Run 7/4", "Ann Bike 13/4", "Ann Run 16/4",
                                        "Ann Bike 25/4"}));
    EXPECT_EQ(DayOfTheWeek(TDraggedEditor::Calls().first().Date), 1) << "Day 1 is a Monday";
    EXPECT_EQ(DayOfTheWeek(TDraggedEditor::Calls().at(1).Date), 7) << "Day 7 is a Sunday";

    // Each week gets its period (a week without one gets none) and its target.
    double target = 0;
    int weekNo = 0, period = 0;
    QString notes;
    ASSERT_TRUE(framePlanner->GetWeekData("Ann", Day(2025, 3, 10), target, weekNo, period, notes));
    EXPECT_EQ(period, 2);
    EXPECT_EQ(target, 5);
    ASSERT_TRUE(framePlanner->GetWeekData("Ann", Day(2025, 4, 14), target, weekNo, period, notes));
    // Week 1 of the second run (from 14 April) was given period -1, so it reads as no period (0)
    // but still carries its 6-hour target.
    EXPECT_EQ(framePlanner->GetTrainingPeriod("Ann", Day(2025, 4, 14)), 0);
    EXPECT_EQ(target, 6);
    // The week of 31 March falls between the runs, so no week row was written for it.
    EXPECT_FALSE(framePlanner->GetWeekData("Ann", Day(2025, 3, 31), target, weekNo, period, notes));

    // The run showed its progress and status, and put both back.
    ASSERT_EQ(TDraggedEditor::Calls().size(), 8);
    EXPECT_EQ(TDraggedEditor::Calls().first().Status, "Applying Training Programme. Please wait...");
    EXPECT_EQ(TDraggedEditor::Calls().first().Maximum, 2 * 4);
    EXPECT_EQ(main->StatusPanelText(), "");
    EXPECT_EQ(main->dxmStatusProgress->value(), 0);
    EXPECT_FALSE(main->dxmStatusProgress->isVisible());
}

// With replacing on, all of Ann's exercises in the covered weeks (10 to 23 March) go, including
// the second week that the programme leaves empty; Bob's exercise and the Row on 24 March stay.
TEST_F(ProgrammeRun, ReplacingEmptiesEveryCoveredWeekOfTheAthleteOnly) {
    // Two weeks, the second of which the programme leaves empty.
    AddProgramme("Blocks", 2, {{0, 1, 3}}, {{0, 2, "Easy Run"}});
    Shown("Ann");
    AddExercise(At(2025, 3, 11, 7, 0), "Ann", "Swim");
    AddExercise(At(2025, 3, 20, 7, 0), "Ann", "Swim");
    AddExercise(At(2025, 3, 11, 8, 0), "Bob", "Swim");
    AddExercise(At(2025, 3, 24, 7, 0), "Ann", "Row");   // the Monday after the covered weeks
    Next<TfrmMaintainProgramme>([](TfrmMaintainProgramme &d) {
        EXPECT_EQ(d.chkClear->text(), "Replace existing exercises ");
        // Clicking the check box raises the warning checked below, before OK is pressed.
        d.chkClear->click();
        d.ClickButton(d.btnOK);
    });
    Drop("Blocks", Day(2025, 3, 14));
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Switching this option on will delete existing exercises for the\r\nselected athletes and "
                           "the weeks covered by this programme."}));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 11/3", "Bob Swim 11/3", "Ann Row 24/3"}));
}

TEST_F(ProgrammeRun, WithoutAnAthleteOrAProgrammeNothingChanges) {
    AddProgramme("Base", 1, {{0, 1, 3}}, {{0, 2, "Easy Run"}});
    // Shown() with no athlete means all athletes, so the drop is refused with a message.
    Shown();
    Drop("Base", Day(2025, 3, 12));
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Please select a specific athlete before applying Training Programmes."}));

    // A name no programme carries, and a cancelled apply dialog.
    framePlanner->SetSelectedAthlete("Ann");
    // A name that matches no programme does nothing and opens no dialog, so the Next handler is
    // set up only for the drop after it.
    Drop("Nothing like it", Day(2025, 3, 12));
    Next<TfrmMaintainProgramme>([](TfrmMaintainProgramme &d) { d.ClickButton(d.btnCancel); });
    Drop("Base", Day(2025, 3, 12));
    EXPECT_TRUE(Exercises().isEmpty());
    EXPECT_TRUE(TDraggedEditor::Calls().isEmpty());
    // Neither the refused nor the cancelled drop left exercises, editor calls or week rows behind.
    EXPECT_EQ(framePlanner->cdsWeeks->RecordCount(), 0);
}

TEST_F(ProgrammeRun, EachExerciseTakesOnlyItsOwnFavouritesValuesAndSets) {
    // Gym carries a comment and two sets; Jog carries neither, so the test can show that values do
    // not carry over between exercises.
    AddFavourite("Gym", "Strength", "Heavy", {"Squat", "Press"});
    AddFavourite("Jog", "Run");
    AddProgramme("Mixed", 1, {{0, 0, 2}}, {{0, 1, "Gym"}, {0, 2, "Jog"}});
    Shown("Ann");
    Next<TfrmMaintainProgramme>([](TfrmMaintainProgramme &d) { d.ClickButton(d.btnOK); });
    Drop("Mixed", Day(2025, 3, 12));
    // The keys are in creation order: the Gym on day 1 (10/3), then the Jog on day 2 (11/3).
    const QList<qint64> keys = Dragged();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(SetsOf(keys.at(0)), QStringList({"Squat", "Press"}));
    EXPECT_EQ(CommentOf(keys.at(0)), "Heavy");
    EXPECT_TRUE(SetsOf(keys.at(1)).isEmpty());
    EXPECT_EQ(CommentOf(keys.at(1)), "");
    EXPECT_EQ(Exercises(), QStringList({"Ann Strength 10/3", "Ann Run 11/3"}));
}

// ---- popup and commands -------------------------------------------------------------------------

using PlannerPopup = PlannerCommandsTest;

// The popup's contents depend on the selection when it opens: a single day shows Copy To and Move
// To with the move-to calendar set to that day, and the weekly clear is disabled.
TEST_F(PlannerPopup, OpeningFollowsTheSelection) {
    InstallLogPage();
    AddAthlete("Ann");
    Shown("Ann");
    AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run");
    TPlannerCommands *c = PlannerCommands();
    ASSERT_TRUE(c);
    ASSERT_TRUE(LogPage());
    Select(Day(2025, 3, 12));
    c->popPlannerPopup();
    EXPECT_TRUE(c->mnuCopyTo->menuAction()->isVisible());
    EXPECT_TRUE(c->mnuMoveTo->menuAction()->isVisible());
    EXPECT_EQ(c->dxmMoveToDate->selectedDate(), QDate(2025, 3, 12));
    EXPECT_FALSE(c->dxmClearCalendarWeeklyInformation->isEnabled());
    // Style and period actions sit one place after the names they show, so action 1 carries style
    // name 0 and action 7 carries period name 6.
    EXPECT_EQ(c->actPlannerStyles.at(1)->text(), framePlanner->StyleDescription().at(0));
    EXPECT_EQ(c->actPlannerPeriods.at(7)->text(), framePlanner->StylePeriods().at(6));

    // A date picked copies or moves the selected day there (the log page's command).
    emit c->dxmCopyToDate->clicked(QDate(2025, 3, 14));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 12/3", "Ann Run 14/3"}));
    emit c->dxmMoveToDate->clicked(QDate(2025, 3, 13));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 13/3", "Ann Run 14/3"}));

    // A whole week: two days or more hide Copy To and Move To, and the week can be cleared.
    SelectWeek(Day(2025, 3, 12));
    c->popPlannerPopup();
    EXPECT_FALSE(c->mnuCopyTo->menuAction()->isVisible());
    EXPECT_FALSE(c->mnuMoveTo->menuAction()->isVisible());
    EXPECT_TRUE(c->dxmClearCalendarWeeklyInformation->isEnabled());
    // The ribbon's own Copy To stays with the page.
    EXPECT_TRUE(LogPage()->dxmCopyTo->menuAction()->isVisible());

    // The popup carries the window's own commands and the log page's Outlook export.
    for (QAction *a : {main->actNew, main->actOpen, main->actDelete, main->actWeeklyReport, c->actWeeklyTarget})
        EXPECT_TRUE(c->popPlanner->actions().contains(a)) << a->text().toStdString();
    // The export submenu is found by object name and carries actions that belong to other pages
    // and to the window.
    QMenu *exports = c->popPlanner->findChild<QMenu *>("mnuPlannerExport");
    ASSERT_TRUE(exports);
    EXPECT_TRUE(exports->actions().contains(LogPage()->actExportOutlook));
    EXPECT_TRUE(exports->actions().contains(main->actExportExcel));
}

TEST_F(PlannerPopup, DayTypesAskForADescriptionPeriodsAndTargetsApplyToTheSelection) {
    AddAthlete("Ann");
    Shown("Ann");
    TPlannerCommands *c = PlannerCommands();
    Select(Day(2025, 3, 12));
    // The answer is queued before the action runs, so the description prompt gets "City Marathon".
    hvtest::dialogs().answerText("City Marathon");
    c->actPlannerStyles.at(1)->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().shown.first().caption, "Day Description");
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "Please enter description for \"Race Day\"\r\n\r\n(Leave it blank to use \"Race Day\")");
    int style = 0;
    // GetDayDescription returns the stored text and reports the day's style through its
    // out-parameter.
    EXPECT_EQ(framePlanner->GetDayDescription("Ann", Day(2025, 3, 12), style), "City Marathon");
    EXPECT_EQ(style, 1);
    // Style 0 removes the day's row, so cdsDays ends up empty and no second prompt is shown.
    c->actPlannerStyles.at(0)->trigger();   // "Normal Day" asks nothing
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(framePlanner->cdsDays->RecordCount(), 0);

    SelectWeek(Day(2025, 3, 12));
    // Period action 3 sets period 3 on the selected week.
    c->actPlannerPeriods.at(3)->trigger();
    EXPECT_EQ(framePlanner->GetTrainingPeriod("Ann", Day(2025, 3, 12)), 3);
    // Next sets up the target dialog's answer before actWeeklyTarget opens it.
    Next<TfrmWeeklyTarget>([](TfrmWeeklyTarget &t) {
        t.edtTarget->setValue(7.5);
        t.ClickButton(t.btnOK);
    });
    c->actWeeklyTarget->trigger();
    double target = 0;
    int weekNo = 0, period = 0;
    QString notes;
    ASSERT_TRUE(framePlanner->GetWeekData("Ann", Day(2025, 3, 12), target, weekNo, period, notes));
    EXPECT_EQ(target, 7.5);
}

TEST_F(PlannerPopup, ClearingAsksWhenConfirmingAndNoChangesNothing) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    // Without a specific athlete, both clear commands refuse with a message and change nothing.
    Shown();
    TPlannerCommands *c = PlannerCommands();
    Select(Day(2025, 3, 12));
    c->dxmClearCalendarDailyInformation->trigger();
    SelectWeek(Day(2025, 3, 12));
    c->dxmClearCalendarWeeklyInformation->trigger();
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Please select a specific athlete before clearing daily information",
                           "Please select a specific athlete before clearing weekly information"}));

    framePlanner->SetSelectedAthlete("Ann");
    framePlanner->SetAthlete("Ann");
    Select(Day(2025, 3, 12));
    framePlanner->SetDayStyle("Ann", "", 2);
    SelectWeek(Day(2025, 3, 12));
    framePlanner->SetPeriodStyle("Ann", 4);
    Options.ConfirmDelete = true;
    // The earlier messages are cleared so that lastText can only come from the confirmation below.
    hvtest::dialogs().shown.clear();
    // With ConfirmDelete on, No leaves the period in place and Yes clears it; the daily clear
    // below follows the same pattern.
    hvtest::dialogs().answer(mrNo);
    c->dxmClearCalendarWeeklyInformation->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Clear weekly information for selected weeks now?");
    EXPECT_EQ(framePlanner->GetTrainingPeriod("Ann", Day(2025, 3, 12)), 4);
    hvtest::dialogs().answer(mrYes);
    c->dxmClearCalendarWeeklyInformation->trigger();
    EXPECT_EQ(framePlanner->GetTrainingPeriod("Ann", Day(2025, 3, 12)), 0);

    Select(Day(2025, 3, 12));
    hvtest::dialogs().answer(mrNo);
    c->dxmClearCalendarDailyInformation->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Clear daily information for selected days now?");
    EXPECT_EQ(framePlanner->cdsDays->RecordCount(), 1);
    hvtest::dialogs().answer(mrYes);
    c->dxmClearCalendarDailyInformation->trigger();
    EXPECT_EQ(framePlanner->cdsDays->RecordCount(), 0);
}

TEST_F(PlannerPopup, TheSelectionShownInTheLogIsTheAthletesDaysWhole) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    // The log page's grid, as the log page lays it out.
    TfrmMain::Hooks().PageBuilders << [](TfrmMain *AForm) {
        auto *grid = new THVGrid;
        grid->setObjectName("Grid");
        hv::GridTableView *view = grid->AddTableView("vwMaster");
        view->Data().AddColumn("vwMasterPerson", "Athlete", "Person");
        view->Data().AddColumn("vwMasterDateTime", "Date", "DateTime");
        view->SetDataSet(AForm->Tables()->cdsMaster);
        AForm->InstallPage(apLog, grid);
    };
    Shown("Ann");
    // The exercises sit on both sides of 3 to 5 March, one minute before or exactly at the
    // boundaries.
    for (const TDateTime when : {At(2025, 3, 2, 23, 59), At(2025, 3, 3, 0, 0), At(2025, 3, 5, 23, 59),
                                 At(2025, 3, 6, 0, 0)})
        AddExercise(when, "Ann", "Run");
    AddExercise(At(2025, 3, 4, 12, 0), "Bob", "Run");
    THVGrid *grid = main->Grid();
    ASSERT_TRUE(grid);
    hv::GridViewData &log = grid->ActiveView()->Data();
    // An earlier filter on Bob must be replaced, not added to.
    log.SetFilter({true, true, {{"vwMasterPerson", hv::FilterOp::Equal, "Bob", {}, {}}}});
    log.InvalidateData();
    log.Rebuild();

    // The start time of 15:00 is widened to the whole day: the conditions are the athlete, the
    // start of 3 March and the end of 5 March, so Ann's 3 March 00:00 and 5 March 23:59 are shown.
    PlannerCommands()->ShowInLog("Ann", At(2025, 3, 3, 15, 0), Day(2025, 3, 5));
    EXPECT_EQ(main->ActivePage(), apLog);
    log.InvalidateData();
    log.Rebuild();
    EXPECT_EQ(log.RowCount(), 2);
    EXPECT_TRUE(log.Filter().active);
    ASSERT_EQ(log.Filter().conditions.size(), 3u);
    EXPECT_EQ(log.Filter().conditions.at(1).value.toDouble(), Day(2025, 3, 3));
    EXPECT_EQ(log.Filter().conditions.at(2).value.toDouble(), EndOfTheDay(Day(2025, 3, 5)));

    // The command takes the calendar's selection: here the whole week of 3 March.
    main->SetActivePage(apPlanner);
    // The week of 3 March runs to Sunday 9 March, so the exercise at 6 March 00:00 is now included
    // and the Sunday before it is not.
    SelectWeek(Day(2025, 3, 5));
    PlannerCommands()->actPlannerToLog->trigger();
    log.InvalidateData();
    log.Rebuild();
    EXPECT_EQ(log.RowCount(), 3);
}

TEST_F(PlannerPopup, TheSidePanelListsFavouritesThatOpenAndDropAsNewExercises) {
    AddAthlete("Ann");
    AddFavourite("Easy Run", "Run");
    Shown("Ann");
    THVTreeView *tree = PlannerCommands()->tvwPlannerFavourites;
    ASSERT_TRUE(tree);
    EXPECT_TRUE(main->TaskBox(apPlanner)->isAncestorOf(tree));
    EXPECT_EQ(tree->NodeTexts(), QStringList({"Easy Run"}));
    AddFavourite("Hill Repeats", "Run");
    // The tree is refreshed only when the FavouritesChanged hooks are run, so the test runs them
    // after adding a favourite.
    for (const auto &refresh : TfrmMain::Hooks().FavouritesChanged)
        refresh();
    EXPECT_EQ(tree->NodeTexts(), QStringList({"Easy Run", "Hill Repeats"}));

    tree->setCurrentItem(tree->topLevelItem(1));
    // A double-click opens a new exercise from the current favourite, Hill Repeats.
    PlannerCommands()->tvwPlannerFavouritesDblClick();
    // Dragged from the tree onto a day of the calendar.
    Select(Day(2025, 3, 13));
    QMimeData rows;
    // The payload is empty: the drop from the tree takes the tree's current item, Easy Run, and
    // not the MIME bytes.
    rows.setData("application/x-qabstractitemmodeldatalist", QByteArray());
    tree->setCurrentItem(tree->topLevelItem(0));
    framePlanner->vwPlannerDragDrop(&rows, tree, framePlanner->grdPlanner->FocusedRow(),
                                    framePlanner->grdPlanner->FocusedColumn());
    QStringList calls;
    for (const auto &call : TDraggedEditor::Calls())
        calls << call.What + ":" + call.Favourite;
    EXPECT_EQ(calls, QStringList({"new:Hill Repeats", "new:Easy Run"}));
}

TEST_F(PlannerPopup, TheWindowsCalendarStepsReachTheirCommands) {
    AddAthlete("Ann");
    Shown("Ann");
    AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run");

    // Open on the calendar: the day dialog on the selection.
    Select(Day(2025, 3, 12));
    // actListUpdate brings the window's actions up to date for the planner page before they are
    // triggered.
    main->actListUpdate();
    main->actOpen->trigger();
    ASSERT_TRUE(frmPlannerMaintenance);
    EXPECT_EQ(frmPlannerMaintenance->Athlete(), "Ann");
    EXPECT_EQ(frmPlannerMaintenance->cdsExercises->RecordCount(), 1);
    frmPlannerMaintenance->dxmClose->trigger();
    // Closing defers the form's deletion; once the deferred deletes run, frmPlannerMaintenance
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPlannerMaintenance);

    // Delete asks when confirming; No keeps the day.
    Options.ConfirmDelete = true;
    main->actListUpdate();
    hvtest::dialogs().answer(mrNo);
    main->actDelete->trigger();
    // The question names the athlete and the day, with the date written as day/month/two-digit
    // year.
    EXPECT_EQ(hvtest::dialogs().lastText(), "Delete workouts belonging to Ann on 12/3/25?");
    EXPECT_EQ(Exercises().size(), 1);
    hvtest::dialogs().answer(mrYes);
    main->actDelete->trigger();
    EXPECT_TRUE(Exercises().isEmpty());
    EXPECT_FALSE(main->dxmStatusProgress->isVisible());

    // Today, start with today, and the calendar's details in the options.
    Select(Day(2025, 6, 2));
    PlannerCommands()->dxmGotoToday->trigger();
    // Go to Today selects the clock's date, 12 March 2025, whatever date was selected before.
    EXPECT_EQ(framePlanner->SelectedDate(), Day(2025, 3, 12));
    main->actTodayAtStartup->trigger();
    EXPECT_EQ(main->actTodayAtStartup->text(), "&Start with Today");
    EXPECT_TRUE(framePlanner->TodayAtStartup());
    QSignalSpy options(main->actToolsOptions, &QAction::triggered);
    // The caption command opens the options by triggering actToolsOptions and sets the tab it will
    // show.
    main->actViewBarCaption->trigger();
    EXPECT_EQ(options.count(), 1);
    EXPECT_EQ(main->OptionsTabIndex, 14);
}

TEST_F(PlannerPopup, ANewProgrammeFromTheWindowJoinsTheProgrammeList) {
    AddFavourite("Easy Run", "Run");
    Shown();
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        p.edtDescription->setText("Spring Base");
        p.grdWeekDragDrop(0, "Easy Run");
        p.ClickButton(p.btnOK);
    });
    // New item 2 opens the programme editor, where the favourite is dropped into week 0 before OK.
    main->InvokeNewItem(2);
    ASSERT_EQ(main->lbxProgrammes->count(), 1);
    EXPECT_EQ(main->lbxProgrammes->item(0)->text(), "Spring Base");
    // Saving the programme leaves the OpenProgramme hook set on the window.
    EXPECT_TRUE(TfrmMain::Hooks().OpenProgramme);
}

// Pictures of the calendar's popup, the day dialog's three pages, the programme editor and
// the apply dialog (test output folder), and the diary they show, for opening in the program.
TEST_F(ProgrammeRun, PicturesOfThePopupTheDayDialogTheProgrammeEditorAndTheApplyDialog) {
    InstallLogPage();
    AddFavourite("Strength", "Gym", "Circuit", {"Squat", "Press"}, 0.75);
    AddProgramme("Base Block", 2, {{0, 3, 6}, {1, 3, 7}},
                 {{0, 1, "Easy Run"}, {0, 3, "Long Ride"}, {0, 6, "Strength"}, {1, 2, "Easy Run"}});
    // A fixed window size gives the pictures the same layout on every run.
    TfrmMain &window = Shown("Ann");
    window.resize(1280, 800);
    AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run", 0.75, 8);
    AddExercise(At(2025, 3, 12, 18, 0), "Ann", "Bike", 1.5, 40);
    Select(Day(2025, 3, 12));
    framePlanner->SetDayStyle("Ann", "Club 10k", 1);
    const QString out = hvtest::outputDir() + "/";

    TPlannerCommands *c = PlannerCommands();
    // The popup opens over cell (2, 2), and events are processed so that it is painted before the
    // grab.
    c->popPlanner->popup(framePlanner->grdPlanner->mapToGlobal(framePlanner->grdPlanner->CellRect(2, 2).center()));
    QApplication::processEvents();
    EXPECT_TRUE(c->popPlanner->grab().save(out + "planner_popup.png"));
    c->popPlanner->close();

    ShowPlannerMaintenance("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    ASSERT_TRUE(frmPlannerMaintenance);
    TfrmPlannerMaintenance &d = *frmPlannerMaintenance;
    // Values are set on all three pages before any is pictured, so each picture shows filled
    // fields.
    d.edtWeight->setValue(61.5);
    d.edtDailyNotes->SetText("Legs tired after the club run, see https://example.com/plan");
    d.edtWeeklyTarget->setValue(7.5);
    d.cbxTrainingPeriod->setCurrentIndex(3);
    d.edtWeeklyNotes->SetText("Build week 2");
    const char *const pages[3] = {"day", "exercises", "week"};
    for (int page = 0; page < 3; ++page) {
        d.ShowPage(page);
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().save(out + "day_dialog_" + pages[page] + ".png"));
    }
    // Save and close writes the day's values before the programme is dropped.
    d.dxmSaveAndClose->trigger();

    Next<TfrmMaintainProgramme>([out](TfrmMaintainProgramme &a) {
        a.edtWeeks->setValue(2);
        a.edtGap->setValue(4);
        QApplication::processEvents();
        EXPECT_TRUE(a.grab().save(out + "apply_programme.png"));
        a.ClickButton(a.btnOK);
    });
    Drop("Base Block", Day(2025, 3, 19));
    // The two exercises already in the diary, plus four exercises in each of two runs.
    EXPECT_EQ(Exercises().size(), 2 + 2 * 4);

    Next<TfrmProgramme>([out](TfrmProgramme &p) {
        p.resize(820, 600);
        QApplication::processEvents();
        p.grdWeek->ApplyRowHeights();
        EXPECT_TRUE(p.grab().save(out + "programme_editor.png"));
        p.dxmClose->trigger();
    });
    // The editor pictured in the Next handler is closed without saving, and OpenProgramme then
    // returns false.
    EXPECT_FALSE(OpenProgramme("Base Block"));

    // The diary pictured.
    const QString diary = out + "plannercmds-diary";
    // The main window is destroyed and its global pointer cleared before dm is released; then
    // KeepDiary stores the diary next to the pictures.
    main.reset();
    frmMain = nullptr;
    dm.reset();
    plannertest::KeepDiary(diary);
}

} // namespace planner_cmds_test

// The day dialog and the planner's two prompts.
#include "test_planner_cmds_fixture.h"

#include "planner/Form_CustomWeeks.h"
#include "planner/Form_PlannerMaintenance.h"
#include "planner/Form_WeeklyTarget.h"
#include "planner/PlannerMime.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVSpinEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>

using namespace plannercmds;

namespace {

// Tests for the planner maintenance dialog, which covers one day or a range of days, on top of the
// commands fixture's main window and calendar. Two athletes are added so that a plain name and a
// name with an apostrophe can both be shown.
class DayDialog : public PlannerCommandsTest {
protected:
    void SetUp() override {
        PlannerCommandsTest::SetUp();
        AddAthlete("Ann");
        AddAthlete("O'Brien");
    }
    // Reuses the dialog if one is already open, so every Open in a test talks to the same form.
    // EXPECT_TRUE only records a failure: gtest's ASSERT macros cannot return from a method that
    // returns a reference.
    TfrmPlannerMaintenance &Open(const QString &AAthlete, TDateTime AStart, TDateTime AEnd) {
        ShowPlannerMaintenance(AAthlete, AStart, AEnd);
        EXPECT_TRUE(frmPlannerMaintenance);
        return *frmPlannerMaintenance;
    }
    // An inactive statistics table counts as zero rows instead of being walked.
    int Measurements() const { return dm->cdsStatistics->Active() ? MeasurementRows().size() : 0; }
    // "athlete day weight" of every measurement row, whatever the athlete shown.
    QStringList MeasurementRows() const {
        // The rows are read through a separate cursor over the statistics data, so every athlete's
        // rows are listed. The weight is formatted with "0.#", so 70.5 gives "70.5" and 71 gives
        // "71".
        hv::DataSet all;
        all.CloneCursor(*dm->cdsStatistics, true);
        QStringList rows;
        for (all.First(); !all.Eof(); all.Next())
            rows << all.FieldByName("Name")->AsString() + " " +
                        FormatDateTime("d/m", all.FieldByName("Date")->AsDateTime()) + " " +
                        FormatFloat("0.#", all.FieldByName("Weight")->AsFloat());
        return rows;
    }
    // Moves the athletes table onto AAthlete before appending the row. The apostrophe test later
    // checks that opening the dialog puts that table back where the test left it.
    void AddMeasurement(const QString &AAthlete, TDateTime ADay, double AWeight) {
        dm->cdsUser->Locate("Name", AAthlete);
        dm->cdsStatistics->Append();
        dm->cdsStatistics->FieldByName("Name")->SetAsString(AAthlete);
        dm->cdsStatistics->FieldByName("Date")->SetAsDateTime(ADay);
        dm->cdsStatistics->FieldByName("Weight")->SetAsFloat(AWeight);
        dm->cdsStatistics->Post();
    }
    // The dialog's Open, Delete, Copy and Move commands act on the row selected here.
    static void FocusRow(TfrmPlannerMaintenance &AForm, int ARow) { AForm.vwExercises->selectRow(ARow); }
};

// The last moment of Sunday 16 March 2025, so a range from Monday 10 March ends with that whole
// week inside it.
TDateTime Sunday() { return EndOfTheDay(EncodeDate(2025, 3, 16)); }

} // namespace

// Each range decides which information pages are enabled. Save then writes weekly data only when
// the weekly page is on and a measurement only when the daily page is on. Next starts the day
// after the range ends and keeps its length; for example, a range ending on Sunday 16 March moves
// to start on Monday 17 March.
TEST_F(DayDialog, RangesDecideWhatIsShownSavedAndWhereNextGoes) {
    Shown("Ann");
    struct Case {
        const char *what;
        TDateTime start, end;
        bool daily, weekly;
        QString caption;
        TDateTime nextStart;
    };
    // "Monday to Monday" ends at midnight starting 17 March, exactly seven days after the start,
    // so it still counts as a week. Ending on 18 March is more than seven days, so the weekly page
    // is off. A single day enables both pages.
    const Case cases[] = {
        {"Monday to Sunday", Day(2025, 3, 10), Sunday(), false, true, "10/03/2025 - 16/03/2025", Day(2025, 3, 17)},
        {"Monday to Monday", Day(2025, 3, 10), Day(2025, 3, 17), false, true, "10/03/2025 - 17/03/2025",
         Day(2025, 3, 18)},
        {"over seven days", Day(2025, 3, 10), Day(2025, 3, 18), false, false, "10/03/2025 - 18/03/2025",
         Day(2025, 3, 19)},
        {"one day after a week", Day(2025, 3, 12), Day(2025, 3, 12), true, true, "12/03/2025", Day(2025, 3, 13)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmPlannerMaintenance &d = Open("Ann", c.start, c.end);
        EXPECT_EQ(d.windowTitle(), c.caption);
        EXPECT_EQ(d.dxmDailyInformation->isEnabled(), c.daily);
        EXPECT_EQ(d.dxmWeeklyInformation->isEnabled(), c.weekly);
        EXPECT_TRUE(d.dxmExercises->isChecked());
        // Save writes only what the range loaded.
        d.edtWeeklyTarget->setValue(5);
        d.edtWeight->setValue(70);
        d.dxmSave->trigger();
        double target = 0;
        int weekNo = 0, period = 0;
        QString notes;
        // The expected result matches the weekly flag, so GetWeekData finds a row only when the
        // dialog saved one.
        EXPECT_EQ(framePlanner->GetWeekData("Ann", c.start, target, weekNo, period, notes), c.weekly);
        EXPECT_EQ(Measurements(), c.daily ? 1 : 0);
        // Every case falls in the week of 10 March, so the week saved by one case is removed
        // before the next case checks it.
        framePlanner->cdsWeeks->EmptyDataSet();
        d.dxmNext->trigger();
        EXPECT_EQ(SelectionStart, c.nextStart);
        EXPECT_EQ(SelectionEnd - SelectionStart, c.end - c.start);
        EXPECT_EQ(framePlanner->SelectedDate(), c.nextStart);
    }
}

TEST_F(DayDialog, DailyFieldsMakeOneMeasurementRowAndAnEmptyDayRemovesIt) {
    Shown("Ann");
    TfrmPlannerMaintenance &d = Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    // Choosing any day type other than the first (index 1 here) enables the description field. The
    // saved style reads back as 1, the same number as the index.
    d.ShowPage(TfrmPlannerMaintenance::pgDay);
    EXPECT_FALSE(d.edtDayDescription->isEnabled()) << "a normal day has no description";
    d.cbxDayType->setCurrentIndex(1);
    EXPECT_TRUE(d.edtDayDescription->isEnabled());
    d.edtDayDescription->setText("City Marathon");
    d.edtWeight->setValue(70.5);
    d.edtBloodPressure->setText("120/80");
    d.edtDailyNotes->SetText("Felt strong www.example.com");
    d.dxmSave->trigger();
    EXPECT_EQ(MeasurementRows(), QStringList({"Ann 12/3 70.5"}));
    int style = 0;
    EXPECT_EQ(framePlanner->GetDayDescription("Ann", Day(2025, 3, 12), style), "City Marathon");
    EXPECT_EQ(style, 1);
    // Selecting the day puts the grid's focus on its cell, so the focused row and column address
    // the day whose mark is checked.
    Select(Day(2025, 3, 12));
    const int row = framePlanner->grdPlanner->FocusedRow(), column = framePlanner->grdPlanner->FocusedColumn();
    EXPECT_TRUE(framePlanner->CellNoteMark(row, column));

    // Saved again: the same row; edits then moving on leave it as saved.
    d.edtWeight->setValue(71);
    d.dxmSave->trigger();
    EXPECT_EQ(MeasurementRows(), QStringList({"Ann 12/3 71"}));
    d.edtWeight->setValue(99);
    d.dxmNext->trigger();
    EXPECT_EQ(MeasurementRows(), QStringList({"Ann 12/3 71"}));
    d.dxmPrevious->trigger();
    EXPECT_EQ(d.edtWeight->value(), 71);
    EXPECT_EQ(d.edtBloodPressure->text(), "120/80");
    EXPECT_EQ(d.edtDailyNotes->Text(), "Felt strong www.example.com");
    EXPECT_EQ(d.edtDayDescription->text(), "City Marathon");

    // Nothing measured: the row goes and the day's mark with it.
    d.edtWeight->setValue(0);
    d.edtBloodPressure->clear();
    d.edtDailyNotes->SetText("");
    EXPECT_TRUE(d.AllDailyFieldsEmpty());
    d.dxmSave->trigger();
    EXPECT_TRUE(MeasurementRows().isEmpty());
    Select(Day(2025, 3, 12));
    EXPECT_FALSE(framePlanner->CellNoteMark(row, column));
}

// 12 March 2025 is in ISO week 11, which is shown in the label and used as the default week
// number. The training period list has eight entries, with "None" first. Index 3 is stored as
// period 2, so the stored period is one less than the index.
TEST_F(DayDialog, WeeklyFieldsGoThroughTheCalendarsWeek) {
    Shown("Ann");
    TfrmPlannerMaintenance &d = Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    EXPECT_EQ(d.lblWeekNumber->text(), "Week Number (11)");
    EXPECT_EQ(d.edtWeekNumber->value(), 11);
    EXPECT_EQ(d.cbxTrainingPeriod->currentText(), "None");
    EXPECT_EQ(d.cbxTrainingPeriod->count(), 8);
    d.edtWeeklyTarget->setValue(6.5);
    d.cbxTrainingPeriod->setCurrentIndex(3);
    d.edtWeekNumber->setValue(2);
    d.edtWeeklyNotes->SetText("Hills");
    d.dxmSaveAndClose->trigger();
    EXPECT_FALSE(frmPlannerMaintenance);
    double target = 0;
    int weekNo = 0, period = 0;
    QString notes;
    // Asking with Sunday 16 March still finds the data saved from Wednesday, so week data is found
    // by the week, not by the exact day.
    ASSERT_TRUE(framePlanner->GetWeekData("Ann", Day(2025, 3, 16), target, weekNo, period, notes));
    EXPECT_EQ(target, 6.5);
    EXPECT_EQ(period, 2);
    EXPECT_EQ(weekNo, 2);
    EXPECT_EQ(notes, "Hills");

    // Shown again, then cleared by the window's command while the dialog is open.
    TfrmPlannerMaintenance &again = Open("Ann", Day(2025, 3, 10), Sunday());
    EXPECT_EQ(again.cbxTrainingPeriod->currentIndex(), 3);
    EXPECT_EQ(again.edtWeeklyNotes->Text(), "Hills");
    SelectWeek(Day(2025, 3, 12));
    PlannerCommands()->dxmClearCalendarWeeklyInformation->trigger();
    EXPECT_EQ(again.edtWeeklyTarget->value(), 0);
    EXPECT_EQ(again.cbxTrainingPeriod->currentIndex(), 0);
    EXPECT_EQ(again.edtWeekNumber->value(), 11);
    EXPECT_EQ(again.edtWeeklyNotes->Text(), "");
}

// Only O'Brien's exercise on 12 March is listed; Ann's exercise and O'Brien's exercise on the 13th
// are left out. Save edits only O'Brien's measurement row, and Ann's stays at 60.
TEST_F(DayDialog, AnAthleteWithAnApostropheSeesOwnExercisesAndMeasurements) {
    Shown("O'Brien");
    AddExercise(At(2025, 3, 12, 7, 0), "O'Brien", "Run");
    AddExercise(At(2025, 3, 12, 8, 0), "Ann", "Bike");
    AddExercise(At(2025, 3, 13, 7, 0), "O'Brien", "Swim");
    AddMeasurement("O'Brien", Day(2025, 3, 12), 82);
    AddMeasurement("Ann", Day(2025, 3, 12), 60);
    dm->cdsUser->Locate("Name", "Ann");
    TfrmPlannerMaintenance &d = Open("O'Brien", Day(2025, 3, 12), Day(2025, 3, 12));
    ASSERT_EQ(d.vwExercises->rowCount(), 1);
    EXPECT_EQ(d.vwExercises->item(0, TPlannerExerciseList::colSport)->text(), "Run");
    EXPECT_EQ(d.edtWeight->value(), 82);
    EXPECT_EQ(dm->cdsUser->FieldByName("Name")->AsString(), "Ann") << "the athletes table is back where it was";
    d.edtWeight->setValue(83);
    d.dxmSave->trigger();
    EXPECT_EQ(MeasurementRows(), QStringList({"O'Brien 12/3 83", "Ann 12/3 60"}));
    // Opening again gives the same form d, now over the whole week, so both of O'Brien's exercises
    // (12th and 13th) are loaded.
    Open("O'Brien", Day(2025, 3, 10), Sunday());
    EXPECT_EQ(d.cdsExercises->RecordCount(), 2);
}

// The list is in time order: run at 7:00, swim at 12:00, bike at 18:00, so row 2 is the bike. The
// bike gets one set row, and the final delete checks that the set goes with it.
TEST_F(DayDialog, OpenAndDeleteActOnTheListedExerciseOnlyWhileItExists) {
    Shown("Ann");
    const qint64 run = AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run");
    const qint64 swim = AddExercise(At(2025, 3, 12, 12, 0), "Ann", "Swim");
    const qint64 bike = AddExercise(At(2025, 3, 12, 18, 0), "Ann", "Bike");
    main->Tables()->cdsDetail->AppendRecord({bike, "Squat", 0, 3, 10, 50});
    TfrmPlannerMaintenance &d = Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    TExerciseTables *t = main->Tables();

    // The calendar has moved on to another day: Open still reaches the listed exercise.
    Select(Day(2025, 3, 20));
    FocusRow(d, 2);
    d.dxmOpenExercise->trigger();
    ASSERT_EQ(TDraggedEditor::Calls().size(), 1);
    EXPECT_EQ(TDraggedEditor::Calls().first().Key, bike);

    // Deleted from the calendar meanwhile: the dialog deletes and opens nothing else.
    FocusRow(d, 0);
    ASSERT_EQ(d.FocusedKey(), run);
    ASSERT_TRUE(t->cdsMaster->Locate("Key", run));
    t->cdsMaster->Delete();
    d.dxmDeleteExercise->trigger();
    EXPECT_EQ(Exercises(), QStringList({"Ann Swim 12/3", "Ann Bike 12/3"}));
    // After the swim is deleted directly, Open records no second call and the list drops the swim,
    // leaving one row.
    FocusRow(d, 0);
    ASSERT_EQ(d.FocusedKey(), swim);
    ASSERT_TRUE(t->cdsMaster->Locate("Key", swim));
    t->cdsMaster->Delete();
    d.dxmOpenExercise->trigger();
    EXPECT_EQ(TDraggedEditor::Calls().size(), 1);
    EXPECT_EQ(Exercises(), QStringList({"Ann Bike 12/3"}));
    ASSERT_EQ(d.vwExercises->rowCount(), 1);

    // Asked first when confirming; its sets go with it.
    Options.ConfirmDelete = true;
    hvtest::dialogs().answer(mrNo);
    d.dxmDeleteExercise->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Delete now?");
    EXPECT_EQ(Exercises().size(), 1);
    hvtest::dialogs().answer(mrYes);
    d.dxmDeleteExercise->trigger();
    EXPECT_TRUE(Exercises().isEmpty());
    EXPECT_EQ(t->cdsDetail->RecordCount(), 0);
    EXPECT_EQ(d.vwExercises->rowCount(), 0);
    EXPECT_FALSE(d.dxmOpenExercise->isEnabled());
    EXPECT_FALSE(d.btnRemove->isEnabled());
}

TEST_F(DayDialog, CopyToAndMoveToTakeTheFocusedExerciseToAnotherDay) {
    Shown("Ann");
    AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run");
    TfrmPlannerMaintenance &d = Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    // Opening the popup sets the date pickers to the focused exercise's day. Copying to that same
    // day changes nothing.
    d.popExercisesPopup();
    EXPECT_EQ(d.dxmCopyToDate->selectedDate(), QDate(2025, 3, 12));
    d.dxmCopyToDateChange(Day(2025, 3, 12));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 12/3"})) << "its own day: nothing";
    d.dxmCopyToDateChange(Day(2025, 3, 15));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 12/3", "Ann Run 15/3"}));
    // Move changes the original's date from the 12th to the 14th, so the dialog's list for the
    // 12th becomes empty.
    d.dxmMoveToDateChange(Day(2025, 3, 14));
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 14/3", "Ann Run 15/3"}));
    EXPECT_EQ(d.vwExercises->rowCount(), 0) << "the list follows";
}

TEST_F(DayDialog, DraggingMovesOrCopiesByTheOptionAndTheKeysHeld) {
    Shown("Ann");
    const qint64 key = AddExercise(At(2025, 3, 12, 7, 0), "Ann", "Run");
    TfrmPlannerMaintenance &d = Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    // The DragCopy option sets the default. Ctrl turns a default move into a copy, and Shift turns
    // a default copy into a move. The chosen type is also stored as an int in the list's "Tag"
    // property.
    struct Case { bool dragCopy; Qt::KeyboardModifiers keys; TDragMoveType type; const char *text; };
    const Case cases[] = {
        {false, Qt::NoModifier, dmtMove, "Moving exercise..."},
        {false, Qt::ControlModifier, dmtCopy, "Copying exercise..."},
        {true, Qt::NoModifier, dmtCopy, "Copying exercise..."},
        {true, Qt::ShiftModifier, dmtMove, "Moving exercise..."},
    };
    for (const Case &c : cases) {
        Options.DragCopy = c.dragCopy;
        std::unique_ptr<QMimeData> data(d.vwExercisesStartDrag(c.keys));
        TPlannerDraggedExercise dragged;
        ASSERT_TRUE(ReadPlannerExerciseMime(data.get(), dragged));
        EXPECT_EQ(dragged.MoveType, c.type) << c.dragCopy << " " << int(c.keys);
        EXPECT_EQ(dragged.Key, key);
        EXPECT_EQ(d.DragText(), c.text);
        EXPECT_EQ(d.vwExercises->property("Tag").toInt(), int(c.type));
    }
    // Dropped as a move on the calendar: the list is rebuilt once the drag has ended.
    Options.DragCopy = false;
    std::unique_ptr<QMimeData> data(d.vwExercisesStartDrag(Qt::NoModifier));
    Select(Day(2025, 3, 13));
    framePlanner->vwPlannerDragDrop(data.get(), d.vwExercises, framePlanner->grdPlanner->FocusedRow(),
                                    framePlanner->grdPlanner->FocusedColumn());
    d.vwExercisesEndDrag();
    QCoreApplication::processEvents();
    EXPECT_EQ(Exercises(), QStringList({"Ann Run 13/3"}));
    EXPECT_EQ(d.vwExercises->rowCount(), 0);
}

// "All Athletes" and a blank name get the same prompt and open no dialog.
TEST_F(DayDialog, OneDialogAtMostAndNoneWithoutAnAthlete) {
    Shown();
    ShowPlannerMaintenance("All Athletes", Day(2025, 3, 12), Day(2025, 3, 12));
    ShowPlannerMaintenance("  ", Day(2025, 3, 12), Day(2025, 3, 12));
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Please select an athlete to view", "Please select an athlete to view"}));
    EXPECT_FALSE(frmPlannerMaintenance);

    // The dialog copies the calendar's distance unit (miles here). Choosing index 1 and saving
    // sets the calendar to km.
    framePlanner->SetDistanceConversion(dcMile);
    TfrmPlannerMaintenance *first = &Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    EXPECT_TRUE(first->isWindow()) << "beside the main window, not inside it";
    EXPECT_EQ(first->cbxDistanceConversion->currentText(), "miles");
    // A second Open returns the same window, retitled for the new day.
    EXPECT_EQ(&Open("Ann", Day(2025, 3, 14), Day(2025, 3, 14)), first);
    EXPECT_EQ(first->windowTitle(), "14/03/2025");
    first->cbxDistanceConversion->setCurrentIndex(1);
    first->dxmSave->trigger();
    EXPECT_EQ(framePlanner->DistanceConversion(), dcKM);
    first->close();
    EXPECT_FALSE(frmPlannerMaintenance);
    // Open when the main window goes: it goes too.
    Open("Ann", Day(2025, 3, 12), Day(2025, 3, 12));
    // Destroying the main window also closes the dialog and clears the global pointer. frmMain is
    // cleared by hand because the window it pointed to is gone.
    main.reset();
    frmMain = nullptr;
    EXPECT_FALSE(frmPlannerMaintenance);
}

// The Restore object resets the modal runner when the test ends, even if an assertion ends it
// early.
TEST(PlannerPrompts, CancelGivesTheCallersAnswerEvenWhenSomethingWasTyped) {
    struct Restore {
        ~Restore() { SetModalRunner({}); }
    } restore;
    // One runner answers both prompts: it fills in whichever of the two forms it is given and
    // returns AResult.
    auto answer = [](double AHours, int AWeeks, int AResult) {
        SetModalRunner([=](QDialog *AForm) {
            if (auto *target = qobject_cast<TfrmWeeklyTarget *>(AForm))
                target->edtTarget->setValue(AHours);
            if (auto *weeks = qobject_cast<TfrmCustomWeeks *>(AForm))
                weeks->edtWeeks->setValue(AWeeks);
            return AResult;
        });
    };
    // The first runner only checks that the prompt opens as a window of its own and then cancels;
    // its result is not used.
    SetModalRunner([](QDialog *AForm) {
        EXPECT_TRUE(AForm->isWindow());
        return int(mrCancel);
    });
    GetWeeklyTarget(1);
    // On Cancel, the weekly target gives -1 while the weeks prompt gives back the caller's 12,
    // even though 9 and 30 were typed.
    answer(9, 30, mrCancel);
    EXPECT_EQ(GetWeeklyTarget(4), -1);
    EXPECT_EQ(GetCustomWeeks(12), 12);
    answer(9.25, 30, mrOk);
    EXPECT_EQ(GetWeeklyTarget(4), 9.25);
    EXPECT_EQ(GetCustomWeeks(12), 30);
    // Values that are too large come back as 168 hours, which is 7 × 24, and 53 weeks.
    answer(500, 99, mrOk);
    EXPECT_EQ(GetWeeklyTarget(4), 168) << "no week has more hours";
    EXPECT_EQ(GetCustomWeeks(12), 53);
}

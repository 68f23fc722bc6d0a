// Editing the calendar: copying and moving exercises by drag and drop, day and week
// information, day notes and measurements, deleting the exercises of the selection.
#include "PlannerFixture.h"
#include "planner/Form_WeeklyTarget.h"
#include "planner/PlannerMime.h"
#include "foundation/HVSpinEdit.h"

#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>

namespace planner_edit_test {

using namespace plannertest;
// Programs that also take the commands' fixture see its At and Day as well.
using plannertest::At;
using plannertest::Day;

namespace {

// Helpers over the fixture's master (exercises) and detail (sets) tables and its calendar frame.
struct PlannerEdit : PlannerFixture {
    // Scans the detail rows by index, so the detail cursor stays where it is. It counts the sets
    // whose detailkey is AKey.
    int DetailRows(qint64 AKey) {
        int n = 0;
        for (int i = 0; i < detail.RecordCount(); ++i)
            n += detail.ValueAt(i, detail.FieldByName("detailkey")->Index()).toLongLong() == AKey;
        return n;
    }
    // Returns the keys of the exercises on ADay in time order, walking a cloned cursor indexed on
    // DateTime. ADay must be a whole date, because it is compared with DateOf.
    QList<qint64> KeysOn(TDateTime ADay) {
        QList<qint64> keys;
        hv::DataSet all;
        all.CloneCursor(master, true);
        all.SetIndexFieldNames("DateTime");
        for (all.First(); !all.Eof(); all.Next())
            if (DateOf(all.FieldByName("DateTime")->AsDateTime()) == ADay)
                keys << all.FieldByName("Key")->AsLargeInt();
        return keys;
    }
    // Moves master's cursor to the exercise, so the test can read or edit its fields through
    // master.
    bool Locate(qint64 AKey) { return master.Locate("Key", AKey); }
    // Drags the day of a cell onto another cell as the user would.
    void DragDay(int AFromRow, int AFromColumn, int AToRow, int AToColumn, Qt::KeyboardModifiers AKeys) {
        // Follows the order of a real drag: the start builds the payload, and the drop only runs
        // once drag-over has accepted the target. A failed ASSERT only returns from this helper.
        std::unique_ptr<QMimeData> data(frame->vwPlannerStartDrag(AFromRow, AFromColumn, AKeys));
        ASSERT_TRUE(data);
        ASSERT_TRUE(frame->vwPlannerDragOver(data.get(), frame->grdPlanner, AToRow, AToColumn));
        frame->vwPlannerDragDrop(data.get(), frame->grdPlanner, AToRow, AToColumn);
    }
};

} // namespace

TEST_F(PlannerEdit, CopyingADayMakesPlansOfItsExercisesWithTheirSets) {
    const qint64 recorded = Add(At(2015, 4, 1, 7, 0), "Run", 1, 10);
    ASSERT_TRUE(Locate(recorded));
    master.Edit();
    master.FieldByName("heartfile")->SetAsString("150401_0700.hrm");
    master.FieldByName("heartfile2")->SetAsString("150401_0700.gf3");
    master.FieldByName("Comment")->SetAsString("tempo");
    for (const char *f : {"HeartAverage", "HeartMaximum", "PowerAverage", "HZone2", "Energy"})
        master.FieldByName(f)->SetAsFloat(150);
    for (const char *f : {"CadenceAverage", "AltitudeClimbed", "Temperature"})
        master.FieldByName(f)->SetAsInteger(80);
    master.Post();
    const qint64 bike = Add(At(2015, 4, 1, 12, 0), "Bike", 2, 40);
    const qint64 swim = Add(At(2015, 4, 1, 19, 0), "Swim", 0.5, 1500);
    // Bob's exercise shares the day, but the calendar shows Ann, so it is not copied and the copy
    // holds three.
    Add(At(2015, 4, 1, 20, 0), "Run", 1, 5, "Bob");   // another athlete's
    detail.AppendRecord({recorded, "squat", 0.01, 3, 10, 60.0});
    detail.AppendRecord({recorded, "lunge", 0.01, 2, 12, 20.0});
    detail.AppendRecord({bike, "plank", 0.01, 1, 1, 0.0});

    TframePlanner &cal = Calendar("Ann");
    // Control copies. Row 0 column 2 is 1 April, and the same column one row down is 8 April.
    DragDay(0, 2, 1, 2, Qt::ControlModifier);
    EXPECT_EQ(cal.DragText(), "Copying exercises from 01/04/2015...");

    const QList<qint64> copies = KeysOn(Day(2015, 4, 8));
    ASSERT_EQ(copies.size(), 3);
    for (qint64 key : copies)
        EXPECT_FALSE(QList<qint64>({recorded, bike, swim}).contains(key));
    EXPECT_EQ(QSet<qint64>(copies.begin(), copies.end()).size(), 3);
    // KeysOn orders by time, so copies[0] is the 07:00 run. Its recorded values and heart files
    // are cleared, while the plan fields (comment, distance, duration) stay.
    ASSERT_TRUE(Locate(copies[0]));
    EXPECT_EQ(master.FieldByName("DateTime")->AsDateTime(), At(2015, 4, 8, 7, 0));
    EXPECT_EQ(master.FieldByName("heartfile")->AsString(), "");
    EXPECT_EQ(master.FieldByName("heartfile2")->AsString(), "");
    for (const char *f : {"HeartAverage", "HeartMaximum", "PowerAverage", "HZone2", "Energy", "CadenceAverage",
                          "AltitudeClimbed", "Temperature"})
        EXPECT_EQ(master.FieldByName(f)->AsFloat(), 0) << f;
    EXPECT_EQ(master.FieldByName("Comment")->AsString(), "tempo");
    EXPECT_EQ(master.FieldByName("Distance")->AsFloat(), 10);
    EXPECT_EQ(master.FieldByName("Duration")->AsDateTime(), Hours(1));
    // Each copy gets its own original's sets: the run's two and the bike's one. The original keeps
    // its sets and its heart file.
    EXPECT_EQ(DetailRows(copies[0]), 2);
    EXPECT_EQ(DetailRows(copies[1]), 1);
    EXPECT_EQ(DetailRows(recorded), 2);
    ASSERT_TRUE(Locate(recorded));
    EXPECT_EQ(master.FieldByName("heartfile")->AsString(), "150401_0700.hrm");
    // The cell holds the day caption, then one sport per exercise, joined by \r\n.
    EXPECT_EQ(cal.CellText(1, 2), "8\r\nRun\r\nBike\r\nSwim");
}

TEST_F(PlannerEdit, MovingADayTakesItsSetsAlongADayOntoItselfChangesNothing) {
    const qint64 run = Add(At(2015, 3, 31, 7, 0), "Run", 1);
    detail.AppendRecord({run, "squat", 0.01, 3, 10, 60.0});
    TframePlanner &cal = Calendar("Ann");
    // A move onto the cell it came from keeps the exercise and its key.
    DragDay(0, 1, 0, 1, Qt::NoModifier);
    EXPECT_EQ(cal.DragText(), "Moving exercises from 31/03/2015...");
    EXPECT_EQ(KeysOn(Day(2015, 3, 31)), QList<qint64>({run}));

    // Row 2 column 4 is 17 April. The moved exercise gets a new key, the old one is gone, and its
    // set now belongs to the new key.
    DragDay(0, 1, 2, 4, Qt::NoModifier);
    const QList<qint64> moved = KeysOn(Day(2015, 4, 17));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_NE(moved[0], run);
    EXPECT_EQ(master.RecordCount(), 1);
    EXPECT_EQ(DetailRows(run), 0);
    EXPECT_EQ(DetailRows(moved[0]), 1);
    // With copying as the plain drag, Shift moves and no key copies.
    cal.SetDragCopy(true);
    // Once copying is the plain drag, the plain drag to 18 April copies, which makes two
    // exercises. Shift then moves the 18 April copy on to 19 April.
    DragDay(2, 4, 2, 5, Qt::NoModifier);
    EXPECT_EQ(master.RecordCount(), 2);
    DragDay(2, 5, 2, 6, Qt::ShiftModifier);
    EXPECT_EQ(Rows(), QStringList({"Run@17/4", "Run@19/4"}));
}

TEST_F(PlannerEdit, ExercisesDraggedFromTheDayDialogMoveOrCopyByKey) {
    const qint64 run = Add(At(2015, 4, 1, 7, 0), "Run", 1);
    Add(At(2015, 4, 1, 9, 0), "Bike", 1);
    detail.AppendRecord({run, "squat", 0.01, 3, 10, 60.0});
    TframePlanner &cal = Calendar("Ann");
    // Onto its own day: a new key, the sets still attached.
    std::unique_ptr<QMimeData> move(NewPlannerExerciseMime(run, At(2015, 4, 1, 7, 0), dmtMove));
    // Column 7 is the Week column, which takes no single exercise.
    ASSERT_TRUE(cal.vwPlannerDragOver(move.get(), nullptr, 0, 2));
    EXPECT_FALSE(cal.vwPlannerDragOver(move.get(), nullptr, 0, 7));
    cal.vwPlannerDragDrop(move.get(), nullptr, 0, 2);
    // Even onto its own day, a move leaves a new key with the set still attached.
    QList<qint64> keys = KeysOn(Day(2015, 4, 1));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_FALSE(keys.contains(run));
    EXPECT_EQ(DetailRows(keys[0]), 1);
    std::unique_ptr<QMimeData> copy(NewPlannerExerciseMime(keys[0], At(2015, 4, 1, 7, 0), dmtCopy));
    // A copy dropped on row 0 column 0 lands on Monday 30 March.
    cal.vwPlannerDragDrop(copy.get(), nullptr, 0, 0);
    EXPECT_EQ(Rows(), QStringList({"Run@30/3", "Run@1/4", "Bike@1/4"}));
    // Damaged data moves nothing.
    QMimeData damaged;
    // A payload whose date cannot be read is dropped without any change.
    damaged.setData(PlannerMimeExercise, "12\nnot a date\n0");
    cal.vwPlannerDragDrop(&damaged, nullptr, 3, 3);
    EXPECT_EQ(master.RecordCount(), 3);
}

TEST_F(PlannerEdit, ProgrammesAndFavouritesDropOnTheirCells) {
    TframePlanner &cal = Calendar("Ann");
    QStringList events;
    cal.OnDragProgramme = [&](TframePlanner *AFrame) {
        events << "programme:" + AFrame->DragEntry() + "@" + FormatDateTime("d/m", AFrame->DragDate());
    };
    cal.OnDragEntry = [&](TframePlanner *AFrame) {
        events << "entry:" + AFrame->DragEntry() + "@" + FormatDateTime("d/m", AFrame->DragDate());
    };
    std::unique_ptr<QMimeData> programme(NewPlannerProgrammeMime("Marathon (16 weeks)"));
    // Dropped on the Week column, the programme reports that row's Monday (6 April). Its name
    // loses "(16 weeks)".
    ASSERT_TRUE(cal.vwPlannerDragOver(programme.get(), nullptr, 1, 7));
    cal.vwPlannerDragDrop(programme.get(), nullptr, 1, 7);
    std::unique_ptr<QMimeData> favourite(NewPlannerFavouriteMime("Easy Run"));
    // A favourite needs a day cell. Dragging over one (row 2 column 3, 16 April) also moves the
    // selection to that day.
    EXPECT_FALSE(cal.vwPlannerDragOver(favourite.get(), nullptr, 1, 7));
    ASSERT_TRUE(cal.vwPlannerDragOver(favourite.get(), nullptr, 2, 3));
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 4, 16));
    cal.vwPlannerDragDrop(favourite.get(), nullptr, 2, 3);
    // The main window's programme list drags its rows the item views' way.
    QListWidget list;
    list.setObjectName("lbxProgrammes");
    list.addItem("Base Block (4 weeks)");
    list.setCurrentRow(0);
    QMimeData rows;
    rows.setData("application/x-qabstractitemmodeldatalist", "rows");
    // A list named lbxProgrammes sends its current row as a programme. Dropped on a day cell (row
    // 0 column 4), it reports that day, 3 April.
    ASSERT_TRUE(cal.vwPlannerDragOver(&rows, &list, 0, 7));
    cal.vwPlannerDragDrop(&rows, &list, 0, 4);
    EXPECT_EQ(events, QStringList({"programme:Marathon@6/4", "entry:Easy Run@16/4", "programme:Base Block@3/4"}));
    // Rows of any other grid are taken over a day and then ignored; a day of another
    // calendar is not taken.
    QListWidget other;
    EXPECT_TRUE(cal.vwPlannerDragOver(&rows, &other, 0, 1));
    EXPECT_FALSE(cal.vwPlannerDragOver(&rows, &other, 0, 7));
    cal.vwPlannerDragDrop(&rows, &other, 0, 1);
    std::unique_ptr<QMimeData> day(NewPlannerDayMime(Day(2015, 4, 1), dmtMove));
    EXPECT_FALSE(cal.vwPlannerDragOver(day.get(), &other, 0, 1));
    EXPECT_EQ(events.size(), 3);
    // The Week column starts no drag.
    EXPECT_EQ(cal.vwPlannerStartDrag(0, 7, Qt::NoModifier), nullptr);
}

TEST_F(PlannerEdit, DayStylesAndMarks) {
    TframePlanner &cal = Calendar("Ann");
    // With no athlete chosen, each command gives one information message and stores nothing.
    cal.SetDayStyle("", "", 2);
    cal.SetPeriodStyle("", 2);
    cal.SetWeeklyTargetHours("");
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Please select a specific athlete before applying Day Styles",
                           "Please select a specific athlete before applying Training Periods",
                           "Please select a specific athlete before applying weekly target hours"}));
    for (const auto &shown : hvtest::dialogs().shown)
        EXPECT_EQ(shown.dlgType, mtInformation);
    EXPECT_EQ(cal.cdsDays->RecordCount(), 0);

    // Normal Day on a day that only held a style removes the row; with a mark it stays.
    cal.grdPlanner->SetFocusedCell(0, 7);
    // Focusing the Week column styles the row's seven days, one row in cdsDays each.
    cal.SetDayStyle("Ann", "Camp", 3);
    EXPECT_EQ(cal.cdsDays->RecordCount(), 7);
    cal.SetDayIndicator("Ann", Day(2015, 4, 1), true, true);
    // Normal Day removes the rows that held only a style. 1 April keeps its row, with style 0 and
    // no description, because of its mark.
    cal.SetDayStyle("Ann", "", 0);
    ASSERT_EQ(cal.cdsDays->RecordCount(), 1);
    int style = -1;
    EXPECT_EQ(cal.GetDayDescription("Ann", Day(2015, 4, 1), style), "");
    EXPECT_EQ(style, 0);
    cal.grdPlanner->SetFocusedCell(0, 3);
    cal.SetDayStyle("Ann", "Physio", 4);
    EXPECT_EQ(cal.GetDayDescription("Ann", Day(2015, 4, 2), style), "Physio");
    EXPECT_EQ(style, 4);
    style = -1;
    // A day without a row returns an empty description and leaves style untouched.
    EXPECT_EQ(cal.GetDayDescription("Ann", Day(2015, 4, 9), style), "");
    EXPECT_EQ(style, -1);
    // Clearing a mark on a day without a row appends an empty one.
    cal.SetDayIndicator("Ann", Day(2015, 4, 20), false, false);
    // Dates are stored as yyyymmdd text.
    ASSERT_TRUE(cal.cdsDays->Locate("athlete;date", QVariantList{"Ann", "20150420"}));
    EXPECT_EQ(cal.cdsDays->FieldByName("style")->AsInteger(), 0);
    EXPECT_EQ(cal.cdsDays->FieldByName("notes")->AsString(), "");
    // Clearing the week's daily information removes its rows.
    cal.SetAthlete("Ann");
    cal.grdPlanner->SetFocusedCell(0, 7);
    // Only the focused week (30 March to 5 April) loses its rows, so 20 April's row remains.
    cal.ClearDailyInformation();
    EXPECT_EQ(cal.cdsDays->RecordCount(), 1);
}

TEST_F(PlannerEdit, WeeklyTargetsPeriodsAndWeekData) {
    TframePlanner &cal = Calendar("Ann");
    // Three week rows get a period each.
    cal.grdPlanner->SetFocusedCell(1, 7);
    cal.grdPlanner->SelectRow(2, true);
    cal.grdPlanner->SelectRow(3, true);
    cal.SetPeriodStyle("Ann", 4);
    EXPECT_EQ(cal.cdsWeeks->RecordCount(), 3);
    EXPECT_EQ(cal.CellText(3, 7).section("\r\n", 0, 0), "Base - 17");

    // A target of 0 is stored; a cancelled prompt stores nothing.
    cal.grdPlanner->SetFocusedCell(0, 2);
    double offered = -1;
    // The prompt offers 0, since this week has no target yet. The answer of 0 is still stored as a
    // new week row.
    AnswerPrompts<TfrmWeeklyTarget>([&offered](TfrmWeeklyTarget &AForm) {
        offered = AForm.edtTarget->value();
        AForm.edtTarget->setValue(0);
    });
    cal.SetWeeklyTargetHours("Ann");
    ASSERT_EQ(cal.cdsWeeks->RecordCount(), 4);
    EXPECT_EQ(offered, 0);
    double target = -1;
    int weekNo = 0, period = 0;
    QString notes, name;
    ASSERT_TRUE(cal.GetWeekData("Ann", Day(2015, 4, 1), target, weekNo, period, notes));
    EXPECT_EQ(target, 0);
    // A row made only for a target has period -2. Its caption then shows only the ISO week, and
    // its report names the period "Undefined".
    EXPECT_EQ(period, -2);   // a row made only for the target
    EXPECT_EQ(weekNo, 14);
    EXPECT_EQ(cal.CellText(0, 7).section("\r\n", 0, 0), "14");
    ASSERT_TRUE(cal.GetWeekReport("Ann", Day(2015, 4, 1), target, weekNo, name, notes));
    EXPECT_EQ(name, "Undefined");
    // Cancelling stores nothing, even after a value was typed.
    AnswerPrompts<TfrmWeeklyTarget>([](TfrmWeeklyTarget &AForm) { AForm.edtTarget->setValue(7.5); }, mrCancel);
    cal.grdPlanner->SetFocusedCell(4, 1);
    cal.SetWeeklyTargetHours("Ann");
    EXPECT_EQ(cal.cdsWeeks->RecordCount(), 4);
    AnswerPrompts<TfrmWeeklyTarget>([](TfrmWeeklyTarget &AForm) { AForm.edtTarget->setValue(7.5); });
    cal.SetWeeklyTargetHours("Ann");
    EXPECT_EQ(cal.cdsWeeks->RecordCount(), 5);

    // Week data of the day dialog and of programmes.
    cal.SetWeekData("Ann", Day(2015, 4, 8), 9, 3, 2, "Hills");
    ASSERT_TRUE(cal.GetWeekReport("Ann", Day(2015, 4, 12), target, weekNo, name, notes));
    EXPECT_EQ(target, 9);
    EXPECT_EQ(weekNo, 3);
    EXPECT_EQ(name, "Taper");
    EXPECT_EQ(notes, "Hills");
    // Here 10 May reads period 0, while 9 April keeps its period 2.
    cal.SetPeriodAndTarget("Ann", 0, 4, Day(2015, 5, 4));
    EXPECT_EQ(cal.GetTrainingPeriod("Ann", Day(2015, 5, 10)), 0);
    EXPECT_EQ(cal.GetTrainingPeriod("Ann", Day(2015, 4, 9)), 2);
    // An athlete without week rows reads period 0 and no week data.
    EXPECT_EQ(cal.GetTrainingPeriod("Bob", Day(2015, 4, 9)), 0);
    EXPECT_FALSE(cal.GetWeekData("Bob", Day(2015, 4, 9), target, weekNo, period, notes));
    cal.ReloadData();
    // After reloading, the notes on the 6 April week mark its Week cell.
    EXPECT_TRUE(cal.CellNoteMark(1, 7));
    cal.grdPlanner->SetFocusedCell(1, 7);
    cal.grdPlanner->SelectRow(2, true);
    // Only the selected rows 1 and 2 (6 and 13 April) lose their weeks; 20 April's stays.
    cal.ClearWeeklyInformation();
    EXPECT_FALSE(cal.GetWeekData("Ann", Day(2015, 4, 8), target, weekNo, period, notes));
    EXPECT_FALSE(cal.GetWeekData("Ann", Day(2015, 4, 15), target, weekNo, period, notes));
    EXPECT_TRUE(cal.GetWeekData("Ann", Day(2015, 4, 22), target, weekNo, period, notes));
}

TEST_F(PlannerEdit, DeleteQuestionsNameTheSpanAndNoDeletesNothing) {
    Add(At(2015, 3, 30, 7, 0), "Run", 1);
    const qint64 bike = Add(At(2015, 4, 1, 7, 0), "Bike", 1);
    Add(At(2015, 4, 8, 7, 0), "Swim", 1);
    Add(At(2015, 4, 1, 9, 0), "Run", 1, 0, "Bob");
    detail.AppendRecord({bike, "plank", 0.01, 1, 1, 0.0});
    TframePlanner &cal = Calendar("Ann");
    // Every question is answered No, so only the texts are checked.
    hvtest::dialogs().defaultAnswer.result = mrNo;
    cal.grdPlanner->SelectAll();
    cal.DeleteSelectedPeriod(true, "Ann", nullptr);
    cal.grdPlanner->SetFocusedCell(0, 2);
    // All six rows span 30 March to 10 May. An empty athlete words the question as "all athletes",
    // and a single cell names only its day.
    cal.DeleteSelectedPeriod(true, "", nullptr);
    cal.grdPlanner->SetFocusedCell(1, 7);
    cal.grdPlanner->SelectRow(2, true);
    cal.DeleteSelectedPeriod(true, "Ann", nullptr);
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({"Delete workouts belonging to Ann between 30/3/15 and 10/5/15?",
                           "Delete workouts belonging to all athletes on 1/4/15?",
                           "Delete workouts belonging to Ann between 6/4/15 and 19/4/15?"}));
    EXPECT_EQ(hvtest::dialogs().shown.first().dlgType, mtConfirmation);
    EXPECT_EQ(hvtest::dialogs().shown.first().buttons, mbYes | mbNo);
    EXPECT_EQ(master.RecordCount(), 4);

    // Yes: the athlete's exercises of the day go, with their sets; the frame takes no
    // input until it is done.
    hvtest::dialogs().answer(mrYes);
    QProgressBar progress;
    QList<bool> enabled;
    QObject::connect(&progress, &QProgressBar::valueChanged, [&] { enabled << cal.isEnabled(); });
    cal.grdPlanner->SetFocusedCell(0, 2);
    // Before deleting, the frame is disabled. Each of the three progress updates sees it disabled,
    // and afterwards it is enabled again. One exercise gives a maximum of 1, and the bar ends back
    // at 0.
    cal.DeleteSelectedPeriod(true, "Ann", &progress);
    // Only Ann's exercise on 1 April goes, with its set; Bob's run the same day stays.
    EXPECT_EQ(Rows(), QStringList({"Run@30/3", "Run@1/4", "Swim@8/4"}));
    EXPECT_EQ(DetailRows(bike), 0);
    EXPECT_EQ(enabled, QList<bool>({false, false, false}));
    EXPECT_TRUE(cal.isEnabled());
    EXPECT_EQ(progress.value(), 0);
    EXPECT_EQ(progress.maximum(), 1);
    // The emptied cell shows only its caption, with the month because it falls on the first.
    EXPECT_EQ(cal.CellText(0, 2), "1 April");
    // Without a question or a progress bar, and for every athlete.
    cal.SetAthlete("");
    // With no athlete, every athlete's exercises go. Both end days are included, so Bob's run on 1
    // April goes as well.
    cal.DeletePlannerPeriod(Day(2015, 3, 30), Day(2015, 4, 1), nullptr);
    EXPECT_EQ(Rows(), QStringList({"Swim@8/4"}));
}

TEST_F(PlannerEdit, DayNotesAndDailyMeasurements) {
    hv::DataSet users, stats;
    users.AddField("Name", hv::FieldType::String, 64);
    users.CreateDataSet();
    users.AppendRecord({"Ann"});
    users.AppendRecord({"Bob"});
    stats.AddField("Date", hv::FieldType::DateTime);
    stats.AddField("Name", hv::FieldType::String, 64);
    stats.AddField("Weight", hv::FieldType::Float);
    stats.AddField("BloodPressure", hv::FieldType::String, 10);
    stats.AddField("BodyFat", hv::FieldType::Float);
    stats.AddField("Notes", hv::FieldType::Memo);
    stats.CreateDataSet();
    stats.AppendRecord({Day(2015, 4, 1) + 0.25, "Ann", 61.5, "120/80", 18.0, "slept well"});
    stats.SetIndexFieldNames("Name");
    // The stats are linked to the users by Name, so the users' current row filters them.
    stats.SetMasterSource(&users, "Name", "Name");
    TframePlanner &cal = Calendar("Ann");
    cal.SetUserDataSet(&users);
    cal.SetMeasurementsDataSet(&stats);
    users.Locate("Name", "Bob");

    double weight = 0, fat = 0;
    QString blood, notes;
    // The users' cursor is on Bob, yet Ann's stats are found. The time of day is ignored: 20:00
    // finds the 06:00 row (0.25 of a day).
    ASSERT_TRUE(cal.GetDailyStats("Ann", At(2015, 4, 1, 20, 0), weight, blood, fat, notes));
    EXPECT_EQ(weight, 61.5);
    EXPECT_EQ(blood, "120/80");
    EXPECT_EQ(fat, 18.0);
    EXPECT_EQ(notes, "slept well");
    // A day without stats returns false and clears the outputs.
    EXPECT_FALSE(cal.GetDailyStats("Ann", Day(2015, 4, 2), weight, blood, fat, notes));
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(notes, "");

    users.Locate("Name", "Bob");
    // An existing day's notes are replaced and its weight kept. A new day gets its own row. A
    // blank note stores nothing.
    cal.SetDayNote("Ann", At(2015, 4, 1, 9, 0), "Imported: felt heavy");
    cal.SetDayNote("Ann", Day(2015, 4, 3), "Rest");
    cal.SetDayNote("Ann", Day(2015, 4, 4), "   ");
    // Afterwards the users' cursor and the stats' filter are as they were.
    EXPECT_EQ(users.FieldByName("Name")->AsString(), "Bob");
    EXPECT_FALSE(stats.Filtered());
    ASSERT_TRUE(cal.GetDailyStats("Ann", Day(2015, 4, 1), weight, blood, fat, notes));
    EXPECT_EQ(notes, "Imported: felt heavy");
    EXPECT_EQ(weight, 61.5);
    ASSERT_TRUE(cal.GetDailyStats("Ann", Day(2015, 4, 3), weight, blood, fat, notes));
    EXPECT_EQ(notes, "Rest");
    EXPECT_FALSE(cal.GetDailyStats("Ann", Day(2015, 4, 4), weight, blood, fat, notes));
    users.Locate("Name", "Ann");
    // With Ann selected, she holds only the 1 and 3 April rows.
    EXPECT_EQ(stats.RecordCount(), 2);
}

} // namespace planner_edit_test

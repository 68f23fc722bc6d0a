// The training programme editor: weeks stored as they are left, clearing and copying on
// the stored rows, dropped favourites, adjustments of the selected exercises, row heights,
// durations typed into a week.
#include "test_planner_cmds_fixture.h"

#include "planner/Form_MaintainProgramme.h"
#include "planner/Form_Programme.h"
#include "foundation/HVSpinEdit.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/CellTyping.h"
#include "support/TypingWays.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <optional>

using namespace plannercmds;

namespace {

// Fixture for the programme editor tests. Every test starts with the favourites "Easy Run" and
// "Long Ride" in the list. The static helpers build stored programmes and read back what the
// database and the week grid hold, so a test can compare both after the form closes.
class ProgrammeEditor : public PlannerCommandsTest {
protected:
    // Easy Run is given a duration of 0.75 and a distance of 8. A dropped Easy Run takes these on
    // and is stored as 0.75/24 of a day and 8, as the new-programme test checks. Long Ride gets
    // only its name and sport.
    void SetUp() override {
        PlannerCommandsTest::SetUp();
        AddFavourite("Easy Run", "Run", QString(), {}, 0.75, 8);
        AddFavourite("Long Ride", "Bike");
    }
    // Stored rows "week:day:exercise" of the programme AID, by week then day.
    static QStringList Stored(int AID) {
        // The walk runs on cloned cursors of the data module's weeks and exercises, and the index
        // is set on the exercise clone. Rows of other programmes are skipped by their ProgID.
        QStringList rows;
        hv::DataSet weeks, exercises;
        weeks.CloneCursor(*dm()->cdsProgrammeWeeks, true);
        exercises.CloneCursor(*dm()->cdsProgrammeExercises, true);
        exercises.SetIndexFieldNames("WeekID;Day;Exercise");
        for (exercises.First(); !exercises.Eof(); exercises.Next()) {
            if (exercises.FieldByName("ProgID")->AsInteger() != AID)
                continue;
            // The week row is found by the exercise's WeekID, and its zero-based Week number is
            // used. An exercise whose WeekID matches no week row shows as week -1, so such a row
            // stands out in a comparison.
            const int week = weeks.Locate("ID", exercises.FieldByName("WeekID")->AsInteger())
                                 ? weeks.FieldByName("Week")->AsInteger()
                                 : -1;
            rows << QString("%1:%2:%3").arg(week).arg(exercises.FieldByName("Day")->AsInteger())
                        .arg(exercises.FieldByName("Exercise")->AsString());
        }
        // The sort compares the whole text, so "0:1:Long Ride" comes before "0:2:Easy Run". A week
        // 10 would sort before week 2, but the tests never store one.
        rows.sort();
        return rows;
    }
    static TdmHalvoran *dm() { return dmHalvoran; }
    // A stored programme: its weeks, and "week:day:exercise" rows.
    static int Store(const QString &AName, int AWeeks, const QList<int> &AStoredWeeks, const QStringList &ARows) {
        // Inserts a programme named AName with AWeeks weeks and the comment "Kept as it is", which
        // a later test checks survives editing. Returns the new programme's ID.
        TProgrammeObject *p = ProgrammeObject;
        p->SetName(AName);
        p->SetWeekCount(AWeeks);
        p->SetComment("Kept as it is");
        p->Insert();
        const int id = p->ID();
        // Each week in AStoredWeeks gets a week row. Week 0 gets period 1 and every other week -1,
        // and the target is 4 plus the week. So week 0 opens with target 4 and period index 1, as
        // checked when the form shows it.
        for (int week : AStoredWeeks) {
            // The programme is located again by its id before each week is added, so each week
            // insert starts from this programme.
            p->Locate("ID", id);
            p->Weeks()->SetProgID(id);
            p->Weeks()->SetWeek(week);
            p->Weeks()->SetPeriod(week == 0 ? 1 : -1);
            p->Weeks()->SetTarget(4 + week);
            p->Weeks()->Insert();
        }
        // Each row "week:day:exercise" must name a week already in AStoredWeeks, or the Locate
        // check fails. The day runs from 1 for Monday to 7 for Sunday, as the grid tests show.
        for (const QString &row : ARows) {
            const QStringList parts = row.split(':');
            p->Locate("ID", id);
            EXPECT_TRUE(p->Weeks()->Locate("Week", parts.at(0).toInt()));
            TExerciseObject *e = p->Weeks()->Exercises();
            e->SetProgID(id);
            e->SetWeekID(p->Weeks()->ID());
            e->SetDay(parts.at(1).toInt());
            e->SetExercise(parts.at(2));
            // Every stored exercise lasts 1/24 of a day, one hour, which the grid shows as
            // 1:00:00. It covers a distance of 10, shown as 10.0.
            e->SetDuration(1 / 24.0);
            e->SetDistance(10);
            e->Insert();
        }
        return id;
    }
    // The grid's rows "Day|Exercise" top to bottom (the day where it is written).
    static QStringList Rows(const TfrmProgramme &AForm) {
        // A second exercise on the same day has no day text. So a Monday holding Easy Run and Long
        // Ride reads "Monday|Easy Run" then "|Long Ride". Every row, a placeholder too, is
        // expected to have an exercise item, whose text is empty on a placeholder.
        QStringList rows;
        for (int r = 0; r < AForm.grdWeek->rowCount(); ++r) {
            const QTableWidgetItem *day = AForm.grdWeek->item(r, TProgrammeGrid::colDay);
            rows << (day ? day->text() : QString()) + "|" + AForm.grdWeek->item(r, TProgrammeGrid::colExercise)->text();
        }
        return rows;
    }
    static int RowOf(const TfrmProgramme &AForm, const QString &ADay) {
        // Returns the first row whose day cell reads ADay, or -1 when no row does.
        for (int r = 0; r < AForm.grdWeek->rowCount(); ++r)
            if (const QTableWidgetItem *day = AForm.grdWeek->item(r, TProgrammeGrid::colDay); day && day->text() == ADay)
                return r;
        return -1;
    }
};

// The grid of a week with nothing in it: one placeholder row per day, Monday first, each with an
// empty exercise.
const QStringList kEmptyWeek{"Monday|", "Tuesday|", "Wednesday|", "Thursday|", "Friday|", "Saturday|", "Sunday|"};

} // namespace

TEST(ProgrammeRows, RowsShareTheGridHeightTheFirstTakingTheRest) {
    // ProgrammeRowHeight(height, rows, row) splits 100 pixels over 7 rows as 14 each with 2 left
    // over. The leftover goes one pixel each to the first two rows, giving 15, 15, then five rows
    // of 14.
    QList<int> heights;
    for (int row = 0; row < 7; ++row)
        heights << ProgrammeRowHeight(100, 7, row);
    EXPECT_EQ(heights, QList<int>({15, 15, 14, 14, 14, 14, 14}));
    // 3 pixels over 7 rows would be 0 each, and the height is clamped to 1. A negative height, and
    // zero rows, which would otherwise divide by zero, also give 1.
    EXPECT_EQ(ProgrammeRowHeight(3, 7, 6), 1) << "never below one pixel";
    EXPECT_EQ(ProgrammeRowHeight(-40, 7, 0), 1);
    EXPECT_EQ(ProgrammeRowHeight(50, 0, 0), 1);

    // The scaling functions add the percent (true) or take it off (false). One hour by 10% gives
    // 1:06:00 or 0:54:00. A distance of 10 less 10% gives 9.0, and 0% leaves 10.0.
    EXPECT_NEAR(ProgrammeScaledDuration(EncodeTime(1, 0, 0, 0), 10, true), EncodeTime(1, 6, 0, 0), 1e-9);
    EXPECT_NEAR(ProgrammeScaledDuration(EncodeTime(1, 0, 0, 0), 10, false), EncodeTime(0, 54, 0, 0), 1e-9);
    EXPECT_DOUBLE_EQ(ProgrammeScaledDistance(10.0, 10, false), 9.0);
    EXPECT_DOUBLE_EQ(ProgrammeScaledDistance(10.0, 0, true), 10.0);
}

TEST_F(ProgrammeEditor, TheGridsRowsFillItsHeight) {
    TfrmProgramme form;
    form.AddEmptyDays();
    form.RefreshGrid();
    TProgrammeGrid *grid = form.grdWeek;
    // The grid is then made taller than its header by 7, by the 4 that Adjust reports, and by 100.
    // ApplyRowHeights thus shares 100 pixels, giving the same split as ProgrammeRowHeight(100, 7,
    // row) above.
    EXPECT_EQ(grid->Adjust(), 4);
    grid->resize(400, grid->horizontalHeader()->height() + 7 + 4 + 100);
    grid->ApplyRowHeights();
    QList<int> heights;
    for (int row = 0; row < grid->rowCount(); ++row)
        heights << grid->rowHeight(row);
    EXPECT_EQ(heights, QList<int>({15, 15, 14, 14, 14, 14, 14}));
}

TEST_F(ProgrammeEditor, ANewProgrammeNeedsItsNameAndKeepsTheCountTypedBeforeIt) {
    // The step given to Next drives the form that NewProgramme opens below. The checks after
    // NewProgramme run on what was stored.
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        EXPECT_EQ(p.windowTitle(), "Training Programme");
        EXPECT_EQ(Rows(p), kEmptyWeek);
        EXPECT_EQ(p.tabWeeks->tabText(0), "Week 1");
        // Eight period entries, the last of them empty.
        EXPECT_EQ(p.cbxPeriod->count(), 8);
        EXPECT_EQ(p.cbxPeriod->itemText(7), "");
        EXPECT_EQ(p.lbxWorkouts->count(), 2);
        p.grdWeekDragDrop(RowOf(p, "Monday"), "Easy Run");
        // The count is raised while the programme has no name yet. The three tabs appear, though
        // nothing can be stored until a name is given.
        p.edtWeeks->setValue(3);
        EXPECT_EQ(p.tabWeeks->count(), 3);
        // Without a name the shown week stays: its rows could not be stored.
        p.tabWeeks->setCurrentIndex(2);
        EXPECT_EQ(p.tabWeeks->currentIndex(), 0);
        EXPECT_EQ(Rows(p).first(), "Monday|Easy Run");
        // The first save without a description is refused and the form stays open. After a name, a
        // target and a period are set, the second save closes it.
        p.dxmSaveAndClose->trigger();
        EXPECT_TRUE(p.isVisible());
        p.edtDescription->setText("Spring Base");
        p.edtTarget->setValue(5.5);
        p.cbxPeriod->setCurrentIndex(3);
        p.dxmSaveAndClose->trigger();
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_TRUE(NewProgramme());
    // Two refusals were made, both with the same text.
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList({"You must enter a description.", "You must enter a description."}));
    ASSERT_TRUE(ProgrammeObject->Locate("Name", "Spring Base"));
    EXPECT_EQ(ProgrammeObject->WeekCount(), 3);
    // Tab "Week 1" is stored as week 0, with the period combo index 3 and the target 5.5. Monday
    // is stored as day 1.
    ASSERT_TRUE(ProgrammeObject->Weeks()->Locate("Week", 0));
    EXPECT_EQ(ProgrammeObject->Weeks()->Period(), 3);
    EXPECT_EQ(ProgrammeObject->Weeks()->Target(), 5.5);
    EXPECT_EQ(Stored(ProgrammeObject->ID()), QStringList({"0:1:Easy Run"}));
    ProgrammeObject->Weeks()->Exercises()->First();
    EXPECT_NEAR(ProgrammeObject->Weeks()->Exercises()->Duration(), 0.75 / 24, 1e-9) << "the favourite's duration";
    EXPECT_EQ(ProgrammeObject->Weeks()->Exercises()->Distance(), 8);
}

TEST_F(ProgrammeEditor, WeeksAreStoredWhenLeftAndTheCommentStays) {
    // Base has two weeks, and only week 0 is stored, holding Long Ride on Monday. Its period 1 and
    // target 4 come from Store.
    const int id = Store("Base", 2, {0}, {"0:1:Long Ride"});
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        EXPECT_EQ(p.edtDescription->text(), "Base");
        EXPECT_EQ(Rows(p).first(), "Monday|Long Ride");
        EXPECT_EQ(p.cbxPeriod->currentIndex(), 1);
        EXPECT_EQ(p.edtTarget->value(), 4);
        p.grdWeekDragDrop(RowOf(p, "Tuesday"), "Easy Run");
        // Raising the count to 4 stores the shown week and shows the last, empty.
        p.edtWeeks->setValue(4);
        EXPECT_EQ(p.tabWeeks->count(), 4);
        EXPECT_EQ(p.tabWeeks->currentIndex(), 3);
        // ShownWeek is zero-based, so the fourth tab is week 3.
        EXPECT_EQ(p.ShownWeek(), 3);
        EXPECT_EQ(Rows(p), kEmptyWeek);
        // Week 3 has no stored row yet, so no period is selected.
        EXPECT_EQ(p.cbxPeriod->currentIndex(), -1);
        p.grdWeekDragDrop(RowOf(p, "Sunday"), "Long Ride");
        p.edtTarget->setValue(2);
        // Leaving week 3 by its tab stores Sunday's Long Ride and target 2. Week 0 is then shown
        // again with both of its rows.
        p.tabWeeks->setCurrentIndex(0);
        EXPECT_EQ(Rows(p).mid(0, 2), QStringList({"Monday|Long Ride", "Tuesday|Easy Run"}));
        p.dxmClose->trigger();
    });
    // The form was closed without saving, so OpenProgramme reports false. Yet the rows stored on
    // leaving each week, the count 4 and the untouched comment are all in the database.
    EXPECT_FALSE(OpenProgramme("Base"));
    EXPECT_EQ(Stored(id), QStringList({"0:1:Long Ride", "0:2:Easy Run", "3:7:Long Ride"}));
    ASSERT_TRUE(ProgrammeObject->Locate("ID", id));
    EXPECT_EQ(ProgrammeObject->WeekCount(), 4);
    EXPECT_EQ(ProgrammeObject->Comment(), "Kept as it is");
    ASSERT_TRUE(ProgrammeObject->Weeks()->Locate("Week", 3));
    EXPECT_EQ(ProgrammeObject->Weeks()->Target(), 2);
    // The unselected period of week 3 is stored as -1.
    EXPECT_EQ(ProgrammeObject->Weeks()->Period(), -1);
}

TEST_F(ProgrammeEditor, ClearingDeletesStoredRowsAtOnceAndCancelKeepsThemDeleted) {
    // Monday holds two stored exercises and Wednesday one. Within a day the grid orders them by
    // name, so Easy Run comes first and Long Ride follows without day text.
    const int id = Store("Base", 1, {0}, {"0:1:Long Ride", "0:1:Easy Run", "0:3:Easy Run"});
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        EXPECT_EQ(Rows(p).mid(0, 2), QStringList({"Monday|Easy Run", "|Long Ride"}));
        // dxmClearDays.at(0) clears Monday, deleting both of its stored rows at once. Monday is
        // left as a placeholder, so the week still has seven rows.
        p.dxmClearDays.at(0)->trigger();
        EXPECT_EQ(Rows(p).first(), "Monday|");
        EXPECT_EQ(Rows(p).size(), 7);
        p.dxmClose->trigger();
    });
    // Closing without saving does not bring Monday back, and Wednesday's row stays.
    EXPECT_FALSE(OpenProgramme("Base"));
    EXPECT_EQ(Stored(id), QStringList({"0:3:Easy Run"}));
}

TEST_F(ProgrammeEditor, CopyingThePreviousWeekStoresNewRowsAndLeavesItsSourceAlone) {
    // Weeks 0 and 1 are stored. Week 1 holds only a Wednesday Long Ride, which the copy replaces.
    const int id = Store("Base", 2, {0, 1}, {"0:1:Long Ride", "0:4:Easy Run", "1:3:Long Ride"});
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        p.dxmCopyWeek->trigger();   // on Week 1: nothing
        // On the first week, popCopyAll leaves its Monday as it was.
        p.popCopyAll->trigger();
        EXPECT_EQ(Rows(p).mid(0, 1), QStringList({"Monday|Long Ride"}));
        p.tabWeeks->setCurrentIndex(1);
        // On the second tab, dxmCopyWeek copies week 0's two exercises into week 1 in place of its
        // Wednesday.
        p.dxmCopyWeek->trigger();
        EXPECT_EQ(Rows(p).filter("|L").size() + Rows(p).filter("|E").size(), 2);
        p.dxmSaveAndClose->trigger();
    });
    EXPECT_TRUE(OpenProgramme("Base"));
    // After saving, week 0 is unchanged and week 1 holds the copies on the same days, Monday and
    // Thursday. Week 1's own Wednesday is gone.
    EXPECT_EQ(Stored(id), QStringList({"0:1:Long Ride", "0:4:Easy Run", "1:1:Long Ride", "1:4:Easy Run"}));
}

TEST_F(ProgrammeEditor, ClearingRowsCopiedFromAnotherWeekDeletesNoStoredRow) {
    // Week 2 is not stored; week 3 holds a Wednesday of its own.
    const int id = Store("Base", 3, {0, 2}, {"0:1:Long Ride", "0:2:Easy Run", "2:3:Easy Run"});
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        // The second tab, week 1, has no stored row and opens empty.
        p.tabWeeks->setCurrentIndex(1);
        EXPECT_EQ(Rows(p), kEmptyWeek);
        // Copying week 0 into it fills Monday and Tuesday. Clearing Monday and then the whole week
        // must delete only the copies, not the stored week 0 rows they came from.
        p.dxmCopyWeek->trigger();
        EXPECT_EQ(Rows(p).mid(0, 2), QStringList({"Monday|Long Ride", "Tuesday|Easy Run"}));
        p.dxmClearDays.at(0)->trigger();
        p.dxmClearWeek->trigger();
        EXPECT_EQ(Rows(p), kEmptyWeek);
        // Week 3: a day copied from week 2 (empty), then cleared, leaves Wednesday stored.
        p.tabWeeks->setCurrentIndex(2);
        // On week 2, the first day is copied from week 1, which is now empty. Monday then gets a
        // dropped Long Ride, which is cleared again. None of this reaches the stored rows, and
        // Wednesday's Easy Run remains.
        p.dxmCopyDays.at(0)->trigger();
        p.grdWeekDragDrop(RowOf(p, "Monday"), "Long Ride");
        p.dxmClearDays.at(0)->trigger();
        p.dxmClose->trigger();
    });
    EXPECT_FALSE(OpenProgramme("Base"));
    EXPECT_EQ(Stored(id), QStringList({"0:1:Long Ride", "0:2:Easy Run", "2:3:Easy Run"}));
}

TEST_F(ProgrammeEditor, SelectedExercisesAreIncreasedAndDecreasedByThePercent) {
    // Monday holds Long Ride in row 0 and Tuesday holds Easy Run in row 1. Row 2 is Wednesday's
    // placeholder.
    const int id = Store("Base", 1, {0}, {"0:1:Long Ride", "0:2:Easy Run"});
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        EXPECT_FALSE(p.SelectedHeaderTicked());
        // Clicking the Selected header ticks every exercise row.
        p.SelectedHeaderClick();
        EXPECT_TRUE(p.SelectedHeaderTicked());
        EXPECT_EQ(p.grdWeek->item(0, TProgrammeGrid::colSelected)->checkState(), Qt::Checked);
        EXPECT_EQ(p.grdWeek->item(2, TProgrammeGrid::colSelected)->flags() & Qt::ItemIsUserCheckable, 0)
            << "a placeholder has no tick";
        // Only Tuesday stays selected.
        p.grdWeek->item(0, TProgrammeGrid::colSelected)->setCheckState(Qt::Unchecked);
        // The default percent is 10, and both duration and distance are adjusted. Tuesday's
        // 1:00:00 and 10.0 become 1:06:00 and 11.0, while the unticked Monday keeps 1:00:00.
        p.dxmIncrease->trigger();
        EXPECT_EQ(p.grdWeek->item(1, TProgrammeGrid::colDuration)->text(), "1:06:00");
        EXPECT_EQ(p.grdWeek->item(1, TProgrammeGrid::colDistance)->text(), "11.0");
        EXPECT_EQ(p.grdWeek->item(0, TProgrammeGrid::colDuration)->text(), "1:00:00");
        // With duration adjustment off and the percent at 50, only the distance is lowered. 11.0
        // less half is 5.5, and the duration stays 1:06:00.
        p.dxmAdjustDuration->setChecked(false);
        p.edtPercent->setValue(50);
        p.dxmDecrease->trigger();
        EXPECT_EQ(p.grdWeek->item(1, TProgrammeGrid::colDuration)->text(), "1:06:00");
        EXPECT_EQ(p.grdWeek->item(1, TProgrammeGrid::colDistance)->text(), "5.5");
        EXPECT_EQ(p.grdWeek->item(2, TProgrammeGrid::colDistance)->text(), "") << "placeholders show nothing";
        // A typed distance reaches the row.
        p.grdWeek->item(0, TProgrammeGrid::colDistance)->setData(TProgrammeGrid::ValueRole, 12.5);
        EXPECT_EQ(p.grdWeek->item(0, TProgrammeGrid::colDistance)->text(), "12.5");
        p.dxmSaveAndClose->trigger();
    });
    // The saved programme holds the adjusted Easy Run and the 12.5 set on Long Ride's distance
    // through ValueRole.
    EXPECT_TRUE(OpenProgramme("Base"));
    ASSERT_TRUE(ProgrammeObject->Locate("ID", id));
    ASSERT_TRUE(ProgrammeObject->Weeks()->Locate("Week", 0));
    TExerciseObject *e = ProgrammeObject->Weeks()->Exercises();
    ASSERT_TRUE(e->Locate("Exercise", "Easy Run"));
    EXPECT_NEAR(e->Duration(), EncodeTime(1, 6, 0, 0), 1e-9);
    EXPECT_NEAR(e->Distance(), 5.5, 1e-9);
    ASSERT_TRUE(e->Locate("Exercise", "Long Ride"));
    EXPECT_EQ(e->Distance(), 12.5);
}

TEST_F(ProgrammeEditor, EntryProceduresOpenAndDeleteOnlyStoredProgrammes) {
    // Two programmes are stored, so deleting one can be shown to leave the other's rows and week.
    const int id = Store("Base", 2, {0, 1}, {"0:1:Long Ride", "1:2:Easy Run"});
    const int other = Store("Other", 1, {0}, {"0:5:Easy Run"});
    // A blank name, and a name with no programme, open no editor and return false. Id 999 deletes
    // nothing.
    EXPECT_FALSE(OpenProgramme("  "));
    EXPECT_FALSE(OpenProgramme("Nothing like it")) << "no editor whose first save would overwrite another";
    EXPECT_FALSE(DeleteProgramme(999));
    // Deleting Base removes the programme, its exercises and both of its weeks. Other's single
    // week is the only week row left.
    EXPECT_TRUE(DeleteProgramme(id));
    EXPECT_FALSE(ProgrammeObject->Locate("ID", id));
    EXPECT_TRUE(Stored(id).isEmpty());
    EXPECT_EQ(Stored(other), QStringList({"0:5:Easy Run"}));
    EXPECT_EQ(dm()->cdsProgrammeWeeks->RecordCount(), 1);

    // The period list takes the names the planner keeps.
    RegWriteString("\\Software\\Halvoran\\RV3\\Planner\\Periods\\0", "Description", "Preseason");
    Next<TfrmProgramme>([](TfrmProgramme &p) {
        EXPECT_EQ(p.cbxPeriod->itemText(0), "Preseason");
        EXPECT_EQ(p.cbxPeriod->currentIndex(), 1);
        p.dxmClose->trigger();
    });
    EXPECT_FALSE(OpenProgramme("Other"));
}

namespace programme_durations {

// The duration cell's editor while it is open (closed ones wait hidden to be freed).
hv::DateTimeEdit *DurationEditor(const TfrmProgramme &AForm) {
    // Returns the first visible DateTimeEdit among the grid viewport's children, or null when no
    // duration editor is open.
    for (hv::DateTimeEdit *e : AForm.grdWeek->viewport()->findChildren<hv::DateTimeEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

} // namespace programme_durations

// A duration typed into a week's Duration cell is read whole with each way the cell's editing
// ends; a text that is no time is shown refused on the cell, which keeps its duration, and the
// key or click that ended it (the week's tab, the save) does nothing more.
TEST_F(ProgrammeEditor, DurationsTypedIntoAWeekAreReadWholeOrShownRefused) {
    using namespace programme_durations;
    using hvtest::CellOut;
    // Each typing comes with the duration it should store, or with no value when the text is to be
    // refused. Both "99:99" and a bare "45" are to be refused.
    const struct {
        const char *keys;
        std::optional<QTime> expected;
    } typings[] = {{"0:45:30", QTime(0, 45, 30)}, {"1:05", QTime(1, 5)}, {"99:99", std::nullopt}, {"45", std::nullopt}};
    QStringList wrong;
    // Every typing is tried with every way of ending the edit in hvtest::kCellOuts.
    for (const auto &typing : typings)
        for (const CellOut out : hvtest::kCellOuts) {
            // Base is stored again for each try and deleted at the end of it, so
            // OpenProgramme("Base") always finds this try's programme.
            const int id = Store("Base", 2, {0, 1}, {"0:1:Long Ride"});
            const QString how = QStringLiteral("\"%1\", out by %2").arg(typing.keys, hvtest::Describe(out));
            // A refused typing must leave the stored hour, the 1:00 that Store gives.
            const QTime expected = typing.expected.value_or(QTime(1, 0));
            Next<TfrmProgramme>([&](TfrmProgramme &p) {
                p.resize(900, 600);
                QApplication::setActiveWindow(&p);
                QApplication::processEvents();
                const int row = RowOf(p, "Monday");
                // Monday's Duration cell is made current and F2 opens its editor. The typed keys
                // must then show in the editor's time field; otherwise the try is recorded and the
                // form closed.
                p.grdWeek->setCurrentCell(row, TProgrammeGrid::colDuration);
                p.grdWeek->setFocus();
                QTest::keyClick(p.grdWeek, Qt::Key_F2);
                hvtest::TypeWhereTheKeyboardIs(QString::fromLatin1(typing.keys));
                hv::DateTimeEdit *editor = DurationEditor(p);
                if (!editor || hvtest::LineOf(editor)->text() != QString::fromLatin1(typing.keys)) {
                    wrong << how + ": the keys did not go into the cell's time field";
                    p.dxmClose->trigger();
                    return;
                }
                switch (out) {
                case CellOut::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
                case CellOut::Tab: QTest::keyClick(editor, Qt::Key_Tab); break;
                case CellOut::ClickInGrid:
                    hvtest::ClickCell(p.grdWeek, p.grdWeek->model()->index(row, TProgrammeGrid::colDistance));
                    break;
                case CellOut::ClickOutside:
                    // Clicking outside means clicking the second week's tab. A refused text must
                    // keep week 0 shown.
                    hvtest::ClickAsAHand(p.tabWeeks, p.tabWeeks->tabRect(1).center());
                    break;
                case CellOut::Save: hvtest::ClickAsAHand(hvtest::CommandButton(&p, p.dxmSaveAndClose)); break;
                }
                QApplication::processEvents();
                // A closed form here means the save went through, which counts as a failure only
                // for a refused text.
                if (p.ModalResult() != mrNone) {
                    if (!typing.expected)
                        wrong << how + ": the editor closed on a refused duration";
                    return;
                }
                if (!typing.expected) {
                    // RefusalShown returns whatever part of the refusal is missing on the editor;
                    // empty means the refusal is shown. The editor must still hold the stored
                    // hour, and week 0 must still be shown.
                    if (const QString missing = hvtest::RefusalShown(DurationEditor(p), typing.keys); !missing.isEmpty())
                        wrong << how + ": refused with " + missing;
                    else if (DurationEditor(p)->time() != expected || p.ShownWeek() != 0)
                        wrong << how + ": the refusal changed the duration shown or the week";
                }
                // While week 0 is shown, the cell must read the expected time, such as "0:45:30"
                // or "1:05:00". A refused text leaves "1:00:00".
                if (p.ShownWeek() == 0 && p.grdWeek->item(row, TProgrammeGrid::colDuration)->text() != expected.toString("H:mm:ss"))
                    wrong << how + ": the cell shows " + p.grdWeek->item(row, TProgrammeGrid::colDuration)->text();
                hvtest::ClickAsAHand(hvtest::CommandButton(&p, p.dxmSaveAndClose));
            });
            OpenProgramme("Base");
            ASSERT_TRUE(ProgrammeObject->Locate("ID", id));
            ASSERT_TRUE(ProgrammeObject->Weeks()->Locate("Week", 0));
            TExerciseObject *e = ProgrammeObject->Weeks()->Exercises();
            // Duration is stored as a fraction of a day. For example, 0:45:30 is 2730 s, and
            // 2730/86400 ≈ 0.031597. A value more than 1e-9 away is a failure, reported in
            // seconds.
            if (!e->Locate("Exercise", "Long Ride") || std::abs(e->Duration() - QTime(0, 0).secsTo(expected) / 86400.0) > 1e-9)
                wrong << how + ": stored " + QString::number(e->Duration() * 86400) + " s";
            ASSERT_TRUE(DeleteProgramme(id));
        }
    // Failures are gathered rather than asserted, so every combination runs and all of them are
    // reported in one comparison.
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}

// A week's Duration or Distance cell clicked on the row already selected and typed into at
// once: the keys open the cell's editor and go into it, a duration as the time fields read it
// and a distance as the number fields do, and Enter writes them; a distance its one decimal
// would make 0 is refused on the cell, which keeps its distance.
TEST_F(ProgrammeEditor, KeysTypedRightAfterAClickOnACellGoIntoItsEditor) {
    // A typed duration "1:30" shows as "1:30:00". The distance "0.04" rounds to 0.0 at one decimal
    // and is refused, so the cell keeps Store's 10.0.
    const struct {
        int column;
        const char *keys;
        const char *shown;   // what the cell shows after Enter
    } cases[] = {
        {TProgrammeGrid::colDuration, "1:30", "1:30:00"},
        {TProgrammeGrid::colDuration, "0:45:30", "0:45:30"},
        {TProgrammeGrid::colDistance, "12.5", "12.5"},
        {TProgrammeGrid::colDistance, "0.04", "10.0"},
    };
    QStringList wrong;
    for (const auto &c : cases) {
        // A new Base is stored for each case and deleted afterwards, so each case starts from one
        // hour and a distance of 10.
        const int id = Store("Base", 1, {0}, {"0:1:Long Ride"});
        const QString how = QStringLiteral("column %1 \"%2\"").arg(c.column).arg(QString::fromLatin1(c.keys));
        Next<TfrmProgramme>([&](TfrmProgramme &p) {
            p.resize(900, 600);
            QApplication::setActiveWindow(&p);
            QApplication::processEvents();
            const int row = RowOf(p, "Monday");
            // Monday's exercise cell is made current first, so the click on the target cell lands
            // on the row already selected.
            p.grdWeek->setCurrentCell(row, TProgrammeGrid::colExercise);
            p.grdWeek->setFocus();
            QApplication::processEvents();
            const QModelIndex cell = p.grdWeek->model()->index(row, c.column);
            hvtest::ClickCell(p.grdWeek, cell);
            hvtest::TypeWhereTheKeyboardIs(QString::fromLatin1(c.keys));
            // The open editor is the index widget of the clicked cell, and its line edit must hold
            // exactly the typed keys.
            QWidget *editor = p.grdWeek->indexWidget(cell);
            QLineEdit *line = editor ? hvtest::LineOf(editor) : nullptr;
            if (!line || line->text() != QString::fromLatin1(c.keys)) {
                wrong << how + ": the editor shows \"" + (line ? line->text() : QString()) + "\"";
                p.dxmClose->trigger();
                return;
            }
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            if (const QString shown = p.grdWeek->item(row, c.column)->text(); shown != QString::fromLatin1(c.shown))
                wrong << how + ": the cell shows " + shown;
            // For "0.04" the same editor must still be open, with a tooltip ending in the typed
            // text.
            if (QString::fromLatin1(c.keys) == "0.04" &&
                !(p.grdWeek->indexWidget(cell) == editor && QToolTip::isVisible() && QToolTip::text().endsWith(QString::fromLatin1(c.keys))))
                wrong << how + ": not shown refused on the cell";
            p.dxmClose->trigger();
        });
        OpenProgramme("Base");
        ASSERT_TRUE(DeleteProgramme(id));
    }
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}

// The count of weeks changes when its typing ends, not with each key: "13" over 10 weeks never
// passes through 1 week, and a count refused leaves the shown week where it was.
TEST_F(ProgrammeEditor, AWeeksCountChangesWhenItsTypingEnds) {
    // Ten weeks are stored, with week 3 holding Tuesday's Easy Run, which shows on the fourth tab.
    const int id = Store("Base", 10, {0, 3}, {"3:2:Easy Run"});
    QStringList wrong;
    Next<TfrmProgramme>([&](TfrmProgramme &p) {
        QApplication::setActiveWindow(&p);
        p.tabWeeks->setCurrentIndex(3);
        // After a click into the count field and a typed "1", nothing changes: not the tabs, not
        // the shown week, not the stored count of 10. The messages show ShownWeek()+1 as the tab's
        // number.
        hvtest::GetInto(p.edtWeeks, hvtest::In::ClickPart, 0);
        QTest::keyClick(p.edtWeeks, Qt::Key_1);
        QApplication::processEvents();
        ProgrammeObject->Locate("ID", id);
        if (p.tabWeeks->count() != 10 || p.ShownWeek() != 3 || ProgrammeObject->WeekCount() != 10)
            wrong << QStringLiteral("\"1\" typed: %1 tabs, week %2 shown, %3 stored")
                         .arg(p.tabWeeks->count()).arg(p.ShownWeek() + 1).arg(ProgrammeObject->WeekCount());
        // Typing "3" makes "13", which Tab ends. The count is refused and goes back to 10, and
        // week 3 stays shown with its Tuesday.
        QTest::keyClick(p.edtWeeks, Qt::Key_3);
        QTest::keyClick(p.edtWeeks, Qt::Key_Tab);
        QApplication::processEvents();
        if (p.edtWeeks->value() != 10 || p.tabWeeks->count() != 10 || p.ShownWeek() != 3 || Rows(p).at(1) != "Tuesday|Easy Run")
            wrong << QStringLiteral("\"13\" refused: %1 weeks, %2 tabs, week %3 shown")
                         .arg(p.edtWeeks->value()).arg(p.tabWeeks->count()).arg(p.ShownWeek() + 1);
        // "12" is taken: twelve tabs appear, and the last one, week 11, is shown.
        hvtest::GetInto(p.edtWeeks, hvtest::In::ClickPart, 0);
        QTest::keyClicks(p.edtWeeks, "12");
        QTest::keyClick(p.edtWeeks, Qt::Key_Tab);
        QApplication::processEvents();
        if (p.tabWeeks->count() != 12 || p.ShownWeek() != 11)
            wrong << QStringLiteral("\"12\": %1 tabs, week %2 shown").arg(p.tabWeeks->count()).arg(p.ShownWeek() + 1);
        p.dxmClose->trigger();
    });
    // Closing without saving still leaves the count 12 stored. The only stored exercise is week
    // 3's Tuesday.
    EXPECT_FALSE(OpenProgramme("Base"));
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
    ASSERT_TRUE(ProgrammeObject->Locate("ID", id));
    EXPECT_EQ(ProgrammeObject->WeekCount(), 12);
    EXPECT_EQ(Stored(id), QStringList({"3:2:Easy Run"}));
}

// The count of weeks takes a number typed after a click as that number, not added to the one
// shown; one it cannot take is refused with the field's mark, and the weeks stay.
TEST_F(ProgrammeEditor, AWeeksCountTypedAfterAClickIsThatCount) {
    // Each case gives the keys typed into the count of a new programme, the count expected after
    // Tab, and the refusal tip, or none when the count is taken. The tips give the range as 1 to
    // 12.
    const struct {
        const char *keys;
        int weeks;
        const char *tip;
    } cases[] = {{"10", 10, nullptr}, {"13", 1, "Not between 1 and 12: 13"}, {"-2", 1, "Cannot be negative: -2"}};
    QStringList wrong;
    for (const auto &c : cases) {
        Next<TfrmProgramme>([&](TfrmProgramme &p) {
            const QString how = QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.keys));
            QApplication::setActiveWindow(&p);
            // A new programme starts at one week. A click followed by "10" must give 10, not a
            // number built on the 1 shown.
            if (p.edtWeeks->value() != 1)
                wrong << how + QStringLiteral(": starts at %1 weeks").arg(p.edtWeeks->value());
            hvtest::GetInto(p.edtWeeks, hvtest::In::ClickPart, 0);
            QTest::keyClicks(p.edtWeeks, QString::fromLatin1(c.keys));
            QTest::keyClick(p.edtWeeks, Qt::Key_Tab);
            QApplication::processEvents();
            if (p.edtWeeks->value() != c.weeks || p.tabWeeks->count() != c.weeks)
                wrong << how + QStringLiteral(": %1 weeks, %2 tabs").arg(p.edtWeeks->value()).arg(p.tabWeeks->count());
            const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
            // The count field is expected to be an hv::TypedField. Its ShowsRefusal must be on
            // only for a refused count, and the tip text must match exactly.
            const auto *typed = dynamic_cast<const hv::TypedField *>(p.edtWeeks);
            if (!typed || (c.tip ? tip != QString::fromLatin1(c.tip) || !typed->ShowsRefusal() : typed->ShowsRefusal()))
                wrong << how + QStringLiteral(": tip \"%1\"").arg(tip);
            p.dxmClose->trigger();
        });
        // NewProgramme returns false because each form is closed without saving.
        EXPECT_FALSE(NewProgramme());
    }
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}

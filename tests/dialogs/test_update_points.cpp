// "Update Exercises...": the checks, the points written, and the all-or-nothing rule with
// everything the update touches put back.
#include "DialogsFixture.h"

#include "dialogs/Form_Sport.h"
#include "mainwindow/ExerciseTables.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

using hvtest::DialogsTest;

namespace {

// Seeds seven exercises, keys 1 to 7 at 7 points each, and leaves the planner filtered on its
// second row. Each test can then spot untouched rows by their 7 and check that the update puts the
// planner back as it found it.
class UpdatePoints : public DialogsTest {
protected:
    // The planner table: one test throws from its BeforePost, and ExpectRestored checks its
    // filter, position and state.
    THVDataSet *planner = nullptr;
    void SetUp() override {
        DialogsTest::SetUp();
        TExerciseTables *t = Main().Tables();
        planner = t->cdsPlanner;
        qlonglong key = 1;
        // Five rows are "Men's Run", one of them at zero distance. "Men's Runs" and "Cycling"
        // differ in name and must keep their 7, and the five set the progress bar's expected
        // maximum.
        const QList<QPair<QString, double>> rows{{"Men's Run", 10}, {"Men's Run", 5},   {"Men's Run", 0},
                                                 {"Men's Runs", 10}, {"Men's Run", 21.1}, {"Men's Run", 42.2},
                                                 {"Cycling", 40}};
        for (const auto &[sport, distance] : rows) {
            t->cdsMaster->Append();
            t->cdsMasterKey->SetAsLargeInt(key++);
            t->dsPomvexSport->SetAsString(sport);
            t->dsPomvexDistance->SetAsFloat(distance);
            t->cdsMasterPoints->SetAsInteger(7);
            t->cdsMaster->Post();
        }
        // The planner shows one athlete's exercises and sits on the second row.
        planner->SetFilter("Key < 100");
        planner->SetFiltered(true);
        planner->First();
        // The filter keeps all seven keys, and Next leaves the planner on record 2.
        planner->Next();
    }
    // Points by key, in key order.
    QList<int> Points() const {
        QList<int> points;
        THVDataSet *master = main->Tables()->cdsMaster;
        for (int row = 0; row < master->RecordCount(); ++row)
            points << master->ValueAt(row, master->FieldByName("Points")->Index()).toInt();
        return points;
    }
    // Checked after a completed update and after a failed one alike: the planner as set up, both
    // tables' controls enabled, the progress bar at 0 and no override cursor.
    void ExpectRestored() {
        EXPECT_EQ(planner->Filter(), "Key < 100");
        EXPECT_TRUE(planner->Filtered());
        EXPECT_EQ(planner->RecNo(), 2);
        EXPECT_FALSE(planner->ControlsDisabled());
        EXPECT_FALSE(main->Tables()->cdsMaster->ControlsDisabled());
        EXPECT_EQ(main->dxmStatusProgress->value(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(planner->State(), hv::DataSetState::Browse);
    }
};

} // namespace

// Each case breaks one check: a blank sport, no unit, or points of 100 or -1, outside 0 to 99.
// Each shows one warning, returns false and leaves all rows at 7.
TEST_F(UpdatePoints, ChecksStopTheUpdateBeforeItAsks) {
    struct Case { QString sport, unit; int points; QString warning; };
    const Case cases[] = {
        {" ", "km", 4, "You must select a sport before proceeding."},
        {"Men's Run", "", 4, "You must select a unit of measurement for distance."},
        {"Men's Run", "km", 100, "You must enter a value between 0 and 99 for Multi-sport points per mile."},
        {"Men's Run", "km", -1, "You must enter a value between 0 and 99 for Multi-sport points per mile."},
    };
    for (const Case &c : cases) {
        // Cleared for each case so the size check counts only this case's dialogs.
        hvtest::dialogs().shown.clear();
        EXPECT_FALSE(UpdateSportExercises(c.sport, c.unit, c.points));
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1) << c.warning.toStdString();
        EXPECT_EQ(hvtest::dialogs().lastText(), c.warning);
        EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtWarning);
    }
    EXPECT_EQ(Points(), QList<int>(7, 7));
}

TEST_F(UpdatePoints, NoToTheQuestionChangesNothing) {
    hvtest::dialogs().answer(mrNo);
    EXPECT_FALSE(UpdateSportExercises("Men's Run", "km", 4));
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "This will recalculate the Points of each exercise for this Sport.  Do you wish to proceed?");
    EXPECT_EQ(Points(), QList<int>(7, 7));
}

TEST_F(UpdatePoints, EveryExerciseOfTheSportAndNoOtherGetsItsPoints) {
    hvtest::dialogs().answer(mrYes);
    int maximum = -1;
    // The maximum is caught while the bar moves, since the bar is back at 0 once the call returns.
    QObject::connect(main->dxmStatusProgress, &QProgressBar::valueChanged, [&](int) {
        maximum = main->dxmStatusProgress->maximum();
    });
    ASSERT_TRUE(UpdateSportExercises("Men's Run", "km", 4));
    // 10 km x 0.621371192 x 4 = 24.85 -> 25; 5 km 12.4 -> 12; 21.1 km 52.4 -> 52; 42.2 km 104.9 -> 105.
    EXPECT_EQ(Points(), (QList<int>{25, 12, 0, 7, 52, 105, 7}));
    // Five: one step for each "Men's Run" row, the zero-distance row included.
    EXPECT_EQ(maximum, 5);
    ExpectRestored();
}

TEST_F(UpdatePoints, AFailureTakesEveryExerciseBackAndSaysSo) {
    int posts = 0;
    // The third post fails after two rows are already written, so the test shows that those two
    // are put back too.
    planner->BeforePost = [&posts](hv::DataSet &) {
        if (++posts == 3)
            throw hv::EDatabaseError("The disk is full");
    };
    hvtest::dialogs().answer(mrYes);
    EXPECT_FALSE(UpdateSportExercises("Men's Run", "km", 4));
    planner->BeforePost = nullptr;
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(Points(), QList<int>(7, 7));
    // The message is the fixed sentence followed by the exception's own text.
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("The Points could not be recalculated, so no exercise was changed."));
    EXPECT_TRUE(hvtest::dialogs().lastText().endsWith("The disk is full"));
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
    ExpectRestored();
}

// The editor's update takes the points in its spin box, not the sport's stored value. The seeded
// Cycling row of 40, in a sport measured in miles, gets 40 x 2 = 80. Cancelling afterwards leaves
// the sport's stored 1.
TEST_F(UpdatePoints, TheEditorUsesTheValuesShownNotTheStoredOnes) {
    dm->cdsSport->AppendRecord({"Cycling", "miles", "mph", "", 1, QVariant(), ""});
    dm->cdsSport->First();
    Next<TfrmSport>([](TfrmSport &f) {
        f.spnPoints->setValue(2);
        // Queued inside the step, so the question the Update button asks is answered Yes.
        hvtest::dialogs().answer(mrYes);
        f.btnUpdateExercises->click();
        f.btnCancel->click();
    });
    EditSport();
    EXPECT_EQ(Points().last(), 80) << "40 miles at 2 points, though the sport keeps 1";
    dm->cdsSport->First();
    EXPECT_EQ(dm->cdsSport->FieldByName("Points")->AsInteger(), 1);
}

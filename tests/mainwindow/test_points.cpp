// Recalculating the points of every exercise: both formulas over a table of cases, a
// filtered log, and a failure that takes every exercise back with the window as before.
#include "dialogs/test_options_fixture.h"

#include "foundation/HVUtilities_Units.h"

#include <QApplication>
#include <QProgressBar>

using hvtest::OptionsTest;

namespace {

// Three sports are added before Main() builds the window. The fifth value is the points per mile
// that the case table relies on: 1 for Running, 4 for Swimming and 2 for Cycling. TearDown unsets
// the sports table before the base fixture tears down.
class PointsRecalculation : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        dm->cdsSport->AppendRecord({"Running", "km", "kph", "", 1, QVariant(), ""});
        dm->cdsSport->AppendRecord({"Swimming", "yards", "y/s", "100", 4, QVariant(), ""});
        dm->cdsSport->AppendRecord({"Cycling", "miles", "mph", "", 2, QVariant(), ""});
        SetSportsTable(dm->cdsSport);
        Main();
    }
    void TearDown() override {
        SetSportsTable(nullptr);
        OptionsTest::TearDown();
    }
    // This is the window's exercise log, which the tests filter and move through directly.
    THVDataSet *Master() { return main->Tables()->cdsMaster; }
};

} // namespace

TEST_F(PointsRecalculation, BothFormulasOverEveryExercise) {
    // Each case becomes one exercise with keys 1 to 5 in table order, and Points() is compared in
    // that order. Cycling, for example, gives 40.5 miles × 2 = 81. Every exercise starts at -1, so
    // each value checked was written by the recalculation.
    struct Case { QString sport; double distance; int intensity; TDateTime duration; int distancePoints, intensityPoints; };
    const Case cases[] = {
        {"Running", 10, 6, 1.5 / 24, 6, 15},         // 10 km x 0.621 x 1 = 6.2; 1.5 h at level 10
        {"Swimming", 1760, 0, 1.0 / 24, 4, 0},       // a mile at 4 points; code 0 has no level
        {"Cycling", 40.5, 1, 2.0 / 24, 81, 14},      // miles as they are; code 1 is level 7
        {"Rowing", 12, 10, 3.0 / 24, 0, 3},          // an unknown sport has no distance points
        {"", 5, 11, 1.0 / 24, 0, 0},                 // nor has a blank one; code 11 has no level
    };
    qlonglong key = 1;
    for (const Case &c : cases)
        AddExercise(key++, c.sport, c.distance, c.intensity, c.duration, -1);
    main->CalculateDistancePoints();
    QList<int> distance, intensity;
    for (const Case &c : cases) {
        distance << c.distancePoints;
        intensity << c.intensityPoints;
    }
    EXPECT_EQ(Points(), distance);
    // The intensity formula runs over the same rows and overwrites the distance points, so
    // Points() then holds only the intensity results.
    main->CalculateIntensityPoints();
    EXPECT_EQ(Points(), intensity);
}

TEST_F(PointsRecalculation, AFilteredLogRecalculatesEveryExerciseAndStaysFiltered) {
    // Odd keys are Running and give 10 km × 0.621 × 1 = 6, and even keys are Cycling and give 10
    // miles × 2 = 20. The filter on Running leaves keys 1, 3 and 5 visible.
    for (qlonglong key = 1; key <= 5; ++key)
        AddExercise(key, key % 2 ? "Running" : "Cycling", 10, 6, 1.5 / 24, 0);
    THVDataSet *master = Master();
    master->SetFilter("Sport = 'Running'");
    master->SetFiltered(true);
    // First then Next moves to the second visible row, key 3, which must still be current
    // afterwards.
    master->First();
    master->Next();
    const qlonglong current = main->Tables()->cdsMasterKey->AsLargeInt();
    QString status;
    bool progressShown = false;
    int maximum = 0;
    // The BeforePost hook fires during each post, so it records the status text and the progress
    // bar while the recalculation is running. It is cleared afterwards so that later posts record
    // nothing.
    master->BeforePost = [&](hv::DataSet &) {
        status = main->StatusPanelText();
        progressShown = main->dxmStatusProgress->isVisibleTo(main.get());
        maximum = main->dxmStatusProgress->maximum();
    };
    main->CalculateDistancePoints();
    master->BeforePost = nullptr;
    EXPECT_EQ(Points(), (QList<int>{6, 20, 6, 20, 6}));
    EXPECT_EQ(status, "Calculating points.  Please wait...");
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(maximum, 5) << "every exercise, not only the three shown";
    EXPECT_EQ(master->Filter(), "Sport = 'Running'");
    EXPECT_TRUE(master->Filtered());
    EXPECT_EQ(master->RecordCount(), 3);
    EXPECT_EQ(main->Tables()->cdsMasterKey->AsLargeInt(), current) << "on the same row";
    EXPECT_EQ(main->StatusPanelText(), "");
    EXPECT_FALSE(main->dxmStatusProgress->isVisibleTo(main.get()));
}

TEST_F(PointsRecalculation, AFailureAtTheThirdRowLeavesEveryExerciseAsItWas) {
    // The points start at 101 to 105, while Running at intensity 6 for 1.5 h would give 15, so any
    // row left changed would show in Points().
    for (qlonglong key = 1; key <= 5; ++key)
        AddExercise(key, "Running", 10 * key, 6, 1.5 / 24, 100 + int(key));
    THVDataSet *master = Master();
    master->SetFilter("Key > 1");
    master->SetFiltered(true);
    master->Last();
    main->StatusText("Ready");
    const int changes = master->ChangeCount();
    int posts = 0;
    // The third post throws after two rows have already been posted, and the checks below require
    // those two to be taken back.
    master->BeforePost = [&posts](hv::DataSet &) {
        if (++posts == 3)
            throw hv::EDatabaseError("The disk is full");
    };
    EXPECT_THROW(main->CalculateIntensityPoints(), hv::EDatabaseError) << "the error reaches the handler";
    master->BeforePost = nullptr;
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(Points(), (QList<int>{101, 102, 103, 104, 105}));
    // An unchanged change count means the two posted rows were reverted rather than left pending.
    EXPECT_EQ(master->ChangeCount(), changes) << "nothing left to undo";
    EXPECT_EQ(master->Filter(), "Key > 1");
    EXPECT_TRUE(master->Filtered());
    EXPECT_EQ(main->Tables()->cdsMasterKey->AsLargeInt(), 5);
    // After the failure, the data set is browsing, the master and planner controls are enabled
    // again, the status is back to "Ready", and the progress bar, cursor and planner page are
    // restored.
    EXPECT_EQ(master->State(), hv::DataSetState::Browse);
    EXPECT_FALSE(master->ControlsDisabled());
    EXPECT_FALSE(main->Tables()->cdsPlanner->ControlsDisabled());
    EXPECT_EQ(main->StatusPanelText(), "Ready");
    EXPECT_EQ(main->dxmStatusProgress->value(), 0);
    EXPECT_FALSE(main->dxmStatusProgress->isVisibleTo(main.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(main->Page(apPlanner)->updatesEnabled());
}

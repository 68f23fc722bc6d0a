// The editor's calculations as the user meets them: calories, conversions, points, the
// speed a sport fills in, the linked fields and the right pedal balance.
#include "EditorFixture.h"
#include "platform/ui/Ribbon.h"

#include <QAction>

namespace {

// One named scenario: act drives a freshly cleared editor and check asserts on it; the name goes
// to SCOPED_TRACE so a failure reports which case it came from.
struct CalcCase {
    const char *name;
    std::function<void(TfrmMaintenance &)> act;
    std::function<void(TfrmMaintenance &)> check;
};

TDateTime Minutes(int AMinutes) { return AMinutes / MinsPerDay; }

} // namespace

TEST_F(EditorTest, CalculationsOfTheOptionsTabAndThePointsShown) {
    // Each case gets the form Editor() returns after ClearEntry, so no field carries over. The
    // swimming case expects 223 because value() returns the 222.75 calories as a whole number, and
    // 20 C gives 68 F as 20 × 9 / 5 + 32.
    const CalcCase cases[] = {
        {"running, vigorous, 60 minutes",
         [](TfrmMaintenance &f) { f.SetDuration(Minutes(60)); f.SVigorous1Click(3, 1); },
         [](TfrmMaintenance &f) { EXPECT_EQ(f.edtEnergy->value(), 1188); }},
        {"swimming, light, 30 minutes (222.75)",
         [](TfrmMaintenance &f) { f.SetDuration(Minutes(30)); f.SVigorous1Click(1, 3); },
         [](TfrmMaintenance &f) { EXPECT_EQ(f.edtEnergy->value(), 223); }},
        {"calories without a duration",
         [](TfrmMaintenance &f) { f.edtEnergy->setValue(5); f.SVigorous1Click(2, 2); },
         [](TfrmMaintenance &f) {
             // With no duration the click computes nothing: it shows this message and leaves the
             // typed 5 in place.
             EXPECT_EQ(hvtest::dialogs().lastText(), "You must enter a workout duration first.");
             EXPECT_EQ(f.edtEnergy->value(), 5);
         }},
        {"10 miles to km", [](TfrmMaintenance &f) { f.edtDistance->setValue(10); f.milestoKm1Click(); },
         [](TfrmMaintenance &f) { EXPECT_DOUBLE_EQ(f.edtDistance->value(), 16.09); }},
        {"16.09 km to miles", [](TfrmMaintenance &f) { f.edtDistance->setValue(16.09); f.KMtoMiles1Click(); },
         [](TfrmMaintenance &f) { EXPECT_DOUBLE_EQ(f.edtDistance->value(), 10); }},
        {"20 C to F", [](TfrmMaintenance &f) { f.edtTemperature->setValue(20); f.CelsiustoFarenheit1Click(); },
         [](TfrmMaintenance &f) { EXPECT_DOUBLE_EQ(f.edtTemperature->value(), 68); }},
        {"68 F to C", [](TfrmMaintenance &f) { f.edtTemperature->setValue(68); f.FarenheittoCelsius1Click(); },
         [](TfrmMaintenance &f) { EXPECT_DOUBLE_EQ(f.edtTemperature->value(), 20); }},
        {"points by intensity: level 5 for 2:00:00",
         [](TfrmMaintenance &f) {
             // Options is global, so intensity scoring is switched on here and off again in the
             // check. EXPECT_EQ does not abort, so the reset runs even when the points differ, and
             // the distance case after it scores by distance.
             Options.IntensityPoints = true;
             f.SetDuration(Minutes(120));
             f.cbxIntensity->setCurrentIndex(f.cbxIntensity->findText("5 - Medium"));
         },
         [](TfrmMaintenance &f) {
             EXPECT_EQ(f.barRibbon->documentName(), "10 points");
             Options.IntensityPoints = false;
         }},
        {"points by distance: 10 km of a sport worth 10 a unit",
         [](TfrmMaintenance &f) {
             f.edtDistance->setValue(10);
             f.cbxSport->setCurrentIndex(f.cbxSport->findText("Cycling"));
         },
         [](TfrmMaintenance &f) { EXPECT_EQ(f.barRibbon->documentName(), "62 points"); }},
    };
    for (const CalcCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Editor();
        form->ClearEntry();
        c.act(*form);
        c.check(*form);
    }
}

TEST_F(EditorTest, ASportFillsOnlyAnEmptyAverageAndADistanceChangeOverwritesIt) {
    auto form = Editor();
    form->ClearEntry();
    form->show(); // shown: the fields recalculate
    form->SetDuration(EncodeTime(1, 0, 0, 0));
    form->edtDistance->setValue(10);
    form->edtAverage->setValue(0);
    // The sport fills the average only because it is 0: 10 km over one hour gives 10 kph.
    form->cbxSport->setCurrentIndex(form->cbxSport->findText("Cycling"));
    EXPECT_DOUBLE_EQ(form->edtAverage->value(), 10.0);
    EXPECT_EQ(form->lblDistance->text(), "Distance (km)");
    EXPECT_EQ(form->lblSpeed->text(), "Speed (kph)");

    form->edtAverage->setValue(12.5);
    // The average is 12.5, not 0, so changing the sport leaves it.
    form->cbxSport->setCurrentIndex(form->cbxSport->findText("Running"));
    EXPECT_DOUBLE_EQ(form->edtAverage->value(), 12.5) << "a non-zero average stays";

    // A distance change recomputes the average whatever it held: 20 km in the hour is 20 kph, and
    // the pace is 60 / 20 = 3 minutes per km.
    form->edtDistance->setValue(20);
    EXPECT_DOUBLE_EQ(form->edtAverage->value(), 20.0) << "distance overwrites";
    EXPECT_EQ(form->dtPaceAvg->time(), QTime(0, 3, 0));
    form->hide();
}

TEST_F(EditorTest, LinkedFieldsFollowTheAverageAndTheRightBalanceMirrorsTheLeft) {
    auto form = Editor();
    form->ClearEntry();
    form->dxmSameMaximum->setChecked(true);
    form->dxmSameRollingAverage->setChecked(true);
    form->edtAverage->setValue(27.3);
    EXPECT_DOUBLE_EQ(form->edtMaximum->value(), 27.3);
    EXPECT_DOUBLE_EQ(form->edtRollingAverage->value(), 27.3);

    // The right balance is 100 minus the left (48.3 gives 51.7, 100 gives 0), except that a left
    // of 0 leaves the right at 0 rather than 100.
    for (auto [left, right] : {std::pair{48.3, 51.7}, {0.0, 0.0}, {100.0, 0.0}}) {
        form->edtPedalBalance->setValue(left);
        EXPECT_DOUBLE_EQ(form->edtBalanceRight->value(), right) << left;
    }
}

TEST_F(EditorTest, TheLinkSettingsAreReadAtCreationAndWrittenAtClose) {
    // The link is stored before the form exists, so the form must read it at creation.
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "LinkAvgToMax", true);
    {
        auto form = Editor();
        EXPECT_TRUE(form->dxmSameMaximum->isChecked());
        EXPECT_FALSE(form->dxmSameRollingAverage->isChecked());
        form->dxmSameRollingAverage->setChecked(true);
        form->dxmSameMaximum->setChecked(false);
        TCloseAction action = caFree;
        // FormClose writes the toggled states back; the block ends before the registry is read.
        form->FormClose(action);
    }
    // Each read passes the default opposite to the value expected, so the assertion holds only if
    // the close stored the key.
    EXPECT_FALSE(RegReadBool("\\Software\\Halvoran\\RV3\\Options\\", "LinkAvgToMax", true));
    EXPECT_TRUE(RegReadBool("\\Software\\Halvoran\\RV3\\Options\\", "LinkAvgToRoll", false));
}

TEST_F(EditorTest, TheCalculatorStartsTheDesktopsProgramOrIsNotOffered) {
    // CalculatorProgram is static and shared by every editor, so it is saved here and put back at
    // the end.
    const QString saved = TfrmMaintenance::CalculatorProgram();
    TfrmMaintenance::CalculatorProgram().clear();
    {
        auto form = Editor();
        EXPECT_FALSE(form->popCalculator->isVisible());
        EXPECT_TRUE(form->grpCalculator->isHidden());
    }
    // /usr/bin/true exits at once, so the click below starts a process that ends by itself.
    TfrmMaintenance::CalculatorProgram() = "/usr/bin/true";
    auto form = Editor();
    EXPECT_TRUE(form->popCalculator->isVisible());
    form->popCalculatorClick(); // started detached, not awaited
    TfrmMaintenance::CalculatorProgram() = saved;
}

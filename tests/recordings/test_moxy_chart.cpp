// The Moxy chart: the date and time of the first sample, unreadable and blank lines, the
// trailing trim, a ride past midnight, the axes and smoothing around missing values.
#include "TextExportFixture.h"
#include "foundation/HVUtilities_Skins.h"
#include "recordings/HVMoxyChart.h"

namespace {

const QStringList kHeader = {"Moxy", "Device,1", "Session,2", "Rate,0.5", "mm-dd,hh:mm:ss,SmO2 Live,SmO2 Avg,THb"};

class MoxyChart : public TextExportTest {
protected:
    void SetUp() override {
        TextExportTest::SetUp();
        hv::setClock([] { return EncodeDateTime(2026, 6, 1, 12, 0, 0, 0); });
    }
    TChartMoxy chart;
    void Load(const QStringList &ASamples) { chart.LoadFile("Ann", Write("m.mox", kHeader + ASamples), ""); }
};

} // namespace

TEST_F(MoxyChart, DatesTheFirstSampleAndRepeatsUnreadableValues) {
    Load({"3-15,10:05:00,60.5,0,12.9", "3-15,10:05:02,x,0,12.8", "3-15,10:05:04,62,0,13.1", "", "",
          "3-15,10:05:08,63,0,13.0", "", ""});
    ASSERT_FALSE(Unsupported());
    EXPECT_EQ(chart.SessionDateTime, EncodeDateTime(2026, 3, 15, 10, 5, 0, 0));
    const hv::Series &smo2 = chart.SeriesAt(0), &thb = chart.SeriesAt(1);
    // The unreadable line repeats 60.5 and 12.9 two seconds on; the inner blanks leave a gap;
    // the trailing ones are dropped.
    ASSERT_EQ(smo2.Count(), 4);
    EXPECT_EQ(smo2.Y(1), 60.5);
    EXPECT_EQ(thb.Y(1), 12.9);
    EXPECT_DOUBLE_EQ(smo2.X(1), EncodeTime(10, 5, 2, 0));
    EXPECT_DOUBLE_EQ(smo2.X(3), EncodeTime(10, 5, 8, 0));
    EXPECT_EQ(chart.Data().Time.size(), 6u);
    EXPECT_NEAR(chart.ExerciseDuration, Seconds(8), 1e-9);
    EXPECT_EQ(smo2.Color, ColorFromBGR(0x00409C6D));
    // Axes: THb always 12 to 13.8, SmO2 from 0 to its largest value.
    EXPECT_EQ(chart.RightAxis().Minimum, 12);
    EXPECT_EQ(chart.RightAxis().Maximum, 13.8);
    EXPECT_FALSE(chart.RightAxis().Automatic);
    EXPECT_EQ(chart.LeftAxis().Maximum, 63);
    // Set to scale automatically, the THb axis follows the values.
    chart.SetHeartAutoscaleRightAxis(true);
    chart.ApplyHeartSettings();
    Load({"3-15,10:05:00,60.5,0,9.5", "3-15,10:05:02,61,0,10"});
    EXPECT_TRUE(chart.RightAxis().Automatic);
}

TEST_F(MoxyChart, ARidePastMidnightGoesOnForward) {
    Load({"12-31,23:59:58,60,0,12.9", "12-31,00:00:00,61,0,12.9", "12-31,00:00:02,62,0,12.9"});
    EXPECT_NEAR(chart.ExerciseDuration, Seconds(4), 1e-9);
    EXPECT_GT(chart.SeriesAt(0).X(2), chart.SeriesAt(0).X(0));
    // 31 December read in June is last year's.
    EXPECT_EQ(chart.SessionDateTime, EncodeDateTime(2025, 12, 31, 23, 59, 58, 0));
}

TEST(MoxyDates, TheLatestYearNotAfterTodayWithThatDay) {
    hv::setClock([] { return EncodeDateTime(2027, 1, 10, 9, 0, 0, 0); });
    const struct {
        const char *text;
        TDateTime date;
    } cases[] = {{"12-20", EncodeDate(2026, 12, 20)}, {"1-10", EncodeDate(2027, 1, 10)},
                 {"2-29", EncodeDate(2024, 2, 29)},  {"3-15", EncodeDate(2026, 3, 15)}};
    for (const auto &c : cases) {
        TDateTime d = 0;
        ASSERT_TRUE(ParseMoxyDate(c.text, d)) << c.text;
        EXPECT_EQ(d, c.date) << c.text;
    }
    TDateTime d = 0;
    for (const char *bad : {"03-dec", "13-1", "2-30", "15", ""})
        EXPECT_FALSE(ParseMoxyDate(bad, d)) << bad;
    EXPECT_TRUE(ParseMoxyTime("10:05:00", d));
    EXPECT_DOUBLE_EQ(d, EncodeTime(10, 5, 0, 0));
    for (const char *bad : {"10:05", "24:00:00", "a:b:c"})
        EXPECT_FALSE(ParseMoxyTime(bad, d)) << bad;
}

TEST_F(MoxyChart, SmoothingLeavesSamplesBesideAMissingOneAlone) {
    chart.SetHeartSmoothing(5);
    chart.ApplyHeartSettings();
    QStringList samples;
    for (int i = 0; i < 20; ++i)
        samples << (i == 8 ? QString() : QString("3-15,10:%1:00,%2,0,13").arg(i, 2, 10, QChar('0')).arg(50 + i % 3));
    Load(samples);
    const hv::Series &smo2 = chart.SeriesAt(0);
    ASSERT_EQ(smo2.Count(), 19);
    for (int i = 0; i < smo2.Count(); ++i)
        EXPECT_GE(smo2.Y(i), 50) << i;
    EXPECT_EQ(smo2.Y(7), 50 + 7 % 3);   // beside the gap: as read
    EXPECT_EQ(smo2.Y(8), 50 + 9 % 3);

    std::vector<double> values = {1, 5, 9, MoxyNoValue, 4, 6, 2, 7, 3, 8, 5, 6};
    SmoothTriples(values, MoxyNoValue);
    EXPECT_EQ(values[2], 9);
    EXPECT_EQ(values[3], MoxyNoValue);
    EXPECT_EQ(values[4], 4);
    EXPECT_NE(values[5], 6);   // away from the gap the means apply
}

TEST_F(MoxyChart, UnreadableStartsGiveTheMessageAndBlankSamplesAnEmptyChart) {
    for (const QStringList &samples : {QStringList{}, QStringList{"03-dec,00:00:01,0,0,0"},
                                       QStringList{"3-15,10:05,60,0,12"}, QStringList{""}}) {
        hvtest::dialogs().shown.clear();
        Load(samples);
        EXPECT_TRUE(Unsupported()) << samples.join("|").toStdString();
    }
    hvtest::dialogs().shown.clear();
    Load({"3-15,10:05:00", "", ""});
    EXPECT_FALSE(Unsupported());
    EXPECT_EQ(chart.SeriesAt(0).Count(), 0);
    EXPECT_EQ(chart.ExerciseDuration, 0);
}

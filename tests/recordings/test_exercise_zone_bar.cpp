// The zone panels beside the heart view: the exercise-zone bar with the shares of a recorded
// target zone (empty without one) and its caption, the training-zone legend beside its caption,
// and no zones at all on an empty chart.
#include "SampleHeartChart.h"
#include "recordings/HVHeartChart_Samples.h"
#include "support/TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ExerciseZoneBar, ARecordingWithoutATargetZoneLeavesTheBarEmpty) {
    TSampleHeartChart chart;
    chart.SetLargeMode(true);
    chart.AllowExerciseZones = true;
    chart.resize(1000, 620);
    const QString path = hvtest::homeDir() + "/ride.smp";
    ASSERT_TRUE(WriteSampleRide(path));
    chart.LoadFile("Ann", path, "Cycling");
    chart.SetHeartShowExerciseZones(false);
    chart.SetHeartShowExerciseZones(true);
    ASSERT_EQ(chart.MarginLeft, 15);
    // A point inside the bar, clear of its texts.
    const auto inBar = [&chart] {
        const QImage image = chart.grab().toImage();
        const QRect plot = chart.LastChartRect();
        return image.pixelColor(14, plot.top() + plot.height() / 4);
    };
    ASSERT_GT(chart.InZone + chart.BelowZone + chart.AboveZone, 0);
    EXPECT_NE(inBar(), QColor(Qt::white)) << "the recorded shares fill the bar";
    chart.InZone = chart.BelowZone = chart.AboveZone = 0;
    chart.Invalidate();
    EXPECT_EQ(inBar(), QColor(Qt::white)) << "no target zone: no \"Below Zone\" of 0 %";
}

namespace exercise_zone_bar_test {

// How many pixels of ARect hold AColour in the chart as painted.
int PixelsOf(TSampleHeartChart &AChart, const QRect &ARect, const QColor &AColour) {
    const QImage image = AChart.grab().toImage();
    int count = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            count += image.pixelColor(x, y) == AColour;
    return count;
}

// A chart with the zone background and the exercise-zone bar switched on.
void ShowZones(TSampleHeartChart &AChart, int AWidth) {
    AChart.SetLargeMode(true);
    AChart.AllowZones = AChart.AllowExerciseZones = true;
    AChart.resize(AWidth, 620);
    AChart.SetHeartShowZones(false);
    AChart.SetHeartShowZones(true);
    AChart.SetHeartShowExerciseZones(false);
    AChart.SetHeartShowExerciseZones(true);
}

// The sample chart for an athlete with heart-rate zones.
class TZonedChart : public TSampleHeartChart {
public:
    void SetLimits(const THeartRanges &ALimits) {
        FRanges = ALimits;
        Invalidate();
    }
};

} // namespace exercise_zone_bar_test

TEST(ExerciseZoneBar, ZonesBelongToARecordingAndAnEmptyChartShowsNone) {
    using namespace exercise_zone_bar_test;
    TSampleHeartChart chart;
    ShowZones(chart, 1000);
    const QColor band(0xFF, 0x00, 0xFF);
    const std::array<QColor, 6> saved = HeartZoneColours;
    chart.SetHeartZoneColours(band, band, band, band, band, band);
    struct Restore {
        const std::array<QColor, 6> &colours;
        ~Restore() { HeartZoneColours = colours; }
    } restore{saved};
    const auto plot = [&chart] {
        chart.grab();
        return chart.LastChartRect();
    };
    // The caption's line above the bar, and the bar itself (left of the axis' labels).
    const auto panel = [&chart](const QRect &APlot) {
        return QRect(0, APlot.top() - 30, int(chart.MarginLeft * chart.width() / 100) - 5, APlot.height() + 30);
    };
    const QRect emptyPlot = plot();
    EXPECT_EQ(PixelsOf(chart, emptyPlot, band), 0) << "no background over an empty chart's axes";
    EXPECT_EQ(PixelsOf(chart, panel(emptyPlot), Qt::black), 0) << "no exercise-zone bar nor caption";

    const QString path = hvtest::homeDir() + "/ride.smp";
    ASSERT_TRUE(WriteSampleRide(path));
    chart.LoadFile("Ann", path, "Cycling");
    const QRect shownPlot = plot();
    EXPECT_GT(PixelsOf(chart, shownPlot, band), shownPlot.width() * shownPlot.height() / 2);
    EXPECT_GT(PixelsOf(chart, panel(shownPlot), Qt::black), 0);

    chart.ResetChart();
    EXPECT_EQ(PixelsOf(chart, plot(), band), 0) << "a reset chart is empty again";
}

TEST(ExerciseZoneBar, TheCaptionTakesTheMarginsRoomBeforeItIsCut) {
    using namespace exercise_zone_bar_test;
    TSampleHeartChart chart;
    ShowZones(chart, 700);
    const QString path = hvtest::homeDir() + "/ride.smp";
    ASSERT_TRUE(WriteSampleRide(path));
    chart.LoadFile("Ann", path, "Cycling");
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.LastChartRect();
    QFont font = chart.font();
    font.setPointSize(8);
    const QFontMetrics fm(font);
    const int bar = int(chart.MarginLeft * chart.width() / 100) - 20;
    const int caption = fm.horizontalAdvance("Heart Exercise Zone");
    ASSERT_GT(caption, bar) << "a chart narrow enough that the caption is wider than the bar";
    ASSERT_LT(caption, plot.left() - 4) << "and the margin has the room for it";
    // The caption's painted extent on its line above the bar.
    int left = image.width(), right = -1;
    for (int y = plot.top() - fm.height() - 6; y < plot.top() - 6; ++y)
        for (int x = 0; x < plot.left(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(right - left + 1, caption - 4) << "the caption is shown whole, not cut to the bar";
}

TEST(ExerciseZoneBar, TrainingZoneLegendNeverCoversItsCaption) {
    using namespace exercise_zone_bar_test;
    TZonedChart chart;
    ShowZones(chart, 700);
    chart.AllowTrainingZones = true;
    chart.SetHeartShowTrainingZones(false);
    chart.SetHeartShowTrainingZones(true);
    chart.Legend.Visible = true;
    const QString path = hvtest::homeDir() + "/ride.smp";
    ASSERT_TRUE(WriteSampleRide(path));
    chart.LoadFile("Ann", path, "Cycling");
    chart.SetLimits({180, 165, 150, 135, 120, 0});
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.LastChartRect();
    QFont font = chart.font();
    font.setPointSize(8);
    const QFontMetrics fm(font);
    ASSERT_LT(plot.width(), 6 * 60 + fm.horizontalAdvance("Heart Training Zones")) << "a panel too narrow for both";
    // The caption's line: the caption, then a box for every zone, none over the caption's ink.
    const QRect line(0, 15, image.width(), fm.height());
    int firstBox = line.right();
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            if (image.pixelColor(x, y).saturation() > 40)
                firstBox = std::min(firstBox, x);
    int ink = 0;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x < firstBox - 1; ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    for (const QColor &zone : HeartZoneColours)
        EXPECT_GT(PixelsOf(chart, line, zone), 0) << "a legend box for every zone";
    EXPECT_GT(ink, 50) << "the caption is drawn";
}

// The exercise-zone bar beside the heart view: the shares of a recorded target zone, and an
// empty bar for a recording without one.
#include "SampleHeartChart.h"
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

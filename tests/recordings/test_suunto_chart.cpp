// The Suunto chart on small SDF files: the summary, samples, laps, the altitude rule, unit
// conversion, the views, the axis labels and the files it refuses.
#include "TextExportFixture.h"
#include "recordings/HVSuuntoChart.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <QPainter>

namespace {

// A summary (with the values given replacing the defaults) and the point records.
QStringList Sdf(const QStringList &ARecords, const QStringList &AChanges = {}, bool AFull = true) {
    // The default summary from which the tests derive their numbers, e.g. DURATION 3600 s,
    // DISTANCE 10000 m, AVGSPEED 5 m/s.
    QStringList summary = {"FILEVERSION=1", "STARTTIME=17.09.2015 09:45:00", "DURATION=3600", "AVGHR=140",
                           "MAXHR=170", "MINHR=90", "AVGALT=300", "MAXALT=350", "MINALT=250", "AVGSPEED=5",
                           "MAXSPEED=6", "HRLIMITHIGH=160", "HRLIMITLOW=130", "HRINTIME=1800", "HRABOVETIME=900",
                           "HRBELOWTIME=900", "TOTENERGYCONSUMPTION=500", "AVGTEMP=18", "DISTANCE=10000"};
    // INTERVAL goes right after FILEVERSION; files built with AFull false have neither an interval
    // nor a "[CUSTOM1]" part.
    if (AFull)
        summary.insert(1, "INTERVAL=10");
    // A change "NAME=value" replaces the entry of that name or is appended when there is none; a
    // bare "NAME" removes the entry. Names match on the text before the first '=', with case as
    // written.
    for (const QString &change : AChanges) {
        const QString name = change.section('=', 0, 0);
        const auto at = std::find_if(summary.begin(), summary.end(),
                                     [&](const QString &s) { return s.section('=', 0, 0) == name; });
        if (at == summary.end())
            summary << change;
        else if (change.contains('='))
            *at = change;
        else
            summary.erase(at);
    }
    // In a full file the reader stops at "[CUSTOM1]", so the short "T6LOG,x" after it is not read
    // as a sample (see the test without an interval).
    return QStringList{"[HEADER]"} + summary + QStringList{"[POINTS]"} + ARecords +
           (AFull ? QStringList{"[CUSTOM1]", "T6LOG,x"} : QStringList{});
}

// A sample record of heart rate, altitude and, optionally, distance (m) and speed (m/s).
QString Log(int AHeart, int AAltitude, double ADistance = -1, double ASpeed = 0) {
    // Altitude is the fourth field and heart rate the seventh; when given, distance and speed
    // follow seven more zeros.
    QString s = QString("T6LOG,0,0,%1,0,0,%2").arg(AAltitude).arg(AHeart);
    if (ADistance >= 0)
        s += QString(",0,0,0,0,0,0,0,%1,%2").arg(ADistance).arg(ASpeed);
    return s;
}

// A lap record with its end time as "hh.mm.ss" and the distance so far in metres; 321.6, 12.5 and
// 165 come back as the lap's altitude, ascent and heart rate.
QString Lap(const char *AEnd, double ADistance) {
    return QString("T6LAP,1,%1,0,0,0,0,0,0,321.6,0,3,165,150,12.5,0,%2").arg(AEnd).arg(ADistance);
}

class SuuntoChart : public TextExportTest {
protected:
    // One chart serves a whole test, so after a refused file it still holds what the previous load
    // left.
    TChartSuunto chart;
    void Load(const QStringList &ALines) { chart.LoadFile("Ann", Write("s.sdf", ALines), "Cycling"); }
};

} // namespace

TEST_F(SuuntoChart, ReadsTheSummarySamplesAndLaps) {
    // Four samples 10 s apart with two laps between them; the T3LAP line is the short lap form.
    Load(Sdf({Log(120, 100, 0, 2), Lap("09.50.00", 1000), Log(150, 250, 500, 3), Log(170, 260, 1000, 4),
              "T3LAP,2,09.55.30,0,0,0,2500,155", Log(165, -50, 2500, 5)}));
    ASSERT_FALSE(Unsupported());
    EXPECT_EQ(chart.Version(), "1");
    EXPECT_EQ(chart.Interval(), 10);
    EXPECT_EQ(chart.SessionDateTime, EncodeDateTime(2015, 9, 17, 9, 45, 0, 0));
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, EncodeTime(1, 0, 0, 0));
    // HRINTIME 1800 of DURATION 3600 gives 50 percent.
    EXPECT_DOUBLE_EQ(chart.SessionInZone, 50);
    EXPECT_EQ(chart.InZone, 500);
    EXPECT_EQ(chart.AboveZone, 250);
    EXPECT_EQ(chart.UpperLimit1, 160);
    EXPECT_EQ(chart.LowerLimit1, 130);
    // DISTANCE 10000 m reads as 10 km and AVGSPEED 5 m/s as 18 km/h.
    EXPECT_DOUBLE_EQ(chart.SessionDistance, 10);
    EXPECT_DOUBLE_EQ(chart.SessionAvgSpeed, 18);
    EXPECT_EQ(chart.SessionAvgAltitude, 300);
    EXPECT_EQ(chart.SessionAvgTemp, 18);
    EXPECT_EQ(chart.SessionEnergy, 500);
    // Altitudes 100, 250, 260 become 100 each; the fall to -50 stays.
    EXPECT_EQ(chart.Data().Altitude, (std::vector<double>{100, 100, 100, -50}));
    // The second sample's 3 m/s times 3.6 in km/h; Distance[2] is the third sample's 1000 m as 1
    // km.
    EXPECT_EQ(chart.Data().Speed[1], 3 * 3.6);
    EXPECT_EQ(chart.Data().Distance[2], 1);
    const hv::Series &heart = chart.SeriesAt(1);
    ASSERT_EQ(heart.Count(), 4);
    // The sample at index 3 times the 10 s interval.
    EXPECT_DOUBLE_EQ(heart.X(3), Seconds(30));
    // Laps: 09:50:00 and 09:55:30 after a 09:45:00 start; distances 1 and 1.5 km.
    ASSERT_EQ(chart.Laps().size(), 2u);
    EXPECT_EQ(chart.LapTotal(), 2);
    const TLapDetails &first = chart.Laps()[0], &second = chart.Laps()[1];
    // 09:50:00 less the 09:45:00 start is 5 minutes; the second lap lasts from 09:50:00 to
    // 09:55:30.
    EXPECT_NEAR(first.SplitTime, EncodeTime(0, 5, 0, 0), 1e-9);
    EXPECT_NEAR(second.SplitDuration, EncodeTime(0, 5, 30, 0), 1e-9);
    EXPECT_DOUBLE_EQ(first.Distance, 1);
    // Lap distances are differences of the running totals: 2500 - 1000 m = 1.5 km.
    EXPECT_DOUBLE_EQ(second.Distance, 1.5);
    EXPECT_EQ(first.Altitude, 322);
    EXPECT_EQ(first.Ascent, 12);   // 12.5: halves to even
    EXPECT_EQ(first.HeartRate, 165);
    EXPECT_EQ(second.AvgHeartRate, 155);
    EXPECT_EQ(second.ID, 2);
    EXPECT_EQ(chart.SeriesAt(chart.GetLapSeriesIndex()).Count(), 2);
    // Series 4 holds the lap marks, each at its lap's split time.
    EXPECT_DOUBLE_EQ(chart.SeriesAt(4).X(1), second.SplitTime);
    // The speed moved to the top axis; the top labels show the distance.
    EXPECT_TRUE(chart.SeriesAt(2).HorizAxisTop);
    QString label;
    // The label for index 2 of the speed series, the sample whose distance is 1 km.
    chart.ChartGetAxisLabel(chart.TopAxis(), &chart.SeriesAt(2), 2, 0, label);
    EXPECT_EQ(label, " 1.0 ");
    // Zones over four points: 120 zone 4, 150 zone 2, 170 and 165 zone 1; shares of three.
    EXPECT_DOUBLE_EQ(chart.Zones()[1], 200.0 / 3);
    EXPECT_TRUE(chart.GetLapHint(1).startsWith("Lap 1\nLap Time : 0:05:00"));
}

TEST_F(SuuntoChart, ConvertShowsMilesMphAndFeet) {
    chart.Convert = true;
    // 1609.344 m is exactly one mile, so the two samples stand at 1 and 2 miles.
    Load(Sdf({Log(120, 100, 1609.344, 1), Log(121, 200, 3218.688, 1), Lap("09.50.00", 1609.344)}));
    ASSERT_FALSE(Unsupported());
    // 10000 m is 6.2137 miles and 18 km/h is 11.1847 mph.
    EXPECT_NEAR(chart.SessionDistance, 6.21371192, 1e-12);
    EXPECT_NEAR(chart.SessionAvgSpeed, 11.184681456, 1e-9);
    EXPECT_EQ(chart.SessionAvgAltitude, 984);   // 300 m
    // 100 m times 3.28084 feet per metre.
    EXPECT_NEAR(chart.Data().Altitude[0], 328.08399, 1e-9);
    EXPECT_NEAR(chart.Data().Distance[1], 2, 1e-5);
    EXPECT_NEAR(chart.Laps()[0].Distance, 1, 1e-5);
    EXPECT_EQ(chart.Laps()[0].Altitude, 1056);   // 322 m, rounded, then in feet
}

TEST_F(SuuntoChart, WithoutAnIntervalEverySampleStandsAtTheStart) {
    // Without "[CUSTOM1]" the reader goes on to the end of the file, reaches the short "T6LOG,x"
    // and refuses the file.
    Load(Sdf({Log(120, 100), Log(130, 150), Log(140, 160), "T6LOG,x"}, {}, false));
    // Read to the end: the last record is short.
    EXPECT_TRUE(Unsupported());
    // Clears the message from the first load, so the next check sees only this one.
    hvtest::dialogs().shown.clear();
    Load(Sdf({Log(120, 100), Log(130, 150), Log(140, 160)}, {}, false));
    ASSERT_FALSE(Unsupported());
    const hv::Series &heart = chart.SeriesAt(1);
    ASSERT_EQ(heart.Count(), 3);
    // With no interval every sample has X 0.
    EXPECT_EQ(heart.MinX(), 0);
    EXPECT_EQ(heart.MaxX(), 0);
    // A file that is not full reads no average altitude or temperature, which stay 0.
    EXPECT_EQ(chart.SessionAvgAltitude, 0);
    EXPECT_EQ(chart.SessionAvgTemp, 0);
}

TEST_F(SuuntoChart, FilesItRefuses) {
    Load(Sdf({Log(120, 100), Log(130, 110)}));
    ASSERT_FALSE(Unsupported());
    // Kept to show that a refused file leaves the points of this load in place.
    const int points = chart.SeriesAt(1).Count();

    // Another file version changes nothing.
    Load(Sdf({Log(100, 100), Log(101, 100), Log(102, 100)}, {"FILEVERSION=2", "AVGHR=99"}));
    EXPECT_TRUE(Unsupported());
    // The refused version leaves the previous load's 140; AVGHR=99 is never taken.
    EXPECT_EQ(chart.SessionAvgHR, 140);
    EXPECT_EQ(chart.SeriesAt(1).Count(), points);

    // Each case spoils one part of an otherwise valid file; a refusal must also empty the
    // heart-rate series.
    const struct {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"duration 0", Sdf({Log(120, 100), Log(130, 110)}, {"DURATION=0"})},
        {"no start", Sdf({Log(120, 100), Log(130, 110)}, {"STARTTIME=yesterday at nine"})},
        {"bad heart rate", Sdf({Log(120, 100), Log(130, 110)}, {"AVGHR=fast"})},
        {"short sample", Sdf({Log(120, 100), "T6LOG,0,0,100,0,0"})},
        {"short lap", Sdf({Log(120, 100), Log(130, 110), "T6LAP,1,09.50.00,0,0"})},
        {"one point", Sdf({Log(120, 100)})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hvtest::dialogs().shown.clear();
        Load(c.lines);
        EXPECT_TRUE(Unsupported());
        EXPECT_EQ(chart.SeriesAt(1).Count(), 0);
    }
}

TEST_F(SuuntoChart, FilesWithoutSamplesKeepTheirSummaryAndLaps) {
    // Short laps alone, read to the end of a file without an interval.
    Load(Sdf({"T3LAP,1,09.50.00,0,0,0,1000,150", "T3LAP,2,09.55.30,0,0,0,2500,155"}, {}, false));
    ASSERT_FALSE(Unsupported());
    EXPECT_EQ(chart.SeriesAt(1).Count(), 0);
    ASSERT_EQ(chart.Laps().size(), 2u);
    EXPECT_DOUBLE_EQ(chart.Laps()[1].Distance, 1.5);
    EXPECT_EQ(chart.SeriesAt(chart.GetLapSeriesIndex()).Count(), 2);
    // With no samples every zone share is 0.
    for (double zone : chart.Zones())
        EXPECT_EQ(zone, 0);
    // No "[POINTS]" at all: the summary only.
    Load(Sdf({}, {"AVGHR=133"}, false).mid(0, 20));
    ASSERT_FALSE(Unsupported());
    EXPECT_EQ(chart.SessionAvgHR, 133);
    EXPECT_TRUE(chart.Laps().empty());
    EXPECT_EQ(chart.SeriesAt(chart.GetLapSeriesIndex()).Count(), 0);
}

TEST_F(SuuntoChart, AClickOnALapMarkShowsThatLapsHint) {
    Load(Sdf({Log(120, 100), Lap("09.50.00", 1000), Log(130, 100), Lap("09.55.30", 2500), Log(140, 100)}));
    ASSERT_FALSE(Unsupported());
    // Points of the lap series count from 0 and lap hints from 1, so point 1 is the second lap.
    chart.ClickSeries(chart.SeriesAt(chart.GetLapSeriesIndex()), 1, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(chart.Hint(), chart.GetLapHint(2));
    // 09:55:30 less the lap's start at 09:50:00.
    EXPECT_TRUE(chart.Hint().startsWith("Lap 2\nLap Time : 0:05:30"));
}

TEST_F(SuuntoChart, SpeedAndLapViewsAndTheirLabels) {
    const QStringList file = Sdf({Log(120, 100, 0, 1), Lap("09.50.00", 500), Log(130, 100, 10, 2),
                                  Log(140, 100, 20, 3), Lap("09.52.00", 1000), Log(150, 100, 30, 4)});
    chart.DistributionSpeedRange = 0;   // below 1: bins of 5
    chart.DistributionSpeedMax = 0;
    // The view is chosen before the load, so the load builds the speed distribution.
    chart.SwitchView(hzvSpeed);
    Load(file);
    ASSERT_FALSE(Unsupported());
    // Speeds of 1 to 4 m/s are 3.6, 7.2, 10.8 and 14.4 km/h, each a quarter of the four samples.
    const hv::Series &bins = chart.SeriesAt(0);
    ASSERT_EQ(bins.Count(), 11);   // 0..50 in steps of 5
    EXPECT_EQ(bins.Y(0), 25);      // 3.6 km/h
    EXPECT_EQ(bins.Y(1), 25);      // 7.2
    EXPECT_EQ(bins.Y(2), 50);      // 10.8 and 14.4
    QString label;
    chart.ChartGetAxisLabel(chart.BottomAxis(), &chart.SeriesAt(0), 2, 0, label);
    // Bin 2 covers 10 to 14 km/h.
    EXPECT_EQ(label, "10-14");
    EXPECT_EQ(chart.LeftAxis().Title, "Percentage");

    chart.SwitchView(hzvLap);
    Load(file);
    const hv::Series &laps = chart.SeriesAt(0);
    // In the lap view X is the lap number and Y the split time from the start: 09:52:00 less
    // 09:45:00 is 7 minutes.
    ASSERT_EQ(laps.Count(), 2);
    EXPECT_EQ(laps.X(1), 2);
    EXPECT_NEAR(laps.Y(1), EncodeTime(0, 7, 0, 0), 1e-9);
    chart.ChartGetAxisLabel(chart.BottomAxis(), &chart.SeriesAt(0), 1, 0, label);
    EXPECT_EQ(label, "2");

    // The pedal view leaves the series as they were.
    chart.SwitchView(hzvPedal);
    Load(file);
    // Still the two lap points of the lap view.
    EXPECT_EQ(chart.SeriesAt(0).Count(), 2);
}

TEST_F(SuuntoChart, DrawsTheTargetZoneLimitsAcrossTheExercise) {
    // Large mode and exercise zones together enable the limit lines; a left maximum of 200 keeps
    // 130 and 160 on the axis.
    chart.SetLargeMode(true);
    chart.SetHeartShowExerciseZones(true);
    chart.SetHeartAxisLeftMax(200);
    chart.ApplyHeartSettings();
    chart.resize(800, 500);
    // DURATION=30, so the limits span 30 seconds of the bottom axis.
    Load(Sdf({Log(120, 100), Log(125, 100), Log(128, 100)}, {"DURATION=30"}));
    ASSERT_FALSE(Unsupported());
    const auto draw = [&] {
        QImage image(800, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        chart.Draw(p, image.rect());
        return image;
    };
    // Black pixels in a box of the picture.
    const auto black = [](const QImage &AImage, int AX0, int AY0, int AX1, int AY1) {
        int n = 0;
        for (int x = AX0; x <= AX1; ++x)
            for (int y = AY0; y <= AY1; ++y)
                n += AImage.pixelColor(x, y) == QColor(Qt::black);
        return n;
    };
    QImage image = draw();
    // Pixel rows of the upper (160) and lower (130) limits from HRLIMITHIGH and HRLIMITLOW, then
    // the columns of the exercise's start and end.
    const int upper = int(std::lround(chart.LeftAxis().CalcPosValue(160)));
    const int lower = int(std::lround(chart.LeftAxis().CalcPosValue(130)));
    const int x0 = int(std::lround(chart.BottomAxis().CalcPosValue(0)));
    const int x1 = int(std::lround(chart.BottomAxis().CalcPosValue(chart.ExerciseDuration)));
    // At least 20 pixels wide, so the checks at x0 + 10 fall on the limit lines.
    ASSERT_GT(x1 - x0, 20);
    ASSERT_TRUE(chart.LastChartRect().contains(x0 + 10, upper));
    const int mid = x0 + 10;
    // A band of one pixel on each side of the line absorbs rounding of the positions.
    EXPECT_GT(black(image, mid, upper - 1, mid, upper + 1), 0);
    EXPECT_GT(black(image, mid, lower - 1, mid, lower + 1), 0);
    EXPECT_GT(black(image, x0 + 1, upper + 1, x0 + 2, upper + 3), 0);   // pointing down into the zone
    EXPECT_GT(black(image, x0 + 1, lower - 3, x0 + 2, lower - 1), 0);   // pointing up into it
    // Nothing above the upper limit: the end marks point only into the zone.
    EXPECT_EQ(black(image, x0 + 1, upper - 3, x0 + 2, upper - 2), 0);
    // Without LargeMode nothing is drawn.
    chart.SetLargeMode(false);
    image = draw();
    EXPECT_EQ(black(image, mid, upper - 1, mid, upper + 1), 0);
}

TEST_F(SuuntoChart, TheHeartViewsSeriesStandOnTheAxesTheSettingsChoose) {
    const struct {
        TSeriesAxis altitude, heart, speed;
        bool altitudeOn, heartOn, speedOn;
        hv::VertAxisKind altitudeSide, heartSide, speedSide;
    } cases[] = {
        {saRight, saLeft, saLeft, true, true, true, hv::VertAxisKind::Right, hv::VertAxisKind::Left,
         hv::VertAxisKind::Left},
        {saLeft, saRight, saRight, true, true, true, hv::VertAxisKind::Left, hv::VertAxisKind::Right,
         hv::VertAxisKind::Right},
        {saNone, saNone, saNone, false, false, false, hv::VertAxisKind::Right, hv::VertAxisKind::Left,
         hv::VertAxisKind::Right},
    };
    const QStringList file = Sdf({Log(120, 100, 0, 2), Lap("09.50.00", 1000), Log(130, 110, 10, 2)});
    // With saNone all three series are inactive and each keeps its default side: altitude right,
    // heart left, speed right.
    for (const auto &c : cases) {
        // Packs the three axis settings into one number, so a failure shows which case it was.
        SCOPED_TRACE(int(c.altitude) * 100 + int(c.heart) * 10 + int(c.speed));
        chart.SetHeartAxisAltitude(c.altitude);
        chart.SetHeartAxisHeart(c.heart);
        chart.SetHeartAxisSpeed(c.speed);
        // Lap marks shown and a fixed left axis from 20 to 210, whose minimum places the marks.
        chart.SetHeartShowLaps(true);
        chart.SetHeartAxisLeftMin(20);
        chart.SetHeartAxisLeftMax(210);
        chart.ApplyHeartSettings();
        // The settings take effect in the load that follows ApplyHeartSettings.
        Load(file);
        ASSERT_FALSE(Unsupported());
        ASSERT_GE(chart.SeriesCount(), 5);
        const hv::Series &altitude = chart.SeriesAt(0), &heart = chart.SeriesAt(1), &speed = chart.SeriesAt(2);
        EXPECT_EQ(altitude.Active, c.altitudeOn);
        EXPECT_EQ(heart.Active, c.heartOn);
        EXPECT_EQ(speed.Active, c.speedOn);
        EXPECT_EQ(altitude.VertAxis, c.altitudeSide);
        EXPECT_EQ(heart.VertAxis, c.heartSide);
        EXPECT_EQ(speed.VertAxis, c.speedSide);
    }
    // What does not depend on the settings.
    const char *titles[] = {"Altitude", "Heart Rate", "Speed", "Distance", "Laps"};
    const QColor colours[] = {QColor(0, 0x80, 0), Qt::red, Qt::blue, QColor(0xC0, 0xDC, 0xC0), QColor(0xFF, 0x90, 0x20)};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chart.SeriesAt(i).Title, titles[i]);
        EXPECT_EQ(chart.SeriesAt(i).Color, colours[i]) << titles[i];
        EXPECT_EQ(chart.SeriesAt(i).LineWidth, int(chart.LineWidth()) + 1) << titles[i];
    }
    EXPECT_EQ(chart.SeriesAt(0).Type, hv::SeriesType::Area);
    // The distance series stays hidden, on the top axis and out of the legend, whatever the
    // settings.
    EXPECT_FALSE(chart.SeriesAt(3).Active);
    EXPECT_TRUE(chart.SeriesAt(3).HorizAxisTop);
    EXPECT_FALSE(chart.SeriesAt(3).ShowInLegend);
    const hv::Series &laps = chart.SeriesAt(4);
    EXPECT_EQ(laps.Type, hv::SeriesType::Point);
    // A pointer size of 7.
    EXPECT_EQ(laps.PointerSize * 2, 14);
    EXPECT_TRUE(laps.Active);
    EXPECT_FALSE(laps.ShowInLegend);
    EXPECT_EQ(laps.Y(0), 20 + 7);   // the left axis minimum + 7
    EXPECT_EQ(chart.BottomAxis().Title, "Time");
    EXPECT_FALSE(chart.LeftAxis().Automatic);
    EXPECT_EQ(chart.LeftAxis().Maximum, 210);
    // Altitude as a line.
    chart.SetHeartAltitudeAsLine(true);
    chart.ApplyHeartSettings();
    Load(file);
    EXPECT_EQ(chart.SeriesAt(0).Type, hv::SeriesType::FastLine);
}

TEST_F(SuuntoChart, AltitudeBaseRealTimeAndTheFirstLap) {
    // Samples every 10 s from 09:45:00; the first lap ends 20 s in; MINALT 250.
    const QStringList file = Sdf({Log(120, 300), Log(180, 310), Lap("09.45.20", 100), Log(120, 320), Log(120, 330)});
    const TDateTime start = EncodeTime(9, 45, 0, 0);
    const struct {
        const char *name;
        bool startAtZero, lowestPointZero, zeroFirstLap, realTime;
        int altitudePoints;
        double firstAltitude, firstX;
    } cases[] = {
        {"as read", false, false, false, false, 4, 300, 0},
        {"from the start", true, false, false, false, 4, 0, 0},
        {"from the lowest point", false, true, false, false, 4, 50, 0},
        {"after the first lap", false, false, true, false, 2, 320, Seconds(20)},
        {"real time", false, false, false, true, 4, 300, start},
    };
    // Each case turns on at most one option, so its first point shows that option alone: the
    // lowest-point base is MINALT, 300 - 250 = 50, and after the first lap the series starts at
    // the third sample, 320 at 20 s.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chart.SetHeartAltitudeStartAtZero(c.startAtZero);
        chart.SetHeartAltitudeLowestPointZero(c.lowestPointZero);
        chart.SetHeartZeroFirstLapAltitude(c.zeroFirstLap);
        chart.SetHeartShowRealTime(c.realTime);
        chart.ApplyHeartSettings();
        Load(file);
        ASSERT_FALSE(Unsupported());
        const hv::Series &altitude = chart.SeriesAt(0);
        ASSERT_EQ(altitude.Count(), c.altitudePoints);
        EXPECT_EQ(altitude.Y(0), c.firstAltitude);
        EXPECT_NEAR(altitude.X(0), c.firstX, 1e-9);
        EXPECT_EQ(chart.SeriesAt(1).Count(), 4);
        // Real time adds the start's time of day to every X, the lap marks included.
        const double offset = c.realTime ? start : 0;
        EXPECT_NEAR(chart.SeriesAt(1).X(3), offset + Seconds(30), 1e-9);
        EXPECT_NEAR(chart.SeriesAt(4).X(0), offset + Seconds(20), 1e-9);
    }
    // Smoothing evens the plotted heart rate, not the samples read.
    chart.SetHeartShowRealTime(false);
    chart.SetHeartSmoothing(3);
    chart.ApplyHeartSettings();
    Load(file);
    // Between two samples of 120, an average over three falls below 180.
    EXPECT_LT(chart.SeriesAt(1).Y(1), 180);
    // The samples read keep the raw 180.
    EXPECT_EQ(chart.Data().HeartRate[1], 180);
}

TEST(SuuntoFile, SummaryValuesThatMayBeMissingOrOdd) {
    const QStringList base = Sdf({Log(120, 100), Log(130, 110)});
    const struct {
        const char *name;
        QStringList lines;
        bool read;
        int upper, lower, avgHR, samples;
        double avgSpeed;
    } cases[] = {
        {"as written", base, true, 160, 130, 140, 2, 18},
        {"names in any case", QStringList(base).replaceInStrings("AVGHR=140", "avghr=141"), true, 160, 130, 141, 2, 18},
        {"a limit that is no number", Sdf({Log(120, 100), Log(130, 110)}, {"HRLIMITHIGH=high"}), true, 0, 0, 140, 2, 18},
        {"no speed", Sdf({Log(120, 100), Log(130, 110)}, {"AVGSPEED="}), true, 160, 130, 140, 2, 0},
        {"a speed that is no number", Sdf({Log(120, 100), Log(130, 110)}, {"AVGSPEED=fast"}), false, 0, 0, 140, 0, 0},
        // A full file without "[CUSTOM1]" reads its records to the end.
        {"no custom part", base.mid(0, base.size() - 2) + QStringList{Log(140, 120)}, true, 160, 130, 140, 3, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSuuntoData data;
        EXPECT_EQ(ReadSuuntoLines(c.lines, false, data), c.read);
        EXPECT_EQ(data.UpperLimit1, c.upper);
        EXPECT_EQ(data.LowerLimit1, c.lower);
        EXPECT_EQ(data.SessionAvgHR, c.avgHR);
        EXPECT_EQ(int(data.HeartRate.size()), c.samples);
        EXPECT_NEAR(data.SessionAvgSpeed, c.avgSpeed, 1e-9);
    }
    // INTERVAL on the first line only: no full file, so no altitudes and no interval.
    QStringList first = Sdf({Log(120, 100), Log(130, 110)}, {}, false);
    first[0] = "INTERVAL=10";
    TSuuntoData data;
    ASSERT_TRUE(ReadSuuntoLines(first, false, data));
    EXPECT_FALSE(data.Full);
    EXPECT_EQ(data.Interval, 0);
    EXPECT_EQ(data.SessionAvgAltitude, 0);
}

TEST(SuuntoFile, ALapEndingAfterMidnightEndsOnTheNextDay) {
    TSuuntoData data;
    ASSERT_TRUE(ReadSuuntoLines(Sdf({Log(120, 100), Lap("23.55.00", 1000), Log(130, 100), Lap("00.05.00", 2000)},
                                    {"STARTTIME=17.09.2015 23:50:00"}),
                                false, data));
    ASSERT_EQ(data.Laps.size(), 2u);
    // 23:55:00 is 5 minutes after the 23:50:00 start; 00:05:00 counts as the next day, 15 minutes
    // after the start and 10 after the first lap.
    EXPECT_NEAR(data.Laps[0].SplitTime, EncodeTime(0, 5, 0, 0), 1e-9);
    EXPECT_NEAR(data.Laps[1].SplitTime, EncodeTime(0, 15, 0, 0), 1e-9);
    EXPECT_NEAR(data.Laps[1].SplitDuration, EncodeTime(0, 10, 0, 0), 1e-9);
}

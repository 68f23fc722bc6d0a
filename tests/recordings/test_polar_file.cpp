// The Polar heart-rate file reader without a chart: laps, samples, statistics, zone times,
// the trip, the boxes a damaged file asks for, lap distances written back, and the real
// monitor files.
#include "recordings/PolarFile.h"
#include "PolarTestFiles.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartDataObject.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace polartest;

namespace {

// Writes the bytes to t.hrm, loads them back as lines (the load must not fail) and reads them with
// the given options into a fresh TPolarFile.
TPolarFile Read(const QByteArray &ABytes, TPolarReadOptions AOptions = {}) {
    bool failed = false;
    const QStringList lines = LoadHrmLines(Write("t.hrm", ABytes), failed);
    EXPECT_FALSE(failed);
    TPolarFile data;
    ReadPolarFile(lines, AOptions, data);
    return data;
}

// Day fractions become seconds rounded to the millisecond, so whole vectors compare exactly
// despite floating error: 1.6 s stays 1.6.
std::vector<double> SecondsOfTimes(const std::vector<double> &ATimes) {
    std::vector<double> s;
    for (double t : ATimes)
        s.push_back(std::round(t * SecsPerDay * 1000) / 1000);
    return s;
}

} // namespace

TEST(PolarFile, LapDistancesFromTheStartAndLapIds) {
    const QByteArray file = Hrm(Params(), {{"[IntTimes]", Lap("0:00:05.0", "0\t1000\t0\t215\t0\t0") +
                                                            Lap("0:00:10.0", "1\t2500\t0\t0\t0\t0") +
                                                            Lap("0:00:15.0", "0\t4000\t0\t0\t0\t0") +
                                                            Lap("0:00:20.0", "1\t4000\t0\t0\t0\t0")},
                                           {"[HRData]", {"140", "141", "142", "143", "144"}}});
    // Lap distances here are metres counted from the start: 1000, 2500 and 4000 give laps of 1.0,
    // 1.5 and 1.5 km, and since no distance falls and no trip is given, the file is not per-lap.
    const TPolarFile plain = Read(file);
    ASSERT_EQ(plain.Stage, TPolarFile::Complete);
    ASSERT_EQ(plain.Laps.size(), 4u);
    EXPECT_DOUBLE_EQ(plain.Laps[0].Distance, 1.0);
    EXPECT_DOUBLE_EQ(plain.Laps[1].Distance, 1.5);
    EXPECT_DOUBLE_EQ(plain.Laps[2].Distance, 1.5);
    EXPECT_FALSE(plain.LapsPerLap);
    std::vector<int> ids;
    for (const TLapDetails &lap : plain.Laps)
        ids.push_back(lap.ID);
    // A first lap field of 0 starts a new ID and 1 keeps the previous lap's, so 0, 1, 0, 1 give 1,
    // 1, 2, 2.
    EXPECT_EQ(ids, (std::vector<int>{1, 1, 2, 2}));
    // The split duration is the gap between lap times, 10 - 5 = 5 s; the temperature field 215 is
    // in tenths, 21.5 degrees C.
    EXPECT_DOUBLE_EQ(plain.Laps[1].SplitDuration * SecsPerDay, 5);
    EXPECT_DOUBLE_EQ(plain.Laps[0].Temperature, 21.5);

    TPolarReadOptions convert;
    convert.Convert = true;
    const TPolarFile miles = Read(file, convert);
    // Converted, 1 km is 0.621371192 miles and 21.5 degrees C is 21.5 x 1.8 + 32 = 70.7 degrees F.
    EXPECT_NEAR(miles.Laps[0].Distance, 0.621371192, 1e-12);
    EXPECT_NEAR(miles.Laps[1].Distance, 0.932056788, 1e-12);
    EXPECT_NEAR(miles.Laps[2].Distance, 0.932056788, 1e-12);
    EXPECT_NEAR(miles.Laps[0].Temperature, 70.7, 1e-9);
}

// Monitors write each lap's own distance: a later distance below an earlier one, or a sum
// that matches the trip, marks such a file.
TEST(PolarFile, PerLapDistancesOfRealMonitors) {
    // Trips are tenths of a km. 3000 then 1000 falls, so per-lap; 1000 and 2000 sum to 3.0 km,
    // matching a trip of 30, so per-lap; a trip of 20 matches 2000 read as a running total
    // instead, giving laps of 1.0 and 1.0.
    struct {
        QStringList distances;
        QString trip;
        bool perLap;
        std::vector<double> km;
    } cases[] = {
        {{"3000", "1000"}, "", true, {3.0, 1.0}},
        {{"1000", "2000"}, "30", true, {1.0, 2.0}},
        {{"1000", "2000"}, "20", false, {1.0, 1.0}},
        {{"1000", "2000"}, "", false, {1.0, 1.0}},
    };
    for (const auto &c : cases) {
        std::vector<TSection> sections{{"[IntTimes]", Lap("0:00:05.0", "0\t" + c.distances[0] + "\t0\t0\t0\t0") +
                                                          Lap("0:00:10.0", "0\t" + c.distances[1] + "\t0\t0\t0\t0")}};
        if (!c.trip.isEmpty())
            sections.push_back({"[Trip]", {c.trip, "0"}});
        sections.push_back({"[HRData]", {"140", "141"}});
        const TPolarFile d = Read(Hrm(Params(), sections));
        ASSERT_EQ(d.Laps.size(), 2u) << c.trip.toStdString();
        EXPECT_EQ(d.LapsPerLap, c.perLap) << c.distances.join(",").toStdString() << " trip " << c.trip.toStdString();
        EXPECT_DOUBLE_EQ(d.Laps[0].Distance, c.km[0]);
        EXPECT_DOUBLE_EQ(d.Laps[1].Distance, c.km[1]);
    }
}

TEST(PolarFile, BeatToBeatSamples) {
    // Every SMode channel is on, yet only each row's first value, a beat interval in ms, is read:
    // 500 gives 120 bpm, 600 gives 100, and 0 gives 0 without moving the time, so 0.5, 1.0, 1.6,
    // 1.6 s.
    const TPolarFile d = Read(Hrm(Params({"Interval=238", "SMode=111111100"}), {{"[HRData]", {"500\t99\t99", "500", "600", "0"}}}));
    ASSERT_EQ(d.Stage, TPolarFile::Complete);
    EXPECT_EQ(SecondsOfTimes(d.Time), (std::vector<double>{0.5, 1.0, 1.6, 1.6}));
    EXPECT_EQ(d.HeartRate, (std::vector<double>{120, 120, 100, 0}));
    // Nothing else of a line is read.
    EXPECT_EQ(d.Speed, (std::vector<double>(4, 0.0)));
}

TEST(PolarFile, ChannelsByTheirFlagsAndTheirStatistics) {
    // Speed, cadence and altitude recorded; power and pedalling not; metric.
    const TPolarFile d = Read(Hrm(Params({"SMode=111000000"}),
                                  {{"[HRData]", {"0\t360\t0\t100\t7\t8", "130\t180\t0\t110", "131\t0\t80\t120",
                                                 "132\t0\t0\t100", "133\t0\t90\t105"}}}));
    ASSERT_EQ(d.Stage, TPolarFile::Complete);
    EXPECT_EQ(d.HeartRate[0], 130);   // a first heart rate of 0 takes the second
    EXPECT_EQ(d.HeartMinimum, 130);
    EXPECT_DOUBLE_EQ(d.Speed[0], 36.0);
    // Distance sums each sample's speed over its 5 s step, here 36 km/h and then 18 km/h.
    EXPECT_DOUBLE_EQ(d.CumDistance[1], 36.0 / 3600 * 5 + 18.0 / 3600 * 5);
    EXPECT_DOUBLE_EQ(d.SpeedMaximum, 36.0);
    // The rolling average skips standing samples: speeds 36, 18, 0, 0, 0 give (36 + 18) / 2 = 27.
    EXPECT_DOUBLE_EQ(d.SpeedRollingAverage, 27.0);
    EXPECT_EQ(d.CadenceMinimum, 0);
    EXPECT_EQ(d.CadenceMaximum, 90);
    // A zero cadence after a reading repeats it (80 at the fourth sample) while the minimum still
    // sees the raw 0; the average is the series' 318 / 5 = 63.6 cut to 63.
    EXPECT_EQ(d.Cadence, (std::vector<double>{34, 34, 80, 80, 90}));
    EXPECT_EQ(d.CadenceAverage, 63);
    EXPECT_EQ(d.Altitude, (std::vector<double>{100, 110, 120, 100, 105}));
    EXPECT_EQ(d.AltitudeMaximum, 120);
    // Power's SMode flag is 0, so every power sample stays 0.
    EXPECT_EQ(d.Power, (std::vector<double>(5, 0.0)));
    EXPECT_TRUE(d.IsMetric);
    EXPECT_TRUE(d.Boxes.empty());
}

TEST(PolarFile, PowerLapsPedallingAndConversions) {
    // Power and both pedalling flags; a lap ends after the third sample.
    const TPolarFile d = Read(Hrm(Params({"SMode=100111000"}),
                                  {{"[IntTimes]", Lap("0:00:12.0", "0\t0\t0\t0\t0\t0", "0\t0\t0\t200\t0\t15") +
                                                      Lap("0:00:30.0", "0\t0\t0\t0\t0\t0")},
                                   {"[HRData]", {"140\t100\t0\t12850", "140\t100\t200\t0", "140\t100\t220\t12850",
                                                 "140\t100\t300\t12850", "140\t100\t100\t12850"}}}));
    ASSERT_EQ(d.Stage, TPolarFile::Complete);
    // The first lap ends at 12 s, so it covers the samples at 0, 5 and 10 s, whose power is 0, 200
    // and 220.
    EXPECT_EQ(d.Laps[0].PowerMax, 220);
    EXPECT_EQ(d.Laps[0].PowerAvg, 210);
    EXPECT_EQ(d.Laps[0].PowerExAvg, 210);
    EXPECT_EQ(d.Laps[1].PowerMax, 300);   // the last lap ends before the last sample
    EXPECT_EQ(d.Laps[1].PowerExAvg, 240);
    EXPECT_EQ(d.PedalIndex[0], 50);
    EXPECT_EQ(d.PedalBalance[0], 50);
    EXPECT_EQ(d.PedalBalance[1], 0);
    EXPECT_EQ(d.SessionMaxPower, 300);

    // Empty and reversed spans read nothing.
    int max = -1, avg = -1, ex = -1;
    // Start 1 after end 0 reads nothing and zeroes all three outputs; an end of 9 past the two
    // values still yields the maximum 20.
    GetLapPowerStats({10, 20}, 1, 0, max, avg, ex);
    EXPECT_EQ(max + avg + ex, 0);
    GetLapPowerStats({10, 20}, 0, 9, max, avg, ex);
    EXPECT_EQ(max, 20);

    // Metric values in imperial units; the trip's ascent stays as stored.
    TPolarReadOptions convert;
    convert.Convert = true;
    const TPolarFile m = Read(Hrm(Params({"SMode=101000000"}),
                                  {{"[IntTimes]", Lap("0:00:12.0", "0\t0\t0\t100\t0\t0", "0\t0\t0\t100\t0\t15")},
                                   {"[Trip]", {"100", "321"}},
                                   {"[HRData]", {"140\t100\t100", "140\t100\t200"}}}),
                             convert);
    // Speed 100 is 10 km/h, 6.21371192 mph; altitude 200 m becomes 656 ft and the lap's 15 m 49
    // ft; the lap temperature 100 is 10 degrees C, 10 x 1.8 + 32 = 50 degrees F; the trip's 100 is
    // 10 km.
    EXPECT_NEAR(m.Speed[0], 6.21371192, 1e-9);
    EXPECT_EQ(m.Altitude[1], 656);
    EXPECT_EQ(m.Laps[0].Altitude, 49);
    EXPECT_NEAR(m.Laps[0].Speed, 6.21371192, 1e-9);
    EXPECT_DOUBLE_EQ(m.Laps[0].Temperature, 50);
    EXPECT_NEAR(m.Distance, 6.21371192, 1e-9);
    EXPECT_EQ(m.AltitudeAscent, 321);
}

TEST(PolarFile, TargetZoneTimesAndTheSoundLinkVariants) {
    // TargetInZone values are read in tenths (6000 gives 600) while TARGETZONE_1 values stand as
    // they are; for RS200 each sport-zone time becomes its share of their 1000 total, zone 4's 400
    // giving 40 in Zones[2] down to zone 1's 100 giving 10 in Zones[5].
    struct {
        QStringList halvoran;
        bool f6, rs200;
        int in, below, above;
        std::array<double, 6> zones;
    } cases[] = {
        {{"TargetInZone=6000", "TargetBelowZone=3000", "TargetAboveZone=1000"}, false, false, 600, 300, 100, {}},
        {{}, false, false, 1000, 0, 0, {}},
        {{"TARGETZONE_1_IN=500", "TARGETZONE_1_BELOW=250", "TARGETZONE_1_ABOVE=250"}, false, false, 500, 250, 250, {}},
        // F6: the three limit sets' in-zone times, and the summary's extra times.
        {{"TARGETZONE_1_IN=100", "TARGETZONE_2_IN=600", "TARGETZONE_3_IN=100"}, true, false, 750, 375, 375, {}},
        {{"SPORT_ZONE1_TIME=100", "SPORT_ZONE2_TIME=200", "SPORT_ZONE3_TIME=300", "SPORT_ZONE4_TIME=400",
          "SPORT_ZONE5_TIME=0"},
         false, true, 1000, 0, 0, {0, 0, 40, 30, 20, 10}},
    };
    for (const auto &c : cases) {
        TPolarReadOptions o;
        o.F6 = c.f6;
        o.RS200 = c.rs200;
        // Every case gets the same summary and limit rows; only the Halvoran keys and the F6 and
        // RS200 options differ.
        std::vector<TSection> sections{{"[Summary-123]", {"80\t20\t0\t0\t0\t20", "x\t150\t120", "y", "x\t160\t130", "y", "x\t170\t140"}}};
        if (!c.halvoran.isEmpty())
            sections.push_back({"[Halvoran]", c.halvoran});
        sections.push_back({"[HRData]", {"140", "150"}});
        const TPolarFile d = Read(Hrm(Params(), sections), o);
        const std::string name = c.halvoran.join(",").toStdString();
        EXPECT_EQ(d.InZone, c.in) << name;
        EXPECT_EQ(d.BelowZone, c.below) << name;
        EXPECT_EQ(d.AboveZone, c.above) << name;
        if (c.rs200) {
            for (size_t k = 0; k < 6; ++k)
                EXPECT_DOUBLE_EQ(d.Zones[k], c.zones[k]) << k;
        }
    }
}

TEST(PolarFile, TripDistanceForms) {
    for (const char *trip : {"123", "12,3", "12.3"}) {
        // The trip's first line is tenths of a km or a decimal with comma or point; the second
        // line, 45, is the ascent.
        const TPolarFile d = Read(Hrm(Params(), {{"[Trip]", {trip, "45"}}, {"[HRData]", {"140"}}}));
        EXPECT_DOUBLE_EQ(d.Distance, 12.3) << trip;
        EXPECT_EQ(d.AltitudeAscent, 45);
    }
    double v = 0;
    // Two decimal points, or letters, make the trip distance unreadable.
    EXPECT_FALSE(ParseHrmTripDistance("12.3.4", v));
    EXPECT_FALSE(ParseHrmTripDistance("abc", v));
}

// Boxes: a warning for another version, one error per missing field (the read goes on), one
// error that ends the read, and none at all for LF-only files.
TEST(PolarFile, BoxesOfDamagedFiles) {
    // The second and third Params arguments are the SMode and the version; version 104 is refused
    // before any sample.
    TPolarFile d = Read(Hrm(Params({}, "000000000", "104"), {{"[HRData]", {"140"}}}));
    EXPECT_EQ(d.Stage, TPolarFile::NotRead);
    EXPECT_EQ(d.Boxes, (TPolarBoxes{TPolarBox::Warning}));
    EXPECT_TRUE(d.Time.empty());

    // A summary line with none of its limit rows after it gives six Error boxes, and both samples
    // are still read.
    d = Read(Hrm(Params(), {{"[Summary-123]", {"80\t20\t0\t0\t0\t20"}}, {"[HRData]", {"140", "150"}}}));
    EXPECT_EQ(d.Stage, TPolarFile::Complete);
    EXPECT_EQ(d.Boxes, TPolarBoxes(6, TPolarBox::Error));
    EXPECT_EQ(d.HeartRate.size(), 2u);

    // [IntTimes] not a multiple of five rows: the header stays, the read ends.
    d = Read(Hrm(Params(), {{"[Note]", {"Easy"}}, {"[IntTimes]", {"0:00:05.0\t1"}}, {"[HRData]", {"140"}}}));
    EXPECT_EQ(d.Stage, TPolarFile::Header);
    EXPECT_EQ(d.Boxes, TPolarBoxes{TPolarBox::Error});
    EXPECT_EQ(d.Note, QStringList{"Easy"});
    EXPECT_TRUE(d.Time.empty());

    // An impossible date, a lap time without ".", and no SMode each end the read.
    QStringList noMode = Params();
    noMode.removeIf([](const QString &l) { return l.startsWith("SMode"); });
    for (const QByteArray &bytes :
         {Hrm(Params({"Date=20140230"}), {{"[HRData]", {"140"}}}), Hrm(noMode, {{"[HRData]", {"140"}}}),
          Hrm(Params(), {{"[IntTimes]", Lap("0:00:05", "0\t0\t0\t0\t0\t0")}, {"[HRData]", {"140"}}})}) {
        d = Read(bytes);
        // February 30, the missing SMode line and a lap time without a fraction each leave the
        // read short of Complete, with an Error as the last box.
        EXPECT_NE(d.Stage, TPolarFile::Complete);
        EXPECT_EQ(d.Boxes.back(), TPolarBox::Error);
    }

    // LF-only and CR LF read alike.
    const std::vector<TSection> sections{{"[Note]", {"Hills"}}, {"[HRData]", {"140", "150", "160"}}};
    // The third Hrm argument joins the lines with LF alone instead of CR LF.
    const TPolarFile lf = Read(Hrm(Params(), sections, "\n")), crlf = Read(Hrm(Params(), sections));
    EXPECT_TRUE(lf.Boxes.empty());
    EXPECT_EQ(lf.HeartRate, crlf.HeartRate);
    EXPECT_EQ(lf.Note, crlf.Note);
}

TEST(PolarFile, ShortModesAndRecordingsPastOneDay) {
    // SMode too short for a position: neither "0" nor "1".
    TPolarFile d = Read(Hrm(Params({"SMode=1"}), {{"[HRData]", {"140\t100"}}}));
    // A missing position reads as neither flag: cadence needs a 1 and stays off, metric needs a 0
    // and stays off too.
    EXPECT_TRUE(d.IsSpeedRecorded);
    EXPECT_FALSE(d.IsCadenceRecorded);
    EXPECT_FALSE(d.IsMetric);

    // A 26-hour ultra: sample times run on past a day.
    QStringList rows(196, "120");
    // 196 samples at 480 s end at 195 x 480 = 93600 s, 26 hours, matching the header's length past
    // one day.
    d = Read(Hrm(Params({"Interval=480", "Length=26:00:00.0"}), {{"[HRData]", rows}}));
    ASSERT_EQ(d.Stage, TPolarFile::Complete);
    EXPECT_DOUBLE_EQ(d.Time[195] * SecsPerDay, 93600);
    EXPECT_DOUBLE_EQ(d.ExerciseDuration * 24, 26);
    EXPECT_DOUBLE_EQ(d.Swap1, d.ExerciseDuration);   // no swap times: limit set 1 throughout
}

// The header's interval and length: an interval that is no time step is refused as an
// unknown version is; every other is read as seconds, and the header's length stands unless
// it is missing, no time, 0, or over a day longer than the samples. The limit sets end with it.
// The chart's summary of a stored file reads the header the same way.
TEST(PolarFile, IntervalsAndLengthsOfTheHeader) {
    // The device readers are installed before the Polar chart is made; the dialog log is cleared
    // before each summary so that any box seen is the summary's own.
    InstallDeviceReaders();
    std::unique_ptr<THeartChart> chart(MakeDeviceChart(TDeviceChart::Polar, nullptr));
    ASSERT_TRUE(chart);
    for (const THrmLengthCase &c : HrmLengthCases()) {
        SCOPED_TRACE(HrmLengthName(c));
        const QByteArray file = HrmLengthFile(c);
        const TPolarFile d = Read(file);
        hvtest::dialogs().shown.clear();
        const std::unique_ptr<THeartDataObject> summary = chart->ExtractTelemetry(Write("summary.hrm", file));
        if (c.Seconds == HrmRefused) {
            EXPECT_EQ(d.Stage, TPolarFile::NotRead);
            EXPECT_EQ(d.Boxes, (TPolarBoxes{TPolarBox::Warning}));
            EXPECT_TRUE(d.Time.empty());
            continue;
        }
        ASSERT_EQ(d.Stage, TPolarFile::Complete);
        EXPECT_TRUE(d.Boxes.empty());
        EXPECT_NEAR(d.ExerciseDuration * SecsPerDay, c.Seconds, 1e-6);
        EXPECT_NEAR(d.Swap1 * SecsPerDay, c.Seconds, 1e-6);
        ASSERT_EQ(int(d.Time.size()), c.Samples);
        // With interval 238 the first beat already ends at 0.5 s, so the last time is 0.5 x
        // Samples; other intervals start at 0 and end at step x (Samples - 1).
        const double step = QString(c.Interval) == "238" ? 0.5 : QString(c.Interval).toDouble();
        EXPECT_NEAR(d.Time.back() * SecsPerDay, step * (c.Samples - (step == 0.5 ? 0 : 1)), 1e-6);
        ASSERT_TRUE(summary);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        EXPECT_NEAR(summary->ExerciseDuration * SecsPerDay, c.Seconds, 1e-6);
    }
}

// Where the three limit sets end: the whole exercise for set 1 (set 3 for the F6 link)
// without swap times, the two times of the section, or nothing when one is no time.
TEST(PolarFile, SwapTimesOfTheLimitSets) {
    // Without swap times set 1 (set 3 with F6) runs the whole 20 s; two times split it at 5 s and
    // 12 s, the 12.5 read as 12; a single time counts as none, and a time that is no time zeroes
    // all three.
    struct {
        QStringList swap;
        bool f6;
        std::array<double, 3> seconds;
    } cases[] = {
        {{}, false, {20, 0, 0}},
        {{}, true, {0, 0, 20}},
        {{"0:00:05.0", "0:00:12.5"}, false, {5, 12, 20}},
        {{"0:00:05.0"}, false, {20, 0, 0}},
        {{"0:00:05.0", "later"}, true, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        TPolarReadOptions o;
        o.F6 = c.f6;
        std::vector<TSection> sections;
        if (!c.swap.isEmpty())
            sections.push_back({"[SwapTimes]", c.swap});
        sections.push_back({"[HRData]", {"140", "150"}});
        const TPolarFile d = Read(Hrm(Params(), sections), o);
        const std::string name = c.swap.join(",").toStdString() + (c.f6 ? " F6" : "");
        EXPECT_TRUE(d.Boxes.empty()) << name;
        EXPECT_DOUBLE_EQ(d.Swap1 * SecsPerDay, c.seconds[0]) << name;
        EXPECT_DOUBLE_EQ(d.Swap2 * SecsPerDay, c.seconds[1]) << name;
        EXPECT_DOUBLE_EQ(d.Swap3 * SecsPerDay, c.seconds[2]) << name;
    }
}

TEST(PolarFile, HeartZoneShares) {
    TPolarReadOptions o;
    // The zone callback receives the file's date and fills the six heart ranges the shares are
    // counted in.
    o.Zones = [](TDateTime ADate, THeartRanges &ARanges, TPowerRanges &) {
        EXPECT_DOUBLE_EQ(ADate, EncodeDate(2014, 3, 5));
        ARanges = {180, 160, 140, 120, 100, 0};
    };
    const TPolarFile d = Read(Hrm(Params(), {{"[HRData]", {"181", "160", "100", "0"}}}), o);
    EXPECT_EQ(d.Zones, (std::array<double, 6>{25, 0, 25, 0, 0, 50}));
}

// ---- lap distances written back -----------------------------------------------------------------------

TEST(PolarFile, LapDistancesWrittenBackKeepEveryOtherByte) {
    QByteArray file = Hrm(Params(), {{"[Note]", {"Cafe"}},
                                           {"[IntTimes]", Lap("0:00:05.0", "0\t1\t0\t0\t0\t0") +
                                                              Lap("0:00:10.0", "0\t2\t0\t0\t0\t0") +
                                                              Lap("0:00:15.0", "0\t3")},
                                           {"[HRData]", {"140"}}});
    file.replace("Cafe", "Caf\xe9");   // a Windows-1252 note
    bool write = false;
    // Per-lap kilometres become running totals in metres: 1.0, 1.5, 1.5 give 1000, 2500, 4000; the
    // fourth value has no lap, and the short third row gets its distance all the same; every other
    // byte, the Windows-1252 note included, stays as it was.
    const QByteArray out = SetHrmLapDistances(file, {1.0, 1.5, 1.5, 9.0}, false, write);
    EXPECT_TRUE(write);
    QByteArray expected = file;
    expected.replace("0\t1\t0\t0", "0\t1000\t0\t0").replace("0\t2\t0\t0", "0\t2500\t0\t0").replace("\r\n0\t3\r\n", "\r\n0\t4000\r\n");
    EXPECT_EQ(out, expected);

    // Miles of a metric file shown converted; a per-lap file keeps per-lap values.
    EXPECT_TRUE(SetHrmLapDistances(file, {1.0}, true, write).contains("0\t1609\t0\t0"));
    const QByteArray perLap = Hrm(Params(), {{"[IntTimes]", Lap("0:00:05.0", "0\t3000\t0\t0\t0\t0") +
                                                                 Lap("0:00:10.0", "0\t1000\t0\t0\t0\t0")}});
    // This file's falling distances mark it per-lap, so each lap keeps its own 2000 m rather than
    // a running total.
    const QByteArray written = SetHrmLapDistances(perLap, {2.0, 2.0}, false, write);
    EXPECT_TRUE(written.contains("0\t2000\t0\t0\t0\t0\r\n0\t0\t0\t0\t0\t0\r\n0:00:10.0"));
    EXPECT_EQ(written.count("0\t2000\t0"), 2);

    // Version 105 is left alone.
    const QByteArray old = Hrm(Params({}, "000000000", "105"), {{"[IntTimes]", {"0:00:05.0", "0", "0"}}});
    // A version 105 file comes back byte for byte and the write flag turns false.
    EXPECT_EQ(SetHrmLapDistances(old, {1.0}, false, write), old);
    EXPECT_FALSE(write);
}

// ---- real monitor files ----------------------------------------------------------------------------------

TEST(PolarFile, RealMonitorFiles) {
    HV_REQUIRE_FIXTURES();
    const QStringList files = QDir(hvtest::fixture("hrm")).entryList({"*.hrm"}, QDir::Files, QDir::Name);
    // Seven .hrm files are expected in the fixtures folder, read in name order.
    ASSERT_EQ(files.size(), 7);
    for (const QString &name : files) {
        bool failed = false;
        const QStringList lines = LoadHrmLines(hvtest::fixture("hrm/" + name), failed);
        TPolarFile d;
        ReadPolarFile(lines, {}, d);
        EXPECT_EQ(d.Stage, TPolarFile::Complete) << name.toStdString();
        EXPECT_TRUE(d.Boxes.empty()) << name.toStdString();
        // Each [HRData] row yields one sample, and the duration equals the header's Length.
        EXPECT_EQ(qsizetype(d.Time.size()), GetHrmSection(lines, "[HRData]").size()) << name.toStdString();
        TDateTime length = 0;
        ASSERT_TRUE(ParseHrmTime(GetHrmKey(GetHrmSection(lines, "[Params]"), "Length"), true, length));
        EXPECT_DOUBLE_EQ(d.ExerciseDuration, length) << name.toStdString();
        for (const TLapDetails &lap : d.Laps)
            EXPECT_GE(lap.Distance, 0) << name.toStdString();
        if (name == "s410-sample.hrm") {
            EXPECT_EQ(d.Time.size(), 110u);
        }
        if (name == "s725__cycling-metric.hrm") {
            EXPECT_EQ(d.Time.size(), 3720u);
            EXPECT_TRUE(d.LapsPerLap);
        }
        if (name == "09052101.hrm") {
            EXPECT_EQ(d.Monitor, 22);
            EXPECT_NEAR(d.Distance, 11.6196, 1e-4);
        }
    }
    TPolarReadOptions convert;
    convert.Convert = true;
    bool failed = false;
    TPolarFile s725;
    // The same cycling file read again with conversion, so its distance is in miles.
    ReadPolarFile(LoadHrmLines(hvtest::fixture("hrm/s725__cycling-metric.hrm"), failed), convert, s725);
    EXPECT_NEAR(s725.Distance, 69.4072, 1e-4);
}

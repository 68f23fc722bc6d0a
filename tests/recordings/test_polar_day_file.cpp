// The editor's readers of Polar files without an editor: the sample store of a heart-rate
// file, the person file's sports and the day file's exercises.
#include "recordings/PolarDayFile.h"
#include "PolarTestFiles.h"

#include <gtest/gtest.h>

using namespace polartest;

namespace {

// Five heart-rate and seven power limits, from the top down, passed to every read.
const std::array<int, 5> kBounds{180, 160, 140, 120, 100};
const std::array<int, 7> kPowerBounds{0, 300, 250, 200, 150, 100, 50};

// Sets the store's Speed and Altitude flags before the read, reads with the fixed limits, copies
// the result code out only when AResult is given, and returns the store however the read ended.
THrmSampleStore ReadStore(const QStringList &ALines, bool ASpeed = false, bool AAltitude = false,
                          THrmReadResult *AResult = nullptr) {
    THrmSampleStore s;
    s.Speed = ASpeed;
    s.Altitude = AAltitude;
    const THrmReadResult r = ReadHrmStatisticsLines(ALines, kBounds, kPowerBounds, s);
    if (AResult)
        *AResult = r;
    return s;
}

QStringList Lines(const QByteArray &AFile) { return QString::fromUtf8(AFile).split("\r\n"); }

} // namespace

TEST(PolarEditorReaders, SampleStoreTable) {
    // In the bounds case 160 lands in zone 2 and 181, above the top limit, in none; one sample
    // leaves every share at 0; the same altitudes climb 20 when metric and 10 when the eighth
    // SMode position is 1.
    struct {
        const char *name;
        QStringList extra;
        QStringList rows;
        bool altitude;
        std::array<double, 5> zones;
        double powerZone7;
        int climbed;
    } cases[] = {
        {"bounds", {}, {"181", "160", "100", "0"}, false, {0, 25, 0, 0, 50}, 100, 0},
        {"one sample", {}, {"150"}, false, {0, 0, 0, 0, 0}, 0, 0},
        {"first heart rate 0", {}, {"0", "170"}, false, {100, 0, 0, 0, 0}, 100, 0},
        {"climb metric", {"SMode=001000000"}, {"150\t100", "150\t113", "150\t110", "150\t120"}, true,
         {0, 100, 0, 0, 0}, 100, 20},
        {"climb imperial", {"SMode=001000010"}, {"150\t100", "150\t113", "150\t110", "150\t120"}, true,
         {0, 100, 0, 0, 0}, 100, 10},
    };
    for (const auto &c : cases) {
        const THrmSampleStore s = ReadStore(Lines(Hrm(Params(c.extra), {{"[HRData]", c.rows}})), false, c.altitude);
        for (size_t z = 0; z < 5; ++z)
            EXPECT_DOUBLE_EQ(s.HeartZones[z], c.zones[z]) << c.name << " zone " << z + 1;
        EXPECT_DOUBLE_EQ(s.PowerZones[6], c.powerZone7) << c.name;
        EXPECT_EQ(s.Climbed, c.climbed) << c.name;
    }
}

TEST(PolarEditorReaders, BeatToBeatSummaryTripAndLapTemperatures) {
    // Interval=238 makes each row a beat interval in ms: 500 gives 60000 / 500 = 120 bpm, 0 gives
    // 0 and adds no time, and 600.4 counts as 600, so the third time is 0.5 + 0 + 0.6 = 1.1 s.
    THrmSampleStore s = ReadStore(Lines(Hrm(Params({"Interval=238"}), {{"[HRData]", {"500", "0", "600.4"}}})));
    EXPECT_EQ(s.HeartRate, (std::vector<double>{120, 0, 100}));
    EXPECT_NEAR(s.Time[2] * SecsPerDay, 1.1, 1e-9);

    struct {
        const char *line;
        double in, below, above;
    } summaries[] = {{"100\t10\t100\t50\t20\t20", 100, 0, 0},
                     {"100\t10\t20\t50\t15\t5", 50, 20, 30},
                     {"0\t10\t20\t50\t15\t5", 0, 0, 0},
                     {"100\tx", 0, 0, 0}};
    // A first field of 0, or a line that stops at a non-number, leaves all three shares at 0.
    for (const auto &c : summaries) {
        s = ReadStore(Lines(Hrm(Params(), {{"[Summary-123]", {c.line}}, {"[HRData]", {"140"}}})));
        EXPECT_DOUBLE_EQ(s.InZone, c.in) << c.line;
        EXPECT_DOUBLE_EQ(s.BelowZone, c.below) << c.line;
        EXPECT_DOUBLE_EQ(s.AboveZone, c.above) << c.line;
    }

    // The trip distance in its three forms; without it, the samples' distance.
    for (const auto &[trip, km] : {std::pair{"123", 12.3}, {"12,3", 12.3}, {"12.3", 12.3}}) {
        s = ReadStore(Lines(Hrm(Params({"SMode=100000000"}), {{"[Trip]", {trip}}, {"[HRData]", {"140\t360"}}})), true);
        EXPECT_DOUBLE_EQ(s.FileDistance, km) << trip;
    }
    // 360 reads as 36 km/h; one 5 s step at that speed is 0.05 km and the 0 sample adds none, so
    // the rolling average, which skips the standstill, is 36 and the plain one 18.
    s = ReadStore(Lines(Hrm(Params({"SMode=100000000"}), {{"[HRData]", {"140\t360", "140\t0"}}})), true);
    EXPECT_DOUBLE_EQ(s.FileDistance, 0.05);
    EXPECT_DOUBLE_EQ(s.RollingAverage, 36);
    EXPECT_DOUBLE_EQ(s.AverageSpeed, 18);
    EXPECT_DOUBLE_EQ(s.MaximumSpeed, 36);

    // Lap temperatures are tenths of a degree: 21.5 and 18.5 average 20.
    s = ReadStore(Lines(Hrm(Params(), {{"[IntTimes]", Lap("0:00:05.0", "0\t0\t0\t215\t0\t0") +
                                                          Lap("0:00:10.0", "0\t0\t0\t185\t0\t0")},
                                       {"[HRData]", {"140"}}})));
    EXPECT_DOUBLE_EQ(s.LapTemperature, 20);

    THrmReadResult result = THrmReadResult::Ok;
    ReadStore(Lines(Hrm(Params(), {{"[HRData]", {}}})), false, false, &result);
    EXPECT_EQ(result, THrmReadResult::NoSamples);
    // A row that is no number ends the read as Failed, keeping only the row read before it.
    s = ReadStore(Lines(Hrm(Params(), {{"[HRData]", {"140", "1x", "150"}}})), false, false, &result);
    EXPECT_EQ(result, THrmReadResult::Failed);
    EXPECT_EQ(s.HeartRate.size(), 1u);
}

TEST(PolarEditorReaders, PersonAndDayFiles) {
    // Each sport is five number lines followed by its name; the four numbers left before
    // [PersonHRZones] make no sport.
    const QStringList person{"[PersonInfo]", "x", "[PersonSports]", "1", "2", "3", "4", "5", "Running", "1", "2", "3",
                             "4", "5", "Cycling", "1", "2", "3", "4", "[PersonHRZones]", "9"};
    const QStringList sports = ReadPolarPersonLines(person);
    EXPECT_EQ(sports, (QStringList{"Running", "Cycling"}));
    QStringList broken = person;
    // Dropping one number line shifts the names out of place, and the reader then returns no
    // sports at all.
    broken.removeAt(4);
    EXPECT_TRUE(ReadPolarPersonLines(broken).isEmpty());

    // Sport numbers count from 1; 0 and a number past the list both give Unknown.
    EXPECT_EQ(GetPolarSportName(sports, 0), "Unknown");
    EXPECT_EQ(GetPolarSportName(sports, 2), "Cycling");
    EXPECT_EQ(GetPolarSportName(sports, 3), "Unknown");
    EXPECT_EQ(TabFieldToInt("1\t2\t3", 7), 3);
    EXPECT_EQ(ParseIntOrZero("x"), 0);

    // Three exercises announced, two present; a note line number and a text line number
    // beyond the file leave their values empty.
    const QStringList day{"[DayInfo]", "100\t1\t2\t6", "20140305\t3", "x", "Windy day",
                          "[ExerciseInfo1]", "101\t1\t7", "0\t0\t0\t0\t25200\t3600", "2\t0\t0\t0\t0\t640",
                          "0", "0", "60\t60\t120\t120\t300\t300", "600\t600\t1200\t1200", "0", "Endurance",
                          "Nice ride", "14030501.hrm",
                          "[ExerciseInfo3]", "101\t1\t99", "0\t0\t0\t0\t3600\t60", "0"};
    TPolarDay d;
    ASSERT_TRUE(ReadPolarDayLines(day, sports, d));
    EXPECT_EQ(d.Date, EncodeDate(2014, 3, 5));
    EXPECT_EQ(d.Count, 3);
    EXPECT_EQ(d.Note, "Windy day");
    ASSERT_EQ(d.Exercises.size(), 2u);
    const TPolarDayExercise &a = d.Exercises[0], &b = d.Exercises[1];
    // Start and duration come as seconds, 25200 s (7:00) and 3600 s; sport number 2 picks Cycling.
    EXPECT_DOUBLE_EQ(a.Start, EncodeTime(7, 0, 0, 0));
    EXPECT_DOUBLE_EQ(a.Duration, EncodeTime(1, 0, 0, 0));
    EXPECT_EQ(a.Sport, "Cycling");
    EXPECT_EQ(a.Type, "Endurance");
    EXPECT_EQ(a.Comment, "Nice ride");
    // Each pair sums neighbouring fields of the two zone lines: 60 + 60, 120 + 120, 300 + 300, 600
    // + 600 and 1200 + 1200.
    EXPECT_EQ(a.ZonePairs, (std::array<int, 5>{120, 240, 600, 1200, 2400}));
    EXPECT_EQ(b.Sport, "Unknown");
    EXPECT_EQ(b.Type, "");

    // The file name matches regardless of case; the energy 640 is the sixth field of the sport
    // line.
    const TPolarDayEntry entry = FindPolarDayEntry(day, "14030501.HRM");
    EXPECT_TRUE(entry.Found);
    EXPECT_EQ(entry.Type, "Endurance");
    EXPECT_EQ(entry.Energy, 640);
    EXPECT_EQ(entry.SportNumber, 2);
    EXPECT_FALSE(FindPolarDayEntry(day, "other.hrm").Found);
    // Lines without a [DayInfo] section are refused.
    EXPECT_FALSE(ReadPolarDayLines({"[Nothing]"}, sports, d));
}

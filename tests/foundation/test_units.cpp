/*
 * Checks the sport-unit helpers against a small in-memory sports table: speed and pace from a
 * duration and a distance, conversions among km, metres, miles and yards and between speed units,
 * lookups of a sport's unit, points and colour, and the distance and intensity point rules.
 * MakeSports builds the table each test reads, and HMS turns hours, minutes and seconds into the
 * day fractions TDateTime holds. Most helpers take the table directly; the overloads without one
 * read the table registered with SetSportsTable, which the test sets back to nullptr when done.
 */
#include "foundation/HVUtilities_Units.h"
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// Columns per row: sport, distance unit, speed unit, pace base as text (the distance a pace is
// given for), points, colour and class. Rowing's pace base "0", Yoga's unknown speed unit "none"
// and its non-numeric pace base "x" exist only to reach edge cases.
std::unique_ptr<hv::DataSet> MakeSports()
{
    auto ds = std::make_unique<hv::DataSet>();
    ds->AddField("Sport", hv::FieldType::String, 32);
    ds->AddField("Unit", hv::FieldType::String, 10);
    ds->AddField("Speed", hv::FieldType::String, 10);
    ds->AddField("Pace", hv::FieldType::String, 10);
    ds->AddField("Points", hv::FieldType::Integer);
    ds->AddField("Colour", hv::FieldType::Integer);
    ds->AddField("Class", hv::FieldType::String, 10);
    ds->CreateDataSet();
    ds->AppendRecord({"Running", "km", "kph", "1", 10, 0x0000FF, ""});
    ds->AppendRecord({"Swimming", "metres", "m/s", "100", 4, 0xFF0000, ""});
    ds->AppendRecord({"Cycling", "miles", "mph", "1", 3, 0x00FF00, ""});
    ds->AppendRecord({"Rowing", "yards", "y/s", "0", 1, 0, ""});
    ds->AppendRecord({"Yoga", "km", "none", "x", 0, 0, ""});
    return ds;
}

// Day fraction, e.g. HMS(0, 6, 0) = 360 / 86400.
TDateTime HMS(int h, int m, int s) { return (h * 3600.0 + m * 60.0 + s) / SecsPerDay; }

} // namespace

TEST(SpeedAndPace, ComputesInTheSportsUnits)
{
    auto sports = MakeSports();
    struct Case { const char *sport; TDateTime duration; double distance; bool ok; double speed; TDateTime pace; };
    // Worked: Running, 10 km in 1 hour, gives 10 kph and 6 minutes per 1 km; Swimming, 1500 m in
    // 1500 s, gives 1.0 m/s and, at base 100 m, 25 min / 15 = 1:40; Cycling, 45 miles in 2 hours,
    // gives 22.5 mph. In the 25-hour case speed uses only the 1-hour time-of-day part while pace
    // divides the whole duration.
    const Case cases[] = {
        {"Running", HMS(1, 0, 0), 10.0, true, 10.0, HMS(0, 6, 0)},
        {"Swimming", HMS(0, 25, 0), 1500.0, true, 1.0, HMS(0, 1, 40)},
        {"Cycling", HMS(2, 0, 0), 45.0, true, 22.5, HMS(2, 0, 0) / 45.0},
        {"Running", 1.0 + HMS(1, 0, 0), 10.0, true, 10.0, (1.0 + HMS(1, 0, 0)) / 10.0}, // 25 hours: speed of 1 hour
        {"Yoga", HMS(1, 0, 0), 5.0, true, 0.0, 0.0},      // unknown speed unit, pace base not a number
        {"Unknown", HMS(1, 0, 0), 5.0, true, 0.0, 0.0},   // sport not in the table
        {"Rowing", HMS(1, 0, 0), 5.0, false, 0.0, 0.0},   // pace base 0
        {"Running", 0.4 / SecsPerDay, 1.0, false, 0.0, 0.0}, // under one second
    };
    for (const Case &c : cases) {
        // Outputs are only compared when the call succeeds; the seeds matter in the refusal test.
        double speed = -1, pace = -1;
        const bool ok = CalculateSpeedAndPace(sports.get(), c.sport, speed, c.duration, c.distance, pace);
        SCOPED_TRACE(c.sport);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(speed, c.speed);
            EXPECT_NEAR(pace, c.pace, 1e-9);
        }
    }
}

TEST(SpeedAndPace, RefusesWithoutTouchingTheOutputs)
{
    auto sports = MakeSports();
    struct Case { const char *sport; TDateTime duration; double distance; };
    // Each call is expected to refuse: exactly one day has no time-of-day part, then zero
    // duration, zero distance and a blank sport name.
    const Case cases[] = {
        {"Running", 1.0, 10.0},          // exactly 24 hours: no time-of-day part
        {"Running", 0.0, 10.0},
        {"Running", HMS(1, 0, 0), 0.0},
        {"   ", HMS(1, 0, 0), 10.0},
    };
    for (const Case &c : cases) {
        // Seeds that a refusal must leave as they are.
        double speed = 7, pace = 8;
        EXPECT_FALSE(CalculateSpeedAndPace(sports.get(), c.sport, speed, c.duration, c.distance, pace));
        EXPECT_EQ(speed, 7);
        EXPECT_EQ(pace, 8);
    }
}

TEST(SpeedAndPace, MissingOrClosedTableGivesZeros)
{
    double speed = 7, pace = 8;
    // A missing table is not a refusal: it returns true and zeros both outputs.
    EXPECT_TRUE(CalculateSpeedAndPace(nullptr, "Running", speed, HMS(1, 0, 0), 10, pace));
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(pace, 0);
    auto sports = MakeSports();
    // A closed table behaves like a missing one.
    sports->Close();
    speed = 7;
    EXPECT_TRUE(CalculateSpeedAndPace(sports.get(), "Running", speed, HMS(1, 0, 0), 10, pace));
    EXPECT_EQ(speed, 0);
}

TEST(DistanceUnits, ConvertBetweenTheFourUnits)
{
    // A function pointer lets one table cover all four converters. Worked: 1760 yards is 1609.344
    // m, which the miles factor brings to just under 1. Unit names match exactly, so "Miles" and
    // an unknown unit return the input.
    struct Case { double (*fn)(const QString &, double); const char *unit; double in, out; };
    const Case cases[] = {
        {DistanceToKM, "miles", 1, 1.609344}, {DistanceToKM, "metres", 1500, 1.5}, {DistanceToKM, "yards", 1000, 0.9144},
        {DistanceToKM, "km", 3, 3}, {DistanceToMetres, "miles", 1, 1609.344}, {DistanceToMetres, "km", 2, 2000},
        {DistanceToMetres, "yards", 100, 91.44}, {DistanceToMiles, "km", 10, 6.21371192},
        {DistanceToMiles, "metres", 1000, 0.621371192}, {DistanceToMiles, "yards", 1760, 0.99999999968},
        {DistanceToYards, "miles", 1, 1760}, {DistanceToYards, "km", 1, 1093.6133}, {DistanceToYards, "metres", 100, 109.36133},
        {DistanceToKM, "Miles", 5, 5}, // names compared exactly: anything else is unchanged
        {DistanceToYards, "furlongs", 5, 5},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.fn(c.unit, c.in), c.out, 1e-9) << c.unit;
}

// A distance or a speed in another unit, by its name or its short name: a speed is its
// distance over an hour, a minute or a second. A distance and a speed, or a name that is
// neither, do not convert, and the output is left as it was.
TEST(DistanceUnits, DistancesAndSpeedsConvertByName)
{
    // NAN marks a pair expected not to convert. Worked: 100 m/min is 6000 m an hour, 6 kph; 1 mph
    // is 1609.344 m / 3600 s = 0.44704 m/s.
    const struct {
        const char *from, *to;
        double in, out;    // out NAN: no conversion
    } cases[] = {
        {"km", "m", 1.5, 1500},      {"m", "km", 800, 0.8},          {"mi", "km", 1, 1.609344},
        {"km", "miles", 10, 6.21371192}, {"yd", "metres", 100, 91.44}, {"metres", "yd", 100, 109.36133},
        {"km", "km", 3, 3},          {"kph", "mph", 10, 6.21371192}, {"km/h", "kph", 12, 12},
        {"m/s", "kph", 1, 3.6},      {"mph", "m/s", 1, 0.44704},     {"y/s", "m/s", 1, 0.9144},
        {"m/min", "kph", 100, 6},    {"kph", "km", 10, NAN},         {"km", "m/s", 1, NAN},
        {"min/km", "km", 5, NAN},    {"furlongs", "km", 5, NAN},     {"Km", "m", 1, NAN},
    };
    for (const auto &c : cases) {
        double out = -1;
        const bool converted = ConvertDistanceOrSpeed(c.from, c.to, c.in, out);
        EXPECT_EQ(converted, !std::isnan(c.out)) << c.from << " to " << c.to;
        // On a refusal the expected output is the -1 seed, proving it was not written.
        EXPECT_NEAR(out, std::isnan(c.out) ? -1 : c.out, 1e-9) << c.from << " to " << c.to;
    }
}

TEST(DistanceUnits, SportDistanceFollowsTheSportsUnit)
{
    auto sports = MakeSports();
    // Swimming's unit is metres, so 1500 becomes 1.5 km; Cycling's is miles, so 2 becomes 2 ×
    // 1609.344 = 3218.688 m. dcDefault and an unknown sport return the input unchanged.
    EXPECT_NEAR(ConvertSportDistance(sports.get(), "Swimming", dcKM, 1500), 1.5, 1e-12);
    EXPECT_NEAR(ConvertSportDistance(sports.get(), "Cycling", dcMetre, 2), 3218.688, 1e-9);
    EXPECT_EQ(ConvertSportDistance(sports.get(), "Cycling", dcDefault, 2), 2);
    EXPECT_EQ(ConvertSportDistance(sports.get(), "Unknown", dcKM, 2), 2);
    // The lookup moves the table's cursor and leaves it on the found sport's record.
    EXPECT_EQ(sports->FieldByName("Sport")->AsString(), "Cycling"); // cursor left on the sport
}

TEST(SportUnits, UnitPointsAndColour)
{
    auto sports = MakeSports();
    struct Case { const char *sport; bool abbreviate; bool found; const char *unit; int points; };
    // With abbreviate, metres gives m, miles mi and yards yd, while km stays km; a sport that is
    // not found still writes "" and 0 over the seeds.
    const Case cases[] = {
        {"Running", true, true, "km", 10}, {"Swimming", true, true, "m", 4}, {"Swimming", false, true, "metres", 4},
        {"Cycling", true, true, "mi", 3}, {"Rowing", true, true, "yd", 1}, {"Nope", true, false, "", 0},
    };
    for (const Case &c : cases) {
        QString unit = "x";
        int points = -1;
        EXPECT_EQ(GetSportUnitAndPoints(sports.get(), c.sport, unit, points, c.abbreviate), c.found);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(points, c.points);
    }
    int colour = 0;
    EXPECT_TRUE(GetSportColour(sports.get(), "Swimming", colour));
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_FALSE(GetSportColour(sports.get(), "Nope", colour));
    // A sport that is not found sets the colour to 0xFFFFFF instead of leaving it.
    EXPECT_EQ(colour, 0xFFFFFF);

    // The forms without a table read the registered sports table, and answer
    // "not found" while none is registered.
    SetSportsTable(nullptr);
    EXPECT_FALSE(GetSportColour("Swimming", colour));
    // Registered for the table-less overloads; it is cleared again before sports is destroyed, so
    // no later test can reach a dangling table.
    SetSportsTable(sports.get());
    QString unit;
    int points = 0;
    EXPECT_TRUE(GetSportUnitAndPoints("Cycling", unit, points, false));
    EXPECT_EQ(unit, "miles");
    SetSportsTable(nullptr);
}

TEST(SportPoints, DistanceAndIntensity)
{
    // The expected values fit points × distance in miles, rounded half to even: 10 km is 6.2137
    // miles, × 10 = 62.1, giving 62; 1609.344 m and 1760 yards are one mile each; an unknown unit
    // gives 0.
    EXPECT_EQ(GetDistancePoints("km", 10, 10), 62);
    EXPECT_EQ(GetDistancePoints("miles", 3, 2.5), 8);   // 7.5 rounds to the even 8
    EXPECT_EQ(GetDistancePoints("miles", 1, 6.5), 6);   // 6.5 rounds to the even 6
    EXPECT_EQ(GetDistancePoints("metres", 10, 1609.344), 10);
    EXPECT_EQ(GetDistancePoints("yards", 10, 1760), 10);
    EXPECT_EQ(GetDistancePoints("parsecs", 10, 100), 0);

    // perHour[i] is what one hour at level i earns, by the values the code returns; levels 0 and
    // 11 earn nothing.
    const int perHour[] = {0, 7, 6, 5, 4, 3, 10, 9, 8, 2, 1, 0};
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(GetIntensityPoints(i, HMS(1, 0, 0)), perHour[i]) << i;
    // Points scale with time: 1.5 hours at level 6 gives 10 × 1.5 = 15, and 2.5 hours at level 10
    // gives 2.5, which rounds to 2.
    EXPECT_EQ(GetIntensityPoints(6, HMS(1, 30, 0)), 15);
    EXPECT_EQ(GetIntensityPoints(0, HMS(1, 30, 0)), 0);
    EXPECT_EQ(GetIntensityPoints(6, 2.0 + HMS(1, 30, 0)), 15); // whole days dropped
    EXPECT_EQ(GetIntensityPoints(10, HMS(2, 30, 0)), 2);       // 2.5 rounds to the even 2
}

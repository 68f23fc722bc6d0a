// What the calendar shows, worked out without a widget: captions, exercise lines, totals,
// row heights and strip colours.
#include "planner/PlannerData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace planner_data_test {

namespace {

// Converts hours to the day fraction TDateTime uses: Hours(6) is 0.25 and Hours(4.5) is 0.1875.
TDateTime Hours(double AHours) { return AHours / 24.0; }

} // namespace

// A true second argument marks the first cell, which names the month; otherwise only the first of
// a month does. A day style with an empty description shows the style's default label, a
// description replaces it, and style 0 shows the bare day.
TEST(PlannerData, DayLabelsNameTheMonthOnTheFirstCellAndOnEveryFirst) {
    EXPECT_EQ(PlannerDayLabel(EncodeDate(2015, 3, 30), true), "30 March");
    EXPECT_EQ(PlannerDayLabel(EncodeDate(2015, 4, 1), false), "1 April");
    EXPECT_EQ(PlannerDayLabel(EncodeDate(2015, 4, 2), false), "2");
    const QStringList labels = PlannerDefaultStyleLabels();
    EXPECT_EQ(PlannerDayCaption(EncodeDate(2015, 4, 2), false, 1, "", labels), "2 - Race Day");
    EXPECT_EQ(PlannerDayCaption(EncodeDate(2015, 4, 2), false, 1, "10k in the park", labels), "2 - 10k in the park");
    EXPECT_EQ(PlannerDayCaption(EncodeDate(2015, 4, 2), false, 0, "ignored", labels), "2");
}

// Period 3 takes its name from the default period names. A nonzero programme week number replaces
// the ISO week. Periods 0, -1 and 9 all leave only the week number.
TEST(PlannerData, WeekCaptionsShowThePeriodWithTheProgrammeOrIsoWeek) {
    const QStringList periods = PlannerDefaultPeriodNames();
    const TDateTime sunday = EncodeDate(2015, 4, 5); // ISO week 14
    struct Case { int period, weekNo; const char *caption; };
    for (const Case &c : {Case{3, 0, "Build - 14"}, Case{3, 2, "Build - 2"}, Case{0, 2, "14"}, Case{-1, 0, "14"},
                          Case{9, 0, "14"}})
        EXPECT_EQ(PlannerWeekCaption(c.period, c.weekNo, sunday, periods), c.caption) << c.period << "/" << c.weekNo;
}

// Day codes are yyyymmdd and week codes are the ISO year and week, so 29 December 2008 is week 1
// of 2009.
TEST(PlannerData, CodesOfDaysAndIsoWeeks) {
    EXPECT_EQ(PlannerDayCode(EncodeDate(2015, 3, 30)), "20150330");
    EXPECT_EQ(PlannerWeekCode(EncodeDate(2015, 4, 5)), "201514");
    // 1 January 2016 belongs to week 53 of 2015.
    EXPECT_EQ(PlannerWeekCode(EncodeDate(2016, 1, 1)), "201553");
    EXPECT_EQ(PlannerWeekCode(EncodeDate(2008, 12, 29)), "200901");
}

// The percentage is done over target: 4.5 / 6 = 75%. A zero target reports 0% rather than dividing
// by zero. Hours run past 24, as in 27:05.
TEST(PlannerData, TotalsAgainstTheTarget) {
    EXPECT_EQ(PlannerDurationLine(Hours(4.5), Hours(6)), "4:30 / 6:00 (75%)");
    EXPECT_EQ(PlannerDurationLine(Hours(4.5), 0), "4:30 / 0:00 (0%)");
    EXPECT_EQ(PlannerHoursMinutes(Hours(27) + 5 / 1440.0), "27:05");
    // A total a hair under the minute still shows the minute.
    EXPECT_EQ(PlannerDurationLine(Hours(1) - 1e-9, Hours(1)), "1:00 / 1:00 (100%)");
    // The distance and its unit lead the line whenever a unit is given, even at 0 ("0m Swim").
    // With no unit and no distance, the line starts with the sport.
    EXPECT_EQ(PlannerSportLine("Run", 42, "km", Hours(3.5)), "42km Run 3:30");
    EXPECT_EQ(PlannerSportLine("Yoga", 0, "", Hours(0.75)), "Yoga 0:45");
    EXPECT_EQ(PlannerSportLine("Swim", 0, "m", Hours(0.75)), "0m Swim 0:45");

    TPlannerWeekTotals t;
    t.Duration = Hours(4.5);
    t.Points = 120;
    t.Distance = 31.4;
    t.Calories = 2400;
    t.Climbed = 350;
    t.Count = 3;
    // Lines come in a fixed order: points, duration against target, distance, calories, climbed
    // and count. The distance is rounded to whole units, so 31.4 becomes 31.
    EXPECT_EQ(PlannerTotalLines(t, Hours(6), TPlannerSummaryFlags(), "miles"),
              QStringList({"120 points", "4:30 / 6:00 (75%)", "31 miles", "2400 Cals", "climbed 350", "3 exercises"}));
    TPlannerSummaryFlags noDistance;
    noDistance.Distance = false;
    EXPECT_FALSE(PlannerTotalLines(t, 0, noDistance, "").join("|").contains("miles"));
}

TEST(PlannerData, ExerciseLinesFollowTheDetailLevel) {
    TPlannerExercise ex;
    ex.DateTime = EncodeDateTime(2015, 4, 1, 7, 5, 0, 0);
    ex.Person = "Ann";
    ex.Sport = "Run \"easy\"";
    ex.Event = "";
    ex.Group = "Long";
    ex.Duration = Hours(1.25);
    ex.Distance = 12.5;
    // Quotes are dropped from the sport. Low shows only the sport, and medium adds the duration
    // and group. High puts person, sport, event ("-" when empty), group, duration and distance
    // (two decimals) on separate \r lines.
    EXPECT_EQ(PlannerExerciseText(ex, PlannerDetailDefaults(dlLow), dlLow), "Run easy");
    EXPECT_EQ(PlannerExerciseText(ex, PlannerDetailDefaults(dlMedium), dlMedium), "Run easy 1:15 Long");
    EXPECT_EQ(PlannerExerciseText(ex, PlannerDetailDefaults(dlHigh), dlHigh), "Ann\rRun easy\r-\rLong\r1:15\r12.50");
    TPlannerDetailFlags timed = PlannerDetailDefaults(dlLow);
    timed.ShowTime = true;
    EXPECT_EQ(PlannerExerciseText(ex, timed, dlLow), "07:05 Run easy");
    TPlannerDetailFlags nothing = PlannerDetailDefaults(dlHigh);
    nothing.ShowSport = nothing.ShowEvent = nothing.ShowPerson = nothing.ShowGroup = nothing.ShowDistance =
        nothing.ShowDuration = false;
    // With every field switched off, the text becomes a prompt, and such flags count 0 lines per
    // exercise.
    EXPECT_EQ(PlannerExerciseText(ex, nothing, dlHigh), "Press [Customise...]!");

    EXPECT_EQ(PlannerLinesPerExercise(PlannerDetailDefaults(dlLow)), 1);
    EXPECT_EQ(PlannerLinesPerExercise(PlannerDetailDefaults(dlHigh)), 6);
    EXPECT_EQ(PlannerLinesPerExercise(nothing), 0);
}

TEST(PlannerData, RowsFillTheGridTheFirstOnesTakingTheSparePixels) {
    int sum = 0;
    for (int r = 0; r < 6; ++r) {
        // 300 less the 20-pixel header less one grid line per row leaves 274 pixels. 274 / 6 is 45
        // remainder 4, so rows 0 to 3 get 46.
        EXPECT_EQ(PlannerRowHeight(300, 20, 6, r), r < 4 ? 46 : 45) << r;
        sum += PlannerRowHeight(300, 20, 6, r) + 1;
    }
    EXPECT_EQ(20 + sum, 300);
    // No rows gives -1, and a header taller than the grid gives rows of 0.
    EXPECT_EQ(PlannerRowHeight(300, 20, 0, 0), -1);
    EXPECT_EQ(PlannerRowHeight(10, 20, 6, 0), 0);
}

TEST(PlannerData, LinesThatDoNotFitCloseUpButNeverOverlap) {
    const struct {
        int available, lines, pitch;
    } cases[] = {
        {78, 6, 13},   // room for all: the font's line height
        {200, 6, 13},  // more room: never further apart
        {72, 6, 12},   // a week's totals in the usual row: closer
        {40, 6, 11},   // far too little: never closer than the text's height
        {30, 0, 13},   // nothing below the strip
    };
    // Here 13 is the font's line height and 11 the text height. 78 / 6 = 13 keeps the full height
    // and 72 / 6 = 12 closes up. 40 / 6 would be 6, so it is held at 11. With 0 lines the full
    // height is used.
    for (const auto &c : cases)
        EXPECT_EQ(PlannerLinePitch(13, 11, c.available, c.lines), c.pitch) << c.available << " " << c.lines;
}

TEST(PlannerData, StripColoursOfStylesAndPeriods) {
    const QColor none(Qt::white);
    // With false, day style 1 decides the colour. With style 0, period 3 decides. With true, the
    // period decides even though a style is set.
    EXPECT_EQ(PlannerStripColour(false, 1, 3, none), QColor(0xFF, 0xAD, 0x9D));
    EXPECT_EQ(PlannerStripColour(false, 0, 3, none), QColor(0xFF, 0xFF, 0xBC));
    EXPECT_EQ(PlannerStripColour(true, 1, 3, none), QColor(0xFF, 0xFF, 0xBC));
    // No style with period -1, and style 8 with period 0, both fall back to the colour passed in.
    EXPECT_EQ(PlannerStripColour(false, 0, -1, none), none);
    EXPECT_EQ(PlannerStripColour(false, 8, 0, none), none);
    EXPECT_EQ(PlannerDayStyleColour(7), QColor(0xDF, 0xBE, 0xFF));
    EXPECT_EQ(PlannerPeriodColour(6), QColor(0xBD, 0xD5, 0xFF));
}

// Cell lines are split by \r\n and an exercise's own lines by \r. The second argument is lines per
// exercise, so three-line exercises a..c and d..f form 2 bands.
TEST(PlannerData, BandsFollowTheLinesOfTheCell) {
    // A caption and two exercises of three lines each.
    EXPECT_EQ(PlannerBandCount("2\r\na\rb\rc\r\nd\re\rf", 3, false), 2);
    EXPECT_EQ(PlannerBandCount("2\r\nRun\r\nBike", 1, false), 2);
    // The Week cell: caption, two sport lines, then the duration line.
    EXPECT_EQ(PlannerBandCount("14\r\n10km Run 1:00\r\n20mi Bike 1:00\r\n2:00 / 0:00 (0%)", 1, true), 2);
    // PlannerCellLines splits on both separators.
    EXPECT_EQ(PlannerCellLines("2\r\na\rb\r\nc"), QStringList({"2", "a", "b", "c"}));
}

TEST(PlannerData, DragTextsDroppedNamesAndRecordedFields) {
    EXPECT_EQ(PlannerDragText(dmtCopy, EncodeDate(2015, 3, 30)), "Copying exercises from 30/03/2015...");
    EXPECT_EQ(PlannerDragText(dmtMove, EncodeDate(2015, 3, 30)), "Moving exercises from 30/03/2015...");
    // A trailing parenthesised part and the space before it are cut. A name without one is kept as
    // it is, spaces included.
    EXPECT_EQ(PlannerDropName("Marathon Build (12 weeks)"), "Marathon Build");
    EXPECT_EQ(PlannerDropName(" Easy Run "), " Easy Run ");
    // These fields count as recorded; plan fields such as Duration, Sport and Comment, and the
    // HZ1Time and PZone1 names, do not.
    for (const char *name : {"heartfile2", "HeartAverage", "PowerToWeight", "CadenceMaximum", "AltitudeClimbed",
                             "HZone3", "Energy", "Temperature"})
        EXPECT_TRUE(PlannerIsRecordedField(name)) << name;
    for (const char *name : {"HZ1Time", "PZone1", "Duration", "Distance", "Sport", "Comment"})
        EXPECT_FALSE(PlannerIsRecordedField(name)) << name;
}

TEST(PlannerData, FilterDatesReadBackWhateverTheCentury) {
    // Dates are quoted as yyyy-mm-dd with the full year. The range includes its start and excludes
    // its end.
    EXPECT_EQ(PlannerFilterDate(EncodeDate(1970, 1, 5)), "'1970-01-05'");
    EXPECT_EQ(PlannerDayRangeFilter("DateTime", EncodeDate(2015, 3, 30), EncodeDate(2015, 3, 31)),
              "DateTime >= '2015-03-30' AND DateTime < '2015-03-31'");
}

} // namespace planner_data_test

/*
 * Tests date and time routines built on TDateTime, whose whole part counts days from 30 Dec 1899
 * (day 0) and whose fraction is the time of day. Formatting and parsing follow pattern strings and
 * an hv::FormatSettings, which is either passed in or installed globally with setFormatSettings
 * for the functions that take none. The current time comes from a clock installed with setClock,
 * so tests that depend on the year fix it first. Most tests run a table of cases and stream the
 * input with each check, so a failure names the case that broke.
 */
#include "platform/core/HVCompat.h"
#include <gtest/gtest.h>

namespace {

// Thursday 3 April 2014, 07:05:09.045
TDateTime sample() { return EncodeDateTime(2014, 4, 3, 7, 5, 9, 45); }

// Renders a value down to milliseconds, so a mismatch shows as readable date text instead of two
// bare doubles.
std::string ymd(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt).toStdString(); }

// One formatting case: a pattern, the value to format and the exact text expected.
struct PatternCase {
    const char *pattern;
    TDateTime value;
    const char *expected;
};

TEST(FormatDateTime, PatternsOfTheProgram) {
    const TDateTime t = sample();
    // mm right after h or hh (with or without literals between) means minutes; elsewhere it means
    // the month. "c" drops the time when it is zero. Quoted text is copied without its quotes. An
    // am/pm marker turns hour 0 into 12 and 19 into 7. yyyy pads year 8 to four digits.
    const PatternCase cases[] = {
        {"hh:mm:ss", t, "07:05:09"}, // minutes after the hour, not the month
        {"h:mm:ss", t, "7:05:09"},
        {"hh.mm.ss", t, "07.05.09"},
        {"hh:mm:ss.0", t, "07:05:09.0"},
        {"nn:ss.zzz", t, "05:09.045"},
        {"n:ss", t, "5:09"},
        {"yymmdd_hhmmss", t, "140403_070509"},
        {"YYYYMMDD_HHMMSS", t, "20140403_070509"},
        {"yyyy-mm-dd-hh-mm-ss", t, "2014-04-03-07-05-09"},
        {"dd mmm yy", t, "03 Apr 14"},
        {"dd mmm yyyy", t, "03 Apr 2014"},
        {"d mmmm yyyy", t, "3 April 2014"},
        {"mmmm yyyy", t, "April 2014"},
        {"dddd d mmmm yyyy", t, "Thursday 3 April 2014"},
        {"ddd", t, "Thu"},
        {"yyyy'-'mm'-'dd'T'hh':'nn", t, "2014-04-03T07:05"},
        {"\"at\" hh 'o''clock' mm", t, "at 07 oclock 05"}, // literals between h and m keep it minutes
        {"mm/dd/yyyy", t, "04/03/2014"},
        {"d/M/y", t, "3/4/14"},
        {"c", t, "03/04/2014 07:05:09"},
        {"c", EncodeDate(2014, 4, 3), "03/04/2014"},
        {"h:nn am/pm", EncodeDateTime(2014, 4, 3, 19, 30, 0, 0), "7:30 pm"},
        {"hh:nn AM/PM", EncodeDateTime(2014, 4, 3, 0, 15, 0, 0), "12:15 AM"},
        {"h ampm", EncodeDateTime(2014, 4, 3, 12, 0, 0, 0), "12 PM"},
        {"h:nn", EncodeDateTime(2014, 4, 3, 19, 30, 0, 0), "19:30"},
        {"yyyy", EncodeDate(8, 1, 1), "0008"},
        {"hh:nn:ss.zzz", EndOfTheDay(t), "23:59:59.999"},
    };
    // Streaming the pattern names the failing case.
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.value).toStdString(), c.expected) << c.pattern;
}

// A '/' in a pattern is replaced by dateSeparator and a ':' by timeSeparator. mmm reads
// shortMonthNames, where index 3 holds April, so the array counts from 0. Quoted '/' characters
// are kept as written.
TEST(FormatDateTime, SeparatorsAndNamesComeFromTheSettings) {
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.dateSeparator = '.';
    fs.timeSeparator = '-';
    fs.shortMonthNames[3] = "avr.";
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", sample(), fs), "03.04.2014 07-05");
    EXPECT_EQ(FormatDateTime("dd mmm", sample(), fs), "03 avr.");
    EXPECT_EQ(FormatDateTime("'dd/mm'", sample(), fs), "dd/mm");
}

// The first three checks use the default settings. setFormatSettings then changes what the
// one-argument DateToStr uses, so the last check sees the new short date pattern.
TEST(DateToStr, UsesShortDateAndLongTime) {
    EXPECT_EQ(DateToStr(sample()), "03/04/2014");
    EXPECT_EQ(TimeToStr(sample()), "07:05:09");
    EXPECT_EQ(DateTimeToStr(sample()), "03/04/2014 07:05:09");
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.shortDatePattern = "yyyy-MM-dd";
    hv::setFormatSettings(fs);
    EXPECT_EQ(DateToStr(sample()), "2014-04-03");
}

// Fixes the clock at 1 June 2026. A date without a year then reads as 2026, and the two-digit
// years in the cases fall in 1976..2075, from 50 years before that year to 49 after.
class StrToDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        hv::setClock([] { return EncodeDateTime(2026, 6, 1, 12, 0, 0, 0); });
    }
};

TEST_F(StrToDateTest, ReadsInThePatternsFieldOrderWithTheCenturyWindow) {
    hv::FormatSettings dmy = hv::FormatSettings::english();
    hv::FormatSettings collapsed = dmy;
    collapsed.shortDatePattern = "d/M/y";
    hv::FormatSettings mdy = dmy;
    mdy.shortDatePattern = "M/d/yyyy";
    hv::FormatSettings dotted = dmy;
    dotted.shortDatePattern = "dd.MM.yyyy";
    dotted.dateSeparator = '.';
    struct Case { const char *text; const hv::FormatSettings *fs; TDateTime expected; };
    // Fields are read in the order of shortDatePattern. Leading and trailing spaces and one
    // trailing separator are accepted. A four-digit first field is taken as the year whatever the
    // pattern says.
    const Case cases[] = {
        {"03/04/2014", &dmy, EncodeDate(2014, 4, 3)},
        {"3/4/14", &dmy, EncodeDate(2014, 4, 3)},      // window 1976..2075
        {"3/4/14", &collapsed, EncodeDate(2014, 4, 3)},
        {"3/4/76", &collapsed, EncodeDate(1976, 4, 3)},
        {"3/4/75", &collapsed, EncodeDate(2075, 4, 3)},
        {" 3/4/99 ", &collapsed, EncodeDate(1999, 4, 3)},
        {"4/3/2014", &mdy, EncodeDate(2014, 4, 3)},
        {"03.04.2014", &dotted, EncodeDate(2014, 4, 3)},
        {"03.04.2014.", &dotted, EncodeDate(2014, 4, 3)},
        {"2014/04/03", &dmy, EncodeDate(2014, 4, 3)},  // a four-digit first field is the year
        {"3/4", &dmy, EncodeDate(2026, 4, 3)},         // no year: this year
    };
    for (const auto &c : cases) {
        TDateTime d = -1;
        EXPECT_TRUE(TryStrToDate(c.text, d, *c.fs)) << c.text;
        EXPECT_EQ(d, c.expected) << c.text;
    }
    // The rejected texts cover an impossible day, trailing text, a separator other than the
    // settings', and a day or month out of range. Each must leave d at its -1 start, so a failed
    // parse writes nothing to the output.
    for (const char *bad : {"", "abc", "31/02/2014", "3/4/14 x", "3-4-2014", "0/1/2014", "1/13/2014"}) {
        TDateTime d = -1;
        EXPECT_FALSE(TryStrToDate(bad, d, dmy)) << bad;
        EXPECT_EQ(d, -1) << bad;
    }
    // StrToDate reports by throwing EConvertError the same failure that TryStrToDate reports by
    // returning false.
    EXPECT_THROW(StrToDate("31/02/2014"), EConvertError);
}

TEST_F(StrToDateTest, CollapsedPatternReadsBackTheSameDay) {
    hv::FormatSettings fs = hv::FormatSettings::english();
    fs.shortDatePattern = "d/M/y";
    // Steps 97 days at a time through the whole 1976..2075 window, so day, month and two-digit
    // year all vary. Adding 0.75 (18:00) checks that formatting shows no time and the read-back
    // gives midnight of the same day.
    for (TDateTime d = EncodeDate(1976, 1, 1); d < EncodeDate(2076, 1, 1); d += 97) {
        TDateTime back = 0;
        const QString text = FormatDateTime(fs.shortDatePattern, d + 0.75, fs);
        ASSERT_TRUE(TryStrToDate(text, back, fs)) << text.toStdString();
        EXPECT_EQ(back, d) << text.toStdString();
    }
}

// Time parsing accepts an am/pm suffix, where 12:00 AM is 0.0, and a fraction of a second, where
// .5 becomes 500 ms. Hour 25, minute 60, 13 with pm and an hour without minutes are all refused.
TEST_F(StrToDateTest, DateTimesAndTimes) {
    EXPECT_EQ(StrToDateTime("03/04/2014 07:05:09"), EncodeDateTime(2014, 4, 3, 7, 5, 9, 0));
    EXPECT_EQ(StrToDateTime("03/04/2014 7:05 pm"), EncodeDateTime(2014, 4, 3, 19, 5, 0, 0));
    EXPECT_EQ(StrToDateTime("03/04/2014"), EncodeDate(2014, 4, 3));
    EXPECT_EQ(StrToDateTime("12:30"), EncodeTime(12, 30, 0, 0));
    EXPECT_EQ(StrToTime("12:00 AM"), 0.0);
    EXPECT_EQ(StrToTime("1:02:03.5"), EncodeTime(1, 2, 3, 500));
    TDateTime t;
    for (const char *bad : {"25:00", "12:60", "13:00 pm", "12", "x"})
        EXPECT_FALSE(TryStrToTime(bad, t)) << bad;
    EXPECT_THROW(StrToDateTime("03/04/2014 7:"), EConvertError);
}

// 41732 is the day count of 3 Apr 2014. A value 1e-10 day below midnight rounds up to the next
// millisecond, which is the next day. DateOf must agree with the formatted text, so date and time
// never disagree.
TEST(DateRoutines, EncodeAndDecode) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2014, 4, 3), 41732.0);
    EXPECT_THROW(EncodeDate(2014, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_EQ(ymd(EncodeDate(2012, 2, 29)), "2012-02-29 00:00:00.000");
    // a value a hair below midnight is the next day at 00:00, in date and time alike
    const TDateTime almost = EncodeDate(2014, 4, 4) - 1e-10;
    EXPECT_EQ(ymd(almost), "2014-04-04 00:00:00.000");
    EXPECT_EQ(DateOf(almost), EncodeDate(2014, 4, 4));
    EXPECT_EQ(YearOf(sample()), 2014);
    EXPECT_EQ(MonthOf(sample()), 4);
    EXPECT_EQ(DayOf(sample()), 3);
    EXPECT_EQ(HourOf(sample()), 7);
    EXPECT_EQ(MinuteOf(sample()), 5);
    EXPECT_EQ(SecondOf(sample()), 9);
    EXPECT_EQ(DateOf(sample()), 41732.0);
    EXPECT_NEAR(TimeOf(sample()), EncodeTime(7, 5, 9, 45), 1e-12);
}

// Each case gives the ISO week and its year, DayOfWeek counting Sunday as 1 (Saturday 5 Apr is 7),
// and DayOfTheWeek counting Monday as 1 (Saturday is 6). Adding 0.5 checks that midday does not
// shift the result.
TEST(DateRoutines, WeeksAndWeekdays) {
    struct Case { int y, m, d; int isoWeek, isoYear, dayOfWeek, dayOfTheWeek; };
    const Case cases[] = {
        {2012, 12, 31, 1, 2013, 2, 1},  // Monday of week 1 of the next year
        {2010, 1, 3, 53, 2009, 1, 7},   // Sunday still in the last week of the year before
        {2015, 12, 31, 53, 2015, 5, 4},
        {2014, 4, 3, 14, 2014, 5, 4},
        {2014, 4, 5, 14, 2014, 7, 6},
    };
    for (const auto &c : cases) {
        const TDateTime d = EncodeDate(c.y, c.m, c.d) + 0.5;
        int year = 0;
        EXPECT_EQ(WeekOfTheYear(d, year), c.isoWeek) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(year, c.isoYear);
        EXPECT_EQ(WeekOfTheYear(d), c.isoWeek);
        EXPECT_EQ(DayOfWeek(d), c.dayOfWeek);
        EXPECT_EQ(DayOfTheWeek(d), c.dayOfTheWeek);
    }
    // the week starts on Monday, also seen from its Sunday
    EXPECT_EQ(StartOfTheWeek(EncodeDateTime(2014, 4, 6, 15, 0, 0, 0)), EncodeDate(2014, 3, 31));
    EXPECT_EQ(StartOfTheWeek(EncodeDate(2014, 3, 31)), EncodeDate(2014, 3, 31));
    EXPECT_EQ(DayOfTheYear(EncodeDate(2012, 12, 31)), 366);
}

// A month step keeps the day unless the target month is shorter, then it takes that month's last
// day: 31 Jan + 1 month gives 28 Feb, or 29 Feb in 2012. The time of day is carried over
// unchanged.
TEST(DateRoutines, MonthAndYearSteps) {
    struct Case { TDateTime from; int months; TDateTime expected; };
    const TDateTime time = EncodeTime(13, 14, 15, 0);
    const Case cases[] = {
        {EncodeDate(2014, 1, 31), 1, EncodeDate(2014, 2, 28)},
        {EncodeDate(2012, 1, 31), 1, EncodeDate(2012, 2, 29)},
        {EncodeDate(2014, 3, 31), -1, EncodeDate(2014, 2, 28)},
        {EncodeDate(2014, 12, 15), 1, EncodeDate(2015, 1, 15)},
        {EncodeDate(2014, 1, 15), -13, EncodeDate(2012, 12, 15)},
        {EncodeDate(2014, 1, 15) + time, 2, EncodeDate(2014, 3, 15) + time},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ymd(IncMonth(c.from, c.months)), ymd(c.expected)) << ymd(c.from) << " " << c.months;
    EXPECT_EQ(IncYear(EncodeDate(2012, 2, 29)), EncodeDate(2013, 2, 28));
    EXPECT_EQ(StartOfTheMonth(sample()), EncodeDate(2014, 4, 1));
    EXPECT_EQ(ymd(EndOfTheMonth(EncodeDate(2012, 2, 10))), "2012-02-29 23:59:59.999");
    EXPECT_EQ(StartOfTheYear(sample()), EncodeDate(2014, 1, 1));
    // 2100 is divisible by 100 but not 400, so February has 28 days. 2000 is divisible by 400 and
    // has 29.
    EXPECT_EQ(DaysInMonth(EncodeDate(2100, 2, 1)), 28);
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
}

TEST(DateRoutines, TimeStepsAndSpans) {
    const TDateTime t = sample();
    EXPECT_EQ(ymd(IncHour(t, 20)), "2014-04-04 03:05:09.045");
    EXPECT_EQ(ymd(IncMinute(t, -(7 * 60 + 6))), "2014-04-02 23:59:09.045");
    EXPECT_EQ(ymd(IncSecond(t, 3600 * 24 * 30)), "2014-05-03 07:05:09.045");
    EXPECT_EQ(ymd(IncMilliSecond(t, 955)), "2014-04-03 07:05:10.000");
    EXPECT_EQ(ymd(IncDay(t, -2)), "2014-04-01 07:05:09.045");
    EXPECT_EQ(IncWeek(EncodeDate(2014, 4, 3)), EncodeDate(2014, 4, 10));
    // before the epoch the fraction still counts forwards: -1.25 is 29 Dec 1899 06:00
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(IncHour(-1.25, 24), 0.25);
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(DaysBetween(t + 1.9, t), 1);
    EXPECT_EQ(DaysBetween(t, t + 1.9), 1);
    EXPECT_EQ(SecondsBetween(t, IncSecond(t, 61)), 61);
    EXPECT_EQ(MinutesBetween(t, IncSecond(t, 119)), 1);
    EXPECT_TRUE(SameDate(EncodeDate(2014, 4, 3), EndOfTheDay(t)));
    EXPECT_FALSE(SameDate(EncodeDate(2014, 4, 3), EncodeDate(2014, 4, 4)));
}

// 25569 is the day count of 1 Jan 1970, the Unix epoch. 1396508709 seconds maps to 07:05:09 with
// no offset applied. A round trip through QDateTime keeps the value within 1e-9, and -1.25 comes
// back exactly.
TEST(DateRoutines, UnixAndQtConversions) {
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2014, 4, 3, 7, 5, 9, 0)), 1396508709);
    EXPECT_EQ(ymd(UnixToDateTime(1396508709)), "2014-04-03 07:05:09.000");
    const QDateTime q = DateTimeToQDateTime(sample());
    EXPECT_EQ(q.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString(), "2014-04-03 07:05:09.045");
    EXPECT_NEAR(QDateTimeToDateTime(q), sample(), 1e-9);
    EXPECT_EQ(QDateTimeToDateTime(DateTimeToQDateTime(-1.25)), -1.25);
}

// Now returns whatever the installed clock returns. Date and Time are its whole and fractional
// parts.
TEST(DateRoutines, NowFollowsTheInjectedClock) {
    hv::setClock([] { return EncodeDateTime(2014, 4, 3, 7, 5, 9, 0); });
    EXPECT_EQ(Now(), EncodeDateTime(2014, 4, 3, 7, 5, 9, 0));
    EXPECT_EQ(Date(), EncodeDate(2014, 4, 3));
    EXPECT_NEAR(Time(), EncodeTime(7, 5, 9, 0), 1e-12);
}

// NaN, a day count far past any real year and an unclosed quote must all be handled without
// throwing. An unclosed quote runs to the end of the pattern as literal text.
TEST(DateRoutines, BadValuesDoNotCrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NO_THROW(FormatDateTime("c", nan));
    EXPECT_NO_THROW(FormatDateTime("yyyy", 1e300));
    EXPECT_NO_THROW(FormatDateTime("'unclosed", sample()));
    EXPECT_EQ(FormatDateTime("'unclosed", sample()), "unclosed");
}

} // namespace

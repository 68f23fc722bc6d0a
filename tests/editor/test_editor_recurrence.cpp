// The rows a recurrence writes: dates, adjusted distances and durations, and the
// recurrences that would write nothing or never end.
#include "editor/ExerciseCalculations.h"

#include <gtest/gtest.h>

namespace {

// All seven weekday flags are cleared first, then each 1-based weekday given is ticked. The cases
// use 1 as Monday and 7 as Sunday.
TRecurrence Only(std::initializer_list<int> AWeekdays) {
    TRecurrence r;
    for (bool &d : r.Weekdays)
        d = false;
    for (int d : AWeekdays)
        r.Weekdays[d - 1] = true;
    return r;
}

// Occurrences are formatted as day name and date, so a failure shows which weekday each row fell
// on.
QStringList Dates(const std::vector<TOccurrence> &AOccurrences) {
    QStringList dates;
    for (const TOccurrence &o : AOccurrences)
        dates << FormatDateTime("ddd dd/mm/yyyy", o.Date);
    return dates;
}

} // namespace

TEST(Recurrence, OccurrencesByPatternRangeAndWeekday) {
    // The 06:00 time part checks that the written dates depend only on the day.
    const TDateTime tuesday = EncodeDate(2024, 1, 2) + 0.25;
    struct Case {
        const char *name;
        TRecurrence recurrence;
        TDateTime start;
        QStringList dates;
    };
    // The recurrence is taken by value, changed by the lambda, and returned, so each case starts
    // from its own copy.
    auto with = [](TRecurrence r, auto AChange) { AChange(r); return r; };
    const Case cases[] = {
        {"the page's defaults: one row, whatever the weekday", TRecurrence(), tuesday, {"Tue 02/01/2024"}},
        {"daily, end after 3, Mon and Wed, from a Tuesday",
         with(Only({1, 3}), [](TRecurrence &r) { r.EndAfter = 3; }), tuesday,
         {"Wed 03/01/2024", "Mon 08/01/2024", "Wed 10/01/2024"}},
        {"weekly, end after 2", with(TRecurrence(), [](TRecurrence &r) { r.Pattern = rpWeekly; r.EndAfter = 2; }),
         tuesday, {"Tue 02/01/2024", "Tue 09/01/2024"}},
        {"monthly from 31 January, leap year",
         with(TRecurrence(), [](TRecurrence &r) { r.Pattern = rpMonthly; r.EndAfter = 3; }),
         EncodeDate(2024, 1, 31), {"Wed 31/01/2024", "Thu 29/02/2024", "Fri 29/03/2024"}},
        {"monthly from 31 January",
         with(TRecurrence(), [](TRecurrence &r) { r.Pattern = rpMonthly; r.EndAfter = 3; }),
         EncodeDate(2023, 1, 31), {"Tue 31/01/2023", "Tue 28/02/2023", "Tue 28/03/2023"}},
        {"yearly on Sundays only: the date falls on a Sunday years later",
         with(Only({7}), [](TRecurrence &r) { r.Pattern = rpYearly; r.EndAfter = 1; }),
         EncodeDate(2024, 1, 2), {"Sun 02/01/2028"}},
        {"end by the start date, its weekday ticked",
         with(TRecurrence(), [&](TRecurrence &r) { r.EndBy = true; r.EndByDate = tuesday; }), tuesday,
         {"Tue 02/01/2024"}},
        {"end by a week later, weekends only",
         with(Only({6, 7}), [&](TRecurrence &r) { r.EndBy = true; r.EndByDate = tuesday + 7; }), tuesday,
         {"Sat 06/01/2024", "Sun 07/01/2024"}},
    };
    for (const Case &c : cases) {
        std::vector<TOccurrence> out;
        // The third and fourth arguments are the starting distance and duration; the adjustment
        // test reads them back on the first row.
        EXPECT_EQ(PlanOccurrences(c.recurrence, c.start, 10, 0, out), rrOk) << c.name;
        EXPECT_EQ(Dates(out), c.dates) << c.name;
    }
}

// Additive steps, traced: the start is a Tuesday, which is not ticked, so the first written row is
// Wednesday with the base 10 and 0 min. Monday then gets 11.5 and 10 min, and the next Wednesday
// 13 and 20 min. The skipped Tuesday adds nothing.
TEST(Recurrence, DistanceAndDurationAdjustAfterEachWrittenRowOnly) {
    TRecurrence r = Only({1, 3});
    r.EndAfter = 3;
    r.AutoDuration = 10;
    r.AutoDistance = 1.5;
    std::vector<TOccurrence> out;
    ASSERT_EQ(PlanOccurrences(r, EncodeDate(2024, 1, 2), 10, 0, out), rrOk);
    ASSERT_EQ(out.size(), 3u);
    const double minutes[] = {0, 10, 20}, distances[] = {10, 11.5, 13};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[i].Duration * MinsPerDay, minutes[i], 1e-9) << i;
        EXPECT_DOUBLE_EQ(out[i].Distance, distances[i]) << i;
    }

    r = TRecurrence();
    r.EndAfter = 3;
    // With ByPercentage, each written row grows on the previous one. Distance at +10% goes 10 → 11
    // → 12.1, and duration at +50% goes 60 → 90 → 135 min.
    r.ByPercentage = true;
    r.AutoDistance = 10;
    r.AutoDuration = 50;
    ASSERT_EQ(PlanOccurrences(r, EncodeDate(2024, 1, 2), 10, EncodeTime(1, 0, 0, 0), out), rrOk);
    const double percentDistances[] = {10, 11, 12.1}, percentMinutes[] = {60, 90, 135};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[i].Distance, percentDistances[i], 1e-9) << i;
        EXPECT_NEAR(out[i].Duration * MinsPerDay, percentMinutes[i], 1e-6) << i;
    }
}

TEST(Recurrence, RecurrencesThatWouldWriteNothingOrNeverEndAreRefused) {
    const TDateTime tuesday = EncodeDate(2024, 1, 2);
    struct Case {
        const char *name;
        TRecurrence recurrence;
        TRecurrenceResult expected;
    };
    TRecurrence endByEarlier;
    endByEarlier.EndBy = true;
    endByEarlier.EndByDate = tuesday - 1;
    // Here the end date is the start itself, but only Monday is ticked, so no day in the range
    // qualifies.
    TRecurrence endBySameDayUnticked = Only({1});
    endBySameDayUnticked.EndBy = true;
    endBySameDayUnticked.EndByDate = tuesday;
    TRecurrence noWeekday = Only({});
    noWeekday.EndAfter = 2;
    // A weekly pattern stays on the starting Tuesday, which is not ticked, so no row can ever be
    // written.
    TRecurrence weeklyUnticked = Only({1, 3});
    weeklyUnticked.Pattern = rpWeekly;
    TRecurrence pastTheCalendar;
    pastTheCalendar.Pattern = rpYearly;
    // 99999 yearly rows run past the last date the calendar can hold.
    pastTheCalendar.EndAfter = 99999;
    const Case cases[] = {
        {"end by before the start", endByEarlier, rrNothingInRange},
        {"end by the start, its weekday not ticked", endBySameDayUnticked, rrNothingInRange},
        {"end after, no weekday ticked", noWeekday, rrUnreachable},
        {"weekly from an unticked weekday", weeklyUnticked, rrUnreachable},
        {"99999 years", pastTheCalendar, rrBeyondCalendar},
    };
    for (const Case &c : cases) {
        std::vector<TOccurrence> out;
        EXPECT_EQ(PlanOccurrences(c.recurrence, tuesday, 10, 0, out), c.expected) << c.name;
        // Every refused recurrence must leave the output empty, so no partial rows are written.
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

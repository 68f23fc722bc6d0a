/*
 * Implements day-number date-times: whole days since 30 Dec 1899 with the time of day in the
 * fraction, where a negative value counts its days backwards but its fraction still runs forwards
 * from midnight. splitMs turns every value into a day number and a millisecond of the day, and
 * decoding, the field getters and QDateTime conversion build on it through QDate offsets from
 * kEpoch. Steps by hours or smaller, and day steps that reach below zero, go through a linear
 * millisecond count so they stay continuous across the epoch, and fromDayAndMs restores the signed
 * form. Encoders check ranges, and the non-Try forms throw EConvertError.
 */
#include "platform/core/HVCompat.h"
#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
} // namespace

TDateTime Now() { return hv::clockNow(); }
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

bool TryEncodeDate(int year, int month, int day, TDateTime &out) {
    // DaysInAMonth rejects dates such as 31 April or 29 February in a common year before any QDate
    // is built.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    out = double(kEpoch.daysTo(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Invalid argument to date encode");
    return d;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &out) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // For example, 06:00:00.000 gives 21600000 / 86400000 = 0.25.
    out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t = 0;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError("Invalid argument to time encode");
    return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    // before the epoch the time of day counts forwards from a day counted backwards
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, min, sec, msec);
    // For 29 Dec 1899 06:00, d = -1 and t = 0.25 give -1.25; at the epoch itself d is 0, so the
    // time is added.
    return d >= 0 ? d + t : d - t;
}

// Whole milliseconds since the epoch; times before it count backwards in the day part
// but forwards in the fraction, as the day-number convention has it.
static void splitMs(TDateTime dt, int64_t &days, int64_t &msOfDay) {
    // Nothing sensible lies outside the years 1..9999; keep the arithmetic defined.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) dt = 0;
    // Rounding to whole milliseconds means 0.99999999999 lands on the next day's midnight.
    int64_t ms = int64_t(std::llround(dt * MSecsPerDay));
    if (dt < 0) {
        // day part toward zero, fraction positive: -1.25 is 30 Dec 1899 minus 1 day, 06:00
        days = int64_t(std::trunc(dt));
        msOfDay = int64_t(std::llround(std::fabs(dt - double(days)) * MSecsPerDay));
        if (msOfDay >= int64_t(MSecsPerDay)) { msOfDay -= int64_t(MSecsPerDay); days -= 1; }
        return;
    }
    // For non-negative values, plain division and remainder split the count.
    days = ms / int64_t(MSecsPerDay);
    msOfDay = ms % int64_t(MSecsPerDay);
}

void DecodeDate(TDateTime dt, int &year, int &month, int &day) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    const QDate d = kEpoch.addDays(days);
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

// 1900 is not a leap year; 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month of 0 days also makes TryEncodeDate reject every day of a bad month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

QDateTime DateTimeToQDateTime(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime QDateTimeToDateTime(const QDateTime &q) {
    if (!q.isValid())
        return 0;
    const double days = double(kEpoch.daysTo(q.date()));
    const double frac = q.time().msecsSinceStartOfDay() / MSecsPerDay;
    // This mirrors EncodeDateTime's sign rule.
    return days >= 0 ? days + frac : days - frac;
}

// ---- linear milliseconds ------------------------------------------------------
// Before the epoch the day part counts backwards while the fraction still counts
// forwards, so arithmetic on times goes through a plain millisecond count.

static int64_t toLinearMs(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    // For -1.25, days = -1 and ms = 21600000 give -64800000.
    return days * int64_t(MSecsPerDay) + ms;
}

static int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Rounds toward minus infinity: floorDiv(-1, 86400000) is -1, where C++ division gives 0.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

static TDateTime fromDayAndMs(int64_t days, int64_t ms) {
    const double frac = double(ms) / MSecsPerDay;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

static TDateTime fromLinearMs(int64_t lin) {
    // For -64800000, days = -1 and ms = 21600000 rebuild -1.25.
    const int64_t days = floorDiv(lin, int64_t(MSecsPerDay));
    return fromDayAndMs(days, lin - days * int64_t(MSecsPerDay));
}

static QDate qdateOf(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    return kEpoch.addDays(days);
}

static int64_t msOfDay(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    return ms;
}

TDateTime DateOf(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    return double(days);
}

TDateTime TimeOf(TDateTime dt) {
    return fromDayAndMs(0, msOfDay(dt));
}

TDateTime IncDay(TDateTime dt, int days) {
    // When both ends are non-negative, plain addition keeps the fraction as it is.
    if (dt >= 0 && dt + days >= 0)
        return dt + days;
    // Otherwise the step goes through linear milliseconds: 0.25 minus one day gives -1.25, keeping
    // 06:00, where plain addition would give -0.75.
    return fromLinearMs(toLinearMs(dt) + int64_t(days) * int64_t(MSecsPerDay));
}

TDateTime IncWeek(TDateTime dt, int weeks) { return IncDay(dt, weeks * 7); }

TDateTime IncMonth(TDateTime dt, int months) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    const QDate d = kEpoch.addDays(days);
    // Months are counted from year 0: November 2023 plus 3 is 2023*12 + 10 + 3 = 24289, which is
    // February 2024.
    int64_t total = int64_t(d.year()) * 12 + (d.month() - 1) + months;
    int year = int(floorDiv(total, 12));
    int month = int(total - int64_t(year) * 12) + 1;
    if (year < 1 || year > 9999)
        throw EConvertError("Invalid argument to date encode");
    // The day is clamped to the target month, so 31 January plus one month gives 29 February in
    // 2024.
    const int day = std::min(d.day(), DaysInAMonth(year, month));
    // ms carries the original time of day into the result.
    return fromDayAndMs(kEpoch.daysTo(QDate(year, month, day)), ms);
}

TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }
TDateTime IncHour(TDateTime dt, int64_t hours) { return fromLinearMs(toLinearMs(dt) + hours * 3600000); }
TDateTime IncMinute(TDateTime dt, int64_t minutes) { return fromLinearMs(toLinearMs(dt) + minutes * 60000); }
TDateTime IncSecond(TDateTime dt, int64_t seconds) { return fromLinearMs(toLinearMs(dt) + seconds * 1000); }
TDateTime IncMilliSecond(TDateTime dt, int64_t msecs) { return fromLinearMs(toLinearMs(dt) + msecs); }

int YearOf(TDateTime dt) { return qdateOf(dt).year(); }
int MonthOf(TDateTime dt) { return qdateOf(dt).month(); }
int DayOf(TDateTime dt) { return qdateOf(dt).day(); }
int HourOf(TDateTime dt) { return int(msOfDay(dt) / 3600000); }
int MinuteOf(TDateTime dt) { return int(msOfDay(dt) / 60000 % 60); }
int SecondOf(TDateTime dt) { return int(msOfDay(dt) / 1000 % 60); }

// Qt's Monday 1 to Sunday 7 becomes Sunday 1 and Monday 2 through % 7 + 1.
int DayOfWeek(TDateTime dt) { return qdateOf(dt).dayOfWeek() % 7 + 1; }
int DayOfTheWeek(TDateTime dt) { return qdateOf(dt).dayOfWeek(); }
int WeekOfTheYear(TDateTime dt) { return qdateOf(dt).weekNumber(); }
int WeekOfTheYear(TDateTime dt, int &year) { return qdateOf(dt).weekNumber(&year); }
int DayOfTheYear(TDateTime dt) { return qdateOf(dt).dayOfYear(); }
int DaysInMonth(TDateTime dt) { return qdateOf(dt).daysInMonth(); }

TDateTime StartOfTheWeek(TDateTime dt) {
    const QDate d = qdateOf(dt);
    // Steps back to Monday: a Sunday (7) moves back 6 days.
    return double(kEpoch.daysTo(d.addDays(1 - d.dayOfWeek())));
}

TDateTime EndOfTheDay(TDateTime dt) {
    // One millisecond before the next midnight.
    return fromDayAndMs(int64_t(DateOf(dt)), int64_t(MSecsPerDay) - 1);
}

TDateTime StartOfTheMonth(TDateTime dt) {
    const QDate d = qdateOf(dt);
    return double(kEpoch.daysTo(QDate(d.year(), d.month(), 1)));
}

TDateTime EndOfTheMonth(TDateTime dt) {
    const QDate d = qdateOf(dt);
    return fromDayAndMs(kEpoch.daysTo(QDate(d.year(), d.month(), d.daysInMonth())), int64_t(MSecsPerDay) - 1);
}

TDateTime StartOfTheYear(TDateTime dt) {
    return double(kEpoch.daysTo(QDate(qdateOf(dt).year(), 1, 1)));
}

static int64_t msSpan(TDateTime a, TDateTime b) {
    // The span is absolute, so the order of the arguments does not matter.
    const int64_t d = toLinearMs(a) - toLinearMs(b);
    return d < 0 ? -d : d;
}

// Whole units are truncated: 1 day 23 hours counts as 1 day.
int64_t DaysBetween(TDateTime a, TDateTime b) { return msSpan(a, b) / int64_t(MSecsPerDay); }
int64_t SecondsBetween(TDateTime a, TDateTime b) { return msSpan(a, b) / 1000; }
int64_t MinutesBetween(TDateTime a, TDateTime b) { return msSpan(a, b) / 60000; }
bool SameDate(TDateTime a, TDateTime b) { return DateOf(a) == DateOf(b); }

static const int64_t kUnixEpochMs = int64_t(25569) * int64_t(MSecsPerDay);

TDateTime UnixToDateTime(int64_t secs) { return fromLinearMs(kUnixEpochMs + secs * 1000); }

int64_t DateTimeToUnix(TDateTime dt) {
    // Adding 500 before floorDiv rounds to the nearest second with halves up: 1499 ms gives 1 and
    // 1500 gives 2; before 1970, -1500 ms gives -1.
    return floorDiv(toLinearMs(dt) - kUnixEpochMs + 500, 1000);
}

// The sign is kept: Frac(-1.25) is -0.25.
double Frac(double v) { return v - std::trunc(v); }

#include "platform/core/HVCompat.h"
#include <QDate>
#include <QTime>
#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
} // namespace

TDateTime Now() { return hv::clockNow(); }
TDateTime Date() { return std::floor(Now()); }
TDateTime Time() { return Frac(Now()); }

bool TryEncodeDate(int year, int month, int day, TDateTime &out) {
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
    return EncodeDate(year, month, day) + EncodeTime(hour, min, sec, msec);
}

// Whole milliseconds since the epoch; times before it count backwards in the day part
// but forwards in the fraction, as the day-number convention has it.
static void splitMs(TDateTime dt, int64_t &days, int64_t &msOfDay) {
    int64_t ms = int64_t(std::llround(dt * MSecsPerDay));
    if (dt < 0) {
        // day part toward zero, fraction positive: -1.25 is 30 Dec 1899 minus 1 day, 06:00
        days = int64_t(std::trunc(dt));
        msOfDay = int64_t(std::llround(std::fabs(dt - double(days)) * MSecsPerDay));
        if (msOfDay >= int64_t(MSecsPerDay)) { msOfDay -= int64_t(MSecsPerDay); days -= 1; }
        return;
    }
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

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

QDateTime DateTimeToQDateTime(TDateTime dt) {
    int64_t days, ms;
    splitMs(dt, days, ms);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime QDateTimeToDateTime(const QDateTime &q) {
    return double(kEpoch.daysTo(q.date())) + q.time().msecsSinceStartOfDay() / MSecsPerDay;
}

double Frac(double v) { return v - std::trunc(v); }

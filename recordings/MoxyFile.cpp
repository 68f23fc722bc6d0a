/*
 * Reads a comma-separated muscle-oxygen export into parallel time, SmO2 and THb arrays.
 * ReadMoxyFile loads the lines and hands them to ReadMoxyLines. The first sample line fixes the
 * date through ParseMoxyDate and the start time through ParseMoxyTime. Later times are placed on a
 * running timeline that moves to the next day whenever the clock goes backwards.
 */
#include "recordings/MoxyFile.h"

#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

// Exactly three fields are required, so "10:05" or "10:05:00:1" is rejected; TryEncodeTime also
// rejects out-of-range values such as minute 61.
bool ParseMoxyTime(const QString &AText, TDateTime &ATime) {
    const QStringList parts = AText.split(u':');
    if (parts.size() != 3)
        return false;
    int h = 0, m = 0, s = 0;
    return ReadDeviceInteger(parts[0], h) && ReadDeviceInteger(parts[1], m) && ReadDeviceInteger(parts[2], s) &&
           TryEncodeTime(h, m, s, 0, ATime);
}

bool ParseMoxyDate(const QString &AText, TDateTime &ADate) {
    const qsizetype dash = AText.indexOf(u'-');
    int month = 0, day = 0;
    if (dash < 0 || !ReadDeviceInteger(QStringView(AText).left(dash), month) ||
        !ReadDeviceInteger(QStringView(AText).mid(dash + 1), day))
        return false;
    // The search runs from the current year back through eight earlier years. The first year in
    // which the date exists and is not later than today wins: "2-29" falls back to the last leap
    // year, and a future day of this year falls back to last year.
    const TDateTime today = Date();
    // Eight years back always reach a 29 February.
    for (int year = YearOf(today); year > YearOf(today) - 9; --year)
        if (TryEncodeDate(year, month, day, ADate) && ADate <= today)
            return true;
    return false;
}

bool ReadMoxyLines(const QStringList &ALines, TMoxyData &AData) {
    AData = TMoxyData();
    if (ALines.size() < 6)
        return false;
    // The sample lines start at index 5; the first of them is read here for the date and time, and
    // read again in the loop as sample 0.
    const QStringList first = SplitDelimitedRow(ALines[5], u',');
    TDateTime date = 0, start = 0;
    if (first.size() < 2 || !ParseMoxyTime(first[1], start) || !ParseMoxyDate(first[0], date))
        return false;
    AData.Start = start;
    AData.SessionDateTime = date + start;
    AData.Last = AData.Start;
    double day = 0;   // whole days passed since the first sample
    // Each entry matches one line from index 5 onward. A blank line keeps time 0 and both values
    // at MoxyNoValue, and it does not move Last.
    const size_t n = size_t(ALines.size() - 5);
    AData.Time.assign(n, 0);
    AData.SmO2.assign(n, MoxyNoValue);
    AData.THb.assign(n, MoxyNoValue);
    for (size_t k = 0; k < n; ++k) {
        const QString &line = ALines[qsizetype(k) + 5];
        if (Trim(line).isEmpty())
            continue;
        const QStringList fields = SplitDelimitedRow(line, u',');
        double thb = 0, smo2 = 0;
        TDateTime time = 0;
        if (fields.size() >= 5 && ReadDeviceNumber(fields[4], thb) && ReadDeviceNumber(fields[2], smo2) &&
            ParseMoxyTime(fields[1], time)) {
            // For example, Last at 23:59:58 and a new time of 00:00:01 is below Last, so one whole
            // day is added.
            while (time + day < AData.Last)
                day += 1;   // past midnight
            AData.THb[k] = thb;
            AData.SmO2[k] = smo2;
            AData.Time[k] = time + day;
        } else {
            if (k > 0) {
                AData.THb[k] = AData.THb[k - 1];
                AData.SmO2[k] = AData.SmO2[k - 1];
            }
            // The repeated values are MoxyNoValue when k is 0, so a bad first entry has no values.
            AData.Time[k] = AData.Last + 2 / SecsPerDay;
        }
        AData.Last = AData.Time[k];
    }
    // MoxyNoValue is negative, so this drops trailing blank lines and unreadable lines that
    // inherited no values.
    while (!AData.SmO2.empty() && (AData.SmO2.back() < 0 || AData.THb.back() < 0)) {
        AData.Time.pop_back();
        AData.SmO2.pop_back();
        AData.THb.pop_back();
    }
    if (AData.Time.empty())
        AData.Last = AData.Start;   // nothing to show lasts nothing
    return true;
}

bool ReadMoxyFile(const QString &AFileName, TMoxyData &AData) {
    QStringList lines;
    if (!ReadTextLines(AFileName, lines)) {
        AData = TMoxyData();
        return false;
    }
    return ReadMoxyLines(lines, AData);
}

#pragma once
// The comma-separated export of a Moxy muscle-oxygen monitor: five header lines, then one
// sample a line (date "m-d", time of day "h:m:s", SmO2 in percent, a field not read, THb in
// g/dl). The first sample line dates the recording.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <vector>

// An entry without a value.
constexpr double MoxyNoValue = -9999;

struct TMoxyData {
    TDateTime SessionDateTime = 0;    // the first sample's date and time
    TDateTime Start = 0, Last = 0;    // the first and the last sample's time
    // One entry per sample line (blank ones too, both values MoxyNoValue), trailing entries
    // without values dropped. Times are fractions of a day from the first sample's midnight:
    // a time earlier than the one before belongs to the next day.
    std::vector<double> Time, SmO2, THb;
};

// A time of day of hours, minutes and seconds separated by ":".
bool ParseMoxyTime(const QString &AText, TDateTime &ATime);
// Month and day separated by "-", dated in the latest year not after today in which that
// day exists.
bool ParseMoxyDate(const QString &AText, TDateTime &ADate);

// False for a file of fewer than six lines or a first sample line whose date or time does
// not read. A later line whose values or time do not read repeats the previous values two
// seconds after the previous time.
bool ReadMoxyLines(const QStringList &ALines, TMoxyData &AData);
bool ReadMoxyFile(const QString &AFileName, TMoxyData &AData);

#pragma once
// Filter values by the kind of value a column shows: read from what the user types, written
// back as the cells show them, and compared as the cells show them (a date by its day).

#include "platform/grid/GridTypes.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace hv {

// What a display pattern (FormatDateTime's letters) shows: Date, TimeOfDay or DateTime; Auto
// when it shows neither a date nor a time.
GridValueKind ValueKindOfPattern(const QString &APattern);

// What values of a kind compare by: a date by its day, a time of day by its millisecond of the
// day, a duration or a date and time by whole milliseconds, a number as it is.
double FilterCompareKey(GridValueKind AKind, double AValue);

// Reads a typed value of a kind with the program's format settings: a date as the date fields
// read one (in the system's order, month names, a four-digit year first), a time or duration
// as the time fields do, a number with the system's decimal separator, alone or followed by
// one of AUnits (any case; AUnit gets it as listed). Nothing, and the reason in ARefusal, when
// the text is no such value. Text is no kind to read.
std::optional<double> ReadValueOfKind(GridValueKind AKind, const QString &AText, const QStringList &AUnits = {},
                                      QString *ARefusal = nullptr, QString *AUnit = nullptr);

// A value of a kind as the program's fields show it, so that it reads back as itself: the date
// as the date fields show it (the system's order, the year with four digits), the date and the
// long time, the long time, hours (past 24 too), minutes and seconds of a duration, the number.
QString ValueOfKindText(GridValueKind AKind, double AValue);

} // namespace hv

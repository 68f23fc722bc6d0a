#pragma once
// Reads the date and time literals of filter expressions.
//
// A date is read in the field order of the format settings' short date pattern,
// whatever the separators and however many digits each field has, so a date
// written with the collapsed pattern ("d/M/y": no leading zeros, two-digit year)
// reads back as the same day as one written with the full pattern. Two-digit
// years go through the settings' century window; a four-digit first field is
// read as year-month-day. Month names of the settings are accepted for the month.
// A time (h:n[:s[.z]] with an optional AM/PM) may follow the date or stand alone.

#include "platform/core/HVCompat.h"
#include <QString>

namespace hv {

// Date, date and time, or time alone; false when the text is none of these.
bool ReadFilterDateTime(const QString &text, const FormatSettings &fs, TDateTime &out);

// The two-digit-year window: a year below 100 moves into the century window
// ending twoDigitYearCenturyWindow years before the current year.
int ExpandTwoDigitYear(int year, const FormatSettings &fs);

} // namespace hv

#pragma once
// Date and time edits: a click selects the part under the pointer (day, hour, minutes ...), so
// digits typed next replace it. Qt's edit refuses a digit typed into the middle of a full part,
// which left a clicked duration unchanged however the user typed.
class QObject;
class QString;

namespace hv {

struct FormatSettings;

// Watches every date and time edit of the application from now on.
void SelectDateTimeSectionsOnClick(QObject *AApplication);

// The display format of a date edit that shows the short date of AFormats: its order and
// separators, the year with four digits (or, without AFourDigitYear, as the pattern writes
// it) and, with AWeekday, the day's short name before it.
QString DateEditFormat(const FormatSettings &AFormats, bool AWeekday, bool AFourDigitYear = true);

} // namespace hv

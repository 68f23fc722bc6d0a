#pragma once
// Date and time edits: a click selects the part under the pointer (day, hour, minutes ...), so
// digits typed next replace it. Qt's edit refuses a digit typed into the middle of a full part,
// which left a clicked duration unchanged however the user typed.
class QObject;

namespace hv {

// Watches every date and time edit of the application from now on.
void SelectDateTimeSectionsOnClick(QObject *AApplication);

} // namespace hv

#pragma once
// The format settings the program takes from the system, as they are under a given locale.
#include "platform/core/HVCompat.h"

class QLocale;

namespace hv {

FormatSettings FormatSettingsOf(const QLocale &ALocale);

} // namespace hv

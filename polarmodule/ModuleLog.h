#pragma once
// The module's own log, "module.log" beside the program's other logs, written only when
// the Logging option was on when the module started.
#include <QString>

void OpenModuleLog();   // reads the option; empties the log when logging is on
void CloseModuleLog();
void WriteModuleLog(const QString &AText) noexcept;

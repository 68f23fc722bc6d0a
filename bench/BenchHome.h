#pragma once
// A benchmark's tables and settings live in a home of its own, never the user's.
#include <QByteArray>
#include <QString>

namespace hvbench {

inline void UseHome(const QString &APath) {
    qputenv("HOME", APath.toUtf8());
    qputenv("XDG_DATA_HOME", (APath + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (APath + "/.config").toUtf8());
}

} // namespace hvbench

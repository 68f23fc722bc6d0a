#pragma once
// Tests that run this test program again as a child talk with it through small files.
#include "support/Waits.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace hvtest {

// Waits until the file exists; false when it did not appear within ms.
inline bool waitForFile(const QString &path, int ms = kWaitMs) {
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Writes the file (empty unless text is given).
inline void touch(const QString &path, const QByteArray &text = {}) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

} // namespace hvtest

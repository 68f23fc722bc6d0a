#pragma once
// File times a test can rely on without waiting for the clock to move on.
#include <QDateTime>
#include <QFile>
#include <QString>

namespace hvtest {

// Sets the file's modification time an hour back, so that a rewrite, however soon, shows
// as a new time; false when the file cannot be opened or its time set.
inline bool backdate(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

} // namespace hvtest

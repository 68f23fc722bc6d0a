#pragma once
// The instance lock file a program on another computer sharing this home leaves: written
// as Qt writes one, with that computer's name and machine id (running there, or crashed).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QString>

namespace hvtest {

inline bool writeLockOfAnotherComputer(const QString &APath, const QByteArray &AHost = "another-computer") {
    QDir().mkpath(QFileInfo(APath).path());
    const QString model = APath + QStringLiteral(".model");
    QByteArray contents;
    {
        QLockFile lock(model);
        if (!lock.tryLock(0))
            return false;
        QFile f(model);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        contents = f.readAll();
    }
    // Lines: process id, application, host name, machine id, boot id.
    QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 3)
        return false;
    lines[0] = "4242";
    lines[2] = AHost;
    if (lines.size() > 3 && !lines[3].isEmpty())
        lines[3] = "0123456789abcdef0123456789abcdef";
    if (lines.size() > 4 && !lines[4].isEmpty())
        lines[4] = "fedcba98-7654-3210-fedc-ba9876543210";
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(lines.join('\n')) > 0;
}

} // namespace hvtest

#pragma once
// Small Polar heart-rate files for the reader, chart and editor tests: a "[Params]" section
// from key=value pairs, then the other sections as given, CR LF line ends.
#include "support/TestEnv.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace polartest {

using TSection = std::pair<QString, QStringList>;   // header and lines

inline QStringList Params(const QStringList &AExtra = {}, const QString &ASMode = "000000000",
                          const QString &AVersion = "106") {
    QStringList p{"Version=" + AVersion, "Monitor=12", "SMode=" + ASMode, "Date=20140305", "StartTime=07:08:09.0",
                  "Length=00:00:20.0", "Interval=5"};
    // Later pairs replace earlier ones of the same name.
    for (const QString &pair : AExtra) {
        const QString name = pair.section('=', 0, 0);
        bool replaced = false;
        for (QString &line : p)
            if (line.section('=', 0, 0) == name) {
                line = pair;
                replaced = true;
            }
        if (!replaced)
            p << pair;
    }
    return p;
}

inline QByteArray Hrm(const QStringList &AParams, const std::vector<TSection> &ASections,
                      const QByteArray &ABreak = "\r\n") {
    QStringList lines{"[Params]"};
    lines << AParams << "";
    for (const auto &[header, body] : ASections)
        lines << header << body << "";
    return lines.join(QString::fromLatin1(ABreak)).toUtf8();
}

// Five [IntTimes] rows of a lap ending at ATime with the row-4 fields given.
inline QStringList Lap(const QString &ATime, const QString &ARow4, const QString &ARow2 = "0\t0\t0\t0\t0\t0") {
    return {ATime + "\t150\t120\t140\t160", ARow2, "0\t0\t0\t0\t0", ARow4, "0\t0\t0\t0\t0\t0"};
}

inline QString Write(const QString &AName, const QByteArray &ABytes) {
    const QString file = hvtest::homeDir() + "/" + AName;
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(ABytes);
    return file;
}

} // namespace polartest

#pragma once
// Small Polar heart-rate files for the reader, chart and editor tests: a "[Params]" section
// from key=value pairs, then the other sections as given, CR LF line ends.
#include "support/TestEnv.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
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

// A header whose interval and length decide the exercise's length: the interval, the length
// (nullptr: the key is missing), the number of samples, and the length in seconds that the
// reader and the import give the exercise, or HrmRefused when the file is not read.
struct THrmLengthCase {
    const char *Interval, *Length;
    int Samples;
    double Seconds;
};
constexpr double HrmRefused = -1;

inline const std::vector<THrmLengthCase> &HrmLengthCases() {
    static const std::vector<THrmLengthCase> cases{
        {"5", "00:00:20.0", 4, 20},
        // No time step: every sample would lie at the start.
        {"0", "00:00:20.0", 4, HrmRefused},
        {"-5", "00:00:20.0", 4, HrmRefused},
        {"five", "00:00:20.0", 4, HrmRefused},
        {nullptr, "00:00:20.0", 4, HrmRefused},
        // Any other number of seconds is an interval; the header's length stands.
        {"3", "00:00:20.0", 4, 20},
        {"60", "03:00:00.0", 10, 10800},
        {"5", "00:00:05.0", 4, 5},
        {"5", "29:00:00.0", 3744, 104400},   // 5.2 hours of samples under a length not a day longer
        // Intermediate times do not cover the exercise: never replaced.
        {"204", "03:00:00.0", 10, 10800},
        {"204", nullptr, 10, 0},
        {"204", "00:00:00.0", 10, 0},
        // Beat-to-beat intervals (500 ms each) last as long as they add up to.
        {"238", "03:00:00.0", 10, 10800},
        {"238", "00:00:04.0", 10, 4},
        {"238", "00:00:00.0", 10, 5},
        {"238", nullptr, 10, 5},
        {"238", "soon", 10, 5},
        {"238", "48:00:00.0", 10, 5},
        // A length missing, no time, 0, or over a day longer than the samples: the samples'.
        {"3", nullptr, 4, 12},
        {"3", "soon", 4, 12},
        {"5", "00:00:00.0", 4, 20},
        {"60", "0:00:00", 300, 18000},
        {"5", "99:59:59.9", 3744, 18720},
    };
    return cases;
}

inline QByteArray HrmLengthFile(const THrmLengthCase &ACase) {
    // A key without "=" is no key: the line stands for a missing one.
    const QString interval = ACase.Interval ? QString("Interval=") + ACase.Interval : QString("Interval");
    const QString length = ACase.Length ? QString("Length=") + ACase.Length : QString("Length");
    const bool beats = ACase.Interval && QString(ACase.Interval) == "238";
    return Hrm(Params({interval, length}), {{"[HRData]", QStringList(ACase.Samples, beats ? "500" : "120")}});
}

inline std::string HrmLengthName(const THrmLengthCase &ACase) {
    return std::string("Interval ") + (ACase.Interval ? ACase.Interval : "(none)") + ", Length " +
           (ACase.Length ? ACase.Length : "(none)") + ", " + std::to_string(ACase.Samples) + " samples";
}

} // namespace polartest

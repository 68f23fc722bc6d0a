/*
 * Reads the comma-separated text of an iBike ride. Its header line names iBike and a version, the
 * next line holds the start as six integers, and the fourth line holds totals. From the seventh
 * line on, each non-blank line is a sample row one second apart. ReadiBikeLines fills a TiBikeRide
 * from these lines, and iBikeColumnStats then sums up one column of its rows.
 */
#include "recordings/iBikeFile.h"

#include "recordings/HVUtilities_Rows.h"

#include <cmath>

namespace {

double Number(const QString &AText, bool *ARead = nullptr) {
    // Blank or unreadable text gives 0 and leaves ARead untouched; ARead is only ever set to true,
    // so callers start it at false.
    const QString text = Trim(AText);
    if (text.isEmpty())
        return 0;
    const double v = StrToFloatDot(text, NAN);
    if (!std::isfinite(v))
        return 0;
    if (ARead)
        *ARead = true;
    return v;
}

} // namespace

bool TryParseiBikeStart(const QString &ALine, TDateTime &AStart) {
    // Five fields before the sixth, which is the whole rest of the line.
    const QStringList f = ALine.split(QLatin1Char(','));
    if (f.size() < 6)
        return false;
    // Fields after the fifth are joined back, so "...,30,7" makes the seconds "30,7", which toInt
    // refuses.
    const QString second = f.mid(5).join(QLatin1Char(','));
    int v[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = (i < 5 ? f[i] : second).toInt(&ok);
        if (!ok)
            return false;
    }
    TDateTime date = 0, time = 0;
    // The fields run year, month, day, hour, minute, second; an impossible date or time fails.
    if (!TryEncodeDate(v[0], v[1], v[2], date) || !TryEncodeTime(v[3], v[4], v[5], 0, time))
        return false;
    AStart = date + time;
    return true;
}

bool IsiBikeHeader(const QString &ALine) {
    const QStringList f = ALine.split(QLatin1Char(','));
    bool version = false;
    return f.size() >= 2 && Trim(f[0]).compare(QLatin1String("iBike"), Qt::CaseInsensitive) == 0 &&
           Trim(f[1]).toInt(&version) > 0 && version;
}

bool ReadiBikeLines(const QStringList &ALines, TiBikeRide &ARide) {
    // Blank lines before the header are none of the ride's: its lines count from the header.
    if (const qsizetype header = FirstTextLine(ALines); header > 0)
        return ReadiBikeLines(ALines.mid(header), ARide);
    ARide = TiBikeRide();
    if (ALines.isEmpty() || !IsiBikeHeader(ALines[0]))
        return false;
    ARide.LineCount = int(ALines.size());
    ARide.StartRead = ALines.size() > 1 && TryParseiBikeStart(ALines[1], ARide.Start);
    // An unread start falls back to Now(); StartRead tells the two apart.
    if (!ARide.StartRead)
        ARide.Start = Now();
    // The five lines before the samples are taken off the line count: 3605 lines give 3600
    // seconds.
    const int seconds = ARide.LineCount - 5;
    ARide.Duration = seconds > 0 && seconds < 86400 ? seconds / SecsPerDay : 0;
    if (ALines.size() > 3 && !Trim(ALines[3]).isEmpty()) {
        const QStringList f = ALines[3].split(QLatin1Char(','));
        if (f.size() > 1)
            ARide.TotalEnergy = Number(f[1]);
        if (f.size() > 6)
            ARide.AltitudeAscent = Number(f[6]);
    }
    // The last line is never read as a sample. Blank lines are skipped but still counted, so
    // Seconds keeps each row at its line's offset and leaves gaps.
    for (qsizetype i = 6; i + 1 < ALines.size(); ++i) {
        if (Trim(ALines[i]).isEmpty())
            continue;
        // Missing fields stay 0 and fields beyond iBikeColumns are dropped, so every row holds
        // iBikeColumns values.
        std::vector<double> row(iBikeColumns, 0.0);
        const QStringList f = ALines[i].split(QLatin1Char(','));
        bool read = false;
        for (qsizetype k = 0; k < f.size() && k < iBikeColumns; ++k)
            row[size_t(k)] = Number(f[k], &read);
        // A line containing a NUL character never counts as having read values.
        ARide.SampleValuesRead = ARide.SampleValuesRead || (read && !ALines[i].contains(QChar(0)));
        ARide.Rows.push_back(std::move(row));
        ARide.Seconds.push_back(int(i - 6));
    }
    return true;
}

TiBikeColumnStats iBikeColumnStats(const T2DArray &ARows, int ACol, bool AIgnoreZeros) {
    TiBikeColumnStats s;
    if (ARows.empty())
        return s;
    bool haveMinimum = false;
    // Maximum takes every value, zeros included; only Minimum skips zeros, and it keeps its
    // default when every value is zero. Average divides by all rows. ACol must be below the row
    // length.
    s.Maximum = ARows.front()[size_t(ACol)];
    for (const std::vector<double> &row : ARows) {
        const double v = row[size_t(ACol)];
        s.Sum += v;
        s.Maximum = std::max(s.Maximum, v);
        if (AIgnoreZeros && v == 0)
            continue;
        s.Minimum = haveMinimum ? std::min(s.Minimum, v) : v;
        haveMinimum = true;
    }
    s.Average = s.Sum / double(ARows.size());
    return s;
}

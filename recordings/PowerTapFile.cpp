/*
 * Turns the lines of a PowerTap CSV export into a TPowerTapFile and answers questions about it
 * afterwards. ParsePowerTapLines, or ReadPowerTapFile, which decodes a file into lines first,
 * checks the header, sets the layout flags and fills rows of fixed width. PowerTapColumnStats and
 * PowerTapColumnValues then look up a column by its title in those rows. The remaining functions
 * convert a minutes value into a time, or recover a session's start from two styles of file name,
 * and both styles share ReadNumbers and EncodeParts with the header.
 */
#include "recordings/PowerTapFile.h"

#include "recordings/HVUtilities_Rows.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Two-digit (or four-digit) numbers at the 0-based places given; false when one is none.
bool ReadNumbers(const QString &AText, std::initializer_list<std::pair<int, int>> AParts, int *AValues) {
    // Each pair is a 0-based start and a length, and values are written in pair order, so AValues
    // needs one int per pair. A part cut short by the end of the text fails the size check.
    for (const auto &[at, length] : AParts) {
        if (at < 0)
            return false;
        const QString part = AText.mid(at, length);
        bool ok = part.size() == length;
        for (QChar c : part)
            ok = ok && c.isDigit();
        if (!ok)
            return false;
        *AValues++ = part.toInt();
    }
    return true;
}

// AParts holds year, month, day, hour, minute and second in that order. An impossible date or
// time, such as month 13, leaves AResult untouched.
bool EncodeParts(const int *AParts, TDateTime &AResult) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(AParts[0], AParts[1], AParts[2], date) || !TryEncodeTime(AParts[3], AParts[4], AParts[5], 0, time))
        return false;
    AResult = date + time;
    return true;
}

// A value of a row: "." decimals; anything else (infinities, NaN and values no device
// records too) is 0.
double RowValue(const QString &AText) {
    bool ok = false;
    const double v = AText.trimmed().toDouble(&ok);
    return ok && IsDeviceValue(v) ? v : 0;
}

} // namespace

// Every false return leaves AFile at its defaults, except one: a header that passes but has no
// data rows keeps its Titles and flags.
bool ParsePowerTapLines(const QStringList &ALines, bool AConvert, TPowerTapFile &AFile) {
    AFile = TPowerTapFile();
    if (ALines.isEmpty())
        return false;
    AFile.VersionLine = ALines[0].contains(QLatin1String("Version"));
    const qsizetype header = AFile.VersionLine ? 2 : 0;
    if (header >= ALines.size())
        return false;
    for (const QString &part : ALines[header].split(QLatin1Char(','))) {
        QString title = part.trimmed();
        const qsizetype blank = title.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            title.truncate(blank);
        AFile.Titles << title;
    }
    QString &first = AFile.Titles.first();
    // The 14 characters after "Minutes(" are read as YYYYMMDDHHMMSS, so "Minutes(20120523101530)"
    // gives 2012-05-23 10:15:30. The title becomes "Minutes" whether or not they parse, so only
    // HasStart records success.
    const qsizetype at = first.indexOf(QLatin1String("Minutes("));
    if (at >= 0) {
        int parts[6];
        AFile.HasStart = ReadNumbers(first.mid(at + 8, 14), {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}}, parts) &&
                         EncodeParts(parts, AFile.Start);
        first = QStringLiteral("Minutes");
    }
    // The first two columns are the elapsed minutes and the hub's torque: a header that does
    // not begin with them is another program's.
    if (first != QLatin1String("Minutes") || AFile.Titles.size() < 2 || AFile.Titles[1] != QLatin1String("Torq")) {
        AFile = TPowerTapFile();
        return false;
    }
    if (AConvert) {
        if (AFile.Titles.size() > 2)
            AFile.Titles[2] = QStringLiteral("MPH");
        if (AFile.Titles.size() > 4)
            AFile.Titles[4] = QStringLiteral("Miles");
    }
    AFile.AltitudePresent = AFile.Titles.size() > 7 && AFile.VersionLine;
    AFile.EnergyColumn = AFile.Titles.last() != QLatin1String("ID") && !AFile.VersionLine;

    // Values beyond position 8 or beyond the titles are dropped, and a short line leaves its
    // trailing positions at 0.
    const int columns = int(std::min<qsizetype>(AFile.Titles.size(), PowerTapPositions));
    for (qsizetype i = header + 1; i < ALines.size(); ++i) {
        if (ALines[i].trimmed().isEmpty())
            continue;
        const QStringList values = ALines[i].split(QLatin1Char(','));
        std::vector<double> row(PowerTapPositions, 0.0);
        for (int k = 0; k < columns && k < values.size(); ++k)
            row[size_t(k)] = RowValue(values[k]);
        if (AConvert) {
            row[2] *= MilesPerKilometre;
            row[4] *= MilesPerKilometre;
            if (AFile.AltitudePresent)
                row[8] *= FeetPerMetre;
        }
        // Power gets an entry for every row, all 0 when there are fewer than four columns, so its
        // size always equals that of Rows.
        AFile.Power.push_back(row[3]);
        if (AFile.AltitudePresent)
            AFile.Altitude.push_back(row[8]);
        AFile.Rows.push_back(std::move(row));
    }
    return !AFile.Rows.empty();
}

bool ReadPowerTapFile(const QString &AFileName, bool AConvert, TPowerTapFile &AFile) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AFile = TPowerTapFile();
        return false;
    }
    return ParsePowerTapLines(DecodeLines(file.readAll()), AConvert, AFile);
}

namespace {
int ColumnOf(const TPowerTapFile &AFile, const QString &ATitle) {
    const int columns = int(std::min<qsizetype>(AFile.Titles.size(), PowerTapPositions));
    for (int k = 0; k < columns; ++k)
        if (AFile.Titles[k] == ATitle)
            return k;
    return -1;
}
} // namespace

TPowerTapColumn PowerTapColumnStats(const TPowerTapFile &AFile, const QString &ATitle) {
    TPowerTapColumn stats;
    const int k = ColumnOf(AFile, ATitle);
    if (k < 0 || AFile.Rows.empty())
        return stats;
    double sum = 0;
    // Seeding with the first row rather than 0 gives the right maximum for a column that is all
    // negative. The average counts every row, including values that failed to convert and became
    // 0.
    stats.Minimum = stats.Maximum = AFile.Rows.front()[size_t(k)];
    for (const std::vector<double> &row : AFile.Rows) {
        const double v = row[size_t(k)];
        sum += v;
        stats.Minimum = std::min(stats.Minimum, v);
        stats.Maximum = std::max(stats.Maximum, v);
    }
    stats.Average = sum / double(AFile.Rows.size());
    return stats;
}

std::vector<double> PowerTapColumnValues(const TPowerTapFile &AFile, const QString &ATitle) {
    std::vector<double> values;
    const int k = ColumnOf(AFile, ATitle);
    if (k < 0)
        return values;
    values.reserve(AFile.Rows.size());
    for (const std::vector<double> &row : AFile.Rows)
        values.push_back(row[size_t(k)]);
    return values;
}

// Example: 75.5 minutes has a fraction of 0.5, which gives 30 seconds, and 75 whole minutes, which
// give 1 h 15 min, so the result is 01:15:30. With ARound, 10.9999 minutes rounds to 60 seconds,
// which TryEncodeTime rejects, so the result is 0; truncating instead gives 00:10:59.
TDateTime PowerTapDuration(double AMinutes, bool ARound) {
    if (!std::isfinite(AMinutes) || AMinutes < 0 || AMinutes >= 1440)
        return 0;
    const double fraction = AMinutes - std::floor(AMinutes);
    const int64_t seconds = ARound ? Round(fraction * 60) : Trunc(fraction * 60);
    TDateTime result = 0;
    const int64_t whole = Trunc(AMinutes);
    if (!TryEncodeTime(int(whole / 60), int(whole % 60), int(seconds), 0, result))
        return 0;
    return result;
}

TDateTime GetSessionDateTimeFromFileName(const QString &AFileName) {
    const QString name = ExtractFileName(AFileName);
    int parts[6];
    TDateTime result = 0;
    // "120523_101530.csv" gives 2012-05-23 10:15:30. The year is always taken to be in the 2000s,
    // and the character at index 6 is not checked.
    if (ReadNumbers(name, {{0, 2}, {2, 2}, {4, 2}, {7, 2}, {9, 2}, {11, 2}}, parts)) {
        parts[0] += 2000;
        if (EncodeParts(parts, result))
            return result;
    }
    return Now();
}

bool TryGetSessionDateTimeFromOriginalFileName(const QString &AFileName, TDateTime &AStart) {
    const QString name = ExtractFileName(AFileName);
    // For "Ride 2012-05-23-10-15-30.csv", " 20" is found at 4, so p is 5 and the parts start at 5,
    // 10, 13, 16, 19 and 22. The separators are never checked.
    const qsizetype blank = name.indexOf(QLatin1String(" 20"));
    const int p = blank < 0 ? 0 : int(blank) + 1;   // the blank's place counted from 1
    int parts[6];
    return ReadNumbers(name, {{p, 4}, {p + 5, 2}, {p + 8, 2}, {p + 11, 2}, {p + 14, 2}, {p + 17, 2}}, parts) &&
           EncodeParts(parts, AStart);
}

TDateTime GetSessionDateTimeFromOriginalFileName(const QString &AFileName) {
    TDateTime start = 0;
    return TryGetSessionDateTimeFromOriginalFileName(AFileName, start) ? start : Now();
}

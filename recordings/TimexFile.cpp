/*
 * Reads a Timex export and the sample file built from it. ReadTimexSession looks up "session data"
 * values through TimexIniValue and picks the date parser by the version's first three characters.
 * TimexSampleLines copies the lines after "[recorded]" into sample-file lines whose first line is
 * a header. ReadTimexRows and TimexHeartRates (for a sample file) therefore start at index 1. Each
 * sample line's type is its last character, given by TimexLineKind.
 */
#include "recordings/TimexFile.h"

#include <cmath>

namespace {

// Kilometres in one mile; NormaliseTimexLine multiplies kind-1 speed and distance by it.
const double kMile = 1.609344;

// Blank text fails and leaves AValue untouched. Other text that does not read sets AValue to NaN
// and returns false.
bool ReadDot(const QString &AText, double &AValue) {
    const QString text = Trim(AText);
    if (text.isEmpty())
        return false;
    AValue = StrToFloatDot(text, NAN);
    return std::isfinite(AValue);
}

// The lines after "[recorded]" and the line after it, but the file's last.
bool RecordedLines(const QStringList &AExport, qsizetype &AFirst, qsizetype &AEnd) {
    // Matches the whole line exactly, so a "[recorded]" with surrounding blanks is not found.
    const qsizetype recorded = AExport.indexOf(QStringLiteral("[recorded]"));
    if (recorded < 0)
        return false;
    // Skips the header line that follows "[recorded]". With 10 lines and "[recorded]" at index 3,
    // samples are indices 5 to 8.
    AFirst = recorded + 2;
    // When "[recorded]" is among the last lines, AFirst can pass AEnd and callers' loops run zero
    // times.
    AEnd = AExport.size() - 1;
    return true;
}

TDateTime DateWith(const QString &APattern, QChar ASeparator, const QString &AText) {
    hv::FormatSettings fs = hv::formatSettings();
    fs.shortDatePattern = APattern;
    fs.dateSeparator = ASeparator;
    TDateTime value = 0;
    // A date that does not read gives the current time, not a failure.
    return TryStrToDateTime(Trim(AText), value, fs) ? value : Now();
}

} // namespace

QString TimexIniValue(const QStringList &ALines, const QString &ASection, const QString &AKey,
                      const QString &ADefault) {
    bool inSection = false;
    for (const QString &raw : ALines) {
        const QString line = Trim(raw);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any later section line switches the match off again, so only keys under ASection are
            // seen.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(ASection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // "equals <= 0" drops lines with no "=" or nothing before it. The first matching key wins.
        if (equals <= 0 || Trim(line.left(equals)).compare(AKey, Qt::CaseInsensitive) != 0)
            continue;
        QString value = Trim(line.mid(equals + 1));
        // Quotes are stripped only when they enclose the whole value.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return ADefault;
}

TDateTime ParseTimexVersionDate(const QString &AVersion, const QString &AText) {
    // The pattern shows its own separator, which the date reader takes from it.
    const QString pattern = Trim(AVersion.mid(4));
    // This default separator stays only when the pattern is all letters. For "1.1 dd.mm.yyyy" the
    // pattern is "dd.mm.yyyy" and the separator is ".".
    QChar separator = hv::formatSettings().dateSeparator;
    for (const QChar c : pattern)
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    return pattern.isEmpty() ? Now() : DateWith(pattern, separator, AText);
}

TDateTime ParseTimexUSDate(const QString &, const QString &AText) {
    return DateWith(QStringLiteral("mm/dd/yyyy"), QLatin1Char('/'), AText);
}

TTimexResult ReadTimexSession(const QStringList &ALines, TTimexSession &ASession) {
    const QString section = QStringLiteral("session data");
    const auto value = [&](const char *AKey, const QString &ADefault = {}) {
        return TimexIniValue(ALines, section, QLatin1String(AKey), ADefault);
    };
    const auto integer = [&](const char *AKey) {
        bool ok = false;
        const int v = value(AKey).toInt(&ok);
        return ok ? v : 0;
    };
    // Reset first, so an early return leaves the fields read so far and defaults for the rest.
    ASession = TTimexSession();
    ASession.Version = value("version");
    const QString date = value("Sessiondate");
    // Only three characters are compared, so "1.10" is treated as "1.1".
    const QString version = ASession.Version.left(3);
    if (version == QLatin1String("1.0")) {
        // Only version 1.0 rejects an unreadable date; 1.1 and 1.2 fall back to now.
        if (!TryStrToDateTime(date, ASession.SessionDateTime))
            return TTimexResult::Damaged;
    } else if (version == QLatin1String("1.1")) {
        ASession.SessionDateTime = ParseTimexVersionDate(ASession.Version, date);
    } else if (version == QLatin1String("1.2")) {
        ASession.SessionDateTime = ParseTimexUSDate(ASession.Version, date);
    } else {
        return TTimexResult::UnsupportedVersion;
    }
    ASession.Sport = value("sportName");
    ASession.Units = value("distanceunit");
    ASession.DurationSeconds = std::max(0, integer("duration"));
    // Missing values default to "0", so only a value that is present but not a number marks the
    // file damaged.
    if (!ReadDot(value("distance", QStringLiteral("0")), ASession.Distance) ||
        !ReadDot(value("avgSpeed", QStringLiteral("0")), ASession.AvgSpeed) ||
        !ReadDot(value("maxSpeed", QStringLiteral("0")), ASession.MaxSpeed))
        return TTimexResult::Damaged;
    ASession.MaxHR = integer("maxHR");
    ASession.AvgHR = integer("avgHR");
    ASession.Comment = value("description");
    return TTimexResult::Read;
}

QChar TimexLineKind(const QString &ALine) {
    const QString line = Trim(ALine);
    return line.isEmpty() ? QChar() : line.back();
}

bool NormaliseTimexLine(const QString &ALine, bool AKilometres, QString &AResult) {
    AResult = ALine;
    AResult.remove(QLatin1Char('"'));
    // Quotes go before the kind check, so a quoted trailing "1" is still recognised.
    if (!AKilometres || TimexLineKind(AResult) != QLatin1Char('1'))
        return true;
    const QStringList f = AResult.split(QLatin1Char(','));
    double speed = 0, distance = 0;
    if (f.size() < 4 || !ReadDot(f[2], speed) || !ReadDot(f[3], distance))
        return false;
    // The rebuilt line always has five fields and ends in kind "1".
    AResult = f[0] + QLatin1Char(',') + f[1] + QLatin1Char(',') + FloatToStrDot(speed * kMile) + QLatin1Char(',') +
              FloatToStrDot(distance * kMile) + QStringLiteral(",1");
    return true;
}

bool TimexSampleLines(const QStringList &AExport, bool AKilometres, QStringList &ASamples) {
    ASamples.clear();
    qsizetype first = 0, end = 0;
    if (!RecordedLines(AExport, first, end))
        return false;
    // The line after "[recorded]" heads the sample file, which never reads its first line.
    QString header = first - 1 < AExport.size() ? AExport[first - 1] : QString();
    ASamples << header.remove(QLatin1Char('"'));
    for (qsizetype i = first; i < end; ++i) {
        // Blank lines get no kind and are left out of the sample file.
        if (TimexLineKind(AExport[i]).isNull())
            continue;
        QString line;
        if (!NormaliseTimexLine(AExport[i], AKilometres, line))
            return false;
        ASamples << line;
    }
    return true;
}

bool TryGetCSVField(const QString &AText, int AIndex, double &AValue) {
    if (AIndex < 0)
        return false;
    const QStringList f = AText.split(QLatin1Char(','));
    return AIndex < f.size() && ReadDot(f[AIndex], AValue);
}

bool ReadTimexRows(const QStringList &ALines, std::vector<TTimexRow> &ARows) {
    ARows.clear();
    // Index 0 is the sample file's unread header line.
    for (qsizetype i = 1; i < ALines.size(); ++i) {
        TTimexRow row;
        row.Kind = TimexLineKind(ALines[i]);
        if (row.Kind.isNull())
            continue;
        const QStringList f = ALines[i].split(QLatin1Char(','));
        // Fields past the fifth are ignored; a short line leaves its missing values at 0.
        for (qsizetype k = 0; k < f.size() && k < 5; ++k)
            if (!ReadDot(f[k], row.Values[size_t(k)]))
                return false;
        row.Values[0] /= 60;   // seconds to minutes
        ARows.push_back(row);
    }
    return true;
}

bool TimexHeartRates(const QStringList &ALines, bool AExport, std::vector<double> &ARates) {
    ARates.clear();
    // For a sample file, index 1 skips the header. An export without "[recorded]" returns true
    // with no rates.
    qsizetype first = 1, end = ALines.size();
    if (AExport && !RecordedLines(ALines, first, end))
        return true;
    for (qsizetype i = first; i < end; ++i) {
        QString line = ALines[i];
        // Export lines may carry quotes, which would hide the kind and break the number.
        line.remove(QLatin1Char('"'));
        if (TimexLineKind(line) != QLatin1Char('0'))
            continue;
        double rate = 0;
        if (!TryGetCSVField(line, 1, rate))
            return false;
        ARates.push_back(rate);
    }
    return true;
}

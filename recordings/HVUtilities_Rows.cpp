/*
 * Reads line-based exports: SplitDelimitedRow and GetTabSeparatedField split lines into fields,
 * and the number, clock and date readers turn fields into values. PoolMate rows become exercise
 * summaries, and the header is the first text line that is as wide as a row but does not read as
 * one. Garmin Connect files take two steps: ReadGarminConnectColumns maps header titles to column
 * indexes through kColumns, and ReadGarminConnectExercise reads each row with those indexes,
 * giving null for a row it cannot read. Kettler logs are rewritten as PowerTap comma-separated
 * lines and saved.
 */
#include "recordings/HVUtilities_Rows.h"
#include "platform/core/TextLines.h"

#include "recordings/HVHeartDataObject.h"

#include <QFile>
#include <cmath>

// Walks the tabs one field at a time: "a\tb\tc" gives "b" for field 1 and "c" for field 2 or 5; a
// line out of range or a negative field gives empty text.
QString GetTabSeparatedField(const QStringList &AList, int ALine, int AField) {
    if (ALine < 0 || ALine >= AList.size() || AField < 0)
        return QString();
    QStringView line(AList.at(ALine));
    QStringView field;
    for (int i = 0; i <= AField; ++i) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            field = line;
            continue;   // the rest stays: every later field is the last one
        }
        field = line.left(tab);
        line = line.mid(tab + 1);
    }
    return field.toString();
}

QStringList DecodeLines(const QByteArray &ABytes) { return SplitTextLines(DecodeText(ABytes)); }

// ALines.size() when every line is blank or the list is empty.
qsizetype FirstTextLine(const QStringList &ALines) {
    qsizetype i = 0;
    while (i < ALines.size() && Trim(ALines[i]).isEmpty())
        ++i;
    return i;
}

QStringList SplitDelimitedRow(const QString &ALine, QChar ADelimiter) {
    QStringList fields;
    const qsizetype n = ALine.size();
    // Blank means codes 1 to 32, so NUL is neither blank nor a field character.
    const auto blank = [&](qsizetype i) { return i < n && ALine[i].unicode() >= 1 && ALine[i].unicode() <= ' '; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        const qsizetype begin = i;
        QString field;
        // A quoted field keeps delimiters and blanks, and a doubled quote stands for one, so
        // "b""c" gives b"c; text after the closing quote begins a new field.
        if (ALine[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (ALine[i] == QLatin1Char('"')) {
                    if (i + 1 < n && ALine[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += ALine[i++];
            }
        } else {
            const qsizetype from = i;
            // An unquoted field also ends at any blank, so "a b,c" splits into a, b and c; callers
            // that need spaces inside a field replace them first.
            while (i < n && ALine[i].unicode() > ' ' && ALine[i] != ADelimiter)
                ++i;
            field = ALine.mid(from, i - from);
        }
        fields << field;
        while (blank(i))
            ++i;
        if (i < n && ALine[i] == ADelimiter) {
            // A delimiter at the very end adds an empty last field ("a," gives two fields), and
            // two delimiters in a row give an empty field between them.
            if (i + 1 == n)
                fields << QString();
            // Blanks after the delimiter are skipped as well, so no field begins with one.
            do
                ++i;
            while (blank(i));
        } else if (i == begin) {
            ++i;   // a character that is neither blank nor part of a field (NUL): never stand still
        }
    }
    return fields;
}

bool ReadDecimal(const QString &AText, double &AValue) {
    QString text = AText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !IsDeviceValue(v))
        return false;
    AValue = v;
    return true;
}

namespace {

// A whole number written in decimal digits (an optional sign); false for anything else.
bool ReadWhole(const QString &AText, int &AValue) {
    bool ok = false;
    // Base 10 with trimming: empty text, fractions and other text fail.
    AValue = AText.trimmed().toInt(&ok, 10);
    return ok;
}

// Two-digit fields at the 0-based positions given.
bool ReadParts(const QString &AText, std::initializer_list<std::pair<int, int>> AParts, int *AValues) {
    for (const auto &[at, length] : AParts) {
        // mid gives fewer characters at the end of the text, and that short part fails; AValues
        // gets one value per part, in order.
        const QString part = AText.mid(at, length);
        if (part.size() != length || !ReadWhole(part, *AValues++))
            return false;
    }
    return true;
}

// "hh:mm:ss" (or "hh.mm.ss", any one character between) at the start of AText as a time.
bool ReadClock(const QString &AText, TDateTime &ATime) {
    int v[3];
    // Only positions 0, 3 and 6 are read, so any separator is accepted and anything after the
    // seconds is ignored.
    return ReadParts(AText, {{0, 2}, {3, 2}, {6, 2}}, v) && TryEncodeTime(v[0], v[1], v[2], 0, ATime);
}

} // namespace

// ---- PoolMate ---------------------------------------------------------------------------------------------

std::unique_ptr<THeartDataObject> ReadPoolMateExercise(const QString &ALine) {
    // Null for a blank line, a row of fewer than 11 fields, or a date, time, duration or distance
    // that does not read.
    if (ALine.trimmed().isEmpty())
        return nullptr;
    const QStringList f = SplitDelimitedRow(ALine);
    if (f.size() < 11)
        return nullptr;
    int d[3], t[3], distance = 0;
    TDateTime date = 0, time = 0, duration = 0;
    // Field 1 is the date dd?mm?yyyy, handed over as year, month, day; field 2 is the start clock,
    // field 6 the duration and field 9 the distance.
    if (!ReadParts(f[1], {{0, 2}, {3, 2}, {6, 4}}, d) || !TryEncodeDate(d[2], d[1], d[0], date) ||
        !ReadParts(f[2], {{0, 2}, {3, 2}, {6, 2}}, t) || !TryEncodeTime(t[0], t[1], t[2], 0, time) ||
        !ReadClock(f[6], duration) || !ReadWhole(f[9], distance))
        return nullptr;
    auto summary = std::make_unique<THeartDataObject>();
    summary->ExerciseDateTime = date + time;
    // Only a Swim row whose field 10 is exactly "1" keeps a sport; every other row is marked
    // "ignore".
    summary->ExerciseSport = f[3] == QLatin1String("Swim") ? QStringLiteral("Swimming") : QStringLiteral("ignore");
    if (f[10] != QLatin1String("1"))
        summary->ExerciseSport = QStringLiteral("ignore");
    summary->ExerciseDuration = duration;
    // Any unit but "m" is taken as yards: 100 gives 91.44, rounded to 91 m.
    summary->ExerciseDistance = f[5] == QLatin1String("m") ? double(distance) : double(Round(distance * 0.9144));
    return summary;
}

bool IsPoolMateHeader(const QString &ALine) {
    // A row as wide as an exercise that still does not read as one is taken as the header.
    return SplitDelimitedRow(ALine).size() >= 11 && !ReadPoolMateExercise(ALine);
}

qsizetype PoolMateHeaderLine(const QStringList &ALines) {
    const qsizetype header = FirstTextLine(ALines);
    // -1 when no line has text or the first text line is no header.
    return header < ALines.size() && IsPoolMateHeader(ALines[header]) ? header : -1;
}

// ---- Garmin Connect -------------------------------------------------------------------------------------

namespace {

// Ties a header title, spaces written as underscores, to the index field it fills, through a
// pointer to member.
struct TColumnTitle {
    const char *Title;
    int TGarminConnectColumnIndexes::*Index;
};
using G = TGarminConnectColumnIndexes;
// This one table drives reading the header, checking it, and bounds-checking every row.
const TColumnTitle kColumns[] = {
    {"Time", &G::DurationIndex},
    {"Distance", &G::DistanceIndex},
    {"Balance_Left_(%)", &G::LeftBalanceIndex},
    {"Event_Type", &G::ExerciseIndex},
    {"Start", &G::DateTimeIndex},
    {"Elevation_Gain", &G::ClimbedIndex},
    {"Activity_Name", &G::EventIndex},
    {"Max_HR", &G::MaxHRIndex},
    {"Calories", &G::CaloriesIndex},
    {"Avg_Speed(Avg_Pace)", &G::AverageSpeedIndex},
    {"Max_Speed(Best_Pace)", &G::MaxSpeedIndex},
    {"Balance_Right_(%)", &G::RightBalanceIndex},
    {"Avg_Run_Cadence", &G::AverageRunCadenceIndex},
    {"Max_Run_Cadence", &G::MaxRunCadenceIndex},
    {"Avg_Power", &G::AveragePowerIndex},
    {"Max_Power", &G::MaxPowerIndex},
    {"Avg_Strokes", &G::AverageSwimCadenceIndex},
    {"Min_Strokes", &G::MaxSwimCadenceIndex},
    {"Avg_HR", &G::AverageHRIndex},
    {"Activity_Type", &G::SportIndex},
    {"Avg_Bike_Cadence", &G::AverageBikeCadenceIndex},
    {"Max_Bike_Cadence", &G::MaxBikeCadenceIndex},
};

// Gives back the spaces that were replaced before splitting.
QString Unblank(QString AText) { return AText.replace(QLatin1Char('_'), QLatin1Char(' ')); }

} // namespace

std::unique_ptr<TGarminConnectColumnIndexes> ReadGarminConnectColumns(const QString &AHeader) {
    QString header = AHeader;
    // Spaces become underscores first because SplitDelimitedRow splits at blanks, so "Activity
    // Type" stays one field and matches Activity_Type without regard to case.
    const QStringList titles = SplitDelimitedRow(header.replace(QLatin1Char(' '), QLatin1Char('_')));
    auto indexes = std::make_unique<TGarminConnectColumnIndexes>();
    // The first matching column wins for each title; a title not found leaves the struct's own
    // value in its field.
    for (const TColumnTitle &c : kColumns)
        for (int i = 0; i < titles.size(); ++i)
            if (titles[i].compare(QLatin1String(c.Title), Qt::CaseInsensitive) == 0) {
                (*indexes).*c.Index = i;
                break;
            }
    return indexes;
}

bool GarminConnectHeaderKnown(const TGarminConnectColumnIndexes &AIndexes) {
    // True when at least one title of the table was found at index 0 or more.
    for (const TColumnTitle &c : kColumns)
        if (AIndexes.*c.Index >= 0)
            return true;
    return false;
}

bool IsGarminConnectHeader(const TGarminConnectColumnIndexes &AIndexes) {
    // Both the start and the time column are required.
    return AIndexes.DateTimeIndex >= 0 && AIndexes.DurationIndex >= 0;
}

QString GarminConnectNothingReadMessage(const QString &AFileName, const QString &AHeader, int ARows) {
    const QString name = ExtractFileName(AFileName);
    // The header is read again only to tell an unknown header apart from rows that did not read.
    if (!GarminConnectHeaderKnown(*ReadGarminConnectColumns(AHeader)))
        return QStringLiteral("No exercise could be read from %1: its third line is not a Garmin Connect header "
                              "(it names none of its columns, such as \"Activity Type\", \"Start\", \"Time\" or "
                              "\"Distance\").")
            .arg(name);
    return QStringLiteral("No exercise could be read from %1: none of its %2 rows holds its values in the form "
                          "Garmin Connect writes them (dates as \"Sat, 5 Jul 2014 9:30\").")
        .arg(name)
        .arg(ARows);
}

bool ReadGarminConnectNumber(const QString &AText, double &AValue) {
    QString text = AText.trimmed();
    // Decides which of dot and comma separates the decimals: "1,234.5" and "1.234,5" both give
    // 1234.5.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.')), comma = text.lastIndexOf(QLatin1Char(','));
    if (dot >= 0 && comma >= 0) {
        // Both: the later one separates the decimals.
        const QChar grouping = dot > comma ? QLatin1Char(',') : QLatin1Char('.');
        text.remove(grouping);
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (comma >= 0) {
        // Several commas, or one followed by exactly three characters, are thousands groups:
        // "1,234" gives 1234 and "1,234,567" gives 1234567, but "12,5" gives 12.5.
        const bool thousands = text.count(QLatin1Char(',')) > 1 || text.size() - comma - 1 == 3;
        if (thousands)
            text.remove(QLatin1Char(','));
        else
            text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    AValue = text.toDouble(&ok);
    return ok && IsDeviceValue(AValue);
}

TDateTime ParseDurationText(const QString &AText) {
    QString text = AText.trimmed();
    // Short text is minutes and seconds: "5:30" becomes "0:5:30", 5 minutes 30 seconds.
    if (text.size() < 6)
        text.prepend(QStringLiteral("0:"));
    const QStringList parts = text.split(QLatin1Char(':'));
    int h = 0, m = 0;
    double s = 0;
    bool ok = parts.size() == 3 && ReadWhole(parts[0], h) && ReadWhole(parts[1], m);
    if (ok) {
        s = parts[2].trimmed().toDouble(&ok);
        ok = ok && std::isfinite(s) && s >= 0 && !parts[2].contains(QLatin1Char('e'), Qt::CaseInsensitive);
    }
    TDateTime result = 0;
    // Seconds of 60 or more are refused, and the fraction becomes milliseconds, so 3.5 gives 3 s
    // 500 ms; any failure throws EConvertError.
    if (!ok || s >= 60 || !TryEncodeTime(h, m, int(s), int((s - std::floor(s)) * 1000), result))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(AText));
    return result;
}

TDateTime ParseGarminConnectDate(const QString &AText) {
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString bad = QStringLiteral("'%1' is not a valid date").arg(AText);
    if (AText.size() < 10)
        throw EConvertError(bad);
    // The clock is the last five characters, so "Sat, 5 Jul 2014 9:30" gives "9:30:00"; the date
    // is what lies between the first four characters and the clock, here "5 Jul 2014".
    const QString clock = AText.right(5).trimmed() + QStringLiteral(":00");
    const QString date = AText.mid(4, AText.size() - 9).trimmed();
    int year = 0, day = 0, month = 0, h = 0, m = 0, s = 0;
    const QStringList parts = clock.split(QLatin1Char(':'));
    TDateTime d = 0, t = 0;
    // The year is the date's last four characters and the day its first two, trimmed by ReadWhole,
    // so "5 " reads as 5.
    if (parts.size() != 3 || !ReadWhole(parts[0], h) || !ReadWhole(parts[1], m) || !ReadWhole(parts[2], s) ||
        !TryEncodeTime(h, m, s, 0, t) || !ReadWhole(date.right(4), year) || !ReadWhole(date.left(2), day))
        throw EConvertError(bad);
    // The month is the first English abbreviation found in the date, so Jul gives 7.
    for (int i = 0; i < 12 && month == 0; ++i)
        if (date.contains(QLatin1String(months[i])))
            month = i + 1;
    if (month == 0 || !TryEncodeDate(year, month, day, d))
        throw EConvertError(bad);
    return d + t;
}

std::unique_ptr<TGarminConnectHeartDataObject> ReadGarminConnectExercise(const QString &ALine,
                                                                         const TGarminConnectColumnIndexes &AIndexes) {
    try {
        QString line = ALine;
        // Spaces become underscores so the row splits as the header did, and "--" (no value)
        // becomes 0.
        line.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1String("--"), QLatin1String("0"));
        const QStringList f = SplitDelimitedRow(line);
        if (!GarminConnectHeaderKnown(AIndexes))
            return nullptr;
        // Any known column beyond the row's end makes the whole row unreadable.
        for (const TColumnTitle &c : kColumns)
            if (AIndexes.*c.Index >= f.size())
                return nullptr;   // a column the row does not reach
        auto summary = std::make_unique<TGarminConnectHeartDataObject>();
        // The current time stays when there is no start column.
        summary->ExerciseDateTime = Now();
        // Reads an integer column when it exists; a value that is not whole throws and so ends the
        // row in null. ANoCommas drops grouping commas, as in calories of 1,234.
        const auto integer = [&](int AIndex, int &AValue, bool ANoCommas = false) {
            if (AIndex < 0)
                return;
            QString text = f[AIndex];
            if (ANoCommas)
                text.remove(QLatin1Char(','));
            if (!ReadWhole(text, AValue))
                throw EConvertError(QStringLiteral("not a whole number"));
        };
        // Unblank gives back the spaces that the date parser expects.
        if (AIndexes.DateTimeIndex >= 0)
            summary->ExerciseDateTime = ParseGarminConnectDate(Unblank(f[AIndexes.DateTimeIndex]));
        if (AIndexes.DurationIndex >= 0)
            summary->ExerciseDuration = ParseDurationText(f[AIndexes.DurationIndex]);
        if (AIndexes.DistanceIndex >= 0) {
            QString text = f[AIndexes.DistanceIndex];
            // "1,234 m" arrives as "1,234_m" and loses its unit before the number is read; a
            // distance that still does not read drops the row.
            text.remove(QLatin1String("_m"));
            if (!ReadGarminConnectNumber(text, summary->ExerciseDistance))
                return nullptr;
        }
        if (AIndexes.SportIndex >= 0) {
            const QString &sport = f[AIndexes.SportIndex];
            // The sport is found by substring, so any activity type containing Running, Swimming
            // or Cycling maps to it, and anything else is Unknown.
            summary->ExerciseSport = sport.contains(QLatin1String("Running"))    ? QStringLiteral("Running")
                                     : sport.contains(QLatin1String("Swimming")) ? QStringLiteral("Swimming")
                                     : sport.contains(QLatin1String("Cycling"))  ? QStringLiteral("Cycling")
                                                                                 : QStringLiteral("Unknown");
        }
        if (AIndexes.EventIndex >= 0)
            summary->ExerciseEvent = Unblank(f[AIndexes.EventIndex]);
        if (AIndexes.ExerciseIndex >= 0)
            summary->ExerciseType = Unblank(f[AIndexes.ExerciseIndex]);
        integer(AIndexes.AverageHRIndex, summary->ExerciseHeartAverage);
        integer(AIndexes.MaxHRIndex, summary->ExerciseHeartMaximum);
        integer(AIndexes.ClimbedIndex, summary->ExerciseClimbed);
        integer(AIndexes.AveragePowerIndex, summary->ExercisePowerAverage);
        integer(AIndexes.MaxPowerIndex, summary->ExercisePowerMaximum);
        integer(AIndexes.LeftBalanceIndex, summary->ExerciseBalanceLeft);
        integer(AIndexes.RightBalanceIndex, summary->ExerciseBalanceRight);
        integer(AIndexes.CaloriesIndex, summary->ExerciseCalories, true);
        // Cadence columns are chosen by sport; other sports keep their default cadences.
        if (summary->ExerciseSport == QLatin1String("Cycling")) {
            integer(AIndexes.AverageBikeCadenceIndex, summary->ExerciseCadenceAverage);
            integer(AIndexes.MaxBikeCadenceIndex, summary->ExerciseCadenceMaximum);
        } else if (summary->ExerciseSport == QLatin1String("Running")) {
            integer(AIndexes.AverageRunCadenceIndex, summary->ExerciseCadenceAverage);
            integer(AIndexes.MaxRunCadenceIndex, summary->ExerciseCadenceMaximum);
        } else if (summary->ExerciseSport == QLatin1String("Swimming")) {
            integer(AIndexes.AverageSwimCadenceIndex, summary->ExerciseCadenceAverage);
            integer(AIndexes.MaxSwimCadenceIndex, summary->ExerciseCadenceMaximum);
        }
        // Unlike the other values, a speed that does not read becomes 0 instead of failing the
        // row.
        const auto speed = [&](int AIndex, double &AValue) {
            if (AIndex < 0)
                return;
            if (!ReadGarminConnectNumber(f[AIndex], AValue))
                AValue = 0;   // a pace such as 5:30
        };
        speed(AIndexes.AverageSpeedIndex, summary->ExerciseAverage);
        speed(AIndexes.MaxSpeedIndex, summary->ExerciseMaximum);
        return summary;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// ---- Kettler ------------------------------------------------------------------------------------------------

bool KettlerToPowerTapLines(const QStringList &ALines, QStringList &AOut) {
    AOut.clear();
    QString start;
    bool miles = false;
    qsizetype first = -1;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const QString &line = ALines[i];
        // The first line starting with "00:0" is the first data row; the lines before it form the
        // header part.
        if (line.startsWith(QLatin1String("00:0"))) {
            first = i;
            break;
        }
        if (line.contains(QLatin1String("Date:"))) {
            // Day, month, year, hour, minute, second at fixed places, kept as YYYYMMDDHHMMSS.
            // A date line that holds no such digits gives no start (the reader then takes it
            // from the stored name); its text never goes into the header, where a comma
            // would split the first title.
            const QString day = line.mid(6, 2), month = line.mid(9, 2), year = line.mid(12, 4), hour = line.mid(17, 2),
                          minute = line.mid(20, 2), second = line.mid(23, 2);
            // "Date: 05.07.2014 09:30:15" gives 20140705093015.
            start = year + month + day + hour + minute + second;
            bool digits = start.size() == 14;
            for (QChar c : start)
                digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!digits)
                start.clear();
        }
        // A "(miles)" mark anywhere in the header part converts distances and speeds to
        // kilometres.
        if (line.contains(QLatin1String("(miles)")))
            miles = true;
    }
    // Fails when there is no data row, or when it is on the first line and leaves no header part.
    if (first <= 0)
        return false;
    // The start, possibly empty, goes in the first title; the columns follow the order of the
    // values written below.
    QStringList out{QStringLiteral("Minutes(%1),Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,Energy").arg(start)};
    const double factor = miles ? 1.609344 : 1;
    for (qsizetype i = first; i < ALines.size(); ++i) {
        if (ALines[i].trimmed().isEmpty())
            continue;
        // Data rows use semicolons: clock, power, distance, speed, energy, cadence and heart rate.
        const QStringList f = SplitDelimitedRow(ALines[i], QLatin1Char(';'));
        int t[3], power = 0, energy = 0, cadence = 0, heart = 0;
        double distance = 0, speed = 0;
        // One row that does not read fails the whole conversion, and AOut stays empty.
        if (f.size() < 7 || !ReadParts(f[0], {{0, 2}, {3, 2}, {6, 2}}, t) || !ReadWhole(f[1], power) ||
            !ReadDecimal(f[2], distance) || !ReadDecimal(f[3], speed) || !ReadWhole(f[4], energy) ||
            !ReadWhole(f[5], cadence) || !ReadWhole(f[6], heart))
            return false;
        // Minutes from the clock: "00:01:30" is 90 s, so 1.500.
        const double minutes = (t[0] * 3600.0 + t[1] * 60.0 + t[2]) / 60.0;
        // Torque is written as 0.0; speed and distance are multiplied by 1.609344 when in miles.
        out << FormatDot(QStringLiteral("%0.3f,0.0,%0.1f,%0d,%0.3f,%0d,%0d,%0d"),
                         {minutes, speed * factor, power, distance * factor, cadence, heart, energy});
    }
    AOut = out;
    return true;
}

bool ConvertKettlerToPowerTap(const QString &AFileName, const QString &ATapFileName, QString *AWhy) {
    QFile file(AFileName);
    // A file that cannot be opened returns false without setting AWhy.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList out;
    if (!KettlerToPowerTapLines(DecodeLines(file.readAll()), out))
        return false;
    // The result and the reason come from WriteTextLines.
    return WriteTextLines(ATapFileName, out, AWhy);
}

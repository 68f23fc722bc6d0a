/*
 * Reads three kinds of Polar text file from lines already in memory: a heart-rate file's samples
 * and summary figures into a THrmSampleStore, a person file's sport names, and a day file's date,
 * note and exercise sections. ReadHrmStatisticsLines scans the lines once and fills the store
 * section by section. It stops after the sample block, then works out climbing and speed figures
 * from the samples. The caller must set the store's channel flags and Interval beforehand, because
 * Clear keeps them. The day-file readers name each exercise's sport from the list
 * ReadPolarPersonLines returns, and the folder helpers work on the path alone.
 */
#include "recordings/PolarDayFile.h"

#include "recordings/HVHeartChart_Samples.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/PolarFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// A sample field that does not read.
struct EHrmSample {};

// Reads zero-based tab field AField of ALine, as a double when ADecimal is set and as a base-10
// integer otherwise. Text that does not parse, or a non-finite value, throws EHrmSample, so the
// caller's catch decides how much of its block fails.
double NumberField(const QString &ALine, int AField, bool ADecimal) {
    const QString text = GetTabSeparatedField(QStringList{ALine}, 0, AField).trimmed();
    bool ok = false;
    const double v = ADecimal ? text.toDouble(&ok) : double(text.toInt(&ok, 10));
    if (!ok || !std::isfinite(v))
        throw EHrmSample();
    return v;
}

// A line of only whitespace counts as blank, and the lap and sample loops stop on it.
bool Blank(const QString &ALine) { return ALine.trimmed().isEmpty(); }

} // namespace

// Empties every sample vector and resets the derived figures. Speed, Cadence, Altitude, Power,
// PedalIndex, Balance and Interval are left as they are, because the read below depends on them.
void THrmSampleStore::Clear() {
    for (std::vector<double> *a : {&Time, &HeartRate, &SpeedValues, &CadenceValues, &AltitudeValues, &PowerValues,
                                   &PedalIndexValues, &BalanceValues, &Distance})
        a->clear();
    // Without a "Version=" line, the file is read with the later layout, which keeps the units
    // flag at mode position 8.
    Version = 106;
    Units = QStringLiteral("000000000");
    UnitsPosition = 8;
    Comment.clear();
    CommentRead = false;
    FileDistance = 0;
    DistanceIsDecimal = false;
    AverageSpeed = RollingAverage = MaximumSpeed = 0;
    InZone = AboveZone = BelowZone = 0;
    LapTemperature = 0;
    Climbed = 0;
    HasZones = false;
    HeartZones.fill(0);
    PowerZones.fill(0);
}

// Scans top to bottom and acts on each recognised section header. The "[HRData]" branch ends the
// scan, so lines after the sample block are never examined. A field that fails in the trip or
// sample blocks sets Failed but keeps what was filled. An empty sample block returns NoSamples at
// once, before the climbing and speed figures at the end are worked out.
THrmReadResult ReadHrmStatisticsLines(const QStringList &ALines, const std::array<int, 5> &ABounds,
                                      const std::array<int, 7> &APBounds, THrmSampleStore &AStore) {
    THrmSampleStore &s = AStore;
    s.Clear();
    const qsizetype n = ALines.size();
    THrmReadResult result = THrmReadResult::Ok;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &line = ALines[i];
        if (line.startsWith(QLatin1String("Version="))) {
            // Takes the three characters after "Version=", so "Version=106" gives 106. Files
            // before 106 keep their units flag at position 3 of the mode string instead of 8.
            s.Version = HrmStrToInt(line.mid(8, 3));
            s.UnitsPosition = s.Version < 106 ? 3 : 8;
        } else if (line.startsWith(QLatin1String("SMode="))) {
            s.Units = line.mid(6);
        } else if (line == QLatin1String("[Note]")) {
            // A "[Note]" header on the last line leaves CommentRead false.
            if (i + 1 < n) {
                s.Comment = ALines[i + 1];
                s.CommentRead = true;
            }
        } else if (line.startsWith(QLatin1String("Interval="))) {
            s.Interval = HrmStrToInt(line.mid(9, 3));
        } else if (s.Speed && line == QLatin1String("[Trip]")) {
            if (i + 1 < n) {
                const QString text = ALines[i + 1].trimmed();
                double value = 0;
                // A distance with a separator is parsed as decimal. One without a separator is in
                // tenths, so "123" gives 12.3.
                if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
                    if (ParseHrmTripDistance(text, value)) {
                        s.FileDistance = value;
                        s.DistanceIsDecimal = true;
                    } else {
                        result = THrmReadResult::Failed;
                    }
                } else {
                    s.FileDistance = HrmStrToInt(text) / 10.0;
                }
            }
            // Steps over the trip block's following lines together with the loop's own increment,
            // so none of them is matched as a header.
            i += 7;
            continue;
        } else if (line.startsWith(QLatin1String("[IntTimes]")) && s.Version > 105) {
            qsizetype j = i + 1;
            std::vector<double> temperatures;
            bool failed = false;
            // The loop ends at a blank or one-character line, a new section header, or the end. A
            // lap running past the end, or any temperature that fails, makes the whole lap mean 0.
            while (j < n && !Blank(ALines[j]) && ALines[j].size() > 1 && !ALines[j].startsWith(QLatin1Char('['))) {
                if (j + 3 >= n) {
                    failed = true;
                    break;
                }
                try {
                    temperatures.push_back(RoundTo(NumberField(ALines[j + 3], 3, false) / 10.0, -1));
                } catch (const EHrmSample &) {
                    failed = true;
                }
                j += 5;
            }
            s.LapTemperature = failed ? 0 : MeanOf(temperatures);
            // Leaves i on the last line handled, so the loop's increment lands on the line that
            // ended the lap block.
            i = std::min(j, n) - 1;
        } else if (line == QLatin1String("[Summary-123]")) {
            // Fields 0 to 5 of the next line feed the shares: field 0 is the total, 1 and 2 go
            // above, 3 in zone, 4 and 5 below. With 600,60,30,300,150,60 the result is 50 percent
            // in zone, 35 below and 15 above.
            if (i + 1 < n && !ALines[i + 1].isEmpty()) {
                try {
                    double t[6];
                    for (int k = 0; k < 6; ++k)
                        t[k] = NumberField(ALines[i + 1], k, false);
                    // When field 2 equals the total, everything counts as in zone. A zero total
                    // otherwise cannot be divided, so it falls to the zero shares in the catch.
                    if (t[0] == t[2]) {
                        s.InZone = 100;
                        s.BelowZone = s.AboveZone = 0;
                    } else if (t[0] == 0) {
                        throw EHrmSample();
                    } else {
                        s.InZone = t[3] / t[0] * 100;
                        s.BelowZone = (t[4] + t[5]) / t[0] * 100;
                        s.AboveZone = (t[1] + t[2]) / t[0] * 100;
                    }
                } catch (const EHrmSample &) {
                    s.InZone = s.BelowZone = s.AboveZone = 0;
                }
            }
        } else if (line == QLatin1String("[HRData]")) {
            double previous = 0;
            try {
                // Reads one row per sample until the first blank line. A row that fails ends the
                // block with Failed, keeping the samples already pushed.
                for (qsizetype j = i + 1; j < n && !Blank(ALines[j]); ++j) {
                    const QString &row = ALines[j];
                    const size_t k = s.Time.size();
                    double time = 0, heart = 0;
                    // With Interval 238 the first field is a gap in milliseconds. Times add up the
                    // gaps and heart rate is 60000 divided by the gap, so 800 gives 75; a zero gap
                    // gives heart rate 0.
                    if (s.Interval == 238) {
                        const double ms = double(Round(std::clamp(NumberField(row, 0, true), -1e9, 1e9)));
                        time = previous + ms / MSecsPerDay;
                        heart = ms == 0 ? 0 : double(Round(60000.0 / ms));
                    } else {
                        heart = NumberField(row, 0, false);
                        // At the second sample, a zero first heart rate is replaced by the second
                        // one, so the curve does not open at 0.
                        if (k == 1 && s.HeartRate[0] == 0)
                            s.HeartRate[0] = heart;
                        // A sample's time is k times the interval in seconds, as a fraction of a
                        // day.
                        time = double(k) * s.Interval / SecsPerDay;
                    }
                    previous = time;
                    // Field 0 is the heart rate. Each recorded channel takes the next field in the
                    // order speed, cadence, altitude, power, pedal value, so an unrecorded channel
                    // shifts the later ones left.
                    int field = 0;
                    double speed = 0, cadence = 0, altitude = 0, power = 0, index = 0, balance = 0;
                    if (s.Speed)
                        speed = NumberField(row, ++field, false);
                    if (s.Cadence)
                        cadence = NumberField(row, ++field, false);
                    if (s.Altitude)
                        altitude = NumberField(row, ++field, false);
                    if (s.Power)
                        power = NumberField(row, ++field, false);
                    // The combined value holds the index in its high byte and the balance in its
                    // low byte, so 12850 gives 50 and 50. It is read only when both flags are set.
                    if (s.PedalIndex && s.Balance) {
                        const int v = int(NumberField(row, ++field, false));
                        index = v / 256;
                        balance = v % 256;
                    }
                    s.Time.push_back(time);
                    s.HeartRate.push_back(heart);
                    s.SpeedValues.push_back(speed);
                    // Distance adds speed divided by 3600 times the interval seconds, in the same
                    // units as speed.
                    s.Distance.push_back((k == 0 ? 0 : s.Distance[k - 1]) + speed / 3600 * s.Interval);
                    s.CadenceValues.push_back(cadence);
                    s.AltitudeValues.push_back(altitude);
                    s.PowerValues.push_back(power);
                    s.PedalIndexValues.push_back(index);
                    s.BalanceValues.push_back(balance);
                }
            } catch (const EHrmSample &) {
                result = THrmReadResult::Failed;
            }
            // Reached after the block ends or fails, so the zone shares cover whatever samples
            // were read.
            const size_t count = s.HeartRate.size();
            if (count == 0)
                return THrmReadResult::NoSamples;
            if (s.Interval != 238)
                CorrectHeartRateDropouts(s.HeartRate, s.Interval);
            const auto &b = ABounds;
            const auto &p = APBounds;
            std::array<int, 5> heartCounts{};
            std::array<int, 7> powerCounts{};
            // ABounds runs highest first. A rate above b[1] and at most b[0] counts in zone 0, and
            // so on down to zone 4 for 0 through b[4]; rates above b[0] or below 0 count nowhere.
            // Power above p[1] counts in zone 0, power at most p[6] in zone 6, and power between
            // in the z with p[z+1] < w <= p[z]. Negative power counts nowhere.
            for (size_t k = 0; k < count; ++k) {
                const double hr = s.HeartRate[k];
                if (b[1] < hr && hr <= b[0])
                    ++heartCounts[0];
                else if (b[2] < hr && hr <= b[1])
                    ++heartCounts[1];
                else if (b[3] < hr && hr <= b[2])
                    ++heartCounts[2];
                else if (b[4] < hr && hr <= b[3])
                    ++heartCounts[3];
                else if (0 <= hr && hr <= b[4])
                    ++heartCounts[4];
                const double w = s.PowerValues[k];
                if (w > p[1])
                    ++powerCounts[0];
                else if (w < 0)
                    continue;
                else if (w <= p[6])
                    ++powerCounts[6];
                else
                    for (int z = 1; z <= 5; ++z)
                        if (p[size_t(z + 1)] < w && w <= p[size_t(z)]) {
                            ++powerCounts[size_t(z)];
                            break;
                        }
            }
            s.HasZones = true;
            // Shares are percentages of all samples, and a single sample leaves every share at 0.
            for (size_t z = 0; z < 5; ++z)
                s.HeartZones[z] = count == 1 ? 0 : heartCounts[z] * 100.0 / double(count);
            for (size_t z = 0; z < 7; ++z)
                s.PowerZones[z] = count == 1 ? 0 : powerCounts[z] * 100.0 / double(count);
            break;
        }
    }
    // A '0' at UnitsPosition passes 5 to GetClimbedAltitude; any other character, or a position
    // outside Units, passes 20.
    if (s.Altitude) {
        const int position = s.UnitsPosition;
        const bool metric = position >= 1 && position <= s.Units.size() && s.Units[position - 1] == QLatin1Char('0');
        s.Climbed = GetClimbedAltitude(s.AltitudeValues, metric ? 5 : 20);
    }
    if (s.Speed) {
        // Speeds are stored in tenths, so each figure is divided by 10. When the file gave no
        // distance, or gave 0 without a decimal point, the summed sample distance divided by 10 is
        // used instead.
        s.RollingAverage = NonZeroMean(s.SpeedValues) / 10;
        s.AverageSpeed = MeanOf(s.SpeedValues) / 10;
        s.MaximumSpeed = s.SpeedValues.empty() ? 0 : *std::max_element(s.SpeedValues.begin(), s.SpeedValues.end()) / 10;
        if (!s.DistanceIsDecimal && s.FileDistance == 0 && !s.Distance.empty())
            s.FileDistance = s.Distance.back() / 10;
    }
    return result;
}

// ---- the Polar software's own files --------------------------------------------------------------------

int ParseIntOrZero(const QString &AText) { return HrmStrToInt(AText); }

int TabFieldToInt(const QString &ALine, int AField) {
    return ParseIntOrZero(GetTabSeparatedField(QStringList{ALine}, 0, AField));
}

// Converts whole seconds to a fraction of a day, so 5400 gives 0.0625.
TDateTime GetDayFileTime(int ASeconds) { return double(ASeconds) / SecsPerDay; }

// Numbers count from 1. Zero, negatives and numbers past the end give "Unknown".
QString GetPolarSportName(const QStringList &ASports, int ANumber) {
    if (ANumber < 1 || ANumber > ASports.size())
        return QStringLiteral("Unknown");
    return ASports[ANumber - 1];
}

QStringList ReadPolarPersonLines(const QStringList &ALines) {
    QStringList sports;
    const qsizetype first = ALines.indexOf(QStringLiteral("[PersonSports]"));
    const qsizetype last = first < 0 ? -1 : ALines.indexOf(QStringLiteral("[PersonHRZones]"), first);
    if (first < 0 || last < 0)
        return sports;
    const qsizetype count = last - first + 1;
    if ((count - 6) % 6 != 0)
        return sports;
    for (qsizetype p = 6; p < count; p += 6)
        sports << ALines[first + p];
    return sports;
}

namespace {

// Matches by substring, starting from AFrom, and treats a negative start as 0.
qsizetype FindContaining(const QStringList &ALines, const QString &AText, qsizetype AFrom = 0) {
    for (qsizetype i = std::max<qsizetype>(AFrom, 0); i < ALines.size(); ++i)
        if (ALines[i].contains(AText))
            return i;
    return -1;
}

// An index out of range gives an empty string, so short sections read as zero fields instead of
// failing.
QString LineAt(const QStringList &ALines, qsizetype AIndex) {
    return AIndex >= 0 && AIndex < ALines.size() ? ALines[AIndex] : QString();
}

QString SectionHeader(int ANumber) { return QStringLiteral("[ExerciseInfo%1]").arg(ANumber); }

} // namespace

// Takes the lines after "[DayInfo]" up to the first exercise header as the day block. The date is
// row 1, field 0, split into its first four, next two and last two digits. The count is row 1,
// field 1. The note's row offset comes from row 0, field 2. ADay is reset first, so a false return
// leaves it empty.
bool ReadPolarDayLines(const QStringList &ALines, const QStringList &ASports, TPolarDay &ADay) {
    ADay = TPolarDay();
    const qsizetype info = ALines.indexOf(QStringLiteral("[DayInfo]"));
    if (info < 0)
        return false;
    qsizetype end = FindContaining(ALines, QStringLiteral("[ExerciseInfo"), info + 1);
    if (end < 0)
        end = ALines.size();
    const QStringList day = ALines.mid(info + 1, end - info - 1);
    const QString date = GetTabSeparatedField(day, 1, 0).trimmed();
    if (date.size() == 8)
        ADay.HasDate = TryEncodeDate(ParseIntOrZero(date.left(4)), ParseIntOrZero(date.mid(4, 2)),
                                     ParseIntOrZero(date.mid(6, 2)), ADay.Date);
    ADay.Count = TabFieldToInt(LineAt(day, 1), 1);
    const int noteLine = TabFieldToInt(LineAt(day, 0), 2);
    if (noteLine >= 0)
        ADay.Note = LineAt(day, qsizetype(noteLine) + 1);
    // Each section holds at least its header line, so no more sections than lines exist.
    const int count = int(std::min<qsizetype>(std::max(ADay.Count, 0), ALines.size()));
    // Searches for each exercise header from the top and skips a missing one, so Exercises may
    // hold fewer entries than Count. A section ends at the next number's header or at the end of
    // the lines.
    for (int n = 1; n <= count; ++n) {
        const qsizetype start = FindContaining(ALines, SectionHeader(n));
        if (start < 0)
            continue;
        qsizetype stop = FindContaining(ALines, SectionHeader(n + 1), start + 1);
        if (stop < 0)
            stop = ALines.size();
        const QStringList e = ALines.mid(start + 1, stop - start - 1);
        TPolarDayExercise x;
        x.Start = GetDayFileTime(TabFieldToInt(LineAt(e, 1), 4));
        x.Duration = GetDayFileTime(TabFieldToInt(LineAt(e, 1), 5));
        x.SportNumber = TabFieldToInt(LineAt(e, 2), 0);
        x.Sport = GetPolarSportName(ASports, x.SportNumber);
        // Row 5, fields 0 to 5, and row 6, fields 0 to 3, give ten zone values summed in pairs:
        // zones 0 and 1 go to ZonePairs[0], up to zones 8 and 9 in ZonePairs[4].
        int zones[10];
        for (int z = 0; z < 6; ++z)
            zones[z] = TabFieldToInt(LineAt(e, 5), z);
        for (int z = 0; z < 4; ++z)
            zones[6 + z] = TabFieldToInt(LineAt(e, 6), z);
        for (int k = 0; k < 5; ++k)
            x.ZonePairs[size_t(k)] = zones[2 * k] + zones[2 * k + 1];
        // Row 0, field 2 gives the offset of the type line, and the comment is the line after it.
        const int text = TabFieldToInt(LineAt(e, 0), 2);
        if (text >= 0) {
            x.Type = LineAt(e, qsizetype(text) + 1);
            x.Comment = LineAt(e, qsizetype(text) + 2);
        }
        ADay.Exercises.push_back(x);
    }
    return true;
}

TPolarDayEntry FindPolarDayEntry(const QStringList &ALines, const QString &ARecordingName) {
    TPolarDayEntry entry;
    qsizetype at = -1;
    for (qsizetype i = 0; i < ALines.size(); ++i)
        if (ALines[i].trimmed().compare(ARecordingName, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at <= 0)
        return entry;
    entry.Found = true;
    entry.Type = LineAt(ALines, at - 2);
    // Walks back to the nearest exercise header. Three lines below it, a line of exactly six tab
    // fields gives the energy in its last field. Its first two characters give the sport number.
    for (qsizetype i = at; i >= 0; --i)
        if (ALines[i].contains(QLatin1String("[ExerciseInfo"))) {
            const QString third = LineAt(ALines, i + 3);
            const QStringList fields = third.split(QLatin1Char('\t'));
            if (fields.size() == 6)
                entry.Energy = ParseIntOrZero(fields[5]);
            entry.SportNumber = ParseIntOrZero(third.left(2).trimmed());
            break;
        }
    return entry;
}

// Returns the parent of the folder holding the recording, with a trailing separator: for
// "a/b/x.hrm" it is the absolute path of "a" plus the separator. An empty path, or a folder with
// no parent, gives "".
QString PolarAthleteFolder(const QString &ARecording) {
    if (ARecording.isEmpty())
        return QString();
    QDir folder = QFileInfo(ARecording).absoluteDir();
    if (!folder.cdUp())
        return QString();
    return IncludeTrailingPathDelimiter(folder.absolutePath());
}

QString PolarAthleteName(const QString &ARecording) {
    const QString folder = PolarAthleteFolder(ARecording);
    return folder.isEmpty() ? QString() : QDir(folder).dirName();
}

/*
 * Reads Polar heart-rate text files into a TPolarFile and writes edited lap distances back into
 * one. ReadPolarFile runs a TPolarReader through fixed stages, each reading one section and using
 * fields that earlier stages set. The header sets the version, the unit flags and the conversion
 * flag. The laps set split times that the sample pass uses for per-lap power. The exercise length
 * is settled before the swap times use it. A field that does not read adds an Error box and counts
 * as 0. A structural failure throws, adds one Error box and leaves Stage where it was.
 * SetHrmLapDistances edits the raw bytes, so everything outside the changed fields is kept.
 */
#include "recordings/PolarFile.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kBeatToBeat = 238;          // the "Interval" of files holding R-R intervals
constexpr int kIntermediateTimes = 204;   // ... of files holding intermediate times only

// A read failure that ends the read (one error box).
struct EHrmRead {};

// A decimal integer with an optional sign, blanks around it allowed; false otherwise. Values
// beyond the int range are no integers.
bool ToInt(const QString &AText, int &AValue) {
    bool ok = false;
    // Reads as 64-bit first, so a value just past the int range is rejected instead of wrapped.
    const qlonglong v = AText.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    AValue = int(v);
    return true;
}

// A decimal number with ADecimal as its separator (no grouping, no exponent).
bool ToFloat(const QString &AText, QChar ADecimal, double &AValue) {
    QString t = AText.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return false;
    // Only digits, signs and the separator pass, so "1e3" and "1,000.5" fail.
    for (const QChar c : t)
        if (!(c.isDigit() || c == ADecimal || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return false;
    if (ADecimal != QLatin1Char('.'))
        t.replace(ADecimal, QLatin1Char('.'));
    bool ok = false;
    AValue = t.toDouble(&ok);
    return ok && std::isfinite(AValue);
}

int KeyInt(const QStringList &ASection, const char *AName) {
    return HrmStrToInt(GetHrmKey(ASection, QLatin1String(AName)));
}

// Positions count from 1. A position past the end of the mode string is neither set nor clear, so
// FlagAt and ZeroAt both return false there.
bool FlagAt(const QString &AMode, int APosition) {
    return APosition >= 1 && APosition <= AMode.size() && AMode[APosition - 1] == QLatin1Char('1');
}

bool ZeroAt(const QString &AMode, int APosition) {
    return APosition >= 1 && APosition <= AMode.size() && AMode[APosition - 1] == QLatin1Char('0');
}

int64_t Truncated(double AValue) {
    // Non-finite values give 0, and others are clamped to ±9e15 before Trunc.
    if (!std::isfinite(AValue))
        return 0;
    return Trunc(std::clamp(AValue, -9e15, 9e15));
}

// Clamps to the int limits, so an extreme mean becomes INT_MIN or INT_MAX.
int TruncInt(double AValue) {
    return int(std::clamp<int64_t>(Truncated(AValue), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int RoundInt(double AValue) {
    if (!std::isfinite(AValue))
        return 0;
    return int(std::clamp<int64_t>(Round(std::clamp(AValue, -9e15, 9e15)), std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

struct TMinMeanMax {
    double Min = 0, Mean = 0, Max = 0;
};

// Works out min, mean and max in one pass. An empty list gives all three as 0.
TMinMeanMax Summary(const std::vector<double> &AValues) {
    TMinMeanMax r;
    if (AValues.empty())
        return r;
    double sum = 0;
    r.Min = r.Max = AValues.front();
    for (double v : AValues) {
        sum += v;
        r.Min = std::min(r.Min, v);
        r.Max = std::max(r.Max, v);
    }
    r.Mean = sum / double(AValues.size());
    return r;
}

// The raw row-4 distances of the laps (metres) and whether they are each lap's own distance:
// distances from the start never fall, and their last, not their sum, is the trip distance.
bool LapDistancesPerLap(const std::vector<double> &ADistances, double ATripMetres) {
    // [500, 400] falls, so it is per lap. [1000, 2000] with a 3000 m trip misses by 0 as a sum and
    // by 1000 as the last value, so it is per lap; with a 2000 m trip it counts from the start.
    // Fewer than two laps, or no trip distance, count from the start.
    for (size_t i = 1; i < ADistances.size(); ++i)
        if (ADistances[i] < ADistances[i - 1])
            return true;
    if (ADistances.size() < 2 || ATripMetres <= 0)
        return false;
    double sum = 0;
    for (double d : ADistances)
        sum += d;
    return std::fabs(sum - ATripMetres) < std::fabs(ADistances.back() - ATripMetres);
}

// The "[Trip]" distance in metres for the comparison above (0 when there is none).
double TripMetres(const QStringList &ATrip, bool AKilometres) {
    // Reads the trip's first line in kilometres or miles. 1609.344 is the number of metres in a
    // mile.
    double distance = 0;
    if (ATrip.isEmpty() || !ParseHrmTripDistance(ATrip.first(), distance))
        return 0;
    return distance * (AKilometres ? 1000.0 : 1609.344);
}

// The monitor that writes kilometres into a file marked as English units.
bool KilometresInEnglishFile(int AMonitor, int AVersion, const QString &ASMode) {
    // Qualifies only for monitor 22 with version 106 and a '0' at mode position 9.
    return AMonitor == 22 && AVersion == 106 && ZeroAt(ASMode, 9);
}

} // namespace

// ---- unit routines ----------------------------------------------------------------------------------------

QStringList LoadHrmLines(const QString &AFileName, bool &AFailed) {
    // A failed read returns no lines, whatever had been collected.
    QStringList lines;
    AFailed = !ReadTextLines(AFileName, lines);
    if (AFailed)
        lines.clear();
    return lines;
}

// Matches the header against the whole line and ends the section at the first empty line. A line
// of blanks is not empty here. A missing header gives an empty section.
QStringList GetHrmSection(const QStringList &ALines, const QString &AHeader) {
    QStringList section;
    const qsizetype start = ALines.indexOf(AHeader);
    if (start < 0)
        return section;
    for (qsizetype i = start + 1; i < ALines.size() && !ALines[i].isEmpty(); ++i)
        section << ALines[i];
    return section;
}

// Fields count from 1. A field past the end gives the last field, and a field below 1 gives "".
QString GetHrmText(const QString &ALine, int AField) {
    const QStringList fields = ALine.split(QLatin1Char('\t'));
    if (AField < 1)
        return QString();
    return fields[std::min<qsizetype>(AField, fields.size()) - 1];
}

// A missing row, or a field that is no integer, adds an Error box and gives 0. AClamp turns
// negative values into 0.
int GetHrmField(const QStringList &ALines, int ARow, int AField, bool AClamp, TPolarBoxes &ABoxes) {
    int value = 0;
    if (ARow < 0 || ARow >= ALines.size() || !ToInt(GetHrmText(ALines[ARow], AField), value)) {
        ABoxes.push_back(TPolarBox::Error);
        return 0;
    }
    return AClamp && value < 0 ? 0 : value;
}

int HrmStrToInt(const QString &AText) {
    int value = 0;
    return ToInt(AText, value) ? value : 0;
}

// Returns the text after '=' on the first line whose key matches, ignoring case. A line starting
// with '=' has no key. When AFound is given, it tells a missing key from an empty value.
QString GetHrmKey(const QStringList &ASection, const QString &AName, bool *AFound) {
    for (const QString &line : ASection) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(AName, Qt::CaseInsensitive) == 0) {
            if (AFound)
                *AFound = true;
            return line.mid(eq + 1);
        }
    }
    if (AFound)
        *AFound = false;
    return QString();
}

// Drops everything after the first '.', so "01:02:03.4" is 3723 seconds, and two parts read as
// hours and minutes. Each part must be 1 to 6 ASCII digits, minutes and seconds at most 59, and
// hours at most 23 unless AAllowDays.
bool ParseHrmTime(const QString &AText, bool AAllowDays, TDateTime &AValue) {
    const QString text = AText.section(QLatin1Char('.'), 0, 0).trimmed();
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 6)
            return false;
        for (const QChar c : p)
            if (!c.isDigit() || c.unicode() > '9')
                return false;
        v[i] = p.toInt();
    }
    if (v[1] > 59 || v[2] > 59 || (!AAllowDays && v[0] > 23))
        return false;
    AValue = (double(v[0]) * 3600 + v[1] * 60 + v[2]) / SecsPerDay;
    return true;
}

// Max is the largest rounded value from AFrom to ATo, capped at the last sample. Avg is the mean
// of the non-zero rounded values over that range, and ExAvg is the same mean from sample 0 to ATo.
// Both means truncate, and an empty range leaves all three at 0.
void GetLapPowerStats(const std::vector<double> &AValues, int AFrom, int ATo, int &AMax, int &AAvg, int &AExAvg) {
    AMax = AAvg = AExAvg = 0;
    const int last = std::min<int>(ATo, int(AValues.size()) - 1);
    const auto mean = [&](int AStart) {
        int64_t sum = 0, count = 0;
        for (int i = std::max(AStart, 0); i <= last; ++i) {
            const int64_t v = Round(AValues[size_t(i)]);
            if (v != 0) {
                sum += v;
                ++count;
            }
        }
        return count == 0 ? 0 : int(sum / count);
    };
    bool any = false;
    for (int i = std::max(AFrom, 0); i <= last; ++i) {
        const int v = RoundInt(AValues[size_t(i)]);
        AMax = any ? std::max(AMax, v) : v;
        any = true;
    }
    if (!any)
        return;
    AAvg = mean(AFrom);
    AExAvg = mean(0);
}

// A '.' or ',' marks a decimal distance. Otherwise the text is in tenths, so "125" gives 12.5.
bool ParseHrmTripDistance(const QString &AText, double &AValue) {
    const QString t = AText.trimmed();
    if (t.contains(QLatin1Char('.')))
        return ToFloat(t, QLatin1Char('.'), AValue);
    if (t.contains(QLatin1Char(',')))
        return ToFloat(t, QLatin1Char(','), AValue);
    int tenths = 0;
    if (!ToInt(t, tenths))
        return false;
    AValue = tenths / 10.0;
    return true;
}

bool IsHrmInterval(int AInterval) { return AInterval > 0; }

// Uses the samples' length when the header gave none, gave 0, or exceeds the samples by more than
// a day. For example, a header of 1:00:00 against samples of 0:59:50 keeps the header.
TDateTime HrmExerciseLength(TDateTime AHeader, bool AHeaderRead, TDateTime ASamples, int AInterval) {
    if (AInterval == kIntermediateTimes || !(ASamples > 0))
        return AHeader;
    // A length of 0 over recorded samples is as good as none.
    return !AHeaderRead || !(AHeader > 0) || AHeader - ASamples > 1 ? ASamples : AHeader;
}

// ---- the read ------------------------------------------------------------------------------------------------

namespace {

class TPolarReader {
public:
    TPolarReader(const QStringList &ALines, const TPolarReadOptions &AOptions, TPolarFile &AData)
        : L(ALines), O(AOptions), D(AData) {}

    // Reads versions 105 to 107 with a positive interval. Any other file gets one Warning box and
    // stays NotRead. Stage becomes Header only after the header reads without throwing, so a later
    // throw leaves Stage at Header.
    void Run() {
        D.Boxes.clear();
        D.Stage = TPolarFile::NotRead;
        P = GetHrmSection(L, QStringLiteral("[Params]"));
        D.Version = KeyInt(P, "Version");
        D.Monitor = KeyInt(P, "Monitor");
        if (D.Version < 105 || D.Version > 107 || !IsHrmInterval(KeyInt(P, "Interval"))) {
            D.Boxes.push_back(TPolarBox::Warning);
            return;
        }
        try {
            Header();
            D.Stage = TPolarFile::Header;
            Laps();
            ZoneTimes();
            Trip();
            // The limit sets end with the exercise, whose length may be the samples'.
            Length();
            SwapTimes();
            Samples();
            Zones();
            Statistics();
            D.Stage = TPolarFile::Complete;
        } catch (const EHrmRead &) {
            D.Boxes.push_back(TPolarBox::Error);
        } catch (const EConvertError &) {
            D.Boxes.push_back(TPolarBox::Error);
        }
    }

private:
    const QStringList &L;
    const TPolarReadOptions &O;
    TPolarFile &D;
    QStringList P;
    bool FConvert = false;   // a metric file shown in imperial units

    // Converts kilometres to miles only under FConvert. Altitudes become whole feet.
    double Speed(double AValue) const { return FConvert ? AValue * KmToMiles : AValue; }
    double Altitude(double AValue) const { return FConvert ? double(Round(AValue * MetresToFeet)) : AValue; }
    double Temperature(double AValue) const { return FConvert ? CelsiusToFahrenheit(AValue) : AValue; }
    int Field(const QStringList &ASection, int ARow, int AField, bool AClamp = true) {
        return GetHrmField(ASection, ARow, AField, AClamp, D.Boxes);
    }

    // The zone limits read here are replaced by ZoneTimes when "[Summary-123]" exists. The O.Zones
    // callback, when given, fills the heart and power ranges for the exercise date before Zones
    // uses them.
    void Header() {
        D.SampleRate = KeyInt(P, "Interval");
        D.EnergyUsed = KeyInt(P, "Calories");
        D.HeartResting = KeyInt(P, "RestHR");
        D.HeartMaxPoss = KeyInt(P, "MaxHR");
        D.LowerLimit1 = KeyInt(P, "Lower1");
        D.UpperLimit1 = KeyInt(P, "Upper1");
        D.LowerLimit2 = KeyInt(P, "Lower2");
        D.UpperLimit2 = KeyInt(P, "Upper2");
        D.LowerLimit3 = KeyInt(P, "Lower3");
        D.UpperLimit3 = KeyInt(P, "Upper3");
        const QString date = GetHrmKey(P, QStringLiteral("Date"));
        // A date of any other length leaves the date fields as they were. Eight characters that do
        // not form a date throw.
        if (date.size() == 8) {
            int y = 0, m = 0, d = 0;
            TDateTime value = 0;
            if (!ToInt(date.mid(0, 4), y) || !ToInt(date.mid(4, 2), m) || !ToInt(date.mid(6, 2), d) ||
                !TryEncodeDate(y, m, d, value))
                throw EHrmRead();
            D.ExerciseDate = D.SessionDateTime = value;
        }
        D.Ranges.fill(0);
        D.PRanges.fill(0);
        if (O.Zones)
            O.Zones(D.ExerciseDate, D.Ranges, D.PRanges);
        TDateTime time = 0;
        D.ExerciseTime = ParseHrmTime(GetHrmKey(P, QStringLiteral("StartTime")), false, time) ? time : 0;
        D.SessionDateTime += TimeOf(D.ExerciseTime);
        D.LengthRead = ParseHrmTime(GetHrmKey(P, QStringLiteral("Length")), true, time);
        D.ExerciseDuration = D.LengthRead ? time : 0;

        D.IsHeartRecorded = true;
        // Version 105 has a "Mode" key, records heart rate only and keeps the units flag at
        // position 3. Later versions need "SMode", whose positions 1 to 6 flag speed, cadence,
        // altitude, power, pedal balance and pedal index, with units at 8. A missing SMode throws.
        if (D.Version == 105) {
            D.SMode = GetHrmKey(P, QStringLiteral("Mode"));
            D.IsSpeedRecorded = D.IsCadenceRecorded = D.IsAltitudeRecorded = D.IsPowerRecorded =
                D.IsPedalBalanceRecorded = D.IsPedalIndexRecorded = false;
            D.IsMetric = ZeroAt(D.SMode, 3);
        } else {
            bool found = false;
            D.SMode = GetHrmKey(P, QStringLiteral("SMode"), &found);
            if (!found)
                throw EHrmRead();
            D.IsSpeedRecorded = FlagAt(D.SMode, 1);
            D.IsCadenceRecorded = FlagAt(D.SMode, 2);
            D.IsAltitudeRecorded = FlagAt(D.SMode, 3);
            D.IsPowerRecorded = FlagAt(D.SMode, 4);
            D.IsPedalBalanceRecorded = FlagAt(D.SMode, 5);
            D.IsPedalIndexRecorded = FlagAt(D.SMode, 6);
            D.IsMetric = ZeroAt(D.SMode, 8);
        }
        // Converts units only for a metric file, and only when the caller asks.
        FConvert = D.IsMetric && O.Convert;
        D.Note = GetHrmSection(L, QStringLiteral("[Note]"));
    }

    void Laps() {
        const QStringList s = GetHrmSection(L, QStringLiteral("[IntTimes]"));
        // Uses three rows per lap for version 105 and five otherwise. A section that is no whole
        // number of laps throws.
        const int rows = D.Version == 105 ? 3 : 5;
        if (s.size() % rows != 0)
            throw EHrmRead();
        const int total = int(s.size() / rows);
        D.Laps.assign(size_t(total), TLapDetails());
        // The row-4 distances first: they decide how the laps' distances are read.
        std::vector<double> metres;
        // Reads with a throwaway box list, so distances that fail add no boxes here; the loop
        // below reads them again with boxes.
        if (rows == 5) {
            TPolarBoxes ignored;
            for (int i = 0; i < total; ++i)
                metres.push_back(GetHrmField(s, i * rows + 3, 2, true, ignored));
        }
        const bool kilometres = D.IsMetric || KilometresInEnglishFile(D.Monitor, D.Version, D.SMode);
        D.LapsPerLap = LapDistancesPerLap(metres, TripMetres(GetHrmSection(L, QStringLiteral("[Trip]")), kilometres));
        int laps = 0, intervals = 0;
        double previousCumulative = 0;
        for (int i = 0; i < total; ++i) {
            TLapDetails &lap = D.Laps[size_t(i)];
            const int r = i * rows;
            const QString split = GetHrmText(s[r], 1);
            TDateTime time = 0;
            // A split time without a '.' or that does not parse throws.
            if (!split.contains(QLatin1Char('.')) || !ParseHrmTime(split, true, time))
                throw EHrmRead();
            lap.SplitTime = time;
            // Split times run from the start, so splits of 5:00 and 12:00 give durations of 5:00
            // and 7:00, with the second lap starting at 5:00.
            lap.SplitDuration = i == 0 ? time : time - D.Laps[size_t(i - 1)].SplitTime;
            lap.StartTime = time - lap.SplitDuration;
            lap.HeartRate = Field(s, r, 2);
            lap.MinHeartRate = Field(s, r, 3);
            lap.AvgHeartRate = Field(s, r, 4);
            lap.MaxHeartRate = Field(s, r, 5);
            lap.Speed = Speed(Field(s, r + 1, 4) / 10.0);
            lap.Cadence = Field(s, r + 1, 5);
            lap.Altitude = int(Altitude(Field(s, r + 1, 6)));
            if (rows == 5) {
                lap.Interval = Field(s, r + 3, 1) == 1;
                const double cumulative = Speed(Field(s, r + 3, 2) / 1000.0);
                // Turns distances from the start into per-lap distances by subtracting the
                // previous value. Per-lap distances are kept as they are.
                lap.Distance = D.LapsPerLap || i == 0 ? cumulative : cumulative - previousCumulative;
                previousCumulative = cumulative;
                lap.Temperature = Temperature(Field(s, r + 3, 4) / 10.0);
                lap.Power = Field(s, r + 3, 3);
            }
            lap.RecoveryTime = Field(s, r + 1, 2) / SecsPerDay;
            lap.DropHeartRate = Field(s, r + 1, 3);
            lap.Ascent = int(Altitude(Field(s, r + 2, 4)));
            // Numbers intervals and laps separately, so flags 0,1,0,1 give IDs 1,1,2,2.
            lap.ID = lap.Interval ? ++intervals : ++laps;
        }
        // With no laps only the temperatures are reset; the lap time figures are not touched here.
        if (D.Laps.empty()) {
            D.TemperatureAverage = D.TemperatureMaximum = D.TemperatureMinimum = 0;
            return;
        }
        std::vector<double> temperatures, durations;
        for (const TLapDetails &lap : D.Laps) {
            temperatures.push_back(lap.Temperature);
            durations.push_back(lap.SplitDuration);
        }
        const TMinMeanMax t = Summary(temperatures), d = Summary(durations);
        // Rounds the temperatures to whole degrees. Lap durations stay as fractions of a day.
        D.TemperatureAverage = RoundInt(t.Mean);
        D.TemperatureMaximum = RoundInt(t.Max);
        D.TemperatureMinimum = RoundInt(t.Min);
        D.LapMinimum = d.Min;
        D.LapAverage = d.Mean;
        D.LapMaximum = d.Max;
    }

    void ZoneTimes() {
        D.InZone = D.BelowZone = D.AboveZone = 0;
        const QStringList summary = GetHrmSection(L, QStringLiteral("[Summary-123]"));
        int t[6] = {0, 0, 0, 0, 0, 0};
        if (!summary.isEmpty()) {
            // Reads row 0, fields 1 to 6 as the extra zone values, and the zone limits from rows
            // 1, 3 and 5.
            for (int k = 0; k < 6; ++k)
                t[k] = Field(summary, 0, k + 1, false);
            D.LowerLimit1 = Field(summary, 1, 3, false);
            D.UpperLimit1 = Field(summary, 1, 2, false);
            D.LowerLimit2 = Field(summary, 3, 3, false);
            D.UpperLimit2 = Field(summary, 3, 2, false);
            D.LowerLimit3 = Field(summary, 5, 3, false);
            D.UpperLimit3 = Field(summary, 5, 2, false);
        }
        const QStringList h = GetHrmSection(L, QStringLiteral("[Halvoran]"));
        // Divides each key by 10 in integer arithmetic before it becomes a double, so 125 gives
        // 12.
        const auto key = [&](const char *AName) { return double(KeyInt(h, AName) / 10); };
        double above = 0, in = 0, below = 0, extraAbove = 0, extraBelow = 0;
        // With O.F6, the three values come from the TARGETZONE_n_IN keys, and summary fields 2 and
        // 6 add to above and below. Otherwise the Target keys are used, falling back to
        // TARGETZONE_1 when those sum to 0.
        if (O.F6) {
            above = key("TARGETZONE_3_IN");
            in = key("TARGETZONE_2_IN");
            below = key("TARGETZONE_1_IN");
            extraAbove = t[1];
            extraBelow = t[5];
        } else {
            above = key("TargetAboveZone");
            in = key("TargetInZone");
            below = key("TargetBelowZone");
            if (above + in + below == 0) {
                above = key("TARGETZONE_1_ABOVE");
                in = key("TARGETZONE_1_IN");
                below = key("TARGETZONE_1_BELOW");
            }
        }
        // Shares are in tenths of a percent. Above 10, in 60 and below 30 give 600 in, 300 below
        // and 100 above. A zero total puts everything in zone.
        const double total = above + in + below;
        if (total == 0) {
            D.InZone = 1000;
        } else {
            D.InZone = RoundInt(in / total * 1000);
            D.BelowZone = RoundInt((extraBelow + below) / total * 1000);
            D.AboveZone = RoundInt((above + extraAbove) / total * 1000);
        }
    }

    void Trip() {
        const QStringList trip = GetHrmSection(L, QStringLiteral("[Trip]"));
        if (trip.isEmpty())
            return;
        // Reads the ascent from row 1, field 1, and the distance from the first row. A distance
        // that does not parse throws.
        D.AltitudeAscent = Field(trip, 1, 1, false);
        double distance = 0;
        if (!ParseHrmTripDistance(trip.first(), distance))
            throw EHrmRead();
        // Turns kilometres written into an English-unit file into miles, like a converted metric
        // file.
        if (FConvert || (!D.IsMetric && KilometresInEnglishFile(D.Monitor, D.Version, D.SMode)))
            distance *= KmToMiles;
        D.Distance = distance;
    }

    // The header's length, or the samples' where the header has none that can be right. The
    // samples' length is their count times the interval, known before they are read; that of
    // beat-to-beat samples is their intervals added up (a field that does not read adds none
    // here: the samples' own read reports it).
    void Length() {
        const QStringList s = GetHrmSection(L, QStringLiteral("[HRData]"));
        // 720 rows at 5 seconds give 3600 seconds.
        double samples = double(s.size()) * D.SampleRate / SecsPerDay;
        if (D.SampleRate == kBeatToBeat) {
            samples = 0;
            for (const QString &line : s) {
                int ms = 0;
                if (ToInt(GetHrmText(line, 1), ms))
                    samples += ms / MSecsPerDay;
            }
        }
        D.ExerciseDuration = HrmExerciseLength(D.ExerciseDuration, D.LengthRead, samples, D.SampleRate);
    }

    void SwapTimes() {
        const QStringList swap = GetHrmSection(L, QStringLiteral("[SwapTimes]"));
        // With fewer than two swap lines, the whole exercise goes to Swap1, or to Swap3 under
        // O.F6. Two readable times set Swap1 and Swap2, with Swap3 as the length; unreadable ones
        // make all three 0.
        if (swap.size() < 2) {
            D.Swap1 = O.F6 ? 0 : D.ExerciseDuration;
            D.Swap2 = 0;
            D.Swap3 = O.F6 ? D.ExerciseDuration : 0;
            return;
        }
        TDateTime a = 0, b = 0;
        if (ParseHrmTime(swap[0], true, a) && ParseHrmTime(swap[1], true, b)) {
            D.Swap1 = a;
            D.Swap2 = b;
            D.Swap3 = D.ExerciseDuration;
        } else {
            D.Swap1 = D.Swap2 = D.Swap3 = 0;
        }
    }

    void Samples() {
        const QStringList s = GetHrmSection(L, QStringLiteral("[HRData]"));
        const size_t n = size_t(s.size());
        // Sizes every channel to the row count and zeroes it first, so unrecorded channels stay 0.
        for (std::vector<double> *a : {&D.Time, &D.HeartRate, &D.Speed, &D.CumDistance, &D.Cadence, &D.Altitude,
                                       &D.Power, &D.PedalIndex, &D.PedalBalance})
            a->assign(n, 0.0);
        const int interval = D.SampleRate;
        const int lapTotal = int(D.Laps.size());
        int lap = 0, lapStart = 0;
        double elapsed = 0;   // days
        for (int i = 0; i < int(n); ++i) {
            const size_t u = size_t(i);
            // Beat-to-beat rows hold only the gap in milliseconds. Times add the gaps, heart rate
            // is 60000 divided by the gap, and no other channel is read.
            if (interval == kBeatToBeat) {
                const int ms = Field(s, i, 1, false);
                elapsed += ms / MSecsPerDay;
                D.Time[u] = elapsed;
                D.HeartRate[u] = ms == 0 ? 0 : double(Round(60000.0 / ms));
            } else {
                // Past 24 hours a sample time simply runs on into the next day.
                elapsed = double(i) * interval / SecsPerDay;
                D.HeartRate[u] = Field(s, i, 1, false);
                if (i == 1 && D.HeartRate[0] == 0)
                    D.HeartRate[0] = D.HeartRate[1];
                // c is the last field read, with heart rate at field 1. Each recorded channel
                // takes the next field.
                int c = 1;
                if (D.IsSpeedRecorded) {
                    c = 2;
                    D.Speed[u] = Speed(Field(s, i, 2, false) / 10.0);
                    D.CumDistance[u] = (i == 0 ? 0 : D.CumDistance[u - 1]) + D.Speed[u] / 3600 * interval;
                }
                if (D.IsCadenceRecorded)
                    D.Cadence[u] = Field(s, i, ++c, false);
                if (D.IsAltitudeRecorded) {
                    double altitude = Field(s, i, ++c, false);
                    // Under ZeroFirstLapAltitude, altitudes before the first lap's split count as
                    // 0.
                    if (O.ZeroFirstLapAltitude && lapTotal > 0 && elapsed < D.Laps[0].SplitTime)
                        altitude = 0;
                    D.Altitude[u] = Altitude(altitude);
                    // The first altitude of a monitor that starts recording late, in the same unit.
                    if (i == 1 && D.HeartRate[0] == 0 && D.Altitude[0] == 0)
                        D.Altitude[0] = D.Altitude[1];
                }
                if (D.IsPowerRecorded) {
                    D.Power[u] = Field(s, i, ++c, false);
                    if (lapTotal > 0) {
                        // A lap closes at the first sample whose time passes its split, and its
                        // power figures cover lapStart through i - 1. The last lap closes at the
                        // final sample. These figures are only worked out when power is recorded.
                        const bool ends = (lap < lapTotal - 1 && elapsed > D.Laps[size_t(lap)].SplitTime) ||
                                          (lap == lapTotal - 1 && i == int(n) - 1);
                        if (ends && lap < lapTotal) {
                            TLapDetails &l = D.Laps[size_t(lap)];
                            GetLapPowerStats(D.Power, lapStart, i - 1, l.PowerMax, l.PowerAvg, l.PowerExAvg);
                            ++lap;
                            lapStart = i;
                        }
                    }
                }
                if (D.IsPedalIndexRecorded && D.IsPedalBalanceRecorded) {
                    // Reads the field after the last one used. It holds the index in its high byte
                    // and the balance in its low byte.
                    const int v = Field(s, i, c + 1, false);
                    D.PedalIndex[u] = v / 256;
                    D.PedalBalance[u] = v % 256;
                }
                D.Time[u] = elapsed;
            }
            // Shifts every sample time by the start time of day.
            if (O.ShowRealTime)
                D.Time[u] += D.ExerciseTime;
        }
        if (interval != kBeatToBeat)
            CorrectHeartRateDropouts(D.HeartRate, interval);
    }

    void Zones() {
        D.Zones.fill(0);
        const size_t n = D.HeartRate.size();
        // The five SPORT_ZONEn_TIME keys, each divided by 10 in integer arithmetic, give
        // percentages stored in reverse order: key 5 goes to Zones[1] and key 1 to Zones[5].
        // Zones[0] stays 0, and a zero sum leaves all shares at 0.
        if (O.RS200) {
            const QStringList h = GetHrmSection(L, QStringLiteral("[Halvoran]"));
            double z[5];
            double sum = 0;
            for (int k = 0; k < 5; ++k) {
                z[k] = KeyInt(h, QStringLiteral("SPORT_ZONE%1_TIME").arg(k + 1).toLatin1().constData()) / 10;
                sum += z[k];
            }
            if (sum != 0)
                for (int k = 1; k <= 5; ++k)
                    D.Zones[size_t(k)] = z[5 - k] / sum * 100;
            return;
        }
        if (n < 2)
            return;
        const THeartRanges &r = D.Ranges;
        std::array<double, 6> counts{};
        // Zones[0] counts rates above r[0], Zones[1] to Zones[4] count rates between consecutive
        // bounds, and Zones[5] counts 0 through r[4]. All are percentages of every sample.
        for (double hr : D.HeartRate) {
            if (hr > r[0])
                counts[0] += 1;
            else
                for (int k = 1; k <= 4; ++k)
                    if (hr > r[size_t(k)] && hr <= r[size_t(k - 1)]) {
                        counts[size_t(k)] += 1;
                        break;
                    }
            if (hr >= 0 && hr <= r[4])
                counts[5] += 1;
        }
        for (size_t k = 0; k < 6; ++k)
            D.Zones[k] = counts[k] / double(n) * 100;
    }

    // Truncates each figure to int except speed. Cadence min and max are taken before zeros are
    // filled. Each zero cadence then takes the previous non-zero value, leading zeros take the
    // truncated mean, and the average comes from this filled list, which stays in D.Cadence.
    void Statistics() {
        const TMinMeanMax heart = Summary(D.HeartRate);
        D.HeartAverage = TruncInt(heart.Mean);
        D.HeartMinimum = TruncInt(heart.Min);
        D.HeartMaximum = TruncInt(heart.Max);
        D.SpeedRollingAverage = NonZeroMean(D.Speed);
        const TMinMeanMax speed = Summary(D.Speed);
        D.SpeedAverage = speed.Mean;
        D.SpeedMinimum = speed.Min;
        D.SpeedMaximum = speed.Max;
        const TMinMeanMax cadence = Summary(D.Cadence);
        D.CadenceMinimum = TruncInt(cadence.Min);
        D.CadenceMaximum = TruncInt(cadence.Max);
        double last = double(Truncated(cadence.Mean));
        for (double &v : D.Cadence) {
            if (v == 0)
                v = last;
            else
                last = v;
        }
        D.CadenceAverage = TruncInt(Summary(D.Cadence).Mean);
        const TMinMeanMax altitude = Summary(D.Altitude);
        D.AltitudeAverage = TruncInt(altitude.Mean);
        D.AltitudeMinimum = TruncInt(altitude.Min);
        D.AltitudeMaximum = TruncInt(altitude.Max);
        const TMinMeanMax power = Summary(D.Power);
        D.SessionAvgPower = TruncInt(power.Mean);
        D.SessionMinPower = TruncInt(power.Min);
        D.SessionMaxPower = TruncInt(power.Max);
        const TMinMeanMax index = Summary(D.PedalIndex), balance = Summary(D.PedalBalance);
        D.PedalIndexAverage = TruncInt(index.Mean);
        D.PedalIndexMinimum = TruncInt(index.Min);
        D.PedalIndexMaximum = TruncInt(index.Max);
        D.PedalBalanceAverage = TruncInt(balance.Mean);
        D.PedalBalanceMinimum = TruncInt(balance.Min);
        D.PedalBalanceMaximum = TruncInt(balance.Max);
    }
};

} // namespace

// Callers learn the outcome from AData.Stage and AData.Boxes.
void ReadPolarFile(const QStringList &ALines, const TPolarReadOptions &AOptions, TPolarFile &AData) {
    TPolarReader(ALines, AOptions, AData).Run();
}

// ---- lap distances written back ----------------------------------------------------------------------

QByteArray SetHrmLapDistances(const QByteArray &AFile, const std::vector<double> &ADistances, bool AConvert,
                              bool &AWrite) {
    // Lines as byte ranges, so that line ends and every other byte stay as they are.
    struct TLine {
        qsizetype start, length;
    };
    std::vector<TLine> ranges;
    QStringList lines;
    // Splits on '\n' and leaves any '\r' out of each range. Latin-1 keeps one character per byte,
    // so a line's offsets match the bytes. A last line without a newline is still included.
    for (qsizetype start = 0; start < AFile.size();) {
        qsizetype end = AFile.indexOf('\n', start);
        if (end < 0)
            end = AFile.size();
        qsizetype length = end - start;
        if (length > 0 && AFile[start + length - 1] == '\r')
            --length;
        ranges.push_back({start, length});
        lines << QString::fromLatin1(AFile.mid(start, length));
        start = end + 1;
    }
    const QStringList params = GetHrmSection(lines, QStringLiteral("[Params]"));
    const int version = HrmStrToInt(GetHrmKey(params, QStringLiteral("Version")));
    // Returns the file unchanged below version 106, whose three-row laps have no distance row.
    AWrite = version >= 106;
    if (!AWrite)
        return AFile;
    const QString smode = GetHrmKey(params, QStringLiteral("SMode"));
    const bool metric = ZeroAt(smode, 8);
    const bool imperial = metric && AConvert;
    qsizetype header = -1;
    // Takes the first line containing "IntTimes" as the header. With no such line, the file is
    // returned unchanged.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1String("IntTimes"))) {
            header = i;
            break;
        }
    if (header < 0)
        return AFile;
    // The section's own rows: nothing beyond its laps changes.
    qsizetype sectionEnd = header + 1;
    while (sectionEnd < lines.size() && !lines[sectionEnd].isEmpty())
        ++sectionEnd;
    // Counts only whole five-line groups. Each lap's distance is row 4, field 2, the layout Laps
    // reads.
    const int laps = int((sectionEnd - header - 1) / 5);
    std::vector<double> metres;
    for (int k = 0; k < laps; ++k) {
        TPolarBoxes ignored;
        metres.push_back(GetHrmField(lines, int(header + 4 + 5 * k), 2, true, ignored));
    }
    const bool kilometres = metric || KilometresInEnglishFile(HrmStrToInt(GetHrmKey(params, QStringLiteral("Monitor"))),
                                                              version, smode);
    // Decides per lap or from the start using the file's current distances, so the written form
    // matches the form the file already uses.
    const bool perLap = LapDistancesPerLap(metres, TripMetres(GetHrmSection(lines, QStringLiteral("[Trip]")), kilometres));

    QByteArray out;
    out.reserve(AFile.size() + 64);
    qsizetype copied = 0;
    double cumulative = 0;
    // Takes per-lap distances in the display unit. [1.2, 0.8] kilometres are written from the
    // start as 1200 and 2000 metres, or per lap as 1200 and 800. Laps beyond either list are left
    // alone.
    for (int k = 0; k < laps && size_t(k) < ADistances.size(); ++k) {
        cumulative += ADistances[size_t(k)];
        const double value = perLap ? ADistances[size_t(k)] : cumulative;
        const double scaled = value * (imperial ? 1609.344 : 1000.0);
        const QByteArray text = QByteArray::number(qlonglong(std::isfinite(scaled) ? Round(std::clamp(scaled, -1e15, 1e15)) : 0));
        const TLine &row = ranges[size_t(header + 4 + 5 * k)];
        const QByteArray line = AFile.mid(row.start, row.length);
        // Leaves a row without a tab as it is. Only the text between the first tab and the second
        // tab, or the line end, is replaced.
        const qsizetype first = line.indexOf('\t');
        if (first < 0)
            continue;
        qsizetype second = line.indexOf('\t', first + 1);
        if (second < 0)
            second = line.size();
        // Copies everything up to and including the first tab, then the new number. copied moves
        // to the second tab, so the rest of the line is kept byte for byte.
        out += AFile.mid(copied, row.start + first + 1 - copied);
        out += text;
        copied = row.start + second;
    }
    out += AFile.mid(copied);
    return out;
}

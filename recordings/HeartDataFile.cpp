/*
 * Reads and writes a tagged text heart-data format: session elements (date, sport, duration,
 * distance, calories, comment), lap elements, then one sample per line with time, heart rate,
 * altitude, speed, cadence, position and power. ParseHeartData turns the bytes into UTF-8 and
 * hands them to THeartDataParser, which fills a THeartData either in one pass over plain sample
 * lines or, when that pass refuses the file, by looking for each element through the whole text.
 * The writer builds text in a growing buffer; SaveHeartDataFile and MoveHeartFile put a file under
 * its target name through a per-process temporary and a no-replace rename, falling back to
 * numbered names when the name holds other content. Temporaries left by processes that no longer
 * run are removed once per folder.
 */
#include "recordings/HeartDataFile.h"

#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities_Keys.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/core/RenameNoReplace.h"
#include "platform/core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <signal.h>
#include <cstdint>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdio.h>
#include <limits>

namespace {

using sv = std::string_view;

// An element's opening and closing tag.
struct TTag {
    // Builds both tag strings once, so searches compare against ready text; for "hr" Open is
    // "<hr>" and Close is "</hr>".
    explicit TTag(sv AName) : Open("<" + std::string(AName) + ">"), Close("</" + std::string(AName) + ">") {}
    std::string Open, Close;
};

// The text between the first opening and the first closing tag; empty when either is
// missing or the closing tag comes first.
sv ElementValue(sv AText, const TTag &ATag) {
    // Both searches start at the beginning of AText, so the value lies between the first of each
    // tag, whatever comes between them.
    const size_t open = AText.find(ATag.Open);
    const size_t close = AText.find(ATag.Close);
    if (open == sv::npos || close == sv::npos)
        return {};
    // When the closing tag sits inside or before the opening tag, start passes close and the value
    // is empty.
    const size_t start = open + ATag.Open.size();
    return close >= start ? AText.substr(start, close - start) : sv{};
}

// Blanks and control characters only (what Trim removes).
bool IsBlank(sv AText) {
    // An empty view counts as blank, because all_of holds on an empty range.
    return std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Every value of the element, in order: the next opening and the next closing tag from where
// the last closing tag ended. Blank values are left out when ASkipBlank is set.
std::vector<sv> ElementValues(sv AText, sv AName, bool ASkipBlank) {
    const TTag tag(AName);
    std::vector<sv> values;
    size_t pos = 0;
    for (;;) {
        // The closing tag is searched from pos, not from the opening tag, so a stray closing tag
        // before the next opening one gives an empty value and moves pos past itself.
        const size_t open = AText.find(tag.Open, pos);
        if (open == sv::npos)
            break;
        const size_t close = AText.find(tag.Close, pos);
        if (close == sv::npos)
            break;
        const size_t start = open + tag.Open.size();
        const sv value = close >= start ? AText.substr(start, close - start) : sv{};
        if (!ASkipBlank || !IsBlank(value))
            values.push_back(value);
        // Continuing after the closing tag keeps a value from being read twice and lets the loop
        // end at the last pair.
        pos = close + tag.Close.size();
    }
    return values;
}

// Integers: an optional sign and decimal digits, nothing else.
bool ParseInt(sv AText, int &AValue) {
    // from_chars accepts a leading '-' but not '+', so one '+' is dropped here; "+42" reads as 42.
    if (!AText.empty() && AText.front() == '+')
        AText.remove_prefix(1);
    // Rejects "+" on its own and a doubled sign such as "++5".
    if (AText.empty() || AText.front() == '+')
        return false;
    const auto r = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
    // The whole view must be used: "42x" fails because ptr stops at 'x', and a value too large for
    // int fails with an error code.
    return r.ec == std::errc() && r.ptr == AText.data() + AText.size();
}

// Decimals with "." whatever the locale; an exponent is allowed, infinities are not.
bool ParseDecimal(sv AText, double &AValue) {
    if (!AText.empty() && AText.front() == '+')
        AText.remove_prefix(1);
    if (AText.empty() || AText.front() == '+')
        return false;
    // from_chars ignores the locale, and the general format takes both "12.5" and "1e3" (1000);
    // "inf" and "nan" can parse but are refused by the isfinite check.
    const auto r = std::from_chars(AText.data(), AText.data() + AText.size(), AValue, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == AText.data() + AText.size() && std::isfinite(AValue);
}

// An optional lap value: empty reads as 0.
bool ParseOptionalInt(sv AText, int &AValue) {
    // Set before parsing so that an empty value returns true with 0.
    AValue = 0;
    return AText.empty() || ParseInt(AText, AValue);
}

// Exactly ACount ASCII digits from AFrom, with no sign; false when the text is too short or any
// character is not a digit.
bool ParseDigits(sv AText, size_t AFrom, size_t ACount, int &AValue) {
    // Checked first, so the loop never indexes past the end of AText.
    if (AFrom + ACount > AText.size())
        return false;
    AValue = 0;
    for (size_t i = AFrom; i < AFrom + ACount; ++i) {
        if (AText[i] < '0' || AText[i] > '9')
            return false;
        AValue = AValue * 10 + (AText[i] - '0');
    }
    return true;
}

// Fields are read at fixed positions (year 0–3, month 5–6, day 8–9, hour 11–12, minute 14–15,
// second 17–18); the separators between them are not checked and anything after position 18 is
// ignored.
TDateTime ParseDateTimeText(sv AText) {
    int year, month, day, hour, minute, second;
    TDateTime date, time;
    if (ParseDigits(AText, 0, 4, year) && ParseDigits(AText, 5, 2, month) && ParseDigits(AText, 8, 2, day) &&
        ParseDigits(AText, 11, 2, hour) && ParseDigits(AText, 14, 2, minute) && ParseDigits(AText, 17, 2, second) &&
        TryEncodeDate(year, month, day, date) && TryEncodeTime(hour, minute, second, 0, time))
        return date + time;
    // Any unreadable field or impossible date or time gives the current moment instead of a
    // failure.
    return Now();
}

// A decimal number of seconds becomes a time of day; the fraction is dropped, so 3725.9 gives 1
// hour, 2 minutes and 5 seconds.
TDateTime ParseDurationText(sv AText) {
    double seconds = 0;
    // Negative, unreadable or day-long-or-longer values give 0, since a time of day cannot hold
    // 86400 seconds or more.
    if (!ParseDecimal(AText, seconds) || seconds < 0 || seconds >= 86400)
        return 0;
    const int whole = int(seconds);
    TDateTime result = 0;
    TryEncodeTime(whole / 3600, whole / 60 % 60, whole % 60, 0, result);
    return result;
}

QString FromUtf8(sv AText) { return QString::fromUtf8(AText.data(), qsizetype(AText.size())); }

// Lap distances are metres in the file and shown in the sport's unit.
double LapDistanceFactor(const QString &ASport) {
    // GetSportUnitAndPoints gives the sport's distance unit name; points is required by the call
    // but not used here.
    QString unit;
    int points = 0;
    GetSportUnitAndPoints(ASport, unit, points, false);
    // One metre is 0.000621371192 miles, 0.001 km or 1.0936133 yards; any other unit keeps metres.
    if (unit == QLatin1String("miles"))
        return 0.000621371192;
    if (unit == QLatin1String("km"))
        return 0.001;
    if (unit == QLatin1String("yards"))
        return 1.0936133;
    return 1;
}

struct TStatistics {
    int Min = 0, Avg = 0, Max = 0;
};

// Average, minimum and maximum are each rounded separately, so 10, 11 and 11 give 11, 10 and 11;
// an empty list gives all zeros.
TStatistics RoundedStatistics(const std::vector<double> &AValues) {
    TStatistics s;
    if (AValues.empty())
        return s;
    double sum = 0;
    for (double v : AValues)
        sum += v;
    s.Avg = int(Round(sum / double(AValues.size())));
    s.Min = int(Round(*std::min_element(AValues.begin(), AValues.end())));
    s.Max = int(Round(*std::max_element(AValues.begin(), AValues.end())));
    return s;
}

double Mean(const std::vector<double> &AValues) {
    double sum = 0;
    for (double v : AValues)
        sum += v;
    // An empty list gives 0 instead of dividing by zero.
    return AValues.empty() ? 0 : sum / double(AValues.size());
}

// Fills one THeartData from a UTF-8 view; the view and the options are only referred to, so both
// must outlive the parser, and Error holds the reason of the first failure.
class THeartDataParser {
public:
    THeartDataParser(sv AText, const THeartDataReadOptions &AOptions, THeartData &AData)
        : FText(AText), FOptions(AOptions), FData(AData) {}

    bool Parse() {
        // Starting from a fresh record means nothing from an earlier read survives, even after a
        // failure part way through.
        FData = THeartData{};
        // Stays true only until the samples are stored, where CheckPositions decides it from the
        // positions.
        FData.ContainsGPSData = true;
        // Session and lap lines come before the samples, so a file whose sample lines hold
        // nothing but sample elements is read in one pass over them; any other file (or one
        // with a value that does not read) goes the long way, which also names the fault.
        const size_t first = FirstSampleLine();
        TSampleColumns columns;
        // Without sample lines the file is plain when no statistics element appears anywhere; with
        // them, none may appear before the first sample line and the one-pass reading must accept
        // every line.
        const bool plain = first == sv::npos ? !HasStatisticsTag(FText)
                                             : !HasStatisticsTag(FText.substr(0, first)) && ReadSampleLines(first, columns);
        // In the plain case the session and lap searches stop before the samples, so a large file
        // is not scanned again for every element; otherwise they look through the whole text.
        FTags = plain && first != sv::npos ? FText.substr(0, first) : FText;
        // Session must come first because Zones uses the sport and date it reads, and Laps must
        // run before the samples because FirstLapEnd and the cadence fallback in Summarise use the
        // laps.
        if (!Session() || !Laps() || !Zones())
            return false;
        if (!plain)
            return Statistics() && Samples();
        // Gives the same statistics as the long way, from values gathered during the one pass.
        Summarise(columns.Heart, columns.AltitudeValues, columns.CadenceValues, columns.SpeedValues,
                  columns.PowerValues);
        StoreSamples(columns);
        return true;
    }
    QString Error;

private:
    bool Fail(const QString &AReason) {
        Error = AReason;
        return false;
    }

    // The date and duration never fail (they fall back to the current moment and 0); the distance
    // and calories must be whole numbers, and sport and comment may be empty.
    bool Session() {
        FData.SessionDateTime = ParseDateTimeText(ElementValue(FTags, TTag("date")));
        FData.ExerciseDuration = ParseDurationText(ElementValue(FTags, TTag("duration")));
        int distance = 0, calories = 0;
        if (!ParseInt(ElementValue(FTags, TTag("distance")), distance))
            return Fail(QStringLiteral("The distance is missing or not a whole number."));
        FData.SessionDistance = distance;
        if (!ParseInt(ElementValue(FTags, TTag("calories")), calories))
            return Fail(QStringLiteral("The calories are missing or not a whole number."));
        FData.SessionCalories = calories;
        FData.SessionSport = FromUtf8(ElementValue(FTags, TTag("sport")));
        FData.SessionComment = FromUtf8(ElementValue(FTags, TTag("comment")));
        return true;
    }

    bool Laps() {
        // Each list holds every value of its element in file order, empty ones included, so
        // indexes line up with the lap number.
        const auto lapt = ElementValues(FTags, "lapt", false), lapst = ElementValues(FTags, "lapst", false),
                   laph = ElementValues(FTags, "laph", false), lapm = ElementValues(FTags, "lapm", false),
                   lapd = ElementValues(FTags, "lapd", false), lapr = ElementValues(FTags, "lapr", false),
                   lapx = ElementValues(FTags, "lapx", false);
        const double factor = LapDistanceFactor(FOptions.Sport);
        // Lap ends are used only when there is exactly one per lap time; otherwise each lap's
        // StartTime is its cumulative split time.
        const bool withEnds = lapst.size() == lapt.size();
        // The number of lap times decides the number of laps; other lists may be shorter, and
        // missing values leave the fields as the reset left them.
        FData.Laps.resize(lapt.size());
        qint64 elapsed = 0;
        for (size_t i = 0; i < lapt.size(); ++i) {
            TLapDetails &lap = FData.Laps[i];
            const auto which = [i] { return QStringLiteral("Lap %1: ").arg(i + 1); };
            int seconds = 0, value = 0;
            if (!ParseInt(lapt[i], seconds))
                return Fail(which() + QStringLiteral("its time is not a whole number."));
            lap.ID = int(i) + 1;
            // Times are stored as fractions of a day: laps of 300 and 420 seconds give
            // SplitDuration 300/86400 and 420/86400, and SplitTime 300/86400 and 720/86400.
            lap.SplitDuration = seconds / SecsPerDay;
            elapsed += seconds;
            lap.SplitTime = double(elapsed) / SecsPerDay;
            lap.StartTime = lap.SplitTime;
            if (withEnds) {
                if (!ParseOptionalInt(lapst[i], value))
                    return Fail(which() + QStringLiteral("its end is not a whole number."));
                lap.StartTime = value / SecsPerDay;
            }
            if (i < laph.size() && !ParseOptionalInt(laph[i], lap.AvgHeartRate))
                return Fail(which() + QStringLiteral("its average heart rate is not a whole number."));
            if (i < lapm.size() && !ParseOptionalInt(lapm[i], lap.MaxHeartRate))
                return Fail(which() + QStringLiteral("its maximum heart rate is not a whole number."));
            if (i < lapr.size() && !ParseOptionalInt(lapr[i], lap.Cadence))
                return Fail(which() + QStringLiteral("its cadence is not a whole number."));
            double distance = 0;
            // An empty lap distance stays 0 instead of failing.
            if (i < lapd.size() && !lapd[i].empty() && !ParseDecimal(lapd[i], distance))
                return Fail(which() + QStringLiteral("its distance is not a number."));
            // The file holds metres; for a sport in km, 12500 becomes 12.5.
            lap.Distance = distance * factor;
        }
        // With lap ends, the last lap (whose end is written as -1) ends its own time after
        // the previous one.
        if (withEnds && !lapt.empty()) {
            // One lap ends after its own duration; otherwise the previous lap's end plus this
            // lap's duration, both rounded to whole seconds, so an end of 720 seconds and a last
            // lap of 180 give 900 seconds.
            TLapDetails &last = FData.Laps.back();
            last.StartTime = FData.Laps.size() == 1
                                 ? last.SplitDuration
                                 : double(Round(FData.Laps[FData.Laps.size() - 2].StartTime * SecsPerDay) +
                                          Round(last.SplitDuration * SecsPerDay)) /
                                       SecsPerDay;
        }
        // Averages every lapr value, including any beyond the number of laps, and counts empty
        // ones as 0; the integer division drops the fraction, so 85, 90 and 0 give 58.
        qint64 cadenceSum = 0;
        for (sv text : lapr) {
            int value = 0;
            if (!ParseOptionalInt(text, value))
                return Fail(QStringLiteral("A lap cadence is not a whole number."));
            cadenceSum += value;
        }
        if (!lapr.empty())
            FData.LapAvgCadence = int(cadenceSum / qint64(lapr.size()));
        for (sv text : lapx) {
            int value = 0;
            if (!ParseOptionalInt(text, value))
                return Fail(QStringLiteral("A lap's maximum cadence is not a whole number."));
            // Keeps the largest lapx value, compared with what the record held after the reset.
            FData.LapMaxCadence = std::max(FData.LapMaxCadence, value);
        }
        return true;
    }

    bool Zones() {
        // Without the data module the heart and power ranges stay as the reset left them.
        if (!dmHalvoran)
            return true;
        THeartRanges &r = FData.Ranges;
        TPowerRanges &p = FData.PRanges;
        // Five heart-rate and seven power bounds nearest to the athlete, sport and session date;
        // this reads SessionSport and SessionDateTime, so Session must have run.
        dmHalvoran->GetNearestZones(FOptions.Athlete, FData.SessionSport, FData.SessionDateTime, r[0], r[1], r[2],
                                    r[3], r[4]);
        dmHalvoran->GetNearestPZones(FOptions.Athlete, FData.SessionSport, FData.SessionDateTime, p[0], p[1], p[2],
                                     p[3], p[4], p[5], p[6]);
        return true;
    }

    // Every non-blank value of the element in the whole text.
    bool Values(sv AName, bool ADecimal, std::vector<double> &AValues) {
        // Searches the whole text, session lines included, and skips blank values, so a present
        // but empty element adds nothing.
        for (sv text : ElementValues(FText, AName, true)) {
            double value = 0;
            int whole = 0;
            if (ADecimal ? !ParseDecimal(text, value) : !ParseInt(text, whole))
                return Fail(QStringLiteral("A value of <%1> is not a number.").arg(FromUtf8(AName)));
            // Whole numbers are widened to double so all statistics lists share one type.
            AValues.push_back(ADecimal ? value : whole);
        }
        return true;
    }

    bool Statistics() {
        std::vector<double> heart, altitude, cadence, speed, power;
        if (!Values("hr", false, heart) || !Values("alt", false, altitude) || !Values("cad", false, cadence) ||
            !Values("spd", true, speed) || !Values("pow", false, power))
            return false;
        // Reached only the long way; Summarise then changes the local speed list in place.
        Summarise(heart, altitude, cadence, speed, power);
        return true;
    }

    // The session statistics from every value of the statistics elements, in file order.
    void Summarise(const std::vector<double> &AHeart, const std::vector<double> &AAltitude,
                   const std::vector<double> &ACadence, std::vector<double> &ASpeed, const std::vector<double> &APower) {
        // Heart rate and altitude statistics are rounded whole numbers; the climb is computed from
        // the altitudes in file order with 5 as its threshold.
        const TStatistics h = RoundedStatistics(AHeart);
        FData.SessionMinHR = h.Min, FData.SessionAvgHR = h.Avg, FData.SessionMaxHR = h.Max;
        const TStatistics a = RoundedStatistics(AAltitude);
        FData.SessionMinAltitude = a.Min, FData.SessionAvgAltitude = a.Avg, FData.SessionMaxAltitude = a.Max;
        FData.SessionClimbedAltitude = GetClimbedAltitude(AAltitude, 5);
        // Without any cadence values the session cadence falls back to the lap values, and the
        // session minimum cadence keeps its reset value.
        if (ACadence.empty()) {
            FData.SessionAvgCadence = FData.LapAvgCadence;
            FData.SessionMaxCadence = FData.LapMaxCadence;
        } else {
            const TStatistics c = RoundedStatistics(ACadence);
            FData.SessionMinCadence = c.Min, FData.SessionAvgCadence = c.Avg, FData.SessionMaxCadence = c.Max;
        }
        // Speeds are written in tenths, so 253 becomes 25.3; this changes the caller's list, which
        // is why ASpeed is not const.
        for (double &v : ASpeed)
            v /= 10;
        if (!ASpeed.empty()) {
            FData.SessionAvgSpeed = Mean(ASpeed);
            FData.SessionMaxSpeed = *std::max_element(ASpeed.begin(), ASpeed.end());
            FData.SessionRollingSpeed = NonZeroMean(ASpeed);
        }
        const TStatistics p = RoundedStatistics(APower);
        FData.SessionMinPower = p.Min, FData.SessionAvgPower = p.Avg, FData.SessionMaxPower = p.Max;
        // Uses the power bounds Zones filled, so Zones must have run before.
        FData.PZones = PowerZonePercentages(APower, FData.PRanges);
    }

    // The sample lines run from the first line that begins with <time> to the end.
    size_t FirstSampleLine() const {
        // Searching again from p + 1 skips a <time> in the middle of a line; only one at the very
        // start of the text or after a line break counts.
        for (size_t p = FText.find("<time>"); p != sv::npos; p = FText.find("<time>", p + 1))
            if (p == 0 || FText[p - 1] == '\n' || FText[p - 1] == '\r')
                return p;
        return sv::npos;
    }

    // Altitudes before this time are blanked.
    int FirstLapEnd() const {
        // The minimum int stands for "blank nothing", since no sample time is below it; otherwise
        // the first lap's split time is rounded to whole seconds.
        return FOptions.ZeroFirstLapAltitude && !FData.Laps.empty() ? int(Round(FData.Laps.front().SplitTime * SecsPerDay))
                                                                    : std::numeric_limits<int>::min();
    }

    // Positions count only when both are there and not all 0 or all missing.
    void CheckPositions() {
        // A mean of exactly 0 means all positions are 0 or cancel out; a mean equal to
        // HeartDataAbsent arises when every value is absent.
        const double meanLatitude = Mean(FData.Latitude), meanLongitude = Mean(FData.Longitude);
        FData.ContainsGPSData = !FData.Latitude.empty() && !FData.Longitude.empty() && meanLatitude != 0 &&
                                meanLatitude != HeartDataAbsent && meanLongitude != 0 &&
                                meanLongitude != HeartDataAbsent;
    }

    // The next line from APos on that is not blank; lines end at CR LF, LF or CR.
    bool NextSampleLine(size_t &APos, sv &ALine) const {
        while (APos < FText.size()) {
            // A line ends at the first CR or LF; the last line may have no terminator, in which
            // case end is the text's end.
            size_t end = FText.find_first_of("\r\n", APos);
            if (end == sv::npos)
                end = FText.size();
            ALine = FText.substr(APos, end - APos);
            // "\r\n" is stepped over as one terminator; after a final line without one APos passes
            // the end, which stops the loop.
            APos = end + (FText.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            if (!IsBlank(ALine))
                return true;
        }
        return false;
    }

    bool Samples() {
        // Each sample line is read with its own searches, so an element repeated on a line counts
        // only by its first occurrence, and one missing on a line is stored as absent.
        const TTag time("time"), hr("hr"), alt("alt"), spd("spd"), cad("cad"), lat("lat"), lon("lon"), pow("pow");
        const int firstLapEnd = FirstLapEnd();
        size_t pos = FirstSampleLine();
        for (sv line; NextSampleLine(pos, line);) {
            // The sample number is the count stored so far plus one, so an error names the failing
            // line among the sample lines.
            const auto which = [this] { return QStringLiteral("Sample %1: ").arg(FData.Time.size() + 1); };
            double seconds = 0;
            if (!ParseDecimal(ElementValue(line, time), seconds))
                return Fail(which() + QStringLiteral("its time is missing or not a number."));
            double heart, cadence, power, speed, altitude, latitude, longitude;
            if (!Optional(ElementValue(line, hr), false, heart) || !Optional(ElementValue(line, cad), false, cadence) ||
                !Optional(ElementValue(line, pow), false, power) || !Optional(ElementValue(line, spd), false, speed) ||
                !Optional(ElementValue(line, lon), true, longitude) ||
                !Optional(ElementValue(line, lat), true, latitude) ||
                !Optional(ElementValue(line, alt), false, altitude))
                return Fail(which() + QStringLiteral("a value is not a number."));
            // Speeds are stored in tenths; values IsGapSample accepts, such as markers for a
            // missing value, are kept unscaled.
            if (!IsGapSample(speed))
                speed /= 10;
            // Never true when FirstLapEnd returned its minimum; otherwise altitudes before the
            // first lap's end are blanked.
            if (seconds < firstLapEnd)
                altitude = HeartDataAbsent;
            // All eight lists grow together, so index i is the same sample in each of them.
            FData.Time.push_back(seconds);
            FData.HeartRate.push_back(heart);
            FData.Altitude.push_back(altitude);
            FData.Cadence.push_back(cadence);
            FData.Speed.push_back(speed);
            FData.Longitude.push_back(longitude);
            FData.Latitude.push_back(latitude);
            FData.Power.push_back(power);
        }
        // Runs once all positions are in, replacing the true that Parse started with.
        CheckPositions();
        return true;
    }

    // ---- the one-pass reading of plain sample lines ----

    enum TSampleTag { stTime, stHeart, stAltitude, stSpeed, stCadence, stLatitude, stLongitude, stPower, stCount };

    // The sample values as written (HeartDataAbsent where empty or missing), and every value
    // of the statistics elements.
    struct TSampleColumns {
        // Indexed by TSampleTag, one list per element, each row the same sample; the statistics
        // lists hold only values actually written.
        std::vector<double> Columns[stCount];
        std::vector<double> Heart, AltitudeValues, CadenceValues, SpeedValues, PowerValues;
    };

    // Dispatches on length first so most names are rejected by one comparison; -1 means the name
    // is not a sample element.
    static int SampleTag(sv AName) {
        switch (AName.size()) {
        case 2:
            return AName == "hr" ? stHeart : -1;
        case 3:
            if (AName == "alt") return stAltitude;
            if (AName == "spd") return stSpeed;
            if (AName == "cad") return stCadence;
            if (AName == "lat") return stLatitude;
            if (AName == "lon") return stLongitude;
            if (AName == "pow") return stPower;
            return -1;
        case 4:
            return AName == "time" ? stTime : -1;
        default:
            return -1;
        }
    }

    // The five elements whose values feed the session statistics; time and positions do not.
    static bool IsStatisticsTag(int ATag) {
        return ATag == stHeart || ATag == stAltitude || ATag == stSpeed || ATag == stCadence || ATag == stPower;
    }

    // Whether an opening or closing tag of a statistics element occurs in AText.
    static bool HasStatisticsTag(sv AText) {
        // At each "<", an optional "/" is skipped and the name up to the next ">" is checked;
        // names longer than 4 characters cannot be sample tags, so "<hr>" and "</alt>" match while
        // "<comment>" does not.
        for (size_t p = AText.find('<'); p != sv::npos; p = AText.find('<', p + 1)) {
            const size_t from = p + 1 + (p + 1 < AText.size() && AText[p + 1] == '/');
            const size_t close = AText.find('>', from);
            if (close != sv::npos && close - from <= 4 && IsStatisticsTag(SampleTag(AText.substr(from, close - from))))
                return true;
        }
        return false;
    }

    // Reads the sample lines from AFrom on. False when a line holds anything but sample
    // elements, an element more than once, or a value that does not read: such files take the
    // long way, where every element is looked for in the whole text.
    bool ReadSampleLines(size_t AFrom, TSampleColumns &AColumns) const {
        const size_t firstEnd = FText.find_first_of("\r\n", AFrom);
        // The number of lines is guessed from the first line's length: 100000 bytes left and a
        // first line of 50 give a reserve of 2001 per column; the max with 1 keeps the division
        // from being by zero.
        const size_t estimate = (FText.size() - AFrom) / std::max<size_t>(firstEnd == sv::npos ? 1 : firstEnd - AFrom, 1) + 1;
        for (auto &column : AColumns.Columns)
            column.reserve(estimate);
        size_t pos = AFrom;
        for (sv line; NextSampleLine(pos, line);) {
            sv values[stCount];
            // Any line outside what the one pass can mirror sends the whole file the long way, so
            // both readings always give the same result.
            if (!SplitSampleLine(line, values))
                return false;
            double seconds = 0;
            if (!ParseDecimal(values[stTime], seconds))
                return false;
            AColumns.Columns[stTime].push_back(seconds);
            // Every column gets a value for every line, HeartDataAbsent where the element is
            // missing or empty, which keeps the columns the same length.
            for (int tag = stHeart; tag < stCount; ++tag) {
                // Only positions may be decimals here; a decimal heart rate or speed fails, and
                // the long way then reports it.
                const bool decimal = tag == stLatitude || tag == stLongitude;
                double value = HeartDataAbsent;
                if (!Optional(values[tag], decimal, value))
                    return false;
                // A written value equal to the absent marker would be told apart only the long way.
                if (!values[tag].empty() && value == HeartDataAbsent)
                    return false;
                AColumns.Columns[tag].push_back(value);
                // Only written values enter the statistics, as Values skips blank ones on the long
                // way.
                if (values[tag].empty() || !IsStatisticsTag(tag))
                    continue;
                switch (tag) {
                case stHeart: AColumns.Heart.push_back(value); break;
                case stAltitude: AColumns.AltitudeValues.push_back(value); break;
                case stCadence: AColumns.CadenceValues.push_back(value); break;
                case stPower: AColumns.PowerValues.push_back(value); break;
                // The column keeps the whole-number reading, while the statistics take the decimal
                // reading that the long way's Values uses; for a whole number both agree.
                case stSpeed: {
                    // The statistics read speeds as decimals.
                    double speed = 0;
                    if (!ParseDecimal(values[tag], speed))
                        return false;
                    AColumns.SpeedValues.push_back(speed);
                    break;
                }
                default: break;
                }
            }
        }
        return true;
    }

    // The value of each sample element of ALine (between its first opening and first closing
    // tag, as a line is read the long way). False when the line holds any other "<", or a
    // statistics element more than once or closed before it opens.
    static bool SplitSampleLine(sv ALine, sv (&AValues)[stCount]) {
        // Positions of the first opening and first closing tag of each element, npos while none
        // has been seen.
        size_t open[stCount], close[stCount];
        std::fill(std::begin(open), std::end(open), sv::npos);
        std::fill(std::begin(close), std::end(close), sv::npos);
        for (size_t p = ALine.find('<'); p != sv::npos; p = ALine.find('<', p + 1)) {
            const bool closing = p + 1 < ALine.size() && ALine[p + 1] == '/';
            const size_t from = p + 1 + closing;
            const size_t gt = ALine.find('>', from);
            // A "<" not followed by a sample tag name within 4 characters and a ">" means the line
            // holds something else.
            const int tag = gt != sv::npos && gt - from <= 4 ? SampleTag(ALine.substr(from, gt - from)) : -1;
            if (tag < 0)
                return false;
            size_t &at = closing ? close[tag] : open[tag];
            // A repeated non-statistics tag keeps its first position, as ElementValue would; a
            // repeated statistics tag refuses the line, because the long way would count each of
            // its values in the statistics.
            if (at != sv::npos) {
                if (IsStatisticsTag(tag))
                    return false;
                continue;
            }
            at = p;
        }
        for (int tag = 0; tag < stCount; ++tag) {
            AValues[tag] = {};
            if (open[tag] == sv::npos && close[tag] == sv::npos)
                continue;
            // start is just past the opening tag, whose length TagLength gives.
            const size_t start = open[tag] == sv::npos ? sv::npos : open[tag] + TagLength(tag);
            // An element only opened, only closed, or closed first reads as empty, as ElementValue
            // gives; for a statistics element the line is refused instead.
            if (open[tag] == sv::npos || close[tag] == sv::npos || close[tag] < start) {
                if (IsStatisticsTag(tag))
                    return false;
                continue;
            }
            AValues[tag] = ALine.substr(start, close[tag] - start);
        }
        return true;
    }

    // The length of a sample element's opening tag.
    static size_t TagLength(int ATag) { return ATag == stHeart ? 4 : ATag == stTime ? 6 : 5; }

    void StoreSamples(TSampleColumns &AColumns) {
        // The columns are changed in place and then moved out, so AColumns is not used afterwards.
        auto &c = AColumns.Columns;
        const int firstLapEnd = FirstLapEnd();
        // The loop runs only when first-lap blanking is on and laps exist, matching Samples.
        if (firstLapEnd != std::numeric_limits<int>::min())
            for (size_t i = 0; i < c[stTime].size(); ++i)
                if (c[stTime][i] < firstLapEnd)
                    c[stAltitude][i] = HeartDataAbsent;
        // The same scaling as Samples: tenths to units, with gap values kept as they are.
        for (double &speed : c[stSpeed])
            if (!IsGapSample(speed))
                speed /= 10;
        FData.Time = std::move(c[stTime]);
        FData.HeartRate = std::move(c[stHeart]);
        FData.Altitude = std::move(c[stAltitude]);
        FData.Cadence = std::move(c[stCadence]);
        FData.Speed = std::move(c[stSpeed]);
        FData.Longitude = std::move(c[stLongitude]);
        FData.Latitude = std::move(c[stLatitude]);
        FData.Power = std::move(c[stPower]);
        CheckPositions();
    }

    // A sample value: empty or missing is absent; anything else must read.
    static bool Optional(sv AText, bool ADecimal, double &AValue) {
        // Set first, so an empty value returns true with the absent marker and a failed parse
        // leaves no partial number behind.
        AValue = HeartDataAbsent;
        if (AText.empty())
            return true;
        int whole = 0;
        if (ADecimal)
            return ParseDecimal(AText, AValue);
        if (!ParseInt(AText, whole))
            return false;
        AValue = whole;
        return true;
    }

    sv FText;
    // Either the part before the first sample line or the whole text, as Parse chose.
    sv FTags;   // where session and lap elements are looked for
    const THeartDataReadOptions &FOptions;
    THeartData &FData;
};

// Whether two files hold the same bytes, compared piece by piece.
bool SameContent(const QString &AFileName, const QString &AOther) {
    // Sizes are compared first, so files of different length are never opened; a file that cannot
    // be opened also counts as different.
    QFile file(AFileName), other(AOther);
    if (file.size() != other.size() || !file.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 piece = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray a = file.read(piece), b = other.read(piece);
        // An empty read before the end means a read error, treated as different content.
        if (a != b || a.isEmpty())
            return false;
    }
    // Both files must be at their end together.
    return other.atEnd();
}

} // namespace

// ---- reading ------------------------------------------------------------------------------------------

bool ParseHeartData(const QByteArray &ABytes, const THeartDataReadOptions &AOptions, THeartData &AData,
                    QString *AError) {
    // UTF-8 is read as it stands; anything else is Windows-1252 text and is converted.
    QByteArrayView bytes(ABytes);
    // A UTF-8 byte order mark is dropped so it does not become part of the first element.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Declared outside the branch because bytes may point into it for the rest of the function.
    QByteArray converted;
    if (!bytes.isValidUtf8()) {
        // Converts the whole of ABytes, not the view, so a mark in front of text that is not UTF-8
        // goes through the conversion too.
        converted = DecodeText(ABytes).toUtf8();
        bytes = converted;
    }
    // The parser refers into bytes, which stays valid until the function returns.
    THeartDataParser parser(sv(bytes.data(), size_t(bytes.size())), AOptions, AData);
    const bool ok = parser.Parse();
    // The reason is handed out only on failure and only when the caller asked for it.
    if (!ok && AError)
        *AError = parser.Error;
    return ok;
}

bool ReadHeartDataFile(const QString &AFileName, const THeartDataReadOptions &AOptions, THeartData &AData,
                       QString *AError) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Resets the record as a failed parse would, so the caller never sees data from before.
        AData = THeartData{};
        if (AError)
            *AError = QStringLiteral("The file %1 cannot be read.").arg(AFileName);
        return false;
    }
    return ParseHeartData(file.readAll(), AOptions, AData, AError);
}

QString GetLineTagValue(const QString &ALine, const QString &ATag) { return GetTagValue(ALine, ATag); }

// Values that are blank after Trim are removed, as the parser's ElementValues does with
// ASkipBlank.
QStringList GetTagBlocks(const QString &AText, const QString &ATag, bool AWithAttributes) {
    QStringList blocks = GetTagValues(AText, ATag, AWithAttributes);
    blocks.removeIf([](const QString &AValue) { return Trim(AValue).isEmpty(); });
    return blocks;
}

TDateTime ParseDateTime(const QString &AText) {
    // Goes through UTF-8 so that QString input is read by exactly the same code as file text.
    const QByteArray text = AText.toUtf8();
    return ParseDateTimeText(sv(text.constData(), size_t(text.size())));
}

TDateTime ParseDuration(const QString &AText) {
    const QByteArray text = AText.toUtf8();
    return ParseDurationText(sv(text.constData(), size_t(text.size())));
}

// Reads only the first 4096 bytes, where the date, written first, is expected; returns false when
// no date with a zone offset is found there.
bool HeartDataStartUtc(const QString &AFileName, TDateTime &AUtc) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The date is the first of the session lines.
    const QByteArray head = file.read(4096);
    const qsizetype open = head.indexOf("<date>"), close = head.indexOf("</date>");
    // close must lie at or after the end of "<date>" (6 characters), else there is no value
    // between the tags.
    if (open < 0 || close < open + 6)
        return false;
    const sv value(head.constData() + open + 6, size_t(close - open - 6));
    int year, month, day, hour, minute, second, zoneHours, zoneMinutes;
    TDateTime date, time;
    // Only the form with an offset is read: 19 date and time characters, a sign, hours, ":" and
    // minutes, 25 in all; a date ending in "Z" is 20 characters and is refused.
    if (value.size() != 25 || (value[19] != '+' && value[19] != '-') || value[22] != ':' ||
        !ParseDigits(value, 0, 4, year) || !ParseDigits(value, 5, 2, month) || !ParseDigits(value, 8, 2, day) ||
        !ParseDigits(value, 11, 2, hour) || !ParseDigits(value, 14, 2, minute) || !ParseDigits(value, 17, 2, second) ||
        !ParseDigits(value, 20, 2, zoneHours) || !ParseDigits(value, 23, 2, zoneMinutes) || zoneMinutes > 59 ||
        !TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        return false;
    // Minutes east of UTC: "+02:00" gives 120 and "-05:30" gives -330.
    const int offset = (value[19] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    // Subtracting the offset as a fraction of a day turns local time into UTC; with +120 the time
    // moves back two hours.
    AUtc = date + time - offset / MinsPerDay;
    return true;
}

// ---- writing ------------------------------------------------------------------------------------------

THeartDataWriter::THeartDataWriter(size_t AReserve)
    : FBuffer(new char[std::max<size_t>(AReserve, 256)]), FCapacity(std::max<size_t>(AReserve, 256)) {}

// Grows to at least twice the current size, or to ANeeded when that is more: 256 with a need of
// 300 gives 512, with a need of 600 gives 600.
void THeartDataWriter::Reallocate(size_t ANeeded) {
    const size_t capacity = std::max(FCapacity * 2, ANeeded);
    std::unique_ptr<char[]> buffer(new char[capacity]);
    // Only the FLength bytes already written are copied; the rest of the new buffer is unused
    // until written.
    std::memcpy(buffer.get(), FBuffer.get(), FLength);
    FBuffer = std::move(buffer);
    FCapacity = capacity;
}

void THeartDataWriter::Text(std::string_view ATag, const QString &AValue) {
    QByteArray text = AValue.toUtf8();
    // "\r\n" is replaced first so it becomes one space and not two; a value kept on one line is
    // needed by the line-based reading of samples.
    text.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
    Raw(ATag, sv(text.constData(), size_t(text.size())));
}

void THeartDataWriter::Decimal(std::string_view ATag, double AValue, int ADecimals) {
    // A non-finite value would not read back as a number, so 0 is written instead.
    if (!std::isfinite(AValue))
        AValue = 0;
    // The precision is kept between 0 and 17 digits.
    ADecimals = std::clamp(ADecimals, 0, 17);
    char buffer[400];
    // Fixed notation never uses an exponent; 400 characters hold the largest finite double with 17
    // decimals, and 12.345 with 1 decimal gives "12.3".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::fixed, ADecimals);
    // On a conversion error the element is written with an empty value.
    Raw(ATag, sv(buffer, r.ec == std::errc() ? size_t(r.ptr - buffer) : 0));
}

namespace {

// Zero-padded year, month, day, hour, minute and second with a "T" between date and time, followed
// by the zone text; milliseconds are dropped.
QByteArray DateText(TDateTime AValue, const QString &AZone) {
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(AValue, year, month, day, hour, minute, second, msec);
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
               .arg(year, 4, 10, QLatin1Char('0'))
               .arg(month, 2, 10, QLatin1Char('0'))
               .arg(day, 2, 10, QLatin1Char('0'))
               .arg(hour, 2, 10, QLatin1Char('0'))
               .arg(minute, 2, 10, QLatin1Char('0'))
               .arg(second, 2, 10, QLatin1Char('0'))
               .toLatin1() +
           AZone.toLatin1();
}

} // namespace

void THeartDataWriter::Date(std::string_view ATag, TDateTime AValue) {
    // "Z" marks UTC; HeartDataStartUtc does not read this form.
    const QByteArray text = DateText(AValue, QStringLiteral("Z"));
    Raw(ATag, sv(text.constData(), size_t(text.size())));
}

void THeartDataWriter::Date(std::string_view ATag, TDateTime AValue, int AOffsetMinutes) {
    // The sign comes from the offset, the hours and minutes from its absolute value: -330 gives
    // "-05:30", which makes the 25-character value HeartDataStartUtc reads.
    const int minutes = std::abs(AOffsetMinutes);
    const QByteArray text = DateText(AValue, QStringLiteral("%1%2:%3")
                                                 .arg(AOffsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                 .arg(minutes % 60, 2, 10, QLatin1Char('0')));
    Raw(ATag, sv(text.constData(), size_t(text.size())));
}

void THeartDataWriter::Session(TDateTime ADate, const QString &ASport, qint64 ADuration, qint64 ADistance,
                               qint64 ACalories, const QString &AComment, std::optional<int> AOffsetMinutes) {
    // Date comes first, so it lies within the opening bytes HeartDataStartUtc reads.
    if (AOffsetMinutes)
        Date("date", ADate, *AOffsetMinutes);
    else
        Date("date", ADate);
    // One element per line, as the reader finds the first sample line by a <time> at the start of
    // a line.
    EndLine();
    Text("sport", ASport);
    EndLine();
    Integer("duration", ADuration);
    EndLine();
    Integer("distance", ADistance);
    EndLine();
    Integer("calories", ACalories);
    EndLine();
    Text("comment", AComment);
    EndLine();
}

void RemoveStaleHeartTemporaries(const QString &AFolder) {
    // Matches names ending in a dot, one to ten digits and ".tmp", as TemporaryBeside makes them;
    // the digits are the process number.
    static const QRegularExpression kTemporary(QStringLiteral("^.+\\.([0-9]{1,10})\\.tmp$"));
    const QDir dir(AFolder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = kTemporary.match(info.fileName());
        // Links are skipped so that removing one never concerns a file elsewhere.
        if (!m.hasMatch() || info.isSymLink())
            continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        // Numbers that do not fit a process id, and this process's own temporaries, which may be
        // in use, are left alone.
        if (!ok || pid <= 0 || pid > INT32_MAX || pid == QCoreApplication::applicationPid())
            continue;
        // Gone only when no process of that number runs (EPERM: one runs, of another user).
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(info.absoluteFilePath());
    }
}

bool SaveHeartDataFile(QString &AFileName, std::string_view ABytes, const THeartFileTaken &ATaken, QString *AWhy) {
    // Succeeds only when the single write takes every byte.
    return SaveHeartDataFile(
        AFileName,
        [&](QIODevice &AOut) { return AOut.write(ABytes.data(), qint64(ABytes.size())) == qint64(ABytes.size()); },
        ATaken, AWhy);
}

namespace {

// Gives the finished file ATemporary the name AFileName (see SaveHeartDataFile). ATemporary
// is gone after a success and stays after a failure.
bool PlaceHeartFile(const QString &ATemporary, QString &AFileName, const THeartFileTaken &ATaken) {
    // The parts are kept to build numbered names: "ride.hrm" gives "ride_2.hrm", then "ride_3.hrm"
    // and so on up to _100000.
    const QString folder = ExtractFilePath(AFileName), extension = ExtractFileExt(AFileName);
    const QString base = ChangeFileExt(ExtractFileName(AFileName), QString());
    const QByteArray from = QFile::encodeName(ATemporary);
    QString target = AFileName;
    for (int n = 2; n <= 100000; ++n) {
        const QByteArray to = QFile::encodeName(target);
        // The no-replace rename fails with EEXIST instead of overwriting, so a file created
        // meanwhile under that name is not lost.
        if (hv::RenameNoReplace(from, to)) {
            AFileName = target;
            return true;
        }
        // Any other failure ends the search; errno is left for the caller's message.
        if (errno != EEXIST)
            break;
        // The same bytes under that name already: nothing to write.
        if (SameContent(target, ATemporary)) {
            QFile::remove(ATemporary);
            AFileName = target;
            return true;
        }
        // Without ATaken, or when it says the name is not taken, the existing file may be
        // replaced; otherwise the next numbered name is tried.
        if (!ATaken || !ATaken(ExtractFileName(target))) {
            // A rename over an existing file makes the file system force the new data to disk
            // first (tens of milliseconds a file). Swapping the two names instead is as atomic
            // – the target is the old or the new file at every moment – and leaves the old text
            // under the temporary name, removed next.
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0 ||
                std::rename(from.constData(), to.constData()) == 0) {
                QFile::remove(ATemporary);
                AFileName = target;
                return true;
            }
            break;
        }
        // Checked in turn, each name goes through the same rename, same-content and taken checks.
        target = folder + base + QStringLiteral("_%1").arg(n) + extension;
    }
    return false;
}

// Cleans each absolute folder at most once per process; the set and the cleaning are under one
// lock, so a second caller for the same folder waits until the first has finished.
void RemoveStaleTemporariesOnce(const QString &AFileName) {
    static QMutex mutex;
    static QSet<QString> cleaned;
    const QString folder = QFileInfo(AFileName).absolutePath();
    QMutexLocker lock(&mutex);
    if (!cleaned.contains(folder)) {
        cleaned.insert(folder);
        RemoveStaleHeartTemporaries(folder);
    }
}

QString TemporaryBeside(const QString &AFileName) {
    // The process number in the name lets RemoveStaleHeartTemporaries tell which leftovers belong
    // to processes that no longer run.
    return AFileName + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
}

} // namespace

bool SaveHeartDataFile(QString &AFileName, const std::function<bool(QIODevice &AOut)> &AWrite,
                       const THeartFileTaken &ATaken, QString *AWhy) {
    // Done before creating the new temporary, so only leftovers of other processes can match.
    RemoveStaleTemporariesOnce(AFileName);
    // Written under a name of its own beside the target and renamed over it, so the target is
    // never seen half-written. Not forced to disk: the device file it came from stays, and a
    // forced write would cost more than the whole conversion.
    const QString temporary = TemporaryBeside(AFileName);
    QFile file(temporary);
    const auto failed = [&](const QString &AReason) {
        if (AWhy)
            *AWhy = AReason;
        return false;
    };
    // Truncate empties a temporary of the same name left by an earlier failed save of this
    // process.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(file.errorString());
    // flush is needed for the result to cover data still buffered in QFile.
    const bool written = AWrite(file) && file.flush();
    if (!written) {
        // A write cut short (a full disk) holds no reason yet: what is left in the buffer finds
        // it; where nothing is left, one byte more, into a file that is removed anyway. A writer
        // that gave up for its own reason finds none.
        hv::SaveFileError(file);
        if (file.error() == QFileDevice::NoError) {
            file.write("\n", 1);
            file.flush();
        }
    }
    // Taken before close, which would give the error no later place to be read.
    const QString writeError = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    file.close();
    if (!written) {
        // A failed write never reaches the target name; the temporary is removed.
        QFile::remove(temporary);
        return failed(writeError);
    }
    if (!PlaceHeartFile(temporary, AFileName, ATaken)) {
        // Kept before the removal, which may change errno.
        const int placeErrno = errno;
        QFile::remove(temporary);
        return failed(qt_error_string(placeErrno));
    }
    return true;
}

bool MoveHeartFile(const QString &AFrom, QString &AFileName, const THeartFileTaken &ATaken, QString *AWhy) {
    struct stat from, to;
    // The source file and the target's folder are compared; when either stat fails the copy route
    // is taken.
    const bool sameDevice = ::stat(QFile::encodeName(AFrom).constData(), &from) == 0 &&
                            ::stat(QFile::encodeName(ExtractFilePath(AFileName)).constData(), &to) == 0 &&
                            from.st_dev == to.st_dev;
    if (!sameDevice) {
        // Another file system: copied beside the target first, so that it is never seen half
        // written there either.
        QFile source(AFrom);
        if (!source.open(QIODevice::ReadOnly)) {
            if (AWhy)
                *AWhy = source.errorString();
            return false;
        }
        // The copy goes through the temporary and the rename like any save, so the target is never
        // seen half written.
        const bool saved = SaveHeartDataFile(
            AFileName,
            [&](QIODevice &AOut) {
                while (!source.atEnd()) {
                    const QByteArray piece = source.read(1 << 20);
                    // An empty piece before the end is a read error and stops the copy.
                    if (piece.isEmpty() || AOut.write(piece) != piece.size())
                        return false;
                }
                return true;
            },
            ATaken, AWhy);
        source.close();
        // The source is removed only after the copy has been placed, so a failure leaves it.
        if (saved)
            QFile::remove(AFrom);
        return saved;
    }
    // On the same device a rename moves the file itself, so the source name is gone after success.
    if (PlaceHeartFile(AFrom, AFileName, ATaken))
        return true;
    if (AWhy)
        *AWhy = qt_error_string(errno);
    return false;
}

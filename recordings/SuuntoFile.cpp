/*
 * Reads a Suunto text export into TSuuntoData, optionally converting to miles and feet.
 * ReadSuuntoLines clears the data, then ReadSummary takes the summary from "KEY=value" lines, and
 * each comma-separated line after "[POINTS]" goes to ReadRecord as a sample (T6LOG) or a lap
 * (T6LAP, T3LAP). Full is set when an INTERVAL key appears after the first line; it adds the
 * altitude and temperature summary values and ends the records at "[CUSTOM1]". Lap ends are
 * measured from SessionDateTime, so the summary must be read before any record. A value that fails
 * to convert stops the read with false, and whatever was read before it stays.
 */
#include "recordings/SuuntoFile.h"

#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"

#include <algorithm>
#include <cmath>

namespace {

// Miles per kilometre, for distances and speeds when AConvert is set.
constexpr double kMiles = 0.621371192;
// Feet per metre, for altitudes and ascents when AConvert is set.
constexpr double kFeet = 3.2808399;

bool ReadInt(const QStringList &ALines, const char *AName, int &AValue) {
    return ReadDeviceInteger(SuuntoValue(ALines, QLatin1String(AName)), AValue);
}

bool ReadDecimal(const QStringList &ALines, const char *AName, double &AValue) {
    return ReadDeviceNumber(SuuntoValue(ALines, QLatin1String(AName)), AValue);
}

// "dd.mm.yyyy hh:mm:ss" by position.
bool ReadStartTime(const QString &AText, TDateTime &AValue) {
    // Only the digits are checked, at fixed offsets: in "23.05.2012 10:15:30" the day is at 0, the
    // month at 3, the year at 6, the hour at 11, the minute at 14 and the second at 17. The
    // separators may be any characters.
    if (AText.size() < 19)
        return false;
    int parts[6];
    const int at[6] = {0, 3, 6, 11, 14, 17}, length[6] = {2, 2, 4, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const QString part = AText.mid(at[i], length[i]);
        // isDigit also accepts non-ASCII digits; the code-point test keeps only ASCII ones, so
        // toInt reads every part.
        for (const QChar c : part)
            if (!c.isDigit() || c.unicode() >= 128)
                return false;
        parts[i] = part.toInt();
    }
    TDateTime date = 0, time = 0;
    // An impossible date or time, such as 31.02 or 25:00:00, fails here.
    if (!TryEncodeDate(parts[2], parts[1], parts[0], date) || !TryEncodeTime(parts[3], parts[4], parts[5], 0, time))
        return false;
    AValue = date + time;
    return true;
}

// The summary values in the order the format lists them.
bool ReadSummary(const QStringList &ALines, bool AConvert, TSuuntoData &AData) {
    // With a factor of 1, values stay in kilometres.
    const double miles = AConvert ? kMiles : 1;
    AData.Version = SuuntoValue(ALines, QStringLiteral("FILEVERSION"));
    if (AData.Version != QLatin1String("1"))
        return false;
    AData.VersionRead = true;
    // The interval counts only where it is given on a later line than the first.
    const QString interval = SuuntoValue(ALines, QStringLiteral("INTERVAL"), 1);
    for (qsizetype i = 1; i < ALines.size() && !AData.Full; ++i) {
        const qsizetype eq = ALines[i].indexOf(u'=');
        AData.Full = eq >= 0 && QStringView(ALines[i]).left(eq).compare(QLatin1String("INTERVAL"), Qt::CaseInsensitive) == 0;
    }
    if (AData.Full && (!ReadDeviceInteger(interval, AData.Interval) || AData.Interval < 0))
        return false;
    if (!ReadInt(ALines, "AVGHR", AData.SessionAvgHR) || !ReadInt(ALines, "MAXHR", AData.SessionMaxHR) ||
        !ReadInt(ALines, "MINHR", AData.SessionMinHR))
        return false;
    if (AData.Full) {
        int *altitudes[3] = {&AData.SessionAvgAltitude, &AData.SessionMaxAltitude, &AData.SessionMinAltitude};
        const char *names[3] = {"AVGALT", "MAXALT", "MINALT"};
        for (int i = 0; i < 3; ++i) {
            if (!ReadInt(ALines, names[i], *altitudes[i]))
                return false;
            if (AConvert)
                *altitudes[i] = RoundedAs<int>(*altitudes[i] * kFeet);
        }
    }
    double *speeds[2] = {&AData.SessionAvgSpeed, &AData.SessionMaxSpeed};
    const char *speedNames[2] = {"AVGSPEED", "MAXSPEED"};
    for (int i = 0; i < 2; ++i) {
        double speed = 0;
        // An absent or empty speed counts as 0; one that is present must convert. Speeds are in
        // m/s: 5 m/s becomes 18 km/h, or about 11.18 mph when converting.
        if (!SuuntoValue(ALines, QLatin1String(speedNames[i])).isEmpty() && !ReadDecimal(ALines, speedNames[i], speed))
            return false;
        *speeds[i] = speed * 3.6 * miles;
    }
    int high = 0, low = 0;
    // The limits are taken only when both convert; otherwise they keep their defaults.
    if (ReadInt(ALines, "HRLIMITHIGH", high) && ReadInt(ALines, "HRLIMITLOW", low)) {
        AData.UpperLimit1 = high;
        AData.LowerLimit1 = low;
    }
    if (!ReadStartTime(SuuntoValue(ALines, QStringLiteral("STARTTIME")), AData.SessionDateTime))
        return false;
    double duration = 0;
    // The negated comparison rejects 0, negative values and NaN, so the zone shares below never
    // divide by zero.
    if (!ReadDecimal(ALines, "DURATION", duration) || !(duration > 0))
        return false;
    // Converts seconds to a fraction of a day, the unit of TDateTime.
    AData.ExerciseDuration = duration / SecsPerDay;
    const char *zoneNames[3] = {"HRINTIME", "HRABOVETIME", "HRBELOWTIME"};
    double *shares[3] = {&AData.SessionInZone, &AData.SessionAboveZone, &AData.SessionBelowZone};
    int *tenths[3] = {&AData.InZone, &AData.AboveZone, &AData.BelowZone};
    // Each share is a percentage of the duration, also kept in tenths: 900 s of 3600 gives 25 %
    // and 250.
    for (int i = 0; i < 3; ++i) {
        int seconds = 0;
        if (!ReadInt(ALines, zoneNames[i], seconds))
            return false;
        *shares[i] = seconds / duration * 100;
        *tenths[i] = RoundedAs<int>(*shares[i] * 10);
    }
    if (!ReadDecimal(ALines, "TOTENERGYCONSUMPTION", AData.SessionEnergy))
        return false;
    if (AData.Full && !ReadDecimal(ALines, "AVGTEMP", AData.SessionAvgTemp))
        return false;
    double distance = 0;
    if (!ReadDecimal(ALines, "DISTANCE", distance))
        return false;
    // Converts metres to kilometres (or miles).
    AData.SessionDistance = distance / 1000 * miles;
    return true;
}

// Field AIndex of a record as a decimal number.
bool Field(const QStringList &AFields, int AIndex, double &AValue) {
    return AIndex < AFields.size() && ReadDeviceNumber(AFields[AIndex], AValue);
}

bool IntField(const QStringList &AFields, int AIndex, int &AValue) {
    return AIndex < AFields.size() && ReadDeviceInteger(AFields[AIndex], AValue);
}

// The lap's end (field 2, "hh.mm.ss") as the time since the start; a lap that ends after
// midnight ends on the next day.
bool LapEnd(const QStringList &AFields, const TSuuntoData &AData, TDateTime &AValue) {
    TDateTime time = 0;
    // Because lap times use dots, they are read as "hh:mm:ss" on a copy of the field.
    if (AFields.size() < 3 || !ReadClockTime(QString(AFields[2]).replace(u'.', u':'), time))
        return false;
    AValue = time - TimeOf(AData.SessionDateTime);
    // Adds one day: a session starting at 23:50 with a lap ending at 00:10 gives -23:40 plus a
    // day, 20 minutes.
    if (AValue < 0)
        AValue += 1;
    return true;
}

double LapDistanceSoFar(const TSuuntoData &AData) {
    double sum = 0;
    for (const TLapDetails &lap : AData.Laps)
        sum += lap.Distance;
    return sum;
}

void AddLap(TSuuntoData &AData, TLapDetails &ALap, TDateTime ASplitTime, double ADistance) {
    ALap.SplitTime = ASplitTime;
    // The first lap lasts from the start to its split.
    ALap.SplitDuration = AData.Laps.empty() ? ASplitTime : ASplitTime - AData.Laps.back().SplitTime;
    // The record holds the distance from the start; each lap keeps what the earlier laps lack. For
    // example, 3.0 km after laps of 1.0 and 1.2 km gives 0.8 km.
    ALap.Distance = ADistance - LapDistanceSoFar(AData);
    ALap.ID = int(AData.Laps.size()) + 1;
    AData.Laps.push_back(ALap);
}

// Records of any other kind are accepted and skipped.
bool ReadRecord(const QStringList &AFields, bool AConvert, TSuuntoData &AData) {
    const double miles = AConvert ? kMiles : 1;
    const QString &kind = AFields.front();
    if (kind == QLatin1String("T6LOG")) {
        double heart = 0, altitude = 0, distance = 0, speed = 0;
        if (!Field(AFields, 6, heart) || !Field(AFields, 3, altitude))
            return false;
        // The altitude is converted before the glitch test below, so under AConvert its threshold
        // of 100 is in feet.
        if (AConvert)
            altitude *= kFeet;
        // Distance and speed are read only when the record is long enough to hold them; otherwise
        // they are 0.
        if (AFields.size() >= 15 && !Field(AFields, 14, distance))
            return false;
        if (AFields.size() >= 16 && !Field(AFields, 15, speed))
            return false;
        // A jump of more than 100 above the previous sample is a glitch of the barometer.
        if (!AData.Altitude.empty() && std::fabs(altitude) > std::fabs(AData.Altitude.back()) + 100)
            altitude = AData.Altitude.back();
        AData.HeartRate.push_back(heart);
        AData.Altitude.push_back(altitude);
        AData.Distance.push_back(distance / 1000 * miles);
        AData.Speed.push_back(speed * 3.6 * miles);
    } else if (kind == QLatin1String("T6LAP")) {
        TLapDetails lap;
        TDateTime split = 0;
        double speed = 0, altitude = 0, distance = 0, ascent = 0;
        if (!LapEnd(AFields, AData, split) || !IntField(AFields, 12, lap.HeartRate) ||
            !IntField(AFields, 13, lap.AvgHeartRate) || !Field(AFields, 11, speed) || !Field(AFields, 9, altitude) ||
            !Field(AFields, 16, distance) || !Field(AFields, 14, ascent))
            return false;
        lap.Speed = speed * 3.6 * miles;
        // Altitude and ascent are rounded in metres first, and that rounded value is converted and
        // rounded again.
        lap.Altitude = RoundedAs<int>(altitude);
        lap.Ascent = RoundedAs<int>(ascent);
        if (AConvert) {
            lap.Altitude = RoundedAs<int>(lap.Altitude * kFeet);
            lap.Ascent = RoundedAs<int>(lap.Ascent * kFeet);
        }
        AddLap(AData, lap, split, distance / 1000 * miles);
    } else if (kind == QLatin1String("T3LAP")) {
        TLapDetails lap;
        TDateTime split = 0;
        double distance = 0;
        if (!LapEnd(AFields, AData, split) || !IntField(AFields, 7, lap.AvgHeartRate) || !Field(AFields, 6, distance))
            return false;
        AddLap(AData, lap, split, distance / 1000 * miles);
    }
    return true;
}

} // namespace

// A negative AFrom counts as 0. The key is the text before the first '='. The value is everything
// after it, untrimmed; without a match the result is an empty QString.
QString SuuntoValue(const QStringList &ALines, const QString &AName, qsizetype AFrom) {
    for (qsizetype i = std::max<qsizetype>(AFrom, 0); i < ALines.size(); ++i) {
        const QString &line = ALines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(AName, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool ReadSuuntoLines(const QStringList &ALines, bool AConvert, TSuuntoData &AData) {
    AData = TSuuntoData();
    if (!ReadSummary(ALines, AConvert, AData))
        return false;
    // Only a whole line "[POINTS]", matched with case, starts the records. Without one, the
    // summary alone is read, and the call succeeds with no samples.
    const qsizetype points = ALines.indexOf(QStringLiteral("[POINTS]"));
    if (points >= 0) {
        qsizetype end = ALines.size();
        if (AData.Full) {
            // Without Full, every line after "[POINTS]" is read as a record.
            const qsizetype custom = ALines.indexOf(QStringLiteral("[CUSTOM1]"), points + 1);
            if (custom >= 0)
                end = custom;
        }
        for (qsizetype i = points + 1; i < end; ++i) {
            const QStringList fields = SplitDelimitedRow(ALines[i], u',');
            // A line that splits into no fields is skipped.
            if (!fields.isEmpty() && !ReadRecord(fields, AConvert, AData))
                return false;
        }
    }
    // Zone shares divide by the samples less one; a file of laps alone has no zones.
    return AData.HeartRate.size() != 1;
}

bool ReadSuuntoFile(const QString &AFileName, bool AConvert, TSuuntoData &AData) {
    QStringList lines;
    // A file that cannot be read leaves AData empty rather than holding earlier contents.
    if (!ReadTextLines(AFileName, lines)) {
        AData = TSuuntoData();
        return false;
    }
    return ReadSuuntoLines(lines, AConvert, AData);
}

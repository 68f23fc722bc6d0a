/*
 * Converts distances and speeds between units and derives a sport's speed, pace, points, unit and
 * colour from its row in the sports table. Every sport lookup goes through LocateSport, which
 * moves the given table's cursor to the sport's row before its Unit, Speed, Pace, Points or Colour
 * field is read, so callers find the cursor left there. The overloads without a table argument
 * read a module-wide pointer that SetSportsTable stores and SportsTable returns. Distance
 * conversions are per-unit factors keyed on exact lower-case names, and ConvertDistanceOrSpeed
 * maps short names and speed names onto those same routines.
 */
#include "foundation/HVUtilities_Units.h"
#include "platform/dataset/DataSet.h"

#include <cmath>

namespace {

// Factor from a unit name into miles; false for a name that is not a distance unit.
bool MilesFactor(const QString &AUnit, double &AFactor)
{
    // Names must match exactly, so "mi" or "Km" is refused. Example: 5 km gives a factor of
    // 0.621371192, and 5 × 0.621371192 ≈ 3.107 miles.
    if (AUnit == QLatin1String("miles")) { AFactor = 1.0; return true; }
    if (AUnit == QLatin1String("km")) { AFactor = 0.621371192; return true; }
    if (AUnit == QLatin1String("metres")) { AFactor = 0.000621371192; return true; }
    if (AUnit == QLatin1String("yards")) { AFactor = 0.000568181818; return true; }
    return false;
}

// Whole seconds of a duration's time of day (whole days and milliseconds dropped).
int TimeOfDaySeconds(TDateTime ADuration)
{
    // Only the time-of-day part is decoded, so a duration of 1 day 0:30:00 gives 1800 seconds, not
    // 88200.
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(ADuration, h, m, s, ms);
    return h * 3600 + m * 60 + s;
}

bool LocateSport(hv::DataSet *ASports, const QString &ASport)
{
    // Short-circuits on a null or inactive table. A successful Locate leaves the table's cursor on
    // the sport's row, which the callers then read field by field.
    return ASports && ASports->Active() && ASports->Locate(QStringLiteral("Sport"), ASport);
}

// Shared by every call that has no table argument. It is null until SetSportsTable runs, and this
// module only stores the pointer and never deletes it.
hv::DataSet *GSportsTable = nullptr;

hv::DataSet *ModuleSports()
{
    return GSportsTable;
}

} // namespace

void SetSportsTable(hv::DataSet *ASports)
{
    GSportsTable = ASports;
}

hv::DataSet *SportsTable()
{
    return GSportsTable;
}

bool CalculateSpeedAndPace(hv::DataSet *ASports, const QString &ASport, double &ASpeed,
                           TDateTime ADuration, double ADistance, double &APace)
{
    // A Frac of 0 covers both a zero duration and a whole number of days, because the speed uses
    // only the time of day. Returning here leaves ASpeed and APace as the caller passed them.
    if (Frac(ADuration) == 0.0 || ADistance == 0.0 || Trim(ASport).isEmpty())
        return false;
    try {
        // Zeroed before the lookup, so an unknown sport or an unrecognised Speed unit still
        // returns true with 0 and 0. The later early returns also leave these zeros in place.
        ASpeed = 0;
        APace = 0;
        if (LocateSport(ASports, ASport)) {
            const QString speedUnit = ASports->FieldByName(QStringLiteral("Speed"))->AsString();
            const QString paceText = ASports->FieldByName(QStringLiteral("Pace"))->AsString();
            const int seconds = TimeOfDaySeconds(ADuration);
            // Only these four Speed texts produce a speed; any other text leaves ASpeed at 0.
            // ADistance is used as given, in the sport's own unit.
            const bool perHour = speedUnit == QLatin1String("mph") || speedUnit == QLatin1String("kph");
            const bool perSecond = speedUnit == QLatin1String("m/s") || speedUnit == QLatin1String("y/s");
            if (perHour || perSecond) {
                if (seconds == 0)
                    return false; // a duration under one second
                // Example: 10 units in 0:47:00 (2820 s) at a per-hour unit give 10 / 2820 × 3600 ≈
                // 12.766. Times 10 that is 127.66, which rounds to 128, so ASpeed is 12.8.
                const double speed = perHour ? ADistance / seconds * 3600.0 : ADistance / seconds;
                ASpeed = double(RoundHalfUp(speed * 10.0)) / 10.0;
            }
            int base = 0;
            // Pace is the whole duration, days included, per Pace-base units of distance. Example:
            // 1:00:00 (1/24 day) over 10 units with base 1 gives 1/240 day, 0:06:00 per unit; with
            // base 5 it gives 0:30:00. A Pace text that is not an integer leaves APace at 0.
            if (TryStrToInt(paceText, base)) {
                if (base == 0)
                    return false;
                APace = ADuration / (ADistance / base);
            }
        }
        // Non-finite results give false. Any exception raised by the table also ends in false
        // through the handler below.
        return std::isfinite(ASpeed) && std::isfinite(APace);
    } catch (...) {
        return false;
    }
}

double DistanceToKM(const QString &AUnit, double AValue)
{
    // An unknown unit, including the target unit itself, falls through with AValue unchanged, so
    // converting into the same unit changes nothing.
    if (AUnit == QLatin1String("miles")) return AValue * 1.609344;
    if (AUnit == QLatin1String("metres")) return AValue * 0.001;
    if (AUnit == QLatin1String("yards")) return AValue * 0.0009144;
    return AValue;
}

double DistanceToMetres(const QString &AUnit, double AValue)
{
    if (AUnit == QLatin1String("miles")) return AValue * 1609.344;
    if (AUnit == QLatin1String("km")) return AValue * 1000.0;
    if (AUnit == QLatin1String("yards")) return AValue * 0.9144;
    return AValue;
}

double DistanceToMiles(const QString &AUnit, double AValue)
{
    if (AUnit == QLatin1String("km")) return AValue * 0.621371192;
    if (AUnit == QLatin1String("metres")) return AValue * 0.000621371192;
    if (AUnit == QLatin1String("yards")) return AValue * 0.000568181818;
    return AValue;
}

double DistanceToYards(const QString &AUnit, double AValue)
{
    if (AUnit == QLatin1String("miles")) return AValue * 1760.0;
    if (AUnit == QLatin1String("km")) return AValue * 1093.6133;
    if (AUnit == QLatin1String("metres")) return AValue * 1.0936133;
    return AValue;
}

namespace {

// The routine that turns a distance into the unit a name stands for, and the unit's own
// name ("m" is "metres"); none for a name that is no distance.
using TDistanceInto = double (*)(const QString &AUnit, double AValue);
TDistanceInto DistanceInto(const QString &AName, QString &AUnit)
{
    static const struct {
        const char *name, *unit;
        TDistanceInto into;
    } distances[] = {{"km", "km", DistanceToKM},         {"metres", "metres", DistanceToMetres},
                     {"m", "metres", DistanceToMetres},  {"miles", "miles", DistanceToMiles},
                     {"mi", "miles", DistanceToMiles},   {"yards", "yards", DistanceToYards},
                     {"yd", "yards", DistanceToYards}};
    for (const auto &d : distances)
        if (AName == QLatin1String(d.name)) {
            // The full name is handed on because the DistanceTo functions recognise only "km",
            // "metres", "miles" and "yards"; a short name such as "m" would fall through with the
            // value unchanged.
            AUnit = QString::fromLatin1(d.unit);
            return d.into;
        }
    return nullptr;
}

// A speed's distance and the seconds it counts over; false for no speed.
bool SpeedUnit(const QString &AName, QString &ADistance, double &ASeconds)
{
    static const struct {
        const char *name, *distance;
        double seconds;
    } speeds[] = {{"kph", "km", 3600},       {"km/h", "km", 3600}, {"mph", "miles", 3600},
                  {"m/min", "metres", 60},   {"m/s", "metres", 1}, {"y/s", "yards", 1}};
    for (const auto &s : speeds)
        if (AName == QLatin1String(s.name)) {
            ADistance = QString::fromLatin1(s.distance);
            ASeconds = s.seconds;
            return true;
        }
    return false;
}

} // namespace

bool ConvertDistanceOrSpeed(const QString &AFrom, const QString &ATo, double AValue, double &AOut)
{
    QString from = AFrom, to = ATo, unit;
    double perFrom = 1, perTo = 1;
    // The && stops after AFrom when it is not a speed, and the next test refuses a mixed pair of
    // one speed and one distance. Otherwise from and to become the speeds' distance names with
    // their seconds, or stay the given names with 1 and 1.
    const bool speeds = SpeedUnit(AFrom, from, perFrom) && SpeedUnit(ATo, to, perTo);
    if (!speeds && (SpeedUnit(AFrom, from, perFrom) || SpeedUnit(ATo, to, perTo)))
        return false;
    const TDistanceInto fromInto = DistanceInto(from, unit);
    // Copied because the next DistanceInto call overwrites unit with the target's name.
    const QString fromUnit = unit;
    const TDistanceInto into = DistanceInto(to, unit);
    if (!fromInto || !into)
        return false;
    // The target's routine converts the source amount, and dividing by the source's seconds then
    // multiplying by the target's rescales the time. Example: 10 kph to m/s is
    // DistanceToMetres("km", 10) = 10000, and 10000 / 3600 × 1 ≈ 2.778. Likewise, 1000 m/min to
    // kph is 1 km / 60 × 3600 = 60.
    AOut = into(fromUnit, AValue) / perFrom * perTo;
    return true;
}

QStringList DistanceUnitNames()
{
    return {QStringLiteral("km"), QStringLiteral("m"), QStringLiteral("metres"), QStringLiteral("mi"),
            QStringLiteral("miles"), QStringLiteral("yd"), QStringLiteral("yards")};
}

QStringList SpeedUnitNames()
{
    return {QStringLiteral("kph"), QStringLiteral("km/h"), QStringLiteral("mph"), QStringLiteral("m/min"),
            QStringLiteral("m/s"), QStringLiteral("y/s")};
}

double ConvertSportDistance(hv::DataSet *ASports, const QString &ASport,
                            TDistanceConversion AConversion, double AValue)
{
    if (!LocateSport(ASports, ASport))
        return AValue;
    // Unit comes from the located row; a stored unit the DistanceTo functions don't know returns
    // AValue unchanged.
    const QString unit = ASports->FieldByName(QStringLiteral("Unit"))->AsString();
    switch (AConversion) {
    case dcKM: return DistanceToKM(unit, AValue);
    case dcMetre: return DistanceToMetres(unit, AValue);
    case dcMile: return DistanceToMiles(unit, AValue);
    case dcYard: return DistanceToYards(unit, AValue);
    case dcDefault: break;
    }
    return AValue;
}

bool GetSportUnitAndPoints(hv::DataSet *ASports, const QString &ASport, QString &AUnit,
                           int &APoints, bool AAbbreviate)
{
    // Cleared first, so every false result carries "" and 0.
    AUnit.clear();
    APoints = 0;
    if (!LocateSport(ASports, ASport))
        return false;
    AUnit = ASports->FieldByName(QStringLiteral("Unit"))->AsString();
    if (AAbbreviate) {
        // Only the three long names are shortened; "km" and any other stored text pass through as
        // stored.
        if (AUnit == QLatin1String("metres")) AUnit = QStringLiteral("m");
        else if (AUnit == QLatin1String("yards")) AUnit = QStringLiteral("yd");
        else if (AUnit == QLatin1String("miles")) AUnit = QStringLiteral("mi");
    }
    APoints = ASports->FieldByName(QStringLiteral("Points"))->AsInteger();
    return true;
}

bool GetSportUnitAndPoints(const QString &ASport, QString &AUnit, int &APoints, bool AAbbreviate)
{
    // Uses the module table stored by SetSportsTable; while that is null, the lookup fails and the
    // result is false.
    return GetSportUnitAndPoints(ModuleSports(), ASport, AUnit, APoints, AAbbreviate);
}

bool GetSportColour(hv::DataSet *ASports, const QString &ASport, int &AColour)
{
    if (!LocateSport(ASports, ASport)) {
        // An unknown sport, or a missing or closed table, gives white.
        AColour = 0xFFFFFF;
        return false;
    }
    AColour = ASports->FieldByName(QStringLiteral("Colour"))->AsInteger();
    return true;
}

bool GetSportColour(const QString &ASport, int &AColour)
{
    return GetSportColour(ModuleSports(), ASport, AColour);
}

int GetDistancePoints(const QString &AUnit, int APoints, double ADistance)
{
    double factor = 0;
    // Example: 10 km at 3 points is 10 × 0.621371192 × 3 ≈ 18.64, which rounds to 19.
    if (!MilesFactor(AUnit, factor))
        return 0;
    return int(Round(ADistance * factor * APoints));
}

int GetIntensityPoints(int AIntensity, TDateTime ADuration)
{
    static const int kPerHour[10] = {7, 6, 5, 4, 3, 10, 9, 8, 2, 1};
    // AIntensity is 1-based into the table. Example: 6 gives 10 per hour, and a duration of
    // 1:30:00 (5400 s) then gives 10 × 5400 / 3600 = 15. Any value outside 1..10 gives 0.
    const int perHour = (AIntensity >= 1 && AIntensity <= 10) ? kPerHour[AIntensity - 1] : 0;
    return int(Round(double(perHour) * TimeOfDaySeconds(ADuration) / 3600.0));
}

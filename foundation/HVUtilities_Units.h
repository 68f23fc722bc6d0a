#pragma once
// Speed, pace, distance units and sport points: the rules that tie an exercise's
// duration and distance to its sport (the sports table's Unit, Speed, Pace, Points).

#include "platform/core/HVCompat.h"
#include <QString>
#include <QStringList>

namespace hv { class DataSet; }

// Target unit of ConvertSportDistance; dcDefault leaves the value unchanged.
enum TDistanceConversion { dcDefault, dcKM, dcMetre, dcMile, dcYard };

// The planner's weekly summary: one total, or one line per sport.
enum TWeeklySummary { wsTotal, wsSport };

// Speed in the sport's speed unit (rounded to one decimal, halves away from zero) and
// pace (the duration for the sport's pace base of distance units, a date-time value).
// False, outputs untouched, when the duration has no time-of-day part, the distance
// is 0 or the sport is blank; False on an arithmetic fault (duration under a second,
// pace base 0). True with 0 and 0 when the table is missing or closed or the sport is
// not in it. Whole days of the duration are dropped for the speed.
bool CalculateSpeedAndPace(hv::DataSet *ASports, const QString &ASport, double &ASpeed,
                           TDateTime ADuration, double ADistance, double &APace);

// Distance from "miles", "km", "metres" or "yards" (exact, lower case) into the target
// unit; any other unit text leaves the value unchanged.
double DistanceToKM(const QString &AUnit, double AValue);
double DistanceToMetres(const QString &AUnit, double AValue);
double DistanceToMiles(const QString &AUnit, double AValue);
double DistanceToYards(const QString &AUnit, double AValue);

// A distance or a speed in another unit, with the factors above: the distances "km", "metres"
// ("m"), "miles" ("mi") and "yards" ("yd"); a speed is one of them an hour ("kph" and "km/h",
// "mph"), a minute ("m/min") or a second ("m/s", "y/s"). False, AOut untouched, where the two
// are not both distances or both speeds.
bool ConvertDistanceOrSpeed(const QString &AFrom, const QString &ATo, double AValue, double &AOut);
// The names ConvertDistanceOrSpeed takes, in the order a list shows them.
QStringList DistanceUnitNames();
QStringList SpeedUnitNames();

// AValue converted from the sport's unit; unchanged for dcDefault or an unknown sport.
// The sports table's cursor is left on the sport.
double ConvertSportDistance(hv::DataSet *ASports, const QString &ASport,
                            TDistanceConversion AConversion, double AValue);

// The sports table that the forms without a table argument read: the data module's
// cdsSport, set by the data module while it exists.
void SetSportsTable(hv::DataSet *ASports);
hv::DataSet *SportsTable();

// The sport's Unit (abbreviated: metres m, yards yd, miles mi, others as stored) and
// Points; False with "" and 0 for an unknown sport. The table's cursor moves to it.
bool GetSportUnitAndPoints(const QString &ASport, QString &AUnit, int &APoints, bool AAbbreviate);
bool GetSportUnitAndPoints(hv::DataSet *ASports, const QString &ASport, QString &AUnit,
                           int &APoints, bool AAbbreviate);

// The sport's Colour (0x00BBGGRR); False with white (0xFFFFFF) for an unknown sport.
bool GetSportColour(const QString &ASport, int &AColour);
bool GetSportColour(hv::DataSet *ASports, const QString &ASport, int &AColour);

// The distance in miles times APoints, rounded halves to even; 0 for an unknown unit.
int GetDistancePoints(const QString &AUnit, int APoints, double ADistance);

// Points per hour of the stored intensity (1..10: 7 6 5 4 3 10 9 8 2 1, else 0) times
// the hours of the duration's time of day, rounded halves to even.
int GetIntensityPoints(int AIntensity, TDateTime ADuration);

#pragma once
// The one pattern by which a device chart's summary reaches the exercise editor. A loader of
// one device kind fills a TDeviceSummary with the values its chart worked out (already rounded
// and converted as that kind requires) and calls ApplyDeviceSummary; a value left empty
// leaves its editor field as it was.

#include "platform/core/HVCompat.h"

#include <QString>
#include <array>
#include <optional>

class TfrmMaintenance;
class THeartChart;

struct TDeviceSummary {
    std::optional<TDateTime> Date, Time;          // date and time of day of the session
    std::optional<TDateTime> Duration;
    std::optional<double> Distance;
    std::optional<double> AverageSpeed, RollingSpeed, MaximumSpeed;
    std::optional<int> MinHeart, AverageHeart, MaxHeart;
    std::optional<double> AverageCadence, MaxCadence;
    std::optional<double> AveragePower, MaxPower;
    std::optional<double> AverageAltitude, MinAltitude, MaxAltitude, ClimbedAltitude;
    std::optional<double> Energy, Temperature;
    std::optional<double> PedalBalance, BalanceRight;
    std::optional<QString> Sport;                  // selected by name; no selection when absent
    QString Comment;                               // written only when the editor's comment is blank

    // The five heart-rate zone shares (zone 1 is the highest), percentages. Zone times are
    // shares of the duration's time of day (Duration when given, whole days not counted).
    std::array<double, 5> HeartZones{};
    // False for the summaries of exported rows, which leave every zone field as it was.
    bool Zones = true;
    // The exercise-zone shares: absent for every kind but those that record them, whose
    // times then become 0 while their shares stay as they were.
    std::optional<std::array<double, 3>> ExerciseZones;   // below, in, above
    // The seven power-zone shares; absent for kinds without power zones.
    std::optional<std::array<double, 7>> PowerZones;

    // With the sport chosen (not the list's first entry): the pace from the duration and
    // distance, and with SetSpeedFromPace also the average speed and the linked speeds.
    bool CalculatePace = false;
    bool SetSpeedFromPace = false;
};

// Copies ASummary into the editor's fields in the pattern's order: date and time, the values,
// the heart-zone shares and times, the power zones, then the pace.
void ApplyDeviceSummary(TfrmMaintenance &AEditor, const TDeviceSummary &ASummary);

// Zone time from a share of the duration's time of day (whole days do not count).
TDateTime ZoneTimeOfShare(TDateTime ADuration, double APercent);

// A value as the editor shows it: rounded to ADecimals, halves away from zero.
double RoundForEditor(double AValue, int ADecimals);
// Metres in the distance unit of a sport, two decimals: "miles", "km" and "yards"; any other
// unit (or an unknown sport) keeps the metres as they are.
double MetresInSportUnit(const QString &ASport, double AMetres);
// The chart's five heart-zone shares into ASummary, and with APowerZones its seven power-zone
// shares too.
void TakeChartZones(TDeviceSummary &ASummary, const THeartChart &AChart, bool APowerZones);

/*
 * Builds a TDeviceSummary from a Garmin chart's session values, converting speeds and altitudes
 * for the distance unit that GetSportUnitAndPoints gives the recording's sport. LoadGarminSummary
 * only applies that summary to the editor.
 */
#include "editor/Summary_Garmin.h"

#include "editor/DeviceSummary.h"
#include "foundation/HVUtilities_Units.h"
#include "recordings/HVGarminChart.h"

namespace {

constexpr double kMilesPerKm = 0.621371192;
constexpr double kYardsPerMetre = 1.0936133;
constexpr double kFeetPerMetre = 3.2808;

} // namespace

TDeviceSummary GarminSummary(const THVGarminChart &AChart) {
    TDeviceSummary s;
    s.Date = AChart.SessionDateTime;
    s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.Comment = AChart.SessionComment();
    s.Sport = AChart.SessionSport();
    s.MinHeart = AChart.SessionMinHR();
    s.AverageHeart = AChart.SessionAvgHR();
    s.MaxHeart = AChart.SessionMaxHR();
    s.Energy = AChart.SessionCalories();
    s.AverageCadence = AChart.SessionAvgCadence();
    s.MaxCadence = AChart.SessionMaxCadence();
    s.AveragePower = AChart.SessionAvgPower();
    s.MaxPower = AChart.SessionMaxPower();

    QString unit;
    int points = 0;
    const bool kept = GetSportUnitAndPoints(AChart.SessionSport(), unit, points, false);
    double speedFactor = 1, altitudeFactor = 0;   // 0: altitudes as read
    if (unit == QLatin1String("miles")) {
        // Metres per second times 3.6 gives km/h, and for miles it is also scaled by kMilesPerKm.
        // For example, 10 m/s gives 36 km/h, which becomes 22.37 mph and then 22.4 after rounding
        // to one decimal.
        speedFactor = 3600.0 / 1000 * kMilesPerKm;
        // Miles and yards show altitudes in feet. For example, 100 m gives Round(328.08) = 328.
        altitudeFactor = kFeetPerMetre;
    } else if (unit == QLatin1String("km")) {
        speedFactor = 3600.0 / 1000;
    } else if (unit == QLatin1String("yards")) {
        speedFactor = 3600.0 / 1000 * kYardsPerMetre;
        altitudeFactor = kFeetPerMetre;
    }
    // Any other unit, or none, leaves speeds in metres per second and altitudes as read.
    const bool converted = unit == QLatin1String("miles") || unit == QLatin1String("km") ||
                           unit == QLatin1String("yards");
    const auto speed = [&](double AValue) { return converted ? RoundForEditor(AValue * speedFactor, 1) : AValue; };
    const auto altitude = [&](int AValue) {
        return altitudeFactor == 0 ? double(AValue) : double(Round(AValue * altitudeFactor));
    };
    if (!kept) {
        // A recording whose sport the diary does not keep (none named, a cancelled sport
        // prompt, a device's "Generic" or "Other") leaves the exercise without a sport and so
        // without a unit: its metres would be added up with the kilometres or miles of the
        // other exercises. It gets no distance and no speeds; the recording keeps them.
        s.Distance = s.AverageSpeed = s.MaximumSpeed = s.RollingSpeed = 0.0;
    } else {
        // The distance is converted by the sport's own unit and rounded to two decimals.
        s.Distance = RoundForEditor(MetresInSportUnit(AChart.SessionSport(), AChart.SessionDistance()), 2);
        s.AverageSpeed = speed(AChart.SessionAvgSpeed());
        s.MaximumSpeed = speed(AChart.SessionMaxSpeed());
        s.RollingSpeed = speed(AChart.SessionRollingSpeed());
    }
    // Altitudes are converted whether or not the sport is kept; only distance and speeds are
    // cleared.
    s.AverageAltitude = altitude(AChart.SessionAvgAltitude());
    s.MinAltitude = altitude(AChart.SessionMinAltitude());
    s.MaxAltitude = altitude(AChart.SessionMaxAltitude());
    s.ClimbedAltitude = altitude(AChart.SessionClimbedAltitude());

    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    s.PowerZones = std::array<double, 7>{AChart.PowerZone1(), AChart.PowerZone2(), AChart.PowerZone3(),
                                         AChart.PowerZone4(), AChart.PowerZone5(), AChart.PowerZone6(),
                                         AChart.PowerZone7()};
    s.CalculatePace = true;
    s.SetSpeedFromPace = true;
    return s;
}

void LoadGarminSummary(TfrmMaintenance &AEditor, THVGarminChart &AChart) {
    ApplyDeviceSummary(AEditor, GarminSummary(AChart));
}

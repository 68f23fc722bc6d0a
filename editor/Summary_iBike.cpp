/*
 * Copies an iBike ride into a device summary under the sport Cycling and applies it to the editor.
 * The unit of that sport decides whether the imperial ride values are converted: miles to km, feet
 * to metres, Fahrenheit to Celsius.
 */
#include "editor/Summary_iBike.h"

#include "editor/DeviceSummary.h"
#include "foundation/HVUtilities_Units.h"
#include "recordings/HViBikeChart.h"

void LoadiBikeSummary(TfrmMaintenance &AEditor, THViBikeChart &AChart) {
    const QString sport = QStringLiteral("Cycling");
    QString unit;
    int points = 0;
    GetSportUnitAndPoints(sport, unit, points, false);
    // The ride file is imperial; a sport in kilometres takes metric values.
    const bool km = unit == QLatin1String("km");
    // Factors of 1 leave the ride's values imperial. In a km sport, 20 miles times 1.609344,
    // rounded to two decimals, gives 32.19.
    const double mile = km ? 1.609344 : 1, foot = km ? 0.3048 : 1;
    // Altitudes are scaled and rounded to whole numbers: 1000 ft in a km sport gives 304.8, which
    // becomes 305.
    const auto altitude = [foot](double AValue) { return double(Round(AValue * foot)); };
    TDeviceSummary s;
    s.Date = s.Time = AChart.ExerciseDateTime;
    s.AverageCadence = AChart.SessionAvgCadence();
    s.MaxCadence = AChart.SessionMaxCadence();
    s.MinHeart = AChart.MinimumHeartRate;
    s.AverageHeart = AChart.AverageHeartRate;
    s.MaxHeart = AChart.MaximumHeartRate;
    s.Duration = AChart.ExerciseDuration;
    s.Distance = RoundTo(AChart.Distance * mile, -2);
    s.AveragePower = double(Round(AChart.AveragePower));
    s.MaxPower = double(Round(AChart.MaximumPower));
    s.AverageSpeed = RoundTo(AChart.AverageSpeed * mile, -1);
    s.RollingSpeed = RoundTo(AChart.SpeedRollingAverage() * mile, -1);
    s.MaximumSpeed = RoundTo(AChart.MaximumSpeed * mile, -1);
    s.Energy = double(Round(AChart.TotalEnergy));
    s.AverageAltitude = altitude(AChart.AltitudeAverage());
    s.MinAltitude = altitude(AChart.AltitudeMinimum());
    s.MaxAltitude = altitude(AChart.AltitudeMaximum());
    s.ClimbedAltitude = altitude(AChart.AltitudeAscent());
    // Only the metric branch converts and rounds: 68 °F gives (68 − 32) × 5/9 = 20.0. Otherwise
    // the Fahrenheit average is kept unrounded.
    s.Temperature = km ? RoundTo((AChart.TemperatureAverage() - 32) * 5.0 / 9.0, -1) : AChart.TemperatureAverage();
    s.Sport = sport;
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    s.PowerZones = std::array<double, 7>{AChart.PowerZone1(), AChart.PowerZone2(), AChart.PowerZone3(),
                                         AChart.PowerZone4(), AChart.PowerZone5(), AChart.PowerZone6(),
                                         AChart.PowerZone7()};
    // Both pace flags are set here, where the Timex summary sets only CalculatePace.
    s.CalculatePace = s.SetSpeedFromPace = true;
    ApplyDeviceSummary(AEditor, s);
}

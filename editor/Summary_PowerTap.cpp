/*
 * Copies a PowerTap chart's session values into a device summary and applies it to the editor.
 * Cadences are rounded to one decimal. Heart rate, duration, distance, power, speeds, energy and
 * altitudes go across as read. The chart's zones come through TakeChartZones, with true as its
 * third argument.
 */
#include "editor/Summary_PowerTap.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVPowerTapChart.h"

void LoadPowerTapSummary(TfrmMaintenance &AEditor, THVPowerTapChart &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.ExerciseDateTime;
    s.MaxCadence = RoundTo(AChart.SessionMaxCadence(), -1);
    s.AverageCadence = RoundTo(AChart.SessionAvgCadence(), -1);
    s.AverageHeart = AChart.AverageHeartRate;
    s.MinHeart = AChart.MinimumHeartRate;
    s.MaxHeart = AChart.MaximumHeartRate;
    s.Duration = AChart.ExerciseDuration;
    s.Distance = AChart.Distance;
    s.AveragePower = AChart.AveragePower;
    s.MaxPower = AChart.MaximumPower;
    s.AverageSpeed = AChart.AverageSpeed;
    s.MaximumSpeed = AChart.MaximumSpeed;
    s.Energy = AChart.TotalEnergy;
    s.MinAltitude = AChart.MinimumAltitude;
    s.MaxAltitude = AChart.MaximumAltitude;
    s.AverageAltitude = AChart.AverageAltitude;
    s.ClimbedAltitude = AChart.ClimbedAltitude;
    TakeChartZones(s, AChart, true);
    ApplyDeviceSummary(AEditor, s);
}

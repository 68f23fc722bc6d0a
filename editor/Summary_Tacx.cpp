/*
 * Builds one device summary from a trainer chart and applies it to the editor. The Tacx entry
 * point only forwards its chart to LoadTrainerSummary.
 */
#include "editor/Summary_Tacx.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVTacxChart.h"

// Cadences and speeds are rounded to one decimal and distance to two; heart rate and power go
// across as read. Both the five heart-zone and the seven power-zone shares are filled.
void LoadTrainerSummary(TfrmMaintenance &AEditor, THVTrainerChart &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.MinHeart = AChart.MinimumHeartRate;
    s.AverageHeart = AChart.AverageHeartRate;
    s.MaxHeart = AChart.MaximumHeartRate;
    s.AverageCadence = RoundTo(AChart.AverageCadence, -1);
    s.MaxCadence = RoundTo(AChart.MaximumCadence, -1);
    s.Distance = RoundTo(AChart.SessionDistance, -2);
    s.AverageSpeed = RoundTo(AChart.AverageSpeed, -1);
    s.MaximumSpeed = RoundTo(AChart.MaximumSpeed, -1);
    s.AveragePower = AChart.AveragePower;
    s.MaxPower = AChart.MaximumPower;
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    s.PowerZones = std::array<double, 7>{AChart.PowerZone1(), AChart.PowerZone2(), AChart.PowerZone3(),
                                         AChart.PowerZone4(), AChart.PowerZone5(), AChart.PowerZone6(),
                                         AChart.PowerZone7()};
    ApplyDeviceSummary(AEditor, s);
}

// The Tacx chart is passed as a trainer chart, so any change to LoadTrainerSummary changes the
// Tacx summary too.
void LoadTacxSummary(TfrmMaintenance &AEditor, THVTacxChart &AChart) { LoadTrainerSummary(AEditor, AChart); }

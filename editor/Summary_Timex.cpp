/*
 * Copies a Timex chart's session into a device summary, sport and comment included, and applies it
 * to the editor with the pace flag set.
 */
#include "editor/Summary_Timex.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVTimexChart.h"

void LoadTimexSummary(TfrmMaintenance &AEditor, TChartTimex &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.AverageHeart = AChart.SessionAvgHR;
    s.MinHeart = AChart.SessionMinHR;
    s.MaxHeart = AChart.SessionMaxHR;
    s.Sport = AChart.SessionSport;
    s.Duration = AChart.ExerciseDuration;
    s.Distance = RoundTo(AChart.SessionDistance, -2);
    // Distance is rounded to two decimals just above, but both speeds go across unrounded.
    s.AverageSpeed = AChart.SessionAvgSpeed;
    s.MaximumSpeed = AChart.SessionMaxSpeed;
    s.Comment = AChart.SessionComment;
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    // The only summary flag this loader sets; the iBike loader also sets SetSpeedFromPace.
    s.CalculatePace = true;
    ApplyDeviceSummary(AEditor, s);
}

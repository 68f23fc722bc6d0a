/*
 * Copies the Cardio chart's session values into a TDeviceSummary and hands it to
 * ApplyDeviceSummary. Zones are added by TakeChartZones with its flag set to true.
 */
#include "editor/Summary_Cardio.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVCardioChart.h"

void LoadCardioSummary(TfrmMaintenance &AEditor, TChartCardio &AChart) {
    TDeviceSummary s;
    // Date and Time both take the one session timestamp.
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.AverageHeart = AChart.SessionAvgHR;
    s.MinHeart = AChart.SessionMinHR;
    s.MaxHeart = AChart.SessionMaxHR;
    s.Distance = AChart.SessionDistance;
    // Powers are passed through RoundTo(…, -1); the other values are copied as read.
    s.AveragePower = RoundTo(AChart.SessionAvgPower, -1);
    s.MaxPower = RoundTo(AChart.SessionMaxPower, -1);
    s.AverageSpeed = AChart.SessionAvgSpeed;
    s.MaximumSpeed = AChart.SessionMaxSpeed;
    s.MaxCadence = AChart.SessionMaxCadence;
    s.AverageCadence = AChart.SessionAvgCadence;
    s.AverageAltitude = AChart.SessionAvgAltitude;
    s.MinAltitude = AChart.SessionMinAltitude;
    s.MaxAltitude = AChart.SessionMaxAltitude;
    TakeChartZones(s, AChart, true);
    ApplyDeviceSummary(AEditor, s);
}

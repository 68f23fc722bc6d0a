#include "editor/Summary_SRM.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVSRMChart.h"

void LoadSRMSummary(TfrmMaintenance &AEditor, TChartSRM &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.AverageHeart = AChart.SessionAvgHR;
    s.MinHeart = AChart.SessionMinHR;
    s.MaxHeart = AChart.SessionMaxHR;
    s.MaxPower = RoundTo(AChart.SessionMaxPower, -1);
    s.AveragePower = RoundTo(AChart.SessionAvgPower, -1);
    s.MaxCadence = RoundTo(AChart.SessionMaxCadence, -1);
    s.AverageCadence = RoundTo(AChart.SessionAvgCadence, -1);
    s.Distance = RoundTo(AChart.SessionDistance, -2);
    s.AverageSpeed = RoundTo(AChart.SessionAvgSpeed, -1);
    s.MaximumSpeed = RoundTo(AChart.SessionMaxSpeed, -1);
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    ApplyDeviceSummary(AEditor, s);
}

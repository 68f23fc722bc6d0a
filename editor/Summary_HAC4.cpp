#include "editor/Summary_HAC4.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVHAC4Chart.h"

// The file carries no date: the editor keeps its own.
void LoadHAC4Summary(TfrmMaintenance &AEditor, TChartHAC4 &AChart) {
    TDeviceSummary s;
    s.Duration = AChart.ExerciseDuration;
    s.AverageHeart = AChart.SessionAvgHR;
    s.MinHeart = AChart.SessionMinHR;
    s.MaxHeart = AChart.SessionMaxHR;
    s.AverageAltitude = AChart.SessionAvgAltitude;
    s.MinAltitude = AChart.SessionMinAltitude;
    s.MaxAltitude = AChart.SessionMaxAltitude;
    s.Distance = RoundTo(AChart.SessionDistance, -2);
    s.AverageSpeed = RoundTo(AChart.SessionAvgSpeed, -1);
    s.MaximumSpeed = RoundTo(AChart.SessionMaxSpeed, -1);
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    ApplyDeviceSummary(AEditor, s);
}

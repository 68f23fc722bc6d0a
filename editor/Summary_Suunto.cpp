#include "editor/Summary_Suunto.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVSuuntoChart.h"

void LoadSuuntoSummary(TfrmMaintenance &AEditor, TChartSuunto &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.AverageHeart = AChart.SessionAvgHR;
    s.MinHeart = AChart.SessionMinHR;
    s.MaxHeart = AChart.SessionMaxHR;
    s.AverageAltitude = AChart.SessionAvgAltitude;
    s.MinAltitude = AChart.SessionMinAltitude;
    s.MaxAltitude = AChart.SessionMaxAltitude;
    s.Temperature = AChart.SessionAvgTemp;
    s.Distance = RoundTo(AChart.SessionDistance, -2);
    s.Energy = RoundTo(AChart.SessionEnergy, -1);
    s.AverageSpeed = RoundTo(AChart.SessionAvgSpeed, -1);
    s.MaximumSpeed = RoundTo(AChart.SessionMaxSpeed, -1);
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    // The device's own target zone: below and above as read, in the zone to one decimal.
    s.ExerciseZones = std::array<double, 3>{AChart.SessionBelowZone, RoundTo(AChart.SessionInZone, -1),
                                            AChart.SessionAboveZone};
    ApplyDeviceSummary(AEditor, s);
}

#include "editor/Summary_Suunto.h"

#include "editor/Summary_SessionValues.h"
#include "recordings/HVSuuntoChart.h"

void LoadSuuntoSummary(TfrmMaintenance &AEditor, TChartSuunto &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    TakeSessionValues(s, AChart);
    s.AverageAltitude = AChart.SessionAvgAltitude;
    s.MinAltitude = AChart.SessionMinAltitude;
    s.MaxAltitude = AChart.SessionMaxAltitude;
    s.Temperature = AChart.SessionAvgTemp;
    s.Energy = RoundTo(AChart.SessionEnergy, -1);
    // The device's own target zone: below and above as read, in the zone to one decimal.
    s.ExerciseZones = std::array<double, 3>{AChart.SessionBelowZone, RoundTo(AChart.SessionInZone, -1),
                                            AChart.SessionAboveZone};
    ApplyDeviceSummary(AEditor, s);
}

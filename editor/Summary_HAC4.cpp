#include "editor/Summary_HAC4.h"

#include "editor/Summary_SessionValues.h"
#include "recordings/HVHAC4Chart.h"

// The file carries no date: the editor keeps its own.
void LoadHAC4Summary(TfrmMaintenance &AEditor, TChartHAC4 &AChart) {
    TDeviceSummary s;
    s.Duration = AChart.ExerciseDuration;
    TakeSessionValues(s, AChart);
    s.AverageAltitude = AChart.SessionAvgAltitude;
    s.MinAltitude = AChart.SessionMinAltitude;
    s.MaxAltitude = AChart.SessionMaxAltitude;
    ApplyDeviceSummary(AEditor, s);
}

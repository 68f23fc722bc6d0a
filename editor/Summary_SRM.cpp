/*
 * Fills a device summary from an SRM chart and applies it to the editor. It takes the date, the
 * duration and the shared session values, then power and cadence rounded to one decimal.
 */
#include "editor/Summary_SRM.h"

#include "editor/Summary_SessionValues.h"
#include "recordings/HVSRMChart.h"

void LoadSRMSummary(TfrmMaintenance &AEditor, TChartSRM &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    TakeSessionValues(s, AChart);
    s.MaxPower = RoundTo(AChart.SessionMaxPower, -1);
    s.AveragePower = RoundTo(AChart.SessionAvgPower, -1);
    s.MaxCadence = RoundTo(AChart.SessionMaxCadence, -1);
    s.AverageCadence = RoundTo(AChart.SessionAvgCadence, -1);
    ApplyDeviceSummary(AEditor, s);
}

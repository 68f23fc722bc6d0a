/*
 * Fills a summary from the Cateye chart's timestamp, duration and shared session values, rounds
 * its cadences and applies it to the editor.
 */
#include "editor/Summary_Cateye.h"

#include "editor/Summary_SessionValues.h"
#include "recordings/HVCateyeChart.h"

void LoadCateyeSummary(TfrmMaintenance &AEditor, TChartCateye &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    TakeSessionValues(s, AChart);
    s.MaxCadence = RoundTo(AChart.SessionMaxCadence, -1);
    s.AverageCadence = RoundTo(AChart.SessionAvgCadence, -1);
    ApplyDeviceSummary(AEditor, s);
}

/*
 * Copies a Moxy chart's session date and time, duration and five heart-zone shares into a device
 * summary, then applies it to the editor.
 */
#include "editor/Summary_Moxy.h"

#include "editor/DeviceSummary.h"
#include "recordings/HVMoxyChart.h"

void LoadMoxySummary(TfrmMaintenance &AEditor, TChartMoxy &AChart) {
    TDeviceSummary s;
    s.Date = s.Time = AChart.SessionDateTime;
    s.Duration = AChart.ExerciseDuration;
    s.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                    AChart.HeartZone5()};
    ApplyDeviceSummary(AEditor, s);
}

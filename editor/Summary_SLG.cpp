/*
 * Copies an SLG chart's heart rates, duration, distance, speeds and date into a device summary,
 * adds zones through TakeChartZones, and applies it to the editor.
 */
#include "editor/Summary_SLG.h"

#include "editor/DeviceSummary.h"
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVSLGChart.h"

void LoadSLGSummary(TfrmMaintenance &AEditor, THVSLGChart &AChart) {
    TDeviceSummary s;
    s.AverageHeart = AChart.AverageHeartRate;
    s.MaxHeart = AChart.MaximumHeartRate;
    s.Duration = AChart.ExerciseDuration;
    // With the Suunto option on, kilometres become miles. For example, 10 km times the factor,
    // rounded to two decimals, gives 6.21.
    const double factor = Options.ConvertSuuntoToMiles ? 0.621371192 : 1;
    s.Distance = RoundTo(AChart.Distance * factor, -2);
    s.AverageSpeed = RoundTo(AChart.AverageSpeed * factor, -1);
    s.MaximumSpeed = RoundTo(AChart.MaximumSpeed * factor, -1);
    s.Date = s.Time = AChart.ExerciseDate;
    TakeChartZones(s, AChart, false);
    ApplyDeviceSummary(AEditor, s);
}

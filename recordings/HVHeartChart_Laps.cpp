// Laps: the hint of a lap mark, and the feed of the shared lap window.
#include "recordings/HVHeartChart.h"
#include "recordings/PolarLap.h"
#include "platform/dataset/DataSet.h"

#include <QPointer>

// ALap is 1-based. Zero, a negative number or a number past the last lap gives an empty string,
// which SetHint treats as a request to hide the tooltip.
QString THeartChart::GetLapHint(int ALap) {
    if (ALap < 1 || size_t(ALap) > FLaps.size())
        return QString();
    const TLapDetails &lap = FLaps[size_t(ALap - 1)];
    // Every time in the hint uses the hours:minutes:seconds pattern.
    const auto time = [](TDateTime AValue) { return FormatDateTime(QStringLiteral("h:mm:ss"), AValue); };
    QStringList lines;
    // For an interval after the first, the interval time is the split duration minus the recovery
    // time. The first interval shows its whole split duration.
    if (lap.Interval) {
        lines << QStringLiteral("Interval ") + IntToStr(lap.ID)
              << QStringLiteral("Interval Time : ") +
                     time(lap.ID == 1 ? lap.SplitDuration : lap.SplitDuration - lap.RecoveryTime)
              << Format("End Heart Rate : %d", {lap.HeartRate})
              << QStringLiteral("Recovery Time : ") + time(lap.RecoveryTime)
              << Format("Heart Rate Drop : %d", {lap.DropHeartRate});
    } else {
        lines << QStringLiteral("Lap ") + IntToStr(lap.ID) << QStringLiteral("Lap Time : ") + time(lap.SplitDuration)
              << QStringLiteral("Total Time : ") + time(lap.SplitTime);
        // Heart rate figures of zero are left out of the hint, so a lap with no heart rate data
        // shows only its times.
        if (lap.HeartRate > 0)
            lines << Format("Heart Rate : %d", {lap.HeartRate});
        if (lap.AvgHeartRate > 0)
            lines << Format("Average Heart Rate : %d", {lap.AvgHeartRate});
        if (lap.MaxHeartRate > 0)
            lines << Format("Maximum Heart Rate : %d", {lap.MaxHeartRate});
        // Power lines are added only when the recording holds power.
        if (FIsPowerRecorded)
            lines << Format("Power : %d", {lap.Power}) << Format("Average Power : %d", {lap.PowerAvg});
    }
    // The result has two forms joined by '|': the lines joined by newlines come first, for the
    // tooltip, and the same lines joined by spaces follow, for the status tip. For example, "Lap
    // 2" and "Lap Time : 0:05:00" become "Lap 2\nLap Time : 0:05:00|Lap 2 Lap Time : 0:05:00".
    return lines.join(QLatin1Char('\n')) + QLatin1Char('|') + lines.join(QLatin1Char(' '));
}

void THeartChart::LoadLapInformation() {
    if (!frmPolarLap)
        return;
    FillLapDataSet(*frmPolarLap->cdsLaps, FLaps, frmPolarLap->LapMinSecs, frmPolarLap->TimeMinSecs);
    // Changes are allowed only when the chart permits them and the fill left at least one record.
    frmPolarLap->SetAllowChangesToLapData(AllowLapChanges && frmPolarLap->cdsLaps->RecordCount() > 0);
    // The window outlives no chart's file, but may outlive the chart itself.
    frmPolarLap->CallBack = [chart = QPointer<THeartChart>(this)](std::span<const double> ADistances) {
        // The QPointer turns null once the chart is destroyed, so a save from the window after
        // that point does nothing.
        if (chart)
            chart->SaveCallback(ADistances);
    };
    // The window is told of the change only after the data set and the callback are in place.
    frmPolarLap->LapsChanged();
}

void THeartChart::ShowLapInformation() {
    LoadLapInformation();
    if (frmPolarLap)
        frmPolarLap->ShowLaps();
}

void THeartChart::HideLapInformation() {
    if (frmPolarLap)
        frmPolarLap->close();
}

void THeartChart::EmptyLapWindow() {
    // EmptyDataSet is called only on an active data set.
    if (frmPolarLap && frmPolarLap->cdsLaps->Active())
        frmPolarLap->cdsLaps->EmptyDataSet();
}

bool THeartChart::ShowLapMarkHint(hv::Series &ASeries, int AValueIndex) {
    const int lap = GetLapSeriesIndex();
    // Only points of the lap series, at a valid series index, produce a lap hint; any other series
    // lets the caller handle the click.
    if (lap < 0 || lap >= SeriesCount() || &SeriesAt(lap) != &ASeries)
        return false;
    FSeriesClicked = true;
    // AValueIndex is the 0-based point index, while lap numbers start at 1.
    SetHint(GetLapHint(AValueIndex + 1));
    return true;
}

/*
 * Titles the left and right value axes after the quantities the chart assigns to each, only in the
 * heart and pedal views.
 */
#include "recordings/HVAxisTitles.h"

#include "recordings/HVHeartChart.h"

void SetQuantityAxisTitles(THeartChart &AChart) {
    if (AChart.HeartZoneView() != hzvHeart && AChart.HeartZoneView() != hzvPedal)
        return;
    const std::pair<const char *, TSeriesAxis> quantities[] = {{"Heart Rate   ", AChart.AxisHeart()},
                                                               {"Speed   ", AChart.AxisSpeed()},
                                                               {"Cadence   ", AChart.AxisCadence()},
                                                               {"Altitude   ", AChart.AxisAltitude()},
                                                               {"Power   ", AChart.AxisPower()}};
    QString left, right;
    // A quantity on neither axis is left out; an axis with none gets an empty title. The trailing
    // spaces separate the names.
    for (const auto &[title, axis] : quantities) {
        if (axis == saLeft)
            left += QLatin1String(title);
        else if (axis == saRight)
            right += QLatin1String(title);
    }
    AChart.LeftAxis().Title = left;
    AChart.RightAxis().Title = right;
}

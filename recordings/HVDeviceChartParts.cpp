/*
 * Two helpers the device charts share: one adds a coloured line series to a chart on a chosen
 * vertical axis, the other turns heart-rate points into a percentage per zone.
 */
#include "recordings/HVDeviceChartParts.h"

#include "foundation/HVUtilities_Skins.h"

hv::Series &AddDeviceLine(hv::ChartModel &AChart, const QString &ATitle, quint32 ABGR, hv::VertAxisKind AAxis) {
    hv::Series &s = AChart.AddSeries(hv::SeriesType::FastLine, ATitle);
    s.Color = ColorFromBGR(ABGR);
    s.VertAxis = AAxis;
    return s;
}

std::array<double, 6> ZoneSharesOfPoints(std::span<const double> AValues, const THeartRanges &ARanges) {
    std::array<double, 6> zones{};
    if (AValues.size() < 2)
        return zones;
    const std::array<int, 6> counts = HeartZoneCounts(AValues, ARanges);
    for (size_t k = 0; k < zones.size(); ++k)
        zones[k] = double(counts[k]) / double(AValues.size() - 1) * 100;
    return zones;
}

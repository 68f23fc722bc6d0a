#pragma once
// Heart-zone shares as the row-based device charts (Timex, trainers, iBike) count them: the
// samples of each zone in percent of one less than the number of samples, so a ride wholly in
// the zones adds up to a little over 100. Fewer than two samples give no shares at all.

#include "recordings/HVHeartChart_Samples.h"

inline std::array<double, 6> HeartZoneSharesOfSamples(std::span<const double> AValues, const THeartRanges &ARanges) {
    std::array<double, 6> zones{};
    if (AValues.size() < 2)
        return zones;
    const std::array<int, 6> counts = HeartZoneCounts(AValues, ARanges);
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i] = double(counts[i]) / double(AValues.size() - 1) * 100;
    return zones;
}

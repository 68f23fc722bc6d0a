// The exercise editor's reading of a heart-rate file's samples: any bytes, any channel flags.
#include "fuzz/FuzzLines.h"
#include "fuzz/FuzzTarget.h"
#include "recordings/PolarDayFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(hrmstats) {
    THrmSampleStore s;
    // The first byte picks the optional channels: bit 0 speed, bit 1 cadence, bit 2 altitude, bit
    // 3 power, bit 4 pedal index and bit 5 balance. For example, 0x05 turns on speed and altitude,
    // and empty input turns all of them off.
    const uint8_t flags = size > 0 ? data[0] : 0;
    s.Speed = flags & 1;
    s.Cadence = flags & 2;
    s.Altitude = flags & 4;
    s.Power = flags & 8;
    s.PedalIndex = flags & 16;
    s.Balance = flags & 32;
    ReadHrmStatisticsLines(hvfuzz::Lines(data, size), {180, 160, 140, 120, 100}, {0, 300, 250, 200, 150, 100, 50}, s);
    const size_t n = s.Time.size();
    for (const std::vector<double> *a : {&s.HeartRate, &s.SpeedValues, &s.CadenceValues, &s.AltitudeValues,
                                         &s.PowerValues, &s.PedalIndexValues, &s.BalanceValues, &s.Distance})
        if (a->size() != n)
            std::abort();
    // The zone values are summed as percentages of the exercise, which together must not pass 100;
    // the extra 0.0001 allows for rounding in the sum.
    double share = 0;
    for (double z : s.HeartZones)
        share += z;
    if (share > 100.0001)
        std::abort();
    return 0;
}

// Suunto SDF files come from the user's disk: any bytes must read or be refused, in miles or
// kilometres, and what is read must hang together.
#include "fuzz/FuzzTarget.h"
#include "platform/core/TextLines.h"
#include "recordings/SuuntoFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(suunto) {
    TSuuntoData d;
    const bool read = ReadSuuntoLines(SplitTextLines(DecodeText(hvfuzz::Bytes(data, size))), size % 2 == 1, d);
    const size_t n = d.HeartRate.size();
    if (d.Altitude.size() != n || d.Distance.size() != n || d.Speed.size() != n || (read && n == 1) ||
        (read && !(d.ExerciseDuration > 0)) || (!d.VersionRead && (n > 0 || !d.Laps.empty())))
        std::abort();
    for (size_t i = 0; i < d.Laps.size(); ++i)
        if (d.Laps[i].ID != int(i) + 1 || d.Laps[i].SplitTime < 0 || d.Laps[i].SplitTime >= 1)
            std::abort();
    return 0;
}

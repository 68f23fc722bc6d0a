// SRM text exports come from the user's disk: any bytes must read or be refused, and what is
// read must hang together.
#include "fuzz/FuzzTarget.h"
#include "platform/core/TextLines.h"
#include "recordings/SRMFile.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(srm) {
    TSRMData d;
    const bool read = ReadSRMLines(SplitTextLines(DecodeText(hvfuzz::Bytes(data, size))), d);
    const size_t n = d.Time.size();
    if (d.Power.size() != n || d.HeartRate.size() != n || d.Cadence.size() != n || d.Speed.size() != n ||
        !std::isfinite(d.SessionDistance) || (read && n > 0 && d.SessionMinHR > d.SessionMaxHR))
        std::abort();
    return 0;
}

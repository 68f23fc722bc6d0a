// HAC4 text exports come from the user's disk: any bytes must read or be refused, and what
// is read must hang together.
#include "fuzz/FuzzTarget.h"
#include "platform/core/TextLines.h"
#include "recordings/HAC4File.h"

#include <cstdlib>

HV_FUZZ_TARGET(hac4) {
    THAC4Data d;
    const bool read = ReadHAC4Lines(SplitTextLines(DecodeText(hvfuzz::Bytes(data, size))), d);
    const size_t n = d.Minute.size();
    if (d.Distance.size() != n || d.Altitude.size() != n || d.Speed.size() != n || d.HeartRate.size() != n ||
        d.Temperature.size() != n || (read && (n < 2 || d.Duration < 0)) || d.SessionMinHR > d.SessionMaxHR)
        std::abort();
    for (size_t i = 1; i < n; ++i)
        if (!(d.Minute[i] > d.Minute[i - 1]))
            std::abort();
    return 0;
}

// Moxy exports come from the user's disk: any bytes must read or be refused, and what is
// read must hang together (times never run backwards, the last entry has both values).
#include "fuzz/FuzzTarget.h"
#include "platform/core/TextLines.h"
#include "recordings/MoxyFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(moxy) {
    TMoxyData d;
    const bool read = ReadMoxyLines(SplitTextLines(DecodeText(hvfuzz::Bytes(data, size))), d);
    const size_t n = d.Time.size();
    if (d.SmO2.size() != n || d.THb.size() != n || (!read && n > 0) || (read && d.Last < d.Start) ||
        (n > 0 && (d.SmO2.back() < 0 || d.THb.back() < 0)))
        std::abort();
    double last = d.Start;
    for (size_t i = 0; i < n; ++i) {
        if (d.SmO2[i] < 0 && d.SmO2[i] != MoxyNoValue)
            continue;   // a negative reading as written
        if (d.SmO2[i] == MoxyNoValue && d.THb[i] == MoxyNoValue)
            continue;   // a blank line has no time
        if (d.Time[i] < last)
            std::abort();
        last = d.Time[i];
    }
    return 0;
}

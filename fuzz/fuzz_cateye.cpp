// Cateye exports come from the user's disk: any bytes must read or be refused, and what is
// read must hang together.
#include "fuzz/FuzzTarget.h"
#include "platform/core/TextLines.h"
#include "recordings/CateyeFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(cateye) {
    TCateyeData d;
    const TCateyeRead read = ReadCateyeLines(SplitTextLines(DecodeText(hvfuzz::Bytes(data, size))), d);
    const size_t n = d.Time.size();
    if (d.HeartRate.size() != n || d.Speed.size() != n || d.Cadence.size() != n || d.Distance.size() != n ||
        (read == TCateyeRead::Ok && n < 2) || (read == TCateyeRead::Empty && size > 0 && n > 0) ||
        (n > 0 && d.SessionMinHR > d.SessionMaxHR))
        std::abort();
    return 0;
}

// SLG files are binary: every count and length is checked against the file's size. A session
// that reads is written as ".sl2" text, which must read back with one row a sample.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/SLGFile.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(slg) {
    std::vector<TSLGSession> sessions;
    ParseSLGSessions(hvfuzz::Bytes(data, size), sessions);
    for (const TSLGSession &s : sessions) {
        SLGSessionDescription(s);
        // The chart keeps these rounded to one decimal: never infinite.
        if (!std::isfinite(RoundTo(s.Distance, -1)) || !std::isfinite(RoundTo(s.MaximumSpeed, -1)))
            std::abort();
        QStringList titles;
        T2DArray rows;
        if (!ParseSL2Lines(DecodeLines(SL2Text(s)), titles, rows) || rows.size() != s.Samples.size() ||
            titles.size() != 3)
            std::abort();
    }
    return 0;
}

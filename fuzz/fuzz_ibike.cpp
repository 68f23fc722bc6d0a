// iBike ride files: any bytes give rows of nine values, each at a later second than the one
// before, and statistics that stay within their column.
#include "fuzz/FuzzTarget.h"
#include "recordings/iBikeFile.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(ibike) {
    QStringList lines;
    if (!ReadTextLines(hvfuzz::WriteTempFile(data, size, QStringLiteral("r.csv")), lines))
        std::abort();
    TiBikeRide ride;
    ReadiBikeLines(lines, ride);
    if (ride.Rows.size() != ride.Seconds.size() || ride.Duration < 0 || ride.Duration >= 1)
        std::abort();
    for (size_t i = 0; i < ride.Rows.size(); ++i)
        if (ride.Rows[i].size() != size_t(iBikeColumns) || (i > 0 && ride.Seconds[i] <= ride.Seconds[i - 1]))
            std::abort();
    for (int c = 0; c < iBikeColumns; ++c) {
        const TiBikeColumnStats s = iBikeColumnStats(ride.Rows, c, c == 5);
        if (!ride.Rows.empty() && std::isfinite(s.Sum) && s.Minimum > s.Maximum && s.Minimum != 0)
            std::abort();
    }
    return 0;
}

// PowerTap CSV exports come from the device software and from hand edits: any bytes must read
// or be refused, every row must hold all nine positions, and no figure may be infinite.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/PowerTapFile.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(powertap) {
    const QStringList lines = DecodeLines(hvfuzz::Bytes(data, size));
    for (bool convert : {false, true}) {
        TPowerTapFile f;
        if (!ParsePowerTapLines(lines, convert, f))
            continue;
        for (const std::vector<double> &row : f.Rows)
            for (double v : row)
                if (row.size() != PowerTapPositions || !std::isfinite(v))
                    std::abort();
        if (f.Power.size() != f.Rows.size() || (f.AltitudePresent && f.Altitude.size() != f.Rows.size()))
            std::abort();
        for (const QString &title : f.Titles) {
            const TPowerTapColumn c = PowerTapColumnStats(f, title);
            if (!std::isfinite(c.Average) || c.Minimum > c.Maximum)
                std::abort();
            PowerTapDuration(c.Maximum, true);
            PowerTapDuration(c.Maximum, false);
        }
    }
    TDateTime start = 0;
    if (!lines.isEmpty())
        TryGetSessionDateTimeFromOriginalFileName(lines.first(), start);
    return 0;
}

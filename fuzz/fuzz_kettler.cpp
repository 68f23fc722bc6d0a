// Kettler exports are converted into the PowerTap layout: what is written must read back as
// a PowerTap file with one row for each data line.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/PowerTapFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(kettler) {
    QStringList out;
    if (!KettlerToPowerTapLines(DecodeLines(hvfuzz::Bytes(data, size)), out)) {
        if (!out.isEmpty())
            std::abort();
        return 0;
    }
    TPowerTapFile f;
    const bool read = ParsePowerTapLines(out, false, f);
    if (out.size() > 1 && (!read || f.Rows.size() != size_t(out.size() - 1) || !f.EnergyColumn))
        std::abort();
    return 0;
}

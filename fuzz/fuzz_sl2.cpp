// ".sl2" session files live in the heart-files folder and may be edited by hand.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/SLGFile.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(sl2) {
    QStringList titles;
    T2DArray rows;
    if (!ParseSL2Lines(DecodeLines(hvfuzz::Bytes(data, size)), titles, rows))
        return 0;
    for (const std::vector<double> &row : rows) {
        if (row.size() != size_t(titles.size()))
            std::abort();
        for (double v : row)
            if (!std::isfinite(v))
                std::abort();
    }
    return 0;
}

// Raw heart-rate files are written by this program and by the online download, and copied in
// by hand: any bytes must read or be refused, with every column as long as the heart rates.
#include "fuzz/FuzzTarget.h"
#include "recordings/CardioFile.h"
#include "recordings/HVUtilities_Rows.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(cardio) {
    TCardioFile f;
    if (!ParseCardioLines(DecodeLines(hvfuzz::Bytes(data, size)), QStringLiteral("z120523_101530.raw"), f))
        return 0;
    const size_t n = f.Heart.size();
    if (n == 0 || f.HeartRead.size() != n || f.Speed.size() != n || f.Power.size() != n || f.Cadence.size() != n ||
        f.Altitude.size() != n || f.Distance.size() != n)
        std::abort();
    std::vector<double> smoothed = f.Heart;
    SmoothCardioValues(smoothed);
    for (double v : f.Heart)
        if (!std::isfinite(v))
            std::abort();
    double sum = 0;
    for (double v : smoothed)
        sum += v;
    if (!std::isfinite(sum) || !std::isfinite(f.SessionDistance))
        std::abort();
    return 0;
}

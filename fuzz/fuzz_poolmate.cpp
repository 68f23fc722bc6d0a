// PoolMate exports: every row either gives a summary or none, never a crash.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVUtilities_Rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(poolmate) {
    const QStringList lines = DecodeLines(hvfuzz::Bytes(data, size));
    // The rows after the header, which blank lines may precede; without one, every line but
    // the first.
    const qsizetype header = PoolMateHeaderLine(lines);
    for (qsizetype i = std::max<qsizetype>(header, 0) + 1; i < lines.size(); ++i)
        if (std::unique_ptr<THeartDataObject> row = ReadPoolMateExercise(lines[i])) {
            if (row->ExerciseSport != QLatin1String("Swimming") && row->ExerciseSport != QLatin1String("ignore"))
                std::abort();
            if (!std::isfinite(row->ExerciseDistance))
                std::abort();
        }
    return 0;
}

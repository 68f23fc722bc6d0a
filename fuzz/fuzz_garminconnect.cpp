// Garmin Connect exports: the third line is the header, every later line a row; a row that
// does not read gives nothing and the rest goes on.
#include "fuzz/FuzzTarget.h"
#include "recordings/HVHeartDataObject.h"
#include "recordings/HVUtilities_Rows.h"

#include <cmath>
#include <cstdlib>

HV_FUZZ_TARGET(garminconnect) {
    const QStringList lines = DecodeLines(hvfuzz::Bytes(data, size));
    if (lines.size() < 3)
        return 0;
    const std::unique_ptr<TGarminConnectColumnIndexes> indexes = ReadGarminConnectColumns(lines[2]);
    for (qsizetype i = 3; i < lines.size(); ++i)
        if (std::unique_ptr<TGarminConnectHeartDataObject> row = ReadGarminConnectExercise(lines[i], *indexes))
            if (!std::isfinite(row->ExerciseDistance) || !std::isfinite(row->ExerciseAverage) ||
                !std::isfinite(row->ExerciseMaximum))
                std::abort();
    try {
        for (const QString &line : lines) {
            ParseDurationText(line);
        }
    } catch (const EConvertError &) {
    }
    return 0;
}

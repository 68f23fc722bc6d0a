// Day files of the Polar software: any bytes give a day or none, never a line outside the file.
#include "fuzz/FuzzLines.h"
#include "fuzz/FuzzTarget.h"
#include "recordings/PolarDayFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(polarday) {
    const QStringList lines = hvfuzz::Lines(data, size);
    TPolarDay day;
    if (ReadPolarDayLines(lines, {QStringLiteral("Running"), QStringLiteral("Cycling")}, day) &&
        day.Exercises.size() > size_t(std::max(day.Count, 0)))
        std::abort();
    FindPolarDayEntry(lines, QStringLiteral("14030501.hrm"));
    return 0;
}

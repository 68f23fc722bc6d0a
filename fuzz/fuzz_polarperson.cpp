// Person files of the Polar software: the sports list of any bytes.
#include "fuzz/FuzzLines.h"
#include "fuzz/FuzzTarget.h"
#include "recordings/PolarDayFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(polarperson) {
    const QStringList lines = hvfuzz::Lines(data, size);
    if (ReadPolarPersonLines(lines).size() > lines.size() / 6)
        std::abort();
    return 0;
}

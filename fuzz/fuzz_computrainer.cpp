// CompuTrainer exports are text of the trainer's software: any bytes give entries in six
// columns of one length, or none; the start is read from a name alone.
#include "fuzz/FuzzTarget.h"
#include "recordings/TrainerFiles.h"

#include <cstdlib>

HV_FUZZ_TARGET(computrainer) {
    QStringList lines;
    if (!ReadTextLines(hvfuzz::WriteTempFile(data, size, QStringLiteral("c.txt")), lines))
        std::abort();
    TTrainerRecording r;
    const bool read = ReadCompuTrainerLines(lines, r);
    const size_t n = r.Count();
    if (read != (n > 0) || r.Distance.size() != n || r.Speed.size() != n || r.Power.size() != n ||
        r.Cadence.size() != n || r.Heart.size() != n)
        std::abort();
    TDateTime start = 0;
    TryCompuTrainerSessionTime(lines.value(0).left(200), start);
    return 0;
}

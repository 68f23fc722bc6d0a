#include "recordings/SampleTimes.h"

#include <algorithm>
#include <cstdlib>

TSampleTimes::TSampleTimes(qint64 AFirst, qint64 ALast, qint64 ALength)
    : FFirst(AFirst), FLast(std::max(AFirst, ALast)), FLength(std::max<qint64>(0, ALength)), FPrevious(AFirst) {}

bool TSampleTimes::Take(qint64 &ATime, bool AKnown) {
    if (!AKnown) {
        ATime = FPrevious;
        return true;
    }
    if (ATime < FFirst || ATime > FLast) {
        ++FDropped;
        return false;
    }
    qint64 time = ATime - FShift;
    const qint64 step = time - FPrevious;
    const bool jump = FLength > 0 && std::llabs(step) > std::max(FLength, FarIntervals * FInterval);
    if (jump && step > 0) {
        // The clock jumped ahead: the recording goes on one interval later.
        FShift += step - FInterval;
        time = FPrevious + FInterval;
    } else if (jump && FShift > 0) {
        // The clock came back: as much of the earlier jump as this step undoes.
        FShift = std::max<qint64>(0, FShift + step - FInterval);
        time = ATime - FShift;
    } else if (step > 0) {
        FInterval = step;
    }
    time = std::max(time, FPrevious);
    FPrevious = time;
    ATime = time;
    return true;
}

// FIT files come from watches, bike computers and their software: any bytes must decode or
// be refused, a refused file's decode log must come to the same end, and what is written
// must read back with its sample times in order.
#include "fuzz/FuzzTarget.h"
#include "recordings/Unit_GarminFit.h"

#include <cstdlib>

HV_FUZZ_TARGET(fit) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TFitActivity activity;
    if (!DecodeFitData(bytes, activity)) {
        // The log of a refused file is made by decoding once more, with the log on.
        TFitActivity logged;
        QStringList log;
        if (DecodeFitData(bytes, logged, nullptr, &log) || log.isEmpty() || !log.last().startsWith("Error: "))
            std::abort();
        return 0;
    }
    // Every converted file is a heart-data file with one sample per record (one at least) and
    // one lap per lap.
    THeartDataWriter writer;
    WriteFitHeartData(activity, writer);
    THeartData read;
    const QByteArray text(writer.Bytes().data(), qsizetype(writer.Bytes().size()));
    if (activity.Records.empty() || !ParseHeartData(text, {}, read) || read.Time.size() != activity.Records.size() ||
        read.Laps.size() != activity.Laps.size())
        std::abort();
    // Sample times never run backwards.
    for (size_t i = 1; i < read.Time.size(); ++i)
        if (read.Time[i] < read.Time[i - 1])
            std::abort();
    return 0;
}

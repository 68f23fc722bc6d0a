#pragma once
// What every converter into the heart-data file must give: text that its reader takes back.
#include "recordings/HeartDataFile.h"

#include <cstdlib>
#include <string>

namespace hvfuzz {
inline void RequireReadable(const std::string &AOut) {
    THeartData read;
    QString error;
    if (!ParseHeartData(QByteArray(AOut.data(), qsizetype(AOut.size())), {}, read, &error))
        std::abort();
}

// What a converter of a recording with times of its own gives: readable text with at least
// one sample, whose times never run backwards.
inline void RequireSamplesInOrder(const std::string &AOut) {
    THeartData read;
    QString error;
    if (!ParseHeartData(QByteArray(AOut.data(), qsizetype(AOut.size())), {}, read, &error) || read.Time.empty())
        std::abort();
    for (size_t i = 1; i < read.Time.size(); ++i)
        if (read.Time[i] < read.Time[i - 1])
            std::abort();
}
} // namespace hvfuzz

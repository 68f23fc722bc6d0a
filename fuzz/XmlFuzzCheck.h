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
} // namespace hvfuzz

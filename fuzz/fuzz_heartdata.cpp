// Heart-data files are our own, but they are copied, edited and restored by hand: any bytes
// must read or be refused, and what is read must hang together.
#include "fuzz/FuzzTarget.h"
#include "recordings/HeartDataFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(heartdata) {
    THeartDataReadOptions options;
    options.ZeroFirstLapAltitude = size % 2 == 1;
    THeartData d;
    QString error;
    const bool read =
        ParseHeartData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), options, d, &error);
    const size_t n = d.Time.size();
    if (d.HeartRate.size() != n || d.Altitude.size() != n || d.Cadence.size() != n || d.Speed.size() != n ||
        d.Longitude.size() != n || d.Latitude.size() != n || d.Power.size() != n || read == !error.isEmpty())
        std::abort();
    return 0;
}

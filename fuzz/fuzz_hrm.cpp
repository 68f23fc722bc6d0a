// Polar heart-rate files come from monitors, the Polar software and hand edits: any bytes must
// read or be refused with the file's boxes, the sample arrays must hang together, and lap
// distances written back must change nothing but the lap rows.
#include "fuzz/FuzzLines.h"
#include "fuzz/FuzzTarget.h"
#include "recordings/PolarFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(hrm) {
    TPolarReadOptions options;
    options.Convert = size % 2 == 1;
    options.F6 = size % 3 == 1;
    options.RS200 = size % 5 == 1;
    options.ZeroFirstLapAltitude = size % 7 == 1;
    options.ShowRealTime = size % 11 == 1;
    options.Zones = [](TDateTime, THeartRanges &ARanges, TPowerRanges &APRanges) {
        ARanges = {180, 160, 140, 120, 100, 0};
        APRanges = {0, 300, 250, 200, 150, 100, 50};
    };
    TPolarFile d;
    ReadPolarFile(hvfuzz::Lines(data, size), options, d);
    const size_t n = d.Time.size();
    for (const std::vector<double> *a : {&d.HeartRate, &d.Speed, &d.CumDistance, &d.Cadence, &d.Altitude, &d.Power,
                                         &d.PedalIndex, &d.PedalBalance})
        if (a->size() != n)
            std::abort();
    if (d.Stage == TPolarFile::NotRead && d.Boxes.empty())
        std::abort();
    // A file read has a time step between its samples, and a length.
    if (d.Stage != TPolarFile::NotRead && (d.SampleRate <= 0 || !(d.ExerciseDuration >= 0)))
        std::abort();

    bool write = false;
    const QByteArray bytes = hvfuzz::Bytes(data, size);
    const QByteArray out = SetHrmLapDistances(bytes, {1.5, 2.25, 0.0}, options.Convert, write);
    if (!write && out != bytes)
        std::abort();
    if (out.count('\n') != bytes.count('\n'))
        std::abort();
    return 0;
}

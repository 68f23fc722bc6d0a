#pragma once
// The comma-separated export of a Cateye cycle computer: a header ending with the line that
// names "HeartRate" (one header line may carry the download date), then one sample a line
// (elapsed seconds, heart rate, speed, cadence, distance), with "END" lines between.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TCateyeData {
    bool HasDate = false;         // a "download date" line held a readable date
    TDateTime SessionDate = 0;    // that date (midnight)
    // One entry per sample line, in file order; times are fractions of a day.
    std::vector<double> Time, HeartRate, Speed, Cadence, Distance;
    // Over the samples: largest time and distance, speed mean and maximum as read, heart rate
    // and cadence truncated.
    TDateTime Duration = 0;
    double SessionDistance = 0, SessionAvgSpeed = 0, SessionMaxSpeed = 0;
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    int SessionMaxCadence = 0, SessionMinCadence = 0, SessionAvgCadence = 0;
};

enum class TCateyeRead { Ok, Empty, Unsupported };

// Reads the lines of a file. Empty: the file has no line at all. Unsupported: a sample line
// that does not convert, or fewer than two samples (zone shares divide by the samples less
// one); the data then holds the samples read before.
TCateyeRead ReadCateyeLines(const QStringList &ALines, TCateyeData &AData);
TCateyeRead ReadCateyeFile(const QString &AFileName, TCateyeData &AData);
// The date in the last ten characters of a download-date line: year, month and day with a
// four-digit year, separated by "/", "-" or ".".
bool ReadCateyeDate(const QString &ALine, TDateTime &ADate);

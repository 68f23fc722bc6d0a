#pragma once
// The text export of an SRM power meter: three header lines (the third the columns' titles),
// then one sample a line, its fields separated by tabs (power, heart rate, cadence, speed,
// elapsed time "h:mm:ss").
// The file carries no date.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TSRMData {
    // One entry per data line; times are fractions of a day.
    std::vector<double> Time, Power, HeartRate, Cadence, Speed;
    TDateTime Duration = 0;         // the last sample's time
    double SessionDistance = 0;     // each line counts two seconds at its speed
    // Over the samples, rounded (halves to even); all 0 without samples.
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    double SessionAvgSpeed = 0, SessionMaxSpeed = 0, SessionMinSpeed = 0;
    double SessionMaxPower = 0, SessionAvgPower = 0, SessionMinPower = 0;
    double SessionAvgCadence = 0, SessionMinCadence = 0, SessionMaxCadence = 0;
};

// False for a data line of fewer than five fields or a field that does not convert (or is
// below 0); the samples read before stay and the statistics are not computed. False too, with
// no sample, for lines that are no export: no third header line naming five columns, or no
// sample after the header. Numbers take "." or "," as the decimal separator; blank lines are
// skipped.
bool ReadSRMLines(const QStringList &ALines, TSRMData &AData);
bool ReadSRMFile(const QString &AFileName, TSRMData &AData);

#pragma once
// The tab-separated text export of a HAC4 heart-rate monitor: a header line, then one sample
// a line every 20 seconds (time text, distance, altitude, speed, heart rate, temperature).

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <vector>

struct THAC4Data {
    // One entry per sample; Minute is the point's place on the time axis (line i at
    // (i - 1) / 3 minutes, so a blank line leaves its interval empty).
    std::vector<double> Minute, Distance, Altitude, Speed, HeartRate, Temperature;
    QString LastTime;             // the time text of the last sample
    TDateTime Duration = 0;       // that text as an elapsed time
    // Over the samples, rounded (halves to even).
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    int SessionMaxAltitude = 0, SessionMinAltitude = 0, SessionAvgAltitude = 0;
    double SessionMaxSpeed = 0, SessionMinSpeed = 0, SessionAvgSpeed = 0;
    double SessionMaxTemp = 0, SessionMinTemp = 0, SessionAvgTemp = 0;
    double SessionDistance = 0;
};

// False (with the samples read before) for a line of fewer than six fields or a field that
// does not convert, a last time text that is no time, or fewer than two samples. Numbers
// take "." or "," as the decimal separator; a line blank after trimming holds no sample.
bool ReadHAC4Lines(const QStringList &ALines, THAC4Data &AData);
bool ReadHAC4File(const QString &AFileName, THAC4Data &AData);

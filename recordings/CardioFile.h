#pragma once
// The raw heart-rate file (".raw"): one value per line at a fixed interval, written by the
// manual heart-rate entry and the online download, read here without widgets.
//
// Lines (from 0): 0 "251"; 1 the interval in whole seconds; 2 "0" for heart rate only, any
// other text for the multi-value layout; 3, 4 the zone limits; 5, 6 "0"; 7 the first sample
// (heart-rate layout only); 8 the start time "hh.mm.ss"; 9 "0"; then one sample a line up to
// a line "254"; the last sample; the duration "hh.mm.ss"; "255". Numbers use "." always.
// A multi-value sample is "hr x speed*10 power cadence x altitude" (blank-separated); in the
// last sample power and speed change places.

#include "platform/core/HVCompat.h"

#include <QStringList>
#include <vector>

struct TCardioFile {
    int Interval = 0;                  // seconds
    bool MultiValue = false;
    TDateTime Start = 0;               // date from the name, time of day from line 8
    TDateTime Duration = 0;
    std::vector<double> HeartRead;     // as read
    std::vector<double> Heart;         // cleaned: a value of 220 or more between two others is their mean
    std::vector<double> Speed, Power, Cadence, Altitude, Distance;   // multi-value layout only
    double SessionDistance = 0;        // sum of interval * speed / 3600
    double SpeedSum = 0;               // sum of interval * speed in tenths
};

// AFileName gives the date (only its name is looked at); false when the lines are no raw file
// (interval or a sample that does not convert, a short sample line, no "254" or no last sample).
bool ParseCardioLines(const QStringList &ALines, const QString &AFileName, TCardioFile &AFile);
bool ReadCardioFile(const QString &AFileName, TCardioFile &AFile);
// The date of a raw file's name: "z" + yymmdd..., else yyyy?mm?dd before the first blank,
// else today.
TDateTime CardioDateFromName(const QString &AFileName);
// The four-term smoothing of the raw file, in place (positions already smoothed feed later ones).
void SmoothCardioValues(std::vector<double> &AValues);

#pragma once
// The .sdf file of a Suunto heart-rate monitor: a summary of name=value lines, then, after
// "[POINTS]", one record a line: T6LOG samples and T6LAP or T3LAP laps (up to "[CUSTOM1]" in
// a full file, one that gives a sampling INTERVAL).

#include "recordings/HVHeartChart_Samples.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TSuuntoData {
    bool VersionRead = false;     // FILEVERSION was "1"
    QString Version;
    bool Full = false;            // INTERVAL given (not on the first line)
    int Interval = 0;             // seconds between samples
    int SessionAvgHR = 0, SessionMaxHR = 0, SessionMinHR = 0;
    int SessionAvgAltitude = 0, SessionMaxAltitude = 0, SessionMinAltitude = 0;
    double SessionAvgSpeed = 0, SessionMaxSpeed = 0;
    int UpperLimit1 = 0, LowerLimit1 = 0;
    TDateTime SessionDateTime = 0;
    TDateTime ExerciseDuration = 0;
    double SessionInZone = 0, SessionAboveZone = 0, SessionBelowZone = 0;   // percent
    int InZone = 0, AboveZone = 0, BelowZone = 0;                            // tenths of a percent
    double SessionEnergy = 0, SessionAvgTemp = 0, SessionDistance = 0;
    // Samples (speed and distance in the chosen unit, altitude in metres or feet) and laps.
    std::vector<double> HeartRate, Altitude, Distance, Speed;
    std::vector<TLapDetails> Laps;
};

// The value of the first line whose text before the first "=" is AName (letters compared
// without regard to case); "" when there is none. AFrom skips the lines before it.
QString SuuntoValue(const QStringList &ALines, const QString &AName, qsizetype AFrom = 0);

// Reads the lines with AConvert giving miles, mph and feet. False for a FILEVERSION other
// than "1" (nothing else read), a STARTTIME that is no date and time, a DURATION of 0 or
// less, a value that does not convert, a record with fewer fields than read, or a single
// heart-rate sample; what was read before stays. A file without samples (laps alone, or no
// "[POINTS]") reads.
bool ReadSuuntoLines(const QStringList &ALines, bool AConvert, TSuuntoData &AData);
bool ReadSuuntoFile(const QString &AFileName, bool AConvert, TSuuntoData &AData);

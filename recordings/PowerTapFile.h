#pragma once
// The reader of a PowerTap power meter's CSV export (and of the Kettler exports converted
// into its layout), without widgets: the header's titles, the sample rows and the column
// statistics both the chart and the summary use.
//
// Layout: a first line holding "Version" is a version line, the next line is skipped and the
// header follows; otherwise the first line is the header. Each title is trimmed and cut at
// its first blank ("Torq (N-m)" is "Torq"). Every later line is a row of "."-decimal numbers;
// a value that does not convert counts as 0, a line blank after trimming is no row.
// Positions: 0 minutes, 1 torque, 2 speed, 3 watts, 4 distance, 5 cadence, 6 heart rate,
// 7 interval number or cumulative energy (kJ), 8 altitude.

#include "platform/core/HVCompat.h"
#include "recordings/HVHeartChart_Samples.h"

#include <QStringList>

constexpr int PowerTapPositions = 9;
constexpr double MilesPerKilometre = 0.621371192;
constexpr double FeetPerMetre = 3.2808399;

struct TPowerTapFile {
    QStringList Titles;           // as the series are titled ("Minutes(...)" becomes "Minutes")
    bool VersionLine = false;
    bool AltitudePresent = false; // more than 7 titles and a version line
    bool EnergyColumn = false;    // position 7 of the last row is the total energy (Kettler layout)
    bool HasStart = false;        // the first title held the start as Minutes(YYYYMMDDHHMMSS)
    TDateTime Start = 0;
    T2DArray Rows;                // PowerTapPositions values each; positions past the titles are 0
    std::vector<double> Power, Altitude;   // positions 3 and 8 in row order (altitude when present)
};

// Reads the lines; with AConvert, speed and distance become miles (and altitude feet) and
// positions 2 and 4 are titled "MPH" and "Miles". False for no header, a header whose first
// two titles are not "Minutes" (or "Minutes(" with the start) and "Torq", or no data rows.
bool ParsePowerTapLines(const QStringList &ALines, bool AConvert, TPowerTapFile &AFile);
bool ReadPowerTapFile(const QString &AFileName, bool AConvert, TPowerTapFile &AFile);

// Mean over all rows, minimum and maximum of the first column titled exactly ATitle; all 0
// when no column of the row is titled so.
struct TPowerTapColumn {
    double Average = 0, Minimum = 0, Maximum = 0;
};
TPowerTapColumn PowerTapColumnStats(const TPowerTapFile &AFile, const QString &ATitle);
// Column ATitle of every row (empty when absent).
std::vector<double> PowerTapColumnValues(const TPowerTapFile &AFile, const QString &ATitle);

// The duration of AMinutes minutes, seconds rounded (ARound) or truncated; 0 when it cannot be
// a time of day (24 hours or more, seconds rounding to 60).
TDateTime PowerTapDuration(double AMinutes, bool ARound);

// The start of a stored "yymmdd_hhmmss" name; the current date and time when it holds none.
TDateTime GetSessionDateTimeFromFileName(const QString &AFileName);
// The start in a name the PowerTap software gave ("Ride 2012-05-23-10-15-30.csv", or one that
// begins with the year); false when it holds none.
bool TryGetSessionDateTimeFromOriginalFileName(const QString &AFileName, TDateTime &AStart);
TDateTime GetSessionDateTimeFromOriginalFileName(const QString &AFileName);

#pragma once
// The iBike ride file: comma-separated text with "." decimals. Line 0 is the header
// ("iBike,11,english": the maker, the file's version and its units), line 1 holds the start,
// line 3 the ride's summary (field 1 the energy, field 6 the climb), lines 6 to L - 2 one sample
// a second in nine columns: speed (mph), -, power (W), distance (miles), cadence, heart rate,
// altitude (feet), -, temperature. The last line is not read. A sample line blank after
// trimming keeps its second but gives no row.

#include "recordings/HVHeartChart_Samples.h"

#include <QStringList>

struct TiBikeRide {
    TDateTime Start = 0;
    bool StartRead = false;
    int LineCount = 0;                    // L
    TDateTime Duration = 0;               // L - 5 seconds; 0 from 24 hours on
    double TotalEnergy = 0, AltitudeAscent = 0;
    T2DArray Rows;                        // nine values a row
    std::vector<int> Seconds;             // the second of each row
    // Whether a value of the rows read as a number (not in a line holding a NUL character,
    // which is no text): rows none of whose values does are another program's file.
    bool SampleValuesRead = false;
};

constexpr int iBikeColumns = 9;

// The start on line 1: year, month, day, hour, minute and the rest of the line as the second,
// all whole numbers. False when they do not form a date and time.
bool TryParseiBikeStart(const QString &ALine, TDateTime &AStart);
// Whether ALine is an iBike file's first line: "iBike", the file's version (a whole number)
// and its units, separated by ",".
bool IsiBikeHeader(const QString &ALine);
// The ride of the lines of a file (the start is now when line 1 does not read). Blank lines
// before the header are passed over: the lines are counted from the header. False, with
// nothing read, for lines that do not begin with the iBike header: another program's file.
bool ReadiBikeLines(const QStringList &ALines, TiBikeRide &ARide);

// Sum, minimum, maximum and mean of column ACol over the rows; with AIgnoreZeros a zero takes
// no part in the minimum (a strap that starts late does not give a minimum of 0), but counts
// in the mean. All 0 without rows.
struct TiBikeColumnStats {
    double Sum = 0, Minimum = 0, Maximum = 0, Average = 0;
};
TiBikeColumnStats iBikeColumnStats(const T2DArray &ARows, int ACol, bool AIgnoreZeros);

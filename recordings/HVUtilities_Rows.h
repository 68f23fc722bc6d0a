#pragma once
// Readers of rows of exported lists and text files (tab-separated day files, CSV exports of
// other programs), building the summaries the importer turns into exercises, and the
// conversion of a Kettler ergometer export into the PowerTap CSV layout.
//
// Numbers of these files are read in the files' own fixed format, never the user's locale.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <memory>

class THeartDataObject;
class TGarminConnectHeartDataObject;

// Field AField (from 0) of line ALine of AList, split at tabs; a field beyond the last gives
// the last field, a negative AField or a line outside the list gives "".
QString GetTabSeparatedField(const QStringList &AList, int ALine, int AField);

// The lines of a device text file's bytes (UTF-8 when valid, else Windows-1252; lines end at
// CR LF, LF or CR; a break at the very end opens no extra line).
QStringList DecodeLines(const QByteArray &ABytes);
// The first line of ALines that is not blank (empty or only blanks and control characters
// after trimming); ALines.size() when every line is. Exports saved again by an editor or sent
// by mail may carry blank lines before their first line.
qsizetype FirstTextLine(const QStringList &ALines);

// A row split the way delimited lists are: ADelimiter separates fields, so do runs of blanks
// and control characters; a field in double quotes is kept whole (quotes removed, doubled
// quotes kept as one); a delimiter at the very end adds an empty field.
QStringList SplitDelimitedRow(const QString &ALine, QChar ADelimiter = QLatin1Char(','));

// The largest magnitude a value of a device file may have. Beyond it a value counts as one
// that does not convert: no device records such figures, and sums and averages of the
// values then always stay finite.
constexpr double DeviceValueLimit = 1e9;
inline bool IsDeviceValue(double AValue) { return AValue >= -DeviceValueLimit && AValue <= DeviceValueLimit; }

// A number with "." or "," as the decimal separator (Kettler files follow the PC's locale);
// false for anything else, infinities, NaN and values beyond DeviceValueLimit included.
bool ReadDecimal(const QString &AText, double &AValue);

// ---- PoolMate ---------------------------------------------------------------------------------------------

// One data row of a PoolMate export: date, start, "Swimming" (or "ignore" for a row that is
// no swim or not flagged for import), duration, distance in metres. Null for a row that
// cannot be read (blank, under 11 fields, a field that does not convert).
std::unique_ptr<THeartDataObject> ReadPoolMateExercise(const QString &ALine);
// Whether ALine is a PoolMate export's first line: the titles of the columns, at least the
// eleven a data row holds, and no data row itself.
bool IsPoolMateHeader(const QString &ALine);
// The line of ALines that holds a PoolMate export's header: its first line that is not blank.
// -1 when that line is no header (or there is none): the lines are no PoolMate export.
qsizetype PoolMateHeaderLine(const QStringList &ALines);

// ---- Garmin Connect -------------------------------------------------------------------------------------

// The column (from 0) of each title of a Garmin Connect export header, -1 when absent.
class TGarminConnectColumnIndexes {
public:
    int SportIndex = -1, EventIndex = -1, ExerciseIndex = -1, DateTimeIndex = -1, DurationIndex = -1,
        DistanceIndex = -1, ClimbedIndex = -1, AverageSpeedIndex = -1, MaxSpeedIndex = -1, AverageHRIndex = -1,
        MaxHRIndex = -1, AveragePowerIndex = -1, MaxPowerIndex = -1, LeftBalanceIndex = -1, RightBalanceIndex = -1,
        CaloriesIndex = -1, AverageRunCadenceIndex = -1, MaxRunCadenceIndex = -1, AverageBikeCadenceIndex = -1,
        MaxBikeCadenceIndex = -1, AverageSwimCadenceIndex = -1, MaxSwimCadenceIndex = -1;
};

// The header's blanks become "_" and each title is looked up without regard to case.
std::unique_ptr<TGarminConnectColumnIndexes> ReadGarminConnectColumns(const QString &AHeader);
// One data row; null when it cannot be read (a column beyond the row, a field that does not
// convert). A speed that does not convert (a pace) reads as 0.
std::unique_ptr<TGarminConnectHeartDataObject> ReadGarminConnectExercise(const QString &ALine,
                                                                         const TGarminConnectColumnIndexes &AIndexes);
// Whether a header names any column an exercise is read from. A row read with a header
// that names none gives no exercise.
bool GarminConnectHeaderKnown(const TGarminConnectColumnIndexes &AIndexes);
// Whether a header is an activity list's of Garmin Connect: it names the start and the time
// of the activities.
bool IsGarminConnectHeader(const TGarminConnectColumnIndexes &AIndexes);
// What the import says of an export none of whose ARows data rows could be read.
QString GarminConnectNothingReadMessage(const QString &AFileName, const QString &AHeader, int ARows);
// A number of an export: "." or "," as the decimal separator, the other one (and a comma
// followed by exactly three digits, as "1,234") grouping thousands. False when it does not read.
bool ReadGarminConnectNumber(const QString &AText, double &AValue);
// "Sat, 5 Jul 2014 9:30": the start as Garmin Connect writes it. Throws EConvertError.
TDateTime ParseGarminConnectDate(const QString &AText);
// "45:10" (minutes and seconds) or "1:45:10"; ":" always. Throws EConvertError, also for 24
// hours or more.
TDateTime ParseDurationText(const QString &AText);

// ---- Kettler ------------------------------------------------------------------------------------------------

// The PowerTap CSV lines of a Kettler export's lines; false (and nothing in AOut) when the
// export has no data line, starts with one, or holds a field that does not convert.
bool KettlerToPowerTapLines(const QStringList &ALines, QStringList &AOut);
// Writes ATapFileName (beside it first, then renamed over it); false when nothing was written,
// with AWhy the system's reason where the export was read but its file could not be written.
bool ConvertKettlerToPowerTap(const QString &AFileName, const QString &ATapFileName, QString *AWhy = nullptr);

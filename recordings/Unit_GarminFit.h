#pragma once
// Garmin FIT activity files (.fit) into the heart-data text file (.gf3). Only what the diary
// needs is kept: the first session message (start, sport, duration, distance, energy), every
// lap and every record (sample); the rest of the file is stepped over by its declared sizes.
// A file that cannot be decoded leaves its decode log beside the output (".gf3.err") so that
// it can be sent in for analysis, and no .gf3 file.

#include "recordings/HeartDataFile.h"
#include "recordings/SampleTimes.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <vector>

// A value the file did not carry (FIT's invalid values count as not carried).
constexpr qint64 FitAbsent = std::numeric_limits<qint64>::min();

struct TFieldDefinition {
    int FieldID = 0;       // field definition number
    int FieldLength = 0;   // bytes
    int FieldType = 0;     // base type byte
};

// The first session message. Times are FIT seconds (UTC); values it lacks are 0.
struct TSessionData {
    qint64 StartTime = FitAbsent;
    qint64 Timestamp = FitAbsent;   // when the session message was written
    QString Sport;                  // empty when the file names none
    qint64 Duration = 0;            // seconds
    qint64 Distance = 0;            // metres
    qint64 Calories = 0;
    QString Comment;
};

struct TLapData {
    qint64 Time = 0;                // seconds
    double Distance = 0;            // metres
    qint64 Calories = 0;
    double Speed = 0;               // the lap's maximum, metres per second
    qint64 HeartRate = 0, MaxHeartRate = 0, Cadence = 0, MaxCadence = 0;
};

// One sample; FitAbsent (or NaN for positions) where the record did not carry the value.
struct TRecordData {
    qint64 Time = FitAbsent;        // FIT seconds (UTC)
    qint64 HeartRate = FitAbsent;
    qint64 Altitude = FitAbsent;    // metres
    qint64 Cadence = FitAbsent;
    qint64 Speed = FitAbsent;       // tenths of a metre per second
    qint64 Power = FitAbsent;
    double Latitude = std::numeric_limits<double>::quiet_NaN();    // semicircles
    double Longitude = std::numeric_limits<double>::quiet_NaN();
};

struct TFitActivity {
    bool HasSession = false;
    TSessionData Session;
    // The latest end of any session (its time written, or its start plus its elapsed or
    // timer time); FitAbsent without sessions.
    qint64 SessionsEnd = FitAbsent;
    // The sessions' own lengths added up (each its elapsed or timer time, the longer), in
    // seconds: no pause inside the recording can be longer.
    qint64 SessionsLength = 0;
    // The time of the first record that carried one, as the file gives it.
    qint64 FirstRecordTime = FitAbsent;
    // Every record's time as the file gives it (FitAbsent where it has none), in record order;
    // once placed (PlaceFitRecordTimes), the time each record is written at, or
    // TSampleTimes::LeftOut for a record outside the session.
    std::vector<qint64> RecordTimes;
    // Where a recording without a session start begins: its first placed time.
    qint64 PlacedStart = FitAbsent;
    std::vector<TLapData> Laps;
    std::vector<TRecordData> Records;
    // What was wrong in a file that was read all the same (check sums).
    QStringList Warnings;
    // The first session's start; without one the first placed record time, else when the
    // session was written.
    qint64 StartTime() const;
};

// Places the records' times by the rule of TSampleTimes: the session bounds the recording
// (from its start to an hour after the latest session's end; the sessions' own lengths are
// the longest pause), a file without a session has no bounds. Records without a time take
// the one before. False when no record is left: a file without samples is no recording.
bool PlaceFitRecordTimes(TFitActivity &AActivity, qint64 *ADropped = nullptr);

// Decodes the bytes of a FIT file (several FIT files one after another are read through);
// the records are those PlaceFitRecordTimes keeps, at their placed times. False with the
// reason when the file is no FIT file, is damaged, holds no activity (no time at all) or no
// sample. A wrong check sum is read all the same and noted in Warnings. With ALog, the decode
// log lines are appended: "Definition: ...", "Data: ...", "Warning: " and the check-sum
// failure, and at a failure "Error: " and the reason.
bool DecodeFitData(QByteArrayView ABytes, TFitActivity &AActivity, QString *AError = nullptr,
                   QStringList *ALog = nullptr);
// The heart-data text of a decoded activity: the start in local time, sample times in
// seconds from it, values a record lacks as empty elements.
void WriteFitHeartData(const TFitActivity &AActivity, THeartDataWriter &AWriter);

// Decodes AFileName into ADestFolder + its name with the extension ".gf3" (with a suffix only
// when that name holds another exercise's recording, see SaveHeartDataFile). On success sets
// AGF3FileName to the path written, and a file read despite a wrong check sum leaves that
// path + ".err" with the warning. On failure it saves the decode log beside where the output
// would be, as that path + ".err", shows UnsupportedFileMessage and leaves AGF3FileName alone;
// this log never replaces a file that is there (another recording's log), but takes the first
// free "<name>.gf3.2.err", "<name>.gf3.3.err"... ALogFileName, when given, is set to the log
// written (empty when none was), so that a caller who drops the conversion can remove it. The
// source is never changed. The samples are written out as they are decoded, so a large file
// needs little more memory than its own size; one that takes over a second shows its progress.
bool ConvertFitFile(const QString &AFileName, const QString &ADestFolder, QString &AGF3FileName,
                    const THeartFileTaken &ATaken = {}, QString *ALogFileName = nullptr);
// The path ConvertFitFile writes AFileName to when no other exercise's recording holds it.
QString FitConvertedName(const QString &AFileName, const QString &ADestFolder);

// The FIT epoch (1989-12-31 00:00:00) plus that many seconds, in the file's UTC.
TDateTime FitTimeToDateTime(const QString &AText);
TDateTime FitTimeToDateTime(qint64 ASeconds);
// The session sport's name by the FIT profile's sport numbers ("Running", "Cycling",
// "Walking", ..., "Diving"); "Unknown" for a number the profile does not name.
QString FitSportName(const QString &AText);
// Reads one field by its base type from its first bytes. False when it holds no value: a
// string or unknown base type, a field smaller than its type, or FIT's invalid value.
bool DecodeFitField(const uint8_t *AData, int ASize, int ABaseType, bool ABigEndian, double &AValue);
// FIT's check sum (CRC-16, as the header's and the file's last two bytes hold it).
uint16_t FitCrc(QByteArrayView ABytes, uint16_t ACrc = 0);
// A position in semicircles as degrees with 15 decimals, exactly as printf's "%.15f".
std::string_view FitDegreesText(double ASemicircles, char (&ABuffer)[48]);

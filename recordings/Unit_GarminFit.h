#pragma once
// Garmin FIT activity files (.fit) into the heart-data text file (.gf3). Only what the diary
// needs is kept: the first session message (start, sport, duration, distance, energy), every
// lap and every record (sample); the rest of the file is stepped over by its declared sizes.
// A file that cannot be decoded leaves its decode log beside the output (".gf3.err") so that
// it can be sent in for analysis, and no .gf3 file.

#include "recordings/HeartDataFile.h"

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
    std::vector<TLapData> Laps;
    std::vector<TRecordData> Records;
    // The session's start, or the first record's time when that is earlier or there is no
    // session start; else when the session was written.
    qint64 StartTime() const;
};

// Decodes the bytes of a FIT file (several FIT files one after another are read through).
// False with the reason when the file is damaged or holds no activity (no time at all).
// With ALog, the decode log lines are appended: "Definition: ...", "Data: ...", and at a
// failure "Error: " and the reason.
bool DecodeFitData(QByteArrayView ABytes, TFitActivity &AActivity, QString *AError = nullptr,
                   QStringList *ALog = nullptr);
// The heart-data text of a decoded activity: the start in local time, sample times in
// seconds from it, values a record lacks as empty elements.
void WriteFitHeartData(const TFitActivity &AActivity, THeartDataWriter &AWriter);

// Decodes AFileName into ADestFolder + its name with the extension ".gf3" (with a suffix only
// when that name holds another exercise's recording, see SaveHeartDataFile). On success sets
// AGF3FileName to the path written; on failure saves the decode log as that path + ".err",
// shows UnsupportedFileMessage and leaves AGF3FileName alone. The source is never changed.
bool ConvertFitFile(const QString &AFileName, const QString &ADestFolder, QString &AGF3FileName,
                    const THeartFileTaken &ATaken = {});

// The FIT epoch (1989-12-31 00:00:00) plus that many seconds, in the file's UTC.
TDateTime FitTimeToDateTime(const QString &AText);
TDateTime FitTimeToDateTime(qint64 ASeconds);
// The session sport's name ("Running", "Cycling", ..., "Unknown").
QString FitSportName(const QString &AText);
// Reads one field by its base type from its first bytes. False when it holds no value: a
// string or unknown base type, a field smaller than its type, or FIT's invalid value.
bool DecodeFitField(const uint8_t *AData, int ASize, int ABaseType, bool ABigEndian, double &AValue);
// A position in semicircles as degrees with 15 decimals, exactly as printf's "%.15f".
std::string_view FitDegreesText(double ASemicircles, char (&ABuffer)[48]);

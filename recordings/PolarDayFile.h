#pragma once
// The Polar files as the exercise editor reads them: a heart-rate file's samples and
// statistics (the sample store), the Polar software's person file (the athlete's sports) and
// day file (the day's exercises and note). Widget-free; the editor fills its fields from
// what these return.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// ---- the heart-rate file's samples ---------------------------------------------------------------

struct THrmSampleStore {
    // Set by the header before the samples are read.
    bool Speed = false, Cadence = false, Altitude = false, Power = false, PedalIndex = false, Balance = false;
    int Interval = 0;

    // One value per sample; times are times of day from the start, distances in tenths.
    std::vector<double> Time, HeartRate, SpeedValues, CadenceValues, AltitudeValues, PowerValues, PedalIndexValues,
        BalanceValues, Distance;
    int Version = 106;
    QString Units = QStringLiteral("000000000");
    int UnitsPosition = 8;
    QString Comment;                 // the line after "[Note]" (set only when present)
    bool CommentRead = false;
    double FileDistance = 0;
    bool DistanceIsDecimal = false;
    double AverageSpeed = 0, RollingAverage = 0, MaximumSpeed = 0;
    double InZone = 0, AboveZone = 0, BelowZone = 0;   // percent
    double LapTemperature = 0;                          // the laps' mean, degrees
    int Climbed = 0;
    bool HasZones = false;                              // the zone shares below were worked out
    std::array<double, 5> HeartZones{};                 // percent, zone 1 the highest
    std::array<double, 7> PowerZones{};

    void Clear();   // values and samples; the flags and interval stay
};

// The result of a read: Ok, or the unsupported-file warning (no samples, or a line that does
// not read); what was filled stays.
enum class THrmReadResult { Ok, NoSamples, Failed };

// Reads the lines of a heart-rate file into AStore (emptied first). ABounds: the five heart
// rate zone bounds, highest first; APBounds: the seven power bounds.
THrmReadResult ReadHrmStatisticsLines(const QStringList &ALines, const std::array<int, 5> &ABounds,
                                      const std::array<int, 7> &APBounds, THrmSampleStore &AStore);

// ---- the Polar software's own files --------------------------------------------------------------------

// The integer value of a text, 0 when it is no number.
int ParseIntOrZero(const QString &AText);
// Tab-separated field AField (from 0; the last when the line has fewer) as an integer.
int TabFieldToInt(const QString &ALine, int AField);
// Whole seconds as a time (of day, or a duration past a day).
TDateTime GetDayFileTime(int ASeconds);
// Sport number ANumber (from 1) of ASports; "Unknown" outside the list.
QString GetPolarSportName(const QStringList &ASports, int ANumber);

// The sports of a person file: the lines from "[PersonSports]" to "[PersonHRZones]", one
// name every six lines; none when the count does not fit.
QStringList ReadPolarPersonLines(const QStringList &ALines);

struct TPolarDayExercise {
    TDateTime Start = 0, Duration = 0;
    int SportNumber = 0;
    QString Sport, Type, Comment;
    std::array<int, 5> ZonePairs{};   // seconds: Zone0+1, Zone2+3, ..., Zone8+9
};
struct TPolarDay {
    bool HasDate = false;
    TDateTime Date = 0;
    int Count = 0;
    QString Note;
    std::vector<TPolarDayExercise> Exercises;   // only those whose section exists
};
// A day file; sport names from ASports. False when the file is no day file.
bool ReadPolarDayLines(const QStringList &ALines, const QStringList &ASports, TPolarDay &ADay);

// What a recording's own day file says of it: the type two lines above the line holding
// its file name, the energy and sport number of its exercise section.
struct TPolarDayEntry {
    bool Found = false;
    QString Type;
    int Energy = 0;
    int SportNumber = 0;   // 0 when absent
};
TPolarDayEntry FindPolarDayEntry(const QStringList &ALines, const QString &ARecordingName);

// The Polar software's folders of a recording: <athlete>/<year>/<file>.
QString PolarAthleteFolder(const QString &ARecording);   // with a trailing "/"; "" when none
QString PolarAthleteName(const QString &ARecording);

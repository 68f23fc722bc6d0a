#pragma once
// The Polar heart-rate file (.hrm) as the Polar chart reads it: a sectioned text file
// ("[Params]", "[IntTimes]", "[HRData]" ...) with the "[Halvoran]" summary section the Polar
// module adds after a transfer. Widget-free: the chart, the editor, the fuzz targets and the
// tests call it directly; the boxes a read would show are handed back in order.
//
// Numbers are the file's own decimal texts, never the user's locale.

#include "recordings/HVHeartChart_Samples.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// A message box the read asks for (always UnsupportedFileMessage with an OK button).
enum class TPolarBox { Error, Warning };
using TPolarBoxes = std::vector<TPolarBox>;

// ---- unit routines --------------------------------------------------------------------------------

// Every line of the file (CR LF, LF or CR). AFailed: the file could not be read (the list is
// then empty).
QStringList LoadHrmLines(const QString &AFileName, bool &AFailed);
// The lines after the first line equal to AHeader up to the first empty line; empty when the
// header is absent.
QStringList GetHrmSection(const QStringList &ALines, const QString &AHeader);
// Field AField (from 1; beyond the last gives the last) of row ARow (from 0), split at tabs,
// as a decimal integer. A missing row or a field that is no integer gives 0 and an error
// box; with AClamp a negative value gives 0.
int GetHrmField(const QStringList &ALines, int ARow, int AField, bool AClamp, TPolarBoxes &ABoxes);
// The text of that field ("" for a missing row).
QString GetHrmText(const QString &ALine, int AField);
// A decimal integer, or 0.
int HrmStrToInt(const QString &AText);
// The value of key AName (any case) of "name=value" lines; AFound says whether it is there.
QString GetHrmKey(const QStringList &ASection, const QString &AName, bool *AFound = nullptr);
// "h:mm:ss" (or "h:mm"), the text from the first "." on ignored; a time of AAllowDays may run
// past 24 hours. False when the text is no time.
bool ParseHrmTime(const QString &AText, bool AAllowDays, TDateTime &AValue);
// Sample values AFrom..ATo (inclusive; an empty or out-of-range span reads nothing):
// AMax the maximum of the rounded values, AAvg the mean of the non-zero rounded values, AExAvg
// that mean over 0..ATo. Means are whole-number divisions; 0 without values.
void GetLapPowerStats(const std::vector<double> &AValues, int AFrom, int ATo, int &AMax, int &AAvg, int &AExAvg);

// Whether AInterval can be a time step: any positive number of seconds between samples (238
// means beat-to-beat intervals, 204 intermediate times only). An interval of 0 or below, or
// one that is no number (read as 0), would put every sample at the start: such a file is not
// read.
bool IsHrmInterval(int AInterval);
// The exercise's length: the header's "Length" (AHeader; AHeaderRead false when the key is
// missing or no time) stands, unless it is missing, no time, 0, or longer than the samples'
// length (ASamples: their count times the interval, for beat-to-beat intervals (238) the
// intervals added up; 0 without samples) by more than a day, when the samples' length does. A
// file of intermediate times (204) always keeps the header's.
TDateTime HrmExerciseLength(TDateTime AHeader, bool AHeaderRead, TDateTime ASamples, int AInterval);

// ---- the read ---------------------------------------------------------------------------------------

struct TPolarReadOptions {
    bool Convert = false;              // metric files shown in miles, feet and Fahrenheit
    bool F6 = false;                   // the sound-link variants of the current options
    bool RS200 = false;
    bool ZeroFirstLapAltitude = false;
    bool ShowRealTime = false;         // sample times as times of day
    // The athlete's heart-rate limits (five, highest first) and power limits valid on the
    // exercise's date; none leaves them 0.
    std::function<void(TDateTime ADate, THeartRanges &ARanges, TPowerRanges &APRanges)> Zones;
};

// What a read fills. A load that ends early keeps what it filled; a Date that is not 8
// characters long and a file without laps leave the values of the previous read.
struct TPolarFile {
    enum TStage { NotRead, Header, Complete };
    TStage Stage = NotRead;            // Header: the header was read, the rest failed
    TPolarBoxes Boxes;

    int Version = 0, Monitor = 0, SampleRate = 5, EnergyUsed = 0, HeartResting = 0, HeartMaxPoss = 0;
    int LowerLimit1 = 0, UpperLimit1 = 0, LowerLimit2 = 0, UpperLimit2 = 0, LowerLimit3 = 0, UpperLimit3 = 0;
    TDateTime ExerciseDate = 0, SessionDateTime = 0, ExerciseTime = 0, ExerciseDuration = 0;
    bool LengthRead = false;           // the header's "Length" read as a time
    QString SMode;
    bool IsHeartRecorded = false, IsSpeedRecorded = false, IsCadenceRecorded = false, IsAltitudeRecorded = false,
         IsPowerRecorded = false, IsPedalIndexRecorded = false, IsPedalBalanceRecorded = false, IsMetric = false;
    QStringList Note;
    std::vector<TLapDetails> Laps;
    bool LapsPerLap = false;           // row-4 distances read as each lap's own distance
    int TemperatureAverage = 0, TemperatureMaximum = 0, TemperatureMinimum = 0;
    double LapMinimum = 0, LapAverage = 0, LapMaximum = 0;
    int InZone = 0, BelowZone = 0, AboveZone = 0;
    double Distance = 0;
    int AltitudeAscent = 0;
    TDateTime Swap1 = 0, Swap2 = 0, Swap3 = 0;
    THeartRanges Ranges{};
    TPowerRanges PRanges{};

    // One value per "[HRData]" line; cadence after its zeros were filled.
    std::vector<double> Time, HeartRate, Speed, CumDistance, Cadence, Altitude, Power, PedalIndex, PedalBalance;
    std::array<double, 6> Zones{};    // percent per heart zone 0..5

    int HeartAverage = 0, HeartMinimum = 0, HeartMaximum = 0;
    double SpeedRollingAverage = 0, SpeedAverage = 0, SpeedMinimum = 0, SpeedMaximum = 0;
    int CadenceAverage = 0, CadenceMinimum = 0, CadenceMaximum = 0;
    int AltitudeAverage = 0, AltitudeMinimum = 0, AltitudeMaximum = 0;
    int SessionAvgPower = 0, SessionMinPower = 0, SessionMaxPower = 0;
    int PedalIndexAverage = 0, PedalIndexMinimum = 0, PedalIndexMaximum = 0;
    int PedalBalanceAverage = 0, PedalBalanceMinimum = 0, PedalBalanceMaximum = 0;
};

// Reads the lines of a Polar heart-rate file into AData (see TPolarFile).
void ReadPolarFile(const QStringList &ALines, const TPolarReadOptions &AOptions, TPolarFile &AData);

// The "[Trip]" distance text: a whole number in tenths, or a decimal with "," or ".".
// False when it is no number.
bool ParseHrmTripDistance(const QString &AText, double &AValue);
// Conversions of a metric file shown in imperial units.
constexpr double KmToMiles = 0.621371192;
constexpr double MetresToFeet = 3.28084;
inline double CelsiusToFahrenheit(double AValue) { return AValue * 9 / 5 + 32; }

// ---- lap distances written back ----------------------------------------------------------------------

// The file's bytes with the lap distances (display units, one per lap) written into the second
// field of each lap's fourth "[IntTimes]" row: metres from the start, or each lap's own metres
// for a file that holds them so; AImperial: the distances are miles. Only rows inside the
// section change (extra distances are ignored) and every other byte stays. Version below 106:
// the bytes unchanged and AChanged false.
QByteArray SetHrmLapDistances(const QByteArray &AFile, const std::vector<double> &ADistances, bool AConvert,
                              bool &AChanged);

#pragma once
// The summary of one recorded exercise, handed from a device chart or row reader to whoever
// asked for it (the exercise editor's import, the online upload, the export-file importers).
// Plain data without operations or validation; the one who asked owns it.

#include "platform/core/HVCompat.h"

#include <QString>
#include <span>

class THeartDataObject {
public:
    virtual ~THeartDataObject() = default;

    bool ExerciseRace = false;
    double ExerciseDistance = 0;    // in the unit the reader states
    double ExerciseAverage = 0;     // speeds per hour of that unit
    double ExerciseMaximum = 0;
    int ExerciseHeartMaximum = 0;
    int ExerciseHeartMinimum = 0;
    int ExerciseHeartAverage = 0;
    int ExerciseRaceNumber = 0;
    QString ExerciseSport;          // as the device names it
    QString ExerciseType;
    QString ExerciseHeartData;      // FormatSampleList of the heart-rate samples
    QString ExerciseEvent;
    QString ExerciseComment;
    TDateTime ExerciseDateTime = 0;
    TDateTime ExerciseDuration = 0;
    TDateTime ExerciseRun = 0;
    TDateTime ExerciseSwim = 0;
    TDateTime ExerciseBike = 0;
    int ExerciseRaceOverall = 0;
    int ExerciseRaceCategory = 0;
    QString ExerciseTelemetry;      // FormatTelemetryText of the other quantities
};

// One row of a Garmin Connect export.
class TGarminConnectHeartDataObject : public THeartDataObject {
public:
    int ExerciseClimbed = 0;        // metres
    int ExercisePowerAverage = 0;   // watts
    int ExercisePowerMaximum = 0;
    int ExerciseBalanceLeft = 0;    // percent
    int ExerciseBalanceRight = 0;
    int ExerciseCalories = 0;
    int ExerciseCadenceMaximum = 0;
    int ExerciseCadenceAverage = 0;
};

// Samples as decimal integers (truncated toward zero) separated by single commas, without
// blanks or a trailing comma: 92, 95.6, 97 give "92,95,97"; no samples give "".
QString FormatSampleList(std::span<const double> ASamples);
// The tagged telemetry text "<p>…</p><s>…</s><c>…</c><a>…</a>" of power, speed, cadence and
// altitude; a quantity that was not recorded (an empty span) keeps its empty tag pair.
QString FormatTelemetryText(std::span<const double> APower, std::span<const double> ASpeed,
                            std::span<const double> ACadence, std::span<const double> AAltitude);

#pragma once
// The exercise editor's rules that need no window: the intensity list, calories, the
// distance and temperature conversions, points, the right pedal balance, zone shares
// and times, and the dates a recurrence writes.

#include "platform/core/HVCompat.h"
#include <QString>
#include <QStringList>
#include <vector>

// ---- intensity ------------------------------------------------------------------------
// The list's texts, item 0 blank; the value an item stores (its odd order is part of the
// stored data: the points rule reads levels through it), and the first item storing a
// value (0 when none does).
QStringList IntensityItemTexts();
int IntensityValueOfItem(int AItem);
int IntensityItemOfValue(int AValue);

// ---- calories -----------------------------------------------------------------------------
// Activities 1 Swimming, 2 Cycling, 3 Running, 4 Rowing, 5 Weights, 6 Class; intensity
// tags 1 Vigorous, 2 Moderate, 3 Light. Anything else has factor or multiplier 0.
QStringList CalorieActivities();
QStringList CalorieIntensities();
double CalorieFactor(int AActivity);
double CalorieMultiplier(int ATag);
// factor x multiplier x 165 x minutes, rounded halves to even.
int CaloriesBurned(int AActivity, int ATag, double AMinutes);

// ---- conversions --------------------------------------------------------------------------
double MilesToKilometres(double AValue);   // two decimals, halves to even
double KilometresToMiles(double AValue);
double CelsiusToFahrenheit(double AValue); // one decimal, halves to even
double FahrenheitToCelsius(double AValue);

// 0 for a left balance of 0, else 100 - left to one decimal (halves away from zero).
double RightPedalBalance(double ALeft);

// The exercise's points: by the stored intensity and the duration when AByIntensity,
// otherwise the distance in miles times the sport's points per unit (0 for an unknown
// sport). The sports table is the data module's.
int ExercisePoints(bool AByIntensity, int AIntensityValue, TDateTime ADuration, const QString &ASport,
                   double ADistance);

// A zone's share of the duration in per cent from its time (0 when the duration has no
// time of day), and its time from the share.
double ZoneShare(TDateTime ATime, TDateTime ADuration);
TDateTime ZoneTime(double APercent, TDateTime ADuration);

// ---- recurrence -----------------------------------------------------------------------------
enum TRecurrencePattern { rpDaily, rpWeekly, rpMonthly, rpYearly };

struct TRecurrence {
    TRecurrencePattern Pattern = rpDaily;
    bool EndBy = false;          // else "End after" EndAfter written rows
    TDateTime EndByDate = 0;     // the last candidate date-time with "End by"
    int EndAfter = 1;
    bool Weekdays[7] = {true, true, true, true, true, true, true}; // Monday first
    bool ByPercentage = false;   // else by value
    double AutoDistance = 0;     // added distance, or per cent
    double AutoDuration = 0;     // added minutes, or per cent of the time of day
};

// Whether the weekday of ADate is ticked (every pattern counts the ticks).
bool IsRecurrenceDay(const TRecurrence &ARecurrence, TDateTime ADate);
// The candidate after ADate: a day, a week, the same day a month (clipped to the
// month's end) or a year later.
TDateTime NextOccurrence(const TRecurrence &ARecurrence, TDateTime ADate);
// The next occurrence's distance and duration.
double AdjustDistance(const TRecurrence &ARecurrence, double AValue);
TDateTime AdjustDuration(const TRecurrence &ARecurrence, TDateTime AValue);

struct TOccurrence {
    TDateTime Date;      // the candidate date-time (its time part is the start's)
    double Distance;
    TDateTime Duration;
};

enum TRecurrenceResult {
    rrOk,
    rrNothingInRange,    // "End by" before any ticked day
    rrUnreachable,       // "End after" with no ticked day among the candidates
    rrBeyondCalendar     // the candidates pass the last date the diary holds
};

// Every row a recurrence writes from AStart, in order. Candidates never run without
// end: an "End after" whose candidates cannot reach a ticked weekday is refused.
TRecurrenceResult PlanOccurrences(const TRecurrence &ARecurrence, TDateTime AStart, double ADistance,
                                  TDateTime ADuration, std::vector<TOccurrence> &AOccurrences);

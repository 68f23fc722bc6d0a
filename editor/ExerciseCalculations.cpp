/*
 * Holds the exercise editor's pure calculations: intensity and calorie lookups, unit conversions
 * with fixed rounding, points, zone shares, and the planning of recurring exercises.
 * PlanOccurrences drives the recurrence helpers. It steps through candidates with NextOccurrence
 * and keeps those that IsRecurrenceDay accepts. After each kept row it grows the distance and
 * duration with AdjustDistance and AdjustDuration. Zone shares and zone times both use only the
 * duration's fractional day.
 */
#include "editor/ExerciseCalculations.h"
#include "foundation/HVUtilities_Keys.h"
#include "foundation/HVUtilities_Units.h"

#include <cmath>

namespace {

// Stored value of each intensity item, item 0 the blank one.
constexpr int kIntensityValues[11] = {0, 10, 9, 5, 4, 3, 2, 1, 8, 7, 6};

// Both tables are indexed by their number minus one: the factors in CalorieActivities' order and
// the multipliers in CalorieIntensities' order.
constexpr double kCalorieFactors[6] = {0.045, 0.055, 0.06, 0.0532, 0.0345, 0.042};
constexpr double kCalorieMultipliers[3] = {2, 1.5, 1};
// The estimate's fixed body constant; no athlete's data enters it.
constexpr double kCalorieConstant = 165;

// A reachable pattern meets a ticked weekday within 7 daily, 1 weekly, about 14 monthly
// or 28 yearly candidates; this many skipped in a row means none can come.
constexpr int kMaxSkippedCandidates = 400;

} // namespace

QStringList IntensityItemTexts() {
    return {QString(), "1 - Extremely Low", "2 - Very Low", "3 - Low", "4 - Medium Low", "5 - Medium",
            "6 - Medium High", "7 - High", "8 - Very High", "9 - Extremely High", "10 - Maximal"};
}

int IntensityValueOfItem(int AItem) {
    // An out-of-range item reads as 0, the blank item's value.
    return AItem >= 0 && AItem < 11 ? kIntensityValues[AItem] : 0;
}

int IntensityItemOfValue(int AValue) {
    // Every value in the table is distinct, so the first match is the only one; an unknown value
    // maps to the blank item.
    for (int i = 0; i < 11; ++i)
        if (kIntensityValues[i] == AValue)
            return i;
    return 0;
}

QStringList CalorieActivities() { return {"Swimming", "Cycling", "Running", "Rowing", "Weights", "Class"}; }

QStringList CalorieIntensities() { return {"Vigorous", "Moderate", "Light"}; }

double CalorieFactor(int AActivity) { return AActivity >= 1 && AActivity <= 6 ? kCalorieFactors[AActivity - 1] : 0; }

double CalorieMultiplier(int ATag) { return ATag >= 1 && ATag <= 3 ? kCalorieMultipliers[ATag - 1] : 0; }

int CaloriesBurned(int AActivity, int ATag, double AMinutes) {
    // For example, cycling (0.055), vigorous (2) and 60 minutes give 0.055 × 2 × 165 × 60, about
    // 1089.
    return int(Round(CalorieFactor(AActivity) * CalorieMultiplier(ATag) * kCalorieConstant * AMinutes));
}

double MilesToKilometres(double AValue) { return RoundTo(AValue * 1.609344, -2); }

double KilometresToMiles(double AValue) { return RoundTo(AValue * 0.621371, -2); }

double CelsiusToFahrenheit(double AValue) { return RoundTo(AValue * 9 / 5 + 32, -1); }

double FahrenheitToCelsius(double AValue) { return RoundTo((AValue - 32) / 9 * 5, -1); }

double RightPedalBalance(double ALeft) {
    // A left balance of 0 means no value, so the right balance stays 0 rather than becoming 100. A
    // left balance of 48.3 gives 51.7.
    if (ALeft == 0)
        return 0;
    return double(RoundHalfUp((100 - ALeft) * 10)) / 10;
}

int ExercisePoints(bool AByIntensity, int AIntensityValue, TDateTime ADuration, const QString &ASport,
                   double ADistance) {
    if (AByIntensity)
        return GetIntensityPoints(AIntensityValue, ADuration);
    QString unit;
    int points = 0;
    // An unknown sport scores 0 instead of using an unset unit and points.
    if (!GetSportUnitAndPoints(ASport, unit, points, false))
        return 0;
    return GetDistancePoints(unit, points, ADistance);
}

double ZoneShare(TDateTime ATime, TDateTime ADuration) {
    // Only the fraction of a day counts. A 1:00 duration (1/24) with a 0:15 zone time gives 25 per
    // cent. A duration of whole days gives 0, so nothing is divided by zero.
    const double day = Frac(ADuration);
    return day == 0 ? 0 : Frac(ATime) / day * 100;
}

// This is the inverse of ZoneShare: 25 per cent of a 1:00 duration is 0:15.
TDateTime ZoneTime(double APercent, TDateTime ADuration) { return Frac(ADuration) * APercent / 100; }

// ---- recurrence -----------------------------------------------------------------------------

bool IsRecurrenceDay(const TRecurrence &ARecurrence, TDateTime ADate) {
    // DayOfTheWeek counts Monday as 1, which fits the Monday-first Weekdays array.
    return ARecurrence.Weekdays[DayOfTheWeek(ADate) - 1];
}

TDateTime NextOccurrence(const TRecurrence &ARecurrence, TDateTime ADate) {
    switch (ARecurrence.Pattern) {
    case rpWeekly: return IncDay(ADate, 7);
    case rpMonthly: return IncMonth(ADate, 1);
    case rpYearly: return IncYear(ADate, 1);
    default: return IncDay(ADate, 1);
    }
}

double AdjustDistance(const TRecurrence &ARecurrence, double AValue) {
    if (ARecurrence.ByPercentage)
        return AValue + ARecurrence.AutoDistance / 100 * AValue;
    return AValue + ARecurrence.AutoDistance;
}

TDateTime AdjustDuration(const TRecurrence &ARecurrence, TDateTime AValue) {
    if (ARecurrence.ByPercentage)
        return AValue + ARecurrence.AutoDuration / 100 * Frac(AValue);
    // By value, the minutes are rounded to whole minutes and turned into a fraction of a day. By
    // percentage, only the time of day is scaled, so whole days in the duration are not.
    return AValue + double(Round(ARecurrence.AutoDuration)) / MinsPerDay;
}

TRecurrenceResult PlanOccurrences(const TRecurrence &ARecurrence, TDateTime AStart, double ADistance,
                                  TDateTime ADuration, std::vector<TOccurrence> &AOccurrences) {
    AOccurrences.clear();
    TDateTime p = AStart;
    double q = ADistance;
    TDateTime r = ADuration;
    int skipped = 0;
    // End by compares the candidate with the end date, while End after counts written rows rather
    // than candidates.
    auto more = [&] {
        if (ARecurrence.EndBy)
            return p <= ARecurrence.EndByDate;
        return int(AOccurrences.size()) < ARecurrence.EndAfter;
    };
    while (more()) {
        // This check comes before the weekday test, so no row past the calendar is written.
        if (p > MaxDateTime) {
            AOccurrences.clear();
            return rrBeyondCalendar;
        }
        if (IsRecurrenceDay(ARecurrence, p)) {
            AOccurrences.push_back({p, q, r});
            q = AdjustDistance(ARecurrence, q);
            r = AdjustDuration(ARecurrence, r);
            skipped = 0;
        } else if (!ARecurrence.EndBy && ++skipped > kMaxSkippedCandidates) {
            AOccurrences.clear();
            return rrUnreachable;
        }
        // Stepping past the calendar raises an error. That is reported like a candidate past
        // MaxDateTime, and no partial list is returned.
        try {
            p = NextOccurrence(ARecurrence, p);
        } catch (const EConvertError &) {
            AOccurrences.clear();
            return rrBeyondCalendar;
        }
    }
    // An empty list here means one of two things: End by passed its date before any ticked day, or
    // End after was not above 0.
    return AOccurrences.empty() ? rrNothingInRange : rrOk;
}

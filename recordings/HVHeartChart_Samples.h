#pragma once
// The widget-free half of the workout chart unit: the types every device chart and reader
// shares, the sample routines applied while a file is read, zone counting, histogram bins,
// the zone colour tables and the two program-wide switches. Nothing here needs a window, so
// readers and tests call it directly; HVHeartChart.h adds the chart control on top.
//
// Samples are doubles in time order, one per sample. A value below -99999 is the gap marker
// a reader stores for a missing sample (IsGapSample).

#include "platform/core/HVCompat.h"

#include <QColor>
#include <QString>
#include <array>
#include <span>
#include <vector>

// ---- shared state of the chart unit ------------------------------------------------------------

// While set, no workout chart rebuilds its series (a display profile is being copied
// into controls, or a view is being switched).
extern bool ChartRefreshLocked;
// The one switch of the heart-rate dropout correction; mirrors the option HRCorrection.
extern bool HeartRateCorrection;

// The main window's names for the same two switches.
inline bool &ChartSettingsLoading = ChartRefreshLocked;
inline bool &HeartRateCorrectionOn = HeartRateCorrection;

// ---- enumerations and records ----------------------------------------------------------------------

// The chart's seven views: time series (heart), cadence, speed and power histograms, the GPS
// track, one bar per lap, and the time series of the pedal/power profile.
enum THeartZoneView { hzvHeart, hzvDistribution, hzvSpeed, hzvPower, hzvGPS, hzvLap, hzvPedal };
// Which vertical axis a quantity is drawn on; saNone hides it.
enum TSeriesAxis { saNone, saLeft, saRight };
// Pen width of line series = ordinal + 1.
enum TLineWidth { lwSingle, lwDouble, lwTriple };
enum TAverageLines { alNone, alExercise, alMoving };

// Statistics of the visible range.
struct TStats {
    TDateTime StartTime = 0, EndTime = 0, Duration = 0;
    int HeartRateMinimum = 0, HeartRateAverage = 0, HeartRateMaximum = 0;
    double AltitudeMinimum = 0, AltitudeAverage = 0, AltitudeMaximum = 0, AltitudeClimbed = 0;
    int CadenceMinimum = 0, CadenceAverage = 0, CadenceMaximum = 0;
    double SpeedMinimum = 0, SpeedAverage = 0, SpeedMaximum = 0;
    double PowerMinimum = 0, PowerAverage = 0, PowerMaximum = 0;
};

// One lap. Times are fractions of a day.
struct TLapDetails {
    TDateTime StartTime = 0, SplitTime = 0, SplitDuration = 0;
    int HeartRate = 0, MinHeartRate = 0, AvgHeartRate = 0, MaxHeartRate = 0;
    double Speed = 0;
    int Cadence = 0, Altitude = 0;
    double Distance = 0, Temperature = 0;
    bool Interval = false;        // an interval lap of an interval session, not an ordinary lap
    TDateTime RecoveryTime = 0;
    int DropHeartRate = 0, Ascent = 0, ID = 0, Power = 0, PowerExAvg = 0, PowerAvg = 0, PowerMax = 0,
        PowerBalance = 0, PowerIndex = 0;
};

// One note pinned on the chart, in chart coordinates.
struct TComment {
    int Series = 0;
    double X = 0, Y = 0;
    QString Comment;
};

// Rows of samples, one column per quantity (row-based readers).
using T2DArray = std::vector<std::vector<double>>;

constexpr double GapMarkerLimit = -99999;
inline bool IsGapSample(double AValue) { return AValue < GapMarkerLimit; }

// ---- zone colour tables -------------------------------------------------------------------------------

// Shared by every chart. They start with the options' default zone colours; only
// THeartChart::SetHeartZoneColours/SetPowerZoneColours change them.
extern std::array<QColor, 6> HeartZoneColours;
extern std::array<QColor, 7> PowerZoneColours;

// ---- sample routines ----------------------------------------------------------------------------------

// Replaces short heart-rate dropouts (a zero, or a fall of more than 5 bpm per second of
// AInterval) by a straight line from the last good value to the next different one, rounded.
// Does nothing while HeartRateCorrection is off or AInterval is 0; a dropout run as long as
// two minutes of samples (120 div AInterval) ends the correction for the rest of the array.
void CorrectHeartRateDropouts(std::span<double> AValues, int AInterval);
// Mean of the non-zero values; 0 when there are none.
double NonZeroMean(std::span<const double> AValues);
// Mean of all values; 0 when there are none.
double MeanOf(std::span<const double> AValues);
// "h:mm:ss" of the time of day (whole days of a longer duration are not shown).
QString FormatDuration(TDateTime AValue);
// Metres climbed: each rise adds its rounded height; each fall cuts the sum down to a
// multiple of AStep (every caller passes 5). A step of 0 cuts nothing.
int GetClimbedAltitude(std::span<const double> AValues, int AStep);
// Mean of the non-zero values of column AIndex over all rows (rows without it are skipped).
double GetRollingAverageMultiple(int AIndex, const T2DArray &ASpeed);
// In place, a 15-sample window: forward while inside the array, else backward, else 0.
// Later windows see the values already smoothed behind them.
void SmoothValues(std::span<double> AValues);
// The same, with gap markers counting as 0.
void SmoothValuesSkippingGaps(std::span<double> AValues);
// SmoothValues on one column of the rows (rows without it count as 0 and are left alone).
void SmoothColumn(int ACol, T2DArray &ARows);
// Three-point means over overlapping windows, leaving the highest and lowest values alone.
void SmoothTriples(std::span<double> AValues);
// The same over values where AMarker stands for a missing one: markers count in neither the
// highest nor the lowest, and a value whose window holds a marker stays as it is.
void SmoothTriples(std::span<double> AValues, double AMarker);
// Colour of overlay N in a multi-file chart (ten colours in turn; negative N is red).
QColor GetOverlayColour(int N);

// ---- zones ------------------------------------------------------------------------------------------------
//
// Heart: ARanges holds five limits highest first and a 0; zone 0 is above ARanges[0], zone k
// runs up to ARanges[k-1] inclusive and above ARanges[k]. Power: APRanges[0] is the ceiling
// (only tested for 0), the limits are APRanges[1..6]; zone 0 is above APRanges[1], zone 6 runs
// from 0 to APRanges[6] inclusive.

using THeartRanges = std::array<int, 6>;
using TPowerRanges = std::array<int, 7>;

// The zone of one sample, or -1 when it counts nowhere (a heart rate of 0 or less, a
// negative power).
int HeartZoneOf(double ASample, const THeartRanges &ARanges);
int PowerZoneOf(double AValue, const TPowerRanges &APRanges);
// Samples per heart zone; each device chart divides them as its format asks.
std::array<int, 6> HeartZoneCounts(std::span<const double> AValues, const THeartRanges &ARanges);
// Percentage of the values per power zone; all 0 for fewer than two values.
std::array<double, 7> PowerZonePercentages(std::span<const double> AValues, const TPowerRanges &APRanges);
// The range a zone's legend box shows: "161+" for zone 0, "141 - 160" for the others
// ("0 - 150" for power zone 6).
QString HeartZoneRangeText(int AZone, const THeartRanges &ARanges);
QString PowerZoneRangeText(int AZone, const TPowerRanges &APRanges);

// ---- histograms ---------------------------------------------------------------------------------------------

// Max div Range + 1 bins, bin n covering [n * Range, (n + 1) * Range); one bin when the range
// is 0 or less (nothing is counted then).
int DistributionBinCount(int AMax, int ARange);
// Percent of the values in each bin (bins expected zero on entry). A value outside the bins
// (above the last, negative, a gap marker, or any value when ARange is 0) is not counted
// but still counts in the divisor.
void BuildDistribution(std::span<const double> AValues, std::span<double> ABins, int ARange);
// The same over column ACol of the rows, divided by the number of rows.
void BuildColumnDistribution(int ACol, const T2DArray &ARows, std::span<double> ABins, int ARange);
// Mark of a percentage bar: "" for 0, else the value to one decimal (halves to even) and
// "%"; a text that is no number gets "%" appended.
QString PercentMarkText(const QString &AText);

#pragma once
// The training chart's series: one run over the exercises of the chart's cursor fills one
// series per group and value, plus the texts, colours, styles, periods and the filter text
// that go with them. Plain functions over the data set and the chart, so they run without
// the main window.

#include "foundation/HVMainForm_Options.h"   // THVDisplayPeriod
#include "platform/core/HVCompat.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class THVGraph;
namespace hv {
class ChartModel;
class DataSet;
class Field;
class Series;
struct FormatSettings;
}

// The items of the lists of the "Current View" panel, in list order.
const QStringList &ChartValueItems();    // the 43 values of both axes
const QStringList &ChartPeriodItems();   // "Individual workout", "Day", "Week", "Month", "Year"
const QStringList &ChartGroupItems();    // "Athlete", "Sport", "Type", "Event", "Wetsuits", "Bikes", "Shoes"
extern const QString kTargetVsActual;    // "Target vs Actual"
extern const QString kNothing;           // "Nothing"

// A blank and AValue, with a blank before the first "Average", "Maximum" and "Minimum".
QString SeriesSuffix(const QString &AValue);
// Red, green and blue each become 255 minus themselves; the automatic colour (invalid) gives white.
QColor InvertColour(const QColor &AColour);

// The reference tables a run reads; any may be missing.
struct TChartTables {
    hv::DataSet *Exercises = nullptr;   // the chart's cursor of the exercise table
    hv::DataSet *Sports = nullptr;      // distance units and sport colours
    hv::DataSet *Athletes = nullptr;
    hv::DataSet *Types = nullptr;
    hv::DataSet *Events = nullptr;
    hv::DataSet *Weeks = nullptr;       // the calendar's week table: weekly targets
};

// The colour of a group value: athletes (arrangement 0) by "Name", sports (1) by "Sport",
// types (2) by "Type", events (3) by "Event", exact and case-sensitive; other arrangements
// and values not found give the automatic colour (invalid), a stored 0 gives white.
QColor GroupColour(const TChartTables &ATables, int AArrangement, const QString &AValue);

// Periods of the summary: the x value of an exercise, the end of its period and its label.
enum TChartPeriod { cpWorkout, cpDay, cpWeek, cpMonth, cpYear };
// The period of a "Summarise by" text; -1 when it is none.
int ChartPeriodOf(const QString &APeriod);
TDateTime PeriodStart(TChartPeriod APeriod, TDateTime ADateTime);
TDateTime PeriodEnd(TChartPeriod APeriod, TDateTime ADateTime);
TDateTime NextPeriodStart(TChartPeriod APeriod, TDateTime AStart);
// "dd mmm yy", "mmm yy", "yyyy"; a week is its first and last day joined by "-", a carriage
// return and "-" (two lines on the axis).
QString PeriodLabel(TChartPeriod APeriod, TDateTime AStart);

// The values that show durations on the axis (in days, labelled as hours).
bool IsDurationValue(const QString &AValue, bool ALeft);
// A number of days as "h:mm:ss", the hours running past 24.
QString DurationLabel(double ADays);
// A label reading as a number of days as DurationLabel; False (text unchanged) when it
// does not read as a number.
bool DurationAxisLabel(QString &AText);

// The filter of the chart's cursor: the period (its last day included), the hide-future
// condition and the checked names of the four lists (type, athlete, event, sport), every
// name quoted; dates written with AFormat's short date pattern.
QString ChartFilterText(const QStringList AChecked[4], bool AHideFuture, TDateTime ANow, TDateTime AStart,
                        TDateTime AEnd, const hv::FormatSettings &AFormat);

// The start date moved one period back (ADirection -1) or forward (+1); a custom period
// moves both dates by its length in days.
void StepDisplayPeriod(THVDisplayPeriod APeriod, int ADirection, TDateTime &AStart, TDateTime &AEnd);

// Series types of one axis: 0 line, 1 point, 2 area, 3 bar (90 % wide on the left axis,
// 80 % on the right); other indexes keep the type. The pens follow the series colours.
void ApplyLeftSeriesStyle(hv::ChartModel &AChart, int AStyleIndex);
void ApplyRightSeriesStyle(hv::ChartModel &AChart, int AStyleIndex);
void ColourSeriesPens(hv::Series &ASeries);

// One run of the builder over the chart's cursor.
class TSummaryChartBuilder {
public:
    TSummaryChartBuilder(THVGraph &AChart, const TChartTables &ATables);
    ~TSummaryChartBuilder();

    // Clears the series and counters and adds the series of ALeft and ARight (value
    // texts) per AArrangement group ("Athlete" ... "Shoes") and APeriod (a "Summarise
    // by" text). In target mode the left axis compares each athlete's week with the
    // calendar's weekly target. False, with an empty chart, when the cursor is closed.
    bool Build(const QString &APeriod, const QString &AArrangement, const QString &ALeft, const QString &ARight,
               bool ATargetMode);

    // The number of exercises behind each point of a series of the last run.
    std::vector<int> Counters(const hv::Series &ASeries) const;

    struct TSeriesData;
    struct TValueSeries;

private:
    TSeriesData &FindOrAddSeries(const QString &ATitle, bool ALeft, bool AInvert, const QColor &AColour,
                                 const QString &AGroupValue);
    void AddSeriesValue(const TValueSeries &AValue, bool ALeft);
    void AddTarget();
    int PointAt(TSeriesData &ASeries, double AX, bool ACreate, double AValue);
    void FillGaps(TChartPeriod APeriod, TDateTime AEarliest, TDateTime ALatestEnd);
    void Publish();

    THVGraph &FChart;
    TChartTables FTables;
    std::vector<std::unique_ptr<TSeriesData>> FSeries;
    QHash<QString, TSeriesData *> FByTitle[2];          // the last series of a title, per axis
    struct TGroupSlots;
    QHash<QString, std::shared_ptr<TGroupSlots>> FGroups;  // group value -> its series, per value
    std::vector<TValueSeries> FLeftValues, FRightValues;
    QHash<QString, double> FTargets;                     // athlete + "\n" + week code -> target hours
    struct TSportUnit { bool Known = false; QString Unit; };
    QHash<QString, TSportUnit> FSportUnits;
    // The record being visited.
    int FArrangementIndex = 0;
    TChartPeriod FPeriod = cpWorkout;
    hv::Field *FGroupField = nullptr, *FDateField = nullptr, *FSportField = nullptr, *FPersonField = nullptr;
    QString FGroupValue;
    TGroupSlots *FGroup = nullptr;                       // the series of FGroupValue
    TDateTime FDateTime = 0;
    double FX = 0;
    QString FLabel;                                      // of the period at FLabelX, made with its first point
    double FLabelX = 0;
    bool FHaveLabel = false;
};

#pragma once
// What the training calendar shows, worked out without a widget: day and week codes,
// cell captions, the exercise lines of a day cell, the week totals, the detail levels'
// defaults, the row heights that fill the grid and the colours of the header strips.
// The calendar frame calls these; tests call them directly.

#include "foundation/HVUtilities_Units.h"
#include "platform/core/HVCompat.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace hv {
class DataSet;
}

enum TDragMovePeriod { dmpWeek, dmpDay, dmpExercise };
enum TDragMoveType { dmtMove, dmtCopy };
// Note the order: dlHigh is 1 and dlMedium 2 (stored as such under "DetailLevel").
enum TDetailLevel { dlLow, dlHigh, dlMedium };

// The seven day styles and the seven training periods (1..7; 0 is none).
constexpr int PlannerStyleCount = 7;
QStringList PlannerDefaultStyleLabels();  // "Race Day" .. "Holiday"
QStringList PlannerDefaultPeriodNames();  // "Race" .. "Rest"

// What a day cell lists per exercise, and the kind of weekly summary, for one level.
struct TPlannerDetailFlags {
    bool ShowTime = false;
    bool ShowSport = true;
    bool ShowEvent = false;
    bool ShowPerson = false;
    bool ShowGroup = false;
    bool ShowDistance = false;
    bool ShowDuration = false;
    bool ShowSingleLine = true;
    TWeeklySummary WeeklySummary = wsTotal;
};
// The stored flags' defaults of a level; any value but dlLow and dlMedium gives High's.
TPlannerDetailFlags PlannerDetailDefaults(TDetailLevel ALevel);
// Lines per exercise in a day cell: 1 on one line, else the number of shown items
// (the start time is not counted).
int PlannerLinesPerExercise(const TPlannerDetailFlags &AFlags);

// "YYYYMMDD".
QString PlannerDayCode(TDateTime ADate);
// ISO 8601 week-numbering year and week, "%4.4d%2.2d".
QString PlannerWeekCode(TDateTime ADate);

// The day's number, with the long month name on the first of a month and on the
// calendar's first cell ("30 March", "1 April", "2").
QString PlannerDayLabel(TDateTime ADay, bool AFirstCell);
// The label, then " - " and the description (or the style's label when it is blank)
// for a day style 1..7.
QString PlannerDayCaption(TDateTime ADay, bool AFirstCell, int AStyle, const QString &ADescription,
                          const QStringList &AStyleLabels);
// The Week cell's caption: period name, " - " and the week number (the ISO week of
// ADate when AWeekNo is 0 or less) for a period 1..7; else the ISO week alone.
QString PlannerWeekCaption(int APeriod, int AWeekNo, TDateTime ADate, const QStringList &APeriodNames);

// One exercise as a day cell lists it.
struct TPlannerExercise {
    TDateTime DateTime = 0;
    QString Person, Sport, Event, Group;
    TDateTime Duration = 0;
    double Distance = 0;
};
// Its lines, joined by a blank on one line or by CR, without double quotes;
// "Press [Customise...]!" when nothing is left.
QString PlannerExerciseText(const TPlannerExercise &AExercise, const TPlannerDetailFlags &AFlags,
                            TDetailLevel ALevel);

// Whole hours and the minute within the hour: 27 h 5 min is "27:05".
QString PlannerHoursMinutes(TDateTime ADuration);
// "4:30 / 6:00 (75%)": the total (a millisecond added first, against rounding down),
// the target, and the total as a share of the target (0 without a target).
QString PlannerDurationLine(TDateTime ATotal, TDateTime ATarget);
// One sport's line of the weekly summary: "42km Run 3:30", or "Swim 0:45" when it has
// neither distance nor unit.
QString PlannerSportLine(const QString &ASport, double ADistance, const QString &AUnit, TDateTime ADuration);

// The totals of one week row and the lines the Week cell shows of them.
struct TPlannerWeekTotals {
    TDateTime Duration = 0;
    int Points = 0;
    double Distance = 0;
    int Calories = 0;
    int Climbed = 0;
    int Count = 0;
};
struct TPlannerSummaryFlags {
    bool Points = true, Duration = true, Distance = true, Calories = true, Climbed = true, Count = true;
};
QStringList PlannerTotalLines(const TPlannerWeekTotals &ATotals, TDateTime ATarget,
                              const TPlannerSummaryFlags &AFlags, const QString &ADistanceUnit);

// A day as a date literal of a filter condition: quoted, year first ("'2015-03-30'"),
// which reads back as the same day whatever the user's date pattern and century.
QString PlannerFilterDate(TDateTime ADate);
// Rows from AFrom's day up to ABeforeDay's: "<field> >= <day> AND <field> < <day>".
QString PlannerDayRangeFilter(const QString &AField, TDateTime AFrom, TDateTime ABeforeDay);

// "km", "metres", "miles", "yards"; "" for dcDefault.
QString PlannerDistanceUnit(TDistanceConversion AConversion);
// The weekly total's unit for a diary whose sports say nothing else: miles when most of the
// sports count in miles or yards, else km.
TDistanceConversion PlannerConversionOfSports(hv::DataSet &ASports);

// ---- painting ---------------------------------------------------------------------------
// Height of a row: the rows share the grid's height below the header (one pixel of
// grid line each) and the first ones take the pixels left over. -1 with no weeks.
int PlannerRowHeight(int AGridHeight, int AHeaderHeight, int AWeeks, int ARow);
// The distance between the lines a cell lists below its strip: the font's line height where
// they fit in AAvailable pixels, else closer, but never closer than AMinimum (the text's
// own height), so that lines never run into each other.
int PlannerLinePitch(int ALineHeight, int AMinimum, int AAvailable, int ALines);
// Where a cell's lines are drawn in AFont: the first in the header strip (the height of a
// digit and 2 pixels), the others one under another below it, a line height apart or closer
// where they do not fit (PlannerLinePitch), as many as fit whole in ACell. When some are left
// out, a mark in the last line's place says so, on the side away from the text (AFromRight:
// the text is right-aligned); that line gives way to the mark alone when they would meet.
struct TPlannerCellLayout {
    QRect Strip;
    int Pitch = 0;        // from one line to the next below the strip
    QList<QRect> Lines;   // the place of each line drawn, from the first; the rest are left out
    QRect More;           // the mark's place; empty when every line is drawn
};
TPlannerCellLayout PlannerCellLayout(const QRect &ACell, const QStringList &ALines, bool AFromRight, const QFont &AFont);
// The mark of a cell that holds more lines than it shows.
QString PlannerMoreMark();
// Header strip colours of day styles and training periods 1..7 (invalid outside).
QColor PlannerDayStyleColour(int AStyle);
QColor PlannerPeriodColour(int APeriod);
// A day cell's strip: its style's colour, else its week's period colour, else ANone.
// A Week cell (AWeekCell) takes the period's colour or ANone.
QColor PlannerStripColour(bool AWeekCell, int ADayStyle, int APeriod, const QColor &ANone);
// How many colour bands a cell may show: the CRs of its text divided by the lines per
// exercise (day cells), or the CRs less one (the Week cell's sport lines).
int PlannerBandCount(const QString &ACellText, int ALinesPerExercise, bool AWeekCell);
// A cell's text as drawn, one entry a line (CR LF and CR both break).
QStringList PlannerCellLines(const QString &ACellText);

// ---- editing ------------------------------------------------------------------------------
// "Copying exercises from 30/03/2015..." / "Moving exercises from ...".
QString PlannerDragText(TDragMoveType AType, TDateTime ADate);
// A dropped favourite's or programme's name: the text up to its first "(", trimmed;
// the whole text, untrimmed, when it has none.
QString PlannerDropName(const QString &AItemText);
// Whether a copy of a recorded exercise leaves this field empty (heart-rate, power,
// cadence, altitude, zone, energy and temperature values).
bool PlannerIsRecordedField(const QString &AFieldName);

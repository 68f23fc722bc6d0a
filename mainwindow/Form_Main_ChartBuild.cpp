/*
 * Turns the exercise table into the summary chart's series. Each exercise row goes into a bucket
 * by its period start (workout, day, week, month or year) and by its group value, and each value
 * choice adds one series per group value. Build clears the builder's state, turns the value
 * choices into fields through ValueSeries, and walks the exercises in date order with their
 * controls frozen. Along the way AddSeriesValue, AddTarget and PointAt collect points in
 * TSeriesData buffers, which are then averaged, gap-filled and copied into the chart by Publish.
 * The free helpers supply period arithmetic, duration axis labels, the filter expression, period
 * stepping and series styling.
 */
#include "mainwindow/Form_Main_ChartBuild.h"
#include "foundation/HVGraph.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/HVUtilities_Units.h"
#include "planner/PlannerData.h"
#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

const QString kTargetVsActual = QStringLiteral("Target vs Actual");
const QString kNothing = QStringLiteral("Nothing");

// The value list's items; index 0 is "Nothing", and ValueSeries matches these texts exactly.
const QStringList &ChartValueItems() {
    static const QStringList items{
        "Nothing",          "Count",           "Duration",          "Distance",
        "Speed",            "Average",         "RollingAverage",    "Maximum",
        "Pace",             "Energy",          "PowerAll",          "PowerAverage",
        "PowerMaximum",     "CadenceAll",      "CadenceAverage",    "CadenceMaximum",
        "AltitudeAll",      "AltitudeMinimum", "AltitudeAverage",   "AltitudeMaximum",
        "HeartAll",         "HeartMinimum",    "HeartAverage",      "HeartMaximum",
        "Ascent",           "Heart Exercise Zones", "Heart Training Zones", "Power Training Zones",
        "PedalIndex",       "PedalBalance",    "Power to Weight Ratio", "Triathlon Splits",
        "Swim Split",       "Bike Split",      "Run Split",         "Transition 1",
        "Transition 2",     "Points",          "Target vs Actual",  "Position",
        "Category Position", "Competitors",    "Category Competitors"};
    return items;
}

const QStringList &ChartPeriodItems() {
    static const QStringList items{"Individual workout", "Day", "Week", "Month", "Year"};
    return items;
}

const QStringList &ChartGroupItems() {
    static const QStringList items{"Athlete", "Sport", "Type", "Event", "Wetsuits", "Bikes", "Shoes"};
    return items;
}

// Puts a space in front and another before the first "Average", "Maximum" or "Minimum". For
// example, "PowerAverage" becomes " Power Average"; the text is used as the series title suffix.
QString SeriesSuffix(const QString &AValue) {
    QString result = QLatin1Char(' ') + AValue;
    for (const char *word : {"Average", "Maximum", "Minimum"}) {
        const int at = result.indexOf(QLatin1String(word));
        if (at >= 0)
            result.insert(at, QLatin1Char(' '));
    }
    return result;
}

// An invalid colour becomes white; otherwise each channel is flipped, so (255, 0, 0) becomes (0,
// 255, 255).
QColor InvertColour(const QColor &AColour) {
    if (!AColour.isValid())
        return QColor(Qt::white);
    return QColor(255 - AColour.red(), 255 - AColour.green(), 255 - AColour.blue());
}

// Only arrangements 0 to 3 (athlete, sport, type, event) have a colour table. Any other index,
// including -1 for an unknown arrangement, gives an invalid colour, so the caller falls back to
// the chart's automatic colour.
QColor GroupColour(const TChartTables &ATables, int AArrangement, const QString &AValue) {
    hv::DataSet *table = nullptr;
    QString key;
    switch (AArrangement) {
    case 0: table = ATables.Athletes; key = QStringLiteral("Name"); break;
    case 1: table = ATables.Sports; key = QStringLiteral("Sport"); break;
    case 2: table = ATables.Types; key = QStringLiteral("Type"); break;
    case 3: table = ATables.Events; key = QStringLiteral("Event"); break;
    default: return QColor();
    }
    if (!table || !table->Active() || !table->FindField(QStringLiteral("Colour")))
        return QColor();
    // A look-up leaves the table's cursor where it is.
    const QVariant found = table->Lookup(key, AValue, key + QStringLiteral(";Colour"));
    // A failed look-up gives no list, so a missing group value also gives no colour.
    if (found.typeId() != QMetaType::QVariantList)
        return QColor();
    // The look-up returns key and colour in that order, so item 1 is the stored BGR colour; a
    // stored 0 is shown as white.
    const quint32 colour = found.toList().value(1).toUInt();
    return colour == 0 ? QColor(Qt::white) : ColorFromBGR(colour);
}

// ---- periods ------------------------------------------------------------------------------

int ChartPeriodOf(const QString &APeriod) { return int(ChartPeriodItems().indexOf(APeriod)); }

// A workout keeps its full date-time, so each exercise gets its own point unless two share a
// timestamp.
TDateTime PeriodStart(TChartPeriod APeriod, TDateTime ADateTime) {
    switch (APeriod) {
    case cpWorkout: return ADateTime;
    case cpDay: return DateOf(ADateTime);
    case cpWeek: return StartOfTheWeek(ADateTime);
    case cpMonth: return StartOfTheMonth(ADateTime);
    case cpYear: return StartOfTheYear(ADateTime);
    }
    return ADateTime;
}

TDateTime PeriodEnd(TChartPeriod APeriod, TDateTime ADateTime) {
    switch (APeriod) {
    case cpWorkout:
    case cpDay: return EndOfTheDay(ADateTime);
    // A week ends at the end of its sixth day after the week's start day.
    case cpWeek: return EndOfTheDay(StartOfTheWeek(ADateTime) + 6);
    case cpMonth: return EndOfTheMonth(ADateTime);
    case cpYear: return EndOfTheDay(EncodeDate(YearOf(ADateTime), 12, 31));
    }
    return ADateTime;
}

// Workout periods step by one day here, the same as days, so gap filling treats them as days.
TDateTime NextPeriodStart(TChartPeriod APeriod, TDateTime AStart) {
    switch (APeriod) {
    case cpWorkout:
    case cpDay: return AStart + 1;
    case cpWeek: return AStart + 7;
    case cpMonth: return IncMonth(AStart, 1);
    case cpYear: return IncYear(AStart, 1);
    }
    return AStart + 1;
}

QString PeriodLabel(TChartPeriod APeriod, TDateTime AStart) {
    switch (APeriod) {
    case cpWeek:
        // A week's label is its start and end date joined by hyphens around a carriage return.
        return FormatDateTime(QStringLiteral("dd mmm yy"), AStart) + QStringLiteral("-\r-") +
               FormatDateTime(QStringLiteral("dd mmm yy"), PeriodEnd(cpWeek, AStart));
    case cpMonth: return FormatDateTime(QStringLiteral("mmm yy"), AStart);
    case cpYear: return FormatDateTime(QStringLiteral("yyyy"), AStart);
    default: return FormatDateTime(QStringLiteral("dd mmm yy"), AStart);
    }
}

// ---- axes and filter -----------------------------------------------------------------------

bool IsDurationValue(const QString &AValue, bool ALeft) {
    static const QStringList durations{"Duration",     "Swim Split",   "Bike Split", "Run Split",       "Transition 1",
                                       "Transition 2", "Pace",         "Triathlon Splits"};
    // "Target vs Actual" counts as a duration only on the left axis, because target mode draws
    // durations there.
    return durations.contains(AValue) || (ALeft && AValue == kTargetVsActual);
}

QString DurationLabel(double ADays) {
    // Whole milliseconds first, so 1.5 days is 36 hours and not 35:59:59.
    const int64_t ms = std::llabs(Round(ADays * MSecsPerDay));
    const int64_t seconds = ms / 1000;
    QString text = Format(QStringLiteral("%d:%2.2d:%2.2d"),
                          {qlonglong(seconds / 3600), qlonglong(seconds / 60 % 60), qlonglong(seconds % 60)});
    // The sign is added only when something remains after rounding, so a tiny negative shows as
    // "0:00:00".
    if (ADays < 0 && ms > 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// On empty or unparsable text, or a non-finite number, this returns false and leaves AText
// unchanged. For example, "0.25" becomes "6:00:00".
bool DurationAxisLabel(QString &AText) {
    QString text = AText;
    text.remove(hv::formatSettings().thousandSeparator);
    double days = 0;
    if (text.trimmed().isEmpty() || !TryStrToFloat(text.trimmed(), days) || !std::isfinite(days))
        return false;
    AText = DurationLabel(days);
    return true;
}

// The four checked lists become the Group, Person, Event and Sport clauses, in that order, joined
// by AND. The date range is always first, and the hide-future clause follows it when set.
QString ChartFilterText(const QStringList AChecked[4], bool AHideFuture, TDateTime ANow, TDateTime AStart,
                        TDateTime AEnd, const hv::FormatSettings &AFormat) {
    static const char *const heads[4] = {"(Group in (", "(Person in (", "(Event  in (", "(Sport in ("};
    auto date = [&AFormat](TDateTime ADate) {
        return QuotedStr(FormatDateTime(AFormat.shortDatePattern, ADate, AFormat));
    };
    auto dropTrailingAnd = [](QString &AText) {
        // Removes a trailing "AND " so the expression does not end on a dangling operator; an
        // empty text is left alone.
        if (AText.length() > 3 && AText.endsWith(QLatin1String("AND ")))
            AText.chop(4);
    };
    QString text;
    for (int i = 0; i < 4; ++i) {
        if (AChecked[i].isEmpty())
            continue;
        QStringList names;
        for (const QString &name : AChecked[i])
            names << QuotedStr(name);
        text += QLatin1String(heads[i]) + names.join(QStringLiteral(", ")) + QStringLiteral(")) AND ");
    }
    dropTrailingAnd(text);
    if (AHideFuture)
        text.prepend(QStringLiteral("(DateTime < ") + date(ANow + 1) + QStringLiteral(") AND "));
    // The end date is inclusive: the test is "before the day after AEnd".
    text.prepend(QStringLiteral("((DateTime >= ") + date(AStart) + QStringLiteral(") AND (DateTime < ") +
                 date(AEnd + 1) + QStringLiteral(")) AND "));
    dropTrailingAnd(text);
    return text;
}

// For the fixed periods only AStart moves. A custom range keeps its length: 1st to 7th gives 6 + 1
// = 7 days, so stepping +1 gives 8th to 14th.
void StepDisplayPeriod(THVDisplayPeriod APeriod, int ADirection, TDateTime &AStart, TDateTime &AEnd) {
    switch (APeriod) {
    case dpDay: AStart = IncDay(AStart, ADirection); break;
    case dpWeek: AStart = IncDay(AStart, 7 * ADirection); break;
    case dpMonth: AStart = IncMonth(AStart, ADirection); break;
    case dpYear: AStart = IncYear(AStart, ADirection); break;
    case dpCustom: {
        const int days = int(DaysBetween(AEnd, AStart)) + 1;
        AStart = IncDay(AStart, days * ADirection);
        AEnd = IncDay(AEnd, days * ADirection);
        break;
    }
    }
}

// ---- styles ------------------------------------------------------------------------------------

namespace {

// ANDs each channel with the mask to darken it; with 0xA0, a channel of 0xFF becomes 0xA0 and 0x7F
// becomes 0x20.
QColor Masked(const QColor &AColour, QRgb AMask) { return QColor::fromRgb(AColour.rgb() & AMask); }

// Changes only the series on the requested axis. An index outside 0 to 3 (such as the hidden pie
// item or -1) keeps each series' type, but still resets bar widths and pens.
void ApplySeriesStyle(hv::ChartModel &AChart, bool ALeft, int AStyleIndex) {
    static const hv::SeriesType types[4] = {hv::SeriesType::Line, hv::SeriesType::Point, hv::SeriesType::Area,
                                            hv::SeriesType::Bar};
    for (int i = 0; i < AChart.SeriesCount(); ++i) {
        hv::Series &s = AChart.SeriesAt(i);
        if ((s.VertAxis == hv::VertAxisKind::Left) != ALeft)
            continue;
        if (AStyleIndex >= 0 && AStyleIndex < 4) {
            s.Type = types[AStyleIndex];
            // Point markers are drawn only for the point style; every other style hides them.
            s.PointerVisible = s.Type == hv::SeriesType::Point;
        }
        if (s.Type == hv::SeriesType::Bar)
            s.BarWidthPercent = ALeft ? 90 : 80;
        ColourSeriesPens(s);
    }
}

} // namespace

void ApplyLeftSeriesStyle(hv::ChartModel &AChart, int AStyleIndex) { ApplySeriesStyle(AChart, true, AStyleIndex); }

void ApplyRightSeriesStyle(hv::ChartModel &AChart, int AStyleIndex) { ApplySeriesStyle(AChart, false, AStyleIndex); }

// Marks take the series colour. Arrows, frames, outline and pointer pen use darkened versions so
// they stand out against it.
void ColourSeriesPens(hv::Series &ASeries) {
    const QColor colour = ASeries.Color;
    ASeries.Marks.ArrowColor = Masked(colour, 0xA0A0A0);
    ASeries.Marks.FrameColor = Masked(colour, 0xA0A0A0);
    ASeries.Marks.BackColor = colour;
    ASeries.OutlineColor = Masked(colour, 0xC0C0C0);
    ASeries.PointerPenColor = Masked(colour, 0xC0C0C0);
}

// ---- the builder -----------------------------------------------------------------------------------

// What one value choice adds per group: the field, the title's suffix, a fixed colour.
struct TSummaryChartBuilder::TValueSeries {
    // Name of the exercise field that supplies the values.
    QString Field;
    QString Suffix;
    QColor Colour;              // invalid: automatic or the group's
    // Derived from the field name in Value().
    int Tag = 0;                // 1 durations, 2 zones, 0 others (the chart's value marks)
    // How repeated values in one period combine: added, the largest kept, or the smallest kept.
    enum TRule { Sum, Larger, Smaller } Rule = Sum;
    bool Average = false;       // the points are means of the values
    // Count adds 1 per exercise and needs no field; Distance is converted by the sport's unit.
    bool Count = false, Distance = false;
    // Resolved at the start of each Build; null if the field is missing, and those exercises then
    // add 0.
    hv::Field *Source = nullptr;
};

// X is kept ascending, and Y, Labels and Counters run parallel to it. Counters holds how many
// exercises fell into each point.
struct TSummaryChartBuilder::TSeriesData {
    hv::Series *Series = nullptr;
    bool Average = false;
    std::vector<double> X, Y;
    std::vector<QString> Labels;
    std::vector<int> Counters;
};

// The series of every value choice for one group value, resolved once per run.
struct TSummaryChartBuilder::TGroupSlots {
    // Indexed by position in FLeftValues / FRightValues; filled lazily by AddSeriesValue.
    std::vector<TSeriesData *> Left, Right;
    TSeriesData *Target = nullptr;
};

namespace {

using TValueSeries = TSummaryChartBuilder::TValueSeries;

// The default ABGR is a sentinel meaning "no fixed colour", which leaves Colour invalid.
TValueSeries Value(const QString &AField, const QString &ASuffix, QRgb ABGR = 0xFFFFFFFFu) {
    TValueSeries v;
    v.Field = AField;
    v.Suffix = ASuffix;
    if (ABGR != 0xFFFFFFFFu)
        v.Colour = ColorFromBGR(ABGR);
    v.Tag = AField.contains(QLatin1String("Duration")) || AField.contains(QLatin1String("Pace")) ? 1
            : AField.contains(QLatin1String("Zone"))                                              ? 2
                                                                                                   : 0;
    // A field name with "Max" keeps the largest value per period and one with "Min" keeps the
    // smallest. For example, "HeartMaximum" becomes Larger and "Duration" becomes Sum.
    v.Rule = AField.contains(QLatin1String("Max"))   ? TValueSeries::Larger
             : AField.contains(QLatin1String("Min")) ? TValueSeries::Smaller
                                                     : TValueSeries::Sum;
    // Means are decided by what the series holds, never by the group's own name.
    v.Average = ASuffix.contains(QLatin1String("Average")) || ASuffix.contains(QLatin1String("Zone")) ||
                ASuffix.contains(QLatin1String("Pace"));
    v.Count = AField == QLatin1String("Count");
    v.Distance = AField == QLatin1String("Distance");
    return v;
}

// The series of a value choice; AZones is set for the zone choices, which draw as bars
// stacked to 100 %.
std::vector<TValueSeries> ValueSeries(const QString &AItem, bool ALeft, bool &AZones) {
    AZones = false;
    const QString S = QStringLiteral(" ");
    // These choices add no value series; target mode builds its own left series in Build.
    if (AItem == kNothing || AItem == kTargetVsActual || AItem.isEmpty())
        return {};
    if (AItem == QLatin1String("Count"))
        return {Value("Count", QString())};
    if (AItem == QLatin1String("Speed"))
        return {Value("Maximum", " Speed Maximum"), Value("Average", " Speed Average")};
    if (AItem == QLatin1String("Pace"))
        return {Value("PaceAverage", " Pace")};
    if (AItem == QLatin1String("PowerAll"))
        return {Value("PowerAverage", " Power Average"), Value("PowerMaximum", " Power Maximum")};
    if (AItem == QLatin1String("CadenceAll"))
        return {Value("CadenceMaximum", " Cadence Maximum"), Value("CadenceAverage", " Cadence Average")};
    if (AItem == QLatin1String("AltitudeAll"))
        return {Value("AltitudeMaximum", " Altitude Maximum"), Value("AltitudeAverage", " Altitude Average"),
                Value("AltitudeMinimum", ALeft ? " Altitide Minimum" : " Altitude Minimum")};
    if (AItem == QLatin1String("Ascent"))
        return {Value("AltitudeClimbed", " Ascent")};
    if (AItem == QLatin1String("HeartAll"))
        return {Value("HeartMaximum", " Heart Maximum"), Value("HeartAverage", " Heart Average"),
                Value("HeartMinimum", " Heart Minimum")};
    if (AItem == QLatin1String("Heart Exercise Zones")) {
        AZones = true;
        return {Value("HeartBelowZone", " Below Zone", 0x9DFFFF), Value("HeartInZone", " In Zone", 0x9DF7CE),
                Value("HeartAboveZone", " Above Zone", 0x9DADFF)};
    }
    if (AItem == QLatin1String("Heart Training Zones")) {
        AZones = true;
        return {Value("HZone5", S + Options.HRZone5Name, 0xFFFFCD), Value("HZone4", S + Options.HRZone4Name, 0x9DF7CE),
                Value("HZone3", S + Options.HRZone3Name, 0x9DFFFF), Value("HZone2", S + Options.HRZone2Name, 0x9DCEFF),
                Value("HZone1", S + Options.HRZone1Name, 0x9DADFF)};
    }
    if (AItem == QLatin1String("Power Training Zones")) {
        AZones = true;
        return {Value("PZone7", S + Options.PZone6Name, 0xFFFFCD), Value("PZone6", S + Options.PZone5Name, 0x9DF7CE),
                Value("PZone5", S + Options.PZone4Name, 0x9DFFFF), Value("PZone4", S + Options.PZone3Name, 0x9DCEFF),
                Value("PZone3", S + Options.PZone2Name, 0x9DADFF), Value("PZone2", S + Options.PZone1Name, 0xFFBEDF),
                Value("PZone1", S + Options.PZone0Name, 0xFFB59D)};
    }
    if (AItem == QLatin1String("Triathlon Splits"))
        return {Value("CustomDuration1", " Swim Split"), Value("CustomDuration2", " T1"),
                Value("CustomDuration3", " Bike Split"), Value("CustomDuration4", " T2"),
                Value("CustomDuration5", " Run Split")};
    struct TSingle { const char *item, *field, *suffix; };
    static const TSingle singles[] = {
        {"Swim Split", "CustomDuration1", " Swim Split"},
        {"Bike Split", "CustomDuration3", " Bike Split"},
        {"Run Split", "CustomDuration5", " Run Split"},
        {"Transition 1", "CustomDuration2", " Custom Time 1"},
        {"Transition 2", "CustomDuration4", " Custom Time 2"},
        {"Position", "CustomNumber2", " Position"},
        {"Category Position", "CustomNumber4", " Category Position"},
        {"Competitors", "CustomNumber3", " Competitors"},
        {"Category Competitors", "CustomNumber5", " Category Competitors"},
        {"Power to Weight Ratio", "PowerToWeight", " Power to Weight Ratio"},
    };
    for (const TSingle &s : singles)
        if (AItem == QLatin1String(s.item))
            return {Value(QString::fromLatin1(s.field), QString::fromLatin1(s.suffix))};
    // Any other item uses its own text as the field name. For example, "HeartMinimum" reads field
    // HeartMinimum with suffix " Heart Minimum" and the Smaller rule.
    return {Value(AItem, SeriesSuffix(AItem))};
}

// Frozen controls for the run, released on every way out.
struct TFrozen {
    std::vector<hv::DataSet *> sets;
    explicit TFrozen(std::initializer_list<hv::DataSet *> ASets) {
        for (hv::DataSet *s : ASets)
            if (s) {
                s->DisableControls();
                sets.push_back(s);
            }
    }
    ~TFrozen() {
        for (hv::DataSet *s : sets)
            s->EnableControls();
    }
};

} // namespace

TSummaryChartBuilder::TSummaryChartBuilder(THVGraph &AChart, const TChartTables &ATables)
    : FChart(AChart), FTables(ATables) {}

TSummaryChartBuilder::~TSummaryChartBuilder() = default;

// Linear search; a series not created by the last Build gives an empty list.
std::vector<int> TSummaryChartBuilder::Counters(const hv::Series &ASeries) const {
    for (const auto &s : FSeries)
        if (s->Series == &ASeries)
            return s->Counters;
    return {};
}

// Series are found by title separately per axis, so the same title on left and right gives two
// series.
TSummaryChartBuilder::TSeriesData &TSummaryChartBuilder::FindOrAddSeries(const QString &ATitle, bool ALeft,
                                                                         bool AInvert, const QColor &AColour,
                                                                         const QString &AGroupValue) {
    if (TSeriesData *found = FByTitle[ALeft ? 0 : 1].value(ATitle))
        return *found;
    hv::Series &series = FChart.AddSeries(hv::SeriesType::Bar, ATitle);
    QColor colour = AColour;
    // An explicit colour wins. Otherwise the group's table colour is used only when the chart's
    // colour option is on, and inversion is applied to whichever colour was chosen.
    if (!colour.isValid() && FChart.ChartColour)
        colour = GroupColour(FTables, FArrangementIndex, AGroupValue);
    if (AInvert)
        colour = InvertColour(colour);
    if (colour.isValid())
        series.Color = colour;
    // Enough decimals that the stored values are not rounded when shown.
    series.ValueFormat = QStringLiteral("0.000000000000000");
    series.VertAxis = ALeft ? hv::VertAxisKind::Left : hv::VertAxisKind::Right;
    series.Marks.Visible = false;
    auto data = std::make_unique<TSeriesData>();
    data->Series = &series;
    // FSeries owns the data through unique_ptr. The pointers in FByTitle and the group slots stay
    // valid while FSeries grows, because the objects do not move.
    FSeries.push_back(std::move(data));
    FByTitle[ALeft ? 0 : 1].insert(ATitle, FSeries.back().get());
    return *FSeries.back();
}

// Returns the index of an existing point at AX. Otherwise it returns -1, and with ACreate it first
// inserts AValue with a counter of 1. So a caller only combines values on the second and later
// hits in a period.
int TSummaryChartBuilder::PointAt(TSeriesData &ASeries, double AX, bool ACreate, double AValue) {
    // Exercises come in date order, so a point is the last one or a new one at the end.
    int index = -1;
    // Fast path: the row falls in the same period as the series' last point.
    if (!ASeries.X.empty() && ASeries.X.back() == AX) {
        index = int(ASeries.X.size()) - 1;
    } else if (!ASeries.X.empty() && AX < ASeries.X.back()) {
        const auto it = std::lower_bound(ASeries.X.begin(), ASeries.X.end(), AX);
        if (it != ASeries.X.end() && *it == AX)
            index = int(it - ASeries.X.begin());
    }
    if (index >= 0 || !ACreate)
        return index;
    // The label of a period is made once for all the points of that period.
    if (!FHaveLabel || FLabelX != FX) {
        FLabel = PeriodLabel(FPeriod, FX);
        FLabelX = FX;
        FHaveLabel = true;
    }
    const auto at = std::upper_bound(ASeries.X.begin(), ASeries.X.end(), AX) - ASeries.X.begin();
    ASeries.X.insert(ASeries.X.begin() + at, AX);
    ASeries.Y.insert(ASeries.Y.begin() + at, AValue);
    ASeries.Labels.insert(ASeries.Labels.begin() + at, FLabel);
    ASeries.Counters.insert(ASeries.Counters.begin() + at, 1);
    return -1;
}

void TSummaryChartBuilder::AddSeriesValue(const TValueSeries &AValue, bool ALeft) {
    std::vector<TSeriesData *> &list = ALeft ? FGroup->Left : FGroup->Right;
    const std::vector<TValueSeries> &values = ALeft ? FLeftValues : FRightValues;
    // The slot list is sized on first use, to one entry per value choice of that axis.
    if (list.empty())
        list.resize(values.size(), nullptr);
    // AValue must be an element of FLeftValues or FRightValues; its offset in that vector picks
    // the group's slot.
    const size_t slot = size_t(&AValue - values.data());
    TSeriesData *&data = list[slot];
    if (!data) {
        // The title is group value plus suffix, for example group "Run" and " Heart Maximum" give
        // "Run Heart Maximum".
        data = &FindOrAddSeries(FGroupValue + AValue.Suffix, ALeft, false, AValue.Colour, FGroupValue);
        data->Series->Tag = AValue.Tag;
        data->Average = AValue.Average;
    }

    double value = 1;
    if (AValue.Count) {
        value = 1;
    } else if (!AValue.Source) {
        value = 0;
    } else if (AValue.Distance) {
        value = AValue.Source->AsFloat();
        const QString sport = FSportField ? FSportField->AsString() : QString();
        auto unit = FSportUnits.find(sport);
        // Each sport's unit is looked up once per build and cached, so later rows skip the table.
        if (unit == FSportUnits.end()) {
            // The unit of each sport is looked up once; a sport not in the table keeps its value.
            TSportUnit found;
            if (FTables.Sports && FTables.Sports->Active()) {
                const QVariant u = FTables.Sports->Lookup(QStringLiteral("Sport"), sport, QStringLiteral("Sport;Unit"));
                found.Known = u.typeId() == QMetaType::QVariantList;
                if (found.Known)
                    found.Unit = u.toList().value(1).toString();
            }
            unit = FSportUnits.insert(sport, found);
        }
        if (unit->Known) {
            switch (FChart.DistanceConversion) {
            case dcKM: value = DistanceToKM(unit->Unit, value); break;
            case dcMetre: value = DistanceToMetres(unit->Unit, value); break;
            case dcMile: value = DistanceToMiles(unit->Unit, value); break;
            case dcYard: value = DistanceToYards(unit->Unit, value); break;
            case dcDefault: break;
            }
        }
    } else {
        value = AValue.Source->AsFloat();
    }
    // Zero values are skipped unless the chart shows zeros, so they neither create a point nor
    // count towards an average.
    if (std::fabs(value) <= 1e-12 && !FChart.ZeroValues)
        return;

    const int index = PointAt(*data, FX, true, value);
    // A new point already holds this value and a count of 1, so there is nothing left to combine.
    if (index < 0)
        return;
    double &y = data->Y[size_t(index)];
    ++data->Counters[size_t(index)];
    switch (AValue.Rule) {
    case TValueSeries::Larger: y = std::max(y, value); break;
    case TValueSeries::Smaller: y = std::min(y, value); break;
    // For example, two exercises of 10 and 5 in one week: the first creates Y = 10, the second
    // makes Y = 15 with a count of 2. An averaged series later becomes 7.5.
    case TValueSeries::Sum: y += value; break;
    }
}

// Each group gets one target series. It is titled with the athlete of the row that created it,
// drawn on the left axis in an inverted colour, and tagged as a duration.
void TSummaryChartBuilder::AddTarget() {
    const QString athlete = FPersonField ? FPersonField->AsString() : QString();
    TSeriesData *&target = FGroup->Target;
    if (!target) {
        target = &FindOrAddSeries(athlete + QStringLiteral(" Target Duration"), true, true, QColor(), FGroupValue);
        target->Series->Tag = 1;
    }
    // Only the first exercise of a period sets the target, so several exercises in one week do not
    // add it again.
    if (PointAt(*target, FX, false, 0) >= 0)
        return;
    // The weekly target is looked up by athlete and the row's week code, and defaults to 0 hours.
    // Dividing by 24 turns hours into days, the unit of the duration axis.
    const double hours = FTargets.value(athlete + QLatin1Char('\n') + PlannerWeekCode(FDateTime), 0.0);
    PointAt(*target, FX, true, hours / 24.0);
}

// Adds zero points for empty periods between the earliest exercise and the end of the latest
// period. This is done only for the first series, only when its axis is in bar style, and never
// for single workouts.
void TSummaryChartBuilder::FillGaps(TChartPeriod APeriod, TDateTime AEarliest, TDateTime ALatestEnd) {
    if (FSeries.empty() || APeriod == cpWorkout)
        return;
    TSeriesData &first = *FSeries.front();
    const bool left = first.Series->VertAxis == hv::VertAxisKind::Left;
    if ((left ? FChart.StyleLeftIndex : FChart.StyleRightIndex) != 3)
        return;
    for (TDateTime date = AEarliest; date < ALatestEnd;) {
        const TDateTime start = PeriodStart(APeriod, date);
        if (PointAt(first, start, false, 0) < 0) {
            FX = start;
            PointAt(first, start, true, 0);
            // The inserted point's counter is set to 0, so Counters reports it as holding no
            // exercise.
            first.Counters[size_t(std::lower_bound(first.X.begin(), first.X.end(), start) - first.X.begin())] = 0;
        }
        date = NextPeriodStart(APeriod, start);
    }
}

// Copies the buffers into the chart series in ascending X order; this runs after averaging and gap
// filling.
void TSummaryChartBuilder::Publish() {
    for (const auto &data : FSeries) {
        hv::Series &s = *data->Series;
        s.Reserve(int(data->X.size()));
        for (size_t i = 0; i < data->X.size(); ++i)
            s.AddXY(data->X[i], data->Y[i], data->Labels[i]);
    }
}

bool TSummaryChartBuilder::Build(const QString &APeriod, const QString &AArrangement, const QString &ALeft,
                                 const QString &ARight, bool ATargetMode) {
    // Each run starts from nothing: all series and caches are dropped. If the exercise table is
    // missing or inactive, the chart is left empty and false is returned.
    FSeries.clear();
    FByTitle[0].clear();
    FByTitle[1].clear();
    FGroups.clear();
    FTargets.clear();
    FSportUnits.clear();
    FGroup = nullptr;
    FHaveLabel = false;
    FChart.RemoveAllSeries();
    hv::DataSet *exercises = FTables.Exercises;
    if (!exercises || !exercises->Active())
        return false;

    // An unknown period name gives -1, which is clamped to 0, the single-workout period.
    FPeriod = TChartPeriod(std::max(0, ChartPeriodOf(APeriod)));
    FArrangementIndex = int(ChartGroupItems().indexOf(AArrangement));
    QString groupField = AArrangement;
    if (AArrangement == QLatin1String("Athlete")) groupField = QStringLiteral("Person");
    else if (AArrangement == QLatin1String("Type")) groupField = QStringLiteral("Group");
    else if (AArrangement == QLatin1String("Wetsuits")) groupField = QStringLiteral("CustomTextA");
    else if (AArrangement == QLatin1String("Bikes")) groupField = QStringLiteral("CustomTextC");
    else if (AArrangement == QLatin1String("Shoes")) groupField = QStringLiteral("CustomTextE");

    // Zone choices force the bar style and 100 % stacking for their axis. The flag is reset by
    // each ValueSeries call, so the two axes are checked separately.
    bool zones = false;
    FLeftValues = ValueSeries(ALeft, true, zones);
    if (zones) {
        FChart.StyleLeftIndex = 3;
        FChart.SetStacked(ssPercentage);
    }
    FRightValues = ValueSeries(ARight, false, zones);
    if (zones) {
        FChart.StyleRightIndex = 3;
        FChart.SetStacked(ssPercentage);
    }
    // Count values never read a field; every other value looks up its field once here, not on each
    // row.
    for (auto *values : {&FLeftValues, &FRightValues})
        for (TValueSeries &v : *values)
            v.Source = v.Count ? nullptr : exercises->FindField(v.Field);
    FGroupField = exercises->FindField(groupField);
    FDateField = exercises->FindField(QStringLiteral("DateTime"));
    FSportField = exercises->FindField(QStringLiteral("Sport"));
    FPersonField = exercises->FindField(QStringLiteral("Person"));

    if (ATargetMode) {
        // The weekly targets are read once per run through a cursor of their own, so the
        // calendar's table keeps its position and filter.
        if (FTables.Weeks && FTables.Weeks->Active()) {
            hv::DataSet weeks;
            weeks.CloneCursor(*FTables.Weeks, true);
            hv::Field *athlete = weeks.FindField(QStringLiteral("Athlete"));
            hv::Field *code = weeks.FindField(QStringLiteral("Date"));
            hv::Field *hours = weeks.FindField(QStringLiteral("target"));
            if (athlete && code && hours)
                for (weeks.First(); !weeks.Eof(); weeks.Next()) {
                    const QString key = athlete->AsString() + QLatin1Char('\n') + code->AsString();
                    // Only the first row for each athlete and week code is kept.
                    if (!FTargets.contains(key))
                        FTargets.insert(key, hours->AsFloat());
                }
        }
        // In target mode the left choice is replaced by one actual-duration series, which is drawn
        // next to the target series.
        FLeftValues = {Value(QStringLiteral("Duration"), SeriesSuffix(QStringLiteral("Actual ") + ALeft))};
        FLeftValues.front().Source = exercises->FindField(QStringLiteral("Duration"));
    }

    // Start values that any real row replaces; if there are no rows, earliest stays above
    // latestEnd and FillGaps adds nothing.
    TDateTime earliest = 1.7e308;
    TDateTime latestEnd = 4.9e-324;
    {
        const TFrozen frozen{FTables.Sports, exercises};
        // An order already in place is kept, so a run does not sort the rows again.
        if (exercises->IndexFieldNames() != QLatin1String("DateTime"))
            exercises->SetIndexFieldNames(QStringLiteral("DateTime"));
        double lastX = -1.7e308;
        for (exercises->First(); !exercises->Eof(); exercises->Next()) {
            FDateTime = FDateField ? FDateField->AsDateTime() : 0.0;
            earliest = std::min(earliest, FDateTime);
            FX = PeriodStart(FPeriod, FDateTime);
            // Rows are sorted by date, so the period end changes only when the period start
            // changes; every workout is its own period.
            if (FX != lastX || FPeriod == cpWorkout) {
                latestEnd = std::max(latestEnd, PeriodEnd(FPeriod, FDateTime));
                lastX = FX;
            }
            const QString group = FGroupField ? FGroupField->AsString() : QString();
            // Groups come interleaved in date order. A map keeps each group's slots for the whole
            // run, and they are looked up only when the group value changes.
            if (!FGroup || group != FGroupValue) {
                FGroupValue = group;
                std::shared_ptr<TGroupSlots> &slot = FGroups[FGroupValue];
                if (!slot)
                    slot = std::make_shared<TGroupSlots>();
                FGroup = slot.get();
            }
            // Left values come before the target and right values after it. Because series are
            // created on first use in this order, FSeries.front() is the first left series where
            // one exists.
            for (const TValueSeries &v : FLeftValues)
                AddSeriesValue(v, true);
            if (ATargetMode)
                AddTarget();
            for (const TValueSeries &v : FRightValues)
                AddSeriesValue(v, false);
        }
        // Averaged series are divided by each point's count only after all rows have been summed.
        for (const auto &data : FSeries)
            if (data->Average)
                for (size_t i = 0; i < data->Y.size(); ++i)
                    if (data->Counters[i] > 0)
                        data->Y[i] /= data->Counters[i];
        FillGaps(FPeriod, earliest, latestEnd);
        Publish();
    }
    // Styles are applied after the frozen block ends, and they replace the bar type that every
    // series was created with.
    ApplyLeftSeriesStyle(FChart, FChart.StyleLeftIndex);
    ApplyRightSeriesStyle(FChart, FChart.StyleRightIndex);
    return true;
}

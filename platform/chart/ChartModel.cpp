/*
 * Stores chart data and answers the queries that need a current layout. Axis maps values to pixels
 * between FStart and FEnd. Series keeps x and y values with optional per-point labels and colours,
 * plus a cached range and a sortedness flag that adding, setting, inserting, deleting and clearing
 * keep current. ChartModel owns the series and custom axes and works out bar slots, stacked
 * extents and axis data ranges; it also handles zoom and scroll with a saved state for undo,
 * thinned point lists and hit tests. BarExtent, BarRect, VisiblePoints, ClickedPoint, ZoomRect and
 * ScrollBy call Layout first, so they read the extents and axis pixel ends for the current size.
 */
#include "platform/chart/Chart.h"
#include "platform/chart/ChartLayout.h"
#include "platform/core/HVCompat.h"

#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace hv {

// ---- Axis ---------------------------------------------------------------------------------------

Axis::Axis(AxisPlacement placement, bool custom) : FPlacement(placement), FCustom(custom) {}

// Reversed bounds are swapped; a range set here stays, because Layout no longer replaces it with
// the data range.
void Axis::SetMinMax(double AMin, double AMax) {
    if (AMin > AMax)
        std::swap(AMin, AMax);
    Minimum = AMin;
    Maximum = AMax;
    Automatic = false;
}

// Linear map of Minimum..Maximum onto FStart..FEnd, flipped when Inverted. Vertical axes start at
// the bottom pixel, so with 0..100 on FStart 400 and FEnd 100, value 25 lands at 400 + 0.25 * -300
// = 325. An empty or reversed range maps every value to FStart.
double Axis::CalcPosValue(double AValue) const {
    const double range = Maximum - Minimum;
    if (range <= 0)
        return FStart;
    double f = (AValue - Minimum) / range;
    if (Inverted)
        f = 1.0 - f;
    return FStart + f * (FEnd - FStart);
}

// Inverse of CalcPosValue; with equal pixel ends every pixel gives Minimum.
double Axis::CalcPosPoint(double APixel) const {
    if (FEnd == FStart)
        return Minimum;
    double f = (APixel - FStart) / double(FEnd - FStart);
    if (Inverted)
        f = 1.0 - f;
    return Minimum + f * (Maximum - Minimum);
}

// ---- Series ---------------------------------------------------------------------------------------

Series::Series(ChartModel *AOwner, SeriesType AType) : Type(AType), FOwner(AOwner) {
    if (AType == SeriesType::Point)
        PointerVisible = true;
}

// Labels may be fewer than points or absent, and the unsigned cast turns a negative index into an
// out-of-range one; each of these gives an empty label.
QString Series::Label(int i) const {
    return size_t(i) < FLabels.size() ? FLabels[size_t(i)] : QString();
}

// A stored 0 means no colour of its own; such points, and indexes past the colour list, take the
// series colour.
QColor Series::PointColor(int i) const {
    if (size_t(i) < FColors.size() && FColors[size_t(i)] != 0)
        return QColor::fromRgba(FColors[size_t(i)]);
    return Color;
}

void Series::Extend(double x, double y) {
    // The negated comparison also catches NaN, which marks the series unsorted and so turns off
    // its binary searches.
    if (!FX.empty() && !(x >= FX.back()))
        FSorted = false;  // a value that is not a number counts as out of order
    // Values that are not numbers take no part in the ranges (and are not drawn).
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // Only finite pairs widen the range, and the first such pair starts it.
    if (!FHasRange) {
        FHasRange = true;
        FMinX = FMaxX = x;
        FMinY = FMaxY = y;
    } else {
        FMinX = std::min(FMinX, x);
        FMaxX = std::max(FMaxX, x);
        FMinY = std::min(FMinY, y);
        FMaxY = std::max(FMaxY, y);
    }
}

// A full rescan is needed after edits that can shrink the range or break the order, which the
// incremental Extend cannot undo.
void Series::Recompute() {
    FSorted = true;
    FHasRange = false;
    FMinX = FMaxX = FMinY = FMaxY = 0;
    for (size_t i = 0; i < FX.size(); ++i) {
        if (i > 0 && !(FX[i] >= FX[i - 1]))
            FSorted = false;
        if (!std::isfinite(FX[i]) || !std::isfinite(FY[i]))
            continue;
        if (!FHasRange) {
            FHasRange = true;
            FMinX = FMaxX = FX[i];
            FMinY = FMaxY = FY[i];
            continue;
        }
        FMinX = std::min(FMinX, FX[i]);
        FMaxX = std::max(FMaxX, FX[i]);
        FMinY = std::min(FMinY, FY[i]);
        FMaxY = std::max(FMaxY, FY[i]);
    }
}

void Series::Changed() {
    if (FOwner)
        FOwner->Changed();
}

// The x value is the current count, so plain values land at 0, 1, 2 and so on.
int Series::Add(double AY, const QString &ALabel, const QColor &AColor) {
    return AddXY(double(FX.size()), AY, ALabel, AColor);
}

int Series::AddXY(double AX, double AY, const QString &ALabel, const QColor &AColor) {
    Extend(AX, AY);
    FX.push_back(AX);
    FY.push_back(AY);
    const size_t index = FX.size() - 1;
    // The label list exists only once some point has a label. From then on it is kept as long as
    // the x list, and FLabelCount counts its non-empty entries.
    if (!ALabel.isEmpty() || !FLabels.empty()) {
        FLabels.resize(FX.size());
        FLabels[index] = ALabel;
        if (!ALabel.isEmpty())
            ++FLabelCount;
    }
    if (AColor.isValid() || !FColors.empty()) {
        FColors.resize(FX.size(), 0);
        // Colours are stored with bit 24 set, so a given colour is never stored as 0, which marks
        // no colour.
        FColors[index] = AColor.isValid() ? (AColor.rgba() | 0x01000000u) : 0;
    }
    Changed();
    return int(index);
}

int Series::InsertXY(double AX, double AY, const QString &ALabel, const QColor &AColor) {
    // Appends when the series is unsorted or empty, or when x is not below the last value.
    // Otherwise upper_bound places the point after any equal x, keeping the order: xs 1, 3, 3, 5
    // with x 3 insert at index 3.
    if (!FSorted || FX.empty() || AX >= FX.back())
        return AddXY(AX, AY, ALabel, AColor);
    const size_t at = size_t(std::upper_bound(FX.begin(), FX.end(), AX) - FX.begin());
    FX.insert(FX.begin() + long(at), AX);
    FY.insert(FY.begin() + long(at), AY);
    if (!ALabel.isEmpty() || !FLabels.empty()) {
        // The side lists are first brought to the old point count, so after the insert they stay
        // aligned with the x list.
        FLabels.resize(FX.size() - 1);
        FLabels.insert(FLabels.begin() + long(at), ALabel);
        if (!ALabel.isEmpty())
            ++FLabelCount;
    }
    if (AColor.isValid() || !FColors.empty()) {
        FColors.resize(FX.size() - 1, 0);
        FColors.insert(FColors.begin() + long(at), AColor.isValid() ? (AColor.rgba() | 0x01000000u) : 0);
    }
    Recompute();
    Changed();
    return int(at);
}

// Only as many pairs as the shorter vector holds are added; label and colour lists that already
// exist are padded to match.
void Series::AddArray(const std::vector<double> &AXs, const std::vector<double> &AYs) {
    const size_t n = std::min(AXs.size(), AYs.size());
    FX.reserve(FX.size() + n);
    FY.reserve(FY.size() + n);
    for (size_t i = 0; i < n; ++i) {
        Extend(AXs[i], AYs[i]);
        FX.push_back(AXs[i]);
        FY.push_back(AYs[i]);
    }
    if (!FLabels.empty())
        FLabels.resize(FX.size());
    if (!FColors.empty())
        FColors.resize(FX.size(), 0);
    Changed();
}

// Rescans because the old value may have been the minimum or maximum.
void Series::SetY(int i, double AY) {
    if (size_t(i) >= FY.size())
        return;
    FY[size_t(i)] = AY;
    Recompute();
    Changed();
}

// Creates the label list if needed and keeps FLabelCount in step as entries change between empty
// and non-empty.
void Series::SetLabel(int i, const QString &ALabel) {
    if (size_t(i) >= FX.size())
        return;
    FLabels.resize(FX.size());
    if (!FLabels[size_t(i)].isEmpty())
        --FLabelCount;
    FLabels[size_t(i)] = ALabel;
    if (!ALabel.isEmpty())
        ++FLabelCount;
    Changed();
}

// An invalid colour sets the point back to the series colour.
void Series::SetPointColor(int i, const QColor &AColor) {
    if (size_t(i) >= FX.size())
        return;
    FColors.resize(FX.size(), 0);
    FColors[size_t(i)] = AColor.isValid() ? (AColor.rgba() | 0x01000000u) : 0;
    Changed();
}

// Out-of-range indexes are ignored; side lists too short to hold the index need no erase.
void Series::Delete(int i) {
    if (size_t(i) >= FX.size())
        return;
    FX.erase(FX.begin() + i);
    FY.erase(FY.begin() + i);
    if (size_t(i) < FLabels.size()) {
        if (!FLabels[size_t(i)].isEmpty())
            --FLabelCount;
        FLabels.erase(FLabels.begin() + i);
    }
    if (size_t(i) < FColors.size())
        FColors.erase(FColors.begin() + i);
    Recompute();
    Changed();
}

void Series::Clear() {
    FX.clear();
    FY.clear();
    FLabels.clear();
    FColors.clear();
    FLabelCount = 0;
    Recompute();
    Changed();
}

// Reserves room only in the x and y lists; a negative count reserves nothing.
void Series::Reserve(int n) {
    FX.reserve(size_t(std::max(0, n)));
    FY.reserve(size_t(std::max(0, n)));
}

// Sorted series use binary search and others a linear scan; both return the first exact match or
// -1, and NaN never matches.
int Series::IndexOfX(double AX) const {
    if (FSorted) {
        const auto it = std::lower_bound(FX.begin(), FX.end(), AX);
        return (it != FX.end() && *it == AX) ? int(it - FX.begin()) : -1;
    }
    for (size_t i = 0; i < FX.size(); ++i)
        if (FX[i] == AX)
            return int(i);
    return -1;
}

// Returns Count() when every x is below AX; on unsorted series this is the first qualifying index
// in storage order.
int Series::FirstIndexAtOrAfter(double AX) const {
    if (FSorted)
        return int(std::lower_bound(FX.begin(), FX.end(), AX) - FX.begin());
    for (size_t i = 0; i < FX.size(); ++i)
        if (FX[i] >= AX)
            return int(i);
    return Count();
}

double Series::SumY() const {
    double sum = 0;
    for (double y : FY)
        sum += y;
    return sum;
}

// Out-of-range indexes give empty text. Percent divides by the sum of absolute values, so ys 10,
// -30 and 60 give 30.0% for the second point, and a zero total shows the plain value.
QString Series::DefaultMarkText(int i) const {
    if (size_t(i) >= FX.size())
        return {};
    const QString value = FormatFloat(ValueFormat, Y(i));
    switch (Marks.Style) {
    case MarkStyle::Label:
        return Label(i).isEmpty() ? value : Label(i);
    case MarkStyle::LabelValue:
        return Label(i).isEmpty() ? value : Label(i) + QLatin1Char(' ') + value;
    case MarkStyle::XValue:
        return FormatFloat(ValueFormat, X(i));
    case MarkStyle::Percent: {
        double total = 0;
        for (double y : FY)
            total += std::fabs(y);
        return total > 0 ? FormatFloat(QStringLiteral("0.0%"), 100.0 * std::fabs(Y(i)) / total) : value;
    }
    case MarkStyle::Value:
        break;
    }
    return value;
}

// The OnGetMarkText callback, when set, may rewrite the default text.
QString Series::MarkText(int i) const {
    QString text = DefaultMarkText(i);
    if (OnGetMarkText)
        OnGetMarkText(const_cast<Series &>(*this), i, text);
    return text;
}

// ---- ChartModel: series and axes --------------------------------------------------------------

ChartModel::ChartModel() {
    // The title starts bold and 15 percent larger; the top and right axes start without grid
    // lines.
    Title.Font.setBold(true);
    Title.Font.setPointSizeF(Title.Font.pointSizeF() * 1.15);
    FTop.GridVisible = false;
    FRight.GridVisible = false;
}

ChartModel::~ChartModel() = default;

Series &ChartModel::AddSeries(SeriesType AType, const QString &ATitle) {
    static const QColor palette[] = {QColor(0x1F, 0x77, 0xB4), QColor(0xD6, 0x27, 0x28), QColor(0x2C, 0xA0, 0x2C),
                                     QColor(0xFF, 0x7F, 0x0E), QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B),
                                     QColor(0xE3, 0x77, 0xC2), QColor(0x7F, 0x7F, 0x7F), QColor(0xBC, 0xBD, 0x22),
                                     QColor(0x17, 0xBE, 0xCF)};
    auto series = std::make_unique<Series>(this, AType);
    series->Title = ATitle;
    // Colours cycle through ten entries by the series count at creation, so the eleventh series
    // reuses the first colour.
    series->Color = palette[FSeries.size() % (sizeof(palette) / sizeof(palette[0]))];
    FSeries.push_back(std::move(series));
    Changed();
    return *FSeries.back();
}

int ChartModel::IndexOfSeries(const Series *ASeries) const {
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].get() == ASeries)
            return int(i);
    return -1;
}

// Invalid indexes are ignored; the model owns its series, so removal destroys the series.
void ChartModel::RemoveSeries(int i) {
    if (i < 0 || i >= SeriesCount())
        return;
    FSeries.erase(FSeries.begin() + i);
    Changed();
}

void ChartModel::RemoveSeries(Series *ASeries) { RemoveSeries(IndexOfSeries(ASeries)); }

void ChartModel::RemoveAllSeries() {
    FSeries.clear();
    Changed();
}

// Series order decides bar slots, stack order, depth groups and legend order, so a swap changes
// all of them.
void ChartModel::ExchangeSeries(int a, int b) {
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount())
        return;
    std::swap(FSeries[size_t(a)], FSeries[size_t(b)]);
    Changed();
}

// The first active bar series' mode governs all bars; with no active bars the mode is None.
MultiBar ChartModel::BarModeInUse() const {
    for (const auto &s : FSeries)
        if (s->Active && s->Type == SeriesType::Bar)
            return s->BarMode;
    return MultiBar::None;
}

Axis &ChartModel::AddCustomAxis() {
    // A custom axis starts at the left placement, marked custom and without grid lines.
    FCustomAxes.push_back(std::make_unique<Axis>(AxisPlacement::Left, true));
    FCustomAxes.back()->GridVisible = false;
    Changed();
    return *FCustomAxes.back();
}

void ChartModel::RemoveCustomAxis(Axis *AAxis) {
    // Series on the axis return to the left axis before it is destroyed. Saved zoom state is
    // dropped because it holds axis pointers.
    for (auto &s : FSeries)
        if (s->CustomVertAxis == AAxis) {
            s->CustomVertAxis = nullptr;
            s->VertAxis = VertAxisKind::Left;
        }
    FCustomAxes.erase(std::remove_if(FCustomAxes.begin(), FCustomAxes.end(),
                                     [AAxis](const std::unique_ptr<Axis> &a) { return a.get() == AAxis; }),
                      FCustomAxes.end());
    FSavedAxes.clear();
    Changed();
}

void ChartModel::SetAxisGridVisible(bool AVisible) {
    FLeft.GridVisible = FRight.GridVisible = FTop.GridVisible = FBottom.GridVisible = AVisible;
    Changed();
}

// A custom choice without an axis, and every kind except Right, falls back to the left axis;
// callers add the right axis for series on both.
Axis *ChartModel::VertAxisOf(const Series &ASeries) {
    switch (ASeries.VertAxis) {
    case VertAxisKind::Right:
        return &FRight;
    case VertAxisKind::Custom:
        if (ASeries.CustomVertAxis)
            return ASeries.CustomVertAxis;
        return &FLeft;
    default:
        return &FLeft;
    }
}

Axis *ChartModel::HorizAxisOf(const Series &ASeries) { return ASeries.HorizAxisTop ? &FTop : &FBottom; }

bool ChartModel::HasPie() const { return PieSeries() != nullptr; }

Series *ChartModel::PieSeries() const {
    for (const auto &s : FSeries)
        if (s->Active && s->Type == SeriesType::Pie)
            return s.get();
    return nullptr;
}

// Each dimension below 10 is raised to 10.
void ChartModel::SetSize(const QSize &ASize) {
    FSize = ASize.expandedTo(QSize(10, 10));
}

// ---- bars ---------------------------------------------------------------------------------------------

double ChartModel::BarSpacing() const {
    // Smallest positive gap between x values of all active bar series pooled together: xs 1, 2, 4
    // and 2.5 sort to 1, 2, 2.5, 4 and give 0.5. Repeated values are ignored, and fewer than two
    // distinct values give 1.
    std::vector<double> xs;
    for (const auto &s : FSeries)
        if (s->Active && s->Type == SeriesType::Bar)
            for (double x : s->XValues())
                if (std::isfinite(x))
                    xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    double spacing = 0;
    for (size_t i = 1; i < xs.size(); ++i) {
        const double d = xs[i] - xs[i - 1];
        if (d > 0 && (spacing == 0 || d < spacing))
            spacing = d;
    }
    return spacing > 0 ? spacing : 1.0;
}

// In side-by-side mode a series' slot is its index among active bar series on the same horizontal
// axis, and ACount is their number; every other mode puts all bars in one slot.
int ChartModel::BarSlot(const Series &ASeries, int &ACount) const {
    ACount = 0;
    int slot = 0;
    const bool side = BarModeInUse() == MultiBar::Side;
    for (const auto &s : FSeries) {
        if (!s->Active || s->Type != SeriesType::Bar || s->HorizAxisTop != ASeries.HorizAxisTop)
            continue;
        if (s.get() == &ASeries)
            slot = ACount;
        ++ACount;
    }
    if (!side) {
        ACount = 1;
        slot = 0;
    }
    return slot;
}

// Stacked extents per series and point, for one layout.
void ChartLayout::ComputeBars(ChartModel &AModel) {
    // Non-bar series keep empty extent lists; with no active bars spacing stays 0.
    extents.assign(size_t(AModel.SeriesCount()), {});
    spacing = 0;
    bool any = false;
    for (int i = 0; i < AModel.SeriesCount(); ++i)
        if (AModel.SeriesAt(i).Active && AModel.SeriesAt(i).Type == SeriesType::Bar)
            any = true;
    if (!any)
        return;
    spacing = AModel.BarSpacing();
    const MultiBar mode = AModel.BarModeInUse();
    const bool stacked = mode == MultiBar::Stacked || mode == MultiBar::Stacked100;
    using Key = std::pair<const Axis *, double>;
    std::map<Key, double> totals, pos, neg;
    // For percentage stacks, a first pass sums absolute values per vertical axis and x, so all
    // bars at one place scale against the same total.
    if (mode == MultiBar::Stacked100)
        for (int i = 0; i < AModel.SeriesCount(); ++i) {
            Series &s = AModel.SeriesAt(i);
            if (!s.Active || s.Type != SeriesType::Bar)
                continue;
            const Axis *axis = AModel.VertAxisOf(s);
            for (int k = 0; k < s.Count(); ++k)
                if (std::isfinite(s.X(k)) && std::isfinite(s.Y(k)))
                    totals[{axis, s.X(k)}] += std::fabs(s.Y(k));
        }
    for (int i = 0; i < AModel.SeriesCount(); ++i) {
        Series &s = AModel.SeriesAt(i);
        if (!s.Active || s.Type != SeriesType::Bar)
            continue;
        const Axis *axis = AModel.VertAxisOf(s);
        auto &list = extents[size_t(i)];
        list.resize(size_t(s.Count()));
        for (int k = 0; k < s.Count(); ++k) {
            double y = s.Y(k);
            // Points with a non-finite coordinate get a zero-height extent.
            if (!std::isfinite(y) || !std::isfinite(s.X(k))) {
                list[size_t(k)] = {0.0, 0.0};
                continue;
            }
            const Key key{axis, s.X(k)};
            if (!stacked) {
                // Unstacked bars run from Origin, when UseOrigin is set, or from zero, up to their
                // value.
                const double base = s.UseOrigin ? s.Origin : 0.0;
                list[size_t(k)] = {base, y};
                continue;
            }
            if (mode == MultiBar::Stacked100) {
                const double total = totals[key];
                y = total > 0 ? 100.0 * std::fabs(y) / total : 0.0;
            }
            // Stacked bars pile positive and negative values separately per axis and x, in series
            // order: at one x, 3, -2 and 4 give 0..3, 0..-2 and 3..7. In percentage mode the
            // values are made positive first, so the same bars give about 0..33.3, 33.3..55.6 and
            // 55.6..100.
            double &acc = y >= 0 ? pos[key] : neg[key];
            list[size_t(k)] = {acc, acc + y};
            acc += y;
        }
    }
}

// Gives false for a series not in the model, an index outside its extents, or a non-bar series,
// whose extent list is empty.
bool ChartModel::BarExtent(const Series &ASeries, int AIndex, double &AFrom, double &ATo) {
    Layout();
    const int si = IndexOfSeries(&ASeries);
    if (si < 0 || !FLayout || size_t(si) >= FLayout->extents.size())
        return false;
    const auto &list = FLayout->extents[size_t(si)];
    if (AIndex < 0 || size_t(AIndex) >= list.size())
        return false;
    AFrom = list[size_t(AIndex)].first;
    ATo = list[size_t(AIndex)].second;
    return true;
}

ChartLayout::BarFrame ChartLayout::Frame(ChartModel &AModel, const Series &ASeries) const {
    BarFrame f;
    f.h = AModel.HorizAxisOf(ASeries);
    f.v = AModel.VertAxisOf(ASeries);
    int count = 1;
    const int slot = AModel.BarSlot(ASeries, count);
    // The bar spacing in pixels is the distance one spacing covers on the horizontal axis.
    // BarWidthPercent of it (held to 1..100, at least one pixel) is shared equally by the slots.
    // Example: 40 pixels at 80 percent with two side-by-side series give a 32 pixel group, bars 16
    // wide and the second bar offset by 16.
    const double spacingPx = std::fabs(f.h->CalcPosValue(f.h->Minimum + spacing) - f.h->CalcPosValue(f.h->Minimum));
    const double group = std::max(1.0, spacingPx * std::clamp(ASeries.BarWidthPercent, 1, 100) / 100.0);
    f.width = group / count;
    f.halfGroup = group / 2;
    f.slotOffset = slot * f.width;
    return f;
}

QRectF ChartLayout::BarRect(const BarFrame &AFrame, const Series &ASeries, int ASeriesIndex, int AIndex) const {
    if (size_t(ASeriesIndex) >= extents.size() || size_t(AIndex) >= extents[size_t(ASeriesIndex)].size())
        return {};
    // Bars sit within a group centred on their x, shifted by their slot. Extent ends are ordered
    // after mapping because vertical pixels run opposite to values.
    const double centre = AFrame.h->CalcPosValue(ASeries.X(AIndex));
    const double left = centre - AFrame.halfGroup + AFrame.slotOffset;
    const auto &e = extents[size_t(ASeriesIndex)][size_t(AIndex)];
    const double y1 = AFrame.v->CalcPosValue(e.first), y2 = AFrame.v->CalcPosValue(e.second);
    return QRectF(QPointF(left, std::min(y1, y2)), QPointF(left + AFrame.width, std::max(y1, y2)));
}

// Builds a fresh frame for a single bar; ClickedPoint builds one frame and reuses it for every
// point.
QRectF ChartLayout::BarRect(ChartModel &AModel, const Series &ASeries, int ASeriesIndex, int AIndex) const {
    if (size_t(ASeriesIndex) >= extents.size() || size_t(AIndex) >= extents[size_t(ASeriesIndex)].size())
        return {};
    return BarRect(Frame(AModel, ASeries), ASeries, ASeriesIndex, AIndex);
}

QRectF ChartModel::BarRect(const Series &ASeries, int AIndex) {
    Layout();
    return FLayout->BarRect(*this, ASeries, IndexOfSeries(&ASeries), AIndex);
}

// ---- ranges ------------------------------------------------------------------------------------------

void ChartModel::AxisDataRange(const Axis &AAxis, double &AMin, double &AMax, bool &AHasData) {
    // Starts with no data; the lambda takes the first range whole and widens it afterwards.
    AHasData = false;
    AMin = 0;
    AMax = 0;
    auto take = [&](double lo, double hi) {
        if (!AHasData) {
            AMin = lo;
            AMax = hi;
            AHasData = true;
        } else {
            AMin = std::min(AMin, lo);
            AMax = std::max(AMax, hi);
        }
    };
    for (int i = 0; i < SeriesCount(); ++i) {
        Series &s = SeriesAt(i);
        if (!s.Active || s.Type == SeriesType::Pie || !s.HasRange())
            continue;
        // A horizontal axis gathers the series on it, and the top axis also gathers series on
        // both. Bars widen by half the bar spacing so the end bars fit whole.
        if (AAxis.Horizontal()) {
            if (HorizAxisOf(s) != &AAxis && !(s.HorizAxisBoth && &AAxis == &FTop))
                continue;
            if (s.Type == SeriesType::Bar) {
                const double half = FLayout->spacing / 2;
                take(s.MinX() - half, s.MaxX() + half);
            } else {
                take(s.MinX(), s.MaxX());
            }
            continue;
        }
        // A vertical axis gathers the series VertAxisOf gives it, and the right axis also gathers
        // series on both. Bars use their stacked extents, which ComputeBars must already have
        // built in this layout. Areas with an origin include it.
        const bool onAxis = VertAxisOf(s) == &AAxis || (s.VertAxis == VertAxisKind::Both && &AAxis == &FRight);
        if (!onAxis)
            continue;
        if (s.Type == SeriesType::Bar) {
            const auto &list = FLayout->extents[size_t(i)];
            for (int k = 0; k < s.Count(); ++k)
                if (std::isfinite(s.X(k)) && std::isfinite(s.Y(k)))
                    take(std::min(list[size_t(k)].first, list[size_t(k)].second),
                         std::max(list[size_t(k)].first, list[size_t(k)].second));
        } else if (s.Type == SeriesType::Area && s.UseOrigin) {
            take(std::min(s.MinY(), s.Origin), std::max(s.MaxY(), s.Origin));
        } else {
            take(s.MinY(), s.MaxY());
        }
    }
}

// ---- zoom and scroll -------------------------------------------------------------------------------------

void ChartModel::SaveZoomState() {
    // Only the first zoom or scroll saves, so UndoZoom returns to the state before a run of
    // several.
    if (FZoomed)
        return;
    FSavedAxes.clear();
    std::vector<Axis *> all{&FLeft, &FRight, &FTop, &FBottom};
    for (auto &a : FCustomAxes)
        all.push_back(a.get());
    for (Axis *a : all)
        FSavedAxes.push_back({a, a->Automatic, a->Minimum, a->Maximum});
}

void ChartModel::ZoomRect(const QRect &ARect) {
    Layout();
    SaveZoomState();
    std::vector<Axis *> all{&FLeft, &FRight, &FTop, &FBottom};
    for (auto &a : FCustomAxes)
        all.push_back(a.get());
    // The rectangle's edges are read through the current layout, and vertical axes take the bottom
    // edge as their low pixel. SetMinMax orders each pair, so inverted axes work, and equal values
    // only freeze the current range.
    for (Axis *a : all) {
        double v1, v2;
        if (a->Horizontal()) {
            v1 = a->CalcPosPoint(ARect.left());
            v2 = a->CalcPosPoint(ARect.right());
        } else {
            v1 = a->CalcPosPoint(ARect.bottom());
            v2 = a->CalcPosPoint(ARect.top());
        }
        if (v1 != v2)
            a->SetMinMax(v1, v2);
        else
            a->Automatic = false;
    }
    FZoomed = true;
    Changed();
    if (OnZoom)
        OnZoom();
}

void ChartModel::UndoZoom() {
    // Restores each saved axis; with nothing saved it only clears the zoom flag.
    for (const SavedAxis &s : FSavedAxes) {
        s.axis->Automatic = s.automatic;
        s.axis->Minimum = s.min;
        s.axis->Maximum = s.max;
    }
    FSavedAxes.clear();
    FZoomed = false;
    Changed();
    if (OnUndoZoom)
        OnUndoZoom();
}

void ChartModel::ScrollBy(double ADx, double ADy) {
    Layout();
    SaveZoomState();
    std::vector<Axis *> all{&FLeft, &FRight, &FTop, &FBottom};
    for (auto &a : FCustomAxes)
        all.push_back(a.get());
    const bool horizontal = Scroll.Direction != ZoomDirection::Vertical;
    const bool vertical = Scroll.Direction != ZoomDirection::Horizontal;
    for (Axis *a : all) {
        const double pixels = a->Horizontal() ? ADx : ADy;
        if ((a->Horizontal() && !horizontal) || (!a->Horizontal() && !vertical) || pixels == 0)
            continue;
        // The value under a pixel moves with the mouse.
        const double delta = a->CalcPosPoint(a->FStart) - a->CalcPosPoint(a->FStart + pixels);
        a->SetMinMax(a->Minimum + delta, a->Maximum + delta);
    }
    FZoomed = true;
    Changed();
    if (OnScroll)
        OnScroll();
}

// ---- reduction ----------------------------------------------------------------------------------------------

std::vector<QPointF> ChartLayout::Points(ChartModel &AModel, const Series &s, std::vector<int> *AIndices, bool *AReduced) {
    std::vector<QPointF> out;
    if (AIndices)
        AIndices->clear();
    if (AReduced)
        *AReduced = false;
    const int n = s.Count();
    if (n == 0)
        return out;
    const Axis *h = AModel.HorizAxisOf(s);
    const Axis *v = AModel.VertAxisOf(s);
    // Starts with every point. Sorted series narrow to the visible x range plus one point on each
    // side, so lines leading off the plot are still drawn.
    int i0 = 0, i1 = n - 1;
    const double lo = std::min(h->Minimum, h->Maximum), hi = std::max(h->Minimum, h->Maximum);
    if (s.XSorted()) {
        const auto &xs = s.XValues();
        i0 = std::max(0, int(std::lower_bound(xs.begin(), xs.end(), lo) - xs.begin()) - 1);
        i1 = std::min(n - 1, int(std::upper_bound(xs.begin(), xs.end(), hi) - xs.begin()));
    }
    const double hRange = h->Maximum - h->Minimum, vRange = v->Maximum - v->Minimum;
    // Pixels per value unit and the starting pixel are precomputed with inversion folded in,
    // matching CalcPosValue without a call per point; a zero range puts every point at the start
    // pixel.
    const double hk = hRange != 0 ? (h->FEnd - h->FStart) / hRange * (h->Inverted ? -1 : 1) : 0;
    const double h0 = h->Inverted ? h->FEnd : h->FStart;
    const double vk = vRange != 0 ? (v->FEnd - v->FStart) / vRange * (v->Inverted ? -1 : 1) : 0;
    const double v0 = v->Inverted ? v->FEnd : v->FStart;
    const double *xs = s.XValues().data();
    const double *ys = s.YValues().data();
    auto px = [&](int i) { return h0 + (xs[i] - h->Minimum) * hk; };
    auto py = [&](int i) { return v0 + (ys[i] - v->Minimum) * vk; };
    // One column per pixel of the axis length, counting both ends.
    const int columns = std::abs(h->FEnd - h->FStart) + 1;
    const int visible = i1 - i0 + 1;
    // Unsorted series, and sorted ones with at most two samples per column, keep every finite
    // point.
    if (!s.XSorted() || visible <= 2 * columns) {
        out.reserve(size_t(visible));
        for (int i = i0; i <= i1; ++i) {
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
                continue;
            out.emplace_back(px(i), py(i));
            if (AIndices)
                AIndices->push_back(i);
        }
        return out;
    }
    // More than two samples per pixel column: keep what a column shows.
    if (AReduced)
        *AReduced = true;
    out.reserve(size_t(columns) * 4 + 8);
    // Each column keeps its first, lowest, highest and last samples in index order with repeats
    // dropped, which keeps the outline of the line. Example: indexes 10 to 20 with the highest at
    // 12 and the lowest at 15 keep 10, 12, 15 and 20.
    int first = 0, last = 0, lowest = 0, highest = 0;
    auto keep = [&](int i) {
        // Non-finite y values are skipped; a NaN never becomes a column's lowest or highest
        // because comparisons with it are false.
        if (!std::isfinite(ys[i]))
            return;
        out.emplace_back(px(i), py(i));
        if (AIndices)
            AIndices->push_back(i);
    };
    auto flush = [&] {
        keep(first);
        int a = lowest, b = highest;
        if (a > b)
            std::swap(a, b);
        if (a != first && a != last)
            keep(a);
        if (b != first && b != last && b != a)
            keep(b);
        if (last != first)
            keep(last);
    };
    // Walk the sorted samples column by column: a column ends at the x value where the
    // pixel position reaches the next whole pixel, so no position is computed per sample.
    const bool rising = hk > 0;
    int i = i0;
    while (i <= i1) {
        const double p0 = std::floor(px(i));
        // The column's end as an x value: where the pixel position crosses the next whole pixel
        // when pixels rise with x, or the current pixel's floor when they fall; a flat axis puts
        // all samples in one column.
        const double limit = hk != 0 ? h->Minimum + ((rising ? p0 + 1 : p0) - h0) / hk : INFINITY;
        first = last = lowest = highest = i;
        double lo = ys[i], hiY = ys[i];
        ++i;
        while (i <= i1 && (rising ? xs[i] < limit : xs[i] <= limit)) {
            const double y = ys[i];
            if (y < lo) {
                lo = y;
                lowest = i;
            } else if (y > hiY) {
                hiY = y;
                highest = i;
            }
            ++i;
        }
        last = i - 1;
        flush();
    }
    return out;
}

std::vector<QPointF> ChartLayout::Envelope(ChartModel &AModel, const Series &s) {
    // Without reduction the points are returned as they are. When reduced, points that share a
    // whole pixel column merge into one holding the highest value: the smallest pixel y normally,
    // the largest on an inverted axis.
    bool reduced = false;
    std::vector<QPointF> pts = Points(AModel, s, nullptr, &reduced);
    if (!reduced)
        return pts;
    const bool up = !AModel.VertAxisOf(s)->Inverted;  // pixels grow downwards
    std::vector<QPointF> out;
    out.reserve(pts.size() / 2 + 2);
    for (const QPointF &p : pts) {
        if (!out.empty() && std::floor(out.back().x()) == std::floor(p.x())) {
            if (up ? p.y() < out.back().y() : p.y() > out.back().y())
                out.back().setY(p.y());
            continue;
        }
        out.push_back(p);
    }
    return out;
}

std::vector<QPointF> ChartModel::VisiblePoints(const Series &ASeries) {
    Layout();
    return FLayout->Points(*this, ASeries);
}

int ChartModel::ClickedPoint(const Series &ASeries, const QPoint &APixel) {
    Layout();
    const int si = IndexOfSeries(&ASeries);
    // Unknown or inactive series hit nothing. A bar is hit when the pixel lies in it grown by one
    // pixel, and the first such bar in index order wins; pies never hit here.
    if (si < 0 || !ASeries.Active)
        return -1;
    if (ASeries.Type == SeriesType::Bar) {
        const ChartLayout::BarFrame frame = FLayout->Frame(*this, ASeries);
        for (int i = 0; i < ASeries.Count(); ++i)
            if (FLayout->BarRect(frame, ASeries, si, i).adjusted(-1, -1, 1, 1).contains(APixel))
                return i;
        return -1;
    }
    if (ASeries.Type == SeriesType::Pie)
        return -1;
    const Axis *h = HorizAxisOf(ASeries);
    const Axis *v = VertAxisOf(ASeries);
    // Other series take the nearest point within max(3, PointerSize + 1) pixels by squared
    // distance; a tie goes to the later index, and points with a NaN coordinate never win.
    const double tolerance = std::max(3, ASeries.PointerSize + 1);
    int best = -1;
    double bestDistance = tolerance * tolerance;
    int from = 0, to = ASeries.Count() - 1;
    // On sorted series only points whose x lies near the tolerance band around the pixel are
    // tested, with an extra point of margin on each side. The bounds are ordered first because an
    // inverted axis reverses them.
    if (ASeries.XSorted()) {
        from = std::max(0, ASeries.FirstIndexAtOrAfter(h->CalcPosPoint(APixel.x() - tolerance)) - 1);
        to = std::min(to, ASeries.FirstIndexAtOrAfter(h->CalcPosPoint(APixel.x() + tolerance)) + 1);
        if (h->Inverted)
            std::swap(from, to);
        if (from > to)
            std::swap(from, to);
        from = std::max(0, from - 1);
        to = std::min(ASeries.Count() - 1, to + 1);
    }
    for (int i = from; i <= to; ++i) {
        const double dx = h->CalcPosValue(ASeries.X(i)) - APixel.x();
        const double dy = v->CalcPosValue(ASeries.Y(i)) - APixel.y();
        const double d = dx * dx + dy * dy;
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace hv

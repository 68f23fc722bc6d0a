/*
 * Lays a ChartModel out for its current size and stores the result in the model's ChartLayout, its
 * FChartRect and each axis' FStart, FEnd, FPosition, FBand, FStep and FTicks. Layout works in a
 * fixed order. Bar extents come first. The title and legend then take room from the content
 * rectangle, and automatic axis ranges are taken from the data. Vertical axes are ticked and
 * measured to size their bands, and only once the plot's left and right are known are the
 * horizontal axes ticked. The 3D Projector and the per-series depth slices are set last, from the
 * finished plot rectangle.
 */
#include "platform/chart/ChartLayout.h"
#include "platform/core/HVCompat.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace hv {

namespace {

// Length of a tick mark in pixels, counted into the depth of every axis band.
constexpr double kTickLength = 4;
// Multiplies degrees into radians for the 3D angles.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Steps of a date-time axis in days, below a month.
const double kTimeSteps[] = {1.0 / 86400, 2.0 / 86400, 5.0 / 86400, 10.0 / 86400, 15.0 / 86400, 30.0 / 86400,
                             1.0 / 1440, 2.0 / 1440, 5.0 / 1440, 10.0 / 1440, 15.0 / 1440, 30.0 / 1440,
                             1.0 / 24, 2.0 / 24, 3.0 / 24, 6.0 / 24, 12.0 / 24, 1, 2, 7, 14};
// Month counts for date-time steps longer than the day steps reach; a step of m months is treated
// as m * 30.4 days.
const int kMonthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200};

// Rounds a raw step up to 1, 2, 5 or 10 times a power of ten, so raw 0.37 gives base 0.1 and then
// 0.5; zero, negative, NaN or infinite input gives 1. The 1e-9 slack lets a raw value a hair above
// 0.2 from floating arithmetic still pick 0.2 rather than 0.5.
double NiceStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double base = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * base >= raw * (1 - 1e-9))
            return m * base;
    return 10 * base;
}

} // namespace

// CR LF pairs are replaced before lone CRs, so a pair makes one break, not two: "a\r\nb\rc" splits
// into a, b and c. An empty text still yields one empty line.
QStringList LabelLines(const QString &AText) {
    QString text = AText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// Counts breaks the same way as LabelLines without building strings: each CR (a following LF
// skipped) or lone LF adds a line to the starting one, so "a\r\nb" gives 2 and an empty text gives
// 1.
int LabelLineCount(const QString &AText) {
    int lines = 1;
    const QChar *c = AText.constData(), *end = c + AText.size();
    for (; c < end; ++c) {
        if (*c == QLatin1Char('\r')) {
            ++lines;
            if (c + 1 < end && c[1] == QLatin1Char('\n'))
                ++c;
        } else if (*c == QLatin1Char('\n')) {
            ++lines;
        }
    }
    return lines;
}

QStringList AxisTitleLines(const Axis &AAxis, double ASpan) {
    // A blank title gives no lines, so callers add no room for it.
    const QString title = AAxis.Title.trimmed();
    if (title.isEmpty())
        return {};
    const QFontMetricsF fm(AAxis.TitleFont);
    // A non-positive span gives nothing to fit against, so the trimmed title is kept whole.
    if (ASpan <= 0 || fm.horizontalAdvance(title) <= ASpan)
        return {title};
    // The title's parts: the quantities a title names stand apart by several blanks.
    static const QRegularExpression wide(QStringLiteral("\\s{2,}")), single(QStringLiteral("\\s+"));
    // When no wide gap exists, every word is a part; parts are rejoined with three spaces or one
    // space to match how they were split.
    const bool named = title.contains(wide);
    const QStringList parts = title.split(named ? wide : single, Qt::SkipEmptyParts);
    const QString gap = named ? QStringLiteral("   ") : QStringLiteral(" ");
    QStringList lines;
    for (const QString &part : parts) {
        // Greedy fill: a part joins the last line while the joined text still fits; otherwise it
        // opens a new line, elided only when the part alone is too long. Example: "Pressure
        // Temperature" on an axis too short for both yields two lines.
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + gap + part) <= ASpan)
            lines.last() += gap + part;
        else
            lines << fm.elidedText(part, Qt::ElideRight, ASpan);
    }
    return lines;
}

// A date-time axis without its own format picks one from the current step: under a minute shows
// seconds, under a day hours and minutes, under 28 days day and month, under a year month and
// year, else the year alone. The small offsets keep a step equal to one minute or one day in the
// coarser class despite rounding.
QString AxisValueText(ChartModel &AModel, Axis &AAxis, double AValue) {
    QString text;
    const double step = AAxis.Step();
    if (AAxis.DateTime) {
        QString pattern = AAxis.DateTimeFormat;
        if (pattern.isEmpty()) {
            if (step < 1.0 / 1440 - 1e-12)
                pattern = QStringLiteral("hh:nn:ss");
            else if (step < 1 - 1e-9)
                pattern = QStringLiteral("hh:nn");
            else if (step < 28)
                pattern = QStringLiteral("dd mmm");
            else if (step < 365)
                pattern = QStringLiteral("mmm yy");
            else
                pattern = QStringLiteral("yyyy");
        }
        text = FormatDateTime(pattern, AValue);
    } else {
        // A value within a billionth of a step from zero is shown as zero rather than a tiny
        // signed number.
        if (step > 0 && std::fabs(AValue) < step * 1e-9)
            AValue = 0;
        if (!AAxis.ValueFormat.isEmpty()) {
            text = FormatFloat(AAxis.ValueFormat, AValue);
        } else {
            // Without a format, decimals follow the step: step 0.5 gives ceil(0.301) = 1, step
            // 0.001 gives 3, step 5 gives 0. The 1e-9 keeps step 0.1 at one decimal despite
            // rounding in log10, and the clamp holds the count between 0 and 10.
            int decimals = step > 0 ? int(std::ceil(-std::log10(step) - 1e-9)) : 0;
            decimals = std::clamp(decimals, 0, 10);
            QString pattern = QStringLiteral("#,##0");
            if (decimals > 0)
                pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            text = FormatFloat(pattern, AValue);
        }
    }
    // The OnGetAxisLabel callback, when set, sees the formatted text last and may replace it.
    if (AModel.OnGetAxisLabel)
        AModel.OnGetAxisLabel(AAxis, nullptr, -1, AValue, text);
    return text;
}

// ---- projection -------------------------------------------------------------------------------------

QPointF Projector::Map(double x, double y, double z) const {
    // When off, points pass through unchanged; the orthogonal look only shifts each point by z
    // times the per-depth offset.
    if (!on)
        return {x, y};
    if (orthogonal)
        return {x + z * ox, y + z * oy};
    // Centres the box on the plot centre at mid-depth and turns y upward. It then rotates about
    // the vertical axis (cr, sr), about the horizontal axis (ce, se) and in the picture plane (ct,
    // st), before scaling and moving back with y turned down again.
    const double X = x - cx, Y = cy - y, Z = z - depth / 2;
    const double x1 = X * cr - Z * sr;
    const double z1 = X * sr + Z * cr;
    const double y2 = Y * ce - z1 * se;
    const double z2 = Y * se + z1 * ce;
    const double x3 = x1 * ct - y2 * st;
    const double y3 = x1 * st + y2 * ct;
    // The perspective divisor is held at 0.2 or more, so no point is magnified over five times or
    // flipped by a zero or negative divisor.
    const double f = 1.0 / std::max(0.2, 1.0 + perspective * z2);
    return {cx + shift.x() + scale * x3 * f, cy + shift.y() - scale * y3 * f};
}

// Builds the affine map of a whole plane from three mapped points: the plot centre and points 100
// pixels along x and along y give the linear part, and the translation puts the centre on its
// mapped place. With zero perspective Map is linear at a fixed z, so the result is exact;
// otherwise it matches only near the centre.
QTransform Projector::Plane(double z) const {
    if (!on)
        return {};
    if (orthogonal)
        return QTransform::fromTranslate(z * ox, z * oy);
    const QPointF p0 = Map(cx, cy, z), px = Map(cx + 100, cy, z), py = Map(cx, cy + 100, z);
    const double m11 = (px.x() - p0.x()) / 100, m12 = (px.y() - p0.y()) / 100;
    const double m21 = (py.x() - p0.x()) / 100, m22 = (py.y() - p0.y()) / 100;
    return QTransform(m11, m12, m21, m22, p0.x() - m11 * cx - m21 * cy, p0.y() - m12 * cx - m22 * cy);
}

// Projects the eight corners of the plot box at the front (z 0) and at the back (depth) and
// returns their bounding rectangle; Layout calls it while scale is 1 and shift is zero.
QRectF Projector::Bounds(const QRectF &plot) const {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double x : {plot.left(), plot.right()})
        for (double y : {plot.top(), plot.bottom()})
            for (double z : {0.0, depth}) {
                const QPointF p = Map(x, y, z);
                x0 = std::min(x0, p.x());
                y0 = std::min(y0, p.y());
                x1 = std::max(x1, p.x());
                y1 = std::max(y1, p.y());
            }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// ---- ticks --------------------------------------------------------------------------------------------

void ChartModel::LayoutAxisTicks(Axis &AAxis) {
    AAxis.FTicks.clear();
    // Pixel length between FStart and FEnd, which callers must set before ticking the axis.
    const double length = std::abs(AAxis.FEnd - AAxis.FStart);
    double range = AAxis.Maximum - AAxis.Minimum;
    // An empty, reversed or non-finite range gets step 0 and a single tick at Minimum.
    if (!(range > 0) || !std::isfinite(range)) {
        AAxis.FStep = 0;
        AAxis.FTicks.push_back(AAxis.Minimum);
        return;
    }
    const QFontMetricsF fm(AAxis.LabelFont);
    double labelSize;
    // A provisional step of a tenth of the range lets AxisValueText choose decimals or a date
    // pattern for measuring the end labels before the real step is known.
    AAxis.FStep = range / 10;
    // Each horizontal label needs the wider end label's width plus 16 pixels; each vertical label
    // needs 1.8 line heights.
    if (AAxis.Horizontal()) {
        const double w = std::max(fm.horizontalAdvance(AxisValueText(*this, AAxis, AAxis.Minimum)),
                                  fm.horizontalAdvance(AxisValueText(*this, AAxis, AAxis.Maximum)));
        labelSize = w + 16;
    } else {
        labelSize = fm.height() * 1.8;
    }
    // Example: a 400 pixel axis with 50 pixel labels holds 8 labels, so range 100 gives raw 12.5
    // and a nice step of 20, with ticks at 0, 20, and so on up to 100. Increment acts as a lower
    // bound on the raw step.
    const double maxTicks = std::max(1.0, length / std::max(1.0, labelSize));
    double raw = range / maxTicks;
    if (AAxis.Increment > raw)
        raw = AAxis.Increment;

    // Above 21 days the step is the smallest month count whose m * 30.4 days reaches raw, or else
    // the largest count, so raw 45 days gives 2 months. Ticks start at a month start (a year start
    // for 12 months or more) and advance by IncMonth so they fall on calendar boundaries. Ticks
    // before Minimum are skipped, and the guard ends the loop after 2000 steps.
    if (AAxis.DateTime && raw > 14 * 1.5) {
        int months = kMonthSteps[sizeof(kMonthSteps) / sizeof(int) - 1];
        for (int m : kMonthSteps)
            if (m * 30.4 >= raw) {
                months = m;
                break;
            }
        AAxis.FStep = months * 30.4;
        TDateTime t = StartOfTheMonth(AAxis.Minimum);
        if (months >= 12)
            t = StartOfTheYear(AAxis.Minimum);
        for (int guard = 0; t <= AAxis.Maximum && guard < 2000; ++guard) {
            if (t >= AAxis.Minimum)
                AAxis.FTicks.push_back(t);
            t = IncMonth(t, months);
        }
        return;
    }
    double step = 0;
    // Shorter date-time steps take the first table entry not below raw; a raw value between 14 and
    // 21 days finds none and takes 14 days.
    if (AAxis.DateTime) {
        for (double s : kTimeSteps)
            if (s >= raw * (1 - 1e-9)) {
                step = s;
                break;
            }
        if (step == 0)
            step = 14;
    } else {
        step = NiceStep(raw);
    }
    AAxis.FStep = step;
    // Automatic vertical axes, unless zoomed, widen outward to whole steps so the end ticks sit on
    // the ends: 3 to 47 with step 10 becomes 0 to 50.
    if (!AAxis.Horizontal() && AAxis.Automatic && !FZoomed) {
        AAxis.Minimum = std::floor(AAxis.Minimum / step + 1e-9) * step;
        AAxis.Maximum = std::ceil(AAxis.Maximum / step - 1e-9) * step;
    }
    // Ticks are whole multiples of the step from the first one at or above Minimum. Each is
    // computed as (start + i) * step so rounding does not build up. The slack admits a last tick a
    // hair above Maximum, and the count stops at 2000.
    const double start = std::ceil(AAxis.Minimum / step - 1e-9);
    for (int i = 0; i < 2000; ++i) {
        const double v = (start + i) * step;
        if (v > AAxis.Maximum + step * 1e-9)
            break;
        AAxis.FTicks.push_back(v);
    }
}

// ---- layout ---------------------------------------------------------------------------------------------

QRect ChartModel::ChartRect() {
    // Runs the whole layout on each call, so the returned rectangle reflects the current size and
    // data.
    Layout();
    return FChartRect;
}

// Later steps read earlier results: bar extents feed AxisDataRange, the title and legend shrink
// the content before the axes measure it, and the vertical bands settle the plot's left and right
// before the horizontal axes are ticked.
void ChartModel::Layout() {
    if (!FLayout)
        FLayout = std::make_unique<ChartLayout>();
    // While a draw is in progress FSize is used as it stands; otherwise SyncSize runs first.
    if (!FDrawing)
        SyncSize();
    ChartLayout &L = *FLayout;
    L.ComputeBars(*this);
    const int W = FSize.width(), H = FSize.height();
    // Margins are percentages of the size, with inclusive right and bottom edges: W 800 with
    // MarginLeft 2 puts the left edge at 16.
    QRect content(QPoint(int(W * MarginLeft / 100), int(H * MarginTop / 100)),
                  QPoint(W - 1 - int(W * MarginRight / 100), H - 1 - int(H * MarginBottom / 100)));

    // Title.
    L.titleRect = QRect();
    const QString titleText = Title.Text.join(QLatin1Char('\n'));
    if (Title.Visible && !titleText.trimmed().isEmpty()) {
        const QFontMetricsF fm(Title.Font);
        // The title takes its line count times the line height plus 6 pixels, and the content
        // below it starts 2 pixels further down.
        const int h = int(std::ceil(Title.Text.size() * fm.height())) + 6;
        L.titleRect = QRect(content.left(), content.top(), content.width(), h);
        content.setTop(content.top() + h + 2);
    }

    // Legend.
    L.legendItems.clear();
    Series *pie = PieSeries();
    L.pie = pie != nullptr;
    if (pie) {
        // A pie's legend lists its slices. A slice whose PointColor equals the series Color, which
        // includes any point without its own colour, takes the palette entry at its index modulo
        // 10. A slice without a label shows its formatted value.
        static const QColor palette[] = {QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0xE1, 0x57, 0x59),
                                         QColor(0x76, 0xB7, 0xB2), QColor(0x59, 0xA1, 0x4F), QColor(0xED, 0xC9, 0x48),
                                         QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7), QColor(0x9C, 0x75, 0x5F),
                                         QColor(0xBA, 0xB0, 0xAC)};
        for (int i = 0; i < pie->Count(); ++i) {
            QColor c = pie->PointColor(i);
            if (c == pie->Color)
                c = palette[i % 10];
            L.legendItems.push_back({pie->Label(i).isEmpty() ? FormatFloat(pie->ValueFormat, pie->Y(i)) : pie->Label(i), c, pie});
        }
    } else {
        // Other charts list each active series that is shown in the legend and has a non-blank
        // title.
        for (const auto &s : FSeries)
            if (s->Active && s->ShowInLegend && !s->Title.trimmed().isEmpty())
                L.legendItems.push_back({s->Title, s->Color, s.get()});
    }
    L.legendRect = QRect();
    if (Legend.Visible && !L.legendItems.empty()) {
        const QFontMetricsF fm(Legend.Font);
        const double lineHeight = fm.height() + 4;
        const double symbol = 22;
        if (Legend.Position == LegendPosition::Left || Legend.Position == LegendPosition::Right) {
            double textWidth = 0;
            for (const auto &item : L.legendItems)
                textWidth = std::max(textWidth, fm.horizontalAdvance(item.text));
            // A side legend is as wide as its widest text plus 22 pixels for the symbol and 14 of
            // padding, capped at a third of the content width. It is centred vertically, and the
            // plot gives up its width plus a 10 pixel gap.
            const int w = int(std::min<double>(textWidth + symbol + 14, content.width() / 3.0));
            const int h = int(std::min<double>(L.legendItems.size() * lineHeight + 8, content.height()));
            const int top = content.top() + (content.height() - h) / 2;
            if (Legend.Position == LegendPosition::Right) {
                L.legendRect = QRect(content.right() - w + 1, top, w, h);
                content.setRight(content.right() - w - 10);
            } else {
                L.legendRect = QRect(content.left(), top, w, h);
                content.setLeft(content.left() + w + 10);
            }
        } else {
            // Top and bottom legends count rows by wrapping items across the content width; an
            // item opens a new row only when it is not first on its row. Example: width 300 and
            // three 120 pixel items give a row of two and a row of one.
            int rows = 1;
            double x = 0;
            for (const auto &item : L.legendItems) {
                const double w = fm.horizontalAdvance(item.text) + symbol + 16;
                if (x > 0 && x + w > content.width()) {
                    ++rows;
                    x = 0;
                }
                x += w;
            }
            const int h = int(rows * lineHeight + 6);
            if (Legend.Position == LegendPosition::Bottom) {
                L.legendRect = QRect(content.left(), content.bottom() - h + 1, content.width(), h);
                content.setBottom(content.bottom() - h - 6);
            } else {
                L.legendRect = QRect(content.left(), content.top(), content.width(), h);
                content.setTop(content.top() + h + 6);
            }
        }
    }

    L.shownAxes.clear();
    L.proj = Projector();
    // Each series starts with an empty depth slice and the projector off. A pie chart stops here,
    // using all remaining content as its chart rectangle, with no axes.
    L.slices.assign(FSeries.size(), {0.0, 0.0});
    if (pie) {
        FChartRect = content;
        return;
    }

    // Axes in use.
    bool leftUsed = false, rightUsed = false, bottomUsed = false, topUsed = false;
    std::vector<Axis *> customUsed;
    L.bottomLabels = L.topLabels = nullptr;
    // Finds which axes the active non-pie series use. For each horizontal axis it also picks the
    // first series whose point labels should label that axis.
    for (const auto &sp : FSeries) {
        const Series &s = *sp;
        if (!s.Active || s.Type == SeriesType::Pie)
            continue;
        Axis *v = VertAxisOf(s);
        if (v == &FLeft)
            leftUsed = true;
        else if (v == &FRight)
            rightUsed = true;
        else if (std::find(customUsed.begin(), customUsed.end(), v) == customUsed.end())
            customUsed.push_back(v);
        // A series on both vertical axes reaches the left one through VertAxisOf and the right one
        // here.
        if (s.VertAxis == VertAxisKind::Both)
            rightUsed = true;
        if (s.HorizAxisTop || s.HorizAxisBoth) {
            topUsed = true;
            if (!L.topLabels && (s.HasLabels() || FTop.LabelsAtPoints) && FTop.PointLabels && s.Count() > 0)
                L.topLabels = const_cast<Series *>(&s);
        }
        // Every series not bound to the top, including those on both horizontal axes, uses the
        // bottom axis.
        if (!s.HorizAxisTop) {
            bottomUsed = true;
            if (!L.bottomLabels && (s.HasLabels() || (FBottom.LabelsAtPoints && s.Count() > 0)) && FBottom.PointLabels)
                L.bottomLabels = const_cast<Series *>(&s);
        }
    }
    // Without any non-pie active series the left and bottom axes count as used, so an empty chart
    // still shows axes.
    if (!leftUsed && !rightUsed && customUsed.empty())
        leftUsed = true;
    if (!bottomUsed && !topUsed)
        bottomUsed = true;
    // Custom axes keep their creation order.
    std::vector<Axis *> customs;
    // Custom axes keep their creation order, not the order in which series first use them.
    for (const auto &a : FCustomAxes)
        if (std::find(customUsed.begin(), customUsed.end(), a.get()) != customUsed.end())
            customs.push_back(a.get());

    // Automatic ranges.
    std::vector<Axis *> all{&FLeft, &FRight, &FTop, &FBottom};
    for (Axis *a : customs)
        all.push_back(a);
    // Axes with a set range keep it. An automatic axis without data gets 0 to 1, and one with a
    // single value is padded by a tenth of that value, or by 1 at zero. A vertical axis at zero is
    // padded only upward, so all zeros give 0 to 1, while a single 50 gives 45 to 55 and a
    // horizontal axis at zero gives -1 to 1.
    for (Axis *a : all) {
        a->FNoData = false;
        if (!a->Automatic)
            continue;
        double lo, hi;
        bool has;
        AxisDataRange(*a, lo, hi, has);
        a->FNoData = !has;
        if (!has) {
            lo = 0;
            hi = 1;
        } else if (lo == hi) {
            const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
            if (a->Horizontal() || lo != 0)
                lo -= pad;
            hi += pad;
        }
        a->Minimum = lo;
        a->Maximum = hi;
    }

    auto shown = [&](const Axis &a, bool used) { return AxisVisible && a.Visible && used; };
    const bool showLeft = shown(FLeft, leftUsed), showRight = shown(FRight, rightUsed);
    const bool showBottom = shown(FBottom, bottomUsed), showTop = shown(FTop, topUsed);

    // A horizontal band holds the tick, 2 pixels and as many label lines as the tallest point
    // label needs, reading at most 5000 labels. It adds one title line plus 4 pixels when the axis
    // has a title.
    auto horizontalBand = [&](Axis &a, Series *labels) {
        const QFontMetricsF fm(a.LabelFont);
        int lines = 1;
        if (labels)
            for (int i = 0; i < labels->Count() && i < 5000; ++i)
                lines = std::max(lines, LabelLineCount(labels->Label(i)));
        double band = kTickLength + 2 + (a.LabelsVisible ? lines * fm.height() : 0);
        if (!a.Title.isEmpty())
            band += QFontMetricsF(a.TitleFont).height() + 4;
        return int(std::ceil(band));
    };
    const QFontMetricsF bottomFm(FBottom.LabelFont);
    // Without a top or bottom axis, half a label line is kept so vertical labels centred on the
    // plot's edges are not cut.
    int plotTop = content.top() + (showTop ? horizontalBand(FTop, L.topLabels) : int(bottomFm.height() / 2));
    int plotBottom = content.bottom() - (showBottom ? horizontalBand(FBottom, L.bottomLabels) : int(bottomFm.height() / 2));

    // The 3D depth.
    double depth = 0, depthX = 0, depthY = 0;
    if (Aspect.View3D) {
        // Depth is the shorter content side times Chart3DPercent over 160, so 400 pixels at 15
        // percent give 37.5. The orthogonal look raises the back wall by depthY, so the plot top
        // comes down by as much.
        depth = std::min(content.width(), content.height()) * std::clamp(Aspect.Chart3DPercent, 0, 100) / 160.0;
        if (Aspect.Orthogonal) {
            depthX = depth * std::cos(Aspect.OrthoAngle * kDegree);
            depthY = depth * std::sin(Aspect.OrthoAngle * kDegree);
            plotTop += int(std::ceil(depthY));
        }
    }
    // The plot keeps at least 10 pixels of height.
    plotBottom = std::max(plotBottom, plotTop + 10);

    // Vertical axes: ticks (which settle automatic ranges) and the width of their labels.
    auto verticalBand = [&](Axis &a, int bottom, int top) {
        // Custom axes span StartPosition to EndPosition percent of the plot height, counted from
        // the top, so 50 and 100 give the lower half; the standard axes span the full height.
        const double span = bottom - top;
        a.FStart = int(std::lround(bottom - span * (100 - a.EndPosition) / 100.0));
        a.FEnd = int(std::lround(top + span * a.StartPosition / 100.0));
        if (!a.IsCustom()) {
            a.FStart = bottom;
            a.FEnd = top;
        }
        // Ticking can round an automatic range to whole steps, so labels are measured only after
        // it.
        LayoutAxisTicks(a);
        const QFontMetricsF fm(a.LabelFont);
        double width = 0;
        if (a.LabelsVisible)
            for (double v : a.FTicks)
                width = std::max(width, fm.horizontalAdvance(AxisValueText(*this, a, v)));
        double band = kTickLength + 4 + width;
        if (const QStringList title = AxisTitleLines(a, std::abs(a.FStart - a.FEnd)); !title.isEmpty())
            band += title.size() * QFontMetricsF(a.TitleFont).height() + 4;
        a.FBand = int(std::ceil(band));
        return a.FBand;
    };
    int leftTotal = showLeft ? verticalBand(FLeft, plotBottom, plotTop) : 0;
    int rightTotal = showRight ? verticalBand(FRight, plotBottom, plotTop) : 0;
    // Hidden left and right axes are still laid out so series on them map to pixels and have
    // ticks.
    if (!showLeft)
        verticalBand(FLeft, plotBottom, plotTop);
    if (!showRight)
        verticalBand(FRight, plotBottom, plotTop);
    // Shown custom axes stack outward on their side: each sits past the bands before it plus a 6
    // pixel gap, and its own band already holds 6 more. Example: a left band of 50 and a custom
    // band of 40 give an offset of 56 and a left total of 102. Hidden custom axes take no room.
    std::vector<int> customOffsets;
    for (Axis *a : customs) {
        const int band = verticalBand(*a, plotBottom, plotTop) + 6;
        if (!(AxisVisible && a->Visible)) {
            customOffsets.push_back(0);
            continue;
        }
        if (a->OtherSide) {
            customOffsets.push_back(rightTotal + (rightTotal ? 6 : 0));
            rightTotal += band + (rightTotal ? 6 : 0);
        } else {
            customOffsets.push_back(leftTotal + (leftTotal ? 6 : 0));
            leftTotal += band + (leftTotal ? 6 : 0);
        }
    }
    // With a bottom axis shown, the plot keeps half the width of a time label at the right and a
    // quarter at the left, so centred end labels fit. The right edge also gives up depthX for the
    // 3D back wall.
    const int halfLabel = int(bottomFm.horizontalAdvance(QStringLiteral("00:00:00")) / 2);
    const int plotLeft = content.left() + std::max(leftTotal, showBottom ? halfLabel / 2 : 0);
    int plotRight = content.right() - std::max(rightTotal, showBottom ? halfLabel : 0) - int(std::ceil(depthX));
    plotRight = std::max(plotRight, plotLeft + 10);

    // Horizontal axes are ticked only now, because how many labels fit depends on the plot width.
    for (Axis *a : {&FBottom, &FTop}) {
        a->FStart = plotLeft;
        a->FEnd = plotRight;
        LayoutAxisTicks(*a);
    }
    FLeft.FPosition = plotLeft;
    FRight.FPosition = plotRight;
    FBottom.FPosition = plotBottom;
    FTop.FPosition = plotTop;
    // Custom axes sit outside the plot by their offsets, to the right or to the left.
    for (size_t i = 0; i < customs.size(); ++i)
        customs[i]->FPosition = customs[i]->OtherSide ? plotRight + customOffsets[i] : plotLeft - customOffsets[i];

    // Shown axes are listed left, right, custom, bottom, then top.
    if (showLeft)
        L.shownAxes.push_back(&FLeft);
    if (showRight)
        L.shownAxes.push_back(&FRight);
    for (Axis *a : customs)
        if (AxisVisible && a->Visible)
            L.shownAxes.push_back(a);
    if (showBottom)
        L.shownAxes.push_back(&FBottom);
    if (showTop)
        L.shownAxes.push_back(&FTop);
    FChartRect = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));

    // Projection and the depth slice of each series (bars that share a place share a slice).
    if (Aspect.View3D && depth > 0) {
        Projector &p = L.proj;
        p.on = true;
        p.depth = depth;
        p.orthogonal = Aspect.Orthogonal;
        // The orthogonal offset per pixel of depth is a unit step at OrthoAngle, with y negated so
        // depth rises up the screen.
        p.ox = std::cos(Aspect.OrthoAngle * kDegree);
        p.oy = -std::sin(Aspect.OrthoAngle * kDegree);
        if (!p.orthogonal) {
            const QRectF plot(FChartRect);
            p.cx = plot.center().x();
            p.cy = plot.center().y();
            // Angles are taken relative to 360 degrees. Perspective is scaled by the plot's longer
            // side, so 50 percent on a 500 pixel plot gives 0.5 * 2 / 500 = 0.002.
            const double r = (Aspect.Rotation - 360) * kDegree, e = (Aspect.Elevation - 360) * kDegree,
                         t = Aspect.Tilt * kDegree;
            p.cr = std::cos(r);
            p.sr = std::sin(r);
            p.ce = std::cos(e);
            p.se = std::sin(e);
            p.ct = std::cos(t);
            p.st = std::sin(t);
            p.perspective = std::clamp(Aspect.Perspective, 0, 100) / 100.0 * 2.0 / std::max(plot.width(), plot.height());
            // The projector was reset to scale 1 and no shift, so Bounds measures the raw
            // projected box. Scale then fits that box inside the plot, and shift moves its scaled
            // centre onto the plot centre.
            const QRectF b = p.Bounds(plot);
            p.scale = std::min(plot.width() / std::max(1.0, b.width()), plot.height() / std::max(1.0, b.height()));
            p.shift = plot.center() - (QPointF(p.cx, p.cy) + (b.center() - QPointF(p.cx, p.cy)) * p.scale);
        }
        // Each active non-pie series gets its own depth group, except that bar series share one
        // group when a multi-bar mode is in use.
        int groups = 0;
        std::vector<int> group(FSeries.size(), -1);
        int barGroup = -1;
        const bool barsShare = BarModeInUse() != MultiBar::None;
        for (size_t i = 0; i < FSeries.size(); ++i) {
            const Series &s = *FSeries[i];
            if (!s.Active || s.Type == SeriesType::Pie)
                continue;
            if (s.Type == SeriesType::Bar && barsShare) {
                if (barGroup < 0)
                    barGroup = groups++;
                group[i] = barGroup;
            } else {
                group[i] = groups++;
            }
        }
        // Groups get equal slices of the depth with a tenth trimmed front and back, so depth 40
        // over 4 groups gives group 1 the range 11 to 19.
        const double slice = groups > 0 ? depth / groups : depth;
        for (size_t i = 0; i < FSeries.size(); ++i)
            if (group[i] >= 0)
                L.slices[i] = {group[i] * slice + slice * 0.1, (group[i] + 1) * slice - slice * 0.1};
    }
}

} // namespace hv

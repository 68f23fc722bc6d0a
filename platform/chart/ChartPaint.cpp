/*
 * Paints a chart model through a QPainter in a fixed order: background, title and legend, then
 * either a pie or, for other charts, walls, grid, axes, series and their marks. ChartModel::Draw
 * sizes and lays out the model first, then builds a short-lived ChartPainter holding references to
 * the model, its layout and the painter. Each drawing step reads rectangles, positions and depth
 * slices that the layout has already worked out, and passes them through the layout's projection
 * when the 3D view is on. PointLabels stores label placement per axis in `placed`, so the grid and
 * the axis labels, drawn later in the same paint, agree on positions. DrawPointer is shared by
 * series pointers and legend symbols.
 */
#include "platform/chart/ChartLayout.h"
#include "platform/core/HVCompat.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace hv {

namespace {
// Length in pixels of an axis tick mark, drawn outward from the axis line; label and title offsets
// are measured from its end.
constexpr double kTick = 4;
constexpr double kPi = 3.14159265358979323846;
// Marks draws no marks at all for a series whose visible index range holds more than this many
// points.
constexpr int kMaxMarks = 3000;     // beyond this a series' marks would be unreadable anyway
// Pointers draws no pointers at all for a series whose mapped point list is longer than this.
constexpr int kMaxPointers = 20000;

// The series' own outline colour when one is set; otherwise the fill with darker factor 135, so
// every fill gets a matching edge.
QColor OutlineOf(const Series &s, const QColor &fill) {
    return s.OutlineColor.isValid() ? s.OutlineColor : fill.darker(135);
}
} // namespace

// Draws one pointer centred on APoint.
void DrawPointer(QPainter &p, const QPointF &c, double r, PointerStyle style, const QColor &fill, const QColor &pen) {
    // Returning before the pen and brush are set leaves the painter's state untouched for this
    // style.
    if (style == PointerStyle::Nothing)
        return;
    p.setPen(QPen(pen, 1));
    p.setBrush(fill);
    // Polygon styles fill poly and break to the single drawPolygon at the end; every other style
    // draws directly and returns.
    QPolygonF poly;
    switch (style) {
    case PointerStyle::Rectangle:
        // A square of half-side r: with r = 4 at (10, 10) it covers 6..14 on both axes.
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        return;
    case PointerStyle::Circle:
        p.drawEllipse(c, r, r);
        return;
    case PointerStyle::SmallDot:
        // A fixed radius of 1.5 pixels, whatever r is.
        p.drawEllipse(c, 1.5, 1.5);
        return;
    case PointerStyle::Triangle:
        // Apex at c.y() - r and base at c.y() + r, so it points up because y grows downward.
        poly << QPointF(c.x(), c.y() - r) << QPointF(c.x() + r, c.y() + r) << QPointF(c.x() - r, c.y() + r);
        break;
    case PointerStyle::DownTriangle:
        poly << QPointF(c.x() - r, c.y() - r) << QPointF(c.x() + r, c.y() - r) << QPointF(c.x(), c.y() + r);
        break;
    case PointerStyle::Diamond:
        poly << QPointF(c.x(), c.y() - r) << QPointF(c.x() + r, c.y()) << QPointF(c.x(), c.y() + r)
             << QPointF(c.x() - r, c.y());
        break;
    case PointerStyle::Cross:
        // Crosses have no interior, so they ignore the pen argument and stroke with the fill
        // colour slightly darkened, 2 pixels wide.
        p.setPen(QPen(fill.darker(110), 2));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        return;
    case PointerStyle::DiagCross:
        p.setPen(QPen(fill.darker(110), 2));
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        return;
    case PointerStyle::Star:
        // Ten vertices 36 degrees apart, starting straight up at -90 degrees and alternating
        // between radius 1.2r and 0.45r, give a five-pointed star; with r = 4 the tips lie 4.8
        // pixels out and the notches 1.8 pixels out.
        for (int k = 0; k < 10; ++k) {
            const double a = -kPi / 2 + k * kPi / 5;
            const double rr = (k % 2) ? r * 0.45 : r * 1.2;
            poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        break;
    // Listed so the switch names every enumerator; the early return has already handled it.
    case PointerStyle::Nothing:
        return;
    }
    p.drawPolygon(poly);
}

// One paint's worth of drawing steps. It holds references to the model, its layout and the
// painter, and owns no state except the `placed` cache, which starts empty for each Draw call.
struct ChartPainter {
    ChartModel &m;
    ChartLayout &L;
    QPainter &p;

    QRectF Plot() const { return QRectF(m.FChartRect); }
    QPointF Map(double x, double y, double z) const { return L.proj.Map(x, y, z); }
    // The back-plane depth used as z for walls and grid lines, zero when the projection is off.
    double Depth() const { return L.proj.on ? L.proj.depth : 0; }

    // Fills the whole FSize area, not just the plot. The gradient runs vertically from
    // GradientStart at the top to GradientEnd at the bottom.
    void Background() {
        const QRectF all(QPointF(0, 0), QSizeF(m.FSize));
        if (m.Gradient) {
            QLinearGradient g(all.topLeft(), all.bottomLeft());
            g.setColorAt(0, m.GradientStart);
            g.setColorAt(1, m.GradientEnd);
            p.fillRect(all, g);
        } else {
            p.fillRect(all, m.BackColor);
        }
    }

    void TitleBlock() {
        // A null title rectangle means there is nothing to draw.
        if (L.titleRect.isNull())
            return;
        p.setFont(m.Title.Font);
        p.setPen(m.Title.Color);
        // Title lines are joined with newlines, so drawText stacks them and centres each one in
        // the rectangle.
        p.drawText(L.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, m.Title.Text.join(QLatin1Char('\n')));
    }

    // The sample drawn left of a legend entry. Items without a series, and bar, area and pie
    // series, get a filled box inset by 3 pixels on each side and 1 pixel at top and bottom.
    // Line-type series get a stroke across the box at least 2 pixels wide. Point series, and lines
    // that show pointers, also get a pointer.
    void LegendSymbol(const ChartLayout::LegendItem &item, const QRectF &box) {
        const Series *s = item.series;
        p.setRenderHint(QPainter::Antialiasing, true);
        if (!s || s->Type == SeriesType::Bar || s->Type == SeriesType::Area || s->Type == SeriesType::Pie) {
            p.setPen(QPen(item.color.darker(135), 1));
            p.setBrush(item.color);
            p.drawRect(box.adjusted(3, 1, -3, -1));
            return;
        }
        const double y = box.center().y();
        if (s->Type != SeriesType::Point) {
            p.setPen(QPen(item.color, std::max(2, s->LineWidth), s->LineStyle));
            p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
        // The pointer radius is capped at 4, so a large series pointer still fits the legend row.
        if (s->Type == SeriesType::Point || s->PointerVisible)
            DrawPointer(p, box.center(), std::min(4, s->PointerSize), s->Pointer, item.color, item.color.darker(135));
    }

    void LegendBlock() {
        if (L.legendRect.isNull())
            return;
        const QRectF r(L.legendRect);
        // A transparent legend gets neither the white background nor the frame.
        if (!m.Legend.Transparent)
            p.fillRect(r, Qt::white);
        if (m.Legend.Frame && !m.Legend.Transparent) {
            p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
            p.setBrush(Qt::NoBrush);
            // Shrinking the rectangle by one pixel keeps the 1-pixel frame inside the legend area.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setFont(m.Legend.Font);
        const QFontMetricsF fm(m.Legend.Font);
        // Each row is the font height plus 4. The symbol box is 16 pixels wide (symbol - 6) and
        // lineHeight - 4 high, placed 2 pixels below the row top.
        const double lineHeight = fm.height() + 4;
        const double symbol = 22;
        // The text starts past the 22-pixel symbol column and is clipped to the legend's right
        // edge.
        auto drawItem = [&](const ChartLayout::LegendItem &item, double x, double y) {
            LegendSymbol(item, QRectF(x, y + 2, symbol - 6, lineHeight - 4));
            p.setPen(m.Legend.TextColor);
            p.drawText(QRectF(x + symbol, y, r.right() - x - symbol, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       item.text);
        };
        // Side legends stack one item per row. Items that would end more than a pixel below the
        // legend are dropped, along with every item after them.
        if (m.Legend.Position == LegendPosition::Left || m.Legend.Position == LegendPosition::Right) {
            double y = r.top() + 4;
            for (const auto &item : L.legendItems) {
                if (y + lineHeight > r.bottom() + 1)
                    break;
                drawItem(item, r.left() + 6, y);
                y += lineHeight;
            }
            return;
        }
        // Rows of items, each row centred.
        std::vector<std::vector<std::pair<const ChartLayout::LegendItem *, double>>> rows(1);
        // Greedy wrapping: each item takes its text advance plus 22 for the symbol and 16 of gap.
        // A new row starts when the item would pass the legend width, but the first item of a row
        // is always placed, even if it is too wide. With a width of 200 and items of 90, 90 and
        // 90, the rows are [90, 90] and [90].
        double x = 0;
        for (const auto &item : L.legendItems) {
            const double w = fm.horizontalAdvance(item.text) + symbol + 16;
            if (x > 0 && x + w > r.width()) {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back({&item, w});
            x += w;
        }
        // Rows start 3 pixels below the top, and this layout does not check them against the
        // bottom edge.
        double y = r.top() + 3;
        for (const auto &row : rows) {
            double width = 0;
            for (const auto &e : row)
                width += e.second;
            // Centres the row; a row wider than the legend starts at the left edge rather than at
            // a negative offset. A 180-wide row in a 200-wide legend starts 10 pixels in.
            double left = r.left() + std::max(0.0, (r.width() - width) / 2);
            for (const auto &e : row) {
                drawItem(*e.first, left, y);
                left += e.second;
            }
            y += lineHeight;
        }
    }

    // When flat, the plot rectangle is filled with BackWallColor, and only if that colour is
    // valid. In 3D, three walls are drawn at depth d: the back wall at z = d, the left wall along
    // the plot's left edge from z = 0 to d, and the floor along its bottom edge. The back wall
    // uses BackWallColor when set, otherwise WallColor; the left wall and floor use darker shades
    // to suggest depth.
    void Walls() {
        const QRectF plot = Plot();
        const double d = Depth();
        if (!L.proj.on) {
            if (m.BackWallColor.isValid())
                p.fillRect(plot, m.BackWallColor);
            return;
        }
        // The Walls flag is only consulted in the 3D view.
        if (!m.Aspect.Walls)
            return;
        p.setRenderHint(QPainter::Antialiasing, true);
        const QColor wall = m.Aspect.WallColor;
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
        QPolygonF back, left, floor;
        back << Map(plot.left(), plot.top(), d) << Map(plot.right(), plot.top(), d) << Map(plot.right(), plot.bottom(), d)
             << Map(plot.left(), plot.bottom(), d);
        left << Map(plot.left(), plot.top(), 0) << Map(plot.left(), plot.top(), d) << Map(plot.left(), plot.bottom(), d)
             << Map(plot.left(), plot.bottom(), 0);
        floor << Map(plot.left(), plot.bottom(), 0) << Map(plot.left(), plot.bottom(), d)
              << Map(plot.right(), plot.bottom(), d) << Map(plot.right(), plot.bottom(), 0);
        p.setBrush(m.BackWallColor.isValid() ? m.BackWallColor : wall);
        p.drawPolygon(back);
        p.setBrush(wall.darker(104));
        p.drawPolygon(left);
        p.setBrush(wall.darker(110));
        p.drawPolygon(floor);
    }

    // The labels of a horizontal axis labelled by a series' points, left to right as they
    // are shown: each where its point is, none closer than four pixels to the one before.
    // Worked out once per paint for the grid and the labels alike.
    struct PlacedLabel {
        // Pixel position from the axis' CalcPosValue, before any projection.
        double x;
        // Index of the series point that gives the label.
        int index;
        // Label text after OnGetAxisLabel has had its chance to change it.
        QString text;
    };
    // Placement per axis pointer. The painter lives for one Draw call, so each paint computes
    // placement afresh.
    std::vector<std::pair<const Axis *, std::vector<PlacedLabel>>> placed;

    // The first call for an axis computes and stores the labels; later calls return the stored
    // vector. Points outside the axis range, with a 1e-12 tolerance, are skipped. Collisions are
    // tested twice: once cheaply on the centre alone, then against the measured width.
    const std::vector<PlacedLabel> &PointLabels(Axis &a, Series &s) {
        for (const auto &entry : placed)
            if (entry.first == &a)
                return entry.second;
        placed.reserve(2);   // the top and the bottom axis: references stay good
        placed.emplace_back(&a, std::vector<PlacedLabel>());
        std::vector<PlacedLabel> &out = placed.back().second;
        // Taking min and max lets an axis with Minimum above Maximum still filter its points
        // correctly.
        const double lo = std::min(a.Minimum, a.Maximum), hi = std::max(a.Minimum, a.Maximum);
        const QFontMetricsF fm(a.LabelFont);
        QHash<QString, double> widths;   // labels repeat: each text is measured once
        // Starting far to the left lets the first label always pass both collision tests.
        double lastRight = -1e9;
        for (int i = 0; i < s.Count(); ++i) {
            const double v = s.X(i);
            if (v < lo - 1e-12 || v > hi + 1e-12)
                continue;
            const double x = a.CalcPosValue(v);
            // Whatever its width, a label starting this close to the last one is not shown.
            if (x < lastRight + 4)
                continue;
            QString text = s.Label(i);
            // The handler runs only for points that pass the cheap centre test, so it is never
            // asked for labels that are already rejected.
            if (m.OnGetAxisLabel)
                m.OnGetAxisLabel(a, &s, i, v, text);
            auto known = widths.constFind(text);
            if (known == widths.constEnd()) {
                double width = 0;
                // A multi-line label is as wide as its widest line.
                for (const QString &line : LabelLines(text))
                    width = std::max(width, fm.horizontalAdvance(line));
                known = widths.insert(text, width);
            }
            const double width = *known;
            // Rejects a label whose centred left edge comes within 4 pixels of the last accepted
            // label's right edge. If the last ends at 100 and x = 110, a 20-wide label starts at
            // 100 and is skipped, while a 10-wide one starts at 105 and is kept, setting lastRight
            // to 115.
            if (x - width / 2 < lastRight + 4)
                continue;
            lastRight = x + width / 2;
            // Only accepted labels move lastRight, so a rejected label never pushes the next one
            // further away.
            out.push_back({x, i, std::move(text)});
        }
        return out;
    }

    // Draws grid lines for each shown axis that has its grid visible. Horizontal axes get vertical
    // lines on the back plane, plus matching lines across the floor in 3D. Vertical axes get
    // horizontal lines on the back plane, plus lines across the left wall.
    void Grid() {
        const QRectF plot = Plot();
        const double d = Depth();
        // Antialiasing is only on for a perspective 3D view; flat and orthogonal grid lines stay
        // crisp.
        p.setRenderHint(QPainter::Antialiasing, L.proj.on && !L.proj.orthogonal);
        for (Axis *a : L.shownAxes) {
            if (!a->GridVisible)
                continue;
            p.setPen(a->GridPen);
            auto vertical = [&](double x) {
                p.drawLine(Map(x, plot.top(), d), Map(x, plot.bottom(), d));
                if (L.proj.on)
                    p.drawLine(Map(x, plot.bottom(), 0), Map(x, plot.bottom(), d));
            };
            if (a->Horizontal()) {
                // Only the bottom and top axes can be labelled by a series from the layout. On
                // such an axis the grid follows the placed labels, so grid lines and labels line
                // up; all other axes follow their ticks.
                Series *labels = a == &m.FBottom ? L.bottomLabels : (a == &m.FTop ? L.topLabels : nullptr);
                if (labels)
                    for (const PlacedLabel &label : PointLabels(*a, *labels))
                        vertical(label.x);
                else
                    for (double v : a->FTicks)
                        vertical(a->CalcPosValue(v));
            } else {
                for (double v : a->FTicks) {
                    const double y = a->CalcPosValue(v);
                    // The half-pixel tolerance keeps lines that fall exactly on the plot edges.
                    if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5)
                        continue;
                    p.drawLine(Map(plot.left(), y, d), Map(plot.right(), y, d));
                    if (L.proj.on)
                        p.drawLine(Map(plot.left(), y, 0), Map(plot.left(), y, d));
                }
            }
        }
    }

    // For each shown axis, draws its line at FPosition from FStart to FEnd on the front plane (z =
    // 0), then its ticks, labels and title.
    void AxisLines() {
        p.setRenderHint(QPainter::Antialiasing, L.proj.on && !L.proj.orthogonal);
        for (Axis *a : L.shownAxes) {
            const QFontMetricsF fm(a->LabelFont);
            p.setFont(a->LabelFont);
            if (a->Horizontal()) {
                // On a bottom axis, ticks and labels go downward (dir 1); on any other horizontal
                // axis they go upward.
                const bool bottom = a->Placement() == AxisPlacement::Bottom;
                const double y = a->FPosition;
                p.setPen(a->AxisPen);
                p.drawLine(Map(a->FStart, y, 0), Map(a->FEnd, y, 0));
                const double dir = bottom ? 1 : -1;
                // Starts at one line and grows to the tallest label drawn, so the title clears
                // every label.
                double labelHeight = fm.height();
                auto label = [&](double x, const QString &text) {
                    const QPointF base = Map(x, y, 0);
                    p.setPen(a->AxisPen);
                    // The tick is drawn even when labels are hidden.
                    p.drawLine(base, base + QPointF(0, dir * kTick));
                    if (!a->LabelsVisible)
                        return;
                    const QStringList lines = LabelLines(text);
                    labelHeight = std::max(labelHeight, lines.size() * fm.height());
                    p.setPen(a->LabelColor);
                    // Above the axis, the block starts high enough for its last line to end kTick
                    // + 2 above the base. With 2 lines of height 14, ly = base.y() - 4 - 2 - 28.
                    double ly = bottom ? base.y() + kTick + 2 : base.y() - kTick - 2 - lines.size() * fm.height();
                    for (const QString &line : lines) {
                        const double w = fm.horizontalAdvance(line);
                        // drawText takes a baseline, hence the added ascent; each line is centred
                        // on x on its own.
                        p.drawText(QPointF(base.x() - w / 2, ly + fm.ascent()), line);
                        ly += fm.height();
                    }
                };
                Series *labels = a == &m.FBottom ? L.bottomLabels : (a == &m.FTop ? L.topLabels : nullptr);
                if (labels) {
                    for (const PlacedLabel &placedLabel : PointLabels(*a, *labels))
                        label(placedLabel.x, placedLabel.text);
                } else if (!a->FNoData) {   // an empty chart's placeholder range is no values
                    const QFontMetricsF lfm(a->LabelFont);
                    double lastRight = -1e9;
                    for (double v : a->FTicks) {
                        const QString text = AxisValueText(m, *a, v);
                        const double x = a->CalcPosValue(v);
                        const double w = lfm.horizontalAdvance(text);
                        // Value labels need only a 2-pixel gap. A value that is skipped here also
                        // gets no tick, because label() draws the tick.
                        if (x - w / 2 < lastRight + 2)
                            continue;
                        lastRight = x + w / 2;
                        label(x, text);
                    }
                }
                if (!a->Title.isEmpty()) {
                    p.setFont(a->TitleFont);
                    p.setPen(a->TitleColor);
                    const QFontMetricsF tfm(a->TitleFont);
                    // Below the axis, the title sits under the tallest label; above it, the
                    // title's own height is subtracted too. labelHeight comes from the labels
                    // drawn just before, so the title must come after them.
                    const double ty = bottom ? y + kTick + 4 + labelHeight : y - kTick - 4 - labelHeight - tfm.height();
                    // Centred across the axis span from FStart to FEnd.
                    p.drawText(QRectF(a->FStart, ty, a->FEnd - a->FStart, tfm.height()), Qt::AlignCenter, a->Title);
                }
                continue;
            }
            // Vertical axes: labels outside the line, the title turned along the axis.
            const bool right = a->Placement() == AxisPlacement::Right || (a->IsCustom() && a->OtherSide);
            const double x = a->FPosition;
            p.setPen(a->AxisPen);
            p.drawLine(Map(x, a->FStart, 0), Map(x, a->FEnd, 0));
            const double dir = right ? 1 : -1;
            // The widest value label, used to push the title clear of all the labels.
            double widest = 0;
            for (double v : a->FTicks) {
                const double y = a->CalcPosValue(v);
                const QPointF base = Map(x, y, 0);
                p.setPen(a->AxisPen);
                p.drawLine(base, base + QPointF(dir * kTick, 0));
                // Ticks are still drawn when labels are hidden or there is no data.
                if (!a->LabelsVisible || a->FNoData)   // the placeholder range is no values
                    continue;
                const QString text = AxisValueText(m, *a, v);
                const double w = fm.horizontalAdvance(text);
                widest = std::max(widest, w);
                p.setPen(a->LabelColor);
                const double lx = right ? base.x() + kTick + 3 : base.x() - kTick - 3 - w;
                // Centres the text vertically on the tick: the baseline is at y - height/2 +
                // ascent.
                p.drawText(QPointF(lx, base.y() - fm.height() / 2 + fm.ascent()), text);
            }
            // A title longer than the axis is set in lines side by side, the first outermost,
            // so that it never runs past the axis' ends into what stands above or below.
            const QStringList title = AxisTitleLines(*a, std::abs(a->FStart - a->FEnd));
            const QFontMetricsF tfm(a->TitleFont);
            for (qsizetype i = 0; i < title.size(); ++i) {
                // Saving and restoring around each line keeps the translate and rotate from
                // building up from one line to the next.
                p.save();
                p.setFont(a->TitleFont);
                p.setPen(a->TitleColor);
                const double outward = double(title.size() - 1 - i) * tfm.height();
                // The baseline is set past the widest label. On the right, the text is turned +90
                // degrees and reads downward; on the left, it is turned -90 degrees and reads
                // upward.
                const double tx = right ? x + kTick + 6 + widest + tfm.ascent() + outward
                                        : x - kTick - 6 - widest - tfm.descent() - outward;
                const double cy = (a->FStart + a->FEnd) / 2.0;
                p.translate(tx, cy);
                p.rotate(right ? 90 : -90);
                const double tw = tfm.horizontalAdvance(title.at(i));
                p.drawText(QPointF(-tw / 2, 0), title.at(i));
                p.restore();
            }
        }
    }

    // Transparency is a percentage turned into alpha 1 - t/100 and clamped: 30 gives 0.7, values
    // above 100 give 0, and 0 or less leaves the colour unchanged.
    QColor Fill(const Series &s, const QColor &c) const {
        QColor fill = c;
        if (s.Transparency > 0)
            fill.setAlphaF(std::clamp(1.0 - s.Transparency / 100.0, 0.0, 1.0));
        return fill;
    }

    // Gets mapped points from the layout, asking for point indices only when pointers are shown,
    // and learns whether the points were reduced. In 3D it first draws a lighter ribbon of one
    // quad per segment between the slice's z0 and z1. It then combines the painter transform with
    // the z0 plane, so the line and pointers, given in flat coordinates, land on the front face.
    void LineSeries(const Series &s, int si) {
        std::vector<int> idx;
        bool reduced = false;
        const std::vector<QPointF> pts = L.Points(m, s, s.PointerVisible ? &idx : nullptr, &reduced);
        if (pts.empty())
            return;
        // The series' front and back depths, indexed by the series' position in the model.
        const auto [z0, z1] = L.slices[size_t(si)];
        // A reduced line is a run of column-high strokes: smoothing would not show.
        const bool fast = s.Type == SeriesType::FastLine || reduced;
        if (L.proj.on) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(s.Color.lighter(135));
            for (size_t i = 1; i < pts.size(); ++i) {
                const QPointF q[4] = {Map(pts[i - 1].x(), pts[i - 1].y(), z0), Map(pts[i].x(), pts[i].y(), z0),
                                      Map(pts[i].x(), pts[i].y(), z1), Map(pts[i - 1].x(), pts[i - 1].y(), z1)};
                p.drawConvexPolygon(q, 4);
            }
            p.setTransform(L.proj.Plane(z0), true);
        } else {
            // When flat, antialiasing is on unless the line is fast or reduced.
            p.setRenderHint(QPainter::Antialiasing, !fast);
        }
        QPen pen(s.Color, s.LineWidth, s.LineStyle);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A polyline needs two points, so a single point is drawn as a dot.
        if (pts.size() == 1)
            p.drawPoint(pts[0]);
        else
            p.drawPolyline(pts.data(), int(pts.size()));
        if (s.PointerVisible)
            Pointers(s, pts, idx);
        if (L.proj.on)
            p.resetTransform();
    }

    // idx runs parallel to pts and gives each drawn point's series index, for its own style and
    // colour. If there are more points than kMaxPointers, no pointers are drawn. The style handler
    // receives a non-const series.
    void Pointers(const Series &s, const std::vector<QPointF> &pts, const std::vector<int> &idx) {
        if (pts.size() > size_t(kMaxPointers))
            return;
        p.setRenderHint(QPainter::Antialiasing, true);
        for (size_t i = 0; i < pts.size(); ++i) {
            const int index = idx[i];
            const PointerStyle style = s.OnGetPointerStyle ? s.OnGetPointerStyle(const_cast<Series &>(s), index) : s.Pointer;
            const QColor c = s.PointColor(index);
            // The outline is PointerPenColor when set, otherwise the point's colour with darker
            // factor 140.
            DrawPointer(p, pts[i], s.PointerSize, style, c, s.PointerPenColor.isValid() ? s.PointerPenColor : c.darker(140));
        }
    }

    // Always asks for indices. In 3D the pointers sit on the plane midway between the slice's
    // front and back depths.
    void PointSeries(const Series &s, int si) {
        std::vector<int> idx;
        const std::vector<QPointF> pts = L.Points(m, s, &idx);
        if (L.proj.on)
            p.setTransform(L.proj.Plane((L.slices[size_t(si)].first + L.slices[size_t(si)].second) / 2), true);
        Pointers(s, pts, idx);
        if (L.proj.on)
            p.resetTransform();
    }

    // Fills the polygon closed down to a baseline: the vertical axis position of Origin when
    // UseOrigin is set, otherwise the vertical axis' FStart. Needs at least two points. When the
    // points are reduced, the fill follows the layout's envelope, while the outline and the 3D
    // ribbon follow the reduced points.
    void AreaSeries(const Series &s, int si) {
        bool reduced = false;
        const std::vector<QPointF> pts = L.Points(m, s, nullptr, &reduced);
        if (pts.size() < 2)
            return;
        const std::vector<QPointF> edge = reduced ? L.Envelope(m, s) : pts;
        Axis *v = m.VertAxisOf(s);
        const double base = s.UseOrigin ? v->CalcPosValue(s.Origin) : v->FStart;
        QPolygonF poly;
        poly.reserve(int(edge.size()) + 2);
        // Base under the first edge point, then the edge, then the base under the last edge point,
        // so the polygon closes along the baseline.
        poly << QPointF(edge.front().x(), base);
        for (const QPointF &q : edge)
            poly << q;
        poly << QPointF(edge.back().x(), base);
        const auto [z0, z1] = L.slices[size_t(si)];
        p.setRenderHint(QPainter::Antialiasing, !reduced);
        if (L.proj.on) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.Color.lighter(125));
            // In 3D, a lighter ribbon between z0 and z1 forms the top of the area.
            for (size_t i = 1; i < pts.size(); ++i) {
                const QPointF q[4] = {Map(pts[i - 1].x(), pts[i - 1].y(), z0), Map(pts[i].x(), pts[i].y(), z0),
                                      Map(pts[i].x(), pts[i].y(), z1), Map(pts[i - 1].x(), pts[i - 1].y(), z1)};
                p.drawConvexPolygon(q, 4);
            }
            p.setTransform(L.proj.Plane(z0), true);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Fill(s, s.Color));
        p.drawPolygon(poly);
        p.setRenderHint(QPainter::Antialiasing, !reduced);
        p.setPen(QPen(OutlineOf(s, s.Color), s.LineWidth, s.LineStyle));
        p.setBrush(Qt::NoBrush);
        // The outline strokes only the top edge, not the baseline or the sides.
        p.drawPolyline(pts.data(), int(pts.size()));
        if (s.PointerVisible) {
            std::vector<int> idx;
            // Points are fetched again with indices, because the first call asked for none.
            const std::vector<QPointF> again = L.Points(m, s, &idx);
            Pointers(s, again, idx);
        }
        if (L.proj.on)
            p.resetTransform();
    }

    // Defaults to the whole series; an empty series gives from 0 and to -1, so callers' loops run
    // no times. For an X-sorted series, from is one before the index returned for the padded axis
    // minimum, clamped to 0, and to is the index returned for the padded maximum, clamped to the
    // last index. The padding is the layout's spacing.
    void VisibleRange(const Series &s, int &from, int &to) {
        from = 0;
        to = s.Count() - 1;
        if (!s.XSorted() || s.Count() == 0)
            return;
        const Axis *h = m.HorizAxisOf(s);
        const double pad = L.spacing;
        from = std::max(0, s.FirstIndexAtOrAfter(std::min(h->Minimum, h->Maximum) - pad) - 1);
        to = std::min(s.Count() - 1, s.FirstIndexAtOrAfter(std::max(h->Minimum, h->Maximum) + pad));
    }

    // The pixels an aliased fill of ARect covers on the device: the raster engine fills a
    // rectangle given in floating point as a line along its middle, as wide as its height,
    // and this follows its arithmetic step by step (ADx, ADy: the painter's translation).
    static QRect AliasedFillPixels(const QRectF &ARect, double ADx, double ADy) {
        // Worked example for a rectangle at (10.3, 20) of size 5×8 with no translation: my = 24,
        // the half-length is 2.5 and the half-thickness 4, so rows 20..28 and columns 10.3..15.3
        // are covered. Rounding gives rows 20..27 and columns 10..14, that is QRect 5×8.
        const double my = (ARect.top() + ARect.bottom()) * 0.5 + ADy;
        const double ax = ARect.left() + ADx, bx = ARect.right() + ADx;
        // Divides by the width; callers pass only rectangles of positive width.
        double thickness = ARect.height() / ARect.width();
        const double x = (ax + bx) * 0.5;
        const double dx = std::fabs(bx - ax) * 0.5;
        const double dy = thickness * dx;
        const double top = my - dy, bottom = my + dy;
        thickness = 1 / thickness;
        const double half = 0.5 * thickness * (bottom - top);
        // Coordinates below zero are clamped to the device's first pixel.
        const double left = std::max(0.0, x - half), right = std::max(0.0, x + half);
        const double ctop = std::max(0.0, top), cbottom = std::max(0.0, bottom);
        // A span of less than 1/64 pixel counts as empty.
        auto same = [](double a, double b) { return int((b - a) * 64.) == 0; };
        if (same(left, right) || same(ctop, cbottom))
            return {};
        // The first row and column are rounded to the nearest pixel; the last are taken half a
        // pixel in, so a pixel counts only when its centre is covered.
        const int iTop = int(ctop + 0.5);
        // A bottom edge below 0.5 gives -1, so the result is empty.
        const int iBottom = cbottom < 0.5 ? -1 : int(cbottom - 0.5);
        const int iLeft = int(left + 0.5);
        const int iRight = right < 0.5 ? -1 : int(right - 0.5);
        if (iRight < iLeft || iBottom < iTop)
            return {};
        return QRect(QPoint(iLeft, iTop), QPoint(iRight, iBottom));
    }

    // Flat bars go to FlatBars. In 3D each bar draws its side, top and front faces in that order,
    // so the front is painted last and covers the edges they share. The bar frame is computed once
    // per series and reused for every bar.
    void BarSeries(const Series &s, int si) {
        int from, to;
        VisibleRange(s, from, to);
        const auto [z0, z1] = L.slices[size_t(si)];
        const bool flat = !L.proj.on;
        p.setRenderHint(QPainter::Antialiasing, !flat && !L.proj.orthogonal);
        const ChartLayout::BarFrame frame = L.Frame(m, s);
        if (flat) {
            FlatBars(s, si, frame, from, to);
            return;
        }
        for (int i = from; i <= to; ++i) {
            const QRectF r = L.BarRect(frame, s, si, i);
            // Skips null rectangles, widths that are not positive (the negated test also catches
            // NaN) and non-finite tops or bottoms.
            if (r.isNull() || !(r.width() > 0) || !std::isfinite(r.top()) || !std::isfinite(r.bottom()))
                continue;
            const QColor c = Fill(s, s.PointColor(i));
            const QColor edge = OutlineOf(s, c);
            const QPointF top[4] = {Map(r.left(), r.top(), z0), Map(r.right(), r.top(), z0), Map(r.right(), r.top(), z1),
                                    Map(r.left(), r.top(), z1)};
            const QPointF side[4] = {Map(r.right(), r.top(), z0), Map(r.right(), r.bottom(), z0),
                                     Map(r.right(), r.bottom(), z1), Map(r.right(), r.top(), z1)};
            const QPointF front[4] = {Map(r.left(), r.top(), z0), Map(r.right(), r.top(), z0),
                                      Map(r.right(), r.bottom(), z0), Map(r.left(), r.bottom(), z0)};
            p.setPen(QPen(edge, 1));
            // The side is darker (factor 125), the top lighter (factor 120), and the front uses
            // the base colour.
            p.setBrush(c.darker(125));
            p.drawConvexPolygon(side, 4);
            p.setBrush(c.lighter(120));
            p.drawConvexPolygon(top, 4);
            p.setBrush(c);
            p.drawConvexPolygon(front, 4);
        }
    }

    // Flat bars: each filled with a gradient from its left to its right edge, outlined when
    // wider than three pixels. A bar too thin or too low to cover a pixel is passed over,
    // and each fill is handed to the raster engine in bands of rows short enough that it
    // fills them at once instead of sharing them out to its worker threads, which costs far
    // more than the fill for a narrow bar. The pixels are those of one fill of the bar.
    void FlatBars(const Series &s, int si, const ChartLayout::BarFrame &frame, int from, int to) {
        const QTransform device = p.deviceTransform();
        const double dx = device.dx(), dy = device.dy();
        // Banding needs an integer, pure-translation device transform within 1e6, because
        // AliasedFillPixels' arithmetic assumes exactly that offset.
        const bool banded = device.type() <= QTransform::TxTranslate && dx == std::floor(dx) && dy == std::floor(dy) &&
                            std::fabs(dx) < 1e6 && std::fabs(dy) < 1e6;
        constexpr int kBandRows = 64;
        std::vector<QRect> bands;
        // The lighter shade and the edge colour are recomputed only when a bar's colour differs
        // from the last one.
        QColor lastColour;
        QColor light, edge;
        p.setPen(Qt::NoPen);
        for (int i = from; i <= to; ++i) {
            const QRectF r = L.BarRect(frame, s, si, i);
            if (r.isNull() || !(r.width() > 0) || !std::isfinite(r.top()) || !std::isfinite(r.bottom()))
                continue;
            const bool outline = r.width() > 3;
            QRect pixels;
            if (banded) {
                pixels = AliasedFillPixels(r, dx, dy);
                // A bar that covers no pixel and is too narrow for an outline is skipped entirely.
                if (pixels.isEmpty() && !outline)
                    continue;
            }
            const QColor c = Fill(s, s.PointColor(i));
            if (c != lastColour || !lastColour.isValid()) {
                lastColour = c;
                light = c.lighter(112);
                edge = OutlineOf(s, c);
            }
            // A horizontal gradient from the lighter shade (factor 112) at the left edge to the
            // base colour at the right.
            QLinearGradient g(r.topLeft(), r.topRight());
            g.setColorAt(0, light);
            g.setColorAt(1, c);
            if (!banded) {
                p.setPen(outline ? QPen(edge, 1) : QPen(Qt::NoPen));
                p.setBrush(g);
                p.drawRect(r);
                continue;
            }
            if (!pixels.isEmpty()) {
                bands.clear();
                // The pixels are in device coordinates; shifting them back by the integer
                // translation gives logical coordinates that the painter shifts forward again. 150
                // rows starting at y = 10 become bands of 64, 64 and 22 rows starting at 10, 74
                // and 138.
                const QRect logical = pixels.translated(-int(dx), -int(dy));
                for (int y = logical.top(); y <= logical.bottom(); y += kBandRows)
                    bands.push_back(QRect(logical.left(), y, logical.width(), std::min(kBandRows, logical.bottom() - y + 1)));
                p.setBrush(g);
                p.drawRects(bands.data(), int(bands.size()));
            }
            if (outline) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(edge, 1));
                // The outline uses the floating-point rectangle over the fill; the pen is reset
                // afterwards so the next fill is drawn without one.
                p.drawRect(r);
                p.setPen(Qt::NoPen);
            }
        }
    }

    // Draws a boxed label for each point in the visible range with non-empty mark text, joined to
    // its anchor by a short line. A bar is anchored at the top or bottom of its rectangle; any
    // other point at its mapped position. Anchors more than a pixel outside the plot horizontally,
    // or with a non-finite y, are skipped. The rest are mapped onto the slice's front plane.
    void Marks(const Series &s, int si) {
        if (!s.Marks.Visible || s.Count() == 0)
            return;
        int from, to;
        VisibleRange(s, from, to);
        if (to - from + 1 > kMaxMarks)
            return;
        const Axis *h = m.HorizAxisOf(s);
        const Axis *v = m.VertAxisOf(s);
        const double z0 = L.slices[size_t(si)].first;
        p.setFont(s.Marks.Font);
        const QFontMetricsF fm(s.Marks.Font);
        // Marks are drawn without antialiasing.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRectF plot = Plot();
        for (int i = from; i <= to; ++i) {
            const QString text = s.MarkText(i);
            if (text.isEmpty())
                continue;
            QPointF anchor;
            if (s.Type == SeriesType::Bar) {
                const QRectF r = L.BarRect(m, s, si, i);
                if (r.isNull() || !std::isfinite(r.left()) || !std::isfinite(r.top()))
                    continue;
                double from2 = 0, to2 = 0;
                const auto &e = L.extents[size_t(si)][size_t(i)];
                from2 = e.first;
                to2 = e.second;
                // The anchor is the rectangle's top when the second extent is not less than the
                // first, otherwise its bottom.
                anchor = QPointF(r.center().x(), to2 >= from2 ? r.top() : r.bottom());
            } else {
                anchor = QPointF(h->CalcPosValue(s.X(i)), v->CalcPosValue(s.Y(i)));
            }
            if (!(anchor.x() >= plot.left() - 1 && anchor.x() <= plot.right() + 1) || !std::isfinite(anchor.y()))
                continue;
            anchor = Map(anchor.x(), anchor.y(), z0);
            const QStringList lines = LabelLines(text);
            double w = 0;
            for (const QString &line : lines)
                w = std::max(w, fm.horizontalAdvance(line));
            const double hgt = lines.size() * fm.height();
            const double length = s.Marks.ArrowLength;
            // The box sits ArrowLength above the anchor, or below it when the length is negative.
            // With the anchor at y = 200, a length of 10 and two 14-pixel lines, the box spans
            // 160..190 and the line runs from 200 to 190; with -10, the box starts at 210.
            const QRectF box(anchor.x() - w / 2 - 3, length >= 0 ? anchor.y() - length - hgt - 2 : anchor.y() - length,
                             w + 6, hgt + 2);
            p.setPen(s.Marks.ArrowColor);
            p.drawLine(anchor, QPointF(anchor.x(), length >= 0 ? box.bottom() : box.top()));
            if (!s.Marks.Transparent) {
                p.setPen(s.Marks.FrameColor);
                p.setBrush(s.Marks.BackColor);
                p.drawRect(box);
            }
            p.setPen(s.Marks.TextColor);
            double y = box.top() + 1;
            for (const QString &line : lines) {
                // Each line is centred within the box's inner width.
                p.drawText(QPointF(box.left() + 3 + (w - fm.horizontalAdvance(line)) / 2, y + fm.ascent()), line);
                y += fm.height();
            }
        }
    }

    // Slice sizes are shares of the sum of finite absolute values. Nothing is drawn when that sum
    // is not a positive finite number, or when there are no legend items, which supply the slice
    // colours by point index.
    void Pie(const Series &s) {
        double total = 0;
        for (double y : s.YValues())
            if (std::isfinite(y))
                total += std::fabs(y);
        if (!(total > 0) || !std::isfinite(total) || L.legendItems.empty())
            return;
        const QRectF plot = Plot();
        const bool marks = s.Marks.Visible;
        // The pie takes 62% of the plot when marks are shown, leaving room for their labels, and
        // 90% otherwise.
        const double room = marks ? 0.62 : 0.9;
        const bool three = m.Aspect.View3D;
        double squash = 1;
        if (three)
            squash = m.Aspect.Orthogonal ? 0.6 : std::clamp(std::fabs(std::sin((m.Aspect.Elevation - 270) * kPi / 180)), 0.3, 1.0);
        // Rim height is the smaller plot side × Chart3DPercent / 300: a 300-pixel side at 15%
        // gives 15 pixels.
        const double thickness = three ? std::min(plot.width(), plot.height()) * m.Aspect.Chart3DPercent / 300.0 : 0;
        // Limited by the width and by the height left after the rim, divided by the squash. A
        // 400×300 plot with room 0.9, squash 0.6 and a 15-pixel rim gives min(360, 427.5) = 360,
        // so the ellipse is 360×216.
        const double diameter = std::min(plot.width() * room, (plot.height() - thickness) * room / squash);
        // Centred in the plot and raised by half the rim, so the rim fits below it.
        const QRectF ellipse(plot.center().x() - diameter / 2, plot.center().y() - thickness / 2 - diameter * squash / 2,
                             diameter, diameter * squash);
        const double rotation = three ? m.Aspect.Rotation % 360 : 0;
        p.setRenderHint(QPainter::Antialiasing, true);
        auto slices = [&](const QRectF &e, int darker) {
            // Qt measures angles counter-clockwise in 1/16 degree. Starting at 90 puts the first
            // slice at twelve o'clock, and negative spans run clockwise.
            double angle = 90 + rotation;
            for (int i = 0; i < s.Count(); ++i) {
                // A non-finite value gets no span but still uses its colour index.
                const double span = std::isfinite(s.Y(i)) ? 360.0 * std::fabs(s.Y(i)) / total : 0;
                QColor c = L.legendItems[size_t(i)].color;
                if (darker)
                    c = c.darker(darker);
                // Rim layers are outlined in their own darkened colour; the top face uses an
                // outline darkened by factor 130.
                p.setPen(QPen(darker ? c : c.darker(130), 1));
                p.setBrush(c);
                p.drawPie(e, int(std::lround(angle * 16)), -int(std::lround(span * 16)));
                angle -= span;
            }
        };
        // The rim is drawn as one darkened copy per pixel of thickness, from the lowest offset up,
        // then the top face at offset 0 over them.
        for (int k = int(thickness); k > 0; --k)
            slices(ellipse.translated(0, k), 140);
        slices(ellipse, 0);
        if (!marks)
            return;
        p.setFont(s.Marks.Font);
        const QFontMetricsF fm(s.Marks.Font);
        double angle = 90 + rotation;
        for (int i = 0; i < s.Count(); ++i) {
            const double span = std::isfinite(s.Y(i)) ? 360.0 * std::fabs(s.Y(i)) / total : 0;
            // The middle of the slice, in radians, in the same counter-clockwise convention.
            const double mid = (angle - span / 2) * kPi / 180;
            angle -= span;
            const QString text = s.MarkText(i);
            if (text.isEmpty())
                continue;
            const QPointF c = ellipse.center();
            const double rx = ellipse.width() / 2, ry = ellipse.height() / 2;
            const QPointF edge(c.x() + rx * std::cos(mid), c.y() - ry * std::sin(mid));
            // The label point is 18 pixels past the ellipse along the mid direction; on the lower
            // half it drops by the rim height to clear the rim.
            const QPointF out(c.x() + (rx + 18) * std::cos(mid), c.y() - (ry + 18) * std::sin(mid) + (std::sin(mid) < 0 ? thickness : 0));
            p.setPen(s.Marks.ArrowColor);
            p.drawLine(edge, out);
            const double w = fm.horizontalAdvance(text) + 6, h = fm.height() + 2;
            // On the right half the box extends rightward from the point; on the left half it ends
            // at the point.
            const QRectF box(std::cos(mid) >= 0 ? out.x() : out.x() - w, out.y() - h / 2, w, h);
            if (!s.Marks.Transparent) {
                p.setPen(s.Marks.FrameColor);
                p.setBrush(s.Marks.BackColor);
                p.drawRect(box);
            }
            p.setPen(s.Marks.TextColor);
            p.drawText(box, Qt::AlignCenter, text);
        }
    }

    // Clips to the plot, one pixel larger to include its right and bottom edges; in 3D, to the
    // projected bounds united with the plot. Pies are left out. Marks are drawn after the restore,
    // so they are not clipped and sit above every series.
    void AllSeries() {
        const QRectF plot = Plot();
        QRectF clip = plot.adjusted(0, 0, 1, 1);
        if (L.proj.on)
            clip = L.proj.Bounds(plot).adjusted(-1, -1, 2, 2).united(plot);
        p.save();
        p.setClipRect(clip);
        std::vector<int> order;
        for (int i = 0; i < m.SeriesCount(); ++i)
            if (m.SeriesAt(i).Active && m.SeriesAt(i).Type != SeriesType::Pie)
                order.push_back(i);
        if (L.proj.on)  // back to front
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                // Deeper front slices are drawn first; the stable sort keeps model order for ties.
                return L.slices[size_t(a)].first > L.slices[size_t(b)].first;
            });
        for (int i : order) {
            const Series &s = m.SeriesAt(i);
            switch (s.Type) {
            case SeriesType::Line:
            case SeriesType::FastLine:
                LineSeries(s, i);
                break;
            case SeriesType::Area:
                AreaSeries(s, i);
                break;
            case SeriesType::Bar:
                BarSeries(s, i);
                break;
            case SeriesType::Point:
                PointSeries(s, i);
                break;
            // Pies never enter the order; the case keeps the switch complete.
            case SeriesType::Pie:
                break;
            }
        }
        p.restore();
        for (int i : order)
            Marks(m.SeriesAt(i), i);
    }
};

// The painter is translated to the target rectangle's corner, so all drawing uses coordinates from
// (0, 0), and clipped to the chart size. The painter's state is restored on return.
void ChartModel::Draw(QPainter &APainter, const QRect &ARect) {
    SetSize(ARect.size());
    // Resets FDrawing on every exit from Draw, including exceptions thrown by the layout or the
    // callbacks.
    struct Fixed {
        bool &flag;
        ~Fixed() { flag = false; }
    } fixed{FDrawing};
    FDrawing = true;
    Layout();
    APainter.save();
    APainter.translate(ARect.topLeft());
    APainter.setClipRect(QRect(QPoint(0, 0), FSize));
    ChartPainter cp{*this, *FLayout, APainter, {}};
    cp.Background();
    cp.TitleBlock();
    cp.LegendBlock();
    if (FLayout->pie) {
        // If PieSeries returns null, only the background, title and legend are drawn.
        if (Series *pie = PieSeries())
            cp.Pie(*pie);
    } else {
        cp.Walls();
        if (OnBeforeDrawAxes) {
            APainter.save();
            // Runs after the walls and before the grid, inside its own save and restore, so it may
            // change painter state freely.
            OnBeforeDrawAxes(APainter);
            APainter.restore();
        }
        cp.Grid();
        cp.AxisLines();
        cp.AllSeries();
    }
    if (OnAfterDraw) {
        APainter.save();
        // Gets the painter still translated and clipped to the chart.
        OnAfterDraw(APainter);
        APainter.restore();
    }
    APainter.restore();
}

} // namespace hv

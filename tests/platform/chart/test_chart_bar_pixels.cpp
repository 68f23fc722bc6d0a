// Bars of the flat chart: whatever way the chart hands them to the raster engine, each bar
// shows exactly the pixels of one plain fill of its rectangle with its gradient and outline.
#include "platform/chart/Chart.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

using namespace hv;

namespace {

struct TBarCase {
    const char *name;
    int points;          // per series
    int series;          // side by side
    QSize size;          // of the chart
    QPointF at;          // where the chart is drawn in the picture (a painter translation)
    double tallest;      // value of the highest bar
    int transparency;
};

// Bars of varying heights, some of them empty, on a dated axis.
void FillBars(ChartModel &m, const TBarCase &c) {
    const QColor colours[] = {QColor(0x20, 0x50, 0xA0), QColor(0xE1, 0x57, 0x59), QColor(0x59, 0xA1, 0x4F)};
    for (int k = 0; k < c.series; ++k) {
        Series &s = m.AddSeries(SeriesType::Bar, QString("Series %1").arg(k));
        s.Color = colours[k % 3];
        s.Transparency = c.transparency;
        s.BarWidthPercent = 90 - 10 * (k % 2);
        for (int i = 0; i < c.points; ++i) {
            const double y = (i * 7 + k) % 9 == 0 ? 0 : c.tallest * (0.05 + ((i * 37 + k * 11) % 19) / 19.0);
            s.AddXY(45658 + i / 2.0, y);
            if (i % 5 == 3)
                s.SetPointColor(i, colours[(k + 1) % 3]);
        }
    }
}

QImage Picture(ChartModel &m, const TBarCase &c) {
    QImage image(c.size + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.translate(c.at);
    m.Draw(painter, QRect(QPoint(0, 0), c.size));
    return image;
}

// The same chart with its bars left out of the series painting and drawn instead, one plain
// fill each, in the series' order over the plot.
QImage Reference(ChartModel &m, const TBarCase &c) {
    std::vector<QColor> colours;
    std::vector<int> transparency;
    for (int k = 0; k < m.SeriesCount(); ++k) {
        transparency.push_back(m.SeriesAt(k).Transparency);
        m.SeriesAt(k).Transparency = 100;   // the series painting leaves no trace
    }
    m.OnAfterDraw = [&](QPainter &p) {
        p.setClipRect(QRectF(m.LastChartRect()).adjusted(0, 0, 1, 1));
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int k = 0; k < m.SeriesCount(); ++k) {
            Series &s = m.SeriesAt(k);
            for (int i = 0; i < s.Count(); ++i) {
                const QRectF r = m.BarRect(s, i);
                if (r.isNull() || !(r.width() > 0))
                    continue;
                QColor fill = s.PointColor(i);
                fill.setAlphaF(1.0 - transparency[size_t(k)] / 100.0);
                QLinearGradient g(r.topLeft(), r.topRight());
                g.setColorAt(0, fill.lighter(112));
                g.setColorAt(1, fill);
                p.setPen(r.width() > 3 ? QPen(fill.darker(135), 1) : QPen(Qt::NoPen));
                p.setBrush(g);
                p.drawRect(r);
            }
        }
    };
    QImage image = Picture(m, c);
    m.OnAfterDraw = nullptr;
    for (int k = 0; k < m.SeriesCount(); ++k)
        m.SeriesAt(k).Transparency = transparency[size_t(k)];
    return image;
}

int DifferentPixels(const QImage &a, const QImage &b, QPoint &first) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x] && count++ == 0)
                first = QPoint(x, y);
    }
    return count;
}

} // namespace

TEST(ChartBarPixels, EachBarShowsThePixelsOfOneFillOfItsRectangle) {
    const TBarCase cases[] = {
        // Bars far thinner than a pixel: most cover none, some one column.
        {"a year of days, side by side", 730, 12, QSize(806, 414), QPointF(0, 0), 10, 0},
        // One to three columns wide, taller than the rows the engine fills at once.
        {"a month of days", 60, 2, QSize(700, 600), QPointF(7, 11), 10, 0},
        // Wide bars with outlines, drawn at an offset as a widget inside a window is.
        {"a few weeks", 12, 3, QSize(900, 700), QPointF(13, 5), 10, 0},
        {"see-through bars", 40, 2, QSize(800, 500), QPointF(3, 4), 10, 35},
        // A painter moved by part of a pixel.
        {"half a pixel off", 60, 2, QSize(700, 500), QPointF(7.5, 11.25), 10, 0},
        // Tall bars cut by the plot's edge: the axis range below the values.
        {"cut at the top", 30, 2, QSize(600, 400), QPointF(0, 0), 1000, 0},
    };
    for (const TBarCase &c : cases) {
        SCOPED_TRACE(c.name);
        ChartModel m;
        m.Legend.Visible = false;
        FillBars(m, c);
        if (c.tallest > 100)
            m.LeftAxis().SetMinMax(0, 300);
        const QImage drawn = Picture(m, c);
        const QImage reference = Reference(m, c);
        QPoint first;
        EXPECT_EQ(DifferentPixels(drawn, reference, first), 0) << "first at " << first.x() << "," << first.y();
        // The bars are there at all: the picture is not that of the chart without them.
        for (int k = 0; k < m.SeriesCount(); ++k)
            m.SeriesAt(k).Transparency = 100;
        EXPECT_GT(DifferentPixels(drawn, Picture(m, c), first), 100);
    }
}

// A chart with nothing to show keeps its frame and grid, but its axes name no values: the
// range they fall back to (0 to 1) is no dates, distances or heart rates of the user's.
#include "platform/chart/Chart.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace hv;

namespace {

enum class Band { BelowBottomAxis, LeftOfLeftAxis };

// Pixels that are not the background in the band where an axis's labels go: below the
// bottom axis, or left of the left one.
int InkIn(ChartModel &m, Band ABand) {
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m.Draw(painter, image.rect());
    }
    const QRect plot = m.LastChartRect();
    const bool below = ABand == Band::BelowBottomAxis;
    const QRect band = below ? QRect(QPoint(plot.left() + 10, plot.bottom() + 6),
                                     QPoint(plot.right() - 11, std::min(image.height(), plot.bottom() + 30) - 1))
                             : QRect(QPoint(std::max(0, plot.left() - 40), plot.top() + 10),
                                     QPoint(plot.left() - 7, plot.bottom() - 11));
    const QRgb background = below ? image.pixel(2, plot.bottom() + 15) : image.pixel(1, plot.center().y());
    int ink = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (image.pixel(x, y) != background)
                ++ink;
    return ink;
}

} // namespace

TEST(ChartEmptyAxis, ValueLabelsOnlyWhereTheAxisHasValues) {
    struct Case {
        const char *name;
        int points;
        bool dated;
        bool labelled;
    } cases[] = {
        {"empty dated", 0, true, false},
        {"empty plain", 0, false, false},
        {"dated values", 3, true, true},
        {"plain values", 3, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChartModel m;
        m.Legend.Visible = false;
        m.BottomAxis().DateTime = c.dated;
        Series &s = m.AddSeries(SeriesType::Bar, QStringLiteral("Distance"));
        for (int i = 0; i < c.points; ++i)
            s.AddXY(45658 + i * 7, 10 + i);
        s.Marks.Visible = false;
        const int ink = InkIn(m, Band::BelowBottomAxis);
        if (c.labelled)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
    }
}

TEST(ChartEmptyAxis, AVerticalAxisNamesValuesOnlyWhenASeriesGivesIt) {
    for (const int points : {0, 3}) {
        SCOPED_TRACE(points);
        ChartModel m;
        m.Legend.Visible = false;
        Series &s = m.AddSeries(SeriesType::Line, QStringLiteral("Heart Rate"));
        for (int i = 0; i < points; ++i)
            s.AddXY(i, 120 + 10 * i);
        const int ink = InkIn(m, Band::LeftOfLeftAxis);
        if (points)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
    }
}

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

// Pixels that are not the background in the band below the bottom axis, where its labels go.
int InkBelowBottomAxis(ChartModel &m) {
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m.Draw(painter, image.rect());
    }
    const QRect plot = m.LastChartRect();
    const QRgb background = image.pixel(2, plot.bottom() + 15);
    int ink = 0;
    for (int y = plot.bottom() + 6; y < std::min(image.height(), plot.bottom() + 30); ++y)
        for (int x = plot.left() + 10; x < plot.right() - 10; ++x)
            if (image.pixel(x, y) != background)
                ++ink;
    return ink;
}

// Pixels that are not the background left of the left axis, where its labels go.
int InkLeftOfLeftAxis(ChartModel &m) {
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m.Draw(painter, image.rect());
    }
    const QRect plot = m.LastChartRect();
    const QRgb background = image.pixel(1, plot.top() + plot.height() / 2);
    int ink = 0;
    for (int y = plot.top() + 10; y < plot.bottom() - 10; ++y)
        for (int x = std::max(0, plot.left() - 40); x < plot.left() - 6; ++x)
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
        const int ink = InkBelowBottomAxis(m);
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
        const int ink = InkLeftOfLeftAxis(m);
        if (points)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
    }
}

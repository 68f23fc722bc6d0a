// The chart engine: model behaviour without a window, the widget's mouse zoom, pictures.
#include "platform/chart/Chart.h"
#include "platform/core/HVCompat.h"
#include "platform/image/Jpeg.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <set>

using namespace hv;

namespace {

void SendMouse(QWidget &w, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    // On release the button has already gone up, so no buttons are held; for press and move the
    // one button counts as held, which is what a drag handler looks at during moves.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position is derived from the widget's own mapping, so any code reading either
    // coordinate sees a consistent point.
    QMouseEvent ev(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the chart's state has changed by the time this returns
    // and the test can check it at once.
    QApplication::sendEvent(&w, &ev);
}

// Press, two moves and a release, so a handler that needs at least one intermediate move sees one.
// The midpoint uses integer QPoint division; for example, (100,40) to (300,200) passes through
// (200,120).
void Drag(QWidget &w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, from, button);
    SendMouse(w, QEvent::MouseMove, (from + to) / 2, button);
    SendMouse(w, QEvent::MouseMove, to, button);
    SendMouse(w, QEvent::MouseButtonRelease, to, button);
}

// A 1 Hz recording of ASeconds samples: a slow wave with a little noise.
void FillRecording(Series &s, int ASeconds, double ABase, double AAmplitude) {
    std::vector<double> xs(static_cast<size_t>(ASeconds)), ys(static_cast<size_t>(ASeconds));
    for (int i = 0; i < ASeconds; ++i) {
        xs[size_t(i)] = i;
        // The sine has a period of about 11310 samples. ((i*7919)%13)-6 adds noise between -6 and
        // 6; for i=1, 7919%13 is 2, giving -4. For 86400 samples, i*7919 peaks near 684 million,
        // within int range.
        ys[size_t(i)] = ABase + AAmplitude * std::sin(i / 1800.0) + ((i * 7919) % 13) - 6;
    }
    s.AddArray(xs, ys);
}

} // namespace

TEST(ChartWidget, DraggingRightDownZoomsAndLeftUpUndoes) {
    Chart chart;
    chart.resize(800, 500);
    Series &s = chart.AddSeries(SeriesType::Line, "Heart Rate");
    for (int i = 0; i <= 100; ++i)
        s.AddXY(i, 100 + i);
    int zooms = 0, undos = 0;
    chart.OnZoom = [&] { ++zooms; };
    chart.OnUndoZoom = [&] { ++undos; };
    // The plot rectangle and full range are read before any drag, while the axes still show all
    // the data.
    const QRect plot = chart.ChartRect();
    const double fullMin = chart.BottomAxis().Minimum, fullMax = chart.BottomAxis().Maximum;

    const QPoint a(plot.left() + 100, plot.top() + 40), b(plot.left() + 300, plot.top() + 200);
    // Expected values are computed before the drag, because the zoom changes the pixel-to-value
    // mapping.
    const double expectMin = chart.BottomAxis().CalcPosPoint(a.x()), expectMax = chart.BottomAxis().CalcPosPoint(b.x());
    const double expectTop = chart.LeftAxis().CalcPosPoint(a.y()), expectBottom = chart.LeftAxis().CalcPosPoint(b.y());
    Drag(chart, a, b);
    EXPECT_EQ(zooms, 1);
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.BottomAxis().Minimum, expectMin, 1e-9);
    EXPECT_NEAR(chart.BottomAxis().Maximum, expectMax, 1e-9);
    EXPECT_NEAR(chart.LeftAxis().Minimum, expectBottom, 1e-9);
    EXPECT_NEAR(chart.LeftAxis().Maximum, expectTop, 1e-9);

    // Dragging from lower right back to upper left is the gesture that undoes the zoom instead of
    // zooming again.
    Drag(chart, b, a);
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_TRUE(chart.BottomAxis().Automatic);
    // Undo only switches the axis back to automatic; Layout is what recomputes the range from the
    // data before it is compared with the saved full range.
    chart.Layout();
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Minimum, fullMin);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Maximum, fullMax);

    // A tiny drag is a click, not a zoom.
    Drag(chart, a, a + QPoint(3, 3));
    // The zoom count stays at 1, so a 3-pixel movement is below the drag threshold.
    EXPECT_EQ(zooms, 1);
    EXPECT_FALSE(chart.Zoomed());
}

TEST(ChartWidget, HorizontalZoomKeepsTheValueRangeAndScrollButtonPans) {
    Chart chart;
    chart.resize(800, 500);
    Series &s = chart.AddSeries(SeriesType::FastLine, "Speed");
    for (int i = 0; i <= 1000; ++i)
        s.AddXY(i, i % 50);
    // With horizontal-only zoom, the value axis must keep its range whatever vertical extent the
    // drag covers.
    chart.Zoom.Direction = ZoomDirection::Horizontal;
    // Moving scrolling to the middle button leaves the left button free for zooming in the same
    // test.
    chart.Scroll.Button = Qt::MiddleButton;
    const QRect plot = chart.ChartRect();
    const double vMin = chart.LeftAxis().Minimum, vMax = chart.LeftAxis().Maximum;
    Drag(chart, plot.topLeft() + QPoint(50, 50), plot.topLeft() + QPoint(250, 100));
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Minimum, vMin);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum, vMax);
    // The drag covers 200 pixels of a plot roughly 800 wide, so fewer than 500 of the 1000 units
    // should remain visible.
    EXPECT_LT(chart.BottomAxis().Maximum - chart.BottomAxis().Minimum, 500);

    int scrolls = 0;
    chart.OnScroll = [&] { ++scrolls; };
    const double before = chart.BottomAxis().Minimum;
    // Value width of one pixel column at the current zoom, used to predict how far a 40-pixel pan
    // moves the range.
    const double perPixel = chart.BottomAxis().CalcPosPoint(plot.left() + 1) - chart.BottomAxis().CalcPosPoint(plot.left());
    Drag(chart, plot.center(), plot.center() + QPoint(40, 0), Qt::MiddleButton);
    EXPECT_GE(scrolls, 1);
    EXPECT_NEAR(chart.BottomAxis().Minimum, before - 40 * perPixel, 1e-6);  // dragging right shows earlier values
    chart.UndoZoom();
    chart.Layout();
    // After undo and Layout, the bottom axis fits the data exactly at 0 and 1000, with no padding.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Maximum, 1000);
}

TEST(ChartModel, ZoomRectOfTheWholePlotKeepsTheRangeAndMappingRoundTrips) {
    ChartModel m;
    m.SetSize(QSize(640, 400));
    Series &s = m.AddSeries(SeriesType::Line);
    s.AddXY(10, 5);
    s.AddXY(20, 15);
    const QRect plot = m.ChartRect();
    Axis &h = m.BottomAxis();
    // The data's X extent maps to the plot's left and right edges, so 10 and 20 are the ends of
    // the axis.
    EXPECT_DOUBLE_EQ(h.CalcPosValue(10), plot.left());
    EXPECT_DOUBLE_EQ(h.CalcPosValue(20), plot.right());
    // Converting value to pixel and back must return the value, here 13.7, within rounding.
    EXPECT_NEAR(h.CalcPosPoint(h.CalcPosValue(13.7)), 13.7, 1e-9);
    const double top = m.LeftAxis().Maximum;
    // A zoom rectangle equal to the whole plot must leave both axes as they were.
    m.ZoomRect(plot);
    EXPECT_NEAR(h.Minimum, 10, 1e-9);
    EXPECT_NEAR(h.Maximum, 20, 1e-9);
    EXPECT_NEAR(m.LeftAxis().Maximum, top, 1e-9);
    // Inverting the value axis takes effect on Layout, after which the maximum sits at the plot's
    // bottom edge.
    m.LeftAxis().Inverted = true;
    m.Layout();
    EXPECT_NEAR(m.LeftAxis().CalcPosValue(m.LeftAxis().Maximum), plot.bottom(), 1e-9);
}

TEST(ChartModel, StackedToHundredPercentSharesEachPlace) {
    ChartModel m;
    Series &a = m.AddSeries(SeriesType::Bar, "Below");
    Series &b = m.AddSeries(SeriesType::Bar, "Above");
    a.BarMode = b.BarMode = MultiBar::Stacked100;
    a.AddXY(1, 1);
    b.AddXY(1, 3);
    double from = -1, to = -1;
    ASSERT_TRUE(m.BarExtent(a, 0, from, to));
    EXPECT_DOUBLE_EQ(from, 0);
    // At place 0 the values are 1 and 3, totalling 4, so the first series covers 0 to 25 percent.
    EXPECT_DOUBLE_EQ(to, 25);
    ASSERT_TRUE(m.BarExtent(b, 0, from, to));
    EXPECT_DOUBLE_EQ(from, 25);
    EXPECT_DOUBLE_EQ(to, 100);
    EXPECT_DOUBLE_EQ(m.LeftAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(m.LeftAxis().Maximum, 100);
    const QRectF ra = m.BarRect(a, 0), rb = m.BarRect(b, 0);
    // Pixel heights follow the shares: 75 over 25 gives 3, with a tolerance for rounding to
    // pixels.
    EXPECT_NEAR(rb.height() / ra.height(), 3.0, 0.02);
    EXPECT_NEAR(ra.top(), rb.bottom(), 0.5);  // on top of each other
    EXPECT_DOUBLE_EQ(ra.left(), rb.left());
}

TEST(ChartModel, BarModesPlaceBars) {
    ChartModel m;
    Series &a = m.AddSeries(SeriesType::Bar);
    Series &b = m.AddSeries(SeriesType::Bar);
    for (int x = 0; x < 3; ++x) {
        a.AddXY(x, 2);
        b.AddXY(x, 5);
    }
    // Side by side: same height base, neighbouring, not overlapping.
    QRectF ra = m.BarRect(a, 1), rb = m.BarRect(b, 1);
    EXPECT_NEAR(ra.right(), rb.left(), 1e-6);
    EXPECT_DOUBLE_EQ(ra.bottom(), rb.bottom());
    // Stacked: the second starts where the first ends; the axis holds the sum.
    a.BarMode = b.BarMode = MultiBar::Stacked;
    double from, to;
    // Stacked, b's bar at place 2 starts at a's value 2 and ends at 2+5=7.
    ASSERT_TRUE(m.BarExtent(b, 2, from, to));
    EXPECT_DOUBLE_EQ(from, 2);
    EXPECT_DOUBLE_EQ(to, 7);
    EXPECT_GE(m.LeftAxis().Maximum, 7);
    // None: both from the origin, in the same place.
    a.BarMode = b.BarMode = MultiBar::None;
    ASSERT_TRUE(m.BarExtent(b, 2, from, to));
    // With no multi-bar mode each bar starts from the origin regardless of the other series.
    EXPECT_DOUBLE_EQ(from, 0);
    ra = m.BarRect(a, 0);
    rb = m.BarRect(b, 0);
    EXPECT_DOUBLE_EQ(ra.left(), rb.left());
}

TEST(ChartModel, LongSeriesAreReducedPerPixelColumnButAShortSpanDrawsEverySample) {
    ChartModel m;
    m.SetSize(QSize(1000, 500));
    Series &s = m.AddSeries(SeriesType::Line);
    // A day of 1 Hz samples, about 140 ± 30 plus noise, so the 400 spike at index 43210 is far
    // above the rest.
    FillRecording(s, 86400, 140, 30);
    s.SetY(43210, 400);  // a spike must survive the reduction
    const std::vector<QPointF> all = m.VisiblePoints(s);
    const QRect plot = m.LastChartRect();
    EXPECT_LE(all.size(), size_t(4 * (plot.width() + 1)));
    EXPECT_GT(all.size(), size_t(plot.width()));
    // Screen y falls as values rise, so the smallest y is the highest value; 1e9 starts above any
    // pixel row.
    double highest = 1e9;
    for (const QPointF &p : all)
        highest = std::min(highest, p.y());
    EXPECT_NEAR(highest, m.LeftAxis().CalcPosValue(400), 1e-6);

    // One minute of the day: every sample of that minute is drawn, in order.
    m.BottomAxis().SetMinMax(36000, 36060);
    const std::vector<QPointF> minute = m.VisiblePoints(s);
    std::set<long> drawn;
    for (const QPointF &p : minute)
        drawn.insert(std::lround(m.BottomAxis().CalcPosPoint(p.x())));
    for (long second = 36000; second <= 36060; ++second)
        EXPECT_TRUE(drawn.count(second)) << second;
    // 63 leaves room for the 61 samples plus one neighbour beyond each edge.
    EXPECT_LE(minute.size(), size_t(63));
}

TEST(ChartModel, DateTimeAxisStepsAndLabels) {
    ChartModel m;
    m.SetSize(QSize(900, 400));
    Series &s = m.AddSeries(SeriesType::Line);
    const TDateTime day = EncodeDate(2014, 1, 6);
    s.AddXY(day, 1);
    s.AddXY(day + 1, 2);
    m.BottomAxis().DateTime = true;
    m.Layout();
    const auto &ticks = m.BottomAxis().TickValues();
    ASSERT_GE(ticks.size(), 3u);
    const double step = ticks[1] - ticks[0];
    // The step is turned into whole minutes; for example, 0.125 day is 180 minutes, and 180 mod 60
    // is 0, so the step is a whole number of hours.
    EXPECT_NEAR(std::fmod(std::lround(step * 24 * 60), 60), 0, 1e-9) << "whole hours";
    // The first tick lands on the day's midnight, the start of the data.
    EXPECT_NEAR(ticks[0], day, 1e-9);
    // Labels go through the callback, with the point's series when labelled by points.
    QStringList seen;
    m.OnGetAxisLabel = [&](Axis &axis, Series *series, int index, double, QString &text) {
        // Only labels of the bottom axis that come with a series are taken, which means point
        // labels rather than value labels.
        if (&axis == &m.BottomAxis() && series) {
            seen << text;
            text = QString("P%1").arg(index);
        }
    };
    Series &bars = m.AddSeries(SeriesType::Bar);
    // The bars stay on the bottom axis, so their point label reaches the callback for that axis.
    bars.HorizAxisTop = false;
    bars.AddXY(day, 3, "06 Jan 14-\r-12 Jan 14");
    QImage image = m.ToImage(QSize(900, 400));
    // The callback receives the point's own label text unchanged, including the carriage return,
    // before it replaces it.
    EXPECT_TRUE(seen.contains("06 Jan 14-\r-12 Jan 14"));
}

TEST(ChartModel, MarksPointersAndHooks) {
    ChartModel m;
    Series &s = m.AddSeries(SeriesType::Point, "Laps");
    s.AddXY(1, 10);
    s.AddXY(2, 20);
    s.Marks.Visible = true;
    EXPECT_EQ(s.DefaultMarkText(1), "20");
    // Replaces the default text with the 1-based lap number, so index 1 gives "Lap 2".
    s.OnGetMarkText = [](Series &, int index, QString &text) { text = QString("Lap %1").arg(index + 1); };
    EXPECT_EQ(s.MarkText(1), "Lap 2");
    std::vector<int> styled;
    s.OnGetPointerStyle = [&](Series &, int index) {
        styled.push_back(index);
        return index ? PointerStyle::Triangle : PointerStyle::Diamond;
    };
    QStringList order;
    m.OnBeforeDrawAxes = [&](QPainter &) { order << "before"; };
    m.OnAfterDraw = [&](QPainter &) { order << "after"; };
    m.ToImage(QSize(400, 300));
    // Painting runs the hook before the axes and then the one after everything else, each once.
    EXPECT_EQ(order, QStringList({"before", "after"}));
    // The style callback is asked once for each point, in index order.
    EXPECT_EQ(styled, std::vector<int>({0, 1}));
    // Per-point colours.
    s.SetPointColor(0, Qt::green);
    EXPECT_EQ(s.PointColor(0), QColor(Qt::green));
    // A point with no colour of its own falls back to the series colour.
    EXPECT_EQ(s.PointColor(1), s.Color);
    // A click on a point finds it.
    const QPoint at(int(m.BottomAxis().CalcPosValue(2)), int(m.LeftAxis().CalcPosValue(20)));
    EXPECT_EQ(m.ClickedPoint(s, at), 1);
    // 40 pixels off in both directions is outside the hit area, so no point is found.
    EXPECT_EQ(m.ClickedPoint(s, at + QPoint(40, 40)), -1);
}

TEST(ChartModel, CustomVerticalAxesHaveTheirOwnRangeAndPlace) {
    ChartModel m;
    m.SetSize(QSize(800, 400));
    Series &heart = m.AddSeries(SeriesType::Line, "Heart Rate");
    Series &alt = m.AddSeries(SeriesType::Line, "Altitude");
    Axis &extra = m.AddCustomAxis();
    alt.VertAxis = VertAxisKind::Custom;
    alt.CustomVertAxis = &extra;
    for (int i = 0; i < 10; ++i) {
        heart.AddXY(i, 120 + i);
        alt.AddXY(i, 1000 + 100 * i);
    }
    m.Layout();
    EXPECT_LE(extra.Minimum, 1000);
    // The altitude values run from 1000 to 1900 at i=9, all on the custom axis.
    EXPECT_GE(extra.Maximum, 1900);
    // The left axis sees only heart rate, 120 to 129, since altitude no longer counts toward it.
    EXPECT_LE(m.LeftAxis().Maximum, 200);
    EXPECT_LT(m.ChartRect().left(), 800);
    // The custom axis shares the left axis's vertical start position.
    EXPECT_EQ(extra.IStartPos(), m.LeftAxis().IStartPos());
    m.RemoveCustomAxis(&extra);
    // Removing the axis moves its series back to the left axis.
    EXPECT_EQ(alt.VertAxis, VertAxisKind::Left);
}

TEST(ChartModel, PicturesInEveryFormat) {
    ChartModel m;
    m.SetSize(QSize(320, 200));
    Series &s = m.AddSeries(SeriesType::Area, "Altitude");
    for (int i = 0; i < 50; ++i)
        s.AddXY(i, i * i);
    const QString dir = hvtest::homeDir();
    ASSERT_TRUE(m.SaveToBitmapFile(dir + "/c.bmp"));
    ASSERT_TRUE(m.SaveToPngFile(dir + "/c.png"));
    ASSERT_TRUE(m.SaveToJpegFile(dir + "/c.jpg"));
    ASSERT_TRUE(m.SaveToSvgFile(dir + "/c.svg"));
    EXPECT_EQ(QImage(dir + "/c.bmp").size(), QSize(320, 200));
    EXPECT_EQ(QImage(dir + "/c.png").size(), QSize(320, 200));
    EXPECT_EQ(LoadJpeg(dir + "/c.jpg").size(), QSize(320, 200));
    QFile svg(dir + "/c.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(m.SaveToPngFile(dir + "/missing/folder/c.png"));
}

TEST(ChartModel, ValuesThatAreNotNumbersNeitherBreakRangesNorPainting) {
    ChartModel m;
    m.SetSize(QSize(400, 300));
    const double nan = std::nan(""), inf = INFINITY;
    Series &line = m.AddSeries(SeriesType::Line);
    line.AddXY(0, 5);
    line.AddXY(1, nan);
    line.AddXY(2, inf);
    line.AddXY(3, 9);
    Series &bars = m.AddSeries(SeriesType::Bar);
    bars.BarMode = MultiBar::Stacked100;
    bars.AddXY(nan, 3);
    bars.AddXY(1, nan);
    bars.AddXY(2, 4);
    Series &pie = m.AddSeries(SeriesType::Pie);
    // An inactive pie holding only NaN must not disturb the axis ranges.
    pie.Active = false;
    pie.AddXY(0, nan);
    m.Layout();
    EXPECT_TRUE(std::isfinite(m.LeftAxis().Minimum) && std::isfinite(m.LeftAxis().Maximum));
    EXPECT_TRUE(std::isfinite(m.BottomAxis().Minimum) && std::isfinite(m.BottomAxis().Maximum));
    // NaN and infinity are skipped, so the maximum is the finite 9.
    EXPECT_EQ(line.MaxY(), 9);
    // At least one of the two series must report its X values as unsorted.
    EXPECT_FALSE(line.XSorted() && bars.XSorted());
    for (const QPointF &p : m.VisiblePoints(line))
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    EXPECT_FALSE(m.ToImage().isNull());
    pie.Active = true;
    pie.AddXY(1, 2, "Run");
    EXPECT_FALSE(m.ToImage().isNull());
    // An empty chart and a tiny one paint too.
    ChartModel empty;
    // A chart with no series, drawn at 3 by 3 pixels, still yields an image.
    EXPECT_FALSE(empty.ToImage(QSize(3, 3)).isNull());
}

TEST(ChartModel, LongDateTimeSpansStepByMonthsFromTheFirstOfTheMonth) {
    ChartModel m;
    m.SetSize(QSize(900, 400));
    Series &s = m.AddSeries(SeriesType::Line);
    s.AddXY(EncodeDate(2014, 1, 10), 1);
    s.AddXY(EncodeDate(2014, 12, 20), 2);
    m.BottomAxis().DateTime = true;
    m.Layout();
    const auto &ticks = m.BottomAxis().TickValues();
    ASSERT_GE(ticks.size(), 3u);
    for (double t : ticks)
        EXPECT_EQ(DayOf(t), 1) << FormatDateTime("dd/mm/yyyy", t).toStdString();
    // The data starts on January 10, so the first first-of-month tick inside the range is February
    // 1.
    EXPECT_EQ(MonthOf(ticks[0]), 2);
}

TEST(ChartModel, ThreeDimensionalLookLeavesRoomForItsDepth) {
    ChartModel m;
    m.SetSize(QSize(600, 400));
    Series &s = m.AddSeries(SeriesType::Bar);
    s.AddXY(1, 4);
    s.AddXY(2, 6);
    const QRect flat = m.ChartRect();
    m.Aspect.View3D = true;
    const QRect deep = m.ChartRect();
    // In 3D the plot narrows and moves down to leave room for the depth.
    EXPECT_LT(deep.width(), flat.width());
    EXPECT_GT(deep.top(), flat.top());
    const QImage orthogonal = m.ToImage();
    m.Aspect.Orthogonal = false;
    m.Aspect.Tilt = 5;
    // A turned, non-orthogonal view keeps the flat plot rectangle, yet its picture must differ
    // from the orthogonal one.
    EXPECT_EQ(m.ChartRect(), flat);  // turned charts are fitted into the flat plot instead
    EXPECT_NE(m.ToImage(), orthogonal);
}

// Pictures of the chart kept in the test output folder, to be looked at.
#include "platform/chart/Chart.h"
#include "platform/core/HVCompat.h"
#include "support/TestEnv.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace hv;

namespace {

// EXPECT_TRUE records a failed save without stopping the test, and the path is returned either
// way, so ColourCount then reads whatever file is there.
QString Save(ChartModel &m, const QString &name) {
    const QString path = hvtest::outputDir() + "/" + name;
    EXPECT_TRUE(m.SaveToPngFile(path));
    return path;
}

// The picture is not blank: more than two colours appear in it.
int ColourCount(const QString &path) {
    // Samples every third pixel in each direction. A missing or unreadable file gives an image
    // with no pixels, so the count is 0 and the caller's EXPECT_GT fails.
    const QImage image(path);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Builds three stacked bar series of six weekly values each. Week w starts at the Monday 6 Jan
// 2014 plus 7 * w days. Each bar's label joins that Monday and the Sunday six days later, with a
// carriage return between the two dates.
void FillStackedWeeks(ChartModel &m) {
    const QString names[] = {"Run", "Bike", "Swim"};
    const QColor colours[] = {QColor(0xE1, 0x57, 0x59), QColor(0x4E, 0x79, 0xA7), QColor(0x59, 0xA1, 0x4F)};
    const double hours[3][6] = {{3, 4, 2.5, 5, 4.5, 3}, {6, 5, 8, 7.5, 9, 4}, {1.5, 2, 1, 2.5, 2, 3}};
    const TDateTime monday = EncodeDate(2014, 1, 6);
    for (int k = 0; k < 3; ++k) {
        Series &s = m.AddSeries(SeriesType::Bar, names[k] + QString(" Duration"));
        s.Color = colours[k];
        s.BarMode = MultiBar::Stacked;
        s.BarWidthPercent = 80;
        for (int w = 0; w < 6; ++w) {
            const TDateTime start = monday + 7 * w;
            s.AddXY(start, hours[k][w], FormatDateTime("dd mmm yy", start) + "-\r-" + FormatDateTime("dd mmm yy", start + 6));
        }
    }
}

} // namespace

TEST(ChartPictures, LineChartWithTwoVerticalAxes) {
    ChartModel m;
    m.SetSize(QSize(1000, 520));
    m.Title.Text = QStringList{"Morning ride, 6 January 2014"};
    m.Legend.Position = LegendPosition::Bottom;
    m.Legend.Frame = false;
    Series &heart = m.AddSeries(SeriesType::Line, "Heart Rate (bpm)");
    heart.Color = QColor(0xD6, 0x27, 0x28);
    heart.LineWidth = 2;
    Series &alt = m.AddSeries(SeriesType::Area, "Altitude (m)");
    alt.Color = QColor(0x9C, 0xC3, 0xE6);
    alt.OutlineColor = QColor(0x4E, 0x79, 0xA7);
    alt.Transparency = 35;
    alt.VertAxis = VertAxisKind::Right;
    alt.UseOrigin = false;
    // i runs from 0 to 5400 inclusive, one sample per second, so t spans 0 to 90 minutes and each
    // series holds 5401 points.
    for (int i = 0; i <= 5400; ++i) {
        const double t = i / 60.0;  // minutes
        heart.AddXY(t, 118 + 35 * (1 - std::exp(-t / 8)) + 12 * std::sin(t / 6) + 1.5 * std::sin(i / 45.0));
        alt.AddXY(t, 220 + 90 * std::sin(t / 14) + 40 * std::sin(t / 4.5));
    }
    m.LeftAxis().Title = "Heart Rate (bpm)";
    m.RightAxis().Title = "Altitude (m)";
    m.BottomAxis().Title = "Time (minutes)";
    // The area is added second and would cover the line. Swapping the two series moves it first,
    // so it is drawn behind the heart rate.
    m.ExchangeSeries(0, 1);  // the area behind the line
    const QString path = Save(m, "chart_line_two_axes.png");
    EXPECT_GT(ColourCount(path), 10);
}

TEST(ChartPictures, StackedBarChart) {
    ChartModel m;
    m.SetSize(QSize(1000, 520));
    m.Title.Text = QStringList{"Weekly training time (hours)"};
    m.Legend.Position = LegendPosition::Bottom;
    m.Legend.Frame = false;
    FillStackedWeeks(m);
    for (int i = 0; i < m.SeriesCount(); ++i) {
        // Only the last series, Swim, which sits on top of each stack, shows marks. All three
        // format their values with one decimal.
        m.SeriesAt(i).Marks.Visible = i == m.SeriesCount() - 1;
        m.SeriesAt(i).ValueFormat = "0.0";
    }
    const QString path = Save(m, "chart_stacked_bars.png");
    EXPECT_GT(ColourCount(path), 10);
}

// Four labelled slices with marks shown as percentages. The colour threshold is lower than for the
// other pictures.
TEST(ChartPictures, Pie) {
    ChartModel m;
    m.SetSize(QSize(800, 500));
    m.Title.Text = QStringList{"Distance by sport"};
    Series &pie = m.AddSeries(SeriesType::Pie, "Distance");
    pie.AddXY(0, 412, "Bike");
    pie.AddXY(1, 138, "Run");
    pie.AddXY(2, 21, "Swim");
    pie.AddXY(3, 55, "Walk");
    pie.Marks.Visible = true;
    pie.Marks.Style = MarkStyle::Percent;
    const QString path = Save(m, "chart_pie.png");
    EXPECT_GT(ColourCount(path), 6);
}

// The same model is saved twice: first as an orthogonal 3D view, then with rotation, elevation and
// perspective set. Only the first picture's colours are checked; the rotated picture and the 3D
// pie are just written for viewing.
TEST(ChartPictures, ThreeDimensionalLook) {
    ChartModel m;
    m.SetSize(QSize(1000, 560));
    m.Title.Text = QStringList{"Weekly training time (hours), 3D"};
    m.Legend.Position = LegendPosition::Bottom;
    m.Legend.Frame = false;
    FillStackedWeeks(m);
    for (int i = 0; i < m.SeriesCount(); ++i)
        m.SeriesAt(i).BarMode = MultiBar::Side;
    m.Aspect.View3D = true;
    m.Aspect.Orthogonal = true;
    const QString path = Save(m, "chart_3d.png");
    EXPECT_GT(ColourCount(path), 10);

    m.Aspect.Orthogonal = false;
    m.Aspect.Rotation = 340;
    m.Aspect.Elevation = 345;
    m.Aspect.Tilt = 0;
    m.Aspect.Perspective = 15;
    Save(m, "chart_3d_rotated.png");

    ChartModel pie;
    pie.SetSize(QSize(800, 500));
    Series &s = pie.AddSeries(SeriesType::Pie);
    s.AddXY(0, 5, "Zone 1");
    s.AddXY(1, 25, "Zone 2");
    s.AddXY(2, 40, "Zone 3");
    s.AddXY(3, 20, "Zone 4");
    s.AddXY(4, 10, "Zone 5");
    s.Marks.Visible = true;
    s.Marks.Style = MarkStyle::Percent;
    pie.Aspect.View3D = true;
    Save(pie, "chart_3d_pie.png");
}

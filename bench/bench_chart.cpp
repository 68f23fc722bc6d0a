// Chart painting speed: a day-long 1 Hz recording (24 hours, six quantities) painted into
// a full-HD picture must not make the program wait (goal: under 16 ms a paint).
// BM_PaintYearOfDailyBars: the training chart's year of days, six sports by two values side
// by side (8,760 bars, each labelled with its day), painted at the size the window gives it
// and at full HD, where the bars are wide enough to show their gradients and outlines.
#include "platform/chart/Chart.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace hv;

namespace {

// One sample per second for a day: 86,400 points in each of the six series.
constexpr int kSeconds = 24 * 3600;

// Adds six series of the given type, one per quantity. Altitude and power go on the right axis.
// The x values are minutes, so the last point sits at about 1439.98.
void FillDay(ChartModel &m, SeriesType type) {
    const char *titles[] = {"Heart Rate (bpm)", "Speed (km/h)", "Cadence (rpm)", "Altitude (m)", "Power (W)", "Temperature (C)"};
    const double bases[] = {140, 28, 85, 400, 220, 18};
    const double swings[] = {30, 8, 15, 250, 120, 6};
    for (int k = 0; k < 6; ++k) {
        Series &s = m.AddSeries(type, titles[k]);
        if (k == 3 || k == 4)
            s.VertAxis = VertAxisKind::Right;
        std::vector<double> xs(static_cast<size_t>(kSeconds)), ys(static_cast<size_t>(kSeconds));
        for (int i = 0; i < kSeconds; ++i) {
            xs[size_t(i)] = i / 60.0;
            // Each value is a base plus a sine swing whose period lengthens with k, plus an
            // integer from -5 to 5 from the modulo term. For example, heart rate at i=0 is 140 + 0
            // + 0 - 5 = 135.
            ys[size_t(i)] = bases[k] + swings[k] * std::sin(i / (900.0 + 300 * k)) + ((i * 7919 + k) % 11) - 5;
        }
        s.AddArray(xs, ys);
    }
}

// The model is built once, outside the loop, so each iteration times only Draw into the 1920×1080
// image. The painter is ended every time so that each paint is complete.
void PaintDay(benchmark::State &state, SeriesType type, bool zoomed) {
    ChartModel m;
    FillDay(m, type);
    m.Legend.Position = LegendPosition::Bottom;
    if (zoomed)
        m.BottomAxis().SetMinMax(600, 601);  // one minute
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        m.Draw(painter, image.rect());
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    // Items count all the points held, 6 × 86,400 per paint, even when zoomed.
    state.SetItemsProcessed(state.iterations() * 6 * kSeconds);
}

void BM_PaintDayLines(benchmark::State &state) { PaintDay(state, SeriesType::Line, false); }
void BM_PaintDayFastLines(benchmark::State &state) { PaintDay(state, SeriesType::FastLine, false); }
void BM_PaintDayAreas(benchmark::State &state) { PaintDay(state, SeriesType::Area, false); }
void BM_PaintOneMinuteOfTheDay(benchmark::State &state) { PaintDay(state, SeriesType::Line, true); }

void BM_PaintYearOfDailyBars(benchmark::State &state) {
    ChartModel m;
    m.Legend.Position = LegendPosition::Bottom;
    const double start = 45658;   // 1 January 2025, as a day count
    const char *sports[] = {"Run", "Swim", "Row", "Ski", "Bike", "Strength"};
    const QColor colours[] = {QColor(0x20, 0x50, 0xA0), QColor(0xE1, 0x57, 0x59), QColor(0x59, 0xA1, 0x4F),
                              QColor(0x76, 0xB7, 0xB2), QColor(0xED, 0xC9, 0x48), QColor(0xB0, 0x7A, 0xA1)};
    for (int k = 0; k < 6; ++k)
        for (int value = 0; value < 2; ++value) {
            // Twelve series: for each sport, a Duration bar on the left axis and a Distance bar,
            // darker and narrower, on the right.
            Series &s = m.AddSeries(SeriesType::Bar, QString(sports[k]) + (value ? " Distance" : " Duration"));
            s.Color = value ? colours[k].darker(120) : colours[k];
            s.BarWidthPercent = value ? 80 : 90;
            s.VertAxis = value ? VertAxisKind::Right : VertAxisKind::Left;
            // 730 points per series at half-day steps: 12 × 730 = 8,760 bars spread over 365 days.
            for (int day = 0; day < 730; ++day) {
                // When day*7 + k*13 is a multiple of 11 the bar is zero (day 0 with k 0, for
                // example). Otherwise hours run from 0.3 to 2.5, and the distance is nine times
                // the hours.
                const double hours = (day * 7 + k * 13) % 11 == 0 ? 0 : 0.3 + ((day * 37 + k * 11 + value) % 23) / 10.0;
                // Labels cycle from 01 to 28, so many days share one label.
                s.AddXY(start + day / 2.0, value ? hours * 9 : hours, QString("%1 Jan 25").arg(1 + day % 28, 2, 10, QChar('0')));
            }
        }
    QImage image(state.range(0), state.range(1), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        m.Draw(painter, image.rect());
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * 12 * 730);
}

} // namespace

BENCHMARK(BM_PaintYearOfDailyBars)->Args({806, 414})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDayLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDayFastLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDayAreas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOneMinuteOfTheDay)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Chart painting speed: a day-long 1 Hz recording (24 hours, six quantities) painted into
// a full-HD picture must not make the program wait (goal: under 16 ms a paint).
#include "platform/chart/Chart.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace hv;

namespace {

constexpr int kSeconds = 24 * 3600;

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
            ys[size_t(i)] = bases[k] + swings[k] * std::sin(i / (900.0 + 300 * k)) + ((i * 7919 + k) % 11) - 5;
        }
        s.AddArray(xs, ys);
    }
}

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
    state.SetItemsProcessed(state.iterations() * 6 * kSeconds);
}

void BM_PaintDayLines(benchmark::State &state) { PaintDay(state, SeriesType::Line, false); }
void BM_PaintDayFastLines(benchmark::State &state) { PaintDay(state, SeriesType::FastLine, false); }
void BM_PaintDayAreas(benchmark::State &state) { PaintDay(state, SeriesType::Area, false); }
void BM_PaintOneMinuteOfTheDay(benchmark::State &state) { PaintDay(state, SeriesType::Line, true); }

} // namespace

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

// A day-long recording in the Garmin chart: 86,400 one-second samples with position, heart
// rate, speed, cadence, altitude and power, read from its heart-data file and drawn into its
// first picture (goal: under 200 ms together).
#include "recordings/HVGarminChart.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// One sample per second for a whole day: 86,400.
constexpr int kSeconds = 24 * 3600;

QString WriteDay(const QString &AFolder) {
    // Sized at 160 bytes per sample: 86,400 × 160 = 13,824,000.
    THeartDataWriter w(size_t(kSeconds) * 160);
    w.Session(EncodeDateTime(2014, 6, 1, 6, 0, 0, 0), QStringLiteral("Cycling"), kSeconds, 600000, 12000, {});
    // 24 laps of 3600 s cover the day exactly: 24 × 3600 = 86,400.
    for (int lap = 0; lap < 24; ++lap) {
        w.Integer("lapt", 3600);
        w.Decimal("lapd", 25000, 2);
        w.EndLine();
    }
    for (int i = 0; i < kSeconds; ++i) {
        w.Integer("time", i);
        w.Integer("hr", 130 + int(25 * std::sin(i / 700.0)));
        w.Integer("alt", 300 + int(200 * std::sin(i / 5000.0)));
        // Gives speeds 70 to 109; the largest product, 86,399 × 7919 = about 684 million, still
        // fits in an int.
        w.Integer("spd", 70 + (i * 7919) % 40);
        w.Integer("cad", 85 + (i % 11));
        // Latitude and longitude each rise by 1e-6 degree per second, written with 15 decimals.
        w.Decimal("lat", 47.0 + i * 1e-6, 15);
        w.Decimal("lon", 8.0 + i * 1e-6, 15);
        w.Integer("pow", 180 + (i * 31) % 90);
        w.EndLine();
    }
    QString file = AFolder + QStringLiteral("/day.gf3");
    SaveHeartDataFile(file, w.Bytes());
    return file;
}

void BM_LoadAndPaintDay(benchmark::State &state) {
    QTemporaryDir folder;
    // The file is written once, before the loop, so only loading and drawing are timed.
    const QString file = WriteDay(folder.path());
    state.counters["file MB"] = double(QFileInfo(file).size()) / 1e6;
    for (auto _ : state) {
        // Each pass builds a new chart, so nothing loaded by one pass carries over to the next.
        THVGarminChart chart;
        chart.SetLargeMode(true);
        chart.resize(1280, 720);
        chart.SetHeartShowLaps(true);
        chart.LoadFile(QStringLiteral("Ann"), file, QStringLiteral("Cycling"));
        QImage picture(chart.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        chart.Draw(painter, picture.rect());
        painter.end();
        benchmark::DoNotOptimize(picture.bits());
    }
    // Counts one item per sample, so the reported rate is samples per second.
    state.SetItemsProcessed(state.iterations() * kSeconds);
}

} // namespace

// Runs for at least three seconds of measurement.
BENCHMARK(BM_LoadAndPaintDay)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv) {
    // Offscreen platform, so the chart widget can be built and drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

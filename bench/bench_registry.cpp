// Settings reads as a page makes them when it opens: a few hundred values of a key.
#include "platform/registry/Registry.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const QString kKey = "Software\\Halvoran\\RV3\\Grids\\vwMaster";
// 200 values, Width0 to Width199, holding 40 to 239.
constexpr int kValues = 200;

// Each iteration opens the key afresh and reads all 200 values; the sum is always 200*40 + 19900 =
// 27900.
void BM_ReadIntegers(benchmark::State &state) {
    for (auto _ : state) {
        hv::Registry reg(hv::RegRoot::CurrentUser);
        reg.OpenKeyReadOnly(kKey);
        long sum = 0;
        for (int i = 0; i < kValues; ++i) sum += reg.ReadInteger(QString("Width%1").arg(i));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = kValues;
}
BENCHMARK(BM_ReadIntegers)->Unit(benchmark::kMicrosecond);

} // namespace

// HOME and XDG_CONFIG_HOME are redirected before anything is written, so the seeded values stay
// out of the user's settings.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    {
        // The scope closes this writer before the benchmarks run.
        hv::Registry reg(hv::RegRoot::CurrentUser);
        reg.OpenKey(kKey, true);
        for (int i = 0; i < kValues; ++i) reg.WriteInteger(QString("Width%1").arg(i), 40 + i);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

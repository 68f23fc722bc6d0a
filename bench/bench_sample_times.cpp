// Placing a day of sample times (86,400 samples, one a second) by the rule every reader of
// timed device files uses: a sound recording, one whose steps vary with pauses and a clock
// step back, and times so damaged that nearly every sample is a run of its own (the most work
// for the chain of agreeing runs). Goal: milliseconds each, growing as n log n.
//
//   build/bench/bench_sample_times [benchmark flags]
#include "recordings/SampleTimes.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr qint64 kDay = 86400;

std::vector<qint64> Sound(size_t ASamples) {
    std::vector<qint64> t(ASamples);
    for (size_t i = 0; i < ASamples; ++i)
        t[i] = qint64(i);
    return t;
}

// 1 to 8 s steps, a pause every 2,000 samples, the clock an hour back a third of the way.
std::vector<qint64> Uneven(size_t ASamples) {
    std::mt19937 random(7);
    std::vector<qint64> t{0};
    while (t.size() < ASamples)
        t.push_back(t.back() + 1 + qint64(random() % 8) + (t.size() % 2000 == 0 ? 600 : 0));
    for (size_t i = ASamples / 3; i < ASamples; ++i)
        t[i] -= 3600;
    return t;
}

// Every other time off by hours either way: runs of one sample, each with a query.
std::vector<qint64> Damaged(size_t ASamples) {
    std::mt19937 random(11);
    std::vector<qint64> t(ASamples);
    for (size_t i = 0; i < ASamples; ++i)
        t[i] = qint64(i) + (i % 2 ? qint64(random() % (2 * kDay)) - kDay : 0);
    return t;
}

void Place(benchmark::State &AState, std::vector<qint64> (*AMake)(size_t)) {
    const std::vector<qint64> times = AMake(size_t(AState.range(0)));
    for (auto _ : AState) {
        std::vector<qint64> placed = times;
        TSampleTimes(TSampleTimeRule{}).Place(placed);
        benchmark::DoNotOptimize(placed.data());
    }
    AState.SetItemsProcessed(AState.iterations() * AState.range(0));
    AState.SetComplexityN(AState.range(0));
}

void BM_Sound(benchmark::State &AState) { Place(AState, Sound); }
void BM_Uneven(benchmark::State &AState) { Place(AState, Uneven); }
void BM_Damaged(benchmark::State &AState) { Place(AState, Damaged); }

BENCHMARK(BM_Sound)->Arg(kDay / 4)->Arg(kDay)->Arg(kDay * 4)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Uneven)->Arg(kDay / 4)->Arg(kDay)->Arg(kDay * 4)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Damaged)->Arg(kDay / 4)->Arg(kDay)->Arg(kDay * 4)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();

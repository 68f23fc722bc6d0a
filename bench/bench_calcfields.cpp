// Calculated fields of a large table, piece by piece: the handler once per row, the reads
// of values already computed, both as a grid does them, and all of them read as numbers.
#include "mainwindow/ExerciseTables.h"
#include "BenchHome.h"
#include "DiaryGenerator.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TExerciseTables> tables;
    std::vector<int> calcFields;

    Fixture() {
        hvbench::UseHome(home.path());
        {
            TExerciseTables t;
            hvbench::FillCoachDiary(t);
        }
        tables = std::make_unique<TExerciseTables>();   // loaded from its files, as at start
        hv::DataSet &m = *tables->cdsMaster;
        for (int i = 0; i < m.FieldCount(); ++i)
            if (m.Fields(i)->IsCalculated()) calcFields.push_back(i);
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

// The handler once per row, and one value read.
void BM_CalcHandlerPerRow(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    const int fi = f.calcFields.front();
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
}
BENCHMARK(BM_CalcHandlerPerRow)->Unit(benchmark::kMillisecond);

// Values of one row read again and again: the reads alone.
void BM_CalcReadsOfOneRow(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r)
            for (int fi : f.calcFields) benchmark::DoNotOptimize(m.ValueAt(7, fi));
    }
}
BENCHMARK(BM_CalcReadsOfOneRow)->Unit(benchmark::kMillisecond);

// Every calculated field of every row, row after row.
void BM_CalcAllRows(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r)
            for (int fi : f.calcFields) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
}
BENCHMARK(BM_CalcAllRows)->Unit(benchmark::kMillisecond);

// Every calculated field of every row as numbers, row after row, without a QVariant per value.
void BM_ReadCalculatedFields(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    const int count = int(f.calcFields.size());
    std::vector<double> values(f.calcFields.size());
    std::unique_ptr<bool[]> nulls(new bool[f.calcFields.size()]);
    for (auto _ : state) {
        const int rows = m.RecordCount();
        double sum = 0;
        for (int r = 0; r < rows; ++r) {
            m.NumbersAt(r, f.calcFields.data(), count, values.data(), nulls.get());
            for (int i = 0; i < count; ++i)
                sum += nulls[size_t(i)] ? 0.0 : values[size_t(i)];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["values"] = double(m.RecordCount()) * count;
}
BENCHMARK(BM_ReadCalculatedFields)->Unit(benchmark::kMillisecond);

// A grid's sort or summary: one calculated column over every row.
void BM_CalcOneColumn(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    const int fi = f.calcFields.back();
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
}
BENCHMARK(BM_CalcOneColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().tables.reset();
    return 0;
}

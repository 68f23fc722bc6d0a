// The exercise table's calculated fields over 100,000 exercises: what every grid, chart
// and filter over the diary pays for date parts, zone times and the right pedal balance.
#include "mainwindow/ExerciseTables.h"
#include "BenchHome.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TExerciseTables> tables;
    std::vector<int> calcFields;

    Fixture() {
        // The tables load from and save to the data folder: keep it away from the user's.
        hvbench::UseHome(home.path());
        tables = std::make_unique<TExerciseTables>();
        TExerciseTables &t = *tables;
        hv::DataSet &m = *t.cdsMaster;
        hv::Field *hzones[] = {t.cdsMasterHZone1, t.cdsMasterHZone2, t.cdsMasterHZone3, t.cdsMasterHZone4,
                               t.cdsMasterHZone5, t.dsPomvexHeartBelowZone, t.dsPomvexHeartInZone,
                               t.dsPomvexHeartAboveZone};
        hv::Field *pzones[] = {t.cdsMasterPZone1, t.cdsMasterPZone2, t.cdsMasterPZone3, t.cdsMasterPZone4,
                               t.cdsMasterPZone5, t.cdsMasterPZone6, t.cdsMasterPZone7};
        const TDateTime start = EncodeDate(2000, 1, 1);
        m.DisableControls();
        for (int r = 0; r < kRows; ++r) {
            m.Append();
            t.cdsMasterKey->SetAsLargeInt(1000000000LL + r);
            t.dsPomvexDateTime->SetAsDateTime(start + r * 0.0913 + 0.25);
            t.dsPomvexPerson->SetAsString(r % 2 ? "Ann" : "Bob");
            t.dsPomvexSport->SetAsString(r % 3 ? "Run" : "Bike");
            t.dsPomvexDuration->SetAsDateTime((20 + r % 160) / 1440.0);
            for (int i = 0; i < 8; ++i)
                if ((r + i) % 4) hzones[i]->SetAsFloat(5.0 + (r + i) % 30);
            if (r % 3 == 0) {
                for (int i = 0; i < 7; ++i) pzones[i]->SetAsFloat(2.0 + (r + i) % 20);
                t.cdsMasterPedalBalance->SetAsFloat(45.0 + r % 10);
            }
            m.Post();
        }
        m.EnableControls();
        for (int i = 0; i < m.FieldCount(); ++i)
            if (m.Fields(i)->IsCalculated()) calcFields.push_back(i);
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

} // namespace

// The grid's way: every calculated field of every row, by position in the view.
static void BM_ReadCalculatedFields(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r)
            for (int fi : f.calcFields) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
    state.counters["rows"] = double(m.RecordCount());
}
BENCHMARK(BM_ReadCalculatedFields)->Unit(benchmark::kMillisecond);

// The same, each pass after a change (a refresh), so every row is computed afresh.
static void BM_ReadCalculatedFieldsCold(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    for (auto _ : state) {
        state.PauseTiming();
        m.Refresh();
        benchmark::DoNotOptimize(m.RecordCount());   // the view, rebuilt outside the timing
        state.ResumeTiming();
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r)
            for (int fi : f.calcFields) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
    state.counters["rows"] = double(m.RecordCount());
}
BENCHMARK(BM_ReadCalculatedFieldsCold)->Unit(benchmark::kMillisecond);

// The chart's and the reports' way: a cursor walk reading the field objects.
static void BM_WalkCalculatedFields(benchmark::State &state) {
    Fixture &f = fixture();
    hv::DataSet &m = *f.tables->cdsMaster;
    std::vector<hv::Field *> fields;
    for (int fi : f.calcFields) fields.push_back(m.Fields(fi));
    for (auto _ : state) {
        for (m.First(); !m.Eof(); m.Next())
            for (hv::Field *field : fields) benchmark::DoNotOptimize(field->Value());
    }
}
BENCHMARK(BM_WalkCalculatedFields)->Unit(benchmark::kMillisecond);

static void BM_FilterOnYear(benchmark::State &state) {
    hv::DataSet &m = *fixture().tables->cdsMaster;
    int count = 0;
    for (auto _ : state) {
        m.SetFilter("Year = 2015");
        m.SetFiltered(true);
        count = m.RecordCount();
        benchmark::DoNotOptimize(count);
        m.SetFiltered(false);
    }
    state.counters["rows"] = count;
}
BENCHMARK(BM_FilterOnYear)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    fixture(); // the 100,000 exercises are built once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().tables.reset(); // writes its files into the temporary home
    return 0;
}

// The training chart's builder: weekly durations by sport on the left axis and the heart
// rates on the right, over ten years of daily exercises and over 100,000 exercises.
#include "mainwindow/Form_Main_ChartBuild.h"
#include "BenchHome.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVGraph.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

// Gives each benchmark its own tables in a temporary home, filled with ARows made-up exercises, a
// table of three sports and the chart the builder draws into.
struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TExerciseTables> tables;
    hv::DataSet sports;
    THVGraph chart;

    explicit Fixture(int ARows) {
        // The tables load from and save to the data folder: keep it away from the user's.
        hvbench::UseHome(home.path());
        tables = std::make_unique<TExerciseTables>();
        TExerciseTables &t = *tables;
        hv::DataSet &m = *t.cdsMaster;
        const char *const names[3] = {"Run", "Bike", "Swim"};
        // The rows span ten years whatever their number.
        const double step = 3652.0 / ARows;
        const TDateTime start = EncodeDate(2005, 1, 1);
        m.DisableControls();
        for (int r = 0; r < ARows; ++r) {
            m.Append();
            // Keys start at 1,000,000,000 and rise by one, so no two rows share a key.
            t.cdsMasterKey->SetAsLargeInt(1000000000LL + r);
            // Each time is start plus r*step days plus a quarter day: with 3652 rows, r=10 falls
            // on day 10 at 06:00; with 100000 rows the step is about 0.0365 days, so about 27 rows
            // share a day.
            t.dsPomvexDateTime->SetAsDateTime(start + r * step + 0.25);
            // Person alternates with r%2 while sport cycles with r%3, so each sport gets both
            // persons: r=0 is Bob's Run, r=1 Ann's Bike, r=3 Ann's Run.
            t.dsPomvexPerson->SetAsString(r % 2 ? "Ann" : "Bob");
            t.dsPomvexSport->SetAsString(names[r % 3]);
            // Durations are fractions of a day, 20 to 179 minutes: r=170 gives (20+10)/1440, half
            // an hour.
            t.dsPomvexDuration->SetAsDateTime((20 + r % 160) / 1440.0);
            // Minimum runs 60–79, average 120–159 and maximum 160–189, so every row keeps minimum
            // < average < maximum.
            t.dsPomvexHeartMinimum->SetAsFloat(60 + r % 20);
            t.dsPomvexHeartAverage->SetAsFloat(120 + r % 40);
            t.dsPomvexHeartMaximum->SetAsFloat(160 + r % 30);
            m.Post();
        }
        m.EnableControls();
        t.OpenClones();
        sports.AddField("Sport", hv::FieldType::String, 32);
        sports.AddField("Unit", hv::FieldType::String, 10);
        sports.AddField("Colour", hv::FieldType::Integer);
        sports.CreateDataSet();
        // One row per sport, named exactly as in the exercises, each with a different colour
        // number.
        for (int i = 0; i < 3; ++i)
            sports.AppendRecord({names[i], "km", 0x102030 * (i + 1)});
        chart.StyleLeftIndex = chart.StyleRightIndex = 3;
    }
};

void BuildWeeksBySport(benchmark::State &state, int ARows) {
    Fixture f(ARows);
    TChartTables tables;
    tables.Exercises = f.tables->cdsChart;
    tables.Sports = &f.sports;
    for (auto _ : state) {
        // A new builder is made on every iteration over the same chart, so the time includes its
        // construction as well as Build.
        TSummaryChartBuilder builder(f.chart, tables);
        builder.Build(QStringLiteral("Week"), QStringLiteral("Sport"), QStringLiteral("Duration"),
                      QStringLiteral("HeartAll"), false);
        benchmark::DoNotOptimize(f.chart.SeriesCount());
    }
    state.counters["rows"] = double(ARows);
    // Read after the last build, so it reports that build's series.
    state.counters["series"] = double(f.chart.SeriesCount());
}

// A period change: the chart's cursor is filtered anew (and so sorted again) before the run.
void FilterAndBuild(benchmark::State &state, int ARows) {
    Fixture f(ARows);
    TChartTables tables;
    tables.Exercises = f.tables->cdsChart;
    tables.Sports = &f.sports;
    hv::FormatSettings format = hv::formatSettings();
    format.shortDatePattern = QStringLiteral("d/M/y");
    const QStringList none[4];
    int flip = 0;
    for (auto _ : state) {
        // flip subtracts zero and one day in turn, so each filter differs from the one before:
        // iteration 0 ends at the end of 2015-12-31, iteration 1 a day earlier.
        const TDateTime end = EndOfTheDay(EncodeDate(2015, 12, 31)) - (flip++ % 2);
        f.tables->cdsChart->SetFilter(ChartFilterText(none, false, 0, EncodeDate(2005, 1, 1), end, format));
        f.tables->cdsChart->SetFiltered(true);
        TSummaryChartBuilder builder(f.chart, tables);
        builder.Build(QStringLiteral("Week"), QStringLiteral("Sport"), QStringLiteral("Duration"),
                      QStringLiteral("HeartAll"), false);
        benchmark::DoNotOptimize(f.chart.SeriesCount());
    }
    // Counts the rows the last filter left, not ARows.
    state.counters["rows"] = double(f.tables->cdsChart->RecordCount());
}

} // namespace

static void BM_SummaryChartTenYearsDaily(benchmark::State &state) { BuildWeeksBySport(state, 3652); }
BENCHMARK(BM_SummaryChartTenYearsDaily)->Unit(benchmark::kMillisecond);

static void BM_SummaryChart100000(benchmark::State &state) { BuildWeeksBySport(state, 100000); }
BENCHMARK(BM_SummaryChart100000)->Unit(benchmark::kMillisecond);

static void BM_FilterAndSummaryChart100000(benchmark::State &state) { FilterAndBuild(state, 100000); }
BENCHMARK(BM_FilterAndSummaryChart100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Set before QApplication is built, so Qt needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A grouped, footed grid over a diary of 100,000 exercises: open, sort and regroup,
// as the logic alone and through the table view widget.
#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GridViewData.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTreeView>
#include <memory>

namespace {

// Row count of the diary; every grid benchmark in this file reads that same data set.
constexpr int kRows = 100000;

// Built on the first call and kept in a function-local static, so every benchmark shares one data
// set and its construction happens before any timing loop. The fields are declared, then
// CreateDataSet, then the records are appended.
hv::DataSet &diary() {
    static std::unique_ptr<hv::DataSet> ds;
    if (ds)
        return *ds;
    ds = std::make_unique<hv::DataSet>();
    ds->AddField("Key", hv::FieldType::LargeInt);
    ds->AddField("DateTime", hv::FieldType::DateTime);
    ds->AddField("Sport", hv::FieldType::String, 32);
    ds->AddField("Person", hv::FieldType::String, 32);
    ds->AddField("Distance", hv::FieldType::Float);
    ds->AddField("Duration", hv::FieldType::Time);
    ds->AddField("Comment", hv::FieldType::Memo);
    ds->CreateDataSet();
    const char *sports[] = {"Run", "Bike", "Swim", "Row", "Walk", "Ski", "Gym", "Yoga"};
    const char *people[] = {"Anna", "Ben", "Carla", "Dev", "Eli"};
    uint32_t seed = 12345;
    // A linear congruential step on a 32-bit unsigned value, which wraps modulo 2^32; the shift
    // drops the low 8 bits, so results stay below 2^24. The fixed seed makes the diary identical
    // on every run, so timings compare across runs.
    auto rnd = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    // Paired with EnableControls after the loop; the pair must stay balanced around the 100,000
    // appends.
    ds->DisableControls();
    for (int i = 0; i < kRows; ++i) {
        // A day count from 1 January 2000 plus 0 to 8999 days, plus a fraction of a day from a
        // second of the day; for example, 43200 seconds gives 0.5, which is noon.
        const double date = EncodeDate(2000, 1, 1) + rnd() % 9000 + (rnd() % 86400) / 86400.0;
        // Values follow the AddField order. Keys run from 1 to kRows. Distances run from 0 to
        // 199.99 in hundredths. Durations reach at most 14399/86400 of a day, just under four
        // hours.
        ds->AppendRecord({qint64(i + 1), date, sports[rnd() % 8], people[rnd() % 5], (rnd() % 20000) / 100.0,
                          (rnd() % 14400) / 86400.0, QString("Exercise %1").arg(i)});
    }
    ds->EnableControls();
    return *ds;
}

// Band 0 holds date, sport, athlete and comment; band 1 holds the three summed or averaged
// columns. Average reads the same Distance field as vwDistance with another summary kind. The view
// ends grouped by sport.
void defineView(hv::GridViewData &v) {
    v.AddBand(0, "General");
    v.AddBand(1, "Performance");
    hv::GridColumn &date = v.AddColumn("vwDate", "Date", "DateTime", 0);
    date.displayFormat = "dd/mm/yyyy";
    // Counts appear both in the footer and in each group's footer, written with the "0 Items"
    // format.
    date.footerKind = date.groupKind = hv::SummaryKind::Count;
    date.footerFormat = date.groupFormat = "0 Items";
    v.AddColumn("vwSport", "Sport", "Sport", 0);
    v.AddColumn("vwPerson", "Athlete", "Person", 0);
    // Hidden from the columns but named as previewColumn below; the widget benchmarks turn
    // previewVisible on.
    v.AddColumn("vwComment", "Comment", "Comment", 0).visible = false;
    hv::GridColumn &dist = v.AddColumn("vwDistance", "Distance", "Distance", 1);
    dist.footerKind = dist.groupKind = hv::SummaryKind::Sum;
    hv::GridColumn &dur = v.AddColumn("vwDuration", "Duration", "Duration", 1);
    dur.footerKind = dur.groupKind = hv::SummaryKind::Sum;
    hv::GridColumn &avg = v.AddColumn("vwAverage", "Average", "Distance", 1);
    avg.footerKind = avg.groupKind = hv::SummaryKind::Average;
    v.footerVisible = true;
    v.groupFooters = hv::GroupFootersMode::AlwaysVisible;
    v.previewColumn = "vwComment";
    v.GroupBy(v.ColumnIndex("vwSport"));
}

// ---- the logic ----------------------------------------------------------------------------------------------

void BM_GridOpen(benchmark::State &state) {
    hv::DataSet &ds = diary();
    for (auto _ : state) {
        hv::GridViewData v;
        defineView(v);
        v.SetDataSet(&ds);
        v.Rebuild();
        benchmark::DoNotOptimize(v.GroupCount());
    }
}
BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond);

// The view is built and rebuilt once before the loop, so each timed iteration is one sort change
// plus one Rebuild.
void BM_GridSort(benchmark::State &state) {
    hv::GridViewData v;
    defineView(v);
    v.SetDataSet(&diary());
    v.Rebuild();
    const int cols[] = {v.ColumnIndex("vwDate"), v.ColumnIndex("vwDistance"), v.ColumnIndex("vwPerson")};
    int i = 0;
    for (auto _ : state) {
        // The column cycles every 3 iterations and the order every 3 more: i = 0 to 2 sort Date,
        // Distance and Person ascending, and i = 3 to 5 sort them descending.
        v.SetSort(cols[i % 3], (i / 3) % 2 ? hv::SortOrder::Descending : hv::SortOrder::Ascending);
        ++i;
        v.Rebuild();
        benchmark::DoNotOptimize(v.DataRowAt(0));
    }
}
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond);

// The view is sorted by date descending once. Iterations then alternate two grouping levels
// (person, then sport) with one level (sport).
void BM_GridRegroup(benchmark::State &state) {
    hv::GridViewData v;
    defineView(v);
    v.SetDataSet(&diary());
    v.SetSort(v.ColumnIndex("vwDate"), hv::SortOrder::Descending);
    v.Rebuild();
    const int sport = v.ColumnIndex("vwSport"), person = v.ColumnIndex("vwPerson");
    bool flip = false;
    for (auto _ : state) {
        v.ClearGrouping();
        v.GroupBy(flip ? sport : person);
        if (!flip)
            v.GroupBy(sport); // two levels every other time
        flip = !flip;
        v.Rebuild();
        benchmark::DoNotOptimize(v.GroupCount());
    }
}
BENCHMARK(BM_GridRegroup)->Unit(benchmark::kMillisecond);

// ---- through the widget (model reset and the tree's layout included) -------------------------------------------

void BM_GridViewOpen(benchmark::State &state) {
    hv::DataSet &ds = diary();
    for (auto _ : state) {
        hv::Grid grid;
        hv::GridTableView *view = grid.AddTableView("vwMaster");
        defineView(view->Data());
        // Expansion and preview are set before SetDataSet, so the first layout already covers
        // every expanded row.
        view->Data().SetAllExpanded(true);
        view->Data().previewVisible = true; // rows of two heights: no uniform-height shortcut
        grid.resize(1000, 700);
        view->SetDataSet(&ds);
        // Forces the tree's item layout now; no event loop runs here to do it later. The cast
        // requires TreeWidget() to be a QTreeView.
        static_cast<QTreeView *>(view->TreeWidget())->doItemsLayout();
        benchmark::DoNotOptimize(view->FocusedDataRow());
    }
}
BENCHMARK(BM_GridViewOpen)->Unit(benchmark::kMillisecond);

// Even iterations regroup, on person when (i/2)%2 is 0 and on sport otherwise; odd iterations sort
// by distance. Tracing i = 0 to 3: person, ascending, sport, descending.
void BM_GridViewSortAndRegroup(benchmark::State &state) {
    hv::Grid grid;
    hv::GridTableView *view = grid.AddTableView("vwMaster");
    defineView(view->Data());
    view->Data().SetAllExpanded(true);
    view->Data().previewVisible = true;
    grid.resize(1000, 700);
    view->SetDataSet(&diary());
    auto *tree = static_cast<QTreeView *>(view->TreeWidget());
    // The view's own data: changes through it take effect in the widget at Refresh.
    hv::GridViewData &v = view->Data();
    int i = 0;
    for (auto _ : state) {
        if (i % 2) {
            v.SetSort(v.ColumnIndex("vwDistance"), (i / 2) % 2 ? hv::SortOrder::Descending : hv::SortOrder::Ascending);
        } else {
            v.ClearGrouping();
            v.GroupBy(v.ColumnIndex((i / 2) % 2 ? "vwSport" : "vwPerson"));
        }
        ++i;
        view->Refresh();
        tree->doItemsLayout();
        benchmark::DoNotOptimize(view->FocusedDataRow());
    }
}
BENCHMARK(BM_GridViewSortAndRegroup)->Unit(benchmark::kMillisecond);

// The log's detail level: every exercise's sets looked up when the view refreshes and
// lays out (100,000 sets for the 100,000 exercises, keyed by the exercise's key).
void BM_GridViewDetailRefresh(benchmark::State &state) {
    static std::unique_ptr<hv::DataSet> sets;
    if (!sets) {
        sets = std::make_unique<hv::DataSet>();
        sets->AddField("detailkey", hv::FieldType::LargeInt);
        sets->AddField("exercise", hv::FieldType::String, 32);
        sets->CreateDataSet();
        sets->DisableControls();
        // Since 7 and 100000 share no factor, i = 0 to 99999 gives every key from 1 to 100000
        // once; for example, i = 14286 gives 1 + 100002 % 100000 = 3.
        for (int i = 0; i < kRows; ++i) sets->AppendRecord({qint64(1 + (i * 7) % kRows), QString("Squat")});
        sets->EnableControls();
    }
    hv::Grid grid;
    hv::GridTableView *view = grid.AddTableView("vwMaster");
    defineView(view->Data());
    grid.resize(1000, 700);
    view->SetDataSet(&diary());
    // The detail column is declared before SetDetail links the master's Key to detailkey.
    view->DetailData().AddColumn("vwDetailExercise", "Exercise", "exercise");
    view->SetDetail(sets.get(), "Key", "detailkey");
    view->SetDetailVisible(true);
    auto *tree = static_cast<QTreeView *>(view->TreeWidget());
    hv::DataSet &master = diary();
    int i = 0;
    for (auto _ : state) {
        // A set changes (the detail rows are gathered again), then an exercise (every
        // exercise's sets are looked up again as the view lays out).
        sets->SetRecNo(1 + i % 100);
        sets->Edit();
        sets->FieldByName("exercise")->SetAsString(i % 2 ? "Squat" : "Lunge");
        sets->Post();
        // The same record number is used in the master, whose Distance takes the iteration count.
        master.SetRecNo(1 + i % 100);
        master.Edit();
        master.FieldByName("Distance")->SetAsFloat(i);
        master.Post();
        ++i;
        tree->doItemsLayout();
        benchmark::DoNotOptimize(view->FocusedDataRow());
    }
}
BENCHMARK(BM_GridViewDetailRefresh)->Unit(benchmark::kMillisecond);

} // namespace

// The offscreen platform is set before QApplication reads it. English format settings fix how
// dates and numbers are formatted. Initialize removes benchmark flags, and any argument left over
// ends the run with 1.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The log page over a diary of 100,000 exercises, with its fourteen bands, its columns and
// summaries and the sets view: opening it, sorting by Date, grouping by Sport, and the two
// filters a user sets most (a relative date on the Date column, a comment search), each
// through the table view widget (model reset and the tree's layout included).
#include "mainwindow/ExerciseTables.h"
#include "BenchHome.h"
#include "mainwindow/Form_Main_Log.h"
#include "foundation/HVDataModule.h"
#include "platform/grid/GridView.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TExerciseTables> tables;

    Fixture() {
        // The tables and the grid's layouts use the data and settings folders: keep them away from the user's.
        hvbench::UseHome(home.path());
        dm = std::make_unique<TdmHalvoran>();
        const char *sports[][3] = {{"Run", "km", "km/h"}, {"Bike", "km", "km/h"}, {"Swim", "m", "m/min"},
                                   {"Row", "m", "m/min"}, {"Walk", "km", "km/h"}, {"Ski", "km", "km/h"}};
        for (const auto &s : sports) {
            dm->cdsSport->Append();
            dm->cdsSport->FieldByName("Sport")->SetAsString(s[0]);
            dm->cdsSport->FieldByName("Unit")->SetAsString(s[1]);
            dm->cdsSport->FieldByName("Speed")->SetAsString(s[2]);
            dm->cdsSport->Post();
        }
        tables = std::make_unique<TExerciseTables>();
        TExerciseTables &t = *tables;
        hv::DataSet &m = *t.cdsMaster;
        const char *people[] = {"Anna", "Ben", "Carla", "Dev", "Eli"};
        const TDateTime start = EncodeDate(2000, 1, 1);
        uint32_t seed = 12345;
        auto rnd = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        m.DisableControls();
        for (int r = 0; r < kRows; ++r) {
            m.Append();
            t.cdsMasterKey->SetAsLargeInt(1000000000LL + r);
            t.dsPomvexDateTime->SetAsDateTime(start + rnd() % 9500 + (rnd() % 86400) / 86400.0);
            t.dsPomvexPerson->SetAsString(people[rnd() % 5]);
            t.dsPomvexSport->SetAsString(sports[rnd() % 6][0]);
            t.dsPomvexDuration->SetAsDateTime((20 + rnd() % 160) / 1440.0);
            t.dsPomvexDistance->SetAsFloat((rnd() % 20000) / 100.0);
            t.dsPomvexAverage->SetAsFloat((rnd() % 4000) / 100.0);
            t.dsPomvexComment->SetAsString(r % 10 ? QString("Exercise %1").arg(r) : QString("Hill repeats %1").arg(r));
            // Codes 1 to 10, and 0 and 11, which show nothing.
            t.cdsMasterIntensity->SetAsInteger(r % 12);
            m.Post();
        }
        m.EnableControls();
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

// The page's grid as the window opens it: built, its stored layout applied, laid out.
struct TOpenLog {
    QWidget window;
    THVGrid *grid;
    hv::GridTableView *view;
    TOpenLog() {
        window.resize(1200, 800);
        grid = BuildLogGrid(&window, fixture().tables.get());
        grid->resize(1200, 800);
        view = static_cast<hv::GridTableView *>(grid->ViewByName("vwMaster"));
        layout();
    }
    void layout() { static_cast<QTreeView *>(view->TreeWidget())->doItemsLayout(); }
    int column(const char *AName) { return view->Data().ColumnIndex(AName); }
};

void BM_LogOpen(benchmark::State &state) {
    fixture();
    for (auto _ : state) {
        auto log = std::make_unique<TOpenLog>();
        benchmark::DoNotOptimize(log->view->Data().RowCount());
        // Closing writes the layout back: not part of opening.
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LogOpen)->Unit(benchmark::kMillisecond);

void BM_LogSortByDate(benchmark::State &state) {
    TOpenLog log;
    hv::GridViewData &d = log.view->Data();
    bool descending = false;
    for (auto _ : state) {
        d.SetSort(log.column("vwMasterDate"), descending ? hv::SortOrder::Descending : hv::SortOrder::Ascending);
        descending = !descending;
        log.view->Refresh();
        log.layout();
        benchmark::DoNotOptimize(d.DataRowAt(0));
    }
}
BENCHMARK(BM_LogSortByDate)->Unit(benchmark::kMillisecond);

void BM_LogGroupBySport(benchmark::State &state) {
    TOpenLog log;
    hv::GridViewData &d = log.view->Data();
    d.SetSort(log.column("vwMasterDate"), hv::SortOrder::Descending);
    log.view->Refresh();
    for (auto _ : state) {
        d.ClearGrouping();
        d.GroupBy(log.column("vwMasterSport"));
        log.view->Refresh();
        log.layout();
        benchmark::DoNotOptimize(d.GroupCount());
        state.PauseTiming();
        d.ClearGrouping();
        log.view->Refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LogGroupBySport)->Unit(benchmark::kMillisecond);

// Conditions on one column, one after another, each through the table view widget.
void FilterByTurns(benchmark::State &state, const char *AColumn, const std::vector<hv::FilterCondition> &AConditions) {
    TOpenLog log;
    hv::GridViewData &d = log.view->Data();
    size_t i = 0;
    for (auto _ : state) {
        d.SetColumnCondition(log.column(AColumn), AConditions[i++ % AConditions.size()]);
        log.view->Refresh();
        log.layout();
        benchmark::DoNotOptimize(d.RowCount());
    }
}

hv::FilterCondition Condition(hv::FilterOp AOp, const QVariant &AValue = QVariant(), const QString &AUnit = QString()) {
    hv::FilterCondition c;
    c.op = AOp;
    c.value = AValue;
    c.unit = AUnit;
    return c;
}

void BM_LogFilterRelativeDate(benchmark::State &state) {
    FilterByTurns(state, "vwMasterDate", {Condition(hv::FilterOp::LastYear), Condition(hv::FilterOp::ThisMonth),
                                          Condition(hv::FilterOp::LastWeek)});
}
BENCHMARK(BM_LogFilterRelativeDate)->Unit(benchmark::kMillisecond);

void BM_LogCommentSearch(benchmark::State &state) {
    TOpenLog log;
    hv::GridViewData &d = log.view->Data();
    const char *texts[] = {"%hill%", "%exercise 99%", "%repeats 5%"};
    int i = 0;
    for (auto _ : state) {
        hv::GridFilter f;
        hv::FilterCondition c;
        c.column = "vwMasterComment";
        c.op = hv::FilterOp::Like;
        c.value = QString::fromLatin1(texts[i++ % 3]);
        f.conditions.push_back(c);
        d.SetFilter(f, true);
        log.view->Refresh();
        log.layout();
        benchmark::DoNotOptimize(d.RowCount());
    }
}
BENCHMARK(BM_LogCommentSearch)->Unit(benchmark::kMillisecond);

// The blank cells of a column that shows words for its codes, and rows by one word.
void BM_LogFilterBlankIntensity(benchmark::State &state) {
    FilterByTurns(state, "vwMasterIntensity", {Condition(hv::FilterOp::IsNull), Condition(hv::FilterOp::IsNotNull),
                                               Condition(hv::FilterOp::Equal, 3)});
}
BENCHMARK(BM_LogFilterBlankIntensity)->Unit(benchmark::kMillisecond);

// The blank cells of a column that shows its stored numbers.
void BM_LogFilterBlankPoints(benchmark::State &state) {
    FilterByTurns(state, "vwMasterPoints", {Condition(hv::FilterOp::IsNull), Condition(hv::FilterOp::IsNotNull)});
}
BENCHMARK(BM_LogFilterBlankPoints)->Unit(benchmark::kMillisecond);

// Distances in the unit typed, whatever each row's sport shows, and as the cells show them.
void BM_LogFilterDistanceInUnit(benchmark::State &state) {
    FilterByTurns(state, "vwMasterDistance", {Condition(hv::FilterOp::Greater, 40.0, "km"),
                                              Condition(hv::FilterOp::Greater, 40.0, "mi"),
                                              Condition(hv::FilterOp::Greater, 40.0)});
}
BENCHMARK(BM_LogFilterDistanceInUnit)->Unit(benchmark::kMillisecond);

} // namespace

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

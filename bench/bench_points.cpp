// Switching the points method on a large diary: both recalculations over 100,000
// exercises of four sports, on the main window with its clones open and its status bar's
// progress item. Goal: under 1 s, with the progress item moving while it runs.
#include "mainwindow/Form_Main.h"
#include "BenchHome.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>
#include <set>

namespace {

constexpr int kRows = 100000;
const char *const kSports[] = {"Run", "Bike", "Swim", "Row"};

struct Diary {
    QTemporaryDir home;
    hv::DataSet sports;
    std::unique_ptr<TfrmMain> main;

    Diary() {
        // The tables load from and save to the data folder: keep it away from the user's.
        hvbench::UseHome(home.path());
        // The window would otherwise start the tray agent.
        RegWriteBool(QStringLiteral("\\Software\\Halvoran"), QStringLiteral("Agent"), false);
        sports.AddField("Sport", hv::FieldType::String, 32);
        sports.AddField("Unit", hv::FieldType::String, 10);
        sports.AddField("Points", hv::FieldType::Integer);
        sports.CreateDataSet();
        sports.AppendRecord({"Run", "km", 4});
        sports.AppendRecord({"Bike", "miles", 1});
        sports.AppendRecord({"Swim", "metres", 16});
        sports.AppendRecord({"Row", "km", 3});
        SetSportsTable(&sports);

        TfrmHVMain::StartupPause() = 0;
        main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        TExerciseTables &t = *main->Tables();
        hv::DataSet &m = *t.cdsMaster;
        const TDateTime start = EncodeDate(1998, 1, 1);
        m.DisableControls();
        for (int r = 0; r < kRows; ++r) {
            m.Append();
            t.cdsMasterKey->SetAsLargeInt(1000000000LL + r);
            t.dsPomvexDateTime->SetAsDateTime(start + r * 0.1 + 0.3);
            t.dsPomvexPerson->SetAsString(r % 2 ? "Ann" : "Bob");
            t.dsPomvexSport->SetAsString(kSports[r % 4]);
            t.dsPomvexDuration->SetAsDateTime((30 + r % 90) / 1440.0);
            t.dsPomvexDistance->SetAsFloat(5 + r % 30);
            t.cdsMasterIntensity->SetAsInteger(r % 11);
            t.cdsMasterPoints->SetAsInteger(r % 50);
            m.Post();
        }
        m.EnableControls();
        m.MergeChangeLog();
        t.OpenClones();
    }
    ~Diary() {
        frmMain = nullptr;
        SetSportsTable(nullptr);
    }
};

// Made on first use and released before the application ends.
std::unique_ptr<Diary> g_diary;
Diary &diary() {
    if (!g_diary)
        g_diary = std::make_unique<Diary>();
    return *g_diary;
}

// One recalculation per iteration; the change log it leaves (for Undo) is cleared between.
template <class F> void Recalculate(benchmark::State &state, F ARun) {
    Diary &d = diary();
    QProgressBar *bar = d.main->dxmStatusProgress;
    std::set<int> values;
    const auto connection = QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values.insert(v); });
    for (auto _ : state) {
        ARun(*d.main);
        state.PauseTiming();
        d.main->Tables()->cdsMaster->MergeChangeLog();
        state.ResumeTiming();
    }
    QObject::disconnect(connection);
    // Distinct positions the progress item showed between 0 and the end.
    state.counters["progress_steps"] = double(values.size());
    state.counters["progress_end"] = values.empty() ? 0.0 : double(*values.rbegin());
    state.counters["rows"] = double(d.main->Tables()->cdsMaster->RecordCount());
}

} // namespace

static void BM_CalculateDistancePoints(benchmark::State &state) {
    Recalculate(state, [](TfrmMain &AMain) { AMain.CalculateDistancePoints(); });
}
BENCHMARK(BM_CalculateDistancePoints)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_CalculateIntensityPoints(benchmark::State &state) {
    Recalculate(state, [](TfrmMain &AMain) { AMain.CalculateIntensityPoints(); });
}
BENCHMARK(BM_CalculateIntensityPoints)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_diary.reset();
    return 0;
}

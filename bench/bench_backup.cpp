// Backup and restore of a diary of 100,000 exercises (with a strength set for every
// fifth one): every table written, read back and counted, the settings exported, and the
// restore's load, write, read-back and folder swap.
#include "mainwindow/Form_Main_DataFiles.h"
#include "BenchHome.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVDataModule.h"
#include "platform/ui/MessageService.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace {

// Master rows of the fixture; the detail table gets one set for each row whose index is divisible
// by 5, so 20,000 sets in all.
constexpr int kRows = 100000;

// Built once by fixture() and shared by both benchmarks, so the restore reads the diary the backup
// wrote. QTemporaryDir removes the home when the fixture is destroyed.
struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TExerciseTables> tables;
    QString desktop;

    Fixture() {
        hvbench::UseHome(home.path());
        dm = std::make_unique<TdmHalvoran>();
        // The global data module pointer refers to this module; main clears it after freeing dm.
        dmHalvoran = dm.get();
        tables = std::make_unique<TExerciseTables>();
        TExerciseTables &t = *tables;
        hv::DataSet &m = *t.cdsMaster;
        hv::DataSet &s = *t.cdsDetail;
        const TDateTime start = EncodeDate(2000, 1, 1);
        m.DisableControls();
        s.DisableControls();
        for (int r = 0; r < kRows; ++r) {
            m.Append();
            // Keys start at 1,000,000,000, so each row's key is unique. The set of row r carries
            // the same key, which ties it to its exercise: row 5 gives 1000000005 for both.
            t.cdsMasterKey->SetAsLargeInt(1000000000LL + r);
            // Rows step by 0.0913 of a day, so row 100 falls 9.13 days plus a quarter day after
            // the start.
            t.dsPomvexDateTime->SetAsDateTime(start + r * 0.0913 + 0.25);
            t.dsPomvexPerson->SetAsString(r % 2 ? "Ann" : "Bob");
            t.dsPomvexSport->SetAsString(r % 3 ? "Run" : "Bike");
            t.dsPomvexDuration->SetAsDateTime((20 + r % 160) / 1440.0);
            t.dsPomvexDistance->SetAsFloat(5 + r % 40);
            t.dsPomvexComment->SetAsString(QStringLiteral("Steady run number %1 along the river").arg(r));
            t.cdsMasterHZone1->SetAsFloat(5.0 + r % 30);
            m.Post();
            if (r % 5 == 0) {
                s.Append();
                t.cdsDetaildetailkey->SetAsLargeInt(1000000000LL + r);
                t.cdsDetailexercise->SetAsString("Squat");
                t.cdsDetailsets->SetAsInteger(3);
                s.Post();
            }
        }
        m.EnableControls();
        s.EnableControls();
        // Both tables are written to their files, so the data folder holds the diary before any
        // backup runs.
        m.SaveToFile();
        s.SaveToFile();
        desktop = home.path() + "/Desktop";
        QDir().mkpath(desktop);
    }

    // Points the first two entries of the diary's table list at this fixture's master and detail
    // tables, so backup and restore use the loaded tables for those entries.
    QList<TDiaryTable> Tables() {
        QList<TDiaryTable> all = DiaryTables(nullptr);
        all[0].Table = tables->cdsMaster;
        all[1].Table = tables->cdsDetail;
        return all;
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

} // namespace

static void BM_Backup100k(benchmark::State &state) {
    Fixture &f = fixture();
    const QString folder = f.desktop + "/Halvoran Backup";
    for (auto _ : state) {
        // Only the write is timed. The folder is removed with timing paused, so each iteration
        // starts with no backup present.
        WriteBackup(f.Tables(), folder, GetDataFolder());
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kRows);
}
BENCHMARK(BM_Backup100k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Restore100k(benchmark::State &state) {
    Fixture &f = fixture();
    const QString folder = f.desktop + "/Halvoran Backup Restore";
    // The backup to restore from is written once, outside the timed loop, and every iteration
    // reuses it.
    if (!QFileInfo::exists(folder))
        WriteBackup(f.Tables(), folder, GetDataFolder());
    for (auto _ : state) {
        const TRestoreResult r = RestoreDataFolder(f.Tables(), folder, GetDataFolder());
        benchmark::DoNotOptimize(r.SettingsFile);
    }
    state.counters["rows"] = double(kRows);
}
BENCHMARK(BM_Restore100k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The tables are freed before the data module, and the global pointer is cleared afterwards.
    fixture().tables.reset();
    fixture().dm.reset();
    dmHalvoran = nullptr;
    return 0;
}

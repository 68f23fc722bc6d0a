// A coach's diary of 100,000 exercises (DiaryGenerator.h): what loading, editing, recalculating
// and saving the exercise table cost at that size.
//
//   bench_diary100k                       makes the diary in a temporary home, then measures
//   bench_diary100k --make-diary=FOLDER   only writes the diary's tables under FOLDER (used as
//                                         XDG_DATA_HOME: FOLDER/Halvoran/Data/...)
#include "DiaryGenerator.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

namespace {

QTemporaryDir *gHome = nullptr;

void UseHome(const QString &dataHome) {
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
}

void MakeDiary() {
    TExerciseTables t;
    hvbench::FillCoachDiary(t);
    // The tables write themselves when they are freed.
}

std::unique_ptr<TExerciseTables> LoadDiary() { return std::make_unique<TExerciseTables>(); }

// Start-up's share: both tables read from their files.
void BM_LoadDiary(benchmark::State &state) {
    for (auto _ : state) {
        auto t = LoadDiary();
        benchmark::DoNotOptimize(t->cdsMaster->RecordCount());
    }
}
BENCHMARK(BM_LoadDiary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor's save: the exercise is written as a new row and the old one deleted.
void BM_EditorSaveNewRowOldDeleted(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = LoadDiary();
        hv::DataSet &m = *t->cdsMaster;
        m.SetRecNo(m.RecordCount() / 2);
        std::vector<QVariant> values;
        for (int i = 0; i < m.FieldCount(); ++i)
            values.push_back(m.Fields(i)->IsCalculated() ? QVariant() : m.Fields(i)->Value());
        const int64_t oldKey = t->cdsMasterKey->AsLargeInt();
        state.ResumeTiming();
        m.Append();
        for (int i = 0; i < m.FieldCount(); ++i)
            if (!m.Fields(i)->IsCalculated()) m.Fields(i)->SetValue(values[size_t(i)]);
        t->cdsMasterKey->SetAsLargeInt(oldKey + 1);
        m.Post();
        if (m.Locate("Key", QVariant(qlonglong(oldKey)))) m.Delete();
        state.PauseTiming();
        t->cdsMaster->CancelUpdates();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorSaveNewRowOldDeleted)->Unit(benchmark::kMillisecond)->Iterations(3);

// Points recalculation: every exercise edited once, the first time after opening.
void BM_PointsRecalculationFirst(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = LoadDiary();
        hv::DataSet &m = *t->cdsMaster;
        state.ResumeTiming();
        m.DisableControls();
        for (m.First(); !m.Eof(); m.Next()) {
            m.Edit();
            t->cdsMasterPoints->SetAsInteger(t->cdsMasterPoints->AsInteger() + 1);
            m.Post();
        }
        m.EnableControls();
        state.PauseTiming();
        m.CancelUpdates();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PointsRecalculationFirst)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every calculated field of every row, as a grid reads them.
void BM_CalculatedFieldsAllRows(benchmark::State &state) {
    auto t = LoadDiary();
    hv::DataSet &m = *t->cdsMaster;
    std::vector<int> calc;
    for (int i = 0; i < m.FieldCount(); ++i)
        if (m.Fields(i)->IsCalculated()) calc.push_back(i);
    for (auto _ : state) {
        const int rows = m.RecordCount();
        for (int r = 0; r < rows; ++r)
            for (int fi : calc) benchmark::DoNotOptimize(m.ValueAt(r, fi));
    }
}
BENCHMARK(BM_CalculatedFieldsAllRows)->Unit(benchmark::kMillisecond);

// A copy of the exercise table written once, outside the timings: the file later saves of
// the table are in step with.
QString SavedCopy(hv::DataSet &m) {
    const QString copy = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("save-copy.hvd");
    m.SaveToFile(copy);
    return copy;
}

// The main window's save after one changed exercise, into the file the table is in step with.
void BM_SaveAfterOneChange(benchmark::State &state) {
    auto t = LoadDiary();
    hv::DataSet &m = *t->cdsMaster;
    const QString copy = SavedCopy(m);
    int n = 0;
    for (auto _ : state) {
        m.SetRecNo(1 + (n++ * 7919) % m.RecordCount());
        m.Edit();
        t->cdsMasterPoints->SetAsInteger(t->cdsMasterPoints->AsInteger() + 1);
        m.Post();
        m.SaveToFile(copy);
    }
    m.CancelUpdates();
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// The save after one exercise deleted in the middle of the table.
void BM_SaveAfterOneDeletedInTheMiddle(benchmark::State &state) {
    auto t = LoadDiary();
    hv::DataSet &m = *t->cdsMaster;
    const QString copy = SavedCopy(m);
    int n = 0;
    for (auto _ : state) {
        m.SetRecNo(m.RecordCount() / 2 + (n++ * 7919) % 1000);
        m.Delete();
        m.SaveToFile(copy);
    }
    m.CancelUpdates();
}
BENCHMARK(BM_SaveAfterOneDeletedInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--make-diary=", 13) == 0) {
            const QString folder = QDir(QString::fromLocal8Bit(argv[i] + 13)).absolutePath();
            QDir().mkpath(folder);
            UseHome(folder);
            MakeDiary();
            return 0;
        }
    }
    gHome = new QTemporaryDir;
    qputenv("HOME", gHome->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (gHome->path() + "/.config").toUtf8());
    UseHome(gHome->path() + "/.local/share");
    MakeDiary();   // once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gHome;
    return 0;
}

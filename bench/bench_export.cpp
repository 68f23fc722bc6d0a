// The log's document exports over a coach's diary of 100,000 exercises (DiaryGenerator.h),
// with the log's designed bands and columns, as the Export tab writes them: the table the
// grid shows, then each file format, and the whole of each export as the user waits for it
// (the progress the window shows included).
#include "BenchHome.h"
#include "WindowDiary.h"
#include "foundation/HVDataModule.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/export/TableExport.h"
#include "platform/grid/GridView.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir home;
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TExerciseTables> tables;
    QWidget window;
    THVGrid *grid = nullptr;
    QProgressBar *bar = nullptr;

    Fixture() {
        hvbench::UseHome(home.path());
        dm = std::make_unique<TdmHalvoran>();
        hvbench::AddDiarySports(*dm);
        tables = std::make_unique<TExerciseTables>();
        hvbench::FillCoachDiary(*tables);
        window.resize(1200, 800);
        grid = BuildLogGrid(&window, tables.get());
        grid->resize(1200, 800);
        // The rows are made as the page shows them.
        grid->ActiveView()->PrepareRows();
        bar = new QProgressBar(&window);
    }
    // The platform grid's exports (the program's grid adds the save dialog).
    hv::Grid *base() const { return grid; }
    QString file(const char *AName) const { return home.path() + "/" + AName; }
    // What the window's progress item is given.
    hv::ExportProgress progress() const {
        return [b = bar](qint64 ADone, qint64 ATotal) {
            b->setMaximum(int(ATotal));
            b->setValue(int(ADone));
            b->repaint();
        };
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

// The table the grid shows, cell by cell.
void BM_ExportTableOfTheLog(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        hv::ExportTable t = f.grid->ActiveView()->BuildExportTable(hv::ExportRows::All, false);
        benchmark::DoNotOptimize(t.rows.size());
    }
}
BENCHMARK(BM_ExportTableOfTheLog)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each writer alone, over the table built once.
void BM_ExportWriter(benchmark::State &state) {
    Fixture &f = fixture();
    static const hv::ExportTable table = f.grid->ActiveView()->BuildExportTable(hv::ExportRows::All, false);
    const int kind = int(state.range(0));
    for (auto _ : state) {
        switch (kind) {
        case 0: hv::ExportTableToXlsx(table, f.file("log.xlsx")); break;
        case 1: hv::ExportTableToXml(table, f.file("log.xml")); break;
        case 2: hv::ExportTableToHtml(table, f.file("log.html")); break;
        default: hv::ExportTableToText(table, f.file("log.txt")); break;
        }
    }
    state.SetLabel(std::array<const char *, 4>{"xlsx", "xml", "html", "text"}[size_t(kind)]);
}
BENCHMARK(BM_ExportWriter)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole export of the grid, with the progress shown.
void BM_ExportOfTheGrid(benchmark::State &state) {
    Fixture &f = fixture();
    const int kind = int(state.range(0));
    for (auto _ : state) {
        switch (kind) {
        case 0: f.base()->ExportToXlsx(f.file("grid.xlsx"), hv::ExportRows::All, false, f.progress()); break;
        case 1: f.base()->ExportToXml(f.file("grid.xml"), hv::ExportRows::All, false, f.progress()); break;
        case 2: f.base()->ExportToHtml(f.file("grid.html"), hv::ExportRows::All, false, f.progress()); break;
        default: f.base()->ExportToText(f.file("grid.txt"), hv::ExportRows::All, false, {}, f.progress()); break;
        }
    }
    state.SetLabel(std::array<const char *, 4>{"xlsx", "xml", "html", "text"}[size_t(kind)]);
}
BENCHMARK(BM_ExportOfTheGrid)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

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

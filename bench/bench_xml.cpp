// Conversion speed of XML recordings, end to end: read the device file, convert it, write the
// heart-data file. Reports MB/s of input (bytes_per_second).
//
//   build/bench/bench_xml [benchmark flags]
//
// Takes the largest TCX file of the fixtures' tcx folder (split as a history, its session
// converted) and the largest GPX file of the gpx folder.
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HVUtilities_Converters.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString Largest(const QString &AFolder, const QString &APattern) {
    const QDir folder(QStringLiteral(HV_FIXTURES_DIR) + QLatin1Char('/') + AFolder);
    const QStringList names = folder.entryList({APattern}, QDir::Files, QDir::Size);
    return names.isEmpty() ? QString() : folder.filePath(names.front());
}

void ConvertTCX(benchmark::State &AState, const QString &AFile, const QString &AFolder) {
    for (auto _ : AState) {
        TGarminHistory history;
        history.FilesFolder = AFolder;
        QString name;
        if (!history.SplitHistoryFile(AFile) || history.Sessions.empty() ||
            !history.ConvertSession(history.Sessions.front(), name)) {
            AState.SkipWithError("conversion failed");
            return;
        }
    }
    AState.SetBytesProcessed(AState.iterations() * QFileInfo(AFile).size());
}

void ConvertGPX(benchmark::State &AState, const QString &AFile, const QString &ATarget) {
    for (auto _ : AState)
        if (!ConvertGPXtoGF3(AFile, ATarget)) {
            AState.SkipWithError("conversion failed");
            return;
        }
    AState.SetBytesProcessed(AState.iterations() * QFileInfo(AFile).size());
}

} // namespace

int main(int argc, char **argv) {
    // The heart-files folder is made in a folder of our own, never the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Options.HRSport = QStringLiteral("Cycling");   // no sport prompt
    const QString tcx = Largest(QStringLiteral("tcx"), QStringLiteral("*.tcx")),
                  gpx = Largest(QStringLiteral("gpx"), QStringLiteral("*.gpx"));
    if (tcx.isEmpty() || gpx.isEmpty()) {
        std::fprintf(stderr, "no TCX or GPX fixtures in %s\n", HV_FIXTURES_DIR);
        return 1;
    }
    const QString out = home.path();
    benchmark::RegisterBenchmark(("ConvertTCX/" + QFileInfo(tcx).fileName().toStdString()).c_str(),
                                 [tcx, out](benchmark::State &s) { ConvertTCX(s, tcx, out); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ConvertGPXtoGF3/" + QFileInfo(gpx).fileName().toStdString()).c_str(),
                                 [gpx, out](benchmark::State &s) { ConvertGPX(s, gpx, out + "/track.gf3"); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

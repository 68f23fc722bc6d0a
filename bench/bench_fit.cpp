// FIT decoding speed, end to end: read the .fit file, decode it, write the .gf3 beside the
// others. Reports MB/s of FIT input (bytes_per_second) and records per second.
//
//   build/bench/bench_fit [benchmark flags] [file.fit ...]
//   build/bench/bench_fit --once file.fit      (one conversion, for the peak memory)
//
// Without files it takes every activity of the fixtures' fit folder: per file the end-to-end
// conversion (ConvertFitFile) and the same work in memory (InMemory: decode and write the
// text), largest first, and the conversion of all of them. Files that do not decode are left
// out.
#include "recordings/Unit_GarminFit.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

namespace {

struct TInput {
    QString Path;
    qint64 Bytes = 0;
    qint64 Records = 0;
};

// The files to decode, with their sizes and record counts, largest first.
std::vector<TInput> Inputs(const QStringList &AArguments) {
    QStringList paths = AArguments;
    if (paths.isEmpty()) {
        const QDir folder(QStringLiteral(HV_FIXTURES_DIR "/fit"));
        for (const QString &name : folder.entryList({QStringLiteral("*.fit")}, QDir::Files))
            paths << folder.filePath(name);
    }
    std::vector<TInput> inputs;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TFitActivity activity;
        if (!DecodeFitData(file.readAll(), activity)) {
            std::fprintf(stderr, "left out (does not decode): %s\n", qPrintable(path));
            continue;
        }
        inputs.push_back({path, file.size(), qint64(activity.Records.size())});
    }
    std::sort(inputs.begin(), inputs.end(), [](const TInput &a, const TInput &b) { return a.Bytes > b.Bytes; });
    return inputs;
}

void Convert(benchmark::State &AState, const std::vector<TInput> &AInputs, const QString &AFolder) {
    qint64 bytes = 0, records = 0;
    for (auto _ : AState) {
        for (const TInput &input : AInputs) {
            QString written;
            if (!ConvertFitFile(input.Path, AFolder, written)) {
                AState.SkipWithError("conversion failed");
                return;
            }
            bytes += input.Bytes;
            records += input.Records;
        }
    }
    AState.SetBytesProcessed(bytes);
    AState.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

// The decoder alone, on bytes already in memory.
void Decode(benchmark::State &AState, const QByteArray &ABytes) {
    qint64 records = 0;
    for (auto _ : AState) {
        TFitActivity activity;
        DecodeFitData(ABytes, activity);
        records += qint64(activity.Records.size());
        benchmark::DoNotOptimize(activity.Records.data());
    }
    AState.SetBytesProcessed(AState.iterations() * ABytes.size());
    AState.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

// Decoding and writing the heart-data text, both in memory: what the conversion costs
// without the file steps.
void InMemory(benchmark::State &AState, const QByteArray &ABytes) {
    for (auto _ : AState) {
        TFitActivity activity;
        DecodeFitData(ABytes, activity);
        THeartDataWriter writer(activity.Records.size() * 150 + 512);
        WriteFitHeartData(activity, writer);
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    AState.SetBytesProcessed(AState.iterations() * ABytes.size());
}

// Writing the heart-data text of a decoded activity, in memory.
void Write(benchmark::State &AState, const QByteArray &ABytes) {
    TFitActivity activity;
    DecodeFitData(ABytes, activity);
    for (auto _ : AState) {
        THeartDataWriter writer(activity.Records.size() * 150 + 512);
        WriteFitHeartData(activity, writer);
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    AState.SetBytesProcessed(AState.iterations() * ABytes.size());
    AState.counters["records"] =
        benchmark::Counter(double(AState.iterations()) * double(activity.Records.size()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        QTemporaryDir folder;
        QElapsedTimer clock;
        clock.start();
        QString written;
        const bool converted = ConvertFitFile(QString::fromLocal8Bit(argv[2]), folder.path() + QLatin1Char('/'), written);
        std::printf("%s in %lld ms\n", converted ? "converted" : "failed", qint64(clock.elapsed()));
        return converted ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::vector<TInput> inputs = Inputs(arguments);
    if (inputs.empty()) {
        std::fprintf(stderr, "no FIT files to decode\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString out = folder.path() + QLatin1Char('/');
    for (const TInput &input : inputs) {
        const std::string name = QFileInfo(input.Path).fileName().toStdString();
        benchmark::RegisterBenchmark(("ConvertFitFile/" + name).c_str(), [input, out](benchmark::State &s) {
            Convert(s, {input}, out);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        QFile file(input.Path);
        file.open(QIODevice::ReadOnly);
        benchmark::RegisterBenchmark(("InMemory/" + name).c_str(), [bytes = file.readAll()](benchmark::State &s) {
            InMemory(s, bytes);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("ConvertFitFile/all", [inputs, out](benchmark::State &s) {
        Convert(s, inputs, out);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    QFile largest(inputs.front().Path);
    largest.open(QIODevice::ReadOnly);
    const QByteArray bytes = largest.readAll();
    benchmark::RegisterBenchmark(("DecodeFitData/" + QFileInfo(inputs.front().Path).fileName().toStdString()).c_str(),
                                 [bytes](benchmark::State &s) { Decode(s, bytes); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WriteFitHeartData/" + QFileInfo(inputs.front().Path).fileName().toStdString()).c_str(),
                                 [bytes](benchmark::State &s) { Write(s, bytes); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

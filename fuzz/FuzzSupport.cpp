// Shared by the fuzz programs and the replay test: a private home for each run, so a reader
// that consults the settings store or the data folder never touches the real user's.
#include "fuzz/FuzzTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace hvfuzz {

namespace {
QTemporaryDir &Home() {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hvfuzz-XXXXXX"));
    return home;
}
} // namespace

QString ScratchDir() {
    const QString path = Home().path() + QStringLiteral("/scratch");
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString WriteTempFile(const uint8_t *data, size_t size, const QString &name) {
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void PrepareEnvironment() {
    const QByteArray home = Home().path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("HV_MACHINE_REGISTRY", home + "/machine/machine.db");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace hvfuzz

#ifdef HV_FUZZ_LIBFUZZER
#include <QApplication>
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    hvfuzz::PrepareEnvironment();
    static QApplication app(*argc, *argv);
    return 0;
}
#endif

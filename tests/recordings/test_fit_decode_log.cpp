// The decode log of a FIT file that cannot be converted: written beside where the recording
// would be, never over a file that is there (another exercise's log of the same name), and
// named to the caller so that an import that drops the file can remove it.
#include "FitTestBuilder.h"
#include "foundation/HVConstants.h"
#include "recordings/Unit_GarminFit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace fit_decode_log_test {

namespace {

using namespace fittest;

QString LogFolder() {
    const QString folder = hvtest::homeDir() + "/Files/";
    QDir().mkpath(folder);
    return folder;
}

QString WriteBytes(const QString &APath, const QByteArray &ABytes) {
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return APath;
}

QByteArray Bytes(const QString &APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FitDecodeLog, ARefusedFileNeverWritesOverALogThatIsThere) {
    InitializeHVConstants();
    const QString folder = LogFolder();
    const QString refused = WriteBytes(hvtest::homeDir() + "/ride.fit", "Notes of a ride, kept as text.\r\n");
    // Another exercise's recording and its log under the names this conversion would use.
    WriteBytes(folder + "ride.gf3", "<date>2024-05-01T10:00:00Z</date>\r\n");
    WriteBytes(folder + "ride.gf3.err", "Warning: the other exercise's own log\r\n");

    QStringList logs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        hvtest::dialogs().shown.clear();
        QString gf3 = "unchanged", log;
        EXPECT_FALSE(ConvertFitFile(refused, folder, gf3, {}, &log));
        EXPECT_EQ(gf3, "unchanged");
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(Bytes(log).contains("Error: ")) << Bytes(log).toStdString();
        logs << log;
    }
    EXPECT_EQ(logs, (QStringList{folder + "ride.gf3.2.err", folder + "ride.gf3.3.err"}));
    EXPECT_EQ(Bytes(folder + "ride.gf3.err"), "Warning: the other exercise's own log\r\n");
    EXPECT_EQ(Bytes(folder + "ride.gf3"), "<date>2024-05-01T10:00:00Z</date>\r\n");

    // Where no file is in the way the log has its own name; the caller learns it.
    QDir(folder).removeRecursively();
    QString gf3, log;
    EXPECT_FALSE(ConvertFitFile(refused, LogFolder(), gf3, {}, &log));
    EXPECT_EQ(log, LogFolder() + "ride.gf3.err");
    EXPECT_TRUE(QFile::exists(log));
}

TEST(FitDecodeLog, AConvertedFileNamesTheLogOfItsWarningsAndNoneWithout) {
    InitializeHVConstants();
    const QByteArray sound =
        TFitBuilder().Define(0, 20, {{253, 4, kUint32}, {3, 1, kUint8}}).Data(0, {T0, 90}).Data(0, {T0 + 1, 91}).File();
    QByteArray damaged = sound;
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x55);   // a wrong check sum, read all the same
    for (const auto &[bytes, warned] : {std::pair{sound, false}, {damaged, true}}) {
        SCOPED_TRACE(warned);
        QDir(LogFolder()).removeRecursively();
        QString gf3, log = "stale";
        ASSERT_TRUE(ConvertFitFile(WriteBytes(hvtest::homeDir() + "/crc.fit", bytes), LogFolder(), gf3, {}, &log));
        EXPECT_EQ(log, warned ? gf3 + ".err" : QString());
        if (warned)
            EXPECT_TRUE(Bytes(log).startsWith("Warning: "));
    }
}

} // namespace fit_decode_log_test

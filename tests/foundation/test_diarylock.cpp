// The diary is held by one program at a time: a second program is told, and ends without
// touching the diary; the lock goes with the program that held it, however it ends, and
// programs started from it do not keep it.
#include "foundation/HVDataModule.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVStartup.h"
#include "foundation/HVUtilities.h"
#include "support/ChildFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace diarylock_test {

const char *const kDiaryVariable = "HV_TEST_OTHER_DIARY";

// Another program: this test program started again, holding the diary of this test's home
// until it is killed, or ending at once when it cannot.
class OtherProgram {
public:
    OtherProgram() {
        const QString report = hvtest::homeDir() + QStringLiteral("/other-%1").arg(++count);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kDiaryVariable, TDiaryLock::DiaryFolder());
        env.insert(QStringLiteral("HV_TEST_OTHER_REPORT"), report);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_also_run_disabled_tests", "--gtest_filter=DiaryLock.DISABLED_OtherProgram"});
        if (!process.waitForStarted(10000) || !hvtest::waitForFile(report, 60000))
            return;
        QFile f(report);
        holds = f.open(QIODevice::ReadOnly) && f.readAll() == "held";
    }
    ~OtherProgram() { crash(); }
    void crash() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }
    QProcess process;
    bool holds = false;
    static inline int count = 0;
};

// Every file under the diary's folder with its size and time.
QStringList filesUnder(const QString &AFolder) {
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        files << fi.filePath() + " " + QString::number(fi.size()) + " " +
                     QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

} // namespace diarylock_test

using diarylock_test::OtherProgram;

TEST(DiaryLock, DISABLED_OtherProgram) {
    const QString report = qEnvironmentVariable("HV_TEST_OTHER_REPORT");
    ASSERT_FALSE(report.isEmpty());
    QByteArray answer = "refused";
    std::unique_ptr<TDiaryLock> lock;
    try {
        lock = std::make_unique<TDiaryLock>(qEnvironmentVariable(diarylock_test::kDiaryVariable));
        answer = "held";
    } catch (const EDiaryInUse &) {
    }
    {
        QFile f(report + ".part");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(answer);
    }
    QFile::rename(report + ".part", report);
    while (lock)
        ::pause();
}

TEST(DiaryLock, ASecondProgramIsToldAndEndsWithoutTouchingTheDiary) {
    { TdmHalvoran first; }   // a diary with its tables
    const QString diary = TDiaryLock::DiaryFolder();
    const QStringList before = diarylock_test::filesUnder(diary);
    ASSERT_FALSE(before.isEmpty());

    OtherProgram other;
    ASSERT_TRUE(other.holds);
    // The data module itself refuses.
    EXPECT_THROW(TdmHalvoran(), EDiaryInUse);
    EXPECT_EQ(dmHalvoran, nullptr);
    // The program's start: told, and no window.
    hvtest::dialogs().shown.clear();
    bool windowMade = false;
    TMainBlock block;
    block.CreateSplash = [] { return nullptr; };
    block.CreateMainForm = [&]() -> QWidget * {
        windowMade = true;
        return nullptr;
    };
    block.RunMessageLoop = [] { return 0; };
    EXPECT_EQ(RunMainBlock(block), 1);
    EXPECT_FALSE(windowMade);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_TRUE(hvtest::dialogs().lastText().contains("is open in another program"));
    EXPECT_EQ(diarylock_test::filesUnder(diary), before) << "nothing in the diary was touched";

    // The holder crashes: the diary is free at once.
    other.crash();
    EXPECT_EQ(RunMainBlock(block), 0);
    EXPECT_TRUE(windowMade);
}

TEST(DiaryLock, HeldPerProcessAndLetGoWithItsLastHolder) {
    {
        // Data modules one after another and inside each other, and the start's recovery.
        TdmHalvoran first;
        TdmHalvoran second;
        EXPECT_NO_THROW(TdmHalvoran::RecoverRestore());
        OtherProgram other;
        EXPECT_FALSE(other.holds) << "held while a data module lives";
    }
    OtherProgram after;
    EXPECT_TRUE(after.holds) << "let go with the last data module";
}

TEST(DiaryLock, AProgramStartedWhileHeldDoesNotKeepIt) {
    QProcess started;
    {
        TDiaryLock lock;
        started.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(started.waitForStarted(10000));
    }
    OtherProgram other;
    EXPECT_TRUE(other.holds);
    started.kill();
    started.waitForFinished(10000);
}

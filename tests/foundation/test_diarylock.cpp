// The diary is held by one program at a time: a second program is told, and ends without
// touching the diary, whichever user runs it; the lock goes with the program that held it,
// however it ends, and programs started from it do not keep it. A diary the user cannot
// write is not opened at all.
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVStartup.h"
#include "foundation/HVUtilities.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/ipc/LockOfAnotherComputer.h"
#include "platform/ipc/SingleInstance.h"
#include "support/ChildFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace diarylock_test {

const char *const kDiaryVariable = "HV_TEST_OTHER_DIARY";

// Another user: "nobody", for the programs run as root.
const uid_t kOtherUser = 65534;

void chmodPath(const QString &APath, mode_t AMode) { ::chmod(QFile::encodeName(APath).constData(), AMode); }

mode_t modeOf(const QString &APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// This test program started again with a test of its own and what it needs in its
// environment, optionally as another user; it reports through a file.
void startChild(QProcess &AProcess, const char *ATest, const QMap<QString, QString> &AEnvironment,
                uid_t AUser = uid_t(-1)) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = AEnvironment.begin(); it != AEnvironment.end(); ++it)
        env.insert(it.key(), it.value());
    AProcess.setProcessEnvironment(env);
    AProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (AUser != uid_t(-1))
        AProcess.setChildProcessModifier([AUser] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(AUser) != 0 || ::setuid(AUser) != 0)
                ::_exit(126);
        });
    AProcess.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=%1").arg(QLatin1String(ATest))});
}

// A folder for the children's reports that any user may write.
QString reportFolder() {
    const QString folder = hvtest::homeDir() + QStringLiteral("/reports");
    QDir().mkpath(folder);
    chmodPath(folder, 0777);
    // The test's home is its own: others may pass through it.
    chmodPath(hvtest::homeDir(), 0711);
    return folder;
}

// Another program: this test program started again, holding the diary of this test's home
// until it is killed, or ending at once when it cannot; run as AUser when given.
class OtherProgram {
public:
    explicit OtherProgram(uid_t AUser = uid_t(-1)) {
        const QString report = reportFolder() + QStringLiteral("/other-%1").arg(++count);
        startChild(process, "DiaryLock.DISABLED_OtherProgram",
                   {{kDiaryVariable, TDiaryLock::DiaryFolder()}, {"HV_TEST_OTHER_REPORT", report}}, AUser);
        if (!process.waitForStarted(10000) || !hvtest::waitForFile(report, 60000))
            return;
        QFile f(report);
        reported = f.open(QIODevice::ReadOnly);
        holds = reported && f.readAll() == "held";
    }
    ~OtherProgram() { crash(); }
    void crash() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }
    QProcess process;
    bool reported = false;
    bool holds = false;
    static inline int count = 0;
};

// A main block that makes no window of its own, only notes whether it got that far.
TMainBlock BlockNotingTheWindow(bool &AWindowMade) {
    TMainBlock block;
    block.CreateSplash = [] { return nullptr; };
    block.CreateMainForm = [&AWindowMade]() -> QWidget * {
        AWindowMade = true;
        return nullptr;
    };
    block.RunMessageLoop = [] { return 0; };
    return block;
}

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
    const TMainBlock block = diarylock_test::BlockNotingTheWindow(windowMade);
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

// ---- another user of a shared diary ------------------------------------------------------------

TEST(DiaryLock, AnotherUserOfTheDiaryIsKeptOutAndKeepsOthersOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the other program as another user (uid 65534)";
    diarylock_test::reportFolder();
    const QString diary = TDiaryLock::DiaryFolder();
    QDir().mkpath(diary);
    diarylock_test::chmodPath(diary, 0755);   // the family may read it
    {
        // This user holds it: the other user's program is told it is in use.
        TDiaryLock mine;
        OtherProgram theirs(diarylock_test::kOtherUser);
        ASSERT_TRUE(theirs.reported);
        EXPECT_FALSE(theirs.holds) << "the other user's program got past the lock";
    }
    {
        // The other user's program holds it, through the lock file this user made (it may only
        // read it): this user's program is told.
        OtherProgram theirs(diarylock_test::kOtherUser);
        ASSERT_TRUE(theirs.holds);
        EXPECT_THROW(TDiaryLock(), EDiaryInUse);
    }
    EXPECT_NO_THROW(TDiaryLock()) << "free again once the other program ended";
}

TEST(DiaryLock, TheLockFileIsReadableByWhoeverMayReadTheDiary) {
    // Made under a umask that keeps everything to the owner: the folder decides, not the umask.
    const mode_t savedMask = ::umask(077);
    const struct {
        mode_t folder, file;
    } cases[] = {{0755, 0644}, {0750, 0640}, {0700, 0600}, {0775, 0644}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        const QString diary = hvtest::homeDir() + QStringLiteral("/diary%1").arg(n++);
        QDir().mkpath(diary);
        diarylock_test::chmodPath(diary, c.folder);
        TDiaryLock lock(diary);
        EXPECT_EQ(diarylock_test::modeOf(TDiaryLock::LockFileOf(diary)), c.file);
    }
    // A lock file an older program made for its owner alone is opened to the others when taken.
    const QString diary = hvtest::homeDir() + QStringLiteral("/older");
    QDir().mkpath(diary);
    diarylock_test::chmodPath(diary, 0755);
    hvtest::touch(TDiaryLock::LockFileOf(diary));
    diarylock_test::chmodPath(TDiaryLock::LockFileOf(diary), 0600);
    { TDiaryLock lock(diary); }
    EXPECT_EQ(diarylock_test::modeOf(TDiaryLock::LockFileOf(diary)), mode_t(0644));
    ::umask(savedMask);
}

// ---- an instance lock of another computer ---------------------------------------------------------

// A home shared with another computer holds the instance lock of the program there, running
// or crashed: no start here ends for it. The diary's own lock decides, and says so.
TEST(DiaryLock, AnInstanceLockOfAnotherComputerLeavesItToTheDiaryLock) {
    hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
    { TdmHalvoran first; }
    const QString lock = hv::SingleInstance::lockFilePath(QStringLiteral("Halvoran Runvale"));
    ASSERT_TRUE(hvtest::writeLockOfAnotherComputer(lock));
    bool windowMade = false;
    const TMainBlock block = diarylock_test::BlockNotingTheWindow(windowMade);
    {
        // The program there has the diary open.
        OtherProgram there;
        ASSERT_TRUE(there.holds);
        EXPECT_FALSE(StartApplication()) << "the other computer's lock ended the start";
        EXPECT_EQ(RunMainBlock(block), 1);
        EXPECT_FALSE(windowMade);
        EXPECT_TRUE(hvtest::dialogs().lastText().contains("is open in another program"))
            << hvtest::dialogs().lastText().toStdString();
        FinishApplication();
        InitializeHVConstants();
    }
    // It crashed there: the diary is free, and this start goes on.
    hvtest::dialogs().shown.clear();
    EXPECT_FALSE(StartApplication());
    EXPECT_EQ(RunMainBlock(block), 0);
    EXPECT_TRUE(windowMade);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    FinishApplication();
    InitializeHVConstants();
    EXPECT_TRUE(QFile::exists(lock)) << "the other computer's lock is left to it";
    hv::setProcessHooks({}, {});
}

// ---- a diary that cannot be written ------------------------------------------------------------

// The start of the program (this test program run again) on the diary under the data home
// it is given: the main block's result, whether it made the window, and what it said.
TEST(DiaryLock, DISABLED_StartOnDiary) {
    const QString report = qEnvironmentVariable("HV_TEST_START_REPORT");
    ASSERT_FALSE(report.isEmpty());
    qputenv("XDG_DATA_HOME", qgetenv("HV_TEST_START_DATA_HOME"));
    bool windowMade = false;
    const int result = RunMainBlock(diarylock_test::BlockNotingTheWindow(windowMade));
    hvtest::touch(report + ".part", QByteArray::number(result) + (windowMade ? " window\n" : " no window\n") +
                                        hvtest::dialogs().texts().join('\n').toUtf8());
    QFile::rename(report + ".part", report);
}

TEST(DiaryLock, ADiaryThatCannotBeWrittenIsNotOpened) {
    // A diary with its tables, in a data home of its own.
    const QString dataHome = hvtest::homeDir() + QStringLiteral("/shared/data");
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    { TdmHalvoran first; }
    const QString diary = TDiaryLock::DiaryFolder();
    const QStringList before = diarylock_test::filesUnder(diary);
    ASSERT_FALSE(before.isEmpty());
    const QString reports = diarylock_test::reportFolder();
    // The unwritable diary of each case, as the system's own error shows it.
    struct Case {
        const char *what;
        int error;
        std::function<bool(QProcess &, const QMap<QString, QString> &)> start;
    };
    const Case cases[] = {
        {"a read-only file system", EROFS,
         [&](QProcess &AChild, const QMap<QString, QString> &AEnvironment) {
             // A mount of the diary's folder, read-only, seen by the child alone.
             QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
             for (auto it = AEnvironment.begin(); it != AEnvironment.end(); ++it)
                 env.insert(it.key(), it.value());
             AChild.setProcessEnvironment(env);
             AChild.setProcessChannelMode(QProcess::ForwardedErrorChannel);
             AChild.start(QStringLiteral("unshare"),
                          {"--user", "--map-root-user", "--mount", "sh", "-c",
                           "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"",
                           "sh", diary, QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                           "--gtest_filter=DiaryLock.DISABLED_StartOnDiary"});
             return true;
         }},
        {"a folder this user may not write", EACCES,
         [&](QProcess &AChild, const QMap<QString, QString> &AEnvironment) {
             if (::geteuid() == 0) {
                 // Root may write anything: the program runs as another user of the diary.
                 diarylock_test::chmodPath(diary, 0755);
                 diarylock_test::startChild(AChild, "DiaryLock.DISABLED_StartOnDiary", AEnvironment,
                                            diarylock_test::kOtherUser);
             } else {
                 diarylock_test::chmodPath(diary, 0555);
                 diarylock_test::startChild(AChild, "DiaryLock.DISABLED_StartOnDiary", AEnvironment);
             }
             return true;
         }},
    };
    // Mounts only this start can see need user and mount namespaces.
    const bool namespaces = QProcess::execute(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "true"}) == 0;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == EROFS && !namespaces) {
            std::fprintf(stderr, "[  NOTE    ] %s left out: unshare cannot make user and mount namespaces here\n", c.what);
            continue;
        }
        const QString report = reports + QStringLiteral("/start-%1").arg(n++);
        QProcess child;
        c.start(child, {{"HV_TEST_START_REPORT", report}, {"HV_TEST_START_DATA_HOME", dataHome}});
        ASSERT_TRUE(child.waitForFinished(60000));
        diarylock_test::chmodPath(diary, 0755);
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the child ran, exit code " << child.exitCode();
        const QString said = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(said.startsWith("1 no window\n")) << said.toStdString();
        const QString expected = QStringLiteral("Your diary in \"%1\" cannot be written: %2.")
                                     .arg(diary, QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_TRUE(said.contains(expected)) << said.toStdString();
        EXPECT_EQ(diarylock_test::filesUnder(diary), before) << "nothing in the diary was touched";
    }

    // A file stands where the diary's folder would be made.
    const QString file = hvtest::homeDir() + QStringLiteral("/a-file");
    hvtest::touch(file);
    qputenv("XDG_DATA_HOME", file.toUtf8());
    hvtest::dialogs().shown.clear();
    bool windowMade = false;
    EXPECT_EQ(RunMainBlock(diarylock_test::BlockNotingTheWindow(windowMade)), 1);
    EXPECT_FALSE(windowMade);
    EXPECT_EQ(dmHalvoran, nullptr);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith(
        QStringLiteral("Your diary in \"%1/Halvoran\" cannot be written: %2").arg(file, QString::fromLocal8Bit(std::strerror(ENOTDIR)))))
        << hvtest::dialogs().lastText().toStdString();
}

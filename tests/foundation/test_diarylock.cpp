// The diary is held by one program at a time: a second program is told, and ends without
// touching the diary, whichever user runs it; the lock goes with the program that held it,
// however it ends, and programs started from it do not keep it. A diary the user cannot
// write is not opened at all. The lock file is never followed through a link, and where the
// file system refuses the lock the diary is marked as open instead, and the user told.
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
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Makes the lock call fail with AError, as a file system without locks does (0: the system's).
void lockFails(int AError) {
    if (AError == 0) {
        TDiaryLock::SetLockCall({});
        return;
    }
    TDiaryLock::SetLockCall([AError](int, int) {
        errno = AError;
        return -1;
    });
}

// Another program: this test program started again, holding the diary of this test's home
// (or of ADiary) until it is killed, or ending at once when it cannot; run as AUser when
// given, on a file system whose locks fail with ALockError when given.
class OtherProgram {
public:
    explicit OtherProgram(uid_t AUser = uid_t(-1), const QString &ADiary = QString(), int ALockError = 0) {
        const QString report = reportFolder() + QStringLiteral("/other-%1").arg(++count);
        startChild(process, "DiaryLock.DISABLED_OtherProgram",
                   {{kDiaryVariable, ADiary.isEmpty() ? TDiaryLock::DiaryFolder() : ADiary},
                    {"HV_TEST_OTHER_REPORT", report},
                    {"HV_TEST_LOCK_FAILS", QString::number(ALockError)}},
                   AUser);
        if (!process.waitForStarted(hvtest::kWaitMs) || !hvtest::waitForFile(report))
            return;
        QFile f(report);
        reported = f.open(QIODevice::ReadOnly);
        const QString text = reported ? QString::fromUtf8(f.readAll()) : QString();
        holds = text.section('\n', 0, 0) == "held";
        said = text.section('\n', 1);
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
    QString said;   // the boxes it showed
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
    diarylock_test::lockFails(qEnvironmentVariableIntValue("HV_TEST_LOCK_FAILS"));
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
        f.write(answer + '\n' + hvtest::dialogs().texts().join('\n').toUtf8());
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
        started.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(started.waitForStarted(hvtest::kWaitMs));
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
    diarylock_test::lockFails(qEnvironmentVariableIntValue("HV_TEST_LOCK_FAILS"));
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
        ASSERT_TRUE(child.waitForFinished(hvtest::kWaitMs));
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

// ---- a link in the lock file's place -------------------------------------------------------------

namespace diarylock_test {

// Runs AWork in a child process as the other user (as root), else as this one; true when it
// succeeded there.
bool asOtherUser(const std::function<bool()> &AWork) {
    if (::geteuid() != 0)
        return AWork();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool done =
            ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0 && AWork();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray contentOf(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace diarylock_test

// The diary's folder is open to a group, whose members may put anything in it. A link put in
// place of the lock file (or of the mark) carries nothing to the file it points at: that file
// keeps its mode and content, nothing is made through it, and the start says what is wrong.
TEST(DiaryLock, ALinkInPlaceOfTheLockFileIsSaidAndNeverFollowed) {
    using namespace diarylock_test;
    { TdmHalvoran first; }   // a diary with its tables and its lock file
    const QString diary = TDiaryLock::DiaryFolder();
    chmodPath(diary, 0777);
    const QString lockFile = TDiaryLock::LockFileOf(diary);
    const QString markFile = TDiaryLock::MarkFileOf(diary);
    // A private file of the user who starts the program, and a place where one would be made.
    const QString secret = hvtest::homeDir() + "/private/notes.txt";
    const QString missing = hvtest::homeDir() + "/private/made-through-a-link";
    QDir().mkpath(hvtest::homeDir() + "/private");
    hvtest::touch(secret, "mine alone");
    chmodPath(secret, 0600);
    chmodPath(hvtest::homeDir(), 0711);
    const QByteArray secretPath = QFile::encodeName(secret), missingPath = QFile::encodeName(missing);

    struct Case {
        const char *what;
        QString file;
        std::function<bool(const QByteArray &)> plant;   // puts the link at the path given
        QString said;
    };
    const Case cases[] = {
        {"a symbolic link to a private file", lockFile,
         [&](const QByteArray &AAt) { return ::symlink(secretPath.constData(), AAt.constData()) == 0; },
         "it is a symbolic link"},
        {"a symbolic link to where a file would be made", lockFile,
         [&](const QByteArray &AAt) { return ::symlink(missingPath.constData(), AAt.constData()) == 0; },
         "it is a symbolic link"},
        {"a hard link to a private file", lockFile,
         [&](const QByteArray &AAt) { return ::link(secretPath.constData(), AAt.constData()) == 0; },
         "it is one of 2 hard links to one file"},
        {"a symbolic link in place of the mark", markFile,
         [&](const QByteArray &AAt) { return ::symlink(secretPath.constData(), AAt.constData()) == 0; },
         "it is a symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lockFile);
        QFile::remove(markFile);
        const QByteArray at = QFile::encodeName(c.file);
        // Planted by another user where the system lets it (a hard link to another user's
        // file may be refused to it), else by the user's own hand.
        if (!asOtherUser([&] { return c.plant(at); })) {
            ASSERT_TRUE(c.plant(at));
        }

        hvtest::dialogs().shown.clear();
        bool windowMade = false;
        EXPECT_EQ(RunMainBlock(BlockNotingTheWindow(windowMade)), 1);
        EXPECT_FALSE(windowMade);
        EXPECT_EQ(modeOf(secret), mode_t(0600));
        EXPECT_EQ(contentOf(secret), "mine alone");
        EXPECT_FALSE(QFileInfo::exists(missing)) << "nothing was made through the link";
        EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_TRUE(!hvtest::dialogs().shown.isEmpty() && hvtest::dialogs().shown[0].dlgType == mtError);
        EXPECT_TRUE(hvtest::dialogs().lastText().startsWith(
            QStringLiteral("The lock file of your diary, \"%1\", is not a file of its own: %2.").arg(c.file, c.said)))
            << hvtest::dialogs().lastText().toStdString();
        EXPECT_THROW(TDiaryLock(), EDiaryLockFile);
        // As it was for the next case.
        chmodPath(secret, 0600);
        QFile::remove(missing);
    }
    // Once the link is gone, the diary opens again.
    QFile::remove(markFile);
    QFile::remove(lockFile);
    bool windowMade = false;
    EXPECT_EQ(RunMainBlock(BlockNotingTheWindow(windowMade)), 0);
    EXPECT_TRUE(windowMade);
}

// ---- a file system that refuses the lock ---------------------------------------------------------

// Where the lock is refused (a network file system without locking), the user is told, and
// the diary is marked as open instead: a second program on it, locking or not, is kept out,
// and the mark goes with its program, or is taken over after a crash on this computer.
TEST(DiaryLock, ALockTheFileSystemRefusesIsSaidAndTheDiaryMarkedInstead) {
    using namespace diarylock_test;
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        SCOPED_TRACE(reason.toStdString());
        const QString diary = hvtest::homeDir() + QStringLiteral("/nolocks-%1").arg(error);
        const QString mark = TDiaryLock::MarkFileOf(diary);
        lockFails(error);
        hvtest::dialogs().shown.clear();
        {
            TDiaryLock lock(diary);
            EXPECT_EQ(hvtest::dialogs().texts(), QStringList{TDiaryLock::NotLockedMessage(diary, reason)});
            EXPECT_TRUE(QFileInfo::exists(mark));
            OtherProgram notLocking(uid_t(-1), diary, error);
            ASSERT_TRUE(notLocking.reported);
            EXPECT_FALSE(notLocking.holds) << "a second program that cannot lock either got in";
            OtherProgram locking(uid_t(-1), diary);
            ASSERT_TRUE(locking.reported);
            EXPECT_FALSE(locking.holds) << "a second program that can lock got in";
        }
        EXPECT_FALSE(QFileInfo::exists(mark)) << "the mark goes with its program";

        // The other program marks it, and crashes: its mark stays, and is taken over here.
        OtherProgram other(uid_t(-1), diary, error);
        ASSERT_TRUE(other.holds);
        EXPECT_EQ(other.said, TDiaryLock::NotLockedMessage(diary, reason)) << "the other program said it too";
        EXPECT_THROW(TDiaryLock{diary}, EDiaryInUse);
        other.crash();
        EXPECT_TRUE(QFileInfo::exists(mark));
        EXPECT_NO_THROW(TDiaryLock{diary}) << "a crash on this computer locks nobody out";
        EXPECT_FALSE(QFileInfo::exists(mark));
    }
    lockFails(0);
}

// Two starts of the program on one diary whose file system refuses locks: the second is told.
TEST(DiaryLock, TwoStartsOnADiaryWithoutLocks) {
    using namespace diarylock_test;
    const QString dataHome = hvtest::homeDir() + QStringLiteral("/nolocks/data");
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    lockFails(ENOLCK);
    hvtest::dialogs().shown.clear();
    bool windowMade = false;
    TMainBlock block = BlockNotingTheWindow(windowMade);
    QString said;
    block.RunMessageLoop = [&] {
        // The second start, while this one runs.
        const QString report = reportFolder() + QStringLiteral("/second-start");
        QProcess second;
        startChild(second, "DiaryLock.DISABLED_StartOnDiary",
                   {{"HV_TEST_START_REPORT", report}, {"HV_TEST_START_DATA_HOME", dataHome},
                    {"HV_TEST_LOCK_FAILS", QString::number(ENOLCK)}});
        EXPECT_TRUE(second.waitForFinished(hvtest::kWaitMs));
        said = QString::fromUtf8(contentOf(report));
        return 0;
    };
    EXPECT_EQ(RunMainBlock(block), 0);
    EXPECT_TRUE(windowMade);
    const QString diary = TDiaryLock::DiaryFolder();
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList{TDiaryLock::NotLockedMessage(diary, QString::fromLocal8Bit(std::strerror(ENOLCK)))});
    EXPECT_TRUE(said.startsWith("1 no window\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("is open in another program")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(TDiaryLock::MarkFileOf(diary)));
    lockFails(0);
}

namespace diarylock_test {

// When a process started, in clock ticks after the boot, as the system says.
quint64 startOf(qint64 APid) {
    const QByteArray stat = contentOf(QStringLiteral("/proc/%1/stat").arg(APid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

QByteArray markOf(const QString &AHost, const QByteArray &ABoot, qint64 APid, quint64 AStarted) {
    return "host=" + AHost.toUtf8() + "\nmachine=" + QSysInfo::machineUniqueId() + "\nboot=" + ABoot +
           "\npid=" + QByteArray::number(APid) + "\nstarted=" + QByteArray::number(AStarted) + "\n";
}

} // namespace diarylock_test

// A mark is taken over only when its program has surely ended: on this computer, its process
// is gone, its number belongs to a later process, or the computer has booted since. A running
// one keeps the diary closed; one of another computer, or one that names nobody, too, with
// the file named so that the user can free the diary when nothing runs there.
TEST(DiaryLock, AMarkIsTakenOverOnlyWhenItsProgramHasSurelyEnded) {
    using namespace diarylock_test;
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted(hvtest::kWaitMs));
    QProcess ended;
    ended.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(ended.waitForStarted(hvtest::kWaitMs));
    const qint64 live = running.processId(), gone = ended.processId();
    ended.kill();
    ASSERT_TRUE(ended.waitForFinished(hvtest::kWaitMs));
    const QString host = QSysInfo::machineHostName();
    const QByteArray boot = QSysInfo::bootUniqueId();
    ASSERT_NE(startOf(live), 0u);
    enum Outcome { Taken, InUse, CannotTell };
    const struct {
        const char *what;
        QByteArray mark;
        Outcome outcome;
    } cases[] = {
        {"a process of this computer that has ended", markOf(host, boot, gone, 1), Taken},
        {"a process of this computer that runs", markOf(host, boot, live, startOf(live)), InUse},
        {"its number taken by a later process", markOf(host, boot, live, startOf(live) - 1), Taken},
        {"an earlier boot of this computer", markOf(host, "0f0e0d0c-earlier-boot", live, startOf(live)), Taken},
        {"another computer", markOf("elsewhere.example", boot, gone, 1), CannotTell},
        {"a mark that names nobody", QByteArray(), CannotTell},
    };
    int n = 0;
    for (const auto &c : cases) {
        for (const int error : {0, ENOLCK}) {
            SCOPED_TRACE(std::string(c.what) + (error ? ", without locks" : ", with locks"));
            lockFails(error);
            const QString diary = hvtest::homeDir() + QStringLiteral("/marked-%1").arg(n++);
            const QString mark = TDiaryLock::MarkFileOf(diary);
            QDir().mkpath(diary);
            hvtest::touch(mark, c.mark);
            try {
                TDiaryLock lock(diary);
                EXPECT_EQ(c.outcome, Taken);
                EXPECT_EQ(QFileInfo::exists(mark), error != 0) << "the stale mark went, or is this program's now";
            } catch (const EDiaryMarkedOpen &E) {
                EXPECT_EQ(c.outcome, CannotTell);
                const QString said = QString::fromUtf8(E.what());
                EXPECT_TRUE(said.contains("\"" + mark + "\"")) << said.toStdString();
                EXPECT_TRUE(said.contains("cannot be told")) << said.toStdString();
                EXPECT_EQ(said.contains("\"elsewhere.example\""), !c.mark.isEmpty()) << said.toStdString();
                EXPECT_EQ(contentOf(mark), c.mark) << "left to its program";
            } catch (const EDiaryInUse &E) {
                EXPECT_EQ(c.outcome, InUse);
                EXPECT_TRUE(QString::fromUtf8(E.what()).contains("is open in another program"));
                EXPECT_EQ(contentOf(mark), c.mark) << "left to its program";
            }
        }
    }
    lockFails(0);
    running.kill();
    running.waitForFinished(10000);
}

// A lock file of another user that this one may not even read cannot be locked through: the
// other user's program says so and marks the diary, which keeps this user's program out.
TEST(DiaryLock, ALockFileThatCannotBeOpenedIsSaidAndTheDiaryMarked) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the other program as another user (uid 65534)";
    using namespace diarylock_test;
    reportFolder();
    const QString diary = TDiaryLock::DiaryFolder();
    QDir().mkpath(diary);
    chmodPath(diary, 0777);
    hvtest::touch(TDiaryLock::LockFileOf(diary));
    chmodPath(TDiaryLock::LockFileOf(diary), 0600);
    {
        OtherProgram theirs(kOtherUser);
        ASSERT_TRUE(theirs.holds);
        EXPECT_EQ(theirs.said, TDiaryLock::NotLockedMessage(diary, QString::fromLocal8Bit(std::strerror(EACCES))));
        EXPECT_THROW(TDiaryLock(), EDiaryInUse);
    }
    EXPECT_NO_THROW(TDiaryLock()) << "free again once the other program ended";
}

// ---- many starts at once on a stale mark -------------------------------------------------------

namespace diarylock_test {

// The number of a process of this computer that has ended; 0 when none could be started.
qint64 endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    return pid > 0 && ::waitpid(pid, nullptr, 0) == pid ? pid : 0;
}

// Reads one byte; false at the end (all writers closed) or on an error.
bool readByte(int AFd, char &AByte) {
    for (;;) {
        const ssize_t n = ::read(AFd, &AByte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace diarylock_test

// Programs start at once on a diary without locks that a crashed program left marked: one
// alone opens it, every other one is told that it is open, and nothing of the takeover is
// left behind. Round after round (where a new mark takes the stale one's inode at once, as
// on ext4, a takeover that judged the stale mark by its inode took the new one too).
TEST(DiaryLock, OfManyStartsOnOneStaleMarkOneAloneOpensTheDiary) {
    using namespace diarylock_test;
    lockFails(ENOLCK);
    const qint64 gone = endedProcess();
    ASSERT_GT(gone, 0);
    const QByteArray stale = markOf(QSysInfo::machineHostName(), QSysInfo::bootUniqueId(), gone, 1);
    constexpr int kRounds = 40, kStarts = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString diary = hvtest::homeDir() + QStringLiteral("/stale-%1").arg(round);
        QDir().mkpath(diary);
        // Told once here, so that the starts below show nothing.
        { TDiaryLock told(diary); }
        hvtest::touch(TDiaryLock::MarkFileOf(diary), stale);
        int go[2], answers[2], end[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(answers), 0);
        ASSERT_EQ(::pipe(end), 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < kStarts; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                ::close(answers[0]);
                ::close(end[1]);
                char c = 0;
                readByte(go[0], c);   // the end of the pipe: every start goes at once
                char answer = 'E';
                try {
                    TDiaryLock lock(diary);
                    answer = 'W';
                    if (::write(answers[1], &answer, 1) != 1)
                        ::_exit(1);
                    readByte(end[0], c);   // held until the round ends
                } catch (const EDiaryMarkedOpen &) {
                    answer = 'M';
                } catch (const EDiaryInUse &) {
                    answer = 'L';
                } catch (const std::exception &E) {
                    std::fprintf(stderr, "start: %s\n", E.what());
                }
                if (answer != 'W' && ::write(answers[1], &answer, 1) != 1)
                    ::_exit(1);
                ::_exit(0);
            }
            ASSERT_GT(pid, 0);
            starts.push_back(pid);
        }
        ::close(go[0]);
        ::close(answers[1]);
        ::close(end[0]);
        ::close(go[1]);
        QByteArray said;
        char c = 0;
        while (said.size() < kStarts && readByte(answers[0], c))
            said += c;
        EXPECT_EQ(said.size(), kStarts) << "every start answered: " << said.constData();
        EXPECT_EQ(said.count('W'), 1) << "starts that opened the diary: " << said.constData();
        EXPECT_EQ(said.count('L'), kStarts - 1) << said.constData();
        ::close(end[1]);   // the winner lets the diary go
        ::close(answers[0]);
        for (const pid_t pid : starts)
            ::waitpid(pid, nullptr, 0);
        EXPECT_EQ(QDir(diary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral(".diary.lock")})
            << "the mark went with the program that held it, and no takeover file is left";
        if (HasFailure())
            break;
    }
    lockFails(0);
}

// A hard link to a private file put in place of the lock file, and taken away again between
// the lock file's opening and the look at what was opened: the private file keeps its mode,
// and the diary is locked through a lock file of its own, which keeps a second program out.
TEST(DiaryLock, ALinkTakenAwayWhileTheLockFileIsOpenedChangesNoMode) {
    using namespace diarylock_test;
    const QString diary = hvtest::homeDir() + QStringLiteral("/swapped");
    QDir().mkpath(diary);
    chmodPath(diary, 0755);   // a lock file the others may read
    const QString secret = hvtest::homeDir() + "/private/notes.txt";
    QDir().mkpath(hvtest::homeDir() + "/private");
    hvtest::touch(secret, "mine alone");
    chmodPath(secret, 0600);
    chmodPath(hvtest::homeDir() + "/private", 0700);
    const QString lockFile = TDiaryLock::LockFileOf(diary);
    ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(lockFile).constData()), 0);
    int opened = 0;
    TDiaryLock::SetOpenedCall([&](const QString &AFile) {
        if (opened++ == 0)
            ::unlink(QFile::encodeName(AFile).constData());
    });
    {
        TDiaryLock lock(diary);
        EXPECT_EQ(modeOf(secret), mode_t(0600));
        EXPECT_EQ(contentOf(secret), "mine alone");
        struct stat made {}, secretStat {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockFile).constData(), &made), 0);
        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &secretStat), 0);
        EXPECT_NE(made.st_ino, secretStat.st_ino) << "a lock file of its own";
        EXPECT_EQ(made.st_nlink, nlink_t(1));
        EXPECT_EQ(made.st_mode & 0777, mode_t(0644));
        OtherProgram other(uid_t(-1), diary);
        ASSERT_TRUE(other.reported);
        EXPECT_FALSE(other.holds) << "the diary is locked through the file at its name";
    }
    TDiaryLock::SetOpenedCall({});
    EXPECT_GE(opened, 2) << "opened again";
    EXPECT_EQ(modeOf(secret), mode_t(0600));
}

// A program that made the takeover file of a stale mark and crashed before it used it: the
// right passes to the next start, which takes the takeover file over as it would a mark. One
// whose program still runs keeps every other start out.
TEST(DiaryLock, ATakeoverCutShortPassesToTheNextStart) {
    using namespace diarylock_test;
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted(10000));
    const qint64 gone = endedProcess();
    ASSERT_GT(gone, 0);
    const QString host = QSysInfo::machineHostName();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray stale = markOf(host, boot, gone, 1);
    const struct {
        const char *what;
        QByteArray taker;
        bool opens;
    } cases[] = {
        {"its taker ended", markOf(host, boot, gone, 2), true},
        {"its taker runs", markOf(host, boot, running.processId(), startOf(running.processId())), false},
    };
    int n = 0;
    for (const auto &c : cases) {
        for (const int error : {0, ENOLCK}) {
            SCOPED_TRACE(std::string(c.what) + (error ? ", without locks" : ", with locks"));
            lockFails(error);
            const QString diary = hvtest::homeDir() + QStringLiteral("/cut-short-%1").arg(n++);
            QDir().mkpath(diary);
            const QString mark = TDiaryLock::MarkFileOf(diary);
            const QString takeover =
                mark + ".takeover-" + QCryptographicHash::hash(stale, QCryptographicHash::Sha256).toHex().left(32);
            hvtest::touch(mark, stale);
            hvtest::touch(takeover, c.taker);
            try {
                TDiaryLock lock(diary);
                EXPECT_TRUE(c.opens);
                EXPECT_FALSE(QFileInfo::exists(takeover)) << "given up once used";
                EXPECT_NE(contentOf(mark), stale) << "the stale mark went";
            } catch (const EDiaryInUse &E) {
                EXPECT_FALSE(c.opens) << E.what();
                EXPECT_EQ(contentOf(mark), stale) << "left to the program taking it over";
                EXPECT_EQ(contentOf(takeover), c.taker);
            }
            const QStringList left = QDir(diary).entryList({".diary.open.*"}, QDir::Files | QDir::Hidden);
            EXPECT_EQ(left.size(), c.opens ? 0 : 1) << left.join(", ").toStdString();
        }
    }
    lockFails(0);
    running.kill();
    running.waitForFinished(10000);
}

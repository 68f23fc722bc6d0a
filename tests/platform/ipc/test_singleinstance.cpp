// The choice of stale instances at start-up, and the lock of the single instance.
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/WindowSocket.h"
#include "ForeignListener.h"
#include "LockOfAnotherComputer.h"
#include "support/ChildFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>
#include <cstdio>
#include <memory>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds an entry whose uid is always known. With hasSession false the session number is stored
// but flagged unknown, which is how entry 106 and the own-session cases below are made.
hv::ProcessEntry proc(qint64 pid, uint uid, quint32 session, const QString &exe, bool hasSession = true) {
    hv::ProcessEntry e;
    e.pid = pid;
    e.hasUid = true;
    e.uid = uid;
    e.hasSession = hasSession;
    e.session = session;
    e.exePath = exe;
    return e;
}

// The program file path that counts as this program. Only entries with exactly this string can be
// copies.
const QString kExe = QStringLiteral("/opt/halvoran/Runvale");

// Sets (or, with nullopt, removes) an environment variable for one scope.
struct ScopedEnv {
    QByteArray name;
    // An optional, so that a variable that was unset is unset again rather than restored as an
    // empty value.
    std::optional<QByteArray> saved;
    ScopedEnv(const char *n, std::optional<QString> value) : name(n) {
        if (qEnvironmentVariableIsSet(n))
            saved = qgetenv(n);
        if (value)
            qputenv(n, value->toUtf8());
        else
            qunsetenv(n);
    }
    ~ScopedEnv() {
        if (saved)
            qputenv(name.constData(), *saved);
        else
            qunsetenv(name.constData());
    }
};

// Left as all false and zero when lstat fails. mode keeps only the permission bits, so it compares
// directly with values such as 0700.
struct FolderMode {
    bool exists = false;
    uint uid = 0;
    int mode = 0;
};
FolderMode folderMode(const QString &path) {
    struct stat st {};
    // lstat rather than stat: a link is described itself, not the folder it points at.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_uid, int(st.st_mode & 0777)};
}

// mkpath alone may leave other permission bits, and an existing folder keeps its mode, so chmod
// sets the exact mode in both cases.
void makeFolder(const QString &path, int mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// Environment variables the parent sets for the child run of this same test program.
// SingleInstanceChild.Start reads them.
const char *const kRole = "HV_INSTANCE_CHILD_ROLE";
const char *const kName = "HV_INSTANCE_CHILD_NAME";
const char *const kDir = "HV_INSTANCE_CHILD_DIR";
const char *const kArguments = "HV_INSTANCE_CHILD_ARGUMENTS";   // one a line
const char *const kTake = "HV_INSTANCE_CHILD_TAKE";             // "no": arguments are refused

// Runs AWork with the event loop of a thread of its own running meanwhile: what a running
// instance answers, it answers there, as its message loop would.
struct InstanceThread {
    QThread thread;
    // Moved to the worker thread so that work queued to it runs there. Anything it creates, such
    // as a SingleInstance and its listening socket, then answers from that thread's loop.
    QObject *context = new QObject;
    InstanceThread() {
        context->moveToThread(&thread);
        thread.start();
    }
    ~InstanceThread() {
        // The context is deleted inside its own thread before the loop quits, since it lives
        // there.
        run([this] { delete context; });
        thread.quit();
        thread.wait();
    }
    // BlockingQueuedConnection makes the caller wait until AWork has finished in the worker
    // thread. It must never be called from that thread itself, or it would wait on itself.
    template <typename F> void run(F AWork) { QMetaObject::invokeMethod(context, AWork, Qt::BlockingQueuedConnection); }
};

} // namespace

TEST(StaleInstances, OnlySameUserSessionAndProgramFile) {
    const QList<hv::ProcessEntry> list = {
        proc(100, 1000, 3, kExe),                                // this process
        proc(101, 1000, 3, kExe),                                // stale copy: ended
        proc(102, 1001, 3, kExe),                                // another user
        proc(103, 1000, 4, kExe),                                // another login session
        proc(104, 1000, 3, QStringLiteral("/tmp/x/Runvale")),    // same name, another file
        proc(105, 1000, 3, kExe + QStringLiteral(" (deleted)")), // replaced program file
        proc(106, 1000, 0, kExe, false),                         // session unknown
        proc(107, 1000, 3, QString()),                           // program file unknown
        proc(108, 1000, 3, kExe),                                // a second stale copy
    };
    // Only 101 and 108 match this process (100) in uid 1000, session 3 and the exact program file.
    // 105's path differs by its " (deleted)" suffix, 106 has no known session and 107 has no
    // program file.
    EXPECT_EQ(hv::staleInstances(list, 100), (QList<qint64>{101, 108}));
}

// Without this process's own entry, or with its session or program file unknown, there is nothing
// to compare the others with, so none is chosen.
TEST(StaleInstances, NothingWhenThisProcessIsNotKnown) {
    const QList<hv::ProcessEntry> others = {proc(101, 1000, 3, kExe), proc(102, 1000, 3, kExe)};
    EXPECT_TRUE(hv::staleInstances(others, 100).isEmpty()) << "self missing from the list";

    QList<hv::ProcessEntry> noSession = others;
    noSession.append(proc(100, 1000, 0, kExe, false));
    EXPECT_TRUE(hv::staleInstances(noSession, 100).isEmpty()) << "own session unknown";

    QList<hv::ProcessEntry> noExe = others;
    noExe.append(proc(100, 1000, 3, QString()));
    EXPECT_TRUE(hv::staleInstances(noExe, 100).isEmpty()) << "own program file unknown";
}

TEST(StaleInstances, ACopyHoldingNothingOfThisDiaryIsLeftAlone) {
    // Same user, session and program file, but no holder of this name's socket: another
    // diary's copy (another home or runtime folder), never ended.
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> asked;
    // The first hook stands in for the process list and the second for ending a process. Each call
    // to the second is recorded, so an empty asked proves nothing was ended.
    hv::setProcessHooks(
        [self] {
            // The second entry matches user, session and program file, but no process holds this
            // test's socket name, so it is still never chosen. The third is in another session.
            return QList<hv::ProcessEntry>{proc(self, 1000, 3, kExe), proc(self + 100000, 1000, 3, kExe),
                                           proc(self + 100001, 1000, 9, kExe)};
        },
        [&asked](qint64 pid) {
            asked.append(pid);
            return true;
        });
    const QString name = QStringLiteral("Halvoran Test Nothing %1").arg(self);
    EXPECT_TRUE(hv::endStaleInstances(name).isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    // A failing list is swallowed.
    hv::setProcessHooks([]() -> QList<hv::ProcessEntry> { throw std::runtime_error("no /proc"); },
                        [&asked](qint64 pid) {
                            asked.append(pid);
                            return true;
                        });
    EXPECT_TRUE(hv::endStaleInstances(name).isEmpty());
    EXPECT_TRUE(asked.isEmpty());
    // Clears both hooks so that none keeps a reference to asked, a local that ends with this test.
    hv::setProcessHooks({}, {});
}

TEST(StaleInstances, RealListKnowsThisProcess) {
    const qint64 self = QCoreApplication::applicationPid();
    bool found = false;
    for (const hv::ProcessEntry &e : hv::listProcesses())
        if (e.pid == self) {
            found = true;
            // Canonical paths are compared so that links in either path do not make the same file
            // look different.
            EXPECT_EQ(QFileInfo(e.exePath).canonicalFilePath(),
                      QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        }
    EXPECT_TRUE(found);
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    const QString name = QStringLiteral("HV Lock %1").arg(QCoreApplication::applicationPid());
    // The first instance answers from its own thread's loop.
    InstanceThread running;
    std::unique_ptr<hv::SingleInstance> first;
    int shown = 0;
    // The first instance is made and acquires inside the worker thread, whose loop then answers
    // later starts while this thread blocks in acquire.
    running.run([&] {
        first = std::make_unique<hv::SingleInstance>(name);
        first->onShowRequest = [&] { ++shown; };
        EXPECT_EQ(first->acquire(), hv::SingleInstance::Result::First);
    });
    EXPECT_TRUE(first->holdsLock());
    EXPECT_TRUE(QFileInfo::exists(hv::SingleInstance::lockFilePath(name)));
    EXPECT_TRUE(hv::SingleInstance::lockFilePath(name).startsWith(hvtest::homeDir()))
        << "in the user's own settings folder";

    hv::SingleInstance second(name);
    EXPECT_EQ(second.acquire(), hv::SingleInstance::Result::Other);
    EXPECT_FALSE(second.holdsLock());
    // Checked as soon as the second acquire returns: the show request was already handled by the
    // running instance by then.
    EXPECT_EQ(shown, 1);

    // Reset in the worker thread, where the object lives. Releasing it frees the lock, so the
    // third start becomes First again.
    running.run([&] { first.reset(); });
    hv::SingleInstance third(name);
    EXPECT_EQ(third.acquire(), hv::SingleInstance::Result::First);
}

TEST(SingleInstanceSocket, ANameAtTheEndOfTheAddressStillListens) {
    // The user's own folder would give a socket path of 107 bytes: the system would take it,
    // Qt's server does not. The socket goes where it fits, and a later start reaches the
    // instance.
    const QString folder = hvtest::homeDir() + "/.config/Halvoran/run/";
    QString name = QStringLiteral("x");
    // Grows the name until the socket path in the own run folder reaches 107 bytes, one less than
    // the 108-byte sun_path of sockaddr_un. For example, "x" becomes "xxx…" until the encoded
    // length hits 107.
    while (QFile::encodeName(folder + hv::SingleInstance::socketFileName(name)).size() < 107)
        name += QLatin1Char('x');
    // Without a runtime folder the own run folder would be chosen, which is the folder whose path
    // is too long.
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    InstanceThread running;
    std::unique_ptr<hv::SingleInstance> first;
    running.run([&] {
        first = std::make_unique<hv::SingleInstance>(name);
        EXPECT_EQ(first->acquire(), hv::SingleInstance::Result::First);
    });
    // socketName gives where the socket actually lives, so its existence proves the instance
    // listens somewhere that fits.
    EXPECT_TRUE(QFileInfo::exists(hv::SingleInstance::socketName(name))) << hv::SingleInstance::socketName(name).toStdString();
    hv::SingleInstance second(name);
    EXPECT_EQ(second.acquire(), hv::SingleInstance::Result::Other);
    running.run([&] { first.reset(); });
}

TEST(SingleInstanceLock, ArgumentsAreHandedToTheRunningInstance) {
    const QString name = QStringLiteral("HV Arguments %1").arg(QCoreApplication::applicationPid());
    InstanceThread running;
    std::unique_ptr<hv::SingleInstance> first;
    QList<QStringList> handed;
    // Captured by reference and read in the worker thread each time arguments arrive, so changing
    // it below changes the next answer.
    bool take = true;
    running.run([&] {
        first = std::make_unique<hv::SingleInstance>(name);
        first->onArguments = [&](const QStringList &AArguments) {
            handed << AArguments;
            return take;
        };
        EXPECT_EQ(first->acquire(), hv::SingleInstance::Result::First);
    });
    // A space and a percent sign, an empty string, and non-ASCII text ending in a newline: each
    // must arrive unchanged and in order.
    const QStringList arguments{"FIT:/media/u s/GARMIN 100%", QString(), QStringLiteral("\u00e9t\u00e9\n")};
    {
        hv::SingleInstance second(name);
        EXPECT_EQ(second.acquire(arguments), hv::SingleInstance::Result::Other);
        EXPECT_TRUE(second.argumentsTaken());
    }
    take = false;
    {
        hv::SingleInstance second(name);
        EXPECT_EQ(second.acquire({"HRFile"}), hv::SingleInstance::Result::Other) << "it runs: no second instance";
        // Refused arguments still count as Other: the instance runs, so no second one starts.
        EXPECT_FALSE(second.argumentsTaken());
    }
    {
        // Without arguments it is only asked to show its window.
        hv::SingleInstance second(name);
        EXPECT_EQ(second.acquire(), hv::SingleInstance::Result::Other);
    }
    // Only the two starts that passed arguments reach onArguments. The start without arguments
    // adds nothing.
    EXPECT_EQ(handed, (QList<QStringList>{arguments, {"HRFile"}}));
    running.run([&] { first.reset(); });
}

// A lock the program on another computer sharing this home holds (running, or crashed
// there) ends no start here; an instance of this computer running without it still
// answers the later starts here.
TEST(SingleInstanceLock, AnotherComputersLockEndsNoStart) {
    const QString name = QStringLiteral("HV Shared Home %1").arg(QCoreApplication::applicationPid());
    const QString lock = hv::SingleInstance::lockFilePath(name);
    // The lock file carries another host name and machine id, as if that computer held it.
    ASSERT_TRUE(hvtest::writeLockOfAnotherComputer(lock));
    QFile f(lock);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray theirs = f.readAll();
    f.close();

    InstanceThread running;
    std::unique_ptr<hv::SingleInstance> here;
    running.run([&] {
        here = std::make_unique<hv::SingleInstance>(name);
        // Unanswered rather than First: the lock is not taken, yet this instance still goes on and
        // listens.
        EXPECT_EQ(here->acquire(), hv::SingleInstance::Result::Unanswered);
    });
    EXPECT_FALSE(here->holdsLock());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the foreign lock is neither rewritten nor removed.
    EXPECT_EQ(f.readAll(), theirs) << "the other computer's lock is left as it was";
    f.close();

    hv::SingleInstance later(name);
    // Even without the lock, the instance here listens on its socket, so a later start reaches it.
    EXPECT_EQ(later.acquire(), hv::SingleInstance::Result::Other) << "the instance here answers";
    running.run([&] { here.reset(); });
}

TEST(SingleInstanceLock, UnwritableSettingsFolderStillStarts) {
    // The settings folder is a file: no lock file can be made there.
    const QString blocker = hvtest::homeDir() + "/not-a-folder";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Pointing the settings folder at a plain file makes the lock file's folder impossible to
    // create.
    qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    hv::SingleInstance only(QStringLiteral("Halvoran Test NoLock %1").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(only.acquire(), hv::SingleInstance::Result::NoLock) << "runs rather than ending silently";
    EXPECT_FALSE(only.holdsLock());
    // Puts back the value read before the test.
    qputenv("XDG_CONFIG_HOME", saved);
}

// Each case prepares XDG_RUNTIME_DIR and names the folder that socketName must choose. That folder
// must be owned by the effective user and closed to group and others.
TEST(SingleInstanceSocket, LivesInAFolderOnlyTheUserCanEnter) {
    const QString home = hvtest::homeDir();
    const QString name = QStringLiteral("Halvoran Test Socket");
    const QString ownRun = home + "/.config/Halvoran/run";
    const QString sharedTemp = QDir::tempPath() + "/halvoran-" + QString::number(::geteuid());
    struct Case {
        const char *what;
        std::function<std::optional<QString>()> runtime;   // prepares XDG_RUNTIME_DIR
        QString folder;                                   // where the socket must be
    };
    // Only a real folder of the user's own with no group or other bits is used. Open, linked,
    // relative or missing runtime folders all fall back to the own run folder.
    const Case cases[] = {
        {"the session's runtime folder",
         [&] { makeFolder(home + "/rt", 0700); return std::optional<QString>(home + "/rt"); }, home + "/rt"},
        {"a runtime folder others may enter is not used",
         [&] { makeFolder(home + "/rt-open", 0755); return std::optional<QString>(home + "/rt-open"); }, ownRun},
        {"a runtime folder that is a link is not used",
         [&] {
             makeFolder(home + "/rt", 0700);
             QFile::link(home + "/rt", home + "/rt-link");
             return std::optional<QString>(home + "/rt-link");
         },
         ownRun},
        {"a relative runtime folder is not used", [&] { return std::optional<QString>("rt"); }, ownRun},
        {"no runtime folder", [&] { return std::optional<QString>(); }, ownRun},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first so that each case checks a run folder made fresh with the right mode, not
        // one left by an earlier case.
        QDir(ownRun).removeRecursively();
        // c.runtime() runs before the variable is set, so the folder it makes exists by the time
        // socketName looks.
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime());
        const QString socket = hv::SingleInstance::socketName(name);
        EXPECT_EQ(QFileInfo(socket).path(), c.folder);
        const FolderMode m = folderMode(c.folder);
        EXPECT_EQ(m.uid, ::geteuid());
        // Masks the group and other bits; for example 0700 gives 0, while 0755 would give 055.
        EXPECT_EQ(m.mode & 077, 0);
    }
    // The rejected runtime folder keeps its 0755: the code chooses elsewhere rather than changing
    // it.
    EXPECT_EQ(folderMode(home + "/rt-open").mode, 0755) << "the system's folder is never changed";

    // The user's own folder, left open by someone, is closed again.
    makeFolder(ownRun, 0777);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(QFileInfo(hv::SingleInstance::socketName(name)).path(), ownRun);
    }
    // An existing own run folder left at 0777 is brought back to 0700 when the socket name is
    // chosen.
    EXPECT_EQ(folderMode(ownRun).mode, 0700);

    // No settings folder: a folder of the user's own in the temporary folder.
    hvtest::touch(home + "/not-a-folder");
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnv config("XDG_CONFIG_HOME", home + "/not-a-folder");
        // With the settings folder being a file, the fallback is a folder named halvoran-<euid> in
        // the system's temporary folder, made 0700 and owned by this user.
        EXPECT_EQ(QFileInfo(hv::SingleInstance::socketName(name)).path(), sharedTemp);
    }
    EXPECT_EQ(folderMode(sharedTemp).uid, ::geteuid());
    EXPECT_EQ(folderMode(sharedTemp).mode, 0700);
}

// As root, both the runtime folder and the own run folder are given to uid 65534. Neither may be
// used, so the socket goes to halvoran-0 in the temporary folder, 0 being root's uid.
TEST(SingleInstanceSocket, FoldersOfAnotherUserAreNeverUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    const QString home = hvtest::homeDir();
    const QString name = QStringLiteral("Halvoran Test Foreign");
    makeFolder(home + "/rt-foreign", 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home + "/rt-foreign").constData(), 65534, 65534), 0);
    makeFolder(home + "/.config/Halvoran/run", 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home + "/.config/Halvoran/run").constData(), 65534, 65534), 0);
    ScopedEnv runtime("XDG_RUNTIME_DIR", home + "/rt-foreign");
    const QString socket = hv::SingleInstance::socketName(name);
    EXPECT_EQ(QFileInfo(socket).path(), QDir::tempPath() + "/halvoran-0");
}

// A link put in place of the lock file or of the socket carries nothing to the file it points
// at: that file keeps its mode and content, nothing is made through it, and a later start
// still reaches the running instance.
TEST(SingleInstanceLock, ALinkInPlaceOfTheLockOrTheSocketIsNeverFollowed) {
    const QString name = QStringLiteral("HV Planted %1").arg(QCoreApplication::applicationPid());
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const QString secret = hvtest::homeDir() + "/private/notes.txt";
    const QString missing = hvtest::homeDir() + "/private/made-through-a-link";
    QDir().mkpath(hvtest::homeDir() + "/private");
    hvtest::touch(secret, "mine alone");
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    auto contentOf = [](const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QString lock = hv::SingleInstance::lockFilePath(name);
    // Both paths are fixed before the loop, and each case plants a link at one of them.
    const QString socket = hv::SingleInstance::socketName(name);
    const struct {
        const char *what;
        QString at, to;
        bool hard;
    } cases[] = {
        {"the lock file, a symbolic link to a private file", lock, secret, false},
        {"the lock file, a symbolic link to where a file would be made", lock, missing, false},
        {"the lock file, a hard link to a private file", lock, secret, true},
        {"the socket, a symbolic link to a private file", socket, secret, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both are removed each round so that only this case's link is in place.
        QFile::remove(lock);
        QFile::remove(socket);
        const QByteArray to = QFile::encodeName(c.to), at = QFile::encodeName(c.at);
        // link and symlink both take the existing target first and the new name second. A hard
        // link makes the lock path and the private file the same file.
        ASSERT_EQ(c.hard ? ::link(to.constData(), at.constData()) : ::symlink(to.constData(), at.constData()), 0);
        InstanceThread running;
        std::unique_ptr<hv::SingleInstance> first;
        running.run([&] {
            first = std::make_unique<hv::SingleInstance>(name);
            // First or any other result is accepted, as long as the instance does not think
            // another one is running.
            EXPECT_NE(first->acquire(), hv::SingleInstance::Result::Other);
        });
        hv::SingleInstance later(name);
        EXPECT_EQ(later.acquire(), hv::SingleInstance::Result::Other) << "the later start reaches the first";
        running.run([&] { first.reset(); });
        // After the instance is gone, the target still has its 0600 mode and its content, and the
        // missing target was never created through the symbolic link.
        EXPECT_EQ(folderMode(secret).mode, 0600);
        EXPECT_EQ(contentOf(secret), "mine alone");
        EXPECT_FALSE(QFileInfo::exists(missing)) << "nothing was made through the link";
    }
    QFile::remove(lock);
}

// ---- two processes ---------------------------------------------------------------------------

// The program of the two starts below (this test program run again); does nothing when
// run on its own.
TEST(SingleInstanceChild, Start) {
    const QString role = qEnvironmentVariable(kRole);
    // Runs its body only when started by the two-start tests, which set the role variable. In a
    // plain run the test is skipped.
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child of the two-start tests";
    const QString name = qEnvironmentVariable(kName);
    const QString dir = qEnvironmentVariable(kDir);
    // Both starts share one settings folder, as two starts of one user do.
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
    hv::SingleInstance instance(name);
    // Marker files are how a child tells the parent what happened, since the parent only watches
    // the folder.
    instance.onShowRequest = [&] { hvtest::touch(dir + "/shown"); };
    instance.onArguments = [&](const QStringList &AArguments) {
        hvtest::touch(dir + "/arguments", AArguments.join('\n').toUtf8());
        // Arguments are refused only when the variable is exactly "no".
        return qEnvironmentVariable(kTake) != "no";
    };
    // Arguments arrive one per line. SkipEmptyParts turns an empty or unset variable into no
    // arguments at all.
    const QStringList arguments = qEnvironmentVariable(kArguments).split('\n', Qt::SkipEmptyParts);
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number.
    hv::SingleInstance::setAnswerPatience(qEnvironmentVariableIntValue("HV_INSTANCE_CHILD_PATIENCE"));
    const hv::SingleInstance::Result result = instance.acquire(arguments);
    if (role == "second") {
        QByteArray said = result == hv::SingleInstance::Result::Other        ? "other"
                          : result == hv::SingleInstance::Result::Unanswered ? "unanswered"
                                                                             : "first";
        // The word is extended only for Other with arguments, giving for example "other taken" or
        // "other refused". Without arguments it stays "other".
        if (result == hv::SingleInstance::Result::Other && !arguments.isEmpty())
            said += instance.argumentsTaken() ? " taken" : " refused";
        hvtest::touch(dir + "/second", said);
        return;
    }
    ASSERT_EQ(result, hv::SingleInstance::Result::First);
    // Written only after acquire returns First, so the parent knows the lock is held and the
    // socket listens before it starts the second.
    hvtest::touch(dir + "/ready");
    // The silent holder blocks on standard input with no event loop running, so nothing answers
    // the socket. It returns when the parent closes its write channel and getchar sees EOF.
    if (role == "silent") {
        // Holds the lock and the socket and never reads it: a hung program.
        while (std::getchar() != EOF) {
        }
        return;
    }
    // A bound on how long a child can outlive a parent that never ends it.
    QTimer::singleShot(hvtest::kWaitMs, qApp, &QCoreApplication::quit); // the parent ends it long before
    qApp->exec();
}

namespace {

// Where another user's listener sits: nowhere, at the socket name in the temporary folder, or at
// the socket's own path.
enum class Squatter { None, OldSharedName, SocketName };

// The user of the two starts: as root, an ordinary user, so that the shared temporary
// folder protects another user's files from it as it does for anyone else.
const uid_t kStartUser = 4242;
uid_t startUser() { return ::geteuid() == 0 ? kStartUser : ::geteuid(); }

// A socket file name of this process's user, as the start user would name it.
QString forStartUser(QString socketFileName) {
    // Swaps this process's uid in the "Halvoran-<uid>-" prefix for the start user's uid. As root,
    // "Halvoran-0-…" becomes "Halvoran-4242-…", while a name without the prefix is left unchanged.
    const QString self = QStringLiteral("Halvoran-%1-").arg(::geteuid());
    if (socketFileName.startsWith(self))
        socketFileName.replace(0, self.size(), QStringLiteral("Halvoran-%1-").arg(startUser()));
    return socketFileName;
}

void giveToStartUser(const QString &path) {
    // Only root can change a file's owner. Otherwise the start user is this user, who already owns
    // it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kStartUser, kStartUser), 0);
    }
}

// Two starts of one user: the second must reach the first, whatever another user's
// process holds.
void secondStartReachesTheFirst(Squatter squatter) {
    // The home folder is set to 0711 next so that the start user, not its owner, can pass through
    // it to the starts folder without listing it.
    const QString name = QStringLiteral("Halvoran Test Start %1").arg(QCoreApplication::applicationPid());
    ::chmod(QFile::encodeName(hvtest::homeDir()).constData(), 0711);
    const QString dir = hvtest::homeDir() + "/starts";
    QDir(dir).removeRecursively();
    makeFolder(dir, 0700);
    giveToStartUser(dir);
    makeFolder(dir + "/runtime", 0700);
    giveToStartUser(dir + "/runtime");

    const QString fileName = forStartUser(hv::SingleInstance::socketFileName(name));
    const std::string oldPath = (QDir::tempPath() + "/" + fileName).toStdString();   // where it used to be
    // The socket path in the runtime folder handed to both starts.
    const std::string path = (dir + "/runtime/" + fileName).toStdString();
    ::unlink(oldPath.c_str());
    // Any leftover socket from an earlier run was unlinked just before. With OldSharedName, nobody
    // binds and listens at the temporary-folder name. With SocketName, the file is bound here,
    // with this process's owner, and then nobody listens on it, so the path and the listener
    // belong to different users.
    std::optional<hvtest::ForeignListener> other;
    if (squatter == Squatter::OldSharedName)
        other.emplace(oldPath, hvtest::ForeignListener::Owner::Nobody);
    else if (squatter == Squatter::SocketName)
        other.emplace(path, hvtest::ForeignListener::Owner::NobodyAfterBind);
    if (other) {
        // Braced because ASSERT_TRUE returns from this void function on failure.
        ASSERT_TRUE(other->listening());
    }

    // Starts this test program again, filtered to the child test, with the role, the name, the
    // shared dir and the runtime folder in its environment.
    auto start = [&](QProcess &p, const char *role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, role);
        env.insert(kName, name);
        env.insert(kDir, dir);
        env.insert("XDG_RUNTIME_DIR", dir + "/runtime");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (::geteuid() == 0)
            p.setChildProcessModifier([] {
                // Runs in the child before exec. Supplementary groups and the gid are dropped
                // first, because after setuid the child could no longer change them. Exit code 126
                // marks a failure to switch user.
                if (::setgroups(0, nullptr) != 0 || ::setgid(kStartUser) != 0 || ::setuid(kStartUser) != 0)
                    ::_exit(126);
            });
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.Start"});
        return p.waitForStarted(hvtest::kWaitMs);
    };
    QProcess first;
    ASSERT_TRUE(start(first, "first"));
    // Waiting for the ready marker prevents the second start from racing the first for the lock.
    ASSERT_TRUE(hvtest::waitForFile(dir + "/ready")) << "the first start holds the lock and listens";
    QProcess second;
    ASSERT_TRUE(start(second, "second"));
    ASSERT_TRUE(second.waitForFinished(hvtest::kWaitMs));
    QFile result(dir + "/second");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // Exactly "other": no arguments were passed, so nothing is appended.
    EXPECT_EQ(result.readAll(), QByteArray("other"));
    EXPECT_TRUE(hvtest::waitForFile(dir + "/shown")) << "the second start reached the first";
    first.kill();
    first.waitForFinished(5000);
    ::unlink(oldPath.c_str());
}

} // namespace

TEST(SingleInstance, SecondStartReachesTheFirst) {
    secondStartReachesTheFirst(Squatter::None);
}

TEST(SingleInstance, AnotherUsersSocketCannotStopTheSecondStart) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the starts and another user's listener under other user ids";
    // Each squatter runs the full two-start scenario again, with a fresh starts folder each time.
    for (Squatter s : {Squatter::OldSharedName, Squatter::SocketName}) {
        SCOPED_TRACE(s == Squatter::OldSharedName ? "another user holds the old shared name"
                                                  : "another user listens on the socket's name");
        secondStartReachesTheFirst(s);
    }
}

// Two real starts of one user, the first holding the lock: what the second is told.
struct TwoStarts : ::testing::Test {
    QString name = QStringLiteral("HV Two Starts %1").arg(QCoreApplication::applicationPid());
    QString dir = hvtest::homeDir() + "/two";
    // The long-lived first start. TearDown ends it even when a test fails early.
    QProcess first;

    void SetUp() override { QDir().mkpath(dir); }
    void TearDown() override {
        // Closing standard input first lets a silent holder leave its getchar loop. The kill then
        // ends any role.
        first.closeWriteChannel();
        first.kill();
        first.waitForFinished(5000);
    }
    void start(QProcess &AProcess, const char *ARole, const QMap<QString, QString> &AMore = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, ARole);
        env.insert(kName, name);
        env.insert(kDir, dir);
        for (auto it = AMore.begin(); it != AMore.end(); ++it)
            env.insert(it.key(), it.value());
        AProcess.setProcessEnvironment(env);
        AProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        AProcess.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.Start"});
        ASSERT_TRUE(AProcess.waitForStarted(hvtest::kWaitMs));
    }
    QByteArray second(const QMap<QString, QString> &AMore = {}) {
        // Removed so that a second start that writes nothing reads as "nothing" rather than an
        // earlier result.
        QFile::remove(dir + "/second");
        QProcess p;
        start(p, "second", AMore);
        EXPECT_TRUE(p.waitForFinished(hvtest::kWaitMs));
        QFile f(dir + "/second");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("nothing");
    }
    // Empty when no arguments ever reached the running instance.
    QByteArray handed() {
        QFile f(dir + "/arguments");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(TwoStarts, TheRunningInstanceTakesOrRefusesTheArguments) {
    start(first, "first");
    ASSERT_TRUE(hvtest::waitForFile(dir + "/ready"));
    // One argument line is passed, and the running first start takes it.
    EXPECT_EQ(second({{kArguments, "FIT:/media/GARMIN"}}), "other taken");
    EXPECT_EQ(handed(), "FIT:/media/GARMIN");
    // Handing arguments also shows the window, so the shown marker exists too.
    EXPECT_TRUE(QFile::exists(dir + "/shown")) << "and its window was shown";
    first.kill();
    first.waitForFinished(5000);
    // The old marker is removed so that the wait below waits for the new first start, not the one
    // just killed.
    QFile::remove(dir + "/ready");
    start(first, "first", {{kTake, "no"}});
    ASSERT_TRUE(hvtest::waitForFile(dir + "/ready"));
    // The new first start runs with kTake set to "no", so the same kind of call is now refused.
    EXPECT_EQ(second({{kArguments, "HRFile"}}), "other refused");
}

TEST_F(TwoStarts, AHolderThatDoesNotAnswerEndsNoStart) {
    // The holder hangs: the later start waits for it, then goes on without the lock (the
    // diary's lock decides then).
    start(first, "silent");
    ASSERT_TRUE(hvtest::waitForFile(dir + "/ready"));
    // A patience value is passed to the second start, which must give up on the silent holder and
    // report Unanswered.
    EXPECT_EQ(second({{"HV_INSTANCE_CHILD_PATIENCE", "800"}}), "unanswered");
    // The hung holder is still running after the second start gives up.
    EXPECT_EQ(first.state(), QProcess::Running) << "nothing ends the hung holder from here";
}

// The choice of stale instances at start-up, and the lock of the single instance.
#include "platform/ipc/SingleInstance.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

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

const QString kExe = QStringLiteral("/opt/halvoran/Runvale");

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
    EXPECT_EQ(hv::staleInstances(list, 100), (QList<qint64>{101, 108}));
}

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

TEST(StaleInstances, EndsThroughTheInjectedTerminatorOnly) {
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> asked;
    hv::setProcessHooks(
        [self] {
            return QList<hv::ProcessEntry>{proc(self, 1000, 3, kExe), proc(self + 100000, 1000, 3, kExe),
                                           proc(self + 100001, 1000, 9, kExe)};
        },
        [&asked](qint64 pid) {
            asked.append(pid);
            return true;
        });
    EXPECT_EQ(hv::endStaleInstances(), (QList<qint64>{self + 100000}));
    EXPECT_EQ(asked, (QList<qint64>{self + 100000}));

    // A failing list is swallowed.
    hv::setProcessHooks([]() -> QList<hv::ProcessEntry> { throw std::runtime_error("no /proc"); },
                        [&asked](qint64 pid) {
                            asked.append(pid);
                            return true;
                        });
    EXPECT_TRUE(hv::endStaleInstances().isEmpty());
    hv::setProcessHooks({}, {});
}

TEST(StaleInstances, RealListKnowsThisProcess) {
    const qint64 self = QCoreApplication::applicationPid();
    bool found = false;
    for (const hv::ProcessEntry &e : hv::listProcesses())
        if (e.pid == self) {
            found = true;
            EXPECT_EQ(QFileInfo(e.exePath).canonicalFilePath(),
                      QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        }
    EXPECT_TRUE(found);
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    const QString name = QStringLiteral("Halvoran Test Lock %1").arg(QCoreApplication::applicationPid());
    hv::SingleInstance first(name);
    ASSERT_EQ(first.acquire(), hv::SingleInstance::Result::First);
    EXPECT_TRUE(first.holdsLock());
    EXPECT_TRUE(QFileInfo::exists(hv::SingleInstance::lockFilePath(name)));
    EXPECT_TRUE(hv::SingleInstance::lockFilePath(name).startsWith(hvtest::homeDir()))
        << "in the user's own settings folder";

    hv::SingleInstance second(name);
    EXPECT_EQ(second.acquire(), hv::SingleInstance::Result::Other);
    EXPECT_FALSE(second.holdsLock());

    first.release();
    hv::SingleInstance third(name);
    EXPECT_EQ(third.acquire(), hv::SingleInstance::Result::First);
}

TEST(SingleInstanceLock, UnwritableSettingsFolderStillStarts) {
    // The settings folder is a file: no lock file can be made there.
    const QString blocker = hvtest::homeDir() + "/not-a-folder";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    hv::SingleInstance only(QStringLiteral("Halvoran Test NoLock %1").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(only.acquire(), hv::SingleInstance::Result::NoLock) << "runs rather than ending silently";
    EXPECT_FALSE(only.holdsLock());
    qputenv("XDG_CONFIG_HOME", saved);
}

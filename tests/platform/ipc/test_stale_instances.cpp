// A start ends only a copy of itself that holds this diary's own socket and does not
// answer; a copy running another diary, or one that answers, is left alone.
#include "platform/ipc/SingleInstance.h"
#include "support/ChildFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

const char *const kRole = "HV_STALE_CHILD_ROLE";
const char *const kName = "HV_STALE_CHILD_NAME";
const char *const kDir = "HV_STALE_CHILD_DIR";

hv::ProcessEntry copyOf(qint64 pid) {
    hv::ProcessEntry e;
    e.pid = pid;
    e.hasUid = true;
    e.uid = 1000;
    e.hasSession = true;
    e.session = 3;
    e.exePath = QStringLiteral("/opt/halvoran/Runvale");
    return e;
}

} // namespace

// A running diary (this test program run again): "answering" runs its message loop,
// "silent" holds the lock and socket but never reads them (a hung program).
TEST(StaleInstanceChild, Hold) {
    const QString role = qEnvironmentVariable(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child of StaleInstances tests";
    const QString dir = qEnvironmentVariable(kDir);
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
    hv::SingleInstance instance(qEnvironmentVariable(kName));
    ASSERT_EQ(instance.acquire(), hv::SingleInstance::Result::First);
    hvtest::touch(dir + "/ready");
    if (role == "silent") {
        while (std::getchar() != EOF) {   // until the parent closes the input
        }
        return;
    }
    QTimer::singleShot(hvtest::kWaitMs, qApp, &QCoreApplication::quit);   // the parent ends it long before
    qApp->exec();
}

TEST(StaleInstances, OnlyASilentHolderOfThisDiarysSocketIsEnded) {
    const QString name = QStringLiteral("Halvoran Test Stale %1").arg(QCoreApplication::applicationPid());
    struct Case {
        const char *what;
        const char *role;
        bool sameDiary;
        bool ended;
    } cases[] = {
        {"another diary's copy", "answering", false, false},
        {"another diary's hung copy", "silent", false, false},
        {"this diary's answering copy", "answering", true, false},
        {"this diary's hung copy", "silent", true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString mine = hvtest::homeDir() + QStringLiteral("/mine%1").arg(n);
        const QString theirs = c.sameDiary ? mine : hvtest::homeDir() + QStringLiteral("/theirs%1").arg(n);
        ++n;
        QDir().mkpath(mine + "/runtime");
        QDir().mkpath(theirs + "/runtime");
        QFile::setPermissions(mine + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(theirs + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, c.role);
        env.insert(kName, name);
        env.insert(kDir, theirs);
        env.insert("XDG_RUNTIME_DIR", theirs + "/runtime");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StaleInstanceChild.Hold"});
        ASSERT_TRUE(child.waitForStarted(hvtest::kWaitMs));
        ASSERT_TRUE(hvtest::waitForFile(theirs + "/ready"));

        // This start: its own diary's runtime folder, and the child listed as a copy of it.
        qputenv("XDG_RUNTIME_DIR", (mine + "/runtime").toUtf8());
        qputenv("XDG_CONFIG_HOME", (mine + "/config").toUtf8());
        const qint64 self = QCoreApplication::applicationPid();
        const qint64 other = child.processId();
        QList<qint64> asked;
        hv::setProcessHooks([&] { return QList<hv::ProcessEntry>{copyOf(self), copyOf(other)}; },
                            [&](qint64 pid) {
                                asked.append(pid);
                                return true;
                            });
        const QList<qint64> ended = hv::endStaleInstances(name);
        hv::setProcessHooks({}, {});
        qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(ended, c.ended ? QList<qint64>{other} : QList<qint64>{});
        EXPECT_EQ(asked, ended);

        child.closeWriteChannel();
        child.kill();
        child.waitForFinished(5000);
    }
}

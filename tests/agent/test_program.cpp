// The built agent as the desktop runs it: one per user, its autostart entry, and a new
// history file handed to the program it starts. Every agent started here is ended here,
// by its process id.
#include "AgentFixture.h"
#include "agent/Form_Interceptor.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Agent.h"

#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

#ifdef HV_HAVE_GIO
// GLib names a member "signals", which Qt defines as a word of its own.
#undef signals
#include <gio/gdesktopappinfo.h>
#define signals Q_SIGNALS
#endif

using namespace agenttest;

namespace {

// True when the process has an inotify watch on the folder (its fdinfo names the inode).
bool Watches(qint64 APid, const QString &AFolder) {
    struct stat folder {};
    if (::stat(QFile::encodeName(AFolder).constData(), &folder) != 0)
        return false;
    const QString inode = QStringLiteral(" ino:%1 ").arg(qulonglong(folder.st_ino), 0, 16);
    const QDir fds(QStringLiteral("/proc/%1/fdinfo").arg(APid));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("inotify ") && QString::fromLatin1(line).contains(inode))
                return true;
    }
    return false;
}

class Program : public AgentTest {
protected:
    void TearDown() override {
        for (QProcess *p : started) {
            p->terminate();
            p->waitForFinished(hvtest::kWaitMs);
            delete p;
        }
        AgentTest::TearDown();
    }
    // Starts the agent at APath (the built one by default).
    QProcess *startAgent(const QString &APath = QStringLiteral(HV_AGENT_PROGRAM)) {
        auto *p = new QProcess;
        p->setProgram(APath);
        p->setArguments({"HRFile"});
        p->start();
        started << p;
        EXPECT_TRUE(p->waitForStarted(hvtest::kWaitMs));
        return p;
    }
    // A copy of the built agent in a folder of the test's home.
    QString copyAgent(const QString &AFolder) {
        const QString dir = hvtest::homeDir() + "/" + AFolder;
        QDir().mkpath(dir);
        const QString path = dir + "/HalvoranAgent";
        EXPECT_TRUE(QFile::copy(QStringLiteral(HV_AGENT_PROGRAM), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QList<QProcess *> started;
};

} // namespace

TEST_F(Program, ASecondStartEndsAtOnceAndSilently) {
    QProcess *first = startAgent();
    ASSERT_TRUE(waitFor([] { return IsAgentRunning(); })) << first->readAllStandardError().toStdString();

    QProcess *second = startAgent();
    ASSERT_TRUE(second->waitForFinished(hvtest::kWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), "");
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(IsAgentRunning());

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(hvtest::kWaitMs));
    EXPECT_FALSE(IsAgentRunning());

    // The lock and the window of an ended agent do not keep the next one out.
    QProcess *third = startAgent();
    EXPECT_TRUE(waitFor([] { return IsAgentRunning(); }));
    EXPECT_EQ(third->state(), QProcess::Running);
}

TEST_F(Program, ItsAutostartEntryStartsExactlyThisAgent) {
    const QString path = copyAgent("my $agent \"x\"");
    RegWriteBool("\\Software\\Halvoran", "Agent", false);
    QProcess *agent = startAgent(path);
    ASSERT_TRUE(waitFor([] { return IsAgentRunning(); }));
    EXPECT_TRUE(RegReadBool("\\Software\\Halvoran", "Agent", false));
    QFile entry(AutoStartFileName());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"" + (hvtest::homeDir() + "/my \\\\$agent \\\\\"x\\\\\"/HalvoranAgent\"\n").toUtf8()));
    agent->terminate();
    ASSERT_TRUE(agent->waitForFinished(hvtest::kWaitMs));
    ASSERT_FALSE(IsAgentRunning());

#ifdef HV_HAVE_GIO
    // Launched from the entry as a desktop launches it, the agent in that folder runs.
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(AutoStartFileName().toUtf8().constData());
    ASSERT_NE(info, nullptr);
    GPid pid = 0;
    const auto noted = [](GDesktopAppInfo *, GPid APid, gpointer AData) { *static_cast<GPid *>(AData) = APid; };
    GError *error = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, noted, &pid, &error);
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitFor([] { return IsAgentRunning(); }));
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(), path);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_FALSE(IsAgentRunning());
#endif
}

TEST_F(Program, ANewHistoryFileStartsTheProgramBesideTheAgent) {
    const QString path = copyAgent("program");   // the fixture's program folder
    installRecordingProgram("Runvale");
    QProcess *agent = startAgent(path);
    ASSERT_TRUE(waitFor([] { return IsAgentRunning(); }));
    const QString history = addDevice("3891234567");
    // A file is new to the agent once it has taken in the folder it lies in.
    ASSERT_TRUE(waitFor([&] { return Watches(agent->processId(), history); }));
    writeFile(history + "2024-05-17-143359.tcx");
    EXPECT_EQ(recordedArguments(), "HRFile\n");
}

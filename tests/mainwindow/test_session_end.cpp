// The end of the desktop session, a polite kill (SIGTERM, SIGHUP) or Ctrl+C (SIGINT) saves what was entered
// since the last Save, as the window's close does, and asks nothing.
#include "LogFixture.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVStartup.h"
#include "support/ChildFiles.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using logtest::At;

const char *const kChildHome = "HV_SESSION_END_HOME";
// Set: the child saves its tables before it enters the exercise, so that their files exist.
const char *const kChildSavesFirst = "HV_SESSION_END_SAVES_FIRST";

// As a child, the window's diary lives in the home the parent named.
struct SessionEnd : logtest::LogWindow {
    void SetUp() override {
        const QByteArray home = qgetenv(kChildHome);
        if (!home.isEmpty()) {
            qputenv("HOME", home);
            qputenv("XDG_DATA_HOME", home + "/.local/share");
            qputenv("XDG_CONFIG_HOME", home + "/.config");
        }
        logtest::LogWindow::SetUp();
    }
};

} // namespace

// The program (this test program run again): the window with an exercise added and not
// saved, then its message loop until something ends it, then the end of the main block.
TEST_F(SessionEnd, DISABLED_Child) {
    const QString home = qEnvironmentVariable(kChildHome);
    ASSERT_FALSE(home.isEmpty());
    InstallSessionEndHandlers();
    Options.ConfirmExit = true;   // nobody may be asked at the session's end
    Show();
    if (!qEnvironmentVariableIsEmpty(kChildSavesFirst))
        form->actSaveExecute();
    AddExercise(At(2015, 4, 14), "Run", 1, 10, "Ann", "entered before the end");
    RegWriteString("\\Software\\Halvoran\\RV3\\Options\\", "Marker", "set before the end");
    // Which of the terminal's signals end it.
    QStringList handled;
    for (const auto &[number, name] : {std::pair{SIGINT, "Ctrl+C"}, std::pair{SIGHUP, "hang-up"}}) {
        struct sigaction now {};
        ::sigaction(number, nullptr, &now);
        handled << QString("%1 %2").arg(name, now.sa_handler == SIG_IGN ? "ignored" : "handled");
    }
    hvtest::touch(home + "/signals", handled.join(", ").toUtf8());
    hvtest::touch(home + "/ready");
    QApplication::exec();
    // What the program's main does after its loop.
    form.reset();
    frmMain = nullptr;
    dm.reset();
    hvtest::touch(home + "/boxes", hvtest::dialogs().shown.isEmpty() ? QByteArray() : hvtest::dialogs().lastText().toUtf8());
    hvtest::touch(home + "/ended");
}

// A polite kill, a hang-up of its terminal or Ctrl+C there ends the program as its close does. A
// program that was started with Ctrl+C and hang-ups ignored (in the background, under nohup)
// keeps them ignored.
TEST(SessionEndSignals, APoliteKillSavesTheTablesAndEndsTheProgram) {
    struct Case {
        int signal;
        bool startedIgnoring;   // Ctrl+C and hang-ups ignored from the start
        const char *handled;
    } cases[] = {
        {SIGTERM, false, "Ctrl+C handled, hang-up handled"},
        {SIGHUP, false, "Ctrl+C handled, hang-up handled"},
        {SIGINT, false, "Ctrl+C handled, hang-up handled"},
        {SIGTERM, true, "Ctrl+C ignored, hang-up ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        SCOPED_TRACE(c.startedIgnoring ? "started ignoring the terminal's signals" : "started from a terminal");
        const QString home = hvtest::homeDir() + QStringLiteral("/child%1%2").arg(c.signal).arg(c.startedIgnoring);
        QDir().mkpath(home);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildHome, home);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const bool ignoring = c.startedIgnoring;
        child.setChildProcessModifier([ignoring] {
            struct sigaction start {};
            start.sa_handler = ignoring ? SIG_IGN : SIG_DFL;
            ::sigaction(SIGINT, &start, nullptr);
            ::sigaction(SIGHUP, &start, nullptr);
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=SessionEnd.DISABLED_Child"});
        ASSERT_TRUE(child.waitForStarted(hvtest::kWaitMs));
        ASSERT_TRUE(hvtest::waitForFile(home + "/ready"));
        QFile said(home + "/signals");
        ASSERT_TRUE(said.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(said.readAll()).toStdString(), c.handled);
        ::kill(pid_t(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(hvtest::kWaitMs));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(home + "/ended"));

        // The next start finds the exercise and the setting.
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        hv::DataSet saved;
        saved.LoadFromFile(home + "/.local/share/Halvoran/Data/exercises41.hvd");
        ASSERT_EQ(saved.RecordCount(), 1);
        EXPECT_EQ(saved.FieldByName("Comment")->AsString(), "entered before the end");
        EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Options\\", "Marker", ""), "set before the end");
    }
}

// A table file its owner may not write (0444, as files copied back from a disc are) is saved
// by its owner, an ordinary user, when the session ends: the exercise is in it, the file is
// 0444 again, nothing is kept beside it and no box was shown.
TEST(SessionEndSignals, ATableItsOwnerMayNotWriteIsSavedAtTheSessionEndAndStaysSo) {
    ASSERT_EQ(::chmod(QFile::encodeName(hvtest::homeDir()).constData(), 0755), 0);
    const QString home = hvtest::homeDir() + QStringLiteral("/ordinary");
    QDir().mkpath(home);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0777), 0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildHome, home);
    env.insert(kChildSavesFirst, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The tests run as root, whom permissions do not hold back.
    if (::geteuid() == 0)
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(hvtest::kOrdinaryUid) != 0 || ::setuid(hvtest::kOrdinaryUid) != 0)
                ::_exit(90);
        });
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SessionEnd.DISABLED_Child"});
    ASSERT_TRUE(child.waitForStarted(hvtest::kWaitMs));
    ASSERT_TRUE(hvtest::waitForFile(home + "/ready"));
    const QString file = home + "/.local/share/Halvoran/Data/exercises41.hvd";
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(hvtest::kWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(QFileInfo::exists(home + "/ended"));
    QFile boxes(home + "/boxes");
    ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
    const QString box = QString::fromUtf8(boxes.readAll());
    EXPECT_TRUE(box.isEmpty()) << "a box: " << box.toStdString();

    hv::DataSet saved;
    saved.LoadFromFile(file);
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.FieldByName("Comment")->AsString(), "entered before the end");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
    if (::geteuid() == 0)
        EXPECT_EQ(st.st_uid, hvtest::kOrdinaryUid) << "saved by the ordinary user";
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({"exercises41.hvd?*"}, QDir::Files | QDir::Hidden), QStringList());
}

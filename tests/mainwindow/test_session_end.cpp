// The end of the desktop session or a polite kill (SIGTERM, SIGHUP) saves what was entered
// since the last Save, as the window's close does, and asks nothing.
#include "LogFixture.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVStartup.h"
#include "support/ChildFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace {

using logtest::At;

const char *const kChildHome = "HV_SESSION_END_HOME";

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
    AddExercise(At(2015, 4, 14), "Run", 1, 10, "Ann", "entered before the end");
    RegWriteString("\\Software\\Halvoran\\RV3\\Options\\", "Marker", "set before the end");
    hvtest::touch(home + "/ready");
    QApplication::exec();
    // What the program's main does after its loop.
    form.reset();
    frmMain = nullptr;
    dm.reset();
    hvtest::touch(home + "/ended");
}

TEST(SessionEndSignals, APoliteKillSavesTheTablesAndEndsTheProgram) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString home = hvtest::homeDir() + QStringLiteral("/child%1").arg(signal);
        QDir().mkpath(home);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildHome, home);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=SessionEnd.DISABLED_Child"});
        ASSERT_TRUE(child.waitForStarted(hvtest::kWaitMs));
        ASSERT_TRUE(hvtest::waitForFile(home + "/ready"));
        ::kill(pid_t(child.processId()), signal);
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

// The agent's window: what it shows, its timer, its autostart entry and the switch-off.
#include "AgentFixture.h"
#include "agent/Form_Interceptor.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Agent.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#ifdef HV_HAVE_GIO
#include <glib.h>
#endif

using namespace agenttest;

namespace {

// The window with the ending of the agent recorded instead of done.
class TestInterceptor : public TfrmInterceptor {
public:
    // The count of the agent's endings, so the tests can check whether an action would have ended
    // it.
    int terminated = 0;

protected:
    // The ending is only counted, so the test process keeps running.
    void Terminate() override { ++terminated; }
};

class Form : public AgentTest {
protected:
    void SetUp() override {
        // An empty file in the program folder stands for the agent's program, which the autostart
        // entry is expected to name.
        AgentTest::SetUp();
        // The agent's own file, for the autostart entry.
        QFile agent(programDir + "/HalvoranAgent");
        ASSERT_TRUE(agent.open(QIODevice::WriteOnly));
    }
    // Gives an empty string when the file cannot be opened.
    static QString readFile(const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

const QString kSwitchOff = QStringLiteral(
    "Switching off the Halvoran Agent will stop new files being imported automatically.  Are you sure you want to "
    "switch it off?\r\n\r\n(You can switch automatic importing back on in the Halvoran Runvale Preferences screen.)");

// The Exec value as a desktop reads it: GLib's key file unescapes the string, "%%" is the
// field code for "%", and GLib's shell rules split the arguments.
QStringList execArguments(const QString &ADesktopFile) {
#ifdef HV_HAVE_GIO
    GKeyFile *file = g_key_file_new();
    QStringList result;
    // When the file does not load, the result stays empty and the key file is still freed below.
    if (g_key_file_load_from_file(file, ADesktopFile.toUtf8().constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        // A missing Exec key counts as an empty string; "%%" is collapsed to "%" before the
        // shell-style split, as a desktop does.
        const QByteArray expanded = QByteArray(exec ? exec : "").replace("%%", "%");
        g_free(exec);
        gint argc = 0;
        gchar **argv = nullptr;
        // When the value cannot be split, the list stays empty.
        if (g_shell_parse_argv(expanded.constData(), &argc, &argv, nullptr)) {
            for (gint i = 0; i < argc; ++i)
                result << QString::fromUtf8(argv[i]);
            g_strfreev(argv);
        }
    }
    g_key_file_free(file);
    return result;
#else
    // Without GIO the list is always empty; its one user, the check near the end of the
    // awkward-folder test, is compiled only with GIO.
    Q_UNUSED(ADesktopFile);
    return {};
#endif
}

} // namespace

TEST_F(Form, ItsPartsAndTexts) {
    TestInterceptor form;
    EXPECT_EQ(form.windowTitle(), "Halvoran Agent");
    EXPECT_EQ(form.size(), QSize(352, 159));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.isVisible()) << "nothing is shown at start";
    EXPECT_EQ(form.lblAgent->text(),
              "The Halvoran Agent will regularly check for new Garmin exercise files.  When a new file is found the "
              "Halvoran Runvale will be started and automatically import the new file.");
    EXPECT_EQ(form.lblUseAgent->text(), "Stop using the Halvoran Agent");
    EXPECT_EQ(form.lblClose->text(), "Close");
    QStringList items;
    for (QAction *a : form.PopupMenu1->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"&Stop using Halvoran Agent", "-", "&Open Halvoran Agent"}));
    EXPECT_EQ(form.PopupMenu1->defaultAction(), form.Options1);
    EXPECT_EQ(form.grdFiles->Data().Column(0).caption, "Locations");
    EXPECT_EQ(form.grdFiles->Data().Column(0).fieldName, "location");
    // The one column fills the grid less 8 pixels.
    EXPECT_EQ(form.grdFiles->Data().Column(0).width, form.grdFiles->width() - 8);

    // The window the program looks for answers, and the right button shows the folders.
    EXPECT_TRUE(IsAgentRunning());
    EXPECT_TRUE(form.grdFiles->isHidden());
    form.lblCopyrightMouseUp(Qt::LeftButton);
    EXPECT_TRUE(form.grdFiles->isHidden());
    form.lblCopyrightMouseUp(Qt::RightButton);
    EXPECT_FALSE(form.grdFiles->isHidden());
    form.lblCopyrightMouseUp(Qt::RightButton);
    EXPECT_TRUE(form.grdFiles->isHidden());
}

TEST_F(Form, TheTimerIntervalIsSetOnceByTheFoldersFoundAtStart) {
    {
        TestInterceptor form;
        // The interval is 5000 ms with no device folders and 15000 ms with three of them.
        EXPECT_EQ(form.Timer1->interval(), 5000) << "no device folders";
        EXPECT_TRUE(form.Timer1->isActive());
    }
    for (const char *name : {"A", "B", "C"})
        addDevice(name);
    TestInterceptor form;
    EXPECT_EQ(form.Timer1->interval(), 15000);
    addDevice("D");
    // The tick picks up the fourth folder (four records), but the interval chosen at start stays.
    form.Timer1Timer();
    EXPECT_EQ(form.cdsFiles->RecordCount(), 4);
    EXPECT_EQ(form.Timer1->interval(), 15000) << "kept when a fourth appears";
}

TEST_F(Form, ANewHistoryFileIsNoticedWithoutWaitingForTheTimer) {
    RunvaleStandIn runvale;
    TestInterceptor form;
    EXPECT_EQ(form.Timer1->interval(), 5000);
    // With the timer stopped, only the watch on the folders can notice the new device and its
    // file.
    form.Timer1->stop();   // only the folder watch can notice anything now
    const QString history = addDevice("3899999999");   // a device appears after the start
    ASSERT_TRUE(waitFor([&] { return form.cdsFiles->RecordCount() == 1; })) << "the folder watch found it";
    writeFile(history + "2024-05-17-143359.tcx", 0);
    ASSERT_TRUE(waitFor([&] { return !runvale.received.isEmpty(); }));
    // The history hand-off sends an empty parameter.
    EXPECT_EQ(runvale.received, QStringList{"Halvoran HRFile|"});
}

TEST_F(Form, EveryStartSwitchesAutostartOn) {
    // The stored setting starts out off, so the checks below show that constructing the window
    // alone turns it back on.
    RegWriteBool("\\Software\\Halvoran", "Agent", false);
    TestInterceptor form;
    const QString entry = readFile(AutoStartFileName());
    EXPECT_EQ(AutoStartFileName(), hvtest::homeDir() + "/.config/autostart/HalvoranAgent.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    // The Exec line names the agent's file in the program folder, in double quotes.
    EXPECT_TRUE(entry.contains("\nExec=\"" + programDir + "/HalvoranAgent\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(RegReadBool("\\Software\\Halvoran", "Agent", false));
    EXPECT_TRUE(IsAgentEnabled());
}

TEST_F(Form, SwitchingOffAsksFirst) {
    TestInterceptor form;
    ASSERT_TRUE(QFile::exists(AutoStartFileName()));

    // The next box is answered No, so nothing changes: the entry stays, the setting stays on and
    // the agent is not ended.
    hvtest::dialogs().answer(mrNo);
    form.lblUseAgentClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), kSwitchOff);
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtWarning);
    EXPECT_EQ(hvtest::dialogs().shown.last().buttons, mbYes | mbNo);
    EXPECT_TRUE(QFile::exists(AutoStartFileName())) << "No changes nothing";
    EXPECT_TRUE(RegReadBool("\\Software\\Halvoran", "Agent", false));
    EXPECT_EQ(form.terminated, 0);

    // The popup's first item is the same switch.
    hvtest::dialogs().answer(mrYes);
    form.StopUsing1->trigger();
    EXPECT_EQ(hvtest::dialogs().shown.size(), 2);
    EXPECT_FALSE(QFile::exists(AutoStartFileName()));
    EXPECT_FALSE(RegReadBool("\\Software\\Halvoran", "Agent", true));
    EXPECT_FALSE(IsAgentEnabled());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.terminated, 1);

    // Switching off twice finds nothing to remove and says nothing more.
    DisableAutoStart();
    EXPECT_EQ(hvtest::dialogs().shown.size(), 2);
}

TEST_F(Form, TheWindowOpensOnceAndCloseOnlyHidesIt) {
    TestInterceptor form;
    int opened = 0;
    // The zero-delay timer can only fire while Options1Click runs an event loop with the window
    // shown. opened being 1 right after that call returns shows that it returns only once
    // lblCloseClick has hidden the window.
    QTimer::singleShot(0, &form, [&] {
        ++opened;
        EXPECT_TRUE(form.isVisible());
        form.Options1Click();   // a second click while open does nothing more
        form.IconTray(QSystemTrayIcon::Trigger);
        form.lblCloseClick();
    });
    form.Options1Click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.terminated, 0);
    // Closing only hides the window, so the agent is still found running.
    EXPECT_TRUE(IsAgentRunning()) << "the agent runs on";
}

// The value is always wrapped in double quotes. Inside them, $, " and ` get a backslash that is
// itself doubled, a backslash becomes four, and % becomes %%. For example, /x/back\slash/A gives
// "/x/back\\\\slash/A", while spaces are kept as they are.
TEST(DesktopExec, QuotesWhatTheFormatReserves) {
    struct Case { QString program, value; };
    const Case cases[] = {
        {"/opt/halvoran/HalvoranAgent", "\"/opt/halvoran/HalvoranAgent\""},
        {"/home/a b/HalvoranAgent", "\"/home/a b/HalvoranAgent\""},
        {"/x/my $agent \"x\"/A", "\"/x/my \\\\$agent \\\\\"x\\\\\"/A\""},
        {"/x/`id`/A", "\"/x/\\\\`id\\\\`/A\""},
        {"/x/back\\slash/A", "\"/x/back\\\\\\\\slash/A\""},
        {"/x/100%/A", "\"/x/100%%/A\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopExecValue(c.program), c.value) << c.program.toStdString();
}

TEST_F(Form, AnAwkwardFolderStillGivesAValidEntryForExactlyThatFile) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // Each folder carries characters that need escaping in an Exec value: $, quotes, a backtick, a
    // backslash, %, ; and &.
    for (const QString &folder : {QStringLiteral("my $agent \"x\""), QStringLiteral("a`b\\c 100% d;e&f")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString dir = hvtest::homeDir() + "/" + folder;
        QDir().mkpath(dir);
        // Opening the file for writing creates it empty; the temporary object closes it at once.
        QFile(dir + "/HalvoranAgent").open(QIODevice::WriteOnly);
        // The tear-down clears the program folder again, so pointing it here does not leak into
        // later tests.
        hv::setProgramFolder(dir);
        EnableAutoStart();
        if (!validator.isEmpty()) {
            QProcess p;
            p.start(validator, {AutoStartFileName()});
            ASSERT_TRUE(p.waitForFinished(hvtest::kWaitMs));
            EXPECT_EQ(p.exitCode(), 0);
            // The validator must print nothing at all, not even warnings.
            EXPECT_EQ(p.readAllStandardOutput() + p.readAllStandardError(), "");
        }
#ifdef HV_HAVE_GIO
        EXPECT_EQ(execArguments(AutoStartFileName()), QStringList{dir + "/HalvoranAgent"});
#endif
    }
    // The skip is reported only after the loop, so the GIO check has already run for both folders.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
}

TEST_F(Form, PicturesOfTheWindowAndItsMenu) {
    // The three device folders give the grid rows to show in the second picture.
    for (const char *name : {"A", "B", "C"})
        addDevice(name);
    TestInterceptor form;
    form.show();
    QCoreApplication::processEvents();
    form.grab().save(hvtest::outputDir() + "/agent_window.png");
    form.lblCopyrightMouseUp(Qt::RightButton);
    QCoreApplication::processEvents();
    form.grab().save(hvtest::outputDir() + "/agent_window_folders.png");
    // The popup opens at (40, 40) of the window, mapped to screen coordinates.
    form.PopupMenu1->popup(form.mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    form.PopupMenu1->grab().save(hvtest::outputDir() + "/agent_popup.png");
    form.PopupMenu1->hide();
    // Only the popup's picture is checked for; the window pictures are saved for looking at.
    EXPECT_TRUE(QFile::exists(hvtest::outputDir() + "/agent_popup.png"));
}

// Programs the user asks for that are there but cannot be started (not executable) are
// reported, each in its own words; the agent's silent start at start-up stays silent.
#include "MainCommands.h"
#include "agent/Unit_Interceptor.h"
#include "app/Modules.h"
#include "dialogs/Form_Options.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities_Agent.h"
#include "mainwindow/Form_Main.h"
#include "platform/ipc/Programs.h"
#include "recordings/HVGarminChart.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace program_starts_test {

using namespace maincmd;

// Both agent messages start with this text and end with their own address.
const QString kSupport = QStringLiteral("\r\n\r\nPlease contact Halvoran support via ");

struct ProgramStarts : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    TInstalledState saved;
    QString folder;

    // Each program the cases create is written into this program folder under the test home. The
    // files folder is created for the Google Earth case, which writes its recording and route
    // there.
    void SetUp() override {
        PrepareWindowTest(links, 1);
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Running", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        folder = hvtest::homeDir() + "/program";
        QDir().mkpath(folder);
        hv::setProgramFolder(folder);
        ForceDirectories(GetFilesFolder());
    }
    void TearDown() override {
        // Hand-off threads, which the agent case starts, must finish before the saved state is
        // restored and the data module is destroyed.
        ASSERT_TRUE(QTest::qWaitFor([] { return THandOffThread::Running() == 0; }, hvtest::kWaitMs));
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // A program of that name that is there but cannot be run.
    QString NotRunnable(const QString &AName) {
        // The file exists and holds a script, but it has owner read and write without execute.
        // Starting it therefore fails even though the program is present.
        const QString path = folder + "/" + AName;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

// The errors shown while AStart ran.
QStringList ErrorsOf(const std::function<void()> &AStart) {
    // The list is cleared so that only boxes shown by AStart count. Of those, only error boxes are
    // kept, so any question a case answers is left out.
    hvtest::dialogs().shown.clear();
    AStart();
    QStringList errors;
    for (const hv::DialogRequest &r : hvtest::dialogs().shown)
        if (r.dlgType == mtError)
            errors << r.text;
    return errors;
}

} // namespace program_starts_test

using namespace program_starts_test;

// Each case prepares and starts one program and returns the error it expects, or an empty string
// for none. At most one error box may appear.
TEST_F(ProgramStarts, EachProgramThatCannotStartIsReported) {
    struct Case {
        const char *what;
        std::function<QString()> start;   // the message expected ("" none)
    } cases[] = {
        {"the agent, from Preferences",
         [&] {
             NotRunnable("HalvoranAgent");
             StartAgent(false);
             return "The Halvoran Agent could not be started." + kSupport + "www.halvoran.com";
         }},
        {"the agent, at start-up",
         [&] {
             // The start-up start gets the same unrunnable agent but must show no box.
             NotRunnable("HalvoranAgent");
             StartAgent(true);
             return QString();
         }},
        {"the calculator",
         [&] {
             // CalculatorProgram() is assigned through, so it is saved and put back for later
             // tests. frmMain points at the window only while the editor exists and is cleared
             // before the window is destroyed.
             const QString saved = TfrmMaintenance::CalculatorProgram();
             const QString path = TfrmMaintenance::CalculatorProgram() = NotRunnable("calculator");
             {
                 TfrmMain main;
                 frmMain = &main;
                 TfrmMaintenance editor(&main);
                 editor.popCalculatorClick();
                 frmMain = nullptr;
             }
             TfrmMaintenance::CalculatorProgram() = saved;
             return "The calculator could not be started.\r\n\r\n" + path;
         }},
        {"Google Earth",
         [&] {
             // The recording has two track points, which is enough for the export to write
             // ride.kml into the files folder before it tries to start Google Earth. The expected
             // message names that file.
             const QString heart = GetFilesFolder() + "ride.gf3";
             QFile f(heart);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("<date>2014-03-05T07:45:10Z</date>\r\n<sport>Running</sport>\r\n<duration>3600</duration>\r\n"
                     "<distance>10250</distance>\r\n<calories>640</calories>\r\n<comment></comment>\r\n"
                     "<time>0</time><hr>100</hr><lat>1.0</lat><lon>2.0</lon>\r\n"
                     "<time>1</time><hr>101</hr><lat>1.1</lat><lon>2.1</lon>\r\n");
             f.close();
             THVGarminChart chart;
             chart.LoadFile("Ann", heart, "Running");
             chart.GELocation = NotRunnable("googleearth");
             chart.ExportToGoogleEarth("ride.gf3", "Running", "Ann", EncodeDate(2014, 3, 5), rtRoute, retNone, true);
             return "Google Earth could not be started (" + chart.GELocation + ").\r\n\r\nThe route was saved as " +
                    GetFilesFolder() + "ride.kml";
         }},
        {"the USB bridge",
         [&] {
             const QString path = NotRunnable("UsbBridge");
             // The bridge is recorded as not running. Choosing the third connection and closing
             // the list then starts it, after the scripted Yes answers the box that comes first.
             RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "UsbBridgeEXE", false);
             TfrmOptions options;
             options.cbxPolarConnection->setCurrentIndex(2);
             hvtest::dialogs().answer(mrYes);
             options.cbxPolarConnectionCloseUp();
             return "Could not start " + path + "\r\nPlease contact Halvoran support.";
         }},
        {"the program, from the agent",
         [&] {
             // The thread started here shows its error from its own run, so the wait below lets
             // that box be recorded before ErrorsOf reads the list.
             NotRunnable("Runvale");
             (new TSendThread)->Start();
             EXPECT_TRUE(QTest::qWaitFor([] { return THandOffThread::Running() == 0; }, hvtest::kWaitMs));
             return "The Halvoran Runvale could not be started." + kSupport + "https://www.halvoran.com";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString expected;
        // expected is set inside the lambda so the case runs within ErrorsOf, where its boxes are
        // collected.
        const QStringList errors = ErrorsOf([&] { expected = c.start(); });
        EXPECT_EQ(errors, expected.isEmpty() ? QStringList() : QStringList{expected});
    }
}

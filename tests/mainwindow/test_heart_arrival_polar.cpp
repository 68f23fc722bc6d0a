// The Polar import as a user meets it: the real module over its stand-in communication
// library, serving recorded .hrm files as a monitor on USB would, each saved exercise
// imported by the real editor and listed on the heart page.
#include "LogFixture.h"

#include "editor/HeartImportKinds.h"
#include "editor/Install_Editor.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "platform/ipc/Programs.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVPolarLink.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace logtest;

TEST_F(LogWindow, PolarImportOverTheStandInFillsTheHeartPage) {
    const QString monitor = QStringLiteral(HV_FIXTURES_DIR) + "/hrm";
    if (QDir(monitor).entryList({"*.hrm"}).size() != 7)
        GTEST_SKIP() << "fixture folder not found: " << monitor.toStdString();
    const TDeviceReaders savedReaders = DeviceReaders();
    const auto savedKinds = HeartImportKinds();
    const auto savedNewHeart = TfrmMain::NewHeartExerciseHook();
    // The program's folder is the build's top, where the module and its library lie.
    hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
    RegWriteBool("\\Software\\Halvoran", "Agent", false);
    qputenv("HV_HRMCOM_FOLDER", monitor.toUtf8());
    InstallDeviceReaders();
    InstallDeviceCharts();
    InstallHeartPage();
    InstallEditor();
    InstallHeartArrival();
    AddSport("Cycling", "km", "km/h");
    AddAthlete("Ann");
    const QString options = "\\Software\\Halvoran\\RV3\\Options\\";
    RegWriteString(options, "HRAthlete", "Ann");
    RegWriteString(options, "HRSport", "Cycling");
    RegWriteInteger(options, "PolarConnection", 2);
    RegWriteBool(options, "PolarOnlyNew", true);
    RegWriteBool(options, "Logging", true);
    // Any window the import would open on its own is noted and closed.
    QStringList opened;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && w != form.get()) {
                opened << d->objectName();
                d->reject();
            }
    });
    closer.start();

    Create(apHeart);
    Show();
    form->resize(1280, 800);
    THeartArrival &a = *HeartArrival();
    ASSERT_TRUE(a.HVPolar->IsLoaded());
    a.actPolarImport->trigger();
    EXPECT_EQ(Tables().cdsHeart->RecordCount(), 7) << hvtest::dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 7);
    EXPECT_EQ(QDir(GetFilesFolder()).entryList({"*.hrm"}).size(), 7);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    QApplication::processEvents();
    form->grab().save(hvtest::outputDir() + "/polar_import_heart_page.png");
    // halvoran.log: the command's lines in their order, each exercise's hand-over among them.
    QFile logFile(THeartArrival::LogFileName());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    logFile.close();
    const QString first = GetFilesFolder() + "20040103_021626.hrm";
    qsizetype at = 0;
    for (const QString &line : {QString("Polar IR Import started"), QString("Athlete is Ann"),
                                "File path for athlete is " + GetFilesFolder(), QString("Polar Connection Mode is 2"),
                                QString("About to extract exercises"),
                                "Recieved Save event from Polar for " + first + " Ann",
                                "About to import Polar file " + first + "\r\n for Ann",
                                QString("Extracted exercises\r\n"), QString("Do we switch to log view?\r\n"),
                                QString("Load last file in\r\n")}) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
        if (found >= 0)
            at = found + line.size();
    }
    EXPECT_EQ(log.count("Recieved Save event from Polar for "), 7);

    // Again, with only new exercises asked for: none.
    hvtest::dialogs().shown.clear();
    a.actPolarImport->trigger();
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 7);
    EXPECT_EQ(QDir(GetFilesFolder()).entryList({"*.hrm"}).size(), 7);

    // No connection chosen: the question, and the options on No are left closed.
    Options.PolarConnection = 0;
    hvtest::dialogs().answer(mrNo);
    a.actPolarImport->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "You must select a Polar connection mode.  Would you like to do this now?");

    closer.stop();
    qunsetenv("HV_HRMCOM_FOLDER");
    hv::setProgramFolder(QString());
    DeviceReaders() = savedReaders;
    HeartImportKinds() = savedKinds;
    TfrmMain::NewHeartExerciseHook() = savedNewHeart;
}

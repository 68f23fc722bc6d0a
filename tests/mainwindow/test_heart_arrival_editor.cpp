// Files the watched folder announced and the exercise editor then imported: they leave the
// list of arrived files, and the status-bar heart goes out once nothing waits. A drive a
// second start hands over while the program starts is imported once its window is up. The
// window, the editor and the import are the program's own, installed as the program
// installs them.
#include "LogFixture.h"

#include "app/Modules.h"
#include "dialogs/Install_Dialogs.h"
#include "editor/Form_Maintenance.h"
#include "editor/HeartImport.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVMainForm_Options.h"
#include "editor/Install_Editor.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVConstants.h"
#include "foundation/HVStartup.h"
#include "foundation/Unit_SingleInstance.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "platform/ipc/SingleInstance.h"
#include "recordings/HVDeviceReaders.h"
#include "support/ChildFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <type_traits>

namespace {

const QString kNothingWaits =
    QStringLiteral("There are no new heart files ready to import.  Would you like to check the settings?");

// What the installation sets for the whole run, put back afterwards for the tests that follow.
struct TInstalled {
    std::remove_reference_t<decltype(TfrmMain::NewHeartExerciseHook())> heart = TfrmMain::NewHeartExerciseHook();
    std::remove_reference_t<decltype(TfrmMain::NewUserHook())> user = TfrmMain::NewUserHook();
    std::remove_reference_t<decltype(TfrmMain::NewGoalHook())> goal = TfrmMain::NewGoalHook();
    std::remove_reference_t<decltype(TfrmMain::NewProgrammeHook())> programme = TfrmMain::NewProgrammeHook();
    std::remove_reference_t<decltype(TfrmMain::UpgradeDataFilesHook())> upgrade = TfrmMain::UpgradeDataFilesHook();
    std::remove_reference_t<decltype(TfrmMain::PageShownHook())> shown = TfrmMain::PageShownHook();
    std::remove_reference_t<decltype(TfrmMain::CloseHook())> close = TfrmMain::CloseHook();
    TDeviceReaders readers = DeviceReaders();
    THeartImportKinds kinds = HeartImportKinds();
    TOptions options = Options;
    void Restore() {
        TfrmMain::NewHeartExerciseHook() = heart;
        TfrmMain::NewUserHook() = user;
        TfrmMain::NewGoalHook() = goal;
        TfrmMain::NewProgrammeHook() = programme;
        TfrmMain::UpgradeDataFilesHook() = upgrade;
        TfrmMain::PageShownHook() = shown;
        TfrmMain::CloseHook() = close;
        DeviceReaders() = readers;
        HeartImportKinds() = kinds;
        Options = options;
    }
};

struct HeartArrivalEditorTest : logtest::LogWindow {
    std::unique_ptr<TInstalled> installed;
    void SetUp() override {
        LogWindow::SetUp();
        installed = std::make_unique<TInstalled>();
        // The scan compares the files' real creation times with the last import's time.
        hv::setClock({});
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        MaintenanceFormClass() = savedEditor;
        InstallModules();
        THeartArrival::PendingFiles().clear();
        AddAthlete("Ann");
        FDrop = hvtest::homeDir() + "/drop/";
        QDir().mkpath(FDrop);
        for (const char *name : {"z120523_101530.raw", "z120524_091500.raw"})
            ASSERT_TRUE(QFile::copy(hvtest::testDataDir() + "/cardio/z120523_101530.raw", FDrop + name));
    }
    void TearDown() override {
        THeartArrival::PendingFiles().clear();
        LogWindow::TearDown();
        installed->Restore();
    }
    void UseOptions() {
        Options.HRAthlete = "Ann";
        Options.HRAutoPath = FDrop;
        Options.HRAutoDetect = false;
        Options.HRDevice = 4;   // Raw, *.raw
        Options.HRIgnoreDuplicates = false;
    }
    QString FDrop;
};

} // namespace

TEST_F(HeartArrivalEditorTest, FilesTheEditorImportedAreOfferedNoMoreAndTheHeartGoesOut) {
    Create(apHeart);
    UseOptions();
    THeartArrival *arrival = HeartArrival();
    ASSERT_NE(arrival, nullptr);
    arrival->ScanOptionsFolder();
    QStringList expected{FDrop + "z120523_101530.raw", FDrop + "z120524_091500.raw"};
    QStringList pending = THeartArrival::PendingFiles();
    pending.sort();
    ASSERT_EQ(pending, expected);
    ASSERT_TRUE(arrival->AutoHeartImport());

    // The user's open editor imports one of them: the other still waits, the heart stays lit.
    auto *editor = qobject_cast<TfrmMaintenance *>(CreateMaintenanceForm(form.get()));
    ASSERT_NE(editor, nullptr);
    editor->ClearEntry();
    editor->cbxPerson->setCurrentIndex(editor->cbxPerson->findText("Ann"));
    editor->cbxSport->setCurrentIndex(editor->cbxSport->findText("Running"));
    hvtest::dialogs().answerFiles({FDrop + "z120523_101530.raw"}, hiRaw);
    editor->btnImportHRMClick();
    EXPECT_EQ(editor->HeartFileName(), "z120523_101530.raw");
    delete editor;
    EXPECT_EQ(THeartArrival::PendingFiles(), QStringList{FDrop + "z120524_091500.raw"});
    EXPECT_TRUE(arrival->AutoHeartImport());

    // The main window's heart exercise (the editor unseen) imports the other: nothing waits.
    hvtest::dialogs().answerFiles({FDrop + "z120524_091500.raw"}, hiRaw);
    arrival->actNewHeartExecute();
    EXPECT_GE(Tables().cdsMaster->RecordCount(), 1);
    EXPECT_TRUE(THeartArrival::PendingFiles().isEmpty());
    EXPECT_FALSE(arrival->AutoHeartImport());
    EXPECT_EQ(arrival->dxmStatusHeart->property("ImageIndex").toInt(), 162);

    // A click on the heart offers nothing already imported.
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answer(mrNo);
    arrival->dxmStatusHeartClick();
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{kNothingWaits});
    EXPECT_FALSE(arrival->AutoHeartImport());
}

// A waiting file whose name the heart-files folder now holds, or that is gone, is dropped by
// the next scan, whoever imported or removed it.
TEST_F(HeartArrivalEditorTest, TheScanDropsWaitingFilesThatAreImportedOrGone) {
    Create(apHeart);
    UseOptions();
    THeartArrival *arrival = HeartArrival();
    arrival->ScanOptionsFolder();
    ASSERT_EQ(THeartArrival::PendingFiles().size(), 2);
    ASSERT_TRUE(QFile::copy(FDrop + "z120524_091500.raw", GetFilesFolder() + "z120524_091500.raw"));
    ASSERT_TRUE(QFile::remove(FDrop + "z120523_101530.raw"));
    arrival->ScanOptionsFolder();
    EXPECT_TRUE(THeartArrival::PendingFiles().isEmpty());
    EXPECT_FALSE(arrival->AutoHeartImport());
}

// ---- a start during the start ------------------------------------------------------------------

// A later start of the program (this test program run again), with the arguments it is
// given: whether it ended, and what it told the user.
TEST(HandOverChild, SecondStart) {
    const QString report = qEnvironmentVariable("HV_HANDOVER_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "runs only as the second start of HeartArrivalEditorTest";
    // The settings folder of the running program, as two starts of one user share it.
    qputenv("XDG_CONFIG_HOME", qgetenv("HV_HANDOVER_CONFIG"));
    hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
    const bool ended = StartApplication({qEnvironmentVariable("HV_HANDOVER_ARGUMENT")});
    hvtest::touch(report + ".part", QByteArray(ended ? "ended" : "runs") + '\n' +
                                        hvtest::dialogs().texts().join('\n').toUtf8());
    QFile::rename(report + ".part", report);
    if (!ended)
        FinishApplication();
}

namespace {

// Starts the program again with AArgument while this one runs, serving its events until that
// start has ended; its report.
QString SecondStart(const QString &AArgument) {
    static int count = 0;
    const QString report = hvtest::homeDir() + QStringLiteral("/second-%1").arg(++count);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HV_HANDOVER_REPORT", report);
    env.insert("HV_HANDOVER_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert("HV_HANDOVER_ARGUMENT", AArgument);
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HandOverChild.SecondStart"});
    EXPECT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 0);
    QFile f(report);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("no report");
}

} // namespace

TEST_F(HeartArrivalEditorTest, ADriveHandedOverWhileTheProgramStartsIsImportedOnceItsWindowIsUp) {
    hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
    ASSERT_FALSE(StartApplication()) << "this test runs as the program";
    // A run of its own: the windows of the tests before have come and gone.
    SetHandedOverTaker(nullptr);
    const QString mount = hvtest::homeDir() + "/media/WATCH";
    QDir().mkpath(mount + "/Garmin/Activities");
    ASSERT_TRUE(QFile::copy(hvtest::testDataDir() + "/fit/activity.fit", mount + "/Garmin/Activities/activity.fit"));

    // The agent starts the program with the drive while this one has no window yet: that
    // start hands the drive over and ends without a word.
    EXPECT_EQ(SecondStart("FIT:" + mount), "ended\n");
    EXPECT_EQ(HandedOverWaiting(), 1);
    EXPECT_FALSE(QFile::exists(GetFilesFolder() + "activity.gf3"));

    // The window comes up; the drive is handed off as its own first parameter would be.
    Create(apHeart);
    UseOptions();
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([] { return QFile::exists(GetFilesFolder() + "activity.gf3"); }, 20000))
        << "the handed-over drive was imported";
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 1);
    EXPECT_EQ(Tables().cdsMasterheartfile->AsString(), "activity.gf3");
    EXPECT_EQ(HandedOverWaiting(), 0);

    // While the window runs, a later start's drive is imported at once (none new here).
    EXPECT_EQ(SecondStart("FIT:" + mount), "ended\n");
    QTest::qWait(200);
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 1);

    // Once the window has gone, a later start is told that its files were not taken.
    form.reset();
    frmMain = nullptr;
    EXPECT_EQ(SecondStart("FIT:" + mount), "ended\n" + HandOverRefusedMessage({"FIT:" + mount}));
    FinishApplication();
    InitializeHVConstants();
    hv::setProcessHooks({}, {});
}

// The time of the last scan stored as text (an edited settings file) reads as none: the
// start with detection on scans as on a first run.
TEST_F(HeartArrivalEditorTest, ALastScanTimeOfAnotherKindIsTakenAsNone) {
    RegWriteBool(OptionsRegistryKey, "HeartAutoDetect", true);
    RegWriteString(OptionsRegistryKey, "HeartAutoPath", FDrop);
    RegWriteString(OptionsRegistryKey, "HRAthlete", "Ann");
    RegWriteInteger(OptionsRegistryKey, "HeartDevice", 4);
    RegWriteString(OptionsRegistryKey, "LastScanTime", "14/04/2015");
    Create(apHeart);
    ASSERT_NO_THROW(form->show());
    QStringList pending = THeartArrival::PendingFiles();
    pending.sort();
    EXPECT_EQ(pending, QStringList({FDrop + "z120523_101530.raw", FDrop + "z120524_091500.raw"}));
    EXPECT_TRUE(HeartArrival()->AutoHeartImport());
}

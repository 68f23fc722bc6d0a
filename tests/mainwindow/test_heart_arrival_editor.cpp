// Files the watched folder announced and the exercise editor then imported: they leave the
// list of arrived files, and the status-bar heart goes out once nothing waits. The window,
// the editor and the import are the program's own, installed as the program installs them.
#include "LogFixture.h"

#include "app/Modules.h"
#include "dialogs/Install_Dialogs.h"
#include "editor/Form_Maintenance.h"
#include "editor/HeartImport.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVMainForm_Options.h"
#include "editor/Install_Editor.h"
#include "foundation/HVComboBox.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "recordings/HVDeviceReaders.h"

#include <QDir>
#include <QFile>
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

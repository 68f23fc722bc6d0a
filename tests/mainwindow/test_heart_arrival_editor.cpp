// Files the watched folder announced and the exercise editor then imported: they leave the
// list of arrived files, and the status-bar heart goes out once nothing waits. A drive a
// second start hands over while the program starts is imported once its window is up. Rides
// a watch, a history file or a Polar transfer hands over again are imported once, and a
// transfer leaves no file behind that no exercise took. The window, the editor and the
// import are the program's own, installed as the program installs them.
#include "LogFixture.h"

#include "agent/Unit_Interceptor.h"
#include "app/Modules.h"
#include "dialogs/Install_Dialogs.h"
#include "editor/Form_Maintenance.h"
#include "editor/HeartImport.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVMainForm_Options.h"
#include "editor/Install_Editor.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVConstants.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVStartup.h"
#include "foundation/Unit_SingleInstance.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/SingleInstance.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminSelector.h"
#include "recordings/HVPolarLink.h"
#include "support/ChildFiles.h"
#include "../recordings/FitTestBuilder.h"
#include "../recordings/RecordingTestSupport.h"
#include "recordings/Unit_GarminFit.h"
#include "support/LaterStart.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <algorithm>
#include <type_traits>
#include <vector>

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
        qunsetenv("HV_HRMCOM_FOLDER");
        hv::setProgramFolder(QString());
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
    int Exercises() { return Tables().cdsMaster->RecordCount(); }
    QStringList Stored(const QString &AMask) {
        return QDir(GetFilesFolder()).entryList({AMask}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The recordings of the heart-files folder renamed there, or moved into another folder.
    void MoveRecordingsAside(bool AOutOfTheFolder) {
        const QString files = GetFilesFolder(), aside = hvtest::homeDir() + "/aside/";
        QDir().mkpath(aside);
        for (const QString &name : Stored("*.gf3"))
            ASSERT_TRUE(QFile::rename(files + name, AOutOfTheFolder ? aside + name : files + "kept-" + name));
    }

    // The window with the Polar module of the build beside it, over the stand-in library.
    void CreateWithPolarModule() {
        hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
        Create(apHeart);
        UseOptions();
        Options.PolarConnection = 2;   // USB
        ASSERT_TRUE(HeartArrival()->HVPolar->IsLoaded());
    }
    // A Polar transfer in which the monitor holds AExercises (a file name and its bytes each,
    // served in the order of their names).
    void PolarTransfer(const QList<QPair<QString, QByteArray>> &AExercises) {
        static int transfers = 0;
        const QString monitor = hvtest::homeDir() + QStringLiteral("/monitor%1/").arg(++transfers);
        QDir().mkpath(monitor);
        for (const auto &[name, bytes] : AExercises)
            hvtest::touch(monitor + name, bytes);
        qputenv("HV_HRMCOM_FOLDER", monitor.toUtf8());
        HeartArrival()->actPolarImportExecute();
        qunsetenv("HV_HRMCOM_FOLDER");
    }
    void EmptyDiary() {
        hv::DataSet *master = Tables().cdsMaster;
        while (master->RecordCount() > 0) {
            master->First();
            master->Delete();
        }
        for (const QString &name : Stored("*"))
            ASSERT_TRUE(QFile::remove(GetFilesFolder() + name));
    }
    QString FDrop;
};

QByteArray FileBytes(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

// ---- rides handed over again ------------------------------------------------------------------

// A watch plugged in again hands over every ride it still holds: each becomes one exercise,
// whether its name was kept (short) or the recording was stored under the import's time
// (long), and also after its recording was renamed or moved away. A new ride under an old
// name is new, and so is a ride for an athlete who does not have it yet.
TEST_F(HeartArrivalEditorTest, AWatchPluggedInAgainGivesEachOfItsRidesOnce) {
    HV_REQUIRE_FIXTURES();
    const QString mount = hvtest::homeDir() + "/media/EDGE", activities = mount + "/Garmin/Activities/";
    const QString longName = "Edge810-Vector-2013-08-16-15-35-10.fit", shortName = "2013-04-11-17-32-50.fit";
    QDir().mkpath(activities);
    for (const QString &name : {longName, shortName})
        ASSERT_TRUE(QFile::copy(hvtest::fixture("fit/" + name), activities + name));
    AddAthlete("Bob");
    Create(apHeart);
    UseOptions();
    const auto plugIn = [&] {
        HeartArrival()->CommandLineHandOff("FIT:" + mount);
        return Exercises();
    };
    ASSERT_EQ(plugIn(), 2) << hvtest::dialogs().texts().join("\n").toStdString();
    const QStringList stored = Stored("*.gf3");
    ASSERT_EQ(stored.size(), 2);
    ASSERT_TRUE(stored.contains("2013-04-11-17-32-50.gf3"));   // the long name was not kept

    EXPECT_EQ(plugIn(), 2) << "plugged in again";
    MoveRecordingsAside(false);
    EXPECT_EQ(plugIn(), 2) << "the recordings renamed";
    MoveRecordingsAside(true);
    EXPECT_EQ(plugIn(), 2) << "the recordings moved out of the folder";

    ASSERT_TRUE(QFile::remove(activities + longName));
    ASSERT_TRUE(QFile::copy(hvtest::fixture("fit/SigmaRox11_1.fit"), activities + longName));
    EXPECT_EQ(plugIn(), 3) << "another ride under the long name";
    Options.HRAthlete = "Bob";
    EXPECT_EQ(plugIn(), 5) << "both rides for Bob";
    EXPECT_EQ(plugIn(), 5);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join("\n").toStdString();
}

// The agent hands over the newest history file of each device at every signal: its sessions
// become exercises once, also after the computer's time zone changed (the sessions then have
// other local starts, and so other names), and after their recordings were renamed or moved
// away.
TEST_F(HeartArrivalEditorTest, AHistoryFileHandedOverAgainGivesItsSessionsOnce) {
    HV_REQUIRE_FIXTURES();
    QString devices;
    GetGarminDevicesFolder(devices);
    QDir().mkpath(devices + "1111/History");
    ASSERT_TRUE(QFile::copy(hvtest::fixture("tcx/2009_01_09_11_13_14.tcx"),
                            devices + "1111/History/2009_01_09_11_13_14.tcx"));
    int offered = 0;
    SetModalRunner([&](QDialog *AForm) {
        offered += qobject_cast<TfrmHVGarminSelector *>(AForm) != nullptr;
        return int(mrOk);
    });
    Create(apHeart);
    UseOptions();
    const auto handOff = [&](const char *AZone = "Europe/Berlin") {
        hvtest::TLocalZone zone(AZone);
        HeartArrival()->CommandLineHandOff("HRFile");
        return Exercises();
    };
    const int sessions = handOff();
    ASSERT_GE(sessions, 1) << hvtest::dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(handOff(), sessions) << "handed over again";
    EXPECT_EQ(handOff("America/New_York"), sessions) << "handed over after the zone changed";
    EXPECT_EQ(handOff("Asia/Tokyo"), sessions);
    MoveRecordingsAside(false);
    EXPECT_EQ(handOff(), sessions) << "the recordings renamed";
    MoveRecordingsAside(true);
    EXPECT_EQ(handOff(), sessions) << "the recordings moved out of the folder";
    EXPECT_EQ(offered, 1);
}

// The computer's time zone changes between two hand-offs of the same ride (a race abroad, the
// watch plugged in at home): the ride is the one the athlete has, by the instant its recording
// names. A ride that starts at the same local time in the other zone is another one. An
// exercise whose recording names no zone (imported before recordings named it) is still
// found by its local start in the same zone.
TEST_F(HeartArrivalEditorTest, ARideHandedOverAgainInAnotherTimeZoneIsTheSameRide) {
    HV_REQUIRE_FIXTURES();
    const QString mount = hvtest::homeDir() + "/media/EDGE", activities = mount + "/Garmin/Activities/";
    const QString ride = "Edge810-Vector-2013-08-16-15-35-10.fit";
    QDir().mkpath(activities);
    ASSERT_TRUE(QFile::copy(hvtest::fixture("fit/" + ride), activities + ride));
    TFitActivity edge;
    ASSERT_TRUE(DecodeFitData(FileBytes(activities + ride), edge));
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(edge.StartTime() + 631065600, Qt::UTC);   // FIT's epoch
    Create(apHeart);
    UseOptions();
    const char *const berlin = "Europe/Berlin", *const newYork = "America/New_York";   // +2 and -4 in August
    const auto plugIn = [&](const char *AZone) {
        hvtest::TLocalZone zone(AZone);
        HeartArrival()->CommandLineHandOff("FIT:" + mount);
        return Exercises();
    };
    // The exercises' starts, the earliest first.
    const auto startOf = [&](int ARow) {
        hv::DataSet rows;
        rows.CloneCursor(*Tables().cdsMaster, true);
        std::vector<TDateTime> starts;
        for (rows.First(); !rows.Eof(); rows.Next())
            starts.push_back(rows.FieldByName("DateTime")->AsDateTime());
        std::sort(starts.begin(), starts.end());
        return ARow < int(starts.size()) ? starts[size_t(ARow)] : 0.0;
    };

    ASSERT_EQ(plugIn(berlin), 1) << hvtest::dialogs().texts().join("\n").toStdString();
    // Qt's local time follows the zone set for the process: the exercise starts at the ride's
    // time in Berlin.
    EXPECT_NEAR(startOf(0) * SecsPerDay,
                QDateTimeToDateTime(instant.toTimeZone(QTimeZone(QByteArray(berlin)))) * SecsPerDay, 1);
    EXPECT_EQ(plugIn(newYork), 1) << "plugged in again after the zone changed";
    EXPECT_EQ(plugIn(berlin), 1) << "and back";

    // Another ride whose start in New York is the first ride's in Berlin, six hours later.
    hvtest::touch(activities + "Edge810-Vector-2013-08-16-21-35-10.fit",
                  fittest::FitRide(edge.StartTime() + 6 * 3600, 2));
    EXPECT_EQ(plugIn(newYork), 2) << "another ride at the same local time";
    EXPECT_NEAR(startOf(1) * SecsPerDay, startOf(0) * SecsPerDay, 1);
    EXPECT_EQ(plugIn(newYork), 2);
    EXPECT_EQ(plugIn(berlin), 2);

    // The first ride's recording written as before, its date naming no zone: in the zone it
    // was imported in, the ride is found by its local start.
    int rewritten = 0;
    for (const QString &name : Stored("*.gf3")) {
        QByteArray bytes = FileBytes(GetFilesFolder() + name);
        if (!bytes.contains("+02:00</date>"))
            continue;
        bytes.replace("+02:00</date>", "Z</date>");
        hvtest::touch(GetFilesFolder() + name, bytes);
        ++rewritten;
    }
    ASSERT_EQ(rewritten, 1);
    EXPECT_EQ(plugIn(berlin), 2) << "a recording that names no zone";
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join("\n").toStdString();
}

// A monitor that serves the same exercise twice with different bytes: the second is saved
// under a free name beside the first. Only new exercises asked for, it is the one exercise
// already imported and its file goes again; otherwise both are imported.
TEST_F(HeartArrivalEditorTest, APolarExerciseSavedAgainUnderAnotherNameIsNoNewOne) {
    CreateWithPolarModule();
    const QByteArray ride = FileBytes(hvtest::testDataDir() + "/polar/14030701.hrm");
    ASSERT_TRUE(ride.contains("RestHR=55"));
    QByteArray changed = ride;
    changed.replace("RestHR=55", "RestHR=56");
    for (const bool onlyNew : {true, false}) {
        SCOPED_TRACE(onlyNew ? "only new" : "all");
        EmptyDiary();
        Options.PolarOnlyNew = onlyNew;
        PolarTransfer({{"a.hrm", ride}, {"b.hrm", changed}});
        EXPECT_EQ(Exercises(), onlyNew ? 1 : 2) << hvtest::dialogs().texts().join("\n").toStdString();
        EXPECT_EQ(Stored("*"), onlyNew ? QStringList{"20140307_070510.hrm"}
                                       : QStringList({"20140307_070510.hrm", "20140307_070510_2.hrm"}));
        // A second transfer of the same monitor: nothing new.
        if (onlyNew) {
            PolarTransfer({{"a.hrm", ride}, {"b.hrm", changed}});
            EXPECT_EQ(Exercises(), 1);
            EXPECT_EQ(Stored("*"), QStringList{"20140307_070510.hrm"});
        }
    }
}

// A file the import refuses takes its saved copy with it; a file of the same name that the
// user had in the heart-files folder before stays as it was.
TEST_F(HeartArrivalEditorTest, ARefusedPolarFileLeavesNothingBehindButTheUsersOwnFile) {
    CreateWithPolarModule();
    const QByteArray ride = FileBytes(hvtest::testDataDir() + "/polar/14030701.hrm");
    const QByteArray junk = "This is no heart-rate file.\r\n";
    const QString saved = "20000101_000000.hrm";   // the stand-in's date and time for a file without them
    const struct {
        const char *name;
        QByteArray usersFile;   // already in the heart-files folder under the saved name
        QStringList stored;
        QString refused;        // the name the refused file was saved under, which the box gives
    } cases[] = {
        {"nothing there", {}, {"20140307_070510.hrm"}, saved},
        {"the user's file", "[Params]\r\nDate=20000101\r\n", {saved, "20140307_070510.hrm"}, "20000101_000000_2.hrm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDiary();
        if (!c.usersFile.isEmpty())
            hvtest::touch(GetFilesFolder() + saved, c.usersFile);
        hvtest::dialogs().shown.clear();
        PolarTransfer({{"a.hrm", ride}, {"junk.hrm", junk}});
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{c.refused + "\r\n\r\n" + UnsupportedFileMessage});
        EXPECT_EQ(Exercises(), 1);
        EXPECT_EQ(Stored("*"), c.stored);
        if (!c.usersFile.isEmpty()) {
            EXPECT_EQ(FileBytes(GetFilesFolder() + saved), c.usersFile);
        }
    }
}

// ---- a start during the start ------------------------------------------------------------------

// A later start of the program (this test program run again), with the arguments it is
// given: whether it ended, and what it told the user.
TEST(HandOverChild, SecondStart) {
    if (!hvtest::RunAsLaterStart([] {
            hv::setProcessHooks([] { return QList<hv::ProcessEntry>(); }, [](qint64) { return false; });
        }))
        GTEST_SKIP() << "runs only as the second start of HeartArrivalEditorTest";
}

namespace {

QString SecondStart(const QString &AArgument) { return hvtest::LaterStart("HandOverChild.SecondStart", AArgument); }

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
    EXPECT_TRUE(QTest::qWaitFor([] { return QFile::exists(GetFilesFolder() + "activity.gf3"); }, hvtest::kWaitMs))
        << "the handed-over drive was imported";
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 1);
    EXPECT_EQ(Tables().cdsMasterheartfile->AsString(), "activity.gf3");
    EXPECT_EQ(HandedOverWaiting(), 0);

    // While the window runs, a later start's drive is imported at once (none new here).
    EXPECT_EQ(SecondStart("FIT:" + mount), "ended\n");
    QTest::qWait(200);
    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 1);

    // Once the window has gone, a later start is told that its files were not taken, as the
    // program is closing.
    form.reset();
    frmMain = nullptr;
    EXPECT_EQ(SecondStart("FIT:" + mount), "ended\n" + HandOverRefusedMessage({"FIT:" + mount}, true));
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

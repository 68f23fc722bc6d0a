// New recordings reaching the main window: the scan of the watched folder and its heart in
// the status bar, and the hand-off of Garmin files from the agent or the command line.
#include "LogFixture.h"

#include "agent/Unit_Device.h"
#include "agent/Unit_Interceptor.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "platform/ipc/WindowMessages.h"
#include "platform/ipc/WindowSocket.h"
#include "platform/registry/Registry.h"
#include "recordings/Form_Athlete.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

namespace {

// One import as the editor received it: the file list, the device index, the athlete and the agent
// flag. The tests compare these with what each case expects.
struct TImportCall {
    QStringList files;
    int index;
    QString athlete;
    bool agent;
};

// An exercise editor that records each import and counts it saved once it returns.
class TImportEditor : public TfrmHVMaintenance {
public:
    using TfrmHVMaintenance::TfrmHVMaintenance;
    // Every hand-off in these tests must arrive immediate and not manual. The depth counter rises
    // on entry and falls on exit, so a maxDepth above 1 would show an import started inside
    // another. The saved count grows only after the call is recorded and the During hook has run.
    void ImportHeartFiles(const QStringList &AFiles, int AIndex, bool AImmediate, bool AManual,
                          const QString &AAthlete, bool AAgent) override {
        EXPECT_TRUE(AImmediate);
        EXPECT_FALSE(AManual);
        ++depth();
        maxDepth() = std::max(maxDepth(), depth());
        // A slow import: an answer sent before its end would reach the sender meanwhile.
        QThread::msleep(Delay());
        calls().append({AFiles, AIndex, AAthlete, AAgent});
        if (During()) {
            // The hook is cleared before it is called, so it runs at most once, even if it causes
            // a nested import.
            auto during = std::exchange(During(), nullptr);
            during();
        }
        // A sender thread reads this counter after its message is answered. A value of 1 there
        // proves the answer came after this point.
        ++saved();
        --depth();
    }
    // Run once inside the next import.
    static std::function<void()> &During() {
        // The storage here and below is function-local and static, so it outlives each editor the
        // window creates and carries over between tests. That is why SetUp resets every value.
        static std::function<void()> f;
        return f;
    }
    static int &depth() {
        static int n = 0;
        return n;
    }
    static int &maxDepth() {
        static int n = 0;
        return n;
    }
    static QList<TImportCall> &calls() {
        static QList<TImportCall> c;
        return c;
    }
    static std::atomic<int> &saved() {
        // Atomic because one test's sender thread loads it while the window's thread increments
        // it.
        static std::atomic<int> n{0};
        return n;
    }
    static int &Delay() {
        // Delay is in milliseconds. It stays 0 except in the test of the agent's answer.
        static int ms = 0;
        return ms;
    }
};

// Cancels the athlete prompt once it shows.
void CancelAthletePrompt() {
    // The prompt closes as soon as it appears, and the hand-off then behaves as if Cancel was
    // pressed. Each hand-off shows its own prompt, so this is armed again before each one.
    hvtest::whenShown<TfrmAthlete>([](TfrmAthlete &APrompt) { APrompt.Close(); });
}

// With the stored time gone, the scan falls back to today at midnight. When the options key cannot
// be opened, there is nothing to delete.
void ForgetLastScan() {
    hv::Registry r;
    if (r.OpenKey(OptionsRegistryKey, false))
        r.DeleteValue("LastScanTime");
}

// Creates the parent folders, then writes the bytes and truncates any earlier content. A failed
// open fails the test but returns only from touch, not from the test body.
void touch(const QString &APath, const QByteArray &ABytes = "x") {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// Each test starts with the maintenance form class pointed at TImportEditor, so every import lands
// in the recorder. It also has the recorder's statics reset, athlete Ann chosen with device 0, and
// auto-detection off.
struct HeartArrivalTest : logtest::LogWindow {
    void SetUp() override {
        LogWindow::SetUp();
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        MaintenanceFormClass() = MaintenanceClassOf<TImportEditor>();
        TImportEditor::calls().clear();
        TImportEditor::saved() = 0;
        TImportEditor::Delay() = 0;
        TImportEditor::During() = nullptr;
        TImportEditor::depth() = TImportEditor::maxDepth() = 0;
        // PendingFiles is static, so it is cleared in both SetUp and TearDown. Otherwise one
        // test's files would be offered in the next.
        THeartArrival::PendingFiles().clear();
        InstallHeartArrival();
        AddAthlete("Ann");
        Options.HRAthlete = "Ann";
        Options.HRDevice = 0;
        Options.HRAutoDetect = false;
        // FDrop ends with a separator. The scan test drops it with chopped(1) to cover a folder
        // given without one.
        FDrop = hvtest::homeDir() + "/drop/";
        QDir().mkpath(FDrop);
    }
    void TearDown() override {
        THeartArrival::PendingFiles().clear();
        Options.HRAthlete.clear();
        Options.HRAutoPath.clear();
        Options.HRAutoDetect = false;
        LogWindow::TearDown();
    }
    // The window is created only on the first call, and later calls reuse it. Options a test set
    // before that call survive creation.
    THeartArrival &Arrival() {
        if (!form) {
            // The window reads the options from the registry: the test's own come back after.
            const QString athlete = Options.HRAthlete, path = Options.HRAutoPath;
            const bool detect = Options.HRAutoDetect;
            const int device = Options.HRDevice;
            Create(apHeart);
            Options.HRAthlete = athlete;
            Options.HRAutoPath = path;
            Options.HRAutoDetect = detect;
            Options.HRDevice = device;
        }
        EXPECT_NE(HeartArrival(), nullptr);
        return *HeartArrival();
    }
    // Waits until the thread sending to the window has its answer, and lets the thread go. One
    // not answered in time takes the window with it, so that the sender stops waiting too.
    ::testing::AssertionResult Answered(QThread *ASender, const std::string &AWhat) {
        ::testing::AssertionResult answered = hvtest::waitUntil([ASender] { return ASender->isFinished(); }, AWhat);
        // Destroying the window only on a timeout makes the blocked send return, so wait() below
        // cannot hang.
        if (!answered)
            form.reset();
        ASender->wait();
        // The thread has finished by now, so deleting it is allowed.
        delete ASender;
        return answered;
    }
    QString FDrop;
};

} // namespace

TEST_F(HeartArrivalTest, ScanOffersOnlyNewFilesOfTheDevice) {
    const struct {
        const char *name;
        QString path;
        int device;
        double lastScan;       // 0: not stored (today at midnight)
        bool inHeartFiles;
        QStringList offered;
    } cases[] = {
        {"trailing separator", FDrop, 0, 0, false, {FDrop + "a.hrm", FDrop + "B.HRM"}},
        {"no trailing separator", FDrop.chopped(1), 0, 0, false, {FDrop + "a.hrm", FDrop + "B.HRM"}},
        {"created before the last scan", FDrop, 0, 2958465.0, false, {}},
        {"already in the heart-files folder", FDrop, 0, 0, true, {FDrop + "B.HRM"}},
        {"Tacx", FDrop, 9, 0, false, {FDrop + "c.rtf"}},
    };
    // The two .hrm files differ in case, so device 0 must match the extension without regard to
    // case. Device 9 offers only the .rtf, and the .txt is offered by neither device.
    touch(FDrop + "a.hrm");
    touch(FDrop + "B.HRM");
    touch(FDrop + "c.rtf");
    touch(FDrop + "d.txt");
    THeartArrival &a = Arrival();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing pending, the heart off, and no a.hrm in the heart-files
        // folder.
        THeartArrival::PendingFiles().clear();
        a.SetAutoHeartImport(false);
        QFile::remove(GetFilesFolder() + "a.hrm");
        // A file of the same name already in the heart-files folder keeps a.hrm from being
        // offered, which leaves only B.HRM.
        if (c.inHeartFiles)
            touch(GetFilesFolder() + "a.hrm");
        // A stored scan time later than the files' creation makes the scan offer nothing.
        if (c.lastScan > 0)
            RegWriteFloat(OptionsRegistryKey, "LastScanTime", c.lastScan);
        else
            ForgetLastScan();
        a.ScanHeartFolder(c.path, "Ann", c.device);
        a.ScanHeartFolder(c.path, "Ann", c.device);   // a second scan lists nothing twice
        QStringList offered = THeartArrival::PendingFiles();
        // Sorting without regard to case puts a.hrm before B.HRM, whatever order the scan listed
        // them in.
        offered.sort(Qt::CaseInsensitive);
        EXPECT_EQ(offered, c.offered);
        // The heart lights exactly when something was offered.
        EXPECT_EQ(a.AutoHeartImport(), !c.offered.isEmpty());
    }
    ForgetLastScan();
    THeartArrival::PendingFiles().clear();
    a.ScanHeartFolder(FDrop, QString(), 0);
    EXPECT_TRUE(THeartArrival::PendingFiles().isEmpty());   // no athlete, no scan

    // The heart imports what waits, with the device number of the option (Tacx: 11).
    Options.HRAutoPath = FDrop;
    Options.HRDevice = 9;
    // The question the click shows is answered Yes, so the import goes ahead.
    hvtest::dialogs().answer(mrYes);
    a.dxmStatusHeartClick();
    ASSERT_EQ(TImportEditor::calls().size(), 1);
    EXPECT_EQ(TImportEditor::calls()[0].files, QStringList({FDrop + "c.rtf"}));
    EXPECT_EQ(TImportEditor::calls()[0].index, 11);
    EXPECT_FALSE(TImportEditor::calls()[0].agent);
    // Once imported, the waiting list is emptied and the heart goes out.
    EXPECT_TRUE(THeartArrival::PendingFiles().isEmpty());
    EXPECT_FALSE(a.AutoHeartImport());
}

// With 1001 files, the count passes 1000 once. Answering No stops the scan there: one question,
// and exactly 1000 files pending.
TEST_F(HeartArrivalTest, ScanAsksAfterEveryThousandFiles) {
    for (int i = 0; i < 1001; ++i)
        touch(FDrop + QString("f%1.hrm").arg(i));
    THeartArrival &a = Arrival();
    hvtest::dialogs().answer(mrNo);
    a.ScanHeartFolder(FDrop, "Ann", 0);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList({"Scanned over 1000 files, do you want to continue?"}));
    EXPECT_EQ(THeartArrival::PendingFiles().size(), 1000);
}

TEST_F(HeartArrivalTest, AFileWrittenIntoTheWatchedFolderLightsTheHeart) {
    Options.HRAutoDetect = true;
    Options.HRAutoPath = FDrop;
    THeartArrival &a = Arrival();
    // The folder is still empty, so nothing lights. But the scan timer starts because
    // auto-detection is on.
    a.ScanOptionsFolder();
    EXPECT_FALSE(a.AutoHeartImport());
    EXPECT_TRUE(a.timHeartScan->isActive());
    touch(FDrop + "new.hrm");
    // waitUntil runs events, so a later scan can find the file written after the first one.
    ASSERT_TRUE(hvtest::waitUntil([&a] { return a.AutoHeartImport(); }, "the heart lights for the new file"));
    EXPECT_EQ(THeartArrival::PendingFiles(), QStringList({FDrop + "new.hrm"}));
    EXPECT_TRUE(TImportEditor::calls().isEmpty());   // nothing without the user's click
}

TEST_F(HeartArrivalTest, TheWatchFollowsTheOptionsWithoutARestart) {
    THeartArrival &a = Arrival();
    EXPECT_FALSE(a.timHeartScan->isActive());
    // Turned on in the options dialog: the folder is watched once it closes.
    Options.HRAutoDetect = true;
    Options.HRAutoPath = FDrop;
    // ApplyOptions starts the watch at once, without recreating the window.
    form->ApplyOptions();
    EXPECT_TRUE(a.timHeartScan->isActive());
    touch(FDrop + "new.hrm");
    EXPECT_TRUE(hvtest::waitUntil([&a] { return a.AutoHeartImport(); }, "the heart lights for the new file"));

    // Turned off again: no more watching.
    Options.HRAutoDetect = false;
    // The same call stops the timer when auto-detection is turned off.
    form->ApplyOptions();
    EXPECT_FALSE(a.timHeartScan->isActive());
}

TEST_F(HeartArrivalTest, HandOffByFirstParameter) {
    QString devices;
    GetGarminDevicesFolder(devices);
    touch(devices + "1111/History/old.tcx");
    touch(devices + "1111/History/new.tcx");
    {
        QFile old(devices + "1111/History/old.tcx");
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // The modification time is moved back two days so that old.tcx is not handed off while
        // new.tcx is.
        old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    }
    touch(devices + "2222/History/run.tcx");
    // An empty History folder must produce no import call at all, not an empty one.
    QDir().mkpath(devices + "3333/History");   // no file: nothing to import
    const QString mount = hvtest::homeDir() + "/media/WATCH";
    touch(mount + "/GARMIN/ACTIVITIES/a.fit");
    touch(mount + "/GARMIN/ACTIVITIES/B.FIT");
    touch(GetFilesFolder() + "B.gf3");   // converted by an earlier import
    const QString skippedMount = hvtest::homeDir() + "/media/OLD";
    // This mount's only file shares its base name with the converted B.gf3, so it has nothing new.
    touch(skippedMount + "/Garmin/Activities/B.fit");

    const struct {
        QString parameter;
        QList<QStringList> imports;
    } cases[] = {
        {"HRFile", {{devices + "1111/History/new.tcx"}, {devices + "2222/History/run.tcx"}}},
        {"hrfile", {}},
        {hvtest::homeDir() + "/drop/x.tcx", {}},
        {"FIT:" + mount, {{mount + "/GARMIN/ACTIVITIES/a.fit"}}},
        {"FIT:" + skippedMount, {}},
    };
    THeartArrival &a = Arrival();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameter.toStdString());
        TImportEditor::calls().clear();
        a.CommandLineHandOff(c.parameter);
        QList<QStringList> imports;
        for (const TImportCall &call : TImportEditor::calls()) {
            imports << call.files;
            // Every hand-off uses device index 8, is flagged as from the agent, and goes to the
            // stored athlete.
            EXPECT_EQ(call.index, 8);
            EXPECT_TRUE(call.agent);
            EXPECT_EQ(call.athlete, "Ann");
        }
        std::sort(imports.begin(), imports.end());   // folders come in the file system's order
        EXPECT_EQ(imports, c.imports);
    }
    // With an athlete chosen, no hand-off shows any dialog.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    // No athlete chosen, or a stored one who is no longer in the diary: the prompt is
    // answered with Cancel, the warning shows, and no editor opens.
    for (const QString &stored : {QString(), QStringLiteral("Gone")}) {
        SCOPED_TRACE(stored.toStdString());
        Options.HRAthlete = stored;
        TImportEditor::calls().clear();
        hvtest::dialogs().shown.clear();
        CancelAthletePrompt();
        a.CommandLineHandOff("FIT:" + mount);
        CancelAthletePrompt();
        a.CommandLineHandOff("HRFile");
        EXPECT_TRUE(TImportEditor::calls().isEmpty());
        // The FIT hand-off and the HRFile hand-off each warn in their own words, in the order they
        // were called.
        EXPECT_EQ(hvtest::dialogs().texts(),
                  QStringList({"An athlete has not been selected, you will need to manually import the new heart rate file.",
                               "As an athlete has not been selected, you will need to manually import the new heart "
                               "rate file."}));
    }
}

TEST_F(HeartArrivalTest, TheAgentsMessageIsAnsweredOnlyAfterTheImport) {
    const QString mount = hvtest::homeDir() + "/media/WATCH";
    touch(mount + "/Garmin/Activities/a.fit");
    Arrival();
    // The message is sent only once a window with this caption exists, so the send has a target.
    ASSERT_TRUE(hv::windowExists(RunvaleCaption, hvtest::kWaitMs));
    // A 300 ms import gives an early answer time to reach the sender before saved is incremented.
    TImportEditor::Delay() = 300;
    // The -1 start values show whether the sender ever got past the send.
    std::atomic<int> savedAtAnswer{-1};
    std::atomic<int> status{-1};
    QThread *sender = QThread::create([&] {
        status = int(hv::sendWindowMessage(RunvaleCaption, FITFileMessage, mount));
        savedAtAnswer = TImportEditor::saved().load();
    });
    sender->start();
    ASSERT_TRUE(Answered(sender, "the agent's message is answered"));
    EXPECT_EQ(status, int(hv::SendStatus::Handled));
    // saved read as 1 right after the send returned, so the answer waited for the import to
    // finish.
    EXPECT_EQ(savedAtAnswer, 1);
    ASSERT_EQ(TImportEditor::calls().size(), 1);
    EXPECT_EQ(TImportEditor::calls()[0].files, QStringList({mount + "/Garmin/Activities/a.fit"}));
}

TEST_F(HeartArrivalTest, AHandOffDuringAnImportWaitsForItsEnd) {
    const QString first = hvtest::homeDir() + "/media/ONE", second = hvtest::homeDir() + "/media/TWO";
    touch(first + "/Garmin/Activities/a.fit");
    touch(second + "/Garmin/Activities/b.fit");
    THeartArrival &a = Arrival();
    // This starts true so that only the hook can make the later check pass.
    bool polarEnabledDuring = true;
    QThread *sender = nullptr;
    TImportEditor::During() = [&] {
        // The Polar import action is sampled while the first import is still running.
        polarEnabledDuring = a.actPolarImport->isEnabled();
        // The agent's message arrives while the first import still runs, and events are pumped.
        sender = QThread::create([second] { hv::sendWindowMessage(RunvaleCaption, FITFileMessage, second); });
        sender->start();
        // Events run until the message is held back, or (wrongly) imported at once.
        EXPECT_TRUE(hvtest::waitUntil([&] { return a.WaitingHandOffs() > 0 || TImportEditor::calls().size() > 1; },
                                      "the agent's message arrives"));
        // The second message is counted as waiting and is not imported while the first import
        // runs.
        EXPECT_EQ(a.WaitingHandOffs(), 1);
        EXPECT_EQ(TImportEditor::calls().size(), 1);
    };
    // The first hand-off runs its import, and the hook fires inside it. The held message is
    // imported after it, and only then is the sender answered.
    a.CommandLineHandOff("FIT:" + first);
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(Answered(sender, "the held-back message is answered"));
    EXPECT_FALSE(polarEnabledDuring);
    EXPECT_TRUE(a.actPolarImport->isEnabled());
    // A depth of at most 1 shows the second import never started inside the first.
    EXPECT_EQ(TImportEditor::maxDepth(), 1);
    ASSERT_EQ(TImportEditor::calls().size(), 2);
    EXPECT_EQ(TImportEditor::calls()[0].files, QStringList({first + "/Garmin/Activities/a.fit"}));
    EXPECT_EQ(TImportEditor::calls()[1].files, QStringList({second + "/Garmin/Activities/b.fit"}));
}

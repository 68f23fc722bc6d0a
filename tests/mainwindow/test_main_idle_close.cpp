// An idle main window sleeps: no timer repeats while nothing is due, and the commands'
// enabled states still follow what changes without the user's hand (rows added or removed by
// code, work posted from another thread). The program's end saves the window's settings in one
// commit, from its close on, and the changed tables after the pages; a backup holds the
// settings the running window shows. The whole window, as the program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "recordings/HVHeartChart.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Hooks.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/grid/GridView.h"
#include "planner/PlannerModule.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "recordings/HVDeviceReaders.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <thread>

namespace {

using namespace maincmd;

struct WholeWindow : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    TInstalledState saved;
    qint64 nextKey = 1400000000;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(apLog));
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        // A diary with a sport has been set up: no first-run wizard.
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
    }
    void TearDown() override {
        if (form) {
            Options.ConfirmExit = false;
            form->close();
            form->FormDestroyOnce();
            delete form;
            frmMain = form = nullptr;
        }
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }

    TExerciseTables &Tables() { return *form->Tables(); }
    void AddExercise(int ADay) {
        TExerciseTables &t = Tables();
        t.cdsMaster->Append();
        t.cdsMasterKey->SetAsLargeInt(++nextKey);
        t.dsPomvexDateTime->SetAsDateTime(EncodeDate(2015, 4, ADay) + 10 / 24.0);
        t.dsPomvexSport->SetAsString(QStringLiteral("Run"));
        t.dsPomvexPerson->SetAsString(QStringLiteral("Ann"));
        t.dsPomvexDuration->SetAsDateTime(1 / 24.0);
        t.cdsMaster->Post();
    }
    // The loop runs until AReady holds; no input reaches the window meanwhile.
    static bool Follows(const std::function<bool()> &AReady) { return QTest::qWaitFor(AReady, hvtest::kWaitMs); }
    // Nothing is left for the loop to do: the commands' update is not pending.
    bool Idle() {
        QTimer *update = form->findChild<QTimer *>(QStringLiteral("timActionUpdate"));
        return update && QTest::qWaitFor([update] { return !update->isActive(); }, hvtest::kWaitMs);
    }
    // Lets every start-up step (the tip and hand-off timers' one shots among them) run out.
    void SettleStartup() {
        const QList<QTimer *> oneShots = {form->timTip, form->timRegister};
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QTimer *t : oneShots)
                if (t->isActive())
                    return false;
            return true;
        }, hvtest::kWaitMs));
    }
};

using IdleWindow = WholeWindow;
using ProgramEnd = WholeWindow;

// What another thread (with its own connection to the settings store) reads: only what was
// committed.
int CommittedInteger(const QString &AKey, const QString &AName, int ADefault) {
    int value = ADefault;
    std::thread reader([&] { value = RegReadInteger(AKey, AName, ADefault); });
    reader.join();
    return value;
}
bool CommittedKey(const QString &AKey) {
    bool exists = false;
    std::thread reader([&] { exists = RegKeyExists(AKey); });
    reader.join();
    return exists;
}

// The timers that may repeat in an idle window, each while what it serves is due: the heart
// folder's rescan runs while a folder is watched for new recordings.
const QStringList kDueWhileWatching = {QStringLiteral("timHeartScan")};

QStringList RepeatingTimers() {
    QStringList running;
    QList<QObject *> roots;
    for (QWidget *w : QApplication::topLevelWidgets())
        roots << w;
    roots << QCoreApplication::instance();
    for (QObject *root : roots)
        for (QTimer *t : root->findChildren<QTimer *>())
            if (t->isActive() && !t->isSingleShot() && !kDueWhileWatching.contains(t->objectName()))
                running << QStringLiteral("%1 (%2 ms, in %3)")
                               .arg(t->objectName().isEmpty() ? QStringLiteral("unnamed") : t->objectName())
                               .arg(t->interval())
                               .arg(QString::fromLatin1(t->parent() ? t->parent()->metaObject()->className() : "-"));
    return running;
}

} // namespace

TEST_F(IdleWindow, NoTimerRepeatsAndNoUpdateIsPendingOnceTheWindowHasSettled) {
    SettleStartup();
    ASSERT_TRUE(Idle()) << "the commands' update is not pending forever";
    EXPECT_EQ(RepeatingTimers(), QStringList());

    // The same after a page change by the user's shortcut and a change of the tables.
    QTest::keyClick(form, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(form->ActivePage(), apPlanner);
    AddExercise(14);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(RepeatingTimers(), QStringList());
}

TEST_F(IdleWindow, OpenAndDeleteFollowRowsAndSelectionsChangedWithoutInput) {
    SettleStartup();
    ASSERT_EQ(form->ActivePage(), apLog);
    ASSERT_NE(LogPage(), nullptr);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(form->actDelete->isEnabled()) << "an empty log has nothing to delete";
    EXPECT_FALSE(form->actOpen->isEnabled());

    // Rows arrive by code (as from an import) and the loop idles: Delete comes on.
    AddExercise(14);
    AddExercise(15);
    EXPECT_TRUE(Follows([&] { return form->actDelete->isEnabled(); }));

    // Another thread posts work that changes the log's selection: Open (one row at most)
    // follows each way.
    auto post = [this](std::function<void()> AWork) {
        std::thread worker([this, AWork] { QMetaObject::invokeMethod(form, AWork, Qt::QueuedConnection); });
        worker.join();
    };
    ASSERT_TRUE(Idle());
    post([] { LogPage()->vwMaster->SelectRows({0}); });
    EXPECT_TRUE(Follows([&] { return form->actOpen->isEnabled(); })) << "one row selected";
    ASSERT_TRUE(Idle());
    post([] { RunHook(TfrmMain::Hooks().SelectAllLog); });
    EXPECT_TRUE(Follows([&] { return !form->actOpen->isEnabled(); })) << "two rows selected";
    EXPECT_TRUE(form->actDelete->isEnabled());

    // The rows go by code: Delete follows.
    ASSERT_TRUE(Idle());
    Tables().cdsMaster->First();
    while (Tables().cdsMaster->RecordCount() > 0)
        Tables().cdsMaster->Delete();
    EXPECT_TRUE(Follows([&] { return !form->actDelete->isEnabled() && !form->actOpen->isEnabled(); }));
}

TEST_F(ProgramEnd, TheSettingsAreCommittedAndTheChangedTablesSavedAfterThePages) {
    SettleStartup();
    AddExercise(14);
    const QString options = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
    const QString polarChart = QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Polar");
    QTest::keyClick(form, Qt::Key_5, Qt::ControlModifier);
    ASSERT_EQ(form->ActivePage(), apHeart);
    ASSERT_EQ(CommittedInteger(options, "TabIndex", -1), int(apLog));
    ASSERT_FALSE(CommittedKey(polarChart));

    // As the program ends: the window closes, the loop ends, then the window goes.
    Options.ConfirmExit = false;
    ASSERT_TRUE(form->close());
    std::unique_ptr<TExerciseTables> tables = FinishMainWindow(form);
    form = nullptr;
    EXPECT_EQ(frmMain, nullptr);
    ASSERT_TRUE(tables);
    EXPECT_FALSE(tables->cdsMaster->Active()) << "handed back closed";

    // The window's options and a heart chart's settings (written as the page went), seen by
    // another connection.
    EXPECT_EQ(CommittedInteger(options, "TabIndex", -1), int(apHeart));
    EXPECT_TRUE(CommittedKey(polarChart));
    // The exercise added is in the file.
    tables.reset();
    TExerciseTables reread;
    EXPECT_EQ(reread.cdsMaster->RecordCount(), 1);
}

TEST_F(ProgramEnd, NothingTheCloseWritesIsSeenByAnotherProgramBeforeAllOfItIs) {
    SettleStartup();
    const QString imageSize = QStringLiteral("\\Software\\Halvoran\\RV3\\ImageSize");
    const QString period = QStringLiteral("\\Software\\Halvoran\\RV3\\SummaryChart\\Period");
    const QString options = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
    ASSERT_EQ(CommittedInteger(imageSize, "RestoreWidth", -1), -1);
    form->SetSummaryChartValue(0, 2);
    QTest::keyClick(form, Qt::Key_5, Qt::ControlModifier);
    ASSERT_EQ(form->ActivePage(), apHeart);
    const int width = form->SavedWidth();

    // The close writes its own values; another connection sees none of them yet.
    Options.ConfirmExit = false;
    ASSERT_TRUE(form->close());
    EXPECT_EQ(RegReadInteger(imageSize, "RestoreWidth", -1), width) << "written";
    EXPECT_EQ(CommittedInteger(imageSize, "RestoreWidth", -1), -1);
    EXPECT_EQ(CommittedInteger(period, "Index", -1), -1);
    EXPECT_EQ(CommittedInteger(options, "TabIndex", -1), int(apLog));

    // The end: all of it at once.
    std::unique_ptr<TExerciseTables> tables = FinishMainWindow(form);
    form = nullptr;
    EXPECT_EQ(CommittedInteger(imageSize, "RestoreWidth", -1), width);
    EXPECT_EQ(CommittedInteger(period, "Index", -1), 2);
    EXPECT_EQ(CommittedInteger(options, "TabIndex", -1), int(apHeart));
}

TEST_F(ProgramEnd, ABackupHoldsTheSettingsTheWindowShowsAndTheRestoreBringsThemBack) {
    SettleStartup();
    const TOptions savedOptions = Options;
    const QString options = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
    ASSERT_TRUE(TfrmMain::Hooks().DeviceCharts);
    THeartChart *polar = nullptr;
    for (THeartChart *chart : TfrmMain::Hooks().DeviceCharts())
        if (chart && chart->RegistryPath().endsWith(QStringLiteral("\\Polar")))
            polar = chart;
    ASSERT_NE(polar, nullptr);
    QAction *zones = form->findChild<QAction *>(QStringLiteral("actHeartZones"));
    ASSERT_NE(zones, nullptr);
    // What the user changes while the program runs: an option, a heart zone's colour (both
    // through the options record, as Preferences does) and a heart view's switch.
    auto change = [&](bool AFade, int AColour) {
        Options.Fade = AFade;
        Options.HRZone5Colour = AColour;
        form->ApplyHeartZoneSettings();
        zones->trigger();
    };
    const bool fade = !Options.Fade;
    change(fade, 0x123456);
    const bool showZones = polar->HeartShowZones();

    hvtest::dialogs().answer(mrYes);
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QString folder = BackupFolderName(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), Now());
    QFile ini(folder + "/" + kBackupSettingsName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("HRZONE5COLOUR=DWORD:" + QByteArray::number(0x123456)));

    // Changed again, then the backup restored: the backup's settings are the next start's.
    change(!fade, 0x654321);
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({folder + "/" + kBackupListName});
    form->actImportBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(),
              "You will need to restart the Runvale to complete the restoration process.");
    const QString polarKey = polar->RegistryPath();
    std::unique_ptr<TExerciseTables> tables = FinishMainWindow(form);
    form = nullptr;
    hv::Registry::HoldWrites(false);
    Options = savedOptions;
    EXPECT_EQ(RegReadInteger(options, "HRZone5Colour", -1), 0x123456);
    EXPECT_EQ(RegReadBool(options, "Fade", !fade), fade);
    EXPECT_EQ(RegReadBool(polarKey, "ShowZones", !showZones), showZones);
}

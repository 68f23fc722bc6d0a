// A restore promises that the backup's settings replace the running program's: the next
// start sees the backup's options, pages and layouts, whatever the window that ran the
// restore held when it ended. The whole window, as the program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/grid/GridView.h"
#include "platform/registry/Registry.h"
#include "support/SettingsSnapshot.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>
#include <memory>

namespace restoresettings {

namespace {

using namespace maincmd;

const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

QMap<QString, QString> Settings() {
    return hvtest::SettingsUnder(QStringLiteral("\\Software\\Halvoran\\RV3"));
}

// What ALater holds that AEarlier does not, or holds otherwise.
QStringList Differences(const QMap<QString, QString> &AEarlier, const QMap<QString, QString> &ALater) {
    QStringList out;
    for (auto it = ALater.begin(); it != ALater.end(); ++it)
        if (AEarlier.value(it.key()) != it.value())
            out << it.key() + "=" + it.value() + " (was " + AEarlier.value(it.key(), "absent") + ")";
    for (auto it = AEarlier.begin(); it != AEarlier.end(); ++it)
        if (!ALater.contains(it.key()))
            out << it.key() + " removed";
    return out;
}

struct RestoredSettings : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    TInstalledState saved;
    qint64 nextKey = 1400000000;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        RegWriteInteger(kOptions, "TabIndex", int(apLog));
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        Start();
    }
    void TearDown() override {
        if (form)
            End();
        hv::Registry::HoldWrites(false);
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // A start as the program makes it: the options record as a new process has it.
    void Start() {
        Options = TOptions();
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->timTip->isActive(); }, hvtest::kWaitMs));
    }
    // The end of a run: the window closes (unless a command closed it), then it goes with
    // its pages, then the tables save themselves.
    void End() {
        if (form->isVisible()) {
            Options.ConfirmExit = false;
            ASSERT_TRUE(form->close());
        }
        FinishMainWindow(form).reset();
        form = nullptr;
    }
    // The next run of the program: a new process holds no writes.
    void Restart() {
        if (form)
            End();
        hv::Registry::HoldWrites(false);
        dm.reset();
        dm = std::make_unique<TdmHalvoran>();
        Start();
    }
    void AddExercise(int ADay) {
        TExerciseTables &t = *form->Tables();
        t.cdsMaster->Append();
        t.cdsMasterKey->SetAsLargeInt(++nextKey);
        t.dsPomvexDateTime->SetAsDateTime(EncodeDate(2015, 4, ADay) + 10 / 24.0);
        t.dsPomvexSport->SetAsString(QStringLiteral("Run"));
        t.dsPomvexPerson->SetAsString(QStringLiteral("Ann"));
        t.dsPomvexDuration->SetAsDateTime(1 / 24.0);
        t.cdsMaster->Post();
    }
    void ChoosePreset(int APreset) {
        TLogPage *page = LogPage();
        ASSERT_NE(page, nullptr);
        QAbstractButton *radio = page->grpPresets->button(APreset);
        ASSERT_NE(radio, nullptr);
        radio->click();
    }
    // The bands the log shows.
    QList<int> ShownBands() {
        QList<int> shown;
        TLogPage *page = LogPage();
        if (!page)
            return shown;
        for (const hv::GridBand &band : page->vwMaster->Data().bands())
            if (band.visible)
                shown << band.id;
        std::sort(shown.begin(), shown.end());
        return shown;
    }
};

} // namespace

TEST_F(RestoredSettings, TheNextStartHasTheBackupsOptionsPageAndLogLayout) {
    form->SetActivePage(apLog);
    AddExercise(10);
    AddExercise(11);
    ChoosePreset(1);   // Heart Rate
    QList<int> heartRate = BandPresetBands(1);
    heartRate << 0;
    std::sort(heartRate.begin(), heartRate.end());
    heartRate.erase(std::unique(heartRate.begin(), heartRate.end()), heartRate.end());
    ASSERT_EQ(ShownBands(), heartRate);
    ASSERT_FALSE(Options.Tips);
    hvtest::dialogs().answer(mrYes);
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QString folder = BackupFolderName(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), Now());

    // What the user changes after the backup: options, the log's view, a saved view of the
    // log, an exercise, the page.
    Options.ConfirmExit = true;
    Options.Tips = true;
    ChoosePreset(4);   // Performance
    ASSERT_NE(ShownBands(), heartRate);
    LogPage()->Grid->AddFavourite(QStringLiteral("Saved later"), false);
    const QString later = QStringLiteral("\\Software\\Halvoran\\RV3\\GridvwMaster\\Saved later");
    ASSERT_TRUE(RegKeyExists(later));
    form->Tables()->cdsMaster->First();
    form->Tables()->cdsMaster->Delete();
    form->SetActivePage(apPlanner);

    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({folder + "/" + kBackupListName});
    form->actImportBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(),
              "You will need to restart the Runvale to complete the restoration process.");
    EXPECT_FALSE(hvtest::dialogs().texts().contains("Exit now?"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(RegKeyExists(later)) << "a setting of the replaced diary stayed";
    // The program's end writes nothing over what the restore brought.
    const QMap<QString, QString> restored = Settings();
    End();
    EXPECT_EQ(Differences(restored, Settings()).join("\n").toStdString(), "");

    Restart();
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 2);
    EXPECT_FALSE(Options.ConfirmExit);
    EXPECT_FALSE(Options.Tips);
    EXPECT_EQ(form->ActivePage(), apLog);
    EXPECT_EQ(ShownBands(), heartRate);
    ASSERT_NE(LogPage(), nullptr);
    EXPECT_EQ(LogPage()->grpPresets->checkedId(), 1) << "the backup's view is ticked";
}

TEST_F(RestoredSettings, ABackupHoldsEverySettingTheWindowsEndWrites) {
    // Every page shown, so each has built what it keeps; the log and the calendar changed.
    for (int p = apPlanner; p <= apProgramme; ++p) {
        form->SetActivePage(THVActivePage(p));
        QTest::qWait(20);
    }
    form->SetActivePage(apLog);
    ChoosePreset(5);   // Body
    ASSERT_TRUE(TfrmMain::Hooks().SetPlannerWeeks);
    TfrmMain::Hooks().SetPlannerWeeks(12);
    form->move(form->pos() + QPoint(7, 9));
    hvtest::dialogs().answer(mrYes);
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QMap<QString, QString> backedUp = Settings();

    End();
    EXPECT_EQ(Differences(backedUp, Settings()).join("\n").toStdString(), "");
}

} // namespace restoresettings

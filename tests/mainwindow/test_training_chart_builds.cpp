// The training chart is built once per change: once when the window starts on its page,
// once per period step, and not at all when the window closes. The whole window, as the
// program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Chart.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

using namespace maincmd;

struct ChartBuilds : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    TInstalledState saved;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        // A returning user who closed the program on the training chart, a year at a time.
        SetReturningUser();
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(apChart));
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        // Exercises of the last months.
        TExerciseTables tables;
        for (int day = 1; day <= 20; ++day) {
            tables.cdsMaster->Append();
            tables.cdsMasterKey->SetAsLargeInt(1400000000 + day);
            tables.dsPomvexDateTime->SetAsDateTime(Date() - day * 9 + 10 / 24.0);
            tables.dsPomvexSport->SetAsString(QStringLiteral("Run"));
            tables.dsPomvexPerson->SetAsString(QStringLiteral("Ann"));
            tables.dsPomvexDuration->SetAsDateTime(1 / 24.0);
            tables.cdsMaster->Post();
        }
    }
    void TearDown() override {
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    static TfrmMain *Start() {
        frmMain = new TfrmMain(nullptr);
        frmMain->show();
        QApplication::setActiveWindow(frmMain);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frmMain, hvtest::kWaitMs));
        frmMain->timTip->stop();
        return frmMain;
    }
};

} // namespace

TEST_F(ChartBuilds, StartingOnTheChartBuildsItOnceAndClosingBuildsNothing) {
    TfrmMain *form = Start();
    ASSERT_EQ(form->ActivePage(), apChart);
    QPointer<TChartPage> page = ChartPage();
    ASSERT_TRUE(page);
    QApplication::processEvents();
    EXPECT_EQ(page->Builds(), 1) << "one build with the stored choices and period";

    // One step of the period: one build.
    const int started = page->Builds();
    page->btnChartPreviousClick();
    EXPECT_EQ(page->Builds(), started + 1);

    // Closing hides the page's lists: no list was dropped down, so nothing is chosen.
    const int before = page->Builds();
    Options.ConfirmExit = false;
    form->close();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Builds(), before);
    form->FormDestroyOnce();
    delete form;
    frmMain = nullptr;
}

// The Preferences command of the main window: its place, the page it opens once, and the
// options applied to the views whatever closed the dialog.
#include "test_options_fixture.h"

#include "dialogs/Install_Dialogs.h"
#include "mainwindow/Form_Main_Log.h"
#include "platform/grid/GridView.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerModule.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVHeartChart_Samples.h"

#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>

namespace options_command_test {

using hvtest::OptionsTest;

namespace {

// Registry key under which the dialog stores its options; the heart-zone test reads the Polar
// values back from it.
const QString kOptions = "\\Software\\Halvoran\\RV3\\Options\\";

// What the dialog showed when it opened.
struct TOpened {
    // Stays -1 unless a handler records the stacked page index that was current when the dialog
    // appeared.
    int page = -1;
    QString title;
};

} // namespace

// The action's caption and its place in the Tools tab's Settings group are what the ribbon shows
// for Preferences.
TEST_F(OptionsTest, PreferencesIsOnTheToolsTab) {
    InstallDialogsOnADiary();
    TfrmMain &main = Main();
    EXPECT_EQ(main.actToolsOptions->text(), "&Preferences");
    hv::RibbonTab *tools = main.Ribbon()->tab("Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->group("Settings"), nullptr);
    EXPECT_TRUE(tools->group("Settings")->commands().contains(main.actToolsOptions));
}

TEST_F(OptionsTest, ThePresetPageOpensOnceAndThenTheFirstAgain) {
    InstallDialogsOnADiary();
    TfrmMain &main = Main();
    QList<TOpened> opened;
    // Checks that the list selection and the stacked page agree, then cancels so the dialog closes
    // and the next opening can be recorded.
    auto record = [&opened](TfrmOptions &f) {
        opened << TOpened{f.pgcOptions->currentIndex(), f.lblTitle->text()};
        EXPECT_EQ(f.lbxOptions->currentRow(), f.pgcOptions->currentIndex());
        f.btnCancel->click();
    };
    // Each Next call comes before one opening, and exactly three records are expected at the end.
    Next<TfrmOptions>(record);
    // The preset page 16 is used by this opening only: the command resets OptionsTabIndex to 0, so
    // the plain trigger that follows shows page 0.
    main.OptionsTabIndex = 16;
    main.actToolsOptions->trigger();
    EXPECT_EQ(main.OptionsTabIndex, 0);
    Next<TfrmOptions>(record);
    main.actToolsOptions->trigger();
    Next<TfrmOptions>(record);
    main.ShowOptionsPage(99);  // no such page: the first
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0).page, 16);
    EXPECT_EQ(opened.at(0).title, "Google Earth Options");
    EXPECT_EQ(opened.at(1).page, 0);
    EXPECT_EQ(opened.at(1).title, "Options");
    EXPECT_EQ(opened.at(2).page, 0);
    // Deferred deletions must run before the dialog can be gone from the main window's children.
    FlushDeletes();
    EXPECT_TRUE(main.findChildren<TfrmOptions *>().isEmpty()) << "released after use";
}

TEST_F(OptionsTest, CancellingStillAppliesTheOptionsToEveryView) {
    InstallDialogsOnADiary();
    TfrmMain &main = Main();
    QStringList steps;
    TMainPageHooks &h = TfrmMain::Hooks();
    // Each hook appends its own name, so the list records the order in which the command calls
    // them.
    auto step = [&steps](const QString &AName) { return [&steps, AName] { steps << AName; }; };
    h.ReloadPlannerDetails = step("PlannerDetails");
    h.ReloadPlanner = step("ReloadPlanner");
    h.ApplyDeviceChartOptions = step("DistanceConversion");
    h.ReloadChartFilterLookups = step("ChartFilters");
    // These hooks are lists, and their entries are expected to run in the order they were
    // appended.
    h.ApplyDistributionOptions << step("PolarDistribution") << step("GarminDistribution");
    h.ApplyGoogleEarthOptions << step("GarminGoogleEarth");
    QList<QColor> heart;
    h.SetHeartZoneColours = [&](const QList<QColor> &AColours) { heart = AColours; steps << "HeartZones"; };
    h.SetPowerZoneColours = [&](const QList<QColor> &) { steps << "PowerZones"; };
    // Starting false lets the check after the dialog show that the ticked box took effect even
    // though Cancel closed it.
    HeartRateCorrectionOn = false;

    Next<TfrmOptions>([](TfrmOptions &f) {
        f.lbxOptions->setCurrentRow(TfrmOptions::pgHeartZones);
        // The colour prompt opened by clicking swatch 3 is answered in advance with #102030.
        hvtest::dialogs().answerText("#102030");
        QTest::mouseClick(f.swHRZone[3], Qt::LeftButton);
        f.cbxPolarConnection->setCurrentIndex(1);
        f.chkHRCorrection->setChecked(true);
        f.btnCancel->click();
    });
    main.actToolsOptions->trigger();

    EXPECT_EQ(steps, (QStringList{"ReloadPlanner", "PlannerDetails", "ReloadPlanner",
                                  "DistanceConversion", "ChartFilters", "PolarDistribution", "GarminDistribution",
                                  "GarminGoogleEarth", "HeartZones", "PowerZones"}))
        << "the dialog's own rebuild of the calendar, then the command's steps";
    // Six zone colours are handed on, and index 3 is the swatch that was clicked.
    ASSERT_EQ(heart.size(), 6);
    EXPECT_EQ(heart.at(3), QColor(0x10, 0x20, 0x30)) << "the zone colour reaches the charts";
    EXPECT_TRUE(HeartRateCorrectionOn);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kOptions));
    EXPECT_EQ(reg.ReadInteger("PolarConnection"), 1) << "written as an integer";
    // The dialog never touched this value, and the test expects -1 for it.
    EXPECT_EQ(reg.ReadInteger("PolarSonicLink"), -1);
    // Reset so that later tests see the global in its default state.
    HeartRateCorrectionOn = false;
}

// The calendar's style and period managers open the shared dialog on their own pages, 12 and 10.
TEST_F(OptionsTest, TheCalendarsMenusOpenTheirPages) {
    InstallPlanner();
    InstallDialogsOnADiary();
    Main();
    ASSERT_NE(framePlanner, nullptr);
    QList<TOpened> opened;
    // Two handlers for the two openings that follow.
    for (int i = 0; i < 2; ++i)
        Next<TfrmOptions>([&opened](TfrmOptions &f) {
            opened << TOpened{f.pgcOptions->currentIndex(), f.lblTitle->text()};
            f.btnCancel->click();
        });
    framePlanner->ShowStyleManager();
    framePlanner->ShowPeriodManager();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).title, "Calendar Day Styles");
    EXPECT_EQ(opened.at(0).page, 12);
    EXPECT_EQ(opened.at(1).title, "Training Periods");
    EXPECT_EQ(opened.at(1).page, 10);
    // Cleared so that later tests do not inherit this test's planner entry points.
    PlannerEntryPoints() = {};
}

TEST_F(OptionsTest, TheCalendarTakesItsStylesAndDragCopyFromTheDialog) {
    InstallPlanner();
    InstallDialogsOnADiary();
    Main();
    ASSERT_NE(framePlanner, nullptr);
    // Drag copy starts off, so turning it on in the dialog can be seen.
    EXPECT_FALSE(framePlanner->DragCopy());
    Next<TfrmOptions>([](TfrmOptions &f) {
        // The dialog's style labels start as the calendar's descriptions.
        EXPECT_EQ(f.framePlannerStyles->GetStyleLabels(), framePlanner->StyleDescription());
        f.framePlannerStyles->Edits().at(0)->setText("A Race");
        f.framePlannerPeriods->Edits().at(3)->setText("Foundation");
        // Indexed by level, then by detail type; low level with event corresponds to
        // LevelDetails(dlLow).ShowEvent below.
        f.chkDaily[TfrmOptions::lvLow][TfrmOptions::dtEvent]->setChecked(true);
        f.chkDragCopy->setChecked(true);
        // Unlike the other tests, this one confirms with OK.
        f.btnOK->click();
    });
    frmMain->actToolsOptions->trigger();
    EXPECT_EQ(framePlanner->StyleDescription().at(0), "A Race");
    EXPECT_EQ(framePlanner->StylePeriods().at(3), "Foundation");
    EXPECT_TRUE(framePlanner->DragCopy());
    EXPECT_TRUE(framePlanner->LevelDetails(dlLow).ShowEvent) << "the detail levels are read again";
    PlannerEntryPoints() = {};
}

TEST_F(OptionsTest, TheLogRowsTakeASportColourChangedInTheDialog) {
    InstallLogPage();
    InstallDialogsOnADiary();
    // The colour integer keeps red in its lowest byte, so 0x0000FF shows as pure red and 0x00FF00
    // later shows as green.
    dm->cdsSport->AppendRecord({"Running", "km", "kph", "", 1, 0x0000FF, ""});
    TfrmMain &main = Main();
    AddExercise(1, "Running", 10, 6, 1.0 / 24, 6);
    ASSERT_NE(LogPage(), nullptr);
    // Rows are coloured by their sport, so the sport's colour decides the background.
    LogPage()->SetGridColour(gcSport);
    auto rowColour = [] {
        QColor background, text;
        LogPage()->Grid->GetContentStyle(LogPage()->vwMaster, 0, LogPage()->vwMaster->Data().Column(0), background,
                                         text);
        return background;
    };
    ASSERT_EQ(rowColour(), QColor(0xFF, 0, 0));
    Next<TfrmOptions>([this](TfrmOptions &f) {
        // As the sport editor stores a new colour.
        dm->cdsSport->Edit();
        dm->cdsSport->FieldByName("Colour")->SetAsInteger(0x00FF00);
        dm->cdsSport->Post();
        f.btnCancel->click();
    });
    // Even after Cancel, the log grid picks up the sport colour stored while the dialog was open.
    main.ShowOptionsPage(TfrmOptions::pgSports);
    EXPECT_EQ(rowColour(), QColor(0, 0xFF, 0));
}

} // namespace options_command_test

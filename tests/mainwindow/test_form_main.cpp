// The main window: its registry values, start-up and close, the page switch, and the
// generic commands New, Save and Undo.
#include "mainwindow/Form_Main.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGrid.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/Unit_ObjectProg.h"
#include "platform/credentials/Credentials.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/HVPanels.h"
#include "platform/ui/Skin.h"
#include "recordings/HVHeartChart.h"
#include "platform/ui/Ribbon.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Registry keys where the window keeps the installed version, its options and the window sizes.
const QString kRoot = "\\Software\\Halvoran\\RV3";
const QString kOptions = "\\Software\\Halvoran\\RV3\\Options\\";
const QString kImageSize = "\\Software\\Halvoran\\RV3\\ImageSize";

// SetUp registers this class as the maintenance form class, so New and Open record a string
// instead of opening an editor; each form schedules its own deletion.
class TFormMainRecordingEditor : public TfrmHVMaintenance {
public:
    using TfrmHVMaintenance::TfrmHVMaintenance;
    void NewEntry(const QString &AFavourite) override { calls() << "new:" + AFavourite; deleteLater(); }
    void OpenEntry() override { calls() << "open"; deleteLater(); }
    // The static list is shared by all instances and outlives each deleted form; SetUp clears it.
    static QStringList &calls() { static QStringList c; return c; }
};

struct FormMain : ::testing::Test {
    // Holds the maintenance form class that was registered before the test, so TearDown can put it
    // back.
    TfrmHVMaintenanceClass savedEditor;
    void SetUp() override {
        // No start-up pause, and the window counts one printer.
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        savedEditor = MaintenanceFormClass();
        MaintenanceFormClass() = MaintenanceClassOf<TFormMainRecordingEditor>();
        TFormMainRecordingEditor::calls().clear();
    }
    void TearDown() override {
        // Every global that a test may change is put back: the editor class, the printer counter,
        // all page hooks, the close hook, ConfirmExit and the theme.
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        TfrmMain::NewProgrammeHook() = {};
        TfrmMain::NewGoalHook() = {};
        TfrmMain::Hooks() = {};
        TfrmMain::CloseHook() = {};
        Options.ConfirmExit = false;
        ThemeIndex = 0;
    }
    // Builds and shows a main window and sets the global frmMain to it; when the returned pointer
    // is destroyed, the window writes its settings.
    static std::unique_ptr<TfrmMain> Shown() {
        auto form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        form->show();
        return form;
    }
    static void AddExercise(TfrmMain &AForm, qlonglong AKey) {
        TExerciseTables *t = AForm.Tables();
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(AKey);
        t->dsPomvexPerson->SetAsString("Ann");
        t->cdsMaster->Post();
        // One set with the same key follows each exercise.
        t->cdsDetail->AppendRecord({AKey, "squat", 0.01, 3, 10, 60.0});
    }
};

} // namespace

// The window is destroyed at the closing brace of this block; the registry checks after it read
// what that destruction wrote.
TEST_F(FormMain, FirstStartShowsTheHelpPageWithDefaultsAndSavesThemAtDestruction) {
    {
        auto form = Shown();
        EXPECT_TRUE(form->FinishedLoading());
        EXPECT_EQ(form->ActivePage(), apHelp);
        // On the help page the stack shows child 4.
        EXPECT_EQ(form->pnlMain->currentIndex(), 4);
        EXPECT_EQ(form->NavigatorHeading(), "Offline Help");
        EXPECT_EQ(form->Ribbon()->documentName(), "Help");
        EXPECT_EQ(ThemeIndex, 0);
        EXPECT_TRUE(form->NavigatorPinned());
        EXPECT_TRUE(form->ExpandedSideBar());
        EXPECT_EQ(form->PlannerAthlete(), "All Athletes");
        // The size the window had when it was created.
        EXPECT_EQ(form->SavedWidth(), 1024);
        EXPECT_EQ(form->SavedHeight(), 700);
        EXPECT_EQ(RegReadString(kRoot, "Version", "none"), GetFileVersionString());
        // The default choices of the five summary chart settings.
        const int expected[5] = {0, 3, 1, 3, 3};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(form->SummaryChartValue(i), expected[i]) << i;
        // The page is switched to the goals page so the saved TabIndex differs from the help page
        // default.
        form->SetActivePage(apGoal);
    }
    EXPECT_EQ(RegReadInteger(kOptions, "TabIndex", -1), int(apGoal));
    EXPECT_TRUE(RegReadBool(kOptions, "ExpandedSideBar", false));
    EXPECT_TRUE(RegReadBool(kOptions, "Navigator", false));
    EXPECT_EQ(RegReadInteger(kOptions, "Theme", -1), 0);
    // Defaults that differ from the expected value show that each entry was really written.
    EXPECT_EQ(RegReadInteger(kOptions, "SideBox", 5), 0);
    EXPECT_EQ(RegReadInteger(kOptions, "GERouteColour", -1), 0);
    EXPECT_EQ(RegReadInteger(kOptions, "GERouteHeight", -1), 0);
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", ""), "All Athletes");
}

TEST_F(FormMain, ThemeOutsideTheSixReadsAndSavesAsBlack) {
    struct Case { int stored; int expected; };
    // Stored themes 9 and -1 lie outside 0 to 5 and become 0, both in use and in the registry; 3
    // and 5 are kept.
    for (Case c : {Case{9, 0}, Case{-1, 0}, Case{3, 3}, Case{5, 5}}) {
        RegWriteInteger(kOptions, "Theme", c.stored);
        {
            auto form = Shown();
            EXPECT_EQ(ThemeIndex, c.expected) << c.stored;
        }
        EXPECT_EQ(RegReadInteger(kOptions, "Theme", -7), c.expected) << c.stored;
    }
}

TEST_F(FormMain, ThemeGalleryClickIgnoresTheCurrentTheme) {
    auto form = Shown();
    // Clicking the current theme changes nothing; clicking 2 switches the theme and the ribbon's
    // colour scheme.
    form->ThemeGalleryClick(0);
    EXPECT_EQ(ThemeIndex, 0);
    form->ThemeGalleryClick(2);
    EXPECT_EQ(ThemeIndex, 2);
    EXPECT_EQ(form->Ribbon()->colorSchemeName(), SkinNameOfIndex(2));
}

TEST_F(FormMain, ANewVersionOpensTheHelpPageOnceAnEqualOneKeepsThePage) {
    RegWriteInteger(kOptions, "TabIndex", int(apLog));
    // A stored version that differs from the running one (here with "x" appended) opens the help
    // page once and writes the running version.
    RegWriteString(kRoot, "Version", GetFileVersionString() + "x");
    {
        auto form = Shown();
        EXPECT_EQ(form->ActivePage(), apHelp);
        EXPECT_EQ(RegReadString(kRoot, "Version", ""), GetFileVersionString());
        form->SetActivePage(apLog);
    }
    // With equal versions, the page saved at the last close (the log) opens.
    auto form = Shown();
    EXPECT_EQ(form->ActivePage(), apLog);
    EXPECT_EQ(form->NavigatorHeading(), "Current View");
}

TEST_F(FormMain, DecliningExitKeepsTheWindowAndWritesNothingAcceptingWritesTheSizes) {
    RegWriteInteger(kImageSize, "RestoreWidth", 800);
    RegWriteInteger(kImageSize, "RestoreHeight", 600);
    auto form = Shown();
    form->SetSummaryChartValue(0, 2);
    Options.ConfirmExit = true;
    hvtest::dialogs().answer(mrNo);
    // With ConfirmExit on, answering No keeps the window open and writes nothing: the summary
    // period stays unwritten.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(hvtest::dialogs().lastText(), "Exit now?");
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\SummaryChart\\Period", "Index", -1), -1);

    // The overwrite with 1 shows that an accepted close writes back the restore size read at
    // start-up, 800 by 600.
    RegWriteInteger(kImageSize, "RestoreWidth", 1);
    hvtest::dialogs().answer(mrYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(RegReadInteger(kImageSize, "RestoreWidth", -1), 800);
    EXPECT_EQ(RegReadInteger(kImageSize, "RestoreHeight", -1), 600);
    // Index 2 is the value that SetSummaryChartValue(0, 2) set; the other two are the defaults.
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\SummaryChart\\Period", "Index", -1), 2);
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\SummaryChart\\Groups", "ItemIndex", -1), 3);
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\SummaryChart\\RightStyle", "ItemIndex", -1), 3);
}

TEST_F(FormMain, ViewCommandsNavigatorAndShortcutsSwitchPages) {
    auto form = Shown();
    struct Case { QAction *action; THVActivePage page; const char *document; const char *heading; const char *keys; };
    const Case cases[] = {
        {form->actViewPlanner, apPlanner, "Training Calendar", "Drag Programme to week", "Ctrl+1"},
        {form->actViewGrid, apLog, "Runvale", "Current View", "Ctrl+2"},
        {form->actViewGraph, apChart, "Training Chart", "Current View", "Ctrl+3"},
        {form->actViewExercises, apExercises, "Exercises", "Current View", "Ctrl+4"},
        {form->actViewHeart, apHeart, "Heart Zone", nullptr, "Ctrl+5"},
        {form->actViewUsers, apUser, "Athletes", "Current View", "Ctrl+6"},
        {form->actViewGoals, apGoal, "Season Goals", "Current View", "Ctrl+7"},
        {form->actViewWebBrowser, apStartPage, "Start Page", "Current View", "Ctrl+9"},
        {form->actViewProgramme, apProgramme, "Training Programmes", "Current View", ""},
        {form->actViewHelp, apHelp, "Help", "Offline Help", "F1"},
    };
    for (const Case &c : cases) {
        // Each action is enabled first so that its trigger takes effect on every page.
        c.action->setEnabled(true);
        c.action->trigger();
        EXPECT_EQ(form->ActivePage(), c.page) << c.document;
        EXPECT_EQ(form->pnlMain->currentWidget(), form->Page(c.page)) << c.document;
        EXPECT_EQ(form->Ribbon()->documentName(), c.document);
        // On the heart page the heading is the heart arrangement's caption; on the others it is
        // fixed.
        EXPECT_EQ(form->NavigatorHeading(), c.heading ? QString(c.heading) : form->HeartArrangementCaption())
            << c.document;
        // An empty keys string gives an empty sequence, since the programmes view has no shortcut.
        EXPECT_EQ(c.action->shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << c.document;
    }
    // Navigation buttons: painted page switches, the large ones 178 wide like the compact
    // row's holder; the Tag is the page plus one; the active page's pair is checked and a
    // checked button is drawn pressed (its face in the theme's light colour).
    EXPECT_EQ(form->findChild<TOutlookStyleButton *>("btnHolder")->width(), 178);
    // A pixel just inside the edge of a button samples its face colour.
    const QPoint face(3, 3);
    for (TOutlookStyleButton *b : form->NavigationButtons()) {
        if (!b->Caption().isEmpty()) {
            EXPECT_EQ(b->width(), 178) << b->objectName().toStdString();
        }
        if (!b->isEnabled())
            continue;
        // Compact mode is chosen to match the button, so captionless compact buttons are visible
        // for the click.
        form->SetCompactNavigator(b->Caption().isEmpty());
        QTest::mouseClick(b, Qt::LeftButton);
        // The page is the button's Tag minus one.
        const int page = b->property("Tag").toInt() - 1;
        EXPECT_EQ(int(form->ActivePage()), page) << b->objectName().toStdString();
        // Exactly the buttons that share the clicked Tag (the full and compact pair) are checked.
        for (TOutlookStyleButton *other : form->NavigationButtons())
            EXPECT_EQ(other->Checked(), other->property("Tag") == b->property("Tag"))
                << other->objectName().toStdString();
        EXPECT_EQ(b->grab().toImage().pixelColor(face), clThemeLight) << b->objectName().toStdString();
    }
    TOutlookStyleButton *planner = form->findChild<TOutlookStyleButton *>("btnPlanner");
    // The planner button is not the last one clicked, so it is unchecked and drawn in the plain
    // panel colour.
    EXPECT_FALSE(planner->Checked());
    EXPECT_EQ(planner->grab().toImage().pixelColor(face), clThemePanel);
    EXPECT_TRUE(form->actNew->shortcut().isEmpty());
    EXPECT_EQ(form->actNewAny->shortcut(), QKeySequence("Ctrl+N"));
}

TEST_F(FormMain, UndoRollsBackToTheLastSave) {
    auto form = Shown();
    TExerciseTables *t = form->Tables();
    form->SetActivePage(apLog); // Save has no function on the help page
    AddExercise(*form, 1);
    // Save writes both table files and sets the point that Undo returns to.
    form->actSave->trigger();
    EXPECT_TRUE(QFile::exists(GetDataFolder() + "exercises41.hvd"));
    EXPECT_TRUE(QFile::exists(GetDataFolder() + "sets30.hvd"));
    AddExercise(*form, 2);

    // No keeps both exercises; the confirmation text uses "\n\r" pairs.
    hvtest::dialogs().answer(mrNo);
    form->actUndo->trigger();
    EXPECT_EQ(t->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "This will undo all changes to your exercises since you last saved or since you started the "
              "Runvale.\n\r\n\rDo you want to proceed?");

    // Yes returns to the saved state: one exercise, with key 1, and its one set.
    hvtest::dialogs().answer(mrYes);
    form->actUndo->trigger();
    EXPECT_EQ(t->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(t->cdsDetail->RecordCount(), 1);
    t->cdsMaster->First();
    EXPECT_EQ(t->cdsMasterKey->AsLargeInt(), 1);

    // The saved file holds the first exercise.
    hv::DataSet saved;
    // Undo leaves the saved file alone; it still holds one exercise.
    saved.LoadFromFile(GetDataFolder() + "exercises41.hvd");
    EXPECT_EQ(saved.RecordCount(), 1);
}

TEST_F(FormMain, UndoWithoutSaveGoesBackToStartUp) {
    auto form = Shown();
    AddExercise(*form, 1);
    AddExercise(*form, 2);
    hvtest::dialogs().answer(mrYes);
    form->actUndo->trigger();
    // Without any save, Undo goes back to the tables as they were at start-up, empty here.
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(form->Tables()->cdsDetail->RecordCount(), 0);
}

TEST_F(FormMain, PeriodTitles) {
    const TDateTime start = EncodeDate(2016, 1, 4), end = EncodeDate(2016, 1, 10);
    // Monday 4 January 2016 starts ISO week 1, so the week title reads "Week 1".
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpWeek, start, end), "Week 1 : 4 January 2016 - 10 January 2016");
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpDay, start, end), "4 January 2016");
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpMonth, start, end), "January 2016");
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpYear, start, end), "2016");
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpCustom, start, end), "4 January 2016 - 10 January 2016");
    // 1 January 2016 lies in the last ISO week of 2015.
    EXPECT_EQ(TfrmMain::GetPeriodTitle(dpWeek, EncodeDate(2016, 1, 1), EncodeDate(2016, 1, 3)),
              "Week 53 : 1 January 2016 - 3 January 2016");
}

TEST_F(FormMain, NewDispatchesByPage) {
    auto form = Shown();
    // Item 7 routes to the maintenance editor with no favourite.
    form->InvokeNewItem(7);
    EXPECT_EQ(TFormMainRecordingEditor::calls(), QStringList{"new:"});

    int programmes = 0;
    TfrmMain::NewProgrammeHook() = [&](TfrmMain *) { ++programmes; return true; };
    form->SetActivePage(apProgramme);
    form->actNewAny->trigger();
    // Without favourites the programme hook is not called and a message explains why.
    EXPECT_EQ(programmes, 0);
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "You must have Favourite Workouts before you can create a Training Programme.");
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Easy run", "Sport", "Run");
    const int before = hvtest::dialogs().shown.size();
    // Once a favourite exists, the hook runs and no further dialog is shown.
    form->actNewAny->trigger();
    EXPECT_EQ(programmes, 1);
    EXPECT_EQ(hvtest::dialogs().shown.size(), before);

    int goals = 0;
    TfrmMain::NewGoalHook() = [&](TfrmMain *) { ++goals; return true; };
    form->SetActivePage(apGoal);
    form->actNewAny->trigger();
    EXPECT_EQ(goals, 1);
    form->SetActivePage(apExercises);
    form->actNewAny->trigger();
    form->SetActivePage(apLog);
    form->actNewAny->trigger();
    // The exercises and log pages together add only one more new: call.
    EXPECT_EQ(TFormMainRecordingEditor::calls(), (QStringList{"new:", "new:"}));
}

TEST_F(FormMain, ProgrammeCardTexts) {
    const QStringList periods{"Base", "Build", "Peak", "Race", "Recovery", "Transition", "Other"};
    // Indexes outside the list, 7 and -1, give "None"; targets are shown with two decimals.
    EXPECT_EQ(TfrmMain::ProgrammePeriodText(7, periods), "None");
    EXPECT_EQ(TfrmMain::ProgrammePeriodText(-1, periods), "None");
    EXPECT_EQ(TfrmMain::ProgrammePeriodText(0, periods), "Base");
    EXPECT_EQ(TfrmMain::ProgrammePeriodText(6, periods), "Other");
    EXPECT_EQ(TfrmMain::ProgrammeTargetText(3.5), "3.50 hours");
    EXPECT_EQ(TfrmMain::ProgrammeTargetText(0), "0.00 hours");
}

TEST_F(FormMain, TipsByNumber) {
    auto form = Shown();
    EXPECT_EQ(form->GetTip(17), "Dragging a column header from the Log to your desktop will remove it from display, "
                                "it can be replaced by selecting \"Customise Columns\".");
    EXPECT_EQ(form->GetTip(27), "All information you enter is automatically saved when you close the Halvoran "
                                "Runvale.");
    // Tip 0 is expected to give the same text as tip 28.
    EXPECT_EQ(form->GetTip(0), form->GetTip(28));
    EXPECT_TRUE(form->GetTip(0).startsWith("The Runvale can detect"));
}

TEST_F(FormMain, PageCommandsFollowThePage) {
    auto form = Shown();
    THVActivePage exported = apHelp;
    // The picture-export hook records which page asked for the export.
    TfrmMain::Hooks().ExportPicture = [&exported](THVActivePage APage, int) { exported = APage; };
    // Before their pages land, the page commands stay disabled (the two browser pages have content).
    for (int page = 0; page < 10; ++page) {
        form->SetActivePage(THVActivePage(page));
        EXPECT_FALSE(form->actExportXML->isEnabled()) << page;
        EXPECT_FALSE(form->actExportBitmap->isEnabled()) << page;
        EXPECT_FALSE(form->actSelectAll2->isEnabled()) << page;
        EXPECT_FALSE(form->actViewZoomIn->isEnabled()) << page;
        // Print is enabled only on the help and start pages, which have content already.
        EXPECT_EQ(form->actPrint->isEnabled(), page == apHelp || page == apStartPage) << page;
    }
    // Every page with its content, the log with its grid, and the select-all steps.
    for (int page = 0; page < 10; ++page)
        if (!form->PageHasContent(THVActivePage(page)))
            form->InstallPage(THVActivePage(page), page == apLog ? new THVGrid : new QWidget);
    // Select-all is enabled only on pages whose step is set: the log, the planner and the
    // programmes.
    TfrmMain::Hooks().SelectAllLog = [] {};
    TfrmMain::Hooks().SelectAllPlanner = [] {};
    TfrmMain::Hooks().SelectAllProgrammes = [] {};
    struct Case { THVActivePage page; bool tableExport; bool bitmap; bool metafile; bool jpeg; bool selectAll; bool zoom; };
    const Case cases[] = {
        {apPlanner, true, true, false, true, true, false},   {apLog, true, false, false, false, true, false},
        {apChart, false, true, true, true, false, true},     {apStartPage, false, false, false, false, false, false},
        {apHelp, false, false, false, false, false, false},  {apUser, true, false, false, false, false, false},
        {apExercises, false, true, false, true, false, false}, {apGoal, true, false, false, false, false, false},
        {apHeart, false, true, true, true, false, true},     {apProgramme, true, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        form->SetActivePage(c.page);
        EXPECT_EQ(form->actExportXML->isEnabled(), c.tableExport) << int(c.page);
        EXPECT_EQ(form->actExportExcel->isEnabled(), c.tableExport) << int(c.page);
        EXPECT_EQ(form->actExportBitmap->isEnabled(), c.bitmap) << int(c.page);
        EXPECT_EQ(form->actExportMetafile->isEnabled(), c.metafile) << int(c.page);
        EXPECT_EQ(form->actExportJPEG->isEnabled(), c.jpeg) << int(c.page);
        EXPECT_EQ(form->actSelectAll2->isEnabled(), c.selectAll) << int(c.page);
        EXPECT_TRUE(form->actPrint->isEnabled()) << int(c.page);
        if (c.bitmap) {
            // A bitmap export reaches the picture hook with the active page.
            form->actExportBitmap->trigger();
            EXPECT_EQ(exported, c.page);
        }
        EXPECT_EQ(form->actViewZoomIn->isEnabled(), c.zoom) << int(c.page);
        // A context tab shows on its page once it holds commands (the heart page's does).
        EXPECT_FALSE(form->Ribbon()->isTabVisible(form->tabContextLog)) << int(c.page);
        EXPECT_FALSE(form->Ribbon()->isTabVisible(form->tabContextChart)) << int(c.page);
        EXPECT_EQ(form->Ribbon()->isTabVisible(form->tabContextHeart), c.page == apHeart) << int(c.page);
    }
    // Once the log's context tab holds a command, it shows on the log page.
    form->tabContextLog->addGroup("Log Tools")->addSmallButton(form->actFilter);
    form->SetActivePage(apLog);
    EXPECT_TRUE(form->Ribbon()->isTabVisible(form->tabContextLog));
}

TEST_F(FormMain, OpenDeleteAndSaveEnablingByPage) {
    auto form = Shown();
    int selected = 1, plannerDays = 0;
    TfrmMain::SelectedCountHook() = [&](TfrmMain *, THVActivePage) { return selected; };
    TfrmMain::PlannerSelectedDaysHook() = [&](TfrmMain *) { return plannerDays; };
    // Returns Open, Delete and Save as 1 or 0 each, after actListUpdate has recomputed them.
    auto state = [&] {
        form->actListUpdate();
        return QString("%1%2%3").arg(form->actOpen->isEnabled()).arg(form->actDelete->isEnabled())
            .arg(form->actSave->isEnabled());
    };
    // Open and Delete run the steps their pages fill in.
    TMainPageHooks &h = TfrmMain::Hooks();
    h.ShowPlannerMaintenance = [] {};
    h.DeleteSelectedPeriod = [] {};
    h.OpenProgramme = [](const QString &) { return false; };
    h.DeleteProgramme = [](const QString &) {};
    h.SelectedProgrammeIds = [] { return QStringList(); };
    form->SetActivePage(apLog);
    // An empty log can only Save; with rows and one selected row, all three are on; with two
    // selected, Open is off.
    EXPECT_EQ(state(), "001");
    AddExercise(*form, 1);
    AddExercise(*form, 2);
    EXPECT_EQ(state(), "111");
    selected = 2;
    EXPECT_EQ(state(), "011");

    form->SetActivePage(apProgramme);
    selected = 0;
    // On programmes: none selected disables all three, one enables Open and Delete, three enables
    // only Delete; Save stays off.
    EXPECT_EQ(state(), "000");
    selected = 1;
    EXPECT_EQ(state(), "110");
    selected = 3;
    EXPECT_EQ(state(), "010");

    form->SetActivePage(apChart);
    EXPECT_EQ(state(), "000");
    form->SetActivePage(apHelp);
    EXPECT_EQ(state(), "000");

    // The planner: rows of its clone, or a selection of more than one day.
    form->SetActivePage(apPlanner);
    // The planner uses its clone's rows: with rows present all three are on.
    EXPECT_EQ(state(), "111");
    // Undo with no save removes both exercises, so Delete turns off until a selection of more than
    // one day turns it on again.
    hvtest::dialogs().answer(mrYes);
    form->actUndo->trigger();
    EXPECT_EQ(state(), "101");
    plannerDays = 2;
    EXPECT_EQ(state(), "111");
    // Without the calendar's steps, Open and Delete do nothing there and are disabled.
    h.ShowPlannerMaintenance = {};
    h.DeleteSelectedPeriod = {};
    // With both planner hooks cleared, Open and Delete turn off even with a multi-day selection.
    EXPECT_EQ(state(), "001");
    TfrmMain::SelectedCountHook() = {};
    TfrmMain::PlannerSelectedDaysHook() = {};
}

TEST_F(FormMain, NavigatorCompactAndPinnedStatesAreKept) {
    {
        auto form = Shown();
        auto visible = [&](const char *name) {
            return form->findChild<QWidget *>(name)->isVisibleTo(form.get());
        };
        auto *title = form->findChild<THVTitlePanel *>("pnlNavigator");
        EXPECT_TRUE(title->Expanded());
        EXPECT_TRUE(visible("btnPlanner"));
        // btnPlanner2 is the compact twin of btnPlanner.
        EXPECT_FALSE(visible("btnPlanner2"));
        // One click on the title collapses the panel once: its state, the buttons and the
        // value kept all agree.
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_FALSE(title->Expanded());
        EXPECT_FALSE(form->ExpandedSideBar());
        EXPECT_TRUE(form->CompactNavigator());
        EXPECT_FALSE(visible("btnPlanner"));
        EXPECT_TRUE(visible("btnPlanner2"));
        EXPECT_TRUE(visible("btnUsers"));
        EXPECT_TRUE(visible("btnHolder"));
        // A second click expands again and hides the compact holder; the third collapses it once
        // more before the navigator is unpinned.
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_TRUE(title->Expanded());
        EXPECT_FALSE(form->CompactNavigator());
        EXPECT_FALSE(visible("btnHolder"));
        QTest::mouseClick(title, Qt::LeftButton);
        ASSERT_FALSE(title->Expanded());
        form->btnNavigatorHideClick();
        // Auto-hidden: the dock shrinks to its strip; the pin button shows when it slides out.
        EXPECT_FALSE(form->findChild<QToolButton *>("btnNavigatorShow")->isHidden());
        EXPECT_TRUE(form->findChild<QToolButton *>("btnNavigatorHide")->isHidden());
        EXPECT_FALSE(form->findChild<QWidget *>("pnlOptions")->isVisibleTo(form.get()));
        EXPECT_TRUE(form->findChild<QWidget *>("pnlDockStrip")->isVisibleTo(form.get()));
        // Pointing at the strip slides the navigator out again.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(form->findChild<QWidget *>("pnlDockStrip"), &enter);
        EXPECT_TRUE(form->findChild<QWidget *>("pnlOptions")->isVisibleTo(form.get()));
        EXPECT_FALSE(form->NavigatorPinned());
        // The navigation pane is hidden, so the state saved next is a collapsed, unpinned
        // navigator.
        form->actViewNavigationPane->trigger();
        EXPECT_FALSE(form->NavigationPaneVisible());
    }
    EXPECT_FALSE(RegReadBool(kOptions, "ExpandedSideBar", true));
    EXPECT_FALSE(RegReadBool(kOptions, "Navigator", true));
    // SideBox is written as -1 in this state.
    EXPECT_EQ(RegReadInteger(kOptions, "SideBox", 5), -1);
    auto form = Shown();
    auto *title = form->findChild<THVTitlePanel *>("pnlNavigator");
    EXPECT_FALSE(title->Expanded());
    EXPECT_TRUE(form->CompactNavigator());
    EXPECT_FALSE(form->NavigatorPinned());
    // A new window restores the collapsed, compact, unpinned state; pinning and expanding then
    // leave compact mode.
    form->btnNavigatorShowClick();
    EXPECT_TRUE(form->NavigatorPinned());
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(title->Expanded());
    EXPECT_FALSE(form->CompactNavigator());
}

TEST_F(FormMain, WindowSizeCommands) {
    // A stored width of 0 means no saved size, so Load is disabled while Restore stays enabled.
    RegWriteInteger(kImageSize, "RestoreWidth", 0);
    auto form = Shown();
    form->popSizePopup();
    EXPECT_FALSE(form->actSizeLoad->isEnabled());
    EXPECT_TRUE(form->actSizeRestore->isEnabled());
    form->resize(900, 640);
    form->actSizeSave->trigger();
    form->popSizePopup();
    EXPECT_TRUE(form->actSizeLoad->isEnabled());
    form->resize(820, 600);
    // Load applies the saved 900 by 640; Restore returns to 820 by 600, the size before the load.
    form->actSizeLoad->trigger();
    EXPECT_EQ(form->size(), QSize(900, 640));
    form->actSizeRestore->trigger();
    EXPECT_EQ(form->size(), QSize(820, 600));
}

TEST_F(FormMain, HeartArrangementNamesTheHeading) {
    auto form = Shown();
    form->SetActivePage(apHeart);
    // Arrangements 0 and 6 share the "Arranged by Day" caption.
    const char *captions[] = {"Arranged by Day", "Arranged by Athlete", "Arranged by Sport", "Arranged by Type",
                              "Arranged by Event", "Arranged by Week", "Arranged by Day"};
    for (int i = 0; i <= 6; ++i) {
        form->SetHeartArrangement(i);
        EXPECT_EQ(form->NavigatorHeading(), captions[i]) << i;
        // Each arrangement is stored in Options as its index.
        EXPECT_EQ(Options.HeartExerciseArrangement, i);
    }
    form->SetActivePage(apLog);
    // Off the heart page, the arrangement does not change the heading.
    form->SetHeartArrangement(2);
    EXPECT_EQ(form->NavigatorHeading(), "Current View");
}

TEST_F(FormMain, FilterDatesUseOneLetterPerField) {
    auto form = Shown();
    // Filter dates use one letter per day, month and year field.
    EXPECT_EQ(FilterDateSettings.shortDatePattern, "d/M/y");
}

namespace {
// Resets all page hooks when the test ends, even when an ASSERT has returned early.
struct HookReset {
    ~HookReset() { TfrmMain::Hooks() = TMainPageHooks(); }
};
} // namespace

TEST_F(FormMain, DeleteOnTheLogAsksThenRemovesTheSelectedRows) {
    HookReset reset;
    auto form = Shown();
    for (qlonglong key : {1, 2, 3})
        AddExercise(*form, key);
    int reloads = 0, charts = 0;
    // The hook reports keys 1 and 3 as the selected log rows.
    TfrmMain::Hooks().SelectedLogKeys = [] { return QList<qlonglong>{1, 3}; };
    TfrmMain::Hooks().ReloadPlanner = [&] { ++reloads; };
    TfrmMain::Hooks().RefreshSummaryChart = [&] { ++charts; };
    form->SetActivePage(apLog);
    Options.ConfirmDelete = true;
    hvtest::dialogs().answer(mrNo);
    form->actDeleteExecute();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Delete now?");
    // Answering No deletes nothing and triggers no reload.
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 3);
    EXPECT_EQ(reloads, 0);
    hvtest::dialogs().answer(mrYes);
    form->actDeleteExecute();
    Options.ConfirmDelete = false;
    // Answering Yes deletes both selected rows and leaves key 2; the planner reload and the chart
    // refresh each run once.
    ASSERT_EQ(form->Tables()->cdsMaster->RecordCount(), 1);
    form->Tables()->cdsMaster->First();
    EXPECT_EQ(form->Tables()->cdsMasterKey->AsLargeInt(), 2);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(charts, 1);
}

TEST_F(FormMain, DeletingAnAthleteRemovesItsMeasurementsButKeepsItsExercises) {
    HookReset reset;
    // The keyring is off for as long as this data module lives, and is turned back on at the end.
    hv::SetKeyringAllowed(false);
    auto dm = std::make_unique<TdmHalvoran>();
    {
        auto form = Shown();
        AddExercise(*form, 1); // Ann's
        THVDataSet *users = dm->cdsUser, *stats = dm->cdsStatistics;
        for (const char *name : {"Bob", "Ann"}) {
            users->Append();
            users->FieldByName("Name")->SetAsString(name);
            users->Post();
            // Ann gets two statistics rows and Bob one.
            for (int day = 1; day <= (QString(name) == "Ann" ? 2 : 1); ++day) {
                stats->Append();
                stats->FieldByName("Name")->SetAsString(name);
                stats->FieldByName("Date")->SetAsDateTime(EncodeDate(2016, 1, day));
                stats->Post();
            }
        }
        // The cursor must be on Ann, because the delete acts on the current athlete.
        ASSERT_TRUE(users->Locate("Name", "Ann"));
        form->SetActivePage(apUser);
        Options.ConfirmDelete = false;
        form->actDeleteExecute();
        EXPECT_EQ(users->RecordCount(), 1);
        EXPECT_FALSE(users->Locate("Name", "Ann"));
        ASSERT_TRUE(users->Locate("Name", "Bob"));
        // Ann's two statistics rows go and Bob's one remains; the exercise logged for Ann stays.
        EXPECT_EQ(stats->RecordCount(), 1);
        EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 1);
    }
    dm.reset();
    hv::SetKeyringAllowed(true);
}

TEST_F(FormMain, DeleteOnThePlannerAndProgrammesGoesToTheirPages) {
    HookReset reset;
    auto form = Shown();
    QString during;
    TfrmMain::Hooks().DeleteSelectedPeriod = [&] { during = form->StatusPanelText(); };
    form->SetActivePage(apPlanner);
    form->actDeleteExecute();
    // The status text shows while the planner's delete runs and is cleared after it.
    EXPECT_EQ(during, "Deleting selected entries.  Please wait...");
    EXPECT_EQ(form->StatusPanelText(), "");

    QStringList deleted;
    int refreshes = 0;
    TfrmMain::Hooks().SelectedProgrammeIds = [] { return QStringList{"7", "9"}; };
    TfrmMain::Hooks().DeleteProgramme = [&](const QString &id) { deleted << id; };
    TfrmMain::Hooks().RefreshProgrammes = [&] { ++refreshes; };
    form->SetActivePage(apProgramme);
    Options.ConfirmDelete = false;
    form->actDeleteExecute();
    // Every selected programme id is deleted, then the list is refreshed once.
    EXPECT_EQ(deleted, (QStringList{"7", "9"}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FormMain, OpenDispatchesByPage) {
    HookReset reset;
    auto form = Shown();
    int reloads = 0, refreshes = 0;
    QString opened;
    TfrmMain::Hooks().ReloadPlanner = [&] { ++reloads; };
    TfrmMain::Hooks().SelectedProgrammeName = [] { return QString("Base block"); };
    TfrmMain::Hooks().OpenProgramme = [&](const QString &name) { opened = name; return true; };
    TfrmMain::Hooks().RefreshProgrammes = [&] { ++refreshes; };
    form->SetActivePage(apLog);
    form->actOpenAnyExecute();
    // On the log, Open asks the editor to open the entry and reloads the planner.
    EXPECT_EQ(TFormMainRecordingEditor::calls(), QStringList{"open"});
    EXPECT_EQ(reloads, 1);
    form->SetActivePage(apProgramme);
    form->actOpenAnyExecute();
    EXPECT_EQ(opened, "Base block");
    EXPECT_EQ(refreshes, 1);
    // On programmes, Open opens the selected name and refreshes the list without calling the
    // editor.
    EXPECT_EQ(TFormMainRecordingEditor::calls(), QStringList{"open"});
}

TEST_F(FormMain, UndoThatFailsSaysSoAndReloadsNothing) {
    HookReset reset;
    auto form = Shown();
    form->SetActivePage(apPlanner);
    AddExercise(*form, 1);
    form->actSaveExecute();
    // Something merged the change log behind the window's back: the save point is gone.
    form->Tables()->cdsMaster->MergeChangeLog();
    form->Tables()->cdsDetail->MergeChangeLog();
    // SavePointA being 0 means the save kept no point that merging could lose, so the test is
    // skipped.
    if (form->SavePointA() == 0)
        GTEST_SKIP() << "saving clears the change log, so no save point can be lost";
    hvtest::dialogs().answer(mrYes);
    form->actUndoExecute();
    EXPECT_EQ(hvtest::dialogs().lastText(), "An error prevented changes from being undone.");
    // The undo reports the error, and the exercise stays.
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 1);
}

TEST_F(FormMain, TheOnlyAthleteBecomesThePlannersAthlete) {
    hv::SetKeyringAllowed(false);
    auto dm = std::make_unique<TdmHalvoran>();
    RegWriteString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", "Bob");
    dm->cdsUser->Append();
    dm->cdsUser->FieldByName("Name")->SetAsString("Ann");
    dm->cdsUser->Post();
    {
        auto form = Shown();
        // With only one athlete, that athlete replaces the stored planner athlete Bob.
        EXPECT_EQ(form->PlannerAthlete(), "Ann");
    }
    dm->cdsUser->Append();
    dm->cdsUser->FieldByName("Name")->SetAsString("Cid");
    dm->cdsUser->Post();
    {
        auto form = Shown();
        // With two athletes, the name saved at the last destruction is used.
        EXPECT_EQ(form->PlannerAthlete(), "Ann"); // saved at the last destruction
    }
    RegWriteString("\\Software\\Halvoran\\RV3\\Planner", "Athlete", "Cid");
    {
        auto form = Shown();
        // A stored name that belongs to an existing athlete is kept.
        EXPECT_EQ(form->PlannerAthlete(), "Cid");
    }
    dm.reset();
    hv::SetKeyringAllowed(true);
}

TEST_F(FormMain, StartUpTimersHintsAndSelectAll) {
    HookReset reset;
    auto form = Shown();
    int registered = 0, selects = 0;
    TfrmMain::Hooks().RegisterTimer = [&] { ++registered; };
    TfrmMain::Hooks().SelectAllProgrammes = [&] { ++selects; };
    // With tips and reminders off, firing the timers shows nothing.
    Options.Tips = false;
    Options.BackupReminder = false;
    Options.UpdateReminder = false;
    EXPECT_TRUE(form->timTip->isActive());
    // The tip timer stops after it fires once; the register timer runs its hook once and then
    // stops.
    form->timTipTimer();
    EXPECT_FALSE(form->timTip->isActive());
    EXPECT_TRUE(form->timRegister->isActive());
    form->timRegisterTimer();
    EXPECT_FALSE(form->timRegister->isActive());
    EXPECT_EQ(registered, 1);

    // The part after '|' is shown; a hint without '|' is shown whole.
    form->DisplayHint("Show Grid|Show the exercise grid");
    EXPECT_EQ(form->StatusPanelText(), "Show the exercise grid");
    form->DisplayHint("Plain hint");
    EXPECT_EQ(form->StatusPanelText(), "Plain hint");

    form->SetActivePage(apChart);
    form->actSelectAll2Execute();
    // Select-all on the chart does not reach the programmes hook.
    EXPECT_EQ(selects, 0);
    form->SetActivePage(apProgramme);
    form->actSelectAll2->trigger();
    EXPECT_EQ(selects, 1);
}

TEST_F(FormMain, PrintingTheChartHidesItsButtonsAndRestoresThemEvenWhenPrintingFails) {
    HookReset reset;
    auto form = Shown();
    // The panel named pnlChartButtons is hidden while the chart prints.
    auto *buttons = new QWidget(form->Page(apChart));
    buttons->setObjectName("pnlChartButtons");
    QList<bool> backgrounds;
    bool buttonsShownWhilePrinting = true;
    QWidget *printed = nullptr;
    TfrmMain::Hooks().ChartBackgrounds = [&](bool on) { backgrounds << on; };
    TfrmMain::Hooks().PrintImage = [&](QWidget *w, bool) {
        printed = w;
        buttonsShownWhilePrinting = buttons->isVisibleTo(form->Page(apChart));
        throw std::runtime_error("printer gone");
    };
    form->SetActivePage(apChart);
    EXPECT_THROW(form->actPrintExecute(), std::runtime_error);
    // The throw still leaves the buttons shown again and the backgrounds switched off and then
    // back on.
    EXPECT_FALSE(buttonsShownWhilePrinting);
    EXPECT_TRUE(buttons->isVisibleTo(form->Page(apChart)));
    EXPECT_EQ(backgrounds, (QList<bool>{false, true}));
    EXPECT_TRUE(form->ChartBackgrounds());
    EXPECT_EQ(printed, form->Page(apChart));

    TfrmMain::Hooks().PrintImage = [&](QWidget *w, bool preview) { printed = w; EXPECT_TRUE(preview); };
    form->SetActivePage(apLog);
    form->actPrintPreviewExecute();
    // Print preview on the log prints pnlMain with preview set and leaves the backgrounds alone.
    EXPECT_EQ(printed, form->pnlMain);
    EXPECT_EQ(backgrounds.size(), 2);
}

TEST_F(FormMain, ThemeRecoloursTheNavigationPanel) {
    auto form = Shown();
    form->ThemeGalleryClick(1);
    auto *heading = form->findChild<QLabel *>("pnlNavigatorHeading");
    // Both themes give the heading the theme's panel text colour and the options panel the panel
    // colour.
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), clThemePanelText);
    form->ThemeGalleryClick(5);
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), clThemePanelText);
    EXPECT_EQ(form->findChild<QWidget *>("pnlOptions")->palette().color(QPalette::Window), clThemePanel);
}

TEST_F(FormMain, ProgrammeCardsShowWeeksPeriodsTargetsAndTheFirstWeeksDays) {
    HookReset reset;
    hv::SetKeyringAllowed(false);
    auto dm = std::make_unique<TdmHalvoran>();
    TProgrammeObject *tree = ProgrammeObject;
    ASSERT_NE(tree, nullptr);
    tree->SetName("Base block");
    tree->SetWeekCount(2);
    tree->Insert();
    const int prog = tree->ID();
    struct W { int week, period; double target; };
    int firstWeek = 0;
    // Week 0 has period 7, which lies outside the period names, and week 1 has period 1.
    for (W w : {W{0, 7, 3.5}, W{1, 1, 4.25}}) {
        TWeekObject *weeks = tree->Weeks();
        weeks->SetProgID(prog);
        weeks->SetWeek(w.week);
        weeks->SetPeriod(w.period);
        weeks->SetTarget(w.target);
        weeks->Insert();
        if (w.week == 0)
            firstWeek = weeks->ID();
    }
    tree->Locate("ID", prog);
    tree->Weeks()->Locate("ID", firstWeek);
    // The first week gets two exercises on day 1 and one on day 7.
    for (auto [name, day] : {std::pair{"Easy run", 1}, std::pair{"Intervals", 1}, std::pair{"Long ride", 7}}) {
        TExerciseObject *ex = tree->Weeks()->Exercises();
        ex->SetProgID(prog);
        ex->SetWeekID(firstWeek);
        ex->SetExercise(name);
        ex->SetDay(day);
        ex->Insert();
    }
    TfrmMain::Hooks().PeriodNames = [] { return QStringList{"Base", "Build", "Peak", "Race", "Recovery", "Transition", "Other"}; };
    {
        auto form = Shown();
        form->RefreshProgrammes();
        ASSERT_EQ(form->ProgrammeCards().size(), 1);
        const QStringList card = form->ProgrammeCards().first();
        EXPECT_EQ(card[0], "Base block");
        // The card holds the name and week count, then a period per week from index 2, a target
        // per week from index 14, the first week's days from index 26 (day 1 at 26, day 7 at 32),
        // and the id at 33.
        EXPECT_EQ(card[1], "2");
        EXPECT_EQ(card[2], "None");
        EXPECT_EQ(card[3], "Build");
        EXPECT_EQ(card[14], "3.50 hours");
        EXPECT_EQ(card[15], "4.25 hours");
        // Exercises on the same day are joined, each followed by a newline.
        EXPECT_EQ(card[26], "Easy run\nIntervals\n");
        EXPECT_EQ(card[32], "Long ride\n");
        EXPECT_EQ(card[33], QString::number(prog));
        ASSERT_EQ(form->lbxProgrammes->count(), 1);
        EXPECT_EQ(form->lbxProgrammes->item(0)->text(), "Base block");
    }
    dm.reset();
    hv::SetKeyringAllowed(true);
}

TEST_F(FormMain, AStoredPageOutsideTheTenOpensTheHelpPage) {
    for (int stored : {12, -3, 9}) {
        RegWriteInteger(kOptions, "TabIndex", stored);
        RegWriteString(kRoot, "Version", GetFileVersionString());
        auto form = Shown();
        // Stored pages 12 and -3 open the help page; 9 is kept.
        EXPECT_EQ(int(form->ActivePage()), stored == 9 ? 9 : int(apHelp)) << stored;
        form->SetActivePage(apPlanner);
        // The planner page is shown without a frame around the main panel, and the log page with
        // one.
        EXPECT_EQ(form->pnlMain->frameShape(), QFrame::NoFrame);
        form->SetActivePage(apLog);
        EXPECT_NE(form->pnlMain->frameShape(), QFrame::NoFrame);
        form->SetActivePage(THVActivePage(stored == 9 ? 9 : 4));
    }
}

TEST_F(FormMain, StartUpAndCloseStepsOfTheOtherPagesRunInOrder) {
    RegWriteBool(kOptions, "HRCorrection", true);
    RegWriteInteger(kOptions, "DisplayPeriod", int(dpWeek));
    QStringList steps;
    bool lockedWhileSyncing = false;
    TMainPageHooks &h = TfrmMain::Hooks();
    auto step = [&steps](const QString &AName) { return [&steps, AName] { steps << AName; }; };
    h.HideMapBrowser = step("HideMapBrowser");
    h.HookFilterHistory = step("HookFilterHistory");
    h.CreateFloatingWindows = step("CreateFloatingWindows");
    h.DoAthleteTabs = step("DoAthleteTabs");
    h.AthleteTabsChanged = step("AthleteTabsChanged");
    // Loading the chart settings also sets the display period dates, which is why the chart title
    // reads week 1.
    h.LoadChartSettings = [&steps](TfrmMain *AForm, bool AAgain) {
        steps << (AAgain ? "LoadChartSettings(True)" : "LoadChartSettings(False)");
        AForm->SetDisplayPeriodDates(EncodeDate(2016, 1, 4), EncodeDate(2016, 1, 10));
    };
    h.SetDisplayPeriod = [&steps](THVDisplayPeriod APeriod) { steps << "SetDisplayPeriod" + QString::number(APeriod); };
    h.ApplyDeviceChartOptions = step("ApplyDeviceChartOptions");
    h.SetHeartZoneColours = [&steps](const QList<QColor> &AColours) { steps << "HeartZones" + QString::number(AColours.size()); };
    h.SetPowerZoneColours = [&steps](const QList<QColor> &AColours) { steps << "PowerZones" + QString::number(AColours.size()); };
    h.SetLogZoneGroups = [&steps](bool AExercise, bool ATraining) { steps << QString("ZoneGroups%1%2").arg(AExercise).arg(ATraining); };
    h.WirePlanner = step("WirePlanner");
    h.SelectFirstCards = step("SelectFirstCards");
    h.SyncGridCommands = step("SyncGridCommands");
    h.CollapseHeartGroups = step("CollapseHeartGroups");
    h.RestoreLayouts = step("RestoreLayouts");
    // Records whether ChartSettingsLoading is set while the heart chart commands are synced.
    h.SyncHeartChartCommands = [&] { steps << "SyncHeartChartCommands"; lockedWhileSyncing = ChartSettingsLoading; };
    h.StoreChartChoices = step("StoreChartChoices");
    h.StoreLayouts = step("StoreLayouts");
    TfrmMain::CloseHook() = [&steps](TfrmMain *) { steps << "CloseFloatingWindows"; };
    {
        auto form = Shown();
        // Start-up sets HeartRateCorrectionOn from the HRCorrection option and clears the loading
        // flag when it is done.
        EXPECT_TRUE(HeartRateCorrectionOn);
        EXPECT_FALSE(ChartSettingsLoading);
        EXPECT_TRUE(lockedWhileSyncing);
        EXPECT_EQ(form->DisplayPeriod(), dpWeek);
        form->SetActivePage(apChart);
        EXPECT_EQ(form->pnlChartTitle->text(), "Week 1 : 4 January 2016 - 10 January 2016");
        form->close();
    }
    // The chart settings load twice, first with false and then with true; dpWeek is 1; there are 6
    // heart and 7 power colours; on close, the floating windows close before the choices and
    // layouts are stored.
    const QStringList expected = {
        "HideMapBrowser", "DoAthleteTabs", "AthleteTabsChanged", "LoadChartSettings(False)", "SetDisplayPeriod1",
        "ApplyDeviceChartOptions", "HeartZones6", "PowerZones7", "ZoneGroups11", "HookFilterHistory",
        "CreateFloatingWindows", "WirePlanner", "SelectFirstCards", "LoadChartSettings(True)", "SyncGridCommands",
        "CollapseHeartGroups", "RestoreLayouts", "SyncHeartChartCommands", "CloseFloatingWindows",
        "StoreChartChoices", "StoreLayouts"};
    EXPECT_EQ(steps, expected);
    // The global is reset because the option set it for this test.
    HeartRateCorrectionOn = false;
}

TEST_F(FormMain, SyncingTheHeartCommandsUnlocksTheChartsWhenItFails) {
    auto form = Shown();
    TfrmMain::Hooks().SyncHeartChartCommands = [] { throw std::runtime_error("profile"); };
    EXPECT_THROW(form->SyncHeartChartCommands(), std::runtime_error);
    EXPECT_FALSE(ChartSettingsLoading);
    // The hook throws, yet the loading flag is cleared and the bar manager is unlocked.
    EXPECT_FALSE(form->BarManager()->isUpdateLocked());
}

TEST_F(FormMain, ZoneNamesAndColoursReachTheLogAndTheCharts) {
    auto form = Shown();
    QStringList captions;
    QList<QColor> heart, power;
    TfrmMain::Hooks().SetLogHeartZoneCaptions = [&](const QStringList &A) { captions = A; };
    TfrmMain::Hooks().SetHeartZoneColours = [&](const QList<QColor> &A) { heart = A; };
    TfrmMain::Hooks().SetPowerZoneColours = [&](const QList<QColor> &A) { power = A; };
    Options.HRZone1Name = "Easy";
    Options.HRZone5Name = "Max";
    Options.HRZone0Colour = 0x0000FF;  // $BBGGRR: red
    Options.PZone6Colour = 0xFF0000;   // blue
    form->ApplyHeartZoneSettings();
    form->ApplyPowerZoneColours();
    // Five heart zone names, six heart colours for zones 0 to 5, and seven power colours.
    ASSERT_EQ(captions.size(), 5);
    EXPECT_EQ(captions.first(), "Easy");
    EXPECT_EQ(captions.last(), "Max");
    ASSERT_EQ(heart.size(), 6);
    EXPECT_EQ(heart.first(), QColor(255, 0, 0));
    ASSERT_EQ(power.size(), 7);
    EXPECT_EQ(power.last(), QColor(0, 0, 255));
}

TEST_F(FormMain, PageBarsFollowThePage) {
    auto form = Shown();
    TfrmMain::Hooks().PlannerViewOptions = [] {};
    struct Case { THVActivePage page; bool view, exercises, editing, goTo, weeks, periods, heartViews; };
    const Case cases[] = {
        {apPlanner, true, true, false, true, true, false, false},
        {apLog, false, true, true, false, false, false, false},
        {apChart, true, false, false, false, false, true, false},
        {apHeart, true, false, false, false, false, false, true},
        {apUser, false, false, false, false, false, false, false},
        {apHelp, false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.page));
        form->SetActivePage(c.page);
        EXPECT_EQ(!form->barView->isHidden(), c.view);
        EXPECT_EQ(!form->barExercises->isHidden(), c.exercises);
        EXPECT_EQ(!form->barEditing->isHidden(), c.editing);
        EXPECT_EQ(!form->barGoTo->isHidden(), c.goTo);
        EXPECT_EQ(form->actViewBarCaption->isEnabled(), c.goTo);
        EXPECT_EQ(!form->edtLogSearch->isHidden(), c.editing);
        // The planner's week and detail commands show only on the planner; the chart period
        // commands only on the chart; the heart views only on the heart page.
        EXPECT_EQ(form->actPlannerWeeks.first()->isVisible(), c.weeks);
        EXPECT_EQ(form->actPlannerDetail.first()->isVisible(), c.weeks);
        EXPECT_EQ(form->actChartPeriod.first()->isVisible(), c.periods);
        EXPECT_EQ(form->actHeartViews.first()->isVisible(), c.heartViews);
        EXPECT_EQ(!form->btnNavigatorHeartZone->isHidden(), c.heartViews);
        // Every page keeps its task box visible.
        EXPECT_EQ(form->TaskBox(c.page)->isVisibleTo(form.get()), true);
    }
    // A bar command whose page is not built yet stays disabled.
    EXPECT_FALSE(form->actHeartViews.first()->isEnabled());
    int weeks = -1;
    TfrmMain::Hooks().SetPlannerWeeks = [&weeks](int AWeeks) { weeks = AWeeks; };
    form->SetActivePage(apPlanner);
    ASSERT_TRUE(form->actPlannerWeeks.at(1)->isEnabled());
    form->actPlannerWeeks.at(1)->trigger();
    // The second weeks command sets 12 weeks.
    EXPECT_EQ(weeks, 12);
    // The New command shows the page's picture.
    const QImage plain = form->actNewAny->icon().pixmap(32).toImage();
    form->SetActivePage(apGoal);
    // The goals page gives New a different icon; the log page gives the plain one.
    EXPECT_NE(form->actNewAny->icon().pixmap(32).toImage(), plain);
    form->SetActivePage(apLog);
    EXPECT_EQ(form->actNewAny->icon().pixmap(32).toImage(), plain);
}

TEST_F(FormMain, StatusBarToolbarAndCustomise) {
    int reports = 0;
    TfrmMain::Hooks().WeeklyReport = [&reports] { ++reports; };
    auto form = Shown();
    QWidget chart(form.get());
    chart.resize(640, 480);
    TfrmMain::Hooks().HeartChart = [&chart]() -> QWidget * { return &chart; };
    form->resize(1000, 720);
    form->FormResize();
    // FormResize shows the heart chart's size as width x height.
    EXPECT_EQ(form->dxmStatusSize->text(), "640 x 480");
    form->actViewStatusBar->trigger();
    EXPECT_TRUE(form->stbMain->isHidden());
    form->actViewStatusBar->trigger();
    EXPECT_FALSE(form->stbMain->isHidden());
    EXPECT_EQ(form->barStandard->windowTitle(), "Standard");
    form->actViewToolbar->setChecked(false);
    EXPECT_TRUE(form->barStandard->isHidden());
    form->barStandard->show();
    // The toolbar action follows the bar's visibility both ways.
    EXPECT_TRUE(form->actViewToolbar->isChecked());
    // Customise is hidden and disabled.
    EXPECT_FALSE(form->actToolsCustomise->isVisible());
    EXPECT_FALSE(form->actToolsCustomise->isEnabled());
    // The weekly report can be printed exactly when printing can.
    EXPECT_TRUE(form->actWeeklyReport->isEnabled());
    EXPECT_EQ(form->actWeeklyReport->isEnabled(), form->actPrint->isEnabled());
    form->actWeeklyReport->trigger();
    EXPECT_EQ(reports, 1);
}

TEST_F(FormMain, AThemeReachesTheWholeApplicationAndTheRibbonStateIsKept) {
    {
        auto form = Shown();
        form->ThemeGalleryItems().at(3)->trigger();
        // Theme 3 sets the application's skin scheme and checks its gallery item.
        EXPECT_EQ(hv::currentSkinScheme().name, "Office2007Green");
        EXPECT_TRUE(form->ThemeGalleryItems().at(3)->isChecked());
        form->Ribbon()->setShowTabGroups(false);
        form->close();
    }
    auto form = Shown();
    EXPECT_EQ(ThemeIndex, 3);
    // The theme and the minimized ribbon are restored when the window is next created.
    EXPECT_TRUE(form->Ribbon()->isMinimized());
}

TEST_F(FormMain, ASaveTheTableFileRefusesIsToldAndTheProgramGoesOn) {
    auto form = Shown();
    form->SetActivePage(apLog);
    AddExercise(*form, 1);
    form->actSave->trigger();
    // Another program saves the exercises in between.
    {
        // This block changes and saves the exercises file from outside the window.
        hv::DataSet other;
        other.LoadFromFile(GetDataFolder() + "exercises41.hvd");
        other.First();
        other.Edit();
        other.FieldByName("person")->SetAsString("Bob");
        other.Post();
        other.SaveToFile(GetDataFolder() + "exercises41.hvd");
    }
    AddExercise(*form, 2);
    form->actSave->trigger();
    // The second save is refused with a message naming the file and another program.
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("The table file \"")) << hvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(hvtest::dialogs().lastText().contains("another program"));
    // Nothing was lost on either side: the other program's save is whole, this one's rows stay.
    hv::DataSet saved;
    saved.LoadFromFile(GetDataFolder() + "exercises41.hvd");
    // The file keeps the other program's version, one exercise with person Bob, while the window
    // keeps its 2 rows and stays open.
    EXPECT_EQ(saved.RecordCount(), 1);
    saved.First();
    EXPECT_EQ(saved.FieldByName("person")->AsString(), "Bob");
    EXPECT_EQ(form->Tables()->cdsMaster->RecordCount(), 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormMain, ACommandsHintGoesWithItsPage) {
    auto form = Shown();
    auto *hint = form->findChild<QLabel *>(QStringLiteral("stbPanel0"));
    ASSERT_NE(hint, nullptr);
    form->SetActivePage(apLog);
    emit form->actToolsOptions->hovered();
    // Hovering a command shows its status tip in the hint panel.
    ASSERT_EQ(hint->text(), form->actToolsOptions->statusTip());
    ASSERT_FALSE(hint->text().isEmpty());
    form->SetActivePage(apUser);
    // Switching pages clears the hint.
    EXPECT_EQ(hint->text(), QString());
}

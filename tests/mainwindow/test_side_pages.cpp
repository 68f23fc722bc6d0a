// The athletes, goals, programmes, browser, help and favourites pieces of the main window.
#include "LogFixture.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/Install_Dialogs.h"
#include "foundation/HVBaseForm.h"
#include "foundation/HVPanels.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVWebBrowser.h"
#include "foundation/Unit_ObjectProg.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "planner/Form_CustomWeeks.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "platform/ipc/Programs.h"
#include "support/Waits.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace logtest;

namespace {

// Returns the folder that holds the test output directory, not that directory itself: for an
// output directory of "/b/out" it gives "/b". The fixture makes this the program folder so the
// help topics are looked up beneath it.
QString BuildFolder() { return QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath(); }

struct SidePages : LogWindow {
    // The base fixture's setup runs first, so the registry write, the program folder and both
    // installs act on the state it leaves.
    void SetUp() override {
        LogWindow::SetUp();
        // Written before any test calls Show, so every window in this fixture starts with this
        // value false.
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        hv::setProgramFolder(BuildFolder());
        InstallDialogs();
        InstallSidePages();
    }
    // The hooks are static and outlive one window, so they are emptied after the base teardown;
    // otherwise a hook set by one test would still fire in the next. The program folder is cleared
    // for the same reason.
    void TearDown() override {
        LogWindow::TearDown();
        TfrmMain::PageShownHook() = {};
        TfrmMain::NewUserHook() = {};
        TfrmMain::NewGoalHook() = {};
        hv::setProgramFolder(QString());
    }
    // Dereferences without a check, so it may only be used once the window exists and the side
    // pages are installed.
    TAthletesPage &Athletes() { return *AthletesPage(); }
    // Tab labels in display order, so every comparison with them also checks the order.
    QStringList TabTexts(QTabBar *ATabs) {
        QStringList t;
        for (int i = 0; i < ATabs->count(); ++i)
            t << ATabs->tabText(i);
        return t;
    }
    // The captions of the card rows shown besides the title.
    QStringList ShownCaptions() {
        QStringList shown;
        const hv::GridViewData &d = Athletes().vwUser->Data();
        for (int c : d.VisibleColumns())
            if (d.Column(c).name != QLatin1String("vwUserName"))
                shown << d.Column(c).caption;
        return shown;
    }
    QString CardText(const QString &AAthlete, const QString &ARow) {
        const hv::GridViewData &d = Athletes().vwUser->Data();
        hv::Field *name = dm->cdsUser->FieldByName("Name");
        for (int r = 0; r < dm->cdsUser->RecordCount(); ++r)
            if (dm->cdsUser->ValueAt(r, name->Index()).toString() == AAthlete)
                return d.CellTextOfDataRow(r, d.ColumnIndex(ARow));
        return "<none>";
    }
    // Works on a clone of the planner's day cursor, so the planner's own position is left alone.
    // The first row matching both athlete and day code decides the result: a note of "*" means
    // marked. No matching row gives false.
    bool DayMarked(const QString &AAthlete, TDateTime ADate) {
        hv::DataSet days;
        days.CloneCursor(*framePlanner->cdsDays, true);
        for (days.First(); !days.Eof(); days.Next())
            if (days.FieldByName("athlete")->AsString() == AAthlete &&
                days.FieldByName("date")->AsString() == PlannerDayCode(ADate))
                return days.FieldByName("notes")->AsString() == "*";
        return false;
    }
};

} // namespace

TEST_F(SidePages, AthleteTabsFollowTheAthletesAndNamesReachTheCalendarWhole) {
    AddAthlete("Ann");
    Show();
    TframePlanner *frame = framePlanner;
    // One athlete: no "All Athletes", tabs hidden, that athlete chosen.
    EXPECT_EQ(TabTexts(frame->tabCalendar), QStringList{"Ann"});
    EXPECT_FALSE(frame->tabCalendar->isVisibleTo(frame));
    EXPECT_EQ(frame->Athlete(), "Ann");
    EXPECT_EQ(TabTexts(Athletes().lvlUser), (QStringList{"All Athletes", "Ann"}));

    AddAthlete("O'Brien");
    AddAthlete("Cy");
    AddExercise(At(2015, 4, 13), "Run", 1, 10, "Ann");
    AddExercise(At(2015, 4, 14), "Run", 1, 12, "O'Brien");
    // The tabs are rebuilt through the hook. The calendar lists athletes in the order they were
    // added with "All Athletes" last, while the athletes page puts "All Athletes" first.
    TfrmMain::Hooks().DoAthleteTabs();
    EXPECT_EQ(TabTexts(frame->tabCalendar), (QStringList{"Ann", "O'Brien", "Cy", "All Athletes"}));
    EXPECT_TRUE(frame->tabCalendar->isVisibleTo(frame));
    EXPECT_EQ(frame->Athlete(), "Ann") << "the chosen athlete keeps his tab";

    // "O'Brien" filters his exercises only.
    frame->SetSelectedAthlete("O'Brien");
    TfrmMain::Hooks().DoAthleteTabs();
    EXPECT_EQ(frame->Athlete(), "O'Brien");
    EXPECT_TRUE(frame->FilterActive());
    // Applies the frame's filter text to a clone of the master table, so the window's own cursor
    // keeps its state. The name holds an apostrophe, so getting exactly one record back shows the
    // filter text quotes it.
    hv::DataSet planner;
    planner.CloneCursor(*Tables().cdsMaster, true);
    planner.SetFilter(frame->FilterText());
    planner.SetFiltered(true);
    ASSERT_EQ(planner.RecordCount(), 1);
    planner.First();
    EXPECT_EQ(planner.FieldByName("person")->AsString(), "O'Brien");

    // Deleting the chosen athlete among three: "All Athletes", the calendar unfiltered.
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "O'Brien"));
    form->SetActivePage(apUser);
    Options.ConfirmDelete = false;
    form->actDeleteExecute();
    EXPECT_EQ(TabTexts(frame->tabCalendar), (QStringList{"Ann", "Cy", "All Athletes"}));
    EXPECT_EQ(frame->SelectedAthlete(), "");
    EXPECT_EQ(frame->Athlete(), "");
    EXPECT_FALSE(frame->FilterActive());
    EXPECT_EQ(TabTexts(Athletes().lvlUser), (QStringList{"All Athletes", "Ann", "Cy"}));
}

TEST_F(SidePages, EachCardChoiceShowsItsRows) {
    const struct {
        int tag;
        QStringList captions;
    } cases[] = {
        {0, {"Colour", "Date of Birth", "Sex", "Height", "Weight", "Resting HR", "Max HR", "Blood Pressure", "VO2 Max",
             "BMI", "Body Fat %", "Address", "Phone", "Work", "Mobile", "Email", "Web", "Online Email",
             "Online Password", "Comment", "Picture"}},
        {1, {"Date of Birth", "Sex", "Height", "Weight", "Resting HR", "Max HR", "Blood Pressure", "VO2 Max", "BMI",
             "Body Fat %"}},
        {2, {"Address", "Phone", "Work", "Mobile", "Email", "Web"}},
        {3, {"Phone", "Work", "Mobile"}},
        {4, {"Address"}},
        {5, {"Online Email", "Online Password"}},
        {6, {"Email", "Web"}},
        {7, {"Comment"}},
        {8, {"Picture"}},
        {9, {"Last Exercise Date"}},
    };
    // Each choice is compared with the whole caption list. Choice 0 shows everything except the
    // last exercise date, and choice 9 shows only that date.
    AddAthlete("Ann");
    Show();
    for (const auto &c : cases) {
        Athletes().grpCards->button(c.tag)->click();
        EXPECT_EQ(Athletes().CardChoice(), c.tag);
        EXPECT_EQ(ShownCaptions(), c.captions) << "choice " << c.tag;
        const hv::GridViewData &d = Athletes().vwUser->Data();
        // Address and comment stand without their caption; the picture never has one.
        for (int col : d.VisibleColumns()) {
            const QString name = d.Column(col).name;
            const bool bare = name == "vwUserPicture" || (c.tag == 4 && name == "vwUserAddress") ||
                              (c.tag == 7 && name == "vwUserComment");
            EXPECT_EQ(d.Column(col).showCaption, !bare) << c.tag << " " << name.toStdString();
        }
    }
    // Choice 4 took the address's caption away, so this checks that switching back to choice 2
    // brings it back rather than leaving it off.
    Athletes().grpCards->button(2)->click();
    EXPECT_TRUE(Athletes().vwUser->Data().ColumnByName("vwUserAddress")->showCaption);
}

TEST_F(SidePages, LastExerciseDateIsEachAthletesOwnAndUnknownWithoutExercises) {
    AddAthlete("Ann");
    AddAthlete("O'Brien");
    AddAthlete("Obi");
    AddAthlete("Cy");
    Create();
    AddExercise(At(2015, 3, 1), "Run", 1, 10, "Ann");
    AddExercise(At(2015, 5, 20), "Run", 1, 10, "Ann");       // planned, later than today
    AddExercise(At(2015, 2, 2), "Run", 1, 10, "O'Brien");
    // "O'BrienX" shares a prefix with "O'Brien", and O'Brien's expected date stays 2 February,
    // which shows the match is on the whole name.
    AddExercise(At(2015, 4, 1), "Run", 1, 10, "O'BrienX");
    AddExercise(At(2015, 4, 2), "Run", 1, 10, "Obi");
    Show();
    // The planner is filtered to Ann before the card is built, so the closing checks can show that
    // working out the dates leaves its filter, its Filtered flag and its two records untouched.
    hv::DataSet *planner = Tables().cdsPlanner;
    planner->SetFilter(ExactFilter("person", "Ann"));
    planner->SetFiltered(true);
    planner->First();
    Athletes().grpCards->button(9)->click();
    EXPECT_EQ(CardText("Ann", "vwUserLastExerciseDate"), DateToStr(EncodeDate(2015, 5, 20)));
    EXPECT_EQ(CardText("O'Brien", "vwUserLastExerciseDate"), DateToStr(EncodeDate(2015, 2, 2)));
    EXPECT_EQ(CardText("Obi", "vwUserLastExerciseDate"), DateToStr(EncodeDate(2015, 4, 2)));
    // Cy has no exercises, so the cell shows "unknown" rather than being empty.
    EXPECT_EQ(CardText("Cy", "vwUserLastExerciseDate"), "unknown");
    // The calendar's clone is as it was.
    EXPECT_EQ(planner->Filter(), ExactFilter("person", "Ann"));
    EXPECT_TRUE(planner->Filtered());
    EXPECT_EQ(planner->RecordCount(), 2);
}

TEST_F(SidePages, OnlinePasswordShowsOnlyWhetherOneIsStored) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    dm->SetLoginPassword("Ann", "secret");
    Show();
    Athletes().grpCards->button(5)->click();
    // The stored password "secret" has six characters but shows as eight asterisks, so the length
    // is not revealed. An athlete with no password shows an empty cell.
    EXPECT_EQ(CardText("Ann", "vwUserPassword"), "********");
    EXPECT_EQ(CardText("Bob", "vwUserPassword"), "");
}

TEST_F(SidePages, PostedMeasurementReachesItsAthleteAndMarksTheDay) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    Show();
    const TDateTime day = EncodeDate(2015, 3, 3);
    hv::DataSet *stats = dm->cdsStatistics;
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Ann"));
    stats->Append();
    stats->FieldByName("Date")->SetAsDateTime(day);
    stats->FieldByName("Name")->SetAsString("Ann");
    // Each value is copied onto Ann's user record when the row is posted. The values are compared
    // as strings, so 61.5 and 21 are checked in the form the fields print them.
    const QList<QPair<const char *, QVariant>> values = {{"Weight", 61.5}, {"Height", 170.0}, {"MaxHR", 190},
                                                         {"RestHR", 44},   {"VO2Max", 58},    {"BodyFat", 12.5},
                                                         {"BloodPressure", "120/80"},         {"BMI", 21}};
    for (const auto &v : values)
        stats->FieldByName(v.first)->SetValue(v.second);
    stats->Post();
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Ann"));
    for (const auto &v : values)
        EXPECT_EQ(dm->cdsUser->FieldByName(v.first)->AsString(), stats->FieldByName(v.first)->AsString()) << v.first;
    EXPECT_TRUE(DayMarked("Ann", day));
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Bob"));
    // Bob had no measurement posted, so his weight stays empty.
    EXPECT_EQ(dm->cdsUser->FieldByName("Weight")->AsString(), "");

    // stats->First finds the only row, and deleting it must take the mark off the day again.
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Ann"));
    stats->First();
    stats->Delete();
    EXPECT_FALSE(DayMarked("Ann", day));
}

TEST_F(SidePages, GoalsFilterByStatusAndGroupBySeason) {
    // Code "7" and an empty code both read "Uncompleted".
    EXPECT_EQ(GoalStatusText("1"), "Completed");
    EXPECT_EQ(GoalStatusText("4"), "Ahead of Target");
    EXPECT_EQ(GoalStatusText("7"), "Uncompleted");
    EXPECT_EQ(GoalStatusText(""), "Uncompleted");
    AddAthlete("Ann");
    auto goal = [this](const QString &AGoal, int AStatus, TDateTime ADate) {
        dm->cdsGoals->AppendRecord({"Ann", AGoal, AStatus, ADate, QString()});
    };
    goal("Marathon", 4, EncodeDate(2014, 12, 31));
    goal("Ironman", 1, EncodeDate(2015, 1, 1));
    goal("Sub 40", 4, EncodeDate(2015, 6, 1));
    goal("Swim", 7, EncodeDate(2014, 3, 1));
    Show();
    TGoalsPage &page = *GoalsPage();
    hv::GridViewData &d = page.vwGoal->Data();
    QStringList groups;
    for (int g : d.TopGroups())
        groups << d.GroupRowText(d.Group(g)) + QString(" (%1)").arg(d.Group(g).rowCount());
    // Goals are grouped by the year of their date, newest first: 31 December 2014 and 1 March 2014
    // fall in 2014, while 1 January and 1 June 2015 fall in 2015, so each group has two.
    EXPECT_EQ(groups, (QStringList{"Season : 2015 (2)", "Season : 2014 (2)"}));
    ASSERT_TRUE(dm->cdsGoals->Locate("Goal", "Swim"));
    // RecNo counts from 1 and grid data rows count from 0, hence the minus one.
    EXPECT_EQ(d.CellTextOfDataRow(dm->cdsGoals->RecNo() - 1, d.ColumnIndex("vwGoalStatus")), "Uncompleted");

    // Button 5 filters to status 4, which leaves Marathon and Sub 40. Button 0 removes the filter,
    // and all four rows come back.
    page.grpGoals->button(5)->click();
    EXPECT_TRUE(dm->cdsGoals->Filtered());
    EXPECT_EQ(dm->cdsGoals->Filter(), "Status = 4");
    EXPECT_EQ(dm->cdsGoals->RecordCount(), 2);
    EXPECT_EQ(d.RowCount(), 2);
    page.grpGoals->button(0)->click();
    EXPECT_FALSE(dm->cdsGoals->Filtered());
    EXPECT_EQ(d.RowCount(), 4);

    // Ticking the comment box turns on the grid's preview.
    page.chkGoalComment->setChecked(true);
    EXPECT_TRUE(d.previewVisible);
}

TEST_F(SidePages, ProgrammeViewsShowTheirRowsAndCardsFollowTheProgrammes) {
    Show();
    TProgrammesPage &page = *ProgrammesPage();
    // The title column is left out, so only the row captions are compared.
    auto shown = [&page] {
        QStringList rows;
        const hv::GridViewData &d = page.vwProgramme->Data();
        for (int c : d.VisibleColumns())
            if (d.Column(c).name != "rowTitle")
                rows << d.Column(c).caption;
        return rows;
    };
    const QStringList weeks = {"Week 1", "Week 2", "Week 3", "Week 4",  "Week 5",  "Week 6",
                               "Week 7", "Week 8", "Week 9", "Week 10", "Week 11", "Week 12"};
    const struct {
        int tag;
        QStringList rows;
        bool empty;
    } cases[] = {{0, {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, true},
                 {1, {"Weeks"}, true},
                 {2, weeks, false},
                 {3, weeks, false}};
    // The day and week views keep empty rows visible, while both twelve-week views hide them.
    for (const auto &c : cases) {
        page.grpProgrammes->button(c.tag)->click();
        EXPECT_EQ(shown(), c.rows) << c.tag;
        EXPECT_EQ(page.vwProgramme->showEmptyRows, c.empty) << c.tag;
    }
    page.grpProgrammes->button(2)->click();
    EXPECT_EQ(page.vwProgramme->Data().Column(page.vwProgramme->Data().ColumnIndex("vwProgrammeRow1")).caption, "Week 1");

    // Two programmes: two cards after the window's refresh, selection by identifier.
    for (const char *name : {"Base", "Build"}) {
        ProgrammeObject->SetName(name);
        ProgrammeObject->SetWeekCount(2);
        ProgrammeObject->Insert();
    }
    // The grid only shows the two inserted programmes after this refresh.
    form->RefreshProgrammes();
    ASSERT_EQ(page.vwProgramme->Data().RowCount(), 2);
    form->SetActivePage(apProgramme);
    TfrmMain::Hooks().SelectAllProgrammes();
    EXPECT_EQ(TfrmMain::SelectedCountHook()(form.get(), apProgramme), 2);
    EXPECT_EQ(TfrmMain::Hooks().SelectedProgrammeIds().size(), 2);
    // With two cards selected the name is empty, because a name is only given when one card is
    // selected.
    EXPECT_EQ(TfrmMain::Hooks().SelectedProgrammeName(), "") << "a name only for one card";
}

TEST_F(SidePages, BrowserCaptionsPadlockAndQuietHistory) {
    EXPECT_EQ(WebGotoCaption(""), "&Go");
    const QString address = "http://www.example.com/abcdefghijklmnopq"; // 40 characters
    ASSERT_EQ(address.size(), 40);
    EXPECT_EQ(WebGotoCaption(address), "&Go to http://www.example.com/abcdefghi...");
    Show();
    TBrowserCommands &browser = *BrowserCommands();
    EXPECT_EQ(browser.actWebBack->shortcut(), QKeySequence("Alt+Left"));
    EXPECT_EQ(browser.actWebRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(browser.actWebGo->text(), "&Go");
    browser.dxmInternetAddress->setEditText(address);
    // Opening the popup sets the Go To item's caption from the address box.
    browser.mnuBrowserPopup();
    EXPECT_EQ(browser.mnuWebGoto->text(), WebGotoCaption(address));

    // Back with no history raises nothing and shows the start page.
    form->SetActivePage(apLog);
    EXPECT_NO_THROW(browser.actWebBack->trigger());
    EXPECT_EQ(form->ActivePage(), apStartPage);
    EXPECT_TRUE(browser.grpBrowser->isVisibleTo(form.get()));

    // The padlock follows the protocol of the page shown (nothing listens on these ports).
    QSignalSpy loaded(form->webBrowser, &QWebEngineView::loadFinished);
    for (const auto &[url, secure] : {std::pair<QString, bool>{"https://127.0.0.1:9/", true},
                                      std::pair<QString, bool>{"http://127.0.0.1:9/", false}}) {
        loaded.clear();
        browser.dxmInternetAddress->setEditText(url);
        browser.actWebGoExecute();
        ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(hvtest::kWaitMs));
        // Neither load can succeed, so the padlock depends only on the scheme: https shows it and
        // http hides it. The status reads "Done" either way.
        EXPECT_EQ(browser.imgSecure->isVisibleTo(form.get()), secure) << url.toStdString();
        EXPECT_EQ(form->StatusPanelText(), "Done");
    }
    // Leaving the browser for the log hides the browser's group.
    form->SetActivePage(apLog);
    EXPECT_FALSE(browser.grpBrowser->isVisibleTo(form.get()));
}

TEST_F(SidePages, EveryHelpTopicOpensAndAMissingOneWarns) {
    Show();
    TBrowserCommands &browser = *BrowserCommands();
    // Each of the 21 listed topics must exist as an .htm file under the help folder of the build
    // folder that SetUp set.
    ASSERT_EQ(browser.lbxHelp->count(), 21);
    for (int i = 0; i < browser.lbxHelp->count(); ++i) {
        const QString topic = browser.lbxHelp->item(i)->text();
        EXPECT_TRUE(QFileInfo::exists(TfrmMain::HelpFolder() + topic + ".htm")) << topic.toStdString();
    }
    // The list is cleared so the emptiness check sees only boxes raised by this click.
    hvtest::dialogs().shown.clear();
    browser.lbxHelp->setCurrentRow(6);
    browser.lbxHelpClick();
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // Loading is asynchronous, so the test waits for the page. Row 6 must open Planning.htm.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->webHelp->url().toLocalFile().endsWith("/help/Planning.htm"); },
                                hvtest::kWaitMs))
        << form->webHelp->url().toString().toStdString();

    // A program folder without the page.
    QTemporaryDir folder;
    hv::setProgramFolder(folder.path());
    browser.lbxHelpClick();
    EXPECT_EQ(hvtest::dialogs().lastText(), "The help file could not be found.  Please contact Halvoran support.");
    // The build folder is restored before the online check.
    hv::setProgramFolder(BuildFolder());

    // With online help ticked, the local topic list is disabled.
    form->chkHelpOnline->setChecked(true);
    EXPECT_FALSE(browser.lbxHelp->isEnabled());
    form->chkHelpOnline->setChecked(false);
    EXPECT_TRUE(browser.lbxHelp->isEnabled());
}

TEST_F(SidePages, FavouritesMenusListTheirSectionAndStartAnExercise) {
    // One registry key under Favourites\Entry gives the entry menu a single "Easy Run" item, and
    // the log section, with no keys, shows "(empty)".
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Easy Run", "Sport", "Run");
    Show();
    TFavouritesMenus &menus = *FavouritesMenus();
    auto items = [](QMenu *AMenu) {
        QStringList texts;
        for (QAction *a : AMenu->actions())
            texts << a->text();
        return texts;
    };
    menus.FavouritesPopup(menus.Log1);
    EXPECT_EQ(items(menus.Log1), QStringList{"(empty)"});
    menus.FavouritesPopup(menus.Entry1);
    ASSERT_EQ(items(menus.Entry1), QStringList{"Easy Run"});
    menus.Entry1->actions().first()->trigger();
    // Triggering the item starts a new exercise from that favourite in the recording editor.
    EXPECT_EQ(TRecordingEditor::calls(), QStringList{"new:Easy Run"});

    // Adding works on the log, chart and start pages only.
    form->SetActivePage(apHeart);
    menus.actFavouritesAdd->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You can only add Exercises to Favourites.");
}

TEST_F(SidePages, CustomWeeksLeavesTheButtonOfTheSpanShownDown) {
    Show();
    form->SetActivePage(apPlanner);
    // Index 1 of the weeks actions is the twelve-week span and index 3 is Custom Weeks.
    QAction *twelve = form->actPlannerWeeks.at(1);
    QAction *custom = form->actPlannerWeeks.at(3);
    EXPECT_EQ(custom->text(), "Custom Weeks");
    int answer = 12;
    int result = mrOk;
    // Stands in for running the dialog. It captures answer and result by reference, so changing
    // them before each trigger sets what the next dialog returns.
    SetModalRunner([&](QDialog *AForm) {
        if (auto *weeks = qobject_cast<TfrmCustomWeeks *>(AForm))
            weeks->edtWeeks->setValue(answer);
        return result;
    });
    custom->trigger();
    // Twelve weeks chosen through Custom Weeks matches the twelve-week button, so that button is
    // checked and Custom is not.
    EXPECT_EQ(framePlanner->Weeks(), 12);
    EXPECT_TRUE(twelve->isChecked());
    EXPECT_FALSE(custom->isChecked());

    answer = 30;
    result = mrCancel;
    // A cancelled dialog leaves the span at 12 even though 30 was typed.
    custom->trigger();
    EXPECT_EQ(framePlanner->Weeks(), 12);
    EXPECT_TRUE(twelve->isChecked());
    answer = 9;
    result = mrOk;
    // Nine weeks matches no fixed span, so Custom Weeks is the checked one.
    custom->trigger();
    EXPECT_EQ(framePlanner->Weeks(), 9);
    EXPECT_TRUE(custom->isChecked());
}

// Pictures of the pages with a small diary: two athletes, goals of two seasons, two programmes.
TEST_F(SidePages, PicturesOfThePages) {
    AddAthlete("Ann", "ann@example.com");
    AddAthlete("O'Brien", "ob@example.com");
    // The first user record, Ann's, gets weight, max HR and an address, so her cards have values
    // to show.
    dm->cdsUser->First();
    dm->cdsUser->Edit();
    dm->cdsUser->FieldByName("Weight")->SetAsFloat(61.5);
    dm->cdsUser->FieldByName("MaxHR")->SetAsInteger(190);
    dm->cdsUser->FieldByName("Address")->SetAsString("12 Mill Lane, Hebden");
    dm->cdsUser->Post();
    dm->cdsGoals->AppendRecord({"Ann", "Half marathon under 1:45", 3, EncodeDate(2014, 10, 12), "Autumn race"});
    dm->cdsGoals->AppendRecord({"O'Brien", "Swim 3 km without a stop", 1, EncodeDate(2014, 12, 20), QString()});
    dm->cdsGoals->AppendRecord({"Ann", "First triathlon", 0, EncodeDate(2015, 6, 7), "Sprint distance"});
    const QList<QPair<QString, int>> programmes = {{"Base Building", 4}, {"10 km Build", 6}};
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Easy Run", "Sport", "Run");
    for (const auto &p : programmes) {
        ProgrammeObject->SetName(p.first);
        ProgrammeObject->SetWeekCount(p.second);
        ProgrammeObject->Insert();
        const int id = ProgrammeObject->ID();
        // Each week row is tied to its programme by id. Its period cycles through week % 3 and its
        // target rises by half a unit a week, so week 3 has period 0 and target 5.5.
        for (int week = 0; week < p.second; ++week) {
            ProgrammeObject->Locate("ID", id);
            ProgrammeObject->Weeks()->SetProgID(id);
            ProgrammeObject->Weeks()->SetWeek(week);
            ProgrammeObject->Weeks()->SetPeriod(week % 3);
            ProgrammeObject->Weeks()->SetTarget(4 + week * 0.5);
            ProgrammeObject->Weeks()->Insert();
        }
        ProgrammeObject->Locate("ID", id);
        ProgrammeObject->Weeks()->Locate("Week", 0);
        // Three exercises, on days 1, 3 and 6, go into week 0 of each programme.
        for (int day : {1, 3, 6}) {
            TExerciseObject *e = ProgrammeObject->Weeks()->Exercises();
            e->SetProgID(id);
            e->SetWeekID(ProgrammeObject->Weeks()->ID());
            e->SetDay(day);
            e->SetExercise("Easy Run");
            e->SetDuration(1 / 24.0);
            e->SetDistance(10);
            e->Insert();
        }
    }
    // As in the last-exercise test, the window is created before the exercises are added and shown
    // afterwards.
    Create();
    AddExercise(At(2015, 4, 12), "Run", 1, 10, "Ann");
    AddExercise(At(2015, 4, 14), "Swim", 1, 2000, "O'Brien");
    // A fixed screen size and window size keep the pictures the same on any display. The override
    // is cleared at the end of the test.
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
    Show();
    form->resize(1200, 760);
    const QString folder = hvtest::outputDir() + "/side_pages";
    QDir().mkpath(folder);
    // Pending events are processed before each grab, so the picture shows the page after its last
    // change.
    auto shot = [&](const QString &AName) {
        hvtest::flushEvents();
        EXPECT_TRUE(form->grab().save(folder + "/" + AName + ".png")) << AName.toStdString();
    };
    form->SetActivePage(apUser);
    shot("athletes_latest_statistics");
    for (int tag : {0, 4, 9}) {
        AthletesPage()->grpCards->button(tag)->click();
        shot(QString("athletes_choice_%1").arg(tag));
    }
    // Index 0 of the level list is "All Athletes", so index 1 is Ann.
    AthletesPage()->lvlUser->setCurrentIndex(1);
    shot("athletes_level_ann");
    form->SetActivePage(apGoal);
    GoalsPage()->chkGoalComment->setChecked(true);
    shot("goals");
    form->SetActivePage(apProgramme);
    for (int tag = 0; tag < 4; ++tag) {
        ProgrammesPage()->grpProgrammes->button(tag)->click();
        shot(QString("programmes_view_%1").arg(tag));
    }
    form->SetActivePage(apHelp);
    BrowserCommands()->lbxHelp->setCurrentRow(10);
    QSignalSpy loaded(form->webHelp, &QWebEngineView::loadFinished);
    BrowserCommands()->lbxHelpClick();
    // The help page loads asynchronously, so its picture is only taken once loading has finished.
    EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(hvtest::kWaitMs));
    shot("help_athletes");
    form->SetActivePage(apLog);
    shot("log_custom_views");
    TfrmHVBase::SetScreenSizeOverride(QSize());
}

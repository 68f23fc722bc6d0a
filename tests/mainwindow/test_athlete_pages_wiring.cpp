// The athletes, goals and programmes pages as the program installs them (InstallModules and
// the real main window, over a small diary): their exports, the training-zone link to the
// athlete editor, New inside that editor, a measurement added and abandoned, where the
// athlete cards keep their rows, the goals view's kept layout, a deleted athlete leaving
// the training chart's filter, and dates typed into measurements.
#include "app/Modules.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserMaintenance.h"
#include "foundation/Form_Email.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/Unit_ObjectProg.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "planner/PlannerModule.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/credentials/Credentials.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ipc/Programs.h"
#include "platform/mail/SmtpTestListener.h"
#include "support/CellTyping.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/TypingWays.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kCardsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\User");
const QString kEarlierCardsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\UserGrid");

// Each test starts from a data module that already holds a sport, two athletes, a goal and a
// two-week programme, with the modules installed as the program installs them. Every modal window
// the code under test opens is handed to the oldest function in scripts, so a test queues one
// script with Next for each window it expects, in the order they will open.
struct AthletePagesWiring : ::testing::Test {
    // Owns the data module; TearDown resets it last, after the window and every hook are gone.
    std::unique_ptr<TdmHalvoran> dm;
    // The main window between Start and Finish, otherwise null; TearDown uses it to tell whether
    // the window still has to be closed.
    TfrmMain *form = nullptr;
    // The athlete-editor class in force before InstallModules ran; TearDown puts it back so later
    // tests see the class they had before.
    TfrmHVMaintenanceClass savedEditor;
    // Scripts for the modal windows still to come, used front first; one is removed each time a
    // window opens.
    std::deque<std::function<int(QDialog *)>> scripts;

    // The registry values are written before the data module and the window exist, so both read
    // them when they start.
    void SetUp() override {
        // No pause before the window's startup work runs, so it is done by the time Start returns.
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        // Stored passwords stay out of the system keyring during these tests; TearDown allows the
        // keyring again.
        hv::SetKeyringAllowed(false);
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
        // Read here, before InstallModules, so the class restored in TearDown is the one in force
        // before this test.
        savedEditor = MaintenanceFormClass();
        dm = std::make_unique<TdmHalvoran>();
        // A diary that is past its first start: a sport, two athletes, a goal, a programme.
        dm->cdsSport->AppendRecord({"Run"});
        AddAthlete("Ann", "ann@example.org", 61.5, 1.7, 190);
        AddAthlete("Bob", "bob@example.org", 80, 1.85, 180);
        dm->cdsGoals->AppendRecord({"Ann", "Sub 3 marathon", 0, EncodeDate(2026, 4, 12)});
        ProgrammeObject->SetName("Base Build");
        ProgrammeObject->SetWeekCount(2);
        ProgrammeObject->Insert();
        InstallModules();
        // A window with no script left is reported as a failure and cancelled rather than waited
        // on, so an unexpected window cannot hang the test.
        SetModalRunner([this](QDialog *AForm) {
            if (scripts.empty()) {
                ADD_FAILURE() << "no script for " << AForm->metaObject()->className();
                return int(mrCancel);
            }
            auto script = std::move(scripts.front());
            scripts.pop_front();
            return script(AForm);
        });
    }
    // The window is closed first, while the hooks it may call are still installed; the hooks are
    // then reset to default values, since they would otherwise carry this test's functions into
    // later tests.
    void TearDown() override {
        if (form)
            Finish();
        // A script left unused means a window the test expected never opened.
        EXPECT_TRUE(scripts.empty()) << scripts.size() << " windows expected but not shown";
        SetModalRunner({});
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::SelectedCountHook() = {};
        TfrmMain::PlannerSelectedDaysHook() = {};
        TfrmMain::PageShownHook() = {};
        TfrmMain::NewUserHook() = {};
        TfrmMain::NewGoalHook() = {};
        TfrmMain::NewProgrammeHook() = {};
        TfrmMain::NewHeartExerciseHook() = {};
        PlannerEntryPoints() = TPlannerEntryPoints();
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        hv::SetKeyringAllowed(true);
        ThemeIndex = 0;
        ApplySkinIndex(0);
        dm.reset();
    }

    // Appends one athlete row to the user table and posts it, so it is saved in the table before
    // the window starts.
    void AddAthlete(const QString &AName, const QString &AEmail, double AWeight, double AHeight, int AMaxHR) {
        hv::DataSet *users = dm->cdsUser;
        users->Append();
        users->FieldByName("Name")->SetAsString(AName);
        users->FieldByName("Email")->SetAsString(AEmail);
        users->FieldByName("Weight")->SetAsFloat(AWeight);
        users->FieldByName("Height")->SetAsFloat(AHeight);
        users->FieldByName("MaxHR")->SetAsInteger(AMaxHR);
        users->Post();
    }
    // The window as the program creates and shows it.
    void Start() {
        // frmMain is set too, so code that reaches the main window through it finds this one.
        form = new TfrmMain(nullptr);
        frmMain = form;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
    }
    void Finish() {
        // Without this, closing could ask to confirm the exit, a modal window no script answers.
        Options.ConfirmExit = false;
        form->close();
        // Called before delete; both pointers are cleared afterwards so TearDown does not close
        // the window twice.
        form->FormDestroyOnce();
        delete form;
        form = frmMain = nullptr;
    }

    // The next modal window is a T, driven by AScript; it answers its modal result.
    template <class T> void Next(std::function<void(T &)> AScript) {
        scripts.push_back([AScript](QDialog *AForm) {
            auto *window = qobject_cast<T *>(AForm);
            if (!window) {
                ADD_FAILURE() << "unexpected window " << AForm->metaObject()->className();
                return int(mrCancel);
            }
            // The window is shown so that the script's clicks and typing reach its widgets.
            window->show();
            AScript(*window);
            // The script decides the result: whatever modal result it left on the window is what
            // the opener gets.
            return window->ModalResult();
        });
    }

    QString Athlete(const QString &AName, const QString &AField) {
        hv::DataSet rows;
        rows.CloneCursor(*dm->cdsUser, true);
        return rows.Locate("Name", AName) ? rows.FieldByName(AField)->AsString() : QStringLiteral("<none>");
    }
    // Scans the planner's days for the athlete's row on that day; true only when its notes are
    // exactly "*", and false when there is no such row.
    bool DayMarked(const QString &AAthlete, TDateTime ADate) {
        hv::DataSet days;
        days.CloneCursor(*framePlanner->cdsDays, true);
        for (days.First(); !days.Eof(); days.Next())
            if (days.FieldByName("athlete")->AsString() == AAthlete &&
                days.FieldByName("date")->AsString() == PlannerDayCode(ADate))
                return days.FieldByName("notes")->AsString() == "*";
        return false;
    }
    // An empty array when the file cannot be opened, so a missing export shows as content not
    // found.
    static QByteArray FileText(const QString &AFile) {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(AthletePagesWiring, EachPagesExportsWriteItsGridAndExportInEmailMailsIt) {
    // The email settings point at a local SMTP listener, so every mail sent can be counted and
    // read from server.messages().
    hvtest::SmtpTestListener server;
    RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
    RegWriteInteger(EmailRegistryKey, "Port", server.port());
    RegWriteString(EmailRegistryKey, "Sender", "me@example.org");
    Start();
    QAction *mail = form->findChild<QAction *>("dxmExportEmail");
    ASSERT_NE(mail, nullptr);
    const struct {
        THVActivePage page;
        QAction *command;
        const char *file;
        const char *content;  // found in the file; empty: a spreadsheet (a zip file)
        const char *subject;  // of the mail; empty: nothing is mailed from this page
    } cases[] = {
        {apUser, form->actExportXML, "athletes.xml", "Ann", "Halvoran Athletes"},
        {apUser, form->actExportText, "athletes.txt", "Bob", "Halvoran Athletes"},
        {apGoal, form->actExportHTML, "goals.html", "Sub 3 marathon", ""},
        {apGoal, form->actExportExcel, "goals.xlsx", "", ""},
        {apProgramme, form->actExportText, "programmes.txt", "Base Build", "Halvoran Training Programme"},
        {apProgramme, form->actExportXML, "programmes.xml", "Base Build", "Halvoran Training Programme"},
    };
    // Each case selects its page, checks that the command is enabled there, sets the mail toggle,
    // answers the save dialog with a path in the home folder, runs the command, and then checks
    // the file, the page's last-export hook and the mails sent.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        form->SetActivePage(c.page);
        QApplication::processEvents();
        ASSERT_TRUE(c.command->isEnabled());
        // A case with a subject expects a mail; only then is the mail toggle checked and an email
        // window scripted.
        const bool mailed = *c.subject != 0;
        mail->setChecked(mailed);
        if (mailed)
            Next<TfrmEmail>([](TfrmEmail &AForm) {
                // The recipient is picked by text from the address list, which holds the athletes'
                // addresses, here Ann's.
                AForm.cbxEmailAddress->setCurrentIndex(AForm.cbxEmailAddress->findText("ann@example.org"));
                AForm.btnOKClick();
            });
        // Counted before the export, so each case checks the change its own command made.
        const int before = int(server.messages().size());
        const QString path = hvtest::homeDir() + "/" + c.file;
        // The next file dialog answers with this path, so the export is written where the test
        // reads it.
        hvtest::dialogs().answerFiles({path});
        c.command->trigger();
        const QByteArray text = FileText(path);
        if (*c.content)
            EXPECT_TRUE(text.contains(c.content)) << text.left(300).toStdString();
        else
            EXPECT_TRUE(text.startsWith("PK"));
        // The page's last-export hook must be installed and must report the very path the dialog
        // answered.
        ASSERT_TRUE(TfrmMain::Hooks().LastExportFile.value(c.page));
        EXPECT_EQ(TfrmMain::Hooks().LastExportFile.value(c.page)(), path);
        if (mailed) {
            // Exactly one more message; on failure the last dialog text is printed, which shows
            // why no mail went out.
            ASSERT_EQ(int(server.messages().size()), before + 1) << hvtest::dialogs().lastText().toStdString();
            EXPECT_TRUE(server.messages().last().contains(QByteArray("Subject: ") + c.subject + "\r\n"));
            // The attachment keeps the exported file's name.
            EXPECT_TRUE(server.messages().last().contains(QByteArray("filename=\"") + c.file + "\""));
        } else {
            EXPECT_EQ(int(server.messages().size()), before);
        }
    }
    // An athlete's measurements shown on the athletes page stay shown after an export.
    AthletesPage()->lvlUser->setCurrentIndex(1);
    // Done after the measurements level was chosen, so the export runs while that view is showing.
    form->SetActivePage(apUser);
    mail->setChecked(false);
    hvtest::dialogs().answerFiles({hvtest::homeDir() + "/again.html"});
    form->actExportHTML->trigger();
    EXPECT_TRUE(FileText(hvtest::homeDir() + "/again.html").contains("Ann"));
    // The athletes grid must still show the measurements view, not switch back to another view,
    // once the export has run.
    EXPECT_EQ(AthletesPage()->User->ActiveView(), AthletesPage()->vwStatistics);
}

// Bob is made the focused athlete, and the zone hook is called first for heart zones and then for
// power zones; each call must open Bob's editor on the matching page.
TEST_F(AthletePagesWiring, TrainingZoneBarsOpenTheFocusedAthletesZonePages) {
    Start();
    ASSERT_TRUE(TfrmMain::Hooks().OpenAthleteZones);
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Bob"));
    for (const bool power : {false, true}) {
        Next<TUserMaintenance>([power](TUserMaintenance &AForm) {
            EXPECT_EQ(AForm.edtName->text(), "Bob");
            EXPECT_EQ(AForm.Page(), power ? TUserMaintenance::pgPowerZones : TUserMaintenance::pgHeartZones);
            AForm.ClickButton(AForm.btnCancel);
        });
        TfrmMain::Hooks().OpenAthleteZones(power);
    }
}

// Ann's editor gets a phone number and New; New has to save Ann and then open a second editor for
// a new athlete, which here is named Cy and saved with OK.
TEST_F(AthletePagesWiring, NewInsideTheAthleteEditorSavesItThenOpensANewAthlete) {
    Start();
    form->SetActivePage(apUser);
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Ann"));
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_TRUE(AForm.dxmNew->isEnabled());
        AForm.edtPhone->setText("0123");
        AForm.dxmNew->trigger();
    });
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_TRUE(AForm.edtName->isEnabled()) << "a new athlete's name can be typed";
        EXPECT_EQ(AForm.edtName->text(), "");
        AForm.edtName->setText("Cy");
        AForm.ClickButton(AForm.btnOK);
    });
    // Opens the focused athlete's editor, which takes the first queued script; the second script
    // is then taken by the editor that New opens.
    form->actOpen->trigger();
    EXPECT_EQ(Athlete("Ann", "Phone"), "0123");
    EXPECT_EQ(Athlete("Cy", "Name"), "Cy");
    // After both editors close, the table must be back in browse mode, with nothing left in insert
    // or edit.
    EXPECT_EQ(dm->cdsUser->State(), hv::DataSetState::Browse);
    QTabBar *levels = AthletesPage()->lvlUser;
    // The new athlete also appears as the last tab of the athletes level bar.
    EXPECT_EQ(levels->tabText(levels->count() - 1), "Cy");

    // Refused by OK (another athlete's name): the editor stays open and no second one comes.
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Cy"));
    // The name field is enabled first so the duplicate name can be typed. Because only one script
    // is queued, a second editor opened by New would fail the test in the modal runner.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.edtName->setEnabled(true);
        AForm.edtName->setText("Ann");
        AForm.dxmNew->trigger();
        EXPECT_EQ(AForm.ModalResult(), mrNone);
        EXPECT_FALSE(AForm.NewRequested());
        AForm.ClickButton(AForm.btnCancel);
    });
    form->actOpen->trigger();
    EXPECT_EQ(Athlete("Cy", "Name"), "Cy");
}

// Three rounds in Ann's editor: an Add that is cancelled, an Add with a weight typed, and an Add
// left empty.
TEST_F(AthletePagesWiring, AMeasurementAddedAndAbandonedLeavesNoTrace) {
    Start();
    const QString today = DateToStr(Date());
    // Add, then Cancel: the date was offered, nothing was completed.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_EQ(AForm.Page(), TUserMaintenance::pgMeasurements);
        // Add must open the editor of the Date column on the new row, set to today.
        AForm.btnAddStatisticClick();
        auto *date = qobject_cast<hv::DateTimeEdit *>(AForm.grdStatistics->ActiveEditor());
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(AForm.grdStatistics->EditingColumn(),
                  AForm.grdStatistics->Data().ColumnIndex("vwStatisticsDate"));
        EXPECT_EQ(date->date(), DateTimeToQDateTime(Date()).date());
        AForm.ClickButton(AForm.btnCancel);
    });
    // Opens Ann's editor, which takes the script queued above.
    AthletesPage()->dxmAthleteListClick("Ann");
    // The cancelled Add left no row, none of Ann's values changed, and no planner day was marked.
    EXPECT_EQ(dm->cdsStatistics->RecordCount(), 0);
    EXPECT_EQ(Athlete("Ann", "Weight"), "61.5");
    EXPECT_EQ(Athlete("Ann", "Height"), "1.7");
    EXPECT_EQ(Athlete("Ann", "MaxHR"), "190");
    EXPECT_FALSE(DayMarked("Ann", Date()));

    // The date taken and a weight typed: a measurement of today, whose empty values leave
    // the athlete's as they were.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        // PostEditor takes the offered date as it stands; the weight is then typed into its own
        // cell.
        AForm.btnAddStatisticClick();
        AForm.grdStatistics->PostEditor();
        hv::GridTableView *grid = AForm.grdStatistics;
        const int weight = grid->Data().ColumnIndex("vwStatisticsWeight");
        ASSERT_TRUE(grid->EditCell(grid->FocusedDataRow(), weight));
        QTest::keyClicks(grid->ActiveEditor(), "60");
        // Even with Cancel, the measurement with its weight is kept, as the checks below require.
        AForm.ClickButton(AForm.btnCancel);
    });
    AthletesPage()->dxmAthleteListClick("Ann");
    hv::DataSet rows;
    rows.CloneCursor(*dm->cdsStatistics, true);
    ASSERT_EQ(rows.RecordCount(), 1);
    rows.First();
    EXPECT_EQ(rows.FieldByName("Date")->AsString(), today);
    EXPECT_EQ(rows.FieldByName("Weight")->AsString(), "60");
    // The measurement's weight became Ann's weight, while Height and MaxHR, left empty in the row,
    // stay as they were.
    EXPECT_EQ(Athlete("Ann", "Weight"), "60");
    EXPECT_EQ(Athlete("Ann", "Height"), "1.7");
    EXPECT_EQ(Athlete("Ann", "MaxHR"), "190");
    // A kept measurement marks its day in the planner.
    EXPECT_TRUE(DayMarked("Ann", Date()));

    // A second Add whose row stays empty is taken back without clearing today's mark.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.btnAddStatisticClick();
        // The row gets its date but no value, and must be dropped on OK.
        AForm.grdStatistics->PostEditor();
        AForm.ClickButton(AForm.btnOK);
    });
    AthletesPage()->dxmAthleteListClick("Ann");
    EXPECT_EQ(dm->cdsStatistics->RecordCount(), 1);
    // Dropping the empty row leaves the mark made by today's earlier measurement.
    EXPECT_TRUE(DayMarked("Ann", Date()));
}

// A row stored under the earlier key must move to the athletes key when the window starts, and
// clicking a card mode must store its rows under the athletes key when the window closes.
TEST_F(AthletePagesWiring, AthleteCardsKeepTheirRowsUnderTheAthletesKey) {
    // Rows stored by an earlier version move over once.
    RegWriteBool(kEarlierCardsKey + "\\Rows", "vwUserPhone", true);
    Start();
    // The earlier key is removed once its rows have moved.
    EXPECT_FALSE(RegKeyExists(kEarlierCardsKey));
    EXPECT_TRUE(RegReadBool(kCardsKey + "\\Rows", "vwUserPhone", false));
    AthletesPage()->grpCards->button(3)->click();  // telephone numbers only
    Finish();
    // Read after Finish, since the rows are written when the window closes.
    EXPECT_TRUE(RegReadBool(kCardsKey + "\\Rows", "vwUserMobile", false));
    EXPECT_FALSE(RegReadBool(kCardsKey + "\\Rows", "vwUserWeight", true));
    EXPECT_FALSE(RegKeyExists(kEarlierCardsKey));
}

// The goals view's grouping, sort, footer summary and filter are changed, the window is closed,
// and a fresh window must show the same layout.
TEST_F(AthletePagesWiring, TheGoalsLayoutWithItsFilterAndSummariesIsKeptFromOneRunToTheNext) {
    Start();
    hv::GridViewData &goals = GoalsPage()->vwGoal->Data();
    // Grouping by date is removed first, so the athlete column is the only grouped column checked
    // below.
    goals.Ungroup(goals.ColumnIndex("vwGoalDate"));
    goals.GroupBy(goals.ColumnIndex("vwGoalAthlete"));
    goals.SetSort(goals.ColumnIndex("vwGoalGoal"), hv::SortOrder::Ascending);
    goals.ColumnByName("vwGoalGoal")->footerKind = hv::SummaryKind::Count;
    hv::GridFilter filter;
    hv::FilterCondition onlyAnn;
    onlyAnn.column = "vwGoalAthlete";
    onlyAnn.op = hv::FilterOp::Equal;
    onlyAnn.value = "Ann";
    filter.conditions.push_back(onlyAnn);
    goals.SetFilter(filter, false);
    // Closing the window is what stores the layout that the second Start reads back.
    Finish();

    Start();
    hv::GridViewData &again = GoalsPage()->vwGoal->Data();
    // Only the athlete column is grouped; the date grouping did not come back.
    EXPECT_EQ(again.GroupedColumns(), std::vector<int>{again.ColumnIndex("vwGoalAthlete")});
    EXPECT_EQ(again.ColumnByName("vwGoalGoal")->sortOrder, hv::SortOrder::Ascending);
    EXPECT_EQ(again.ColumnByName("vwGoalGoal")->footerKind, hv::SummaryKind::Count);
    EXPECT_TRUE(again.Filter() == filter);
}

// Deleting an athlete on the athletes page must take that athlete's name out of the training
// chart's athlete filter.
TEST_F(AthletePagesWiring, ADeletedAthleteLeavesTheTrainingChartsAthleteFilter) {
    Start();
    THVCheckCombo *athletes = ChartPage()->cbxFilter2;
    // Reads the combo's texts at each call, so the same lambda shows the list before and after the
    // delete.
    auto items = [athletes] {
        QStringList texts;
        for (int i = 0; i < athletes->count(); ++i)
            texts << athletes->itemText(i);
        return texts;
    };
    ASSERT_EQ(items(), (QStringList{"Ann", "Bob"}));
    form->SetActivePage(apUser);
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Bob"));
    // The confirmation is answered Yes before the command runs, so the delete goes ahead.
    hvtest::dialogs().answer(mrYes);  // "Delete now?"
    form->actDelete->trigger();
    ASSERT_EQ(Athlete("Bob", "Name"), "<none>");
    EXPECT_EQ(items(), QStringList{"Ann"});
}

namespace measurement_dates {

// One date typed into a measurement's Date cell: the keys and the date they give (none:
// refused, the date before kept).
struct TDateTyping {
    // Keys as they are typed into the date cell.
    QString keys;
    // The date the cell should take, or nullopt when the keys must be refused.
    std::optional<QDate> expected;
};

// With AOrder "dMy", otherOrder is "Mdy", so 31 December typed in that order puts 31 where the
// month goes and must be refused. The first three entries are the same date keyed as a whole date,
// with a month name and as bare digits, each accepted; the last entry types 30 February, which the
// test expects to give 28 February.
QList<TDateTyping> DateTypings(const QString &AOrder) {
    QString otherOrder = AOrder;
    std::swap(otherOrder[otherOrder.indexOf('d')], otherOrder[otherOrder.indexOf('M')]);
    return {
        {hvtest::KeysForDate(AOrder, {2025, 12, 31}, hvtest::DateKeys::Whole), QDate(2025, 12, 31)},
        {hvtest::KeysForDate(AOrder, {2025, 12, 31}, hvtest::DateKeys::MonthName), QDate(2025, 12, 31)},
        {hvtest::KeysForDate(AOrder, {2025, 12, 31}, hvtest::DateKeys::Digits), QDate(2025, 12, 31)},
        {hvtest::KeysForDate(otherOrder, {2025, 12, 31}, hvtest::DateKeys::Whole), std::nullopt},
        {hvtest::KeysForDate(AOrder, {2025, 2, 28}, hvtest::DateKeys::Whole).replace("28", "30"), QDate(2025, 2, 28)},
    };
}

// The date and time of day the measurement row holds: the one with a weight, or the new one.
QDateTime Held(hv::DataSet *ARows, bool ANew) {
    // The test's existing row has weight 70 and a new row has none, so the zero-weight test tells
    // the two apart; an invalid QDateTime means no such row.
    hv::DataSet rows;
    rows.CloneCursor(*ARows, true);
    for (rows.First(); !rows.Eof(); rows.Next())
        if ((rows.FieldByName("Weight")->AsFloat() == 0) == ANew)
            return DateTimeToQDateTime(rows.FieldByName("Date")->AsDateTime());
    return {};
}

// Where the grid shows that row.
int PositionOf(hv::GridTableView *AGrid, bool ANew) {
    // The grid's display order can differ from the table's, so each display position is mapped to
    // its data row before the weight is read; -1 when no row matches.
    const hv::GridViewData &view = AGrid->Data();
    hv::DataSet *rows = view.dataSet();
    const int weight = rows->FieldByName("Weight")->Index();
    for (int position = 0; position < view.RowCount(); ++position)
        if ((rows->ValueAt(view.DataRowAt(position), weight).toDouble() == 0) == ANew)
            return position;
    return -1;
}

} // namespace measurement_dates

// A date typed into the Date cell of a measurement, in the athlete editor as the athletes page
// opens it, under the system's date formats: read by the program's date field whole, with each
// way the cell's editing ends; a text that is no date is shown refused on the cell, which keeps
// its date (and a measurement's time of day), and the key or click that ended it does nothing
// more. A new row's date starts at today.
TEST_F(AthletePagesWiring, DatesTypedIntoMeasurementsAreReadWholeOrShownRefused) {
    using namespace measurement_dates;
    using hvtest::CellOut;
    // The destructor puts back the English formats and the real clock however the test ends.
    struct TRestore {
        ~TRestore() {
            hv::setFormatSettings(hv::FormatSettings::english());
            hv::setClock({});
        }
    } restore;
    // Noon on 15 June 2026 (0.5 of a day), so "today" is fixed for every locale; a new row is
    // expected to start at midnight of that day.
    hv::setClock([] { return EncodeDate(2026, 6, 15) + 0.5; });
    const QDate today(2026, 6, 15);
    // The existing row's date; its 10:30 time of day must survive any accepted typing.
    const QDateTime before(QDate(2024, 5, 1), QTime(10, 30));
    Start();
    QStringList wrong;
    for (const hvtest::TTypingLocale &locale : hvtest::kTypingLocales) {
        if (locale.locale.language() == QLocale::C)
            continue;
        hv::setFormatSettings(hv::FormatSettingsOf(locale.locale));
        const QString format = hv::DateEditFormat(hv::formatSettings(), false);
        const QList<TDateTyping> typings = DateTypings(hv::DateOrderOf(format));
        // Every locale is tried with an existing row and a new row, each typing and each way of
        // leaving the cell.
        for (const bool added : {false, true})
            for (const TDateTyping &typing : typings)
                for (const CellOut out : hvtest::kCellOuts) {
                    // A new row: a month name, and the refusal. A new row left without a value by
                    // a click on Add or a save goes, as it should.
                    if (added && typing.expected && (typing.keys != typings.at(1).keys || out == CellOut::ClickOutside || out == CellOut::Save))
                        continue;
                    // Each case starts again from one row for Ann with weight 70, so no case
                    // depends on the one before.
                    dm->cdsStatistics->EmptyDataSet();
                    dm->cdsStatistics->AppendRecord({QDateTimeToDateTime(before), "Ann", 70});
                    // Labels the case in each failure line, for example the locale's name, the
                    // keys and the way out.
                    const QString how = QStringLiteral("%1%2 \"%3\", out by %4")
                                            .arg(QString::fromLatin1(locale.name), added ? " new row" : "", typing.keys,
                                                 hvtest::Describe(out));
                    // A new row starts at today's midnight and an existing one at the 2024 date.
                    const QDateTime start = added ? QDateTime(today, QTime(0, 0)) : before;
                    // An accepted date keeps the start's time of day: typing 31 December 2025 into
                    // the existing row should hold 2025-12-31 10:30, while a refused one holds the
                    // start unchanged.
                    const QDateTime expected = typing.expected ? QDateTime(*typing.expected, start.time()) : start;
                    // Captured by reference: the script runs inside the dxmAthleteListClick call
                    // of this same iteration, while these locals still exist.
                    Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
                        // A fixed size and an active window let the clicks and typing reach the
                        // cells.
                        AForm.resize(1000, 600);
                        QApplication::setActiveWindow(&AForm);
                        QApplication::processEvents();
                        hv::GridTableView *grid = AForm.grdStatistics;
                        auto *tree = qobject_cast<QTreeView *>(grid->TreeWidget());
                        const int dateColumn = grid->Data().ColumnIndex("vwStatisticsDate");
                        // The row count before Add or typing, to tell whether the click that ended
                        // a refused date added a row.
                        const int rows = dm->cdsStatistics->RecordCount();
                        if (added) {
                            hvtest::ClickAsAHand(AForm.btnAddStatistic);
                        } else {
                            // The measurement's date cell has the keyboard; the first key opens it.
                            grid->FocusDataRow(0);
                            // Focus sits on the date column of the first row, with no editor open,
                            // so the first typed key has to open the cell.
                            tree->setCurrentIndex(tree->currentIndex().siblingAtColumn(0));
                            tree->setFocus();
                        }
                        auto *date = qobject_cast<hv::DateTimeEdit *>(grid->ActiveEditor());
                        if (added && (!date || date->date() != today || grid->EditingColumn() != dateColumn))
                            wrong << how + ": Add did not start at today's date";
                        // The keys go wherever the keyboard focus is, the way a user's typing
                        // would.
                        hvtest::TypeWhereTheKeyboardIs(typing.keys);
                        date = qobject_cast<hv::DateTimeEdit *>(grid->ActiveEditor());
                        // If the keys did not land in a date editor, the case is recorded and the
                        // editor cancelled, so the script still closes its window.
                        if (!date || hvtest::LineOf(date)->text() != typing.keys) {
                            wrong << how + ": the keys did not go into a date field of the cell";
                            AForm.ClickButton(AForm.btnCancel);
                            return;
                        }
                        switch (out) {
                        case CellOut::Enter: QTest::keyClick(date, Qt::Key_Return); break;
                        case CellOut::Tab: QTest::keyClick(date, Qt::Key_Tab); break;
                        case CellOut::ClickInGrid:
                            hvtest::ClickCell(tree, tree->currentIndex().siblingAtColumn(5));
                            break;
                        case CellOut::ClickOutside: hvtest::ClickAsAHand(AForm.btnAddStatistic); break;
                        case CellOut::Save: hvtest::ClickAsAHand(hvtest::CommandButton(&AForm, AForm.dxmSaveAndClose)); break;
                        }
                        QApplication::processEvents();
                        // mrNone means the editor is still open; the Save case may have closed it.
                        const bool open = AForm.ModalResult() == mrNone;
                        const QDateTime held = Held(dm->cdsStatistics, added);
                        if (held != expected)
                            wrong << how + ": the table holds " + held.toString(Qt::ISODate);
                        // Once the editor has closed, only the held value can be checked, and a
                        // refused date must never have closed it.
                        if (!open) {
                            if (!typing.expected)
                                wrong << how + ": the editor closed on a refused date";
                            return;
                        }
                        // The text the grid shows for the tested row in the Date column, in the
                        // locale's edit format.
                        const QString shown = grid->Data().CellText(PositionOf(grid, added), dateColumn);
                        if (shown != expected.date().toString(format))
                            wrong << how + ": the cell shows \"" + shown + "\"";
                        // A refused date must show the refusal, keep the editor on the Date column
                        // showing the start date, and not let the ending click add a row.
                        if (!typing.expected) {
                            auto *still = qobject_cast<hv::DateTimeEdit *>(grid->ActiveEditor());
                            if (const QString missing = hvtest::RefusalShown(still, typing.keys); !missing.isEmpty())
                                wrong << how + ": refused with " + missing;
                            else if (grid->EditingColumn() != dateColumn || still->text() != start.date().toString(format))
                                wrong << how + ": the refusal moved on or showed \"" + still->text() + "\"";
                            if (dm->cdsStatistics->RecordCount() != rows + (added ? 1 : 0))
                                wrong << how + ": the click that ended a refused date added a row";
                        } else if ((out == CellOut::Enter || out == CellOut::Tab) &&
                                   grid->EditingColumn() != grid->Data().ColumnIndex("vwStatisticsMaxHR")) {
                            wrong << how + ": Enter or Tab did not move on to Max HR";
                        }
                        AForm.ClickButton(AForm.btnOK);
                    });
                    // Opens Ann's editor, which takes this iteration's script.
                    AthletesPage()->dxmAthleteListClick("Ann");
                    // For the existing row, the value saved by OK must equal what was held while
                    // the editor was open.
                    if (!added && Held(dm->cdsStatistics, false) != expected)
                        wrong << how + ": saved " + Held(dm->cdsStatistics, false).toString(Qt::ISODate);
                }
    }
    // Failures are gathered across all cases and compared with the empty string, so a single check
    // reports every failing case.
    EXPECT_EQ(wrong.join('\n').toStdString(), "");
}

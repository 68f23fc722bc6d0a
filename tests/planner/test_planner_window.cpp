// The calendar on the main window's planner page: the page, the window's calendar steps,
// the athlete tabs, the editor reached by a dropped favourite, and pictures of the three
// detail levels.
#include "PlannerFixture.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerMime.h"
#include "planner/PlannerModule.h"
#include "planner/Form_CustomWeeks.h"
#include "foundation/HVModalRunner.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

namespace planner_window_test {

namespace {

// Options key of the registry; SetUp writes its TabIndex value as the planner page, and the first
// test then expects the window to open on that page.
const QString kOptions = "\\Software\\Halvoran\\RV3\\Options\\";
// Planner settings key: an Athlete value stored here is chosen again at start, and its
// Details\High subkey holds the high detail level's settings, such as WeeklySummary.
const QString kPlanner = "\\Software\\Halvoran\\RV3\\Planner";

// Seconds and milliseconds are always zero, so tests name moments to the minute.
TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute) {
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// The exercise editor as the calendar reaches it: what it was asked, and the calendar's
// day and athlete at that moment.
class TRecordingEditor : public TfrmHVMaintenance {
public:
    using TfrmHVMaintenance::TfrmHVMaintenance;
    // Records the favourite with the day (day/month) and athlete that the main window's hooks
    // report at the moment of the call, e.g. "new:Easy Run@17/4:Ann", then schedules its own
    // deletion for the next event loop pass.
    void NewEntry(const QString &AFavourite) override {
        const TMainPageHooks &h = TfrmMain::Hooks();
        calls() << "new:" + AFavourite + "@" + FormatDateTime("d/m", h.PlannerSelectedDate()) + ":" +
                       h.PlannerSelectedAthlete();
        deleteLater();
    }
    // One list for every instance; SetUp clears it so each test sees only its own calls.
    static QStringList &calls() {
        static QStringList c;
        return c;
    }
};

// Each test gets a fixed clock, no startup pause, a fixed printer count, no keyring, the recording
// editor in place of the real one, and a main window told to open on the planner page; TearDown
// puts each of these back.
struct PlannerWindow : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmHVMaintenanceClass savedEditor;
    void SetUp() override {
        // Makes today 15 April 2015, which the first test expects as the focused date.
        hv::setClock([] { return EncodeDateTime(2015, 4, 15, 10, 0, 0, 0); });
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        // Kept so TearDown can hand the real editor class back to later tests.
        savedEditor = MaintenanceFormClass();
        MaintenanceFormClass() = MaintenanceClassOf<TRecordingEditor>();
        TRecordingEditor::calls().clear();
        RegWriteInteger(kOptions, "TabIndex", int(apPlanner));
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        dm = std::make_unique<TdmHalvoran>();
        InstallPlanner();
    }
    // The hooks and the modal runner are reset here because tests set lambdas that capture their
    // own locals by reference, such as prompt and offered; left installed, these would point into
    // finished stack frames.
    void TearDown() override {
        SetModalRunner({});
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::PlannerSelectedDaysHook() = {};
        PlannerEntryPoints() = TPlannerEntryPoints();
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        dm.reset();
        hv::SetKeyringAllowed(true);
        hv::setClock({});
        ThemeIndex = 0;
    }
    void AddAthlete(const QString &AName) {
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(AName);
        dm->cdsUser->Post();
    }
    void AddSport(const QString &ASport, const QString &AUnit, int AColour) {
        dm->cdsSport->Append();
        dm->cdsSport->FieldByName("Sport")->SetAsString(ASport);
        dm->cdsSport->FieldByName("Unit")->SetAsString(AUnit);
        dm->cdsSport->FieldByName("Colour")->SetAsInteger(AColour);
        dm->cdsSport->FieldByName("Points")->SetAsInteger(10);
        dm->cdsSport->Post();
    }
    // The caller owns the form through the returned pointer; frmMain is set to it so code reaching
    // the main window through that global finds this one.
    static std::unique_ptr<TfrmMain> Shown() {
        auto form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        form->show();
        // No tip of the day opens its modal window in the middle of a test.
        form->timTip->stop();
        return form;
    }
    static void AddExercise(TfrmMain &AForm, TDateTime AWhen, const QString &APerson, const QString &ASport,
                            double AHours, double ADistance, const QString &AGroup = QString()) {
        TExerciseTables *t = AForm.Tables();
        // Keys count up from 5001 across every test in the program, so no two added exercises
        // share a key.
        static qint64 key = 5000;
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(++key);
        t->dsPomvexDateTime->SetAsDateTime(AWhen);
        t->dsPomvexPerson->SetAsString(APerson);
        t->dsPomvexSport->SetAsString(ASport);
        t->dsPomvexGroup->SetAsString(AGroup);
        // Durations are stored as fractions of a day: 1.5 hours becomes 0.0625.
        t->dsPomvexDuration->SetAsDateTime(AHours / 24.0);
        t->dsPomvexDistance->SetAsFloat(ADistance);
        // int() truncates: 0.75 hours gives 7 points, 1.25 gives 12; energy is 600 per hour, so
        // 0.75 hours gives 450.
        t->cdsMasterPoints->SetAsInteger(int(AHours * 10));
        t->dsPomvexEnergy->SetAsFloat(AHours * 600);
        t->cdsMaster->Post();
    }
};

} // namespace

TEST_F(PlannerWindow, ThePlannerPageShowsTheCalendarOnTheDiary) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    auto form = Shown();
    ASSERT_TRUE(framePlanner);
    // The calendar may be the page itself or a widget inside it.
    EXPECT_TRUE(form->Page(apPlanner)->isAncestorOf(framePlanner) || form->Page(apPlanner) == framePlanner);
    EXPECT_EQ(form->ActivePage(), apPlanner);
    EXPECT_EQ(framePlanner->DataSet(), form->Tables()->cdsPlanner);
    EXPECT_EQ(framePlanner->MasterDataSet(), form->Tables()->cdsMaster);
    EXPECT_EQ(framePlanner->MeasurementsDataSet(), dm->cdsStatistics);
    // Today is focused at start.
    EXPECT_EQ(framePlanner->SelectedDate(), EncodeDate(2015, 4, 15));
    // With two athletes there are three tabs; index 1 is Bob and index 2 clears the athlete
    // filter, as the last lines check.
    EXPECT_EQ(framePlanner->tabCalendar->count(), 3);
    EXPECT_TRUE(framePlanner->tabCalendar->isVisible());
    EXPECT_EQ(framePlanner->SelectedAthlete(), "");

    AddExercise(*form, At(2015, 4, 1, 7, 0), "Ann", "Run", 1, 10);
    AddExercise(*form, At(2015, 4, 1, 8, 0), "Bob", "Bike", 1, 30);
    // The exercises arrive after the form is shown, so the planner is reloaded through the hook
    // before its cells are read.
    TfrmMain::Hooks().ReloadPlanner();
    // Row 0 column 2 is 1 April, so the first week starts on 30 March; a day cell holds its
    // caption, then one line per exercise's sport, joined by CR LF.
    EXPECT_EQ(framePlanner->CellText(0, 2), "1 April\r\nRun\r\nBike");
    // Choosing an athlete's tab shows that athlete's exercises.
    framePlanner->tabCalendar->setCurrentIndex(1);
    EXPECT_EQ(framePlanner->Athlete(), "Bob");
    EXPECT_TRUE(framePlanner->FilterActive());
    EXPECT_EQ(framePlanner->CellText(0, 2), "1 April\r\nBike");
    EXPECT_EQ(TfrmMain::Hooks().PlannerSelectedAthlete(), "Bob");
    framePlanner->tabCalendar->setCurrentIndex(2);
    EXPECT_FALSE(framePlanner->FilterActive());
}

TEST_F(PlannerWindow, TheWindowsCalendarCommandsReachTheCalendar) {
    AddAthlete("Ann");
    auto form = Shown();
    TMainPageHooks &h = TfrmMain::Hooks();
    // One athlete: its tab, hidden, is the calendar's athlete.
    EXPECT_EQ(h.PlannerAthleteTabCount(), 1);
    EXPECT_EQ(h.PlannerAthleteTabCaption(), "Ann");
    EXPECT_FALSE(framePlanner->tabCalendar->isVisible());
    EXPECT_EQ(framePlanner->Athlete(), "Ann");

    EXPECT_EQ(h.PlannerDetailLevel(), 0);
    EXPECT_TRUE(form->actPlannerDetail.at(0)->isChecked());
    // Levels 0, 1 and 2 map to dlLow, dlMedium and dlHigh respectively.
    h.SetPlannerDetail(2);
    EXPECT_EQ(framePlanner->DetailLevel(), dlHigh);
    EXPECT_EQ(h.PlannerDetailLevel(), 2);
    h.SetPlannerDetail(1);
    EXPECT_EQ(framePlanner->DetailLevel(), dlMedium);

    EXPECT_TRUE(form->actPlannerWeeks.at(0)->isChecked());
    h.SetPlannerWeeks(24);
    EXPECT_EQ(h.PlannerWeeks(), 24);
    EXPECT_TRUE(form->actPlannerWeeks.at(2)->isChecked());
    QString prompt;
    int offered = 0;
    // Stands in for the modal loop: reads the prompt and the offered value, which is the current
    // 24, enters 12 and accepts.
    SetModalRunner([&](QDialog *AForm) {
        auto *weeks = qobject_cast<TfrmCustomWeeks *>(AForm);
        prompt = weeks->lblWeeks->text();
        offered = weeks->edtWeeks->value();
        weeks->edtWeeks->setValue(12);
        return int(mrOk);
    });
    h.SetPlannerWeeks(0);
    EXPECT_EQ(prompt, "Enter number of weeks to display in Calendar (1 to 53)");
    EXPECT_EQ(offered, 24);
    EXPECT_EQ(framePlanner->Weeks(), 12);
    // 12 matches the preset at index 1, so that action is checked and index 3 is not.
    EXPECT_TRUE(form->actPlannerWeeks.at(1)->isChecked());
    EXPECT_FALSE(form->actPlannerWeeks.at(3)->isChecked());
    // Cancel discards the 9 typed in, leaving 12 weeks.
    SetModalRunner([](QDialog *AForm) {
        qobject_cast<TfrmCustomWeeks *>(AForm)->edtWeeks->setValue(9);
        return int(mrCancel);
    });
    h.SetPlannerWeeks(0);
    EXPECT_EQ(framePlanner->Weeks(), 12);

    h.GoToDate(EncodeDate(2015, 8, 5));
    EXPECT_EQ(h.PlannerSelectedDate(), EncodeDate(2015, 8, 5));
    EXPECT_EQ(h.PlannerSelectedEndDate(), EncodeDate(2015, 8, 5));
    // The hook reports last minus first selected day: one day gives 0, and selecting all of 12
    // weeks (84 days) gives 83.
    EXPECT_EQ(TfrmMain::PlannerSelectedDaysHook()(form.get()), 0);
    h.SelectAllPlanner();
    EXPECT_EQ(TfrmMain::PlannerSelectedDaysHook()(form.get()), 83);
    // Day 9 lies in week row 1 (days 7 to 13), column 9 − 7 = 2.
    h.FocusPlannerDate(framePlanner->StartDate() + 9);
    EXPECT_EQ(framePlanner->grdPlanner->FocusedRow(), 1);
    EXPECT_EQ(framePlanner->grdPlanner->FocusedColumn(), 2);
    EXPECT_EQ(h.PeriodNames(), PlannerDefaultPeriodNames());

    // Day notes of the editor's import, and the marks of measured days.
    h.SetDayNote(EncodeDate(2015, 8, 5), "Ann", "Imported from the watch");
    ASSERT_TRUE(dm->cdsStatistics->Active());
    double weight = 0, fat = 0;
    QString blood, notes;
    ASSERT_TRUE(framePlanner->GetDailyStats("Ann", EncodeDate(2015, 8, 5), weight, blood, fat, notes));
    EXPECT_EQ(notes, "Imported from the watch");
    h.SetDayIndicator(EncodeDate(2015, 8, 5), "Ann");
    // After GoToDate, 5 August (a Wednesday, column 2) is in row 11, the last of the 12 weeks.
    EXPECT_TRUE(framePlanner->CellNoteMark(11, 2));
}

TEST_F(PlannerWindow, TheKeptAthleteIsChosenAgainAtStart) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    // Stored before the form exists, so the start-up code reads it.
    RegWriteString(kPlanner, "Athlete", "Bob");
    auto form = Shown();
    EXPECT_EQ(framePlanner->SelectedAthlete(), "Bob");
    EXPECT_EQ(framePlanner->Athlete(), "Bob");
}

TEST_F(PlannerWindow, DropsReachTheEditorTheProgrammeStepAndTheDayDialog) {
    AddAthlete("Ann");
    auto form = Shown();
    int programmes = 0, dayDialogs = 0, refreshes = 0;
    // Counters replace the entry points and hook, so calls are seen without real dialogs opening.
    PlannerEntryPoints().ApplyDroppedProgramme = [&] { ++programmes; };
    PlannerEntryPoints().RefreshDayDialog = [&] { ++refreshes; };
    TfrmMain::Hooks().ShowPlannerMaintenance = [&] { ++dayDialogs; };

    // A favourite dropped on a day: the editor opens once the drag has ended.
    std::unique_ptr<QMimeData> favourite(NewPlannerFavouriteMime("Easy Run (45 min)"));
    // Lets the grid lay out so CellRect returns real geometry.
    QApplication::processEvents();
    ASSERT_GT(framePlanner->grdPlanner->height(), 200);
    // Row 2 column 4 is 30 March + 2 × 7 + 4 = 17 April, the day the editor reports.
    const QRect cell = framePlanner->grdPlanner->CellRect(2, 4);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(cell.center(), actions, favourite.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(framePlanner->grdPlanner, &enter);
    QDragMoveEvent move(cell.center(), actions, favourite.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(framePlanner->grdPlanner, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(cell.center()), actions, favourite.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(framePlanner->grdPlanner, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop is accepted, but the editor opens only after the mime data is released and pending
    // events run.
    EXPECT_TRUE(TRecordingEditor::calls().isEmpty());
    favourite.reset();
    QApplication::processEvents();
    EXPECT_EQ(TRecordingEditor::calls(), QStringList({"new:Easy Run@17/4:Ann"}));
    EXPECT_GT(refreshes, 0);

    std::unique_ptr<QMimeData> programme(NewPlannerProgrammeMime("Base"));
    // Column 7 lies past the seven day columns (0 to 6); the drag date is then the row's first
    // day, 3 × 7 = 21 days after the start.
    framePlanner->vwPlannerDragDrop(programme.get(), nullptr, 3, 7);
    EXPECT_EQ(programmes, 1);
    EXPECT_EQ(framePlanner->DragDate(), framePlanner->StartDate() + 21);
    framePlanner->vwPlannerDblClick();
    EXPECT_EQ(dayDialogs, 1);
}

// Pictures of the calendar at its three detail levels, with day styles, training periods,
// targets and notes (test output folder). The diary pictured is left beside them, so the
// program can be started on it.
TEST_F(PlannerWindow, PicturesOfTheThreeDetailLevels) {
    AddAthlete("Ann");
    AddSport("Run", "km", 0x7FA0FF);
    AddSport("Bike", "km", 0x8CE6B4);
    AddSport("Swim", "metres", 0xF0C88C);
    AddSport("Strength", "", 0xC8B4F0);
    // Written before the form is shown, so the high level starts with its weekly summary on.
    RegWriteInteger(kPlanner + "\\Details\\High", "WeeklySummary", 1);
    // A fixed screen size keeps the window's sizing alike on every machine; the last line removes
    // it.
    TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
    auto form = Shown();
    form->resize(1280, 800);
    form->SetActivePage(apPlanner);
    const char *const sports[4] = {"Run", "Bike", "Swim", "Strength"};
    const char *const types[4] = {"Endurance", "Intervals", "Technique", "Gym"};
    const double distance[4] = {12, 45, 2500, 0};
    // Six weeks from 30 March; days that are multiples of 7 and day 40 are rest days. The sport
    // cycles with day % 4 and the hours with day % 3, and every third day adds an evening session
    // of the next sport: day 3 gives Strength at 07:00 for 0.75 hours, then Run at 18:00 for 1
    // hour.
    for (int day = 0; day < 42; ++day) {
        if (day % 7 == 0 || day == 40)
            continue;
        const TDateTime date = EncodeDate(2015, 3, 30) + day;
        const int s = day % 4;
        AddExercise(*form, date + 7 / 24.0, "Ann", sports[s], 0.75 + (day % 3) * 0.25, distance[s], types[s]);
        if (day % 3 == 0)
            AddExercise(*form, date + 18 / 24.0, "Ann", sports[(s + 1) % 4], 1, distance[(s + 1) % 4],
                        types[(s + 1) % 4]);
    }
    TframePlanner &cal = *framePlanner;
    const int periods[6] = {4, 4, 3, 3, 2, 1};
    const double targets[6] = {6, 7, 8.5, 9, 5, 3};
    // Each week row gets its own period and target from the two arrays, dated from its first day.
    for (int week = 0; week < 6; ++week) {
        cal.SetPeriodAndTarget("Ann", periods[week], targets[week], cal.StartDate() + 7 * week);
    }
    cal.SetWeekData("Ann", cal.StartDate() + 14, 8.5, 1, 3, "Hill repeats start");
    // SetDayStyle works on the focused cell, so focus is moved before each call; (5, 6) becomes
    // the named race day whose strip is checked below.
    cal.grdPlanner->SetFocusedCell(5, 6);
    cal.SetDayStyle("Ann", "City Marathon", 1);
    cal.grdPlanner->SetFocusedCell(2, 3);
    cal.SetDayStyle("Ann", "", 2);
    cal.grdPlanner->SetFocusedCell(1, 5);
    cal.SetDayStyle("Ann", "", 3);
    cal.grdPlanner->SetFocusedCell(4, 0);
    cal.SetDayStyle("Ann", "", 5);
    cal.SetDayIndicator("Ann", cal.StartDate() + 9, true, false);
    cal.SetDayIndicator("Ann", cal.StartDate() + 23, true, true);
    // Focus is left on a plain day before the pictures are taken.
    cal.grdPlanner->SetFocusedCell(2, 4);

    const QString names[3] = {"low", "medium", "high"};
    for (int level = 0; level < 3; ++level) {
        // Triggering the window's action goes the same way as the menu, so its checked state and
        // the calendar change together.
        form->actPlannerDetail.at(level)->trigger();
        QApplication::processEvents();
        const QString file = hvtest::outputDir() + "/planner_" + names[level] + ".png";
        ASSERT_TRUE(form->grab().save(file)) << file.toStdString();
        const QImage picture(file);
        // The Race Day strip is painted in its colour.
        const QRect raceDay = cal.grdPlanner->CellRect(5, 6);
        // A point 3 pixels in from the right edge and 2 below the top lies inside the day's strip,
        // mapped from grid into form coordinates since the picture is of the whole form.
        const QPoint strip = cal.grdPlanner->mapTo(form.get(), QPoint(raceDay.right() - 3, raceDay.top() + 2));
        EXPECT_EQ(picture.pixelColor(strip), QColor(0xFF, 0xAD, 0x9D)) << names[level].toStdString();
        // Only the low level is checked line by line.
        if (level != 0)
            continue;
        // Every week shows each of its totals whole: below the strip, one run of text rows per
        // line, the last ending above the cell's bottom edge.
        for (int row = 0; row < cal.grdPlanner->RowCount(); ++row) {
            const QRect cell = cal.grdPlanner->CellRect(row, TPlannerGrid::WeekColumn)
                                   .translated(cal.grdPlanner->mapTo(form.get(), QPoint(0, 0)));
            // The first line is the strip caption, so the rest are the totals; each week must show
            // six.
            const int totals = int(PlannerCellLines(cal.CellText(row, TPlannerGrid::WeekColumn)).size()) - 1;
            ASSERT_EQ(totals, 6);
            // The strip ends one digit's text height plus 2 pixels below the cell's top.
            const int stripBottom = cell.top() + QFontMetrics(cal.grdPlanner->font()).boundingRect("1").height() + 2;
            int runs = 0, lastInk = -1;
            bool before = false;
            // Each pixel row is inked if any pixel from 4 pixels in is darker than gray 100; a run
            // starts at each blank-to-inked change, so each line counts once when blank rows
            // separate lines.
            for (int y = stripBottom + 1; y <= cell.bottom(); ++y) {
                bool ink = false;
                for (int x = cell.left() + 4; x < cell.right() && !ink; ++x)
                    ink = qGray(picture.pixel(x, y)) < 100;
                runs += ink && !before;
                if (ink)
                    lastInk = y;
                before = ink;
            }
            EXPECT_EQ(runs, totals) << "week row " << row;
            // A last inked row on the bottom edge means the final line is clipped.
            EXPECT_LT(lastInk, cell.bottom()) << "week row " << row << ": its last line is cut";
        }
    }
    // The diary, for opening in the program.
    const QString diary = hvtest::outputDir() + "/planner-diary";
    form.reset();
    dm.reset();
    plannertest::KeepDiary(diary);
    // Removes the override so later tests see the real screen size.
    TfrmHVBase::SetScreenSizeOverride(QSize());
}

} // namespace planner_window_test

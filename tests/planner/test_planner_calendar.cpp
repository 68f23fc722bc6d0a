// The calendar frame: its settings, the rebuild of cells and totals, the athlete's
// condition, navigation and selection.
#include "PlannerFixture.h"
#include "planner/Form_WeeklyTarget.h"
#include "foundation/HVButtons.h"
#include "foundation/HVSpinEdit.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace planner_calendar_test {

using namespace plannertest;
// Programs that also take the commands' fixture see its At and Day as well.
using plannertest::At;
using plannertest::Day;

namespace {

// Settings key under which the calendar reads and writes its values; the tests append sub-keys
// such as Periods\N, Styles\N and Details\High to it.
const QString kPlanner = "\\Software\\Halvoran\\RV3\\Planner";

} // namespace

using PlannerCalendar = PlannerFixture;

// A frame built without stored settings takes its defaults, and destroying it writes them back.
TEST_F(PlannerCalendar, ANewCalendarOpensOnTheMonthWithDefaultsAndWritesThemBack) {
    TframePlanner &cal = Calendar();
    // The frame's clock falls on Wednesday 15 April 2015 (see the TodayAtStartup check further
    // down), so the default span opens on Monday 30 March, the Monday of the week two weeks
    // earlier.
    EXPECT_EQ(cal.StartDate(), Day(2015, 3, 30));
    EXPECT_EQ(cal.Weeks(), 6);
    // Six weeks from 30 March end on Sunday 10 May; the end date is the last millisecond of that
    // day, because 1 / MSecsPerDay is one millisecond in TDateTime days.
    EXPECT_EQ(cal.EndDate(), Day(2015, 5, 10) + 1 - 1 / MSecsPerDay);
    EXPECT_EQ(cal.DetailLevel(), dlLow);
    EXPECT_EQ(cal.DistanceConversion(), dcKM);
    EXPECT_EQ(cal.DistanceUnit(), "km");
    EXPECT_TRUE(cal.SummaryDistance());
    EXPECT_FALSE(cal.DragCopy());
    EXPECT_EQ(cal.TitleCaption(), "30 March 2015 - 10 May 2015");
    EXPECT_EQ(cal.StyleDescription(), PlannerDefaultStyleLabels());
    EXPECT_EQ(cal.StylePeriods(), PlannerDefaultPeriodNames());
    cal.SetWeeks(12);
    cal.SetDetailLevel(dlMedium);
    cal.SetDistanceConversion(dcMile);
    cal.SetTodayAtStartup(true);
    // Destroying the frame is what writes the settings, so every read below sees the values that
    // were set above.
    frame.reset();
    EXPECT_EQ(RegReadInteger(kPlanner, "Weeks", 0), 12);
    EXPECT_EQ(RegReadInteger(kPlanner, "DetailLevel", 0), int(dlMedium));
    EXPECT_EQ(RegReadInteger(kPlanner, "DistanceConversion", 0), int(dcMile));
    // The start date is stored as a TDateTime in days, so it is read back as a float.
    EXPECT_EQ(RegReadFloat(kPlanner, "StartDate", 0), Day(2015, 3, 30));
    EXPECT_TRUE(RegReadBool(kPlanner, "TodayAtStartup", false));
    // Period and style names are stored under zero-based numbered sub-keys; the default period at
    // index 2 is "Build" and the default style at index 6 is "Holiday".
    EXPECT_EQ(RegReadString(kPlanner + "\\Periods\\2", "Description", ""), "Build");
    EXPECT_EQ(RegReadString(kPlanner + "\\Styles\\6", "Description", ""), "Holiday");
}

TEST_F(PlannerCalendar, StoredSettingsAreReadAndDamagedOnesCannotBreakTheCalendar) {
    // Each case stores a weeks count and a start date, builds a new frame, and gives the values
    // that frame must use after it repairs them.
    struct Case { int weeks; double start; int expectedWeeks; TDateTime expectedStart; };
    // Weeks are clamped to 1..53, and the start moves back to the Monday of its week: Wednesday 7
    // Jan and Sunday 11 Jan at noon both become Monday 5 Jan. A start of 1e300 cannot be shown, so
    // the default 30 March is used instead.
    const Case cases[] = {
        {12, Day(2015, 1, 5), 12, Day(2015, 1, 5)},
        {99, Day(2015, 1, 7), 53, Day(2015, 1, 5)},     // too many weeks; a Wednesday
        {0, Day(2015, 1, 11) + 0.5, 1, Day(2015, 1, 5)}, // no weeks; a Sunday noon
        {-4, 1e300, 1, Day(2015, 3, 30)},                // a date no calendar can show
    };
    for (const Case &c : cases) {
        RegWriteInteger(kPlanner, "Weeks", c.weeks);
        RegWriteFloat(kPlanner, "StartDate", c.start);
        // Calendar() builds the frame from the values just written, so every case starts from
        // fresh settings.
        TframePlanner &cal = Calendar();
        EXPECT_EQ(cal.Weeks(), c.expectedWeeks) << c.weeks;
        EXPECT_EQ(cal.StartDate(), c.expectedStart) << c.weeks;
        // The grid has one row per week, so its row count follows the repaired weeks value.
        EXPECT_EQ(cal.grdPlanner->RowCount(), c.expectedWeeks);
    }
    // A value stored under another kind reads as the default.
    RegWriteString(kPlanner, "Weeks", "six");
    // 7 is not a detail level, so it reads as dlLow, just as the text stored under Weeks reads as
    // 6.
    RegWriteInteger(kPlanner, "DetailLevel", 7);
    EXPECT_EQ(Calendar().Weeks(), 6);
    EXPECT_EQ(frame->DetailLevel(), dlLow);
    // Today at start-up wins over the stored dates.
    RegWriteInteger(kPlanner, "Weeks", 6);
    RegWriteBool(kPlanner, "TodayAtStartup", true);
    RegWriteFloat(kPlanner, "SelectedDate", Day(2014, 1, 1));
    // With TodayAtStartup on, the stored SelectedDate of 2014 is ignored; the span and the
    // selection come from the clock.
    EXPECT_EQ(Calendar().StartDate(), Day(2015, 3, 30));
    // DateOf drops the time of day, because the selection taken from the clock can carry one.
    EXPECT_EQ(DateOf(frame->SelectedDate()), Day(2015, 4, 15));
}

// Exercises on both sides of the span's edges show that only 30 March 00:00 up to the last
// millisecond of 10 May is loaded.
TEST_F(PlannerCalendar, CellsShowDatesStylesAndTheExercisesOfTheSpan) {
    Add(At(2015, 3, 30, 9, 0), "Run", 1);
    Add(At(2015, 4, 1, 18, 0), "Bike", 2);
    Add(At(2015, 5, 10, 23, 30), "Swim", 0.5);  // Sunday of the last row
    Add(At(2015, 5, 11, 0, 0), "Run", 1);       // the Monday after
    Add(At(2015, 3, 29, 23, 59), "Run", 1);     // the Sunday before
    TframePlanner &cal = Calendar("Ann");
    // A day cell's first line is the day number, with the month name on the first cell of the span
    // and on the 1st of a month; each exercise adds a line after "\r\n".
    EXPECT_EQ(cal.CellText(0, 0), "30 March\r\nRun");
    EXPECT_EQ(cal.CellText(0, 1), "31");
    EXPECT_EQ(cal.CellText(0, 2), "1 April\r\nBike");
    EXPECT_EQ(cal.CellText(5, 6), "10\r\nSwim");
    // Row 6 lies past the six weeks, so its cell is empty.
    EXPECT_EQ(cal.CellText(6, 0), "");
    // The exercises at 29 March 23:59 and at 11 May 00:00 fall outside the span, so three of the
    // five are loaded.
    EXPECT_EQ(planner->RecordCount(), 3);
    // The selection of the span stays on the data set, in date order.
    EXPECT_EQ(planner->FieldByName("Sport")->AsString(), "Run");

    // At dlHigh each exercise takes one line of "\r"-separated fields (athlete, sport, two dashes,
    // duration, distance), and DayMultiplier grows to match.
    cal.SetDetailLevel(dlHigh);
    EXPECT_EQ(cal.DayMultiplier(), 6);
    EXPECT_EQ(cal.CellText(0, 2), "1 April\r\nAnn\rBike\r-\r-\r2:00\r0.00");
}

// The athlete condition must match the name exactly: the apostrophe in O'Neil is quoted, and
// "O'Neil*" is not treated as a wildcard, so only the Run appears.
TEST_F(PlannerCalendar, TheAthletesConditionIsQuotedAndWholeAllAthletesSeeEveryone) {
    Add(At(2015, 3, 31, 9, 0), "Run", 1, 10, "O'Neil");
    Add(At(2015, 3, 31, 10, 0), "Bike", 1, 10, "O'Neil*");
    Add(At(2015, 3, 31, 11, 0), "Swim", 1, 10, "Ann");
    TframePlanner &cal = Calendar("O'Neil");
    EXPECT_TRUE(cal.FilterActive());
    EXPECT_EQ(cal.CellText(0, 1), "31\r\nRun");
    // An empty athlete removes the condition, but the cells keep the old rows until ReloadData
    // refetches the data.
    cal.SetAthlete("");
    EXPECT_FALSE(cal.FilterActive());
    EXPECT_EQ(cal.FilterText(), "");
    cal.ReloadData();
    EXPECT_EQ(cal.CellText(0, 1), "31\r\nRun\r\nBike\r\nSwim");
}

// The week cell (column 7) totals the row's exercises: 3 h + 0.5 h + 1 h gives 4:30, which against
// a 6 h target is 75%, and 30 + 12 + 32 km gives 74 km.
TEST_F(PlannerCalendar, WeekCellsShowPeriodsAndTotalsAgainstTheTarget) {
    Add(At(2015, 3, 31, 9, 0), "Run", 3, 30);
    Add(At(2015, 4, 2, 9, 0), "Run", 0.5, 12);
    Add(At(2015, 4, 5, 9, 0), "Bike", 1, 20);   // miles: 32 km
    TframePlanner &cal = Calendar("Ann");
    // The target and the period apply to the focused week, so row 0's week cell is focused first.
    cal.grdPlanner->SetFocusedCell(0, 0);
    // AnswerPrompts fills the weekly-target dialog with 6 when SetWeeklyTargetHours opens it.
    AnswerPrompts<TfrmWeeklyTarget>([](TfrmWeeklyTarget &AForm) { AForm.edtTarget->setValue(6); });
    cal.SetWeeklyTargetHours("Ann");
    cal.SetPeriodStyle("Ann", 3);
    // Only the first four lines are compared: period and week number, points, duration against
    // target, and distance.
    EXPECT_EQ(cal.CellText(0, 7).split("\r\n").mid(0, 4),
              QStringList({"Build - 14", "0 points", "4:30 / 6:00 (75%)", "74 km"}));
    // Row 1 has no exercises, target or period, so it shows week number 15 and seven zero totals.
    EXPECT_EQ(cal.CellText(1, 7), "15\r\n0 points\r\n0:00 / 0:00 (0%)\r\n0 km\r\n0 Cals\r\nclimbed 0\r\n0 exercises");
    // With dcDefault and a reload, the week cell has six lines (five separators).
    cal.SetDistanceConversion(dcDefault);
    cal.ReloadData();
    EXPECT_EQ(cal.CellText(0, 7).count("\r\n"), 5);

    // One line per sport, then the duration against the target.
    cal.SetWeeklySummary(wsSport);
    // wsSport gives one line per sport in name order, each with its distance, unit and duration
    // (Run: 30 + 12 = 42 km in 3:30), followed by the total against the target.
    EXPECT_EQ(cal.CellText(0, 7), "Build - 14\r\n20mi Bike 1:00\r\n42km Run 3:30\r\n4:30 / 6:00 (75%)");
    // The week cell's colour bands follow the sport lines in the same order, Bike first and then
    // Run.
    EXPECT_EQ(cal.CellBands(0, 7), QList<QColor>({QColor(0, 255, 0), QColor(255, 0, 0)}));
    EXPECT_EQ(cal.cdsWeeklySummary->RecordCount(), 2);
    EXPECT_EQ(cal.cdsSportColours->RecordCount(), 3 + 2);
}

// The day style set on a single day colours that day's strip; the other days and the week cell of
// the row take the colour of the week's period; rows without either keep the theme colour.
TEST_F(PlannerCalendar, StripsTakeTheDayStyleElseTheWeeksPeriod) {
    ApplyOffice2010BlackSkin();
    TframePlanner &cal = Calendar("Ann");
    // The period goes on the focused week cell and the day style on the focused day, so the focus
    // is moved before each call.
    cal.grdPlanner->SetFocusedCell(0, 7);
    cal.SetPeriodStyle("Ann", 3);
    cal.grdPlanner->SetFocusedCell(0, 2);
    cal.SetDayStyle("Ann", "", 1);
    const QColor build(0xFF, 0xFF, 0xBC);
    EXPECT_EQ(cal.CellStripColour(0, 2), QColor(0xFF, 0xAD, 0x9D));
    // The style's name is appended to the date line of its day.
    EXPECT_EQ(cal.CellText(0, 2), "1 April - Race Day");
    for (int c : {0, 1, 3, 6, 7})
        EXPECT_EQ(cal.CellStripColour(0, c), build) << c;
    EXPECT_EQ(cal.CellStripColour(1, 0), clThemePlannerLight);
    // As painted: the strips in their colours, the rows filling a grid of 300 pixels.
    cal.grdPlanner->SetFocusedCell(3, 3);
    // 300 pixels are shared out so that row heights differ by at most one pixel, the taller rows
    // first, and the last row ends on pixel 299.
    cal.grdPlanner->resize(800, 300);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(cal.vwPlannerGetCellHeight(r), r < 4 ? 46 : 45) << r;
    EXPECT_EQ(cal.grdPlanner->CellRect(5, 0).bottom(), 299);
    // The grab checks the strips as actually painted, not only as CellStripColour reports them.
    const QImage painted = cal.grdPlanner->grab().toImage();
    auto stripAt = [&](int AColumn) {
        const QRect cell = cal.grdPlanner->CellRect(0, AColumn);
        // Clear of the text: day texts are left-aligned, the Week cell's right-aligned.
        const int x = AColumn == TPlannerGrid::WeekColumn ? cell.left() + 6 : cell.right() - 3;
        return painted.pixelColor(x, cell.top() + 2);
    };
    EXPECT_EQ(stripAt(2), QColor(0xFF, 0xAD, 0x9D));
    EXPECT_EQ(stripAt(3), build);
    EXPECT_EQ(stripAt(7), build);
    // A marked day keeps its period's colour and shows its mark.
    cal.SetDayIndicator("Ann", Day(2015, 4, 3), true, true);
    EXPECT_TRUE(cal.CellNoteMark(0, 4));
    EXPECT_EQ(cal.CellStripColour(0, 4), build);
    // Styles, periods and marks belong to one athlete.
    cal.SetAthlete("");
    cal.ReloadData();
    EXPECT_EQ(cal.CellStripColour(0, 2), clThemePlannerLight);
    EXPECT_FALSE(cal.CellNoteMark(0, 4));
    EXPECT_EQ(cal.CellText(0, 7).section("\r\n", 0, 0), "14");
}

// Bands follow the exercises in time order, and a sport without a known colour gets white.
TEST_F(PlannerCalendar, DayBandsFollowTheExercisesInOrder) {
    Add(At(2015, 4, 1, 7, 0), "Swim", 1);
    Add(At(2015, 4, 1, 18, 0), "Walk", 1);  // not a known sport: white
    TframePlanner &cal = Calendar("Ann");
    EXPECT_EQ(cal.CellBands(0, 2), QList<QColor>({QColor(0, 0, 255), QColor(255, 255, 255)}));
    // The week cell gets no bands under the default weekly summary.
    EXPECT_TRUE(cal.CellBands(0, 7).isEmpty());
}

TEST_F(PlannerCalendar, GoingToADateAndChangingTheSpanMoveTheRows) {
    TframePlanner &cal = Calendar();
    // Three weeks after the last row: that week becomes the last row.
    cal.SetSelectedDate(Day(2015, 5, 27));
    EXPECT_EQ(cal.StartDate(), Day(2015, 4, 20));
    EXPECT_EQ(cal.grdPlanner->FocusedRow(), 5);
    EXPECT_EQ(cal.grdPlanner->FocusedColumn(), 2);
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 5, 27));
    // A date before the span makes its week the first row: 1 April belongs to the week of 30
    // March.
    cal.SetSelectedDate(Day(2015, 4, 1));
    EXPECT_EQ(cal.StartDate(), Day(2015, 3, 30));
    EXPECT_EQ(cal.grdPlanner->FocusedRow(), 0);
    // Fewer weeks: a selected date past the end goes back to the start.
    cal.SetSelectedDate(Day(2015, 5, 7));
    // With two weeks the span ends on 12 April, so 7 May lies outside it and the selection moves
    // to cell (0, 0).
    cal.SetWeeks(2);
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 3, 30));
    EXPECT_EQ(cal.grdPlanner->FocusedRow(), 0);
    EXPECT_EQ(cal.grdPlanner->FocusedColumn(), 0);
}

TEST_F(PlannerCalendar, ButtonsWheelScrollBarAndKeysStepByWeeks) {
    TframePlanner &cal = Calendar();
    // Cell (1, 3) is Thursday 9 April; the steps move the dates under the focused cell, not the
    // focus.
    cal.grdPlanner->SetFocusedCell(1, 3);
    // The arrows step as they are pressed.
    QTest::mouseClick(cal.btnNext, Qt::LeftButton);
    EXPECT_EQ(cal.StartDate(), Day(2015, 4, 6));
    // After one step the span starts on 6 April, so the same cell (row 1, column 3) now holds 6 +
    // 7 + 3 = 16 April.
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 4, 16));
    QTest::mouseClick(cal.btnPrevious, Qt::LeftButton);
    EXPECT_EQ(cal.StartDate(), Day(2015, 3, 30));
    // Held, an arrow steps a week again every 250 ms until it is let go.
    QTest::mousePress(cal.btnNext, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cal.StartDate() >= Day(2015, 4, 13); }, hvtest::kWaitMs));
    QTest::mouseRelease(cal.btnNext, Qt::LeftButton);
    const TDateTime held = cal.StartDate();
    // 300 ms is longer than one 250 ms repeat, so a step still running after the release would
    // show up here.
    QTest::qWait(300);
    EXPECT_EQ(cal.StartDate(), held);
    cal.SetStartDate(Day(2015, 3, 30));
    // One wheel notch moves the span one week: +2 goes from 30 March to 13 April, and -2 goes
    // back.
    cal.grdPlannerMouseWheel(2);
    EXPECT_EQ(cal.StartDate(), Day(2015, 4, 13));
    cal.grdPlannerMouseWheel(-2);
    // The scroll bar works as a stepper around 0: a value of 1 moves the span a week later and the
    // bar is set back to 0 at once.
    cal.barScroll->setValue(1);
    EXPECT_EQ(cal.StartDate(), Day(2015, 4, 6));
    EXPECT_EQ(cal.barScroll->value(), 0);
    cal.barScroll->setValue(-1);
    EXPECT_EQ(cal.StartDate(), Day(2015, 3, 30));

    // Each case focuses a cell, sends a key to the grid, and gives the span start and the focused
    // cell that must result.
    struct Case { int row, column; Qt::Key key; TDateTime start; int focusedRow, focusedColumn; };
    // At the edges of the grid the key scrolls the span by a week and keeps the focus in its row
    // or column, moving from column 0 to the week column or the reverse. Inside the grid, Left and
    // Right wrap to the neighbouring row without scrolling.
    const Case cases[] = {
        {0, 3, Qt::Key_Up, Day(2015, 3, 23), 0, 3},
        {5, 3, Qt::Key_Down, Day(2015, 4, 6), 5, 3},
        {0, 0, Qt::Key_Left, Day(2015, 3, 23), 0, 7},
        {5, 7, Qt::Key_Right, Day(2015, 4, 6), 5, 0},
        {2, 7, Qt::Key_Right, Day(2015, 3, 30), 3, 0},  // wraps to the next row
        {2, 0, Qt::Key_Left, Day(2015, 3, 30), 1, 7},
    };
    for (const Case &c : cases) {
        cal.SetStartDate(Day(2015, 3, 30));
        cal.grdPlanner->SetFocusedCell(c.row, c.column);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(cal.grdPlanner, &press);
        EXPECT_EQ(cal.StartDate(), c.start) << c.key;
        EXPECT_EQ(cal.grdPlanner->FocusedRow(), c.focusedRow) << c.key;
        EXPECT_EQ(cal.grdPlanner->FocusedColumn(), c.focusedColumn) << c.key;
        // After every key the selected date is the date of the newly focused cell.
        EXPECT_EQ(cal.SelectedDate(), cal.CellDate(c.focusedRow, c.focusedColumn)) << c.key;
    }
}

TEST_F(PlannerCalendar, AClickSelectsTheDayAndItsExercisesWeekRowsSelectTogether) {
    Add(At(2015, 4, 1, 7, 0), "Swim", 1);
    Add(At(2015, 4, 1, 18, 0), "Run", 1);
    Add(At(2015, 4, 2, 18, 0), "Bike", 1);
    TframePlanner &cal = Calendar();
    cal.resize(800, 500);
    // CellRect is valid only after the resize lays the grid out; its centre is the point that gets
    // clicked.
    const QRect cell = cal.grdPlanner->CellRect(0, 2);
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), cal.grdPlanner->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cal.grdPlanner, &press);
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 4, 1));
    EXPECT_EQ(cal.SelectedStartDate(), Day(2015, 4, 1));
    EXPECT_EQ(cal.SelectedEndDate(), Day(2015, 4, 1));
    // The click also narrows the planner data set to the day's two exercises, in time order, so
    // Swim at 07:00 is the current record.
    EXPECT_EQ(planner->RecordCount(), 2);
    EXPECT_EQ(planner->FieldByName("Sport")->AsString(), "Swim");

    // Week rows: the first's Monday to the last's Sunday.
    cal.grdPlanner->SetFocusedCell(1, 7);
    cal.grdPlanner->SelectRow(3, true);
    cal.grdPlanner->SelectRow(2, true);
    EXPECT_EQ(cal.grdPlanner->SelectedRows(), QList<int>({1, 2, 3}));
    EXPECT_EQ(cal.SelectedStartDate(), Day(2015, 4, 6));
    // The selection ends on the last millisecond of Sunday 26 April, the end of row 3;
    // SelectedDate is Monday 13 April, the first day of row 2.
    EXPECT_EQ(cal.SelectedEndDate(), Day(2015, 4, 27) - 1 / MSecsPerDay);
    EXPECT_EQ(cal.SelectedDate(), Day(2015, 4, 13));
    // Only the Week column selects several rows.
    cal.grdPlanner->SetFocusedCell(1, 2);
    cal.grdPlanner->SelectRow(3, true);
    EXPECT_EQ(cal.grdPlanner->SelectedRows(), QList<int>({3}));
    cal.grdPlanner->SelectAll();
    EXPECT_EQ(cal.grdPlanner->SelectedRows().size(), 6);
    // With all six rows selected, the selection ends exactly where the span does.
    EXPECT_EQ(cal.SelectedEndDate(), cal.EndDate());
}

TEST_F(PlannerCalendar, DetailLevelsComeFromTheirKeysAndNamesAndFontFromTheStyleKeys) {
    // The Details\High key sets what dlHigh shows: the time, no athlete, and weekly summary 1,
    // which reads as wsSport.
    const QString high = kPlanner + "\\Details\\High";
    RegWriteBool(high, "DailyTime", true);
    RegWriteBool(high, "DailyAthlete", false);
    RegWriteInteger(high, "WeeklySummary", 1);
    RegWriteString(kPlanner + "\\Periods\\2", "Description", "Build Up");
    RegWriteString(kPlanner + "\\Styles\\0", "Description", "A Race");
    // The style font is read from the Styles key, with its name, size and italic flag stored as
    // separate values.
    RegWriteString(kPlanner + "\\Styles", "FontName", "Courier");
    RegWriteInteger(kPlanner + "\\Styles", "FontSize", 11);
    RegWriteBool(kPlanner + "\\Styles", "FontStyleItalic", true);
    Add(At(2015, 3, 31, 6, 30), "Run", 1, 10);
    TframePlanner &cal = Calendar("Ann");
    cal.SetDetailLevel(dlHigh);
    EXPECT_TRUE(cal.ShowTime());
    EXPECT_FALSE(cal.ShowPerson());
    EXPECT_EQ(cal.WeeklySummary(), wsSport);
    EXPECT_EQ(cal.DayMultiplier(), 5);
    // With the time on and the athlete off, the line begins "06:30" and the name field is gone.
    EXPECT_EQ(cal.CellText(0, 1), "31\r\n06:30\rRun\r-\r-\r1:00\r10.00");
    EXPECT_EQ(cal.StylePeriods().at(2), "Build Up");
    EXPECT_EQ(cal.StyleDescription().at(0), "A Race");
    EXPECT_EQ(cal.StyleFont().family(), "Courier");
    EXPECT_EQ(cal.StyleFont().pointSize(), 11);
    EXPECT_TRUE(cal.StyleFont().italic());
    // The options dialog's hand-over is written back at the end.
    QFont font = cal.StyleFont();
    font.setBold(true);
    // SetPlannerStyles replaces period and style names by index from 0. Only the first two periods
    // are given, so the remaining default names stay in place.
    cal.SetPlannerStyles({"P1", "P2"}, {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}, font);
    EXPECT_EQ(cal.StylePeriods(), QStringList({"P1", "P2", "Build", "Base", "Preparation", "Recovery", "Rest"}));
    frame.reset();
    // Style names are stored from index 0, so the seventh name, "S7", goes under Styles\6.
    EXPECT_EQ(RegReadString(kPlanner + "\\Styles\\6", "Description", ""), "S7");
    EXPECT_EQ(RegReadString(kPlanner + "\\Periods\\1", "Description", ""), "P2");
    EXPECT_TRUE(RegReadBool(kPlanner + "\\Styles", "FontStyleBold", false));
}

TEST_F(PlannerCalendar, TheDayAndWeekTablesAreKeptInTheirFiles) {
    {
        TframePlanner &cal = Calendar("Ann");
        cal.SetDayIndicator("Ann", Day(2015, 4, 1), true, false);
        // The arguments are the target (5.5), the week number (2) and the period (3), in that
        // order.
        cal.SetWeekData("Ann", Day(2015, 4, 1), 5.5, 2, 3, "Taper soon");
        frame.reset();
    }
    EXPECT_TRUE(QFile::exists(GetDataFolder() + "days35.hvd"));
    EXPECT_TRUE(QFile::exists(GetDataFolder() + "weeks30.hvd"));
    TframePlanner &cal = Calendar("Ann");
    EXPECT_TRUE(cal.CellNoteMark(0, 2));
    EXPECT_TRUE(cal.CellNoteMark(0, 7));
    // The stored week number 2 replaces the calendar's own number 14, and period 3 is shown by
    // name as "Build".
    EXPECT_EQ(cal.CellText(0, 7).section("\r\n", 0, 0), "Build - 2");
}

} // namespace planner_calendar_test

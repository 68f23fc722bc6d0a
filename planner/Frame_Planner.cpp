// The calendar frame: creation and the settings kept in the registry, the tables, the
// properties, navigation and selection.
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerSettings.h"
#include "foundation/HVButtons.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The destructor clears this pointer only when it still points at the frame being destroyed, so
// freeing some other frame leaves it unchanged.
TframePlanner *framePlanner = nullptr;

namespace {

// Every calendar setting, read and written, lives under this key; the options key below is only
// read, and only for DragCopy.
const QString kPlannerKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner");
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
// This text is both the label of the extra tab and the name that SelectedAthlete turns back into
// an empty string.
const QString kAllAthletes = QStringLiteral("All Athletes");

// The Monday of the week that holds the first day of the current month.
TDateTime FirstWeekOfMonth() { return StartOfTheWeek(StartOfTheMonth(Date())); }


// A stored date-time the calendar can show; anything else is replaced by ADefault.
TDateTime UsableDate(double AValue, TDateTime ADefault) {
    // NaN and infinities fail isfinite, and both bounds are exclusive, so a stored value equal to
    // either one also falls back to ADefault.
    return std::isfinite(AValue) && AValue > -657434.0 && AValue < 2958466.0 ? AValue : ADefault;
}


// Size is left at zero for the types that take no width, such as Memo, Integer and Float.
struct TFieldSpec {
    const char *Name;
    hv::FieldType Type;
    int Size = 0;
};

// Fields are added in the order listed, which is the order the table's columns take.
void Declare(hv::DataSet *ATable, std::initializer_list<TFieldSpec> AFields) {
    for (const TFieldSpec &f : AFields)
        ATable->AddField(QString::fromLatin1(f.Name), f.Type, f.Size);
}

// An in-memory table of the frame, open and empty.
hv::DataSet *NewMemoryTable(QObject *AOwner, const char *AName, std::initializer_list<TFieldSpec> AFields,
                            bool ALogChanges = false) {
    // Fields must be declared before CreateDataSet. Change logging is set afterwards, and only the
    // weekly summary passes true.
    auto *t = new hv::DataSet(AOwner);
    t->SetName(QString::fromLatin1(AName));
    Declare(t, AFields);
    t->CreateDataSet();
    t->SetLogChanges(ALogChanges);
    return t;
}

} // namespace

// The order of steps matters: the controls exist before the tables, ReadSettings sets FWeeks
// before the grid gets its row count, and ReloadData runs before the focused cell is placed. The
// start and selected dates set here are only fallbacks, because ReadSettings replaces them.
TframePlanner::TframePlanner(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("framePlanner"));
    FTodayAtStartup = false;
    FColourSport = true;
    // This is a copy of the user's format settings, and only its short date pattern is changed.
    FPlannerDateSettings = hv::formatSettings();
    FPlannerDateSettings.shortDatePattern = CollapseRepeatedChars(FPlannerDateSettings.shortDatePattern);
    FDayMultiplier = 1;
    FDragMoveType = dmtMove;
    FSelectedDate = Now();
    FStartDate = FirstWeekOfMonth();
    FStyleDescription = PlannerDefaultStyleLabels();
    FStylePeriods = PlannerDefaultPeriodNames();
    FStyleFont = font();
    // Qt reports -1 for a font sized in pixels, so such a font is given an 8-point size.
    if (FStyleFont.pointSize() <= 0)
        FStyleFont.setPointSize(8);
    BuildControls();
    CreateTables();
    ReadSettings();
    LoadDetailSettings();
    UpdateDetails();
    grdPlanner->SetRowCount(FWeeks);
    ReloadData();
    // The focused cell is the selected day; a stored day outside the span gives way to the first.
    const int day = int(std::floor(DateOf(FSelectedDate) - FStartDate));
    if (day >= 0 && day < 7 * FWeeks)
        grdPlanner->SetFocusedCell(day / 7, day % 7);
    else
        FSelectedDate = FStartDate;
    // DragCopy is read from the options key, not the planner key, and WriteSettings never writes
    // it back.
    FDragCopy = ReadSettingOr([] { return RegReadBool(kOptionsKey, QStringLiteral("DragCopy"), false); }, false);
    // Loaded keeps a flag, so any later call does nothing.
    Loaded();
}

TframePlanner::~TframePlanner() {
    // The call is qualified, so this class's own Store runs even while the object is being
    // destroyed.
    TframePlanner::Store();
    if (framePlanner == this)
        framePlanner = nullptr;
    // The day and week tables write themselves back as they are freed.
}

void TframePlanner::Store() {
    WriteSettings();
    WriteStyles();
}

void TframePlanner::Loaded() {
    // This guard keeps the styles from being read twice.
    if (FLoaded)
        return;
    FLoaded = true;
    tabCalendar->SetTabStyle(THVCalendarTabPainter::StyleNumber);
    ReadStyles();
}

void TframePlanner::BuildControls() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The tab bar starts hidden, and SetAthleteTabs shows it only once it holds two or more tabs.
    tabCalendar = new THVPaintedTabBar(this);
    tabCalendar->setObjectName(QStringLiteral("tabCalendar"));
    tabCalendar->setExpanding(false);
    tabCalendar->setVisible(false);
    outer->addWidget(tabCalendar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    pnlPlanner = new QWidget(this);
    pnlPlanner->setObjectName(QStringLiteral("pnlPlanner"));
    body->addWidget(pnlPlanner, 1);
    barScroll = new QScrollBar(Qt::Vertical, this);
    barScroll->setObjectName(QStringLiteral("barScroll"));
    // With a range of -1 to 1 and the value at 0, the only moves are one step back or one step on.
    barScroll->setRange(-1, 1);
    barScroll->setPageStep(1);
    barScroll->setValue(0);
    body->addWidget(barScroll);
    connect(barScroll, &QScrollBar::valueChanged, this, [this](int AValue) {
        // Resetting the bar to 0 fires valueChanged again. The zero check, together with
        // FScrolling, keeps that reset and any nested change from stepping a second time.
        if (FScrolling || AValue == 0)
            return;
        FScrolling = true;
        // A value of -1 moves back one week, and +1 moves on one week.
        barScrollScroll(AValue);
        // The bar always returns to the middle: it steps, it does not scroll.
        barScroll->setValue(0);
        FScrolling = false;
    });

    auto *inner = new QVBoxLayout(pnlPlanner);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    pnlCalendarTitle = new TPlannerTitle(pnlPlanner);
    inner->addWidget(pnlCalendarTitle);
    auto *titleRow = new QHBoxLayout(pnlCalendarTitle);
    titleRow->setContentsMargins(6, 0, 6, 0);
    btnPrevious = NewArrowRollover(pnlCalendarTitle, "btnPrevious", bgLeft, QStringLiteral("Previous Week"));
    btnNext = NewArrowRollover(pnlCalendarTitle, "btnNext", bgRight, QStringLiteral("Next Week"));
    titleRow->addWidget(btnPrevious);
    titleRow->addStretch(1);
    titleRow->addWidget(btnNext);
    // The press steps, and the held button steps again every 250 ms.
    connect(btnPrevious, &THVRollover::OnMouseDown, this, [this](QObject *, Qt::MouseButton AButton) {
        // Only the left button steps; other buttons are ignored.
        if (AButton == Qt::LeftButton)
            btnPreviousMouseDown();
    });
    connect(btnNext, &THVRollover::OnMouseDown, this, [this](QObject *, Qt::MouseButton AButton) {
        if (AButton == Qt::LeftButton)
            btnNextMouseDown();
    });

    // The grid gets the frame so it can call the frame's drawing, key and drag handlers.
    grdPlanner = new TPlannerGrid(this, pnlPlanner);
    inner->addWidget(grdPlanner, 1);

    timSmartShow = new QTimer(this);
    timSmartShow->setObjectName(QStringLiteral("timSmartShow"));
    timSmartShow->setInterval(500);
}

void TframePlanner::CreateTables() {
    using FT = hv::FieldType;
    // The fields are declared before Loaded is called on the table.
    cdsDays = new THVDataSet(this);
    cdsDays->SetName(QStringLiteral("cdsDays"));
    cdsDays->SetFileName(QStringLiteral("days35.hvd"));
    Declare(cdsDays, {{"athlete", FT::String, 32}, {"date", FT::String, 8}, {"notes", FT::Memo},
                      {"style", FT::Integer}, {"description", FT::String, 64}});
    cdsDays->Loaded();

    cdsWeeks = new THVDataSet(this);
    cdsWeeks->SetName(QStringLiteral("cdsWeeks"));
    cdsWeeks->SetFileName(QStringLiteral("weeks30.hvd"));
    Declare(cdsWeeks, {{"athlete", FT::String, 32}, {"date", FT::String, 8}, {"notes", FT::Memo},
                       {"style", FT::Integer}, {"weekno", FT::Integer}, {"target", FT::Float},
                       {"hzone1", FT::Float}, {"hzone2", FT::Float}, {"hzone3", FT::Float},
                       {"hzone4", FT::Float}, {"hzone5", FT::Float}});
    cdsWeeks->Loaded();
    // Only a table that is active after Loaded gets the date index. An inactive table is left
    // without one.
    for (THVDataSet *t : {cdsDays, cdsWeeks})
        if (t->Active())
            t->SetIndexFieldNames(QStringLiteral("date"));

    // This is the only memory table that logs its changes, and it is kept in sport order.
    cdsWeeklySummary = NewMemoryTable(this, "cdsWeeklySummary",
                                      {{"athlete", FT::String, 32}, {"week", FT::Integer}, {"sport", FT::String, 32},
                                       {"count", FT::Integer}, {"distance", FT::Float}, {"unit", FT::String, 10},
                                       {"duration", FT::DateTime}, {"colour", FT::Integer}},
                                      true);
    cdsWeeklySummary->SetIndexFieldNames(QStringLiteral("sport"));
    cdsSportColours = NewMemoryTable(this, "cdsSportColours",
                                     {{"date", FT::String, 8}, {"week", FT::Boolean}, {"index", FT::Integer},
                                      {"colour", FT::Integer}, {"sport", FT::String, 32}});
    // This and the next three tables are the four that WeeklyReport fills for a single athlete's
    // week.
    cdsWeeklyReportExericises = NewMemoryTable(
        this, "cdsWeeklyReportExericises",
        {{"key", FT::LargeInt}, {"day", FT::Integer}, {"sport", FT::String, 32}, {"distance", FT::Float},
         {"duration", FT::DateTime}, {"type", FT::String, 32}, {"comment", FT::Memo}, {"heartavg", FT::Integer},
         {"heartmax", FT::Integer}});
    cdsWeeklyReportStats = NewMemoryTable(this, "cdsWeeklyReportStats",
                                          {{"day", FT::Integer}, {"weight", FT::Float}, {"blood", FT::String, 32},
                                           {"fat", FT::Float}, {"notes", FT::Memo}});
    cdsWeeklyReportDetail = NewMemoryTable(this, "cdsWeeklyReportDetail",
                                           {{"detailkey", FT::LargeInt}, {"exercise", FT::String, 32},
                                            {"time", FT::Time}, {"sets", FT::Integer}, {"reps", FT::Integer},
                                            {"weight", FT::Float}});
    cdsWeeklyReportSummary = NewMemoryTable(this, "cdsWeeklyReportSummary",
                                            {{"sport", FT::String, 32}, {"distance", FT::Float},
                                             {"duration", FT::DateTime}, {"count", FT::Integer},
                                             {"unit", FT::String, 10}});
    cdsWeeklyReportSummary->SetIndexFieldNames(QStringLiteral("sport"));
}

// ---- settings -----------------------------------------------------------------------------------

void TframePlanner::ReadSettings() {
    // Each read passes ReadSettingOr the same fallback that the registry read uses. The clamp
    // turns a stored 0 into 1 and a stored 100 into 53.
    const int weeks = ReadSettingOr([] { return RegReadInteger(kPlannerKey, QStringLiteral("Weeks"), 6); }, 6);
    // A damaged value must not take the calendar outside what it can show.
    FWeeks = std::clamp(weeks, 1, 53);
    const int level = ReadSettingOr([] { return RegReadInteger(kPlannerKey, QStringLiteral("DetailLevel"), 0); }, 0);
    // Any number outside dlLow to dlMedium, for example 7, becomes dlLow.
    FDetailLevel = level >= dlLow && level <= dlMedium ? TDetailLevel(level) : dlLow;
    const int conversion =
        ReadSettingOr([] { return RegReadInteger(kPlannerKey, QStringLiteral("DistanceConversion"), int(dcKM)); }, int(dcKM));
    // SetDistanceConversion clears FConversionFromSports, so the next statement has to come after
    // this one.
    SetDistanceConversion(conversion >= dcDefault && conversion <= dcYard ? TDistanceConversion(conversion) : dcKM);
    // This is true only when the key opens and has no DistanceConversion value. If the check
    // itself falls back to true, the negation makes the flag false.
    FConversionFromSports = !ReadSettingOr(
        [] {
            hv::Registry stored;
            return stored.OpenKeyReadOnly(kPlannerKey) && stored.ValueExists(QStringLiteral("DistanceConversion"));
        },
        true);
    // Both values are taken once, so the fallbacks and the TodayAtStartup override use the same
    // moment.
    const TDateTime now = Now();
    const TDateTime first = FirstWeekOfMonth();
    FSelectedDate =
        UsableDate(ReadSettingOr([&] { return RegReadFloat(kPlannerKey, QStringLiteral("SelectedDate"), now); }, now), now);
    // A stored start that is not a Monday is moved back to the Monday of its week.
    FStartDate = StartOfTheWeek(
        UsableDate(ReadSettingOr([&] { return RegReadFloat(kPlannerKey, QStringLiteral("StartDate"), first); }, first), first));
    FTodayAtStartup = ReadSettingOr([] { return RegReadBool(kPlannerKey, QStringLiteral("TodayAtStartup"), false); }, false);
    // This option overrides both stored dates with today and the first week of the month.
    if (FTodayAtStartup) {
        FSelectedDate = now;
        FStartDate = first;
    }
}

void TframePlanner::WriteSettings() {
    // These six values are the keys that ReadSettings reads. DragCopy is not among them.
    WriteSettingsQuietly([this] {
        RegWriteInteger(kPlannerKey, QStringLiteral("Weeks"), FWeeks);
        RegWriteInteger(kPlannerKey, QStringLiteral("DetailLevel"), int(FDetailLevel));
        RegWriteInteger(kPlannerKey, QStringLiteral("DistanceConversion"), int(FDistanceConversion));
        RegWriteFloat(kPlannerKey, QStringLiteral("SelectedDate"), FSelectedDate);
        RegWriteFloat(kPlannerKey, QStringLiteral("StartDate"), FStartDate);
        RegWriteBool(kPlannerKey, QStringLiteral("TodayAtStartup"), FTodayAtStartup);
    });
}

// ---- properties -----------------------------------------------------------------------------------

void TframePlanner::SetStartDate(TDateTime AValue) {
    // A Thursday, for example, becomes the Monday of the same week.
    FStartDate = StartOfTheWeek(AValue);
    ReloadData();
}

void TframePlanner::SetWeeks(int AValue) {
    // The check below compares against FEndDate as ReloadData leaves it.
    FWeeks = std::clamp(AValue, 1, 53);
    ReloadData();
    if (FSelectedDate > FEndDate) {
        FSelectedDate = FStartDate;
        grdPlanner->SetFocusedCell(0, DayOfTheWeek(FStartDate) - 1);
    }
}

void TframePlanner::SetSelectedDate(TDateTime AValue) {
    FSelectedDate = AValue;
    // Example with 6 weeks and a start on day 100 (a Monday): the last day shown is 141. A date of
    // 150, in the week beginning on day 148, sets the start to 148 - 35 = 113, which puts that
    // week in the last row. A date before the start puts its week in the first row.
    if (AValue < FStartDate)
        FStartDate = StartOfTheWeek(AValue);
    else if (AValue > FStartDate + 7.0 * FWeeks - 1)
        FStartDate = StartOfTheWeek(AValue) - 7.0 * (FWeeks - 1);
    ReloadData();
    // floor of the whole-day difference: rows are days / 7.
    const int days = int(std::floor(DateOf(AValue) - FStartDate));
    grdPlanner->SetFocusedCell(days / 7, DayOfTheWeek(AValue) - 1, true);
}

TDateTime TframePlanner::SelectedStartDate() const {
    // In the Week column, a range of selected rows starts at the Monday of its first row. With no
    // rows selected, the focused row is used.
    if (grdPlanner->FocusedColumn() == TPlannerGrid::WeekColumn) {
        const QList<int> rows = grdPlanner->SelectedRows();
        return FStartDate + 7.0 * (rows.isEmpty() ? grdPlanner->FocusedRow() : rows.first());
    }
    return FSelectedDate;
}

TDateTime TframePlanner::SelectedEndDate() const {
    if (grdPlanner->FocusedColumn() == TPlannerGrid::WeekColumn) {
        const QList<int> rows = grdPlanner->SelectedRows();
        const int last = rows.isEmpty() ? grdPlanner->FocusedRow() : rows.last();
        // The end is one millisecond before the Monday after the last row. Rows 1 to 2 with a
        // start of 100 end just before day 121.
        return IncMilliSecond(FStartDate + 7.0 * (last + 1), -1);
    }
    return FSelectedDate;
}

QString TframePlanner::SelectedAthlete() const {
    const int index = tabCalendar->currentIndex();
    // Both "no tab" and the "All Athletes" tab read as an empty name.
    if (index < 0 || tabCalendar->tabText(index) == kAllAthletes)
        return QString();
    return tabCalendar->tabText(index);
}

void TframePlanner::SetSelectedAthlete(const QString &AValue) {
    // An empty name looks for the "All Athletes" tab. When there is none, for example with a
    // single athlete, it takes the first tab. A name that is not found clears the selection to -1.
    const QString wanted = AValue.isEmpty() ? kAllAthletes : AValue;
    for (int i = 0; i < tabCalendar->count(); ++i)
        if (tabCalendar->tabText(i) == wanted) {
            tabCalendar->setCurrentIndex(i);
            return;
        }
    if (AValue.isEmpty() && tabCalendar->count() > 0)
        tabCalendar->setCurrentIndex(0);
    else if (!AValue.isEmpty())
        tabCalendar->setCurrentIndex(-1);
}

void TframePlanner::SetAthleteTabs(const QStringList &ANames, const QString &AAthlete) {
    // The blocker covers the removals, the additions and the selection made at the end, so none of
    // them emits a tab signal.
    const QSignalBlocker block(tabCalendar);
    while (tabCalendar->count() > 0)
        tabCalendar->removeTab(0);
    for (const QString &name : ANames)
        tabCalendar->addTab(name);
    // A single name gives one tab, which stays hidden. Two names give three tabs.
    if (tabCalendar->count() > 1)
        tabCalendar->addTab(kAllAthletes);
    tabCalendar->setVisible(tabCalendar->count() >= 2);
    SetSelectedAthlete(AAthlete);
}

void TframePlanner::SetDataSet(hv::DataSet *AValue) {
    // FDataSet is a QPointer, so it reads as null once the table is destroyed. LimitToSelectedDay
    // checks for that.
    FDataSet = AValue;
    ReloadData();
}

void TframePlanner::SetAthlete(const QString &AValue) {
    FAthlete = AValue;
    // Names reach the condition only quoted and compared whole.
    FFilterActive = !AValue.isEmpty();
    // The condition tests the "person" field. An empty athlete means no condition at all.
    FFilterText = FFilterActive ? ExactFilter(QStringLiteral("person"), AValue) : QString();
}

void TframePlanner::SetDetailLevel(TDetailLevel AValue) {
    // Setting the current level again does not trigger a rebuild.
    if (AValue == FDetailLevel)
        return;
    FDetailLevel = AValue;
    UpdateDetails();
    ReloadData();
}

void TframePlanner::SetWeeklySummary(TWeeklySummary AValue) {
    if (AValue == FShow.WeeklySummary)
        return;
    FShow.WeeklySummary = AValue;
    ReloadData();
}

void TframePlanner::SetDistanceConversion(TDistanceConversion AValue) {
    // Choosing a unit here stops the weekly total from following the sports' units. dcDefault also
    // turns off the distance total line.
    FConversionFromSports = false;
    FDistanceConversion = AValue;
    FDistanceUnit = PlannerDistanceUnit(AValue);
    FSummary.Distance = AValue != dcDefault;
}

const TPlannerDetailFlags &TframePlanner::LevelDetails(TDetailLevel ALevel) const {
    // Any level other than low or medium gets the high flags.
    switch (ALevel) {
    case dlLow: return FLow;
    case dlMedium: return FMedium;
    default: return FHigh;
    }
}

// ---- navigation and selection ----------------------------------------------------------------------

TDateTime TframePlanner::CellDate(int ARow, int AColumn) const { return FStartDate + 7.0 * ARow + AColumn; }

void TframePlanner::Navigate(int ADays) {
    // Example: Navigate(-7) moves the start back one week before the rebuild.
    FStartDate += ADays;
    ReloadData();
    // The focused cell keeps its place, so the selected date is that cell's new date.
    FSelectedDate = CellDate(grdPlanner->FocusedRow(), grdPlanner->FocusedColumn());
}

void TframePlanner::btnPreviousMouseDown() { Navigate(-7); }

void TframePlanner::btnNextMouseDown() { Navigate(7); }

// Unlike Navigate, this moves both the start and the selected date by whole weeks and leaves the
// focused cell alone.
void TframePlanner::barScrollScroll(int APosition) {
    if (APosition == 0)
        return;
    FStartDate += 7.0 * APosition;
    FSelectedDate += 7.0 * APosition;
    ReloadData();
}

// Two steps of the wheel move the calendar by 14 days.
void TframePlanner::grdPlannerMouseWheel(int ASteps) { Navigate(7 * ASteps); }

bool TframePlanner::vwPlannerKeyDown(int AKey) {
    const int row = grdPlanner->FocusedRow(), column = grdPlanner->FocusedColumn();
    // last is the index of the bottom row, taken from the grid as it is now.
    const int last = grdPlanner->RowCount() - 1;
    switch (AKey) {
    case Qt::Key_Up:
        // On the top row the calendar also moves back a week. Returning false lets the grid still
        // handle the key.
        if (row == 0)
            Navigate(-7);
        return false;
    case Qt::Key_Down:
        if (row == last)
            Navigate(7);
        return false;
    case Qt::Key_Left:
        // Left from the first cell moves back a week and focuses that new first row's Week column,
        // which is the week just before. The key is swallowed.
        if (row == 0 && column == 0) {
            Navigate(-7);
            grdPlanner->SetFocusedCell(0, TPlannerGrid::WeekColumn);
            return true;
        }
        return false;
    case Qt::Key_Right:
        // Right from the last Week cell moves on a week and focuses the Monday of the last row,
        // which is the following week.
        if (row == last && column == TPlannerGrid::WeekColumn) {
            Navigate(7);
            grdPlanner->SetFocusedCell(last, 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TframePlanner::vwPlannerFocusedCellChanged() {
    // In the Week column the date is the Monday after that row. For example, row 0 with a start of
    // 100 gives 107.
    FSelectedDate = CellDate(grdPlanner->FocusedRow(), grdPlanner->FocusedColumn());
    LimitToSelectedDay();
}

void TframePlanner::LimitToSelectedDay() {
    // With no table, or a table that is not active, the filter is left unchanged.
    if (!FDataSet || !FDataSet->Active())
        return;
    const TDateTime day = DateOf(FSelectedDate);
    // Controls are re-enabled on both paths: normally, and before a std::exception is rethrown.
    FDataSet->DisableControls();
    try {
        // The range runs from the day up to, but not including, the next day, so it covers exactly
        // the selected day.
        FDataSet->SetFilter(ExerciseFilter(day, day + 1));
        FDataSet->SetFiltered(true);
        FDataSet->First();
    } catch (const std::exception &) {
        FDataSet->EnableControls();
        throw;
    }
    FDataSet->EnableControls();
}

void TframePlanner::vwPlannerDblClick() {
    // The event is optional, and nothing happens without a handler.
    if (OnDoubleClick)
        OnDoubleClick(this);
}

QString TframePlanner::ExerciseFilter(TDateTime AFrom, TDateTime ABeforeDay) const {
    // The day range is half-open: AFrom's day up to ABeforeDay's day, which is excluded.
    QString filter = PlannerDayRangeFilter(QStringLiteral("DateTime"), DateOf(AFrom), DateOf(ABeforeDay));
    if (FFilterActive && !FFilterText.isEmpty())
        filter += QStringLiteral(" AND (") + FFilterText + QLatin1Char(')');
    return filter;
}

// ---- the cells the rebuild made -----------------------------------------------------------------------

const TframePlanner::TCell *TframePlanner::Cell(int ARow, int AColumn) const {
    // Negative indices and columns past the last return null. The row's upper bound is checked
    // against the size of FCells.
    if (ARow < 0 || AColumn < 0 || AColumn >= TPlannerGrid::ColumnCount)
        return nullptr;
    // The cells are stored row by row, so with eight columns, row 2, column 3 is entry 19.
    const size_t index = size_t(ARow) * TPlannerGrid::ColumnCount + size_t(AColumn);
    return index < FCells.size() ? &FCells[index] : nullptr;
}

QString TframePlanner::CellText(int ARow, int AColumn) const {
    const TCell *c = Cell(ARow, AColumn);
    return c ? c->Text : QString();
}

QColor TframePlanner::CellStripColour(int ARow, int AColumn) const {
    const TCell *c = Cell(ARow, AColumn);
    if (!c)
        return QColor();
    // The theme's light planner colour, or white when it is invalid, stands for "no style".
    const QColor none = clThemePlannerLight.isValid() ? clThemePlannerLight : QColor(Qt::white);
    // Only the Week column passes true, which selects a week strip in place of a day strip.
    return PlannerStripColour(AColumn == TPlannerGrid::WeekColumn, c->DayStyle, c->Period, none);
}

bool TframePlanner::CellNoteMark(int ARow, int AColumn) const {
    const TCell *c = Cell(ARow, AColumn);
    // A cell outside the rebuilt grid reads as unmarked.
    return c && c->NoteMark;
}

QList<QColor> TframePlanner::CellBands(int ARow, int AColumn) const {
    const TCell *c = Cell(ARow, AColumn);
    return c ? c->Bands : QList<QColor>();
}

// This is the title text left by the last rebuild.
QString TframePlanner::TitleCaption() const { return FTitle; }

#pragma once
// The training calendar: a block of consecutive weeks, one row a week, Monday to Sunday
// and a Week column. Day cells list the exercises of the day; the Week cell shows the
// week's training period, week number and totals against the week's target. Above the
// grid, one tab per athlete chooses whose calendar is shown ("All Athletes": everyone).
// The frame keeps the day table (day styles, the day-information mark) and the week
// table (training period, programme week number, target hours, notes) and is the only
// writer of both.

#include "foundation/HVDataSet.h"
#include "foundation/HVPersistent.h"
#include "planner/PlannerData.h"

#include <QFont>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <vector>

class QMimeData;
class QPainter;
class QProgressBar;
class QScrollBar;
class QTimer;
class THVRollover;
class THVPaintedTabBar;
class TPlannerGrid;
class TPlannerTitle;

class TframePlanner : public QFrame, public THVSettingsWriter {
    Q_OBJECT
public:
    explicit TframePlanner(QWidget *AOwner = nullptr);
    // Writes the calendar's settings and styles back to the registry.
    ~TframePlanner() override;
    // The same writes, now.
    void Store() override;
    // After creation: the tab painter, then the styles from the registry.
    void Loaded();

    // ---- controls ----
    THVPaintedTabBar *tabCalendar = nullptr;   // one tab per athlete, "All Athletes" last
    QScrollBar *barScroll = nullptr;           // a one-week stepper, -1..1
    QWidget *pnlPlanner = nullptr;
    TPlannerTitle *pnlCalendarTitle = nullptr;
    THVRollover *btnPrevious = nullptr, *btnNext = nullptr;   // a week back and on; repeat while held
    TPlannerGrid *grdPlanner = nullptr;
    QTimer *timSmartShow = nullptr;            // nothing starts it

    // ---- tables ----
    THVDataSet *cdsDays = nullptr;             // "days35.hvd"
    THVDataSet *cdsWeeks = nullptr;            // "weeks30.hvd"
    hv::DataSet *cdsWeeklySummary = nullptr;   // per athlete, week row and sport; rebuilt by ReloadData
    hv::DataSet *cdsSportColours = nullptr;    // the colour bands; rebuilt by ReloadData
    hv::DataSet *cdsWeeklyReportExericises = nullptr, *cdsWeeklyReportStats = nullptr,
                *cdsWeeklyReportDetail = nullptr, *cdsWeeklyReportSummary = nullptr;

    // ---- events (the frame is the sender) ----
    std::function<void(TframePlanner *)> OnReloadData, OnDragEntry, OnDragProgramme, OnDoubleClick, OnDateChange;

    // ---- properties ----
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime AValue);
    TDateTime EndDate() const { return FEndDate; }
    int Weeks() const { return FWeeks; }
    void SetWeeks(int AValue);
    TDateTime SelectedDate() const { return FSelectedDate; }
    void SetSelectedDate(TDateTime AValue);   // goes to the date
    TDateTime SelectedStartDate() const;
    TDateTime SelectedEndDate() const;
    QString SelectedAthlete() const;
    void SetSelectedAthlete(const QString &AValue);

    hv::DataSet *DataSet() const { return FDataSet; }
    void SetDataSet(hv::DataSet *AValue);
    hv::DataSet *MasterDataSet() const { return FMasterDataSet; }
    void SetMasterDataSet(hv::DataSet *AValue) { FMasterDataSet = AValue; }
    hv::DataSet *DetailDataSet() const { return FDetailDataSet; }
    void SetDetailDataSet(hv::DataSet *AValue) { FDetailDataSet = AValue; }
    hv::DataSet *UserDataSet() const { return FUserDataSet; }
    void SetUserDataSet(hv::DataSet *AValue) { FUserDataSet = AValue; }
    hv::DataSet *MeasurementsDataSet() const { return FMeasurementsDataSet; }
    void SetMeasurementsDataSet(hv::DataSet *AValue) { FMeasurementsDataSet = AValue; }

    // The calendar's athlete ('' for all). Setting it also sets the condition on the
    // exercise rows, which is built here and nowhere else: the athlete's rows only,
    // off for all athletes. Call ReloadData afterwards.
    QString Athlete() const { return FAthlete; }
    void SetAthlete(const QString &AValue);
    bool FilterActive() const { return FFilterActive; }
    QString FilterText() const { return FFilterText; }

    TDetailLevel DetailLevel() const { return FDetailLevel; }
    void SetDetailLevel(TDetailLevel AValue);
    TWeeklySummary WeeklySummary() const { return FShow.WeeklySummary; }
    void SetWeeklySummary(TWeeklySummary AValue);
    TDistanceConversion DistanceConversion() const { return FDistanceConversion; }
    void SetDistanceConversion(TDistanceConversion AValue);
    QString DistanceUnit() const { return FDistanceUnit; }

    // What a day cell shows per exercise (the current level's flags).
    const TPlannerDetailFlags &Details() const { return FShow; }
    bool ShowTime() const { return FShow.ShowTime; }
    bool ShowSport() const { return FShow.ShowSport; }
    bool ShowEvent() const { return FShow.ShowEvent; }
    bool ShowPerson() const { return FShow.ShowPerson; }
    bool ShowGroup() const { return FShow.ShowGroup; }
    bool ShowDistance() const { return FShow.ShowDistance; }
    bool ShowDuration() const { return FShow.ShowDuration; }
    bool ShowSingleLine() const { return FShow.ShowSingleLine; }
    void SetShowTime(bool AValue) { FShow.ShowTime = AValue; }
    void SetShowSport(bool AValue) { FShow.ShowSport = AValue; }
    void SetShowEvent(bool AValue) { FShow.ShowEvent = AValue; }
    void SetShowPerson(bool AValue) { FShow.ShowPerson = AValue; }
    void SetShowGroup(bool AValue) { FShow.ShowGroup = AValue; }
    void SetShowDistance(bool AValue) { FShow.ShowDistance = AValue; }
    void SetShowDuration(bool AValue) { FShow.ShowDuration = AValue; }
    void SetShowSingleLine(bool AValue) { FShow.ShowSingleLine = AValue; }
    // The stored flags of a level (read by LoadDetailSettings).
    const TPlannerDetailFlags &LevelDetails(TDetailLevel ALevel) const;

    // Which total lines the Week cell shows.
    const TPlannerSummaryFlags &Summary() const { return FSummary; }
    bool SummaryDistance() const { return FSummary.Distance; }
    bool SummaryCount() const { return FSummary.Count; }
    bool SummaryDuration() const { return FSummary.Duration; }
    bool SummaryCalories() const { return FSummary.Calories; }
    bool SummaryPoints() const { return FSummary.Points; }
    bool SummaryClimbed() const { return FSummary.Climbed; }
    void SetSummaryDistance(bool AValue) { FSummary.Distance = AValue; }
    void SetSummaryCount(bool AValue) { FSummary.Count = AValue; }
    void SetSummaryDuration(bool AValue) { FSummary.Duration = AValue; }
    void SetSummaryCalories(bool AValue) { FSummary.Calories = AValue; }
    void SetSummaryPoints(bool AValue) { FSummary.Points = AValue; }
    void SetSummaryClimbed(bool AValue) { FSummary.Climbed = AValue; }

    // Labels of the seven day styles and names of the seven training periods.
    const QStringList &StyleDescription() const { return FStyleDescription; }
    const QStringList &StylePeriods() const { return FStylePeriods; }
    QFont StyleFont() const { return FStyleFont; }

    QString DragEntry() const { return FDragEntry; }
    void SetDragEntry(const QString &AValue) { FDragEntry = AValue; }
    TDateTime DragDate() const { return FDragDate; }
    void SetDragDate(TDateTime AValue) { FDragDate = AValue; }
    bool DragCopy() const { return FDragCopy; }
    void SetDragCopy(bool AValue) { FDragCopy = AValue; }
    bool TodayAtStartup() const { return FTodayAtStartup; }
    void SetTodayAtStartup(bool AValue) { FTodayAtStartup = AValue; }
    QString LastExportFileName() const { return FLastExportFileName; }
    void SetLastExportFileName(const QString &AValue) { FLastExportFileName = AValue; }
    int DayMultiplier() const { return FDayMultiplier; }

    // ---- data and navigation (Frame_Planner.cpp, Frame_Planner_Reload.cpp) ----
    // Rebuilds every cell text and weekly total.
    void ReloadData();
    void btnPreviousMouseDown();
    void btnNextMouseDown();
    void barScrollScroll(int APosition);
    // Wheel turned down (ASteps > 0) or up over the grid: a week on or back per step.
    void grdPlannerMouseWheel(int ASteps);
    // Navigation keys of the grid; true when the key is swallowed.
    bool vwPlannerKeyDown(int AKey);
    // The focused cell moved (also by a click): the selected date and the day's exercises.
    void vwPlannerFocusedCellChanged();
    void vwPlannerDblClick();
    // The date of a cell: row start + column (the Week column: the Monday after the row).
    TDateTime CellDate(int ARow, int AColumn) const;

    // The athlete tabs: one per name, "All Athletes" after them when there are two or
    // more, hidden below two; AAthlete is selected afterwards (as SelectedAthlete).
    void SetAthleteTabs(const QStringList &ANames, const QString &AAthlete);

    // What the rebuild made of a cell (row 0.., column 0..7).
    QString CellText(int ARow, int AColumn) const;
    QColor CellStripColour(int ARow, int AColumn) const;
    bool CellNoteMark(int ARow, int AColumn) const;
    QList<QColor> CellBands(int ARow, int AColumn) const;
    QString TitleCaption() const;

    // ---- drawing, detail levels and styles (Frame_Planner_Paint.cpp) ----
    void LoadDetailSettings();
    void UpdateDetails();
    // The options dialog's hand-over of the period names, style labels and font.
    void SetPlannerStyles(const QStringList &AStylePeriods, const QStringList &AStyleLabels, const QFont &AFont);
    void ShowStyleManager();
    void ShowPeriodManager();
    // ACell: the cell without its grid lines (one pixel taller in the last row).
    void vwPlannerCustomDrawCell(QPainter &ACanvas, int ARow, int AColumn, const QRect &ACell, bool ASelected);
    void vwPlannerMondayCustomDrawHeader(QPainter &ACanvas, int AColumn, const QRect &AHeader);
    int vwPlannerGetCellHeight(int ARow) const;

    // ---- editing (Frame_Planner_Edit.cpp) ----
    void MoveExercises(TDragMoveType AMoveType, TDragMovePeriod AMovePeriod, TDateTime ASourceDate,
                       TDateTime ADropDate, const QString &AKey);
    void SetDayStyle(const QString &AAthlete, const QString &ADescription, int AStyleIndex);
    void SetDayNote(const QString &AAthlete, TDateTime ADate, const QString &ANote);
    void SetDayIndicator(const QString &AAthlete, TDateTime ADate, bool AFlag, bool AUpdate);
    QString GetDayDescription(const QString &AAthlete, TDateTime ADate, int &AStyleIndex);
    bool GetDailyStats(const QString &AAthlete, TDateTime ADate, double &AWeight, QString &ABloodPressure,
                       double &ABodyFat, QString &ANotes);
    void ClearDailyInformation();
    void SetPeriodStyle(const QString &AAthlete, int APeriodIndex);
    void SetWeeklyTargetHours(const QString &AAthlete);
    void SetPeriodAndTarget(const QString &AAthlete, int APeriod, double ATargetHours, TDateTime AWeekDate);
    void SetWeekData(const QString &AAthlete, TDateTime ADate, double ATargetHours, int AWeekNumber, int APeriod,
                     const QString &ANotes);
    bool GetWeekData(const QString &AAthlete, TDateTime ADate, double &ATarget, int &AWeekNumber, int &APeriod,
                     QString &ANotes);
    bool GetWeekReport(const QString &AAthlete, TDateTime ADate, double &ATarget, int &AWeekNumber,
                       QString &APeriodName, QString &ANotes);
    int GetTrainingPeriod(const QString &AAthlete, TDateTime ADate);
    void ClearWeeklyInformation();
    void DeleteSelectedPeriod(bool APrompt, const QString &AAthlete, QProgressBar *AProgress);
    void DeletePlannerPeriod(TDateTime AStart, TDateTime AEnd, QProgressBar *AProgress);

    // ---- drag and drop (Frame_Planner_Drag.cpp) ----
    // The data of a drag that starts on a day cell (null elsewhere); sets the move type
    // from the keys held and DragCopy, and the drag's text.
    QMimeData *vwPlannerStartDrag(int ARow, int AColumn, Qt::KeyboardModifiers AModifiers);
    QString DragText() const { return FDragText; }
    // Whether a drag may be dropped on the cell; focuses the cell when it may.
    bool vwPlannerDragOver(const QMimeData *AData, QObject *ASource, int ARow, int AColumn);
    void vwPlannerDragDrop(const QMimeData *AData, QObject *ASource, int ARow, int AColumn);

    // ---- exports and the weekly report (Frame_Planner_Export.cpp) ----
    // Each asks for its file; a cancelled dialog changes nothing. A file that cannot be
    // written is said in a box (a JPEG named by the caller: its write errors throw).
    void ExportToOutlook();
    void ExportToBMP();
    void ExportToJPG(const QString &AFileName);   // blank: asks for the name
    void ExportToExcel(bool AAllRows);
    void ExportToHTML(bool AAllRows);
    void ExportToText(bool AAllRows);
    void ExportToXML(bool AAllRows);
    // Fills the four report tables for one athlete's week and shows the report.
    void WeeklyReport(const QString &AAthlete, TDateTime AStartDate, TDateTime AEndDate);

private:
    // The Outlook file of the selected days, with the wait cursor; write errors throw.
    void WriteOutlookFile(const QString &AFileName);

    struct TCell {
        QString Text;
        int DayStyle = 0;
        int Period = 0;
        bool NoteMark = false;
        QList<QColor> Bands;
    };
    struct TDayRow {
        int Style = 0;
        QString Description;
        bool Mark = false;
    };
    struct TWeekRow {
        int Period = 0;
        int WeekNo = 0;
        double Target = 0;
        bool Notes = false;
    };

    void BuildControls();
    void CreateTables();
    void ReadSettings();
    void WriteSettings();
    void ReadStyles();
    void WriteStyles();
    const TCell *Cell(int ARow, int AColumn) const;
    // Moves the calendar by whole days and rebuilds; the focused cell keeps its place.
    void Navigate(int ADays);
    // The exercise rows of [AFrom's day, ABeforeDay's day) and the athlete's condition.
    QString ExerciseFilter(TDateTime AFrom, TDateTime ABeforeDay) const;
    // The DataSet limited to the day of the focused cell.
    void LimitToSelectedDay();
    // Rows of the day and week tables for an athlete (Locate on athlete and code).
    bool LocateDay(const QString &AAthlete, TDateTime ADate);
    bool LocateWeek(const QString &AAthlete, TDateTime ADate);
    // The athlete's row for the week of ADate takes AChanges; without one, the row
    // (athlete, week code, then ANew: notes, style, weekno, target) is added.
    void WriteWeekRow(const QString &AAthlete, TDateTime ADate, const QList<QPair<QString, QVariant>> &AChanges,
                      const QVariantList &ANew);
    QHash<QString, TDayRow> DayRows(const QString &AAthlete) const;
    QHash<QString, TWeekRow> WeekRows(const QString &AAthlete) const;
    // Mondays of the weeks from the week of AFrom to the week of ATo.
    QList<TDateTime> SelectedWeeks() const;
    void DrawBands(QPainter &ACanvas, const TCell &ACell, const QRect &AArea, int ALineHeight, bool AWeekCell) const;
    void CopyExercises(const QList<hv::Bookmark> &ARows, hv::DataSet &ACursor, int AShift);

    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    int FWeeks = 6;
    TDateTime FSelectedDate = 0;
    QPointer<hv::DataSet> FDataSet, FMasterDataSet, FDetailDataSet, FUserDataSet, FMeasurementsDataSet;
    QString FAthlete;
    bool FFilterActive = false;
    QString FFilterText;
    TDetailLevel FDetailLevel = dlLow;
    TPlannerDetailFlags FShow;
    TPlannerDetailFlags FHigh, FMedium, FLow;
    TPlannerSummaryFlags FSummary;
    TDistanceConversion FDistanceConversion = dcKM;
    QString FDistanceUnit;
    // No unit chosen yet: the weekly total follows the unit most of the diary's sports use.
    bool FConversionFromSports = false;
    int FDayMultiplier = 1;
    bool FColourSport = true;
    QHash<QString, QString> FSportUnits;
    QHash<QString, int> FSportColours;
    QStringList FStyleDescription, FStylePeriods;
    QFont FStyleFont;
    TDragMoveType FDragMoveType = dmtMove;
    TDragMovePeriod FDragMovePeriod = dmpDay;
    TDateTime FDragMoveDate = 0;
    bool FDragCopy = false;
    QString FDragEntry;
    TDateTime FDragDate = 0;
    QString FDragText;
    bool FTodayAtStartup = false;
    QString FLastExportFileName;
    hv::FormatSettings FPlannerDateSettings;   // the user's settings, short date collapsed
    std::vector<TCell> FCells;                 // FWeeks rows of 8
    QString FTitle;
    bool FLoaded = false;
    bool FScrolling = false;
};

// The calendar of the main window's planner page (null until the page is built).
extern TframePlanner *framePlanner;
// The calendar's exports, picture exports and weekly report on the main window's steps.
void InstallPlannerExports();

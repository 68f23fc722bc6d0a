#pragma once
// The day dialog behind a double click on the calendar: one athlete's planning range, a
// day, a week or longer. For a day it edits the day type with its description and the
// day's measurements and notes; for a day or a week the week's target hours, training
// period, week number and notes; for any range it lists the athlete's exercises and opens,
// deletes, copies, moves and drags them. It stores nothing of its own: day types and week
// data go through the calendar, measurements into the data module's measurements table,
// exercises stay in the diary's exercise table. One instance at most, shown beside the
// calendar and reused while it is open.

#include "foundation/HVKeptValues.h"
#include "foundation/HVRibbonDialogForm.h"
#include "planner/PlannerData.h"

#include <QTableWidget>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QSpinBox;
class THVLinkMemo;
class THVSpinEdit;
class TfrmPlannerMaintenance;
namespace hv { class DataSet; }

// The exercise list: read-only; rows dragged from it onto the calendar are moved or copied there.
class TPlannerExerciseList : public QTableWidget {
    Q_OBJECT
public:
    enum TColumn { colDateTime, colEvent, colSport, colType, colDuration, colDistance, ColumnCount };
    explicit TPlannerExerciseList(TfrmPlannerMaintenance *AForm, QWidget *AParent);

protected:
    void startDrag(Qt::DropActions ASupportedActions) override;

private:
    TfrmPlannerMaintenance *FForm;
};

class TfrmPlannerMaintenance : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    enum TPage { pgDay, pgExercises, pgWeek };

    explicit TfrmPlannerMaintenance(QWidget *AOwner = nullptr);
    ~TfrmPlannerMaintenance() override;

    // ---- page "Day" ----
    QComboBox *cbxDayType = nullptr;           // "Normal Day" and the seven day styles
    QLabel *lblDayDescription = nullptr;
    QLineEdit *edtDayDescription = nullptr;    // "Day Description"
    THVSpinEdit *edtWeight = nullptr, *edtHeight = nullptr, *edtWaist = nullptr, *edtChest = nullptr,
                *edtSleep = nullptr, *edtWater = nullptr, *edtFood = nullptr, *edtBodyFat = nullptr;
    QSpinBox *edtMaxHR = nullptr, *edtRestHR = nullptr, *edtVO2Max = nullptr;
    QLineEdit *edtBloodPressure = nullptr;
    THVLinkMemo *edtDailyNotes = nullptr;
    // ---- page "Exercises" ----
    TPlannerExerciseList *vwExercises = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnRemove = nullptr;
    // ---- page "Week" ----
    THVSpinEdit *edtWeeklyTarget = nullptr;    // 0 to 168
    QComboBox *cbxTrainingPeriod = nullptr;    // "None" and the seven periods
    QLabel *lblWeekNumber = nullptr;           // "Week Number (%d)"
    QSpinBox *edtWeekNumber = nullptr;         // 1 to 212
    THVLinkMemo *edtWeeklyNotes = nullptr;
    // ---- commands ----
    QAction *dxmDailyInformation = nullptr, *dxmExercises = nullptr, *dxmWeeklyInformation = nullptr;
    QAction *dxmNewExercise = nullptr, *dxmOpenExercise = nullptr, *dxmDeleteExercise = nullptr;
    hv::RibbonGroup *barExercisesCommands = nullptr;  // hidden: the commands are in the menus
    QComboBox *cbxDistanceConversion = nullptr;      // "Total distance as"
    QMenu *popExercises = nullptr;
    QCalendarWidget *dxmCopyToDate = nullptr, *dxmMoveToDate = nullptr;

    // The range's exercises: Key, DateTime, Event, Sport, Group, Duration, Distance.
    hv::DataSet *cdsExercises = nullptr;

    QString Athlete() const { return FAthlete; }
    bool DragMove() const { return FDragMove; }

    void LoadSelection(const QString &AAthlete, TDateTime AStart, TDateTime AEnd);
    void LoadDistanceConversion();
    void SaveDistanceConversion();
    // Rebuilds the exercise list for the range and refreshes the command states.
    void FullRefreshDataSet();
    void ClearDailyFields();
    void ClearWeeklyFields();
    void LoadDayExercises();
    void LoadDailyFields();
    void SaveDailyFields();
    bool AllDailyFieldsEmpty() const;
    void LoadWeeklyFields();
    void SaveWeeklyFields();

    // ---- handlers ----
    void ShowPage(int APage);
    int ShownPage() const;
    // "&Next" (+1) and "&Previous" (-1): the range moves by its own length; nothing is saved.
    void MoveRange(int ADirection);
    void cbxDayTypeChange(int AIndex);
    void dxmNewExerciseClick();
    void dxmOpenExerciseClick();
    void dxmDeleteExerciseClick();
    void popExercisesPopup();
    // A date picked in "&Copy To" or "&Move To".
    void dxmCopyToDateChange(TDateTime ADate) { CopyOrMoveTo(ADate, dmtCopy); }
    void dxmMoveToDateChange(TDateTime ADate) { CopyOrMoveTo(ADate, dmtMove); }
    // The data of a drag of the focused row, as the held keys and the option DragCopy make
    // it (null when the list is empty); the list is rebuilt after a move-drag.
    QMimeData *vwExercisesStartDrag(Qt::KeyboardModifiers AModifiers);
    void vwExercisesEndDrag();
    QString DragText() const;
    // The key of the focused row, 0 when there is none.
    qint64 FocusedKey() const;
    void FocusKey(qint64 AKey);

    void btnOKClick() override;
    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;

protected:
    void SaveRecord() override;
    void UpdateButtons() override;

private:
    bool WeekRange() const;
    void FillLists();
    void FillGrid();
    void CopyOrMoveTo(TDateTime ADate, TDragMoveType AType);
    // Puts the exercise table's cursor the editor reads on the key; false when it is gone.
    bool PositionExercise(qint64 AKey);
    QWidget *BuildDayPage();
    QWidget *BuildExercisesPage();
    QWidget *BuildWeekPage();

    QString FAthlete;
    TDateTime FDate = 0;
    bool FDragMove = false;
    bool FLoading = false;
    bool FWeekStored = false;  // the shown week has its row
    // The values the fields show (rounded, or 0 for none), by field: saved as stored while a
    // field still shows what it showed for them.
    THVKeptValues FStoredNumbers;
    // The day's measurement fields the dialog shows, and what it shows for each.
    static QStringList DailyFieldNames();
    QVariantMap DailyFieldsShown() const;
    // Writes the dialog's fields into the day's row (the measurements limited to it); true
    // when the day has its row afterwards.
    bool WriteDailyFields(hv::DataSet *AMeasurements, TDateTime ADay);
};

// The dialog's range, shared by the unit.
extern TDateTime SelectionStart, SelectionEnd;
extern bool SingleDaySelection;
// The open dialog, or null.
extern TfrmPlannerMaintenance *frmPlannerMaintenance;

// Shows the dialog for the athlete's range: created when none is open, else brought forward
// with the new range. "All Athletes" or no athlete: a message and nothing else.
void ShowPlannerMaintenance(const QString &AAthlete, TDateTime AStartDate, TDateTime AEndDate);

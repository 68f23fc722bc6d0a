#pragma once
// The training programme editor: a named plan of one to twelve weeks, each with a training
// period, weekly target hours and, for each day, favourite exercises with a planned
// duration and distance. It edits the data module's programme tables week by week through
// the programme objects: the shown week is stored when another week is shown, when the
// week count changes and on OK; Clear and Copy delete stored rows at once.

#include "foundation/HVKeptValues.h"
#include "foundation/HVRibbonDialogForm.h"
#include "platform/core/HVCompat.h"
#include "platform/grid/TypedCellView.h"

#include <QStringList>
#include <QTableWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QTabBar;
class THVSpinEdit;
class TfrmProgramme;
namespace hv { class DataSet; }

// Height of row ARow when ARows rows share AHeight pixels: AHeight div ARows each, the first
// AHeight mod ARows rows one pixel more; never below one pixel.
int ProgrammeRowHeight(int AHeight, int ARows, int ARow);
// A planned duration raised (or lowered) by APercent of its time of day, and a planned
// distance by APercent of itself.
TDateTime ProgrammeScaledDuration(TDateTime ADuration, int APercent, bool AIncrease);
double ProgrammeScaledDistance(double ADistance, int APercent, bool AIncrease);

// The grid of the shown week: one row per exercise (a day without any shows one empty
// placeholder row), the day written once over its rows. It takes favourites dragged from
// the editor's list.
class TProgrammeGrid : public hv::TypedCellView<QTableWidget> {
    Q_OBJECT
public:
    enum TColumn { colDay, colExercise, colDuration, colDistance, colSelected, ColumnCount };
    // The value an edit of a Duration or Distance cell writes (a fraction of a day, a distance).
    static constexpr int ValueRole = Qt::UserRole + 1;
    static constexpr int KeyRole = Qt::UserRole + 2;
    // A double click, F2, a click on the current cell or a key typed into it opens its editor.
    static constexpr QAbstractItemView::EditTriggers kEditTriggers = {DoubleClicked | EditKeyPressed | SelectedClicked | AnyKeyPressed};

    explicit TProgrammeGrid(TfrmProgramme *AForm, QWidget *AParent);
    // Row heights that fill the grid (see ProgrammeRowHeight).
    void ApplyRowHeights();
    // Writes the cell being edited, if any, and closes its editor.
    void PostEditor();
    int Adjust() const { return FAdjust; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    bool AcceptsDrag(QDropEvent *AEvent) const;
    TfrmProgramme *FForm;
    int FAdjust = 4;
};

class TfrmProgramme : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    explicit TfrmProgramme(QWidget *AOwner = nullptr);
    ~TfrmProgramme() override;

    QWidget *pnlProgramme = nullptr;
    QLineEdit *edtDescription = nullptr;  // "Description e.g. Swim Focus Week", the programme's name
    QSpinBox *edtWeeks = nullptr;         // "Weeks (12 Max)", 1 to 12
    THVSpinEdit *edtTarget = nullptr;     // "Weekly Target Hours" of the shown week
    QComboBox *cbxPeriod = nullptr;       // the seven period names and an empty entry
    QListWidget *lbxWorkouts = nullptr;   // the favourite exercises, dragged onto a day
    TProgrammeGrid *grdWeek = nullptr;
    QTabBar *tabWeeks = nullptr;          // "Week 1" .. "Week n"
    QMenu *popWeek = nullptr;             // the grid's menu

    QAction *dxmCopyWeek = nullptr;                 // "C&opy Previous" > "&Week"
    QList<QAction *> dxmCopyDays;                   // "C&opy Previous" > "&Monday" .. "S&unday"
    QAction *dxmClearWeek = nullptr;                // "C&lear" > "&Week"
    QList<QAction *> dxmClearDays;                  // "C&lear" > "&Monday" .. "S&unday"
    QAction *dxmIncrease = nullptr, *dxmDecrease = nullptr;
    QAction *dxmAdjustDuration = nullptr, *dxmAdjustDistance = nullptr;  // "&Duration", "D&istance"
    QSpinBox *edtPercent = nullptr;                 // "Percent", 0 to 100
    QAction *popCopyDay = nullptr, *popCopyAll = nullptr, *popClearDay = nullptr, *popClearWeek = nullptr;

    // The editing table of the shown week: Key, Day, Exercise, Duration, Distance, ID
    // (the stored row's, -1 when not stored), Selected; ordered by day and name.
    hv::DataSet *cdsProgrammeWeek = nullptr;
    static const QString Placeholder;  // "z": the one row of a day without exercises

    bool FirstTime() const { return FFirstTime; }
    void SetFirstTime(bool AValue) { FFirstTime = AValue; }
    int ShownWeek() const { return FShownWeek; }
    // The programme the editor stores into (-1 until a new one is stored).
    int ProgrammeID() const { return FProgrammeID; }
    void SetProgrammeID(int AID) { FProgrammeID = AID; }
    const QStringList &Workouts() const { return FWorkouts; }

    // The period list: the names of the seven periods and one empty entry.
    void FillPeriods();
    void LoadProgramme(const QString &AName, int AWeeks, int AWeek);
    void LoadProgrammeData(const QString &AName, int AWeek, int ADay);
    void AddEmptyDays();
    void AddWeekRow(int ADay, int AID, const QString &AExercise, TDateTime ADuration, double ADistance);
    void ClearDay(int ADay);
    void SaveProgrammeWeek(const QString &ADescription, int AWeeks, double ATarget, int ATabIndex);
    void LoadWeekPeriod(int AWeek);
    void LoadWeekTarget(int AWeek);
    // The grid's rows from the editing table.
    void RefreshGrid();

    // Handlers.
    void tabWeeksChange(int AIndex);
    void edtWeeksChange(int AValue);
    void CopyPreviousWeek();
    void CopyPreviousDay(int ADay);
    void ClearWeek();
    void popCopyDayClick();
    void popClearDayClick();
    // A favourite dropped on the row ARow of the grid.
    void grdWeekDragDrop(int ARow, const QString &AFavourite);
    void SelectedHeaderClick();
    bool SelectedHeaderTicked() const { return FSelectedTicked; }
    void dxmIncreaseClick() { AdjustSelected(true); }
    void dxmDecreaseClick() { AdjustSelected(false); }
    // An edited Duration or Distance cell, or a ticked Selected cell, reaches the table.
    void grdWeekItemChanged(QTableWidgetItem *AItem);

    int ShowModal() override;
    void FormShow() override;
    void FormCloseQuery(bool &ACanClose) override;

private:
    bool PositionProgramme();
    bool IsPlaceholder() const;
    int DayOfRow(int ARow) const;
    void ShowWeek(int AWeek);
    void AdjustSelected(bool AIncrease);
    void ResetSelectedHeader();
    void RebuildTabs(int ACount, int ASelected);
    bool DescriptionBlank() const;

    bool FFirstTime = true;
    // The shown week's stored target and what the target field showed for it: the stored one
    // is saved while the field still shows it.
    THVKeptValues FStoredTarget;
    int FKey = 0;
    QStringList FWorkouts;
    bool FChanging = false;
    bool FRefreshing = false;
    bool FSelectedTicked = false;
    int FShownWeek = 0;
    int FProgrammeID = -1;
};

// A new programme; True when it was stored with OK.
bool NewProgramme();
// The stored programme named AName; False for a blank name or one that no programme carries,
// else True when the editor was closed with OK.
bool OpenProgramme(const QString &AName);
// Deletes the programme with that ID, its weeks and their exercises; False when there is none.
bool DeleteProgramme(int AID);

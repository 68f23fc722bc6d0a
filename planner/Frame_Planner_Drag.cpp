// Drag and drop on the calendar: days dragged within it, exercises from the day dialog,
// favourite exercises and training programmes from the main window's side panel.
#include "planner/Frame_Planner.h"
#include "planner/PlannerGrid.h"
#include "planner/PlannerMime.h"

#include <QListWidget>
#include <QMimeData>
#include <QTreeWidget>

namespace {

// The rows Qt's item views drag (the programme list, other grids).
const QString kItemViewRows = QStringLiteral("application/x-qabstractitemmodeldatalist");

// The name a drop carries: our own data, else the current item of the named source list.
QString DroppedName(const QMimeData *AData, QObject *ASource, const QString &AType, const char *ASourceName) {
    if (AData && AData->hasFormat(AType))
        return PlannerDropName(ReadPlannerNameMime(AData, AType));
    if (!ASource || ASource->objectName() != QLatin1String(ASourceName))
        return QString();
    if (auto *list = qobject_cast<QListWidget *>(ASource))
        return list->currentItem() ? PlannerDropName(list->currentItem()->text()) : QString();
    if (auto *tree = qobject_cast<QTreeWidget *>(ASource))
        return tree->currentItem() ? PlannerDropName(tree->currentItem()->text(0)) : QString();
    return QString();
}

QString ProgrammeName(const QMimeData *AData, QObject *ASource) {
    return DroppedName(AData, ASource, PlannerMimeProgramme, "lbxProgrammes");
}

QString FavouriteName(const QMimeData *AData, QObject *ASource) {
    return DroppedName(AData, ASource, PlannerMimeFavourite, "tvwPlannerFavourites");
}

} // namespace

QMimeData *TframePlanner::vwPlannerStartDrag(int ARow, int AColumn, Qt::KeyboardModifiers AModifiers) {
    // Days are dragged; the Week column is not.
    if (ARow < 0 || ARow >= FWeeks || AColumn < 0 || AColumn >= TPlannerGrid::WeekColumn)
        return nullptr;
    const bool held = AModifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    FDragMoveType = FDragCopy != held ? dmtCopy : dmtMove;
    FDragMovePeriod = dmpDay;
    FDragMoveDate = CellDate(ARow, AColumn);
    FDragText = PlannerDragText(FDragMoveType, FDragMoveDate);
    return NewPlannerDayMime(FDragMoveDate, FDragMoveType);
}

bool TframePlanner::vwPlannerDragOver(const QMimeData *AData, QObject *ASource, int ARow, int AColumn) {
    if (!AData || ARow < 0 || ARow >= FWeeks || AColumn < 0 || AColumn >= TPlannerGrid::ColumnCount)
        return false;
    const bool day = AColumn != TPlannerGrid::WeekColumn;
    bool accepted = false;
    if (AData->hasFormat(PlannerMimeDay))
        accepted = day && ASource == grdPlanner;
    else if (AData->hasFormat(PlannerMimeExercise))
        accepted = day;
    else if (!ProgrammeName(AData, ASource).isEmpty())
        accepted = true;
    else if (!FavouriteName(AData, ASource).isEmpty())
        accepted = day;
    else
        accepted = day && AData->hasFormat(kItemViewRows);
    // The cell under the pointer takes the focus while dragging.
    if (accepted && (ARow != grdPlanner->FocusedRow() || AColumn != grdPlanner->FocusedColumn()))
        grdPlanner->SetFocusedCell(ARow, AColumn);
    return accepted;
}

void TframePlanner::vwPlannerDragDrop(const QMimeData *AData, QObject *ASource, int ARow, int AColumn) {
    if (!AData || ARow < 0 || ARow >= FWeeks || AColumn < 0 || AColumn >= TPlannerGrid::ColumnCount)
        return;
    // A drop on the Week column stands for the row's Monday.
    const TDateTime dropDate =
        AColumn == TPlannerGrid::WeekColumn ? CellDate(ARow, 0) : CellDate(ARow, AColumn);
    if (AData->hasFormat(PlannerMimeDay)) {
        if (ASource != grdPlanner)
            return;
        MoveExercises(FDragMoveType, FDragMovePeriod, FDragMoveDate, dropDate, QString());
        ReloadData();
        return;
    }
    if (AData->hasFormat(PlannerMimeExercise)) {
        TPlannerDraggedExercise exercise;
        if (!ReadPlannerExerciseMime(AData, exercise))
            return;
        MoveExercises(exercise.MoveType, dmpExercise, DateOf(exercise.DateTime), dropDate,
                      QString::number(exercise.Key));
        ReloadData();
        return;
    }
    const QString programme = ProgrammeName(AData, ASource);
    if (!programme.isEmpty()) {
        FDragEntry = programme;
        FDragDate = dropDate;
        if (OnDragProgramme)
            OnDragProgramme(this);
        ReloadData();
        return;
    }
    const QString favourite = FavouriteName(AData, ASource);
    if (!favourite.isEmpty()) {
        FDragEntry = favourite;
        FDragDate = dropDate;
        if (OnDragEntry)
            OnDragEntry(this);
        ReloadData();
    }
    // Rows of any other grid: nothing.
}

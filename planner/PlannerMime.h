#pragma once
// What can be dropped on the training calendar, as drag data of our own types: a day of
// the calendar itself, one exercise of the day dialog's list (its key, date and whether
// it is copied or moved), a favourite exercise and a training programme (their names).
// Drag sources build their data here; the calendar reads it back.

#include "platform/core/HVCompat.h"
#include "planner/PlannerData.h"

#include <QString>

class QMimeData;
class QWidget;

extern const QString PlannerMimeDay;        // "application/x-halvoran-calendar-day"
extern const QString PlannerMimeExercise;   // "application/x-halvoran-exercise"
extern const QString PlannerMimeFavourite;  // "application/x-halvoran-favourite"
extern const QString PlannerMimeProgramme;  // "application/x-halvoran-programme"

// The data of each kind; the caller owns it (QDrag takes it over).
QMimeData *NewPlannerDayMime(TDateTime ADate, TDragMoveType AType);
QMimeData *NewPlannerExerciseMime(qint64 AKey, TDateTime ADateTime, TDragMoveType AType);
QMimeData *NewPlannerFavouriteMime(const QString &AName);
QMimeData *NewPlannerProgrammeMime(const QString &AName);

// An exercise dragged from the day dialog; false when the data is not one or is damaged.
struct TPlannerDraggedExercise {
    qint64 Key = 0;
    TDateTime DateTime = 0;
    TDragMoveType MoveType = dmtMove;
};
bool ReadPlannerExerciseMime(const QMimeData *AData, TPlannerDraggedExercise &AExercise);
// The name carried by favourite or programme data ("" when absent).
QString ReadPlannerNameMime(const QMimeData *AData, const QString &AType);

// Drags AData (taken over) from ASource, the text AText in a box beside the pointer, and
// returns when the drag has ended.
void ExecPlannerDrag(QWidget *ASource, QMimeData *AData, const QString &AText);

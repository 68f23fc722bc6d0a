#pragma once
// The exercise editor's sets, printed text, category pictures and field order as plain
// functions, so that they are tested without a window.

#include "platform/core/HVCompat.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace hv {
class DataSet;
}

// The names of strength exercises the sets grid offers: the value names of this key.
extern const QString SetsExercisesKey;
// The names offered while that key does not exist (39; "Dips " and "Pull-ups " end in a blank).
QStringList BuiltInSetsExercises();
// The key's value names; false, and ANames untouched, while the key does not exist.
bool ReadSetsExercises(QStringList &ANames);

struct TSetLine {
    int Sets = 0;
    int Reps = 0;
    double Weight = 0;
    QString Exercise;
    TDateTime Time = 0;
};

// One printed set: "1)  3 sets  x  10 reps of 50 Squat", with " in " and the time when it has one.
QString SetLineText(int ANumber, const TSetLine &ASet, const hv::FormatSettings &AFormat);

struct TExercisePrint {
    TDateTime Date = 0;
    TDateTime Time = 0;       // the time of day
    TDateTime Duration = 0;
    QString Athlete, Sport, Event, ExerciseType, Comment;
    QList<TSetLine> Sets;
};

// The lines of the printed exercise: heading, date, time, duration, names, comment, sets.
QStringList ExercisePrintLines(const TExercisePrint &AExercise, const hv::FormatSettings &AFormat);

// The picture of the "Categorise" command for a category 1..6; 30 for none.
int CategoryImageIndex(int ACategory);

// Tab order by place, row by row and left to right: each control's key is its top times
// AFormWidth plus its left. The result holds the tab order of each control in ATopLefts.
QList<int> TabOrderByPosition(const QList<QPoint> &ATopLefts, int AFormWidth);

// The sets of one exercise in a sets table (the rows whose "detailkey" is AKey), in the
// table's own order, each as the values of AFields. The rows are found through an index of
// the keys that lives as long as the table and is rebuilt after the table changed, so an
// exercise's sets are read without a pass over every set of the diary. An inactive table
// has none.
QList<QVariantList> ExerciseSetValues(hv::DataSet *ASets, qlonglong AKey, const QStringList &AFields);

/*
 * Builds and reads the calendar's drag data. Each kind sits under its own MIME format: dates and
 * numbers as newline-separated text with "." decimals, and names as plain UTF-8. Exercise data is
 * read back only when it has exactly three fields that parse, a finite date within
 * MinDateTime..MaxDateTime and a move or copy type. ExecPlannerDrag hands the data to a QDrag with
 * a boxed text picture and blocks until the drop ends.
 */
#include "planner/PlannerMime.h"

#include "planner/PlannerGrid.h"
#include "foundation/HVUtilities_Keys.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <cmath>

const QString PlannerMimeDay = QStringLiteral("application/x-halvoran-calendar-day");
const QString PlannerMimeExercise = QStringLiteral("application/x-halvoran-exercise");
const QString PlannerMimeFavourite = QStringLiteral("application/x-halvoran-favourite");
const QString PlannerMimeProgramme = QStringLiteral("application/x-halvoran-programme");

namespace {

// Values are written as text with "." decimals, one per line.
QByteArray Lines(const QStringList &AValues) { return AValues.join(QLatin1Char('\n')).toUtf8(); }

} // namespace

QMimeData *NewPlannerDayMime(TDateTime ADate, TDragMoveType AType) {
    auto *data = new QMimeData;
    // Two lines: the date first, then the move type as its integer value.
    data->setData(PlannerMimeDay, Lines({FloatToStrDot(ADate), QString::number(int(AType))}));
    return data;
}

QMimeData *NewPlannerExerciseMime(qint64 AKey, TDateTime ADateTime, TDragMoveType AType) {
    auto *data = new QMimeData;
    data->setData(PlannerMimeExercise,
                  Lines({QString::number(AKey), FloatToStrDot(ADateTime), QString::number(int(AType))}));
    return data;
}

QMimeData *NewPlannerFavouriteMime(const QString &AName) {
    auto *data = new QMimeData;
    data->setData(PlannerMimeFavourite, AName.toUtf8());
    return data;
}

QMimeData *NewPlannerProgrammeMime(const QString &AName) {
    auto *data = new QMimeData;
    data->setData(PlannerMimeProgramme, AName.toUtf8());
    return data;
}

bool ReadPlannerExerciseMime(const QMimeData *AData, TPlannerDraggedExercise &AExercise) {
    if (!AData || !AData->hasFormat(PlannerMimeExercise))
        return false;
    // The split gives one element per line, so a trailing newline or an extra line makes the count
    // differ from 3 and the data is refused.
    const QStringList values = QString::fromUtf8(AData->data(PlannerMimeExercise)).split(QLatin1Char('\n'));
    if (values.size() != 3)
        return false;
    bool keyOk = false, typeOk = false;
    const qint64 key = values[0].toLongLong(&keyOk);
    // NAN as the fallback makes an unparseable date fail the isfinite test below.
    const double when = StrToFloatDot(values[1], NAN);
    const int type = values[2].toInt(&typeOk);
    if (!keyOk || !typeOk || !std::isfinite(when) || when < MinDateTime || when > MaxDateTime ||
        (type != dmtMove && type != dmtCopy))
        return false;
    AExercise.Key = key;
    AExercise.DateTime = when;
    AExercise.MoveType = TDragMoveType(type);
    return true;
}

QString ReadPlannerNameMime(const QMimeData *AData, const QString &AType) {
    if (!AData || !AData->hasFormat(AType))
        return QString();
    return QString::fromUtf8(AData->data(AType));
}

void ExecPlannerDrag(QWidget *ASource, QMimeData *AData, const QString &AText) {
    auto *drag = new QDrag(ASource);
    drag->setMimeData(AData);
    const QFontMetrics fm(ASource->font());
    // The picture is the text's width plus 8 pixels and its height plus 6, leaving a margin around
    // the centred text and room for the border.
    QPixmap picture(fm.horizontalAdvance(AText) + 8, fm.height() + 6);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setPen(TPlannerGrid::GridLineColour());
        // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
        // pixmap.
        p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.setFont(ASource->font());
        p.drawText(picture.rect(), Qt::AlignCenter, AText);
    }
    drag->setPixmap(picture);
    // exec runs its own event loop until the drop or cancel. Move is the default action when the
    // keyboard does not choose copy.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

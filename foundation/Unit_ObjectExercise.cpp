/*
 * Maps the exercise fields of the current record to and from the object. The readers fetch from
 * the current row, so they give empty or zero when there is no record. WriteFields copies the
 * values set beforehand, plus the programme and week IDs, into the row being appended or edited.
 */
#include "foundation/Unit_ObjectExercise.h"
#include "platform/dataset/DataSet.h"

TExerciseObject::TExerciseObject(void *AOwner) : TBaseObject(AOwner) {}

QString TExerciseObject::Exercise() const { return CurrentValue("Exercise").toString(); }
int TExerciseObject::Day() const { return CurrentValue("Day").toInt(); }
double TExerciseObject::Distance() const { return CurrentValue("Distance").toDouble(); }
// The stored duration is read as a double and taken as a TDateTime.
TDateTime TExerciseObject::Duration() const { return CurrentValue("Duration").toDouble(); }

void TExerciseObject::WriteFields()
{
    FStorage->FieldByName(QStringLiteral("ProgID"))->SetAsInteger(FProgID);
    FStorage->FieldByName(QStringLiteral("WeekID"))->SetAsInteger(FWeekID);
    FStorage->FieldByName(QStringLiteral("Exercise"))->SetAsString(FExercise);
    FStorage->FieldByName(QStringLiteral("Day"))->SetAsInteger(FDay);
    FStorage->FieldByName(QStringLiteral("Distance"))->SetAsFloat(FDistance);
    FStorage->FieldByName(QStringLiteral("Duration"))->SetAsDateTime(FDuration);
}

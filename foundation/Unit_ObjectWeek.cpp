/*
 * Week cursor that owns an exercise cursor and keeps it on the current programme and week.
 * AfterMove hands both IDs to the exercises and filters them on the pair. Delete removes the
 * week's exercises one by one before the week row. FProgID comes from the owning programme's
 * AfterMove and is not read from the row.
 */
#include "foundation/Unit_ObjectWeek.h"
#include "platform/dataset/DataSet.h"

TWeekObject::TWeekObject(void *AOwner)
    : TBaseObject(AOwner), FExercises(std::make_unique<TExerciseObject>(this))
{
}

TWeekObject::~TWeekObject() = default;

int TWeekObject::Week() const { return CurrentValue("Week").toInt(); }
int TWeekObject::Period() const { return CurrentValue("Period").toInt(); }
double TWeekObject::Target() const { return CurrentValue("Target").toDouble(); }

void TWeekObject::WriteFields()
{
    FStorage->FieldByName(QStringLiteral("ProgID"))->SetAsInteger(FProgID);
    FStorage->FieldByName(QStringLiteral("Week"))->SetAsInteger(FWeek);
    FStorage->FieldByName(QStringLiteral("Period"))->SetAsInteger(FPeriod);
    FStorage->FieldByName(QStringLiteral("Target"))->SetAsFloat(FTarget);
}

void TWeekObject::AfterMove()
{
    FExercises->SetProgID(FProgID);
    FExercises->SetWeekID(ID());
    hv::DataSet *exercises = FExercises->Storage();
    if (!exercises)
        return;
    // Programme 4 and week 9 give "(ProgID = 4) and (WeekID = 9)".
    exercises->SetFilter(QStringLiteral("(ProgID = %1) and (WeekID = %2)").arg(FProgID).arg(ID()));
    exercises->SetFiltered(true);
}

void TWeekObject::Delete()
{
    // Without a current record the child filter would name ID 0, another record's rows.
    if (!HasRecord()) {
        AfterMove();
        return;
    }
    // Refilters first, so only this week's exercises are deleted.
    AfterMove();
    if (FExercises->Storage()) {
        FExercises->First();
        // Ends when a delete leaves the count unchanged, so a row that cannot be deleted stops the
        // loop rather than hanging it.
        for (int left = FExercises->Count(); left > 0; ) {
            FExercises->Delete();
            const int now = FExercises->Count();
            if (now >= left)
                break;
            left = now;
        }
    }
    TBaseObject::Delete();
}

/*
 * Programme cursor that owns a week cursor and keeps it on the current programme. AfterMove passes
 * the programme ID to the weeks and filters their storage on it. Delete removes each week, which
 * removes its exercises, before the programme row.
 */
#include "foundation/Unit_ObjectProg.h"
#include "platform/dataset/DataSet.h"

TProgrammeObject::TProgrammeObject(void *AOwner)
    : TBaseObject(AOwner), FWeeks(std::make_unique<TWeekObject>(this))
{
}

TProgrammeObject::~TProgrammeObject() = default;

QString TProgrammeObject::Name() const { return CurrentValue("Name").toString(); }
QString TProgrammeObject::Comment() const { return CurrentValue("Comment").toString(); }
int TProgrammeObject::WeekCount() const { return CurrentValue("Weeks").toInt(); }

void TProgrammeObject::WriteFields()
{
    FStorage->FieldByName(QStringLiteral("Name"))->SetAsString(FName);
    FStorage->FieldByName(QStringLiteral("Weeks"))->SetAsInteger(FWeekCount);
    FStorage->FieldByName(QStringLiteral("Comment"))->SetAsString(FComment);
}

void TProgrammeObject::AfterMove()
{
    // The weeks get the programme ID before filtering, so their own AfterMove builds the exercise
    // filter from it.
    FWeeks->SetProgID(ID());
    hv::DataSet *weeks = FWeeks->Storage();
    if (!weeks)
        return;
    weeks->SetFilter(QStringLiteral("ProgID = %1").arg(ID()));
    weeks->SetFiltered(true);
}

void TProgrammeObject::Delete()
{
    // Without a current record the child filter would name ID 0, another record's rows.
    if (!HasRecord()) {
        AfterMove();
        return;
    }
    // Refilters first, so the weeks deleted below are exactly this programme's.
    AfterMove();
    if (FWeeks->Storage()) {
        FWeeks->First();
        // The loop stops when a delete does not lower the count, so a row that will not go cannot
        // loop forever: 3 rows still 3 after a delete ends it.
        for (int left = FWeeks->Count(); left > 0; ) {
            FWeeks->Delete();
            const int now = FWeeks->Count();
            if (now >= left)
                break;
            left = now;
        }
    }
    TBaseObject::Delete();
}

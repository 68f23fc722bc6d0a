/*
 * Implements the shared cursor operations over an hv::DataSet. Reads go through HasRecord, so they
 * give an empty value or 0 when there is no record. Insert and Update wrap Append or Edit so that
 * any exception cancels the row. Every move, write and delete ends in AfterMove so a subclass can
 * refilter its child. Values must be set on the subclass before Insert or Update, since
 * WriteFields copies them into the row.
 */
#include "foundation/Unit_ObjectBase.h"
#include "platform/dataset/DataSet.h"

TBaseObject::TBaseObject(void * /*AOwner*/) {}

TBaseObject::~TBaseObject() = default;

bool TBaseObject::HasRecord() const
{
    // A row still being inserted is not yet a stored record, so it counts as none.
    return FStorage && FStorage->Active() && !FStorage->IsEmpty()
        && FStorage->State() != hv::DataSetState::Insert;
}

QVariant TBaseObject::CurrentValue(const char *AField) const
{
    if (!HasRecord())
        return QVariant();
    return FStorage->FieldByName(QString::fromLatin1(AField))->Value();
}

int TBaseObject::ID() const
{
    return HasRecord() ? FStorage->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
}

int TBaseObject::NextID() const
{
    // The filter is lifted so a child filtered to one parent still gets an ID above every row:
    // with IDs 3, 7 and 12, a filter showing 3 and 7 still gives 13. It is restored on both paths.
    const bool filtered = FStorage->Filtered();
    FStorage->SetFiltered(false);
    QVariant highest;
    try {
        if (FStorage->AggregateCount() > 0) {
            // The first maintained aggregate is taken as the highest ID.
            highest = FStorage->AggregateValueAt(0);
        } else {
            // No maintained aggregate declared: walk a clone of all rows.
            hv::DataSet all;
            all.CloneCursor(*FStorage, true);
            hv::Field *id = all.FieldByName(QStringLiteral("ID"));
            for (all.First(); !all.Eof(); all.Next())
                if (!id->IsNull() && (!highest.isValid() || id->AsInteger() > highest.toInt()))
                    highest = id->AsInteger();
        }
    } catch (...) {
        FStorage->SetFiltered(filtered);
        throw;
    }
    FStorage->SetFiltered(filtered);
    // An empty table leaves highest unset, giving 0.
    if (!highest.isValid() || highest.isNull())
        return 0;
    return highest.toInt() + 1;
}

void TBaseObject::Insert()
{
    FID = NextID();
    FStorage->Append();
    try {
        FStorage->FieldByName(QStringLiteral("ID"))->SetAsInteger(FID);
        WriteFields();
        FStorage->Post();
    } catch (...) {
        // Cancel drops the appended row so a failed write leaves no half-filled record; AfterMove
        // is skipped as the exception passes on.
        FStorage->Cancel();
        throw;
    }
    AfterMove();
}

void TBaseObject::Update()
{
    FStorage->Edit();
    try {
        WriteFields();
        FStorage->Post();
    } catch (...) {
        FStorage->Cancel();
        throw;
    }
    AfterMove();
}

void TBaseObject::Delete()
{
    if (HasRecord())
        FStorage->Delete();
    AfterMove();
}

void TBaseObject::First() { FStorage->First(); AfterMove(); }
void TBaseObject::Next() { FStorage->Next(); AfterMove(); }
void TBaseObject::Last() { FStorage->Last(); AfterMove(); }
void TBaseObject::Previous() { FStorage->Prior(); AfterMove(); }

bool TBaseObject::Locate(const QString &AKey, const QVariant &AValue)
{
    FStorage->First();
    const bool found = FStorage->Locate(AKey, AValue);
    if (!found)
        FStorage->First();
    AfterMove();
    return found;
}

int TBaseObject::Count() const { return FStorage ? FStorage->RecordCount() : 0; }
bool TBaseObject::Eof() const { return !FStorage || FStorage->Eof(); }
bool TBaseObject::Bof() const { return !FStorage || FStorage->Bof(); }

void TBaseObject::WriteFields() {}
void TBaseObject::AfterMove() {}

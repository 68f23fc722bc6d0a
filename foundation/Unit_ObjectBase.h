#pragma once
// Cursor objects over the programme tables: each walks one table, writes new or
// changed records from the values set on it beforehand, keeps its child filtered to
// the rows of its current record, and deletes its children with itself.

#include "platform/core/HVCompat.h"
#include <QString>
#include <QVariant>

namespace hv { class DataSet; }

class TBaseObject {
public:
    explicit TBaseObject(void *AOwner = nullptr);  // the owner is not used
    virtual ~TBaseObject();
    TBaseObject(const TBaseObject &) = delete;
    TBaseObject &operator=(const TBaseObject &) = delete;

    hv::DataSet *Storage() const { return FStorage; }
    void SetStorage(hv::DataSet *AStorage) { FStorage = AStorage; }

    // The current record's "ID"; 0 when there is no record.
    int ID() const;
    int GetID() const { return ID(); }
    void SetID(int AValue) { FID = AValue; }

    // ID := the next free ID; append; set "ID"; WriteFields; post; AfterMove.
    void Insert();
    // Edit the current record; WriteFields; post; AfterMove.
    void Update();
    // Deletes the current record (owners their children first), then AfterMove.
    virtual void Delete();

    void First();
    void Next();
    void Last();
    void Previous();
    // First, then an exact, case-sensitive locate of AValue in the field AKey, then
    // AfterMove. Not found: the cursor stays on the first record.
    bool Locate(const QString &AKey, const QVariant &AValue);
    int Count() const;  // records under the storage's current filter
    bool Eof() const;
    bool Bof() const;

    // Copies the object's values into the current record (nothing in the base).
    virtual void WriteFields();
    // Runs after every move, insert, update and delete: filters the child.
    virtual void AfterMove();

protected:
    // The largest "ID" over all records (whatever the filter) plus 1; 0 for an empty table.
    int NextID() const;
    bool HasRecord() const;
    QVariant CurrentValue(const char *AField) const;

    hv::DataSet *FStorage = nullptr;
    int FID = 0;
};

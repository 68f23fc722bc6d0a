#pragma once
// Training programmes; owns the week cursor of the current programme.

#include "foundation/Unit_ObjectBase.h"
#include "foundation/Unit_ObjectWeek.h"
#include <memory>

class TProgrammeObject : public TBaseObject {
public:
    explicit TProgrammeObject(void *AOwner = nullptr);
    ~TProgrammeObject() override;

    TWeekObject *Weeks() const { return FWeeks.get(); }

    QString Name() const;
    void SetName(const QString &AValue) { FName = AValue; }
    QString Comment() const;
    void SetComment(const QString &AValue) { FComment = AValue; }
    int WeekCount() const;
    void SetWeekCount(int AValue) { FWeekCount = AValue; }

    // Deletes every week of the programme (each with its exercises), then the programme.
    void Delete() override;

    void WriteFields() override;
    void AfterMove() override;  // filters the weeks on this programme

private:
    int FWeekCount = 0;
    QString FComment;
    QString FName;
    std::unique_ptr<TWeekObject> FWeeks;
};

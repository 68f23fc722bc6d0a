#pragma once
// The weeks of one programme; owns the exercise cursor of the current week.

#include "foundation/Unit_ObjectBase.h"
#include "foundation/Unit_ObjectExercise.h"
#include <memory>

class TWeekObject : public TBaseObject {
public:
    explicit TWeekObject(void *AOwner = nullptr);
    ~TWeekObject() override;

    TExerciseObject *Exercises() const { return FExercises.get(); }
    int ProgID() const { return FProgID; }
    void SetProgID(int AValue) { FProgID = AValue; }

    int Week() const;
    void SetWeek(int AValue) { FWeek = AValue; }
    int Period() const;
    void SetPeriod(int AValue) { FPeriod = AValue; }
    double Target() const;
    void SetTarget(double AValue) { FTarget = AValue; }

    // Deletes this week's exercises, then the week.
    void Delete() override;

    void WriteFields() override;
    void AfterMove() override;  // filters the exercises on this programme and week

private:
    int FWeek = 0;
    std::unique_ptr<TExerciseObject> FExercises;
    int FProgID = 0;
    double FTarget = 0;
    int FPeriod = 0;
};

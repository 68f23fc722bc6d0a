#pragma once
// The exercises of one programme week.

#include "foundation/Unit_ObjectBase.h"

class TExerciseObject : public TBaseObject {
public:
    explicit TExerciseObject(void *AOwner = nullptr);

    int ProgID() const { return FProgID; }
    void SetProgID(int AValue) { FProgID = AValue; }
    int WeekID() const { return FWeekID; }
    void SetWeekID(int AValue) { FWeekID = AValue; }

    // Readers give the current record's value; setters keep the value for the next write.
    QString Exercise() const;
    void SetExercise(const QString &AValue) { FExercise = AValue; }
    int Day() const;
    void SetDay(int AValue) { FDay = AValue; }
    double Distance() const;
    void SetDistance(double AValue) { FDistance = AValue; }
    TDateTime Duration() const;
    void SetDuration(TDateTime AValue) { FDuration = AValue; }

    void WriteFields() override;

private:
    int FProgID = 0;
    int FWeekID = 0;
    QString FExercise;
    int FDay = 0;
    double FDistance = 0;
    TDateTime FDuration = 0;
};

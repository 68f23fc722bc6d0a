#pragma once
// Date-time picker that starts at now (or at 0 for a duration) and takes the date-time
// remembered under RegistryPath (value DateTime); it writes only when its default check
// box is assigned and checked.

#include "foundation/HVPersistent.h"
#include "platform/core/HVCompat.h"
#include "platform/ui/DateTimeEdit.h"

class THVDateTime : public hv::DateTimeEdit, public THVPersistent {
    Q_OBJECT
public:
    explicit THVDateTime(QWidget *AParent = nullptr);
    ~THVDateTime() override;

    void Loaded() override;
    void Store() override;   // what its end writes, now

    QAbstractButton *DefaultCheck() const { return FDefaultCheck.Get(); }
    void SetDefaultCheck(QAbstractButton *ACheck) { FDefaultCheck.Set(ACheck); }
    bool Duration = false;  // holds a duration: starts at 0 instead of now

    TDateTime DateTime() const;
    void SetDateTime(TDateTime AValue);

private:
    TDefaultCheck FDefaultCheck;
};

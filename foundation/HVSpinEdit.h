#pragma once
// Spin edit whose value is remembered under RegistryPath\Default (value Value) when its
// default check box is checked or RestoreLastUsed is set. A "+" typed is dropped. What is
// typed is read as the program's number fields read it (hv::NumberEdit): text that is no
// number, and a minus where the field holds nothing below 0, are refused and the value it had
// comes back: a number is never made of the digits picked out of other text.

#include "foundation/HVPersistent.h"
#include "platform/ui/NumberEdit.h"

class THVSpinEdit : public hv::NumberEdit, public THVPersistent {
    Q_OBJECT
public:
    explicit THVSpinEdit(QWidget *AParent = nullptr);
    ~THVSpinEdit() override;

    void Loaded() override;
    void Store() override { WMDestroy(); }   // what its end writes, now

    QAbstractButton *DefaultCheck() const { return FDefaultCheck.Get(); }
    void SetDefaultCheck(QAbstractButton *ACheck) { FDefaultCheck.Set(ACheck); }
    bool RestoreLastUsed = false;

    double Value() const { return value(); }
    void SetValue(double AValue) { setValue(AValue); }

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void WMDestroy();

private:
    TDefaultCheck FDefaultCheck;
};

#pragma once
// The weekly target prompt: the hours of training a week aims at.

#include "foundation/HVDialogForm.h"

class THVSpinEdit;

class TfrmWeeklyTarget : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmWeeklyTarget(QWidget *AOwner = nullptr);

    THVSpinEdit *edtTarget = nullptr;  // "Weekly Target Hours", 0 to 168 in steps of 0.1

    int ShowModal() override;
};

// Shows the prompt on AValue: the hours entered when closed with OK, else -1.
double GetWeeklyTarget(double AValue);

#pragma once
// The apply dialog of a training programme dropped on the calendar: how often it is
// applied, how many weeks lie between the starts, and whether the athlete's planned
// exercises of the covered weeks are replaced.

#include "foundation/HVDialogForm.h"

class QCheckBox;
class QSpinBox;

class TfrmMaintainProgramme : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmMaintainProgramme(QWidget *AOwner = nullptr);

    QSpinBox *edtWeeks = nullptr;  // "Number of times to apply Training Programme", 1 to 52
    QSpinBox *edtGap = nullptr;    // "Weeks between start of each repetition", 1 to 52
    QCheckBox *chkClear = nullptr; // "Replace existing exercises "

    // Ticking the check box warns what it will delete.
    void chkClearClick(bool AChecked);
    int ShowModal() override;
};

#pragma once
// The calendar weeks prompt: how many weeks the calendar shows.

#include "foundation/HVDialogForm.h"
#include "platform/ui/NumberEdit.h"

class QLabel;

// A whole-number spin edit whose Page Up and Page Down move by five.
class TWeeksSpinEdit : public hv::WholeNumberEdit {
    Q_OBJECT
public:
    using hv::WholeNumberEdit::WholeNumberEdit;
    static constexpr int LargeStep = 5;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
};

class TfrmCustomWeeks : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmCustomWeeks(QWidget *AOwner = nullptr);

    QLabel *lblWeeks = nullptr;
    TWeeksSpinEdit *edtWeeks = nullptr;  // 1 to 53

    int ShowModal() override;
    // Centred on the main window.
    void FormShow() override;
};

// Shows the prompt on AWeeks: the number entered when closed with OK, else AWeeks.
int GetCustomWeeks(int AWeeks);

#pragma once
// Asks for a start and an end date, optionally with today as the end.

#include "foundation/HVBaseForm.h"
#include "platform/core/HVCompat.h"

class QLabel;
class QPushButton;
class THVCheckBox;
class THVDateTime;

class TfrmDateRangePicker : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmDateRangePicker(QWidget *AOwner = nullptr);

    QLabel *lblStart = nullptr;
    QLabel *lblEnd = nullptr;
    THVDateTime *dtStart = nullptr;
    THVDateTime *dtEnd = nullptr;
    THVCheckBox *chkUseToday = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // The buttons as a click on them: the modal result, then the close query.
    void btnOKClick();
    void btnCancelClick();

    void dtStartChange();
    void dtEndChange();
    void chkUseTodayClick();
    void FormCloseQuery(bool &ACanClose);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    void CloseWith(int AResult);
    int FModalResult = 0;
};

// True on OK, with AStart at midnight of its day and AEnd the last millisecond of its day;
// on Cancel the arguments stay as they are.
bool GetDateRange(TDateTime &AStart, TDateTime &AEnd, bool &AUseToday);

#pragma once
// The modal dialog with OK, Cancel and Apply and an optional size grip, base of most
// dialogs of the program.
//
// Closing follows the dialog protocol the forms are written against: a button with a
// modal result sets it after its click handler ran (the handler may reset it to mrNone);
// a modal result other than mrNone asks FormCloseQuery, and when the dialog may close,
// FormClose decides the close action (caFree: the dialog deletes itself later). The
// window's close box and Escape close with mrCancel the same way.

#include "foundation/HVBaseForm.h"
#include "platform/ui/MessageService.h"

class QHBoxLayout;
class QPushButton;
class THVPageControl;
class QVBoxLayout;
class QWidget;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TfrmHVDialog : public TfrmHVBase {
    Q_OBJECT
public:
    explicit TfrmHVDialog(QWidget *AOwner = nullptr, const QString &AName = QString());
    ~TfrmHVDialog() override;

    QPushButton *btnOK = nullptr;      // "OK", default button, modal result OK
    QPushButton *btnCancel = nullptr;  // "Cancel", Escape, modal result Cancel
    QPushButton *btnApply = nullptr;   // "&Apply", no modal result

    // The area a derived dialog fills with its controls (above the buttons), and the row
    // of the buttons (a derived dialog may put controls at its left).
    QWidget *ClientArea() const { return FClient; }
    QHBoxLayout *ButtonRow() const { return FButtonRow; }
    QVBoxLayout *FormLayout() const { return FLayout; }

    // Applies the remembered state of the persisted controls, the size grip setting and
    // then the placement; once. Runs by itself when the dialog is first shown.
    virtual void Loaded();

    // Shows the dialog modally and returns its modal result.
    virtual int ShowModal();
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int AResult);
    // Closes as the close box does (modal result Cancel).
    void Close();
    // The button's click as the dialog sees it: its handler, then its modal result. Works
    // on hidden or disabled buttons too, as the ribbon commands need.
    void ClickButton(QPushButton *AButton);
    static void SetButtonModalResult(QPushButton *AButton, int AResult);
    // Escape clicks Cancel (or closes when Cancel is not there); accept sets mrOk.
    void reject() override;
    void accept() override;

    bool SizeWidget() const { return FSizeWidget; }

    // Handlers; derived dialogs override them and call the base first.
    virtual void FormShow();
    virtual void FormClose(TCloseAction &AAction);
    virtual void FormCloseQuery(bool &ACanClose);
    virtual void FormResize();
    virtual void btnOKClick() {}
    virtual void btnCancelClick() {}
    virtual void btnApplyClick() {}

protected:
    void setVisible(bool AVisible) override;
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

    // Resizable with a size grip; set by a derived dialog in its constructor.
    bool FSizeWidget = false;

    // Fills the client area with a page control (not stored) holding the sheet "General";
    // the record dialogs put their controls on that sheet.
    THVPageControl *AddMaintenancePages(QWidget *&AGeneral);

private:
    void ApplySizeWidget();
    void CloseModal();
    QWidget *FClient = nullptr;
    QHBoxLayout *FButtonRow = nullptr;
    QVBoxLayout *FLayout = nullptr;
    int FModalResult = mrNone;
    bool FControlsLoaded = false;
    bool FClosing = false;
};

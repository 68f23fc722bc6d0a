#pragma once
// The error report: shows an exception that escaped to the application, lets the user say
// what they were doing, mails the report with a screenshot of the main window to the
// maker's support address, and ends the program whether the user sends or cancels.

#include "foundation/HVDialogForm.h"
#include <exception>
#include <functional>

class QLabel;
class THVHyperLink;
class THVRichEdit;

// What "end the program" does (quits the application's event loops unless replaced).
using TApplicationTerminator = std::function<void()>;
void SetApplicationTerminator(TApplicationTerminator ATerminator);  // empty restores the default
void TerminateApplication();

// "Screen_YYMMDD_HHMMSS.jpg" of the clock's now, in the temporary folder.
QString ScreenshotFileName();

// The report and comment windows: the inherited OK, Cancel and Apply give way to
// "&Send" and "Cancel" buttons, which the form connects.
void UseSendAndCancelButtons(TfrmHVDialog *AForm, QPushButton *&ASend, QPushButton *&ACancel);
// Mails subject and body to the support address with a screenshot of the main window,
// then deletes the screenshot. Never throws: the caller's window closes in every case.
void SendReportWithScreenshot(const QString &ASubject, const QString &ABody);

class TfrmHVError : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmHVError(QWidget *AOwner = nullptr);

    QLabel *lblMain = nullptr;
    QLabel *lblTellUs = nullptr;
    QLabel *lblConfidential = nullptr;
    QLabel *lblErrorDescription = nullptr;
    THVHyperLink *hypWebSite = nullptr;
    QLabel *imgError = nullptr;
    QLabel *lblProduct = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *imgHalvoran = nullptr;
    THVRichEdit *lblErrorMessage = nullptr;  // the report (read only)
    THVRichEdit *memComments = nullptr;      // the user's description
    QPushButton *btnSend = nullptr;
    QPushButton *btnCancel2 = nullptr;

    // The report: application title, file version and the message, one a line; then modal.
    void HandleException(const std::exception &E);
    void HandleException(const QString &AMessage);
    int ShowModal() override;

    void btnOKClick() override;  // Send
    void FormClose(TCloseAction &AAction) override;

private:
    void EndDialog(int AResult);
    bool FEnded = false;
};

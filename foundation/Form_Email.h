#pragma once
// The one mail sender of the program and its address prompt: a plain-text message with
// file attachments over SMTP (no login), the sender's address asked once and then
// remembered under \Software\Halvoran\RV3\Email\ (value Sender), the recipient asked for
// when the caller gives none.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class THVComboBox;

enum AddressType { atSender, atRecipient };

extern const QString EmailRegistryKey;  // "\Software\Halvoran\RV3\Email\"

// The maker's mail server (value Host under EmailRegistryKey) and its port (value Port,
// 25 unless set): what every caller of SendEmail passes.
QString MailServerHost();
int MailServerPort();

class TfrmEmail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmail(QWidget *AOwner = nullptr);

    QLineEdit *edtEmail = nullptr;
    QLabel *lblEmail = nullptr;
    QLabel *lblEmailLabel = nullptr;
    THVComboBox *cbxEmailAddress = nullptr;
    QLabel *lblContactDetails = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    AddressType FAddressType = atSender;
    // Switches to the recipient layout: caption, prompt, and the list of the athletes'
    // non-blank e-mail addresses in table order, looked up again each time it opens.
    void SetRecipientMode();

    // The address the form gives: the typed text, or the chosen one in recipient mode.
    QString Address() const;

    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // The buttons as a click on them: the modal result, then the close query.
    void btnOKClick();
    void btnCancelClick();
    void FormCloseQuery(bool &ACanClose);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    static constexpr int kWidth = 366, kHeight = 124;
    void FitHeight();
    void CloseWith(int AResult);
    int FModalResult = 0;
};

// Sends the message (see above). Failures are shown to the user; the routine returns
// normally in every case. Attachment paths that name no existing file are skipped.
void SendEmail(const QString &AHost, const QString &ARecipient, const QString &ASubject, const QString &ABody,
               const QStringList &AAttachments);
// The stored sender, or the prompt's answer (stored, even when empty).
void GetSenderEmail(QString &AEmail);
// The prompts: OK gives the address, Cancel an empty text.
void AskSenderEmail(QString &AEmail);
void AskRecipientEmail(QString &AEmail);

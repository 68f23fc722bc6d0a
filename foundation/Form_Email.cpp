/*
 * Sends a plain-text mail with attachments over SMTP and provides the dialog that asks for an
 * address. SendEmail takes the recipient from the caller or the recipient prompt, and the sender
 * from the registry or the sender prompt. It refuses empty addresses and ones with line breaks,
 * then sends under a wait cursor and reports the outcome in a message box. The dialog has two
 * modes on one OK path: a typed sender, or a recipient picked from the athletes' addresses. Its
 * close query checks the address for the current mode before OK may close it.
 */
#include "foundation/Form_Email.h"

#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/mail/Smtp.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Registry path holding the host, the port and the remembered sender.
const QString EmailRegistryKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Email\\");

namespace {

const char *const kMissingAddress = "Message could not be sent as an email address was not entered.";
const char *const kInvalidAddress = "You must enter a valid email address.";
const char *const kSelectAddress = "You must select an email address.";
// The two %s take the sender then the recipient, in that order, through Format.
const char *const kSendError =
    "An error was encountered while sending the message.\r\n\r\nPlease check you are connected to the "
    "internet.\r\n\r\nAlso, check the sender (%s) and recipient (%s) are correct.";
// The one %s takes the recipient.
const char *const kSentMessage = "The message has been sent to %s.";

// Any text that MailHeaderText changes counts as holding a line break and is rejected.
bool HasLineBreak(const QString &AText) { return hv::MailHeaderText(AText) != AText; }

} // namespace

// The stored host, or the built-in default when none is set.
QString MailServerHost() {
    return RegReadString(EmailRegistryKey, QStringLiteral("Host"), QStringLiteral("mail.halvoran.com"));
}

// Read again on each send, so a changed registry value takes effect without a restart.
int MailServerPort() { return RegReadInteger(EmailRegistryKey, QStringLiteral("Port"), 25); }

// ---- the address prompt ---------------------------------------------------------------------

TfrmEmail::TfrmEmail(QWidget *AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("Your Email Address"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Fixed at design size first; FitHeight may then grow the height once the layout knows its
    // text.
    setFixedSize(kWidth, kHeight);

    lblEmailLabel = new QLabel(QStringLiteral("Please enter your email address so a reply can be sent to you. "), this);
    lblEmailLabel->setObjectName(QStringLiteral("lblEmailLabel"));
    lblEmailLabel->setAlignment(Qt::AlignCenter);
    lblEmailLabel->setWordWrap(true);
    lblEmail = new QLabel(QStringLiteral("Email Address"), this);
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    edtEmail = new QLineEdit(this);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    // The list serves only the recipient mode. It is a non-editable lookup that keeps nothing in
    // the registry, and it stays hidden until SetRecipientMode fills it.
    cbxEmailAddress = new THVComboBox(this);
    cbxEmailAddress->setObjectName(QStringLiteral("cbxEmailAddress"));
    cbxEmailAddress->setEditable(false);
    cbxEmailAddress->Lookup = true;
    cbxEmailAddress->DontLoadItems = true;
    cbxEmailAddress->InsertAll = false;
    cbxEmailAddress->AddOn = false;
    cbxEmailAddress->RestoreLastUsed = false;
    cbxEmailAddress->SetStoreInRegistry(false);
    cbxEmailAddress->hide();
    lblContactDetails =
        new QLabel(QStringLiteral("(Email addresses are taken from contact details in the athletes section.)"), this);
    lblContactDetails->setObjectName(QStringLiteral("lblContactDetails"));
    lblContactDetails->setWordWrap(true);
    lblContactDetails->hide();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblEmailLabel);
    auto *row = new QHBoxLayout;
    row->addWidget(lblEmail);
    row->addWidget(edtEmail, 1);
    row->addWidget(cbxEmailAddress, 1);
    layout->addLayout(row);
    layout->addWidget(lblContactDetails);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmEmail::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEmail::btnCancelClick);
    // Sender mode is the starting layout, so the height is fitted for it here.
    FitHeight();
}

void TfrmEmail::FitHeight() {
    // The width stays; the height grows where the wrapped notes of the shown mode need more
    // lines than the design's 124 pixels hold (a larger font, the recipient mode's note).
    layout()->activate();
    // A layout needing 150 pixels at width 366 makes the dialog 366 by 150, while one needing 100
    // keeps 124.
    setFixedSize(kWidth, std::max(kHeight, layout()->totalHeightForWidth(kWidth)));
}

// The mode is set first, so Address and FormCloseQuery read the list rather than the edit.
void TfrmEmail::SetRecipientMode() {
    FAddressType = atRecipient;
    setWindowTitle(QStringLiteral("Recipient Email Address"));
    lblEmailLabel->setText(QStringLiteral("Please select the email address of the athlete you wish to send this to."));
    // The list is a lookup of the athletes' contact addresses (blank ones left out), so
    // opening it fills it again with the same addresses.
    cbxEmailAddress->LookupDataSet = dmHalvoran ? dmHalvoran->cdsUser : nullptr;
    cbxEmailAddress->LookupField = QStringLiteral("Email");
    cbxEmailAddress->LoadLookupItems();
    cbxEmailAddress->show();
    lblContactDetails->show();
    // With the list shown and the edit hidden, the height is refitted for the longer prompt and
    // the extra note.
    edtEmail->hide();
    FitHeight();
}

QString TfrmEmail::Address() const {
    return FAddressType == atSender ? edtEmail->text() : cbxEmailAddress->currentText();
}

// Clears the result so closeEvent and the close query start fresh, and returns the result the
// close path stored.
int TfrmEmail::ShowModal() {
    FModalResult = mrNone;
    return RunModal(this, [this] {
        exec();
        return FModalResult;
    });
}

// Only OK is checked, so Cancel always closes. A sender must be non-empty with no line break, and
// a recipient just non-empty. A failure shows the error and refuses the close.
void TfrmEmail::FormCloseQuery(bool &ACanClose) {
    if (FModalResult != mrOk)
        return;
    if (FAddressType == atSender) {
        // A line break would let the address add lines to the mail conversation.
        if (edtEmail->text().isEmpty() || HasLineBreak(edtEmail->text())) {
            MessageDlg(QString::fromLatin1(kInvalidAddress), mtError, mbOK);
            ACanClose = false;
        }
    } else if (cbxEmailAddress->currentText().isEmpty()) {
        MessageDlg(QString::fromLatin1(kSelectAddress), mtError, mbOK);
        ACanClose = false;
    }
}

void TfrmEmail::CloseWith(int AResult) {
    CloseModalWithQuery(this, FModalResult, AResult, [this](bool &ACanClose) { FormCloseQuery(ACanClose); });
}

void TfrmEmail::btnOKClick() { CloseWith(mrOk); }

void TfrmEmail::btnCancelClick() { CloseWith(mrCancel); }

// A close while visible always becomes Cancel, even after a result is set; the close query lets
// Cancel through.
void TfrmEmail::closeEvent(QCloseEvent *AEvent) {
    AEvent->ignore();
    if (isVisible())
        CloseWith(mrCancel);
}

// ---- prompts ----------------------------------------------------------------------------------

void AskSenderEmail(QString &AEmail) {
    TfrmEmail form;
    form.FAddressType = atSender;
    // Cancel or a closed window yields an empty address.
    AEmail = form.ShowModal() == mrOk ? form.Address() : QString();
    form.hide();
}

void AskRecipientEmail(QString &AEmail) {
    TfrmEmail form;
    form.SetRecipientMode();
    AEmail = form.ShowModal() == mrOk ? form.Address() : QString();
    form.hide();
}

// The remembered sender comes first, and only an empty stored value brings up the prompt.
void GetSenderEmail(QString &AEmail) {
    AEmail = RegReadString(EmailRegistryKey, QStringLiteral("Sender"), QString());
    if (!AEmail.isEmpty())
        return;
    AskSenderEmail(AEmail);
    // The answer is written back even when empty, so a cancelled prompt asks again on the next
    // send.
    RegWriteString(EmailRegistryKey, QStringLiteral("Sender"), AEmail);
}

// ---- sending -----------------------------------------------------------------------------------

void SendEmail(const QString &AHost, const QString &ARecipient, const QString &ASubject, const QString &ABody,
               const QStringList &AAttachments) {
    // A copy, so the prompt's answer never reaches the caller's argument.
    QString recipient = ARecipient;
    if (recipient.isEmpty())
        AskRecipientEmail(recipient);
    QString sender;
    // The sender is looked up even when the recipient prompt was cancelled, so the user may still
    // be asked for a sender before the missing-address error.
    GetSenderEmail(sender);
    if (sender.isEmpty() || recipient.isEmpty()) {
        MessageDlg(QString::fromLatin1(kMissingAddress), mtError, mbOK);
        return;
    }
    // Repeated here for addresses that skipped the dialog's check, such as a stored sender or a
    // caller's recipient.
    if (HasLineBreak(sender) || HasLineBreak(recipient)) {
        MessageDlg(QString::fromLatin1(kInvalidAddress), mtError, mbOK);
        return;
    }

    // The wait cursor goes up before the server is set up. TRestore's destructor takes it down
    // when the send block ends, also if SendMail throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hv::SmtpServer server;
    server.host = AHost;
    // The host name doubles as the HELO name.
    server.heloName = AHost;
    server.port = MailServerPort();
    // Connecting may take up to ten seconds before the send fails.
    server.connectTimeoutMs = 10000;
    hv::MailMessage message;
    message.from = sender;
    message.to = recipient;
    message.subject = ASubject;
    message.body = ABody;
    message.attachments = AAttachments;
    hv::MailResult result;
    {
        // Only this routine's hourglass goes: a caller's own wait cursor stays for it to end.
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        result = hv::SendMail(server, message);
    }
    // The cursor is already restored here, so the message box shows the normal pointer.
    if (!result.ok)
        MessageDlg(Format(QString::fromLatin1(kSendError), {sender, recipient}), mtError, mbOK);
    else
        // Sending is silent otherwise: the user is told the message has gone, and where.
        MessageDlg(Format(QString::fromLatin1(kSentMessage), {recipient}), mtInformation, mbOK);
}

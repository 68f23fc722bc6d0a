// SendEmail and its address prompt, against an SMTP listener on 127.0.0.1.
#include "foundation/Form_Email.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/mail/SmtpTestListener.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The expected failure text names the stored sender and the recipient, with \r\n line breaks.
const QString kSendError =
    "An error was encountered while sending the message.\r\n\r\nPlease check you are connected to the "
    "internet.\r\n\r\nAlso, check the sender (me@example.org) and recipient (you@example.org) are correct.";

// Each test starts with a stored sender and ends by restoring the default modal runner.
struct MailTest : ::testing::Test {
    void SetUp() override { RegWriteString(EmailRegistryKey, "Sender", "me@example.org"); }
    void TearDown() override { SetModalRunner({}); }
    static void UsePort(int APort) { RegWriteInteger(EmailRegistryKey, "Port", APort); }
    // Every prompt answers as AAnswer says: the text typed (or item picked) and the button.
    static void AnswerPrompts(QList<TfrmEmail *> *AShown, const QString &AText, bool AOk = true) {
        // Installs a modal runner that answers every TfrmEmail. The sender prompt gets AText typed
        // in; the recipient prompt has the item with that text selected, or none if it is absent.
        // Then OK or Cancel is clicked and the form's ModalResult is returned. Any other dialog is
        // cancelled.
        SetModalRunner([=](QDialog *AForm) {
            auto *form = qobject_cast<TfrmEmail *>(AForm);
            if (!form)
                return int(mrCancel);
            if (AShown)
                AShown->append(form);
            if (form->FAddressType == atSender)
                form->edtEmail->setText(AText);
            else
                form->cbxEmailAddress->setCurrentIndex(form->cbxEmailAddress->findText(AText));
            if (AOk)
                form->btnOKClick();
            else
                form->btnCancelClick();
            return form->ModalResult();
        });
    }
};

// Writes into the test home folder; failures to open or write are not checked.
QString WriteFile(const QString &AName, const QByteArray &AData) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(AData);
    return path;
}

} // namespace

TEST_F(MailTest, MessageArrivesWithItsAttachmentAndTheHostAsHeloName) {
    hvtest::SmtpTestListener server;
    UsePort(server.port());
    const QString shot = WriteFile("Screen_260101_101010.jpg", QByteArray(5000, 'J'));
    // Of the three paths, only the existing file should be attached. The missing file and the
    // empty string add nothing and raise no message.
    SendEmail("127.0.0.1", "you@example.org", "Error in Halvoran Software", "report\n\ndescription",
              {shot, hvtest::homeDir() + "/gone.jpg", QString()});

    // The one message is the confirmation.
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"The message has been sent to you@example.org."});
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtInformation);
    EXPECT_TRUE(server.hasCommand("EHLO 127.0.0.1"));
    EXPECT_TRUE(server.hasCommand("MAIL FROM:<me@example.org>"));
    EXPECT_TRUE(server.hasCommand("RCPT TO:<you@example.org>"));
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray msg = server.messages().first();
    EXPECT_TRUE(msg.contains("Subject: Error in Halvoran Software\r\n"));
    // The body's \n line breaks go out as \r\n.
    EXPECT_TRUE(msg.contains("report\r\n\r\ndescription"));
    EXPECT_EQ(msg.count("Content-Disposition: attachment"), 1);
    EXPECT_TRUE(msg.contains("filename=\"Screen_260101_101010.jpg\""));
    // The first 76 characters of the attachment's base64 text must appear unbroken in the message.
    EXPECT_TRUE(msg.contains(QByteArray(5000, 'J').toBase64().left(76)));
    // SendEmail leaves no wait cursor of its own behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MailTest, UnreachableServerNamesBothAddressesAndReturns) {
    // Nothing listens on the closed port, so the connection fails and exactly one error dialog
    // appears.
    UsePort(hvtest::SmtpTestListener::closedPort());
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().lastText(), kSendError);
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
}

TEST_F(MailTest, AddressesWithLineBreaksAreRefused) {
    hvtest::SmtpTestListener server;
    UsePort(server.port());
    // A recipient with CR LF is refused before connecting. Next, a stored sender with a bare LF is
    // refused the same way.
    SendEmail("127.0.0.1", "you@example.org\r\nRCPT TO:<evil@example.org>", "s", "b", {});
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"You must enter a valid email address."});

    RegWriteString(EmailRegistryKey, "Sender", "me@example.org\nRCPT TO:<evil@example.org>");
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    EXPECT_EQ(hvtest::dialogs().texts().size(), 2);
    EXPECT_EQ(hvtest::dialogs().lastText(), "You must enter a valid email address.");
    // No SMTP command reached the listener for either send.
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST_F(MailTest, BlankStoredSenderPromptsAndTheAnswerIsStored) {
    hvtest::SmtpTestListener server;
    UsePort(server.port());
    // A blank stored sender makes SendEmail open the sender prompt.
    RegWriteString(EmailRegistryKey, "Sender", "");
    QList<TfrmEmail *> shown;
    AnswerPrompts(&shown, "typed@example.org");
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    ASSERT_EQ(shown.size(), 1);
    // The typed address is stored in the registry and used as MAIL FROM.
    EXPECT_EQ(RegReadString(EmailRegistryKey, "Sender", "?"), "typed@example.org");
    EXPECT_TRUE(server.hasCommand("MAIL FROM:<typed@example.org>"));

    // A stored sender is used without asking.
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_F(MailTest, CancelledSenderPromptSendsNothingAndAsksAgainNextTime) {
    hvtest::SmtpTestListener server;
    UsePort(server.port());
    RegWriteString(EmailRegistryKey, "Sender", "");
    QList<TfrmEmail *> shown;
    // The prompt is cancelled with nothing typed.
    AnswerPrompts(&shown, "", false);
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList{"Message could not be sent as an email address was not entered."});
    // The stored sender stays blank, so the next send prompts again.
    EXPECT_EQ(RegReadString(EmailRegistryKey, "Sender", "?"), "");
    SendEmail("127.0.0.1", "you@example.org", "s", "b", {});
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST_F(MailTest, SenderPromptKeepsOpenOnAnEmptyOrBrokenAddress) {
    // OK with an empty or line-broken address keeps the dialog open (mrNone) and shows a message.
    for (const QString &text : {QString(), QString("a@b.c\r\nRCPT TO:<x@y>")}) {
        TfrmEmail form;
        form.edtEmail->setText(text);
        form.btnOKClick();
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_EQ(hvtest::dialogs().lastText(), "You must enter a valid email address.");
    }
    TfrmEmail form;
    form.btnCancelClick();
    EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST_F(MailTest, RecipientPromptOffersTheAthletesAddresses) {
    // Keyring use is turned off while the data module lives and turned back on after its scope.
    hv::SetKeyringAllowed(false);
    {
        TdmHalvoran dm;
        dm.cdsUser->Append();
        dm.cdsUser->FieldByName("Name")->SetAsString("Ann");
        dm.cdsUser->FieldByName("Email")->SetAsString("ann@example.org");
        dm.cdsUser->Post();
        dm.cdsUser->Append();
        dm.cdsUser->FieldByName("Name")->SetAsString("Bob");
        // Bob has no email address, so he is not offered.
        dm.cdsUser->Post();
        dm.cdsUser->Append();
        dm.cdsUser->FieldByName("Name")->SetAsString("Cid");
        dm.cdsUser->FieldByName("Email")->SetAsString("cid@example.org");
        dm.cdsUser->Post();

        hvtest::SmtpTestListener server;
        UsePort(server.port());
        // Chosen with the mouse: the list opens (and is filled again), an address is picked.
        QStringList offered;
        SetModalRunner([&offered](QDialog *AForm) {
            auto *form = qobject_cast<TfrmEmail *>(AForm);
            form->show();
            THVComboBox *list = form->cbxEmailAddress;
            // Opening the popup fills the list again, and its items are read while it is open.
            list->showPopup();
            for (int i = 0; i < list->count(); ++i)
                offered << list->itemText(i);
            list->setCurrentIndex(list->findText("cid@example.org"));
            list->hidePopup();
            QApplication::processEvents();
            form->btnOKClick();
            return form->ModalResult();
        });
        // An empty recipient makes SendEmail open the recipient prompt.
        SendEmail("127.0.0.1", "", "s", "b", {});
        EXPECT_EQ(offered, (QStringList{"ann@example.org", "cid@example.org"}));
        EXPECT_TRUE(server.hasCommand("RCPT TO:<cid@example.org>")) << hvtest::dialogs().lastText().toStdString();
    }
    hv::SetKeyringAllowed(true);

    // Nobody with an address: the list is empty and OK keeps the prompt open.
    TfrmEmail form;
    // Without the data module, recipient mode shows an empty list and hides the typed-address
    // field.
    form.SetRecipientMode();
    EXPECT_EQ(form.windowTitle(), "Recipient Email Address");
    EXPECT_TRUE(form.edtEmail->isHidden());
    form.btnOKClick();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(hvtest::dialogs().lastText(), "You must select an email address.");
}

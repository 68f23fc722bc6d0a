// The error report, comment, about and saved-lists dialogs, driven through their handlers.
#include "foundation/Form_Email.h"
#include "foundation/HVAboutForm.h"
#include "foundation/HVButtons.h"
#include "foundation/HVCommentsForm.h"
#include "foundation/HVConstants.h"
#include "foundation/HVErrorForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVPanels.h"
#include "foundation/HVSettingsForm.h"
#include "foundation/HVUtilities.h"
#include "platform/mail/SmtpTestListener.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace errorreport_test {

namespace {

// Delivers pending deferred deletes now. A form that schedules its own deletion is then actually
// destroyed, and a QPointer to it reads null.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Fixture shared by the report, comment, about and saved-list tests. It fixes the screen size,
// counts terminator calls instead of exiting, points the mail settings at a local SMTP listener
// and freezes the clock, so screenshot names are predictable.
struct ReportTest : ::testing::Test {
    // Counts terminator calls. Each error-report test expects exactly 1, whether the report was
    // cancelled, sent or failed to send; the comment test expects 0.
    int terminated = 0;
    // Local mail listener; its port goes into the registry in SetUp, so mail from the forms lands
    // here and is inspected through messages() and commands().
    std::unique_ptr<hvtest::SmtpTestListener> server;
    // Stays null unless UseMainForm runs; the test that never calls it shows that no screenshot is
    // attached when no capture form is set.
    std::unique_ptr<QWidget> mainForm;

    void SetUp() override {
        // Fixes the size the forms lay out against, so results do not depend on the screen of the
        // machine running the tests.
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        // Replaces ending the program with a counter, so an error report can finish its work
        // without stopping the test binary.
        SetApplicationTerminator([this] { ++terminated; });
        server = std::make_unique<hvtest::SmtpTestListener>();
        RegWriteString(EmailRegistryKey, "Sender", "me@example.org");
        RegWriteString(EmailRegistryKey, "Host", "127.0.0.1");
        RegWriteInteger(EmailRegistryKey, "Port", server->port());
        // Every time the code reads comes from this fixed moment; the screenshot file names
        // checked below follow from it.
        hv::setClock([] { return EncodeDateTime(2026, 3, 15, 10, 11, 12, 0); });
    }
    void TearDown() override {
        // The hooks are cleared first because the modal script and the terminator capture this
        // fixture and test locals that are about to go away.
        SetModalRunner({});
        SetApplicationTerminator({});
        SetMainFormForCapture(nullptr);
        // Forms still waiting for deferred deletion are destroyed here, before the screen override
        // is reset.
        FlushDeletes();
        TfrmHVBase::SetScreenSizeOverride(QSize());
    }
    // Gives screen capture a window to grab; only tests that call this expect a screenshot
    // attachment.
    void UseMainForm() {
        mainForm = std::make_unique<QWidget>();
        mainForm->resize(320, 200);
        SetMainFormForCapture(mainForm.get());
    }
    // Every modal window shows and runs AScript instead of a modal loop.
    static void Drive(std::function<void(QDialog *)> AScript) {
        // The runner returns the dialog's result once the script has run, so the button the script
        // clicks decides the modal result the form sees, just as exec would.
        SetModalRunner([AScript](QDialog *AForm) {
            AForm->show();
            AScript(AForm);
            return AForm->result();
        });
    }
};

} // namespace

// Cancelling still ends the program once and sends nothing; the form schedules its own deletion,
// so the QPointer only reads null after the flush.
TEST_F(ReportTest, ErrorReportCancelledEndsTheProgramWithoutMail) {
    QPointer<TfrmHVError> form = new TfrmHVError;
    QString report;
    Drive([&](QDialog *AForm) {
        auto *f = qobject_cast<TfrmHVError *>(AForm);
        // Read from inside the script, while the dialog is up, which is the only point at which
        // the test can see the shown text.
        report = f->lblErrorMessage->Text();
        EXPECT_TRUE(f->lblErrorMessage->isReadOnly());
        f->btnCancel2->click();
    });
    // The markup in the exception text comes back unchanged in the read text below.
    form->HandleException(std::runtime_error("<b>List index out of bounds (3)</b>"));
    // The report is the application name, the file version and the exception text, each on its own
    // line.
    EXPECT_EQ(report, QCoreApplication::applicationName() + "\n" + GetFileVersionString()
                          + "\n<b>List index out of bounds (3)</b>");
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(server->commands().isEmpty());
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
}

// With a main form set, the mail goes to the maker's support address and carries the typed comment
// after the error text, plus a JPEG screenshot of that form.
TEST_F(ReportTest, ErrorReportSentWithScreenshotThenEndsTheProgram) {
    UseMainForm();
    QPointer<TfrmHVError> form = new TfrmHVError;
    Drive([](QDialog *AForm) {
        auto *f = qobject_cast<TfrmHVError *>(AForm);
        f->memComments->SetText("I pressed Save");
        f->btnSend->click();
    });
    form->HandleException(QString("Access violation"));
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(server->messages().size(), 1);
    const QByteArray msg = server->messages().first();
    EXPECT_TRUE(server->hasCommand("RCPT TO:<" + MakerSupportAddress().toUtf8() + ">"));
    EXPECT_TRUE(msg.contains("Subject: Error in Halvoran Software\r\n"));
    // The error text comes first, then a blank line, then the comment typed into the dialog.
    EXPECT_TRUE(msg.contains("\r\nAccess violation\r\n\r\nI pressed Save"));
    // The name is built from the frozen clock: two digits each for year, month and day, an
    // underscore, then hour, minute and second.
    EXPECT_TRUE(msg.contains("filename=\"Screen_260315_101112.jpg\""));
    EXPECT_TRUE(msg.contains("Content-Type: image/jpeg"));
    // The screenshot is gone afterwards.
    EXPECT_TRUE(QDir(GetTempFolder()).entryList(QDir::Files).isEmpty());
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
}

// Without a capture form the mail still goes out, but it has no attachment part at all.
TEST_F(ReportTest, ErrorReportWithoutMainFormGoesOutWithoutAttachment) {
    auto *form = new TfrmHVError;
    Drive([](QDialog *AForm) { qobject_cast<TfrmHVError *>(AForm)->btnSend->click(); });
    form->HandleException(QString("start-up failure"));
    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_FALSE(server->messages().first().contains("Content-Disposition: attachment"));
    EXPECT_EQ(terminated, 1);
}

TEST_F(ReportTest, ErrorReportStillEndsWhenMailFails) {
    // Nothing listens on this port, so sending fails. The program still ends once, and the failure
    // reaches the user through a message dialog recorded by the scripted dialogs.
    RegWriteInteger(EmailRegistryKey, "Port", hvtest::SmtpTestListener::closedPort());
    auto *form = new TfrmHVError;
    Drive([](QDialog *AForm) { qobject_cast<TfrmHVError *>(AForm)->btnSend->click(); });
    form->HandleException(QString("x"));
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("An error was encountered while sending the message."));
}

// The comment form is not run modally here: it is shown and clicked directly, sets mrOk, mails the
// text with a screenshot and leaves the program running.
TEST_F(ReportTest, CommentNeedsTextAndIsMailedWithScreenshot) {
    UseMainForm();
    QPointer<TfrmHVComments> form = new TfrmHVComments;
    form->show();
    // Send starts disabled because the comment starts empty.
    EXPECT_FALSE(form->btnSend->isEnabled());
    form->memComment->SetText("   ");
    EXPECT_TRUE(form->btnSend->isEnabled());  // only the empty text disables Send
    form->memComment->SetText("");
    EXPECT_FALSE(form->btnSend->isEnabled());
    form->memComment->SetText("Great program");
    form->btnSend->click();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(terminated, 0);
    ASSERT_EQ(server->messages().size(), 1);
    const QByteArray msg = server->messages().first();
    EXPECT_TRUE(msg.contains("Subject: Comment about Halvoran Software\r\n"));
    EXPECT_TRUE(msg.contains("Great program"));
    EXPECT_TRUE(msg.contains("filename=\"Screen_260315_101112.jpg\""));
    // The temporary screenshot file is removed once the mail has been sent.
    EXPECT_TRUE(QDir(GetTempFolder()).entryList(QDir::Files).isEmpty());
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(ReportTest, AboutShowsTheVersion) {
    TfrmHVAbout form;
    EXPECT_EQ(form.lblVersion->text(), "Version " + GetFileVersionString());
    EXPECT_EQ(form.windowTitle(), "About");
    // Only checks that the label still has some text after the double-click.
    form.lblCopyrightDblClick();
    EXPECT_NE(form.lblCopyright->text(), QString());
}

TEST_F(ReportTest, TheMakersAddressesAreTheSettingsWhereverTheyShow) {
    // The support address and the web site come from the Maker settings key, and all three forms
    // read them from there.
    RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "SupportAddress", "help@example.org");
    RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "WebSite", "https://example.org/runvale/");
    auto *error = new TfrmHVError;
    auto *comments = new TfrmHVComments;
    TfrmHVAbout about;
    const struct {
        const char *form;
        THVHyperLink *link;
    } links[] = {{"error", error->hypWebSite}, {"comment", comments->hypWebSite}, {"about", about.hypWebSite}};
    for (const auto &l : links) {
        SCOPED_TRACE(l.form);
        EXPECT_EQ(l.link->URL(), "https://example.org/runvale/");
    }
    // The About form shows the link without its scheme and trailing slash.
    EXPECT_EQ(about.hypWebSite->text(), "example.org/runvale");

    // Both reports go to the support address set.
    comments->show();
    comments->memComment->SetText("Great program");
    comments->btnSend->click();
    // The comment form was sent before any modal runner was installed, since it does not run
    // modally; only the error report goes through the script.
    Drive([](QDialog *AForm) { qobject_cast<TfrmHVError *>(AForm)->btnSend->click(); });
    error->HandleException(QString("Access violation"));
    ASSERT_EQ(server->messages().size(), 2);
    QList<QByteArray> recipients;
    // Gathers the RCPT commands of both sessions; trimmed drops the line ending so they compare as
    // plain strings.
    for (const QByteArray &command : server->commands())
        if (command.startsWith("RCPT TO:"))
            recipients << command.trimmed();
    EXPECT_EQ(recipients, (QList<QByteArray>{"RCPT TO:<help@example.org>", "RCPT TO:<help@example.org>"}));
    FlushDeletes();
}

// ---- saved lists --------------------------------------------------------------------------------

namespace {

// Returns the value names under a list's key, or "<no key>" when the key cannot be opened, so a
// missing key is told apart from an empty one.
QStringList StoredItems(const QString &AList) {
    hv::Registry reg;
    if (!reg.OpenKeyReadOnly(TfrmHVSettings::ItemsKey(AList)))
        return {"<no key>"};
    return reg.GetValueNames();
}

// Seeds a list in the layout the settings form uses: one value per item, named by the item, with
// empty data; the key is created if needed.
void Store(const QString &AList, const QStringList &AItems) {
    hv::Registry reg;
    reg.OpenKey(TfrmHVSettings::ItemsKey(AList), true);
    for (const QString &i : AItems)
        reg.WriteString(i, "");
}

// Index of the tab whose caption equals the list name, or -1 if there is none.
int TabOf(TfrmHVSettings &AForm, const QString &AList) {
    for (int i = 0; i < AForm.tabSettings->count(); ++i)
        if (AForm.tabSettings->tabText(i) == AList)
            return i;
    return -1;
}

QStringList Items(QListWidget *AList) {
    QStringList out;
    for (int i = 0; i < AList->count(); ++i)
        out << AList->item(i)->text();
    return out;
}

} // namespace

// Add appends the entered text to the end of the list and Edit replaces the current row. Changing
// tabs stores the previous list, and OK stores the shown one.
TEST_F(ReportTest, SavedListsEditAndStoreOnTabChangeAndClose) {
    Store("Weather", {"Sunny", "Rain"});
    Store("Terrain", {"Hilly"});
    QPointer<TfrmHVSettings> form = new TfrmHVSettings;
    form->show();
    ASSERT_EQ(form->tabSettings->tabText(form->tabSettings->currentIndex()), "Weather");
    EXPECT_EQ(Items(form->lbxSettings), (QStringList{"Sunny", "Rain"}));

    // Queues the text the next input prompt returns; the prompt's caption, text and default are
    // recorded in dialogs().shown.
    hvtest::dialogs().answerText("Snow");
    form->actAdd->trigger();
    EXPECT_EQ(hvtest::dialogs().shown.last().caption, "Adding");
    EXPECT_EQ(hvtest::dialogs().lastText(), "Please enter a new Weather");

    // Edit needs exactly one selected item and replaces the focused one.
    form->lbxSettings->selectAll();
    // With several items selected, Edit is disabled but Remove stays enabled.
    EXPECT_FALSE(form->btnEdit->isEnabled());
    EXPECT_TRUE(form->btnRemove->isEnabled());
    form->lbxSettings->clearSelection();
    form->lbxSettings->setCurrentRow(1);
    EXPECT_TRUE(form->btnEdit->isEnabled());
    hvtest::dialogs().answerText("Heavy rain");
    form->actEdit->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Please edit the Weather");
    EXPECT_EQ(hvtest::dialogs().shown.last().defaultValue, "Rain");
    // Snow, added earlier, stays at the end, and Heavy rain takes Rain's place in row 1.
    EXPECT_EQ(Items(form->lbxSettings), (QStringList{"Sunny", "Heavy rain", "Snow"}));

    // Changing the tab stores the old list before the new one loads.
    form->tabSettings->setCurrentIndex(TabOf(*form, "Terrain"));
    EXPECT_EQ(StoredItems("Weather"), (QStringList{"Sunny", "Heavy rain", "Snow"}));
    EXPECT_EQ(Items(form->lbxSettings), QStringList{"Hilly"});

    // Removing every item and closing leaves an empty key.
    form->lbxSettings->selectAll();
    form->actRemove->trigger();
    // OK stores the now empty list: the key stays but holds no values, unlike the "<no key>"
    // result for a missing key.
    form->ClickButton(form->btnOK);
    EXPECT_EQ(StoredItems("Terrain"), QStringList());
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
}

// Closing with the close box instead of OK discards the edits, so the cleared list is never
// written.
TEST_F(ReportTest, SavedListsCloseBoxStoresNothing) {
    Store("Weather", {"Sunny"});
    auto *form = new TfrmHVSettings;
    form->show();
    form->lbxSettings->clear();
    form->close();
    EXPECT_EQ(StoredItems("Weather"), QStringList{"Sunny"});
}

TEST_F(ReportTest, SavedListsOpenOnTheRememberedTab) {
    Store("Weather", {"Sunny"});
    Store("CustomText3", {"Road bike"});
    // The remembered tab index is read from this key; index 3 must be the CustomText3 tab, as the
    // items expected below show.
    RegWriteInteger("\\Software\\Halvoran\\Stride\\Settings\\Tab", "Tab", 3);
    auto *form = new TfrmHVSettings;
    form->show();
    EXPECT_EQ(form->tabSettings->currentIndex(), 3);
    EXPECT_EQ(Items(form->lbxSettings), QStringList{"Road bike"});
    // OK stores only the list on the shown tab.
    form->ClickButton(form->btnOK);
    // The first tab's list was not overwritten while the remembered tab was restored.
    EXPECT_EQ(StoredItems("Weather"), QStringList{"Sunny"});
}

} // namespace errorreport_test

// The address prompt shows its notes whole in both modes, as the user opens it from a mail
// command: every label's text fits the rectangle the label is given inside the dialog.
#include "foundation/Form_Email.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Whether a label's whole text is drawn: a wrapped label needs the height its width asks for,
// a single line its width; and the label lies inside the dialog.
::testing::AssertionResult ShowsWhole(const QLabel *ALabel) {
    if (ALabel->isHidden())
        return ::testing::AssertionFailure() << ALabel->objectName().toStdString() << " is hidden";
    const QSize need = ALabel->wordWrap() ? QSize(ALabel->width(), ALabel->heightForWidth(ALabel->width()))
                                          : ALabel->sizeHint();
    const QRect inDialog(ALabel->mapTo(ALabel->window(), QPoint(0, 0)), ALabel->size());
    if (need.width() > ALabel->width() || need.height() > ALabel->height() ||
        !ALabel->window()->rect().contains(inDialog))
        return ::testing::AssertionFailure()
               << ALabel->objectName().toStdString() << " \"" << ALabel->text().toStdString() << "\" needs " << need.width()
               << "x" << need.height() << ", is given " << ALabel->width() << "x" << ALabel->height() << " at "
               << inDialog.x() << "," << inDialog.y() << " in a dialog of " << ALabel->window()->width() << "x"
               << ALabel->window()->height();
    return ::testing::AssertionSuccess();
}

struct PromptLayoutTest : ::testing::Test {
    void TearDown() override { SetModalRunner({}); }

    // Opens the prompt as the program does, checks its labels while it is shown, keeps a
    // picture and answers Cancel.
    static void CheckShown(const char *APicture, std::initializer_list<const char *> ALabels) {
        int shown = 0;
        SetModalRunner([&](QDialog *ADialog) {
            auto *form = qobject_cast<TfrmEmail *>(ADialog);
            if (!form)
                return int(mrCancel);
            ++shown;
            form->show();
            QApplication::processEvents();
            for (const char *name : ALabels) {
                const auto *label = form->findChild<QLabel *>(QString::fromLatin1(name));
                if (!label) {
                    ADD_FAILURE() << "no label " << name;
                    continue;
                }
                EXPECT_TRUE(ShowsWhole(label));
            }
            form->grab().save(hvtest::outputDir() + "/" + QString::fromLatin1(APicture));
            form->btnCancelClick();
            return form->ModalResult();
        });
        QString address;
        if (QString::fromLatin1(APicture).contains("recipient"))
            AskRecipientEmail(address);
        else
            AskSenderEmail(address);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(address.isEmpty());
    }
};

} // namespace

TEST_F(PromptLayoutTest, EveryNoteOfThePromptShowsWhole) {
    TdmHalvoran dm;
    for (const char *mail : {"ann@example.org", "bob@example.org"}) {
        dm.cdsUser->Append();
        dm.cdsUser->FieldByName("Name")->SetAsString(QString::fromLatin1(mail).section('@', 0, 0));
        dm.cdsUser->FieldByName("Email")->SetAsString(QString::fromLatin1(mail));
        dm.cdsUser->Post();
    }
    CheckShown("mail-prompt-recipient.png", {"lblEmailLabel", "lblContactDetails", "lblEmail"});
    CheckShown("mail-prompt-sender.png", {"lblEmailLabel", "lblEmail"});
}

// The dialog keeps the design's size where its notes fit in it, so the sender prompt looks as
// it always did.
TEST_F(PromptLayoutTest, TheSenderPromptKeepsItsDesignSize) {
    TfrmEmail form;
    EXPECT_EQ(form.size(), QSize(366, 124));
    form.SetRecipientMode();
    EXPECT_EQ(form.width(), 366);
    EXPECT_GE(form.height(), 124);
}

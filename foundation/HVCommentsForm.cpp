/*
 * A modal dialog where the user types a comment and sends it with a screenshot. The constructor
 * builds the labels, link and edit in one vertical layout and wires the buttons. Send stays
 * disabled while the edit is empty. Clicking it sends the report and then ends the dialog with
 * mrOk, while Cancel ends it with mrCancel. ShowModal runs the base dialog's modal loop through
 * RunModal.
 */
#include "foundation/HVCommentsForm.h"

#include "foundation/Form_Email.h"
#include "foundation/HVButtons.h"
#include "foundation/HVConstants.h"
#include "foundation/HVErrorForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHVComments::TfrmHVComments(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHVComments")) {
    setWindowTitle(QStringLiteral("Send a Comment"));
    resize(410, 311);
    QWidget *client = ClientArea();

    lblMain = new QLabel(QStringLiteral("Please send us a comment."), client);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without autofill the label paints no background, and the white Window colour set below would
    // not show.
    lblMain->setAutoFillBackground(true);
    QPalette pal = lblMain->palette();
    pal.setColor(QPalette::Window, Qt::white);
    // Dark text on the white strip in every theme (the dark themes' text is light).
    pal.setColor(QPalette::WindowText, Qt::black);
    lblMain->setPalette(pal);
    hypWebSite = new THVHyperLink(client);
    hypWebSite->setObjectName(QStringLiteral("hypWebSite"));
    hypWebSite->setText(QStringLiteral("online privacy statement"));
    hypWebSite->SetURL(MakerWebSite());
    lblErrorDescription = new QLabel(
        QStringLiteral("The comment will include a screenshot when it is sent.  We will treat this comment as confidential."),
        client);
    lblErrorDescription->setObjectName(QStringLiteral("lblErrorDescription"));
    lblErrorDescription->setWordWrap(true);
    lblCompany = new QLabel(client);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    // The company label is created but never shown.
    lblCompany->hide();
    lblProduct = new QLabel(QStringLiteral("Halvoran Runvale"), client);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setAlignment(Qt::AlignRight | Qt::AlignTop);
    imgHalvoran = new QLabel(client);
    imgHalvoran->setObjectName(QStringLiteral("imgHalvoran"));
    memComment = new THVRichEdit(client);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // No margins here: the layout fills the client area exactly.
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    // Stretch 1 lets the main label take the spare width, pushing the picture and product name to
    // the right.
    top->addWidget(lblMain, 1);
    top->addWidget(imgHalvoran);
    top->addWidget(lblProduct);
    layout->addLayout(top);
    layout->addWidget(lblErrorDescription);
    layout->addWidget(hypWebSite);
    // The comment edit takes all spare height.
    layout->addWidget(memComment, 1);

    // This fills btnSend and btnCancel2, which are used right below.
    UseSendAndCancelButtons(this, btnSend, btnCancel2);
    btnSend->setEnabled(false);
    connect(memComment, &QPlainTextEdit::textChanged, this, &TfrmHVComments::memCommentPropertiesChange);
    // The report is sent before the result is set, so the dialog closes only after sending
    // returns; an error thrown while sending skips SetModalResult.
    connect(btnSend, &QPushButton::clicked, this, [this] {
        btnOKClick();
        SetModalResult(mrOk);
    });
    connect(btnCancel2, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

int TfrmHVComments::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

// Any text, even spaces only, enables Send.
void TfrmHVComments::memCommentPropertiesChange() { btnSend->setEnabled(!memComment->Text().isEmpty()); }

void TfrmHVComments::btnOKClick() {
    // The dialog is drawn now, before the wait for sending begins.
    repaint();
    // The wait cursor covers the whole send and is taken off after it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SendReportWithScreenshot(QStringLiteral("Comment about Halvoran Software"), memComment->Text());
    QApplication::restoreOverrideCursor();
}

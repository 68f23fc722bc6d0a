/*
 * Shows an application error with the program's name and version, takes the user's comments and,
 * on Send, emails both with a screenshot before the program ends. HandleException fills in the
 * text and shows the form modally through RunModal. Send runs btnOKClick, which hides the form,
 * sends the report and ends the dialog through EndDialog. Each way of closing reaches FormClose,
 * which calls TerminateApplication once, guarded by FEnded. The terminator is a replaceable
 * function held in a function-local static; when none is set, the Qt event loop is told to quit.
 */
#include "foundation/HVErrorForm.h"

#include "foundation/Form_Email.h"
#include "foundation/HVButtons.h"
#include "foundation/HVConstants.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The static is built on the first call, so SetApplicationTerminator can replace it at any point
// before the dialog closes.
TApplicationTerminator &Terminator() {
    static TApplicationTerminator t;
    return t;
}
} // namespace

void SetApplicationTerminator(TApplicationTerminator ATerminator) { Terminator() = std::move(ATerminator); }

// With no terminator set, QCoreApplication::quit only asks the event loop to end; the caller keeps
// running until control returns to it.
void TerminateApplication() {
    if (Terminator())
        Terminator()();
    else
        QCoreApplication::quit();
}

// The name carries the time only to the second, so two screenshots taken in the same second share
// one file.
QString ScreenshotFileName() {
    const QString name = QStringLiteral("Screen") + FormatDateTime(QStringLiteral("_yymmdd_hhnnss"), Now())
                         + QStringLiteral(".jpg");
    return GetTempFolder() + name;
}

// The stock OK, Cancel and Apply buttons are hidden and disabled, so neither a click nor a
// default-button key can reach their handlers. The caller wires the two new buttons passed back by
// reference.
void UseSendAndCancelButtons(TfrmHVDialog *AForm, QPushButton *&ASend, QPushButton *&ACancel) {
    AForm->btnOK->setText(QStringLiteral("&Send"));
    for (QPushButton *b : {AForm->btnOK, AForm->btnCancel, AForm->btnApply}) {
        b->hide();
        b->setEnabled(false);
    }
    ASend = new QPushButton(QStringLiteral("&Send"), AForm);
    ASend->setObjectName(QStringLiteral("btnSend"));
    ACancel = new QPushButton(QStringLiteral("Cancel"), AForm);
    ACancel->setObjectName(QStringLiteral("btnCancel2"));
    AForm->ButtonRow()->addWidget(ASend);
    AForm->ButtonRow()->addWidget(ACancel);
}

void SendReportWithScreenshot(const QString &ASubject, const QString &ABody) {
    QString fileName = ScreenshotFileName();
    try {
        SaveScreenshot(fileName);
        // When SaveScreenshot wrote no file, the name is cleared, which also skips the removal at
        // the end.
        if (!QFile::exists(fileName))
            fileName.clear();
        SendEmail(MailServerHost(), MakerSupportAddress(), ASubject, ABody, QStringList{fileName});
    } catch (...) {
        // SendEmail shows its own failures; nothing here may keep the window open.
    }
    // The catch swallows every failure, so this removal runs whether the send worked or threw.
    if (!fileName.isEmpty() && QFile::exists(fileName))
        QFile::remove(fileName);
}

TfrmHVError::TfrmHVError(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHVError")) {
    setWindowTitle(QStringLiteral("Application Error"));
    resize(410, 311);
    QWidget *client = ClientArea();

    lblProduct = new QLabel(QStringLiteral("Halvoran Runvale"), client);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblCompany = new QLabel(client);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblCompany->hide();
    imgHalvoran = new QLabel(client);
    imgHalvoran->setObjectName(QStringLiteral("imgHalvoran"));
    imgHalvoran->setScaledContents(true);
    imgError = new QLabel(client);
    imgError->setObjectName(QStringLiteral("imgError"));
    lblMain = new QLabel(QStringLiteral("There has been an application error. "), client);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMain->setAutoFillBackground(true);
    QPalette pal = lblMain->palette();
    pal.setColor(QPalette::Window, Qt::white);
    // Dark text on the white strip in every theme (the dark themes' text is light).
    pal.setColor(QPalette::WindowText, Qt::black);
    lblMain->setPalette(pal);
    lblTellUs = new QLabel(QStringLiteral("Please tell us about this problem."), client);
    lblTellUs->setObjectName(QStringLiteral("lblTellUs"));
    lblErrorDescription = new QLabel(
        QStringLiteral("We have created an error report that you can send to us.  We will treat this report as confidential."),
        client);
    lblErrorDescription->setObjectName(QStringLiteral("lblErrorDescription"));
    lblErrorDescription->setWordWrap(true);
    hypWebSite = new THVHyperLink(client);
    hypWebSite->setObjectName(QStringLiteral("hypWebSite"));
    hypWebSite->setText(QStringLiteral("online privacy statement"));
    hypWebSite->SetURL(MakerWebSite());
    lblErrorMessage = new THVRichEdit(client);
    lblErrorMessage->setObjectName(QStringLiteral("lblErrorMessage"));
    lblErrorMessage->setReadOnly(true);
    lblErrorMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblConfidential = new QLabel(QStringLiteral("Please type what you were doing in the box below."), client);
    lblConfidential->setObjectName(QStringLiteral("lblConfidential"));
    memComments = new THVRichEdit(client);
    memComments->setObjectName(QStringLiteral("memComments"));

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(imgError);
    top->addWidget(lblMain, 1);
    top->addWidget(imgHalvoran);
    top->addWidget(lblProduct);
    layout->addLayout(top);
    layout->addWidget(lblTellUs);
    layout->addWidget(lblErrorDescription);
    layout->addWidget(hypWebSite);
    layout->addWidget(lblErrorMessage, 1);
    layout->addWidget(lblConfidential);
    layout->addWidget(memComments, 1);

    UseSendAndCancelButtons(this, btnSend, btnCancel2);
    // Send hides the form first, so btnOKClick ends it through EndDialog's hidden path and FEnded
    // is already set. The modal result is then skipped on a form that is already being deleted.
    connect(btnSend, &QPushButton::clicked, this, [this] {
        btnOKClick();
        if (!FEnded)
            SetModalResult(mrOk);
    });
    connect(btnCancel2, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfrmHVError::HandleException(const std::exception &E) { HandleException(QString::fromUtf8(E.what())); }

void TfrmHVError::HandleException(const QString &AMessage) {
    // The message gets the application name and the version string on lines of their own above it.
    lblErrorMessage->SetText(QCoreApplication::applicationName() + QLatin1Char('\n') + GetFileVersionString()
                             + QLatin1Char('\n') + AMessage);
    ShowModal();
}

int TfrmHVError::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmHVError::btnOKClick() {
    // The wait cursor covers both the screenshot and the send, and it is restored only after the
    // dialog has been ended.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The screenshot shows the main window without this dialog.
    hide();
    // Pending events are run so the hidden form is painted away before the screenshot is taken.
    QCoreApplication::processEvents();
    // The program ends in any case; a failed send must not stop that.
    SendReportWithScreenshot(QStringLiteral("Error in Halvoran Software"),
                             lblErrorMessage->Text() + QStringLiteral("\n\n") + memComments->Text());
    EndDialog(mrOk);
    QApplication::restoreOverrideCursor();
}

void TfrmHVError::EndDialog(int AResult) {
    // FEnded makes every call after the first do nothing.
    if (FEnded)
        return;
    // A visible form closes through the usual modal-result path, which reaches FormClose on its
    // own.
    if (isVisible()) {
        SetModalResult(AResult);
        return;
    }
    // Hidden for the screenshot: close by hand.
    TCloseAction action = caFree;
    FormClose(action);
    QDialog::done(AResult);
    deleteLater();
}

void TfrmHVError::FormClose(TCloseAction &AAction) {
    TfrmHVDialog::FormClose(AAction);
    if (FEnded)
        return;
    // FEnded is set before TerminateApplication, so a close that arrives again while the program
    // ends does not call the terminator twice.
    FEnded = true;
    TerminateApplication();
}

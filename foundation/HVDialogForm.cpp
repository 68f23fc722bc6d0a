/*
 * Builds the base modal dialog: a client area above a row of OK, Cancel and Apply, each button
 * carrying its modal result in the property hvModalResult. Clicks, Escape and the close box all
 * lead to CloseModal. CloseModal asks FormCloseQuery, then FormClose for an action, and either
 * clears the result or ends exec with it. FClosing stops a close already under way from being
 * entered again.
 */
#include "foundation/HVDialogForm.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVPersistent.h"
#include "platform/ui/DateTimeEdit.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {
const char *const kModalResult = "hvModalResult";
}

TfrmHVDialog::TfrmHVDialog(QWidget *AOwner, const QString &AName) : TfrmHVBase(AOwner, AName) {
    SetBorderStyle(bsDialog);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(8, 8, 8, 8);
    FClient = new QWidget(this);
    FClient->setObjectName("pnlClient");
    FLayout->addWidget(FClient, 1);
    FButtonRow = new QHBoxLayout;
    FButtonRow->addStretch(1);
    // Auto-default is off so that Return presses OK, the one default button, rather than whichever
    // button has focus.
    auto makeButton = [this](const char *name, const QString &caption, int result) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        SetButtonModalResult(b, result);
        FButtonRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { ClickButton(b); });
        return b;
    };
    btnOK = makeButton("btnOK", QStringLiteral("OK"), mrOk);
    btnOK->setDefault(true);
    btnCancel = makeButton("btnCancel", QStringLiteral("Cancel"), mrCancel);
    btnApply = makeButton("btnApply", QStringLiteral("&Apply"), mrNone);
    FLayout->addLayout(FButtonRow);
    resize(366, 447);
}

TfrmHVDialog::~TfrmHVDialog() = default;

void TfrmHVDialog::SetButtonModalResult(QPushButton *AButton, int AResult) {
    AButton->setProperty(kModalResult, AResult);
}

void TfrmHVDialog::Loaded() {
    if (IsLoaded())
        return;
    // A flag of its own keeps LoadedControls to one run even if Loaded is entered again before the
    // base marks the form loaded.
    if (!FControlsLoaded) {
        FControlsLoaded = true;
        LoadedControls(this);
    }
    ApplySizeWidget();
    TfrmHVBase::Loaded();
}

void TfrmHVDialog::ApplySizeWidget() {
    // Resizable dialogs get a sizing border and a grip in the bottom-right corner.
    SetBorderStyle(FSizeWidget ? bsSizeable : bsDialog);
    setSizeGripEnabled(FSizeWidget);
}

void TfrmHVDialog::setVisible(bool AVisible) {
    if (AVisible && !IsLoaded())
        Loaded();
    TfrmHVBase::setVisible(AVisible);
}

int TfrmHVDialog::ShowModal() {
    Loaded();
    // Cleared so that a result left from an earlier showing is not returned by a dialog that
    // closes without a new one.
    FModalResult = mrNone;
    // A dialog deleted while it is shown (a loop run inside it deletes what closed) has no
    // answer left to give: taken as cancelled.
    const QPointer<TfrmHVDialog> self(this);
    exec();
    return self ? FModalResult : mrCancel;
}

void TfrmHVDialog::SetModalResult(int AResult) {
    FModalResult = AResult;
    if (AResult != mrNone && isVisible())
        CloseModal();
}

void TfrmHVDialog::ClickButton(QPushButton *AButton) {
    // What is being typed into a date or time is read first; a text that is no date stops it.
    if (AButton != btnCancel && !hv::DateTimeEdit::EndTypingIn(this))
        return;
    // Read before the handler runs: OK stores mrOk first, so btnOKClick can set mrNone to keep the
    // dialog open; Apply carries mrNone and leaves the current result untouched.
    const int result = AButton->property(kModalResult).toInt();
    if (result != mrNone)
        FModalResult = result;
    if (AButton == btnOK)
        btnOKClick();
    else if (AButton == btnCancel)
        btnCancelClick();
    else if (AButton == btnApply)
        btnApplyClick();
    // The handler may have taken the result back.
    if (result != mrNone && FModalResult != mrNone && isVisible())
        CloseModal();
}

void TfrmHVDialog::Close() { close(); }

void TfrmHVDialog::CloseModal() {
    if (FClosing)
        return;
    bool canClose = true;
    FormCloseQuery(canClose);
    // A refused query or caNone resets the result, so the caller's check sees mrNone and the
    // dialog stays open with no stale answer.
    if (!canClose) {
        FModalResult = mrNone;
        return;
    }
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone) {
        FModalResult = mrNone;
        return;
    }
    FClosing = true;
    if (action == caMinimize) {
        showMinimized();
    } else {
        QDialog::done(FModalResult);
        if (action == caFree)
            deleteLater();
    }
    FClosing = false;
}

void TfrmHVDialog::closeEvent(QCloseEvent *AEvent) {
    // The close box: the dialog's own protocol decides.
    AEvent->ignore();
    if (FClosing)
        return;
    FModalResult = mrCancel;
    CloseModal();
}

void TfrmHVDialog::reject() {
    // A hidden or disabled Cancel falls back to Close, which reaches closeEvent and sets mrCancel
    // without running btnCancelClick.
    if (btnCancel->isVisible() && btnCancel->isEnabled())
        ClickButton(btnCancel);
    else
        Close();
}

// Sets mrOk directly, so neither btnOKClick nor the check of typed dates runs.
void TfrmHVDialog::accept() { SetModalResult(mrOk); }

void TfrmHVDialog::showEvent(QShowEvent *AEvent) {
    TfrmHVBase::showEvent(AEvent);
    FormShow();
}

void TfrmHVDialog::resizeEvent(QResizeEvent *AEvent) {
    TfrmHVBase::resizeEvent(AEvent);
    FormResize();
}

void TfrmHVDialog::FormShow() {
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        b->setFixedSize(75, 25);
}

// By default every closed dialog is deleted later; an override picks another action, such as
// caHide, to keep it alive after ShowModal.
void TfrmHVDialog::FormClose(TCloseAction &AAction) { AAction = caFree; }

void TfrmHVDialog::FormCloseQuery(bool &ACanClose) { Q_UNUSED(ACanClose); }

void TfrmHVDialog::FormResize() { update(); }

THVPageControl *TfrmHVDialog::AddMaintenancePages(QWidget *&AGeneral) {
    auto *pages = new THVPageControl(FClient);
    pages->setObjectName("tabMaintenance");
    AGeneral = new QWidget;
    AGeneral->setObjectName("tabGeneral");
    pages->addTab(AGeneral, QStringLiteral("General"));
    auto *layout = new QVBoxLayout(FClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    return pages;
}

/*
 * A popup that shows a title, a text and an optional progress bar. Each modal popup is a new
 * window. Non-modal popups and the progress bar share one window kept in frmInfo, which is created
 * on first use. The pointer is cleared by the destructor, by FormClose when the window frees
 * itself, and by CloseInfoPopup, so a going window is never reused.
 */
#include "foundation/Form_Info.h"
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// The shared non-modal window, or null when none is open.
TfrmInfo *frmInfo = nullptr;

TfrmInfo::TfrmInfo(QWidget *AOwner) : TfrmHVInfo(AOwner, QStringLiteral("frmInfo")) {
    setWindowTitle(QStringLiteral("Info"));
    lblTitle->setText(QStringLiteral("Info"));
    QFont f = lblTitle->font();
    f.setPixelSize(21);
    lblTitle->setFont(f);
    lblInfo->setText(QStringLiteral("Information"));
    barProgress = new QProgressBar(this);
    barProgress->setObjectName("barProgress");
    barProgress->hide();
    FLayout->addWidget(barProgress);
}

// Clears the pointer so a deleted window is never handed out again.
TfrmInfo::~TfrmInfo() {
    if (frmInfo == this)
        frmInfo = nullptr;
}

void TfrmInfo::FormClose(TCloseAction &AAction) {
    TfrmHVInfo::FormClose(AAction);
    // Closed by its own button: the next popup must not reuse a window that is going.
    if (frmInfo == this && AAction == caFree)
        frmInfo = nullptr;
}

namespace {

void SetTexts(TfrmInfo *AForm, const QString &ATitle, const QString &AText) {
    AForm->lblTitle->setText(ATitle);
    AForm->lblInfo->setText(AText);
}

TfrmInfo *TheNonModalPopup() {
    if (!frmInfo)
        frmInfo = new TfrmInfo(nullptr);
    return frmInfo;
}

} // namespace

void ShowInfoPopup(const QString &ATitle, const QString &AText) {
    // A fresh window each time, never frmInfo, so a modal popup leaves an open non-modal one
    // untouched.
    auto *form = new TfrmInfo(nullptr);
    form->barProgress->hide();
    SetTexts(form, ATitle, AText);
    form->ShowInfo();
}

void ShowInfoPopupNonModal(const QString &ATitle, const QString &AText) {
    TfrmInfo *form = TheNonModalPopup();
    form->barProgress->hide();
    SetTexts(form, ATitle, AText);
    form->ShowInfoNonModal();
}

void CloseInfoPopup() {
    if (!frmInfo)
        return;
    // Cleared before closing, so FormClose and the destructor find nothing left to clear. Deletion
    // waits for the event loop.
    TfrmInfo *form = frmInfo;
    frmInfo = nullptr;
    form->close();
    form->deleteLater();
}

void StartInfoProgress(const QString &ATitle, const QString &AText, int AMax) {
    TfrmInfo *form = TheNonModalPopup();
    // The bar starts at 0 of AMax, and SetInfoProgress moves it.
    form->barProgress->setRange(0, AMax);
    form->barProgress->setValue(0);
    form->barProgress->show();
    SetTexts(form, ATitle, AText);
    form->ShowInfoNonModal();
}

// Ignored when no popup is open. The repaint draws the new value at once instead of waiting for
// the event loop.
void SetInfoProgress(int APosition) {
    if (!frmInfo)
        return;
    frmInfo->barProgress->setValue(APosition);
    frmInfo->barProgress->repaint();
}

// Ending progress closes the whole shared window, not just the bar.
void EndInfoProgress() { CloseInfoPopup(); }

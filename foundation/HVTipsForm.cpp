/*
 * Builds a frameless, always-on-top tip window and shows one tip at a time from a counter shared
 * by every window and by TipCounter. The constructor lays out the controls and wires Next Tip, the
 * close rollover and the fade timer, then runs FormCreate, which reads the stored counter and
 * shows that tip. ShowNow makes the window visible either by a fade-in started from timFade or by
 * setting it opaque at once, and then runs it modally. Escape, the close button and the close
 * event all end in closeEvent, which runs FormClose only once; FormClose stores the counter and,
 * for the start-up window only, the check box.
 */
#include "foundation/HVTipsForm.h"

#include "foundation/HVButtons.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The key under which FormCreate reads TipCount and FormClose writes it back.
const char *const kTipKey = "\\Software\\Halvoran\\RV3";
constexpr int kLastTip = 27;
// The number of the tip the next ShowTip call will show; it is held at file level, so every tips
// window and TipCounter see the same value.
int g_tipCounter = 0;

// A function-local static is built on its first call, so SetTipSource and GetTip share one source
// whenever either runs first.
TTipSource &TipSource() {
    static TTipSource source;
    return source;
}
} // namespace

void SetTipSource(TTipSource ASource) { TipSource() = std::move(ASource); }

// An empty std::function tests false, so until a source is set every tip number gives the
// placeholder text.
QString GetTip(int ATipNumber) {
    if (TipSource())
        return TipSource()(ATipNumber);
    return QStringLiteral("[Not Set]");
}

int TipCounter() { return g_tipCounter; }

TfrmHVTips::TfrmHVTips(QWidget *AOwner) : TfrmHVBase(AOwner, QStringLiteral("frmHVTips")) {
    setWindowTitle(QStringLiteral("TIPS"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetBorderStyle(bsNone);
    resize(351, 139);

    lblDidYouKnow = new QLabel(QStringLiteral("Did you know?"), this);
    lblDidYouKnow->setObjectName(QStringLiteral("lblDidYouKnow"));
    QFont bold = lblDidYouKnow->font();
    bold.setBold(true);
    lblDidYouKnow->setFont(bold);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNextTip = new THVHyperLink(this);
    lblNextTip->setObjectName(QStringLiteral("lblNextTip"));
    lblNextTip->setText(QStringLiteral("Next Tip"));
    lblNextTip->setCursor(Qt::PointingHandCursor);
    btnClose = new THVRollover(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->SetPictureUp(RolloverPicture(QStringLiteral("BLUE_UP")));
    btnClose->SetPictureDown(RolloverPicture(QStringLiteral("BLUE_DOWN")));
    btnClose->SetPictureHover(RolloverPicture(QStringLiteral("BLUE_HOVER")));
    btnClose->SetPictureDisabled(RolloverPicture(QStringLiteral("BLUE_DISABLED")));
    imgTips = new QLabel(this);
    imgTips->setObjectName(QStringLiteral("imgTips"));
    imgTips->hide();
    lblStartup = new QLabel(QStringLiteral("Show tips at startup"), this);
    lblStartup->setObjectName(QStringLiteral("lblStartup"));
    chkShowAtStartup = new THVCheckBox(this);
    chkShowAtStartup->setObjectName(QStringLiteral("chkShowAtStartup"));
    chkShowAtStartup->setChecked(true);
    chkShowAtStartup->SetStoreInRegistry(false);
    timFade = new QTimer(this);
    timFade->setObjectName(QStringLiteral("timFade"));
    timFade->setInterval(150);

    // The top row holds the title and the close button, the tip takes the spare height, and the
    // stretch pushes Next Tip to the right of the bottom row.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 8);
    auto *top = new QHBoxLayout;
    top->addWidget(lblDidYouKnow, 1);
    top->addWidget(btnClose);
    layout->addLayout(top);
    layout->addWidget(lblTip, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkShowAtStartup);
    bottom->addWidget(lblStartup);
    bottom->addStretch(1);
    bottom->addWidget(lblNextTip);
    layout->addLayout(bottom);

    connect(lblNextTip, &THVHyperLink::OnClick, this, [this] { lblNextTipClick(); });
    connect(btnClose, &THVRollover::OnMouseDown, this, [this](QObject *ASender) {
        // A mouse-down with a null sender is ignored.
        if (ASender)
            btnCloseClick();
    });
    connect(timFade, &QTimer::timeout, this, &TfrmHVTips::timFadeTimer);

    SetAlphaBlend(true);
    // The window starts fully transparent; ShowNow either starts the fade or sets the value to
    // 255.
    SetAlphaBlendValue(0);
    // This runs FormCreate again because the base constructor's call came before lblTip existed,
    // and that call returns early.
    FormCreate();
}

void TfrmHVTips::FormCreate() {
    TfrmHVBase::FormCreate();
    if (!lblTip)
        return;  // the base's own call, before the controls exist
    g_tipCounter = RegReadInteger(QString::fromLatin1(kTipKey), QStringLiteral("TipCount"), 0);
    ShowTip(g_tipCounter);
}

void TfrmHVTips::ShowTip(int ATipNumber) {
    lblTip->setText(GetTip(ATipNumber));
    // The counter moves past the tip just shown. For example, showing tip 27 makes it 28, which
    // wraps to 0, so Next Tip then shows tip 0.
    ++g_tipCounter;
    if (g_tipCounter > kLastTip)
        g_tipCounter = 0;
    // A long tip makes the window taller, so "Next Tip" and the close button stay inside it.
    if (QLayout *l = layout()) {
        l->activate();
        // The tip label word-wraps, so its height depends on the width; the window only ever grows
        // here and never shrinks.
        const int needed = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalMinimumSize().height();
        if (needed > height())
            resize(width(), needed);
    }
}

void TfrmHVTips::RestorePlacement() {
    TfrmHVBase::RestorePlacement();
    KeepInsideOwner();
}

void TfrmHVTips::reject() {
    // FClosed means closeEvent has already run, so the close goes straight to the base instead of
    // starting a second fade.
    if (FClosed) {
        TfrmHVBase::reject();  // the close already runs
        return;
    }
    btnCloseClick();
}

void TfrmHVTips::showEvent(QShowEvent *AEvent) {
    TfrmHVBase::showEvent(AEvent);
    // Takes the keyboard, so Escape reaches the window.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmHVTips::hideEvent(QHideEvent *AEvent) {
    TfrmHVBase::hideEvent(AEvent);
    // The keyboard goes back to the window the tips were shown over (a window manager does
    // this too; without one the closed window would keep it).
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        owner->activateWindow();
}

void TfrmHVTips::ShowNow(bool AStartup) {
    // When FInProg is set, FormClose leaves Options.Tips unchanged, because the check box is
    // hidden in that case.
    FInProg = !AStartup;
    chkShowAtStartup->setVisible(AStartup);
    lblStartup->setVisible(AStartup);
    if (FadeOptionEnabled())
        timFade->start();
    else
        SetAlphaBlendValue(255);
    // Blocks until the window ends; the window was already set to be visible by fading or made
    // opaque, so it does not show as transparent.
    RunModal(this, [this] { return exec(); });
}

void TfrmHVTips::lblNextTipClick() { ShowTip(g_tipCounter); }

void TfrmHVTips::btnCloseClick() {
    if (FadeOptionEnabled())
        StartFade(false);  // closes the window at the end
    else
        close();
}

void TfrmHVTips::timFadeTimer() {
    // Stopping the timer makes the fade-in start only once per showing, 150 ms after ShowNow.
    timFade->stop();
    StartFade(true);
}

void TfrmHVTips::FormClose(TCloseAction &AAction) {
    RegWriteInteger(QString::fromLatin1(kTipKey), QStringLiteral("TipCount"), g_tipCounter);
    if (!FInProg)
        Options.Tips = chkShowAtStartup->isChecked();
    // The form asks to be freed, and closeEvent then deletes it later.
    AAction = caFree;
}

void TfrmHVTips::closeEvent(QCloseEvent *AEvent) {
    if (FClosed) {
        AEvent->accept();
        return;
    }
    // This is set before FormClose so that a close event arriving again, for example from the end
    // of a fade, is accepted without saving twice.
    FClosed = true;
    TCloseAction action = caFree;
    FormClose(action);
    TfrmHVBase::closeEvent(AEvent);
    // deleteLater waits until control returns to the event loop, so the modal exec can finish
    // unwinding first.
    if (action == caFree)
        deleteLater();
}

void TfrmHVTips::paintEvent(QPaintEvent *AEvent) {
    TfrmHVBase::paintEvent(AEvent);
    PaintFormBorder(this);
}

// The window is dragged by its top strip.
void TfrmHVTips::mousePressEvent(QMouseEvent *AEvent) {
    // Only a left press within the top 10 pixels starts a drag. For example, a press at screen
    // point (500,300) on a frame at (450,290) keeps the offset (50,10), and moving the cursor to
    // (520,320) moves the frame to (470,310).
    if (AEvent->button() == Qt::LeftButton && AEvent->position().y() < 10) {
        FDragging = true;
        FDragOffset = AEvent->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    TfrmHVBase::mousePressEvent(AEvent);
}

void TfrmHVTips::mouseMoveEvent(QMouseEvent *AEvent) {
    if (FDragging)
        move(AEvent->globalPosition().toPoint() - FDragOffset);
    else
        TfrmHVBase::mouseMoveEvent(AEvent);
}

void TfrmHVTips::mouseReleaseEvent(QMouseEvent *AEvent) {
    // Any release ends a drag, even one that began outside the strip.
    FDragging = false;
    TfrmHVBase::mouseReleaseEvent(AEvent);
}

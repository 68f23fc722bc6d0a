/*
 * Builds a frameless, always-on-top popup in code: a title row with rollover buttons, a
 * word-wrapped text label and a hidden picture. The constructor starts it fully transparent.
 * ShowInfo then shows it modally and either starts the 150 ms timer that begins the fade-in or
 * sets full opacity at once. CloseInfo fades out or closes. closeEvent asks FormClose, which gives
 * caFree, so each close deletes the popup. The mouse handlers let the top FHeaderHeight strip drag
 * the window.
 */
#include "foundation/HVInfoForm.h"
#include "foundation/HVButtons.h"
#include "foundation/HVUtilities.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmHVInfo::TfrmHVInfo(QWidget *AOwner, const QString &AName) : TfrmHVBase(AOwner, AName) {
    SetBorderStyle(bsNone);
    // A bare popup that stays on top and off the taskbar.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    SetAlphaBlend(true);
    // Opacity 0, so nothing shows until ShowInfo, the fade or ShowInfoNonModal raises it.
    SetAlphaBlendValue(0);
    resize(349, 391);

    FLayout = new QVBoxLayout(this);
    // The top margin equals the header height, which keeps the drag strip above the title row.
    FLayout->setContentsMargins(12, FHeaderHeight, 12, 12);
    auto *top = new QHBoxLayout;
    lblTitle = new QLabel(QStringLiteral("Information"), this);
    lblTitle->setObjectName("lblTitle");
    auto picture = [this](const char *AName, TButtonGlyph AGlyph, const QString &AHint) {
        auto *b = new THVRollover(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setToolTip(AHint);
        const int size = 10;
        b->SetGlyph(ButtonGlyph(AGlyph, size, Qt::white));
        // Centres the 10-pixel glyph in the button picture. For example, a picture 16 wide gives
        // an offset of 3.
        b->SetGlyphOffsetX((b->PictureUp().width() - size) / 2);
        b->SetGlyphOffsetY((b->PictureUp().height() - size) / 2);
        b->setFixedSize(b->sizeHint());
        return b;
    };
    btnFade = picture("btnFade", bgFade, QStringLiteral("Fade In/Out"));
    btnFade->hide();
    btnFade->setEnabled(false);
    btnClose = picture("btnClose", bgClose, QStringLiteral("Close"));
    btnClose->setCursor(Qt::PointingHandCursor);
    top->addWidget(lblTitle, 1);
    top->addWidget(btnFade);
    top->addWidget(btnClose);
    FLayout->addLayout(top);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FLayout->addWidget(lblInfo, 1);
    imgTips = new QLabel(this);
    imgTips->setObjectName("imgTips");
    imgTips->hide();
    FLayout->addWidget(imgTips);

    timFade = new QTimer(this);
    timFade->setInterval(150);
    connect(timFade, &QTimer::timeout, this, &TfrmHVInfo::timFadeTimer);
    connect(btnClose, &THVRollover::OnClick, this, &TfrmHVInfo::btnCloseClick);
    connect(btnFade, &THVRollover::OnClick, this, &TfrmHVInfo::btnFadeClick);

    // The qualified call runs this class's FormCreate, which clears the flat background after the
    // base's set-up.
    TfrmHVInfo::FormCreate();
}

TfrmHVInfo::~TfrmHVInfo() {
    // Runs the popup's own (empty) save, not the base's.
    SavePlacementOnce();
}

void TfrmHVInfo::FormCreate() {
    TfrmHVBase::FormCreate();
    FFlatBackground = false;
}

void TfrmHVInfo::SetFlatBackground(bool AValue) {
    if (AValue == FFlatBackground)
        return;
    FFlatBackground = AValue;
    update();
}

void TfrmHVInfo::RestorePlacement() {
    const QSize screen = ScreenSize();
    // For example, a 1920x1080 screen and a 349x391 popup give the position (785, 344).
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TfrmHVInfo::paintEvent(QPaintEvent *AEvent) {
    TfrmHVBase::paintEvent(AEvent);
    PaintFormBorder(this);
}

void TfrmHVInfo::ShowInfo() {
    // With fading on, the popup stays transparent until the timer fires. exec blocks until the
    // popup closes.
    if (FadeOptionEnabled())
        timFade->start();
    else
        SetAlphaBlendValue(255);
    exec();
}

void TfrmHVInfo::ShowInfoNonModal() {
    SetAlphaBlendValue(255);
    show();
    update();
}

void TfrmHVInfo::CloseInfo() {
    if (FadeOptionEnabled())
        StartFade(false);  // closes the popup at the end of the fade
    else
        close();
}

void TfrmHVInfo::timFadeTimer() {
    // Stopped at once, so the timer acts as a single shot.
    timFade->stop();
    StartFade(true);
}

void TfrmHVInfo::btnCloseClick() { CloseInfo(); }

void TfrmHVInfo::btnFadeClick() {
    if (FFade) {
        // Steps the opacity one unit per repaint between 255 and 164, then flips FFade. FormShow
        // sets FFade on each show, so the first click dims the popup.
        for (int a = 255; a >= 164; --a) {
            SetAlphaBlendValue(a);
            repaint();
        }
        FFade = false;
    } else {
        for (int a = 164; a <= 255; ++a) {
            SetAlphaBlendValue(a);
            repaint();
        }
        FFade = true;
    }
}

void TfrmHVInfo::showEvent(QShowEvent *AEvent) {
    TfrmHVBase::showEvent(AEvent);
    FormShow();
}

void TfrmHVInfo::FormShow() { FFade = true; }

void TfrmHVInfo::FormClose(TCloseAction &AAction) { AAction = caFree; }

void TfrmHVInfo::closeEvent(QCloseEvent *AEvent) {
    // caNone keeps the popup open, caHide only closes it, and caFree, which FormClose always
    // gives, also deletes it later.
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    if (action == caFree)
        deleteLater();
}

void TfrmHVInfo::mousePressEvent(QMouseEvent *AEvent) {
    // The top strip works as a title bar.
    if (AEvent->button() == Qt::LeftButton && AEvent->position().y() < FHeaderHeight) {
        FDragging = true;
        FDragOffset = AEvent->globalPosition().toPoint() - frameGeometry().topLeft();
        AEvent->accept();
        return;
    }
    TfrmHVBase::mousePressEvent(AEvent);
}

void TfrmHVInfo::mouseMoveEvent(QMouseEvent *AEvent) {
    if (FDragging) {
        move(AEvent->globalPosition().toPoint() - FDragOffset);
        AEvent->accept();
        return;
    }
    TfrmHVBase::mouseMoveEvent(AEvent);
}

void TfrmHVInfo::mouseReleaseEvent(QMouseEvent *AEvent) {
    // Any release ends a drag, whichever button was released.
    FDragging = false;
    TfrmHVBase::mouseReleaseEvent(AEvent);
}

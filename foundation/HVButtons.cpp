/*
 * Draws and runs the program's own painted buttons. ButtonGlyph and RolloverPicture paint small
 * pixmaps with QPainter at run time. THVConsoleButton paints a framed gradient box whose colours
 * follow its enabled, hover, pressed and checked state, while THVRollover shows one of its stored
 * pictures with a glyph painted over a copy. Both buttons start a QTimer on a press when repeat is
 * on, emit a signal with a null sender on each tick, and stop the timer on release or leave.
 * THVHyperLink underlines on hover and opens its trimmed URL on a left press released over it.
 */
#include "foundation/HVButtons.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/LinkService.h"

#include <QAction>
#include <QBitmap>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTimer>

// ---- glyphs ------------------------------------------------------------------------------------

QPixmap ButtonGlyph(TButtonGlyph AKind, int ASize, const QColor &AColor) {
    QPixmap pm(ASize, ASize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Example: ASize 12 gives m = 2.4, so the left arrow's points are (8.64, 2.4), (8.64, 9.6) and
    // (2.88, 6), a triangle pointing left.
    const qreal s = ASize, m = s * 0.2;   // a margin of a fifth on every side
    switch (AKind) {
    case bgLeft:
    case bgRight:
    case bgUp:
    case bgDown: {
        QPolygonF tri;
        if (AKind == bgLeft)
            tri << QPointF(s - m * 1.4, m) << QPointF(s - m * 1.4, s - m) << QPointF(m * 1.2, s / 2);
        else if (AKind == bgRight)
            tri << QPointF(m * 1.4, m) << QPointF(m * 1.4, s - m) << QPointF(s - m * 1.2, s / 2);
        else if (AKind == bgUp)
            tri << QPointF(m, s - m * 1.4) << QPointF(s - m, s - m * 1.4) << QPointF(s / 2, m * 1.2);
        else
            tri << QPointF(m, m * 1.4) << QPointF(s - m, m * 1.4) << QPointF(s / 2, s - m * 1.2);
        p.setPen(Qt::NoPen);
        p.setBrush(AColor);
        p.drawPolygon(tri);
        break;
    }
    case bgClose:
        // The stroke is a seventh of the size but never under 1.5 pixels, so a small cross keeps a
        // visible line; round caps soften the ends.
        p.setPen(QPen(AColor, qMax<qreal>(1.5, s / 7), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
        p.drawLine(QPointF(s - m, m), QPointF(m, s - m));
        break;
    case bgFade: {
        // A disc, half filled: see-through and solid.
        const QRectF r(m, m, s - 2 * m, s - 2 * m);
        p.setPen(QPen(AColor, qMax<qreal>(1.0, s / 10)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        p.setBrush(AColor);
        // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this fills 180 degrees starting at twelve o'clock: the left half of the disc.
        p.drawPie(r, 90 * 16, 180 * 16);
        break;
    }
    }
    return pm;
}

// ---- console button --------------------------------------------------------------------------

THVConsoleButton::THVConsoleButton(QWidget *AOwner) : QWidget(AOwner) {
    // The timer runs only between a press with RepeatClick on and the release or leave; starting
    // it sets the interval to FRepeatInterval again.
    resize(32, 32);
    FTimer = new QTimer(this);
    FTimer->setInterval(200);
    connect(FTimer, &QTimer::timeout, this, &THVConsoleButton::RepeatTimerTick);
}

void THVConsoleButton::SetGlyph(const QPixmap &AGlyph) {
    FGlyph = AGlyph;
    update();
}

void THVConsoleButton::SetChecked(bool AValue) {
    if (FChecked != AValue) {
        FChecked = AValue;
        update();
    }
}

void THVConsoleButton::SetEnabled(bool AValue) {
    setEnabled(AValue);
    // A disabled button ignores its mouse events, so a repeat already running or a pressed look
    // would otherwise never be cleared.
    if (!AValue) {
        FTimer->stop();
        FMouseDown = false;
    }
    update();
}

void THVConsoleButton::SetRepeatInterval(int AValue) {
    FRepeatInterval = AValue;
    FTimer->setInterval(AValue);
}

void THVConsoleButton::Loaded() {
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    // The glyph is painted at the icon's first listed size, or 16 by 16 when the icon lists none;
    // a button without an action or icon keeps its glyph.
    if (FAction && !FAction->icon().isNull()) {
        const QList<QSize> sizes = FAction->icon().availableSizes();
        const QSize s = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
        QPixmap pm(s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        FAction->icon().paint(&p, QRect(QPoint(0, 0), s));
        p.end();
        SetGlyph(pm);
    }
}

void THVConsoleButton::Click() {
    if (!isEnabled())
        return;
    // OnClick goes out before the action fires, with the button as sender, so handlers can tell a
    // real click from a repeat tick.
    emit OnClick(this);
    if (FAction)
        FAction->trigger();
}

void THVConsoleButton::RepeatTimerTick() {
    // Repeat ticks carry a null sender and are no longer reported once the button is disabled.
    if (isEnabled())
        emit OnClick(nullptr);
}

void THVConsoleButton::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    // Hover is tracked only while enabled; a button enabled while the pointer is already over it
    // shows no hover until the pointer enters again.
    if (isEnabled()) {
        FMouseIn = true;
        update();
    }
}

void THVConsoleButton::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    if (isEnabled()) {
        FTimer->stop();
        FMouseIn = false;
        FMouseDown = false;
        update();
    }
}

void THVConsoleButton::mousePressEvent(QMouseEvent *e) {
    QWidget::mousePressEvent(e);
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    FMouseDown = true;
    update();
    // The first repeat comes one interval after the press; the click itself is reported only on
    // release.
    if (FRepeatClick)
        FTimer->start(FRepeatInterval);
}

void THVConsoleButton::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    const bool wasDown = FMouseDown || FTimer->isActive();
    // A click needs this button to have seen the press and the pointer to be inside at release;
    // dragging out and releasing elsewhere gives none.
    if (wasDown && rect().contains(e->position().toPoint()))
        Click();
    FTimer->stop();
    FMouseDown = false;
    update();
}

void THVConsoleButton::keyPressEvent(QKeyEvent *e) {
    // Only an unmodified Space, Return or Enter clicks, and only when the button takes focus;
    // every other key goes on to QWidget.
    if (focusPolicy() != Qt::NoFocus && e->modifiers() == Qt::NoModifier &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void THVConsoleButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, clThemeBackgroundLight);
    QColor top, bottom, pen, text = Qt::black;
    // Pressed, or hovered while checked, uses the darkest set; hover alone and checked alone have
    // their own sets, and only the resting set frames with the border colour.
    if (!isEnabled()) {
        top = QColor(0xFF, 0xFF, 0xFF); bottom = QColor(0xC0, 0xC0, 0xC0);
        text = QColor(0x80, 0x80, 0x80); pen = QColor(0x80, 0x80, 0x80);
    } else if (FMouseDown || (FMouseIn && FChecked)) {
        top = clConsoleButton2B; bottom = clConsoleButton2A; pen = clThemeSelection;
    } else if (FMouseIn) {
        top = clConsoleButton1B; bottom = clConsoleButton1A; pen = clThemeSelection;
    } else if (FChecked) {
        top = clConsoleButton3B; bottom = clConsoleButton3A; pen = clThemeSelection;
    } else {
        top = clConsoleButtonLight; bottom = clConsoleButtonDark; pen = clThemeBorder;
    }
    DrawGradient(p, r, top, bottom, true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The rectangle is one pixel short on the right and bottom so the one-pixel frame falls inside
    // the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const QFontMetrics fm(font());
    const int gw = FGlyph.isNull() ? 0 : FGlyph.width(), gh = FGlyph.isNull() ? 0 : FGlyph.height();
    p.setPen(text);
    if (FShowCaption && !FCaption.isEmpty()) {
        const int tw = fm.horizontalAdvance(FCaption), th = fm.height();
        if (FGlyphLayout == glTop) {
            // Glyph, a 2-pixel gap and one text line are centred as a block: height 32, glyph 16
            // and text 13 give y0 = (32 - 31) / 2 = 0, with the baseline at 18 plus the ascent.
            const int y0 = (height() - (gh + th + 2)) / 2;
            if (gw) p.drawPixmap((width() - gw) / 2, y0, FGlyph);
            p.drawText((width() - tw) / 2, y0 + gh + 2 + fm.ascent(), FCaption);
        } else {
            // Glyph and caption are centred side by side; the glyph moves one pixel left and the
            // text one right, opening a 2-pixel gap.
            const int x0 = (width() - (tw + gw)) / 2;
            if (gw) p.drawPixmap(x0 - 1, (height() - gh) / 2, FGlyph);
            p.drawText(x0 + gw + 1, (height() - th) / 2 + fm.ascent(), FCaption);
        }
    } else if (gw) {
        p.drawPixmap((width() - gw) / 2, (height() - gh) / 2, FGlyph);
    }
    // A dotted inner rectangle, 2 pixels in, marks focus in the current frame colour.
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(pen, 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

// ---- picture button -----------------------------------------------------------------------------

QPixmap RolloverPicture(const QString &AName) {
    // Round blue buttons: resting, pressed (darker, sunk), under the pointer (lighter), grey.
    QColor light, dark, ring;
    int sink = 0;
    // Names match without regard to case; any other name returns a null pixmap before anything is
    // painted.
    const QString n = AName.toUpper();
    if (n == QLatin1String("BLUE_UP")) {
        light = QColor(120, 170, 235); dark = QColor(40, 95, 180); ring = QColor(30, 70, 140);
    } else if (n == QLatin1String("BLUE_DOWN")) {
        light = QColor(70, 120, 200); dark = QColor(25, 65, 140); ring = QColor(20, 50, 110); sink = 1;
    } else if (n == QLatin1String("BLUE_HOVER")) {
        light = QColor(160, 205, 255); dark = QColor(60, 130, 220); ring = QColor(40, 90, 170);
    } else if (n == QLatin1String("BLUE_DISABLED")) {
        light = QColor(225, 225, 225); dark = QColor(170, 170, 170); ring = QColor(140, 140, 140);
    } else {
        return QPixmap();
    }
    const int size = 22;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The disc is inset 1.5 pixels so the ring is not clipped; sink 1 lowers its top and shortens
    // it, giving (1.5, 2.5, 19, 18) for the pressed picture.
    const QRectF r(1.5, 1.5 + sink, size - 3, size - 3 - sink);
    // The light centre sits 30% down from the top, so the button looks lit from above.
    QRadialGradient g(r.center().x(), r.top() + r.height() * 0.3, r.width() * 0.75);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setBrush(g);
    p.setPen(QPen(ring, 1));
    p.drawEllipse(r);
    // A soft gloss over the upper half.
    QColor gloss(255, 255, 255, sink ? 40 : 90);
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(r.left() + 3, r.top() + 1.5, r.width() - 6, r.height() * 0.45));
    return pm;
}

THVRollover::THVRollover(QWidget *AOwner) : QWidget(AOwner) {
    FTimer = new QTimer(this);
    FTimer->setInterval(200);
    connect(FTimer, &QTimer::timeout, this, &THVRollover::RepeatTimerTick);
    FPictureUp = RolloverPicture(QStringLiteral("BLUE_UP"));
    FPictureDown = RolloverPicture(QStringLiteral("BLUE_DOWN"));
    FPictureHover = RolloverPicture(QStringLiteral("BLUE_HOVER"));
    FPictureDisabled = RolloverPicture(QStringLiteral("BLUE_DISABLED"));
    // The widget takes the resting picture's size, 22 by 22, and shows it at once.
    resize(FPictureUp.size());
    Draw(FPictureUp);
}

QSize THVRollover::sizeHint() const { return FPictureUp.isNull() ? QSize(22, 22) : FPictureUp.size(); }

void THVRollover::Draw(const QPixmap &APicture) {
    FBase = APicture;
    // A null picture becomes a transparent one of the widget's size (1 by 1 while it has none) so
    // a glyph can still be drawn; a real picture is copied so the glyph never lands on the stored
    // one.
    FPicture = APicture.isNull() ? QPixmap(size().isEmpty() ? QSize(1, 1) : size()) : APicture.copy();
    if (APicture.isNull())
        FPicture.fill(Qt::transparent);
    if (!FGlyph.isNull()) {
        QPainter p(&FPicture);
        p.drawPixmap(FGlyphOffsetX, FGlyphOffsetY, FGlyph);
    }
    update();
}

// The new up picture shows at once only when nothing was drawn yet; otherwise the current picture
// is redrawn and the new one appears on the next leave.
void THVRollover::SetPictureUp(const QPixmap &APicture) { FPictureUp = APicture; Draw(FBase.isNull() ? APicture : FBase); }
// Each setter redraws FBase, the picture now showing, so glyph and offset changes appear at once,
// while a new down or hover picture appears only with the event that shows it.
void THVRollover::SetPictureDown(const QPixmap &APicture) { FPictureDown = APicture; Draw(FBase); }
void THVRollover::SetPictureHover(const QPixmap &APicture) { FPictureHover = APicture; Draw(FBase); }
void THVRollover::SetPictureDisabled(const QPixmap &APicture) { FPictureDisabled = APicture; Draw(FBase); }
void THVRollover::SetGlyph(const QPixmap &AGlyph) { FGlyph = AGlyph; Draw(FBase); }
void THVRollover::SetGlyphOffsetX(int AValue) { FGlyphOffsetX = AValue; Draw(FBase); }
void THVRollover::SetGlyphOffsetY(int AValue) { FGlyphOffsetY = AValue; Draw(FBase); }

void THVRollover::SetRepeatInterval(int AValue) {
    FRepeatInterval = AValue;
    FTimer->setInterval(AValue);
}

void THVRollover::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    // Unlike the console button, hover and the pictures change whether or not the control is
    // enabled.
    FMouseIn = true;
    Draw(FPictureHover);
}

void THVRollover::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    FTimer->stop();
    FMouseIn = false;
    Draw(FPictureUp);
}

void THVRollover::mousePressEvent(QMouseEvent *e) {
    // FPressed remembers only a left press, but OnMouseDown goes out for every button, and with
    // RepeatClick on the timer starts whichever button was pressed.
    FPressed = e->button() == Qt::LeftButton;
    const QPoint pt = e->position().toPoint();
    emit OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
    if (FMouseIn)
        Draw(FPictureDown);
    if (FRepeatClick)
        FTimer->start(FRepeatInterval);
}

void THVRollover::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    // A click needs a left press seen by this control and a left release inside it; any release
    // stops the repeat.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    FTimer->stop();
    // The click may close the window that holds the button.
    const QPointer<THVRollover> alive(this);
    if (click)
        Click();
    // OnSpecialClick follows every release made while the pointer is inside, whether or not it
    // made a click, after the hover picture is restored.
    if (alive && FMouseIn) {
        Draw(FPictureHover);
        emit OnSpecialClick(this);
    }
}

void THVRollover::Click() {
    if (isEnabled())
        emit OnClick(this);
}

void THVRollover::RepeatTimerTick() { emit OnMouseDown(nullptr, Qt::LeftButton, Qt::NoModifier, 0, 0); }

void THVRollover::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawPixmap(0, 0, FPicture);
}

THVRollover *NewArrowRollover(QWidget *AParent, const char *AName, TButtonGlyph AArrow, const QString &AHint) {
    auto *b = new THVRollover(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setToolTip(AHint);
    b->setCursor(Qt::PointingHandCursor);
    const int size = 12;
    b->SetGlyph(ButtonGlyph(AArrow, size, Qt::white));
    // A 12-pixel glyph on the 22-pixel default picture gets (22 - 12) / 2 = 5 on each axis, which
    // centres it.
    b->SetGlyphOffsetX((b->PictureUp().width() - size) / 2);
    b->SetGlyphOffsetY((b->PictureUp().height() - size) / 2);
    b->SetRepeatClick(true);
    b->SetRepeatInterval(250);
    // The size is fixed to the picture so layouts cannot stretch the painted button.
    b->setFixedSize(b->sizeHint());
    return b;
}

// ---- hyperlink ---------------------------------------------------------------------------------

THVHyperLink::THVHyperLink(QWidget *AOwner) : QLabel(AOwner) {
    // Text starts in the palette's button text colour; hover and the clicked colour both start as
    // the palette's dark colour.
    FNormalColor = palette().color(QPalette::ButtonText);
    FHoverColor = palette().color(QPalette::Dark);
    FActiveColor = palette().color(QPalette::Dark);
    FFontColor = FNormalColor;
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("www.halvoran.com"));
    setFixedHeight(16);
}

void THVHyperLink::SetNormalColor(const QColor &AValue) {
    FNormalColor = AValue;
    SetFontColor(AValue);
}

void THVHyperLink::SetPicture(const QPixmap &APicture) {
    FPicture = APicture;
    // Only a picture without alpha gets a mask; one with its own transparency is kept as it is.
    if (!FPicture.isNull() && !FPicture.hasAlphaChannel()) {
        // The corner pixel's colour is transparent.
        const QColor key = FPicture.toImage().pixelColor(0, FPicture.height() - 1);
        FPicture.setMask(FPicture.createMaskFromColor(key));
    }
    update();
}

void THVHyperLink::enterEvent(QEnterEvent *e) {
    QLabel::enterEvent(e);
    // A disabled link keeps its colour, cursor and plain font under the pointer.
    if (FDisable)
        return;
    setCursor(Qt::PointingHandCursor);
    SetFontColor(FHoverColor);
    // font() cannot be changed in place, so a copy is underlined and set back.
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void THVHyperLink::leaveEvent(QEvent *e) {
    QLabel::leaveEvent(e);
    if (FDisable)
        return;
    SetFontColor(FNormalColor);
    unsetCursor();
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
}

void THVHyperLink::mousePressEvent(QMouseEvent *e) {
    FPressed = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void THVHyperLink::mouseReleaseEvent(QMouseEvent *e) {
    QLabel::mouseReleaseEvent(e);
    // As with the picture button, a click needs the left button pressed on the link and released
    // inside it.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void THVHyperLink::Click() {
    // OnClick is emitted even when the link is disabled; only the colour change and opening the
    // address are skipped.
    emit OnClick(this);
    if (FDisable)
        return;
    SetFontColor(FActiveColor);
    // A URL of only spaces opens nothing; any other is opened trimmed.
    if (!FURL.trimmed().isEmpty())
        hv::openLink(FURL.trimmed());
}

void THVHyperLink::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QRect r = contentsRect();
    if (!FPicture.isNull()) {
        p.drawPixmap(0, 0, FPicture);
        // The picture sits at the top-left corner and the text starts 4 pixels to its right and 2
        // pixels lower.
        r.adjust(FPicture.width() + 4, 2, 0, 0);
    }
    p.setFont(font());
    const int flags = Qt::AlignLeft | Qt::AlignTop; // "&" shown as it is
    if (isEnabled()) {
        p.setPen(FFontColor);
        p.drawText(r, flags, text());
    } else {
        // Disabled text is drawn twice, light shifted one pixel down and right under dark, for an
        // etched look.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(r.translated(1, 1), flags, text());
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(r, flags, text());
    }
}

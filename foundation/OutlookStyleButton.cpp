/*
 * Paints a flat button with a hand cursor whose look follows FButtonState, FMouseIn and FChecked.
 * Mouse events move the state between normal, hover and down, and paintEvent draws a double frame
 * with a light fill while hovered or checked, then the glyph and the caption in the colour
 * CaptionColor picks. A click is reported only when a left press is released inside the button,
 * and clicked is emitted only while enabled.
 */
#include "foundation/OutlookStyleButton.h"
#include "foundation/HVUtilities_Skins.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TOutlookStyleButton::TOutlookStyleButton(QWidget *AOwner) : QWidget(AOwner) {
    setCursor(Qt::PointingHandCursor);
}

void TOutlookStyleButton::Loaded() {
    FButtonState = bsNormal;
    update();
}

// Does not repaint. Setting normal also clears the hover flag.
void TOutlookStyleButton::SetButtonState(TButtonState AState) {
    FButtonState = AState;
    if (AState == bsNormal)
        FMouseIn = false;
}

// Only checking forces bsChecked; unchecking leaves FButtonState as it was.
void TOutlookStyleButton::SetChecked(bool AValue) {
    if (FChecked == AValue)
        return;
    FChecked = AValue;
    if (AValue)
        FButtonState = bsChecked;
    update();
}

void TOutlookStyleButton::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    if (!isEnabled())
        return;
    FMouseIn = true;
    FButtonState = bsHover;
    update();
}

void TOutlookStyleButton::leaveEvent(QEvent *) {
    if (!isEnabled())
        return;
    FMouseIn = false;
    FButtonState = bsNormal;
    update();
}

void TOutlookStyleButton::mousePressEvent(QMouseEvent *e) {
    QWidget::mousePressEvent(e);
    FPressed = e->button() == Qt::LeftButton;
    if (isEnabled() && FPressed) {
        FButtonState = bsDown;
        update();
    }
}

void TOutlookStyleButton::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    // Worked out before FPressed is reset. A release outside the button's rect, or after a
    // non-left press, gives no click.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    if (isEnabled() && FMouseIn) {
        FButtonState = bsHover;
        update();
    }
    if (click)
        Click();
}

void TOutlookStyleButton::Click() {
    if (isEnabled())
        emit clicked();
}

QColor TOutlookStyleButton::CaptionColor() const {
    // Checked in this order: down or hovered-and-checked first, then hover, then checked,
    // otherwise the theme's header text colour.
    if (FButtonState == bsDown || (FMouseIn && FChecked))
        return clOutlookButton3;
    if (FButtonState == bsHover)
        return clOutlookButton2;
    if (FChecked)
        return clOutlookButton4;
    return clThemeHeaderText;
}

QSize TOutlookStyleButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Width is the caption plus the glyph plus 24; height is the larger of the glyph plus 8 and
    // the text plus 10.
    return QSize(fm.horizontalAdvance(FCaption) + FGlyph.width() + 24, qMax(FGlyph.height() + 8, fm.height() + 10));
}

void TOutlookStyleButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, clThemePanel);
    if (FMouseIn || FChecked) {
        auto frame = [&p](const QRect &q, const QColor &c) {
            p.setPen(c);
            p.setBrush(Qt::NoBrush);
            p.drawRect(q.adjusted(0, 0, -1, -1));
        };
        // Each frame sits one pixel inside the last, and the light fill covers what remains inside
        // the inner frame.
        r.adjust(1, 1, -1, -1);
        frame(r, clThemeBorder);
        r.adjust(1, 1, -1, -1);
        frame(r, clOutlookButton1);
        r.adjust(1, 1, -1, -1);
        p.fillRect(r, clThemeLight);
    }
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(FCaption), th = fm.height();
    const int gw = FGlyph.isNull() ? 0 : FGlyph.width(), gh = FGlyph.isNull() ? 0 : FGlyph.height();
    int tx, ty = (height() - th) / 2;
    if (FLayout == blGlyphLeft) {
        if (gw) p.drawPixmap(FMargin + 1, (height() - gh) / 2, FGlyph);
        // A negative FMargin centres the caption across the whole width; otherwise the caption
        // starts after the glyph, the margin and the spacing.
        tx = FMargin < 0 ? (width() - tw) / 2 : gw + FMargin + FSpacing + 1;
    } else {
        // The glyph is right-aligned FMargin from the right edge, and the caption starts FSpacing
        // from the left.
        if (gw) p.drawPixmap(width() - FMargin - gw, (height() - gh) / 2, FGlyph);
        tx = FMargin < 0 ? (width() - tw) / 2 : FSpacing;
    }
    p.setPen(CaptionColor());
    p.drawText(tx, ty + fm.ascent(), FCaption);
}

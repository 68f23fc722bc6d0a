/*
 * Draws the framework's themed panels, boxes, bevels and tabs in the skin colours, and keeps the
 * registry of tab painters. The pixel helpers build one-pixel frames and pen lines from fillRect,
 * so edges land on exact pixels. The title panel and the collapsible panel track hover and clicks;
 * the collapsible panel switches its fixed height between the header height and FHeightOpen. Tab
 * painters are factories keyed by style number: THVPaintedTabBar creates one for its style and
 * uses the plain tab bar painting when none is registered.
 */
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities_Skins.h"

#include <QEnterEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>

namespace {

// A one-pixel frame of the rectangle [l, r) x [t, b), as the platform's frame routine draws it.
void frameBox(QPainter &p, int l, int t, int r, int b, const QColor &c) {
    // An empty or inverted rectangle draws nothing. For l=0, t=0, r=10, b=4, the rows drawn are
    // y=0 and y=3, and the columns x=0 and x=9.
    if (r <= l || b <= t)
        return;
    p.fillRect(QRect(l, t, r - l, 1), c);
    p.fillRect(QRect(l, b - 1, r - l, 1), c);
    p.fillRect(QRect(l, t, 1, b - t), c);
    p.fillRect(QRect(r - 1, t, 1, b - t), c);
}

// A line from a to b without its end point (as a pen moving from point to point).
void lineTo(QPainter &p, QPoint a, const QPoint &b, const QColor &c) {
    // Integer line stepping with an error term: dy is kept negative, and each step moves in x, in
    // y or in both, depending on 2*err.
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    // The end point is not drawn; for example, (0,0) to (3,0) fills x=0, 1 and 2.
    while (a != b) {
        p.fillRect(QRect(a.x(), a.y(), 1, 1), c);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; a.rx() += sx; }
        if (e2 <= dx) { err += dx; a.ry() += sy; }
    }
}

// Joins consecutive points. Because lineTo skips its end point, the last point of the list stays
// unpainted. The pointer stays valid because the list lives for the whole call.
void polyline(QPainter &p, std::initializer_list<QPoint> pts, const QColor &c) {
    const QPoint *prev = nullptr;
    for (const QPoint &pt : pts) {
        if (prev)
            lineTo(p, *prev, pt, c);
        prev = &pt;
    }
}

// The text before the first '|' becomes the tooltip. For example, "Click to expand panel|Click to
// expand panel" gives "Click to expand panel"; a hint with no '|' is used whole.
QString shortHint(const QString &hint) { return hint.section(QLatin1Char('|'), 0, 0); }

} // namespace

// ---- title panel ---------------------------------------------------------------------------

THVTitlePanel::THVTitlePanel(QWidget *AOwner) : QWidget(AOwner) {
    // Hover repaints come from FMouseIn, which enterEvent and leaveEvent set.
    setAttribute(Qt::WA_Hover, false);
    // FColor is used as given only by the flat style; the no-gradient style overwrites it on every
    // paint.
    FColor = palette().color(QPalette::Window);
}

void THVTitlePanel::SetExpanded(bool AValue) {
    FExpanded = AValue;
    update();
}

void THVTitlePanel::SetGradient2007(bool AValue) {
    if (FGradient2007 != AValue) { FGradient2007 = AValue; update(); }
}
void THVTitlePanel::SetNoGradient(bool AValue) {
    if (FNoGradient != AValue) { FNoGradient = AValue; update(); }
}
void THVTitlePanel::SetNoGradientDark(bool AValue) {
    if (FNoGradientDark != AValue) { FNoGradientDark = AValue; update(); }
}
void THVTitlePanel::SetFlat(bool AValue) {
    if (FFlat != AValue) { FFlat = AValue; update(); }
}

void THVTitlePanel::mousePressEvent(QMouseEvent *e) {
    FPressed = e->button() == Qt::LeftButton;
    QWidget::mousePressEvent(e);
}

void THVTitlePanel::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    // A click needs both the press and the release on the left button, with the release inside the
    // panel; releasing after dragging out cancels it.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    FPressed = false;
    if (!click)
        return;
    // The owner hears the click first, then the panel toggles, clickable or not.
    emit clicked();
    FExpanded = !FExpanded;
    update();
}

void THVTitlePanel::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    // Hover highlighting applies only to an enabled, clickable panel.
    if (isEnabled() && FClickable) {
        FMouseIn = true;
        update();
    }
}

void THVTitlePanel::leaveEvent(QEvent *) {
    if (isEnabled() && FClickable) {
        FMouseIn = false;
        update();
    }
}

void THVTitlePanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int w = width(), h = height();
    int l = 0, t = 0, r = w, b = h;
    // The first matching style wins: clickable, then flat, then no gradient, then the two-band
    // gradient, then the plain gradient.
    if (FClickable) {
        p.fillRect(rect(), clThemePanel);
        // A clickable panel keeps its top and bottom rows in the panel colour around the header
        // gradient.
        t += 1;
        b -= 1;
        if (FMouseIn)
            DrawGradient(p, QRect(l, t, r - l, b - t), clTitlePanelHotLight, clTitlePanelHotDark, true);
        else
            DrawGradient(p, QRect(l, t, r - l, b - t), clThemeHeaderLight, clThemeHeaderDark, true);
    } else if (FFlat) {
        p.fillRect(rect(), FColor);
    } else if (FNoGradient) {
        FColor = FNoGradientDark ? clThemeBackground : clThemeBackgroundLight;
        p.fillRect(rect(), FColor);
    } else if (FGradient2007) {
        DrawTwoBandGradient(p, rect(), clTitlePanelGradient1, clTitlePanelGradient2, clTitlePanelGradient3,
                            clTitlePanelGradient4, true);
    } else {
        DrawGradient(p, rect(), clThemeLight, clThemeHeaderDark, true);
    }

    // An edge moved outside the widget hides that side of the frame. For h=20: non-clickable
    // without horizontal borders gives t=-1, b=22, so neither row shows; non-clickable with them
    // gives t=0, b=21, so only the top row shows; clickable with them puts the rows at y=1 and
    // y=18.
    if (!FDrawHBorders) { t -= 1; b += 1; }
    if (!FClickable) b += 1;
    // Without vertical borders, l=-1 and r=w+1, so both columns fall outside.
    if (!FDrawVBorders) { l -= 1; r += 1; }
    // With vertical borders and w=100, this draws the right column at x=98 in the grid line colour
    // instead of at x=99.
    if (FDrawRBorder)
        frameBox(p, l, t, r - 1, b, clThemeGridLine);
    else
        frameBox(p, l, t, r, b, clThemeBorder);

    QFont f = font();
    // A non-clickable panel always draws its caption in a fixed 12-point family; a clickable one
    // keeps the widget font.
    if (!FClickable) {
        f.setFamily(QStringLiteral("Segoe UI"));
        f.setPointSize(12);
    }
    p.setFont(f);
    p.setPen(clTitlePanelText);
    const QFontMetrics fm(f);
    // The caption is vertically centred: with h=30, a font height of 20 and an ascent of 16, the
    // baseline falls at 5+16=21.
    p.drawText(FMargin + 6, (h - fm.height()) / 2 + fm.ascent(), FCaption);
}

// ---- collapsible panel -------------------------------------------------------------------------

THVCollapsablePanel::THVCollapsablePanel(QWidget *AOwner) : QWidget(AOwner) {
    setMouseTracking(true);
    // The top contents margin reserves the header, so child widgets lay out below it.
    setContentsMargins(0, FHeaderHeight, 0, 0);
    resize(width(), 100);
}

void THVCollapsablePanel::SetHeaderHeight(int AValue) {
    FHeaderHeight = AValue;
    setContentsMargins(0, FHeaderHeight, 0, 0);
    update();
}

void THVCollapsablePanel::SetExpanded(bool AValue) {
    FExpanded = AValue;
    const int h = FExpanded ? FHeightOpen : FHeaderHeight;
    // One change of height, painted once.
    QWidget *form = window();
    // The whole window stops repainting while the height changes, then returns to its earlier
    // setting. This step is skipped when the panel is itself the window.
    const bool wasEnabled = form && form->updatesEnabled();
    if (form && form != this)
        form->setUpdatesEnabled(false);
    setFixedHeight(h);
    if (form && form != this)
        form->setUpdatesEnabled(wasEnabled);
    update();
}

void THVCollapsablePanel::SetClickable(bool AValue) {
    FClickable = AValue;
    // A panel that is not clickable loses its hint and tooltip.
    if (!AValue)
        SetHint(QString());
}

void THVCollapsablePanel::SetHint(const QString &AHint) {
    // paintEvent calls SetHint on every paint, so this early return stops the tooltip from being
    // reset on each repaint.
    if (FHint == AHint)
        return;
    FHint = AHint;
    setToolTip(shortHint(AHint));
}

void THVCollapsablePanel::mousePressEvent(QMouseEvent *e) {
    // Other buttons go out through the mouseDown signal, not to the base handler.
    if (e->button() != Qt::LeftButton) {
        emit mouseDown(e->button(), e->position().toPoint());
        return;
    }
    // The left button belongs to the header: no other handling.
    if (isEnabled() && FClickable && e->position().y() <= FHeaderHeight)
        SetExpanded(!FExpanded);
    e->accept();
}

// Accepting the release keeps it from reaching the parent.
void THVCollapsablePanel::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }

void THVCollapsablePanel::mouseMoveEvent(QMouseEvent *e) {
    if (!isEnabled() || !FClickable)
        return;
    const bool inHeader = e->position().y() <= FHeaderHeight;
    setCursor(inHeader ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moves inside the header or inside the body repaint only when the hover state changes.
    if (inHeader != FMouseIn) {
        FMouseIn = inHeader;
        update();
    }
}

void THVCollapsablePanel::enterEvent(QEnterEvent *) {
    if (isEnabled() && FClickable) {
        FMouseIn = true;
        setCursor(Qt::PointingHandCursor);
        update();
    }
}

void THVCollapsablePanel::leaveEvent(QEvent *) {
    if (isEnabled() && FClickable) {
        FMouseIn = false;
        setCursor(Qt::ArrowCursor);
        update();
    }
}

void THVCollapsablePanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), clThemePanel);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(clThemeHeaderText);
    p.drawText(4, 3 + QFontMetrics(f).ascent(), FCaption);
    if (!FClickable)
        return;
    // The chevrons sit 12 pixels from the right edge, centred on the header. Expanded draws two
    // upward chevrons (peaks at y-4 and y); collapsed draws two downward ones (points at y and
    // y+4).
    const int x = width() - 12, y = FHeaderHeight / 2;
    const QColor c = clThemeHeaderText;
    if (FExpanded) {
        // The hint is refreshed during painting, so it always matches the current state.
        SetHint(QStringLiteral("Click to collapse panel|Click to collapse panel"));
        polyline(p, {QPoint(x, y - 1), QPoint(x + 3, y - 4), QPoint(x + 7, y)}, c);
        polyline(p, {QPoint(x, y + 3), QPoint(x + 3, y), QPoint(x + 7, y + 4)}, c);
    } else {
        SetHint(QStringLiteral("Click to expand panel|Click to expand panel"));
        polyline(p, {QPoint(x, y - 3), QPoint(x + 3, y), QPoint(x + 7, y - 4)}, c);
        polyline(p, {QPoint(x, y + 1), QPoint(x + 3, y + 4), QPoint(x + 7, y)}, c);
    }
}

// ---- themed panel -----------------------------------------------------------------------------

THVPanel::THVPanel(QWidget *AOwner) : QWidget(AOwner) {}

// An invalid FColor falls back to the palette's window colour.
QColor THVPanel::Color() const { return FColor.isValid() ? FColor : palette().color(QPalette::Window); }

// An invalid caption colour means the palette's window text colour.
void THVPanel::PaintInherited(QPainter &p, const QColor &ACaptionColour) {
    p.fillRect(rect(), Color());
    if (FShowCaption && !FCaption.isEmpty()) {
        p.setPen(ACaptionColour.isValid() ? ACaptionColour : palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, FCaption);
    }
}

void THVPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    auto captionAt5 = [&](const QColor &c) {
        if (FShowCaption && !FCaption.isEmpty()) {
            const QFontMetrics fm(font());
            p.setPen(c);
            p.drawText(5, (height() - fm.height()) / 2 + fm.ascent(), FCaption);
        }
    };
    // Except for transparent, each style first calls PaintInherited and then fills the whole
    // rectangle again; only tsDock draws its caption afterwards, at x=5.
    switch (FStyle) {
    case tsTransparent:
        // Visual styles are always on here: the parent shows through, the caption in the header colour.
        if (FShowCaption && !FCaption.isEmpty()) {
            p.setPen(clThemeHeaderText);
            p.drawText(rect(), Qt::AlignCenter, FCaption);
        }
        break;
    case tsBackground:
        PaintInherited(p, QColor());
        p.fillRect(rect(), clThemeBackgroundLight);
        break;
    case tsHorizontalGradient:
        PaintInherited(p, QColor());
        DrawGradient(p, rect(), clThemeLight, clThemeHeaderDark, false);
        break;
    case tsVerticalGradient:
        PaintInherited(p, QColor());
        DrawGradient(p, rect(), clThemeLight, clThemeHeaderDark, true);
        break;
    case tsBlack:
        PaintInherited(p, QColor());
        p.fillRect(rect(), Qt::black);
        break;
    case tsTab:
        PaintInherited(p, QColor());
        p.fillRect(rect(), clThemeContentBackground);
        break;
    case tsDock:
        PaintInherited(p, clThemeHeaderText);
        p.fillRect(rect(), clThemePanel);
        captionAt5(clThemeHeaderText);
        break;
    case tsNormal:
    case tsSpecial:
        PaintInherited(p, QColor());
        // With themes, the gradient runs from white (or the dark header colour for tsSpecial) down
        // to the light theme colour; without themes, the fill is a flat button colour.
        if (FUseThemes) {
            // A group background of the explorer bar: a soft gradient, stronger for the special group.
            const QColor top = FStyle == tsSpecial ? clThemeHeaderDark : QColor(Qt::white);
            DrawGradient(p, rect(), top, clThemeLight, true);
        } else {
            p.fillRect(rect(), palette().color(QPalette::Button));
        }
        // Every normal or special panel gets a white one-pixel frame over its fill.
        frameBox(p, 0, 0, width(), height(), Qt::white);
        break;
    }
}

// ---- background box ---------------------------------------------------------------------------

THVBackgroundBox::THVBackgroundBox(QWidget *AOwner) : QFrame(AOwner) {
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
}

QColor THVBackgroundBox::Color() const { return FColor.isValid() ? FColor : palette().color(QPalette::Window); }

void THVBackgroundBox::SetNoTopBorder(bool AValue) {
    if (FNoTopBorder != AValue) { FNoTopBorder = AValue; update(); }
}
void THVBackgroundBox::SetNoBorder(bool AValue) {
    if (FNoBorder != AValue) { FNoBorder = AValue; update(); }
}

void THVBackgroundBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Color());
    const int w = width(), h = height();
    if (FNoTopBorder) {
        // The left, bottom and right edges are drawn in the border colour; the right edge ends at
        // -1 so it reaches row 0. The top row from x=w-2 down to 1 is then drawn in the light
        // colour, leaving both top corners in the border colour.
        polyline(p, {QPoint(0, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w - 1, -1)}, clThemeBorder);
        lineTo(p, QPoint(w - 2, 0), QPoint(0, 0), clThemeBackgroundLight);
    } else if (FNoBorder) {
        // The frame is drawn in the background colour, so it blends into the fill.
        frameBox(p, 0, 0, w, h, clThemeBackground);
    } else {
        frameBox(p, 0, 0, w, h, clThemeBorder);
    }
}

// ---- task box -----------------------------------------------------------------------------------

THVTaskBox::THVTaskBox(QWidget *AOwner) : QWidget(AOwner) { setContentsMargins(1, 1, 1, 1); }

void THVTaskBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Together with the one-pixel contents margins, child widgets leave a one-pixel edge of this
    // colour showing.
    p.fillRect(rect(), clThemeBackground);
}

// ---- group box -----------------------------------------------------------------------------------

THVGroupBox::THVGroupBox(QWidget *AOwner) : QWidget(AOwner) { UpdateMargins(); }

void THVGroupBox::SetCaption(const QString &ACaption) {
    FCaption = ACaption;
    update();
}

// The top margin is one line of the font, so children start below the caption.
void THVGroupBox::UpdateMargins() { setContentsMargins(0, fontMetrics().height(), 0, 0); }

void THVGroupBox::changeEvent(QEvent *e) {
    // A font change resizes the caption band.
    if (e->type() == QEvent::FontChange)
        UpdateMargins();
    QWidget::changeEvent(e);
}

void THVGroupBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int h = fm.height();
    // The rule starts 8 pixels after the caption and ends 2 pixels before the right edge, at half
    // the line height. For example, a caption 50 wide in a box 200 wide gives a rule from 58 to
    // 197; a box too narrow for it gets no rule.
    const int x0 = fm.horizontalAdvance(FCaption) + 8;
    if (width() - 2 > x0)
        p.fillRect(QRect(x0, h / 2, width() - 2 - x0, 1), clThemeBorder);
    p.setPen(clGroupBoxCaption);
    p.drawText(0, fm.ascent(), FCaption);
}

// ---- bevel ---------------------------------------------------------------------------------------

THVBevel::THVBevel(QWidget *AOwner) : QWidget(AOwner) {}

void THVBevel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), clThemeBorder);
    // The bevel is filled in the border colour, then each end fades over 20 pixels into the panel
    // colour: left and right for horizontal shapes, top and bottom for vertical ones. Any other
    // shape stays solid.
    if (FShape == bsTopLine || FShape == bsBottomLine) {
        DrawGradient(p, QRect(0, 0, 20, h), clThemePanel, clThemeBorder, false);
        DrawGradient(p, QRect(w - 20, 0, 20, h), clThemeBorder, clThemePanel, false);
    } else if (FShape == bsLeftLine || FShape == bsRightLine) {
        DrawGradient(p, QRect(0, 0, w, 20), clThemePanel, clThemeBorder, true);
        DrawGradient(p, QRect(0, h - 20, w, 20), clThemeBorder, clThemePanel, true);
    }
}

// ---- label and rich edit ---------------------------------------------------------------------------

THVLabel::THVLabel(QWidget *AOwner) : QLabel(AOwner) { setAutoFillBackground(false); }
THVLabel::THVLabel(const QString &AText, QWidget *AOwner) : QLabel(AText, AOwner) { setAutoFillBackground(false); }

THVRichEdit::THVRichEdit(QWidget *AOwner) : QPlainTextEdit(AOwner) {}

// ---- tab painters ------------------------------------------------------------------------------------

namespace {
struct PainterEntry {
    QString name;
    TTabPainterFactory factory;
};
// A function-local static, so the map already exists when the global registration object below
// uses it during static initialisation.
QMap<int, PainterEntry> &painters() {
    static QMap<int, PainterEntry> m;
    return m;
}
// The calendar painter is registered while the program runs.
struct CalendarPainterRegistration {
    CalendarPainterRegistration() {
        RegisterTabPainter(THVCalendarTabPainter::StyleNumber, THVCalendarTabPainter::StyleName(),
                           [] { return std::make_unique<THVCalendarTabPainter>(); });
    }
    ~CalendarPainterRegistration() { UnregisterTabPainter(THVCalendarTabPainter::StyleNumber); }
};
// Registers the calendar painter during static initialisation and removes it when statics are
// destroyed at exit.
CalendarPainterRegistration g_calendarRegistration;
} // namespace

void RegisterTabPainter(int AStyle, const QString &AName, TTabPainterFactory AFactory) {
    // A second registration for the same style replaces the first.
    painters().insert(AStyle, PainterEntry{AName, std::move(AFactory)});
}

void UnregisterTabPainter(int AStyle) { painters().remove(AStyle); }

std::unique_ptr<THVTabPainter> CreateTabPainter(int AStyle) {
    auto it = painters().constFind(AStyle);
    // Returns null both for an unknown style and for an entry whose factory is empty.
    return it == painters().constEnd() || !it->factory ? nullptr : it->factory();
}

int TabPainterStyleOfName(const QString &AName) {
    // QMap iterates in ascending key order, so the lowest style with a case-insensitive name match
    // wins; no match gives -1.
    for (auto it = painters().cbegin(); it != painters().cend(); ++it)
        if (it->name.compare(AName, Qt::CaseInsensitive) == 0)
            return it.key();
    return -1;
}

QColor THVCalendarTabPainter::FrameColor() const { return clThemeBorder; }
QColor THVCalendarTabPainter::BackgroundColor() const { return clThemeBackground; }
QColor THVCalendarTabPainter::TabBodyColor(bool AMainTab) const {
    return AMainTab ? QColor(Qt::white) : clThemeBackground;
}

void THVCalendarTabPainter::PaintTab(QPainter &ACanvas, const QRect &ARect, const QString &ACaption, bool AMainTab,
                                     bool) const {
    // Cut-corner slants on both upper corners.
    const int s = qMin(6, ARect.height() / 3);
    QPainterPath path;
    // Starting one row below the bottom lets the fill cover the rectangle's last row.
    path.moveTo(ARect.left(), ARect.bottom() + 1);
    path.lineTo(ARect.left(), ARect.top() + s);
    path.lineTo(ARect.left() + s, ARect.top());
    path.lineTo(ARect.right() - s, ARect.top());
    path.lineTo(ARect.right(), ARect.top() + s);
    path.lineTo(ARect.right(), ARect.bottom() + 1);
    // Antialiasing and pen are scoped to the outline; the caption is always drawn in black.
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(path, TabBodyColor(AMainTab));
    ACanvas.setPen(FrameColor());
    ACanvas.drawPath(path);
    ACanvas.restore();
    ACanvas.setPen(Qt::black);
    ACanvas.drawText(ARect, Qt::AlignCenter, ACaption);
}

THVPaintedTabBar::THVPaintedTabBar(QWidget *AOwner, int AStyle) : QTabBar(AOwner), FStyle(AStyle) {
    FPainter = CreateTabPainter(AStyle);
    // The bar draws its own bottom line in paintEvent, so the base line is turned off.
    setDrawBase(false);
}

void THVPaintedTabBar::SetTabStyle(int AStyle) {
    FStyle = AStyle;
    // An unregistered style leaves FPainter null, which makes paintEvent fall back to the default
    // painting.
    FPainter = CreateTabPainter(AStyle);
    update();
}

QSize THVPaintedTabBar::tabSizeHint(int index) const {
    const QSize s = QTabBar::tabSizeHint(index);
    // Each tab is 12 pixels wider than the default hint and at least the font height plus 8 pixels
    // tall.
    return QSize(s.width() + 12, qMax(s.height(), fontMetrics().height() + 8));
}

void THVPaintedTabBar::paintEvent(QPaintEvent *e) {
    if (!FPainter) {
        QTabBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), FPainter->BackgroundColor());
    // Others first, then the main tab over them.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count(); ++i) {
            const bool main = i == currentIndex();
            // Pass 0 draws the other tabs and pass 1 the current one, so the current tab overlaps
            // its neighbours.
            if ((pass == 0) == main)
                continue;
            // The other tabs start 2 pixels lower, so the current tab stands taller; every tab
            // loses one pixel on the right and bottom.
            FPainter->PaintTab(p, tabRect(i).adjusted(0, main ? 0 : 2, -1, -1), tabText(i), main, false);
        }
    // The bottom row gets a line in the painter's frame colour under all tabs.
    p.fillRect(QRect(0, height() - 1, width(), 1), FPainter->FrameColor());
}

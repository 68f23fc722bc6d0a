/*
 * Builds a ribbon bar from Qt widgets. Ribbon stacks RibbonTab pages in a fixed-height body, with
 * a row of checkable tab buttons above it, a quick-access bar above or below, and a popup
 * application menu. Each RibbonTab holds RibbonGroups and, whenever its width or a group's
 * contents change, sets each group to Large, Small or Collapsed so that they fit, letting the
 * rightmost groups give way first. A group measures its width at every level once per content key
 * and caches the result. A collapsed group puts its content into a popup frame. The ribbon derives
 * one style sheet from its skin scheme, paints the strip and body itself, and tracks a minimised
 * state that a tab click can open temporarily.
 */
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

// ---- screen tips ------------------------------------------------------------------------

QString ScreenTip::toHtml() const {
    // The minimum width keeps a short tip from wrapping narrowly. Each part is HTML-escaped, so
    // "<" or "&" in a caption shows as typed, and empty parts are left out: a tip with only the
    // header "Save" gives the div with "<b>Save</b>" and nothing else.
    QString html = QStringLiteral("<div style='min-width:180px'>");
    if (!header.isEmpty())
        html += QStringLiteral("<b>%1</b>").arg(header.toHtmlEscaped());
    if (!text.isEmpty())
        html += QStringLiteral("<p style='margin-left:8px; margin-top:6px'>%1</p>").arg(text.toHtmlEscaped());
    if (!footer.isEmpty())
        html += QStringLiteral("<hr/><b>%1</b>").arg(footer.toHtmlEscaped());
    return html + QStringLiteral("</div>");
}

void setScreenTip(QAction *action, const ScreenTip &tip) {
    if (!action)
        return;
    // The three parts are kept as dynamic properties so that screenTip can return them unchanged;
    // the tooltip itself holds only the built HTML.
    action->setProperty("hvTipHeader", tip.header);
    action->setProperty("hvTipText", tip.text);
    action->setProperty("hvTipFooter", tip.footer);
    // An empty tip clears the tooltip rather than leaving an empty div behind.
    action->setToolTip(tip.isEmpty() ? QString() : tip.toHtml());
}

// A null action gives an empty tip. So does an action that was never given one, because a missing
// property converts to an empty string.
ScreenTip screenTip(const QAction *action) {
    ScreenTip t;
    if (action) {
        t.header = action->property("hvTipHeader").toString();
        t.text = action->property("hvTipText").toString();
        t.footer = action->property("hvTipFooter").toString();
    }
    return t;
}

// Every '&' is removed, doubled ones included: "Save &As" gives "Save As", and "R&&D" gives "RD".
QString stripAccelerators(const QString &caption) {
    QString s = caption;
    s.remove(QLatin1Char('&'));
    return s;
}

// The search starts at the parent, so w itself is never returned. A null w gives null.
static Ribbon *ribbonOf(const QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *r = qobject_cast<Ribbon *>(p))
            return r;
    return nullptr;
}

// The ribbon's own buttons are clicked, never typed into: the keyboard stays with the window's
// fields, so keys typed in a dialog never open a menu nor change the quick-access toolbar.
static QToolButton *withoutKeyboard(QToolButton *b) {
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A button that opened a popup (its menu, a group's drop-down) is not told that the mouse
// left it while the popup had the mouse: once the popup has closed, a button the mouse is no
// longer over is drawn as such again, not left highlighted.
static void releaseHover(QToolButton *b) {
    if (!b)
        return;
    // The button is raised first, so one left pressed by its menu is drawn up again even when the
    // mouse is still over it.
    b->setDown(false);
    // With the mouse still over the button, its hover state is already right.
    if (b->rect().contains(b->mapFromGlobal(QCursor::pos())))
        return;
    if (b->testAttribute(Qt::WA_UnderMouse)) {
        // A synthetic Leave lets the style drop its hover look. Clearing WA_UnderMouse keeps the
        // widget's own state in step with that event.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        b->setAttribute(Qt::WA_UnderMouse, false);
    }
    b->update();
}

// A click on a command of a minimised ribbon's shown groups hides them again.
static void closeGroupsOnClick(QToolButton *b) {
    // The ribbon is looked up at click time through the parent chain. This also works while a
    // collapsed group's content sits in its popup, because the popup is a child of the group. The
    // button is the connection's context, so the connection ends with the button.
    QObject::connect(b, &QToolButton::clicked, b, [b] {
        if (Ribbon *r = ribbonOf(b))
            r->closeTemporaryGroups();
    });
}

// ---- groups -----------------------------------------------------------------------------

namespace {

// Every layout under ALayout recomputes its sizes on the next question.
void invalidateLayouts(QLayout *ALayout) {
    // Walks every nested layout: the content's vertical layout, the button row, each column and
    // each label-and-widget pair.
    if (!ALayout)
        return;
    ALayout->invalidate();
    for (int i = 0; i < ALayout->count(); ++i)
        if (QLayoutItem *item = ALayout->itemAt(i))
            invalidateLayouts(item->layout());
}

// Shows or hides a child widget. A child to be shown that is not hidden already shows with
// its window: showing it explicitly while the window is hidden would polish it and lay it
// out at once, before the window itself is.
void setChildShown(QWidget *AWidget, bool AShown) {
    // Hiding is always explicit. Showing is explicit only for a widget hidden explicitly, or one
    // whose parent is already visible; otherwise the widget is left to appear when its window
    // does.
    if (!AShown)
        AWidget->setVisible(false);
    else if (AWidget->isHidden() || (AWidget->parentWidget() && AWidget->parentWidget()->isVisible()))
        AWidget->setVisible(true);
}

// The picture of a collapsed group without a picture of its own: a small panel with an arrow.
QIcon collapsedGroupIcon() {
    // The picture is 32 by 32, the icon size the drop button is given.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(4.5, 5.5, 23, 17), 2, 2);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int y : {10, 14, 18})
        p.drawLine(QPointF(8, y), QPointF(24, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    const QPointF arrow[3] = {QPointF(12, 25), QPointF(20, 25), QPointF(16, 29)};
    p.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

} // namespace

// The content widget holds two rows: the button row, which takes the spare height, and the caption
// row under it. The outer layout holds the content and, when collapsed, the drop button. The popup
// is made once, empty, and receives the content only on collapse.
RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent) : QFrame(parent), m_caption(caption) {
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("ribbonGroupContent"));
    auto *v = new QVBoxLayout(m_content);
    v->setContentsMargins(4, 3, 5, 1);
    v->setSpacing(1);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    m_row->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_row, 1);
    m_captionRow = new QHBoxLayout;
    m_captionRow->setContentsMargins(0, 0, 0, 0);
    m_captionLabel = new QLabel(caption, m_content);
    m_captionLabel->setObjectName(QStringLiteral("ribbonGroupCaption"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionRow->addWidget(m_captionLabel, 1);
    v->addLayout(m_captionRow);
    m_outer->addWidget(m_content);

    // The collapsed group: one button that drops the whole group down.
    m_dropButton = withoutKeyboard(new QToolButton(this));
    m_dropButton->setObjectName(QStringLiteral("ribbonGroupButton"));
    m_dropButton->setText(caption);
    m_dropButton->setToolTip(caption);
    m_dropButton->setIcon(collapsedGroupIcon());
    m_dropButton->setIconSize(QSize(32, 32));
    m_dropButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // It expands vertically so that the collapsed group keeps the full height of the band.
    m_dropButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_dropButton->setVisible(false);
    connect(m_dropButton, &QToolButton::clicked, this, &RibbonGroup::showDropDown);
    m_outer->addWidget(m_dropButton);
    // As a child of the group, the popup is deleted with it, and ribbonOf still finds the ribbon
    // from anything inside it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("ribbonGroupPopup"));
    // The filter watches the popup being hidden, so that the drop button's hover look can be
    // released afterwards.
    m_popup->installEventFilter(this);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->setSpacing(0);
}

void RibbonGroup::setCaption(const QString &caption) {
    m_caption = caption;
    m_captionLabel->setText(caption);
    m_dropButton->setText(caption);
    m_dropButton->setToolTip(caption);
}

// Every command button closes both a minimised ribbon's temporarily shown groups and this group's
// own drop-down when clicked.
void RibbonGroup::closeDropDownOnClick(QToolButton *b) {
    closeGroupsOnClick(b);
    connect(b, &QToolButton::clicked, this, [this] {
        if (m_popup->isVisible())
            m_popup->hide();
    });
}

void RibbonGroup::releaseHoverAfterMenu(QToolButton *b) {
    // Only buttons whose action carries a menu are wired. The button is the context, so the
    // connection ends when the button is deleted.
    if (QMenu *menu = b->defaultAction() ? b->defaultAction()->menu() : nullptr)
        connect(menu, &QMenu::aboutToHide, b, [b] {
            // After the menu's own handling of the button's state.
            QTimer::singleShot(0, b, [b] { releaseHover(b); });
        });
}

bool RibbonGroup::eventFilter(QObject *obj, QEvent *ev) {
    // The call is deferred so that it runs after the popup's own handling of the hide.
    // releaseHover returns at once on a null pointer, so a button deleted in the meantime is
    // passed over.
    if (obj == m_popup && ev->type() == QEvent::Hide)
        QTimer::singleShot(0, m_dropButton, [b = QPointer<QToolButton>(m_dropButton)] { releaseHover(b); });
    return QFrame::eventFilter(obj, ev);
}

// A large button goes straight into the row and closes the current column, so the next small
// button or widget starts a new column to its right.
QToolButton *RibbonGroup::addLargeButton(QAction *action) {
    auto *b = withoutKeyboard(new QToolButton(m_content));
    b->setObjectName(QStringLiteral("ribbonLargeButton"));
    b->setDefaultAction(action);
    closeDropDownOnClick(b);
    releaseHoverAfterMenu(b);
    m_row->addWidget(b);
    m_column = nullptr;
    m_actions << action;
    m_large << b;
    // Styles are applied at the group's current level, so a button added after fitting looks like
    // its siblings.
    applyButtonStyles(m_level);
    return b;
}

// A column takes at most three items: five small buttons in a row form columns of 3 and 2. After a
// large button or a separator, m_column is null, so a new column is started.
void RibbonGroup::newColumnIfFull() {
    if (!m_column || m_columnCount >= 3) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(1);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_row->addLayout(m_column);
        m_columnCount = 0;
    }
}

QToolButton *RibbonGroup::addSmallButton(QAction *action) {
    newColumnIfFull();
    auto *b = withoutKeyboard(new QToolButton(m_content));
    b->setObjectName(QStringLiteral("ribbonSmallButton"));
    b->setDefaultAction(action);
    b->setIconSize(QSize(16, 16));
    // Expanding horizontally gives the buttons of one column a common width.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    closeDropDownOnClick(b);
    releaseHoverAfterMenu(b);
    m_column->addWidget(b);
    ++m_columnCount;
    m_actions << action;
    m_small << b;
    applyButtonStyles(m_level);
    return b;
}

// A widget takes one of the column's three places whether or not it has a label. The label is its
// buddy, so the label's mnemonic gives the widget the keyboard.
void RibbonGroup::addWidget(QWidget *widget, const QString &label) {
    newColumnIfFull();
    if (label.isEmpty()) {
        m_column->addWidget(widget);
    } else {
        auto *h = new QHBoxLayout;
        h->setSpacing(4);
        auto *l = new QLabel(label, m_content);
        l->setObjectName(QStringLiteral("ribbonLabel"));
        l->setBuddy(widget);
        h->addWidget(l);
        h->addWidget(widget, 1);
        m_column->addLayout(h);
    }
    // Parented to the content, the widget moves with it into the drop-down when the group
    // collapses.
    widget->setParent(m_content);
    // The widget is not listed in m_actions, m_large or m_small, so applyButtonStyles never
    // restyles it.
    ++m_columnCount;
}

// A separator also closes the current column, so small items after it start a fresh one.
void RibbonGroup::addSeparator() {
    auto *line = new QFrame(m_content);
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    line->setFixedWidth(1);
    m_row->addWidget(line);
    m_column = nullptr;
}

// Caption buttons sit beside the caption label, not in the row. They are not in m_large or
// m_small, so a level change never restyles them.
QToolButton *RibbonGroup::addCaptionButton(QAction *action) {
    auto *b = withoutKeyboard(new QToolButton(m_content));
    b->setObjectName(QStringLiteral("ribbonCaptionButton"));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(14, 14);
    b->setIconSize(QSize(10, 10));
    // An action without a picture is shown as a down arrow, which fits the 14 by 14 button.
    if (action->icon().isNull())
        b->setArrowType(Qt::DownArrow);
    closeDropDownOnClick(b);
    m_captionRow->addWidget(b);
    return b;
}

// findChildren searches recursively, so caption buttons are included along with the row's buttons.
QList<QToolButton *> RibbonGroup::buttons() const { return m_content->findChildren<QToolButton *>(); }

void RibbonGroup::applyButtonStyles(Level level) {
    // Small: large commands become small ones and small commands with a picture show only it.
    const bool small = level == Small;
    for (QToolButton *b : std::as_const(m_large)) {
        // A button whose action has no picture shows text only at both levels.
        const bool icon = b->defaultAction() && !b->defaultAction()->icon().isNull();
        if (small) {
            b->setToolButtonStyle(icon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
            b->setIconSize(QSize(16, 16));
            b->setMinimumSize(0, 0);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(32, 32));
            // Large buttons are at least 44 by 66 and stretch to the band's height.
            b->setMinimumSize(44, 66);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        }
    }
    for (QToolButton *b : std::as_const(m_small)) {
        const bool icon = b->defaultAction() && !b->defaultAction()->icon().isNull();
        b->setToolButtonStyle(!icon ? Qt::ToolButtonTextOnly
                                    : small ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

// Collapsed styles the buttons as Large, because inside the drop-down the group is shown at full
// size.
void RibbonGroup::setLevel(Level level) {
    if (level == m_level)
        return;
    const Level old = m_level;
    m_level = level;
    applyButtonStyles(level == Collapsed ? Large : level);
    if (level == Collapsed) {
        // The whole group moves into the drop-down; its button stands in its place.
        m_popup->layout()->addWidget(m_content);
        m_content->show();
        m_dropButton->show();
        m_outer->setContentsMargins(2, 3, 3, 3);
    } else if (old == Collapsed) {
        m_popup->hide();
        m_dropButton->hide();
        m_outer->setContentsMargins(0, 0, 0, 0);
        m_outer->insertWidget(0, m_content);
        m_content->show();
    }
    // Invalidating makes the size hints reflect the new button styles, and updateGeometry passes
    // the change on to the tab's layout.
    invalidateLayouts(m_content->layout());
    updateGeometry();
}

// The key changes whenever the caption, a child's hidden state, a button's text or the presence of
// its picture, or a label's text changes; widthAt takes a changed key as stale measurements.
// Pieces are appended in findChildren order: a shown button "Cut" with a picture adds "+Cut1|".
QString RibbonGroup::contentKey() const {
    QString key = m_caption;
    for (QWidget *w : m_content->findChildren<QWidget *>()) {
        key += w->isHidden() ? QLatin1Char('-') : QLatin1Char('+');
        if (auto *b = qobject_cast<QToolButton *>(w))
            key += b->text() + (b->icon().isNull() ? QLatin1Char('0') : QLatin1Char('1'));
        else if (auto *l = qobject_cast<QLabel *>(w))
            key += l->text();
        key += QLatin1Char('|');
    }
    return key;
}

// All three widths are measured in one pass when the key changes. The content is laid out with
// Large styles and then with Small styles, and its width is read each time; then the current
// level's styles are restored. The collapsed width is the drop button's hint plus 5, the same
// allowance RibbonTab::minimumSizeHint counts.
int RibbonGroup::widthAt(Level level) {
    const QString key = contentKey();
    if (key != m_measuredKey) {
        m_measuredKey = key;
        // Polishing first makes the style sheet's paddings and borders count in the size hints
        // being read.
        m_content->ensurePolished();
        for (QWidget *w : m_content->findChildren<QWidget *>())
            w->ensurePolished();
        for (Level l : {Large, Small}) {
            applyButtonStyles(l);
            invalidateLayouts(m_content->layout());
            m_measured[l] = m_content->sizeHint().width();
        }
        applyButtonStyles(m_level == Collapsed ? Large : m_level);
        invalidateLayouts(m_content->layout());
        m_dropButton->ensurePolished();
        m_measured[Collapsed] = m_dropButton->sizeHint().width() + 5;
    }
    return m_measured[level];
}

// Returns an action only when the single visible item besides the caption label and separators is
// a tool button whose action is visible, has a menu and is enabled. A second such item, a visible
// widget that is no tool button, or a button without an action gives null. Hidden widgets are
// skipped.
QAction *RibbonGroup::soleMenuCommand() const {
    QAction *sole = nullptr;
    for (QWidget *w : m_content->findChildren<QWidget *>()) {
        if (w->isHidden() || w == m_captionLabel || w->objectName() == QLatin1String("ribbonSeparator"))
            continue;
        auto *b = qobject_cast<QToolButton *>(w);
        QAction *a = b ? b->defaultAction() : nullptr;
        if (!a || !a->isVisible() || sole)
            return nullptr;
        sole = a;
    }
    return sole && sole->menu() && sole->isEnabled() ? sole : nullptr;
}

// This acts only when collapsed. A group whose sole command has a menu drops that menu straight
// from the drop button; any other group drops the popup holding its content.
void RibbonGroup::showDropDown() {
    if (m_level != Collapsed)
        return;
    QMenu *menu = soleMenuCommand() ? soleMenuCommand()->menu() : nullptr;
    QWidget *shown = menu ? static_cast<QWidget *>(menu) : m_popup;
    // Sizing comes before the size is read, so the clamping below uses the size that will be
    // shown.
    shown->adjustSize();
    const QSize size = menu ? menu->sizeHint() : m_popup->size();
    QPoint at = m_dropButton->mapToGlobal(QPoint(0, m_dropButton->height()));
    if (QScreen *screen = m_dropButton->screen()) {
        const QRect area = screen->availableGeometry();
        // The popup is kept inside the screen's available area. For an area 1920 wide from 0, a
        // popup 300 wide and a button at x 1800, x becomes min(1800, 1620) = 1620. The qMax keeps
        // a popup wider than the screen at the left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width() + 1)));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height() + 1)));
    }
    if (menu) {
        // The command's own menu, as its button would drop it: one click, not two.
        QPointer<QToolButton> button(m_dropButton);
        button->setDown(true);
        menu->exec(at);
        if (Ribbon *r = ribbonOf(button))
            r->closeTemporaryGroups();
        releaseHover(button);
        return;
    }
    // As a Qt::Popup, the frame closes by itself on a click outside it.
    m_popup->move(at);
    m_popup->show();
}

void RibbonGroup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const Ribbon *r = ribbonOf(this);
    // A group not yet placed under a ribbon paints with the current skin scheme.
    const SkinScheme &s = r ? r->colorScheme() : currentSkinScheme();
    // A thin line after the group, fading out at both ends.
    QLinearGradient g(0, 0, 0, height());
    QColor clear = s.groupSeparator;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(0.15, s.groupSeparator);
    g.setColorAt(0.85, s.groupSeparator);
    g.setColorAt(1, clear);
    // The line is one pixel wide at the right edge, from y 2 to height minus 2. It is transparent
    // at both ends and full colour between 15% and 85% of the height.
    p.fillRect(QRect(width() - 1, 2, 1, height() - 4), g);
}

// ---- tabs ---------------------------------------------------------------------------------

RibbonTab::RibbonTab(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption) {
    // The trailing stretch keeps the groups packed to the left.
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(0);
    m_row->addStretch(1);
}

void RibbonTab::setCaption(const QString &caption) {
    m_caption = caption;
    // The ribbon listens for changed to rename this tab's button.
    emit changed();
}

RibbonGroup *RibbonTab::addGroup(const QString &caption) {
    auto *g = new RibbonGroup(caption, this);
    // count() - 1 is the stretch's index, so groups keep the order they were added in and the
    // stretch stays last.
    m_row->insertWidget(m_row->count() - 1, g);
    m_groups << g;
    return g;
}

// The comparison is exact and the first match wins, unlike Ribbon::tab, which ignores
// accelerators.
RibbonGroup *RibbonTab::group(const QString &caption) const {
    for (RibbonGroup *g : m_groups)
        if (g->caption() == caption)
            return g;
    return nullptr;
}

QSize RibbonTab::minimumSizeHint() const {
    // The tab asks only for room for its groups collapsed: the groups fold, the window keeps its size.
    const QMargins m = m_row->contentsMargins();
    int w = m.left() + m.right();
    for (RibbonGroup *g : m_groups)
        if (!g->isHidden())
            w += g->dropDownButton()->sizeHint().width() + 5;
    return QSize(w, QWidget::minimumSizeHint().height());
}

// The key is the tab's width followed by each group's shown state and, for shown groups, its
// content key. While it is unchanged, fitGroups does nothing.
QString RibbonTab::fitKey() const {
    QString key = QString::number(width());
    for (RibbonGroup *g : m_groups)
        key += g->isHidden() ? QStringLiteral("#-") : QStringLiteral("#+") + g->contentKey();
    return key;
}

void RibbonTab::fitGroups(bool force) {
    // Guards against fitting again while setLevel calls from this fit are still running.
    if (m_fitting)
        return;
    const QString key = fitKey();
    if (!force && key == m_fittedKey)
        return;
    m_fitting = true;
    m_fittedKey = key;
    QList<RibbonGroup *> shown;
    for (RibbonGroup *g : m_groups)
        if (!g->isHidden())
            shown << g;
    const QMargins m = m_row->contentsMargins();
    // Margins and the spacing between shown groups come off the width: at width 800 with margins 2
    // and 2, three groups and spacing 0, room is 796.
    const int room = width() - m.left() - m.right() - m_row->spacing() * qMax(0, int(shown.size()) - 1);
    QList<RibbonGroup::Level> levels;
    // widths[level][i] holds group i's width at each level, as asked from widthAt for Level(0) to
    // Level(2). Every group starts at Large.
    QList<int> widths[3];
    int total = 0;
    for (RibbonGroup *g : shown) {
        for (int l = 0; l < 3; ++l)
            widths[l] << g->widthAt(RibbonGroup::Level(l));
        levels << RibbonGroup::Large;
        total += widths[0].last();
    }
    // The rightmost groups give way first: to small buttons, then to one drop-down each.
    for (int step = 1; step <= 2; ++step)
        for (int i = int(shown.size()) - 1; i >= 0 && total > room; --i) {
            const int now = widths[levels[i]][i];
            // A level is taken only when it is narrower than where the group stands now. In step 2
            // the collapsed width is compared with the level the group reached in step 1.
            if (widths[step][i] < now) {
                total += widths[step][i] - now;
                levels[i] = RibbonGroup::Level(step);
            }
        }
    // setLevel returns at once for a group whose level is unchanged.
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setLevel(levels[i]);
    m_fitting = false;
}

// QWidget handles the event first. Fitting after any layout request or show is cheap, because an
// unchanged fit key returns at once.
bool RibbonTab::event(QEvent *ev) {
    const bool result = QWidget::event(ev);
    // A group shown, hidden or changed: fit again (nothing is done when nothing changed).
    if (ev->type() == QEvent::LayoutRequest || ev->type() == QEvent::Show)
        fitGroups();
    return result;
}

void RibbonTab::resizeEvent(QResizeEvent *ev) {
    QWidget::resizeEvent(ev);
    // The width is part of the fit key, so every resize is checked.
    fitGroups();
}

// ---- quick-access toolbar -------------------------------------------------------------------

QuickAccessBar::QuickAccessBar(QWidget *parent) : QWidget(parent) {
    // The customize button stays last; links are inserted before it. The menu is refilled each
    // time it is about to show, so its check marks follow the current state.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(1);
    m_customize = withoutKeyboard(new QToolButton(this));
    m_customize->setObjectName(QStringLiteral("qatCustomize"));
    m_customize->setArrowType(Qt::DownArrow);
    m_customize->setFixedSize(14, 20);
    m_customize->setToolTip(QStringLiteral("Customize Quick Access Toolbar"));
    m_customize->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(this);
    m_customize->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &QuickAccessBar::fillMenu);
    m_layout->addWidget(m_customize);
    fillMenu();
}

void QuickAccessBar::setRibbon(Ribbon *ribbon) { m_ribbon = ribbon; }

// Each link's button goes just before the customize button, so links appear in the order they were
// added. A link without a picture shows its text.
void QuickAccessBar::addLink(QAction *action, bool visible) {
    Link l;
    l.action = action;
    l.visible = visible;
    l.button = withoutKeyboard(new QToolButton(this));
    l.button->setObjectName(QStringLiteral("qatButton"));
    l.button->setDefaultAction(action);
    l.button->setIconSize(QSize(16, 16));
    l.button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    l.button->setAutoRaise(true);
    m_layout->insertWidget(m_layout->indexOf(m_customize), l.button);
    m_links << l;
    rebuild();
}

QAction *QuickAccessBar::linkAction(int index) const {
    // An index out of range gives null.
    return index >= 0 && index < m_links.size() ? m_links[index].action.data() : nullptr;
}

bool QuickAccessBar::linkVisible(int index) const {
    return index >= 0 && index < m_links.size() && m_links[index].visible;
}

// Only a real change rebuilds the buttons and emits linksChanged, so setting a check to its
// current state emits nothing.
void QuickAccessBar::setLinkVisible(int index, bool visible) {
    if (index < 0 || index >= m_links.size() || m_links[index].visible == visible)
        return;
    m_links[index].visible = visible;
    rebuild();
    emit linksChanged();
}

// A link's button shows only when the link is wanted and its action exists and is visible.
void QuickAccessBar::rebuild() {
    for (const Link &l : m_links)
        if (l.button)
            l.button->setVisible(l.visible && l.action && l.action->isVisible());
}

void QuickAccessBar::fillMenu() {
    // The menu is rebuilt from scratch each time. Each check's lambda keeps its link's index.
    m_menu->clear();
    auto *title = m_menu->addAction(QStringLiteral("Customize Quick Access Toolbar"));
    title->setEnabled(false);
    for (int i = 0; i < m_links.size(); ++i) {
        if (!m_links[i].action)
            continue;
        QAction *a = m_menu->addAction(stripAccelerators(m_links[i].action->text()));
        a->setCheckable(true);
        a->setChecked(m_links[i].visible);
        connect(a, &QAction::toggled, this, [this, i](bool on) { setLinkVisible(i, on); });
    }
    // Ribbon-wide entries appear only after setRibbon.
    if (m_ribbon) {
        m_menu->addSeparator();
        Ribbon *r = m_ribbon;
        m_menu->addAction(r->quickAccessToolbarAbove() ? QStringLiteral("Show Below the Ribbon")
                                                       : QStringLiteral("Show Above the Ribbon"),
                          r, [r] { r->setQuickAccessToolbarAbove(!r->quickAccessToolbarAbove()); });
        QAction *m = m_menu->addAction(QStringLiteral("Minimize the Ribbon"));
        m->setCheckable(true);
        m->setChecked(r->isMinimized());
        // Checked means minimised, so the groups are shown when the check is off.
        connect(m, &QAction::toggled, r, [r](bool on) { r->setShowTabGroups(!on); });
    }
}

// ---- application menu ---------------------------------------------------------------------

ApplicationMenu::ApplicationMenu(QWidget *parent) : QFrame(parent, Qt::Popup) {
    // As a Qt::Popup, the menu closes by itself on a click outside it.
    setObjectName(QStringLiteral("applicationMenu"));
    setFrameShape(QFrame::Box);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(6);
    auto *left = new QWidget(this);
    m_commands = new QVBoxLayout(left);
    m_commands->setContentsMargins(0, 0, 0, 0);
    m_commands->setSpacing(1);
    h->addWidget(left);
    m_extraPane = new QWidget(this);
    m_extraPane->setObjectName(QStringLiteral("applicationMenuExtraPane"));
    m_extra = new QVBoxLayout(m_extraPane);
    m_extra->setContentsMargins(6, 4, 6, 4);
    m_extra->setSpacing(1);
    m_extraHeader = new QLabel(m_extraPane);
    m_extraHeader->setObjectName(QStringLiteral("applicationMenuExtraHeader"));
    QFont f = m_extraHeader->font();
    f.setBold(true);
    m_extraHeader->setFont(f);
    m_extra->addWidget(m_extraHeader);
    m_extra->addStretch(1);
    m_extraPane->setVisible(false);
    h->addWidget(m_extraPane, 1);
    m_commands->addStretch(1);
}

void ApplicationMenu::addItem(QAction *action, bool beginGroup) {
    // count() - 1 is the trailing stretch: the first item has count 1, so it goes at index 0.
    const int at = m_commands->count() - 1; // before the stretch
    int pos = at;
    // A separator goes only between groups, never above the first item.
    if (beginGroup && !m_items.isEmpty()) {
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("applicationMenuSeparator"));
        line->setFixedHeight(1);
        m_commands->insertWidget(pos++, line);
    }
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *b = new QToolButton(row);
    b->setObjectName(QStringLiteral("applicationMenuItem"));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(24, 24));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(150);
    // A click on the button triggers its default action and hides the menu.
    connect(b, &QToolButton::clicked, this, &QWidget::hide);
    h->addWidget(b, 1);
    // An action without a shortcut gets an empty label.
    auto *sc = new QLabel(action->shortcut().toString(QKeySequence::NativeText), row);
    sc->setObjectName(QStringLiteral("applicationMenuShortcut"));
    h->addWidget(sc);
    // The row's visibility and shortcut text follow the action. The row is the context, so the
    // connection ends with the row.
    connect(action, &QAction::changed, row, [row, action, sc] {
        setChildShown(row, action->isVisible());
        sc->setText(action->shortcut().toString(QKeySequence::NativeText));
    });
    m_commands->insertWidget(pos, row);
    // A visible action's row is left to appear with the menu, rather than being polished now.
    setChildShown(row, action->isVisible());
    m_items << action;
}

void ApplicationMenu::setExtraPaneHeader(const QString &header) {
    // Setting a header shows the extra pane even when it has no items yet.
    m_extraHeader->setText(header);
    m_extraPane->setVisible(true);
}

QString ApplicationMenu::extraPaneHeader() const { return m_extraHeader->text(); }

void ApplicationMenu::addExtraPaneItem(const QString &caption) {
    const int index = m_extraItems.size();
    // The number is a mnemonic: index 0 with caption "a.txt" reads "&1 a.txt", shown as "1 a.txt".
    auto *b = new QPushButton(QStringLiteral("&%1 %2").arg(index + 1).arg(caption), m_extraPane);
    b->setObjectName(QStringLiteral("applicationMenuExtraItem"));
    b->setFlat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The index is fixed when the item is added. Clicks go through clickExtraPaneItem, which
    // checks that the item is enabled.
    connect(b, &QPushButton::clicked, this, [this, index] { clickExtraPaneItem(index); });
    // count() - 1 is the stretch, so items keep the order they were added in.
    m_extra->insertWidget(m_extra->count() - 1, b);
    m_extraItems << caption;
    m_extraButtons << b;
    setChildShown(m_extraPane, true);
}

void ApplicationMenu::setExtraPaneItemEnabled(int index, bool enabled) {
    if (index >= 0 && index < m_extraButtons.size())
        m_extraButtons[index]->setEnabled(enabled);
}

bool ApplicationMenu::isExtraPaneItemEnabled(int index) const {
    return index >= 0 && index < m_extraButtons.size() && m_extraButtons[index]->isEnabled();
}

void ApplicationMenu::clickExtraPaneItem(int index) {
    // An index out of range, or a disabled item, does nothing. The menu is hidden before the
    // signal is emitted, so a handler finds it closed.
    if (!isExtraPaneItemEnabled(index))
        return;
    hide();
    emit extraPaneItemClick(index);
}

void ApplicationMenu::popupAt(const QPoint &globalPos) {
    // aboutToShow comes before sizing, so items that handlers add or change count in the menu's
    // size.
    emit aboutToShow();
    adjustSize();
    move(globalPos);
    show();
}

// ---- ribbon --------------------------------------------------------------------------------

Ribbon::Ribbon(QWidget *parent) : QWidget(parent) {
    // The rows from the top are: the document name (with the quick-access bar when above), the tab
    // row (File button, tab buttons, stretch, minimise and help), the fixed-height body stack, and
    // the bottom row (with the quick-access bar when below).
    setObjectName(QStringLiteral("ribbon"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_qat = new QuickAccessBar(this);
    // Lets the bar's menu offer the ribbon-wide entries.
    m_qat->setRibbon(this);

    m_topRow = new QWidget(this);
    m_topLayout = new QHBoxLayout(m_topRow);
    m_topLayout->setContentsMargins(4, 1, 4, 0);
    m_topLayout->setSpacing(4);
    m_docLabel = new QLabel(m_topRow);
    m_docLabel->setObjectName(QStringLiteral("ribbonDocumentName"));
    m_docLabel->setAlignment(Qt::AlignCenter);
    m_topLayout->addStretch(1);
    m_topLayout->addWidget(m_docLabel, 2);
    m_topLayout->addStretch(1);
    m_outer->addWidget(m_topRow);

    m_tabRow = new QWidget(this);
    m_tabLayout = new QHBoxLayout(m_tabRow);
    m_tabLayout->setContentsMargins(2, 3, 4, 0);
    m_tabLayout->setSpacing(1);
    m_appButton = withoutKeyboard(new QToolButton(m_tabRow));
    m_appButton->setObjectName(QStringLiteral("ribbonAppButton"));
    m_appButton->setText(QStringLiteral("File"));
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_tabLayout->addWidget(m_appButton);
    m_tabLayout->addSpacing(4);
    m_tabLayout->addStretch(1);
    m_minimizeButton = withoutKeyboard(new QToolButton(m_tabRow));
    m_minimizeButton->setObjectName(QStringLiteral("ribbonMinimize"));
    m_minimizeButton->setArrowType(Qt::UpArrow);
    m_minimizeButton->setAutoRaise(true);
    m_minimizeButton->setFixedSize(18, 18);
    m_minimizeButton->setToolTip(QStringLiteral("Minimize the Ribbon (Ctrl+F1)"));
    connect(m_minimizeButton, &QToolButton::clicked, this, [this] { setShowTabGroups(!m_showTabGroups); });
    m_tabLayout->addWidget(m_minimizeButton);
    m_helpButton = withoutKeyboard(new QToolButton(m_tabRow));
    m_helpButton->setObjectName(QStringLiteral("ribbonHelp"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAutoRaise(true);
    m_helpButton->setFixedSize(18, 18);
    m_helpButton->setVisible(false);
    m_tabLayout->addWidget(m_helpButton);
    m_outer->addWidget(m_tabRow);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("ribbonBody"));
    // A fixed height gives every tab the same 94-pixel band, which the group layouts fit into.
    m_body->setFixedHeight(94);
    m_outer->addWidget(m_body);

    m_bottomRow = new QWidget(this);
    m_bottomLayout = new QHBoxLayout(m_bottomRow);
    m_bottomLayout->setContentsMargins(4, 1, 4, 1);
    m_bottomLayout->addStretch(1);
    m_outer->addWidget(m_bottomRow);

    m_appMenu = new ApplicationMenu(this);
    connect(m_appButton, &QToolButton::clicked, this, [this] {
        m_appMenu->popupAt(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
    });
    // This menu only collects actions; contextMenuEvent copies them into a fresh menu each time.
    m_contextMenu = new QMenu(this);
    auto *toggle = new QAction(QStringLiteral("Minimize the Ribbon"), this);
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    // Added to the ribbon with window context, Ctrl+F1 works while focus is anywhere in the
    // window.
    toggle->setShortcutContext(Qt::WindowShortcut);
    connect(toggle, &QAction::triggered, this, [this] { setShowTabGroups(!m_showTabGroups); });
    addAction(toggle);

    // Places the quick-access bar and sets the rows' visibility, then the style sheet, then the
    // body's visibility and the tab checks.
    placeQuickAccessBar();
    setColorSchemeName(QStringLiteral("Office2010Black"));
    updateBody();
}

Ribbon::~Ribbon() = default;

RibbonTab *Ribbon::addTab(const QString &caption) {
    // Each tab is a page of the body stack. The first tab added becomes the active one.
    auto *t = new RibbonTab(caption, m_body);
    m_body->addWidget(t);
    m_tabs << t;
    m_tabVisible << true;
    // A caption change renames the tab's button and repaints the ribbon.
    connect(t, &RibbonTab::changed, this, [this] { rebuildTabButtons(); update(); });
    rebuildTabButtons();
    if (m_active < 0)
        setActiveTab(t);
    return t;
}

RibbonTab *Ribbon::tab(int index) const { return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr; }

// Accelerators are ignored on both sides, so "&Home" and "Home" match.
RibbonTab *Ribbon::tab(const QString &caption) const {
    for (RibbonTab *t : m_tabs)
        if (stripAccelerators(t->caption()) == stripAccelerators(caption))
            return t;
    return nullptr;
}

void Ribbon::setTabVisible(RibbonTab *t, bool visible) {
    const int i = m_tabs.indexOf(t);
    // m_tabVisible runs parallel to m_tabs, index for index. An unknown tab or an unchanged state
    // does nothing.
    if (i < 0 || m_tabVisible[i] == visible)
        return;
    m_tabVisible[i] = visible;
    rebuildTabButtons();
    // Hiding the active tab activates the first visible tab. With none visible, the active index
    // stays as it was.
    if (!visible && m_active == i) {
        for (int j = 0; j < m_tabs.size(); ++j)
            if (m_tabVisible[j]) {
                setActiveTab(m_tabs[j]);
                break;
            }
    }
    update();
}

bool Ribbon::isTabVisible(RibbonTab *t) const {
    const int i = m_tabs.indexOf(t);
    return i >= 0 && m_tabVisible[i];
}

RibbonTab *Ribbon::activeTab() const { return tab(m_active); }

void Ribbon::setActiveTab(RibbonTab *t) {
    const int i = m_tabs.indexOf(t);
    // An unknown tab, or the already active one, changes nothing and emits nothing.
    if (i < 0 || i == m_active)
        return;
    m_active = i;
    m_body->setCurrentWidget(t);
    updateBody();
    emit activeTabChanged(t);
}

void Ribbon::rebuildTabButtons() {
    // One button per tab, after the application button; captions and visibility follow the tabs.
    const int first = m_tabLayout->indexOf(m_appButton) + 2; // after the button and its spacing
    // Buttons are created only for tabs added since the last call; existing ones are kept and
    // updated below.
    for (int i = m_tabButtons.size(); i < m_tabs.size(); ++i) {
        auto *b = withoutKeyboard(new QToolButton(m_tabRow));
        b->setObjectName(QStringLiteral("ribbonTab"));
        b->setCheckable(true);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { tabButtonClicked(i); });
        m_tabLayout->insertWidget(first + i, b);
        m_tabButtons << b;
    }
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabButtons[i]->setText(m_tabs[i]->caption());
        // A tab's button is checked only while its groups are showing.
        m_tabButtons[i]->setChecked(i == m_active && (m_showTabGroups || m_temporaryOpen));
        setChildShown(m_tabButtons[i], m_tabVisible[i]);
    }
}

void Ribbon::tabButtonClicked(int index) {
    // On a minimised ribbon, clicking the active tab opens or closes its groups temporarily, and
    // clicking another tab activates it and opens its groups. On an expanded ribbon, a click just
    // activates the tab.
    if (index == m_active && !m_showTabGroups) {
        // A minimised ribbon opens or closes the groups of the clicked tab.
        m_temporaryOpen = !m_temporaryOpen;
        updateBody();
    } else {
        setActiveTab(tab(index));
        if (!m_showTabGroups) {
            m_temporaryOpen = true;
            updateBody();
        }
    }
    updateBody();
}

bool Ribbon::eventFilter(QObject *obj, QEvent *ev) {
    // A double click on a tab button toggles minimising. It is consumed here, so the button does
    // not treat it as a click as well.
    if (ev->type() == QEvent::MouseButtonDblClick && m_tabButtons.contains(static_cast<QToolButton *>(obj))) {
        m_temporaryOpen = false;
        setShowTabGroups(!m_showTabGroups);
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}

void Ribbon::setShowTabGroups(bool show) {
    // Any temporary opening is closed even when the state is unchanged. The signal is emitted only
    // on a real change.
    m_temporaryOpen = false;
    if (m_showTabGroups == show) {
        updateBody();
        return;
    }
    m_showTabGroups = show;
    updateBody();
    emit showTabGroupsChanged(show);
}

void Ribbon::closeTemporaryGroups() {
    if (!m_temporaryOpen)
        return;
    m_temporaryOpen = false;
    updateBody();
}

void Ribbon::updateBody() {
    // The body is visible when the ribbon is expanded or temporarily open.
    const bool shown = m_showTabGroups || m_temporaryOpen;
    m_body->setVisible(shown);
    // A minimised ribbon shows no tab as selected.
    for (int j = 0; j < m_tabButtons.size(); ++j)
        m_tabButtons[j]->setChecked(shown && j == m_active);
    m_minimizeButton->setArrowType(m_showTabGroups ? Qt::UpArrow : Qt::DownArrow);
    m_minimizeButton->setToolTip(m_showTabGroups ? QStringLiteral("Minimize the Ribbon (Ctrl+F1)")
                                                 : QStringLiteral("Expand the Ribbon (Ctrl+F1)"));
    // The ribbon's height is fixed by its contents, so showing or hiding the body has to reach the
    // window's layout.
    updateGeometry();
    update();
}

void Ribbon::setQuickAccessToolbarAbove(bool above) {
    if (m_qatAbove == above)
        return;
    m_qatAbove = above;
    placeQuickAccessBar();
    applyScheme();
    emit quickAccessPositionChanged(above);
}

void Ribbon::placeQuickAccessBar() {
    // Inserting the bar into the other row's layout reparents it, which hides it; show() brings it
    // back.
    if (m_qatAbove)
        m_topLayout->insertWidget(0, m_qat);
    else
        m_bottomLayout->insertWidget(0, m_qat);
    m_qat->show();
    // The top row also appears to show a document name. The bottom row appears only while the bar
    // sits below.
    m_topRow->setVisible(m_qatAbove || !m_documentName.isEmpty());
    m_bottomRow->setVisible(!m_qatAbove);
    updateGeometry();
    update();
}

void Ribbon::setApplicationButtonText(const QString &text) { m_appButton->setText(text); }
QString Ribbon::applicationButtonText() const { return m_appButton->text(); }

void Ribbon::setApplicationButtonScreenTip(const ScreenTip &tip) {
    // An empty tip clears the tooltip.
    m_appButton->setToolTip(tip.isEmpty() ? QString() : tip.toHtml());
}

void Ribbon::setHelpAction(QAction *action) {
    // The button keeps its "?": it follows the action's enabled state and hint, not its
    // caption, which would not fit.
    disconnect(m_helpButton, &QToolButton::clicked, nullptr, nullptr);
    if (m_helpAction)
        disconnect(m_helpAction, &QAction::changed, m_helpButton, nullptr);
    m_helpAction = action;
    m_helpButton->setVisible(action != nullptr);
    if (!action)
        return;
    // The button copies the action's enabled state and its caption, without accelerators, as its
    // hint, now and on every later change.
    auto follow = [this, action] {
        m_helpButton->setEnabled(action->isEnabled());
        m_helpButton->setToolTip(stripAccelerators(action->text()));
    };
    follow();
    connect(action, &QAction::changed, m_helpButton, follow);
    connect(m_helpButton, &QToolButton::clicked, action, &QAction::trigger);
}

void Ribbon::addContextMenuAction(QAction *action) { m_contextMenu->addAction(action); }

void Ribbon::addBuiltInMenuItems(QMenu *menu) {
    // A separator goes only after existing items. The captions depend on the current state, so the
    // items are built anew for each menu.
    if (!menu->isEmpty())
        menu->addSeparator();
    menu->addAction(m_qatAbove ? QStringLiteral("Show Quick Access Toolbar Below the Ribbon")
                               : QStringLiteral("Show Quick Access Toolbar Above the Ribbon"),
                    this, [this] { setQuickAccessToolbarAbove(!m_qatAbove); });
    QAction *m = menu->addAction(QStringLiteral("Minimize the Ribbon"));
    m->setCheckable(true);
    m->setChecked(isMinimized());
    connect(m, &QAction::toggled, this, [this](bool on) { setShowTabGroups(!on); });
}

void Ribbon::contextMenuEvent(QContextMenuEvent *ev) {
    // A fresh menu is built each time, so the built-in items reflect the current state. The
    // collected actions are added to it, not copied.
    QMenu menu(this);
    for (QAction *a : m_contextMenu->actions())
        menu.addAction(a);
    addBuiltInMenuItems(&menu);
    menu.exec(ev->globalPos());
}

void Ribbon::setDocumentName(const QString &name) {
    m_documentName = name;
    m_docLabel->setText(name);
    // The same rule placeQuickAccessBar applies to the top row.
    m_topRow->setVisible(m_qatAbove || !m_documentName.isEmpty());
}

void Ribbon::setColorSchemeName(const QString &name) {
    m_scheme = skinScheme(name);
    applyScheme();
}

void Ribbon::beginUpdate() {
    // Calls nest: after begin, begin, end, updates are still off. Only the end that balances the
    // first begin turns them on again and repaints. An end without a begin is ignored.
    if (m_updateLock++ == 0)
        setUpdatesEnabled(false);
}

void Ribbon::endUpdate() {
    if (m_updateLock == 0)
        return;
    if (--m_updateLock == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

static QString cssColour(const QColor &c) { return c.name(QColor::HexRgb); }
static QString cssGradient(const QColor &a, const QColor &b) {
    // A vertical gradient from a at the top to b at the bottom.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(cssColour(a), cssColour(b));
}

void Ribbon::applyScheme() {
    const SkinScheme &s = m_scheme;
    QString q;
    // One style sheet covers every ribbon widget by object name and is set on both the ribbon and
    // the application menu.
    q += QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 3px; background: transparent;"
                        " color: %1; padding: 1px 3px; }\n"
                        "QToolButton:hover { border-color: %2; background: %3; color: #000000; }\n"
                        "QToolButton:pressed { border-color: %2; background: %4; color: #000000; }\n"
                        "QToolButton:checked { border-color: %2; background: %5; color: #000000; }\n"
                        "QToolButton:disabled { color: %6; }\n"
                        // A split button's arrow part needs its own rule: without one the style
                        // sheet paints it as a solid black bar.
                        "QToolButton[popupMode=\"1\"] { padding-right: 14px; }\n"
                        "QToolButton::menu-button { border: 1px solid transparent; border-top-right-radius: 3px;"
                        " border-bottom-right-radius: 3px; background: transparent; width: 13px; }\n"
                        "QToolButton::menu-button:hover { border-color: %2; }\n")
             .arg(cssColour(s.dark ? QColor(20, 20, 20) : s.buttonText), cssColour(s.hotBorder),
                  cssGradient(s.hotTop, s.hotBottom), cssGradient(s.pressedTop, s.pressedBottom),
                  cssGradient(s.checkedTop, s.checkedBottom), cssColour(QColor(141, 141, 141)));
    q += QStringLiteral("QToolButton#ribbonTab { border: 1px solid transparent; border-bottom: none;"
                        " border-top-left-radius: 3px; border-top-right-radius: 3px; border-bottom-left-radius: 0px;"
                        " border-bottom-right-radius: 0px; padding: 3px 13px 4px 13px; background: transparent; color: %1; }\n"
                        "QToolButton#ribbonTab:hover { border-color: %2; background: %3; color: %1; }\n"
                        "QToolButton#ribbonTab:checked { border-color: %2; background: %4; color: %5; }\n")
             .arg(cssColour(s.tabText), cssColour(s.border),
                  cssGradient(s.tabStripTop.lighter(112), s.tabStripBottom.lighter(108)),
                  cssGradient(s.bodyTop, s.bodyTop), cssColour(s.activeTabText));
    q += QStringLiteral("QToolButton#ribbonAppButton { border: 1px solid %1; border-bottom: none;"
                        " border-top-left-radius: 3px; border-top-right-radius: 3px; padding: 3px 16px 4px 16px;"
                        " background: %2; color: %3; font-weight: bold; }\n"
                        "QToolButton#ribbonAppButton:hover { background: %4; color: %3; }\n")
             .arg(cssColour(s.appButtonBottom.darker(115)), cssGradient(s.appButtonTop, s.appButtonBottom),
                  cssColour(s.appButtonText), cssGradient(s.appButtonTop.lighter(115), s.appButtonBottom.lighter(115)));
    q += QStringLiteral("QToolButton#ribbonMinimize, QToolButton#ribbonHelp, QToolButton#qatButton,"
                        " QToolButton#qatCustomize { color: %1; }\n"
                        "QToolButton#qatButton:hover, QToolButton#qatCustomize:hover, QToolButton#ribbonMinimize:hover,"
                        " QToolButton#ribbonHelp:hover { color: #000000; }\n"
                        "QToolButton#qatButton:disabled, QToolButton#ribbonHelp:disabled { color: #8d8d8d; }\n")
             .arg(cssColour(m_qatAbove ? s.tabText : s.buttonText));
    q += QStringLiteral("QLabel#ribbonGroupCaption { color: %1; }\n"
                        "QLabel#ribbonLabel { color: %2; }\n"
                        "QFrame#ribbonSeparator { background: %3; }\n"
                        "QLabel#ribbonDocumentName { color: %4; }\n"
                        "QFrame#ribbonGroupPopup { background: %5; border: 1px solid %6; }\n")
             .arg(cssColour(s.groupCaption), cssColour(s.dark ? QColor(20, 20, 20) : s.buttonText),
                  cssColour(s.groupSeparator), cssColour(s.tabText), cssGradient(s.bodyTop, s.bodyBottom),
                  cssColour(s.border));
    q += QStringLiteral("QFrame#applicationMenu { background: #ffffff; border: 1px solid %1; }\n"
                        "QWidget#applicationMenuExtraPane { background: %2; border-left: 1px solid %1; }\n"
                        "QLabel#applicationMenuExtraHeader { color: %3; border-bottom: 1px solid %1; padding: 2px 0 4px 0; }\n"
                        "QFrame#applicationMenuSeparator { background: %1; }\n"
                        "QToolButton#applicationMenuItem { color: #000000; padding: 4px 8px; }\n"
                        "QPushButton#applicationMenuExtraItem { color: #000000; text-align: left; padding: 4px 8px;"
                        " border: 1px solid transparent; border-radius: 3px; background: transparent; min-height: 16px; }\n"
                        "QPushButton#applicationMenuExtraItem:hover { border-color: %4; background: %5; }\n"
                        "QPushButton#applicationMenuExtraItem:disabled { color: #8d8d8d; }\n"
                        "QLabel#applicationMenuShortcut { color: #6d6d6d; }\n")
             .arg(cssColour(s.border), cssColour(s.bodyTop), cssColour(s.groupCaption), cssColour(s.hotBorder),
                  cssGradient(s.hotTop, s.hotBottom));
    // A new style sheet polishes every widget of the ribbon again: the same one is kept.
    if (q != styleSheet()) {
        setStyleSheet(q);
        m_appMenu->setStyleSheet(q);
    }
    update();
}

void Ribbon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const SkinScheme &s = m_scheme;
    // The strip's gradient covers everything from the top down to just under the tab row.
    const int stripBottom = m_tabRow->geometry().bottom() + 1;
    QLinearGradient strip(0, 0, 0, stripBottom);
    strip.setColorAt(0, s.tabStripTop);
    strip.setColorAt(1, s.tabStripBottom);
    p.fillRect(QRect(0, 0, width(), stripBottom), strip);

    // Context tabs carry a coloured strip over their tab.
    for (int i = 0; i < m_tabs.size() && i < m_tabButtons.size(); ++i) {
        if (!m_tabVisible[i] || !m_tabs[i]->contextColor().isValid())
            continue;
        // Button geometry is in the tab row's coordinates; adding the row's position maps it into
        // the ribbon's.
        const QRect b = m_tabButtons[i]->geometry().translated(m_tabRow->pos());
        QColor c = m_tabs[i]->contextColor();
        // A 3-pixel band in full colour sits at the top of the tab row, then a translucent fill
        // (alpha 60) runs down to the button's top.
        p.fillRect(QRect(b.left(), m_tabRow->y(), b.width(), 3), c);
        c.setAlpha(60);
        p.fillRect(QRect(b.left(), m_tabRow->y() + 3, b.width(), b.top() - m_tabRow->y()), c);
    }

    int y = stripBottom;
    if (m_body->isVisible()) {
        const QRect body(0, m_body->y(), width(), m_body->height());
        QLinearGradient g(0, body.top(), 0, body.bottom());
        g.setColorAt(0, s.bodyTop);
        g.setColorAt(1, s.bodyBottom);
        p.fillRect(body, g);
        p.setPen(s.border);
        // Top edge, open under the active tab.
        int gapL = -1, gapR = -1;
        // The gap under the active tab makes it look joined to the body. For a button from x 100
        // to 180, the top edge is drawn from 0 to 100 and from 180 to the right end.
        if (m_active >= 0 && m_active < m_tabButtons.size()) {
            const QRect b = m_tabButtons[m_active]->geometry().translated(m_tabRow->pos());
            gapL = b.left() + 1;
            gapR = b.right() - 1;
        }
        if (gapL < 0) {
            p.drawLine(0, body.top(), width() - 1, body.top());
        } else {
            p.drawLine(0, body.top(), gapL - 1, body.top());
            p.drawLine(gapR + 1, body.top(), width() - 1, body.top());
        }
        p.drawLine(0, body.bottom(), width() - 1, body.bottom());
        y = body.bottom() + 1;
    } else {
        // With the body hidden, only a border line closes the tab strip.
        p.setPen(s.border);
        p.drawLine(0, stripBottom - 1, width() - 1, stripBottom - 1);
    }
    if (m_bottomRow->isVisible()) {
        // The bottom row is filled with the scheme's status gradient and closed by a border line.
        const QRect r(0, m_bottomRow->y(), width(), m_bottomRow->height());
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, s.statusTop);
        g.setColorAt(1, s.statusBottom);
        p.fillRect(r, g);
        p.setPen(s.border);
        p.drawLine(0, r.bottom(), width() - 1, r.bottom());
    }
    Q_UNUSED(y);
}

} // namespace hv

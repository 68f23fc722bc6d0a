/*
 * Builds a fixed list of named colour schemes, finds a scheme by name, and turns a scheme into an
 * application palette and a Qt style sheet. It also keeps one process-wide current scheme.
 * SkinController applies a scheme to the whole QApplication (Fusion style, palette, sheet) and
 * makes it current. BarManager only records the name and repaints the widgets registered with it,
 * and a nesting counter holds those repaints back between beginUpdate and endUpdate. Lookup
 * ignores case and falls back to a fixed name, then to the first scheme, so every name given
 * yields some scheme.
 */
#include "platform/ui/Skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace hv {

namespace {

// Shorthand that keeps each row of the scheme table to one short call per colour.
QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// The orange and yellow command highlights the Office skins share.
void officeCommandColours(SkinScheme &s) {
    // Sets only the hover, pressed and checked fields. Each scheme calls it after its button
    // colours and before its highlight, so it overwrites none of the values set around it. The
    // last scheme sets these fields itself instead.
    s.hotTop = rgb(255, 251, 222);   s.hotBottom = rgb(255, 222, 128);   s.hotBorder = rgb(236, 196, 96);
    s.pressedTop = rgb(255, 214, 130); s.pressedBottom = rgb(251, 168, 82);
    s.checkedTop = rgb(255, 234, 165); s.checkedBottom = rgb(255, 200, 105);
}

// Schemes are appended in the order skinNames reports them, and the first entry is skinScheme's
// last resort. Fields a scheme leaves unset keep SkinScheme's own defaults.
QList<SkinScheme> buildSchemes() {
    QList<SkinScheme> list;

    SkinScheme blue;
    blue.name = QStringLiteral("Office2010Blue");
    blue.window = rgb(207, 221, 238);   blue.windowText = rgb(0, 0, 0);
    blue.base = rgb(255, 255, 255);     blue.text = rgb(0, 0, 0);
    blue.border = rgb(158, 175, 199);
    blue.buttonTop = rgb(252, 253, 255); blue.buttonBottom = rgb(221, 231, 243); blue.buttonText = rgb(22, 56, 101);
    officeCommandColours(blue);
    blue.highlight = rgb(190, 210, 236); blue.highlightedText = rgb(0, 0, 0);
    blue.headerTop = rgb(240, 245, 252); blue.headerBottom = rgb(203, 219, 239); blue.headerText = rgb(22, 56, 101);
    blue.tabStripTop = rgb(223, 233, 245); blue.tabStripBottom = rgb(207, 221, 238);
    blue.tabText = rgb(22, 56, 101);    blue.activeTabText = rgb(22, 56, 101);
    blue.bodyTop = rgb(252, 253, 255);  blue.bodyBottom = rgb(219, 230, 244);
    blue.groupCaption = rgb(62, 106, 170); blue.groupSeparator = rgb(182, 200, 224);
    blue.appButtonTop = rgb(72, 132, 206); blue.appButtonBottom = rgb(26, 82, 160); blue.appButtonText = rgb(255, 255, 255);
    blue.contextTab = rgb(255, 196, 70);
    blue.statusTop = rgb(219, 230, 244); blue.statusBottom = rgb(201, 214, 231); blue.statusText = rgb(22, 56, 101);
    list << blue;

    SkinScheme silver;
    silver.name = QStringLiteral("Office2010Silver");
    silver.window = rgb(230, 233, 237); silver.windowText = rgb(0, 0, 0);
    silver.base = rgb(255, 255, 255);   silver.text = rgb(0, 0, 0);
    silver.border = rgb(179, 185, 193);
    silver.buttonTop = rgb(255, 255, 255); silver.buttonBottom = rgb(229, 233, 238); silver.buttonText = rgb(59, 59, 59);
    officeCommandColours(silver);
    silver.highlight = rgb(205, 214, 226); silver.highlightedText = rgb(0, 0, 0);
    silver.headerTop = rgb(250, 250, 251); silver.headerBottom = rgb(220, 225, 231); silver.headerText = rgb(76, 83, 92);
    silver.tabStripTop = rgb(245, 246, 247); silver.tabStripBottom = rgb(230, 233, 237);
    silver.tabText = rgb(59, 59, 59);   silver.activeTabText = rgb(59, 59, 59);
    silver.bodyTop = rgb(255, 255, 255); silver.bodyBottom = rgb(233, 236, 240);
    silver.groupCaption = rgb(76, 83, 92); silver.groupSeparator = rgb(205, 210, 216);
    silver.appButtonTop = rgb(72, 132, 206); silver.appButtonBottom = rgb(26, 82, 160); silver.appButtonText = rgb(255, 255, 255);
    silver.contextTab = rgb(255, 196, 70);
    silver.statusTop = rgb(240, 242, 245); silver.statusBottom = rgb(220, 225, 231); silver.statusText = rgb(59, 59, 59);
    list << silver;

    SkinScheme green;
    green.name = QStringLiteral("Office2007Green");
    green.window = rgb(222, 239, 229);  green.windowText = rgb(0, 0, 0);
    green.base = rgb(255, 255, 255);    green.text = rgb(0, 0, 0);
    green.border = rgb(164, 185, 172);
    green.buttonTop = rgb(250, 253, 251); green.buttonBottom = rgb(214, 234, 221); green.buttonText = rgb(29, 51, 41);
    officeCommandColours(green);
    green.highlight = rgb(186, 222, 198); green.highlightedText = rgb(0, 0, 0);
    green.headerTop = rgb(236, 246, 240); green.headerBottom = rgb(194, 225, 206); green.headerText = rgb(29, 51, 41);
    green.tabStripTop = rgb(231, 244, 236); green.tabStripBottom = rgb(214, 234, 221);
    green.tabText = rgb(29, 51, 41);    green.activeTabText = rgb(29, 51, 41);
    green.bodyTop = rgb(248, 252, 249); green.bodyBottom = rgb(206, 230, 214);
    green.groupCaption = rgb(45, 95, 65); green.groupSeparator = rgb(172, 205, 184);
    green.appButtonTop = rgb(84, 160, 108); green.appButtonBottom = rgb(36, 106, 62); green.appButtonText = rgb(255, 255, 255);
    green.contextTab = rgb(255, 196, 70);
    green.statusTop = rgb(223, 239, 230); green.statusBottom = rgb(194, 225, 206); green.statusText = rgb(29, 51, 41);
    list << green;

    SkinScheme pink;
    pink.name = QStringLiteral("Office2007Pink");
    pink.window = rgb(242, 228, 240);   pink.windowText = rgb(0, 0, 0);
    pink.base = rgb(255, 255, 255);     pink.text = rgb(0, 0, 0);
    pink.border = rgb(185, 166, 170);
    pink.buttonTop = rgb(255, 251, 253); pink.buttonBottom = rgb(238, 221, 230); pink.buttonText = rgb(96, 81, 85);
    officeCommandColours(pink);
    pink.highlight = rgb(228, 200, 210); pink.highlightedText = rgb(0, 0, 0);
    pink.headerTop = rgb(250, 243, 246); pink.headerBottom = rgb(224, 195, 206); pink.headerText = rgb(96, 81, 85);
    pink.tabStripTop = rgb(248, 237, 244); pink.tabStripBottom = rgb(238, 222, 236);
    pink.tabText = rgb(96, 81, 85);     pink.activeTabText = rgb(96, 81, 85);
    pink.bodyTop = rgb(255, 250, 252);  pink.bodyBottom = rgb(232, 206, 216);
    pink.groupCaption = rgb(130, 80, 100); pink.groupSeparator = rgb(214, 186, 196);
    pink.appButtonTop = rgb(198, 108, 150); pink.appButtonBottom = rgb(140, 52, 96); pink.appButtonText = rgb(255, 255, 255);
    pink.contextTab = rgb(255, 196, 70);
    pink.statusTop = rgb(238, 223, 230); pink.statusBottom = rgb(224, 195, 206); pink.statusText = rgb(96, 81, 85);
    list << pink;

    SkinScheme black;
    black.name = QStringLiteral("Office2010Black");
    // Only this scheme sets dark here. paletteOf reads it to pick a lighter link colour and a
    // lighter disabled window text.
    black.dark = true;
    black.window = rgb(126, 126, 126); black.windowText = rgb(255, 255, 255);
    // Edits keep a white base and black text even in the dark scheme, so entered text reads the
    // same as in the light schemes.
    black.base = rgb(255, 255, 255);   black.text = rgb(0, 0, 0);
    black.border = rgb(90, 90, 90);
    black.buttonTop = rgb(214, 214, 214); black.buttonBottom = rgb(172, 172, 172); black.buttonText = rgb(0, 0, 0);
    officeCommandColours(black);
    black.highlight = rgb(255, 218, 131); black.highlightedText = rgb(0, 0, 0);
    black.headerTop = rgb(125, 125, 125); black.headerBottom = rgb(82, 82, 82); black.headerText = rgb(255, 255, 255);
    black.tabStripTop = rgb(64, 64, 64); black.tabStripBottom = rgb(44, 44, 44);
    black.tabText = rgb(235, 235, 235); black.activeTabText = rgb(20, 20, 20);
    black.bodyTop = rgb(208, 208, 208); black.bodyBottom = rgb(160, 160, 160);
    black.groupCaption = rgb(40, 40, 40); black.groupSeparator = rgb(130, 130, 130);
    black.appButtonTop = rgb(96, 96, 96); black.appButtonBottom = rgb(36, 36, 36); black.appButtonText = rgb(255, 255, 255);
    black.contextTab = rgb(255, 196, 70);
    black.statusTop = rgb(84, 84, 84); black.statusBottom = rgb(56, 56, 56); black.statusText = rgb(255, 255, 255);
    list << black;

    SkinScheme white;
    white.name = QStringLiteral("Whiteprint");
    white.window = rgb(255, 255, 255); white.windowText = rgb(0, 0, 0);
    white.base = rgb(255, 255, 255);   white.text = rgb(0, 0, 0);
    white.border = rgb(192, 192, 192);
    white.buttonTop = rgb(255, 255, 255); white.buttonBottom = rgb(240, 240, 240); white.buttonText = rgb(0, 0, 0);
    white.hotTop = rgb(246, 246, 246); white.hotBottom = rgb(228, 228, 228); white.hotBorder = rgb(160, 160, 160);
    white.pressedTop = rgb(214, 214, 214); white.pressedBottom = rgb(198, 198, 198);
    white.checkedTop = rgb(228, 228, 228); white.checkedBottom = rgb(212, 212, 212);
    white.highlight = rgb(214, 214, 214); white.highlightedText = rgb(0, 0, 0);
    white.headerTop = rgb(255, 255, 255); white.headerBottom = rgb(238, 238, 238); white.headerText = rgb(0, 0, 0);
    white.tabStripTop = rgb(255, 255, 255); white.tabStripBottom = rgb(255, 255, 255);
    white.tabText = rgb(60, 60, 60);   white.activeTabText = rgb(0, 0, 0);
    white.bodyTop = rgb(255, 255, 255); white.bodyBottom = rgb(246, 246, 246);
    white.groupCaption = rgb(100, 100, 100); white.groupSeparator = rgb(214, 214, 214);
    white.appButtonTop = rgb(120, 120, 120); white.appButtonBottom = rgb(84, 84, 84); white.appButtonText = rgb(255, 255, 255);
    white.contextTab = rgb(192, 192, 192);
    white.statusTop = rgb(255, 255, 255); white.statusBottom = rgb(244, 244, 244); white.statusText = rgb(0, 0, 0);
    list << white;
    return list;
}

// Built on the first call through a function-local static and returned by reference, so the table
// is built once. skinScheme hands out copies of its entries.
const QList<SkinScheme> &schemes() {
    static const QList<SkinScheme> list = buildSchemes();
    return list;
}

// Starts as the lookup of a fixed name. SkinController::setSkinName later assigns a new scheme
// into this same object. currentSkinScheme returns a reference to it, so a holder of that
// reference sees each later change.
SkinScheme &current() {
    static SkinScheme s = skinScheme(QStringLiteral("Office2010Black"));
    return s;
}

// Gives "#rrggbb"; any alpha in the colour is dropped.
QString css(const QColor &c) { return c.name(QColor::HexRgb); }
// A vertical gradient from top to bottom. For example, grad of white and black gives
// "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #000000)".
QString grad(const QColor &top, const QColor &bottom) {
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(css(top), css(bottom));
}

} // namespace

// Names come in table order, spelled as stored.
QStringList skinNames() {
    QStringList n;
    for (const SkinScheme &s : schemes())
        n << s.name;
    return n;
}

// The first scheme whose name matches ignoring case wins, so "whiteprint" yields the scheme named
// "Whiteprint". The returned scheme carries its stored spelling, which callers keep as the
// canonical name. An unknown or empty name falls through to the fixed fallback.
SkinScheme skinScheme(const QString &name) {
    for (const SkinScheme &s : schemes())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    for (const SkinScheme &s : schemes())
        if (s.name == QLatin1String("Office2010Black"))
            return s;
    // Reached only if the fallback name is absent from the table. The table is never empty, so
    // first() is valid.
    return schemes().first();
}

const SkinScheme &currentSkinScheme() { return current(); }

// A disabled caption, halfway between the enabled caption and the face it is drawn on: a grey
// taken from the window's darkness alone vanished on the light buttons of the dark skin.
static QColor disabledCaption(const QColor &text, const QColor &face) {
    // Averages each channel with integer division, which truncates. For example, text (0,0,0) on
    // face (214,214,214) gives (107,107,107).
    return QColor((text.red() + face.red()) / 2, (text.green() + face.green()) / 2, (text.blue() + face.blue()) / 2);
}

// Every arg call fills the %n markers of its own fragment, and a marker repeated in a fragment
// receives the same value. Hover and pressed push buttons use fixed black text because every
// scheme's hot colours are light.
QString applicationStyleSheet(const SkinScheme &s) {
    const QColor disabledText = disabledCaption(s.buttonText, s.buttonTop);
    QString q;
    q += QStringLiteral(
             "QPushButton { border: 1px solid %1; border-radius: 3px; padding: 3px 14px; min-height: 17px;"
             " background: %2; color: %3; }\n")
             .arg(css(s.border), grad(s.buttonTop, s.buttonBottom), css(s.buttonText));
    q += QStringLiteral("QPushButton:hover { border-color: %1; background: %2; color: #000000; }\n")
             .arg(css(s.hotBorder), grad(s.hotTop, s.hotBottom));
    q += QStringLiteral("QPushButton:pressed, QPushButton:checked { border-color: %1; background: %2; color: #000000; }\n")
             .arg(css(s.hotBorder), grad(s.pressedTop, s.pressedBottom));
    // The disabled face is a flat fill of buttonTop, the same colour the disabled caption was
    // averaged against, so the halfway contrast holds.
    q += QStringLiteral("QPushButton:disabled { color: %1; background: %2; }\n")
             .arg(css(disabledText), grad(s.buttonTop, s.buttonTop));
    q += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QListView, QTreeView, QTableView, QListWidget, QTreeWidget,"
             " QTableWidget { border: 1px solid %1; background: %2; color: %3;"
             " selection-background-color: %4; selection-color: %5; }\n")
             .arg(css(s.border), css(s.base), css(s.text), css(s.highlight), css(s.highlightedText));
    q += QStringLiteral(
             "QHeaderView::section { background: %1; color: %2; border: none; border-right: 1px solid %3;"
             " border-bottom: 1px solid %3; padding: 2px 5px; }\n")
             .arg(grad(s.headerTop, s.headerBottom), css(s.headerText), css(s.border));
    q += QStringLiteral("QGroupBox { border: 1px solid %1; border-radius: 3px; margin-top: 1.3em; padding-top: 4px; }\n"
                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %2; }\n")
             .arg(css(s.border), css(s.windowText));
    // The pane and the selected tab share the window colour (%2). The pane is pulled up one pixel
    // under the tabs' open bottom edge.
    q += QStringLiteral("QTabWidget::pane { border: 1px solid %1; background: %2; top: -1px; }\n"
                        "QTabBar::tab { background: %3; color: %4; border: 1px solid %1; border-bottom: none;"
                        " padding: 4px 12px; margin-right: 2px; border-top-left-radius: 3px; border-top-right-radius: 3px; }\n"
                        "QTabBar::tab:selected { background: %2; color: %5; }\n"
                        "QTabBar::tab:hover:!selected { background: %6; color: #000000; }\n")
             .arg(css(s.border), css(s.window), grad(s.tabStripTop, s.tabStripBottom), css(s.tabText),
                  css(s.windowText), grad(s.hotTop, s.hotBottom));
    q += QStringLiteral("QStatusBar { background: %1; color: %2; border-top: 1px solid %3; }\n"
                        "QStatusBar QLabel { color: %2; }\n")
             .arg(grad(s.statusTop, s.statusBottom), css(s.statusText), css(s.border));
    // Menus keep a fixed near-white background and black text in every scheme. Only their border,
    // highlight and separator follow the scheme.
    q += QStringLiteral("QMenu { background: #fcfcfc; color: #000000; border: 1px solid %1; padding: 2px; }\n"
                        "QMenu::item { padding: 4px 24px 4px 24px; border: 1px solid transparent; }\n"
                        "QMenu::item:selected { background: %2; border: 1px solid %3; border-radius: 2px; }\n"
                        "QMenu::item:disabled { color: #8d8d8d; }\n"
                        "QMenu::separator { height: 1px; background: %4; margin: 3px 6px; }\n")
             .arg(css(s.border), grad(s.hotTop, s.hotBottom), css(s.hotBorder), css(s.groupSeparator));
    q += QStringLiteral("QToolTip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4e5f0);"
                        " color: #4c4c4c; border: 1px solid #767676; padding: 3px; }\n");
    // The progress chunk reuses the scheme's checked gradient.
    q += QStringLiteral("QProgressBar { border: 1px solid %1; background: %2; text-align: center; color: %3; }\n"
                        "QProgressBar::chunk { background: %4; }\n")
             .arg(css(s.border), css(s.base), css(s.text), grad(s.checkedTop, s.checkedBottom));
    return q;
}

// Starts from a default QPalette, so roles not set here keep Qt's defaults. Roles set without a
// group apply to every colour group. The Disabled entries come last so they override only the
// disabled group.
static QPalette paletteOf(const SkinScheme &s) {
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.windowText);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.bodyBottom);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.buttonBottom);
    p.setColor(QPalette::ButtonText, s.text);   // combo boxes and spin buttons read like edits
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, s.highlightedText);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 255));
    p.setColor(QPalette::ToolTipText, QColor(76, 76, 76));
    p.setColor(QPalette::Light, s.buttonTop);
    p.setColor(QPalette::Midlight, s.bodyTop);
    p.setColor(QPalette::Mid, s.border);
    // Dark and Shadow are derived from the border. darker(130) and darker(180) divide its
    // brightness by 1.3 and 1.8.
    p.setColor(QPalette::Dark, s.border.darker(130));
    p.setColor(QPalette::Shadow, s.border.darker(180));
    p.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    p.setColor(QPalette::Link, s.dark ? QColor(200, 225, 255) : QColor(0, 102, 204));
    const QColor disabled = s.dark ? QColor(190, 190, 190) : QColor(141, 141, 141);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    // Uses buttonBottom because that is the colour given to the Button role above, the face this
    // text is drawn on.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledCaption(s.text, s.buttonBottom));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(141, 141, 141));
    return p;
}

SkinController::SkinController(QObject *parent) : QObject(parent) {}

// Works in this order: look up the scheme, store its canonical name, replace the current scheme,
// restyle the application, then emit. An unknown name stores the fallback's name, so m_skinName
// never holds a name missing from the table.
void SkinController::setSkinName(const QString &name) {
    const SkinScheme s = skinScheme(name);
    m_skinName = s.name;
    current() = s;
    // Without a widget application the cast yields null. Only the current scheme and the signal
    // change then.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // One base style everywhere, so the palette and the style sheet read the same on every desktop.
        if (app->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
                QApplication::setStyle(fusion);
        // Applying the skin already shown again repolishes nothing (every widget of the
        // application is polished again when the style sheet changes).
        const QPalette palette = paletteOf(s);
        if (!(QApplication::palette() == palette))
            QApplication::setPalette(palette);
        const QString sheet = applicationStyleSheet(s);
        if (app->styleSheet() != sheet)
            app->setStyleSheet(sheet);
    }
    // Emitted on every call, even when the palette and sheet were already in place.
    emit skinChanged(m_skinName);
}

BarManager::BarManager(QObject *parent) : QObject(parent) {}

// Leaves the current scheme and the application untouched. It only stores the canonical name and
// repaints. While an update is open the repaint is skipped, and endUpdate repaints every widget
// anyway.
void BarManager::setSkinName(const QString &name) {
    m_skinName = skinScheme(name).name;
    if (!m_lock)
        for (const QPointer<QWidget> &w : m_widgets)
            if (w)
                w->update();
    emit skinChanged(m_skinName);
}

// Null and already-listed widgets are ignored. Entries are QPointers, so a destroyed widget reads
// as null and is skipped, but it stays in the list.
void BarManager::addWidget(QWidget *w) {
    if (w && !m_widgets.contains(w))
        m_widgets.append(w);
}

// Only the outermost call disables updates. With begin, begin, end, end, updates stop at the first
// call and resume at the last.
void BarManager::beginUpdate() {
    if (m_lock++ == 0)
        for (const QPointer<QWidget> &w : m_widgets)
            if (w)
                w->setUpdatesEnabled(false);
}

// An endUpdate without a matching begin returns here, so the counter never goes below zero.
void BarManager::endUpdate() {
    if (m_lock == 0)
        return;
    if (--m_lock == 0)
        for (const QPointer<QWidget> &w : m_widgets)
            if (w) {
                // Re-enabled first, then repainted, so anything changed while locked gets drawn.
                w->setUpdatesEnabled(true);
                w->update();
            }
}

} // namespace hv

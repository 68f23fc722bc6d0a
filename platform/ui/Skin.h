#pragma once
// The six skins of the program as our own styles: a colour scheme per skin name, the
// skin controller that applies one to the whole application (palette and style sheet),
// and the bar manager that groups command bars under one look and one update lock.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QList>

class QWidget;

namespace hv {

// Colours one skin paints the application's standard widgets and the ribbon with.
struct SkinScheme {
    QString name;
    bool dark = false;              // dark form backgrounds with light text
    QColor window, windowText;      // form and panel background, its text
    QColor base, text;              // edit and list background, its text
    QColor border;                  // frames of edits, groups, bars
    QColor buttonTop, buttonBottom, buttonText;
    QColor hotTop, hotBottom, hotBorder;          // pointer over a command
    QColor pressedTop, pressedBottom;             // command held down
    QColor checkedTop, checkedBottom;             // checked command
    QColor highlight, highlightedText;            // selection in lists and grids
    QColor headerTop, headerBottom, headerText;   // grid and list headers
    // Ribbon
    QColor tabStripTop, tabStripBottom, tabText, activeTabText;
    QColor bodyTop, bodyBottom, groupCaption, groupSeparator;
    QColor appButtonTop, appButtonBottom, appButtonText;
    QColor contextTab;                            // strip over context tabs
    QColor statusTop, statusBottom, statusText;
};

// The skin names, in the order of the theme routines.
QStringList skinNames();
// The scheme of a skin name (case-insensitive); an unknown name gives "Office2010Black".
SkinScheme skinScheme(const QString &name);
// The scheme the application shows now (the last one a skin controller applied).
const SkinScheme &currentSkinScheme();

// The application-wide style sheet of a scheme (standard widgets only; our painted
// controls paint themselves).
QString applicationStyleSheet(const SkinScheme &scheme);

// Applies a skin to the whole application: palette and style sheet.
class SkinController : public QObject {
    Q_OBJECT
public:
    explicit SkinController(QObject *parent = nullptr);
    QString skinName() const { return m_skinName; }
    void setSkinName(const QString &name);
signals:
    void skinChanged(const QString &name);
private:
    QString m_skinName;
};

// Groups the command bars of a form: one skin name for their look and one update lock
// (endUpdate repaints what it holds).
class BarManager : public QObject {
    Q_OBJECT
public:
    explicit BarManager(QObject *parent = nullptr);
    QString skinName() const { return m_skinName; }
    void setSkinName(const QString &name);
    QStringList categories() const { return m_categories; }
    void setCategories(const QStringList &names) { m_categories = names; }
    // Widgets whose repaint waits for the end of an update (ribbons, toolbars, menus).
    void addWidget(QWidget *w);
    void beginUpdate();
    void endUpdate();
    bool isUpdateLocked() const { return m_lock > 0; }
signals:
    void skinChanged(const QString &name);
private:
    QString m_skinName;
    QStringList m_categories;
    QList<QPointer<QWidget>> m_widgets;
    int m_lock = 0;
};

} // namespace hv

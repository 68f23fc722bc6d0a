#pragma once
// The ribbon: an application button with its menu, tabs of groups of commands, a
// quick-access toolbar above or below, a minimised state (tab groups hidden), screen
// tips, and the colour scheme of a skin. Commands are QActions, so one action serves
// the ribbon, the quick-access toolbar, the application menu and its shortcut.

#include "platform/ui/Skin.h"
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QMenu;
class QPushButton;

namespace hv {

// A tip with a header, a text and a footer, shown over a command.
struct ScreenTip {
    QString header;
    QString text;
    QString footer;
    bool isEmpty() const { return header.isEmpty() && text.isEmpty() && footer.isEmpty(); }
    QString toHtml() const;
};
// Attach a screen tip to a command (shown over every button of that action).
void setScreenTip(QAction *action, const ScreenTip &tip);
ScreenTip screenTip(const QAction *action);

// An action's caption with every "&" removed (the key of its quick-access link).
QString stripAccelerators(const QString &caption);

class Ribbon;

// A group of commands on a tab ("bar"): large buttons, columns of up to three small
// buttons or controls, and an optional caption button. A group that does not fit on its
// tab collapses as a ribbon's groups do: first to small buttons, then to one drop-down
// button that shows the whole group below it.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    enum Level { Large = 0, Small = 1, Collapsed = 2 };
    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QToolButton *addLargeButton(QAction *action);
    QToolButton *addSmallButton(QAction *action);
    // A control in the small rows, with an optional label before it.
    void addWidget(QWidget *widget, const QString &label = {});
    void addSeparator();
    QToolButton *addCaptionButton(QAction *action);
    QList<QAction *> commands() const { return m_actions; }
    // The group's own buttons (not the drop-down button of the collapsed group).
    QList<QToolButton *> buttons() const;

    Level level() const { return m_level; }
    void setLevel(Level level);
    // The width the group needs at a level (measured once for its present commands).
    int widthAt(Level level);
    // The button of the collapsed group, and the window it drops down.
    QToolButton *dropDownButton() const { return m_dropButton; }
    QWidget *dropDown() const { return m_popup; }
    // Collapsed, a group of one command with a menu drops that menu at once; any other
    // group drops the whole group down.
    void showDropDown();
    // The group's one command when it holds nothing else and opens a menu (null otherwise).
    QAction *soleMenuCommand() const;
    // What the group shows (its visible commands and captions), to notice a change.
    QString contentKey() const;
protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;
private:
    void newColumnIfFull();
    void releaseHoverAfterMenu(QToolButton *b);
    void applyButtonStyles(Level level);
    void closeDropDownOnClick(QToolButton *b);
    QString m_caption;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_row = nullptr;
    QVBoxLayout *m_column = nullptr;
    int m_columnCount = 0;
    QLabel *m_captionLabel = nullptr;
    QHBoxLayout *m_captionRow = nullptr;
    QList<QAction *> m_actions;
    QList<QToolButton *> m_large, m_small;
    QToolButton *m_dropButton = nullptr;
    QFrame *m_popup = nullptr;
    Level m_level = Large;
    QString m_measuredKey;
    int m_measured[3] = {0, 0, 0};
};

// A ribbon tab: a row of groups. A context tab carries a colour strip. The groups take
// the tab's width: those that do not fit collapse, the rightmost first, so the tab never
// makes its window wider.
class RibbonTab : public QWidget {
    Q_OBJECT
public:
    explicit RibbonTab(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    RibbonGroup *addGroup(const QString &caption);
    QList<RibbonGroup *> groups() const { return m_groups; }
    RibbonGroup *group(const QString &caption) const;
    void setContextColor(const QColor &c) { m_contextColor = c; emit changed(); }
    QColor contextColor() const { return m_contextColor; }
    // Sets each group's level for the tab's width (done by itself on resize and on a
    // change of the groups' commands).
    void fitGroups(bool force = false);
    QSize minimumSizeHint() const override;
signals:
    void changed();
protected:
    bool event(QEvent *ev) override;
    void resizeEvent(QResizeEvent *ev) override;
private:
    QString fitKey() const;
    QString m_caption;
    QHBoxLayout *m_row = nullptr;
    QList<RibbonGroup *> m_groups;
    QColor m_contextColor;
    QString m_fittedKey;
    bool m_fitting = false;
};

// The quick-access toolbar: links to commands, each with a visibility of its own.
class QuickAccessBar : public QWidget {
    Q_OBJECT
public:
    explicit QuickAccessBar(QWidget *parent = nullptr);
    void addLink(QAction *action, bool visible = true);
    int linkCount() const { return m_links.size(); }
    QAction *linkAction(int index) const;
    bool linkVisible(int index) const;
    void setLinkVisible(int index, bool visible);
    // The menu of the toolbar's drop-down: a check per link, the position, the minimised state.
    QMenu *customizeMenu() const { return m_menu; }
    void setRibbon(Ribbon *ribbon);
signals:
    void linksChanged();
private:
    void rebuild();
    void fillMenu();
    struct Link { QPointer<QAction> action; bool visible = true; QToolButton *button = nullptr; };
    QList<Link> m_links;
    QHBoxLayout *m_layout = nullptr;
    QToolButton *m_customize = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<Ribbon> m_ribbon;
};

// The application menu: commands in groups, shortcuts shown, and an extra pane with a
// header and a list of items.
class ApplicationMenu : public QFrame {
    Q_OBJECT
public:
    explicit ApplicationMenu(QWidget *parent = nullptr);
    void addItem(QAction *action, bool beginGroup = false);
    QList<QAction *> items() const { return m_items; }
    void setExtraPaneHeader(const QString &header);
    QString extraPaneHeader() const;
    void addExtraPaneItem(const QString &caption);
    QStringList extraPaneItems() const { return m_extraItems; }
    // An item whose command cannot run yet is shown disabled.
    void setExtraPaneItemEnabled(int index, bool enabled);
    bool isExtraPaneItemEnabled(int index) const;
    void clickExtraPaneItem(int index); // as a click on the item (nothing when it is disabled)
    void popupAt(const QPoint &globalPos);
signals:
    void extraPaneItemClick(int index);
    void aboutToShow();  // before the menu opens: its owner brings the items' states up to date
private:
    QVBoxLayout *m_commands = nullptr;
    QVBoxLayout *m_extra = nullptr;
    QLabel *m_extraHeader = nullptr;
    QWidget *m_extraPane = nullptr;
    QList<QAction *> m_items;
    QStringList m_extraItems;
    QList<QPushButton *> m_extraButtons;
};

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    // Tabs
    RibbonTab *addTab(const QString &caption);
    int tabCount() const { return m_tabs.size(); }
    RibbonTab *tab(int index) const;
    RibbonTab *tab(const QString &caption) const;
    void setTabVisible(RibbonTab *tab, bool visible);
    bool isTabVisible(RibbonTab *tab) const;
    RibbonTab *activeTab() const;
    void setActiveTab(RibbonTab *tab);

    // Tab groups shown (false: the ribbon is minimised to its tab row).
    bool showTabGroups() const { return m_showTabGroups; }
    void setShowTabGroups(bool show);
    bool isMinimized() const { return !m_showTabGroups; }

    // Quick-access toolbar
    QuickAccessBar *quickAccessBar() const { return m_qat; }
    bool quickAccessToolbarAbove() const { return m_qatAbove; }
    void setQuickAccessToolbarAbove(bool above);

    // Application button and menu
    void setApplicationButtonText(const QString &text);
    QString applicationButtonText() const;
    void setApplicationButtonScreenTip(const ScreenTip &tip);
    ApplicationMenu *applicationMenu() const { return m_appMenu; }
    QToolButton *applicationButton() const { return m_appButton; }

    // The help button at the right of the tab row (hidden until an action is given).
    void setHelpAction(QAction *action);

    // Context menu of the ribbon (right click on the tab row or a group).
    void addContextMenuAction(QAction *action);

    // The document name shown beside the quick-access toolbar ("" for none).
    void setDocumentName(const QString &name);
    QString documentName() const { return m_documentName; }

    // Colour scheme by skin name.
    QString colorSchemeName() const { return m_scheme.name; }
    void setColorSchemeName(const QString &name);
    const SkinScheme &colorScheme() const { return m_scheme; }

    // One update: layout and repaint wait for endUpdate.
    void beginUpdate();
    void endUpdate();

    // A minimised ribbon that shows a tab's groups after a click hides them again.
    void closeTemporaryGroups();
    bool isShowingTemporaryGroups() const { return m_temporaryOpen; }

signals:
    void activeTabChanged(RibbonTab *tab);
    void showTabGroupsChanged(bool show);
    void quickAccessPositionChanged(bool above);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void contextMenuEvent(QContextMenuEvent *ev) override;

private:
    void rebuildTabButtons();
    void updateBody();
    void applyScheme();
    void placeQuickAccessBar();
    void tabButtonClicked(int index);
    void addBuiltInMenuItems(QMenu *menu);

    QList<RibbonTab *> m_tabs;
    QList<bool> m_tabVisible;
    QList<QToolButton *> m_tabButtons;
    int m_active = -1;
    bool m_showTabGroups = true;
    bool m_qatAbove = true;
    bool m_temporaryOpen = false;   // minimised ribbon showing a tab's groups after a click
    int m_updateLock = 0;
    QString m_documentName;
    SkinScheme m_scheme;

    QVBoxLayout *m_outer = nullptr;
    QWidget *m_topRow = nullptr;
    QHBoxLayout *m_topLayout = nullptr;
    QLabel *m_docLabel = nullptr;
    QWidget *m_tabRow = nullptr;
    QHBoxLayout *m_tabLayout = nullptr;
    QWidget *m_bottomRow = nullptr;
    QHBoxLayout *m_bottomLayout = nullptr;
    QStackedWidget *m_body = nullptr;
    QToolButton *m_appButton = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QToolButton *m_helpButton = nullptr;
    QPointer<QAction> m_helpAction;
    QuickAccessBar *m_qat = nullptr;
    ApplicationMenu *m_appMenu = nullptr;
    QMenu *m_contextMenu = nullptr;
};

} // namespace hv

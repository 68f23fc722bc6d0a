// The ribbon: minimised state, the quick-access toolbar's place and links, the
// application menu, screen tips, colour schemes; and the skin controller.
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace {

QToolButton *tabButton(hv::Ribbon &r, const QString &caption) {
    for (QToolButton *b : r.findChildren<QToolButton *>("ribbonTab"))
        if (b->text() == caption)
            return b;
    return nullptr;
}

bool bodyShown(hv::Ribbon &r) { return r.findChild<QStackedWidget *>("ribbonBody")->isVisibleTo(&r); }

} // namespace

TEST(Ribbon, StripsEveryAmpersand) {
    EXPECT_EQ(hv::stripAccelerators("&Save"), "Save");
    EXPECT_EQ(hv::stripAccelerators("Sa&ve"), "Save");
    EXPECT_EQ(hv::stripAccelerators("P&rint Preview"), "Print Preview");
}

TEST(Ribbon, MinimisedRibbonShowsATabsGroupsUntilACommandRuns) {
    hv::Ribbon r;
    hv::RibbonTab *home = r.addTab("Home");
    hv::RibbonTab *view = r.addTab("View");
    QAction save("&Save");
    int saved = 0;
    QObject::connect(&save, &QAction::triggered, [&] { ++saved; });
    QToolButton *saveButton = home->addGroup("Actions")->addLargeButton(&save);
    view->addGroup("Show");
    EXPECT_EQ(r.activeTab(), home);
    EXPECT_TRUE(bodyShown(r));

    QList<bool> changes;
    QObject::connect(&r, &hv::Ribbon::showTabGroupsChanged, [&](bool on) { changes << on; });
    r.setShowTabGroups(false);
    EXPECT_TRUE(r.isMinimized());
    EXPECT_FALSE(bodyShown(r));
    tabButton(r, "Home")->click();
    EXPECT_TRUE(bodyShown(r));
    EXPECT_TRUE(r.isShowingTemporaryGroups());
    saveButton->click();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(bodyShown(r));
    EXPECT_TRUE(r.isMinimized());
    tabButton(r, "View")->click();
    EXPECT_EQ(r.activeTab(), view);
    r.setShowTabGroups(true);
    EXPECT_TRUE(bodyShown(r));
    EXPECT_EQ(changes, (QList<bool>{false, true}));
}

TEST(Ribbon, HiddenActiveTabHandsOverToTheNextVisible) {
    hv::Ribbon r;
    hv::RibbonTab *a = r.addTab("Log Options");
    hv::RibbonTab *b = r.addTab("Chart Options");
    r.setActiveTab(a);
    r.setTabVisible(a, false);
    EXPECT_EQ(r.activeTab(), b);
    EXPECT_FALSE(r.isTabVisible(a));
    EXPECT_EQ(r.tab("&Chart Options"), b);
}

TEST(Ribbon, QuickAccessToolbarMovesBelowAndBack) {
    hv::Ribbon r;
    QWidget *aboveRow = r.quickAccessBar()->parentWidget();
    r.setQuickAccessToolbarAbove(false);
    EXPECT_FALSE(r.quickAccessToolbarAbove());
    EXPECT_NE(r.quickAccessBar()->parentWidget(), aboveRow);
    r.setQuickAccessToolbarAbove(true);
    EXPECT_EQ(r.quickAccessBar()->parentWidget(), aboveRow);
}

TEST(Ribbon, CustomizeMenuSwitchesLinks) {
    hv::Ribbon r;
    QAction save("&Save"), print("&Print");
    hv::QuickAccessBar *bar = r.quickAccessBar();
    bar->addLink(&save);
    bar->addLink(&print, false);
    QMenu *menu = bar->customizeMenu();
    emit menu->aboutToShow();
    QAction *printItem = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == "Print")
            printItem = a;
    ASSERT_TRUE(printItem);
    EXPECT_FALSE(printItem->isChecked());
    printItem->setChecked(true);
    EXPECT_TRUE(bar->linkVisible(1));
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains("Show Below the Ribbon"));
    EXPECT_TRUE(texts.contains("Minimize the Ribbon"));
}

TEST(Ribbon, ApplicationMenuAndScreenTips) {
    hv::Ribbon r;
    r.setApplicationButtonText("File");
    EXPECT_EQ(r.applicationButtonText(), "File");
    hv::ApplicationMenu *menu = r.applicationMenu();
    QAction save("&Save");
    save.setShortcut(QKeySequence("Ctrl+S"));
    menu->addItem(&save);
    menu->setExtraPaneHeader("Create New Item");
    for (const char *item : {"Exercise", "Heart Exercise", "Training Programme", "Athlete", "Season Goal"})
        menu->addExtraPaneItem(item);
    QList<int> clicked;
    QObject::connect(menu, &hv::ApplicationMenu::extraPaneItemClick, [&](int i) { clicked << i; });
    menu->clickExtraPaneItem(3);
    menu->clickExtraPaneItem(9);
    EXPECT_EQ(clicked, QList<int>{3});
    EXPECT_EQ(menu->extraPaneItems().size(), 5);

    QAction help("Help");
    hv::setScreenTip(&help, {"Halvoran Runvale Help (F1)", "Get help using Halvoran Runvale.", ""});
    EXPECT_TRUE(help.toolTip().contains("Halvoran Runvale Help (F1)"));
    EXPECT_TRUE(help.toolTip().contains("Get help using Halvoran Runvale."));
    EXPECT_EQ(hv::screenTip(&help).header, "Halvoran Runvale Help (F1)");
    const hv::ScreenTip tip{"Halvoran Button", "Click here & see.", "Press F1 for more help."};
    EXPECT_TRUE(tip.toHtml().contains("Click here &amp; see."));
    EXPECT_TRUE(tip.toHtml().contains("Press F1 for more help."));
}

TEST(Skin, SchemesByNameAndTheApplicationSkin) {
    EXPECT_EQ(hv::skinNames(), (QStringList{"Office2010Blue", "Office2010Silver", "Office2007Green",
                                             "Office2007Pink", "Office2010Black", "Whiteprint"}));
    EXPECT_EQ(hv::skinScheme("office2007green").name, "Office2007Green");
    EXPECT_EQ(hv::skinScheme("Lilac").name, "Office2010Black");
    hv::Ribbon r;
    r.setColorSchemeName("Whiteprint");
    EXPECT_EQ(r.colorSchemeName(), "Whiteprint");

    hv::SkinController c;
    c.setSkinName("Office2007Pink");
    EXPECT_EQ(c.skinName(), "Office2007Pink");
    EXPECT_EQ(hv::currentSkinScheme().name, "Office2007Pink");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), hv::skinScheme("Office2007Pink").window);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// The ribbon: minimised state, the quick-access toolbar's place and links, the
// application menu, screen tips, colour schemes; and the skin controller.
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Looks for an exact caption match among the ribbon's buttons named ribbonTab, and gives null when
// no tab has that caption.
QToolButton *tabButton(hv::Ribbon &r, const QString &caption) {
    for (QToolButton *b : r.findChildren<QToolButton *>("ribbonTab"))
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Checked as visible to the ribbon rather than on screen, so it works on a ribbon that is never
// shown.
bool bodyShown(hv::Ribbon &r) { return r.findChild<QStackedWidget *>("ribbonBody")->isVisibleTo(&r); }

} // namespace

// An ampersand anywhere in a caption is removed, not only a leading one.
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

    // The expected list {false, true} at the end shows one signal for each switch of
    // setShowTabGroups, and none for the tab and command clicks in between.
    QList<bool> changes;
    QObject::connect(&r, &hv::Ribbon::showTabGroupsChanged, [&](bool on) { changes << on; });
    r.setShowTabGroups(false);
    EXPECT_TRUE(r.isMinimized());
    EXPECT_FALSE(bodyShown(r));
    // While minimised, clicking a tab shows its groups only for the moment; running Save from them
    // hides the groups again and leaves the ribbon minimised.
    tabButton(r, "Home")->click();
    EXPECT_TRUE(bodyShown(r));
    EXPECT_TRUE(r.isShowingTemporaryGroups());
    saveButton->click();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(bodyShown(r));
    EXPECT_TRUE(r.isMinimized());
    // A tab clicked while minimised still becomes the active one, and its groups show once
    // setShowTabGroups(true) restores the ribbon.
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
    // Hiding the active tab makes the next visible tab active; tab() then finds b from a caption
    // with an ampersand, so the lookup ignores accelerators.
    r.setTabVisible(a, false);
    EXPECT_EQ(r.activeTab(), b);
    EXPECT_FALSE(r.isTabVisible(a));
    EXPECT_EQ(r.tab("&Chart Options"), b);
}

TEST(Ribbon, QuickAccessToolbarMovesBelowAndBack) {
    hv::Ribbon r;
    // The bar's first parent is the row above the tabs; moving it below changes its parent, and
    // moving it back returns it to that same widget.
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
    // Print is added as a link that starts hidden (second argument false), so checking its item in
    // the customize menu must make link 1 visible.
    bar->addLink(&print, false);
    QMenu *menu = bar->customizeMenu();
    // aboutToShow is emitted by hand before the menu's items are read, as it would be before the
    // menu opens.
    emit menu->aboutToShow();
    QAction *printItem = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == "Print")
            printItem = a;
    ASSERT_TRUE(printItem);
    EXPECT_FALSE(printItem->isChecked());
    // The item is found under "Print" with no ampersand, and checking it switches link 1 on
    // without any other call.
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
    // Index 9 lies past the five items and emits nothing, so only 3 is heard.
    menu->clickExtraPaneItem(3);
    menu->clickExtraPaneItem(9);
    EXPECT_EQ(clicked, QList<int>{3});
    EXPECT_EQ(menu->extraPaneItems().size(), 5);

    QAction help("Help");
    hv::setScreenTip(&help, {"Halvoran Runvale Help (F1)", "Get help using Halvoran Runvale.", ""});
    EXPECT_TRUE(help.toolTip().contains("Halvoran Runvale Help (F1)"));
    EXPECT_TRUE(help.toolTip().contains("Get help using Halvoran Runvale."));
    EXPECT_EQ(hv::screenTip(&help).header, "Halvoran Runvale Help (F1)");
    // toHtml turns the description's & into &amp;, so an ampersand in a tip is shown as text.
    const hv::ScreenTip tip{"Halvoran Button", "Click here & see.", "Press F1 for more help."};
    EXPECT_TRUE(tip.toHtml().contains("Click here &amp; see."));
    EXPECT_TRUE(tip.toHtml().contains("Press F1 for more help."));
}

TEST(Skin, SchemesByNameAndTheApplicationSkin) {
    EXPECT_EQ(hv::skinNames(), (QStringList{"Office2010Blue", "Office2010Silver", "Office2007Green",
                                             "Office2007Pink", "Office2010Black", "Whiteprint"}));
    // Scheme names match regardless of case, and a name not in the list, such as Lilac, gives
    // Office2010Black.
    EXPECT_EQ(hv::skinScheme("office2007green").name, "Office2007Green");
    EXPECT_EQ(hv::skinScheme("Lilac").name, "Office2010Black");
    hv::Ribbon r;
    r.setColorSchemeName("Whiteprint");
    EXPECT_EQ(r.colorSchemeName(), "Whiteprint");

    hv::SkinController c;
    // Setting a skin also sets the application's palette and a style sheet: the Window colour
    // becomes the scheme's window colour.
    c.setSkinName("Office2007Pink");
    EXPECT_EQ(c.skinName(), "Office2007Pink");
    EXPECT_EQ(hv::currentSkinScheme().name, "Office2007Pink");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), hv::skinScheme("Office2007Pink").window);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// A disabled button keeps a caption one can read, in every skin: its painting differs from the
// same button without a caption by more than a faint shade.
TEST(Skin, ADisabledButtonKeepsItsCaption) {
    hv::SkinController c;
    for (const QString &skin : hv::skinNames()) {
        c.setSkinName(skin);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *tool = new QToolButton(&window);
        auto *push = new QPushButton(&window);
        layout->addWidget(tool);
        layout->addWidget(push);
        window.show();
        // Each button is grabbed twice at a fixed 60 by 24 size while disabled, once without a
        // caption and once with "...", so the caption is the only difference between the two
        // images.
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(tool), static_cast<QAbstractButton *>(push)}) {
            b->setFixedSize(60, 24);
            b->setEnabled(false);
            b->setText(QString());
            const QImage blank = b->grab().toImage();
            b->setText(QStringLiteral("..."));
            const QImage caption = b->grab().toImage();
            ASSERT_EQ(blank.size(), caption.size());
            int ink = 0;
            for (int y = 0; y < blank.height(); ++y)
                for (int x = 0; x < blank.width(); ++x) {
                    const QColor a = blank.pixelColor(x, y), b2 = caption.pixelColor(x, y);
                    // A pixel counts as ink when any colour channel differs by more than 48. For
                    // example, a caption grey of 160 on a 230 face differs by 70 and counts, while
                    // 200 on 230 differs by 30 and does not; at least 3 ink pixels are required.
                    ink += std::max({std::abs(a.red() - b2.red()), std::abs(a.green() - b2.green()),
                                     std::abs(a.blue() - b2.blue())}) > 48;
                }
            EXPECT_GE(ink, 3) << skin.toStdString() << " " << b->metaObject()->className();
        }
    }
    // Set back to Office2010Black so later tests do not inherit the last skin from the loop.
    c.setSkinName("Office2010Black");
}

// Groups that do not fit on their tab collapse, the rightmost first: to small buttons, then
// to one drop-down button that shows the whole group; the ribbon never asks its window for
// more room than its groups need collapsed, and a wider tab brings the groups back.
TEST(Ribbon, GroupsThatDoNotFitCollapseAndTheWindowKeepsItsWidth) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ribbon = new hv::Ribbon(&window);
    layout->addWidget(ribbon);
    hv::RibbonTab *home = ribbon->addTab("Home");
    QList<QAction *> actions;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    // Eight groups, each with one large and three small buttons with icons, give each group
    // something to shrink to small buttons and then collapse.
    for (int g = 0; g < 8; ++g) {
        hv::RibbonGroup *group = home->addGroup(QString("Group %1").arg(g));
        auto *large = new QAction(QIcon(picture), QString("Large command %1").arg(g), &window);
        group->addLargeButton(large);
        for (int i = 0; i < 3; ++i) {
            auto *small = new QAction(QIcon(picture), QString("Small command %1.%2").arg(g).arg(i), &window);
            group->addSmallButton(small);
            actions << small;
        }
    }
    // At 3000 pixels each group should be at level 0; levels() writes the groups' levels as digits
    // from left to right, e.g. "00000000".
    window.resize(3000, 200);
    window.show();
    auto levels = [&] {
        QString out;
        for (hv::RibbonGroup *g : home->groups())
            out += QString::number(int(g->level()));
        return out;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return levels() == "00000000"; }, hvtest::kWaitMs)) << "wide: every group large";

    int previousCollapsed = 0;
    // The width falls step by step; at each step the window must keep the width asked for, and its
    // minimum size hint must stay at or below 640, so the ribbon never forces the window wider.
    for (int width : {1400, 1024, 800, 640}) {
        window.resize(width, 200);
        // Laid out: every group has its level's width and together they fit.
        (void)QTest::qWaitFor([&] {
            int used = 0;
            for (hv::RibbonGroup *g : home->groups()) {
                if (g->width() < g->widthAt(g->level()) - 1)
                    return false;
                used += g->width();
            }
            return window.width() == width && used <= home->width();
        }, hvtest::kWaitMs);
        EXPECT_EQ(window.width(), width) << "the window keeps its width";
        EXPECT_LE(window.minimumSizeHint().width(), 640);
        const QString l = levels();
        // Sorted digits such as "00001122" mean no group is more collapsed than a group to its
        // right.
        EXPECT_TRUE(std::is_sorted(l.begin(), l.end())) << width << ": " << l.toStdString() << " (the right ones first)";
        int used = 0;
        for (hv::RibbonGroup *g : home->groups()) {
            EXPECT_GE(g->width(), g->widthAt(g->level()) - 1) << width << " " << g->caption().toStdString();
            used += g->width();
        }
        EXPECT_LE(used, home->width());
        // Only level 2 counts as collapsed; the count may not fall as the window narrows, and it
        // must be above zero once the width reaches 640.
        const int collapsed = int(l.count('2'));
        EXPECT_GE(collapsed, previousCollapsed) << width;
        previousCollapsed = collapsed;
    }
    EXPECT_GT(previousCollapsed, 0);

    // A collapsed group drops its commands down; a command there runs and closes it.
    hv::RibbonGroup *last = home->groups().last();
    // After the narrowest width the rightmost group is collapsed and shows only its drop-down
    // button.
    ASSERT_EQ(last->level(), hv::RibbonGroup::Collapsed);
    EXPECT_TRUE(last->dropDownButton()->isVisible());
    int ran = 0;
    QObject::connect(actions.last(), &QAction::triggered, [&] { ++ran; });
    QTest::mouseClick(last->dropDownButton(), Qt::LeftButton);
    ASSERT_TRUE(last->dropDown()->isVisible());
    QToolButton *command = nullptr;
    for (QToolButton *b : last->buttons())
        if (b->defaultAction() == actions.last())
            command = b;
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible());
    // Clicking a command inside the drop-down runs its action once and closes the drop-down.
    QTest::mouseClick(command, Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(last->dropDown()->isVisible());

    // Wide again: every group comes back with its commands in place.
    window.resize(3000, 200);
    // Once wide again, every group is back at level 0, the drop-down button is hidden, and the
    // same command button is visible in its group.
    EXPECT_TRUE(QTest::qWaitFor([&] { return levels() == "00000000"; }, hvtest::kWaitMs));
    EXPECT_FALSE(last->dropDownButton()->isVisible());
    EXPECT_TRUE(command->isVisible());
}

TEST(Ribbon, ADisabledItemOfTheNewItemPaneDoesNothing) {
    hv::ApplicationMenu menu;
    menu.addExtraPaneItem("Exercise");
    menu.addExtraPaneItem("Athlete");
    QList<int> clicked;
    QObject::connect(&menu, &hv::ApplicationMenu::extraPaneItemClick, [&](int i) { clicked << i; });
    // Clicking the disabled item 1 emits nothing while item 0 still emits; an index past the end,
    // such as 7, reports disabled.
    menu.setExtraPaneItemEnabled(1, false);
    menu.clickExtraPaneItem(1);
    menu.clickExtraPaneItem(0);
    EXPECT_EQ(clicked, QList<int>{0});
    EXPECT_FALSE(menu.isExtraPaneItemEnabled(1));
    EXPECT_FALSE(menu.isExtraPaneItemEnabled(7));
}

// A split button's arrow part is drawn as an arrow on the ribbon's face, not a black bar.
TEST(Ribbon, ASplitButtonsArrowPartIsNoBlackBar) {
    hv::Ribbon r;
    QAction import("Import");
    QMenu menu;
    menu.addAction("Import file...");
    import.setMenu(&menu);
    QToolButton *b = r.addTab("Home")->addGroup("Import")->addSmallButton(&import);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    r.resize(400, 140);
    r.show();
    QApplication::processEvents();
    // Grabbed through the ribbon: the button itself has no background of its own.
    const QImage image = r.grab(QRect(b->mapTo(&r, QPoint(0, 0)), b->size())).toImage();
    int dark = 0, all = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = image.width() - 12; x < image.width() - 2; ++x, ++all)
            dark += qGray(image.pixel(x, y)) < 40;
    ASSERT_GT(all, 0);
    // Fewer than a fifth of the sampled pixels may have a grey below 40; for example, if 200
    // pixels are sampled, at most 39 may be dark.
    EXPECT_LT(dark * 5, all) << "dark pixels " << dark << " of " << all;
}

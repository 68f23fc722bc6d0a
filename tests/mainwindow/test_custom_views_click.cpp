// The log page's Custom Views as the program installs them: a saved view is loaded by a click
// (or a double click) on its name, the log's commands follow the view loaded, and the list
// keeps the clicked name selected.
#include "LogFixture.h"

#include "app/Modules.h"
#include "foundation/HVGrid.h"
#include "foundation/HVTreeView.h"
#include "mainwindow/Form_Main_SidePages.h"

#include <QTest>
#include <QTreeWidgetItem>

namespace test_custom_views_click {

struct CustomViewsClick : logtest::InstalledLogWindow {
    void SetUp() override {
        InstalledLogWindow::SetUp();
        AddAthlete("Ann");
    }
    THVTreeView &Tree() { return *form->findChild<THVTreeView *>(QStringLiteral("tvwLogFavourites")); }
    QTreeWidgetItem *Node(const QString &AName) {
        const QList<QTreeWidgetItem *> found = Tree().findItems(AName, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The log's look as a saved view keeps it: grid lines, comments, footers.
    void Look(bool ALines, bool AComments, bool AFooters) {
        hv::GridViewData &d = Page().vwMaster->Data();
        d.gridLines = ALines ? hv::GridLines::Both : hv::GridLines::None;
        d.previewVisible = AComments;
        d.footerVisible = AFooters;
        Page().SyncGridCommands();
    }
    QString Shown() {
        const hv::GridViewData &d = Page().vwMaster->Data();
        return QStringLiteral("lines %1 comments %2 footers %3 | buttons %4 %5 %6")
            .arg(d.gridLines == hv::GridLines::Both)
            .arg(d.previewVisible)
            .arg(d.footerVisible)
            .arg(Page().actGridLines->isChecked())
            .arg(Page().actShowComments->isChecked())
            .arg(Page().actTotalSummaries->isChecked());
    }
};

} // namespace test_custom_views_click

using test_custom_views_click::CustomViewsClick;

TEST_F(CustomViewsClick, AClickedViewLoadsAndStaysSelected) {
    Create();
    AddExercise(logtest::At(2015, 4, 10), "Run", 1, 10, "Ann", "easy");
    Show();
    form->SetActivePage(apLog);
    THVTreeView &tree = Tree();
    // Two views saved from the log, then a third look on screen.
    Look(true, false, false);
    tree.AddFavourite(FavouriteSectionLog, "Lines");
    Look(false, true, true);
    tree.AddFavourite(FavouriteSectionLog, "Comments");
    Look(true, true, false);
    FavouritesMenus()->Refresh();
    ASSERT_EQ(tree.NodeTexts(), (QStringList{"Comments", "Lines"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), hvtest::kWaitMs));
    ASSERT_TRUE(tree.isVisible());

    const QString lines = "lines 1 comments 0 footers 0 | buttons 1 0 0";
    const QString comments = "lines 0 comments 1 footers 1 | buttons 0 1 1";
    const struct {
        const char *name;
        bool twice;          // a double click
        QString shown;
    } steps[] = {{"Lines", false, lines}, {"Comments", false, comments}, {"Lines", true, lines},
                 {"Lines", false, lines}, {"Comments", true, comments}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.name) + (step.twice ? " double-clicked" : " clicked"));
        QTreeWidgetItem *node = Node(step.name);
        ASSERT_NE(node, nullptr);
        const QPoint at = tree.visualItemRect(node).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        if (step.twice) {
            // The rest of a double click as the window system sends it.
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
        }
        hvtest::flushEvents();
        EXPECT_EQ(Shown().toStdString(), step.shown.toStdString());
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(tree.currentItem()->text(0), step.name);
        EXPECT_TRUE(tree.currentItem()->isSelected());
        EXPECT_EQ(tree.LastUsed.toStdString(), step.name);
    }

    // A change of the favourites lists them again and keeps the name chosen.
    Look(false, false, false);
    tree.AddFavourite(FavouriteSectionLog, "Bare");
    FavouritesMenus()->Refresh();
    EXPECT_EQ(tree.NodeTexts(), (QStringList{"Bare", "Comments", "Lines"}));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), "Comments");
    EXPECT_TRUE(tree.currentItem()->isSelected());
}

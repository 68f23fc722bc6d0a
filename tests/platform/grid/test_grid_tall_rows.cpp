// A long table whose rows differ in height (comments shown under the rows): a paint measures
// the rows it shows, not every row above them; a selection dragged while the view scrolls
// still starts on the row the mouse was pressed on.
#include "DiaryTable.h"
#include "platform/dataset/DataSet.h"
#include "support/Waits.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace hv;

namespace {

// Every other row carries a comment of three lines.
std::unique_ptr<DataSet> LongTable(int ARows) {
    auto ds = std::make_unique<DataSet>();
    ds->AddField("Key", FieldType::LargeInt);
    ds->AddField("Sport", FieldType::String, 32);
    ds->AddField("Comment", FieldType::Memo);
    ds->CreateDataSet();
    for (int r = 0; r < ARows; ++r)
        ds->AppendRecord({r, r % 3 ? "Run" : "Bike", r % 2 ? QString() : QString("row %1\nsecond\nthird").arg(r)});
    ds->First();
    return ds;
}

struct TallRows {
    std::unique_ptr<DataSet> ds;
    Grid grid;
    GridTableView *view;
    QTreeView *tree;
    int measured = 0;   // rows whose comment lines were counted
    explicit TallRows(int ARows) : ds(LongTable(ARows)) {
        view = grid.AddTableView("vwMaster");
        GridViewData &d = view->Data();
        d.AddColumn("vwKey", "Key", "Key");
        d.AddColumn("vwSport", "Sport", "Sport");
        GridColumn &comment = d.AddColumn("vwComment", "Comment", "Comment");
        comment.visible = false;
        comment.OnGetDisplayText = [this](const GridColumn &, int, QString &) { ++measured; };
        d.previewColumn = "vwComment";
        d.previewVisible = true;
        view->SetDataSet(ds.get());
        tree = qobject_cast<QTreeView *>(view->TreeWidget());
        // Styled as the program's skins style it: the tree's background follows its scrolling.
        grid.setStyleSheet("QTreeView { background-color: white; }");
        grid.resize(600, 400);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid, hvtest::kWaitMs));
    }
};

} // namespace

TEST(GridTallRows, APaintMeasuresTheRowsItShowsNotEveryRowAboveThem) {
    TallRows t(3000);
    ASSERT_NE(t.tree, nullptr);
    ASSERT_FALSE(t.tree->uniformRowHeights());
    // At the last row, the values read anew (as after a change of the table).
    t.view->FocusDataRow(2999);
    t.view->RefreshData();
    ASSERT_GT(t.tree->verticalScrollBar()->value(), 2900);
    t.measured = 0;
    t.tree->viewport()->update();
    QApplication::processEvents();
    EXPECT_LT(t.measured, 200) << "rows measured for one paint";
    EXPECT_EQ(t.view->FocusedDataRow(), 2999);
}

TEST(GridTallRows, ASelectionDraggedWhileTheViewScrollsStartsOnThePressedRow) {
    TallRows t(200);
    t.grid.resize(600, 1000);
    QApplication::processEvents();
    QWidget *viewport = t.tree->viewport();
    QAbstractItemModel *m = t.tree->model();
    t.tree->verticalScrollBar()->setValue(50);
    QApplication::processEvents();
    const QRect pressed = t.tree->visualRect(m->index(58, 0));
    ASSERT_TRUE(viewport->rect().contains(pressed.center()));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pressed.center());
    // The view scrolls on by two rows (one of them tall) while the button is held.
    t.tree->verticalScrollBar()->setValue(52);
    QApplication::processEvents();
    const QRect reached = t.tree->visualRect(m->index(62, 0));
    ASSERT_TRUE(viewport->rect().contains(reached.center()));
    QTest::mouseMove(viewport, reached.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, reached.center());
    EXPECT_EQ(t.view->SelectedDataRows(), (std::vector<int>{58, 59, 60, 61, 62}));
}

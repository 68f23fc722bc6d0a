// The table and card views over a data set: cursor in step, detail rows, exports, picture.
#include "DiaryTable.h"
#include "platform/dataset/DataSet.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QTreeView>
#include <QApplication>
#include <QFontMetrics>

using namespace hv;

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(GridView, FocusAndCursorMoveTogether) {
    auto ds = gridtest::makeTable();
    Grid grid;
    GridTableView *v = grid.AddTableView("vwMaster");
    gridtest::defineLogView(v->Data());
    v->Data().SetSort(v->Data().ColumnIndex("vwMasterDistance"), SortOrder::Ascending);
    v->SetDataSet(ds.get());
    grid.resize(800, 400);

    // The cursor moves: the grid follows (row 4 of the table holds Swim).
    ds->SetRecNo(4);
    EXPECT_EQ(v->FocusedDataRow(), 3);
    // The grid's focus moves: the cursor follows.
    auto *tree = qobject_cast<QTreeView *>(v->TreeWidget());
    ASSERT_TRUE(tree);
    tree->setCurrentIndex(tree->model()->index(4, 0)); // the longest: bike, 60
    EXPECT_EQ(ds->RecNo(), 5);
    EXPECT_EQ(ds->FieldByName("Distance")->AsFloat(), 60.0);

    // A change of the table refreshes the grid and keeps the focused row.
    ds->Edit();
    ds->FieldByName("Distance")->SetAsFloat(1.0);
    ds->Post();
    EXPECT_EQ(tree->model()->index(0, 1).data().toString(), "bike");
    EXPECT_EQ(v->FocusedDataRow(), 4);

    // Several rows can be selected.
    v->SelectAll();
    EXPECT_EQ(v->SelectedDataRows().size(), 5u);
}

TEST(GridView, GroupRowsFootersAndDetailRows) {
    auto ds = gridtest::makeTable();
    auto sets = gridtest::makeSets();
    Grid grid;
    GridTableView *v = grid.AddTableView("vwMaster");
    gridtest::defineLogView(v->Data());
    v->Data().groupFooters = GroupFootersMode::AlwaysVisible;
    v->SetDataSet(ds.get());
    v->DetailData().AddColumn("vwDetailExercise", "Exercise", "exercise").footerKind = SummaryKind::Count;
    v->SetDetail(sets.get(), "Key", "detailkey");
    v->SetDetailVisible(true);
    auto *m = qobject_cast<QTreeView *>(v->TreeWidget())->model();
    // Ungrouped: exercise 1 (first row) has its two sets as one detail row; exercise 2 none.
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 1);
    EXPECT_EQ(m->rowCount(m->index(1, 0)), 0);

    v->Data().GroupBy(v->Data().ColumnIndex("vwMasterSport"));
    v->Refresh();
    ASSERT_EQ(m->rowCount(), 3);
    const QModelIndex run = m->index(1, 0);
    EXPECT_EQ(run.data().toString(), "Sport : Run");
    ASSERT_EQ(m->rowCount(run), 3); // two exercises and the group footer
    EXPECT_EQ(m->index(2, 2, run).data().toString(), "15.0");
    EXPECT_EQ(m->index(2, 0, run).data().toString(), "2 Items");
    // Sets still hang under their exercise inside the group.
    EXPECT_EQ(m->rowCount(m->index(0, 0, run)), 1);
    EXPECT_EQ(m->parent(m->index(0, 0, m->index(0, 0, run))), m->index(0, 0, run));
}

TEST(GridView, ExportsTheActiveView) {
    auto ds = std::make_unique<DataSet>();
    ds->AddField("Sport", FieldType::String, 32);
    ds->AddField("Distance", FieldType::Float);
    ds->AddField("Password", FieldType::String, 32);
    ds->CreateDataSet();
    ds->AppendRecord({"Run", 10.5, "secret"});
    ds->AppendRecord({"Bike", 40.0, "secret"});
    Grid grid;
    GridTableView *v = grid.AddTableView("vwTwo");
    v->Data().AddColumn("vwSport", "Sport", "Sport");
    v->Data().AddColumn("vwDistance", "Distance", "Distance").displayFormat = "0.0";
    v->Data().AddColumn("vwPassword", "Password", "Password").password = true;
    v->SetDataSet(ds.get());
    const QString txt = hvtest::homeDir() + "/two.txt";
    grid.ExportToText(txt, ExportRows::All, false);
    // The password column is there but never carries the secret.
    EXPECT_EQ(readAll(txt), QByteArray("Sport,Distance,Password\r\nRun,10.5,\r\nBike,40.0,\r\n"));
    v->Data().Column(2).visible = false;
    v->Refresh();
    grid.ExportToText(txt, ExportRows::All, false);
    EXPECT_EQ(readAll(txt), QByteArray("Sport,Distance\r\nRun,10.5\r\nBike,40.0\r\n"));
    const ExportTable t = v->BuildExportTable(ExportRows::All, false);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[1].cells[1].kind, ExportCell::Number);
    EXPECT_EQ(t.rows[1].cells[1].number, 40.0);
    EXPECT_EQ(t.rows[1].cells[1].format, "0.0");

    // Collapsed groups: "visible" gives only the group rows, "all" every row.
    v->Data().GroupBy(0);
    v->Refresh();
    EXPECT_EQ(v->BuildExportTable(ExportRows::Visible, false).rows.size(), 2u);
    EXPECT_EQ(v->BuildExportTable(ExportRows::All, false).rows.size(), 4u);
    // Selected rows only.
    auto *tree = qobject_cast<QTreeView *>(v->TreeWidget());
    v->FocusDataRow(1);
    tree->selectionModel()->select(tree->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const ExportTable sel = v->BuildExportTable(ExportRows::Selected, false);
    ASSERT_EQ(sel.rows.size(), 1u);
    EXPECT_EQ(sel.rows[0].cells[0].text, "Bike");
}

TEST(GridView, CardViewShowsOneCardPerRow) {
    auto ds = gridtest::makeTable();
    Grid grid;
    GridCardView *cards = grid.AddCardView("vwCards");
    cards->captionColumn = "vwSport";
    cards->Data().AddColumn("vwSport", "Sport", "Sport");
    cards->Data().AddColumn("vwDistance", "Distance", "Distance");
    cards->Data().AddColumn("vwComment", "Comment", "Comment").visible = false;
    cards->SetDataSet(ds.get());
    grid.resize(700, 300);
    ds->SetRecNo(3);
    EXPECT_EQ(cards->FocusedDataRow(), 2);
    QDir().mkpath(hvtest::outputDir());
    EXPECT_TRUE(grid.grab().save(hvtest::outputDir() + "/grid_cards.png"));
}

TEST(GridView, CardCaptionsGetTheWidthOfTheWidestWhereTheCardAllows) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QStringList captions{"Sex:", "Date of Birth:", "Blood Pressure:"};
    const int widest = fm.horizontalAdvance("Blood Pressure:");
    // A card as wide as the athletes' shows every caption whole.
    EXPECT_GE(GridCardView::CaptionWidth(fm, captions, 236), widest + 8);
    // Short captions leave the values more room, long ones keep the values two fifths.
    EXPECT_EQ(GridCardView::CaptionWidth(fm, {"A:"}, 236), 236 / 4);
    EXPECT_EQ(GridCardView::CaptionWidth(fm, {QString(80, 'W')}, 236), 236 * 3 / 5);
    EXPECT_EQ(GridCardView::CaptionWidth(fm, {}, 0), 0);
}

TEST(GridView, PictureOfGroupedFootedAndBandedViews) {
    auto ds = gridtest::makeTable();
    Grid grid;
    GridTableView *v = grid.AddTableView("vwMaster");
    gridtest::defineLogView(v->Data());
    v->Data().footerVisible = true;
    v->Data().groupFooters = GroupFootersMode::AlwaysVisible;
    v->Data().previewVisible = true;
    v->Data().gridLines = GridLines::Both;
    v->Data().SetAllExpanded(true);
    v->Data().GroupBy(v->Data().ColumnIndex("vwMasterSport"));
    v->Data().SetSort(v->Data().ColumnIndex("vwMasterDate"), SortOrder::Ascending);
    v->SetDataSet(ds.get());
    grid.resize(760, 520);
    grid.show();
    QApplication::processEvents();
    QDir().mkpath(hvtest::outputDir());
    EXPECT_TRUE(grid.grab().save(hvtest::outputDir() + "/grid_grouped_footer.png"));

    // The banded view without grouping, with a third band shown.
    v->Data().ClearGrouping();
    v->Data().BandById(5)->visible = true;
    v->Data().SetColumnFilter(v->Data().ColumnIndex("vwMasterSport"), {"Run", "Bike"});
    v->Refresh();
    QApplication::processEvents();
    EXPECT_TRUE(v->BandHeaderWidget()->isVisible());
    EXPECT_TRUE(v->FilterPanel()->isVisible());
    EXPECT_TRUE(grid.grab().save(hvtest::outputDir() + "/grid_banded.png"));
}

// A saved record that keeps its place is drawn again where it is, without the tree laying
// out every row anew; one that moves, or changes its group, is placed afresh. Either way
// the cells and the footer show the new values.
TEST(GridView, ASavedRecordIsShownWithoutLayingOutTheWholeTreeWhereItKeepsItsPlace) {
    struct Case {
        const char *what;
        const char *field;
        QVariant value;
        bool grouped;
        bool laidOutAgain;
    };
    // The table's second row is the 40.5 km ride, fourth of five by distance.
    const Case cases[] = {
        {"comment of a row", "Comment", "Intervals\nand more", false, false},
        {"distance that keeps the order", "Distance", 45.0, false, false},
        {"distance that moves the row", "Distance", 70.0, false, true},
        {"sport that changes the group", "Sport", "Run", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = gridtest::makeTable();
        Grid grid;
        GridTableView *v = grid.AddTableView("vwMaster");
        gridtest::defineLogView(v->Data());
        const int distance = v->Data().ColumnIndex("vwMasterDistance");
        v->Data().SetSort(distance, SortOrder::Ascending);
        if (c.grouped)
            v->Data().GroupBy(v->Data().ColumnIndex("vwMasterSport"));
        v->SetDataSet(ds.get());
        grid.resize(800, 400);
        grid.show();
        auto *tree = qobject_cast<QTreeView *>(v->TreeWidget());
        ASSERT_TRUE(tree);
        int resets = 0;
        QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

        ds->SetRecNo(2);
        ds->Edit();
        ds->FieldByName(c.field)->SetValue(c.value);
        ds->Post();
        EXPECT_EQ(resets > 0, c.laidOutAgain);
        const int position = v->Data().PositionOfDataRow(1);
        ASSERT_GE(position, 0);
        const int column = v->Data().ColumnIndex("vwMaster" + QString(c.field));
        EXPECT_EQ(v->Data().CellText(position, column), ds->FieldByName(c.field)->DisplayText());
        if (!c.grouped) {
            const QModelIndex shown = tree->model()->index(position, 0);
            EXPECT_EQ(v->Data().DataRowAt(shown.row()), 1);
        }
        double total = 0;
        for (int r = 0; r < ds->RecordCount(); ++r)
            total += ds->ValueAt(r, ds->FieldByName("Distance")->Index()).toDouble();
        EXPECT_DOUBLE_EQ(v->Data().FooterSummary(distance).toDouble(), total);
    }
}

TEST(GridView, AViewWaitingToBeShownMakesItsRowsWhenShownOrFirstAskedFor) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "asked for");
        auto ds = gridtest::makeTable();
        auto sets = gridtest::makeSets();
        Grid grid;
        grid.resize(800, 400);
        GridTableView *v = grid.AddTableView("vwMaster");
        v->RefreshWhenShown(true);
        gridtest::defineLogView(v->Data());
        v->Data().SetSort(v->Data().ColumnIndex("vwMasterDistance"), SortOrder::Ascending);
        v->DetailData().AddColumn("vwDetailExercise", "Exercise", "exercise");
        v->SetDetail(sets.get(), "Key", "detailkey");
        v->SetDetailVisible(true);
        v->SetDataSet(ds.get());
        // Nothing made yet: the tree has no rows.
        auto *tree = grid.findChild<QTreeView *>();
        ASSERT_TRUE(tree);
        EXPECT_TRUE(v->RefreshWaiting());
        EXPECT_EQ(tree->model()->rowCount(), 0);

        // While it waits the table changes (the longest ride becomes the shortest) and its
        // cursor moves to the 40.5 km ride.
        ds->SetRecNo(5);
        ds->Edit();
        ds->FieldByName("Distance")->SetAsFloat(0.5);
        ds->Post();
        ds->SetRecNo(2);

        if (shown)
            grid.show();
        EXPECT_EQ(v->RefreshWaiting(), !shown);
        EXPECT_EQ(v->Data().RowCount(), 5);
        EXPECT_FALSE(v->RefreshWaiting());
        EXPECT_EQ(tree->model()->rowCount(), 5);
        EXPECT_EQ(v->Data().DataRowAt(0), 4);
        EXPECT_EQ(v->FocusedDataRow(), 1);
        // The first exercise's two sets hang under it.
        const QModelIndex first = tree->model()->index(v->Data().PositionOfDataRow(0), 0);
        EXPECT_EQ(tree->model()->rowCount(first), 1);
    }
}

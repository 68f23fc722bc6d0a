// What a new user meets first: the log's order after a restart, its footers, the filter
// commands with a search, and the training chart's first period.
#include "LogFixture.h"

#include "mainwindow/Form_Main_Chart.h"
#include "foundation/HVGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>

using namespace logtest;

namespace {

struct LogFirstViews : LogWindow {
    // The dates down the log, as it shows them.
    std::vector<TDateTime> DatesShown() {
        hv::GridViewData &d = Page().vwMaster->Data();
        const int date = Tables().dsPomvexDateTime->Index();
        std::vector<TDateTime> dates;
        for (int pos = 0; pos < d.RowCount(); ++pos)
            dates.push_back(Tables().cdsMaster->ValueAt(d.DataRowAt(pos), date).toDouble());
        return dates;
    }
    QHeaderView *Header() { return static_cast<QTreeView *>(Page().vwMaster->TreeWidget())->header(); }
    int SectionOf(const QString &AColumn) {
        hv::GridViewData &d = Page().vwMaster->Data();
        const std::vector<int> shown = d.VisibleColumns();
        for (size_t i = 0; i < shown.size(); ++i)
            if (d.Column(shown[i]).name == AColumn)
                return int(i);
        return -1;
    }
    // Closes the window (its grid keeps its layout) and opens it again.
    void Restart() {
        form.reset();
        frmMain = nullptr;
        Create();
        Show();
    }
};

} // namespace

TEST_F(LogFirstViews, TheLogReadsByDateUnlessItsLayoutSaysOtherwiseAndShowsTheSort) {
    Create();
    // Entered out of order, as imports and late entries come.
    for (TDateTime when : {At(2015, 4, 10), At(2015, 4, 8), At(2004, 6, 1), At(2015, 4, 12), At(2009, 1, 3)})
        AddExercise(when, "Run", 1, 10);
    Show();
    const std::vector<TDateTime> shown = DatesShown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "newest first";
    EXPECT_TRUE(Header()->isSortIndicatorShown());
    EXPECT_EQ(Header()->sortIndicatorSection(), SectionOf("vwMasterDate"));
    EXPECT_EQ(Header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // The user's own sort survives a restart...
    hv::GridViewData &d = Page().vwMaster->Data();
    d.SetSort(d.ColumnIndex("vwMasterSport"), hv::SortOrder::Ascending);
    Page().vwMaster->Refresh();
    Restart();
    EXPECT_EQ(Column("vwMasterSport").sortOrder, hv::SortOrder::Ascending);
    EXPECT_EQ(Column("vwMasterDate").sortOrder, hv::SortOrder::None);
    EXPECT_EQ(Header()->sortIndicatorSection(), SectionOf("vwMasterSport"));

    // ...and a layout stored without any sort (as an older run left it) reads by date again.
    Page().vwMaster->Data().ClearSorting();
    Restart();
    EXPECT_EQ(Column("vwMasterDate").sortOrder, hv::SortOrder::Descending);
    EXPECT_TRUE(Header()->isSortIndicatorShown());
    EXPECT_EQ(Header()->sortIndicatorSection(), SectionOf("vwMasterDate"));
}

TEST_F(LogFirstViews, FootersUseTheirColumnsDisplayFormat) {
    Create();
    struct Row { double rolling, average; };
    for (Row r : {Row{15, 12}, Row{16, 12.5}, Row{15, 13}}) {
        AddExercise(At(2015, 4, 10), "Run", 1, 10);
        Tables().cdsMaster->Edit();
        Tables().cdsMasterRollingAverage->SetAsFloat(r.rolling);
        Tables().dsPomvexAverage->SetAsFloat(r.average);
        Tables().cdsMaster->Post();
    }
    Show();
    hv::GridViewData &d = Page().vwMaster->Data();
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterRollingAverage"), true, nullptr), "15.33");
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterAverage"), true, nullptr), "12.5");
    EXPECT_EQ(Cell(nextKey, "vwMasterRollingAverage"), "15 km/h");
    // The group footers follow the same format.
    d.GroupBy(d.ColumnIndex("vwMasterSport"));
    Page().vwMaster->Refresh();
    ASSERT_GT(d.GroupCount(), 0);
    EXPECT_EQ(d.SummaryText(d.ColumnIndex("vwMasterRollingAverage"), false, &d.Group(0)), "15.33");
}

TEST_F(LogFirstViews, RemoveAndToggleFilterActOnTheSearch) {
    Create();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "hills and more hills");
    AddExercise(At(2015, 4, 11), "Run", 1, 10, "Ann", "flat");
    AddExercise(At(2015, 4, 20), "Run", 1, 10, "Ann", "planned");
    TfrmMain &f = Show();
    f.actListUpdate();
    EXPECT_FALSE(f.actFilter->isEnabled());
    EXPECT_FALSE(f.actFilterActive->isEnabled());

    Page().SearchComments("hill");
    hv::GridViewData &d = Page().vwMaster->Data();
    ASSERT_EQ(d.RowCount(), 1);
    f.actListUpdate();
    EXPECT_TRUE(f.actFilter->isEnabled());
    EXPECT_TRUE(f.actFilterActive->isEnabled());

    f.actFilterActive->trigger();
    EXPECT_EQ(d.RowCount(), 3) << "toggled off";
    EXPECT_FALSE(d.Filter().isEmpty()) << "kept, to be toggled on again";
    f.actFilterActive->trigger();
    EXPECT_EQ(d.RowCount(), 1) << "toggled on";

    // Remove Filter clears the search and the hide-future filter, and the boxes say so.
    Page().chkLogHideFuture->click();
    ASSERT_TRUE(Page().chkLogHideFuture->isChecked());
    f.actFilter->trigger();
    EXPECT_TRUE(d.Filter().isEmpty());
    EXPECT_FALSE(Tables().cdsMaster->Filtered());
    EXPECT_FALSE(Page().chkLogHideFuture->isChecked());
    EXPECT_EQ(d.RowCount(), 3);
    f.actListUpdate();
    EXPECT_FALSE(f.actFilter->isEnabled());
    EXPECT_FALSE(f.actFilterActive->isEnabled());
}

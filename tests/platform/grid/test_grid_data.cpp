// The grid's logic without a window: grouping, sorting, summaries, filters and layouts.
#include "DiaryTable.h"
#include "platform/grid/GridLayout.h"
#include "platform/grid/GridViewData.h"
#include "platform/registry/Registry.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

using namespace hv;

namespace {

class GridData : public ::testing::Test {
protected:
    void SetUp() override {
        ds = gridtest::makeTable();
        gridtest::defineLogView(v);
        v.name = "vwMaster";
        v.SetDataSet(ds.get());
    }
    int col(const char *name) { return v.ColumnIndex(name); }
    QStringList rowTexts(const char *column) {
        QStringList out;
        for (int p = 0; p < v.RowCount(); ++p)
            out << v.CellText(p, col(column));
        return out;
    }
    std::unique_ptr<DataSet> ds;
    GridViewData v;
};

} // namespace

TEST_F(GridData, GroupsSortsAndSummarises) {
    v.GroupBy(col("vwMasterSport"));
    v.SetSort(col("vwMasterDate"), SortOrder::Descending);
    v.footerVisible = true;
    v.Rebuild();

    // Groups in value order, ignoring case; rows by date, newest first.
    ASSERT_EQ(v.TopGroups().size(), 3u);
    QStringList groups;
    for (int g : v.TopGroups())
        groups << v.GroupRowText(v.Group(g)) + "/" + QString::number(v.Group(g).rowCount());
    EXPECT_EQ(groups, QStringList({"Sport : bike/2", "Sport : Run/2", "Sport : Swim/1"}));
    EXPECT_EQ(rowTexts("vwMasterDate"), QStringList({"05/03/2026", "01/03/2026", "04/03/2026", "02/03/2026", "03/03/2026"}));

    const GridGroup &run = v.Group(v.TopGroups()[1]);
    EXPECT_EQ(v.SummaryText(col("vwMasterDistance"), false, &run), "15.0");
    EXPECT_EQ(v.SummaryText(col("vwMasterDuration"), false, &run), "01:15:30");
    EXPECT_EQ(v.SummaryText(col("vwMasterDate"), false, &run), "2 Items");
    EXPECT_EQ(v.SummaryText(col("vwMasterDate"), true, nullptr), "5 Items");
    EXPECT_EQ(v.SummaryText(col("vwMasterDistance"), true, nullptr), "117.5");

    // Other kinds, and the text callback sees kind, value and group.
    v.Column(col("vwMasterDistance")).footerKind = SummaryKind::Average;
    v.Column(col("vwMasterDistance")).footerFormat = "0.00";
    v.Column(col("vwMasterSport")).footerKind = SummaryKind::Max;
    v.OnGetSummaryText = [](const GridColumn &c, SummaryKind k, const QVariant &value, const GridGroup *g, QString &text) {
        if (c.name == "vwMasterDuration" && k == SummaryKind::Sum && !g)
            text = "total " + QString::number(value.toDouble() * 1440, 'f', 1) + " min";
    };
    v.Rebuild();
    EXPECT_EQ(v.SummaryText(col("vwMasterDistance"), true, nullptr), "23.50");
    EXPECT_EQ(v.SummaryText(col("vwMasterSport"), true, nullptr), "Swim");
    EXPECT_EQ(v.SummaryText(col("vwMasterDuration"), true, nullptr), "total 340.5 min");
    EXPECT_EQ(v.SummaryText(col("vwMasterDuration"), false, &v.Group(v.TopGroups()[1])), "01:15:30");

    // Regrouping by two levels nests the groups; ungrouping gives plain sorted rows.
    v.GroupBy(col("vwMasterDuration"));
    v.Rebuild();
    EXPECT_EQ(v.Group(v.TopGroups()[0]).children.size(), 2u);
    EXPECT_EQ(v.LeafGroupOf(0), v.Group(v.TopGroups()[0]).children[0]);
    v.ClearGrouping();
    v.Rebuild();
    EXPECT_EQ(v.GroupCount(), 0);
    EXPECT_EQ(rowTexts("vwMasterSport"), QStringList({"bike", "Run", "Swim", "Run", "Bike"}));
}

TEST_F(GridData, FiltersAndRecentlyUsedFilters) {
    const struct {
        const char *name;
        FilterCondition cond;
        QStringList sports;
    } cases[] = {
        {"value list", {"vwMasterSport", FilterOp::InDisplayList, {}, {}, {"Run", "Swim"}}, {"Run", "Run", "Swim"}},
        {"like, any case", {"vwMasterComment", FilterOp::Like, "%RIDE%", {}, {}}, {"bike"}},
        {"greater", {"vwMasterDistance", FilterOp::Greater, 10.0, {}, {}}, {"Bike", "bike"}},
        // The column shows days: the evening run of the last day is one of them.
        {"between dates", {"vwMasterDate", FilterOp::Between, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 4), {}}, {"Run", "Run", "Swim"}},
        {"today", {"vwMasterDate", FilterOp::Today, {}, {}, {}}, {"Swim"}},
        {"last week", {"vwMasterDate", FilterOp::LastWeek, {}, {}, {}}, {"Bike"}},
        {"not like", {"vwMasterComment", FilterOp::NotLike, "%o%", {}, {}}, {"Bike", "Run"}},
    };
    setClock([] { return EncodeDateTime(2026, 3, 3, 12, 0, 0, 0); }); // a Tuesday
    for (const auto &c : cases) {
        GridFilter f;
        f.conditions = {c.cond};
        v.SetFilter(f);
        v.Rebuild();
        EXPECT_EQ(rowTexts("vwMasterSport"), c.sports) << c.name;
    }
    // An inactive filter shows everything; its text reads back.
    GridFilter f;
    f.conditions = {{"vwMasterSport", FilterOp::InDisplayList, {}, {}, {"Run"}}, {"vwMasterDistance", FilterOp::Less, 8.0, {}, {}}};
    v.SetFilter(f);
    EXPECT_EQ(v.FilterText(), "[Sport] = 'Run' and [Distance] < 8");
    v.Rebuild();
    EXPECT_EQ(v.RowCount(), 1);
    f.active = false;
    v.SetFilter(f, false);
    v.Rebuild();
    EXPECT_EQ(v.RowCount(), 5);

    // Recently used: newest first, no duplicates, bounded; a column remembers its values.
    v.mruFilterCount = 3;
    v.SetFilter(GridFilter(), false);
    v.mruFilters().clear();
    for (const char *s : {"Run", "Swim", "Run", "Bike", "bike"})
        v.SetColumnFilter(col("vwMasterSport"), {s});
    QStringList mru;
    for (const GridFilter &m : v.mruFilters())
        mru << v.FilterText(m);
    EXPECT_EQ(mru, QStringList({"[Sport] = 'bike'", "[Sport] = 'Bike'", "[Sport] = 'Run'"}));
    EXPECT_EQ(v.Column(col("vwMasterSport")).mruFilterValues, QStringList({"bike", "Bike", "Run"}));
    v.ClearMRUFilters();
    EXPECT_TRUE(v.mruFilters().empty());
    EXPECT_TRUE(v.Column(col("vwMasterSport")).mruFilterValues.isEmpty());
    // A filter never changes the table's own rows or cursor.
    EXPECT_EQ(ds->RecordCount(), 5);
}

TEST_F(GridData, BandsDecideWhichColumnsShow) {
    auto captions = [&] {
        QStringList out;
        for (int c : v.VisibleColumns())
            out << v.Column(c).caption;
        return out;
    };
    EXPECT_EQ(captions(), QStringList({"Date", "Sport", "Distance", "Duration"}));
    v.BandById(4)->visible = false;
    v.BandById(5)->visible = true;
    v.MoveBand(2, 0);
    EXPECT_EQ(captions(), QStringList({"Key", "Date", "Sport"}));
}

TEST_F(GridData, FullLayoutComesBackTheSame) {
    // Bands hidden, grouped by sport, sorted by date, filtered, a summary changed,
    // a column moved, resized and hidden.
    v.BandById(4)->visible = false;
    v.BandById(5)->visible = true;
    v.GroupBy(col("vwMasterSport"));
    v.SetSort(col("vwMasterDate"), SortOrder::Descending);
    v.SetColumnFilter(col("vwMasterSport"), {"Run", "bike"});
    v.Column(col("vwMasterDistance")).footerKind = SummaryKind::Max;
    v.Column(col("vwMasterDistance")).footerFormat = "0.00 km";
    v.Column(col("vwMasterSport")).width = 123;
    v.Column(col("vwMasterKey")).visible = false;
    v.MoveColumn(col("vwMasterSport"), 0);
    const QString key = "\\Software\\Halvoran\\RV3\\GridvwMaster\\Mine";
    ASSERT_TRUE(SaveGridLayoutToRegistry(v, key, gloFilter | gloSummaries));
    const QByteArray saved = SaveGridLayout(v, gloFilter | gloSummaries);
    v.Rebuild();
    const int rowsBefore = v.RowCount();

    // A fresh view of the same design takes it all back.
    GridViewData w;
    gridtest::defineLogView(w);
    w.name = "vwMaster";
    w.SetDataSet(ds.get());
    ASSERT_TRUE(LoadGridLayoutFromRegistry(w, key, gloFilter | gloSummaries));
    EXPECT_EQ(SaveGridLayout(w, gloFilter | gloSummaries), saved);
    EXPECT_EQ(w.Column(0).name, "vwMasterSport");
    EXPECT_FALSE(w.BandById(4)->visible);
    EXPECT_EQ(w.Filter(), v.Filter());
    w.Rebuild();
    EXPECT_EQ(w.RowCount(), rowsBefore);
    EXPECT_EQ(w.GroupCount(), 2);

    // Without the options the filter and summaries stay as they are.
    GridViewData x;
    gridtest::defineLogView(x);
    x.SetDataSet(ds.get());
    ASSERT_TRUE(LoadGridLayoutFromRegistry(x, key, 0));
    EXPECT_TRUE(x.Filter().isEmpty());
    EXPECT_EQ(x.Column(x.ColumnIndex("vwMasterDistance")).footerKind, SummaryKind::Sum);
    EXPECT_EQ(x.Column(x.ColumnIndex("vwMasterSport")).groupIndex, 0);

    // Saving again replaces the key's contents, subkeys included.
    Registry r;
    ASSERT_TRUE(r.OpenKey(key + "\\Sub", true));
    ASSERT_TRUE(SaveGridLayoutToRegistry(x, key, 0));
    EXPECT_FALSE(r.KeyExists(key + "\\Sub"));
}

TEST_F(GridData, BadOrForeignLayoutsChangeNothing) {
    const QByteArray before = SaveGridLayout(v, gloFilter | gloSummaries);
    for (const QByteArray &bad : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"version\":7}")})
        EXPECT_FALSE(LoadGridLayout(v, bad, gloFilter | gloSummaries)) << bad.constData();
    EXPECT_FALSE(LoadGridLayoutFromRegistry(v, "\\Software\\Halvoran\\RV3\\Nothing", gloFilter));
    // Unknown columns are skipped, unknown filter operators dropped.
    EXPECT_TRUE(LoadGridLayout(v, R"({"version":1,"columns":[{"name":"vwGone","width":5}],
        "filter":{"conditions":[{"column":"vwMasterSport","op":"Explode"}]}})", gloFilter));
    EXPECT_TRUE(v.Filter().isEmpty());
    GridViewData fresh;
    fresh.name = "vwMaster";
    gridtest::defineLogView(fresh);
    fresh.SetDataSet(ds.get());
    EXPECT_EQ(SaveGridLayout(v, 0), SaveGridLayout(fresh, 0));
    (void)before;
}

TEST_F(GridData, PasswordColumnsAreMasked) {
    GridColumn &c = v.AddColumn("vwMasterSecret", "Secret", "Comment");
    c.password = true;
    v.Rebuild();
    EXPECT_EQ(v.CellText(0, v.ColumnIndex("vwMasterSecret")), "********");
}

TEST_F(GridData, RowsAddedOrRemovedAfterReadingAreReadAgain) {
    v.previewVisible = true;
    v.Rebuild();
    for (int p = 0; p < v.RowCount(); ++p)
        v.PreviewLineCount(p);   // every row's values read once

    // Added: the view hears of the new row only.
    ds->AppendRecord({99, 46100.0, "Row", 1.0, 0.01, "first line\nsecond line"});
    v.InvalidateRow(ds->RecordCount() - 1);
    v.Rebuild();
    const int added = v.PositionOfDataRow(ds->RecordCount() - 1);
    ASSERT_GE(added, 0);
    EXPECT_EQ(v.PreviewLineCount(added), 2);
    EXPECT_EQ(v.CellText(added, col("vwMasterSport")), "Row");

    // Removed: the rows after it move up and show their own values.
    ds->First();
    const QString second = [&] {
        hv::DataSet rows;
        rows.CloneCursor(*ds, true);
        rows.First();
        rows.Next();
        return rows.FieldByName("Sport")->AsString();
    }();
    ds->Delete();
    v.InvalidateRow(0);
    v.Rebuild();
    EXPECT_EQ(v.CellText(v.PositionOfDataRow(0), col("vwMasterSport")), second);
    EXPECT_EQ(v.PreviewLineCount(v.PositionOfDataRow(ds->RecordCount() - 1)), 2);
}

// The calculated numbers a rebuild sorts and sums are read row by row, all of a row's at
// once: the handler runs once per row, not once per row and column, and gives the values
// reading them one by one gives.
TEST(GridDataCalculated, ColumnsOfCalculatedNumbersComputeEachRowOnce) {
    DataSet ds;
    ds.AddField("Distance", FieldType::Float);
    Field *half = ds.AddCalcField("Half", FieldType::Float);
    Field *twice = ds.AddCalcField("Twice", FieldType::Float);
    Field *odd = ds.AddCalcField("Odd", FieldType::Integer);
    int runs = 0;
    ds.OnCalcFields = [&](DataSet &d) {
        ++runs;
        const double v = d.FieldByName("Distance")->AsFloat();
        half->SetAsFloat(v / 2);
        twice->SetAsFloat(v * 2);
        if (int(v) % 2)
            odd->SetAsInteger(1);   // null on even distances
    };
    ds.CreateDataSet();
    const double distances[] = {3, 8, 1, 6, 5, 2};
    for (double d : distances)
        ds.AppendRecord({d});
    GridViewData v;
    v.AddColumn("Half", "Half", "Half");
    v.AddColumn("Twice", "Twice", "Twice").footerKind = SummaryKind::Sum;
    v.AddColumn("Odd", "Odd", "Odd").footerKind = SummaryKind::Count;
    v.SetDataSet(&ds);
    v.SetSort(0, SortOrder::Descending);
    runs = 0;
    v.Rebuild();
    EXPECT_EQ(runs, int(std::size(distances)));
    QStringList halves;
    for (int p = 0; p < v.RowCount(); ++p)
        halves << v.CellText(p, 0);
    EXPECT_EQ(halves, QStringList({"4", "3", "2.5", "1.5", "1", "0.5"}));
    EXPECT_DOUBLE_EQ(v.FooterSummary(1).toDouble(), 50.0);
    EXPECT_EQ(v.FooterSummary(2).toInt(), 6);
}

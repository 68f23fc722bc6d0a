// A caption wider than its column, under a style sheet that pads the header's sections (as the
// skins do), is cut at its end, never at its start.
#include "DiaryTable.h"
#include "platform/dataset/DataSet.h"
#include "support/Waits.h"
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace hv;

namespace {

// The header of a two-column grid, the second (right-aligned, narrow) column titled ACaption.
QImage HeaderWith(const QString &ACaption, bool ASorted, int *ALeft) {
    DataSet ds;
    ds.AddField("Key", FieldType::LargeInt);
    ds.AddField("Rolling", FieldType::Float);
    ds.CreateDataSet();
    ds.AppendRecord({1, 2.5});
    Grid grid;
    GridTableView *view = grid.AddTableView("vwMaster");
    GridViewData &d = view->Data();
    d.AddColumn("vwKey", "Key", "Key").width = 120;
    GridColumn &narrow = d.AddColumn("vwRolling", ACaption, "Rolling");
    narrow.width = 60;
    narrow.alignment = Qt::AlignRight;
    if (ASorted)
        narrow.sortOrder = SortOrder::Ascending;
    view->SetDataSet(&ds);
    grid.setStyleSheet("QHeaderView::section { background: white; color: black; border: none;"
                       " padding: 2px 5px; }");
    grid.resize(400, 200);
    grid.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid, hvtest::kWaitMs));
    auto *tree = qobject_cast<QTreeView *>(view->TreeWidget());
    QHeaderView *h = tree->header();
    *ALeft = h->sectionViewportPosition(1);
    return h->grab().toImage();
}

} // namespace

TEST(GridHeaderCaption, ACaptionWiderThanItsColumnLosesItsEndNotItsStart) {
    // Tall letters, then a long run of dots on the baseline: a caption cut at its start shows
    // only dots, one cut at its end shows the letters.
    const QString caption = "WWWW" + QString(40, QChar('.'));
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "not sorted");
        int left = 0, emptyLeft = 0;
        const QImage shown = HeaderWith(caption, sorted, &left);
        const QImage empty = HeaderWith("", sorted, &emptyLeft);
        ASSERT_EQ(left, emptyLeft);
        ASSERT_EQ(shown.size(), empty.size());
        // Above the dots: the upper half of the section.
        int letters = 0;
        for (int y = 0; y < shown.height() / 2; ++y)
            for (int x = left; x < left + 60; ++x)
                letters += shown.pixel(x, y) != empty.pixel(x, y);
        EXPECT_GT(letters, 20) << "the caption's first letters are shown";
    }
}

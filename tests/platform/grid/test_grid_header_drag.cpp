// Dragging a column header onto the group box groups by that column; auto width never cuts
// the values of date and time columns.
#include "DiaryTable.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>

using namespace hv;

namespace {

// Synthetic mouse events go straight to the header's viewport through sendEvent, so the drag needs
// no real cursor or window focus; press is a point on the dragged section in the viewport's
// coordinates.
struct HeaderDrag {
    QWidget *viewport;
    QPoint press;
    void send(QEvent::Type AType, const QPoint &APos, Qt::MouseButtons AButtons) {
        // The global position is mapped from the viewport point, so local and global coordinates
        // agree. The event's button is always the left one, while AButtons gives what is still
        // held: none on release.
        QMouseEvent e(AType, QPointF(APos), viewport->mapToGlobal(QPointF(APos)), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    // Press on the section, move past the drag distance, then on to ATarget (in the viewport's
    // coordinates) and let go there.
    void to(const QPoint &ATarget) {
        send(QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(QEvent::MouseMove, press + QPoint(30, 0), Qt::LeftButton);
        send(QEvent::MouseMove, ATarget, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, ATarget, Qt::NoButton);
    }
};

// Members initialize in declaration order, so ds and grid exist before v is taken from grid. The
// constructor shows the grid and processes pending events so the header has laid out its sections
// before any test measures them.
struct Shown {
    std::unique_ptr<DataSet> ds = gridtest::makeTable();
    Grid grid;
    GridTableView *v = grid.AddTableView("vwMaster");
    Shown(int AWidth) {
        gridtest::defineLogView(v->Data());
        v->SetDataSet(ds.get());
        grid.resize(AWidth, 400);
        grid.show();
        QApplication::processEvents();
    }
    QHeaderView *header() const { return static_cast<QTreeView *>(v->TreeWidget())->header(); }
    // Gives the header section of a column as its index among the visible columns, or -1 if it is
    // hidden or unknown. This relies on the header's sections following VisibleColumns' order.
    int section(const QString &AColumn) const {
        const std::vector<int> shown = v->Data().VisibleColumns();
        for (size_t i = 0; i < shown.size(); ++i)
            if (v->Data().Column(shown[i]).name == AColumn)
                return int(i);
        return -1;
    }
    // Gives the visible columns' names in view order, so a test can tell whether a drop moved a
    // column.
    std::vector<QString> order() const {
        std::vector<QString> names;
        for (int c : v->Data().VisibleColumns())
            names.push_back(v->Data().Column(c).name);
        return names;
    }
};

} // namespace

TEST(GridHeaderDrag, DroppedOnTheGroupBoxTheColumnGroupsAndStaysInPlace) {
    Shown s(800);
    auto *box = s.v->findChild<QLabel *>("GroupByBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const std::vector<QString> before = s.order();
    const int sport = s.section("vwMasterSport");
    ASSERT_GE(sport, 0);
    QHeaderView *h = s.header();
    // The press lands 10 pixels inside the Sport section at half the header's height, away from
    // the section's edge, where a press would resize instead of drag.
    HeaderDrag drag{h->viewport(), QPoint(h->sectionViewportPosition(sport) + 10, h->height() / 2)};
    // Events go to the header's viewport, so the box's centre is mapped through the grid into that
    // viewport's coordinates.
    const QPoint onBox = h->viewport()->mapFrom(&s.grid, box->mapTo(&s.grid, box->rect().center()));
    drag.to(onBox);

    const std::vector<int> grouped = s.v->Data().GroupedColumns();
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(s.v->Data().Column(grouped.front()).name, "vwMasterSport");
    EXPECT_EQ(box->text(), "Grouped by: Sport");
    EXPECT_GT(s.v->Data().GroupCount(), 0);
    // A drop on the box only groups: the column keeps its place and no sort is added.
    EXPECT_EQ(s.order(), before) << "the column was moved instead";
    EXPECT_TRUE(s.v->Data().SortedColumns().empty()) << "the drop sorted the view";

    // Dropped beside the header, the column moves as before and the grouping is unchanged.
    const int distance = s.section("vwMasterDistance");
    const int duration = s.section("vwMasterDuration");
    HeaderDrag move{h->viewport(), QPoint(h->sectionViewportPosition(distance) + 10, h->height() / 2)};
    // The drop lands 3 pixels short of Duration's right edge, so Distance is placed after
    // Duration, as the check below expects.
    move.to(QPoint(h->sectionViewportPosition(duration) + h->sectionSize(duration) - 3, h->height() / 2));
    EXPECT_EQ(s.v->Data().GroupedColumns().size(), 1u);
    const std::vector<QString> after = s.order();
    EXPECT_LT(std::find(after.begin(), after.end(), "vwMasterDuration"), std::find(after.begin(), after.end(), "vwMasterDistance"));
}

TEST(GridHeaderDrag, AColumnThatCannotBeGroupedIsNotGroupedByADrop) {
    Shown s(800);
    // Grouping is barred before the drag, so the same drop on the box must leave the view
    // ungrouped.
    s.v->Data().ColumnByName("vwMasterSport")->allowGroup = false;
    auto *box = s.v->findChild<QLabel *>("GroupByBox");
    QHeaderView *h = s.header();
    const int sport = s.section("vwMasterSport");
    HeaderDrag drag{h->viewport(), QPoint(h->sectionViewportPosition(sport) + 10, h->height() / 2)};
    drag.to(h->viewport()->mapFrom(&s.grid, box->mapTo(&s.grid, box->rect().center())));
    EXPECT_TRUE(s.v->Data().GroupedColumns().empty());
}

TEST(GridAutoWidth, DateAndTimeColumnsKeepTheirValuesWhenTheWidthIsShort) {
    for (int width : {1024, 420, 300}) {
        Shown s(width);
        GridViewData &d = s.v->Data();
        d.autoWidth = true;
        // Wide designed widths elsewhere: proportional sharing would cut the date first.
        d.ColumnByName("vwMasterSport")->width = 400;
        d.ColumnByName("vwMasterDistance")->width = 300;
        // autoWidth and the designed widths change after the grid is shown; Refresh applies them,
        // and processing events lets the header take the new section sizes.
        s.v->Refresh();
        QApplication::processEvents();
        QHeaderView *h = s.header();
        const QFontMetrics fm = s.v->TreeWidget()->fontMetrics();
        for (const char *column : {"vwMasterDate", "vwMasterDuration"}) {
            const int section = s.section(column);
            const int ci = d.ColumnIndex(column);
            // Holds the widest cell text over every row of the column, measured in the tree's own
            // font.
            int widest = 0;
            for (int pos = 0; pos < d.RowCount(); ++pos)
                widest = std::max(widest, fm.horizontalAdvance(d.CellText(pos, ci)));
            // The cell draws its text 4 pixels in from either side.
            EXPECT_GE(h->sectionSize(section) - 8, widest) << column << " at " << width;
        }
        // At 1024 there is room for every value, so the sections fill the viewport exactly, and
        // Sport's designed 400 still beats Distance's 300.
        if (width == 1024) {
            // With room enough the columns still fill the width, in proportion otherwise.
            int total = 0;
            for (int i = 0; i < h->count(); ++i)
                total += h->sectionSize(i);
            EXPECT_EQ(total, static_cast<QTreeView *>(s.v->TreeWidget())->viewport()->width());
            EXPECT_GT(h->sectionSize(s.section("vwMasterSport")), h->sectionSize(s.section("vwMasterDistance")));
        }
        if (width == 420) {
            // The directory is created first, so the picture of the narrow case can be saved.
            QDir().mkpath(hvtest::outputDir());
            s.grid.grab().save(hvtest::outputDir() + "/grid_auto_width_narrow.png");
        }
    }
}

// The favourites tree: listing a section, adding, deleting and opening favourites through
// the grid and the chart, and the names and sections it refuses to write or delete.
#include "foundation/HVGraph.h"
#include "foundation/HVGrid.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVUtilities.h"
#include "platform/grid/DiaryTable.h"
#include "platform/grid/GridLayout.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QPixmap>

using namespace hv;

namespace {

// Root of all favourites. Each section, such as Log, Chart, Entry or Web, is a subkey, and each
// favourite is a subkey of its section.
const QString kFav = "\\Software\\Halvoran\\RV3\\Favourites";
const QString kGridPath = "\\Software\\Halvoran\\RV3\\Grid";
// The view name is appended directly to the grid path with no separator; the grid's saved layouts
// are subkeys of this view key.
const QString kGridView = kGridPath + "vwMaster";

// Every tree, grid and chart is parented to form, so all of them go away with the fixture.
// gridLoaded counts the tree's grid-loaded notifications.
class FavouritesTree : public ::testing::Test {
protected:
    void SetUp() override {
        form.setObjectName("frmMain");
        table = gridtest::makeTable();
    }

    // With store false the tree still lists and still writes log keys, but it deletes nothing, as
    // the tests below show.
    THVTreeView *makeTree(TDisplayType type, bool store = true) {
        auto *t = new THVTreeView(&form);
        t->SetRegistryPath(kFav);
        t->SetStoreInRegistry(store);
        t->SetDisplayType(type);
        // Each notification bumps the counter; tests use it to see whether opening a log favourite
        // reached the owner.
        t->OnGridLoaded = [this](QObject *) { ++gridLoaded; };
        return t;
    }
    // The log page's grid: its layouts under its own key.
    THVGrid *makeGrid() {
        auto *g = new THVGrid(&form);
        g->setObjectName("Grid");
        g->SetRegistryPath(kGridPath);
        g->SetStoreInRegistry(true);
        gridtest::defineLogView(g->AddTableView("vwMaster")->Data());
        g->ActiveView()->SetDataSet(table.get());
        // Loaded finishes the grid's setup after its view and data are set, so its default layout
        // exists before any test saves over it.
        g->Loaded();
        return g;
    }
    THVGraph *makeGraph() {
        auto *g = new THVGraph(&form);
        g->SetRegistryPath("\\Software\\Halvoran\\RV3\\Graph");
        // The chart writes its favourites under the Chart section of the same root the trees read.
        g->FavouriteRegPath = kFav + "\\Chart";
        g->Loaded();
        return g;
    }
    // Group index of the Sport column: -1 when the view is not grouped, 0 when Sport is the first
    // grouping. This tells which saved layout was loaded.
    static int groupedColumn(THVGrid *g) {
        GridViewData &d = g->ActiveView()->Data();
        return d.Column(d.ColumnIndex("vwMasterSport")).groupIndex;
    }
    // Clicks the node of that name as the user would.
    static void click(THVTreeView *t, const QString &name) {
        const QList<QTreeWidgetItem *> found = t->findItems(name, Qt::MatchExactly);
        // An ASSERT in a void helper only leaves the helper; the calling test goes on after a
        // failure.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        t->setCurrentItem(found.first());
        // Emits clicked by hand because setCurrentItem does not emit it, and a click is what opens
        // a favourite.
        emit t->clicked(t->currentIndex());
    }

    QWidget form;
    std::unique_ptr<DataSet> table;
    int gridLoaded = 0;
};

} // namespace

// Storage is off here, yet listing still works. Only direct subkeys count as favourites: nested
// keys and plain values are ignored.
TEST_F(FavouritesTree, ListsItsSectionSortedWithTheFavouriteImageEvenWithoutStorage) {
    for (const char *name : {"walk", "Bike", "(empty)", "apple"})
        RegWriteString(kFav + "\\Log\\" + name, "GridLayout", name);
    // A value sitting directly on a section key is not a favourite.
    RegWriteString(kFav + "\\Log", "Stray", "a value is not a favourite");
    RegWriteString(kFav + "\\Entry\\Intervals\\Defaults", "Sport", "Run");
    RegWriteString(kFav + "\\Chart\\Weekly\\Chart", "Title", "");

    THVTreeView *t = makeTree(dtEntry, false);
    QList<QIcon> images;
    // Fills the image list up to the favourite index, with only that slot red, so the pixel check
    // below proves every node uses that image.
    for (int i = 0; i <= THVTreeView::FavouriteImageIndex; ++i) {
        QPixmap p(16, 16);
        p.fill(i == THVTreeView::FavouriteImageIndex ? Qt::red : Qt::blue);
        images << QIcon(p);
    }
    t->SetImages(images);

    LoadedControls(&form);
    EXPECT_EQ(t->NodeTexts(), QStringList({"Intervals"})) << "the template's own subkeys are no favourites";

    t->SetDisplayType(dtLog);
    // Sorted without regard to case: the bracket puts "(empty)" first, then apple, Bike and walk.
    EXPECT_EQ(t->NodeTexts(), QStringList({"(empty)", "apple", "Bike", "walk"}));
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = t->topLevelItem(i);
        EXPECT_EQ(THVTreeView::ImageIndex(node), 122);
        EXPECT_EQ(THVTreeView::SelectedIndex(node), 122);
        EXPECT_EQ(node->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        EXPECT_EQ(node->childCount(), 0);
    }

    t->SetDisplayType(dtChart);
    EXPECT_EQ(t->NodeTexts(), QStringList({"Weekly"}));
    t->SetDisplayType(dtWeb);
    EXPECT_TRUE(t->NodeTexts().isEmpty()) << "a missing section lists nothing";
    EXPECT_FALSE(RegKeyExists(kFav + "\\Web")) << "listing creates no key";

    // A favourite added elsewhere shows once the owner refreshes the tree.
    RegWriteString(kFav + "\\Web\\Club", "URL", "https://club.example.org/");
    // Listing is cached per display type until it is refreshed.
    EXPECT_TRUE(t->NodeTexts().isEmpty());
    t->RefreshFavourites();
    EXPECT_EQ(t->NodeTexts(), QStringList({"Club"}));
    delete t;
}

// GetFavourites always returns a list. It is empty when storage is off, the path is empty or the
// section is missing, and it never creates the section.
TEST_F(FavouritesTree, GetFavouritesNeedsStorageAndAPath) {
    RegWriteString(kFav + "\\Log\\Runs", "GridLayout", "Runs");
    RegWriteString(kFav + "\\Log\\Rides", "GridLayout", "Rides");
    struct Case {
        bool store;
        QString path;
        QString section;
        QStringList expected;
    } cases[] = {
        {true, kFav, "Log", {"Runs", "Rides"}},
        {false, kFav, "Log", {}},
        {true, "", "Log", {}},
        {true, kFav, "Web", {}},
        {true, kFav, "log", {"Runs", "Rides"}}, // the store's keys are case-insensitive
    };
    for (const Case &c : cases) {
        THVTreeView t;
        t.SetRegistryPath(c.path);
        t.SetStoreInRegistry(c.store);
        auto list = t.GetFavourites(c.section);
        ASSERT_NE(list, nullptr);
        // Both sides are sorted because the listing order is not under test here.
        QStringList got = *list, want = c.expected;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.store << " " << c.path.toStdString() << " " << c.section.toStdString();
    }
    EXPECT_FALSE(RegKeyExists(kFav + "\\Web"));
}

// A favourite named "(empty)" is listed in both trees, but clicking it loads nothing, notifies no
// one and shows no dialog.
TEST_F(FavouritesTree, EmptyFavouriteIsListedButOpensNothing) {
    THVGrid *grid = makeGrid();
    THVGraph *graph = makeGraph();
    // A grouped layout "Runs" and a chart favourite, both also present as "(empty)".
    grid->ActiveView()->Data().GroupBy(grid->ActiveView()->Data().ColumnIndex("vwMasterSport"));
    grid->SaveLayout("Runs");
    grid->SaveLayout("(empty)");
    // Resets to the default view, so a grouping of -1 shows that no saved layout is loaded yet.
    grid->LoadDefaultView(grid->ActiveView());
    ASSERT_EQ(groupedColumn(grid), -1);
    graph->LeftAxisIndex = 7;
    graph->AddFavourite("(empty)", false);
    graph->AddFavourite("Weekly", false);
    // The chart favourites were saved with axis 7; moving to 2 makes any later load visible.
    graph->LeftAxisIndex = 2;
    for (const char *name : {"Runs", "(empty)"})
        RegWriteString(kFav + "\\Log\\" + name, "GridLayout", name);

    THVTreeView *log = makeTree(dtLog);
    log->FavouriteLog = grid;
    EXPECT_EQ(log->NodeTexts(), QStringList({"(empty)", "Runs"}));
    click(log, "(empty)");
    EXPECT_EQ(groupedColumn(grid), -1);
    EXPECT_EQ(gridLoaded, 0) << "nothing was loaded, so nobody is told";
    click(log, "Runs");
    // Loading Runs restores Sport as the first grouping and notifies the owner exactly once.
    EXPECT_EQ(groupedColumn(grid), 0);
    EXPECT_EQ(gridLoaded, 1);
    EXPECT_EQ(log->LastUsed, "Runs");

    THVTreeView *chart = makeTree(dtChart);
    chart->FavouriteChart = graph;
    EXPECT_EQ(chart->NodeTexts(), QStringList({"(empty)", "Weekly"}));
    click(chart, "(empty)");
    EXPECT_EQ(graph->LeftAxisIndex, 2);
    click(chart, "Weekly");
    EXPECT_EQ(graph->LeftAxisIndex, 7);
    EXPECT_EQ(chart->LastUsed, "Weekly");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

// Log favourites are saved by the grid under its own view key, and the tree always writes a
// GridLayout value naming the layout.
TEST_F(FavouritesTree, LogFavouritesGoThroughTheGridAndAlwaysWriteGridLayout) {
    THVGrid *grid = makeGrid();
    THVTreeView *t = makeTree(dtLog, false);
    t->FavouriteLog = grid;
    grid->ActiveView()->Data().GroupBy(grid->ActiveView()->Data().ColumnIndex("vwMasterSport"));

    // Storage off: the grid keeps the layout and the tree still writes its key.
    t->AddFavourite("Log", "By sport");
    EXPECT_TRUE(RegKeyExists(kGridView + "\\By sport"));
    EXPECT_EQ(RegReadString(kFav + "\\Log\\By sport", "GridLayout", ""), "By sport");
    EXPECT_TRUE(t->NodeTexts().isEmpty()) << "the caller refreshes";
    t->RefreshFavourites();
    EXPECT_EQ(t->NodeTexts(), QStringList({"By sport"}));

    // ...but deletes nothing.
    t->DeleteFavourite("Log", "By sport");
    EXPECT_TRUE(RegKeyExists(kFav + "\\Log\\By sport"));
    EXPECT_TRUE(RegKeyExists(kGridView + "\\By sport"));

    // The grid asks before replacing its layout; the tree's key is written either way.
    hvtest::dialogs().answer(mrNo);
    // Answering No stops the grid from replacing its layout, but the tree's key stays written.
    t->AddFavourite("Log", "By sport");
    EXPECT_EQ(hvtest::dialogs().lastText(), "Favourite already exists.  Do you want to overwrite?");

    // With storage on, deleting removes both the favourite key and the grid's saved layout, while
    // the grid's default layout survives.
    t->SetStoreInRegistry(true);
    t->DeleteFavourite("Log", "By sport");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Log\\By sport"));
    EXPECT_FALSE(RegKeyExists(kGridView + "\\By sport")) << "the grid's layout goes with it";
    EXPECT_TRUE(RegKeyExists(kGridView + "\\HV31_Default"));
}

TEST_F(FavouritesTree, LogFavouriteWithoutAGridStillWritesItsKeyAndTellsTheOwner) {
    THVTreeView *t = makeTree(dtLog);
    // With no grid attached the GridLayout key is still written, and a later click still notifies
    // the owner and sets LastUsed.
    t->AddFavourite("Log", "Season");
    EXPECT_EQ(RegReadString(kFav + "\\Log\\Season", "GridLayout", ""), "Season");
    EXPECT_FALSE(RegKeyExists(kGridView));
    t->RefreshFavourites();
    click(t, "Season");
    EXPECT_EQ(gridLoaded, 1);
    EXPECT_EQ(t->LastUsed, "Season");

    // The template tree opens nothing by a click: the main window does that itself.
    RegWriteString(kFav + "\\Entry\\Easy", "Sport", "Run");
    t->SetDisplayType(dtEntry);
    click(t, "Easy");
    EXPECT_EQ(t->LastUsed, "Season");
    EXPECT_EQ(gridLoaded, 1);
}

// Chart favourites are saved by the chart under a Chart subkey and carry no GridLayout value.
TEST_F(FavouritesTree, ChartFavouritesGoThroughTheChart) {
    THVGraph *graph = makeGraph();
    THVTreeView *t = makeTree(dtChart);
    t->FavouriteChart = graph;
    const QString key = kFav + "\\Chart\\Distance\\Chart";

    graph->LeftAxisIndex = 4;
    t->AddFavourite("Chart", "Distance");
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", -1), 4);
    // The "none" default comes back, proving that no GridLayout value was written.
    EXPECT_EQ(RegReadString(kFav + "\\Chart\\Distance", "GridLayout", "none"), "none");

    graph->LeftAxisIndex = 5;
    hvtest::dialogs().answer(mrNo);
    t->AddFavourite("Chart", "Distance");
    EXPECT_EQ(hvtest::dialogs().lastText(), "Favourite already exists.  Do you want to overwrite?");
    // The refused overwrite leaves the stored axis at 4, not the current 5.
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", -1), 4);

    t->RefreshFavourites();
    click(t, "Distance");
    EXPECT_EQ(graph->LeftAxisIndex, 4);

    // A value of the wrong kind counts as absent: the chart takes its default.
    RegWriteString(kFav + "\\Chart\\Odd\\Chart", "LeftAxisIndex", "four");
    EXPECT_NO_THROW(t->LoadFavourite("Chart", "Odd"));
    // The mistyped value is ignored and the axis becomes 2, not the 4 loaded just before.
    EXPECT_EQ(graph->LeftAxisIndex, 2);

    t->DeleteFavourite("Chart", "Distance");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Chart\\Distance"));
    // Deleting one chart favourite leaves its siblings in place.
    EXPECT_TRUE(RegKeyExists(kFav + "\\Chart\\Odd"));
}

TEST_F(FavouritesTree, OnlyNamedSectionsAndSingleKeyNamesAreWrittenOrDeleted) {
    // Without a browser a web favourite is not stored, but it is still deleted.
    THVTreeView *t = makeTree(dtWeb);
    t->AddFavourite("Web", "Club");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Web\\Club"));
    RegWriteString(kFav + "\\Web\\Club", "URL", "https://club.example.org/");
    t->DeleteFavourite("Web", "Club");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Web\\Club"));
    t->AddFavourite("Entry", "Easy");
    EXPECT_FALSE(RegKeyExists(kFav + "\\Entry"));

    // Sets up a nested key, an ordinary favourite and a key under a section the tree does not
    // know.
    RegWriteString(kFav + "\\Log\\A\\B", "GridLayout", "B");
    RegWriteString(kFav + "\\Log\\C", "GridLayout", "C");
    RegWriteString(kFav + "\\Other\\A", "X", "Y");
    struct Case {
        QString section, name;
    } refused[] = {
        {"log", "C"},     // sections are matched exactly
        {"Other", "A"},   // not a section
        {"", "Log"},      // would remove the whole section
        {"Log", ""},      // the section itself
        {"Log", "A\\B"},  // inside another favourite
        {"Log", "\\"},
    };
    // Each refused pair goes through delete, add and load in turn.
    for (const Case &c : refused) {
        t->DeleteFavourite(c.section, c.name);
        t->AddFavourite(c.section, c.name);
        t->LoadFavourite(c.section, c.name);
    }
    EXPECT_TRUE(RegKeyExists(kFav + "\\Log\\A\\B"));
    EXPECT_TRUE(RegKeyExists(kFav + "\\Log\\C"));
    EXPECT_TRUE(RegKeyExists(kFav + "\\Other\\A"));
    // Log still holds exactly A and C, so none of the refused adds created a key.
    EXPECT_EQ(RegGetKeyNames(kFav + "\\Log").size(), 2);
    // No GridLayout value landed on the section key itself.
    EXPECT_EQ(RegReadString(kFav + "\\Log", "GridLayout", "none"), "none");
    // Three refused pairs name the section Log exactly (empty name, A\B and a lone backslash), and
    // each of their loads notifies the owner once.
    EXPECT_EQ(gridLoaded, 3) << "loads are not refused: only Log loads tell the owner";
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

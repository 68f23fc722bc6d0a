// The grid control: named layouts in the settings, view options, colours and exports.
#include "foundation/HVGrid.h"
#include "foundation/HVUtilities.h"
#include "platform/grid/DiaryTable.h"
#include "platform/grid/GridLayout.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>

using namespace hv;

namespace {

// Settings path given to every grid.
const QString Path = "\\Software\\Halvoran\\RV3\\Grid";
// Layouts are stored under this key, which is the grid path followed by the view name, with one
// subkey per layout.
const QString ViewKey = "\\Software\\Halvoran\\RV3\\GridvwMaster";

class GridControl : public ::testing::Test {
protected:
    // Each test gets a fresh table and a parent form named frmMain. The form name appears in
    // stored layout keys as frmMain.vwMaster.
    void SetUp() override {
        ds = gridtest::makeTable();
        form.setObjectName("frmMain");
    }
    // A grid as the log page builds it: one banded view over the table.
    THVGrid *makeGrid(bool store = true) {
        // The form owns the grid, but the tests delete it themselves because destruction is when
        // the last-used layout is saved.
        auto *g = new THVGrid(&form);
        g->setObjectName("Grid");
        g->SetRegistryPath(Path);
        g->SetStoreInRegistry(store);
        GridTableView *v = g->AddTableView("vwMaster");
        gridtest::defineLogView(v->Data());
        v->SetDataSet(ds.get());
        return g;
    }
    // Data of the active view, which is the single view added in makeGrid.
    GridViewData &data(THVGrid *g) { return g->ActiveView()->Data(); }
    int col(THVGrid *g, const char *name) { return data(g).ColumnIndex(name); }
    // The stored layout value of a named layout, or an empty string when there is none.
    QString stored(const QString &layout) {
        return RegReadString(ViewKey + "\\" + layout, GridLayoutValueName, QString());
    }

    std::unique_ptr<DataSet> ds;
    QWidget form;
};

} // namespace

TEST_F(GridControl, WithoutStorageNothingIsReadOrWritten) {
    // Another grid's list of layouts stays as the unit last filled it.
    THVGrid *stored = makeGrid(true);
    stored->Loaded();
    const QStringList before = stored->GetLayouts();
    ASSERT_EQ(before, QStringList({"HV31_Default"}));
    delete stored;
    // Clears the whole store, so the later check that nothing was written starts from an empty
    // store.
    RegDeleteKeyTree("\\Software");

    THVGrid *g = makeGrid(false);
    g->Loaded();
    g->SaveLayout("Mine");
    g->AddFavourite("Fav", false);
    g->LoadLayout("Mine");
    // With storage off, SaveLayout, AddFavourite and LoadLayout neither read nor write. The list
    // and the current layout stay as they were, and no dialog appears.
    EXPECT_EQ(g->GetLayouts(), before);
    EXPECT_EQ(g->CurrentLayout(), "");
    delete g;
    EXPECT_FALSE(RegKeyExists(ViewKey));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(GridControl, DesignedAndLastUsedLayouts) {
    THVGrid *g = makeGrid();
    g->Loaded();
    // Loaded writes the designed layout as HV31_Default. Last Used31 appears only once the grid is
    // destroyed.
    EXPECT_TRUE(RegKeyExists(ViewKey + "\\HV31_Default"));
    EXPECT_FALSE(RegKeyExists(ViewKey + "\\Last Used31"));
    // The user groups and sorts; the state at the end of the run comes back next time.
    data(g).GroupBy(col(g, "vwMasterSport"));
    data(g).SetSort(col(g, "vwMasterDate"), SortOrder::Descending);
    data(g).Column(col(g, "vwMasterDistance")).alignment = Qt::AlignHCenter;
    delete g;
    // The last-used layout holds the changed alignment, stored as 2. The designed layout keeps the
    // 1 it had.
    EXPECT_EQ(RegReadInteger(ViewKey + "\\Last Used31\\frmMain.vwMaster\\vwMasterDistance", "Alignment", -1), 2);
    EXPECT_EQ(RegReadInteger(ViewKey + "\\HV31_Default\\frmMain.vwMaster\\vwMasterDistance", "Alignment", -1), 1);

    g = makeGrid();
    g->Loaded();
    // The next Loaded picks up the last-used layout, including grouping, sort and alignment.
    EXPECT_EQ(g->CurrentLayout(), "Last Used31");
    EXPECT_EQ(data(g).Column(col(g, "vwMasterSport")).groupIndex, 0);
    EXPECT_EQ(data(g).Column(col(g, "vwMasterDate")).sortOrder, SortOrder::Descending);
    EXPECT_EQ(data(g).Column(col(g, "vwMasterDistance")).alignment, Qt::AlignHCenter);
    EXPECT_EQ(g->GridColour(), gcNone); // saved as it was
    QStringList layouts = g->GetLayouts();
    layouts.sort();
    EXPECT_EQ(layouts, QStringList({"HV31_Default", "Last Used31"}));
    // The designed layout is still there to go back to.
    g->LoadDefaultView(g->ActiveView());
    // Loading the designed layout removes the grouping, so groupIndex is -1 again.
    EXPECT_EQ(data(g).Column(col(g, "vwMasterSport")).groupIndex, -1);
    EXPECT_EQ(g->CurrentLayout(), "HV31_Default");
    delete g;
}

TEST_F(GridControl, LoadingADeletedFavouriteChangesNothing) {
    THVGrid *g = makeGrid();
    g->Loaded();
    g->AddFavourite("Runs");
    g->LoadFavourite("Runs");
    ASSERT_EQ(g->CurrentLayout(), "Runs");
    // Deleting removes the key. Loading the deleted name afterwards leaves the view as it is but
    // still reports that name as current.
    g->DeleteFavourites("Runs");
    EXPECT_FALSE(RegKeyExists(ViewKey + "\\Runs"));
    data(g).GroupBy(col(g, "vwMasterSport"));
    data(g).footerVisible = false;
    const QByteArray before = SaveGridLayout(data(g), gloFilter | gloSummaries);
    g->LoadFavourite("Runs");
    EXPECT_EQ(g->CurrentLayout(), "Runs");
    EXPECT_EQ(SaveGridLayout(data(g), gloFilter | gloSummaries), before);
    EXPECT_FALSE(data(g).footerVisible);
    delete g;
}

TEST_F(GridControl, OnlyLinesInBothDirectionsSurvive) {
    // Grid lines come back only when both directions were saved; horizontal or vertical alone load
    // as none.
    const struct { GridLines saved, loaded; } cases[] = {
        {GridLines::Horizontal, GridLines::None}, {GridLines::Vertical, GridLines::None},
        {GridLines::Both, GridLines::Both}, {GridLines::None, GridLines::None}};
    THVGrid *g = makeGrid();
    for (const auto &c : cases) {
        data(g).gridLines = c.saved;
        g->SaveLayout("Lines");
        // A different value is set before each load so the check sees what the load itself wrote.
        data(g).gridLines = GridLines::Vertical;
        g->LoadLayout("Lines");
        EXPECT_EQ(data(g).gridLines, c.loaded) << int(c.saved);
    }
    // Group footers: only "always visible" is kept, anything else loads as invisible.
    data(g).groupFooters = GroupFootersMode::VisibleWhenExpanded;
    g->SaveLayout("Lines");
    g->LoadLayout("Lines");
    EXPECT_EQ(data(g).groupFooters, GroupFootersMode::Invisible);
    // Missing values load their defaults.
    RegDeleteKeyTree(ViewKey + "\\Bare");
    Registry r;
    // true creates an empty layout key, so every value is missing.
    ASSERT_TRUE(r.OpenKey(ViewKey + "\\Bare", true));
    // WithDetails starts false so the load has to set its default of true.
    g->WithDetails = false;
    g->LoadLayout("Bare");
    EXPECT_FALSE(data(g).autoWidth);
    EXPECT_TRUE(data(g).footerVisible);
    EXPECT_EQ(data(g).groupFooters, GroupFootersMode::AlwaysVisible);
    EXPECT_EQ(data(g).gridLines, GridLines::None);
    EXPECT_TRUE(data(g).previewVisible);
    EXPECT_TRUE(g->WithDetails);
    EXPECT_EQ(g->GridColour(), gcSport);
    delete g;
}

TEST_F(GridControl, AddFavouriteAsksBeforeOverwriting) {
    THVGrid *g = makeGrid();
    // The first add finds no stored layout, so it asks nothing.
    g->AddFavourite("Mine");
    const QString first = stored("Mine");
    data(g).SetSort(col(g, "vwMasterDistance"), SortOrder::Ascending);

    hvtest::dialogs().answer(mrNo);
    g->AddFavourite("Mine");
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().lastText(), "Favourite already exists.  Do you want to overwrite?");
    EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtConfirmation);
    EXPECT_EQ(hvtest::dialogs().shown[0].buttons, mbYes | mbNo);
    EXPECT_EQ(stored("Mine"), first);

    // false skips the question and overwrites, so the dialog count stays at 1.
    g->AddFavourite("Mine", false);
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_NE(stored("Mine"), first);

    data(g).ClearSorting();
    hvtest::dialogs().answer(mrYes);
    g->AddFavourite("Mine");
    // Clearing the sort returns the view to its first state, so the stored layout matches the
    // first one again.
    EXPECT_EQ(stored("Mine"), first);
    delete g;
}

TEST_F(GridControl, FullLayoutComesBackTheSame) {
    THVGrid *g = makeGrid();
    g->Loaded();
    GridViewData &d = data(g);
    // Band 4 is hidden and band 5 shown, along with grouping, sort, filter, summary, alignment,
    // view flags, details and colour. The favourite must bring all of these back.
    d.BandById(4)->visible = false;
    d.BandById(5)->visible = true;
    d.GroupBy(col(g, "vwMasterSport"));
    d.SetSort(col(g, "vwMasterDate"), SortOrder::Ascending);
    d.SetColumnFilter(col(g, "vwMasterSport"), {"Run"});
    d.Column(col(g, "vwMasterDistance")).footerKind = SummaryKind::Average;
    d.Column(col(g, "vwMasterDistance")).alignment = Qt::AlignLeft;
    d.autoWidth = true;
    d.footerVisible = false;
    d.previewVisible = false;
    d.gridLines = GridLines::Both;
    g->WithDetails = false;
    g->SetGridColour(gcEvent);
    g->AddFavourite("Everything");
    // Snapshot that includes filter and summaries, compared after the favourite loads.
    const QByteArray saved = SaveGridLayout(d, gloFilter | gloSummaries);

    g->LoadDefaultView(g->ActiveView());
    // The designed layout restores neither filter nor summaries.
    EXPECT_EQ(d.Column(col(g, "vwMasterDistance")).footerKind, SummaryKind::Average);
    EXPECT_FALSE(d.Filter().isEmpty());
    EXPECT_TRUE(d.BandById(4)->visible);
    // Clears what the designed layout left behind, so the favourite has to restore these itself.
    d.ClearFilter();
    d.Column(col(g, "vwMasterDistance")).footerKind = SummaryKind::Sum;

    g->LoadFavourite("Everything");
    EXPECT_EQ(SaveGridLayout(d, gloFilter | gloSummaries), saved);
    EXPECT_TRUE(d.autoWidth);
    EXPECT_FALSE(d.footerVisible);
    EXPECT_FALSE(d.previewVisible);
    EXPECT_EQ(d.gridLines, GridLines::Both);
    EXPECT_EQ(d.Column(col(g, "vwMasterDistance")).alignment, Qt::AlignLeft);
    EXPECT_FALSE(g->WithDetails);
    EXPECT_EQ(g->GridColour(), gcEvent);
    // With the Run filter on, two rows show, in one group.
    EXPECT_EQ(d.RowCount(), 2);
    EXPECT_EQ(d.GroupCount(), 1);
    delete g;
}

TEST_F(GridControl, NamesWithABackslashAreRefused) {
    THVGrid *g = makeGrid();
    g->AddFavourite("Mine");
    // Every name here contains a backslash. Add, delete and load each refuse with the same
    // message, three dialogs per name.
    for (const QString &name : {QString("..\\..\\Options"), QString("Mine\\Sub"), QString("\\")}) {
        hvtest::dialogs().shown.clear();
        g->AddFavourite(name, false);
        g->DeleteFavourites(name);
        g->LoadFavourite(name);
        EXPECT_EQ(hvtest::dialogs().shown.size(), 3) << name.toStdString();
        EXPECT_EQ(hvtest::dialogs().lastText(), "A layout name cannot contain a backslash (\\).");
    }
    // Blank names do nothing: they would name the key of all layouts.
    g->DeleteFavourites("");
    g->DeleteFavourites("  ");
    EXPECT_TRUE(RegKeyExists(ViewKey + "\\Mine"));
    EXPECT_FALSE(RegKeyExists(ViewKey + "\\Mine\\Sub"));
    // Mine is the only layout: none of the refused names created a key.
    EXPECT_EQ(RegGetKeyNames(ViewKey), QStringList({"Mine"}));
    delete g;
}

TEST_F(GridControl, RowsColouredFromATable) {
    auto sports = std::make_unique<DataSet>();
    sports->AddField("Sport", FieldType::String, 32);
    sports->AddField("Colour", FieldType::Integer);
    sports->CreateDataSet();
    sports->AppendRecord({"Run", 0x0000FF});   // red, as $00BBGGRR
    sports->AppendRecord({"Swim", 0});         // the window colour
    // Position 2 must still be current after the colours are loaded.
    sports->SetRecNo(2);
    THVGrid *g = makeGrid();
    g->Loaded();
    GridViewData &d = data(g);
    GridColumn &sport = d.Column(col(g, "vwMasterSport"));
    // LoadColours maps each Sport value to its colour from the table, and those colours become row
    // backgrounds. A colour of 0 gives the palette's Base colour.
    g->LoadColours(sports.get(), "Colour", "Sport", &sport);
    EXPECT_EQ(sports->RecNo(), 2); // position restored
    auto background = [&](int dataRow) {
        // Dark grey as the starting colour shows whether the grid changed it; a row with no
        // matching sport keeps it.
        QColor bg = Qt::darkGray, fg;
        d.OnGetContentStyle(dataRow, d.Column(0), bg, fg);
        return bg;
    };
    EXPECT_EQ(background(0), QColor(255, 0, 0));                      // Run
    EXPECT_EQ(background(3), g->palette().color(QPalette::Base));     // Swim
    EXPECT_EQ(background(1), QColor(Qt::darkGray));                    // Bike: not in the table

    // Once the table is emptied, RefreshColour drops every colour, so rows keep the colour passed
    // in.
    sports->EmptyDataSet();
    g->RefreshColour();
    EXPECT_EQ(g->ColourCount(), 0);
    EXPECT_EQ(background(0), QColor(Qt::darkGray));
    sports->Close();
    // A closed table yields no colours.
    g->LoadColours(sports.get(), "Colour", "Sport", &sport);
    EXPECT_EQ(background(0), QColor(Qt::darkGray));
    delete g;
}

TEST_F(GridControl, ExportsThroughASaveDialog) {
    THVGrid *g = makeGrid(false);
    data(g).previewVisible = false;
    const QString base = hvtest::homeDir() + "/log";
    // Each export method, with its dialog filter and the extension it adds to a name that has
    // none.
    const struct { void (THVGrid::*fn)(bool); const char *filter; const char *ext; } cases[] = {
        {&THVGrid::ExportToExcel, "Excel (*.xlsx)|*.xlsx", ".xlsx"}, {&THVGrid::ExportToHTML, "HTML (*.html)|*.html", ".html"},
        {&THVGrid::ExportToText, "Text (*.txt)|*.txt", ".txt"}, {&THVGrid::ExportToXML, "XML (*.xml)|*.xml", ".xml"}};
    for (const auto &c : cases) {
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({base});
        (g->*c.fn)(true);
        // The save dialog, then the news that the export is done.
        ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
        // The first dialog is the save request, with no default name.
        const DialogRequest &save = hvtest::dialogs().shown.first();
        EXPECT_EQ(save.kind, DialogRequest::SaveFile);
        EXPECT_EQ(save.filter, c.filter);
        EXPECT_EQ(save.defaultValue, "");
        EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtInformation);
        EXPECT_EQ(hvtest::dialogs().lastText(), hv::ExportFinishedText(base + c.ext));
        EXPECT_EQ(g->LastExportFileName(), base + c.ext);
        EXPECT_TRUE(QFile::exists(base + c.ext)) << c.ext;
    }
    QFile f(base + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text export writes comma-separated values with a header and CR LF line ends.
    EXPECT_TRUE(f.readAll().startsWith("Date,Sport,Distance,Duration\r\n02/03/2026,Run,10,00:50:00\r\n"));
    // Cancel does nothing, and tells nothing.
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answerFiles({});
    // The empty answer cancels, so the last file name is still the .xml from the loop and only the
    // save dialog was shown.
    g->ExportToText(false);
    EXPECT_EQ(g->LastExportFileName(), base + ".xml");
    EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
    delete g;
}

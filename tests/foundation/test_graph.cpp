// The diary chart: settings and favourites in the store, stacking, zoom steps, marks, pie, pictures.
#include "foundation/HVGraph.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/image/Jpeg.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

using hv::Series;
using hv::SeriesType;

namespace {

// Settings key of the chart. LoadChartSettings and SaveChartSettings use its Chart subkey.
const QString kPath = "\\Software\\Halvoran\\RV3\\Graph";
// A favourite named N is stored under this path as N\Chart.
const QString kFavourites = "\\Software\\Halvoran\\RV3\\Favourites\\Chart";

// Every test builds its chart this way. The fixed size gives picture exports a known size, both
// store paths are set, and Loaded is called last so setup is finished before a test changes
// anything.
std::unique_ptr<THVGraph> NewGraph() {
    auto g = std::make_unique<THVGraph>();
    g->resize(800, 500);
    g->SetRegistryPath(kPath);
    g->FavouriteRegPath = kFavourites;
    g->Loaded();
    return g;
}

// Copies out the X values so whole vectors can be compared.
std::vector<double> Xs(const Series &s) { return s.XValues(); }

} // namespace

TEST(THVGraph, StackItFillsGapsSoBarSeriesShareTheirPlaces) {
    auto g = NewGraph();
    Series &a = g->AddSeries(SeriesType::Bar, "Ann Duration");
    Series &b = g->AddSeries(SeriesType::Bar, "Bob Duration");
    Series &line = g->AddSeries(SeriesType::Line, "Heart");
    a.AddXY(1, 10, "one");
    a.AddXY(2, 20, "two");
    b.AddXY(2, 5, "two");
    b.AddXY(3, 7, "three");
    line.AddXY(9, 1);
    g->SetStacked(ssAbove);
    // Stacking fills every bar series up to the union of the X values of all bar series. Here a
    // has 1,2 and b has 2,3, so both become 1,2,3.
    EXPECT_EQ(Xs(a), std::vector<double>({1, 2, 3}));
    EXPECT_EQ(Xs(b), std::vector<double>({1, 2, 3}));
    // The added points have Y 0, an empty label and the series colour. In a, the point at X 3 is
    // index 2. In b, the point at X 1 is index 0, and b's own value 5 moves to index 1.
    EXPECT_EQ(a.Y(2), 0);
    EXPECT_EQ(a.Label(2), "");
    EXPECT_EQ(b.Y(0), 0);
    EXPECT_EQ(b.Y(1), 5);
    EXPECT_EQ(b.PointColor(0), b.Color);
    EXPECT_EQ(Xs(line), std::vector<double>({9}));  // only bars are filled
    EXPECT_EQ(a.BarMode, hv::MultiBar::Stacked);

    // Each stack style maps to one bar mode on the series. ssAbove was already checked above as
    // Stacked.
    const std::pair<TStackStyle, hv::MultiBar> modes[] = {{ssBehind, hv::MultiBar::None}, {ssSide, hv::MultiBar::Side},
                                                         {ssPercentage, hv::MultiBar::Stacked100}};
    for (const auto &[style, mode] : modes) {
        g->SetStacked(style);
        EXPECT_EQ(b.BarMode, mode);
    }
    // The grid follows ShowAxisGrid.
    g->SetShowAxisGrid(false);
    // The grid flag reaches the axes through StackIt, which is called here after the flag changes.
    g->StackIt();
    EXPECT_FALSE(g->BottomAxis().GridVisible);
    EXPECT_FALSE(g->LeftAxis().GridVisible);
}

TEST(THVGraph, ZoomStepsAndPercentages) {
    auto g = NewGraph();
    Series &s = g->AddSeries(SeriesType::Line, "Distance");
    // 101 points from 0 to 100 with Y cycling 0 to 9 give both axes a range to zoom within.
    for (int i = 0; i <= 100; ++i)
        s.AddXY(i, i % 10);
    // Layout fixes the automatic axis ranges. These are kept as the full, unzoomed range.
    g->Layout();
    const double h0 = g->BottomAxis().Minimum, h1 = g->BottomAxis().Maximum;
    const double v0 = g->LeftAxis().Minimum, v1 = g->LeftAxis().Maximum;

    // A vertical zoom narrows only the left axis and leaves the bottom axis unchanged.
    g->ZoomType = ztVertical;
    g->ZoomIn();
    EXPECT_NEAR(g->BottomAxis().Minimum, h0, 1e-9);
    EXPECT_NEAR(g->BottomAxis().Maximum, h1, 1e-9);
    EXPECT_GT(g->LeftAxis().Minimum, v0);
    EXPECT_LT(g->LeftAxis().Maximum, v1);

    // 100 only restores.
    g->Zoom(100);
    EXPECT_FALSE(g->Zoomed());
    g->Layout();
    EXPECT_DOUBLE_EQ(g->BottomAxis().Minimum, h0);
    EXPECT_DOUBLE_EQ(g->LeftAxis().Maximum, v1);

    // 200 in both directions shows the lower-left quarter.
    g->ZoomType = ztBoth;
    // With the bottom axis at 0..100, a zoom of 200 keeps the minimum at 0 and moves the maximum
    // to about 50. The check allows 1% of the range.
    g->Zoom(200);
    EXPECT_NEAR(g->BottomAxis().Minimum, h0, 1e-9);
    EXPECT_NEAR(g->BottomAxis().Maximum, (h0 + h1) / 2, (h1 - h0) * 0.01);
    EXPECT_NEAR(g->LeftAxis().Minimum, v0, 1e-9);
    EXPECT_NEAR(g->LeftAxis().Maximum, (v0 + v1) / 2, (v1 - v0) * 0.01);

    // Moves shift by whole steps; Restore brings back the full range.
    g->Restore();
    // MoveRight shifts only the bottom axis; the left minimum stays where it was.
    g->MoveRight();
    EXPECT_GT(g->BottomAxis().Minimum, h0);
    EXPECT_NEAR(g->LeftAxis().Minimum, v0, 1e-9);
    g->Restore();
    g->Layout();
    EXPECT_DOUBLE_EQ(g->BottomAxis().Minimum, h0);
}

TEST(THVGraph, DurationAxisRangeIsInHours) {
    auto g = NewGraph();
    g->LeftScaleDateTime = true;
    // Duration scales are entered in hours and kept in days on the axis, so 5 hours gives a
    // maximum of 5/24, about 0.2083.
    g->SetLeftScaleMax(5);
    g->SetLeftScaleAuto(false);
    EXPECT_FALSE(g->LeftAxis().Automatic);
    EXPECT_DOUBLE_EQ(g->LeftAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(g->LeftAxis().Maximum, 5.0 / 24);
    // Layout keeps the fixed range instead of computing it again.
    g->Layout();
    EXPECT_DOUBLE_EQ(g->LeftAxis().Maximum, 5.0 / 24);

    g->RightScaleDateTime = false;
    // Without the date-time flag, the right maximum is taken as given.
    g->SetRightScaleMax(250);
    g->SetRightScaleAuto(false);
    EXPECT_DOUBLE_EQ(g->RightAxis().Maximum, 250);
    g->SetRightScaleAuto(true);
    EXPECT_TRUE(g->RightAxis().Automatic);
    // A maximum at or below the minimum is not taken.
    g->SetLeftScaleMax(0);
    EXPECT_EQ(g->LeftScaleMax(), 5);
}

TEST(THVGraph, MarkFormatters) {
    auto g = NewGraph();
    Series &a = g->AddSeries(SeriesType::Bar, "Below Zone");
    Series &b = g->AddSeries(SeriesType::Bar, "In Zone");
    // Tag 2 shows each value as a share of the sum over all Tag 2 series at that point. At point 1
    // the values 1 and 3 sum to 4, giving 25.0% and 75.0%.
    a.Tag = b.Tag = 2;
    a.AddXY(1, 0);
    b.AddXY(1, 0);
    a.AddXY(2, 1);
    b.AddXY(2, 3);
    g->SetShowValues(true);
    EXPECT_TRUE(a.Marks.Visible);
    EXPECT_EQ(a.MarkText(0), a.DefaultMarkText(0));  // every series 0: the default text stays
    EXPECT_EQ(a.MarkText(1), "25.0%");
    EXPECT_EQ(b.MarkText(1), "75.0%");

    Series &d = g->AddSeries(SeriesType::Bar, "Duration");
    // Tag 1 shows a duration, stored as a fraction of a day, as hours:minutes:seconds, with the
    // hours not wrapped at 24.
    d.Tag = 1;
    // 1/24 is one hour and (25*3600+61)/86400 is 25:01:01. 59 minutes 59.6 seconds rounds up to a
    // whole hour.
    const struct { double value; const char *text; } durations[] = {
        {(59 * 60 + 30) / 86400.0, "0:59:30"},   // the hour is not raised half a minute early
        {(59 * 60 + 59.6) / 86400.0, "1:00:00"},
        {1.0 / 24, "1:00:00"},
        {(25 * 3600 + 61) / 86400.0, "25:01:01"},
        {0, "0:00:00"}};
    // Each value goes at X equal to the count so far, so mark i belongs to durations[i].
    for (const auto &c : durations)
        d.AddXY(d.Count(), c.value);
    // The new series gets its mark format when the chart is stacked again, before its texts are
    // read.
    g->StackIt();
    for (int i = 0; i < int(std::size(durations)); ++i)
        EXPECT_EQ(d.MarkText(i), durations[i].text) << i;

    Series &v = g->AddSeries(SeriesType::Line, "Distance");
    // An untagged line series shows the value with two decimals, so 12.345 becomes 12.35.
    v.AddXY(0, 12.345);
    g->StackIt();
    EXPECT_EQ(v.MarkText(0), "12.35");
}

TEST(THVGraph, MissingSettingsGiveTheLoadDefaults) {
    auto g = NewGraph();
    // ZoomType is set to ztBoth first so the check shows that loading replaced it with the
    // default.
    g->ZoomType = ztBoth;
    int loaded = 0;
    g->OnSettingsLoaded = [&](THVGraph &) { ++loaded; };
    // With nothing stored, loading with true sets each setting checked here to its default and
    // calls OnSettingsLoaded once.
    g->LoadChartSettings(true);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(g->ZoomType, ztHorizontal);
    EXPECT_EQ(g->DateRangeIndex, 9);
    EXPECT_EQ(g->Stacked(), ssSide);
    EXPECT_EQ(g->LeftAxisIndex, 2);
    EXPECT_EQ(g->RightAxisIndex, 3);
    EXPECT_EQ(g->SummariseByIndex, 0);
    EXPECT_EQ(g->ArrangeByIndex, 1);
    EXPECT_EQ(g->StyleLeftIndex, 3);
    EXPECT_EQ(g->StyleRightIndex, 3);
    EXPECT_TRUE(g->FilterVisible);
    EXPECT_FALSE(g->ShowValues());
    EXPECT_TRUE(g->LeftScaleAuto());
    EXPECT_EQ(g->LeftScaleMax(), 100);
    EXPECT_EQ(g->DistanceConversion, dcDefault);
    // Loading with false does not call the event.
    g->LoadChartSettings(false);
    EXPECT_EQ(loaded, 1);
}

TEST(THVGraph, SettingsRoundTripThroughTheStore) {
    {
        auto g = NewGraph();
        int saved = 0;
        // The event runs before the values are written, so whatever the handler sets is stored
        // too.
        g->OnSettingsSaved = [&](THVGraph &graph) {
            ++saved;
            graph.SportValue = "Run,Bike";  // the owner copies its choices in first
        };
        g->Title.Text = QStringList{"Weekly", "hours"};
        // The colour is stored as a $00BBGGRR integer: red 0x11, green 0x22 and blue 0x33 become
        // 0x332211.
        g->Title.Color = QColor(0x11, 0x22, 0x33);
        g->SetStacked(ssPercentage);
        g->ZoomType = ztVertical;
        g->DateRangeIndex = 4;
        g->LeftAxisIndex = 7;
        g->DistanceConversion = dcMile;
        g->SetLeftScaleMax(42);
        g->SetLeftScaleAuto(false);
        g->FilterStartDate = EncodeDate(2014, 3, 1);
        g->Aspect.View3D = true;
        g->SetShowValues(true);
        g->SaveChartSettings();
        EXPECT_EQ(saved, 1);
        // With storage on, the chart saves again when this block ends and it is destroyed. That is
        // why the later DateRangeIndex of 5 is the value that loads.
        g->SetStoreInRegistry(true);
        g->DateRangeIndex = 5;  // written again when the chart goes away, without the event
    }
    EXPECT_EQ(RegReadInteger(kPath + "\\Chart", "TextColor", 0), 0x332211);
    auto g = NewGraph();
    g->LoadChartSettings(true);
    EXPECT_EQ(g->Title.Text, QStringList({"Weekly", "hours"}));
    EXPECT_EQ(g->Title.Color, QColor(0x11, 0x22, 0x33));
    // On load, the title colour is also applied to the bottom axis labels.
    EXPECT_EQ(g->BottomAxis().LabelColor, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(g->Stacked(), ssPercentage);
    EXPECT_EQ(g->ZoomType, ztVertical);
    EXPECT_EQ(g->DateRangeIndex, 5);
    EXPECT_EQ(g->LeftAxisIndex, 7);
    EXPECT_EQ(g->SportValue, "Run,Bike");
    EXPECT_EQ(g->DistanceConversion, dcMile);
    EXPECT_EQ(g->LeftScaleMax(), 42);
    EXPECT_FALSE(g->LeftScaleAuto());
    EXPECT_DOUBLE_EQ(g->FilterStartDate, EncodeDate(2014, 3, 1));
    EXPECT_TRUE(g->Aspect.View3D);
    EXPECT_TRUE(g->ShowValues());
}

TEST(THVGraph, SettingsStoredAsAnotherKindLoadAsTheirDefaults) {
    {
        auto g = NewGraph();
        g->ArrangeByIndex = 4;
        g->StyleLeftIndex = 1;
        g->StyleRightIndex = 2;
        g->SetShowValues(true);
        g->FilterStartDate = EncodeDate(2014, 3, 1);
        g->FilterEndDate = EncodeDate(2014, 4, 1);
        g->SetLeftScaleMax(42);
        g->SetRightScaleMax(43);
        g->SetLeftScaleMin(5);
        g->SetRightScaleMin(6);
        g->SetLeftScaleAuto(false);
        g->SetRightScaleAuto(false);
        g->UseTodayAsEndDate = true;
        g->SaveChartSettings();
    }
    // An edited settings file: texts where numbers were, numbers where the texts and the
    // dates were.
    hv::Registry reg;
    // false means the key must already exist from the save above. At least 13 values are required
    // so the swap below covers the settings being checked.
    ASSERT_TRUE(reg.OpenKey(kPath + "\\Chart", false));
    const QStringList names = reg.GetValueNames();
    ASSERT_GE(names.size(), 13);
    for (const QString &name : names) {
        if (reg.GetDataType(name) == hv::RegDataType::DWord)
            reg.WriteString(name, "abc");
        else
            reg.WriteInteger(name, 7);
    }

    auto g = NewGraph();
    // start and end are the dates a new chart begins with; a value of the wrong kind must leave
    // them alone.
    const TDateTime start = g->FilterStartDate, end = g->FilterEndDate;
    // Each value of the wrong kind is read as its default instead of making the load fail.
    ASSERT_NO_THROW(g->LoadChartSettings(true));
    EXPECT_EQ(g->ArrangeByIndex, 1);
    EXPECT_EQ(g->StyleLeftIndex, 3);
    EXPECT_EQ(g->StyleRightIndex, 3);
    EXPECT_FALSE(g->ShowValues());
    EXPECT_EQ(g->FilterStartDate, start);
    EXPECT_EQ(g->FilterEndDate, end);
    EXPECT_TRUE(g->LeftScaleAuto());
    EXPECT_TRUE(g->RightScaleAuto());
    EXPECT_EQ(g->LeftScaleMin(), 0);
    EXPECT_EQ(g->RightScaleMin(), 0);
    EXPECT_EQ(g->LeftScaleMax(), 100);
    EXPECT_EQ(g->RightScaleMax(), 100);
    EXPECT_FALSE(g->UseTodayAsEndDate);
}

TEST(THVGraph, FavouritesNeedTheirPathAndAskBeforeOverwriting) {
    auto g = NewGraph();
    // A favourites path of only spaces counts as none. Adding and loading then do nothing: no
    // dialog appears, and no key is created at the root or under the spaces.
    g->FavouriteRegPath = "  ";
    g->LeftAxisIndex = 11;
    g->AddFavourite("Weekly");
    g->LoadFavourite("Weekly");
    EXPECT_EQ(g->LeftAxisIndex, 11);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_FALSE(RegKeyExists("\\Weekly\\Chart"));
    EXPECT_FALSE(RegKeyExists("  \\Weekly\\Chart"));

    g->FavouriteRegPath = kFavourites;
    const QString key = kFavourites + "\\Weekly\\Chart";
    g->AddFavourite("Weekly");
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", 0), 11);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    g->LeftAxisIndex = 12;
    // An existing name asks first. No keeps the stored 11; Yes writes 12.
    hvtest::dialogs().answer(mrNo);
    g->AddFavourite("Weekly");
    EXPECT_EQ(hvtest::dialogs().lastText(), "Favourite already exists.  Do you want to overwrite?");
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", 0), 11);
    hvtest::dialogs().answer(mrYes);
    g->AddFavourite("Weekly");
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", 0), 12);

    g->LeftAxisIndex = 1;
    // Loading a favourite replaces the settings and undoes the zoom, so the bottom axis is
    // automatic again after ZoomIn.
    g->SetStacked(ssAbove);
    g->ZoomIn();
    g->LoadFavourite("Weekly");
    EXPECT_EQ(g->LeftAxisIndex, 12);
    EXPECT_TRUE(g->BottomAxis().Automatic);
}

TEST(THVGraph, AddDefaultWritesWithoutAskingOrTellingTheOwner) {
    auto g = NewGraph();
    int saved = 0;
    g->OnSettingsSaved = [&](THVGraph &) { ++saved; };
    g->Title.Text = QStringList{"Mine"};
    g->SportValue = "Swim";
    g->SetStacked(ssAbove);
    // AddDefault writes a favourite straight from its arguments, with the name as the title and
    // the second argument as LeftAxisIndex. The second call with the same name overwrites 4 with 5
    // without asking.
    g->AddDefault("Distance by Week", 4, 0, 2, 1, 3, 0, false, true, false);
    g->AddDefault("Distance by Week", 5, 0, 2, 1, 3, 0, false, true, false);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // The chart's own title is untouched; only the favourite key was written. That key gets fixed
    // values, such as ssSide and no sports.
    EXPECT_EQ(g->Title.Text, QStringList({"Mine"}));
    const QString key = kFavourites + "\\Distance by Week\\Chart";
    EXPECT_EQ(RegReadString(key, "Title", ""), "Distance by Week");
    EXPECT_EQ(RegReadInteger(key, "LeftAxisIndex", -1), 5);
    EXPECT_EQ(RegReadInteger(key, "SummariseByIndex", -1), 2);
    EXPECT_EQ(RegReadInteger(key, "StyleRightIndex", -1), 0);
    EXPECT_EQ(RegReadInteger(key, "StackStyle", -1), int(ssSide));
    EXPECT_EQ(RegReadInteger(key, "DateRangeIndex", -1), 0);
    EXPECT_EQ(RegReadString(key, "SportValueIndices", "x"), "");
    EXPECT_TRUE(RegReadBool(key, "ShowValues", false));
    EXPECT_FALSE(RegReadBool(key, "ChartColour", true));
    EXPECT_FALSE(RegReadBool(key, "ZeroValues", true));
    g->OnSettingsSaved = nullptr;
    g->SaveChartSettings();
    EXPECT_EQ(RegReadInteger(kPath + "\\Chart", "StackStyle", -1), int(ssSide));
}

TEST(THVGraph, SeriesActiveStateIsKeptWhenAsked) {
    auto g = NewGraph();
    Series &a = g->AddSeries(SeriesType::Line, "Ann Distance");
    a.Active = false;
    // Without StoreSeries, no Series key is written.
    g->SaveSeriesSettings();
    EXPECT_FALSE(RegKeyExists(kPath + "\\Series"));
    g->StoreSeries = true;
    g->SaveSeriesSettings();
    a.Active = true;
    // Loading applies the stored inactive state over the true set just before.
    g->LoadSeriesSettings();
    EXPECT_FALSE(a.Active);
}

TEST(THVGraph, NoSaveAtDestructionWithoutAPath) {
    {
        auto g = NewGraph();
        // A path of only spaces counts as no path, so the save at destruction writes nothing.
        g->SetRegistryPath("   ");
        g->SetStoreInRegistry(true);
    }
    EXPECT_FALSE(RegKeyExists("\\Chart"));
    EXPECT_FALSE(RegKeyExists("   \\Chart"));
}

TEST(THVGraph, PieSumsGroupsOfTheTable) {
    hv::DataSet table;
    hv::Field *sport = table.AddField("Sport", hv::FieldType::String, 32);
    hv::Field *duration = table.AddField("Duration", hv::FieldType::DateTime);
    table.AddField("Distance", hv::FieldType::Float);
    table.CreateDataSet();
    const struct { const char *sport; double hours; double km; } rows[] = {
        {"Run", 1, 10}, {"Bike", 2, 60}, {"Run", 0.5, 6}, {"Swim", 0.75, 2}};
    for (const auto &r : rows)
        table.AppendRecord({r.sport, EncodeDate(2014, 1, 6) + r.hours / 24, r.km});
    // The table's record position must be the same after the pie is drawn.
    table.SetRecNo(2);
    auto g = NewGraph();
    g->DataSet = &table;
    g->AddSeries(SeriesType::Pie, "Duration");
    g->DrawPie(sport, table.FieldByName("Distance"));
    EXPECT_EQ(g->GetPieValues(), QStringList({"Run=16", "Bike=60", "Swim=2"}));
    EXPECT_EQ(table.RecNo(), 2);

    // Each duration is the date plus a fraction of a day, and only the fraction counts. Run's 1
    // and 0.5 hours give 1.5, Bike gives 2.
    g->DrawPie(sport, duration);  // durations: the time of day, in hours on the chart
    Series &pie = g->SeriesAt(0);
    ASSERT_EQ(pie.Count(), 3);
    EXPECT_EQ(pie.Label(0), "Run");
    EXPECT_NEAR(pie.Y(0), 1.5, 1e-9);
    EXPECT_NEAR(pie.Y(1), 2, 1e-9);

    // CountNotSum counts rows per group instead: two Run rows, and one each for Bike and Swim.
    g->CountNotSum = true;
    EXPECT_EQ(g->GetPieValues(), QStringList({"Run=2", "Bike=1", "Swim=1"}));

    g->AddSeries(SeriesType::Pie, "Second");
    // With more than one series, DrawPie does nothing, so the first pie keeps its 1.5.
    g->DrawPie(sport, table.FieldByName("Distance"));  // more than one series: nothing
    EXPECT_NEAR(pie.Y(0), 1.5, 1e-9);
}

TEST(THVGraph, PictureExportsThroughTheSaveDialog) {
    auto g = NewGraph();
    Series &s = g->AddSeries(SeriesType::Bar, "Ann Duration");
    s.AddXY(1, 2, "Week 1");
    s.AddXY(2, 3, "Week 2");
    const QString dir = hvtest::homeDir();
    // The scripted dialog returns a name without an extension, and the export adds .jpg.
    hvtest::dialogs().answerFiles({dir + "/chart"});
    g->ExportToJPEG();
    EXPECT_EQ(g->LastExportFileName(), dir + "/chart.jpg");
    EXPECT_FALSE(hv::LoadJpeg(dir + "/chart.jpg").isNull());
    ASSERT_FALSE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(hvtest::dialogs().shown.last().filter, "JPEG (*.jpg)|*.jpg");

    // An empty answer is a cancel: nothing is written and the last file name stays.
    hvtest::dialogs().answerFiles({});
    g->ExportToBitmap();
    EXPECT_EQ(g->LastExportFileName(), dir + "/chart.jpg");

    hvtest::dialogs().answerFiles({dir + "/chart.svg"});
    g->ExportToMetaFile();
    EXPECT_TRUE(QFileInfo(dir + "/chart.svg").size() > 0);
    hvtest::dialogs().answerFiles({dir + "/chart.bmp"});
    g->ExportToBitmap();
    // The bitmap has the chart's pixel size, the 800 by 500 set in NewGraph.
    EXPECT_EQ(QImage(dir + "/chart.bmp").size(), g->size());
    // SaveToJPEG writes straight to the given path, with no dialog.
    g->SaveToJPEG(dir + "/direct.jpg");
    EXPECT_TRUE(QFileInfo::exists(dir + "/direct.jpg"));
}

// The heart page: its grid grouped by ISO week, the choice of device chart for a recording
// (with doubles standing in for the charts of other families), the commands' enabled states
// and their broadcast to the charts, and the training-zone click.
#include "LogFixture.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_Heart.h"
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartChart.h"
#include "recordings/Unit_GarminFit.h"
#include "foundation/HVWebBrowser.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>

namespace {

// A device chart that records what it was asked.
class TDoubleChart : public THeartChart {
public:
    explicit TDoubleChart(QWidget *AOwner = nullptr) : THeartChart(AOwner) {}
    // Does nothing, so a refresh adds no entry to Calls.
    void RefreshChart() override {}
    void LoadFile(const QString &, const QString &AFileName, const QString &) override {
        // Records only the file name, not the folder, so expectations such as "load:a.HRM" do not
        // depend on GetFilesFolder().
        Calls << "load:" + ExtractFileName(AFileName);
    }
    // Joins the names with commas in the order given, e.g. b.gf3 then c.gf3 gives
    // "files:b.gf3,c.gf3".
    void LoadFiles(const QStringList &AFiles) override {
        QStringList names;
        for (const QString &f : AFiles)
            names << ExtractFileName(f);
        Calls << "files:" + names.join(",");
    }
    void ResetChart() override { Calls << "reset"; }
    // Accumulates over the whole test; steps compare its last entry or the slice after a
    // remembered size.
    QStringList Calls;
};

// Builds the log window after pointing every listed device family's chart factory at TDoubleChart,
// installs the chart and heart pages, and captures each athlete-zones request instead of opening
// anything.
struct HeartPageTest : logtest::LogWindow {
    // Copy of the global reader table taken in SetUp and written back in TearDown, because SetUp
    // overwrites its chart factories.
    TDeviceReaders savedReaders;
    // Each entry is the flag one hook call received, in call order, so tests can check both how
    // many calls came and which kind.
    QList<bool> zoneCalls;   // OpenAthleteZones: power

    void SetUp() override {
        LogWindow::SetUp();
        // Saved before the loop below replaces the factories, so TearDown can restore exactly what
        // was there.
        savedReaders = DeviceReaders();
        // Factories are indexed by the enum's value; each one returns a new TDoubleChart owned by
        // the widget it is given.
        for (TDeviceChart kind : {TDeviceChart::Polar, TDeviceChart::Garmin, TDeviceChart::Suunto, TDeviceChart::Cardio,
                                  TDeviceChart::iBike, TDeviceChart::Moxy, TDeviceChart::Timex})
            DeviceReaders().Charts[size_t(kind)] = [](QWidget *AParent) -> THeartChart * {
                return new TDoubleChart(AParent);
            };
        // The factories are replaced before the pages are installed and the window is created.
        InstallChartPage();
        InstallHeartPage();
        // Replaces the zones hook so a click that would open the athlete's zones only appends its
        // power flag to zoneCalls.
        TfrmMain::Hooks().OpenAthleteZones = [this](bool APower) { zoneCalls << APower; };
        // The files folder must exist before AddRecording or AddTrack writes recordings into it.
        ForceDirectories(GetFilesFolder());
    }
    void TearDown() override {
        // The window is torn down first; only then are the global factories restored for later
        // tests.
        LogWindow::TearDown();
        DeviceReaders() = savedReaders;
    }
    // The real Garmin chart (its positions feed the map), before the window is made.
    void UseRealGarmin() {
        // Only the Garmin slot changes; the other families keep their TDoubleChart factories.
        DeviceReaders().Charts[size_t(TDeviceChart::Garmin)] = [](QWidget *AParent) -> THeartChart * {
            return new THVGarminChart(AParent);
        };
    }
    THeartPage &Heart() { return *HeartPage(); }
    // The cast holds only for charts made by the TDoubleChart factories installed in SetUp.
    TDoubleChart *Chart(int AIndex) { return static_cast<TDoubleChart *>(Heart().Chart(AIndex)); }
    // Adds an exercise, stores AFile as its heart file and, unless ACreate is false, creates an
    // empty file of that name in the files folder; returns the exercise's key.
    qint64 AddRecording(TDateTime AWhen, const QString &AFile, const QString &ASport = "Run", bool ACreate = true) {
        const qint64 key = AddExercise(AWhen, ASport, 1, 10);
        TExerciseTables &t = Tables();
        // Locate moves the master cursor to the new key, so the Edit and Post below change that
        // record and not another.
        EXPECT_TRUE(t.cdsMaster->Locate("Key", key));
        t.cdsMaster->Edit();
        t.cdsMasterheartfile->SetAsString(AFile);
        t.cdsMaster->Post();
        if (ACreate) {
            // The file is left empty and is closed when f goes out of scope; only its existence
            // matters.
            QFile f(GetFilesFolder() + AFile);
            f.open(QIODevice::WriteOnly);
        }
        return key;
    }
    // The heart grid's data row of a heart file.
    int Row(const QString &AFile) {
        // Uses the master's heart-file field index as the column in cdsHeart and scans linearly; a
        // duplicate name yields its first row, and no match yields -1.
        hv::DataSet *heart = Tables().cdsHeart;
        const int field = Tables().cdsMasterheartfile->Index();
        for (int r = 0; r < heart->RecordCount(); ++r)
            if (heart->ValueAt(r, field).toString() == AFile)
                return r;
        return -1;
    }
    // Looks the action up by object name under the form; a name the form lacks gives null.
    QAction *Action(const QString &AName) { return form->findChild<QAction *>(AName); }
};

} // namespace

TEST(HeartWeeks, IsoWeekKeysAndTexts) {
    // Fixes the clock at Wednesday 15 April 2015, in ISO week 16, so "This Week" and "Last Week"
    // are computed against a known date.
    hv::setClock([] { return EncodeDateTime(2015, 4, 15, 10, 0, 0, 0); });
    // Each case gives a date, its key as ISO year times 100 plus week, and the caption, which
    // names the week's Monday except in the current and the previous week. E.g. 2016-01-01 lies in
    // 2015's week 53, so its key is 201553.
    const struct {
        TDateTime date;
        int key;
        QString text;
    } cases[] = {
        {EncodeDate(2014, 12, 29), 201501, "Week 1: " + DateToStr(EncodeDate(2014, 12, 29))},
        {EncodeDate(2015, 1, 4), 201501, "Week 1: " + DateToStr(EncodeDate(2014, 12, 29))},
        {EncodeDate(2014, 12, 28), 201452, "Week 52: " + DateToStr(EncodeDate(2014, 12, 22))},
        {EncodeDate(2016, 1, 1), 201553, "Week 53: " + DateToStr(EncodeDate(2015, 12, 28))},
        {EncodeDate(2015, 4, 13), 201516, "This Week"},
        {EncodeDate(2015, 4, 19), 201516, "This Week"},
        {EncodeDate(2015, 4, 12), 201515, "Last Week"},
        {EncodeDate(2015, 4, 5), 201514, "Week 14: " + DateToStr(EncodeDate(2015, 3, 30))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HeartWeekKey(c.date), c.key) << DateToStr(c.date).toStdString();
        EXPECT_EQ(HeartWeekText(c.date), c.text) << DateToStr(c.date).toStdString();
    }
    // The upper-case .HRM maps to the Polar chart and .gf3 to the Garmin one; .fit and an empty
    // name map to -1, meaning no chart.
    EXPECT_EQ(HeartChartOfFile("a.HRM"), hcPolar);
    EXPECT_EQ(HeartChartOfFile("b.gf3"), hcGarmin);
    EXPECT_EQ(HeartChartOfFile("c.fit"), -1);
    EXPECT_EQ(HeartChartOfFile(""), -1);
    // Clears the fixed clock so later tests read the real time.
    hv::setClock({});
}

TEST_F(HeartPageTest, GroupsByIsoWeekNewestFirst) {
    Create(apHeart);
    // Names come from arg without zero padding, e.g. 2015-1-4.gf3; no files are created, because
    // grouping reads only the table.
    for (const auto &[y, m, d] : {std::tuple{2014, 12, 22}, {2014, 12, 29}, {2015, 1, 4}, {2015, 1, 6}, {2016, 1, 1}})
        AddRecording(logtest::At(y, m, d), QStringLiteral("%1-%2-%3.gf3").arg(y).arg(m).arg(d), "Run", false);
    AddExercise(logtest::At(2015, 1, 5), "Run", 1, 5);   // no recording: not listed
    Show();
    hv::GridViewData &d = Heart().vwHeart->Data();
    // Rebuilt explicitly before the groups are read.
    d.Rebuild();
    // Five recordings fall into four ISO weeks: 2014-12-29 and 2015-01-04 share week 1 of 2015,
    // 2015-01-06 is in week 2, and 2016-01-01 is in week 53 of 2015.
    ASSERT_EQ(d.TopGroups().size(), 4u);
    QStringList texts;
    QList<int> counts;
    for (int g : d.TopGroups()) {
        texts << d.GroupRowText(d.Group(g));
        counts << d.Group(g).rowCount();
    }
    // Newest week first, in key order 201553, 201502, 201501, 201452; only week 1 holds two rows.
    EXPECT_EQ(texts, (QStringList{"Week 53: " + DateToStr(EncodeDate(2015, 12, 28)),
                                  "Week 2: " + DateToStr(EncodeDate(2015, 1, 5)),
                                  "Week 1: " + DateToStr(EncodeDate(2014, 12, 29)),
                                  "Week 52: " + DateToStr(EncodeDate(2014, 12, 22))}));
    EXPECT_EQ(counts, (QList<int>{1, 1, 2, 1}));
    EXPECT_EQ(d.BandById(0)->caption, "Arranged by Week");
    // Within the week, the newest first; the Day column names the day.
    const int week1 = d.TopGroups()[2];
    // Newest first within the week: 4 January, a Sunday, comes before 29 December.
    EXPECT_EQ(d.CellText(d.Group(week1).first, d.ColumnIndex("vwHeartFile")), "2015-1-4.gf3");
    EXPECT_EQ(d.CellText(d.Group(week1).first, d.ColumnIndex("vwHeartDay")), "Sun");

    // By sport: the plain texts.
    Action("actHeartSport")->trigger();
    // Rebuilt again, because the arrangement change regroups the rows.
    d.Rebuild();
    ASSERT_EQ(d.TopGroups().size(), 1u);
    EXPECT_EQ(d.GroupRowText(d.Group(d.TopGroups()[0])), "Sport : Run");
    // The sport arrangement is stored as option 2; the option is then set to 5 so this test's
    // sport arrangement is not carried into later tests.
    EXPECT_EQ(Options.HeartExerciseArrangement, 2);
    Options.HeartExerciseArrangement = 5;
}

TEST_F(HeartPageTest, HeartFileChangedPicksTheChartAndWhatItLoads) {
    Create(apHeart);
    AddRecording(logtest::At(2015, 4, 1), "a.HRM");
    AddRecording(logtest::At(2015, 4, 2), "b.gf3");
    AddRecording(logtest::At(2015, 4, 3), "c.gf3");
    AddRecording(logtest::At(2015, 4, 4), "s1.sdf");
    AddRecording(logtest::At(2015, 4, 5), "s2.sdf");
    Show();
    THeartPage &page = Heart();
    const QString folder = GetFilesFolder();
    // The chart page's zoom level button, set to 300% before each step to show that every step
    // resets it to 100%.
    QToolButton *zoom = ChartPage()->dxmZoomBarLevel;
    hv::GridTableView *view = page.vwHeart;
    view->Data().Rebuild();
    // Each step acts, then names the chart that must be shown and its last call. A .fit name maps
    // to no chart, so the Garmin chart stays shown and its last call is still load:b.gf3; a .gf3
    // name with no file on disk gives reset.
    const struct {
        const char *what;
        std::function<void()> act;
        int visible;           // the chart shown afterwards
        const char *lastCall;  // its last call
    } steps[] = {
        {"upper-case HRM", [&] { page.HeartFileChanged(1, folder, "Ann", "a.HRM", "Run"); }, hcPolar, "load:a.HRM"},
        {"gf3", [&] { page.HeartFileChanged(1, folder, "Ann", "b.gf3", "Run"); }, hcGarmin, "load:b.gf3"},
        {"fit", [&] { page.HeartFileChanged(1, folder, "Ann", "x.fit", "Run"); }, hcGarmin, "load:b.gf3"},
        {"missing", [&] { page.HeartFileChanged(1, folder, "Ann", "gone.gf3", "Run"); }, hcGarmin, "reset"},
        {"group row and two rows",
         [&] {
             // With b.gf3 current, selecting both rows together with their leaf group makes the
             // Garmin chart receive both names at once through LoadFiles.
             view->FocusDataRow(Row("b.gf3"));
             view->SelectRows({Row("b.gf3"), Row("c.gf3")}, {view->Data().LeafGroupOf(
                                                                 view->Data().PositionOfDataRow(Row("b.gf3")))});
         },
         hcGarmin, "files:b.gf3,c.gf3"},
        {"several rows on a Suunto row",
         [&] {
             // With a Suunto row current, two selected rows still give a single LoadFile of the
             // current row.
             view->FocusDataRow(Row("s1.sdf"));
             view->SelectRows({Row("s1.sdf"), Row("s2.sdf")});
         },
         hcSuunto, "load:s1.sdf"},
    };
    for (const auto &s : steps) {
        zoom->setText("300%");
        // Remembers how many calls the expected chart already had, so the Suunto step can check
        // only the calls it caused.
        const int before = Chart(s.visible)->Calls.size();
        s.act();
        QApplication::processEvents();   // the grid's selection is handled once it settles
        EXPECT_TRUE(Chart(s.visible)->isVisibleTo(&page)) << s.what;
        // Every other chart that exists must be hidden; empty slots are skipped.
        for (int i = 0; i < hcCount; ++i)
            if (Heart().Chart(i) && i != s.visible) {
                EXPECT_FALSE(Heart().Chart(i)->isVisibleTo(&page)) << s.what;
            }
        ASSERT_FALSE(Chart(s.visible)->Calls.isEmpty()) << s.what;
        EXPECT_EQ(Chart(s.visible)->Calls.last(), s.lastCall) << s.what;
        // Only ever the one file of the current row, never an overlay.
        if (QString(s.what) == "several rows on a Suunto row") {
            EXPECT_EQ(Chart(s.visible)->Calls.mid(before), QStringList{"load:s1.sdf"});
        }
        // Every step, even one that loads nothing, resets the zoom to 100%.
        EXPECT_EQ(zoom->text(), "100%") << s.what;
    }
    // The editor's step: a file the table holds is shown, another is not.
    EXPECT_TRUE(TfrmMain::Hooks().ShowHeartFile("Ann", "a.HRM", "Run"));
    // The hook loaded a.HRM again on the Polar chart, since .HRM maps to that chart.
    EXPECT_EQ(Chart(hcPolar)->Calls.last(), "load:a.HRM");
    EXPECT_FALSE(TfrmMain::Hooks().ShowHeartFile("Ann", "other.gf3", "Run"));
}

TEST_F(HeartPageTest, EachCapabilityFlagDisablesItsCommands) {
    Show();
    THeartPage &page = Heart();
    // The Polar chart is the one whose capability flags are toggled below.
    auto *chart = Chart(hcPolar);
    const QStringList tracked{
        "actHeartZones", "dxmHeartViewZones", "dxmPowerViewZones", "dxmHeartViewExercise", "dxmPowerViewExercise",
        "dxmHeartViewTraining", "dxmPowerViewTraining", "actHeartLaps", "dxmHeartViewLapMarkers", "dxmHeartLapView",
        "dxmPowerViewLapMarkers", "dxmHeartViewActualTime", "dxmPowerViewActualTime", "dxmHeartViewSmooth",
        "dxmPowerViewSmooth", "dxmHeartStats", "actShowAverageLines", "dxmHeartAverageLines", "dxmPowerAverageLines",
        "dxmHeartViewDistribution", "dxmHeartViewSpeed", "dxmHeartViewPower", "dxmHeartGPSView", "dxmMapDataView",
        "dxmHZLeftHeart", "dxmPZLeftPedalBalance", "dxmHZRightPower", "dxmPZRightAltitude", "dxmPZLeftAxisMin",
        "spnHeartLeftMax", "dxmAltitude", "dxmPZAltitude"};
    // Returns the tracked names whose command is disabled, in tracked's order; a name the form
    // does not have is a test failure rather than an entry.
    auto disabled = [&] {
        QStringList out;
        for (const QString &name : tracked) {
            const std::optional<bool> enabled = logtest::CommandEnabled(*form, name);
            if (!enabled)
                ADD_FAILURE() << "no command " << name.toStdString();
            else if (!*enabled)
                out << name;
        }
        return out;
    };
    // Pointers to the chart's capability members, so one loop can clear each in turn; expected[i]
    // lists exactly what clearing flags[i] disables.
    bool THeartChart::*const flags[] = {&THeartChart::AllowZones,         &THeartChart::AllowExerciseZones,
                                         &THeartChart::AllowTrainingZones, &THeartChart::AllowLaps,
                                         &THeartChart::AllowRealTime,      &THeartChart::AllowSmoothing,
                                         &THeartChart::AllowAdjust,        &THeartChart::AllowZoomInfo,
                                         &THeartChart::AllowAverageLines,  &THeartChart::AllowAltitude,
                                         &THeartChart::AllowDistribution,  &THeartChart::AllowGPS};
    const QStringList expected[] = {
        {"actHeartZones", "dxmHeartViewZones", "dxmPowerViewZones"},
        {"dxmHeartViewExercise", "dxmPowerViewExercise"},
        {"dxmHeartViewTraining", "dxmPowerViewTraining"},
        {"actHeartLaps", "dxmHeartViewLapMarkers", "dxmHeartLapView", "dxmPowerViewLapMarkers"},
        {"dxmHeartViewActualTime", "dxmPowerViewActualTime"},
        {"dxmHeartViewSmooth", "dxmPowerViewSmooth"},
        {"dxmHZLeftHeart", "dxmPZLeftPedalBalance", "dxmHZRightPower", "dxmPZRightAltitude", "dxmPZLeftAxisMin",
         "spnHeartLeftMax"},
        {"dxmHeartStats"},
        {"actShowAverageLines", "dxmHeartAverageLines", "dxmPowerAverageLines"},
        {"dxmAltitude", "dxmPZAltitude"},
        {"dxmHeartViewDistribution", "dxmHeartViewSpeed", "dxmHeartViewPower"},
        {"dxmHeartGPSView", "dxmMapDataView"}};
    // Each round sets all flags then clears only one, so any other disabled name shows as a
    // difference. E.g. i = 6 clears AllowAdjust and disables the six axis items.
    for (size_t i = 0; i < std::size(flags); ++i) {
        for (bool THeartChart::*f : flags)
            chart->*f = true;
        chart->*flags[i] = false;
        // Showing the chart recomputes the commands' enabled states from its flags.
        page.ShowHeartChart(chart);
        EXPECT_EQ(disabled(), expected[i]) << "flag " << i;
    }
    // The altitude menus need a chart that shows altitude: the Polar, Suunto or Garmin chart.
    auto *cardio = Chart(hcCardio);
    for (bool THeartChart::*f : flags)
        cardio->*f = true;
    page.ShowHeartChart(cardio);
    // With every flag set, only the two altitude items stay disabled on the Cardio chart.
    EXPECT_EQ(disabled(), (QStringList{"dxmAltitude", "dxmPZAltitude"}));
    // The Autoscale items only with the Moxy chart.
    page.ShowHeartChart(Chart(hcMoxy));
    EXPECT_TRUE(Action("dxmMoxyHeartLeftAutoscale")->isVisible());
    EXPECT_TRUE(Action("dxmMoxyPowerRightAutoscale")->isVisible());
    // Switching back to the Polar chart hides the Moxy-only Autoscale items again.
    page.ShowHeartChart(chart);
    EXPECT_FALSE(Action("dxmMoxyHeartLeftAutoscale")->isVisible());
}

TEST_F(HeartPageTest, OptionsReachTheirChartsAndAltitudeChoicesExcludeEachOther) {
    Show();
    // Set so the smoothing command is enabled while the Polar chart is shown.
    Chart(hcPolar)->AllowSmoothing = true;
    Heart().ShowHeartChart(Chart(hcPolar));
    Action("dxmHeartViewSmooth")->trigger();
    // One trigger on the shown chart writes smoothing to the other charts as well, each family
    // with its own amount; the Timex chart keeps 1.
    EXPECT_EQ(Chart(hcGarmin)->HeartSmoothing(), 10);
    EXPECT_EQ(Chart(hcCardio)->HeartSmoothing(), 15);
    EXPECT_EQ(Chart(hciBike)->HeartSmoothing(), 15);
    EXPECT_EQ(Chart(hcPolar)->HeartSmoothing(), 4);
    EXPECT_EQ(Chart(hcMoxy)->HeartSmoothing(), 4);
    EXPECT_EQ(Chart(hcTimex)->HeartSmoothing(), 1);   // not one of the six
    // A second trigger turns smoothing off, leaving 1 on each of the six.
    Action("dxmHeartViewSmooth")->trigger();
    for (int i : {hcGarmin, hcCardio, hciBike, hcPolar, hcSuunto, hcMoxy})
        EXPECT_EQ(Chart(i)->HeartSmoothing(), 1);

    // Power profile items write the power profile only.
    Action("dxmPZLeftHeart")->trigger();
    // Compared with the item's check state after the trigger, so it holds whether the item started
    // checked or not; the heart profile's axis stays saLeft.
    EXPECT_EQ(Chart(hcGarmin)->PowerAxisHeart(), Action("dxmPZLeftHeart")->isChecked() ? saLeft : saNone);
    EXPECT_EQ(Chart(hcGarmin)->HeartAxisHeart(), saLeft);

    // The two altitude actions exclude each other: checking one clears the other.
    QAction *start = Action("actAltitudeStartAtZero"), *lowest = Action("actAltitudeLowestPointZero");
    ASSERT_TRUE(lowest->isChecked());
    start->trigger();
    EXPECT_TRUE(start->isChecked());
    EXPECT_FALSE(lowest->isChecked());
    // Checked on the Suunto and Garmin charts while another chart is shown, so the option reaches
    // charts that are not visible.
    EXPECT_TRUE(Chart(hcSuunto)->AltitudeStartAtZero());
    lowest->trigger();
    EXPECT_TRUE(lowest->isChecked());
    EXPECT_FALSE(start->isChecked());
    EXPECT_TRUE(Chart(hcGarmin)->AltitudeLowestPointZero());
}

TEST_F(HeartPageTest, ReleaseAboveThePlotOpensTheAthletesZones) {
    Show();
    THeartPage &page = Heart();
    TDoubleChart *chart = Chart(hcPolar);
    // A fixed size gives ChartRect a definite layout with room above the plot.
    chart->resize(600, 400);
    chart->SetHeartShowTrainingZones(true);
    chart->SetPowerShowTrainingZones(true);
    ASSERT_TRUE(chart->ShowTrainingZones());
    const QRect plot = chart->ChartRect();
    // The plot must start at least 3 pixels down so a point 2 pixels above its top still lies
    // inside the widget.
    ASSERT_GT(plot.top(), 2);
    // Builds a release event at APos with its global position mapped from the chart, and hands it
    // straight to the page's handler.
    auto release = [&](Qt::MouseButton AButton, QPoint APos) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(APos), chart->mapToGlobal(QPointF(APos)), AButton, Qt::NoButton,
                      Qt::NoModifier);
        page.HeartChartMouseUp(chart, &e);
    };
    const QPoint above(plot.center().x(), plot.top() - 2);
    release(Qt::LeftButton, above);
    release(Qt::RightButton, above);
    release(Qt::LeftButton, plot.center());
    // Of the three releases only the left one above the plot asks for zones, with false (heart) in
    // the default view.
    EXPECT_EQ(zoneCalls, QList<bool>{false});
    chart->SwitchView(hzvPedal);
    release(Qt::LeftButton, above);
    // In the pedal view the same release asks for the power zones.
    EXPECT_EQ(zoneCalls, (QList<bool>{false, true}));
    chart->SwitchView(hzvSpeed);
    release(Qt::LeftButton, above);
    // The speed view asks for no zones, so the count stays at two.
    EXPECT_EQ(zoneCalls.size(), 2);
}

// ---- the route map -------------------------------------------------------------------------------

TEST(HeartMap, OnlyPlainPositionsReachTheMap) {
    // An entry is kept only as two plain numbers, latitude within 90 and longitude within 180;
    // more parts, an empty entry or other text are dropped. Signs and a missing leading digit are
    // accepted, and a space after the comma is allowed.
    const QList<QPointF> points =
        THeartPage::RoutePoints({"51.5,-0.1", "1);alert(1", "91,0", "0,181", "51,5,0.2", "51.6, -0.2", "", "-.5,+.5"});
    // Each point holds longitude as x and latitude as y, e.g. "51.5,-0.1" gives (-0.1, 51.5).
    EXPECT_EQ(points, (QList<QPointF>{{-0.1, 51.5}, {-0.2, 51.6}, {0.5, -0.5}}));
    // The tile address is used only when it is a web address.
    const QString key = "\\Software\\Halvoran\\RV3\\Maker";
    // With nothing stored under the key, the address is an https one.
    EXPECT_TRUE(THeartPage::MapTileAddress().startsWith("https://"));
    // An empty value, a non-web scheme and a relative template each yield an empty address.
    for (const char *address : {"", "file:///etc/passwd", "javascript:alert(1)", "tiles/{z}.png"}) {
        RegWriteString(key, "MapTileAddress", address);
        EXPECT_EQ(THeartPage::MapTileAddress(), "") << address;
    }
    RegWriteString(key, "MapTileAddress", "http://tiles.example/{z}/{x}/{y}.png");
    EXPECT_EQ(THeartPage::MapTileAddress(), "http://tiles.example/{z}/{x}/{y}.png");
}

namespace {

struct HeartMapTest : HeartPageTest {
    // Read by the internet check on every call, so a test can go offline partway through.
    bool online = true;
    void SetUp() override {
        HeartPageTest::SetUp();
        SetInternetCheck([this] { return online; });
        // An empty stored address makes the map's tile address empty, which
        // RouteMarkersAndBoundsOfTheSelectedRecording checks.
        RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "MapTileAddress", "");
        // Called before any test creates the window, so the heart page builds the real Garmin
        // chart.
        UseRealGarmin();
    }
    void TearDown() override {
        // The internet check is cleared before the base teardown restores the readers.
        SetInternetCheck({});
        HeartPageTest::TearDown();
    }
    // A recording with these positions, a minute apart.
    void AddTrack(TDateTime AWhen, const QString &AFile, const QList<QPair<QString, QString>> &APositions) {
        // The recording row is added without a file; the file is written below as a text
        // recording.
        AddRecording(AWhen, AFile, "Run", false);
        QByteArray text = "<date>2015-04-01T07:45:10Z</date>\r\n<sport>Run</sport>\r\n<duration>3600</duration>\r\n"
                          "<distance>10250</distance>\r\n<calories>640</calories>\r\n<comment></comment>\r\n";
        for (int i = 0; i < APositions.size(); ++i)
            text += QStringLiteral("<time>%1</time><hr>120</hr><lat>%2</lat><lon>%3</lon>\r\n")
                        .arg(i * 60)
                        .arg(APositions[i].first, APositions[i].second)
                        .toUtf8();
        QFile f(GetFilesFolder() + AFile);
        // Opening must succeed, or the test stops before writing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The page's state object once the page has run what was asked before.
    QJsonObject State() {
        // Waits up to kWaitMs for the script's callback; the JSON text is parsed into an object,
        // and text that does not parse gives an empty object.
        QVariant result;
        bool done = false;
        Heart().webGarmin->page()->runJavaScript("JSON.stringify(routeState)", [&](const QVariant &AValue) {
            result = AValue;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, hvtest::kWaitMs));
        return QJsonDocument::fromJson(result.toString().toUtf8()).object();
    }
    void Select(const QString &AFile) {
        // Focuses, then selects only that row, then processes events so the page handles the new
        // selection before the test reads the map.
        Heart().vwHeart->FocusDataRow(Row(AFile));
        Heart().vwHeart->SelectRows({Row(AFile)});
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(HeartMapTest, RouteMarkersAndBoundsOfTheSelectedRecording) {
    if (!QFileInfo::exists("/usr/share/javascript/leaflet/leaflet.js"))
        GTEST_SKIP() << "Leaflet (libjs-leaflet) is not installed";
    Create(apHeart);
    // Three positions, then a single position; p.hrm gets an empty file, so it has no positions.
    AddTrack(logtest::At(2015, 4, 1), "three.gf3", {{"51.5", "-0.1"}, {"51.7", "-0.3"}, {"51.6", "-0.2"}});
    AddTrack(logtest::At(2015, 4, 2), "one.gf3", {{"50.25", "4.5"}});
    AddRecording(logtest::At(2015, 4, 3), "p.hrm");
    Show();
    Select("three.gf3");
    // The spy is made before the trigger; count() > 0 also covers a signal emitted during the
    // trigger itself.
    QSignalSpy loaded(&Heart(), &THeartPage::mapPageLoaded);
    Heart().dxmMapDataView->trigger();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(hvtest::kWaitMs));
    // The signal's first argument is true when the page loaded.
    ASSERT_TRUE(loaded.first().first().toBool());
    QJsonObject state = State();
    EXPECT_EQ(state["tiles"].toString(), "");
    const QJsonArray route = state["route"].toArray();
    ASSERT_EQ(route.size(), 3);
    const QJsonArray markers = state["markers"].toArray();
    // Start marks the first position and Finish the last, e.g. Finish's longitude -0.2 comes from
    // the third point.
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].toObject()["title"].toString(), "Start");
    EXPECT_EQ(markers[0].toObject()["lat"].toDouble(), 51.5);
    EXPECT_EQ(markers[0].toObject()["colour"].toString(), "green");
    EXPECT_EQ(markers[1].toObject()["title"].toString(), "Finish");
    EXPECT_EQ(markers[1].toObject()["lng"].toDouble(), -0.2);
    EXPECT_EQ(markers[1].toObject()["colour"].toString(), "red");
    // Bounds are [south-west, north-east] over the three points: latitudes 51.5 to 51.7 and
    // longitudes -0.3 to -0.1.
    const QJsonArray bounds = state["bounds"].toArray();
    EXPECT_EQ(bounds[0].toArray()[0].toDouble(), 51.5);
    EXPECT_EQ(bounds[0].toArray()[1].toDouble(), -0.3);
    EXPECT_EQ(bounds[1].toArray()[0].toDouble(), 51.7);
    EXPECT_EQ(bounds[1].toArray()[1].toDouble(), -0.1);
    // The map view has no zoom.
    EXPECT_FALSE(ChartPage()->dxmZoomBar->isEnabled());

    // One point carries both markers; the map follows the selection while shown and online.
    Select("one.gf3");
    state = State();
    EXPECT_EQ(state["route"].toArray().size(), 1);
    // Both markers sit on the single point, latitude 50.25.
    EXPECT_EQ(state["markers"].toArray()[0].toObject()["lat"].toDouble(), 50.25);
    EXPECT_EQ(state["markers"].toArray()[1].toObject()["lat"].toDouble(), 50.25);

    // No positions: said, and the old track is gone.
    Select("p.hrm");
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no GPS data to add to the map.");
    // The map's route was cleared, so the previous track is no longer drawn.
    EXPECT_TRUE(State()["route"].toArray().isEmpty());

    // Offline: said; the next Map View online draws the recording selected meanwhile.
    online = false;
    Select("three.gf3");
    // Offline, the selection is only marked as changed and not drawn.
    EXPECT_TRUE(Heart().MapHasChanged());
    Heart().dxmMapDataView->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "Map view requires an internet connection.  Please connect to the internet and try again.");
    // The route is still the empty one from p.hrm.
    EXPECT_TRUE(State()["route"].toArray().isEmpty());
    online = true;
    Heart().dxmMapDataView->trigger();
    // Back online, the map draws the three-point recording selected while offline and clears the
    // changed mark.
    EXPECT_EQ(State()["route"].toArray().size(), 3);
    EXPECT_FALSE(Heart().MapHasChanged());

    // A chart view hides the map again.
    Heart().dxmHeartDataView->trigger();
    // Choosing a chart view hides the map and enables the zoom bar again.
    EXPECT_FALSE(Heart().webGarmin->isVisibleTo(&Heart()));
    EXPECT_TRUE(ChartPage()->dxmZoomBar->isEnabled());
}

TEST(HeartMapFixture, RealFitGivesAsManyMapPointsAsPositions) {
    // Skipped when the fixture file is absent.
    const QString fit = QStringLiteral(HV_FIXTURES_DIR) + "/fit/Edge810-Vector-2013-08-16-15-35-10.fit";
    if (!QFileInfo::exists(fit))
        GTEST_SKIP() << "fixture not found: " << fit.toStdString();
    ForceDirectories(GetFilesFolder());
    QString stored;
    // Converts the FIT file into the files folder; stored receives the path written, and only its
    // file name is passed to the chart.
    ASSERT_TRUE(ConvertFitFile(fit, GetFilesFolder(), stored));
    THVGarminChart chart;
    const QStringList lines = chart.GetLatLng(ExtractFileName(stored));
    if (lines.isEmpty())
        GTEST_SKIP() << "the recording has no positions";
    // Every position line the Garmin chart reads must survive RoutePoints' filtering.
    EXPECT_EQ(THeartPage::RoutePoints(lines).size(), lines.size());
}

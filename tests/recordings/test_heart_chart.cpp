// The workout chart base: defaults, the LoadFile contract as a device chart keeps it, the
// display profiles in the settings, views and their series, and the setters' rules.
#include "SampleHeartChart.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// This is the device key where StoredChart keeps its profiles. The tests also read and write
// values there directly.
const QString kKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Sample");

// A chart with nothing of its own: the base's defaults as they are.
class TBareChart : public THeartChart {
public:
    // Counts redraws instead of drawing, so tests can tell how many rebuilds a call caused.
    void RefreshChart() override { ++Refreshes; }
    int Refreshes = 0;
};

// A chart of the main window: its settings kept under its device key.
std::unique_ptr<TSampleHeartChart> StoredChart() {
    // All three of registry path, store switch and LargeMode are set, since the profiles are read
    // and written only when all three hold.
    auto chart = std::make_unique<TSampleHeartChart>();
    chart->SetRegistryPath(kKey);
    chart->SetStoreInRegistry(true);
    chart->SetLargeMode(true);
    chart->resize(1000, 620);
    return chart;
}

QString SampleRide() {
    // The ride is written to the test home directory, and a failed write is flagged without
    // stopping the test.
    const QString path = hvtest::homeDir() + "/ride.smp";
    EXPECT_TRUE(WriteSampleRide(path));
    return path;
}

// A profile that differs from the defaults in every member.
TDisplayProfile Unusual() {
    // Every member differs from a default-constructed profile, so a round trip that dropped any
    // member would show up.
    TDisplayProfile p;
    p.ShowAxisGrid = false;
    p.AverageLines = alMoving;
    p.AxisLeftMin = 250;
    p.AxisLeftMax = 400;
    p.AxisRightMin = 1200;
    p.AxisRightMax = 3000;
    p.AxisAltitude = saLeft;
    p.AxisSpeed = saRight;
    p.AxisPower = saNone;
    p.AxisCadence = saRight;
    p.AxisHeart = saRight;
    p.AxisPedalIndex = saNone;
    p.AxisPedalBalance = saRight;
    p.AxisTemperature = saNone;
    p.ZeroFirstLapAltitude = true;
    p.AltitudeStartAtZero = true;
    p.AltitudeLowestPointZero = false;
    p.AltitudeAutoScale = true;
    p.AutoscaleLeftAxis = true;
    p.AutoscaleRightAxis = true;
    p.ShowZones = true;
    p.TitleVisible = true;
    p.LineWidth = 3;
    p.ShowExerciseZones = false;
    p.ShowTrainingZones = false;
    p.AltitudeAsLine = true;
    p.ZoomType = ztVertical;
    p.Smoothing = 4;
    p.ShowRealTime = true;
    p.ShowLaps = true;
    return p;
}

// After a save and load, TitleVisible and LineWidth come back as false and 1, even though
// ShowTitle and PLineWidth hold other values in the registry.
TDisplayProfile AsReadBack(TDisplayProfile AProfile) {
    AProfile.TitleVisible = false;
    AProfile.LineWidth = 1;
    return AProfile;
}

} // namespace

// TBareChart adds no settings of its own, so every value checked here is the base's default.
TEST(HeartChart, DefaultsAfterConstructionAndReset) {
    TBareChart chart;
    EXPECT_EQ(chart.HeartZoneView(), hzvHeart);
    EXPECT_EQ(chart.ZoomType(), ztBoth);
    EXPECT_EQ(chart.AverageLines(), alNone);
    EXPECT_EQ(chart.AxisAltitude(), saRight);
    EXPECT_EQ(chart.AxisSpeed(), saLeft);
    EXPECT_EQ(chart.AxisPower(), saRight);
    for (TSeriesAxis axis : {chart.AxisCadence(), chart.AxisTemperature(), chart.AxisHeart()})
        EXPECT_EQ(axis, saLeft);
    EXPECT_EQ(chart.AxisLeftMin(), 0);
    EXPECT_EQ(chart.AxisLeftMax(), 200);
    EXPECT_EQ(chart.AxisRightMin(), 0);
    EXPECT_EQ(chart.AxisRightMax(), 1000);
    EXPECT_TRUE(chart.Background());
    EXPECT_EQ(chart.LineWidth(), lwSingle);
    // HeartOnLeft follows the AxisHeart default of saLeft, and PowerOnLeft follows the AxisPower
    // default of saRight.
    EXPECT_TRUE(chart.HeartOnLeft());
    EXPECT_FALSE(chart.PowerOnLeft());
    EXPECT_TRUE(chart.AltitudeAutoScale());
    EXPECT_FALSE(chart.AltitudeStartAtZero() || chart.AltitudeLowestPointZero() || chart.ZeroFirstLapAltitude());
    EXPECT_FALSE(chart.AutoscaleLeftAxis() || chart.AutoscaleRightAxis() || chart.ShowLaps() || chart.MultiMode());
    EXPECT_FALSE(chart.AllowComments || chart.AllowLapChanges || chart.AllowZoomInfo || chart.AllowDistribution ||
                 chart.AllowGPS || chart.AllowAverageLines || chart.AllowExerciseZones || chart.AllowTrainingZones ||
                 chart.ImportIgnored || chart.IgnoreDuplicates);
    EXPECT_EQ(chart.Smoothing(), 1);
    EXPECT_EQ(chart.BelowZone + chart.InZone + chart.AboveZone, 0);
    EXPECT_EQ(chart.LowerLimit1 + chart.UpperLimit1 + chart.LowerLimit3 + chart.UpperLimit3, 0);
    EXPECT_EQ(chart.HeartZone1() + chart.HeartZone5() + chart.PowerZone1() + chart.PowerZone7(), 0);
    EXPECT_EQ(chart.Ranges(), THeartRanges{});
    EXPECT_EQ(chart.PRanges(), TPowerRanges{});
    EXPECT_EQ(chart.DistributionCadenceRange, 10);
    EXPECT_EQ(chart.DistributionSpeedRange, 10);
    EXPECT_EQ(chart.DistributionPowerRange, 50);
    EXPECT_EQ(chart.DistributionCadenceMax, 120);
    EXPECT_EQ(chart.DistributionSpeedMax, 100);
    EXPECT_EQ(chart.DistributionPowerMax, 500);
    EXPECT_FALSE(chart.IsCommentSelected());
    EXPECT_FALSE(chart.AllowCommentAddition());
    // The profiles start as a missing profile reads.
    EXPECT_EQ(chart.HeartProfile(), TDisplayProfile());
    EXPECT_EQ(chart.PowerProfile(), TDisplayProfile());
    // The series-index queries of the base.
    EXPECT_EQ(chart.GetHeartRateSeriesIndex(), 0);
    EXPECT_EQ(chart.GetSpeedSeriesIndex(), -1);
    EXPECT_EQ(chart.GetPedalBalanceSeriesIndex(), -1);

    // The argument is in minutes: 2.5 is 150 s, and 0.25 is 15 s.
    EXPECT_EQ(chart.FormatTimeLabel(2.5), "2 mins 30 secs");
    EXPECT_EQ(chart.FormatTimeLabel(0.25), "0 mins 15 secs");

    // Summaries of the base: dated now, nothing else.
    hv::setClock([] { return EncodeDateTime(2014, 1, 6, 7, 30, 0, 0); });
    const std::unique_ptr<THeartDataObject> summary = chart.ExtractTelemetry("x.hrm");
    EXPECT_EQ(summary->ExerciseDateTime, EncodeDateTime(2014, 1, 6, 7, 30, 0, 0));
    EXPECT_EQ(summary->ExerciseDuration, 0);
    EXPECT_EQ(chart.AgentTelemetry("x.hrm")->ExerciseHeartData, "");
    hv::setClock({});
}

TEST(HeartChart, ResetEmptiesSeriesZonesAndTitle) {
    InitializeHVConstants();
    TSampleHeartChart chart;
    chart.LoadFile("Ann", SampleRide(), "Cycling");
    chart.Title.Text = QStringList{"Morning ride"};
    ASSERT_GT(chart.SeriesCount(), 0);
    // The reset keeps the series but empties them, and it zeroes both zone arrays (six heart and
    // seven power) as well as the title text.
    chart.ResetChart();
    for (int i = 0; i < chart.SeriesCount(); ++i)
        EXPECT_EQ(chart.SeriesAt(i).Count(), 0) << i;
    EXPECT_EQ(chart.Zones(), (std::array<double, 6>{}));
    EXPECT_EQ(chart.PZones(), (std::array<double, 7>{}));
    EXPECT_TRUE(chart.Title.Text.isEmpty());
}

TEST(HeartChart, ZoneColoursAreSharedAndSetOnce) {
    // The zone colours are globals shared by all charts. They are saved here and restored at the
    // end so other tests see them unchanged.
    const auto heart = HeartZoneColours;
    const auto power = PowerZoneColours;
    {
        TBareChart first;
        first.SetHeartZoneColours(Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow);
        first.SetPowerZoneColours(Qt::black, Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow);
        // Each setter call refreshes once.
        EXPECT_EQ(first.Refreshes, 2);
    }
    // A chart made later (an editor opening) keeps the colours the user chose.
    TBareChart second;
    EXPECT_EQ(HeartZoneColours[0], QColor(Qt::red));
    EXPECT_EQ(HeartZoneColours[5], QColor(Qt::yellow));
    EXPECT_EQ(PowerZoneColours[6], QColor(Qt::yellow));
    HeartZoneColours = heart;
    PowerZoneColours = power;
}

TEST(HeartChart, LoadFileFillsZonesLapsAndSummary) {
    // The keyring is switched off while the data module exists and switched back on after the
    // block ends.
    hv::SetKeyringAllowed(false);
    InitializeHVConstants();
    {
        TdmHalvoran dm;
        // Zone limits are dated before the ride so they apply to it. The sixth heart limit is not
        // stored and reads back as 0.
        dm.cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2013, 1, 1), 180, 160, 140, 120, 100});
        dm.cdsPZones->AppendRecord({"Ann", "Cycling", EncodeDate(2013, 1, 1), 2500, 400, 320, 260, 200, 150, 100});
        TSampleHeartChart chart;
        chart.LoadFile("Ann", SampleRide(), "Cycling");
        EXPECT_EQ(chart.SessionDateTime, EncodeDateTime(2014, 1, 6, 7, 30, 0, 0));
        EXPECT_NEAR(chart.ExerciseDuration * SecsPerDay, 3600, 1e-6);
        EXPECT_EQ(chart.Ranges(), (THeartRanges{180, 160, 140, 120, 100, 0}));
        EXPECT_EQ(chart.PRanges(), (TPowerRanges{2500, 400, 320, 260, 200, 150, 100}));
        // The heart zones are percentages, so together they make 100.
        double heart = 0;
        for (double z : chart.Zones())
            heart += z;
        EXPECT_NEAR(heart, 100, 1e-9);
        EXPECT_EQ(chart.HeartZone2(), chart.Zones()[2]);
        EXPECT_GT(chart.HeartZone2(), 0);
        EXPECT_EQ(chart.PowerZone1(), chart.PZones()[0]);
        EXPECT_EQ(chart.LapTotal(), 6);
        EXPECT_EQ(chart.SeriesCount(), 6);
        EXPECT_EQ(chart.BelowZone + chart.InZone + chart.AboveZone, 1000);

        // The lap marks: interval laps as triangles, their ID as the mark.
        hv::Series &laps = chart.SeriesAt(chart.GetLapSeriesIndex());
        EXPECT_EQ(laps.OnGetPointerStyle(laps, 0), hv::PointerStyle::Diamond);
        EXPECT_EQ(laps.OnGetPointerStyle(laps, 1), hv::PointerStyle::Triangle);
        EXPECT_EQ(laps.MarkText(2), "3");

        // An athlete without zones: all limits 0.
        chart.LoadFile("Bob", SampleRide(), "Cycling");
        EXPECT_EQ(chart.Ranges(), THeartRanges{});
        EXPECT_EQ(chart.Zones()[0], 100);
    }
    hv::SetKeyringAllowed(true);
}

TEST(HeartChart, DamagedFileShowsTheUnsupportedMessageAndLeavesTheChartEmpty) {
    InitializeHVConstants();
    TSampleHeartChart chart;
    // A good load comes first, so the checks show that a failed load empties a chart that held
    // data.
    chart.LoadFile("Ann", SampleRide(), "Cycling");
    const QString damaged = hvtest::homeDir() + "/damaged.smp";
    // The "x" in the heart field of the last line damages the file. A missing file must give the
    // same single message.
    ASSERT_TRUE(WriteTextLines(damaged, {"SAMPLE,2014-01-06,07:30:00,23,48,3.1", "0,120,30,90", "5,x,1,2,3,4,5,6"}));
    for (const QString &file : {damaged, hvtest::homeDir() + "/missing.smp"}) {
        hvtest::dialogs().shown.clear();
        chart.LoadFile("Ann", file, "Cycling");
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
        EXPECT_EQ(chart.SeriesCount(), 0);
        EXPECT_EQ(chart.LapTotal(), 0);
    }
}

TEST(HeartChartProfiles, EveryDefaultWhenAbsent) {
    // DistributionPowerMax is read from the options key when the chart is loaded. The other values
    // checked here are the defaults of a stored chart, which differ from the bare chart's for
    // zoom, speed range and speed maximum.
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "DistributionPowerMax", 800);
    auto chart = StoredChart();
    chart->Loaded();
    EXPECT_EQ(chart->HeartProfile(), TDisplayProfile());
    EXPECT_EQ(chart->PowerProfile(), TDisplayProfile());
    EXPECT_EQ(chart->ZoomType(), ztHorizontal);
    EXPECT_EQ(chart->MarginRight, 5);
    EXPECT_EQ(chart->DistributionCadenceRange, 10);
    EXPECT_EQ(chart->DistributionSpeedRange, 5);
    EXPECT_EQ(chart->DistributionPowerRange, 50);
    EXPECT_EQ(chart->DistributionCadenceMax, 120);
    EXPECT_EQ(chart->DistributionSpeedMax, 50);
    EXPECT_EQ(chart->DistributionPowerMax, 800);
}

TEST(HeartChartProfiles, SaveThenLoadGivesTheSameProfiles) {
    const TDisplayProfile heart = Unusual();
    // The pedal profile also differs from the heart profile in its left limits and smoothing, so a
    // mix-up between the two shows up.
    TDisplayProfile pedal = Unusual();
    pedal.AxisLeftMin = -20;
    pedal.AxisLeftMax = 150;
    pedal.Smoothing = 7;
    {
        auto chart = StoredChart();
        chart->Loaded();
        // A hidden legend must be written as ShowLegend false.
        chart->Legend.Visible = false;
        // The profile members as the main window sets them; first the pedal profile while the
        // heart view is on screen, then the heart profile on screen.
        const auto apply = [&](bool APedal, const TDisplayProfile &p) {
            TSampleHeartChart &c = *chart;
            if (APedal) {
                c.SetPowerShowAxisGrid(p.ShowAxisGrid);
                c.SetPowerAverageLines(p.AverageLines);
                c.SetPowerAxisLeftMin(p.AxisLeftMin);
                c.SetPowerAxisLeftMax(p.AxisLeftMax);
                c.SetPowerAxisRightMax(p.AxisRightMax);
                c.SetPowerAxisRightMin(p.AxisRightMin);
                c.SetPowerAxisAltitude(p.AxisAltitude);
                c.SetPowerAxisSpeed(p.AxisSpeed);
                c.SetPowerAxisPower(p.AxisPower);
                c.SetPowerAxisCadence(p.AxisCadence);
                c.SetPowerAxisHeart(p.AxisHeart);
                c.SetPowerAxisPedalIndex(p.AxisPedalIndex);
                c.SetPowerAxisPedalBalance(p.AxisPedalBalance);
                c.SetPowerAxisTemperature(p.AxisTemperature);
                c.SetPowerZeroFirstLapAltitude(p.ZeroFirstLapAltitude);
                c.SetPowerAltitudeStartAtZero(p.AltitudeStartAtZero);
                c.SetPowerAltitudeLowestPointZero(p.AltitudeLowestPointZero);
                c.SetPowerAltitudeAutoScale(p.AltitudeAutoScale);
                c.SetPowerAutoscaleLeftAxis(p.AutoscaleLeftAxis);
                c.SetPowerAutoscaleRightAxis(p.AutoscaleRightAxis);
                c.SetPowerShowZones(p.ShowZones);
                c.SetPowerTitleVisible(p.TitleVisible);
                c.SetPowerLineWidth(p.LineWidth);
                c.SetPowerShowExerciseZones(p.ShowExerciseZones);
                c.SetPowerShowTrainingZones(p.ShowTrainingZones);
                c.SetPowerAltitudeAsLine(p.AltitudeAsLine);
                c.SetPowerZoomType(p.ZoomType);
                c.SetPowerSmoothing(p.Smoothing);
                c.SetPowerShowRealTime(p.ShowRealTime);
                c.SetPowerShowLaps(p.ShowLaps);
            } else {
                c.SetHeartShowAxisGrid(p.ShowAxisGrid);
                c.SetHeartAverageLines(p.AverageLines);
                c.SetHeartAxisLeftMax(p.AxisLeftMax);
                c.SetHeartAxisLeftMin(p.AxisLeftMin);
                c.SetHeartAxisRightMax(p.AxisRightMax);
                c.SetHeartAxisRightMin(p.AxisRightMin);
                c.SetHeartAxisAltitude(p.AxisAltitude);
                c.SetHeartAxisSpeed(p.AxisSpeed);
                c.SetHeartAxisPower(p.AxisPower);
                c.SetHeartAxisCadence(p.AxisCadence);
                c.SetHeartAxisHeart(p.AxisHeart);
                c.SetHeartAxisPedalIndex(p.AxisPedalIndex);
                c.SetHeartAxisPedalBalance(p.AxisPedalBalance);
                c.SetHeartAxisTemperature(p.AxisTemperature);
                c.SetHeartZeroFirstLapAltitude(p.ZeroFirstLapAltitude);
                c.SetHeartAltitudeStartAtZero(p.AltitudeStartAtZero);
                c.SetHeartAltitudeLowestPointZero(p.AltitudeLowestPointZero);
                c.SetHeartAltitudeAutoScale(p.AltitudeAutoScale);
                c.SetHeartAutoscaleLeftAxis(p.AutoscaleLeftAxis);
                c.SetHeartAutoscaleRightAxis(p.AutoscaleRightAxis);
                c.SetHeartShowZones(p.ShowZones);
                c.SetHeartTitleVisible(p.TitleVisible);
                c.SetHeartLineWidth(p.LineWidth);
                c.SetHeartShowExerciseZones(p.ShowExerciseZones);
                c.SetHeartShowTrainingZones(p.ShowTrainingZones);
                c.SetHeartAltitudeAsLine(p.AltitudeAsLine);
                c.SetHeartZoomType(p.ZoomType);
                c.SetHeartSmoothing(p.Smoothing);
                c.SetHeartShowRealTime(p.ShowRealTime);
                c.SetHeartShowLaps(p.ShowLaps);
            }
        };
        apply(true, pedal);
        apply(false, heart);
        // Both profiles hold what was set, whichever view was on screen.
        EXPECT_EQ(chart->PowerProfile(), pedal);
        EXPECT_EQ(chart->HeartProfile(), heart);
    }
    // Written when the chart went away, under the names of the table.
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    const QStringList names = reg.GetValueNames();
    for (const char *name : {"PAutoScaleLeft", "PAutoScaleRight", "AutoscaleLeft", "AltitudeIgnoreFirstLap",
                             "PAltitudeIgnoreFirstLap", "ExerciseZoneChart", "PTrainingZoneChart", "ShowLegend"})
        EXPECT_TRUE(names.contains(name)) << name;
    // The title and line width are written even though the read-back profile drops them.
    EXPECT_TRUE(reg.ReadBool("ShowTitle"));
    EXPECT_EQ(reg.ReadInteger("PLineWidth"), 3);
    EXPECT_FALSE(reg.ReadBool("ShowLegend"));
    reg.CloseKey();

    // Read back whole, whichever limits the other view had; title and width as always.
    auto chart = StoredChart();
    chart->Loaded();
    EXPECT_EQ(chart->HeartProfile(), AsReadBack(heart));
    EXPECT_EQ(chart->PowerProfile(), AsReadBack(pedal));
    EXPECT_FALSE(chart->Legend.Visible);
    // The heart profile is the active one.
    EXPECT_EQ(chart->AxisLeftMin(), 250);
    EXPECT_EQ(chart->AxisHeart(), saRight);
    EXPECT_FALSE(chart->HeartOnLeft());
    EXPECT_EQ(chart->Smoothing(), 4);
    EXPECT_TRUE(chart->AltitudeStartAtZero());
    EXPECT_FALSE(chart->AltitudeLowestPointZero());
    EXPECT_EQ(chart->ZoomType(), ztVertical);
    EXPECT_EQ(ReadDisplayProfile(kKey, false), AsReadBack(heart));
}

TEST(HeartChartProfiles, ValuesOfAnotherKindReadAsDefaults) {
    // A string where a bool belongs, and an axis value out of range, both read as their defaults.
    // A valid integer still reads.
    RegWriteString(kKey, "ShowZones", "yes");
    RegWriteInteger(kKey, "AxisHeart", 9);
    RegWriteInteger(kKey, "Smoothing", 3);
    const TDisplayProfile p = ReadDisplayProfile(kKey, false);
    EXPECT_FALSE(p.ShowZones);
    EXPECT_EQ(p.AxisHeart, saLeft);
    EXPECT_EQ(p.Smoothing, 3);
}

TEST(HeartChartProfiles, NothingReadOrWrittenWithoutLargeModeKeyOrSwitch) {
    // Unusual is written first with Smoothing 4. Each case then shows nothing read, because the
    // profile stays at its defaults, and nothing written, because smoothing 9 never replaces the
    // 4.
    WriteDisplayProfile(kKey, false, Unusual());
    const struct {
        const char *name;
        QString path;
        bool store, large;
    } cases[] = {{"LargeMode off", kKey, true, false},
                 {"no key", "   ", true, true},
                 {"switch off", kKey, false, true}};
    for (const auto &c : cases) {
        {
            TSampleHeartChart chart;
            chart.SetRegistryPath(c.path);
            chart.SetStoreInRegistry(c.store);
            chart.SetLargeMode(c.large);
            chart.Loaded();
            EXPECT_EQ(chart.HeartProfile(), TDisplayProfile()) << c.name;
            chart.SetHeartSmoothing(9);
        }
        EXPECT_EQ(RegReadInteger(kKey, "Smoothing", -1), 4) << c.name << ": nothing written";
    }
}

TEST(HeartChartViews, SwitchViewAppliesTheProfileOnce) {
    auto chart = StoredChart();
    chart->AllowExerciseZones = chart->AllowTrainingZones = true;
    chart->Loaded();
    chart->LoadFile("Ann", SampleRide(), "Cycling");
    chart->SetPowerAxisHeart(saRight);
    chart->SetPowerShowTrainingZones(false);
    const int before = chart->Refreshes;
    // Switching to the view already shown neither applies a profile nor redraws.
    chart->SwitchView(hzvHeart);
    EXPECT_EQ(chart->Refreshes, before) << "the view on screen: no refresh";

    // The pedal profile puts the heart rate on the right axis. Margins follow the zone panels:
    // exercise zones shown (left 15), training zones off (top 5). ChartRefreshLocked must be
    // released afterwards.
    chart->SwitchView(hzvPedal);
    EXPECT_EQ(chart->Refreshes, before + 1) << "one rebuild, none while the profile was applied";
    EXPECT_FALSE(ChartRefreshLocked);
    EXPECT_EQ(chart->AxisHeart(), saRight);
    EXPECT_FALSE(chart->HeartOnLeft());
    EXPECT_EQ(chart->MarginLeft, 15);
    EXPECT_EQ(chart->MarginTop, 5);
    EXPECT_EQ(chart->SeriesAt(0).VertAxis, hv::VertAxisKind::Right);

    // Back in the heart view the heart rate returns to the left, and so do its bands.
    chart->SwitchView(hzvHeart);
    EXPECT_TRUE(chart->HeartOnLeft());
    EXPECT_EQ(chart->MarginTop, 15);

    // The speed histogram view keeps the active axis settings and narrows the left margin to 5.
    chart->SwitchView(hzvSpeed);
    EXPECT_EQ(chart->MarginLeft, 5);
    EXPECT_EQ(chart->AxisHeart(), saLeft) << "other views keep the active settings";
}

TEST(HeartChartSetters, AxesLimitsAndSwitchesFollowTheirRules) {
    InitializeHVConstants();
    TSampleHeartChart chart;
    chart.resize(800, 500);
    // No series yet: the value is stored and nothing changes on screen.
    chart.SetPowerAxisCadence(saRight);
    EXPECT_EQ(chart.PowerAxisCadence(), saRight);
    EXPECT_EQ(chart.AxisCadence(), saLeft);
    chart.LoadFile("Ann", SampleRide(), "Cycling");
    // A profile not on screen: stored only; later applied through ApplyPowerSettings.
    chart.SetPowerAxisSpeed(saNone);
    EXPECT_TRUE(chart.SeriesAt(1).Active);
    chart.ApplyPowerSettings();
    EXPECT_EQ(chart.AxisCadence(), saRight);
    EXPECT_EQ(chart.AxisSpeed(), saNone);
    chart.ApplyHeartSettings();

    // The profile on screen: the series moves at once.
    int refreshes = chart.Refreshes;
    // On the profile that is on screen, the series moves at once and one refresh follows. Setting
    // the same value again causes no refresh.
    chart.SetHeartAxisSpeed(saRight);
    EXPECT_EQ(chart.SeriesAt(1).VertAxis, hv::VertAxisKind::Right);
    EXPECT_EQ(chart.Refreshes, refreshes + 1);
    chart.SetHeartAxisSpeed(saRight);
    EXPECT_EQ(chart.Refreshes, refreshes + 1) << "unchanged: nothing";
    chart.SetHeartAxisAltitude(saNone);
    EXPECT_FALSE(chart.SeriesAt(3).Active);
    chart.SetHeartAxisHeart(saRight);
    EXPECT_FALSE(chart.HeartOnLeft());

    // Limits: a maximum below the minimum is refused, also with the pedal view on screen.
    chart.SetHeartAxisLeftMin(60);
    chart.SetHeartAxisLeftMax(50);
    EXPECT_EQ(chart.HeartAxisLeftMax(), 200);
    EXPECT_EQ(chart.AxisLeftMin(), 60);
    chart.SwitchView(hzvPedal);
    chart.SetHeartAxisLeftMax(40);
    EXPECT_EQ(chart.HeartAxisLeftMax(), 200);
    chart.SetHeartAxisLeftMax(180);
    EXPECT_EQ(chart.HeartAxisLeftMax(), 180);
    // The active maximum of 200 here comes from the pedal profile on screen.
    EXPECT_EQ(chart.AxisLeftMax(), 200) << "the heart profile is not on screen";

    // Triple lines until the next profile is applied.
    chart.SetLineWidth(lwTriple);
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        if (chart.SeriesAt(i).Type == hv::SeriesType::FastLine) {
            EXPECT_EQ(chart.SeriesAt(i).LineWidth, 3) << i;
        }
    }
    chart.SwitchView(hzvHeart);
    EXPECT_EQ(chart.LineWidth(), lwSingle);
    EXPECT_EQ(chart.SeriesAt(0).LineWidth, 1);

    // Zone panels only where the chart allows them; margins follow the switch.
    chart.AllowExerciseZones = false;
    chart.SetHeartShowExerciseZones(false);
    EXPECT_TRUE(chart.HeartShowExerciseZones());
    chart.AllowExerciseZones = true;
    chart.SetHeartShowExerciseZones(false);
    EXPECT_EQ(chart.MarginLeft, 5);
    chart.SetHeartShowExerciseZones(true);
    EXPECT_EQ(chart.MarginLeft, 15);

    // Laps shown and hidden with the lap series.
    chart.SetHeartShowLaps(true);
    EXPECT_TRUE(chart.SeriesAt(chart.GetLapSeriesIndex()).Active);
    chart.SetHeartShowLaps(false);
    EXPECT_FALSE(chart.SeriesAt(chart.GetLapSeriesIndex()).Active);

    // Multi mode: narrow margins; back: the panels' margins.
    chart.SetMultiMode(true);
    EXPECT_EQ(chart.MarginLeft, 5);
    EXPECT_EQ(chart.MarginTop, 5);
    chart.SetMultiMode(false);
    EXPECT_EQ(chart.MarginLeft, 15);
    EXPECT_EQ(chart.MarginTop, 15);

    // The two altitude bases exclude each other; switching one off keeps the other.
    chart.SetAltitudeStartAtZero(true);
    EXPECT_FALSE(chart.AltitudeLowestPointZero());
    chart.SetAltitudeLowestPointZero(false);
    EXPECT_TRUE(chart.AltitudeStartAtZero());
    chart.SetAltitudeLowestPointZero(true);
    EXPECT_FALSE(chart.AltitudeStartAtZero());
    // Altitude as a line only in the time-series views.
    chart.SwitchView(hzvLap);
    chart.SetAltitudeAsLine(true);
    EXPECT_FALSE(chart.AltitudeAsLine());
}

TEST(HeartChartViews, ViewSeriesAndMarks) {
    InitializeHVConstants();
    TSampleHeartChart chart;
    chart.LoadFile("Ann", SampleRide(), "Cycling");

    // Cadence bins run from 0 to the cadence maximum of 120 in steps of 10, giving 13 bars.
    chart.SwitchView(hzvDistribution);
    ASSERT_EQ(chart.SeriesCount(), 1);
    hv::Series &cadence = chart.SeriesAt(0);
    EXPECT_EQ(cadence.Title, "Cadence Distribution");
    EXPECT_EQ(cadence.Count(), 13);
    EXPECT_EQ(chart.BottomAxis().Title, "Cadence");
    EXPECT_EQ(chart.LeftAxis().Title, "Percentage");
    EXPECT_FALSE(chart.LeftAxis().Automatic);
    EXPECT_EQ(chart.LeftAxis().Maximum, 100);
    // A bar's mark is its percentage with one decimal, and a zero bar has no mark.
    cadence.SetY(0, 12.25);
    EXPECT_EQ(cadence.MarkText(0), "12.2%");
    cadence.SetY(0, 0);
    EXPECT_EQ(cadence.MarkText(0), "");

    // A range of 0: one empty bin, no crash.
    chart.DistributionSpeedRange = 0;
    chart.SwitchView(hzvSpeed);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.SeriesAt(0).Title, "Speed Distribution");
    EXPECT_EQ(chart.SeriesAt(0).SumY(), 0);

    // The lap view shows one bar per lap, six here, on a date-time left axis.
    chart.SwitchView(hzvLap);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.SeriesAt(0).Count(), 6);
    EXPECT_EQ(chart.SeriesAt(0).MarkText(0), "Lap 1\rSplit Time 00:10:17");
    EXPECT_EQ(chart.LeftAxis().Title, "Lap Time");
    EXPECT_TRUE(chart.LeftAxis().DateTime);

    // The GPS view has three series: the path, then a start marker and a finish marker, each
    // carrying its mark text.
    chart.SwitchView(hzvGPS);
    ASSERT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(chart.SeriesAt(0).Title, "GPS Path");
    EXPECT_EQ(chart.SeriesAt(1).MarkText(0), "Start");
    EXPECT_EQ(chart.SeriesAt(2).MarkText(0), "Finish");
    EXPECT_EQ(chart.SeriesAt(1).Marks.BackColor, QColor(255, 255, 0xA0));
    EXPECT_FALSE(chart.LeftAxis().LabelsVisible);

    // A recording whose cadence is all zero shows an empty cadence histogram.
    const QString still = hvtest::homeDir() + "/still.smp";
    // Every sample has cadence 0, so the cadence histogram has no bars.
    ASSERT_TRUE(WriteTextLines(still, {"SAMPLE,2014-01-06,07:30:00,0,50,0", "0,90,0,0,50,0,0,0", "5,92,0,0,50,0,0,0"}));
    chart.LoadFile("Ann", still, "Cycling");
    chart.SwitchView(hzvDistribution);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.SeriesAt(0).Count(), 0);
}

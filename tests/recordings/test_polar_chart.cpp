// The Polar chart on small heart-rate files and the real monitor files: the ten series, the
// exercise limits, lap distances written back, overlays, the upload summary, the views'
// labels and the pictures of a real ride.
#include "recordings/PolarChart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/PolarLap.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "PolarTestFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace polartest;

namespace {

// Each test gets a new data module holding one zone record for Ann and Cycling, plus a large-mode
// chart shown at 900 by 560. A test may therefore draw the chart and read its pixels.
class PolarChart : public ::testing::Test {
protected:
    void SetUp() override {
        // The keyring stays off while the test runs; TearDown turns it back on.
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        // Zone limits run from 180 down to 100. Heart rates are measured against these limits, as
        // in HeartZone2 below.
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
        chart = std::make_unique<TPolarChart>();
        chart->SetLargeMode(true);
        chart->resize(900, 560);
        chart->show();
    }
    // The chart is released before the data module, in the reverse of the order SetUp made them.
    void TearDown() override {
        chart.reset();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // Reads the whole file. If the file cannot be opened, readAll gives an empty array.
    static QByteArray Bytes(const QString &AFile) {
        QFile f(AFile);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Three laps 1000, 2500 and 4000 m from the start, the second an interval.
    static QByteArray ThreeLaps(const QString &AVersion = "106") {
        // The first lap field marks an interval, so only the second lap is one. There are four
        // sample rows, and the version is 106 unless the caller gives another.
        return Hrm(Params({}, "100000000", AVersion),
                   {{"[IntTimes]", Lap("0:00:05.0", "0\t1000\t0\t200\t0\t0") + Lap("0:00:10.0", "1\t2500\t0\t220\t0\t0") +
                                       Lap("0:00:15.0", "0\t4000\t0\t210\t0\t0")},
                    {"[HRData]", {"140\t100", "150\t200", "160\t300", "170\t300"}}});
    }
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TPolarChart> chart;
};

using hvtest::TReadOnlyFolder;

} // namespace

TEST_F(PolarChart, TheTenSeriesOfAFile) {
    chart->SetHeartShowLaps(true);
    chart->LoadFile("Ann", Write("a.hrm", ThreeLaps()), "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // The chart may hold more series than these ten; only the first ten are checked by title.
    ASSERT_GE(chart->SeriesCount(), 10);
    const char *titles[] = {"Altitude", "Heart Rate", "Speed", "Cadence", "Power", "Distance", "Laps",
                            "Temperature", "Pedal Index", "Pedal Balance"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(chart->SeriesAt(i).Title, titles[i]);
    const hv::Series &heart = chart->SeriesAt(1), &speed = chart->SeriesAt(2), &distance = chart->SeriesAt(5),
                     &laps = chart->SeriesAt(6), &temperature = chart->SeriesAt(7);
    EXPECT_EQ(heart.Count(), 4);
    // The fourth sample sits 15 seconds in, written as a fraction of a day.
    EXPECT_DOUBLE_EQ(heart.X(3), 15 / SecsPerDay);
    EXPECT_TRUE(speed.HorizAxisTop);
    EXPECT_FALSE(distance.Active);
    EXPECT_EQ(chart->SeriesAt(0).Count(), 0);   // altitude not recorded
    ASSERT_EQ(laps.Count(), 3);
    EXPECT_EQ(laps.PointColor(1), QColor(Qt::yellow));   // the interval
    EXPECT_EQ(laps.PointColor(0), laps.Color);
    // Temperature has five points: one at the start, one at the end of each of the three laps, and
    // one at the end of the file.
    EXPECT_EQ(temperature.Count(), 5);                    // start, three lap ends, the end
    EXPECT_DOUBLE_EQ(temperature.Y(0), 20);
    EXPECT_TRUE(chart->SeriesAt(9).UseOrigin);
    EXPECT_DOUBLE_EQ(chart->SeriesAt(9).Origin, 50);
    // Two of the four heart rates, 150 and 160, fall within 140 to 160, which gives 2 of 4 = 50
    // percent.
    EXPECT_DOUBLE_EQ(chart->HeartZone2(), 50);   // 150 and 160 of 140..160
    // The top axis shows the distance of the speed samples' points.
    QString label;
    // Index 1 is the speed series' second point. Its top-axis label is the distance series' value
    // at that point, with one decimal and a space on each side.
    chart->ChartGetAxisLabel(chart->TopAxis(), &chart->SeriesAt(2), 1, 0, label);
    EXPECT_EQ(label, FormatDot(" %3.1f ", {distance.Y(1)}));
    EXPECT_EQ(chart->Title.Text, QStringList());
}

// Each unreadable case is counted by the dialogs it raises. The dialog list is cleared between
// cases.
TEST_F(PolarChart, BoxesOfUnreadableFiles) {
    chart->LoadFile("Ann", Write("old.hrm", Hrm(Params({}, "0", "104"), {{"[HRData]", {"140"}}})), "Cycling");
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtWarning);
    EXPECT_EQ(chart->SeriesAt(1).Count(), 0);

    hvtest::dialogs().shown.clear();
    chart->LoadFile("Ann", hvtest::homeDir() + "/missing.hrm", "Cycling");
    // A missing file raises two boxes: an error that it cannot be read, then a second box because
    // no version was found.
    ASSERT_EQ(hvtest::dialogs().shown.size(), 2);   // cannot read, then no version
    EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);

    // A file damaged in every sample row asks at most the cap of boxes.
    hvtest::dialogs().shown.clear();
    // There are fifty bad rows, yet the boxes stop at MaxFieldBoxes, with one closing message
    // about the unsupported file.
    chart->LoadFile("Ann", Write("bad.hrm", Hrm(Params(), {{"[HRData]", QStringList(50, "x")}})), "Cycling");
    EXPECT_EQ(hvtest::dialogs().shown.size(), TPolarChart::MaxFieldBoxes + 1);
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
}

// Exercise zones are drawn as black lines. The test reads the pixel at the middle column of the
// plot, at the height of each limit.
TEST_F(PolarChart, LimitLinesOfTheFirstSetWithoutSwapTimes) {
    const QString file = Write("l.hrm", Hrm(Params({"Upper1=170", "Lower1=130", "Upper2=60", "Lower2=40"}),
                                            {{"[HRData]", {"140", "150", "160", "170", "150"}}}));
    chart->SetHeartShowExerciseZones(true);
    chart->SetHeartAxisLeftMin(0);
    chart->SetHeartAxisLeftMax(200);
    chart->ApplyHeartSettings();
    chart->LoadFile("Ann", file, "Cycling");
    const QImage image = chart->grab().toImage();
    // ChartRect is called first so that LastChartRect matches the image just grabbed.
    chart->ChartRect();
    const QRect plot = chart->LastChartRect();
    const int x = plot.left() + plot.width() / 2;
    const auto black = [&](int ALimit) {
        const int y = int(std::lround(chart->LeftAxis().CalcPosValue(ALimit)));
        return image.pixelColor(x, y) == QColor(Qt::black);
    };
    EXPECT_TRUE(black(170));
    EXPECT_TRUE(black(130));
    EXPECT_FALSE(black(60));   // set 2 ends where it starts: not drawn
    EXPECT_FALSE(black(40));
}

TEST_F(PolarChart, LapDistancesWrittenBack) {
    const QString file = Write("laps.hrm", ThreeLaps());
    chart->LoadFile("Ann", file, "Cycling");
    // Four distances are given for three laps, and the lap rows stay as written.
    chart->SaveCallback(std::vector<double>{1.0, 1.5, 1.5, 7.0});
    const QByteArray bytes = Bytes(file);
    EXPECT_TRUE(bytes.contains("0\t1000\t0\t200"));
    EXPECT_TRUE(bytes.contains("1\t2500\t0\t220"));
    EXPECT_TRUE(bytes.contains("0\t4000\t0\t210"));
    chart->Convert = true;
    // With Convert set, the distances count as miles. 1.0 mile is written as 1609 m, and on reload
    // the chart reads it back as about 1.0.
    chart->SaveCallback(std::vector<double>{1.0, 1.5, 1.5});
    EXPECT_TRUE(Bytes(file).contains("0\t1609\t0\t200"));
    EXPECT_NEAR(chart->Laps()[0].Distance, 1.0, 1e-3);   // reloaded in miles

    // Version 105 stays as it is, and is not reloaded.
    const QString old = Write("old.hrm", Hrm(Params({}, "000", "105"), {{"[IntTimes]", {"0:00:05.0\t1", "0", "0"}},
                                                                         {"[HRData]", {"140"}}}));
    chart->LoadFile("Ann", old, "Cycling");
    const QByteArray before = Bytes(old);
    chart->SaveCallback(std::vector<double>{3.0});
    EXPECT_EQ(Bytes(old), before);

}

// A folder that cannot be written: the file stays byte for byte, the user is told.
TEST_F(PolarChart, SaveIntoAReadOnlyFolderKeepsTheFile) {
    // The file lives in its own folder, so the folder's write permission can be taken away.
    const QString folder = hvtest::homeDir() + "/ro";
    QDir().mkpath(folder);
    const QString file = Write("ro/laps.hrm", ThreeLaps());
    chart->LoadFile("Ann", file, "Cycling");
    const QByteArray kept = Bytes(file);
    // The lock makes the folder read-only. If that fails, the test is skipped rather than failed.
    TReadOnlyFolder lock(folder);
    if (!lock.Locked())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    chart->SaveCallback(std::vector<double>{2.0, 2.0, 2.0});
    EXPECT_EQ(Bytes(file), kept);
    // The message names the file in native separators, followed by the reason after the colon.
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith("The file " + QDir::toNativeSeparators(file) + " cannot be written: "))
        << hvtest::dialogs().lastText().toStdString();
    // The folder still holds exactly one file, so no second copy was left beside the original.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// Three files are loaded as an overlay. Each file becomes one series titled with its file name.
TEST_F(PolarChart, OverlaysAndWhatRefreshRepeats) {
    const QString a = Write("a.hrm", Hrm(Params(), {{"[HRData]", {"120", "121", "122"}}}));
    const QString b = Write("b.hrm", Hrm(Params({"Interval=238"}), {{"[HRData]", {"500", "600"}}}));
    const QString c = Write("c.hrm", Hrm(Params(), {{"[HRData]", {"90"}}}));
    chart->LoadFiles({a, b, c});
    ASSERT_EQ(chart->SeriesCount(), 3);
    EXPECT_TRUE(chart->MultiMode());
    EXPECT_EQ(chart->Title.Text, QStringList{"Heart Rate Comparison"});
    EXPECT_EQ(chart->SeriesAt(0).Title, "a.hrm");
    // File b, read with Interval=238, shows its samples as 120 and 100, not as the 500 and 600
    // written in it.
    EXPECT_EQ(chart->SeriesAt(1).YValues(), (std::vector<double>{120, 100}));
    EXPECT_NE(chart->SeriesAt(0).Color, chart->SeriesAt(2).Color);
    // A refresh rebuilds the same three curves from the overlay list, which it keeps.
    chart->RefreshChart();
    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_EQ(chart->OverlayFiles().size(), 3);

    // Loading a single file clears the overlay list. The following refresh therefore draws that
    // file alone, with heart rate as series 1.
    chart->LoadFile("Ann", a, "Cycling");
    EXPECT_TRUE(chart->OverlayFiles().isEmpty());
    chart->RefreshChart();
    EXPECT_FALSE(chart->MultiMode());
    EXPECT_EQ(chart->SeriesAt(1).Count(), 3);

    // A file of another version ends the overlay: the first curve stays, the third is not read.
    hvtest::dialogs().shown.clear();
    // The version 104 file stops the overlay with one warning. The first curve keeps its three
    // points, and the third file is never read.
    chart->LoadFiles({a, Write("v104.hrm", Hrm(Params({}, "0", "104"), {{"[HRData]", {"1"}}})), c});
    EXPECT_EQ(chart->SeriesAt(0).Count(), 3);
    EXPECT_EQ(chart->SeriesAt(2).Count(), 0);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtWarning);
}

// ExtractTelemetry gives a summary for upload without drawing anything.
TEST_F(PolarChart, UploadSummaryOfAStoredFile) {
    std::unique_ptr<THeartDataObject> s =
        chart->ExtractTelemetry(Write("hr.hrm", Hrm(Params(), {{"[Note]", {"Easy", "Flat"}},
                                                              {"[HRData]", {"0", "140", "150"}}})));
    ASSERT_TRUE(s);
    // Only heart rate is recorded, so each tag stays empty.
    EXPECT_EQ(s->ExerciseTelemetry, "<p></p><s></s><c></c><a></a>");
    EXPECT_EQ(s->ExerciseHeartData, "0,140,150");
    EXPECT_EQ(s->ExerciseHeartMinimum, 140);
    EXPECT_EQ(s->ExerciseHeartAverage, 143);
    // The lines of the note section are joined with CR LF, and the last line ends with CR LF too.
    EXPECT_EQ(s->ExerciseComment, "Easy\r\nFlat\r\n");
    EXPECT_DOUBLE_EQ(s->ExerciseDateTime, EncodeDate(2014, 3, 5) + EncodeTime(7, 8, 9, 0));
    EXPECT_DOUBLE_EQ(s->ExerciseDuration, EncodeTime(0, 0, 20, 0));

    s = chart->ExtractTelemetry(Write("all.hrm", Hrm(Params({"SMode=111100000"}),
                                                     {{"[Trip]", {"12.5"}}, {"[HRData]", {"140\t255\t80\t100\t200"}}})));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExerciseTelemetry, "<p>200</p><s>255</s><c>80</c><a>100</a>");
    EXPECT_DOUBLE_EQ(s->ExerciseDistance, 12.5);
    EXPECT_DOUBLE_EQ(s->ExerciseAverage, 25.5);

    // A sample row that cannot be read gives no summary and raises an error box.
    EXPECT_FALSE(chart->ExtractTelemetry(Write("bad.hrm", Hrm(Params(), {{"[HRData]", {"1x"}}}))));
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
}

TEST_F(PolarChart, HistogramLabels) {
    const QString file = Write("s.hrm", Hrm(Params({"SMode=100000000"}), {{"[HRData]", {"140\t120", "140\t220"}}}));
    // Speed bins are 5 wide. The bin at 10 is labelled with its first and last whole values,
    // 10-14.
    chart->DistributionSpeedRange = 5;
    chart->SwitchView(hzvSpeed);
    chart->LoadFile("Ann", file, "Cycling");
    ASSERT_GT(chart->SeriesAt(0).Count(), 3);
    QString label;
    chart->ChartGetAxisLabel(chart->BottomAxis(), &chart->SeriesAt(0), 2, 10, label);
    EXPECT_EQ(label, "10-14");
    // A range of 0 takes the view's default.
    chart->DistributionSpeedRange = 0;
    chart->LoadFile("Ann", file, "Cycling");
    EXPECT_EQ(chart->DistributionSpeedRange, 5);
}

TEST_F(PolarChart, MadeThroughTheDeviceTable) {
    // The readers must be installed before the device table can make a Polar chart.
    InstallDeviceReaders();
    std::unique_ptr<THeartChart> made(MakeDeviceChart(TDeviceChart::Polar, nullptr));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->inherits("TPolarChart"));
}

// ---- real monitor files ----------------------------------------------------------------------------------

TEST_F(PolarChart, RealMonitorFilesLoadWithoutABox) {
    // The test skips when the fixture files are not present.
    HV_REQUIRE_FIXTURES();
    for (const QString &name : QDir(hvtest::fixture("hrm")).entryList({"*.hrm"}, QDir::Files, QDir::Name)) {
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", hvtest::fixture("hrm/" + name), "Cycling");
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << name.toStdString();
        // The heart-rate series has one point for each time sample read.
        EXPECT_EQ(chart->SeriesAt(1).Count(), int(chart->Data().Time.size())) << name.toStdString();
        ASSERT_TRUE(chart->ExtractTelemetry(hvtest::fixture("hrm/" + name))) << name.toStdString();
    }
    chart->Convert = true;
    // With Convert set, the chart reports this metric ride's distance in the converted unit.
    chart->LoadFile("Ann", hvtest::fixture("hrm/s725__cycling-metric.hrm"), "Cycling");
    EXPECT_NEAR(chart->Distance(), 69.4072, 1e-4);
    EXPECT_EQ(chart->SeriesAt(1).Count(), 3720);
}

// Draws a real ride in the heart view and the pedal view, and as one of three overlaid files. The
// pictures are saved to the output folder.
TEST(PolarPictures, RealRideHeartAndPedalViewsAndAnOverlay) {
    HV_REQUIRE_FIXTURES();
    hv::SetKeyringAllowed(false);
    InitializeHVConstants();
    auto dm = std::make_unique<TdmHalvoran>();
    dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 175, 160, 145, 130, 115});
    // Loading a file fills the lap window's laps, so the lap window must exist before any load.
    frmPolarLap = new TfrmPolarLap;
    {
        TPolarChart chart;
        chart.SetLargeMode(true);
        // Zones are drawn only when these flags allow them.
        chart.AllowZones = chart.AllowExerciseZones = chart.AllowTrainingZones = true;
        chart.resize(1200, 700);
        chart.show();
        chart.SetHeartShowLaps(true);
        chart.SetHeartShowExerciseZones(true);
        chart.SetHeartAxisAltitude(saRight);
        chart.SetHeartAxisSpeed(saLeft);
        chart.SetHeartAxisRightMax(600);
        chart.ApplyHeartSettings();
        const QString ride = hvtest::fixture("hrm/s725__cycling-metric.hrm");
        chart.LoadFile("Ann", ride, "Cycling");
        EXPECT_EQ(chart.SeriesAt(6).Count(), 2);
        // The ride's two laps appear both as chart points and as lap window records.
        EXPECT_EQ(frmPolarLap->cdsLaps->RecordCount(), 2);
        const QString shots = hvtest::outputDir();
        EXPECT_TRUE(chart.grab().toImage().save(shots + "/polar_s725_heart_view.png"));

        chart.SetPowerShowLaps(true);
        // After switching view, the ride is loaded again so that the pedal view is drawn from its
        // data.
        chart.SwitchView(hzvPedal);
        chart.LoadFile("Ann", ride, "Cycling");
        EXPECT_TRUE(chart.grab().toImage().save(shots + "/polar_s725_pedal_view.png"));

        chart.SwitchView(hzvHeart);
        // Three real files of different models are overlaid, giving one series each.
        chart.LoadFiles({ride, hvtest::fixture("hrm/04010301.hrm"), hvtest::fixture("hrm/s610-sample.hrm")});
        EXPECT_EQ(chart.SeriesCount(), 3);
        EXPECT_TRUE(chart.grab().toImage().save(shots + "/polar_overlay_three_files.png"));
    }
    // The chart's scope has ended, so the chart is gone before the lap window is deleted.
    delete frmPolarLap;
    hv::SetKeyringAllowed(true);
}

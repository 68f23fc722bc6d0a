// The PowerTap chart and its CSV reader: header rules, units, statistics, energy, durations,
// names, the summary, the popup, and the real files of the fixtures folder.
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVPowerTapChart.h"
#include "recordings/HVUtilities_Rows.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "DeviceChartFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PowerTap : public DeviceChartTest<THVPowerTapChart> {};

const QByteArray kIdLayout = "Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID\r\n"
                             "0.5,0,10,100,0.1,80,150,0\r\n"
                             "1.0,0,20,200,0.3,90,170,0\r\n"
                             "1.5,0,30,300,0.6,100,130,1\r\n";

} // namespace

TEST(PowerTapFile, HeaderRulesTitlesAndRows) {
    TPowerTapFile f;
    // A version line: line 1 is never looked at, the header is line 2; titles are cut at a blank.
    ASSERT_TRUE(ParsePowerTapLines({"Software Version 3", "Minutes(garbage", "Minutes(20120523101530), Torq (N-m),Km/h,"
                                    "Watts,Km,Cadence,Hrate,ID,Altitude",
                                    "1,2,3,4,5,6,7,8,9,10,11"},
                                   false, f));
    EXPECT_EQ(f.Titles, QStringList({"Minutes", "Torq", "Km/h", "Watts", "Km", "Cadence", "Hrate", "ID", "Altitude"}));
    EXPECT_TRUE(f.VersionLine && f.AltitudePresent && f.HasStart && !f.EnergyColumn);
    EXPECT_EQ(f.Start, EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    ASSERT_EQ(f.Rows.size(), 1u);
    EXPECT_EQ(f.Rows[0], std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9}));   // values past the ninth ignored

    // Rows always hold nine positions; missing ones and values that are no number (or none a
    // device records) are 0; a blank line is no row; "Minutes()" holds no start.
    ASSERT_TRUE(ParsePowerTapLines({"Minutes(),Torq,Km/h,Watts,Km,Cadence,Hrate,Energy", "0.5,x,inf,nan,1e300", "   ",
                                    "1,1,1,1,1,1,1,1,1,1,1"},
                                   false, f));
    EXPECT_FALSE(f.HasStart || f.VersionLine || f.AltitudePresent);
    EXPECT_TRUE(f.EnergyColumn);
    ASSERT_EQ(f.Rows.size(), 2u);
    EXPECT_EQ(f.Rows[0], std::vector<double>({0.5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.Rows[1], std::vector<double>({1, 1, 1, 1, 1, 1, 1, 1, 0}));   // no ninth title

    // Convert: km to miles in positions 2 and 4, titled "MPH" and "Miles".
    ASSERT_TRUE(ParsePowerTapLines({"Minutes,Torq,Km/h,Watts,Km", "1,0,10,0,10"}, true, f));
    EXPECT_EQ(f.Titles[2], "MPH");
    EXPECT_EQ(f.Titles[4], "Miles");
    EXPECT_DOUBLE_EQ(f.Rows[0][2], 6.21371192);

    // No header, no rows, or a header that does not begin with the minutes and the torque:
    // another program's lines (an iBike ride, a Cateye export, an SLG session) are no PowerTap
    // file.
    const QStringList bad[] = {
        {},
        {"Version"},
        {"Minutes,Hrate"},
        {"a", "  "},
        {"iBike,11,english", "2009,7,13,17,37,35", "", "220.0,626.5,0.1", "10,0,100,0.1,0,0,100,0,60"},
        {"Sec,HeartRate,Speed,Cadence,Distance", "60,114,25.2,89,0.42", "120,119,26.3,88,0.86"},
        {"Torq,Minutes,Km/h", "0,1,20", "0,2,21"},
        {"Minutes, Pulse, Altitude", "1.00, 99, 0", "2.00, 98, 0"},
        {"Version 2", "", "Seconds,Watts", "1,100", "2,110"},
    };
    for (const QStringList &lines : bad) {
        EXPECT_FALSE(ParsePowerTapLines(lines, false, f)) << lines.join('|').toStdString();
        EXPECT_TRUE(f.Rows.empty());
    }
}

TEST(PowerTapFile, DurationsAndNames) {
    const std::pair<double, TDateTime> durations[] = {{59.5, EncodeTime(0, 59, 30, 0)},
                                                      {90.7523, EncodeTime(1, 30, 45, 0)},
                                                      {1440, 0},
                                                      {1439.999, 0}};   // seconds rounding to 60
    for (const auto &[minutes, expected] : durations)
        EXPECT_NEAR(PowerTapDuration(minutes, true), expected, 1e-9) << minutes;
    EXPECT_NEAR(PowerTapDuration(255.77896, false), EncodeTime(4, 15, 46, 0), 1e-9);

    EXPECT_EQ(GetSessionDateTimeFromFileName("/x/120523_101530.tap"), EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    EXPECT_EQ(GetSessionDateTimeFromOriginalFileName("/in/Ride 2012-05-23-10-15-30.csv"),
              EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    EXPECT_EQ(GetSessionDateTimeFromOriginalFileName("2009_07_10_17_55_06.csv"),
              EncodeDateTime(2009, 7, 10, 17, 55, 6, 0));
    hv::setClock([] { return EncodeDateTime(2020, 1, 2, 3, 4, 5, 0); });
    EXPECT_EQ(GetSessionDateTimeFromFileName("ride.tap"), EncodeDateTime(2020, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(GetSessionDateTimeFromOriginalFileName("Ride 2012-13-23-10-15-30.csv"), EncodeDateTime(2020, 1, 2, 3, 4, 5, 0));
    hv::setClock({});

    // The import's stored name, and a name without a time that the import names otherwise.
    InstallDeviceReaders();
    const TDateTime start = DeviceReaders().PowerTapSessionTime("Ride 2012-05-23-10-15-30.csv");
    EXPECT_EQ(FormatDateTime("yymmdd_hhnnss", start) + ".tap", "120523_101530.tap");
    EXPECT_THROW(DeviceReaders().PowerTapSessionTime("ride.csv"), std::exception);
}

TEST_F(PowerTap, LoadsStatisticsSeriesAndZones) {
    chart->LoadFile("Ann", Write("120523_101530.tap", kIdLayout), "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(chart->ExerciseDateTime, EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    EXPECT_EQ(chart->AverageHeartRate, 150);
    EXPECT_EQ(chart->MinimumHeartRate, 130);
    EXPECT_EQ(chart->MaximumHeartRate, 170);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 20);
    EXPECT_DOUBLE_EQ(chart->MaximumPower, 300);
    EXPECT_DOUBLE_EQ(chart->Distance, 0.6);
    EXPECT_DOUBLE_EQ(chart->SessionAvgCadence(), 90);
    EXPECT_NEAR(chart->ExerciseDuration, EncodeTime(0, 1, 30, 0), 1e-9);
    // Energy from the average power and the minutes: 200 W * 1.5 min * 60 / 1000 = 18 kJ.
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 18);
    EXPECT_DOUBLE_EQ(chart->AverageEnergy, 12);
    // 170, 150 and 130 lie in zones 1, 2 and 3; each count is divided by n - 1 = 2.
    EXPECT_DOUBLE_EQ(chart->Zones()[1], 50);
    EXPECT_DOUBLE_EQ(chart->Zones()[2], 50);
    EXPECT_DOUBLE_EQ(chart->Zones()[3], 50);

    ASSERT_EQ(chart->SeriesCount(), 8);
    EXPECT_EQ(chart->SeriesAt(0).Title, "Minutes");
    EXPECT_FALSE(chart->SeriesAt(0).Active);
    EXPECT_TRUE(chart->SeriesAt(6).Active);
    EXPECT_EQ(chart->SeriesAt(6).Color, QColor(Qt::red));
    EXPECT_EQ(chart->SeriesAt(6).YValues(), std::vector<double>({150, 170, 130}));
    EXPECT_EQ(chart->SeriesAt(6).XValues(), std::vector<double>({0.5, 1.0, 1.5}));
    // A top-axis label at a point shows the distance there; the other axes keep their own.
    QString label = "x";
    chart->OnGetAxisLabel(chart->TopAxis(), &chart->SeriesAt(6), 1, 0, label);
    EXPECT_EQ(label, " 0.3 ");
    label = "x";
    chart->OnGetAxisLabel(chart->LeftAxis(), &chart->SeriesAt(6), 1, 0, label);
    EXPECT_EQ(label, "x");

    // The popup: three commands, a separator, one check item a column (tag 10 + k).
    const QList<QAction *> items = chart->Popup()->actions();
    ASSERT_EQ(items.size(), 4 + 8);
    EXPECT_EQ(items[10]->text(), "Hrate");
    EXPECT_EQ(items[10]->data().toInt(), 16);
    EXPECT_TRUE(items[10]->isChecked());
    items[10]->trigger();
    EXPECT_FALSE(chart->SeriesAt(6).Active);
    // A second load lists the columns again after the first four items.
    chart->LoadFile("Ann", Write("120523_101530.tap", kIdLayout), "Cycling");
    EXPECT_EQ(chart->Popup()->actions().size(), 12);
}

TEST_F(PowerTap, ConvertKettlerEnergyAndRowsThatCannotBeRead) {
    chart->Convert = true;
    chart->LoadFile("Ann", Write("k.tap", "Minutes(20120523101530),Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,Energy\r\n"
                                          "0.5,0,10,100,1,80,150,5\r\n"
                                          "1.0,0,10,100,2,80,150,17\r\n"),
                    "Cycling");
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 6.2);
    EXPECT_DOUBLE_EQ(chart->Distance, 1.2);
    EXPECT_EQ(chart->SeriesAt(2).Title, "MPH");
    EXPECT_EQ(chart->SeriesAt(4).Title, "Miles");
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 17);   // the last row's energy, not power * time
    EXPECT_EQ(chart->ExerciseDateTime, EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));

    // One row (n - 1 = 0), no minutes (M = 0), an empty file: the message, and nothing of the
    // file before stays for the next exercise of a batch.
    for (const QByteArray &bad : {QByteArray("Minutes,Torq,Km/h,Watts,Km,Cadence,Hrate,ID\r\n1,0,10,100,1,80,150,0\r\n"),
                                  QByteArray("Minutes,Torq,Km/h,Watts,Km,Cadence,Hrate,ID\r\n0,0,1,1,1,1,1,0\r\n0,0,1,1,1,1,1,0\r\n"),
                                  QByteArray()}) {
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", Write("bad.tap", bad), "Cycling");
        EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
        EXPECT_EQ(chart->AverageHeartRate, 0);
        EXPECT_EQ(chart->TotalEnergy, 0);
        EXPECT_EQ(chart->ExerciseDuration, 0);
        EXPECT_EQ(chart->SeriesCount(), 0);
    }
}

TEST_F(PowerTap, SummaryListsEveryRow) {
    const QString file = Write("t.tap", kIdLayout);
    std::unique_ptr<THeartDataObject> s = chart->ExtractTelemetry(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExerciseHeartData, "150,170,130");
    EXPECT_EQ(s->ExerciseTelemetry, "<p>100,200,300</p><s>10,20,30</s><c>80,90,100</c><a></a>");
    EXPECT_EQ(s->ExerciseHeartAverage, 150);
    EXPECT_DOUBLE_EQ(s->ExerciseDistance, 0.6);
    EXPECT_NEAR(s->ExerciseDuration, EncodeTime(0, 1, 30, 0), 1e-9);

    std::unique_ptr<THeartDataObject> empty = chart->ExtractTelemetry(Write("e.tap", ""));
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ExerciseHeartData.isEmpty());
}

TEST_F(PowerTap, SampleRateBelowOnePlotsEveryRow) {
    chart->SetRegistryPath("\\Software\\Halvoran\\RV3\\Heart\\PowerTap");
    for (const auto &[stored, expected] : {std::pair{0, 1}, {-3, 1}, {2, 2}}) {
        RegWriteInteger(chart->RegistryPath(), "SampleRate", stored);
        chart->LoadDeviceSettings();
        EXPECT_EQ(chart->SampleRate(), expected);
    }
    chart->LoadFile("Ann", Write("s.tap", kIdLayout), "Cycling");
    EXPECT_EQ(chart->SeriesAt(6).Count(), 2);   // rows 0 and 2
}

TEST_F(PowerTap, RealFiles) {
    HV_REQUIRE_FIXTURES();
    const QString ride = hvtest::fixture("powertap/2009_07_10_17_55_06.csv");
    EXPECT_EQ(FormatDateTime("yymmdd_hhnnss", GetSessionDateTimeFromOriginalFileName(ride)) + ".tap",
              "090710_175506.tap");
    chart->LoadFile("Ann", ride, "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(FormatDateTime("h:nn:ss", chart->ExerciseDuration), "1:30:45");
    EXPECT_DOUBLE_EQ(chart->Distance, 38.2);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 29.3);
    EXPECT_DOUBLE_EQ(chart->MaximumSpeed, 53.8);
    EXPECT_DOUBLE_EQ(chart->AveragePower, 204.0);
    EXPECT_DOUBLE_EQ(chart->MaximumPower, 1004.0);
    EXPECT_EQ(chart->AverageHeartRate, 135);
    EXPECT_EQ(chart->MinimumHeartRate, 0);
    EXPECT_EQ(chart->MaximumHeartRate, 177);
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 1111);
    chart->grab().save(hvtest::outputDir() + "/powertap_fixture.png");
    chart->Convert = true;
    chart->LoadFile("Ann", ride, "Cycling");
    EXPECT_DOUBLE_EQ(chart->Distance, 23.8);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 18.2);
    EXPECT_DOUBLE_EQ(chart->MaximumSpeed, 33.4);
    chart->Convert = false;

    // Heart rates of -1 (no strap): 0 on the chart, -1 in the summary.
    const QString night = hvtest::fixture("powertap/2009_05_27_01_01_01.csv");
    chart->LoadFile("Ann", night, "Cycling");
    EXPECT_EQ(chart->AverageHeartRate, 0);
    EXPECT_EQ(chart->MaximumHeartRate, 0);
    EXPECT_EQ(FormatDateTime("h:nn:ss", chart->ExerciseDuration), "4:15:47");
    std::unique_ptr<THeartDataObject> s = chart->ExtractTelemetry(night);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExerciseHeartAverage, -1);
    EXPECT_EQ(FormatDateTime("h:nn:ss", s->ExerciseDuration), "4:15:46");

    // Kettler's XML exports hold no data line: nothing is written.
    const QStringList exports = QDir(hvtest::fixture("kettler")).entryList({"*.xml"}, QDir::Files);
    ASSERT_FALSE(exports.isEmpty());
    for (const QString &name : exports) {
        const QString tap = hvtest::homeDir() + "/" + name + ".tap";
        EXPECT_FALSE(ConvertKettlerToPowerTap(hvtest::fixture("kettler/" + name), tap)) << name.toStdString();
        EXPECT_FALSE(QFile::exists(tap));
    }
}

TEST_F(PowerTap, RefreshReloadsTheFileOnlyWhenShownAndUnlocked) {
    const QString file = Write("120523_101530.tap", kIdLayout);
    chart->LoadFile("Ann", file, "Cycling");
    ExpectRefreshReloadsWhenShown(*chart, file, QByteArray(kIdLayout).replace(",170,", ",176,"),
                                  [this] { return chart->MaximumHeartRate; });
    EXPECT_EQ(chart->MaximumHeartRate, 176);
    // The heart view titles each side by the quantities it shows.
    EXPECT_EQ(chart->LeftAxis().Title, "Heart Rate   Speed   Cadence   ");
    EXPECT_EQ(chart->RightAxis().Title, "Altitude   Power   ");
    EXPECT_EQ(chart->BottomAxis().Title, "Time (Minutes)");
}

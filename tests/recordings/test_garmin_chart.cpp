// The Garmin chart on small heart-data files: what it plots, time in zones, lap marks and
// distances written back, overlays, positions for the map and the summaries.
#include "recordings/HVGarminChart.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every file written by the fixture starts with these header lines: a running session of 3600 s
// and 10250 m with 640 calories and an empty comment. The Summaries test turns the 10250 m into
// 10.3 km.
const char *const kSession = "<date>2014-03-05T07:45:10Z</date>\r\n<sport>Running</sport>\r\n"
                             "<duration>3600</duration>\r\n<distance>10250</distance>\r\n"
                             "<calories>640</calories>\r\n<comment></comment>\r\n";

// Each test gets a fresh data module and a fresh large chart of fixed size. The files are written
// into the test's home folder.
class GarminChart : public ::testing::Test {
protected:
    // The keyring is turned off for the test's run and turned back on in TearDown. The constants
    // are initialized before the data module is built.
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        // Running is kept in km, Cycling in miles and Rowing in metres. The chart plots Running
        // speeds in km/h.
        for (const auto &[sport, unit] : {std::pair{"Running", "km"}, {"Cycling", "miles"}, {"Rowing", "metres"}})
            dm->cdsSport->AppendRecord({sport, unit, "", "", 0, 0, ""});
        // Ann's running zones from 2013-01-01 have the bounds 180, 160, 140, 120 and 100. The zone
        // checks below depend on these bounds.
        dm->cdsZones->AppendRecord({"Ann", "Running", EncodeDate(2013, 1, 1), 180, 160, 140, 120, 100});
        chart = std::make_unique<THVGarminChart>();
        chart->SetLargeMode(true);
        chart->resize(900, 560);
    }
    // The chart is dropped before the data module, in the reverse of the order in which they were
    // made.
    void TearDown() override {
        chart.reset();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // A file of the session above, the lap lines and the sample lines given.
    QString Write(const QString &AName, const QByteArray &ALaps, const QByteArray &ASamples) {
        // A second call with the same name overwrites the earlier file.
        const QString file = hvtest::homeDir() + "/" + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Nothing is put between the parts: each part must end its own lines with CRLF.
        f.write(QByteArray(kSession) + ALaps + ASamples);
        return file;
    }
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<THVGarminChart> chart;
};

} // namespace

TEST_F(GarminChart, PlotsEachQuantityWherePresentInTheSportsSpeedUnit) {
    const QString file =
        Write("a.gf3", "<lapt>10</lapt><lapd>1000.00</lapd>\r\n<lapt>20</lapt><lapd>2000.00</lapd>\r\n",
              "<time>0</time><hr>150</hr><alt>100</alt><spd>28</spd><cad></cad>\r\n"
              "<time>1</time><hr>150</hr><alt>101</alt><pow>200</pow>\r\n"
              "<time>17</time><hr>181</hr><alt>103</alt><spd>30</spd><pow>210</pow>\r\n"
              "<time>18</time><hr>100</hr><alt>102</alt><spd>31</spd>\r\n");
    chart->SetHeartShowLaps(true);
    chart->LoadFile("Ann", file, "Running");
    // The bindings below fix the series order: altitude, heart rate, cadence, speed, power, lap
    // marks, and the notes last.
    ASSERT_EQ(chart->SeriesCount(), 7);   // six, then the notes
    const hv::Series &altitude = chart->SeriesAt(0), &heart = chart->SeriesAt(1), &speed = chart->SeriesAt(3),
                     &power = chart->SeriesAt(4), &laps = chart->SeriesAt(5);
    EXPECT_EQ(heart.Title, "Heart Rate");
    EXPECT_EQ(heart.Count(), 4);
    EXPECT_DOUBLE_EQ(heart.X(2), 17 / SecsPerDay);
    // 2.8 m/s in km/h; a sample with power but no speed has its power point and no speed point.
    ASSERT_EQ(speed.Count(), 3);
    // The stored 28 is 2.8 m/s, and 2.8 × 3.6 = 10.08 km/h.
    EXPECT_NEAR(speed.Y(0), 10.08, 1e-9);
    EXPECT_EQ(power.Count(), 2);
    EXPECT_DOUBLE_EQ(power.X(0), 1 / SecsPerDay);
    // The first sample's cadence is empty and the others have none, so the cadence series stays
    // inactive.
    EXPECT_FALSE(chart->SeriesAt(2).Active);   // no cadence recorded
    // SetAltitudeStartAtZero is not called, so the altitude is plotted as read.
    EXPECT_DOUBLE_EQ(altitude.Y(0), 100);   // no altitude base chosen
    // Lap marks at the lap ends, in km.
    ASSERT_EQ(laps.Count(), 2);
    // The laps last 10 s and 20 s, so the second mark sits at 10 + 20 = 30 s on the axis, which
    // counts in days.
    EXPECT_DOUBLE_EQ(laps.X(1), 30 / SecsPerDay);
    // The file's 1000.00 m is read back as 1.0 in the sport's unit, which is km for Running.
    EXPECT_DOUBLE_EQ(chart->Laps()[0].Distance, 1.0);
    // The title lists Cadence even though its series is inactive. Each name is followed by three
    // spaces.
    EXPECT_EQ(chart->LeftAxis().Title, "Heart Rate   Speed   Cadence   ");

    // Time in zones: the 16 s gap before 181 counts nowhere; 150 is zone 2, 100 zone 5.
    EXPECT_DOUBLE_EQ(chart->Zones()[0], 0);
    // The zone values are percentages: zone 2 and zone 5 take half each, and zone 0 (above 180)
    // gets none.
    EXPECT_DOUBLE_EQ(chart->Zones()[2], 50);
    EXPECT_DOUBLE_EQ(chart->Zones()[5], 50);
    EXPECT_DOUBLE_EQ(chart->HeartZone2(), 50);
}

// The second and third samples hold 250 and 260. With the base set to the first altitude present
// they plot as 0 and 10. The first sample has no altitude, so it adds no point.
TEST_F(GarminChart, AltitudeBaseStartsAtTheFirstAltitudePresent) {
    const QString file = Write("b.gf3", "", "<time>0</time><hr>120</hr>\r\n<time>1</time><alt>250</alt>\r\n"
                                            "<time>2</time><alt>260</alt>\r\n");
    chart->SetAltitudeStartAtZero(true);
    chart->LoadFile("Ann", file, "Running");
    const hv::Series &altitude = chart->SeriesAt(0);
    ASSERT_EQ(altitude.Count(), 2);
    EXPECT_DOUBLE_EQ(altitude.Y(0), 0);
    EXPECT_DOUBLE_EQ(altitude.Y(1), 10);
}

TEST_F(GarminChart, UnreadableFileEmptiesTheChartWithTheMessage) {
    // A good file is loaded first, so that the emptying after the bad one can be seen.
    chart->LoadFile("Ann", Write("ok.gf3", "", "<time>0</time><hr>120</hr>\r\n"), "Running");
    ASSERT_GT(chart->SeriesCount(), 0);
    // The unparsable heart rate 1x rejects the whole file. The chart keeps no series from the
    // earlier file.
    chart->LoadFile("Ann", Write("bad.gf3", "", "<time>0</time><hr>1x</hr>\r\n"), "Running");
    EXPECT_EQ(chart->SeriesCount(), 0);
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
}

TEST_F(GarminChart, EditedLapDistancesAreWrittenInMetresAndReloaded) {
    const QString file = Write("c.gf3", "<lapt>600</lapt><lapd>5000.00</lapd><lapc>1</lapc>\r\n"
                                        "<lapt>600</lapt><lapd>4000.00</lapd><lapc>2</lapc>\r\n",
                               "<time>0</time><hr>120</hr>\r\n<time>1</time><hr>121</hr><lapd>1</lapd>\r\n");
    // The edited distances are in km. The file gets 5.12 km as 5120.00 m and 4.0 km as 4000.00 m.
    chart->show();
    chart->LoadFile("Ann", file, "Running");
    const std::vector<double> distances{5.12, 4.0};
    chart->SaveCallback(distances);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<lapt>600</lapt><lapd>5120.00</lapd><lapc>1</lapc>\r\n"
                              "<lapt>600</lapt><lapd>4000.00</lapd><lapc>2</lapc>\r\n"));
    // Only the lap lines are rewritten: the sample's own lapd stays as it was.
    EXPECT_TRUE(text.contains("<hr>121</hr><lapd>1</lapd>"));   // sample lines stay as they were
    EXPECT_DOUBLE_EQ(chart->Laps()[0].Distance, 5.12);          // reloaded
    // The save leaves no temporary files in the home folder.
    EXPECT_EQ(QDir(hvtest::homeDir()).entryList({"*.tmp"}, QDir::Files).size(), 0);
}

// Lap distances that cannot be written (as on a full disk) are said with the file and the
// system's reason; the recording stays as it was.
TEST_F(GarminChart, LapDistancesThatCannotBeWrittenAreSaidAndTheFileStays) {
    // The same name as in the test above, so this file replaces that one.
    const QString file = Write("c.gf3", "<lapt>600</lapt><lapd>5000.00</lapd><lapc>1</lapc>\r\n",
                               "<time>0</time><hr>120</hr>\r\n<time>1</time><hr>121</hr>\r\n");
    chart->LoadFile("Ann", file, "Running");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        // The limit caps file writes at 16 bytes within this scope only, so the save fails with
        // "File too large". The reads below run without the limit.
        hvtest::TFileSizeLimit full(16);
        chart->SaveCallback(std::vector<double>{5.12});
    }
    EXPECT_EQ(hvtest::dialogs().lastText(), "The file " + QDir::toNativeSeparators(file) + " cannot be written: File too large");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed save leaves the recording unchanged, byte for byte.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(hvtest::homeDir()).entryList({"*.tmp"}, QDir::Files).size(), 0);
}

TEST_F(GarminChart, OverlaysTheHeartRateOfSeveralFiles) {
    const QString a = Write("o1.gf3", "", "<time>0</time><hr>120</hr>\r\n<time>1</time><hr></hr>\r\n"
                                          "<time>2</time><hr>124</hr>\r\n");
    const QString b = Write("o2.gf3", "", "<time>0</time><hr>90</hr>\r\n");
    // Several files put the chart into multi mode: one heart-rate series per file, each in its own
    // colour.
    chart->LoadFiles({a, b});
    ASSERT_EQ(chart->SeriesCount(), 2);
    EXPECT_TRUE(chart->MultiMode());
    EXPECT_EQ(chart->SeriesAt(0).Count(), 2);   // the empty hr is absent
    EXPECT_NE(chart->SeriesAt(0).Color, chart->SeriesAt(1).Color);
    // One unreadable file among several brings up the same message as a single bad file.
    chart->LoadFiles({a, Write("o3.gf3", "", "<time>0</time><hr>x</hr>\r\n")});
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
}

TEST_F(GarminChart, RoutePositionsAtMostOneAMinute) {
    QByteArray samples;
    for (int t = 0; t <= 3600; ++t)
        samples += QByteArray("<time>") + QByteArray::number(t) + "</time><lat>47." + QByteArray::number(t) +
                   "</lat><lon>8.5</lon>\r\n";
    // The first line has an empty latitude, and 3601 samples follow, one a second, with latitudes
    // 47.0 to 47.3600.
    Write("route.gf3", "", "<time>0</time><lat></lat><lon>8</lon>\r\n" + samples);
    ForceDirectories(GetFilesFolder());
    // GetLatLng takes a name inside the files folder, so the file is moved there first.
    ASSERT_TRUE(QFile::rename(hvtest::homeDir() + "/route.gf3", GetFilesFolder() + "route.gf3"));
    const QStringList positions = chart->GetLatLng("route.gf3");
    // One position per minute over 3600 s gives 61 positions. The point with the empty latitude is
    // not among them.
    EXPECT_EQ(positions.size(), 61);
    EXPECT_EQ(positions.first(), "47.0,8.5");
    // The latitude keeps its text as written: 47.60, not 47.6.
    EXPECT_EQ(positions[1], "47.60,8.5");
}

TEST_F(GarminChart, Summaries) {
    const QString file = Write("s.gf3", "", "<time>0</time><hr>92</hr>\r\n<time>1</time><hr></hr>\r\n"
                                            "<time>2</time><hr>97</hr>\r\n");
    std::unique_ptr<THeartDataObject> s = chart->ExtractTelemetry(file);
    ASSERT_TRUE(s);
    // 10250 m is 10.25 km, and the half is rounded away from zero to 10.3.
    EXPECT_DOUBLE_EQ(s->ExerciseDistance, 10.3);   // 10250 m, halves away from zero
    EXPECT_EQ(s->ExerciseHeartData, "92,97");
    // 92 and 97 average 94.5, which is rounded to the even 94. The empty heart rate is left out of
    // both the list and the average.
    EXPECT_EQ(s->ExerciseHeartAverage, 94);        // 94.5 to even
    EXPECT_EQ(s->ExerciseSport, "Running");
    EXPECT_EQ(s->ExerciseDateTime, EncodeDateTime(2014, 3, 5, 7, 45, 10, 0));
    // A non-integer heart rate rejects the file: the result is null and the message is shown.
    EXPECT_FALSE(chart->ExtractTelemetry(Write("n.gf3", "", "<time>0</time><hr>9.5</hr>\r\n")));
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);

    const QString tcx = hvtest::homeDir() + "/a.tcx";
    QFile f(tcx);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text stops inside a second Activity, and the first is still summarised. Biking maps to
    // Cycling, and 4050 m is 4.05 km, which rounds to 4.1.
    f.write("<Activities><Activity Sport=\"Biking\"><Id>2014-05-01T10:00:00Z</Id><Lap><TotalTimeSeconds>600"
            "</TotalTimeSeconds><DistanceMeters>4050.0</DistanceMeters><Track><Trackpoint><HeartRateBpm><Value>"
            "120</Value></HeartRateBpm></Trackpoint></Track></Lap></Activity><Activity Sport=\"Running\">");
    f.close();
    s = chart->AgentTelemetry(tcx);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExerciseSport, "Cycling");
    EXPECT_DOUBLE_EQ(s->ExerciseDistance, 4.1);
    EXPECT_EQ(s->ExerciseHeartMaximum, 120);
}

TEST_F(GarminChart, ViewsAndTheirLabels) {
    const QString file = Write("v.gf3", "<lapt>65</lapt>\r\n",
                               "<time>0</time><hr>120</hr><cad>84</cad><lat>47.1</lat><lon>8.2</lon>\r\n"
                               "<time>1</time><hr>121</hr><cad>92</cad><lat>47.2</lat><lon>8.3</lon>\r\n");
    chart->SwitchView(hzvDistribution);
    chart->LoadFile("Ann", file, "Running");
    hv::Series &bars = chart->SeriesAt(0);
    // The distribution view gives 13 bars. Bar 8 is labelled 80-89 and holds 50.
    ASSERT_EQ(bars.Count(), 13);
    EXPECT_DOUBLE_EQ(bars.Y(8), 50);
    QString label;
    chart->ChartGetAxisLabel(chart->BottomAxis(), &bars, 8, 80, label);
    EXPECT_EQ(label, "80-89");
    chart->SwitchView(hzvGPS);
    chart->LoadFile("Ann", file, "Running");
    // In the GPS view a longitude is scaled by 1e7: 8.3 becomes 8.3e7.
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).X(1), 8.3e7);
    EXPECT_EQ(chart->SeriesAt(2).Count(), 1);   // the finish
    chart->SwitchView(hzvLap);
    chart->LoadFile("Ann", file, "Running");
    // Laps in the lap view are labelled from 1.
    chart->ChartGetAxisLabel(chart->BottomAxis(), &chart->SeriesAt(0), 0, 1, label);
    EXPECT_EQ(label, "1");
}

TEST_F(GarminChart, DeviceSettingsAreTheGoogleEarthOptions) {
    // Both values are written under the options key that LoadDeviceSettings reads.
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "GETilt", 60);
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "GEForceRewrite", true);
    chart->LoadDeviceSettings();
    EXPECT_EQ(chart->GETilt, 60);
    EXPECT_TRUE(chart->GEForceRewrite);
    // Range and line colour were not written, so they keep the values LoadDeviceSettings gives
    // them without a stored setting.
    EXPECT_EQ(chart->GERange, 2000);
    EXPECT_EQ(chart->GELineColor, 65280);
}

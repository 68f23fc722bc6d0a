// The HAC4 and SRM charts on small text exports: samples and their times, blank lines,
// statistics, zones, decimal commas and damaged lines.
#include "TextExportFixture.h"
#include "recordings/DeviceTextFields.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVSRMChart.h"

namespace {

// Six tab-separated column titles: time, distance, altitude, speed, heart rate and temperature.
// Every HAC4 sample line in these tests carries six fields in that order.
const QString kHAC4Header = "Time\tDistance\tAltitude\tSpeed\tHeartRate\tTemperature";
// Three lines, the third holding the tab-separated column titles. Sample lines that follow give
// power, heart rate, cadence, speed and time in that column order.
const QStringList kSRMHeader = {"SRM Training Data", "Athlete", "Power\tHeart\tCadence\tSpeed\tTime"};

} // namespace

// Each row pairs a line and delimiter with the fields SplitDelimitedRow must return. Empty fields
// between commas are kept, and blanks around a field are trimmed. A quoted field keeps its comma
// and turns a doubled quote into one. A blank also splits a field. Runs of tabs collapse, leaving
// no trailing empty field, while a trailing comma leaves one. An empty line gives no field at all.
TEST(DeviceTextFields, SplitsAsTheDevicesSoftwareDoes) {
    const struct {
        const char *line;
        char delimiter;
        QStringList fields;
    } cases[] = {
        {"a,b", ',', {"a", "b"}},
        {"a,,b", ',', {"a", "", "b"}},
        {" a , b ", ',', {"a", "b"}},
        {"\"x, \"\"y\"\"\",z", ',', {"x, \"y\"", "z"}},
        {"a,", ',', {"a", ""}},
        {"a b,c", ',', {"a", "b", "c"}},
        {"a\t\tb\t", '\t', {"a", "b"}},
        {"Col de\t1,5", '\t', {"Col", "de", "1,5"}},
        {"", ',', {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitDelimitedRow(QString(c.line), QChar(c.delimiter)), c.fields);
    }
    // ReadDeviceNumber reads a decimal comma only when its third argument is true: "12,5" gives
    // 12.5 with it and fails without it. Even with commas allowed, every entry in the list that
    // follows is refused.
    double v = 0;
    EXPECT_TRUE(ReadDeviceNumber(u"12,5", v, true));
    EXPECT_EQ(v, 12.5);
    EXPECT_FALSE(ReadDeviceNumber(u"12,5", v));
    for (const char16_t *bad : {u"", u"1e5", u"nan", u"inf", u"1.2.3", u"-", u"1 2", u"2000000000"})
        EXPECT_FALSE(ReadDeviceNumber(bad, v, true)) << QString::fromUtf16(bad).toStdString();
    // Elapsed times count days, so hours may pass 24: "25:00:00" reads as 25/24. Minutes and
    // seconds must stay below 60, fields must be numeric and not negative, and exactly three parts
    // are needed. A clock time refuses hour 24.
    TDateTime t = 0;
    EXPECT_TRUE(ReadElapsedTime(u"1:02:03", t));
    EXPECT_DOUBLE_EQ(t, EncodeTime(1, 2, 3, 0));
    EXPECT_TRUE(ReadElapsedTime(u"25:00:00", t));
    EXPECT_DOUBLE_EQ(t, 25.0 / 24);
    for (const char16_t *bad : {u"1", u"1:60:00", u"1:00:60", u"a:00:00", u"1:-1:00", u"1:2:3:4"})
        EXPECT_FALSE(ReadElapsedTime(bad, t)) << QString::fromUtf16(bad).toStdString();
    EXPECT_FALSE(ReadClockTime(u"24:00:00", t));
}

// Samples also carry decimal commas ("0,1" and "20,5"), which must read the same as points.
TEST_F(TextExportTest, HAC4SamplesStandTwentySecondsApartAndBlankLinesHoldNone) {
    TChartHAC4 chart;
    const QStringList samples = {"0:00:20\t0,1\t400\t20,5\t120\t18",  "0:00:40\t0.2\t401\t21\t130\t18",
                                 "0:01:00\t0.3\t402\t22\t140\t18",    "0:01:20\t0.4\t403\t23.5\t150\t19"};
    chart.LoadFile("Ann", Write("a.txt", QStringList{kHAC4Header} + samples), "Cycling");
    ASSERT_FALSE(Unsupported());
    const hv::Series &heart = chart.SeriesAt(chart.GetHeartRateSeriesIndex());
    ASSERT_EQ(heart.Count(), 4);
    // X is in minutes and comes from the line's position, in 20 s steps from 0, not from its time
    // field. The fourth sample lands at 60 s = 1.0 even though its field says 0:01:20.
    EXPECT_DOUBLE_EQ(heart.X(3), 1.0);   // the sample on line 4
    // The statistics are rounded to whole numbers. The average heart rate is (120+130+140+150)/4 =
    // 135. Speeds average (20.5+21+22+23.5)/4 = 21.75, which rounds to 22.
    EXPECT_EQ(chart.SessionAvgHR, 135);
    EXPECT_EQ(chart.SessionAvgSpeed, 22);       // 21.75
    EXPECT_EQ(chart.SessionMinSpeed, 20);       // 20.5: halves to even
    EXPECT_EQ(chart.SessionDistance, 0);        // 0.4
    EXPECT_EQ(chart.SessionMaxTemp, 19);
    // Duration is taken from the last sample's time field.
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, EncodeTime(0, 1, 20, 0));
    // These values are kept so the reload with a blank line can be shown to leave them unchanged.
    const int avgHR = chart.SessionAvgHR, minHR = chart.SessionMinHR, minAlt = chart.SessionMinAltitude;

    // A blank line before the last sample: no point, no zero entry, the sample keeps its time.
    QStringList gapped = samples;
    // The blank line made of spaces goes at index 3, which moves the last sample to index 4. That
    // sample's time is then changed.
    gapped.insert(3, "   ");
    gapped[4].replace("0:01:20", "1:02:03");
    chart.LoadFile("Ann", Write("b.txt", QStringList{kHAC4Header} + gapped), "Cycling");
    ASSERT_FALSE(Unsupported());
    ASSERT_EQ(heart.Count(), 4);
    // The blank line uses up one 20 s slot, so the last sample moves to 80 s = 4/3 minutes.
    EXPECT_DOUBLE_EQ(chart.SeriesAt(chart.GetHeartRateSeriesIndex()).X(3), 4.0 / 3);
    EXPECT_EQ(chart.SessionAvgHR, avgHR);
    EXPECT_EQ(chart.SessionMinHR, minHR);
    EXPECT_EQ(chart.SessionMinAltitude, minAlt);
    // The duration follows the last time field (1:02:03), not the count of lines.
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, EncodeTime(1, 2, 3, 0));
    // Four points: 120 in zone 4, 130 and 140 in zone 3, 150 in zone 2; shares of three.
    EXPECT_DOUBLE_EQ(chart.HeartZone3(), 200.0 / 3);

    // A blank inside the time text shifts every later field by one.
    chart.LoadFile("Ann", Write("c.txt", {kHAC4Header, "0:00:20 7\t1\t350\t21\t128\t18", samples[1]}), "Cycling");
    // "0:00:20 7" splits at its blank into two fields, so the distance value 1 lands in the
    // altitude column and the speed value 21 in the heart-rate column.
    ASSERT_FALSE(Unsupported());
    EXPECT_EQ(chart.SeriesAt(0).Y(0), 1);       // altitude from the distance column
    EXPECT_EQ(chart.SeriesAt(1).Y(0), 21);      // heart rate from the speed column
}

// Refused cases: an empty file, the header alone, a single sample, a short line, a non-numeric
// value and an unreadable time. Each one shows the message and leaves the heart-rate series empty.
TEST_F(TextExportTest, HAC4FilesThatCannotBeShownGiveTheMessage) {
    TChartHAC4 chart;
    const QStringList cases[] = {
        {},
        {kHAC4Header},
        {kHAC4Header, "0:00:20\t0.1\t400\t20\t120\t18"},                              // one point
        {kHAC4Header, "0:00:20\t0.1\t400\t20\t120\t18", "0:00:40\t0.2\t400\t20\t120"},  // five fields
        {kHAC4Header, "0:00:20\t0.1\t400\t20\t120\t18", "0:00:40\t0.2\tx\t20\t120\t18"},
        {kHAC4Header, "0:00:20\t0.1\t400\t20\t120\t18", "later\t0.2\t400\t20\t120\t18"},  // no time
    };
    for (const QStringList &lines : cases) {
        SCOPED_TRACE(lines.join(" | ").toStdString());
        // This clears the recorded dialogs so the check sees only the dialogs from this load.
        hvtest::dialogs().shown.clear();
        chart.LoadFile("Ann", Write("bad.txt", lines), "Cycling");
        EXPECT_TRUE(Unsupported());
        EXPECT_EQ(chart.SeriesAt(1).Count(), 0);
    }
}

// Here the blank line is skipped and the extra sixth field on the last line is ignored, which
// leaves three points.
TEST_F(TextExportTest, SRMSamplesStatisticsAndZones) {
    TChartSRM chart;
    // Heart rates on zone limits: 160 is zone 2, 181 zone 0, 100 zone 5.
    chart.LoadFile("Ann",
                   Write("a.srm", kSRMHeader + QStringList{"200\t160\t85\t12,5\t0:00:02", "",
                                                           "251\t181\t90\t12.5\t0:00:04",
                                                           "300\t100\t95\t30\t0:00:06\textra"}),
                   "Cycling");
    ASSERT_FALSE(Unsupported());
    ASSERT_EQ(chart.SeriesAt(0).Count(), 3);
    // Decimal comma and decimal point give the same speed.
    EXPECT_EQ(chart.SeriesAt(3).Y(0), 12.5);
    EXPECT_EQ(chart.SeriesAt(3).Y(1), 12.5);
    // Unlike HAC4, the SRM X values come from the time field, in days.
    EXPECT_DOUBLE_EQ(chart.SeriesAt(1).X(2), Seconds(6));
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, Seconds(6));
    // Each sample stands for 2 s at its speed: (12.5+12.5+30)·2/3600 = 55/1800.
    EXPECT_DOUBLE_EQ(chart.SessionDistance, 55.0 / 1800);
    // Power averages (200+251+300)/3, heart rate 441/3 = 147, and speed 55/3 = 18.33. Each of
    // these is rounded.
    EXPECT_EQ(chart.SessionAvgPower, 250);      // 250.33
    EXPECT_EQ(chart.SessionMaxPower, 300);
    EXPECT_EQ(chart.SessionAvgHR, 147);
    EXPECT_EQ(chart.SessionAvgSpeed, 18);       // 18.33
    EXPECT_EQ(chart.SessionMinCadence, 85);
    EXPECT_DOUBLE_EQ(chart.Zones()[0], 50);
    EXPECT_DOUBLE_EQ(chart.Zones()[2], 50);
    EXPECT_DOUBLE_EQ(chart.Zones()[5], 50);
    EXPECT_DOUBLE_EQ(chart.Zones()[1], 0);
}

// A refused load must leave series, distance, duration and heart-rate average all at 0, and must
// set FileRefused.
TEST_F(TextExportTest, SRMEdgeFiles) {
    TChartSRM chart;
    // No sample after the header, down to an empty file, and lines of another file: nothing
    // of an export, refused with empty series and every value 0.
    QFile empty(hvtest::homeDir() + "/empty.srm");
    // This creates a zero-byte file.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString sample = "200\t150\t90\t30\t0:00:02";
    const struct {
        const char *what;
        QStringList lines;
    } refused[] = {
        {"the header alone", kSRMHeader},
        {"the header and blank lines", kSRMHeader + QStringList{"", " "}},
        {"less than the header", kSRMHeader.mid(0, 2)},
        {"no column titles", QStringList{"SRM Training Data", "Athlete", "Power Heart"} << sample},
        {"a sample for the titles", QStringList{"SRM Training Data", "Athlete", sample} << sample},
        {"three lines of text and a fourth", QStringList{"Shopping list", "Milk", "Bread", "Eggs"}},
        {"a value below 0", kSRMHeader + QStringList{"200\t-150\t90\t30\t0:00:02"}},
    };
    chart.LoadFile("Ann", empty.fileName(), "Cycling");
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
    EXPECT_TRUE(chart.FileRefused());
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        hvtest::dialogs().shown.clear();
        chart.LoadFile("Ann", Write("short.srm", r.lines), "Cycling");
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
        EXPECT_TRUE(chart.FileRefused());
        EXPECT_EQ(chart.SeriesAt(0).Count(), 0);
        EXPECT_EQ(chart.SessionDistance, 0);
        EXPECT_EQ(chart.ExerciseDuration, 0);
        EXPECT_EQ(chart.SessionAvgHR, 0);
    }
    // The dialogs are cleared so the later checks for an empty dialog list are not affected by the
    // refused cases.
    hvtest::dialogs().shown.clear();

    // 1800 lines at 30 make 30.
    QStringList lines = kSRMHeader;
    // With 1800 samples 2 s apart, the samples run 2 s to 3600 s. At 30 each covers 30·2/3600, so
    // the total is 30 over one hour.
    for (int i = 1; i <= 1800; ++i)
        lines << QString("200\t140\t90\t30\t%1").arg(FormatDateTime("h:nn:ss", Seconds(2 * i)));
    chart.LoadFile("Ann", Write("long.srm", lines), "Cycling");
    EXPECT_NEAR(chart.SessionDistance, 30, 1e-9);
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, EncodeTime(1, 0, 0, 0));

    // One data line is shown, with every zone 0.
    chart.LoadFile("Ann", Write("one.srm", kSRMHeader + QStringList{"200\t150\t90\t30\t0:00:02"}), "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(chart.SeriesAt(0).Count(), 1);
    EXPECT_EQ(chart.SessionAvgHR, 150);
    for (double zone : chart.Zones())
        EXPECT_EQ(zone, 0);

    // A short line: the message; the points before it stay, no statistics, and none of the
    // file before either (an import keeps this file's exercise).
    chart.LoadFile("Ann", Write("bad.srm", kSRMHeader + QStringList{"210\t150\t90\t30\t0:00:02", "200\t150\t90\t30"}),
                   "Cycling");
    EXPECT_TRUE(Unsupported());
    EXPECT_FALSE(chart.FileRefused()) << "read in part";
    EXPECT_EQ(chart.SeriesAt(0).Count(), 1);
    EXPECT_EQ(chart.SessionMaxPower, 0);
    EXPECT_EQ(chart.SessionAvgHR, 0);
    EXPECT_EQ(chart.ExerciseDuration, EncodeTime(0, 0, 2, 0));
}

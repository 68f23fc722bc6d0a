// The Timex chart: session values of an export, the sample file it writes, what it plots,
// overlays and the summary.
#include "RecordingsFixture.h"
#include "foundation/HVUtilities.h"
#include "recordings/HVTimexChart.h"
#include "support/FileSizeLimit.h"
#include <QDir>

namespace {

// Export builds a Timex export in memory: a session block whose duration, distance, speeds, heart
// rates and description never change, then the recorded block with its quoted column line, the
// ASamples rows and the closing "end". Only the version, the date and the distance unit vary
// between tests. Every line ends in CR LF.
QByteArray Export(const QByteArray &AVersion, const QByteArray &ADate, const QByteArray &AUnit,
                  const QByteArray &ASamples) {
    return "[Session Data]\r\nVERSION=" + AVersion + "\r\nsessiondate=" + ADate +
           "\r\nsportName=Running\r\ndistanceunit=" + AUnit +
           "\r\nduration=3725\r\ndistance=10.5\r\navgSpeed=10.2\r\nmaxSpeed=14.5\r\nmaxHR=171\r\navgHR=150\r\n"
           "description=Tempo run\r\n[recorded]\r\n\"seconds\",\"hr\",\"speed\",\"distance\",\"type\"\r\n" +
           ASamples + "end\r\n";
}

// Each test gets a fresh chart of 900 by 560 and a fixed clock. A date that falls back to now
// therefore reads as 2026-01-02 03:04:05.
class TimexChart : public RecordingsFixture {
protected:
    void SetUp() override {
        RecordingsFixture::SetUp();
        chart = std::make_unique<TChartTimex>();
        chart->resize(900, 560);
        hv::setClock([] { return EncodeDateTime(2026, 1, 2, 3, 4, 5, 0); });
    }
    void TearDown() override {
        // The clock goes back to the real one before the chart is released, so later tests do not
        // inherit the fixed time. The chart goes before the base fixture's own tear-down.
        hv::setClock({});
        chart.reset();
        RecordingsFixture::TearDown();
    }
    // StoredLines reads a file the chart wrote into the files folder. A failed read counts as a
    // failed expectation, not an abort.
    static QStringList StoredLines(const QString &AName) {
        QStringList lines;
        EXPECT_TRUE(ReadTextLines(GetFilesFolder() + AName, lines));
        return lines;
    }
    std::unique_ptr<TChartTimex> chart;
};

} // namespace

TEST_F(TimexChart, ExportBecomesASampleFileAndIsPlottedWithItsSessionValues) {
    const QString file = hvtest::testDataDir() + "/timex/run_km.csv";
    chart->LoadFile("Ann", file, "Running");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    // The export is kept under its own base name with the .tmx suffix in the files folder.
    EXPECT_EQ(chart->StoredFileName(), GetFilesFolder() + "run_km.tmx");
    // Quotes gone, kind-1 values in miles, the blank line and the export's last line left out,
    // the column line kept as the unread first line.
    EXPECT_EQ(StoredLines("run_km.tmx"),
              QStringList({"seconds,hr,speed,distance,type", "0,140,0,0,0", "30,150,0,0,0", "60,0,16.09344,2.414016,1",
                           "90,165,0,0,0", "120,0,19.312128,4.828032,1", "150,145,0,0,0"}));
    EXPECT_DOUBLE_EQ(chart->SessionDateTime, EncodeDateTime(2011, 3, 15, 8, 30, 0, 0));
    EXPECT_EQ(chart->SessionSport, "Running");
    EXPECT_EQ(chart->SessionAvgHR, 150);
    EXPECT_EQ(chart->SessionMaxHR, 171);
    // The session block has no minimum, so 140 is the smallest of the heart values 140, 150, 165
    // and 145. The kind-1 rows carry 0 and are not counted.
    EXPECT_EQ(chart->SessionMinHR, 140);
    EXPECT_DOUBLE_EQ(chart->SessionDistance, 10.5);
    EXPECT_EQ(chart->SessionComment, "Tempo run");
    // The three series of a single file: 0 is heart rate, 1 is speed, 2 is distance.
    const hv::Series &heart = chart->SeriesAt(0), &speed = chart->SeriesAt(1), &distance = chart->SeriesAt(2);
    // Only the kind-0 rows become heart points, at 0, 30, 90 and 150 s. The kind-1 rows at 60 and
    // 120 s carry no heart rate.
    ASSERT_EQ(heart.Count(), 4);
    // X is in minutes: the third point's 90 s / 60 = 1.5.
    EXPECT_DOUBLE_EQ(heart.X(2), 1.5);   // minutes
    EXPECT_DOUBLE_EQ(heart.Y(2), 165);
    // Speed has one point for each kind-1 row, at 60 and 120 s.
    ASSERT_EQ(speed.Count(), 2);
    EXPECT_DOUBLE_EQ(speed.Y(1), 19.312128);
    // The second distance point is placed at the second kind-1 row's distance, 4.828032.
    EXPECT_DOUBLE_EQ(distance.X(1), 4.828032);
    // The right axis ends at the largest speed.
    EXPECT_DOUBLE_EQ(chart->RightAxis().Maximum, 19.312128);
    // The heart-rate curve's length replaces the exported duration.
    EXPECT_DOUBLE_EQ(chart->ExerciseDuration, 2.5 / MinsPerDay);
    // 140 is a zone limit and counts in the zone below it; three gaps between four samples.
    EXPECT_NEAR(chart->HeartZone1(), 100.0 / 3, 1e-9);
    // Each of the three gaps is worth 100/3 percent, so two gaps in zone 2 give 200/3.
    EXPECT_NEAR(chart->HeartZone2(), 200.0 / 3, 1e-9);
    EXPECT_NEAR(chart->HeartZone3(), 100.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(chart->HeartZone4(), 0);
}

// Each version reads the date in its own layout, and 1.0 uses the user's format. A date that does
// not fit its version's layout falls back to the fixed clock.
TEST_F(TimexChart, ReadsEachVersionsDateAndRefusesOthers) {
    const struct {
        const char *version, *date;
        TDateTime expected;
    } cases[] = {
        {"1.2", "03/15/2011 08:30:00", EncodeDateTime(2011, 3, 15, 8, 30, 0, 0)},
        {"1.1 dd.mm.yyyy", "15.03.2011 08:30:00", EncodeDateTime(2011, 3, 15, 8, 30, 0, 0)},
        {"1.1 yyyy-mm-dd", "2011-03-15 08:30:00", EncodeDateTime(2011, 3, 15, 8, 30, 0, 0)},
        {"1.0", "15/03/2011 08:30:00", EncodeDateTime(2011, 3, 15, 8, 30, 0, 0)},   // the user's format
        {"1.2", "15.03.2011", EncodeDateTime(2026, 1, 2, 3, 4, 5, 0)},             // now
    };
    for (const auto &c : cases) {
        // Each case writes v.csv again with a single quoted sample of heart rate 140 and loads it
        // into the same chart.
        const QString file = Write("v.csv", Export(c.version, c.date, "miles", "\"0\",\"140\",\"0\",\"0\",\"0\"\r\n"));
        chart->LoadFile("Ann", file, "Running");
        EXPECT_DOUBLE_EQ(chart->SessionDateTime, c.expected) << c.version;
    }
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // v.tmx is removed first, so the check on the last line can only pass if the refused version
    // 2.0 writes no sample file; a file left from the loop cannot make it pass.
    QFile::remove(GetFilesFolder() + "v.tmx");
    chart->LoadFile("Ann", Write("v.csv", Export("2.0", "03/15/2011 08:30:00", "km", "")), "Running");
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    EXPECT_FALSE(QFile::exists(GetFilesFolder() + "v.tmx"));
}

TEST_F(TimexChart, OtherUnitsKeepTheirValues) {
    chart->LoadFile("Ann", Write("mi.csv", Export("1.2", "03/15/2011 08:30:00", "miles", "\"60\",\"0\",\"10\",\"1.5\",\"1\"\r\n")),
                    "Running");
    EXPECT_EQ(StoredLines("mi.tmx").value(1), "60,0,10,1.5,1");
    // A line of quotes alone is blank once they are gone: not kept.
    QStringList samples;
    // TimexSampleLines takes the lines between "[recorded]" and "end". The quoted-empty line drops
    // out and "head" stays as the first line.
    ASSERT_TRUE(TimexSampleLines({"[recorded]", "head", "\"\"", "0,140,0,0,0", "end"}, false, samples));
    EXPECT_EQ(samples, QStringList({"head", "0,140,0,0,0"}));
}

TEST_F(TimexChart, ADuplicateIsIgnoredWithoutWritingAndATakenNameGetsASuffix) {
    const QString file = hvtest::testDataDir() + "/timex/run_km.csv";
    // On the first load no stored file exists yet, so the import goes ahead even with
    // IgnoreDuplicates set.
    chart->IgnoreDuplicates = true;
    chart->LoadFile("Ann", file, "Running");
    EXPECT_FALSE(chart->ImportIgnored);
    QFile stored(GetFilesFolder() + "run_km.tmx");
    // The stored file is overwritten with one line. A second load that rewrote the file would show
    // up as more lines than "kept".
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write("kept\r\n");
    stored.close();
    // The same export loaded again finds its .tmx present and is ignored, and the file is left as
    // it was.
    chart->LoadFile("Ann", file, "Running");
    EXPECT_TRUE(chart->ImportIgnored);
    EXPECT_EQ(StoredLines("run_km.tmx"), QStringList{"kept"});

    // Another exercise's file of that name is never replaced.
    chart->IgnoreDuplicates = false;
    // HeartFileTaken reports run_km.tmx as belonging to another exercise. The chart then writes
    // run_km_2.tmx and leaves "kept" in place.
    chart->HeartFileTaken = [](const QString &AName) { return AName == "run_km.tmx"; };
    chart->LoadFile("Ann", file, "Running");
    EXPECT_FALSE(chart->ImportIgnored);
    EXPECT_EQ(StoredLines("run_km.tmx"), QStringList{"kept"});
    EXPECT_EQ(chart->StoredFileName(), GetFilesFolder() + "run_km_2.tmx");
    // Seven lines: the column line and six samples, as in the first test.
    EXPECT_EQ(StoredLines("run_km_2.tmx").size(), 7);
}

// A sample file that cannot be written (as on a full disk) is said with the export, the file
// and the system's reason; the export is refused, and nothing is left of it.
TEST_F(TimexChart, ASampleFileThatCannotBeWrittenIsSaid) {
    {
        // The size limit lives only inside this block, so it has ended before the checks below.
        hvtest::TFileSizeLimit full(16);
        chart->LoadFile("Ann", hvtest::testDataDir() + "/timex/run_km.csv", "Running");
    }
    // The message gives the export's name, a blank line, then the sample file's native path and
    // the system's reason.
    EXPECT_EQ(hvtest::dialogs().lastText().toStdString(),
              ("run_km.csv\r\n\r\nThe file " + QDir::toNativeSeparators(GetFilesFolder() + "run_km.tmx") +
               " cannot be written: File too large")
                  .toStdString());
    EXPECT_TRUE(chart->FileRefused() && chart->FileNotWritten());
    // The list is empty: there is neither a partial run_km.tmx nor a suffixed copy.
    EXPECT_EQ(QDir(GetFilesFolder()).entryList({"run_km*"}, QDir::Files), QStringList());
}

TEST_F(TimexChart, ASampleFileIsReadAsItStands) {
    // A single heart-rate record (150, inside zone 2) forms no shares: all 0, never a division by 0.
    chart->LoadFile("Ann", Write("one.tmx", "head\r\n0,150,0,0,0\r\n"), "Running");
    // A .tmx file is read directly with no conversion, and its single row gives one heart point.
    ASSERT_EQ(chart->SeriesAt(0).Count(), 1);
    for (double zone : {chart->HeartZone1(), chart->HeartZone2(), chart->HeartZone3(), chart->HeartZone4(),
                        chart->HeartZone5()})
        EXPECT_EQ(zone, 0);
    // No heart-rate record: no curve and a minimum of 0.
    chart->LoadFile("Ann", Write("speed.tmx", "head\r\n60,0,10,1.5,1\r\n"), "Running");
    // A row whose heart rate is 0 adds no heart point, but its speed is plotted.
    EXPECT_EQ(chart->SeriesAt(0).Count(), 0);
    EXPECT_EQ(chart->SeriesAt(1).Count(), 1);
    EXPECT_EQ(chart->SessionMinHR, 0);
    // A value that is no number: the message, and what was plotted stays.
    chart->LoadFile("Ann", Write("bad.tmx", "head\r\n60,x,10,1.5,0\r\n"), "Running");
    // "x" in the heart-rate field cannot be read, so the file is refused.
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    // The speed point from speed.tmx is still there.
    EXPECT_EQ(chart->SeriesAt(1).Count(), 1);
}

TEST_F(TimexChart, OverlaysHeartRateOfEachFileInItsOwnColour) {
    // a.tmx has heart rows at 0 and 60 s plus a speed row; b.tmx has one heart row.
    const QString a = Write("a.tmx", "head\r\n0,120,0,0,0\r\n60,0,10,1,1\r\n60,130,0,0,0\r\n");
    const QString b = Write("b.tmx", "head\r\n0,140,0,0,0\r\n");
    chart->LoadFiles({a, b});
    EXPECT_TRUE(chart->MultiMode());
    // Five series: the three series of a single file plus one heart series for each file.
    ASSERT_EQ(chart->SeriesCount(), 5);
    // In overlay mode the single file's heart series is hidden.
    EXPECT_FALSE(chart->SeriesAt(0).Active);
    EXPECT_EQ(chart->SeriesAt(3).Title, "a.tmx");
    EXPECT_EQ(chart->SeriesAt(4).Title, "b.tmx");
    EXPECT_EQ(chart->SeriesAt(3).Color, GetOverlayColour(0));
    EXPECT_EQ(chart->SeriesAt(4).Color, GetOverlayColour(1));
    ASSERT_EQ(chart->SeriesAt(3).Count(), 2);
    // 60 s is 1 minute.
    EXPECT_DOUBLE_EQ(chart->SeriesAt(3).X(1), 1);
    // A single file afterwards is back to the three series.
    chart->LoadFile("Ann", a, "Running");
    // Loading a single file removes the overlay series and shows the heart series again.
    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_TRUE(chart->SeriesAt(0).Active);
}

TEST_F(TimexChart, SummaryOfAnExportAndOfASampleFile) {
    auto summary = chart->ExtractTelemetry(hvtest::testDataDir() + "/timex/run_km.csv");
    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(summary->ExerciseDateTime, EncodeDateTime(2011, 3, 15, 8, 30, 0, 0));
    // Unlike LoadFile, the summary keeps the session duration of 3725 s instead of the curve's
    // length.
    EXPECT_DOUBLE_EQ(summary->ExerciseDuration, 3725 / SecsPerDay);
    EXPECT_EQ(summary->ExerciseSport, "Running");
    // Only the kind-0 heart values are listed, in file order.
    EXPECT_EQ(summary->ExerciseHeartData, "140,150,165,145");
    EXPECT_EQ(summary->ExerciseHeartMinimum, 140);
    // The maximum 171 comes from the session block, not from the largest sample, 165.
    EXPECT_EQ(summary->ExerciseHeartMaximum, 171);

    // The sample file's 140.6 is listed as 140, cut rather than rounded to 141. It has no session
    // block, so the date is the clock's, the sport is empty and the minimum is 0.
    summary = chart->ExtractTelemetry(Write("s.tmx", "head\r\n0,140.6,0,0,0\r\n60,0,10,1,1\r\n90,150,0,0,0\r\n"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->ExerciseHeartData, "140,150");
    EXPECT_DOUBLE_EQ(summary->ExerciseDateTime, EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(summary->ExerciseSport, "");
    EXPECT_EQ(summary->ExerciseHeartMinimum, 0);
}

TEST_F(TimexChart, PointValuesShowTimeAndHeartRateOnly) {
    chart->SetLargeMode(true);
    chart->show();
    chart->LoadFile("Ann", hvtest::testDataDir() + "/timex/run_km.csv", "Running");
    const QRect plot = chart->ChartRect();
    chart->ShowPointValues(plot.center().x(), plot.center().y());
    // The hint's text before the first "|" is the tip.
    const QString tip = chart->Hint().section('|', 0, 0);
    // One newline means two lines: time and heart rate, with no speed or distance line.
    EXPECT_EQ(tip.count('\n'), 1) << tip.toStdString();
    EXPECT_TRUE(tip.startsWith("Time : ")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Heart Rate : ")) << tip.toStdString();
}

TEST_F(TimexChart, TheImportMayNameTheSampleFile) {
    // A name set before the load is used instead of one taken from the export.
    chart->SampleFileName = GetFilesFolder() + "260102_030405.tmx";
    chart->LoadFile("Ann", hvtest::testDataDir() + "/timex/run_km.csv", "Running");
    EXPECT_EQ(chart->StoredFileName(), GetFilesFolder() + "260102_030405.tmx");
    EXPECT_EQ(StoredLines("260102_030405.tmx").size(), 7);
    // A file that does not read stores nothing.
    chart->LoadFile("Ann", Write("bad.csv", "[session data]\r\nversion=3.0\r\n"), "Running");
    // The version 3.0 file is refused, and the stored name is empty rather than left from the
    // earlier load.
    EXPECT_TRUE(chart->StoredFileName().isEmpty());
}

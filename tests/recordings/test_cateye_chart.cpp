// The Cateye chart on small exports: the header, samples, END lines, the download date,
// statistics, zones and the distance labels of the top axis.
#include "TextExportFixture.h"
#include "recordings/HVCateyeChart.h"

namespace {

// The default header put before each test's samples. Its download date line gives the 2012-05-23
// session date checked below, and its last line names the five sample columns.
const QStringList kHeader = {"CATEYE MSC-HR Data", "Download Date : 2012/05/23", "Model,CC-HR200DW",
                             "Sec,HeartRate,Speed,Cadence,Distance"};

class CateyeChart : public TextExportTest {
protected:
    TChartCateye chart;
    // Writes the header lines and then the samples to ride.cat, and loads that file for athlete
    // "Ann" and sport "Cycling". A test may pass its own header to replace kHeader.
    void Load(const QStringList &ASamples, const QStringList &AHeader = kHeader) {
        chart.LoadFile("Ann", Write("ride.cat", AHeader + ASamples), "Cycling");
    }
};

} // namespace

TEST_F(CateyeChart, PlotsEachSampleLineAndSkipsEndLines) {
    // Two END lines sit among three samples, and only three points come out, so END lines are
    // skipped rather than plotted.
    Load({"60,120,25.5,80,0.42", "END", "120,135,27,85,0.87", "180,190,30,90,1.5", "END"});
    ASSERT_FALSE(Unsupported());
    const hv::Series &heart = chart.SeriesAt(0);
    ASSERT_EQ(heart.Count(), 3);
    EXPECT_DOUBLE_EQ(heart.X(0), Seconds(60));
    EXPECT_EQ(heart.Y(0), 120);
    EXPECT_EQ(chart.SeriesAt(1).Y(0), 25.5);
    EXPECT_EQ(chart.SeriesAt(2).Y(0), 80);
    EXPECT_EQ(chart.SeriesAt(3).Y(0), 0.42);
    // The distance column is loaded into series 3, but that series is not shown.
    EXPECT_FALSE(chart.SeriesAt(3).Active);
    EXPECT_EQ(chart.SessionDateTime, EncodeDate(2012, 5, 23));
    // The duration is the time of the last sample, 180 s.
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, Seconds(180));
    // Heart rate and cadence truncated; speed as read.
    EXPECT_EQ(chart.SessionAvgHR, 148);   // 148.33
    EXPECT_EQ(chart.SessionMinHR, 120);
    EXPECT_EQ(chart.SessionMaxHR, 190);
    // (80 + 85 + 90) / 3 gives exactly 85.
    EXPECT_EQ(chart.SessionAvgCadence, 85);
    // (25.5 + 27 + 30) / 3 = 27.5.
    EXPECT_NEAR(chart.SessionAvgSpeed, 27.5, 1e-9);
    EXPECT_EQ(chart.SessionMaxSpeed, 30);
    EXPECT_EQ(chart.SessionDistance, 1.5);
    // 120 in zone 4, 135 in zone 3, 190 in zone 0: each count over the points less one.
    EXPECT_DOUBLE_EQ(chart.Zones()[4], 50);
    EXPECT_DOUBLE_EQ(chart.Zones()[3], 50);
    EXPECT_DOUBLE_EQ(chart.Zones()[0], 50);
    EXPECT_DOUBLE_EQ(chart.HeartZone3(), 50);

    QString label = "x";
    // On the top axis, the label for value 1 of the speed series is replaced by a padded distance
    // text.
    chart.ChartGetAxisLabel(chart.TopAxis(), &chart.SeriesAt(1), 1, 0, label);
    EXPECT_EQ(label, " 0.9 ");
    label = "x";
    // A bottom-axis label is left as given, which the kept "x" shows.
    chart.ChartGetAxisLabel(chart.BottomAxis(), &chart.SeriesAt(0), 1, 0, label);
    EXPECT_EQ(label, "x");
}

TEST_F(CateyeChart, TheSampleTableHoldsOnlyTheSamplesRead) {
    // 20 lines, 10 of them samples: no extra points at time 0 with heart rate 0.
    QStringList samples;
    for (int i = 1; i <= 10; ++i)
        samples << QString("%1,%2,20,80,%3").arg(i * 60).arg(130 + i).arg(i * 0.3);
    QStringList header = kHeader;
    // Note lines go in after the first header line until the file has 20 lines: 4 header lines and
    // 10 samples leave room for 6 notes.
    while (header.size() + samples.size() < 20)
        header.insert(1, "Note,header line");
    Load(samples, header);
    ASSERT_FALSE(Unsupported());
    // A count of 10, a minimum of 131 (130 + 1) and a first time of 60 s show that no zero-rate
    // point at time 0 was added.
    EXPECT_EQ(chart.SeriesAt(0).Count(), 10);
    EXPECT_EQ(chart.SessionMinHR, 131);
    EXPECT_EQ(chart.SeriesAt(0).MinX(), Seconds(60));
}

TEST_F(CateyeChart, TheDownloadDateReadsWhateverTheUsersSeparator) {
    hv::FormatSettings dotted = hv::FormatSettings::english();
    // The user's date separator is '.', so the reader cannot rely on the locale's separator or
    // pattern.
    dotted.dateSeparator = '.';
    dotted.shortDatePattern = "dd.MM.yyyy";
    hv::setFormatSettings(dotted);
    // The clock is fixed so that a date that cannot be read falls back to a known time.
    hv::setClock([] { return EncodeDateTime(2020, 1, 2, 3, 4, 5, 0); });
    const struct {
        const char *line;
        TDateTime expected;
    } cases[] = {{"Download Date : 2012/05/23", EncodeDate(2012, 5, 23)},
                 {"DOWNLOAD DATE 2012-05-23", EncodeDate(2012, 5, 23)},
                 {"download date,2012.05.23", EncodeDate(2012, 5, 23)},
                 {"Download Date : 23/05/2012", EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)},
                 {"Download Date : 2012/02/30", EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Each case loads a three-line header with the date line second, and two samples.
        Load({"60,120,25,80,0.4", "120,121,25,80,0.8"}, {"Cateye", c.line, "Sec,HeartRate"});
        EXPECT_EQ(chart.SessionDateTime, c.expected);
    }
}

TEST_F(CateyeChart, DamagedOrTooShortFilesGiveTheMessage) {
    // Every case must show the unsupported message and keep no points.
    const QStringList cases[] = {
        {"60,120,25,80,0.4"},                          // one sample: no zone shares
        {"60,120,25,80,0.4", "120,121,25,80"},         // three commas
        {"60,120,25,80,0.4", "120,1x1,25,80,0.8"},     // a field that is no number
        {"60,120,25,80,0.4", "120,121,25,80,nan"},
    };
    for (const QStringList &samples : cases) {
        SCOPED_TRACE(samples.join(" | ").toStdString());
        // The recorded dialogs are cleared before each load, so each case starts from none.
        hvtest::dialogs().shown.clear();
        Load(samples);
        EXPECT_TRUE(Unsupported());
        EXPECT_EQ(chart.SeriesAt(0).Count(), 0);
    }
    // An empty file holds no ride: refused, and nothing of the ride before stays.
    hvtest::dialogs().shown.clear();
    // A good ride is loaded first with no dialog, so the refusal of the empty file must also clear
    // an earlier ride.
    Load({"60,120,25,80,0.4", "120,121,25,80,0.8"});
    ASSERT_TRUE(hvtest::dialogs().shown.isEmpty());
    hvtest::dialogs().shown.clear();
    const QString empty = hvtest::homeDir() + "/empty.cat";
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    chart.LoadFile("Ann", empty, "Cycling");
    // Exactly one dialog is shown, and it holds the unsupported-file text.
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
    EXPECT_TRUE(chart.FileRefused());
    EXPECT_EQ(chart.SeriesAt(0).Count(), 0);
    // The session statistics of the earlier ride are reset to 0.
    EXPECT_EQ(chart.SessionAvgHR, 0);
    EXPECT_EQ(chart.ExerciseDuration, 0);
}

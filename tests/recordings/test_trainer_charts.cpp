// The CompuTrainer and Tacx charts: both text layouts of the CompuTrainer, the Tacx rich
// text, the start of each, the statistics, the plotted entries, axes and titles.
#include "RecordingsFixture.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVTacxChart.h"

#include <QFileInfo>

namespace {

// A fixed-column CompuTrainer line: with a heart-rate column the distance stands at 54,
// without one at 29 (both counted from 1).
QByteArray FixedLine(int AMs, double ASpeed, int APower, int ACadence, int AHeart, double ADistance, bool AHeartColumn) {
    if (AHeartColumn)
        return QString::asprintf("%10d%7.2f%6d%4d%4d%22s%9.3f\r\n", AMs, ASpeed, APower, ACadence, AHeart, "",
                                 ADistance)
            .toLatin1();
    return QString::asprintf("%10d%7.2f%6d%4d %8.3f\r\n", AMs, ASpeed, APower, ACadence, ADistance).toLatin1();
}

class TrainerCharts : public RecordingsFixture {
protected:
    void SetUp() override {
        RecordingsFixture::SetUp();
        hv::setClock([] { return EncodeDateTime(2026, 1, 2, 3, 4, 5, 0); });
    }
    void TearDown() override {
        hv::setClock({});
        RecordingsFixture::TearDown();
    }
};

} // namespace

TEST_F(TrainerCharts, CompuTrainerPlotsEveryHundredthEntryAndCountsThemAll) {
    QByteArray text = "[USER DATA]\r\nLOWER HR=120\r\nUPPER HR=170\r\n[END USER DATA]\r\nms speed watts rpm hr KM\r\n\r\n";
    for (int i = 0; i < 250; ++i)
        text += FixedLine(i * 1000, 30, i < 125 ? 100 : 200, 90, i < 125 ? 150 : 170, 12.5 + i * 0.11, true);
    text += "   \r\n";   // a blank line is no entry
    THVCompuTrainerChart chart;
    chart.LowerLimit1 = chart.UpperLimit1 = 5;
    chart.LoadFile("Ann", Write("2011-03-15-08-30-00.txt", text), "Spinning");
    ASSERT_TRUE(hvtest::dialogs().shown.isEmpty());
    ASSERT_EQ(chart.Recording().Count(), 250u);
    ASSERT_EQ(chart.SeriesCount(), 6);
    const hv::Series &heart = chart.SeriesAt(5);
    ASSERT_EQ(heart.Count(), 3);
    EXPECT_DOUBLE_EQ(heart.X(1), 100 / SecsPerDay);
    EXPECT_DOUBLE_EQ(heart.X(2), 200 / SecsPerDay);
    EXPECT_EQ(chart.AverageHeartRate, 160);
    EXPECT_EQ(chart.MinimumHeartRate, 150);
    EXPECT_DOUBLE_EQ(chart.AveragePower, 150);
    EXPECT_NEAR(chart.SessionDistance, 249 * 0.11, 1e-6);   // from the first entry's distance
    EXPECT_DOUBLE_EQ(chart.ExerciseDuration, 249 / SecsPerDay);
    EXPECT_DOUBLE_EQ(chart.SessionDateTime, EncodeDateTime(2011, 3, 15, 8, 30, 0, 0));
    EXPECT_EQ(chart.LowerLimit1, 0);
    EXPECT_EQ(chart.UpperLimit1, 0);
    // 150 is in zone 2 (141-160), 170 in zone 1; 249 gaps between 250 entries.
    EXPECT_NEAR(chart.HeartZone2(), 125.0 / 249 * 100, 1e-9);
    EXPECT_NEAR(chart.HeartZone1(), 125.0 / 249 * 100, 1e-9);
    EXPECT_FALSE(chart.SeriesAt(0).Active);
    EXPECT_FALSE(chart.SeriesAt(1).Active);
    EXPECT_EQ(chart.SeriesAt(2).Title, "Speed");
    EXPECT_EQ(chart.SeriesAt(2).Color, QColor(0, 0, 255));
    EXPECT_TRUE(heart.HorizAxisBoth);
    // The top axis reads as distance.
    QString label;
    chart.TopAxisLabel(chart.TopAxis(), &chart.SeriesAt(2), 1, label);
    EXPECT_EQ(label, " 23.5 ");
    EXPECT_FALSE(chart.LeftAxis().Automatic);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum, chart.AxisLeftMax());
}

TEST_F(TrainerCharts, CompuTrainerLayouts) {
    const struct {
        const char *name;
        QByteArray text;
        double distance, heart, speed;
    } cases[] = {
        // Comma layout with "lpwr": the distance from field 10; quotes removed.
        {"lpwr", "ms speed watts rpm hr lpwr rpwr\r\n\r\n\"0\",\"20.5\",\"150\",\"80\",\"120\",\"1\",\"2\",\"3\",\"4\",\"5\",\"12.5\"\r\n",
         12.5, 120, 20.5},
        // Comma layout without it: field 5; a missing field counts as 0.
        {"comma", "ms speed watts rpm hr KM\r\n\r\n0,20.5,150,80,120,7.25\r\n1000,21\r\n", 7.25, 60, 20.8},
        // Fixed columns without "hr": no heart rate, the distance at 29.
        {"fixed", "ms speed watts rpm KM\r\n\r\n" + FixedLine(0, 20, 150, 80, 0, 9.5, false), 9.5, 0, 20},
        // No column line: data from the first line.
        {"bare", "0,20,150,80,130,3.5\r\n", 3.5, 130, 20},
    };
    for (const auto &c : cases) {
        TTrainerRecording r;
        ASSERT_TRUE(ReadCompuTrainerLines(QString::fromLatin1(c.text).split("\r\n"), r)) << c.name;
        EXPECT_DOUBLE_EQ(r.Distance[0], c.distance) << c.name;
        double sum = 0;
        for (double v : r.Heart)
            sum += v;
        EXPECT_DOUBLE_EQ(sum / double(r.Count()), c.heart) << c.name;
        THVCompuTrainerChart chart;
        chart.LoadFile("Ann", Write(QStringLiteral("%1.txt").arg(c.name), c.text), "Spinning");
        EXPECT_DOUBLE_EQ(chart.AverageSpeed, c.speed) << c.name;
    }
    // Nothing to read: the message, and an empty chart.
    THVCompuTrainerChart chart;
    chart.LoadFile("Ann", Write("empty.txt", "ms speed watts rpm hr KM\r\n\r\n\r\n"), "Spinning");
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    EXPECT_EQ(chart.SeriesCount(), 0);
}

// Only lines in the trainers' layouts are a recording: a CompuTrainer export's column line or,
// without one, a data line first; a Tacx sample of seven fields with its elapsed time. Text of
// another program, or a binary file (whose digits among NUL characters are no text), is none,
// and so are lines in the layout none of whose values reads. One value that reads makes the
// file an export, its other lines entries of zeros.
TEST_F(TrainerCharts, OnlyLinesInTheTrainersLayoutAreARecording) {
    const QString words = "<gpx version=\"1.1\">\r\n<trk>\r\n<name>Ride</name>\r\n</trk>\r\n";
    const QString binary = QString::fromLatin1(QByteArray("\x01" "4\0\0\0\0\0\0\0\0\r\n\0\0" "7,\x02" "12", 20));
    const QString columns = "ms speed watts rpm hr KM\r\n\r\n";
    const struct {
        const char *name;
        QString lines;   // of a CompuTrainer export, or of a Tacx one after its five lines of header
        bool compuTrainer, tacx;   // read as an export of each
        size_t entries;            // of the one that reads it
    } cases[] = {
        {"words", words, false, false, 0},
        {"binary", binary, false, false, 0},
        {"a column line and words", columns + words, false, false, 0},
        {"a column line, words and one value", columns + words + "1000\r\n", true, false, 5},
        {"data first, then words", "0,20,150,80,130,3.5\r\n" + words, true, false, 5},
        {"words, then data", words + "0,20,150,80,130,3.5\r\n", false, false, 0},
        {"a comma line of five fields", "0,20,150,80,130\r\n", false, false, 0},
        {"a fixed line cut before the cadence", "         0  20.00   150\r\n", false, false, 0},
        {"a Tacx sample among words", words + "1\t0:00:05\t0\t0\t0\t0\t0\r\n", false, true, 5},
        {"a Tacx time with too few fields", words + "1\t0:00:05\t1\t2\r\n", false, false, 0},
        {"a Tacx sample without a clock time", "1\t5\t1\t2\t3\t4\t5\r\n", false, false, 0},
        {"a Tacx sample whose time alone reads", "a\t0:00:05\tb\tc\td\te\tf\r\n", false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTrainerRecording r;
        const QStringList lines = c.lines.split("\r\n");
        EXPECT_EQ(ReadCompuTrainerLines(lines, r), c.compuTrainer);
        EXPECT_EQ(r.Count(), c.compuTrainer ? c.entries : 0u);
        const QStringList tacx = QStringList{"Tacx 01/02/2011 08:30", "", "", "", ""} + lines;
        EXPECT_EQ(ReadTacxLines(tacx, r), c.tacx);
        EXPECT_EQ(r.Count(), c.tacx ? c.entries : 0u);
    }
    THVCompuTrainerChart chart;
    chart.LoadFile("Ann", Write("words.txt", words.toUtf8()), "Spinning");
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage});
    EXPECT_TRUE(chart.FileRefused());
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST_F(TrainerCharts, CompuTrainerStartComesFromTheNameAlone) {
    const TDateTime start = EncodeDateTime(2011, 3, 15, 8, 30, 0, 0), now = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
    const struct {
        const char *name;
        TDateTime expected;
    } cases[] = {{"ride_2011-03-15-08-30-00.txt", start},
                 {"/home/ann/run2020/2011-03-15-08-30-00.txt", start},
                 {"/home/ann/run2020/ride.txt", now},
                 {"ride.txt", now},
                 {"2011-13-15-08-30-00.txt", now},
                 {"2011-03-15.txt", now}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(THVCompuTrainerChart::GetSessionDateTime(c.name), c.expected) << c.name;
}

TEST_F(TrainerCharts, TacxRichTextWithItsStartSpikesAndLargestDistance) {
    // The export as saved, and saved again with empty paragraphs before its first line.
    QFile plain(hvtest::testDataDir() + "/trainers/ride.rtf");
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    QByteArray spaced = bytes;
    spaced.replace("\\fs20 Tacx", "\\fs20 \\par  \\tab \\par Tacx");
    ASSERT_NE(spaced, bytes);
    const QString files[] = {plain.fileName(), hvtest::testDataDir() + "/trainers/ride_after_empty_paragraphs.rtf",
                             Write("spaced.rtf", spaced)};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        THVTacxChart chart;
        chart.LoadFile("Ann", file, "Spinning");
        ASSERT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        EXPECT_DOUBLE_EQ(chart.SessionDateTime, EncodeDateTime(2011, 3, 15, 8, 30, 0, 0));
        const TTrainerRecording &r = chart.Recording();
        ASSERT_EQ(r.Count(), 4u);
        // 150, 240, 152 become 150, 151, 152; a spike at the end stays.
        EXPECT_EQ(r.Heart, (std::vector<double>{150, 151, 152, 250}));
        EXPECT_EQ(chart.AverageHeartRate, 176);
        EXPECT_DOUBLE_EQ(chart.SessionDistance, 0.05);
        EXPECT_DOUBLE_EQ(chart.ExerciseDuration, 4 / SecsPerDay);
        EXPECT_DOUBLE_EQ(chart.AverageSpeed, 26);   // whole: 26.5 to the even neighbour
        EXPECT_EQ(chart.SeriesAt(5).Count(), 4);    // every entry plotted
    }
    EXPECT_EQ(TacxTextLines(QByteArray("{\\rtf1 Caf\\'e9\\par}")).value(0), QStringLiteral("Caf\u00e9"));
}

TEST_F(TrainerCharts, TacxStartThatDoesNotReadWarnsAndUsesNow) {
    const QByteArray rows = "a\\par b\\par c\\par d\\par 0\\tab 0:00:01\\tab 1\\tab 20\\tab 100\\tab 80\\tab 140\\par";
    const QByteArray firsts[] = {"no date <b>here</b>", "Ride 99/99/2011, 08:30", "\\par \\par no date"};
    for (QByteArray first : firsts) {
        hvtest::dialogs().shown.clear();
        THVTacxChart chart;
        chart.LoadFile("Ann", Write("t.rtf", "{\\rtf1 " + first + "\\par " + rows + "}"), "Spinning");
        // The warning names the first line of text, past empty paragraphs.
        first.replace("\\par ", "");
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtWarning);
        EXPECT_EQ(hvtest::dialogs().lastText(), "Date and time could not be decoded from \"" + QString(first) +
                                                    "\", using todays date and time instead.\r\n\r\n"
                                                    "Please send this information to Halvoran support for a fix.");
        EXPECT_DOUBLE_EQ(chart.SessionDateTime, EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));
        EXPECT_EQ(chart.Recording().Count(), 1u);
        // One entry (heart rate 140) cannot form zone shares.
        EXPECT_EQ(chart.HeartZone2() + chart.HeartZone3(), 0);
    }
}

TEST_F(TrainerCharts, AxisSettingsPlaceTheSeriesAndNameTheAxes) {
    THVTacxChart chart;
    chart.show();
    chart.LoadFile("Ann", hvtest::testDataDir() + "/trainers/ride.rtf", "Spinning");
    EXPECT_TRUE(chart.SeriesAt(3).Active);
    EXPECT_TRUE(chart.RightAxis().Title.contains("Power"));
    // Changed on screen: the series are placed again and the titles follow.
    chart.SetHeartAxisPower(saNone);
    chart.SetHeartAxisSpeed(saRight);
    ASSERT_EQ(chart.SeriesCount(), 6);
    EXPECT_FALSE(chart.SeriesAt(3).Active);
    EXPECT_EQ(chart.SeriesAt(2).VertAxis, hv::VertAxisKind::Right);
    EXPECT_EQ(chart.LeftAxis().Title, "Heart Rate   Cadence   ");
    EXPECT_EQ(chart.RightAxis().Title, "Speed   Altitude   ");
}

TEST_F(TrainerCharts, RealCompuTrainerFileAndOtherFilesEndCleanly) {
    HV_REQUIRE_FIXTURES();
    const QString file = hvtest::fixture("computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd-hh-nn-ss", THVCompuTrainerChart::GetSessionDateTime(file)) + ".cpt",
              "2010-09-27-20-46-34.cpt");
    THVCompuTrainerChart chart;
    chart.LoadFile("Ann", file, "Spinning");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_DOUBLE_EQ(chart.SessionDateTime, EncodeDateTime(2010, 9, 27, 20, 46, 34, 0));
    EXPECT_EQ(chart.Recording().Count(), 6310u);
    // The trainer's own binary recording reads as no export of either trainer.
    for (bool tacx : {false, true}) {
        hvtest::dialogs().shown.clear();
        std::unique_ptr<THVTrainerChart> c;
        if (tacx)
            c = std::make_unique<THVTacxChart>();
        else
            c = std::make_unique<THVCompuTrainerChart>();
        c->LoadFile("Ann", hvtest::fixture("computrainer/LutherG_The Rookie-2015-11-22-02-25-03.3dp"), "Spinning");
        EXPECT_EQ(hvtest::dialogs().texts(), QStringList{UnsupportedFileMessage}) << tacx;
        EXPECT_TRUE(c->FileRefused()) << tacx;
        EXPECT_EQ(c->SeriesCount(), 0) << tacx;
    }
    // The Timex PWX files are no trainer exports: read or refused, never a crash.
    for (const char *other : {"timex/Timex20100618201200_1.pwx", "timex/Timex_Global_Trainer_5Laps.pwx"}) {
        THVCompuTrainerChart c;
        c.LoadFile("Ann", hvtest::fixture(other), "Spinning");
        THVTacxChart t;
        t.LoadFile("Ann", hvtest::fixture(other), "Spinning");
    }
}

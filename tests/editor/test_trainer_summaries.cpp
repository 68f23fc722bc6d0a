// What the Timex, trainer and iBike charts hand the exercise editor, reached through the
// import's table of summary loaders.
#include "EditorFixture.h"
#include "HeartImportFixture.h"
#include "editor/HVCommentEdit.h"
#include "editor/HeartImportKinds.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_Heart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"
#include "recordings/HVTacxChart.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Every test here starts with a single zones row for Ann and Cycling, dated 1 January 2000.
struct TrainerSummaries : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        InstallDeviceReaders();
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
    }
    // The chart of AKind reads AFile, then its loader fills a new editor.
    std::unique_ptr<TfrmMaintenance> Load(TDeviceChart AKind, const QString &AFile) {
        // The chart is kept in the fixture, so it lives on after Load returns, until the next Load
        // replaces it or the fixture ends.
        chart.reset(MakeDeviceChart(AKind, nullptr));
        EXPECT_TRUE(chart);
        chart->LoadFile("Ann", AFile, "");
        auto editor = Editor();
        editor->ClearEntry();   // a new entry, as the import fills one
        // The loader is fetched by the kind's number from the same table the import uses, so this
        // exercises the import's own path from chart to editor.
        const auto &loader = HeartImportKinds().LoadSummary[static_cast<int>(AKind)];
        EXPECT_TRUE(loader);
        loader(*editor, *chart);
        return editor;
    }
    // QFile's destructor closes and flushes the file when Write returns, so the chart reading the
    // returned path sees all of the text.
    static QString Write(const QString &AName, const QByteArray &AText) {
        const QString file = hvtest::homeDir() + "/" + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        return file;
    }
    std::unique_ptr<THeartChart> chart;
};

} // namespace

TEST_F(TrainerSummaries, EveryKindHasItsChartAndLoader) {
    // Each of the four kinds must have both a chart from MakeDeviceChart and an entry in the
    // loader table; a kind that has only one of them fails here.
    for (TDeviceChart kind : {TDeviceChart::Timex, TDeviceChart::Tacx, TDeviceChart::CompuTrainer, TDeviceChart::iBike}) {
        std::unique_ptr<THeartChart> made(MakeDeviceChart(kind, nullptr));
        EXPECT_TRUE(made) << DeviceChartName(kind).toStdString();
        EXPECT_TRUE(HeartImportKinds().LoadSummary[static_cast<int>(kind)]);
    }
    // The session's start is read from the date and time in the file name: 2010-09-27 and 20-46-34
    // give 27 September 2010 at 20:46:34. A name that has neither throws.
    EXPECT_DOUBLE_EQ(DeviceReaders().CompuTrainerSessionTime("/x/ann2020/a_2010-09-27@20-46-34.txt"),
                     EncodeDateTime(2010, 9, 27, 20, 46, 34, 0));
    EXPECT_ANY_THROW(DeviceReaders().CompuTrainerSessionTime("/x/ann2020/ride.txt"));
}

TEST_F(TrainerSummaries, IBikeRideInKilometresForCycling) {
    // A header line, a start line for 13 July 2009 at 17:37:35, and a line carrying the energy
    // 626.5, followed by 3600 identical one-second rows.
    QByteArray text = "iBike,11,english\r\n2009,7,13,17,37,35\r\n\r\n0,626.5,0,0,0,0,1000\r\nh\r\nh\r\n";
    for (int i = 0; i < 3600; ++i)
        text += "10,0,200.4,10,80,150,100,0,50\r\n";
    text += "last\r\n";
    auto editor = Load(TDeviceChart::iBike, Write("r.csv", text));
    EXPECT_EQ(editor->cbxSport->currentText(), "Cycling");
    // Ten mph held for 3600 seconds is ten miles, and 10 × 1.609344 = 16.09 km, because Cycling
    // counts in kilometres; the maximum speed of 10 mph is likewise 16.1 km/h.
    EXPECT_DOUBLE_EQ(editor->edtDistance->value(), 16.09);
    EXPECT_DOUBLE_EQ(editor->edtMaximum->value(), 16.1);
    EXPECT_DOUBLE_EQ(editor->edtAveragePower->value(), 200);
    EXPECT_DOUBLE_EQ(editor->edtEnergy->value(), 626);   // 626.5 to the even neighbour
    EXPECT_DOUBLE_EQ(editor->edtAltitudeMax->value(), 30);
    EXPECT_DOUBLE_EQ(editor->edtAltitudeClimbed->value(), 305);
    EXPECT_DOUBLE_EQ(editor->edtTemperature->value(), 10);
    EXPECT_EQ(editor->edtAverageHeart->value(), 150);
    EXPECT_EQ(editor->dtDate->DateTime(), EncodeDate(2009, 7, 13));
}

TEST_F(TrainerSummaries, TimexAndTacxValues) {
    auto timex = Load(TDeviceChart::Timex, hvtest::testDataDir() + "/timex/run_km.csv");
    EXPECT_EQ(timex->cbxSport->currentText(), "Running");
    EXPECT_DOUBLE_EQ(timex->edtDistance->value(), 10.5);
    EXPECT_EQ(timex->edtMinHeart->value(), 140);
    EXPECT_EQ(timex->edtMaxHeart->value(), 171);
    EXPECT_EQ(timex->edtComments->toPlainText(), "Tempo run");
    EXPECT_EQ(timex->dtDate->DateTime(), EncodeDate(2011, 3, 15));

    auto tacx = Load(TDeviceChart::Tacx, hvtest::testDataDir() + "/trainers/ride.rtf");
    EXPECT_DOUBLE_EQ(tacx->edtDistance->value(), 0.05);
    EXPECT_DOUBLE_EQ(tacx->edtAverage->value(), 26);
    EXPECT_DOUBLE_EQ(tacx->edtMaximumPower->value(), 210);
    EXPECT_EQ(tacx->edtMaxHeart->value(), 250);
}

// The import hands a Timex export to the chart, which writes the sample file: under the
// import's name, skipped as a duplicate, beside another exercise's file of that name.
TEST_F(HeartImportTest, TimexExportBecomesTheExercisesSampleFile) {
    const QString run = hvtest::testDataDir() + "/timex/run_km.csv";
    QFile file(run);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Returns the line after the first line of a stored sample file; a file with fewer than two
    // lines gives an empty string, because value() falls back to it.
    const auto firstSample = [](const QString &AName) {
        QStringList lines;
        EXPECT_TRUE(ReadTextLines(GetFilesFolder() + AName, lines)) << AName.toStdString();
        return lines.value(1);
    };

    // With duplicates ignored, importing the same export twice leaves a single exercise.
    Options.HRIgnoreDuplicates = true;
    Import({run}, hiTimex);
    Import({run}, hiTimex);
    ASSERT_EQ(Master()->RecordCount(), 1);
    Master()->First();
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "run_km.tmx");
    EXPECT_EQ(firstSample("run_km.tmx"), "0,140,0,0,0");

    Options.HRIgnoreDuplicates = false;
    QByteArray changed = text;
    // Raising the first sample's heart rate from 140 to 141 makes the file differ, so it is no
    // duplicate. Its name run_km.tmx is already taken, so it is stored as run_km_2.tmx, and the
    // earlier file keeps its 140.
    changed.replace("\"0\",\"140\"", "\"0\",\"141\"");
    Import({WriteFile("other/run_km.csv", changed)}, hiTimex);
    ASSERT_TRUE(Master()->Locate("heartfile", "run_km_2.tmx"));
    EXPECT_EQ(firstSample("run_km_2.tmx"), "0,141,0,0,0");
    EXPECT_EQ(firstSample("run_km.tmx"), "0,140,0,0,0");

    // A name longer than the exercise's field holds: the import's time name.
    Import({WriteFile("in/" + QString(33, 'a') + ".csv", text)}, hiTimex);
    ASSERT_EQ(Master()->RecordCount(), 3);
    QStringList names;
    for (const auto &row : Rows())
        names << row.value("heartfile").toString();
    // Exactly one stored name may be six digits, an underscore, six digits and .tmx; the two
    // run_km names must not match it.
    const QStringList timed = names.filter(QRegularExpression("^\\d{6}_\\d{6}\\.tmx$"));
    ASSERT_EQ(timed.size(), 1) << names.join(' ').toStdString();
    EXPECT_EQ(firstSample(timed[0]), "0,140,0,0,0");
}

// The two trainers and iBike through the import: stored under their own extension, the
// exercise filled from the chart, and the heart page's chart of that extension shows them.
TEST_F(HeartImportTest, TrainerAndIBikeFilesReachTheDiaryAndTheirHeartPageChart) {
    const struct {
        int index;
        const char *file, *stored;
        TDateTime start;
        int chart;
    } cases[] = {
        {hiTacx, "trainers/ride.rtf", "ride.tax", EncodeDateTime(2011, 3, 15, 8, 30, 0, 0), hcTacx},
        {hiCompuTrainer, "trainers/comma_2011-03-15-08-30-00.txt", "2011-03-15-08-30-00.cpt",
         EncodeDateTime(2011, 3, 15, 8, 30, 0, 0), hcCompuTrainer},
        {hiiBike, "ibike/ride.csv", "ride.ibk", EncodeDateTime(2009, 7, 13, 17, 37, 35, 0), hciBike},
    };
    for (const auto &c : cases) {
        Import({hvtest::testDataDir() + "/" + c.file}, c.index);
        // Locate moves the master to that exercise, so the start time checked next belongs to it.
        ASSERT_TRUE(Master()->Locate("heartfile", c.stored)) << c.file;
        EXPECT_TRUE(FileExists(GetFilesFolder() + c.stored)) << c.file;
        EXPECT_DOUBLE_EQ(Tables()->dsPomvexDateTime->AsDateTime(), c.start) << c.file;
        EXPECT_EQ(HeartChartOfFile(c.stored), c.chart) << c.file;
    }
    EXPECT_EQ(HeartChartOfFile("run.tmx"), hcTimex);
    // The data set is not emptied between the cases, so each of the three imports adds one
    // exercise.
    EXPECT_EQ(Master()->RecordCount(), 3);
}

// What the Timex, trainer and iBike charts hand the exercise editor, reached through the
// import's table of summary loaders.
#include "EditorFixture.h"
#include "editor/HVCommentEdit.h"
#include "editor/HeartImportKinds.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"
#include "recordings/HVTacxChart.h"

#include <QFile>

namespace {

struct TrainerSummaries : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        InstallDeviceReaders();
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
    }
    // The chart of AKind reads AFile, then its loader fills a new editor.
    std::unique_ptr<TfrmMaintenance> Load(TDeviceChart AKind, const QString &AFile) {
        chart.reset(MakeDeviceChart(AKind, nullptr));
        EXPECT_TRUE(chart);
        chart->LoadFile("Ann", AFile, "");
        auto editor = Editor();
        const auto &loader = HeartImportKinds().LoadSummary[static_cast<int>(AKind)];
        EXPECT_TRUE(loader);
        loader(*editor, *chart);
        return editor;
    }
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
    for (TDeviceChart kind : {TDeviceChart::Timex, TDeviceChart::Tacx, TDeviceChart::CompuTrainer, TDeviceChart::iBike}) {
        std::unique_ptr<THeartChart> made(MakeDeviceChart(kind, nullptr));
        EXPECT_TRUE(made) << DeviceChartName(kind).toStdString();
        EXPECT_TRUE(HeartImportKinds().LoadSummary[static_cast<int>(kind)]);
    }
    EXPECT_DOUBLE_EQ(DeviceReaders().CompuTrainerSessionTime("/x/ann2020/a_2010-09-27@20-46-34.txt"),
                     EncodeDateTime(2010, 9, 27, 20, 46, 34, 0));
    EXPECT_ANY_THROW(DeviceReaders().CompuTrainerSessionTime("/x/ann2020/ride.txt"));
}

TEST_F(TrainerSummaries, IBikeRideInKilometresForCycling) {
    QByteArray text = "iBike,11,english\r\n2009,7,13,17,37,35\r\n\r\n0,626.5,0,0,0,0,1000\r\nh\r\nh\r\n";
    for (int i = 0; i < 3600; ++i)
        text += "10,0,200.4,10,80,150,100,0,50\r\n";
    text += "last\r\n";
    auto editor = Load(TDeviceChart::iBike, Write("r.csv", text));
    EXPECT_EQ(editor->cbxSport->currentText(), "Cycling");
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

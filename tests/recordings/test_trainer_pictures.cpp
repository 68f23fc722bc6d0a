// Pictures of the iBike, CompuTrainer, Tacx and Timex charts as the heart page shows them;
// they are kept in the test output folder. Each also checks that something was drawn.
#include "RecordingsFixture.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"

#include <QImage>
#include <QSet>

namespace {

class TrainerPictures : public RecordingsFixture {
protected:
    // The chart as the main window's instance shows it.
    static void Prepare(THeartChart &AChart) {
        AChart.SetLargeMode(true);
        AChart.AllowZones = AChart.AllowTrainingZones = true;
        AChart.resize(1200, 700);
        AChart.show();
        AChart.SetHeartShowZones(true);
        AChart.SetHeartShowTrainingZones(true);
    }
    // Saves the picture as AName and answers how many colours it holds (a blank chart has few).
    static int Save(THeartChart &AChart, const QString &AName) {
        const QImage picture = AChart.grab().toImage();
        EXPECT_TRUE(picture.save(hvtest::outputDir() + "/" + AName));
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3)
                colours.insert(picture.pixel(x, y));
        return int(colours.size());
    }
};

} // namespace

TEST_F(TrainerPictures, IBikeRideInTheHeartAndSpeedViews) {
    HV_REQUIRE_FIXTURES();
    THViBikeChart chart;
    Prepare(chart);
    chart.SetHeartAxisLeftMax(300);
    chart.LoadFile("Ann", hvtest::fixture("ibike/2009_12_13_16_11_42.csv"), "Cycling");
    ASSERT_EQ(chart.SeriesCount(), 9);
    EXPECT_GT(Save(chart, "ibike_heart_view.png"), 20);
    chart.SwitchView(hzvSpeed);
    EXPECT_GT(chart.SeriesAt(0).Count(), 2);
    EXPECT_GT(Save(chart, "ibike_speed_view.png"), 10);
}

TEST_F(TrainerPictures, CompuTrainerTacxAndTimexOverlay) {
    HV_REQUIRE_FIXTURES();
    THVCompuTrainerChart computrainer;
    Prepare(computrainer);
    computrainer.LoadFile("Ann", hvtest::fixture("computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt"),
                          "Spinning");
    EXPECT_GT(Save(computrainer, "computrainer.png"), 10);

    THVTacxChart tacx;
    Prepare(tacx);
    tacx.LoadFile("Ann", hvtest::testDataDir() + "/trainers/ride.rtf", "Spinning");
    EXPECT_GT(Save(tacx, "tacx.png"), 10);

    // Two rides of a sample file each, overlaid.
    QByteArray a = "head\r\n", b = "head\r\n";
    for (int s = 0; s < 3600; s += 5) {
        a += QByteArray::number(s) + "," + QByteArray::number(130 + (s / 60) % 30) + ",0,0,0\r\n";
        b += QByteArray::number(s) + "," + QByteArray::number(150 - (s / 90) % 25) + ",0,0,0\r\n";
    }
    TChartTimex timex;
    Prepare(timex);
    timex.LoadFiles({Write("monday.tmx", a), Write("thursday.tmx", b)});
    EXPECT_GT(Save(timex, "timex_overlay.png"), 10);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
}

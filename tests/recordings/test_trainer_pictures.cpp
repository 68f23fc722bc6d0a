// Pictures of the iBike, CompuTrainer, Tacx and Timex charts as the heart page shows them;
// they are kept in the test output folder. Each also checks that something was drawn.
#include "RecordingsFixture.h"
#include "recordings/HVCompuTrainerChart.h"
#include "recordings/HVTacxChart.h"
#include "recordings/HVTimexChart.h"
#include "recordings/HViBikeChart.h"

#include <QImage>
#include <QSet>
#include <cmath>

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
    // An hour on the trainer, four samples a second, in the fixed columns with heart rate.
    QByteArray ride = "ms speed watts rpm hr KM\r\n\r\n";
    for (int i = 0; i < 14400; ++i) {
        const double t = i / 240.0, wave = std::sin(t / 4);
        ride += QString::asprintf("%10d%7.2f%6d%4d%4d%22s%9.3f\r\n", i * 250, 30 + 5 * wave, int(200 + 60 * wave),
                                  int(85 + 10 * wave), int(120 + t / 2 + 15 * wave), "", t * 0.5)
                    .toLatin1();
    }
    THVCompuTrainerChart computrainer;
    Prepare(computrainer);
    computrainer.SetHeartAxisLeftMax(300);
    computrainer.LoadFile("Ann", Write("2011-03-15-08-30-00.txt", ride), "Spinning");
    EXPECT_EQ(computrainer.SeriesAt(5).Count(), 144);
    EXPECT_GT(Save(computrainer, "computrainer.png"), 20);

    THVTacxChart tacx;
    Prepare(tacx);
    // Twenty minutes of a Tacx export, one entry a second.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Tacx ride 15/03/2011, 08:30\\par a\\par b\\par c\\par d\\par ";
    for (int i = 0; i < 1200; ++i) {
        const double wave = std::sin(i / 90.0);
        rtf += QString::asprintf("0\\tab %d:%02d:%02d\\tab %.3f\\tab %.1f\\tab %d\\tab %d\\tab %d\\par ", i / 3600,
                                 i / 60 % 60, i % 60, i * 0.009, 32 + 4 * wave, int(220 + 50 * wave),
                                 int(88 + 8 * wave), 125 + i / 30 + int(10 * wave))
                   .toLatin1();
    }
    tacx.LoadFile("Ann", Write("ride.rtf", rtf + "}"), "Spinning");
    EXPECT_EQ(tacx.Recording().Count(), 1200u);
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

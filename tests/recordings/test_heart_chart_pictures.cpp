// Pictures of a sample chart in every view, kept in the test output folder to be looked at.
#include "SampleHeartChart.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/credentials/Credentials.h"
#include "support/TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Pictures : public ::testing::Test {
protected:
    // The zone rows for Ann's cycling go into the data module before LoadFile reads the ride for
    // that athlete and sport. The keyring is switched off before anything else is built.
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2013, 1, 1), 175, 160, 145, 130, 115});
        dm->cdsPZones->AppendRecord({"Ann", "Cycling", EncodeDate(2013, 1, 1), 2500, 380, 320, 260, 210, 160, 110});
        ride = hvtest::homeDir() + "/ride.smp";
        // A fatal failure here makes gtest skip the test body. TearDown still runs, and resetting
        // a null chart does nothing.
        ASSERT_TRUE(WriteSampleRide(ride));
        // As the main window's chart: settings under its key, the heart profile applied.
        chart = std::make_unique<TSampleHeartChart>();
        chart->SetRegistryPath("\\Software\\Halvoran\\RV3\\Heart\\Sample");
        chart->SetStoreInRegistry(true);
        chart->SetLargeMode(true);
        chart->resize(1100, 680);
        chart->Loaded();
        chart->SetHeartShowZones(true);
        chart->SetPowerShowZones(true);
        chart->SetPowerAxisHeart(saNone);
        chart->SetPowerAxisSpeed(saNone);
        chart->SetPowerAxisCadence(saRight);
        chart->SetPowerAxisPower(saLeft);
        chart->SetPowerAxisLeftMax(600);
        chart->SetPowerAxisRightMax(400);
        chart->LoadFile("Ann", ride, "Cycling");
    }
    // Undoes SetUp in reverse order: the chart goes first, then the data module. The keyring is
    // allowed again so later tests in the same process start from the default.
    void TearDown() override {
        chart.reset();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }

    // Renders the widget as it is shown now and keeps the picture for inspection. A failed save
    // only records a non-fatal failure, so the image is still returned and counted.
    QImage Save(const QString &AName) {
        const QImage image = chart->grab().toImage();
        EXPECT_TRUE(image.save(hvtest::outputDir() + "/" + AName)) << AName.toStdString();
        return image;
    }
    // Counts exact colour matches. QRect's right() and bottom() are inclusive, so QRect(0, 0, 4,
    // 3) visits 12 pixels.
    static int Count(const QImage &AImage, const QColor &AColour, const QRect &AArea) {
        int n = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x)
                n += QColor(AImage.pixel(x, y)) == AColour;
        return n;
    }

    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TSampleHeartChart> chart;
    QString ride;
};

} // namespace

TEST_F(Pictures, HeartViewWithZoneBandsAndTheExerciseZoneBar) {
    const QImage image = Save("workout_heart_view.png");
    const QRect plot = chart->LastChartRect();
    // The margin stops 30 pixels short of the plot. With a plot at x = 80, it covers x 0..49. If
    // plot.left() is 30 or less, the rectangle is empty and the count is 0.
    const QRect leftMargin(0, plot.top(), plot.left() - 30, plot.height());
    const QRect topMargin(plot.left(), 0, plot.width(), plot.top());
    // Bands of every zone behind the curves.
    for (int k = 0; k < 6; ++k)
        EXPECT_GT(Count(image, HeartZoneColours[size_t(k)], plot), 500) << "band " << k;
    // The exercise-zone bar: in and above the 140..160 target zone.
    EXPECT_GT(Count(image, ColorFromBGR(0x9DF7CE), leftMargin), 500);
    // The second colour must also fill more than 500 pixels of the same margin.
    EXPECT_GT(Count(image, ColorFromBGR(0x9DADFF), leftMargin), 500);
    // The training-zone bar above the plot.
    EXPECT_GT(Count(image, HeartZoneColours[2], topMargin), 500);
}

TEST_F(Pictures, PedalViewWithThePedalPanelAndPowerZones) {
    chart->SwitchView(hzvPedal);
    const QImage image = Save("workout_pedal_view.png");
    const QRect plot = chart->LastChartRect();
    // The pedal panel is sought in the same left margin as the heart view's exercise-zone bar.
    EXPECT_GT(Count(image, ColorFromBGR(0xDDDDDD), QRect(0, plot.top(), plot.left() - 30, plot.height())), 500);
    EXPECT_GT(Count(image, PowerZoneColours[3], plot), 500);
}

TEST_F(Pictures, DistributionLapAndGPSViews) {
    const struct {
        THeartZoneView view;
        const char *file;
        QColor colour;
    } views[] = {{hzvDistribution, "workout_cadence_distribution.png", ColorFromBGR(0xC800C8)},
                 {hzvSpeed, "workout_speed_distribution.png", ColorFromBGR(0xFF0000)},
                 {hzvPower, "workout_power_distribution.png", ColorFromBGR(0x808080)},
                 {hzvLap, "workout_lap_view.png", ColorFromBGR(0x00FF00)},
                 {hzvGPS, "workout_gps_view.png", ColorFromBGR(0x00FF00)}};
    // All views are switched in turn on one chart, so each picture follows the previous switch.
    for (const auto &v : views) {
        chart->SwitchView(v.view);
        const QImage image = Save(v.file);
        // The bars are drawn with a light sheen, so their colour shows on one edge at least.
        int near = 0;
        // The plot rectangle is read after the switch and the grab, so it belongs to the current
        // view.
        const QRect plot = chart->LastChartRect();
        // Every second pixel in both directions is sampled, a quarter of the plot. A pixel counts
        // when its summed channel distance is below 40: (190, 10, 195) against (200, 0, 200) gives
        // 25.
        for (int y = plot.top(); y <= plot.bottom(); y += 2)
            for (int x = plot.left(); x <= plot.right(); x += 2) {
                const QColor c(image.pixel(x, y));
                near += std::abs(c.red() - v.colour.red()) + std::abs(c.green() - v.colour.green()) +
                            std::abs(c.blue() - v.colour.blue()) < 40;
            }
        EXPECT_GT(near, 20) << v.file;
    }
}

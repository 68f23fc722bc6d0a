// Each text-export chart on its file of tests/data, drawn offscreen; the pictures are kept in
// the test output folder. The Suunto chart shows its laps and the target-zone lines.
#include "TextExportFixture.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"
#include "recordings/PolarLap.h"

#include <QImage>

namespace {

// Shown as on the heart page, loaded, drawn, and the picture kept; false when the file did
// not load.
bool Picture(THeartChart &AChart, const QString &AFile, const QString &APicture) {
    AChart.SetLargeMode(true);
    AChart.resize(1000, 600);
    AChart.show();
    AChart.LoadFile("Ann", AFile, "Cycling");
    const QImage image = AChart.grab().toImage();
    EXPECT_TRUE(image.save(hvtest::outputDir() + "/" + APicture));
    return hvtest::dialogs().shown.isEmpty() && AChart.SeriesCount() > 0 && AChart.SeriesAt(0).Count() > 0;
}

} // namespace

TEST_F(TextExportTest, EachChartOnItsOwnFile) {
    TChartCateye cateye;
    cateye.AllowZones = true;
    EXPECT_TRUE(Picture(cateye, Data("cateye/ride.csv"), "cateye_chart.png"));
    EXPECT_EQ(cateye.SeriesAt(0).Count(), 45);

    TChartHAC4 hac4;
    EXPECT_TRUE(Picture(hac4, Data("hac4/tour.txt"), "hac4_chart.png"));
    EXPECT_EQ(hac4.SeriesAt(1).Count(), 119);

    TChartSRM srm;
    EXPECT_TRUE(Picture(srm, Data("srm/ride.txt"), "srm_chart.png"));
    EXPECT_EQ(srm.SeriesAt(0).Count(), 300);

    hv::setClock([] { return EncodeDateTime(2026, 6, 1, 12, 0, 0, 0); });
    TChartMoxy moxy;
    EXPECT_TRUE(Picture(moxy, Data("moxy/ride.csv"), "moxy_chart.png"));
    EXPECT_EQ(moxy.SeriesAt(0).Count(), 239);
}

TEST_F(TextExportTest, SuuntoWithLapsAndTargetZoneLines) {
    frmPolarLap = new TfrmPolarLap;
    TChartSuunto suunto;
    suunto.SetHeartShowLaps(true);
    suunto.SetHeartShowExerciseZones(true);
    suunto.SetHeartShowTrainingZones(true);
    suunto.SetHeartAxisLeftMin(0);
    suunto.SetHeartAxisLeftMax(200);
    suunto.SetHeartAxisRightMin(0);
    suunto.SetHeartAxisRightMax(100);
    suunto.ApplyHeartSettings();
    EXPECT_TRUE(Picture(suunto, Data("suunto/run.sdf"), "suunto_chart.png"));
    EXPECT_EQ(suunto.Laps().size(), 3u);
    EXPECT_EQ(suunto.SeriesAt(suunto.GetLapSeriesIndex()).Count(), 3);
    EXPECT_EQ(frmPolarLap->cdsLaps->RecordCount(), 3);
    suunto.SwitchView(hzvSpeed);
    EXPECT_TRUE(suunto.grab().toImage().save(hvtest::outputDir() + "/suunto_speed_view.png"));
    suunto.SwitchView(hzvLap);
    EXPECT_TRUE(suunto.grab().toImage().save(hvtest::outputDir() + "/suunto_lap_view.png"));
    delete frmPolarLap;
}

// A real FIT recording converted and shown in the Garmin chart's heart view with laps and a
// note, and the lap window over its laps; the pictures are kept in the test output folder.
#include "recordings/HVGarminChart.h"
#include "recordings/PolarLap.h"
#include "recordings/Unit_GarminFit.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "platform/credentials/Credentials.h"
#include "platform/dataset/DataSet.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

TEST(GarminPictures, RealFitFileInTheHeartViewAndItsLapWindow) {
    HV_REQUIRE_FIXTURES();
    hv::SetKeyringAllowed(false);
    InitializeHVConstants();
    auto dm = std::make_unique<TdmHalvoran>();
    dm->cdsSport->AppendRecord({"Cycling", "km", "", "", 0, 0, ""});
    dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2010, 1, 1), 175, 160, 145, 130, 115});
    QString gf3;
    ASSERT_TRUE(ConvertFitFile(hvtest::fixture("fit/Edge810-Vector-2013-08-16-15-35-10.fit"), hvtest::homeDir() + "/",
                               gf3));

    frmPolarLap = new TfrmPolarLap;
    THVGarminChart chart;
    chart.SetLargeMode(true);
    chart.AllowZones = chart.AllowTrainingZones = chart.AllowAverageLines = true;
    chart.resize(1200, 700);
    chart.show();
    chart.SetHeartShowLaps(true);
    chart.SetHeartShowZones(true);
    chart.SetHeartShowTrainingZones(true);
    chart.SetHeartAxisPower(saNone);
    chart.ApplyHeartSettings();   // as the settings of the main window's chart are applied
    chart.SetAltitudeAutoScale(true);
    chart.LoadFile("Ann", gf3, "Cycling");
    ASSERT_GT(chart.Data().Time.size(), 1000u);
    ASSERT_GT(chart.Laps().size(), 0u);
    EXPECT_EQ(chart.SeriesAt(5).Count(), int(chart.Laps().size()));
    EXPECT_GT(chart.HeartZone1() + chart.HeartZone2() + chart.HeartZone3() + chart.HeartZone4() + chart.HeartZone5(), 50);

    // A note on the curve a third of the way in.
    chart.ChartRect();
    const hv::Series &heart = chart.SeriesAt(1);
    const int i = heart.Count() / 3;
    chart.SetClickPoint(QPoint(int(chart.BottomAxis().CalcPosValue(heart.X(i))),
                               int(chart.LeftAxis().CalcPosValue(heart.Y(i)))));
    hvtest::dialogs().answerText("Climb starts");
    chart.AddComment();
    ASSERT_EQ(chart.Comments().size(), 1u);
    EXPECT_TRUE(QFile::exists(ChangeFileExt(gf3, ".hvc")));
    // Read again, the note comes back with the recording.
    chart.LoadFile("Ann", gf3, "Cycling");
    ASSERT_EQ(chart.Comments().size(), 1u);
    const QImage picture = chart.grab().toImage();
    EXPECT_TRUE(picture.save(hvtest::outputDir() + "/garmin_fit_heart_view.png"));

    chart.ShowLapInformation();
    TfrmPolarLap &w = *frmPolarLap;
    ASSERT_EQ(w.cdsLaps->RecordCount(), int(chart.Laps().size()));
    w.resize(720, 420);
    w.SetActiveTab(2);
    EXPECT_TRUE(w.grab().toImage().save(hvtest::outputDir() + "/lap_window_distance.png"));
    w.SetActiveTab(0);
    EXPECT_TRUE(w.grab().toImage().save(hvtest::outputDir() + "/lap_window_heart_rate.png"));
    w.SetActiveTab(7);
    EXPECT_TRUE(w.grab().toImage().save(hvtest::outputDir() + "/lap_window_chart.png"));
    delete frmPolarLap;
    hv::SetKeyringAllowed(true);
}

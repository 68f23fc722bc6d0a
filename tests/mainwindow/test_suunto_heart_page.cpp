// A Suunto recording stored with an exercise shows on the heart page in the Suunto chart,
// with its lap marks and the lap window filled; the picture is kept.
#include "LogFixture.h"

#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/PolarLap.h"

#include <QApplication>
#include <QFile>

using namespace logtest;

TEST_F(LogWindow, ASuuntoRecordingShowsItsLapsOnTheHeartPage) {
    // The device readers and the main window's close hook are saved before the Install calls and
    // put back at the end, so tests after this one see them as they were.
    const TDeviceReaders saved = DeviceReaders();
    const auto savedClose = TfrmMain::CloseHook();
    InstallDeviceReaders();
    InstallDeviceCharts();
    InstallHeartPage();
    AddSport("Running", "km", "km/h");
    AddAthlete("Ann");
    ForceDirectories(GetFilesFolder());
    // The recording is copied into the files folder because the exercise names it only by its file
    // name, "run.sdf", set as its heart file below.
    ASSERT_TRUE(QFile::copy(hvtest::testDataDir() + "/suunto/run.sdf", GetFilesFolder() + "run.sdf"));

    Create(apHeart);
    const qint64 key = AddExercise(At(2015, 9, 17, 9, 45), "Running", 4.01, 20, "Ann");
    // Locate puts the master table on the new exercise, so the Edit and Post that follow change
    // that row and no other.
    Tables().cdsMaster->Locate("Key", key);
    Tables().cdsMaster->Edit();
    Tables().cdsMasterheartfile->SetAsString("run.sdf");
    Tables().cdsMaster->Post();
    Show();
    form->resize(1280, 800);
    THeartPage &page = *HeartPage();
    ASSERT_TRUE(page.Chart(hcSuunto));
    page.Chart(hcSuunto)->SetHeartShowLaps(true);   // "Lap Markers" of the heart view's options
    // Rebuilding the view's rows and then focusing the first one makes the page show that
    // exercise's recording; processEvents lets the chart fill before the checks.
    page.vwHeart->Data().Rebuild();
    page.vwHeart->FocusDataRow(page.vwHeart->Data().DataRowAt(0));
    QApplication::processEvents();

    THeartChart *chart = page.Chart(hcSuunto);
    EXPECT_TRUE(chart->isVisibleTo(&page));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(chart->Laps().size(), 3u);
    ASSERT_GT(chart->SeriesCount(), chart->GetLapSeriesIndex());
    EXPECT_EQ(chart->SeriesAt(chart->GetLapSeriesIndex()).Count(), 3);
    EXPECT_TRUE(chart->SeriesAt(chart->GetLapSeriesIndex()).Active);
    EXPECT_GT(chart->SeriesAt(chart->GetHeartRateSeriesIndex()).Count(), 100);
    // The lap window's rows are checked only when that window exists.
    if (frmPolarLap) {
        EXPECT_EQ(frmPolarLap->cdsLaps->RecordCount(), 3);
    }
    EXPECT_TRUE(form->grab().save(hvtest::outputDir() + "/suunto_heart_page.png"));

    // The form goes and frmMain is cleared before the saved hook and readers are restored.
    form.reset();
    frmMain = nullptr;
    TfrmMain::CloseHook() = savedClose;
    DeviceReaders() = saved;
}

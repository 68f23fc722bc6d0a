// PowerTap (".tap"), raw heart-rate (".raw") and SLG session (".sl2") recordings stored with
// exercises show on the heart page in their own charts, with the commands those charts offer;
// the pictures are kept.
#include "LogFixture.h"

#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"

#include <QApplication>

using namespace logtest;

TEST_F(LogWindow, PowerTapRawAndSLGRecordingsShowOnTheHeartPage) {
    // The global reader table and close hook are copied first so the end of the test can put them
    // back; InstallDeviceReaders replaces the table, and the assignments after the form is gone
    // restore it for later tests.
    const TDeviceReaders saved = DeviceReaders();
    const auto savedClose = TfrmMain::CloseHook();
    InstallDeviceReaders();
    InstallDeviceCharts();
    InstallHeartPage();
    AddSport("Cycling", "km", "km/h");
    AddAthlete("Ann");
    // WriteTextLines writes into this folder, so it has to exist before the loop below runs.
    ForceDirectories(GetFilesFolder());
    const struct {
        const char *file;
        QStringList lines;
        int chart;
        int heartPoints;
        const char *bottomTitle;
        std::vector<const char *> enabled;   // commands the chart offers
    } recordings[] = {
        {"120523_101530.tap",
         {"Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID", "0.5,0,20,150,0.2,85,130,0", "1.0,0,25,210,0.4,90,145,0",
          "1.5,0,30,260,0.6,95,158,1"},
         hcPowerTap,
         3,
         "Time (Minutes)",
         {"actHeartZones", "dxmHeartViewTraining", "dxmHZLeftHeart"}},
        // As the manual heart-rate entry writes it.
        {"h120524_073000.raw",
         {"251", "15", "0", "120", "160", "0", "0", "118", "07.30.00", "0", "134", "151", "254", "131", "00.45.00", "255"},
         hcCardio,
         4,
         "Time",
         {"actHeartZones", "dxmHeartViewTraining", "dxmHeartViewSmooth"}},
        {"120525_181500.sl2",
         {"Minutes, Pulse, Altitude", "0.08, 120, 100", "0.17, 125, 102", "0.25, 130, 104"},
         hcSLG,
         3,
         "Time (Minutes)",
         {"actHeartZones", "dxmHeartViewTraining"}},
    };
    Create(apHeart);
    for (const auto &r : recordings) {
        ASSERT_TRUE(WriteTextLines(GetFilesFolder() + r.file, r.lines));
        // The element's index in the array is added to the day, so the recordings fall on the
        // 23rd, 24th and 25th and each exercise gets its own row.
        const qint64 key = AddExercise(At(2012, 5, 23 + int(&r - recordings)), "Cycling", 1, 20, "Ann");
        Tables().cdsMaster->Locate("Key", key);
        Tables().cdsMaster->Edit();
        Tables().cdsMasterheartfile->SetAsString(r.file);
        Tables().cdsMaster->Post();
    }
    Show();
    form->resize(1280, 800);
    THeartPage &page = *HeartPage();
    // The exercises were added before Show, and the grid's rows are rebuilt from the tables so all
    // three recordings are in it before any is asked for.
    page.vwHeart->Data().Rebuild();
    for (const auto &r : recordings) {
        SCOPED_TRACE(r.file);
        // The exercise editor's road to the page: "Click here to see in Heart Zone chart".
        ASSERT_TRUE(TfrmMain::Hooks().ShowHeartFile("Ann", r.file, "Cycling"));
        // Pending events are run so that whatever ShowHeartFile set in motion has finished before
        // the chart's visibility is checked.
        QApplication::processEvents();
        THeartChart *chart = page.Chart(r.chart);
        ASSERT_TRUE(chart);
        EXPECT_TRUE(chart->isVisibleTo(&page));
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        // The heart-rate series index is used with SeriesAt next, so it must be below the series
        // count; the fatal assertion ends this recording's checks otherwise.
        ASSERT_GT(chart->SeriesCount(), chart->GetHeartRateSeriesIndex());
        // For the two comma files heartPoints equals their three data lines after the header.
        EXPECT_EQ(chart->SeriesAt(chart->GetHeartRateSeriesIndex()).Count(), r.heartPoints);
        EXPECT_EQ(chart->BottomAxis().Title, r.bottomTitle);
        for (const char *name : r.enabled)
            EXPECT_EQ(CommandEnabled(*form, name), std::optional<bool>(true)) << name;
        // section('.', -1) keeps only the text after the last dot, so the pictures are named
        // heart_page_tap.png, heart_page_raw.png and heart_page_sl2.png.
        EXPECT_TRUE(form->grab().save(hvtest::outputDir() + "/heart_page_" + QString(r.file).section('.', -1) + ".png"));
    }

    // The window is destroyed and the global pointer cleared before the hook and the reader table
    // are restored.
    form.reset();
    frmMain = nullptr;
    TfrmMain::CloseHook() = savedClose;
    DeviceReaders() = saved;
}

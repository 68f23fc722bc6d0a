// Pictures of the heart page with a real recording: a fixture FIT converted and stored as an
// exercise's recording, shown in the Garmin chart's views, on the route map (drawn without
// tiles) and with the map asked for offline.
#include "LogFixture.h"

#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "foundation/HVWebBrowser.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/Unit_GarminFit.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

using namespace logtest;

TEST_F(LogWindow, PicturesOfTheHeartPage) {
    const QString fit = QStringLiteral(HV_FIXTURES_DIR) + "/fit/Edge810-Vector-2013-08-16-15-35-10.fit";
    // Without the recorded fixture file the test is skipped, not failed.
    if (!QFileInfo::exists(fit))
        GTEST_SKIP() << "fixture not found: " << fit.toStdString();
    const TDeviceReaders saved = DeviceReaders();
    const auto savedClose = TfrmMain::CloseHook();
    InstallDeviceReaders();
    InstallDeviceCharts();
    InstallChartPage();
    InstallHeartPage();
    // The internet check answers yes so the map view opens; it is switched to no near the end for
    // the offline picture, and cleared after that.
    SetInternetCheck([] { return true; });
    // An empty tile address leaves the map with no tile source, which gives the tile-less route
    // picture.
    RegWriteString("\\Software\\Halvoran\\RV3\\Maker", "MapTileAddress", "");
    AddSport("Cycling", "km", "km/h");
    AddAthlete("Ann");
    // A zone record for Ann and Cycling dated before the ride, so the chart has heart-rate zones
    // to draw.
    dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2013, 1, 1), 180, 165, 150, 135, 120});
    ForceDirectories(GetFilesFolder());
    QString stored;
    // ConvertFitFile writes the converted recording into the heart-files folder and returns its
    // path in stored.
    ASSERT_TRUE(ConvertFitFile(fit, GetFilesFolder(), stored));
    // A name the exercise table's heart-file field holds whole.
    ASSERT_TRUE(QFile::rename(stored, GetFilesFolder() + "edge810.gf3"));
    // stored is pointed at the renamed file so the name written into the exercise below matches
    // the file on disk.
    stored = GetFilesFolder() + "edge810.gf3";

    Create(apHeart);
    const qint64 key = AddExercise(At(2013, 8, 16, 15, 35), "Cycling", 1.5, 40, "Ann", "Vector pedals");
    Tables().cdsMaster->Locate("Key", key);
    Tables().cdsMaster->Edit();
    Tables().cdsMasterheartfile->SetAsString(ExtractFileName(stored));
    Tables().cdsMaster->Post();
    AddExercise(At(2013, 8, 14), "Cycling", 1, 30, "Ann");   // no recording: not on this page
    Show();
    form->resize(1280, 800);
    THeartPage &page = *HeartPage();
    page.vwHeart->Data().Rebuild();
    // The second exercise has no recording, so the heart grid's first row is the ride with the
    // converted file.
    const int row = page.vwHeart->Data().DataRowAt(0);
    // The exercise editor's road: "Click here to see in Heart Zone chart".
    page.vwHeart->FocusDataRow(row);
    QApplication::processEvents();
    ASSERT_TRUE(TfrmMain::Hooks().ShowHeartFile("Ann", ExtractFileName(stored), "Cycling"));

    const QString shots = hvtest::outputDir() + "/heart";
    QDir().mkpath(shots);
    ASSERT_TRUE(page.Chart(hcGarmin)->isVisibleTo(&page));
    EXPECT_GT(page.Chart(hcGarmin)->SeriesCount(), 0);
    ASSERT_TRUE(form->grab().save(shots + "/heart_view.png"));
    // Each view command switches the chart, and the window is grabbed straight after each one.
    page.dxmPowerDataView->trigger();
    ASSERT_TRUE(form->grab().save(shots + "/power_view.png"));
    page.dxmHeartViewDistribution->trigger();
    ASSERT_TRUE(form->grab().save(shots + "/cadence_distribution.png"));

    // The spy is created before the map view is asked for, so a load signal sent during trigger is
    // already counted; that is why the count is checked before waiting.
    QSignalSpy loaded(&page, &THeartPage::mapPageLoaded);
    page.dxmMapDataView->trigger();
    // The route map needs the Leaflet script on disk; without it the tile-less picture is left out
    // and only the offline case runs.
    if (QFileInfo::exists("/usr/share/javascript/leaflet/leaflet.js")) {
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(hvtest::kWaitMs));
        // The route is drawn, and two frames later painted.
        auto script = [&](const QString &AScript) {
            QVariant result;
            bool done = false;
            page.webGarmin->page()->runJavaScript(AScript, [&](const QVariant &AValue) {
                result = AValue;
                done = true;
            });
            EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, hvtest::kWaitMs));
            return result.toBool();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return script("routeState.route.length > 0"); }, hvtest::kWaitMs));
        // The flag is set only inside the second nested animation-frame callback, so it turns true
        // after a full frame has been produced with the route in it.
        script("window.routePainted = false;"
               "requestAnimationFrame(() => requestAnimationFrame(() => { window.routePainted = true; }));");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script("window.routePainted"); }, hvtest::kWaitMs));
        ASSERT_TRUE(form->grab().save(shots + "/map_without_tiles.png"));
    }
    // The heart view is chosen first so that asking for the map view next is a switch to it while
    // the internet check answers no.
    page.dxmHeartDataView->trigger();
    SetInternetCheck([] { return false; });
    page.dxmMapDataView->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "Map view requires an internet connection.  Please connect to the internet and try again.");
    ASSERT_TRUE(form->grab().save(shots + "/map_offline.png"));
    // The empty function removes the check installed by this test.
    SetInternetCheck({});
    form.reset();
    frmMain = nullptr;
    TfrmMain::CloseHook() = savedClose;
    DeviceReaders() = saved;
}

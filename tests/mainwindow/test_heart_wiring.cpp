// The heart page as the program builds it (its own module installation and the real main
// window): each kind of recording offers the commands its chart draws, and they work; the
// options reach the charts on show; the route map speaks only on its page; the lap window
// follows the theme; the status bar's chart size belongs to the heart page.
#include "LogFixture.h"

#include "app/Modules.h"
#include "dialogs/Form_Options.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVWebBrowser.h"
#include "mainwindow/Form_Main_Heart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/PolarChart.h"
#include "recordings/PolarLap.h"
#include "recordings/PolarTestFiles.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWebEnginePage>

using namespace logtest;

namespace {

// A heart-data file: a ride with laps at 10 and 20 seconds, heart rate, cadence, speed and,
// when asked, positions.
QByteArray Gf3(bool APositions) {
    // The header gives 30 seconds, 300 distance and two laps, at 10 and 20 seconds with 100 and
    // 200 distance.
    QByteArray text = "<date>2015-04-01T07:45:10Z</date>\r\n<sport>Cycling</sport>\r\n<duration>30</duration>\r\n"
                      "<distance>300</distance>\r\n<calories>10</calories>\r\n<comment></comment>\r\n"
                      "<lapt>10</lapt><lapd>100.00</lapd>\r\n<lapt>20</lapt><lapd>200.00</lapd>\r\n";
    // One sample a second for 30 seconds: heart rate 110 + 2i runs from 110 to 168, cadence 60 +
    // 3i from 60 to 147, altitude 100 + i from 100 to 129, speed always 8.
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("<time>%1</time><hr>%2</hr><cad>%3</cad><spd>8</spd><alt>%4</alt>")
                    .arg(i)
                    .arg(110 + i * 2)
                    .arg(60 + i * 3)
                    .arg(100 + i)
                    .toUtf8();
        if (APositions)
            text += QStringLiteral("<lat>51.%1</lat><lon>-0.%1</lon>").arg(10 + i).toUtf8();
        text += "\r\n";
    }
    return text;
}

// A Polar file with speed, three laps (the second an interval) and heart rates in every zone.
QByteArray PolarRide() {
    using polartest::Lap;
    return polartest::Hrm(polartest::Params({}, "100000000"),
               {{"[IntTimes]", Lap("0:00:05.0", "0\t1000\t0\t200\t0\t0") + Lap("0:00:10.0", "1\t2500\t0\t220\t0\t0") +
                                   Lap("0:00:15.0", "0\t4000\t0\t210\t0\t0")},
                {"[HRData]", {"90\t100", "130\t200", "150\t300", "170\t300", "185\t250"}}});
}

// Timex samples: heart-rate lines (kind 0) and speed lines (kind 1).
QByteArray Tmx() {
    QByteArray text = "seconds,hr,speed,distance,kind\r\n";
    // Every minute gives two lines: for i = 2 they are "120,118,0,0,0" with the heart rate and
    // "120,0,22,0.6,1" with speed 20 + i and distance 0.3i.
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("%1,%2,0,0,0\r\n%1,0,%3,%4,1\r\n").arg(i * 60).arg(100 + i * 9).arg(20 + i).arg(i * 0.3).toUtf8();
    return text;
}

// A CompuTrainer export in the comma layout.
QByteArray Cpt() {
    // A header, a blank line, then 20 rows one second apart: watts 150 + 5i, heart rate 100 + 4i
    // and distance 0.01i, with speed and cadence held at 30 and 90.
    QByteArray text = "ms speed watts rpm hr KM\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("%1,%2,%3,90,%4,%5\r\n").arg(i * 1000).arg(30).arg(150 + i * 5).arg(100 + i * 4).arg(i * 0.01).toUtf8();
    return text;
}

// The pixels of a zone colour in a rectangle of the image.
int ZonePixels(const QImage &AImage, const QRect &ARect) {
    // The rectangle is clipped to the image, each pixel is compared on rgb() only, so alpha is
    // ignored, and the break counts a pixel once even if two zone colours were equal.
    int count = 0;
    for (int y = std::max(0, ARect.top()); y <= std::min(AImage.height() - 1, ARect.bottom()); ++y)
        for (int x = std::max(0, ARect.left()); x <= std::min(AImage.width() - 1, ARect.right()); ++x)
            for (const QColor &c : HeartZoneColours)
                if (AImage.pixelColor(x, y).rgb() == c.rgb()) {
                    ++count;
                    break;
                }
    return count;
}

} // namespace

// The main window as the program makes it: every module installed, none doubled.
struct ProgramWindow : LogWindow {
    // Every global hook, table and option that SetUp or the tests change is copied here and
    // written back in TearDown.
    std::function<void(TfrmMain *)> savedClose, savedShown, savedHeartExercise, savedUser, savedUpgrade;
    std::function<bool(TfrmMain *)> savedGoal, savedProgramme;
    TDeviceReaders savedReaders;
    THeartImportKinds savedKinds;
    TSportPrompt savedPrompt;
    TOptions savedOptions;
    // Read by the internet check that SetUp installs, so a test can change the answer by setting
    // this field.
    bool online = true;

    void SetUp() override {
        LogWindow::SetUp();
        savedClose = TfrmMain::CloseHook();
        savedShown = TfrmMain::PageShownHook();
        savedHeartExercise = TfrmMain::NewHeartExerciseHook();
        savedUser = TfrmMain::NewUserHook();
        savedUpgrade = TfrmMain::UpgradeDataFilesHook();
        savedGoal = TfrmMain::NewGoalHook();
        savedProgramme = TfrmMain::NewProgrammeHook();
        savedReaders = DeviceReaders();
        savedKinds = HeartImportKinds();
        savedPrompt = ConverterSportPrompt();
        savedOptions = Options;
        // The fixture installed the calendar and the log; the program installs them itself.
        TfrmMain::Hooks() = TMainPageHooks();
        PlannerEntryPoints() = TPlannerEntryPoints();
        InstallModules();
        SetInternetCheck([this] { return online; });
        AddSport("Cycling", "km", "km/h");
        AddAthlete("Ann");
        // A zone record from long before any recording's date, so every chart finds zones for Ann.
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
        ForceDirectories(GetFilesFolder());
    }
    void TearDown() override {
        SetInternetCheck({});
        // The window is torn down first, then the base fixture, and only after that are the
        // globals put back, so nothing destroyed late still sees the restored hooks.
        if (form) {
            form->FormDestroyOnce();
            form.reset();
        }
        frmMain = nullptr;
        LogWindow::TearDown();
        TfrmMain::CloseHook() = savedClose;
        TfrmMain::PageShownHook() = savedShown;
        TfrmMain::NewHeartExerciseHook() = savedHeartExercise;
        TfrmMain::NewUserHook() = savedUser;
        TfrmMain::UpgradeDataFilesHook() = savedUpgrade;
        TfrmMain::NewGoalHook() = savedGoal;
        TfrmMain::NewProgrammeHook() = savedProgramme;
        DeviceReaders() = savedReaders;
        HeartImportKinds() = savedKinds;
        ConverterSportPrompt() = savedPrompt;
        Options = savedOptions;
    }

    // An exercise of Ann with this recording in the heart-files folder.
    void AddRecording(TDateTime AWhen, const QString &AFile, const QByteArray &AText) {
        // A fatal assertion here returns from AddRecording only; the test carries on, and its
        // later checks on the row fail instead.
        QFile f(GetFilesFolder() + AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        f.close();
        const qint64 key = AddExercise(AWhen, "Cycling", 1, 20, "Ann");
        ASSERT_TRUE(Tables().cdsMaster->Locate("Key", key));
        Tables().cdsMaster->Edit();
        Tables().cdsMasterheartfile->SetAsString(AFile);
        Tables().cdsMaster->Post();
    }
    THeartPage &Heart() { return *HeartPage(); }
    // Each record of cdsHeart is read at the column index of the master table's heart-file field;
    // -1 means no record holds the name.
    int Row(const QString &AFile) {
        hv::DataSet *heart = Tables().cdsHeart;
        for (int r = 0; r < heart->RecordCount(); ++r)
            if (heart->ValueAt(r, Tables().cdsMasterheartfile->Index()).toString() == AFile)
                return r;
        return -1;
    }
    // The user picks the recording in the heart grid.
    void Select(const QString &AFile) {
        const int row = Row(AFile);
        ASSERT_GE(row, 0) << AFile.toStdString();
        Heart().vwHeart->FocusDataRow(row);
        Heart().vwHeart->SelectRows({row});
        // Events are run twice so that events posted while the first round is handled also run
        // before the caller checks the page.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QAction *Action(const char *AName) { return form->findChild<QAction *>(QString::fromLatin1(AName)); }
    bool Enabled(const char *AName) {
        // A missing command is reported as a failure and counted as disabled.
        const std::optional<bool> on = CommandEnabled(*form, QString::fromLatin1(AName));
        EXPECT_TRUE(on.has_value()) << "no command " << AName;
        return on.value_or(false);
    }
};

TEST_F(ProgramWindow, EachRecordingsChartOffersWhatItDrawsAndItsCommandsWork) {
    Create(apHeart);
    AddRecording(At(2015, 4, 1), "ride.hrm", PolarRide());
    AddRecording(At(2015, 4, 2), "ride.gf3", Gf3(false));
    AddRecording(At(2015, 4, 3), "run.tmx", Tmx());
    AddRecording(At(2015, 4, 4), "2015-04-04-08-00-00.cpt", Cpt());
    Show();
    form->resize(1280, 800);
    Heart().vwHeart->Data().Rebuild();

    // These lap commands must be enabled exactly when the recording has laps.
    const std::vector<const char *> lapCommands{"dxmHeartViewLapMarkers", "actHeartLaps", "dxmHeartLapView",
                                                "dxmPowerViewLapMarkers"};
    const struct {
        const char *file;
        int chart;
        int laps;   // 0: the chart has none to offer
        std::vector<const char *> enabled, disabled;
    } recordings[] = {
        {"ride.hrm", hcPolar, 3,
         {"actHeartZones", "dxmHeartViewZones", "dxmHeartViewExercise", "dxmHeartViewTraining",
          "dxmHeartViewActualTime", "dxmHeartViewSmooth", "dxmHeartAverageLines", "actShowAverageLines",
          "spnHeartLeftMax", "dxmHZLeftHeart", "dxmHZRightAltitude", "dxmAltitude"},
         {}},
        {"ride.gf3", hcGarmin, 2,
         {"actHeartZones", "dxmHeartViewZones", "dxmHeartViewExercise", "dxmHeartViewTraining",
          "dxmHeartViewActualTime", "dxmHeartViewSmooth", "dxmHeartAverageLines", "spnHeartLeftMax",
          "dxmHZLeftCadence", "dxmAltitude", "dxmMapDataView"},
         {}},
        {"run.tmx", hcTimex, 0,
         {"actHeartZones", "dxmHeartViewZones", "dxmHeartViewTraining", "dxmHeartAverageLines"},
         {"dxmHeartViewSmooth", "dxmHeartViewActualTime"}},
        {"2015-04-04-08-00-00.cpt", hcCompuTrainer, 0,
         {"actHeartZones", "dxmHeartViewZones", "dxmHeartViewTraining", "dxmHeartAverageLines", "spnHeartLeftMax",
          "dxmHZLeftHeart", "dxmHZRightPower"},
         {"dxmHeartViewSmooth", "dxmHeartViewActualTime"}},
    };
    for (const auto &r : recordings) {
        SCOPED_TRACE(r.file);
        Select(r.file);
        THeartChart *chart = Heart().Chart(r.chart);
        ASSERT_TRUE(chart);
        // Selecting the row alone must bring the matching chart to the front.
        ASSERT_EQ(Heart().VisibleChart(), chart);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        for (const char *name : r.enabled)
            EXPECT_TRUE(Enabled(name)) << name;
        for (const char *name : r.disabled)
            EXPECT_FALSE(Enabled(name)) << name;
        for (const char *name : lapCommands)
            EXPECT_EQ(Enabled(name), r.laps > 0) << name;

        // The training zones stand above the plot in the zone colours.
        QApplication::processEvents();
        const QImage picture = chart->grab().toImage();
        // QRect takes a height, so the region is the rows from the chart's top down to three above
        // the plot rectangle, where the training-zone bar stands.
        EXPECT_GT(ZonePixels(picture, QRect(0, 0, picture.width(), chart->ChartRect().top() - 2)), 0)
            << "no training-zone bar";
        picture.save(hvtest::outputDir() + "/heart_wiring_" + QFileInfo(r.file).suffix() + ".png");

        // The zone bands go on and off.
        const bool zones = chart->HeartShowZones();
        Action("actHeartZones")->trigger();
        EXPECT_NE(chart->HeartShowZones(), zones);
        Action("actHeartZones")->trigger();

        if (r.laps == 0)
            continue;
        // Lap marks on the curve, and the lap window with one row a lap.
        if (!chart->HeartShowLaps())
            Action("dxmHeartViewLapMarkers")->trigger();
        ASSERT_TRUE(chart->HeartShowLaps());
        hv::Series &marks = chart->SeriesAt(chart->GetLapSeriesIndex());
        EXPECT_TRUE(marks.Active);
        // One mark per lap: three for the Polar ride's [IntTimes] entries, two for the .gf3 file's
        // lap lines.
        EXPECT_EQ(marks.Count(), r.laps);
        Action("actHeartLaps")->trigger();
        ASSERT_TRUE(frmPolarLap);
        EXPECT_TRUE(QTest::qWaitFor([] { return frmPolarLap->isVisible(); }, hvtest::kWaitMs));
        EXPECT_EQ(frmPolarLap->cdsLaps->RecordCount(), r.laps);
        EXPECT_TRUE(frmPolarLap->AllowChangesToLapData()) << "lap distances can be saved";
        frmPolarLap->grab().save(hvtest::outputDir() + "/heart_wiring_laps_" + QFileInfo(r.file).suffix() + ".png");
        // Hidden so that the wait for visibility on the next recording sees a fresh show.
        frmPolarLap->hide();
    }
}

TEST_F(ProgramWindow, PreferencesReachTheChartsOnShowAndANewDiaryUsesTheBinsItShows) {
    Create(apHeart);
    AddRecording(At(2015, 4, 2), "ride.gf3", Gf3(true));
    Show();
    Heart().vwHeart->Data().Rebuild();
    Select("ride.gf3");
    THVGarminChart *garmin = Heart().chtGarmin();
    ASSERT_TRUE(garmin);

    // What Preferences shows is what every chart with histograms uses.
    int shownRange = -1, shownMax = -1;
    // The options dialog runs through this runner instead of a modal loop: the values shown are
    // kept, new ones are set, and OK gives the dialog's own modal result; a dialog of another kind
    // is cancelled.
    SetModalRunner([&](QDialog *ADialog) {
        auto *options = qobject_cast<TfrmOptions *>(ADialog);
        EXPECT_TRUE(options);
        if (!options)
            return int(mrCancel);
        options->show();
        shownRange = options->spnCadenceRange->value();
        shownMax = options->spnCadenceMax->value();
        options->spnCadenceRange->setValue(30);
        options->spnCadenceMax->setValue(240);
        options->spnGETilt->setValue(70);
        options->spnGERange->setValue(5000);
        options->chkGEForceRewrite->setChecked(true);
        options->btnOK->click();
        return options->ModalResult();
    });
    // Before Preferences is opened, every chart with histograms already carries the values held in
    // Options.
    for (int index : {int(hcPolar), int(hcGarmin), int(hcSuunto), int(hciBike)}) {
        THeartChart *chart = Heart().Chart(index);
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->DistributionCadenceRange, Options.DistributionCadenceRange) << index;
        EXPECT_EQ(chart->DistributionCadenceMax, Options.DistributionCadenceMax) << index;
        EXPECT_EQ(chart->DistributionSpeedMax, Options.DistributionSpeedMax) << index;
    }
    Heart().dxmHeartViewDistribution->trigger();
    ASSERT_EQ(garmin->HeartZoneView(), hzvDistribution);
    ASSERT_GT(garmin->SeriesCount(), 0);
    // Bins are the cadence maximum over the range plus one; with the shown values 220 and 20 that
    // is 12.
    EXPECT_EQ(garmin->SeriesAt(0).Count(), Options.DistributionCadenceMax / Options.DistributionCadenceRange + 1);

    // The runner is called from inside this trigger, so the dialog's changes have been applied by
    // the next line; the runner is then cleared.
    form->actToolsOptions->trigger();
    SetModalRunner({});
    EXPECT_EQ(shownRange, 20);
    EXPECT_EQ(shownMax, 220);
    // The histogram on show takes the new bins at once.
    EXPECT_EQ(Options.DistributionCadenceRange, 30);
    EXPECT_EQ(garmin->DistributionCadenceRange, 30);
    EXPECT_EQ(garmin->DistributionCadenceMax, 240);
    EXPECT_EQ(Heart().Chart(hcPolar)->DistributionCadenceRange, 30);
    ASSERT_GT(garmin->SeriesCount(), 0);
    // With the new values 240 and 30 the histogram has 240 / 30 + 1 = 9 bins.
    EXPECT_EQ(garmin->SeriesAt(0).Count(), 240 / 30 + 1);
    // And the route export its Google Earth options.
    EXPECT_EQ(garmin->GETilt, 70);
    EXPECT_EQ(garmin->GERange, 5000);
    EXPECT_TRUE(garmin->GEForceRewrite);
    Heart().dxmHeartDataView->trigger();
}

TEST_F(ProgramWindow, TheMapSpeaksOnlyWhereItIsAskedForAndLapViewMakesWayForTheChart) {
    Create(apHeart);
    AddRecording(At(2015, 4, 1), "ride.hrm", PolarRide());
    AddRecording(At(2015, 4, 2), "ride.gf3", Gf3(true));
    Show();
    Heart().vwHeart->Data().Rebuild();
    Select("ride.gf3");
    // The .gf3 file was written with positions, so the map opens with no message.
    Heart().dxmMapDataView->trigger();
    ASSERT_TRUE(Heart().webGarmin->isVisible());
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();

    // The heart page left in the map view: a selection that changes meanwhile (a calendar
    // entry saved, a programme applied) says nothing and marks the map out of date.
    form->SetActivePage(apPlanner);
    QApplication::processEvents();
    Select("ride.hrm");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    EXPECT_TRUE(Heart().MapHasChanged());
    // Back on the page, the map catches up without a word.
    form->SetActivePage(apHeart);
    // The catch-up on return does not finish within the page switch, so the flag is polled until
    // it clears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Heart().MapHasChanged(); }, hvtest::kWaitMs));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();

    // On the page, with the map on screen, the user hears about a recording without positions.
    Select("ride.gf3");
    // Going from the ride with positions to the one without, while the map is shown, gives the
    // message.
    Select("ride.hrm");
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no GPS data to add to the map.");

    // Lap View from the view bar: the chart comes back with its lap window.
    Select("ride.gf3");
    ASSERT_TRUE(Heart().webGarmin->isVisible());
    QAction *lapView = Action("actLapView");
    ASSERT_TRUE(lapView);
    lapView->trigger();
    // Lap View hides the map and puts the heart data view back in charge.
    EXPECT_FALSE(Heart().webGarmin->isVisibleTo(&Heart()));
    EXPECT_TRUE(Heart().dxmHeartDataView->isChecked());
    ASSERT_TRUE(frmPolarLap);
    EXPECT_TRUE(QTest::qWaitFor([] { return frmPolarLap->isVisible(); }, hvtest::kWaitMs));
    // The .gf3 ride has two laps, so the lap window has two rows.
    EXPECT_EQ(frmPolarLap->cdsLaps->RecordCount(), 2);
    frmPolarLap->hide();
}

TEST_F(ProgramWindow, ARecordingWithoutPositionsLeavesNoMarkersOfAnother) {
    // The route state is read from the page's script, so without Leaflet there is nothing to test.
    if (!QFileInfo::exists("/usr/share/javascript/leaflet/leaflet.js"))
        GTEST_SKIP() << "Leaflet (libjs-leaflet) is not installed";
    Create(apHeart);
    AddRecording(At(2015, 4, 1), "ride.hrm", PolarRide());
    AddRecording(At(2015, 4, 2), "ride.gf3", Gf3(true));
    Show();
    Heart().vwHeart->Data().Rebuild();
    Select("ride.gf3");
    QSignalSpy loaded(&Heart(), &THeartPage::mapPageLoaded);
    Heart().dxmMapDataView->trigger();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(hvtest::kWaitMs));
    // The first argument of the first emission is the load result, which must be success before
    // the script is queried.
    ASSERT_TRUE(loaded.first().first().toBool());
    // A failed or late answer parses as no document, so the lambda then returns an empty object
    // and the checks below fail rather than crash.
    const auto state = [this] {
        QVariant result;
        bool done = false;
        Heart().webGarmin->page()->runJavaScript("JSON.stringify(routeState)", [&](const QVariant &AValue) {
            result = AValue;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, hvtest::kWaitMs));
        return QJsonDocument::fromJson(result.toString().toUtf8()).object();
    };
    // The ride with positions leaves two markers on the map.
    EXPECT_EQ(state()["markers"].toArray().size(), 2);
    Select("ride.hrm");
    EXPECT_EQ(hvtest::dialogs().lastText(), "There is no GPS data to add to the map.");
    const QJsonObject after = state();
    // The recording without positions clears both the route and the markers of the earlier ride.
    EXPECT_TRUE(after["route"].toArray().isEmpty());
    EXPECT_TRUE(after["markers"].toArray().isEmpty());
}

TEST_F(ProgramWindow, TheLapWindowFollowsTheTheme) {
    Create(apHeart);
    Show();
    ASSERT_TRUE(frmPolarLap);
    // ThemeGalleryClick updates the global chart background colour, which the lap window's chart
    // must copy.
    form->ThemeGalleryClick(0);
    const QColor first = clThemeChartBackground;
    EXPECT_EQ(frmPolarLap->vwChart->BackColor, first);
    form->ThemeGalleryClick(3);
    // Without a different background for theme 3 the next check could not tell a follow from no
    // change.
    ASSERT_NE(clThemeChartBackground, first) << "the themes differ in their chart background";
    EXPECT_EQ(frmPolarLap->vwChart->BackColor, clThemeChartBackground);
    form->ThemeGalleryClick(0);
    EXPECT_EQ(frmPolarLap->vwChart->BackColor, first);
}

TEST_F(ProgramWindow, TheChartSizeStandsInTheStatusBarOnTheHeartPageOnly) {
    Create(apLog);
    AddRecording(At(2015, 4, 2), "ride.gf3", Gf3(false));
    Show();
    form->resize(1200, 800);
    QApplication::processEvents();
    // On the log page the size field in the status bar is hidden.
    EXPECT_FALSE(form->dxmStatusSize->isVisible());
    form->SetActivePage(apHeart);
    QApplication::processEvents();
    ASSERT_TRUE(form->dxmStatusSize->isVisible());
    Select("ride.gf3");
    QWidget *chart = Heart().VisibleChart();
    ASSERT_TRUE(chart);
    // The text is width, " x ", height: a chart of 900 by 600 pixels shows "900 x 600".
    EXPECT_EQ(form->dxmStatusSize->text(), QStringLiteral("%1 x %2").arg(chart->width()).arg(chart->height()));
    EXPECT_GT(chart->width(), 300);
    form->resize(1100, 760);
    QApplication::processEvents();
    // After the resize the text follows the chart's new size.
    EXPECT_EQ(form->dxmStatusSize->text(), QStringLiteral("%1 x %2").arg(chart->width()).arg(chart->height()));
    // Every other page hides the field again.
    for (THVActivePage page : {apPlanner, apLog, apUser, apHelp}) {
        form->SetActivePage(page);
        QApplication::processEvents();
        EXPECT_FALSE(form->dxmStatusSize->isVisible()) << int(page);
    }
}

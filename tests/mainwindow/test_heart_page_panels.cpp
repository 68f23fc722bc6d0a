// The heart page at 1024x768 with a real recording of an athlete with zones: the left axis'
// title stays clear of the panels around the plot, and the training zones' legend holds every
// zone. Pictures in test-output/heart/panels-*.png.
#include "LogFixture.h"

#include "app/Modules.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_Heart.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HVHeartChart_Samples.h"
#include "recordings/Unit_GarminFit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <vector>

using namespace logtest;

namespace {

// The bounding box of the pixels of AColour in APicture inside AArea.
QRect ColourBox(const QImage &APicture, const QRect &AArea, const QColor &AColour) {
    QRect box;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x)
            if (APicture.pixelColor(x, y) == AColour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(LogWindow, HeartPagePanelsAtTheNewUsersSize) {
    const QString fit = QStringLiteral(HV_FIXTURES_DIR) + "/fit/Edge810-Vector-2013-08-16-15-35-10.fit";
    const QString hrm = QStringLiteral(HV_FIXTURES_DIR) + "/hrm/09052101.hrm";
    if (!QFileInfo::exists(fit) || !QFileInfo::exists(hrm))
        GTEST_SKIP() << "fixtures not found: " << fit.toStdString() << ", " << hrm.toStdString();
    const TDeviceReaders saved = DeviceReaders();
    const auto savedClose = TfrmMain::CloseHook();
    const TfrmHVMaintenanceClass editor = MaintenanceFormClass();
    InstallModules();
    MaintenanceFormClass() = editor;
    AddSport("Cycling", "km", "km/h");
    AddAthlete("Ann");
    dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 165, 150, 135, 120});
    ForceDirectories(GetFilesFolder());
    QString stored;
    ASSERT_TRUE(ConvertFitFile(fit, GetFilesFolder(), stored));
    ASSERT_TRUE(QFile::rename(stored, GetFilesFolder() + "edge810.gf3"));
    ASSERT_TRUE(QFile::copy(hrm, GetFilesFolder() + "09052101.hrm"));

    Create(apHeart);
    const struct {
        const char *file;
        TDateTime when;
        int chart;
    } recordings[] = {{"edge810.gf3", At(2013, 8, 16, 15, 35), hcGarmin}, {"09052101.hrm", At(2009, 5, 21, 8, 14), hcPolar}};
    for (const auto &r : recordings) {
        const qint64 key = AddExercise(r.when, "Cycling", 1.5, 40, "Ann");
        Tables().cdsMaster->Locate("Key", key);
        Tables().cdsMaster->Edit();
        Tables().cdsMasterheartfile->SetAsString(r.file);
        Tables().cdsMaster->Post();
    }
    Show();
    form->resize(1024, 768);
    THeartPage &page = *HeartPage();
    const QString shots = hvtest::outputDir() + "/heart";
    QDir().mkpath(shots);
    for (const auto &r : recordings) {
        SCOPED_TRACE(r.file);
        ASSERT_TRUE(TfrmMain::Hooks().ShowHeartFile("Ann", r.file, "Cycling"));
        THeartChart *chart = page.Chart(r.chart);
        ASSERT_TRUE(chart->isVisibleTo(&page));
        QApplication::processEvents();
        ASSERT_TRUE(form->grab().save(shots + "/panels-" + r.file + ".png"));

        // The left axis' title (the pixels that change with its colour) stays along the plot
        // and clear of the exercise-zone bar in the left margin and the training-zone panel
        // above.
        chart->LeftAxis().TitleColor = Qt::red;
        const QImage red = chart->grab().toImage();
        chart->LeftAxis().TitleColor = Qt::black;
        const QImage picture = chart->grab().toImage();
        const QRect plot = chart->LastChartRect();
        QRect title;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != red.pixel(x, y))
                    title |= QRect(x, y, 1, 1);
        ASSERT_FALSE(title.isEmpty()) << "no left axis title";
        EXPECT_GE(title.top(), plot.top()) << "the title reaches above the plot";
        EXPECT_LE(title.bottom(), plot.bottom()) << "the title reaches below the plot";
        const int line = QFontMetrics(QFont(chart->font().family(), 8)).height();
        const QRect exerciseBar(QPoint(10, plot.top() - line - 6),
                                QPoint(int(chart->MarginLeft * chart->width() / 100) - 10, plot.bottom()));
        const QRect trainingPanel(QPoint(plot.left(), 10), QPoint(plot.right(), plot.top() - 10));
        EXPECT_FALSE(title.intersects(exerciseBar));
        EXPECT_FALSE(title.intersects(trainingPanel));

        // The legend of the training zones on the panel's first line: a box for every zone,
        // each wide enough for its range, none over another.
        const QFontMetrics fm(QFont(chart->font().family(), 8));
        const QRect legendLine(0, 15, picture.width(), fm.height());
        std::vector<QRect> boxes;
        for (int zone = 0; zone < int(HeartZoneColours.size()); ++zone) {
            const QRect box = ColourBox(picture, legendLine, HeartZoneColours[size_t(zone)]);
            const QString range = HeartZoneRangeText(zone, chart->Ranges());
            EXPECT_FALSE(box.isEmpty()) << "zone " << zone << " (" << range.toStdString() << ") has no legend box";
            if (box.isEmpty())
                continue;
            EXPECT_GE(box.width() + 2, fm.horizontalAdvance(range)) << range.toStdString();
            for (const QRect &other : boxes)
                EXPECT_FALSE(box.intersects(other)) << "zone " << zone;
            boxes.push_back(box);
        }
        picture.save(shots + "/panels-chart-" + r.file + ".png");
    }
    TfrmMain::CloseHook() = savedClose;
    DeviceReaders() = saved;
}

// An athlete without zones: the training panel's invitation stands inside its bar at the new
// user's size, not cut off at both of the bar's ends.
TEST_F(LogWindow, TheZonesInvitationStandsInsideItsBar) {
    const QString hrm = QStringLiteral(HV_FIXTURES_DIR) + "/hrm/09052101.hrm";
    if (!QFileInfo::exists(hrm))
        GTEST_SKIP() << "fixture not found: " << hrm.toStdString();
    const TDeviceReaders saved = DeviceReaders();
    const auto savedClose = TfrmMain::CloseHook();
    const TfrmHVMaintenanceClass editor = MaintenanceFormClass();
    InstallModules();
    MaintenanceFormClass() = editor;
    AddSport("Cycling", "km", "km/h");
    AddAthlete("Ann");
    ForceDirectories(GetFilesFolder());
    ASSERT_TRUE(QFile::copy(hrm, GetFilesFolder() + "09052101.hrm"));
    Create(apHeart);
    const qint64 key = AddExercise(At(2009, 5, 21, 8, 14), "Cycling", 1.5, 40, "Ann");
    Tables().cdsMaster->Locate("Key", key);
    Tables().cdsMaster->Edit();
    Tables().cdsMasterheartfile->SetAsString("09052101.hrm");
    Tables().cdsMaster->Post();
    Show();
    form->resize(1024, 768);
    ASSERT_TRUE(TfrmMain::Hooks().ShowHeartFile("Ann", "09052101.hrm", "Cycling"));
    THeartChart *chart = HeartPage()->Chart(hcPolar);
    QApplication::processEvents();
    const QImage picture = chart->grab().toImage();
    picture.save(hvtest::outputDir() + "/heart/panels-no-zones.png");
    const QRect plot = chart->LastChartRect();
    const auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    // The bar's rows: its frame's right edge, where nothing else is drawn.
    int top = -1, bottom = -1;
    for (int y = 10; y < plot.top() - 5; ++y)
        if (dark(plot.right(), y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GT(bottom - top, 4) << "no training panel bar";
    int inkInside = 0;
    for (int y = top + 1; y < bottom; ++y) {
        for (int x = plot.left() + 1; x < plot.right(); ++x) inkInside += dark(x, y);
        for (int x : {plot.left() + 1, plot.left() + 2, plot.right() - 2, plot.right() - 1})
            EXPECT_FALSE(dark(x, y)) << "the invitation runs into the bar's end at " << x << "," << y;
    }
    EXPECT_GT(inkInside, 50) << "no invitation drawn";
    TfrmMain::CloseHook() = savedClose;
    DeviceReaders() = saved;
}

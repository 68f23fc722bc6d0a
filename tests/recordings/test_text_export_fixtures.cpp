// Real device files of other layouts (HAC4 downloads and tours, an SRM binary file, a
// PeriPedal CSV, Suunto XML) given to the text-export charts: each ends in the unsupported-
// file message, without a crash or a hang.
#include "TextExportFixture.h"
#include "recordings/HVCateyeChart.h"
#include "recordings/HVHAC4Chart.h"
#include "recordings/HVMoxyChart.h"
#include "recordings/HVSRMChart.h"
#include "recordings/HVSuuntoChart.h"

#include <QDir>
#include <functional>

TEST_F(TextExportTest, RealFilesOfOtherLayoutsAreRefusedCleanly) {
    HV_REQUIRE_FIXTURES();
    TChartCateye cateye;
    TChartHAC4 hac4;
    TChartSRM srm;
    TChartMoxy moxy;
    TChartSuunto suunto;
    QStringList hac4Files;
    for (const QString &name : QDir(hvtest::fixture("hac4")).entryList(QDir::Files))
        hac4Files << "hac4/" + name;
    ASSERT_EQ(hac4Files.size(), 4);
    const struct {
        QStringList files;
        THeartChart *chart;
    } cases[] = {
        {hac4Files, &hac4},
        {{"srm/2009_12_21_05_42_14.srm"}, &srm},
        {{"moxy_csv/peripedal_3min_1.csv"}, &moxy},
        {{"suunto_xml/Ambit3-lap-swimming.sml", "suunto_xml/C6CF0C5100001000-2015-09-17T09_45_00-0.sml"}, &suunto},
        // Not one of these is a Cateye export either.
        {{"srm/2009_12_21_05_42_14.srm", "moxy_csv/peripedal_3min_1.csv", "hac4/pailheres.tur"}, &cateye},
    };
    for (const auto &c : cases)
        for (const QString &file : c.files) {
            SCOPED_TRACE(file.toStdString() + " in " + c.chart->metaObject()->className());
            hvtest::dialogs().shown.clear();
            c.chart->LoadFile("Ann", hvtest::fixture(file), "Cycling");
            EXPECT_TRUE(Unsupported());
            EXPECT_EQ(hvtest::dialogs().shown.size(), 1);
        }
}

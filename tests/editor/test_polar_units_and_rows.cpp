// A Polar recording takes the units of the exercise's sport and keeps the athlete and sport
// the user chose; a Garmin Connect export none of whose rows reads says so and why.
#include "EditorFixture.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/HeartImport.h"
#include "foundation/HVConstants.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVUtilities_Rows.h"
#include "recordings/PolarChart.h"
#include "../recordings/PolarTestFiles.h"

#include <QDir>
#include <QFile>
#include <map>

using namespace polartest;

namespace {

struct PolarUnits : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        InitializeHVConstants();
        InstallDeviceReaders();
        AddSport("Road Ride", "miles", "mph", "1", 10);
        chart.reset(static_cast<TPolarChart *>(MakeDeviceChart(TDeviceChart::Polar, nullptr)));
    }
    void TearDown() override {
        chart.reset();
        EditorTest::TearDown();
    }
    // The recording's values as the editor shows them for the athlete and sport chosen.
    std::unique_ptr<TfrmMaintenance> Load(const QString &AFile, const QString &APerson, const QString &ASport) {
        auto form = Editor();
        form->ClearEntry();
        Choose(*form, APerson, ASport);
        hvtest::dialogs().shown.clear();
        chart->Convert = false;
        LoadPolarSummary(*form, *chart, AFile, AFile, APerson, true);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        return form;
    }
    std::unique_ptr<TPolarChart> chart;
};

} // namespace

TEST_F(PolarUnits, AMadeFileTakesTheSportsUnitAndKeepsTheChoices) {
    // 10.0 km, altitudes in metres (metric), outside the Polar software's folders.
    const QString metric = Write("metric.hrm", Hrm(Params({"SMode=101000000"}),
                                                      {{"[Trip]", {"100", "50", "0", "0", "0", "0", "0", "0"}},
                                                       {"[HRData]", {"140\t100\t100", "150\t100\t110"}}}));
    const struct {
        const char *sport;
        double distance, maximum;
        int altitude;
    } cases[] = {{"Road Ride", 6.21, 6.2, 361}, {"Cycling", 10, 10, 110}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sport);
        const auto form = Load(metric, "Bob", c.sport);
        EXPECT_EQ(form->cbxPerson->currentText(), "Bob");
        EXPECT_EQ(form->cbxSport->currentText(), c.sport);
        EXPECT_DOUBLE_EQ(form->edtDistance->value(), c.distance);
        EXPECT_DOUBLE_EQ(form->edtMaximum->value(), c.maximum);
        EXPECT_EQ(form->edtAltitudeMax->value(), c.altitude);
    }
}

TEST_F(PolarUnits, RealFilesShowTheirDistanceInTheSportsUnit) {
    HV_REQUIRE_FIXTURES();
    // s625x-sample.hrm is metric, its trip 20.0 km; 09052101.hrm is in English units.
    {
        const auto form = Load(hvtest::fixture("hrm/s625x-sample.hrm"), "Ann", "Road Ride");
        EXPECT_EQ(form->cbxPerson->currentText(), "Ann");
        EXPECT_EQ(form->cbxSport->currentText(), "Road Ride");
        EXPECT_DOUBLE_EQ(form->edtDistance->value(), 12.43);
        EXPECT_LT(form->edtMaximum->value(), 94.8 * 0.63);
    }
    {
        const auto metric = Load(hvtest::fixture("hrm/s625x-sample.hrm"), "Ann", "Cycling");
        EXPECT_DOUBLE_EQ(metric->edtDistance->value(), 20);
        const auto miles = Load(hvtest::fixture("hrm/09052101.hrm"), "Ann", "Road Ride");
        const auto km = Load(hvtest::fixture("hrm/09052101.hrm"), "Ann", "Cycling");
        ASSERT_GT(miles->edtDistance->value(), 0);
        EXPECT_NEAR(km->edtDistance->value(), miles->edtDistance->value() * 1.609344, 0.01);
        EXPECT_NEAR(km->edtAverage->value(), miles->edtAverage->value() * 1.609344, 0.1);
    }
}

// ---- Garmin Connect rows -----------------------------------------------------------------------------

struct ConnectRows : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        InitializeHVConstants();
        InstallDeviceReaders();
    }
    QStringList Import(const QByteArray &AText) {
        const QString file = Write("connect.csv", AText);
        hvtest::dialogs().shown.clear();
        auto form = Editor();
        form->ImportHeartFiles({file}, hiGarminConnect, true, false, "Ann", false);
        return hvtest::dialogs().texts();
    }
};

TEST_F(ConnectRows, RowsThatDoNotReadAreNoSuccess) {
    // A German export: its header names neither the start nor the time it reads, so it is no
    // export the import reads, and the file is refused by name.
    const QStringList german = Import("x\ny\nAktivitätstyp,Datum,Titel,Distanz,Zeit\n"
                                      "Radfahren,2023-05-01 10:00:00,Runde,\"25,3\",01:02:03\n");
    EXPECT_EQ(german, QStringList{"connect.csv\r\n\r\n" + UnsupportedFileMessage});
    EXPECT_EQ(Master()->RecordCount(), 0);

    // A known header whose rows hold dates of another form.
    const QStringList dates = Import("x\ny\nActivity Type,Start,Time,Distance\nCycling,01.05.2023 10:00,1:02:03,25\n");
    ASSERT_EQ(dates.size(), 1);
    EXPECT_TRUE(dates[0].contains("none of its 1 rows")) << dates[0].toStdString();

    // Only the header lines: nothing to read, and that is what is said.
    EXPECT_EQ(Import("x\ny\nActivity Type,Start,Time,Distance\n"),
              QStringList{"Successfully imported 0 Garmin Connect exercise(s)"});
}

TEST_F(ConnectRows, DecimalCommasRead) {
    const QStringList said = Import("x\ny\nActivity Type,Start,Time,Distance,Avg Speed(Avg Pace)\n"
                                    "Cycling,\"Sat, 5 Jul 2014 9:30\",1:00:00,\"25,3\",\"25,3\"\n");
    EXPECT_EQ(said, QStringList{"Successfully imported 1 Garmin Connect exercise(s)"});
    ASSERT_EQ(Master()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 25.3);
    double value = 0;
    for (const auto &[text, expected] : {std::pair{"1,234", 1234.0}, {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
                                         {"25,3", 25.3}, {"12.5", 12.5}, {"2,345,678", 2345678.0}}) {
        ASSERT_TRUE(ReadGarminConnectNumber(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    EXPECT_FALSE(ReadGarminConnectNumber("5:30", value));
}

// ---- the sport chosen after the import -------------------------------------------------------

namespace {

// The fields whose figures have a unit, as the open editor shows them.
QStringList UnitFigures(TfrmMaintenance &AForm) {
    QStringList values;
    for (THVSpinEdit *edit : {AForm.edtDistance, AForm.edtAverage, AForm.edtRollingAverage, AForm.edtMaximum,
                              AForm.edtAltitudeAvg, AForm.edtAltitudeMin, AForm.edtAltitudeMax,
                              AForm.edtAltitudeClimbed, AForm.edtTemperature})
        values << edit->objectName() + "=" + QString::number(edit->value());
    values << "pace=" + AForm.dtPaceAvg->time().toString("hh:mm:ss");
    return values;
}

} // namespace

// A recording imported into the open editor before its sport is chosen takes the sport's units
// when it is chosen: the same figures as when the sport came first.
TEST_F(PolarUnits, TheSportChosenAfterTheImportGivesTheSameFigures) {
    const QString made = Write("made.hrm", Hrm(Params({"SMode=101000000", "Length=00:01:00.0"}),
                                                  {{"[Trip]", {"123", "50", "0", "0", "0", "0", "0", "0"}},
                                                   {"[HRData]", {"140\t300\t100", "150\t320\t113", "150\t250\t110",
                                                                 "150\t280\t120"}}}));
    QStringList files{made};
    if (QFile::exists(hvtest::fixture("hrm/s625x-sample.hrm")))
        files << hvtest::fixture("hrm/s625x-sample.hrm");
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        std::map<bool, QStringList> figures;
        for (const bool sportFirst : {true, false}) {
            auto form = Editor();
            form->show();
            QApplication::processEvents();
            ASSERT_FALSE(form->Loading());
            form->ClearEntry();
            Choose(*form, "Ann", sportFirst ? "Road Ride" : "");
            hvtest::dialogs().shown.clear();
            hvtest::dialogs().answerFiles({file}, hiPolar);
            form->btnImportHRMClick();
            EXPECT_TRUE(hvtest::dialogs().texts().filter(UnsupportedFileMessage).isEmpty());
            if (!sportFirst)
                form->cbxSport->setCurrentIndex(form->cbxSport->findText("Road Ride"));
            figures[sportFirst] = UnitFigures(*form);
            form->close();
        }
        EXPECT_EQ(figures[false], figures[true]);
        if (file.endsWith("s625x-sample.hrm")) {
            EXPECT_TRUE(figures[false].contains("edtDistance=12.43")) << figures[false].join(' ').toStdString();
            EXPECT_TRUE(figures[false].contains("edtAverage=10.6")) << figures[false].join(' ').toStdString();
            EXPECT_TRUE(figures[false].contains("edtMaximum=58.9")) << figures[false].join(' ').toStdString();
        }
    }
}

// A figure the user changed after the import is theirs: the sport chosen later leaves it.
TEST_F(PolarUnits, AFigureChangedAfterTheImportKeepsItsValue) {
    const QString made = Write("made.hrm", Hrm(Params({"SMode=101000000"}),
                                                  {{"[Trip]", {"100", "50", "0", "0", "0", "0", "0", "0"}},
                                                   {"[HRData]", {"140\t100\t100", "150\t100\t110"}}}));
    auto form = Editor();
    form->show();
    QApplication::processEvents();
    form->ClearEntry();
    Choose(*form, "Ann", "");
    hvtest::dialogs().answerFiles({made}, hiPolar);
    form->btnImportHRMClick();
    ASSERT_DOUBLE_EQ(form->edtDistance->value(), 10);
    form->edtDistance->setValue(8);
    form->cbxSport->setCurrentIndex(form->cbxSport->findText("Road Ride"));
    EXPECT_DOUBLE_EQ(form->edtDistance->value(), 8);
    EXPECT_EQ(form->edtAltitudeMax->value(), 361);   // 110 m in feet
    form->cbxSport->setCurrentIndex(form->cbxSport->findText("Cycling"));
    EXPECT_EQ(form->edtAltitudeMax->value(), 110);
    form->close();
}

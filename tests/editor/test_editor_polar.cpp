// The editor's Polar readers: a recording in the Polar software's folders with its day and
// person files, the summary section, conversions, day files of several exercises, and the real
// monitor files.
#include "EditorFixture.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/HVCommentEdit.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVConstants.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/PolarChart.h"
#include "../recordings/PolarTestFiles.h"

#include <QDir>

using namespace polartest;

namespace {

// Lines of the person file the fixture writes as Ann.ppd, joined with CRLF. Its sports section
// names Running and then Cycling, and the first test expects Cycling for the day file's sport
// number 2.
const QStringList kPerson{"[PersonInfo]", "x", "[PersonSports]", "1", "2", "3", "4", "5", "Running", "1", "2", "3",
                          "4", "5", "Cycling", "1", "2", "3", "4", "[PersonHRZones]", "9"};

// A day of 5 March 2014 with the exercises given as (sport number, start seconds, type, file).
QByteArray DayFile(const QList<std::tuple<int, int, QString, QString>> &AExercises, const QString &ANote) {
    // The third line carries the date and the number of exercises, so two tuples give
    // "20140305\t2". The note goes on the fifth line, and the day-file test expects it back once
    // as the day's note.
    QStringList lines{"[DayInfo]", "100\t1\t2\t6", QString("20140305\t%1").arg(AExercises.size()), "x", ANote};
    int n = 0;
    // Each exercise gets its own numbered section, [ExerciseInfo1], [ExerciseInfo2] and so on,
    // because n is pre-incremented. The start seconds go in the fifth field of the first time
    // line. For example, 25200 s is 07:00, which the day-file test reads back on 5 March.
    for (const auto &[sport, start, type, file] : AExercises) {
        // The sport number leads the next line and 640 ends it. The first test expects 640 as the
        // energy, taken in preference to the recording's "Calories=512".
        lines << QString("[ExerciseInfo%1]").arg(++n) << "101\t1\t7" << QString("0\t0\t0\t0\t%1\t3600").arg(start)
              << QString("%1\t0\t0\t0\t0\t640").arg(sport) << "0" << "0" << "60\t60\t120\t120\t300\t300"
              << "600\t600\t1200\t1200" << "0" << type << "From the watch" << file;
    }
    // The lines are joined with CRLF and encoded as UTF-8 bytes, the same as the person file.
    return lines.join("\r\n").toUtf8();
}

struct PolarEditor : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        // Constants and device readers are set up before MakeDeviceChart is called, so the Polar
        // chart can be built with its reader in place.
        InitializeHVConstants();
        InstallDeviceReaders();
        // The layout Polar/<person>/<year> puts the person file beside the year folder and the day
        // file inside it. The first test expects the person "Ann" from this layout even though it
        // passes "Bob".
        root = hvtest::homeDir() + "/Polar/";
        QDir().mkpath(root + "Ann/2014");
        Write("Polar/Ann/Ann.ppd", kPerson.join("\r\n").toUtf8());
        // The day file is named for the date, and its first exercise names 14030501.hrm. That is
        // the recording the first test writes, which ties the summary to the Endurance exercise
        // and its sport.
        Write("Polar/Ann/2014/20140305.pdd",
              DayFile({{2, 25200, "Endurance", "14030501.hrm"}, {1, 61200, "Tempo", "14030502.hrm"}}, "Windy day"));
        // MakeDeviceChart returns the base chart type, so it is cast to TPolarChart to reach
        // Convert and the series accessors the tests use.
        chart.reset(static_cast<TPolarChart *>(MakeDeviceChart(TDeviceChart::Polar, nullptr)));
    }
    void TearDown() override {
        // The chart is freed before the base teardown runs, while everything the base set up still
        // exists.
        chart.reset();
        EditorTest::TearDown();
    }
    QString root;
    std::unique_ptr<TPolarChart> chart;
};

} // namespace

TEST_F(PolarEditor, RecordingWithItsDayAndPersonFiles) {
    const QString file = Write("Polar/Ann/2014/14030501.hrm",
                               Hrm(Params({"SMode=111000000", "Calories=512"}),
                                   {{"[Note]", {"Hill repeats"}},
                                    {"[Halvoran]", {"AvgTemp=185", "Ascent=77", "TargetInZone=600", "TargetBelowZone=300",
                                                    "TargetAboveZone=100"}},
                                    {"[HRData]", {"140\t300\t80\t100", "150\t320\t90\t113", "160\t340\t0\t110",
                                                  "170\t0\t0\t120", "150\t360\t100\t120"}}}));
    auto form = Editor();
    form->ClearEntry();
    // "Bob" is passed as the athlete, but the person is expected from the folder the recording
    // sits in.
    HeartImportKinds().LoadPolarSummary(*form, *chart, file, file, "Bob");
    // The import must finish without showing any box. If one appears, its text is printed with the
    // failure.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(form->cbxPerson->currentText(), "Ann");
    EXPECT_EQ(form->cbxSport->currentText(), "Cycling");   // the person file's second sport
    EXPECT_EQ(form->cbxTypes->currentText(), "Endurance");
    EXPECT_EQ(form->edtEnergy->value(), 640);              // the day file's energy before "Calories"
    EXPECT_EQ(form->dtDate->DateTime(), EncodeDate(2014, 3, 5));
    EXPECT_EQ(form->Duration(), EncodeTime(0, 0, 20, 0));
    // The average is (140+150+160+170+150)/5 = 770/5 = 154, and the maximum is 170.
    EXPECT_EQ(form->edtAverageHeart->value(), 154);
    EXPECT_EQ(form->edtMaxHeart->value(), 170);
    EXPECT_EQ(form->edtCadenceMax->value(), 100);
    EXPECT_EQ(form->edtAltitudeClimbed->value(), 20);
    // The largest second-column value is 360, expected as 36. The zero row does not lower the
    // maximum.
    EXPECT_DOUBLE_EQ(form->edtMaximum->value(), 36);
    EXPECT_DOUBLE_EQ(form->edtTemperature->value(), 18);
    EXPECT_EQ(form->edtComments->toPlainText(), "Hill repeats");
    EXPECT_DOUBLE_EQ(form->edtInZone->value(), 60);
    EXPECT_DOUBLE_EQ(form->edtBelowZone->value(), 30);
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->SeriesAt(0).Count(), 5);
    EXPECT_EQ(chart->SeriesAt(0).Color, QColor(0xFF, 0, 0));
}

TEST_F(PolarEditor, TemperatureAndConversionsOfAMetricFile) {
    const QString file = Write("Polar/Ann/2014/14030601.hrm",
                               Hrm(Params({"SMode=101000000"}), {{"[Trip]", {"100", "50", "0", "0", "0", "0", "0", "0"}},
                                                                  {"[HRData]", {"140\t100\t100", "150\t100\t110"}}}));
    // The same metric file is loaded twice into a fresh editor, once as stored and once with the
    // chart's Convert set.
    for (bool convert : {false, true}) {
        auto form = Editor();
        form->ClearEntry();
        chart->Convert = convert;
        LoadPolarSummary(*form, *chart, file, file, "Ann", true);
        // Converted values in the loop, traced: 0 °C gives 32 °F, 10 km gives 6.21 mi, a 110 m
        // maximum altitude gives 361 ft, and the 100→110 climb of 10 m gives 33 ft.
        EXPECT_DOUBLE_EQ(form->edtTemperature->value(), convert ? 32 : 0);
        EXPECT_DOUBLE_EQ(form->edtDistance->value(), convert ? 6.21 : 10);
        EXPECT_DOUBLE_EQ(form->edtAltitudeMax->value(), convert ? 361 : 110);
        EXPECT_EQ(form->edtAltitudeClimbed->value(), convert ? 33 : 10);
    }
}

TEST_F(PolarEditor, DayFileGivesItsExercisesAndNoteOnce) {
    QList<std::tuple<TDateTime, QString, QString>> notes;
    // The hook records every day note the import hands on, so the test can count them across both
    // exercises.
    TfrmMain::Hooks().SetDayNote = [&](TDateTime ADate, const QString &AAthlete, const QString &ANote) {
        notes << std::tuple{ADate, AAthlete, ANote};
    };
    const QString day = root + "Ann/2014/20140305.pdd";
    const auto import = [&] {
        auto form = Editor();
        form->ClearEntry();
        int added = 0;
        // The callback runs once for each exercise the day file fills into the form. It saves that
        // exercise and counts it, so the return value is the number of new entries.
        HeartImportKinds().ImportPolarDayFile(*form, day, "Ann", [&] {
            form->SetHeartFileName(QString());
            // The athlete is chosen again with the sport the day file just put in the box, so the
            // entry saves under that sport.
            Choose(*form, "Ann", form->cbxSport->currentText());
            form->SaveEntry(false);
            ++added;
        });
        return added;
    };
    EXPECT_EQ(import(), 2);
    ASSERT_EQ(Master()->RecordCount(), 2);
    // The day file holds two exercises, but its note is delivered only once.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0], (std::tuple<TDateTime, QString, QString>{EncodeDate(2014, 3, 5), "Ann", "Windy day"}));
    ASSERT_TRUE(Master()->Locate("Sport", "Cycling"));
    TExerciseTables *t = Tables();
    // The Cycling exercise began 25200 s into the day, which is 07:00.
    EXPECT_EQ(t->dsPomvexDateTime->AsDateTime(), EncodeDate(2014, 3, 5) + EncodeTime(7, 0, 0, 0));
    // A type the diary did not know joins its table, white.
    ASSERT_TRUE(dm->cdsTypes->Locate("Type", "Tempo"));
    EXPECT_EQ(dm->cdsTypes->FieldByName("Colour")->AsInteger(), 0xFFFFFF);
    // Importing the same day file again calls the callback for no exercise, and the master table
    // stays at two rows.
    EXPECT_EQ(import(), 0);   // the same day again: nothing new
    EXPECT_EQ(Master()->RecordCount(), 2);
}

TEST_F(PolarEditor, RealMonitorFilesFillTheEditorWithoutABox) {
    HV_REQUIRE_FIXTURES();
    for (const QString &name : QDir(hvtest::fixture("hrm")).entryList({"*.hrm"}, QDir::Files, QDir::Name)) {
        auto form = Editor();
        form->ClearEntry();
        // Recorded dialogs are cleared for each file, so a box is blamed on the file that caused
        // it.
        hvtest::dialogs().shown.clear();
        const QString file = hvtest::fixture("hrm/" + name);
        LoadPolarSummary(*form, *chart, file, file, "Ann", true);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << name.toStdString();
        EXPECT_GT(form->edtAverageHeart->value(), 0) << name.toStdString();
        bool failed = false;
        const QStringList lines = LoadHrmLines(file, failed);
        const qsizetype rows = GetHrmSection(lines, "[HRData]").size();
        // Every [HRData] row must reach both the heart-rate store and the chart's first series.
        EXPECT_EQ(qsizetype(PolarState(*form).Store.HeartRate.size()), rows) << name.toStdString();
        EXPECT_EQ(chart->SeriesAt(0).Count(), rows) << name.toStdString();
        TDateTime length = 0;
        ASSERT_TRUE(ParseHrmTime(GetHrmKey(GetHrmSection(lines, "[Params]"), "Length"), true, length));
        // The editor's duration must match the file's Length parameter to within half a second.
        EXPECT_NEAR(form->Duration(), length, 0.5 / SecsPerDay) << name.toStdString();
    }
}

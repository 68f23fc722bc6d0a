// The raw heart-rate file and the Cardio chart: both layouts, the clean-up, dates from names,
// smoothing, files that are no raw file, and the summary.
#include "recordings/HVCardioChart.h"
#include "recordings/HVUtilities_Rows.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "DeviceChartFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A raw file: the header with AInterval and the layout, then the sample lines given (the
// first on line 7 for the heart-rate layout), "254", the last sample, the duration, "255".
QByteArray Raw(int AInterval, bool AMulti, const QStringList &ASamples, const QString &ADuration = "00.00.10") {
    // Header lines: the marker 251, the interval, the layout flag, two fixed numbers, two zeros,
    // then the first sample in the heart-rate layout or 0 in the multi-value layout, the start
    // time 10.15.30 and a 0.
    QStringList lines{"251", QString::number(AInterval), AMulti ? "1" : "0", "120", "150", "0", "0",
                      AMulti ? "0" : ASamples.first(), "10.15.30", "0"};
    // The heart-rate layout skips the sample already placed in the header, and both layouts hold
    // back the last sample. For example, {120, 250, 130} puts 250 here and 130 after 254.
    for (qsizetype i = AMulti ? 0 : 1; i + 1 < ASamples.size(); ++i)
        lines << ASamples[i];
    lines << "254" << ASamples.last() << ADuration << "255";
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

class Cardio : public DeviceChartTest<TChartCardio> {};

} // namespace

TEST_F(Cardio, HeartRateLayoutCleansPeaksAndKeepsTheSummaryAsRead) {
    const QString file = Write("z120523_101530.raw", Raw(5, false, {"120", "250", "130"}, "00.00.15"));
    chart->LoadFile("Ann", file, "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->SeriesAt(0).Title, "Heart Rate");
    // The peak of 250 is replaced by the mean of its neighbours, 125. The average heart rate is
    // then (120 + 125 + 130) / 3 = 125.
    EXPECT_EQ(chart->SeriesAt(0).YValues(), std::vector<double>({120, 125, 130}));
    // The third sample lies at 2 × 5 = 10 seconds, in days.
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).X(2), 10.0 / SecsPerDay);
    EXPECT_EQ(chart->SessionMaxHR, 130);
    EXPECT_EQ(chart->SessionAvgHR, 125);
    EXPECT_EQ(chart->SessionAvgSpeed, 0);
    EXPECT_EQ(chart->SessionDistance, 0);
    EXPECT_EQ(chart->SessionDateTime, EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
    EXPECT_NEAR(chart->ExerciseDuration, EncodeTime(0, 0, 15, 0), 1e-9);

    std::unique_ptr<THeartDataObject> s = chart->ExtractTelemetry(file);
    ASSERT_TRUE(s);
    // The extracted heart data keeps the samples as read, peak included, while its maximum of 130
    // leaves the peak out.
    EXPECT_EQ(s->ExerciseHeartData, "120,250,130");
    EXPECT_EQ(s->ExerciseHeartMaximum, 130);
    EXPECT_EQ(s->ExerciseHeartMinimum, 120);
    EXPECT_EQ(s->ExerciseDistance, 0);
    EXPECT_EQ(s->ExerciseDateTime, EncodeDateTime(2012, 5, 23, 10, 15, 30, 0));
}

TEST(CardioFile, DatesFromNames) {
    // A fixed clock gives names without a date, and a start time that is not a time, a known
    // result.
    hv::setClock([] { return EncodeDateTime(2021, 6, 7, 8, 9, 10, 0); });
    const std::pair<const char *, TDateTime> names[] = {
        {"/f/z120523_101530.raw", EncodeDate(2012, 5, 23)},
        {"h850101_000000.raw", EncodeDate(1985, 1, 1)},
        {"2014-03-05 ride.raw", EncodeDate(2014, 3, 5)},
        {"manual.raw", EncodeDate(2021, 6, 7)},
    };
    for (const auto &[name, date] : names)
        EXPECT_EQ(CardioDateFromName(name), date) << name;
    // A start time that is no time: the current time of day.
    TCardioFile f;
    QStringList lines = QString::fromUtf8(Raw(1, false, {"100", "101"})).split("\r\n");
    // Index 8 holds the start time 10.15.30 written by Raw.
    lines[8] = "xx";
    ASSERT_TRUE(ParseCardioLines(lines, "manual.raw", f));
    EXPECT_NEAR(f.Start, EncodeDateTime(2021, 6, 7, 8, 9, 10, 0), 1e-9);
    // The clock is reset so later tests use the real time.
    hv::setClock({});
}

TEST_F(Cardio, MultiValueLayoutSumsTheDistance) {
    QStringList samples;
    for (int i = 0; i < 100; ++i)
        samples << QString("%1 0 360 200 90 0 1%2").arg(140 + i % 3).arg(i % 10);
    // Power 200 and speed 360 swap places on the last line. The maximum speed of 36 and average
    // power of 200 still hold, and this line's altitude of 120 is the maximum.
    samples.last() = "150 0 200 360 95 0 120";   // the last line: power before speed
    chart->SetLargeMode(true);
    const QString file = Write("z120523_101530.raw", Raw(5, true, samples));
    chart->LoadFile("Ann", file, "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // The expected distance agrees with 100 samples of 5 seconds at 36 km/h: 100 × 5 / 3600 × 36 =
    // 5 km.
    EXPECT_DOUBLE_EQ(chart->SessionDistance, 5.0);
    EXPECT_EQ(chart->SessionMaxSpeed, 36);
    EXPECT_EQ(chart->SessionAvgPower, 200);
    EXPECT_EQ(chart->SessionMaxCadence, 95);
    EXPECT_EQ(chart->SessionMaxAltitude, 120);
    ASSERT_EQ(chart->SeriesCount(), 6);
    const char *titles[] = {"Heart Rate", "Altitude", "Power", "Speed", "Cadence", "Distance"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(chart->SeriesAt(k).Title, titles[k]);
    EXPECT_TRUE(chart->SeriesAt(5).HorizAxisTop);
    EXPECT_FALSE(chart->SeriesAt(5).ShowInLegend);
    EXPECT_EQ(chart->LeftAxis().Title, "Heart Rate  -  Speed  -  Cadence");
    EXPECT_DOUBLE_EQ(chart->SeriesAt(5).YValues().back(), 5.0);
    // Saves an image of the chart to the output directory for inspection. Nothing is asserted on
    // it.
    chart->grab().save(hvtest::outputDir() + "/cardio_multi.png");

    std::unique_ptr<THeartDataObject> s = chart->ExtractTelemetry(file);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->ExerciseDistance, 5.0);
    EXPECT_DOUBLE_EQ(s->ExerciseMaximum, 36);
}

TEST_F(Cardio, FilesThatAreNoRawFile) {
    QByteArray noEnd = Raw(5, false, {"120", "121", "122"});
    noEnd.truncate(noEnd.indexOf("254"));
    QByteArray noLast = Raw(5, false, {"120", "121", "122"});
    // Adding 5 keeps 254 and its CR LF, so the file ends right after 254.
    noLast.truncate(noLast.indexOf("254") + 5);
    const QByteArray cases[] = {
        noEnd,                                           // ends before "254"
        noLast,                                          // "254" is the last line
        Raw(5, true, {"120 0 360 200 90 0 100"}),        // one sample: no zone shares
        Raw(0, false, {"120", "1x0", "122"}),            // a sample that is no number
        Raw(5, false, {"120", "1e300", "122"}),          // or none a device records
        Raw(5, true, {"120 0 360", "120 0 360 200 90 0 100"}),   // a short line
        QByteArray("251\r\nfive\r\n0\r\n0\r\n0\r\n0\r\n0\r\n120\r\n10.15.30\r\n0\r\n254\r\n121\r\n"),
    };
    for (const QByteArray &bad : cases) {
        // Shown dialogs are cleared before each case, so lastText belongs to this load alone.
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", Write("bad.raw", bad), "Cycling");
        EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage) << bad.toStdString();
        // An empty first series and a maximum of 0 show that the earlier good file's results were
        // cleared.
        EXPECT_EQ(chart->SeriesAt(0).Count(), 0);
        EXPECT_EQ(chart->SessionMaxHR, 0);
    }
    // Telemetry extraction from an unreadable file returns nothing.
    EXPECT_FALSE(chart->ExtractTelemetry(Write("bad.raw", noEnd)));

    // A missing duration is 0; the rest reads.
    QByteArray noDuration = Raw(5, false, {"120", "121"});
    // Adding 10 keeps 254 and the last sample 121, but not the duration or 255.
    noDuration.truncate(noDuration.indexOf("254") + 10);
    hvtest::dialogs().shown.clear();
    chart->LoadFile("Ann", Write("z120523_101530.raw", noDuration), "Cycling");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_EQ(chart->ExerciseDuration, 0);
    EXPECT_EQ(chart->SessionMaxHR, 121);
}

TEST_F(Cardio, SmoothingAveragesFourTermsInPlace) {
    std::vector<double> v{4, 8, 12, 16};
    SmoothCardioValues(v);
    // SmoothCardioValues changes the vector in place. Its results are the ones asserted here.
    EXPECT_EQ(v, std::vector<double>({6, 5, 4.25, 6.3125}));
    chart->SetHeartSmoothing(2);
    // Smoothing is set before loading, so the series holds the smoothed values as whole numbers:
    // 4.25 becomes 4 and 6.3125 becomes 6.
    chart->ApplyHeartSettings();
    chart->LoadFile("Ann", Write("z120523_101530.raw", Raw(5, false, {"4", "8", "12", "16"})), "Cycling");
    EXPECT_EQ(chart->SeriesAt(0).YValues(), std::vector<double>({6, 5, 4, 6}));
}

TEST(CardioFile, NumbersUseAPointWhateverTheLocale) {
    hv::FormatSettings comma = hv::FormatSettings::english();
    comma.decimalSeparator = ',';
    // Sets a comma decimal separator. The point is still read, while 120,5 makes the file
    // unreadable.
    hv::setFormatSettings(comma);
    TCardioFile f;
    EXPECT_TRUE(ParseCardioLines(QString::fromUtf8(Raw(5, false, {"120.5", "121", "122"})).split("\r\n"), "a.raw", f));
    EXPECT_EQ(f.HeartRead, std::vector<double>({120.5, 121, 122}));
    EXPECT_FALSE(ParseCardioLines(QString::fromUtf8(Raw(5, false, {"120,5", "121", "122"})).split("\r\n"), "a.raw", f));
    // English settings are restored so later tests see the usual separator.
    hv::setFormatSettings(hv::FormatSettings::english());
}

TEST_F(Cardio, RefreshReloadsTheFileOnlyWhenShownAndUnlocked) {
    const QString file = Write("z120523_101530.raw", Raw(5, false, {"120", "130", "125"}));
    chart->LoadFile("Ann", file, "Cycling");
    // After loading a file with maximum 130, the helper gets bytes with maximum 140 and a reader
    // of SessionMaxHR. Afterwards the chart reports 140, the rewritten file's value.
    ExpectRefreshReloadsWhenShown(*chart, file, Raw(5, false, {"120", "140", "125"}),
                                  [this] { return chart->SessionMaxHR; });
    EXPECT_EQ(chart->SessionMaxHR, 140);
}

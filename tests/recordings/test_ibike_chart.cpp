// The iBike chart: the ride file's start, summary and samples, statistics, zones, what it
// plots in each view and the summary with its telemetry.
#include "RecordingsFixture.h"
#include "recordings/HViBikeChart.h"

namespace {

class IBikeChart : public RecordingsFixture {
protected:
    void SetUp() override {
        RecordingsFixture::SetUp();
        hv::setClock([] { return EncodeDateTime(2026, 1, 2, 3, 4, 5, 0); });
        chart = std::make_unique<THViBikeChart>();
        chart->resize(900, 560);
    }
    void TearDown() override {
        chart.reset();
        hv::setClock({});
        RecordingsFixture::TearDown();
    }
    // A ride of AN sample lines (all alike) between the header and the unread last line.
    static QByteArray Ride(int AN, const QByteArray &ASample, const QByteArray &AStart = "2009,7,13,17,37,35",
                           const QByteArray &ASummary = "1,2,3,4,5,6,7") {
        QByteArray text = "iBike,11,english\r\n" + AStart + "\r\n\r\n" + ASummary + "\r\nhead\r\nhead\r\n";
        for (int i = 0; i < AN; ++i)
            text += ASample + "\r\n";
        return text + "last\r\n";
    }
    std::unique_ptr<THViBikeChart> chart;
};

} // namespace

TEST_F(IBikeChart, StatisticsZonesAndSeriesOfARide) {
    chart->LoadFile("Ann", hvtest::testDataDir() + "/ibike/ride.csv", "Cycling");
    ASSERT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
    EXPECT_DOUBLE_EQ(chart->ExerciseDateTime, EncodeDateTime(2009, 7, 13, 17, 37, 35, 0));
    EXPECT_DOUBLE_EQ(chart->ExerciseDuration, 10 / SecsPerDay);   // 15 lines less 5
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 626.5);
    EXPECT_EQ(chart->AltitudeAscent(), 992);
    // Seven rows: the blank line keeps its second but is no row.
    ASSERT_EQ(chart->Ride().Rows.size(), 7u);
    EXPECT_EQ(chart->Ride().Seconds.back(), 7);
    // Zeros of heart rate and altitude take no part in the minimum, row 0's neither, but in the mean.
    EXPECT_EQ(chart->MinimumHeartRate, 150);
    EXPECT_EQ(chart->AverageHeartRate, 119);
    EXPECT_EQ(chart->MaximumHeartRate, 180);
    EXPECT_EQ(chart->AltitudeMinimum(), 100);
    EXPECT_EQ(chart->AltitudeAverage(), 107);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 16);
    EXPECT_DOUBLE_EQ(chart->MaximumSpeed, 22);
    EXPECT_DOUBLE_EQ(chart->Distance, 0.7);
    EXPECT_DOUBLE_EQ(chart->SessionAvgCadence(), 63);
    EXPECT_EQ(chart->TemperatureMaximum(), 72);
    // Heart zones over seven rows, divided by six: 150 zone 2, 160 zone 2, 170 and 175 and 180 zone 1.
    EXPECT_NEAR(chart->HeartZone1(), 3.0 / 6 * 100, 1e-9);
    EXPECT_NEAR(chart->HeartZone2(), 2.0 / 6 * 100, 1e-9);
    ASSERT_EQ(chart->SeriesCount(), 9);
    EXPECT_EQ(chart->SeriesAt(5).Title, "Heart Rate");
    EXPECT_FALSE(chart->SeriesAt(3).Active);
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).X(6), 7 / SecsPerDay);
    // "miles" plots the file's values.
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).Y(0), 10);
    QString label;
    chart->ChartGetAxisLabel(chart->TopAxis(), &chart->SeriesAt(0), 2, label);
    EXPECT_EQ(label, " 0.3 ");
}

TEST_F(IBikeChart, KilometresConvertOnlyWhatIsPlotted) {
    chart->LoadFile("Ann", Write("km.csv", Ride(3, "10,0,100,1,80,150,100,0,60")), "Spinning");
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).Y(0), 16.09344);
    EXPECT_DOUBLE_EQ(chart->SeriesAt(6).Y(0), 30.48);
    EXPECT_DOUBLE_EQ(chart->SeriesAt(2).Y(0), 100);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 10);
    EXPECT_EQ(chart->AltitudeMaximum(), 100);
}

TEST_F(IBikeChart, StartDurationAndSummaryLine) {
    const TDateTime now = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
    const struct {
        const char *start;
        TDateTime expected;
    } starts[] = {{"2009,7,13,17,37,35", EncodeDateTime(2009, 7, 13, 17, 37, 35, 0)},
                  {"2009,7,13,17,37,35,", now},
                  {"2009,2,30,17,37,35", now},
                  {"2009,7,13", now}};
    for (const auto &s : starts) {
        chart->LoadFile("Ann", Write("s.csv", Ride(2, "1,0,1,1,1,1,1,1,1", s.start)), "Cycling");
        EXPECT_DOUBLE_EQ(chart->ExerciseDateTime, s.expected) << s.start;
    }
    // 3607 lines: one hour and two seconds, 3600 rows.
    chart->LoadFile("Ann", Write("h.csv", Ride(3600, "1,0,1,1,1,1,1,1,1")), "Cycling");
    EXPECT_EQ(FormatDuration(chart->ExerciseDuration), "1:00:02");
    EXPECT_EQ(chart->Ride().Rows.size(), 3600u);
    // An empty summary line after a ride with one: energy and climb 0, not the last ride's.
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 2);
    chart->LoadFile("Ann", Write("e.csv", Ride(2, "1,0,1,1,1,1,1,1,1", "2009,7,13,17,37,35", "")), "Cycling");
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 0);
    EXPECT_EQ(chart->AltitudeAscent(), 0);
    // Fewer than two rows cannot form zone shares.
    chart->LoadFile("Ann", Write("one.csv", Ride(1, "1,0,1,1,1,1,1,1,1")), "Cycling");
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
    EXPECT_EQ(chart->SeriesCount(), 0);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 0);
}

TEST_F(IBikeChart, DistributionViewsAndTheirLabels) {
    chart->show();
    chart->LoadFile("Ann", hvtest::testDataDir() + "/ibike/ride.csv", "Cycling");
    chart->SwitchView(hzvSpeed);
    ASSERT_GT(chart->SeriesCount(), 0);
    const hv::Series &bars = chart->SeriesAt(0);
    double total = 0;
    for (int i = 0; i < bars.Count(); ++i)
        total += bars.Y(i);
    EXPECT_NEAR(total, 100, 1e-9);
    QString label;
    chart->ChartGetAxisLabel(chart->BottomAxis(), &chart->SeriesAt(0), 1, label);
    EXPECT_EQ(label, QStringLiteral("%1-%2").arg(chart->DistributionSpeedRange).arg(2 * chart->DistributionSpeedRange - 1));
    // A range below 1 would give no bins: the substitute (5 for speed) stands in.
    chart->DistributionSpeedRange = -3;
    chart->SwitchView(hzvHeart);
    chart->SwitchView(hzvSpeed);
    ASSERT_GT(chart->SeriesAt(0).Count(), 1);
    EXPECT_DOUBLE_EQ(chart->SeriesAt(0).X(1), 5);
    label.clear();
    chart->ChartGetAxisLabel(chart->BottomAxis(), &chart->SeriesAt(0), 1, label);
    EXPECT_EQ(label, "5-9");
    // A ride without cadence has no cadence bars.
    chart->DistributionCadenceRange = 0;
    chart->SwitchView(hzvHeart);
    chart->LoadFile("Ann", Write("nocad.csv", Ride(3, "10,0,100,1,0,150,100,0,60")), "Cycling");
    chart->SwitchView(hzvDistribution);
    for (int i = 0; i < chart->SeriesCount(); ++i)
        EXPECT_EQ(chart->SeriesAt(i).Count(), 0);
    chart->SwitchView(hzvHeart);
    EXPECT_EQ(chart->SeriesCount(), 9);
}

TEST_F(IBikeChart, SummaryWithTelemetry) {
    auto summary = chart->ExtractTelemetry(hvtest::testDataDir() + "/ibike/ride.csv");
    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(summary->ExerciseDateTime, EncodeDateTime(2009, 7, 13, 17, 37, 35, 0));
    EXPECT_EQ(summary->ExerciseHeartMinimum, 150);
    EXPECT_EQ(summary->ExerciseHeartAverage, 119);
    EXPECT_DOUBLE_EQ(summary->ExerciseDistance, 0.7);
    EXPECT_EQ(summary->ExerciseHeartData, "0,150,160,170,180,0,175");
    EXPECT_TRUE(summary->ExerciseTelemetry.startsWith("<p>100,150,200,250,300,350,400</p><s>10,12,14,16,18,20,22</s>"))
        << summary->ExerciseTelemetry.toStdString();
    chart->ExtractTelemetry(Write("short.csv", "a\r\nb\r\n"));
    EXPECT_EQ(hvtest::dialogs().lastText(), UnsupportedFileMessage);
}

// Rows none of whose values reads as a number hold no ride (another program's text, or a
// binary file whose digits among NUL characters are no text); one value that reads does.
TEST_F(IBikeChart, RowsNoneOfWhoseValuesReadsAreNoRide) {
    const struct {
        const char *name;
        QByteArray sample;
        bool read;
    } cases[] = {
        {"words", "<trkpt lat=here>", false},
        {"binary", QByteArray("\0" "12,7\0", 6), false},
        {"zeros", "0,0,0,0,0,0,0,0,0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", Write("ride.csv", Ride(3, c.sample)), "Cycling");
        EXPECT_EQ(chart->FileRefused(), !c.read);
        EXPECT_EQ(hvtest::dialogs().texts(), c.read ? QStringList() : QStringList{UnsupportedFileMessage});
        EXPECT_EQ(chart->Ride().Rows.size(), c.read ? 3u : 0u);
    }
}

// The first line is the file's header: the maker, the file's version and its units. Lines of
// another file in the places of a ride's (a PowerTap export, a FIT file's bytes) hold none.
TEST_F(IBikeChart, AFileWithoutTheiBikeHeaderIsNoRide) {
    const struct {
        QByteArray header;
        bool read;
    } cases[] = {
        {"iBike,11,english", true},
        {"IBIKE, 8 ,metric", true},
        {"iBike,11", true},
        {"Minutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID", false},
        {"iBike", false},
        {"iBike,english,11", false},
        {"iBike,0,english", false},
        {QByteArray("\x0e\x10\x43\x08", 4) + ".FIT", false},
        {"", false},
        // Blank lines before another file's first line, or before the ride's second line.
        {"\r\n \r\nMinutes,Torq (N-m),Km/h,Watts,Km,Cadence,Hrate,ID", false},
        {"\r\n\r\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const QByteArray ride = Ride(3, "10,0,100,1,80,150,100,0,60");
        const QString file = Write("ride.csv", c.header + ride.mid(ride.indexOf("\r\n")));
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", file, "Cycling");
        EXPECT_EQ(chart->FileRefused(), !c.read);
        EXPECT_EQ(hvtest::dialogs().texts(), c.read ? QStringList() : QStringList{UnsupportedFileMessage});
        EXPECT_EQ(chart->Ride().Rows.size(), c.read ? 3u : 0u);

        hvtest::dialogs().shown.clear();
        const auto summary = chart->ExtractTelemetry(file);
        EXPECT_EQ(hvtest::dialogs().texts(), c.read ? QStringList() : QStringList{UnsupportedFileMessage});
        EXPECT_EQ(summary->ExerciseHeartData, c.read ? "150,150,150" : "");
    }
}

// Blank lines before the header (left by an editor or a mail program, after a byte-order mark
// too) are none of the ride's: the file reads, or is refused, as it does without them.
TEST_F(IBikeChart, BlankLinesBeforeTheHeaderChangeNothing) {
    struct TReading {
        QStringList dialogs;
        bool refused = false;
        TDateTime start = 0, duration = 0;
        T2DArray rows;
        std::vector<int> seconds;
        double energy = 0;
        int heart = 0, ascent = 0;
        double zone = 0;
        QStringList summary, summaryDialogs;
        bool operator==(const TReading &) const = default;
    };
    const auto reading = [this](const QString &AFile) {
        TReading r;
        hvtest::dialogs().shown.clear();
        chart->LoadFile("Ann", AFile, "Cycling");
        r.dialogs = hvtest::dialogs().texts();
        r.refused = chart->FileRefused();
        r.start = chart->ExerciseDateTime;
        r.duration = chart->ExerciseDuration;
        r.rows = chart->Ride().Rows;
        r.seconds = chart->Ride().Seconds;
        r.energy = chart->TotalEnergy;
        r.heart = chart->AverageHeartRate;
        r.ascent = chart->AltitudeAscent();
        r.zone = chart->HeartZone1();
        hvtest::dialogs().shown.clear();
        const auto summary = chart->ExtractTelemetry(AFile);
        r.summaryDialogs = hvtest::dialogs().texts();
        r.summary = QStringList{FormatDateTime("yyyy-mm-dd hh:nn:ss", summary->ExerciseDateTime),
                                FormatDuration(summary->ExerciseDuration), summary->ExerciseHeartData,
                                summary->ExerciseTelemetry};
        return r;
    };
    const auto bytesOf = [](const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray ride = bytesOf(hvtest::testDataDir() + "/ibike/ride.csv");
    ASSERT_FALSE(ride.isEmpty());
    std::vector<std::pair<std::string, QByteArray>> files = {
        {"a ride", ride},
        {"a ride with its start unread", Ride(3, "10,0,100,1,80,150,100,0,60", "start")},
        // Seven lines: too few for a summary, however many blank lines come before them.
        {"the header and no sample", Ride(0, "")},
        {"the header alone", ride.left(ride.indexOf("10,0,100"))},
    };
    if (hvtest::haveFixtures())
        for (const char *real : {"ibike/2009_12_13_16_11_42.csv", "ibike/2010_02_02_13_09_11.csv"})
            files.emplace_back(real, bytesOf(hvtest::fixture(real)));
    const QByteArray blanks[] = {"\n", "\r\n", " \t\r\n\r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n  \r\n"};
    for (const auto &[what, bytes] : files) {
        ASSERT_FALSE(bytes.isEmpty()) << what;
        const TReading plain = reading(Write("plain.csv", bytes));
        for (const QByteArray &blank : blanks) {
            SCOPED_TRACE(what + " after \"" + blank.toPercentEncoding().toStdString() + "\"");
            const TReading led = reading(Write("led.csv", blank + bytes));
            EXPECT_EQ(led.dialogs.join('|').toStdString(), plain.dialogs.join('|').toStdString());
            EXPECT_EQ(led.refused, plain.refused);
            EXPECT_EQ(led.summaryDialogs.join('|').toStdString(), plain.summaryDialogs.join('|').toStdString());
            EXPECT_EQ(led.summary.join('|').left(200).toStdString(), plain.summary.join('|').left(200).toStdString());
            EXPECT_TRUE(led == plain) << led.rows.size() << " rows, " << plain.rows.size() << " without the blank lines";
        }
    }
}

TEST_F(IBikeChart, RealRides) {
    HV_REQUIRE_FIXTURES();
    chart->LoadFile("Ann", hvtest::fixture("ibike/2009_12_13_16_11_42.csv"), "Cycling");
    ASSERT_TRUE(hvtest::dialogs().shown.isEmpty());
    EXPECT_DOUBLE_EQ(chart->ExerciseDateTime, EncodeDateTime(2009, 12, 10, 17, 25, 46, 0));
    EXPECT_EQ(FormatDuration(chart->ExerciseDuration), "1:21:02");
    EXPECT_EQ(chart->Ride().Rows.size(), 4860u);
    EXPECT_DOUBLE_EQ(chart->Distance, 16.3);
    EXPECT_DOUBLE_EQ(chart->AverageSpeed, 12.0);
    EXPECT_DOUBLE_EQ(chart->MaximumSpeed, 27.3);
    EXPECT_DOUBLE_EQ(chart->AveragePower, 129.0);
    EXPECT_DOUBLE_EQ(chart->MaximumPower, 847.2);
    EXPECT_EQ(chart->AverageHeartRate, 135);
    EXPECT_EQ(chart->MinimumHeartRate, 71);
    EXPECT_EQ(chart->MaximumHeartRate, 171);
    EXPECT_DOUBLE_EQ(chart->SessionAvgCadence(), 53);
    EXPECT_DOUBLE_EQ(chart->SessionMinCadence(), 0);
    EXPECT_DOUBLE_EQ(chart->SessionMaxCadence(), 105);
    EXPECT_DOUBLE_EQ(chart->TotalEnergy, 626.895141);
    EXPECT_EQ(chart->AltitudeAscent(), 992);

    chart->LoadFile("Ann", hvtest::fixture("ibike/2010_02_02_13_09_11.csv"), "Cycling");
    EXPECT_DOUBLE_EQ(chart->ExerciseDateTime, EncodeDateTime(2010, 2, 2, 13, 9, 11, 0));
    EXPECT_EQ(FormatDuration(chart->ExerciseDuration), "0:02:57");
    EXPECT_EQ(chart->Ride().Rows.size(), 175u);
    EXPECT_DOUBLE_EQ(chart->Distance, 1.1);
    EXPECT_EQ(chart->MinimumHeartRate, 0);
    EXPECT_EQ(chart->AverageHeartRate, 0);
    EXPECT_EQ(chart->MaximumHeartRate, 0);
    EXPECT_EQ(chart->AltitudeAverage(), -321);
    EXPECT_EQ(chart->AltitudeMinimum(), -343);
    EXPECT_EQ(chart->AltitudeMaximum(), -310);
}

// The heart-data text file: what the reader takes from each block, what it refuses, and the
// one writer every converter uses, with its naming rule.
#include "recordings/HeartDataFile.h"
#include "foundation/HVDataModule.h"
#include "platform/credentials/Credentials.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>
#include <optional>
#include <string>

namespace {

const char *const kSession = "<date>2014-03-05T07:45:10Z</date>\r\n<sport>Running</sport>\r\n"
                             "<duration>3725.5</duration>\r\n<distance>10250</distance>\r\n"
                             "<calories>640</calories>\r\n<comment>Hills</comment>\r\n";

bool Parse(const QByteArray &AText, THeartData &AData, const THeartDataReadOptions &AOptions = {},
           QString *AError = nullptr) {
    return ParseHeartData(AText, AOptions, AData, AError);
}

double Seconds(TDateTime AValue) { return std::round(AValue * SecsPerDay * 1000) / 1000; }

// The data module with a few sports and zones, for the readings that look them up.
class HeartDataTables : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        dm = std::make_unique<TdmHalvoran>();
        for (const auto &[sport, unit] : {std::pair{"Swimming", "yards"}, {"Running", "km"}, {"Cycling", "miles"},
                                          {"Rowing", "metres"}})
            dm->cdsSport->AppendRecord({sport, unit, "", "", 0, 0, ""});
    }
    void TearDown() override {
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    std::unique_ptr<TdmHalvoran> dm;
};

} // namespace

TEST(HeartDataRead, SessionValues) {
    THeartData d;
    ASSERT_TRUE(Parse(QByteArray(kSession), d));
    EXPECT_EQ(d.SessionDateTime, EncodeDateTime(2014, 3, 5, 7, 45, 10, 0));
    EXPECT_EQ(Seconds(d.ExerciseDuration), 3725);   // 1:02:05, the fraction cut
    EXPECT_EQ(d.SessionDistance, 10250);
    EXPECT_EQ(d.SessionCalories, 640);
    EXPECT_EQ(d.SessionSport, "Running");
    EXPECT_EQ(d.SessionComment, "Hills");
    EXPECT_TRUE(d.Time.empty());   // no line begins with <time>
    EXPECT_TRUE(d.Laps.empty());

    // A session element written twice: the first counts.
    ASSERT_TRUE(Parse(QByteArray(kSession) + "<distance>1</distance>\r\n", d));
    EXPECT_EQ(d.SessionDistance, 10250);
}

TEST(HeartDataRead, DurationAndDateForms) {
    EXPECT_EQ(ParseDuration("86400"), 0);
    EXPECT_EQ(Seconds(ParseDuration("3599.9")), 3599);   // 0:59:59
    EXPECT_EQ(Seconds(ParseDuration("60")), 60);
    EXPECT_EQ(ParseDuration(""), 0);
    EXPECT_EQ(ParseDuration("12,5"), 0);
    EXPECT_EQ(ParseDateTime("2013-04-11T17:32:50Z"), EncodeDateTime(2013, 4, 11, 17, 32, 50, 0));
    EXPECT_EQ(ParseDateTime("2013/04/11 17.32.50"), EncodeDateTime(2013, 4, 11, 17, 32, 50, 0));   // separators unread

    hv::setClock([] { return EncodeDateTime(2020, 2, 2, 8, 0, 0, 0); });
    for (const char *bad : {"", "2013-04-11", "2013-13-11T17:32:50Z", "2013-04-11T17:3x:50Z"})
        EXPECT_EQ(ParseDateTime(bad), EncodeDateTime(2020, 2, 2, 8, 0, 0, 0)) << bad;
    // A file without date is dated now.
    THeartData d;
    ASSERT_TRUE(Parse("<distance>5</distance>\r\n<calories>1</calories>\r\n", d));
    EXPECT_EQ(d.SessionDateTime, EncodeDateTime(2020, 2, 2, 8, 0, 0, 0));
    EXPECT_EQ(d.ExerciseDuration, 0);
}

TEST(HeartDataRead, UnreadableFilesAreRefused) {
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"no distance", "<date>2014-03-05T07:45:10Z</date>\r\n<calories>1</calories>\r\n"},
        {"no calories", "<date>2014-03-05T07:45:10Z</date>\r\n<distance>1</distance>\r\n"},
        {"a decimal distance", "<distance>10.5</distance><calories>1</calories>\r\n"},
        {"a lap time that is no number", QByteArray(kSession) + "<lapt>x</lapt>\r\n"},
        {"a sample line without time", QByteArray(kSession) + "<time>0</time><hr>90</hr>\r\n<hr>91</hr>\r\n"},
        {"a heart rate of blanks", QByteArray(kSession) + "<time>0</time><hr>  </hr>\r\n"},
        {"a decimal comma", QByteArray(kSession) + "<time>0</time><lat>51,5</lat>\r\n"},
        {"a decimal heart rate", QByteArray(kSession) + "<time>0</time><hr>90.5</hr>\r\n"},
    };
    for (const auto &c : cases) {
        THeartData d;
        QString error;
        EXPECT_FALSE(Parse(c.text, d, {}, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // What was read before the failure stays.
    THeartData d;
    EXPECT_FALSE(Parse(QByteArray(kSession) + "<time>0</time><hr>90</hr>\r\n<hr>91</hr>\r\n", d));
    EXPECT_EQ(d.SessionDistance, 10250);
    EXPECT_EQ(d.HeartRate, std::vector<double>{90});

    QString error;
    EXPECT_FALSE(ReadHeartDataFile(hvtest::homeDir() + "/missing.gf3", {}, d, &error));
    EXPECT_TRUE(error.contains("missing.gf3"));
}

TEST(HeartDataRead, LapsTheirEndsAndCadenceFallback) {
    THeartData d;
    const QByteArray withEnds = QByteArray(kSession) +
                                "<lapt>600</lapt><lapd>1000.00</lapd><laph>140</laph><lapm>150</lapm>"
                                "<lapr>80</lapr><lapx>90</lapx><lapst>600</lapst>\r\n"
                                "<lapt>600</lapt><lapd>1200.50</lapd><laph>145</laph><lapm>160</lapm>"
                                "<lapr>85</lapr><lapx>99</lapx><lapst>1200</lapst>\r\n"
                                "<lapt>630</lapt><lapd>900</lapd><lapst>-1</lapst>\r\n";
    ASSERT_TRUE(Parse(withEnds, d));
    ASSERT_EQ(d.Laps.size(), 3u);
    EXPECT_EQ(Seconds(d.Laps[0].StartTime), 600);
    EXPECT_EQ(Seconds(d.Laps[1].StartTime), 1200);
    EXPECT_EQ(Seconds(d.Laps[2].StartTime), 1830);
    EXPECT_EQ(Seconds(d.Laps[2].SplitTime), 1830);
    EXPECT_EQ(Seconds(d.Laps[2].SplitDuration), 630);
    EXPECT_EQ(d.Laps[1].ID, 2);
    EXPECT_EQ(d.Laps[1].AvgHeartRate, 145);
    EXPECT_EQ(d.Laps[1].MaxHeartRate, 160);
    EXPECT_EQ(d.Laps[2].AvgHeartRate, 0);   // fewer laph than laps
    EXPECT_DOUBLE_EQ(d.Laps[1].Distance, 1200.5);   // no sports table: metres
    // No cad element at all: the session cadence comes from the laps.
    EXPECT_EQ(d.SessionAvgCadence, 82);
    EXPECT_EQ(d.SessionMaxCadence, 99);
    EXPECT_EQ(d.SessionMinCadence, 0);

    // lapst is used as written; without it (or with a different count) the cumulative times.
    QByteArray moved = withEnds;
    moved.replace("<lapst>600</lapst>", "<lapst>610</lapst>");
    ASSERT_TRUE(Parse(moved, d));
    EXPECT_EQ(Seconds(d.Laps[0].StartTime), 610);
    EXPECT_EQ(Seconds(d.Laps[2].StartTime), 1830);
    moved.replace("<lapst>-1</lapst>", "");
    ASSERT_TRUE(Parse(moved, d));
    EXPECT_EQ(Seconds(d.Laps[0].StartTime), 600);
    EXPECT_EQ(Seconds(d.Laps[1].StartTime), 1200);
    // One lap with an end: it ends after its own time.
    ASSERT_TRUE(Parse(QByteArray(kSession) + "<lapt>95</lapt><lapst>-1</lapst>\r\n", d));
    EXPECT_EQ(Seconds(d.Laps[0].StartTime), 95);
}

TEST_F(HeartDataTables, LapDistancesInTheExercisesSportUnit) {
    const QByteArray text = QByteArray(kSession) + "<lapt>300</lapt><lapd>1000.00</lapd>\r\n";
    const struct {
        const char *sport;
        double distance;
    } cases[] = {{"Swimming", 1093.6133}, {"Running", 1.0}, {"Cycling", 0.621371192}, {"Rowing", 1000}, {"Darts", 1000}};
    for (const auto &c : cases) {
        THeartData d;
        THeartDataReadOptions options;
        options.Sport = c.sport;
        ASSERT_TRUE(Parse(text, d, options)) << c.sport;
        EXPECT_NEAR(d.Laps[0].Distance, c.distance, 1e-9) << c.sport;
    }
}

TEST_F(HeartDataTables, ZonesAtTheFilesSportAndDate) {
    dm->cdsZones->AppendRecord({"Ann", "Running", EncodeDate(2014, 1, 1), 180, 160, 140, 120, 100});
    dm->cdsZones->AppendRecord({"Ann", "Running", EncodeDate(2015, 1, 1), 190, 170, 150, 130, 110});
    dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2014, 1, 1), 170, 150, 130, 110, 90});
    dm->cdsPZones->AppendRecord({"Ann", "Running", EncodeDate(2014, 1, 1), 2500, 400, 300, 250, 200, 150, 100});
    THeartData d;
    THeartDataReadOptions options;
    options.Athlete = "Ann";
    options.Sport = "Cycling";   // the exercise's sport: the file's own sport (Running) decides
    ASSERT_TRUE(Parse(QByteArray(kSession) + "<time>0</time><pow>90</pow>\r\n<time>1</time><pow>420</pow>\r\n"
                                             "<time>2</time><pow>-5</pow>\r\n<time>3</time><pow></pow>\r\n",
                      d, options));
    EXPECT_EQ(d.Ranges, (THeartRanges{180, 160, 140, 120, 100, 0}));
    EXPECT_EQ(d.PRanges, (TPowerRanges{2500, 400, 300, 250, 200, 150, 100}));
    EXPECT_EQ(d.PZones, PowerZonePercentages(std::vector<double>{90, 420, -5}, d.PRanges));
    EXPECT_EQ(d.SessionMinPower, -5);
    EXPECT_EQ(d.SessionMaxPower, 420);
    EXPECT_EQ(d.SessionAvgPower, 168);   // 505 / 3 rounded
}

TEST(HeartDataRead, SamplesAndStatistics) {
    const QByteArray text = QByteArray(kSession) +
                            "<time>0</time><hr>90</hr><alt>100</alt><spd>0</spd><cad>80</cad>"
                            "<lat>51.5</lat><lon>-0.12</lon><pow>200</pow>\r\n"
                            "<time>1.5</time><hr></hr><alt>112</alt><spd>28</spd><cad>82</cad>"
                            "<lat>51.6</lat><lon>-0.13</lon>\r\n"
                            "<time>3</time><hr>101</hr><alt>111</alt><spd>31</spd><cad>84</cad>\r\n";
    THeartData d;
    ASSERT_TRUE(Parse(text, d));
    EXPECT_EQ(d.Time, (std::vector<double>{0, 1.5, 3}));
    EXPECT_EQ(d.HeartRate, (std::vector<double>{90, HeartDataAbsent, 101}));
    EXPECT_EQ(d.Speed, (std::vector<double>{0, 2.8, 3.1}));
    EXPECT_EQ(d.Latitude, (std::vector<double>{51.5, 51.6, HeartDataAbsent}));
    EXPECT_EQ(d.Power, (std::vector<double>{200, HeartDataAbsent, HeartDataAbsent}));
    EXPECT_EQ(d.SessionMinHR, 90);
    EXPECT_EQ(d.SessionAvgHR, 96);   // 95.5 to even
    EXPECT_EQ(d.SessionMaxHR, 101);
    EXPECT_EQ(d.SessionClimbedAltitude, 10);   // 12 up, the fall cuts it to a multiple of 5
    EXPECT_EQ(d.SessionAvgAltitude, 108);
    EXPECT_EQ(d.SessionAvgCadence, 82);
    EXPECT_DOUBLE_EQ(d.SessionMaxSpeed, 3.1);
    EXPECT_DOUBLE_EQ(d.SessionAvgSpeed, 5.9 / 3);
    EXPECT_DOUBLE_EQ(d.SessionRollingSpeed, 2.95);
    EXPECT_TRUE(d.ContainsGPSData);

    // The same file with LF line ends and a trailing blank line reads the same.
    QByteArray lf = text;
    lf.replace("\r\n", "\n");
    THeartData e;
    ASSERT_TRUE(Parse(lf + "\n", e));
    EXPECT_EQ(e.Time, d.Time);
    EXPECT_EQ(e.Altitude, d.Altitude);
}

// Sample lines are read in one pass when they hold only sample elements; the text forms and
// the lines that hold more must read as any other file does.
TEST(HeartDataRead, EncodingsAndCrowdedSampleLines) {
    const QByteArray samples = "<time>0</time><hr>90</hr>\r\n<time>1</time><hr>100</hr>\r\n";
    const QByteArray session = "<date>2014-03-05T07:45:10Z</date>\r\n<distance>1</distance><calories>1</calories>\r\n";
    const struct {
        const char *name;
        QByteArray text;
        QString comment;
        std::vector<double> heart;
        int maxHeart;
    } cases[] = {
        {"UTF-8", session + "<comment>M\xC3\xB6nch \xE2\x82\xAC</comment>\r\n" + samples,
         QString::fromUtf8("M\xC3\xB6nch \xE2\x82\xAC"), {90, 100}, 100},
        {"Windows-1252", session + "<comment>M\xF6nch \x80</comment>\r\n" + samples,
         QString::fromUtf8("M\xC3\xB6nch \xE2\x82\xAC"), {90, 100}, 100},
        {"a byte-order mark", "\xEF\xBB\xBF" + session + "<comment>x</comment>\r\n" + samples, "x", {90, 100},
         100},
        // Every heart rate element counts in the statistics, the first of a line in the samples.
        {"two heart rates on a line", session + "<time>0</time><hr>90</hr><hr>180</hr>\r\n", "", {90}, 180},
        {"a heart rate in the comment", session + "<comment><hr>150</hr></comment>\r\n" + samples,
         "<hr>150</hr>", {90, 100}, 150},
        {"time after the values", session + "<hr>99</hr><time>0</time>\r\n<time>1</time><hr>97</hr>\r\n", "",
         {97}, 99},
    };
    for (const auto &c : cases) {
        THeartData d;
        QString error;
        ASSERT_TRUE(Parse(c.text, d, {}, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(d.SessionDateTime, EncodeDateTime(2014, 3, 5, 7, 45, 10, 0)) << c.name;
        EXPECT_EQ(d.SessionComment, c.comment) << c.name;
        EXPECT_EQ(d.HeartRate, c.heart) << c.name;
        EXPECT_EQ(d.SessionMaxHR, c.maxHeart) << c.name;
    }
}

TEST(HeartDataRead, FirstLapAltitudeBlankedOnRequest) {
    const QByteArray text = QByteArray(kSession) + "<lapt>2</lapt>\r\n<lapt>5</lapt>\r\n" +
                            "<time>0</time><alt>10</alt>\r\n<time>1</time><alt>11</alt>\r\n"
                            "<time>2</time><alt>12</alt>\r\n";
    THeartData d;
    THeartDataReadOptions options;
    options.ZeroFirstLapAltitude = true;
    ASSERT_TRUE(Parse(text, d, options));
    EXPECT_EQ(d.Altitude, (std::vector<double>{HeartDataAbsent, HeartDataAbsent, 12}));
    EXPECT_EQ(d.SessionMinAltitude, 10);   // the statistics keep every value
    options.ZeroFirstLapAltitude = false;
    ASSERT_TRUE(Parse(text, d, options));
    EXPECT_EQ(d.Altitude, (std::vector<double>{10, 11, 12}));
}

TEST(HeartDataRead, GpsDataOnlyWithRealPositions) {
    const struct {
        const char *name;
        const char *samples;
        bool gps;
    } cases[] = {
        {"positions", "<time>0</time><lat>51.5</lat><lon>-0.1</lon>\r\n", true},
        {"a fix after the start", "<time>0</time><lat></lat><lon></lon>\r\n<time>1</time><lat>51.5</lat><lon>2</lon>\r\n",
         true},
        {"all zero", "<time>0</time><lat>0</lat><lon>0</lon>\r\n<time>1</time><lat>0</lat><lon>0</lon>\r\n", false},
        {"no position elements", "<time>0</time><hr>80</hr>\r\n", false},
        {"empty positions", "<time>0</time><lat></lat><lon></lon>\r\n", false},
        {"no samples", "", false},
    };
    for (const auto &c : cases) {
        THeartData d;
        ASSERT_TRUE(Parse(QByteArray(kSession) + c.samples, d)) << c.name;
        EXPECT_EQ(d.ContainsGPSData, c.gps) << c.name;
    }
}

TEST(HeartDataRead, TextFromWindowsAndTagHelpers) {
    THeartData d;
    ASSERT_TRUE(Parse("<sport>Ski</sport><comment>M\xF6nch</comment><distance>1</distance><calories>1</calories>", d));
    EXPECT_EQ(d.SessionComment, QString::fromUtf8("M\xC3\xB6nch"));
    EXPECT_EQ(GetLineTagValue("<hr>90</hr><hr>91</hr>", "hr"), "90");
    EXPECT_EQ(GetLineTagValue("</hr>90<hr>", "hr"), "");
    EXPECT_EQ(GetTagBlocks("<hr>90</hr><hr>  </hr><hr></hr><hr>91</hr>", "hr", false), (QStringList{"90", "91"}));
}

TEST(HeartDataWrite, LinesElementsAndDecimals) {
    // A locale with a decimal comma changes nothing in the file.
    hv::FormatSettings comma = hv::FormatSettings::english();
    comma.decimalSeparator = ',';
    hv::setFormatSettings(comma);

    THeartDataWriter w;
    w.Session(EncodeDateTime(2013, 4, 1, 6, 5, 9, 0), "Cycling", 3600, 25000, 700, "two\r\nlines");
    w.Integer("lapt", 3600);
    w.Decimal("lapd", 25000.456, 2);
    w.Decimal("laps", std::nan(""), 2);
    w.EndLine();
    w.Integer("time", 0);
    w.Empty("hr");
    w.Raw("lat", "51.5");
    w.EndLine();
    EXPECT_EQ(w.Bytes(), "<date>2013-04-01T06:05:09Z</date>\r\n<sport>Cycling</sport>\r\n<duration>3600</duration>\r\n"
                         "<distance>25000</distance>\r\n<calories>700</calories>\r\n<comment>two lines</comment>\r\n"
                         "<lapt>3600</lapt><lapd>25000.46</lapd><laps>0.00</laps>\r\n"
                         "<time>0</time><hr></hr><lat>51.5</lat>\r\n");

    // What the writer writes, the reader reads.
    THeartData d;
    ASSERT_TRUE(ParseHeartData(QByteArray(w.Bytes().data(), qsizetype(w.Bytes().size())), {}, d));
    EXPECT_EQ(d.SessionDateTime, EncodeDateTime(2013, 4, 1, 6, 5, 9, 0));
    EXPECT_EQ(d.SessionComment, "two lines");
    EXPECT_DOUBLE_EQ(d.Laps[0].Distance, 25000.46);
    EXPECT_EQ(d.Latitude, std::vector<double>{51.5});
}

// A converter that knows the instant writes the offset of the zone its local date was taken
// in; the date reads as the same local time, and the file names its instant. A date that
// names no offset ("Z": taken in an unknown zone) gives none.
TEST(HeartDataWrite, ADateWithItsZoneNamesItsInstant) {
    const TDateTime local = EncodeDateTime(2013, 8, 16, 15, 35, 10, 0);
    const struct {
        std::optional<int> offset;
        const char *text;   // the date element's value
        TDateTime utc;      // 0: no instant
    } cases[] = {
        {120, "2013-08-16T15:35:10+02:00", EncodeDateTime(2013, 8, 16, 13, 35, 10, 0)},
        {-270, "2013-08-16T15:35:10-04:30", EncodeDateTime(2013, 8, 16, 20, 5, 10, 0)},
        {0, "2013-08-16T15:35:10+00:00", local},
        {std::nullopt, "2013-08-16T15:35:10Z", 0},
    };
    const QString file = hvtest::homeDir() + "/zoned.gf3";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        THeartDataWriter w;
        w.Session(local, "Cycling", 3600, 25000, 700, "", c.offset);
        const std::string bytes(w.Bytes());
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), std::string("<date>") + c.text + "</date>");
        THeartData d;
        ASSERT_TRUE(ParseHeartData(QByteArray(bytes.data(), qsizetype(bytes.size())), {}, d));
        EXPECT_EQ(d.SessionDateTime, local);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.data(), qint64(bytes.size()));
        out.close();
        TDateTime utc = 0;
        EXPECT_EQ(HeartDataStartUtc(file, utc), c.utc != 0);
        EXPECT_NEAR(utc * SecsPerDay, c.utc * SecsPerDay, 0.001);
    }
    // Dates that do not read as a local time with its offset name no instant.
    for (const char *date : {"2013-08-16T15:35:10+2:00", "2013-08-16T15:35:10+02:60", "2013-08-16T15:35:1x+02:00",
                             "2013-08-16T15:35:10+02:00:00"}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("<date>") + date + "</date>\r\n<distance>5</distance>\r\n<calories>1</calories>\r\n");
        out.close();
        TDateTime utc = 0;
        EXPECT_FALSE(HeartDataStartUtc(file, utc)) << date;
    }
    TDateTime utc = 0;
    EXPECT_FALSE(HeartDataStartUtc(hvtest::homeDir() + "/missing.gf3", utc));
}

TEST(HeartDataWrite, AnotherExercisesRecordingIsNeverReplaced) {
    const QString folder = hvtest::homeDir() + "/";
    const auto write = [](const QString &AName, const QByteArray &ABytes) {
        QFile f(AName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    };
    const auto read = [](const QString &AName) {
        QFile f(AName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(folder + "ride.gf3", "old");
    write(folder + "ride_2.gf3", "older");
    QStringList taken{"ride.gf3"};
    const THeartFileTaken isTaken = [&](const QString &AName) { return taken.contains(AName); };

    // Nobody's recording (no callback, or a name no exercise holds): replaced in place.
    QString name = folder + "free.gf3";
    write(name, "stale");
    ASSERT_TRUE(SaveHeartDataFile(name, "new", isTaken));
    EXPECT_EQ(name, folder + "free.gf3");
    EXPECT_EQ(read(name), "new");

    // Held by an exercise with the same content: the same name.
    name = folder + "ride.gf3";
    ASSERT_TRUE(SaveHeartDataFile(name, "old", isTaken));
    EXPECT_EQ(name, folder + "ride.gf3");

    // Held with other content: the next free name; ride_2 is nobody's and is reused.
    name = folder + "ride.gf3";
    ASSERT_TRUE(SaveHeartDataFile(name, "new", isTaken));
    EXPECT_EQ(name, folder + "ride_2.gf3");
    EXPECT_EQ(read(folder + "ride.gf3"), "old");
    EXPECT_EQ(read(name), "new");

    taken << "ride_2.gf3";
    name = folder + "ride.gf3";
    ASSERT_TRUE(SaveHeartDataFile(name, "newer", isTaken));
    EXPECT_EQ(name, folder + "ride_3.gf3");

    // Without a callback the name is nobody's.
    name = folder + "ride.gf3";
    ASSERT_TRUE(SaveHeartDataFile(name, "plain"));
    EXPECT_EQ(name, folder + "ride.gf3");

    name = folder + "no/such/folder/x.gf3";
    EXPECT_FALSE(SaveHeartDataFile(name, "x"));
}

// A finished file moved into place by the same rules, from the same file system (a rename)
// and from another (a copy), never over a file that is there when every name counts.
TEST(HeartDataWrite, AMovedFileTakesAFreeNameAndLeavesTheOthers) {
    const QString folder = hvtest::homeDir() + "/moved/";
    QDir().mkpath(folder);
    const auto write = [](const QString &AName, const QByteArray &ABytes) {
        QFile f(AName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    };
    const auto read = [](const QString &AName) {
        QFile f(AName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const THeartFileTaken every = [](const QString &) { return true; };
    QStringList sources{hvtest::homeDir() + "/source"};
    // tmpfs is another file system than the test's home, where there is one.
    if (QDir("/dev/shm").exists())
        sources << "/dev/shm/hv_moved_source_" + QString::number(QCoreApplication::applicationPid());
    for (const QString &source : sources) {
        SCOPED_TRACE(source.toStdString());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        write(folder + "ride.gf3", "theirs");
        write(source, "mine");
        QString name = folder + "ride.gf3";
        ASSERT_TRUE(MoveHeartFile(source, name, every));
        EXPECT_EQ(name, folder + "ride_2.gf3");
        EXPECT_EQ(read(folder + "ride.gf3"), "theirs");
        EXPECT_EQ(read(name), "mine");
        EXPECT_FALSE(QFile::exists(source));

        // The same bytes already there: that file is used and the source goes.
        write(source, "theirs");
        name = folder + "ride.gf3";
        ASSERT_TRUE(MoveHeartFile(source, name, every));
        EXPECT_EQ(name, folder + "ride.gf3");
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"ride.gf3", "ride_2.gf3"}));

        // A folder that is not there: the source stays.
        write(source, "kept");
        name = folder + "no/such/x.gf3";
        EXPECT_FALSE(MoveHeartFile(source, name, every));
        EXPECT_EQ(read(source), "kept");
        QFile::remove(source);
    }
}

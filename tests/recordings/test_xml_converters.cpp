// The converters of XML recordings (GPX, Polar XML, Timex and CompuTrainer PWX, Suunto FBE)
// into heart-data files, checked by reading what they write back through the file's reader.
#include "RecordingTestSupport.h"
#include "foundation/HVConstants.h"
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVUtilities_Converters.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cmath>

using hvtest::Element;
using hvtest::ReadBack;
using hvtest::WriteFile;

namespace {

// Convert runs a text converter and returns its output. If the converter fails, the failure is
// recorded with its error text and whatever it wrote is still returned.
std::string Convert(bool (*AConvert)(std::string_view, std::string &, QString *), const std::string &AText) {
    std::string out;
    QString error;
    EXPECT_TRUE(AConvert(AText, out, &error)) << error.toStdString();
    return out;
}

// GPX converts with Cycling as the sport unless told otherwise.
std::string GPX(const std::string &AText, const QString &ASport = QStringLiteral("Cycling")) {
    std::string out;
    QString error;
    EXPECT_TRUE(ConvertGPXText(AText, ASport, out, &error)) << error.toStdString();
    return out;
}

// Polar always converts with Running as the sport.
std::string Polar(const std::string &AText) {
    std::string out;
    QString error;
    EXPECT_TRUE(ConvertPolarXMLText(AText, QStringLiteral("Running"), out, &error)) << error.toStdString();
    return out;
}

// Degrees of latitude that make 50 m along a meridian.
const double k50m = 50.0 / 6371000.0 * 180.0 / M_PI;

// Point builds a track point at latitude ALat with longitude 8.5, putting AExtra before the time.
// Twelve decimals keep the k50m steps within the 1e-12 check on the read-back latitude.
std::string Point(double ALat, const char *ATime, const char *AExtra = "") {
    return "<trkpt lat=\"" + QString::number(ALat, 'f', 12).toStdString() +
           "\" lon=\"8.5\">" + AExtra + "<time>" + ATime + "</time></trkpt>\n";
}

} // namespace

TEST(GPXConverter, SpeedsDistanceDurationAndElevationOfThreePoints) {
    // The local zone is UTC, so the Z times stand unchanged as local dates.
    hvtest::TLocalZone zone("UTC");
    // Three points, each 50 m north of the one before, at 0, 10.5 and 20 s. The first two carry
    // elevations.
    const std::string text = "<gpx><metadata><time>2001-01-01T00:00:00Z</time></metadata><trk><trkseg>" +
                             Point(47, "2024-05-01T10:00:00Z", "<ele>123.7</ele>") +
                             Point(47 + k50m, "2024-05-01T10:00:10.5Z", "<ele>-4.9</ele>") +
                             Point(47 + 2 * k50m, "2024-05-01T10:00:20Z") + "</trkseg></trk></gpx>";
    const std::string out = GPX(text);
    QString error;
    // ReadBack parses the converted text with the heart-data file reader; error stays empty when
    // the text reads.
    const THeartData data = ReadBack(out, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The first point's time (not the metadata's) starts the session.
    EXPECT_EQ(Element(out, "date"), "2024-05-01T10:00:00Z");
    // 20 s from the first point to the last, which is also the single lap's time.
    EXPECT_EQ(Element(out, "duration"), "20");
    // Two 50 m steps make 100 m, which is also the lap's distance.
    EXPECT_EQ(Element(out, "distance"), "100");
    EXPECT_EQ(Element(out, "lapt"), "20");
    EXPECT_EQ(Element(out, "lapd"), "100");
    ASSERT_EQ(data.Time.size(), 3u);
    // The 10.5 s point is written as 10.
    EXPECT_EQ(data.Time, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(data.Speed, (std::vector<double>{0, 5, 5}));   // 0, 50, 50 tenths of m/s
    // Elevations are cut toward zero: 123.7 becomes 123 and -4.9 becomes -4. The third point has
    // none and gets 0.
    EXPECT_EQ(data.Altitude, (std::vector<double>{123, -4, 0}));
    EXPECT_NEAR(data.Latitude[1], 47 + k50m, 1e-12);
    EXPECT_TRUE(data.ContainsGPSData);
}

TEST(GPXConverter, EqualTimesPointsWithoutPositionAndEqualPositions) {
    hvtest::TLocalZone zone("UTC");
    // The first two points share a time. The third has no lat or lon. The fourth repeats the
    // second's position 10 s later.
    const std::string text = Point(47, "2024-05-01T10:00:00Z") + Point(47.01, "2024-05-01T10:00:00Z") +
                             "<trkpt><time>2024-05-01T10:00:05Z</time></trkpt>" +
                             Point(47.01, "2024-05-01T10:00:10Z");
    const std::string out = GPX(text);
    const THeartData data = ReadBack(out);
    ASSERT_EQ(data.Time.size(), 4u);
    EXPECT_EQ(data.Speed[1], 0);                 // no time between: no speed, whatever the distance
    EXPECT_LE(data.Speed[2], -99999);            // no position: no speed and no position
    EXPECT_LE(data.Latitude[2], -99999);
    EXPECT_EQ(data.Speed[3], 0);                 // the same position again: 0, not NaN
    // Arguments are longitude then latitude. From 0,0 to 180,0 is half the equator: 6371000 m × π,
    // the same radius as k50m.
    EXPECT_EQ(GreatCircleDistance(8.5, 47.01, 8.5, 47.01), 0);
    EXPECT_NEAR(double(GreatCircleDistance(0, 0, 180, 0)), 6371000 * M_PI, 1e-3);
}

// Damaged times of a short track: a time that does not read stands at the time before it, one
// years away takes an interval after the one before (no step of the track tells the interval:
// a second), a small step back is clamped. The points after keep their own times.
TEST(GPXConverter, DamagedTimesFollowTheRecordingsTimeRule) {
    hvtest::TLocalZone zone("UTC");
    const struct {
        const char *name;
        std::vector<const char *> times;
        std::vector<double> expected;
    } cases[] = {
        {"a time that does not read", {"2010-05-01T10:00:00Z", "2010-05-01T10:00:<x>10Z", "2010-05-01T10:00:20Z"},
         {0, 0, 20}},
        {"sixteen years away", {"2010-05-01T10:00:00Z", "2026-05-01T10:00:10Z", "2010-05-01T10:00:20Z"}, {0, 1, 20}},
        {"a minute before the first", {"2010-05-01T10:00:00Z", "2010-05-01T09:59:00Z", "2010-05-01T10:00:20Z"},
         {0, 0, 20}},
        {"a step back", {"2010-05-01T10:00:00Z", "2010-05-01T10:00:20Z", "2010-05-01T10:00:15Z",
                         "2010-05-01T10:00:30Z"},
         {0, 20, 20, 30}},
    };
    // Each case lays its points 50 m apart, so only the times differ.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (size_t i = 0; i < c.times.size(); ++i)
            text += Point(47 + double(i) * k50m, c.times[i]);
        const std::string out = GPX(text);
        // Sixteen years away gives 0 + 1 s. The minute before the first and the step back to 15 s
        // are held at the time before: 0 and 20.
        EXPECT_EQ(ReadBack(out).Time, c.expected);
        // The duration is the last point's time.
        EXPECT_EQ(Element(out, "duration"), QString::number(c.expected.back()));
    }
}

TEST(GPXConverter, DateIsLocalTimeAtTheRecordingsOwnInstant) {
    // Berlin is UTC+2 in July and UTC+1 in January, so both times fall on the next day: 01:30 and
    // 00:30. The .250 s is dropped, and the Z stays on local time.
    hvtest::TLocalZone zone("Europe/Berlin");
    EXPECT_EQ(Element(GPX(Point(47, "2024-07-01T23:30:00Z")), "date"), "2024-07-02T01:30:00Z");
    EXPECT_EQ(Element(GPX(Point(47, "2024-01-15T23:30:00.250Z")), "date"), "2024-01-16T00:30:00Z");
}

TEST(GPXConverter, RefusesWhatItCannotReadAndSaysWhichFile) {
    std::string out;
    QString error;
    // A text without track points cannot be converted.
    EXPECT_FALSE(ConvertGPXText("<gpx></gpx>", QString(), out, &error));
    // An unreadable latitude fails the conversion, and so does an unreadable elevation on the next
    // line.
    EXPECT_FALSE(ConvertGPXText("<trkpt lat=\"4x\" lon=\"8\"></trkpt>", QString(), out, &error));
    EXPECT_FALSE(ConvertGPXText("<trkpt lat=\"4\" lon=\"8\"><ele>high</ele></trkpt>", QString(), out, &error));

    // A default import sport is set for the file conversion and cleared at the end, so later tests
    // start without one.
    Options.HRSport = QStringLiteral("Cycling");
    const QString from = WriteFile(QStringLiteral("broken.gpx"), "<trkpt lat=\"north\" lon=\"8\"></trkpt>");
    const QString to = hvtest::homeDir() + QStringLiteral("/out/broken.gf3");
    QDir().mkpath(hvtest::homeDir() + QStringLiteral("/out"));
    // The conversion of a file fails, and its message starts with the source file's name and a
    // blank line.
    EXPECT_FALSE(ConvertGPXtoGF3(from, to));
    EXPECT_TRUE(hvtest::dialogs().lastText().startsWith(QStringLiteral("broken.gpx\r\n\r\n")));
    EXPECT_TRUE(hvtest::dialogs().lastText().endsWith(UnsupportedFileMessage));
    // The output folder is still empty after the failure.
    EXPECT_TRUE(QDir(hvtest::homeDir() + QStringLiteral("/out")).isEmpty());   // no half-written file
    Options.HRSport.clear();
}

TEST(GPXConverter, AsksForTheSportWithTheFileNameThroughTheTable) {
    // InstallDeviceReaders fills the table that ConvertGPXtoGF3 is reached through.
    InstallDeviceReaders();
    ASSERT_TRUE(DeviceReaders().ConvertGPXtoGF3);
    // The installed prompt is kept so it can be put back, both after the prompt check and at the
    // end.
    const TSportPrompt installed = ConverterSportPrompt();
    QString caption;
    ConverterSportPrompt() = [&](const QString &ACaption) {
        caption = ACaption;
        return QStringLiteral("Hiking");
    };
    const QString from = WriteFile(QStringLiteral("walk.gpx"), Point(47, "2024-05-01T10:00:00Z"));
    const QString to = hvtest::homeDir() + QStringLiteral("/walk.gf3");
    EXPECT_TRUE(DeviceReaders().ConvertGPXtoGF3(from, to));
    ConverterSportPrompt() = installed;
    // The caption is the file's name without its folder.
    EXPECT_EQ(caption, "walk.gpx");
    THeartData data;
    ASSERT_TRUE(ReadHeartDataFile(to, {}, data));
    EXPECT_EQ(data.SessionSport, "Hiking");
    // Without a prompt the default import sport stands, blanks dropped.
    ConverterSportPrompt() = {};
    // With no prompt, the default sport " Running " is used with its blanks trimmed.
    Options.HRSport = QStringLiteral(" Running ");
    EXPECT_EQ(AskConverterSport(QStringLiteral("x.gpx")), "Running");
    Options.HRSport.clear();
    ConverterSportPrompt() = installed;
}

TEST(PolarXMLConverter, DurationDistanceAndFiveSecondHeartRates) {
    const struct {
        const char *duration;
        const char *seconds;
    } durations[] = {{"01:30", "5400"}, {"01:30:15", "5415"}, {"00:00:59", "59"}};
    for (const auto &d : durations) {
        const std::string out = Polar(std::string("<time>2008-03-11 17:22:15.0</time><duration>") + d.duration +
                                      "</duration><distance>10345.7</distance><calories>512</calories>");
        EXPECT_EQ(Element(out, "duration"), d.seconds) << d.duration;
        EXPECT_EQ(Element(out, "lapt"), d.seconds) << d.duration;
    }
    // The heart values are separated by commas or blanks ("102 103" is two values), and the speed
    // list follows its own type.
    const std::string out =
        Polar("<time>2008-03-11 17:22:15.0</time><duration>01:30</duration><distance>10345.7</distance>"
              "<calories>512</calories><type>HEARTRATE</type><values>100,101, 102 103,104,105,106,107,108,109,110,111"
              "</values><type>SPEED</type><values>1,2</values>");
    EXPECT_EQ(Element(out, "date"), "2008-03-11T17:22:15Z");
    // 10345.7 m is written as 10345.
    EXPECT_EQ(Element(out, "distance"), "10345");
    EXPECT_EQ(Element(out, "calories"), "512");
    const THeartData data = ReadBack(out);
    ASSERT_EQ(data.Time.size(), 12u);
    // Twelve values 5 s apart: the last is at 11 × 5 = 55 s.
    EXPECT_EQ(data.Time.back(), 55);
    EXPECT_EQ(data.HeartRate[3], 103);
    EXPECT_EQ(data.SessionMaxHR, 111);

    std::string bad;
    // "1h30" fits neither duration layout, so the conversion fails.
    EXPECT_FALSE(ConvertPolarXMLText("<duration>1h30</duration><distance>1</distance>", QString(), bad));
}

TEST(PWXConverter, TimexSportsSegmentsAndSamples) {
    const struct {
        const char *type, *sport;
    } sports[] = {{"Bike", "Cycling"}, {"Run", "Running"}, {"Swim", "Swim"}};
    for (const auto &s : sports)
        EXPECT_EQ(Element(Convert(ConvertTimexPWXText, std::string("<sportType>") + s.type +
                                                           "</sportType><sample><timeoffset>0</timeoffset></sample>"),
                          "sport"),
                  s.sport);

    const std::string out = Convert(
        ConvertTimexPWXText,
        "<workout><sportType>Bike</sportType><time>2010-09-09T17:53:21</time><summarydata><duration>606.94</duration>"
        "<dist>5319.6</dist></summarydata>"
        "<segment><summarydata><duration>208.77</duration><hr max=\"197.0\" min=\"73\" avg=\"146.0\"/>"
        "<spd max=\"9.98056\"/><dist>1711</dist></summarydata></segment>"
        "<segment><summarydata><duration>398.17</duration><dist>3608.6</dist></summarydata></segment>"
        "<sample><timeoffset>1</timeoffset><hr>111</hr><spd>5.26</spd><alt>299.7</alt><lat>46.081629</lat>"
        "<lon>14.516637</lon></sample><sample><timeoffset>2.9</timeoffset><hr>112</hr></sample></workout>");
    EXPECT_EQ(Element(out, "date"), "2010-09-09T17:53:21Z");   // written without zone: local already
    // 606.94 s and 5319.6 m are cut to 606 and 5319.
    EXPECT_EQ(Element(out, "duration"), "606");
    EXPECT_EQ(Element(out, "distance"), "5319");
    QString error;
    const THeartData data = ReadBack(out, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // One lap for each segment, with its own duration, distance and heart-rate values.
    ASSERT_EQ(data.Laps.size(), 2u);
    EXPECT_EQ(data.Laps[0].AvgHeartRate, 146);
    EXPECT_EQ(data.Laps[0].MaxHeartRate, 197);
    EXPECT_EQ(data.Laps[1].AvgHeartRate, 0);   // a segment without heart rate
    EXPECT_EQ(data.Laps[1].MaxHeartRate, 0);
    EXPECT_DOUBLE_EQ(data.Laps[1].Distance, 3608.6);
    // The first segment's speed maximum of 9.98056 appears in the output as 9.98.
    EXPECT_TRUE(out.find("<laps>9.98</laps>") != std::string::npos);
    ASSERT_EQ(data.Time.size(), 2u);
    // 2.9 s is written as 2.
    EXPECT_EQ(data.Time, (std::vector<double>{1, 2}));
    EXPECT_DOUBLE_EQ(data.Speed[0], 5.3);   // 5.26 m/s is written as 53
    EXPECT_EQ(data.Speed[1], 0);            // no speed: 0
    // 299.7 is cut to 299.
    EXPECT_EQ(data.Altitude[0], 299);
    // The second sample has no position, so it gets the no-value mark.
    EXPECT_LE(data.Latitude[1], -99999);
}

TEST(PWXConverter, CompuTrainerRepeatsTheLastHeartRateAndKeepsDecimalTimes) {
    const std::string out = Convert(
        ConvertCompuTrainerPWXText,
        "<sportType>Bike</sportType><time>2011-02-03T18:00:00</time><duration>3600.5</duration>"
        "<sample><timeoffset>0.5</timeoffset><hr>0</hr><pwr>200</pwr><dist>3</dist></sample>"
        "<sample><timeoffset>1</timeoffset><hr>140</hr><pwr>210.4</pwr><dist>8</dist></sample>"
        "<sample><timeoffset>1.5</timeoffset><hr>0</hr><pwr>220</pwr><spd>10</spd><dist>12.9</dist></sample>");
    // Unlike the Timex converter, the CompuTrainer one keeps the duration's decimals.
    EXPECT_EQ(Element(out, "duration"), "3600.5");
    // 12.9, the last sample's distance, is written as 12.
    EXPECT_EQ(Element(out, "distance"), "12");
    const THeartData data = ReadBack(out);
    // Without segments there are no laps.
    EXPECT_TRUE(data.Laps.empty());
    EXPECT_EQ(data.Time, (std::vector<double>{0.5, 1, 1.5}));
    // A heart rate of 0 repeats the last one read. The first sample has none before it, so it
    // stays 0.
    EXPECT_EQ(data.HeartRate, (std::vector<double>{0, 140, 140}));
    // 210.4 W is cut to 210.
    EXPECT_EQ(data.Power, (std::vector<double>{200, 210, 220}));
    EXPECT_EQ(data.Speed[2], 10);
    EXPECT_LE(data.Latitude[0], -99999);
}

// PWX offsets of a damaged file: the same rule as the GPX times above; a sample a day after
// the one before is a pause, and stays.
TEST(PWXConverter, DamagedOffsetsFollowTheRecordingsTimeRule) {
    // Timex offsets 0, 10, 600000000, 5 and 20 read back as 0, 10, 10, 10, 20. Both the far offset
    // and the step back to 5 stand at 10.
    std::string timex;
    for (const char *offset : {"0", "10", "600000000", "5", "20"})
        timex += std::string("<sample><timeoffset>") + offset + "</timeoffset><hr>120</hr></sample>";
    EXPECT_EQ(ReadBack(Convert(ConvertTimexPWXText, timex)).Time, (std::vector<double>{0, 10, 10, 10, 20}));
    std::string trainer;
    // -3 is clamped to 1. 86400.75 is a day after 1.5 and is kept as a pause.
    for (const char *offset : {"0.5", "1", "-3", "1.5", "86400.75"})
        trainer += std::string("<sample><timeoffset>") + offset + "</timeoffset><hr>120</hr></sample>";
    EXPECT_EQ(ReadBack(Convert(ConvertCompuTrainerPWXText, trainer)).Time,
              (std::vector<double>{0.5, 1, 1, 1.5, 86400.75}));
}

TEST(FBEConverter, BeatsOntoTheSampleGrid) {
    std::string beats;
    // Forty beats of 500 ms are 20 s at 60000 / 500 = 120 beats a minute.
    for (int i = 0; i < 40; ++i)
        beats += "<RR>500</RR>";
    std::string out;
    // Samples fall 2 s apart, and only two altitudes are given.
    ASSERT_TRUE(ConvertFBEText(QStringLiteral("05.03.2014"), QStringLiteral("07:45:10"),
                               "<DataSampleRate>2</DataSampleRate><Altitude>10</Altitude><Altitude>12</Altitude>" +
                                   beats,
                               out));
    EXPECT_EQ(Element(out, "date"), "2014-03-05T07:45:10Z");
    // 40 × 0.5 s = 20 s.
    EXPECT_EQ(Element(out, "duration"), "20");
    const THeartData data = ReadBack(out);
    ASSERT_GE(data.Time.size(), 9u);
    for (size_t i = 0; i < data.Time.size(); ++i) {
        // Every sample sits on the 2 s grid and has the steady rate of 120.
        EXPECT_EQ(data.Time[i], 2.0 * double(i));
        EXPECT_EQ(data.HeartRate[i], 120);
    }
    EXPECT_EQ(data.Altitude[0], 10);
    EXPECT_EQ(data.Altitude[5], 12);   // fewer altitudes than samples: the last one
    // A beat of 0 ms is no beat; a missing rate is 2 s.
    ASSERT_TRUE(ConvertFBEText(QStringLiteral("05.03.2014"), QStringLiteral("07:45:10"),
                               "<RR>0</RR><RR>1000</RR><RR>0</RR><RR>3000</RR><RR>0</RR>", out));
    // Beats of 0 ms drop out. 1000 ms gives 60 and 3000 ms gives 20.
    EXPECT_EQ(ReadBack(out).HeartRate, (std::vector<double>{60, 20}));
    // A beat that is not a number fails the conversion.
    EXPECT_FALSE(ConvertFBEText(QStringLiteral("05.03.2014"), QStringLiteral("07:45:10"), "<RR>fast</RR>", out));

    InstallDeviceReaders();
    ASSERT_TRUE(DeviceReaders().ConvertFBEtoGF3);
    // Through the table, a beat of 600 ms gives text that starts with the date line.
    EXPECT_TRUE(DeviceReaders()
                    .ConvertFBEtoGF3(QStringLiteral("05.03.2014"), QStringLiteral("07:45:10"), QStringLiteral("<RR>600</RR>"))
                    .startsWith(QStringLiteral("<date>2014-03-05T07:45:10Z</date>\r\n")));
    // A failure is an empty text; the import says so.
    const int shown = int(hvtest::dialogs().shown.size());
    // A beat that cannot be read gives an empty text.
    EXPECT_TRUE(DeviceReaders()
                    .ConvertFBEtoGF3(QStringLiteral("05.03.2014"), QStringLiteral("07:45:10"), QStringLiteral("<RR>x</RR>"))
                    .isEmpty());
    // The converter shows no dialog itself; the dialog count is unchanged.
    EXPECT_EQ(int(hvtest::dialogs().shown.size()), shown);
}

TEST(XMLTextHelpers, ElementListsAttributesAndDates) {
    // A match begins at any "<a", so "<ab>" also starts one. Each match runs to the next "</a>",
    // and the second one swallows "<a>r".
    EXPECT_EQ(GetElementList(QStringLiteral("<a x=\"1\">p</a><ab>q</ab><a>r</a>"), QStringLiteral("a")),
              (QStringList{QStringLiteral(" x=\"1\">p"), QStringLiteral("b>q</ab><a>r")}));
    // An attribute's value is read from inside its quotes.
    EXPECT_EQ(GetAttributeValue(QStringLiteral("<p lat=\"1.5\" lon=\"2\"/>"), QStringLiteral("lon")), "2");
    // The attribute is read from the named empty element. For an element that is absent, the
    // answer is empty.
    EXPECT_EQ(GetEmptyElementAttribute(QStringLiteral("<hr avg=\"140\"/><spd max=\"3\"/>"), QStringLiteral("spd"),
                                       QStringLiteral("max")),
              "3");
    EXPECT_EQ(GetEmptyElementAttribute(QStringLiteral("<hr avg=\"140\"/>"), QStringLiteral("spd"),
                                       QStringLiteral("max")),
              "");
    // Milliseconds are dropped.
    EXPECT_DOUBLE_EQ(ParseXMLDateTime(QStringLiteral("2014-03-05T07:45:10.123Z")), EncodeDateTime(2014, 3, 5, 7, 45, 10, 0));
    hv::setClock([] { return 1234.5; });
    // February 30 does not read, so the clock's value 1234.5 stands instead.
    EXPECT_EQ(ParseXMLDateTime(QStringLiteral("2014-02-30T07:45:10Z")), 1234.5);
    // The clock goes back to the real one for later tests.
    hv::setClock({});
}

// The FIT decoder on files the tests build byte by byte: headers, definitions and data,
// what is kept, what is written, the failure path, and the ways today's devices write FIT.
#include "FitTestBuilder.h"
#include "RecordingTestSupport.h"
#include "recordings/Unit_GarminFit.h"
#include "foundation/HVConstants.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <array>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>

namespace {

using namespace fittest;

// Degrees are scaled so that 180 degrees is 2^31 and rounded to the nearest whole number; 90
// degrees gives 1073741824.
qint64 Semicircles(double ADegrees) { return std::llround(ADegrees * 2147483648.0 / 180.0); }
// This is the same formula and fifteen-decimal printf format that the expected lat/lon text is
// built from, so the comparisons never depend on rounding in the test.
std::string Degrees(qint64 ASemicircles) { return QString::asprintf("%.15f", ASemicircles * 180.0 / 2147483648.0).toStdString(); }

// time, latitude, longitude, altitude (m), heart rate, cadence, speed (mm/s), power
std::vector<qint64> Record(qint64 ATime, int AHeart, int AAltitude = 100, int ASpeed = 2800) {
    // The altitude gets an offset of 500 and a scale of 5, so 100 m is stored as (100 + 500) * 5 =
    // 3000. The converted speed is a hundredth of the stored value, so 2800 shows as 28.
    return {ATime, Semicircles(51.5), Semicircles(-0.12), (AAltitude + 500) * 5, AHeart, 80, ASpeed, 200};
}
// time, timer time (ms), distance (cm), calories, max speed (mm/s), avg hr, max hr, avg cad, max cad
std::vector<qint64> LapValues(qint64 ATime) { return {ATime, 2000, 1000, 12, 3100, 92, 95, 81, 85}; }
// time, start, sport, timer time (ms), distance (cm), calories
std::vector<qint64> SessionValues(qint64 AStart, int ASport = 2, qint64 ADistance = 1234) {
    // The timestamp is three seconds after the start. The 3000 ms timer time becomes a duration of
    // 3, 1234 cm becomes a distance of 12, and sport 2 reads as Cycling.
    return {AStart + 3, AStart, ASport, 3000, ADistance, 15};
}

// Three records, one of them after the lap definition, a lap and a session.
TFitBuilder Activity() {
    // Records use local type 0, the lap uses local type 1 and the session uses local type 2. The
    // third record's data still follow the type-0 record definition, even though the lap was
    // defined in between.
    TFitBuilder b;
    b.Define(0, 20, kRecordFields).Data(0, Record(T0, 90)).Data(0, Record(T0 + 1, 95, 112, 3100));
    b.Define(1, 19, kLapFields).Data(1, LapValues(T0 + 2));
    b.Data(0, Record(T0 + 2, 101, 111, 0));
    b.Define(2, 18, kSessionFields).Data(2, SessionValues(T0));
    return b;
}

using TTimeZone = hvtest::TLocalZone;

// The file is written under the test home and closed when the QFile goes out of scope. The path is
// returned even if the open failed; the EXPECT records that failure.
QString WriteFit(const QString &AName, const QByteArray &ABytes) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
    return path;
}

// The folder is created on demand. The trailing slash lets callers append a bare file name.
QString Files() {
    const QString folder = hvtest::homeDir() + "/Files/";
    QDir().mkpath(folder);
    return folder;
}

// A missing file reads as an empty array, so "no file" and "empty file" compare alike.
QByteArray ReadAll(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the sample lines are kept. Trimming drops the '\r' of each "\r\n" line end.
QList<QByteArray> SampleLines(const QString &APath) {
    QList<QByteArray> lines = ReadAll(APath).split('\n');
    lines.removeIf([](const QByteArray &ALine) { return !ALine.startsWith("<time>"); });
    for (QByteArray &line : lines)
        line = line.trimmed();
    return lines;
}

// EXPECT rather than ASSERT, so a failed decode still returns the activity as far as it was
// filled, with the error text attached to the failure.
TFitActivity Decode(const QByteArray &ABytes, QStringList *ALog = nullptr) {
    TFitActivity activity;
    QString error;
    EXPECT_TRUE(DecodeFitData(ABytes, activity, &error, ALog)) << error.toStdString();
    return activity;
}

// The activity is written to an in-memory writer, so the text can be compared without touching the
// disk.
QByteArray Convert(const QByteArray &ABytes) {
    TFitActivity activity = Decode(ABytes);
    THeartDataWriter writer;
    WriteFitHeartData(activity, writer);
    return QByteArray(writer.Bytes().data(), qsizetype(writer.Bytes().size()));
}

} // namespace

TEST(FitConvert, WritesTheHeartDataFileBesideTheOthers) {
    TTimeZone utc("UTC");
    // The file name does not set the date. The header line takes the session start, which reads as
    // 15:32:50 in the UTC zone set above.
    const QString fit = WriteFit("2013-04-11-17-32-50.fit", Activity().File());
    // This starts as a marker so the check below proves the conversion overwrote it with the
    // written path.
    QString gf3 = "unchanged";
    ASSERT_TRUE(ConvertFitFile(fit, Files(), gf3));
    EXPECT_EQ(gf3, Files() + "2013-04-11-17-32-50.gf3");
    // The positions go through the same semicircle round trip as the file, so the expected text
    // matches the decoder's fifteen decimals exactly.
    const std::string lat = Degrees(Semicircles(51.5)), lon = Degrees(Semicircles(-0.12));
    const std::string position = "<lat>" + lat + "</lat><lon>" + lon + "</lon>";
    // Lap text derives from LapValues: 1000 cm gives 10.00, 3100 gives 3.10, and 2000 ms gives 2.
    // The sample times count seconds from the session start, T0.
    EXPECT_EQ(ReadAll(gf3).toStdString(),
              "<date>2013-04-11T15:32:50+00:00</date>\r\n<sport>Cycling</sport>\r\n<duration>3</duration>\r\n"
              "<distance>12</distance>\r\n<calories>15</calories>\r\n<comment></comment>\r\n"
              "<lapt>2</lapt><lapd>10.00</lapd><lapc>12</lapc><laps>3.10</laps><laph>92</laph><lapm>95</lapm>"
              "<lapr>81</lapr><lapx>85</lapx>\r\n"
              "<time>0</time><hr>90</hr><alt>100</alt><spd>28</spd><cad>80</cad>" + position + "<pow>200</pow>\r\n"
              "<time>1</time><hr>95</hr><alt>112</alt><spd>31</spd><cad>80</cad>" + position + "<pow>200</pow>\r\n"
              "<time>2</time><hr>101</hr><alt>111</alt><spd>0</spd><cad>80</cad>" + position + "<pow>200</pow>\r\n");
    // A successful conversion shows no dialog at all.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    // The chart's reader takes it as written.
    THeartData d;
    ASSERT_TRUE(ReadHeartDataFile(gf3, {}, d));
    EXPECT_EQ(d.Time.size(), 3u);
    EXPECT_TRUE(d.ContainsGPSData);
}

TEST(FitConvert, DecimalCommaLocaleStillWritesPoints) {
    hv::FormatSettings comma = hv::FormatSettings::english();
    comma.decimalSeparator = ',';
    hv::setFormatSettings(comma);
    // The current C locale is saved so it can be restored right after the conversion.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // If this locale is not installed, setlocale fails and only the program's own comma setting is
    // exercised.
    std::setlocale(LC_ALL, "de_DE.UTF-8");   // where installed; the C library's numbers then use commas
    const QByteArray text = Convert(Activity().File());
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_TRUE(text.contains("<lapd>10.00</lapd>"));
    EXPECT_TRUE(text.contains("<laps>3.10</laps>"));
    EXPECT_TRUE(text.contains(QByteArray::fromStdString("<lat>" + Degrees(Semicircles(51.5)) + "</lat>")));
    // No comma anywhere, so no number in the whole text took the decimal separator from either
    // setting.
    EXPECT_FALSE(text.contains(','));
}

TEST(FitDecode, HeaderSizesAndSignature) {
    for (const int size : {12, 14}) {
        // File(size) builds a header of 12 or 14 bytes. Both must decode to the same three records
        // and the 1234 cm (12 m) distance, with no warnings.
        const TFitActivity a = Decode(Activity().File(size));
        EXPECT_EQ(a.Records.size(), 3u) << size;
        EXPECT_EQ(a.Session.Distance, 12) << size;
        EXPECT_TRUE(a.Warnings.isEmpty()) << a.Warnings.join(' ').toStdString();
    }
    // A header without the ".FIT" mark is no FIT file.
    for (const auto &[size, signature] : {std::pair{14, "ABCD"}, {12, "\0\0\0\0"}}) {
        TFitActivity a;
        QString error;
        // Each case gets a fresh activity and error string, so one case's failure text cannot
        // satisfy the next.
        EXPECT_FALSE(DecodeFitData(Activity().File(size, signature), a, &error));
        EXPECT_TRUE(error.contains("no FIT file")) << error.toStdString();
    }
}

TEST(FitDecode, OnlyTheFirstSessionCounts) {
    TFitBuilder b = Activity();
    // The second session has a later start, another sport and a larger distance. A record is added
    // after it to show that decoding goes on past it.
    b.Data(2, SessionValues(T0 + 100, 1, 99999)).Data(0, Record(T0 + 3, 102));
    const TFitActivity a = Decode(b.File());
    EXPECT_EQ(a.Session.StartTime, T0);
    EXPECT_EQ(a.Session.Sport, "Cycling");
    EXPECT_EQ(a.Session.Distance, 12);
    // The count is four: the three from Activity plus the one written after the second session.
    EXPECT_EQ(a.Records.size(), 4u);   // the second session's bytes are stepped over
}

TEST(FitDecode, DataFollowTheCurrentDefinitionOfTheirLocalType) {
    // Records after a lap definition (of another local type) stay records.
    EXPECT_EQ(Decode(Activity().File()).Records.size(), 3u);

    // Once the records' local type is defined as another message, its data are that message.
    TFitBuilder b;
    b.Define(0, 20, kRecordFields).Data(0, Record(T0, 90));
    // Local type 0 is redefined as message 21 here. Its data must not be read as a record, so the
    // record count stays at one.
    b.Define(0, 21, {{253, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}}).Data(0, {T0 + 1, 0, 4});
    // A third definition of local type 0 turns its next data into a lap.
    b.Define(0, 19, kLapFields).Data(0, LapValues(T0 + 2));
    const TFitActivity a = Decode(b.File());
    EXPECT_EQ(a.Records.size(), 1u);
    EXPECT_EQ(a.Laps.size(), 1u);
    EXPECT_EQ(a.Laps[0].Time, 2);
}

TEST(FitDecode, SportNamesAndTimes) {
    // The FIT profile's own numbers: walking is 11, so the sports after it are not one off.
    const std::map<QString, QString> names{
        {"0", "Generic"},       {"1", "Running"},   {"2", "Cycling"},          {"5", "Swimming"},
        {"9", "AmericanFootball"}, {"10", "Training"}, {"11", "Walking"},      {"12", "CrossCountrySkiing"},
        {"13", "AlpineSkiing"}, {"14", "Snowboarding"}, {"15", "Rowing"},      {"17", "Hiking"},
        {"21", "EBiking"},      {"48", "FloorClimbing"}, {"49", "Baseball"},   {"50", "Unknown"},
        {"53", "Diving"},       {"62", "HIIT"},     {"84", "JumpRope"},        {"85", "Unknown"},
        {"254", "Unknown"},     {"-1", "Unknown"},  {"x", "Unknown"}};
    // Every entry is checked, including negative and non-numeric text, which must give "Unknown"
    // rather than fail.
    for (const auto &[value, name] : names)
        EXPECT_EQ(FitSportName(value), name) << value.toStdString();
    TFitBuilder c;
    // The session comes before the records are defined. The sport is then taken through the
    // decoder rather than FitSportName alone.
    c.Define(0, 18, kSessionFields).Data(0, SessionValues(T0, 11)).Define(1, 20, kRecordFields).Data(1, Record(T0, 90));
    EXPECT_EQ(Decode(c.File()).Session.Sport, "Walking");
    TFitBuilder d;
    d.Define(0, 18, kSessionFields).Data(0, SessionValues(T0, 15)).Define(1, 20, kRecordFields).Data(1, Record(T0, 90));
    EXPECT_EQ(Decode(d.File()).Session.Sport, "Rowing");

    // FIT time 0 is the last day of 1989. Adding 86400 seconds moves it exactly one day.
    EXPECT_EQ(FitTimeToDateTime("0"), EncodeDate(1989, 12, 31));
    EXPECT_EQ(FitTimeToDateTime("86400"), EncodeDate(1990, 1, 1));
    EXPECT_NEAR(FitTimeToDateTime(T0), EncodeDateTime(2013, 4, 11, 15, 32, 50, 0), 1e-9);
}

TEST(FitConvert, BrokenFilesLeaveTheirLogAndNoRecording) {
    InitializeHVConstants();
    const QByteArray good = Activity().File();
    TFitBuilder undefined;
    // This is a lone data header for local type 3, which was never defined.
    undefined.Define(0, 20, kRecordFields).Data(0, Record(T0, 90)).Raw(QByteArray(1, char(3)));
    TFitBuilder shortDefinition;
    shortDefinition.Define(0, 20, kRecordFields).Data(0, Record(T0, 90)).Raw(QByteArray("\x41\x00\x00\x14", 4));
    TFitBuilder longerThanData;   // a message running past the declared data
    // A data header for the defined local type 0 with no record bytes after it.
    longerThanData.Define(0, 20, kRecordFields).Data(0, Record(T0, 90)).Raw(QByteArray(1, char(0)));
    TFitBuilder nothing;          // a workout or settings file: nothing with a time
    // A message of global number 0 with one enum field: it has no timestamp, no record and no
    // session.
    nothing.Define(0, 0, {{0, 1, kEnum}}).Data(0, {5});
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"cut in the middle of a message", good.left(good.size() - 9), "ends before its data"},
        {"a header too small", QByteArray("\x0a\x10\x00\x00\x00\x00\x00\x00.FIT", 12), "header"},
        {"an undefined local type", undefined.File(), "not defined"},
        {"a definition cut short", shortDefinition.File(), "cut short"},
        {"a message past the data", longerThanData.File(), "middle of a message"},
        {"no activity", nothing.File(), "no session"},
        {"empty", QByteArray(), "header"},
    };
    // Every case must fail the same way: no recording, the marker left in place, a log carrying
    // its reason, one error dialog, and the source file untouched.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hvtest::dialogs().shown.clear();
        const QString fit = WriteFit("broken.fit", c.bytes);
        // An old log is removed first; otherwise the new one would be written under a numbered
        // name and this path would show the previous case.
        QFile::remove(Files() + "broken.gf3.err");
        QString gf3 = "unchanged";
        EXPECT_FALSE(ConvertFitFile(fit, Files(), gf3));
        EXPECT_EQ(gf3, "unchanged");
        EXPECT_FALSE(QFile::exists(Files() + "broken.gf3"));
        const QString log = QString::fromUtf8(ReadAll(Files() + "broken.gf3.err"));
        EXPECT_TRUE(log.contains(QLatin1String("Error: ")) && log.contains(QLatin1String(c.reason)))
            << log.toStdString();
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_EQ(hvtest::dialogs().shown[0].text, UnsupportedFileMessage);
        EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);
        EXPECT_EQ(ReadAll(fit), c.bytes);   // the source stays as it was
    }
    // The log of a file cut short holds the lines up to the break. (A log never writes over
    // one that is there: the last is removed first.)
    const QString fit = WriteFit("broken.fit", good.left(40 + 14));
    QString gf3;
    QFile::remove(Files() + "broken.gf3.err");
    EXPECT_FALSE(ConvertFitFile(fit, Files(), gf3));
    // The error line ends in "\r\n", so splitting on '\n' leaves that line and one empty piece.
    EXPECT_EQ(ReadAll(Files() + "broken.gf3.err").split('\n').size(), 2);   // the error line alone
    TFitBuilder cut = Activity();
    // The extra data header for local type 0 lies within the declared data, so the decode stops in
    // the middle of a message after logging everything before it.
    cut.Raw(QByteArray(1, char(0)));   // a record header without its record
    QByteArray bytes = cut.File();
    QFile::remove(Files() + "broken.gf3.err");
    EXPECT_FALSE(ConvertFitFile(WriteFit("broken.fit", bytes), Files(), gf3));
    const QList<QByteArray> lines = ReadAll(Files() + "broken.gf3.err").trimmed().split('\n');
    // Each definition is logged as its line is read, before the data that use it.
    EXPECT_EQ(lines.first().trimmed(), "Definition: 0 64 0 0 20 0 8 20");
    EXPECT_EQ(lines[1].trimmed(), "Data: 0 20");
    // Lines in the middle keep the '\r' of their "\r\n" ending. Only the first and second are
    // trimmed, and the last is cut clean by the whole-text trim.
    EXPECT_TRUE(lines.contains("Definition: 2 66 0 0 18 0 6 19\r"));
    EXPECT_TRUE(lines.last().startsWith("Error: The data end in the middle of a message"));
}

TEST(FitDecode, DeveloperFieldsAreSteppedOver) {
    TFitBuilder b;
    // These are two developer fields of 3 and 2 bytes. The decoder must step over those five bytes
    // in every record.
    b.Define(0, 20, kRecordFields, false, {{0, 3, 0}, {1, 2, 0}});
    b.Data(0, Record(T0, 90)).Data(0, Record(T0 + 1, 91));
    // A field-description message, given its own local type, sits between records.
    b.Define(1, 206, {{0, 1, kUint8}, {1, 1, kUint8}, {3, 8, 7}}).Data(1, {0, 0, 0});   // a field description
    b.Data(0, Record(T0 + 2, 92));
    const TFitActivity a = Decode(b.File());
    // The third record still reads heart rate 92 at T0 + 2. This shows the developer bytes were
    // skipped by their declared sizes and the position stayed in step.
    ASSERT_EQ(a.Records.size(), 3u);
    EXPECT_EQ(a.Records[2].HeartRate, 92);
    EXPECT_EQ(a.Records[2].Time, T0 + 2);
}

TEST(FitDecode, BigEndianMessages) {
    TFitBuilder b;
    // The flag makes the definition big-endian, so every multi-byte field of these data is read in
    // that order.
    b.Define(0, 20, kRecordFields, true).Data(0, Record(T0, 150, 1234, 5432));
    b.Define(1, 18, kSessionFields, true).Data(1, SessionValues(T0, 1, 1000000));
    const TFitActivity a = Decode(b.File());
    ASSERT_EQ(a.Records.size(), 1u);
    EXPECT_EQ(a.Records[0].Time, T0);
    EXPECT_EQ(a.Records[0].HeartRate, 150);
    EXPECT_EQ(a.Records[0].Altitude, 1234);
    // 5432 gives 54: the stored speed is divided by 100 and the fraction dropped.
    EXPECT_EQ(a.Records[0].Speed, 54);
    EXPECT_EQ(a.Records[0].Latitude, Semicircles(51.5));
    EXPECT_EQ(a.Session.Sport, "Running");
    // Sport 1 is Running, and 1000000 cm gives a distance of 10000.
    EXPECT_EQ(a.Session.Distance, 10000);
}

TEST(FitDecode, CompressedTimestampsGiveTheTime) {
    // The low five bits of the start are 30. The offsets below show the step to the next 32-second
    // block: 31 gives start + 1, then 2 wraps to start + 4, a second 2 stays at start + 4, and 5
    // gives start + 7.
    const qint64 start = (T0 & ~qint64(0x1F)) + 30;   // five bits of 30: the next offsets roll over
    TFitBuilder b;
    b.Define(0, 20, kRecordFields).Data(0, Record(start, 90));
    // This definition of global 20 holds only field 3, the heart rate. The compressed messages
    // carry no time of their own.
    b.Define(1, 20, {{3, 1, kUint8}});
    b.Compressed(1, 31, {91}).Compressed(1, 2, {92}).Compressed(1, 2, {93}).Compressed(1, 5, {94});
    QStringList log;
    const TFitActivity a = Decode(b.File(), &log);
    ASSERT_EQ(a.Records.size(), 5u);
    const std::vector<qint64> times{start, start + 1, start + 4, start + 4, start + 7};
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(a.Records[i].Time, times[i]) << i;
    EXPECT_EQ(a.Records[4].HeartRate, 94);
    // Each of the four compressed messages logs both of these lines.
    EXPECT_EQ(log.count("*** Unexpected Compressed Message ***"), 4);
    EXPECT_EQ(log.count("Data: 1 1"), 4);
    // Without a session the start is the first record's.
    EXPECT_EQ(SampleLines(WriteFit("x.gf3", Convert(b.File()))).last(), "<time>7</time><hr>94</hr><alt></alt><spd></spd>"
                                                                         "<cad></cad><lat></lat><lon></lon><pow></pow>");
}

// With no session, the date comes from the first record that carries a time, T0 + 5, and times
// count from there.
TEST(FitDecode, WithoutASessionTheFirstRecordStarts) {
    TTimeZone utc("UTC");
    TFitBuilder b;
    // This record has no timestamp, so its time is 0 rather than a negative offset.
    b.Define(0, 20, {{3, 1, kUint8}}).Data(0, {88});   // no time yet: counted from the start
    b.Define(1, 20, {{253, 4, kUint32}, {3, 1, kUint8}}).Data(1, {T0 + 5, 90}).Data(1, {T0 + 6, 91});
    EXPECT_EQ(Convert(b.File()), "<date>2013-04-11T15:32:55+00:00</date>\r\n<sport></sport>\r\n<duration>0</duration>\r\n"
                                 "<distance>0</distance>\r\n<calories>0</calories>\r\n<comment></comment>\r\n"
                                 "<time>0</time><hr>88</hr><alt></alt><spd></spd><cad></cad><lat></lat><lon></lon><pow></pow>\r\n"
                                 "<time>0</time><hr>90</hr><alt></alt><spd></spd><cad></cad><lat></lat><lon></lon><pow></pow>\r\n"
                                 "<time>1</time><hr>91</hr><alt></alt><spd></spd><cad></cad><lat></lat><lon></lon><pow></pow>\r\n");
}

TEST(FitDecode, ChainedFilesAndTheLastRecord) {
    TFitBuilder second;
    second.Define(0, 20, {{253, 4, kUint32}, {3, 1, kUint8}}).Data(0, {T0 + 10, 120}).Data(0, {T0 + 11, 121});
    second.Define(1, 18, kSessionFields).Data(1, SessionValues(T0 + 10, 1, 5));
    // The second file follows the first directly. The four trailing bytes are too few for another
    // header and are ignored.
    const QByteArray bytes = Activity().File(12) + second.File() + QByteArray("junk");
    const TFitActivity a = Decode(bytes);
    ASSERT_EQ(a.Records.size(), 5u);
    // Records are indexed across both files in order: the first file's three, then the second's
    // two.
    EXPECT_EQ(a.Records[2].HeartRate, 101);   // the first file's last record
    EXPECT_EQ(a.Records[4].HeartRate, 121);   // and the second's
    // Only the first file's session sets the distance: 1234 cm, or 12.
    EXPECT_EQ(a.Session.Distance, 12);
    // A second file whose data are cut short makes the whole file fail.
    TFitActivity b;
    // The cut keeps the second file's header but not its data, and that makes the whole decode
    // fail.
    EXPECT_FALSE(DecodeFitData(bytes.left(Activity().File(12).size() + 20), b));
}

TEST(FitDecode, InvalidValuesAreAbsent) {
    TFitBuilder b;
    // Every record field holds its type's invalid marker, the largest signed or unsigned value of
    // its size.
    b.Define(0, 20, kRecordFields).Data(0, {T0, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF});
    b.Define(1, 19, kLapFields).Data(1, {T0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF});
    b.Define(2, 18, kSessionFields).Data(2, {T0, T0, 0xFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF});
    const QByteArray text = Convert(b.File());
    // An invalid sport gives an empty name rather than "Unknown", and invalid session numbers give
    // zeros.
    EXPECT_TRUE(text.contains("<sport></sport>\r\n<duration>0</duration>\r\n<distance>0</distance>\r\n"
                              "<calories>0</calories>"));
    EXPECT_TRUE(text.contains("<lapt>0</lapt><lapd>0.00</lapd><lapc>0</lapc><laps>0.00</laps><laph>0</laph>"
                              "<lapm>0</lapm><lapr>0</lapr><lapx>0</lapx>\r\n"));
    // The record's time is 0 because the start is its own timestamp. Every value tag is empty.
    EXPECT_TRUE(text.endsWith("<time>0</time><hr></hr><alt></alt><spd></spd><cad></cad><lat></lat><lon></lon>"
                              "<pow></pow>\r\n"));
    THeartData d;
    // The written text parses back with the heart rate absent and no GPS.
    ASSERT_TRUE(ParseHeartData(text, {}, d));
    EXPECT_FALSE(d.ContainsGPSData);
    EXPECT_EQ(d.HeartRate, std::vector<double>{HeartDataAbsent});
}

TEST(FitDecode, EnhancedSpeedAndAltitudeWin) {
    const std::vector<TField> fields{{253, 4, kUint32}, {2, 2, kUint16}, {6, 2, kUint16}, {78, 4, kUint32},
                                     {73, 4, kUint32}};
    TFitBuilder b;
    b.Define(0, 20, fields);
    // The first record carries both forms: enhanced altitude 9000 m and enhanced speed 70123,
    // which gives 701.
    b.Data(0, {T0, 3000, 2000, (9000 + 500) * 5, 70123});                  // both: the enhanced ones
    // In the second record both enhanced values are invalid, so the plain ones are used: 3000 / 5
    // - 500 = 100 m, and 2000 gives 20.
    b.Data(0, {T0 + 1, 3000, 2000, 0xFFFFFFFF, 0xFFFFFFFF});               // enhanced invalid: the plain ones
    const TFitActivity a = Decode(b.File());
    EXPECT_EQ(a.Records[0].Altitude, 9000);
    EXPECT_EQ(a.Records[0].Speed, 701);
    EXPECT_EQ(a.Records[1].Altitude, 100);
    EXPECT_EQ(a.Records[1].Speed, 20);
}

TEST(FitDecode, StartInLocalTimeWhileSampleTimesStayUtcDifferences) {
    TTimeZone berlin("Europe/Berlin");
    // 23:30 UTC on 26 October 2013 is 01:30 summer time on the 27th; summer time ends at
    // 01:00 UTC, within the recording. The start names the offset it was taken at.
    const qint64 start = FitSeconds(2013, 10, 26, 23, 30, 0);
    TFitBuilder b;
    b.Define(0, 20, {{253, 4, kUint32}, {3, 1, kUint8}});
    for (int i = 0; i < 4; ++i)
        b.Data(0, {start + i * 1800, 100 + i});
    b.Define(1, 18, kSessionFields).Data(1, {start + 5400, start, 2, 5400000, 1234, 15});
    const QByteArray text = Convert(b.File());
    // The header shows the start with the +02:00 offset in force at that moment.
    EXPECT_TRUE(text.startsWith("<date>2013-10-27T01:30:00+02:00</date>\r\n")) << text.left(40).toStdString();
    // The last sample is 5400 s after the start, though the local clock moved only half an hour.
    EXPECT_TRUE(text.contains("<time>5400</time><hr>103</hr>"));
}

TEST(FitDecode, FieldsReadByTheirBaseTypeAndSize) {
    const struct {
        std::vector<uint8_t> bytes;
        int type;
        bool big, present;
        double value;
    } cases[] = {
        {{0x05}, 0x00, false, true, 5},       {{0xFF}, 0x00, false, false, 0},
        {{0xFE}, 0x01, false, true, -2},      {{0x7F}, 0x01, false, false, 0},
        {{0xFE}, 0x02, false, true, 254},     {{0xFF}, 0x02, false, false, 0},
        {{0x34, 0x12}, 0x84, false, true, 0x1234}, {{0x12, 0x34}, 0x84, true, true, 0x1234},
        {{0xFF, 0xFF}, 0x84, false, false, 0}, {{0xFE, 0xFF}, 0x83, false, true, -2},
        {{0xFF, 0x7F}, 0x83, false, false, 0}, {{0xFF, 0xFF, 0xFF, 0xFF}, 0x85, false, true, -1},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x85, false, false, 0}, {{0x00, 0x00, 0x00, 0x01}, 0x86, true, true, 1},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x86, false, false, 0}, {{0x00}, 0x0A, false, false, 0},
        {{0x00, 0x00}, 0x8B, false, false, 0}, {{0x00, 0x00, 0x00, 0x00}, 0x8C, false, false, 0},
        {{0x00, 0x00, 0xC0, 0x3F}, 0x88, false, true, 1.5}, {{0xFF, 0xFF, 0xFF, 0xFF}, 0x88, false, false, 0},
        {{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 0x89, false, true, 1.5}, {{2, 0, 0, 0, 0, 0, 0, 0}, 0x8F, false, true, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x8E, false, true, -1},
        {{'a', 'b'}, 0x07, false, false, 0},  {{0x05}, 0x84, false, false, 0},   // smaller than its type
        {{0x05, 0x06, 0x07}, 0x02, false, true, 5},                           // an array: its first value
        {{0x05}, 0x1F, false, false, 0},
    };
    for (const auto &c : cases) {
        double value = 0;
        // Each case decodes the bytes as the given base type and order. It is present unless the
        // value is the type's invalid marker, a string, shorter than the type, or of an unknown
        // type.
        EXPECT_EQ(DecodeFitField(c.bytes.data(), int(c.bytes.size()), c.type, c.big, value), c.present) << c.type;
        if (c.present) {
            // The value is compared only when present; for absent cases the output is left as it
            // is.
            EXPECT_EQ(value, c.value) << c.type;
        }
    }
}

TEST(FitDecode, DegreesAsPrintfWritesThem) {
    // A fixed seed makes the random values the same on every run.
    std::mt19937 random(17);
    std::vector<double> values{0, 1, -1, 2147483647, -2147483648.0, 1073741824, 8192, -8192, 24576, 614429013};
    for (int i = 0; i < 20000; ++i)
        values.push_back(double(int32_t(random())));
    for (int i = 0; i < 2000; ++i)   // halfway cases of the fifteenth decimal (rounded away from zero)
        values.push_back(double((int32_t(random()) & ~0x3FFF) | 0x2000));
    values.push_back(1.5);           // not whole: the ordinary path
    for (double v : values) {
        char buffer[48];
        // The buffer version must give exactly the characters printf gives for the same scaling.
        EXPECT_EQ(std::string(FitDegreesText(v, buffer)), QString::asprintf("%.15f", v * 180.0 / 2147483648.0).toStdString())
            << v;
    }
}

TEST(FitConvert, AnotherExercisesRecordingGetsASuffix) {
    TTimeZone utc("UTC");
    const QString fit = WriteFit("ride.fit", Activity().File());
    QString first, second, third;
    // The callback answers true only for "ride.gf3".
    const THeartFileTaken taken = [](const QString &AName) { return AName == "ride.gf3"; };
    // The first conversion still gets the plain name.
    ASSERT_TRUE(ConvertFitFile(fit, Files(), first, taken));
    EXPECT_EQ(first, Files() + "ride.gf3");
    // The same file once more: the same recording, the same name.
    ASSERT_TRUE(ConvertFitFile(fit, Files(), second, taken));
    EXPECT_EQ(second, first);
    // Another watch's file of the same name: the stored recording stays.
    TFitBuilder other = Activity();
    other.Data(0, Record(T0 + 4, 130));
    // Different content written under the same source name gets "_2", and the first recording
    // stays as it was.
    ASSERT_TRUE(ConvertFitFile(WriteFit("ride.fit", other.File()), Files(), third, taken));
    EXPECT_EQ(third, Files() + "ride_2.gf3");
    EXPECT_EQ(SampleLines(first).size(), 3);
    // The third recording holds the extra record added to this file, four samples against three.
    EXPECT_EQ(SampleLines(third).size(), 4);
}

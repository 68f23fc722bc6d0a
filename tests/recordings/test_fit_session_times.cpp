// FIT sample times and check sums: records far outside the session or before its start are
// left out, no sample time runs backwards, the exercise starts at the first session's start,
// a wrong check sum is read and logged, and the samples streamed out are those decoded.
#include "FitTestBuilder.h"
#include "RecordingTestSupport.h"
#include "recordings/Unit_GarminFit.h"
#include "foundation/HVConstants.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <QDir>
#include <QFile>

namespace fit_session_times_test {

namespace {

using namespace fittest;

const std::vector<TField> kTimeAndHeart{{253, 4, kUint32}, {3, 1, kUint8}};

QString Files() {
    const QString folder = hvtest::homeDir() + "/Files/";
    QDir().mkpath(folder);
    return folder;
}

QString WriteFit(const QString &AName, const QByteArray &ABytes) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
    return path;
}

QByteArray ReadAll(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The heart-data text of bytes decoded in memory.
QByteArray InMemory(const QByteArray &ABytes) {
    TFitActivity activity;
    EXPECT_TRUE(DecodeFitData(ABytes, activity));
    THeartDataWriter writer;
    WriteFitHeartData(activity, writer);
    return QByteArray(writer.Bytes().data(), qsizetype(writer.Bytes().size()));
}

THeartData ReadBack(const QString &AGf3) {
    THeartData d;
    QString error;
    EXPECT_TRUE(ReadHeartDataFile(AGf3, {}, d, &error)) << error.toStdString();
    return d;
}

// Sample times never run backwards and never before the start.
void ExpectMonotonic(const std::vector<double> &ATimes) {
    for (size_t i = 0; i < ATimes.size(); ++i) {
        ASSERT_GE(ATimes[i], 0) << i;
        if (i > 0) {
            ASSERT_GE(ATimes[i], ATimes[i - 1]) << i;
        }
    }
}

} // namespace

TEST(FitSampleTimes, FarJumpsAndRecordsBeforeTheSessionAreLeftOutAndStepsBackClamped) {
    TFitBuilder b;
    b.Define(0, 20, kTimeAndHeart);
    b.Data(0, {T0 - 600, 70});             // warm-up before the session: left out
    b.Data(0, {T0, 90}).Data(0, {T0 + 2, 91});
    b.Data(0, {T0 + 68342612, 92});        // the device clock jumps two years: left out
    b.Data(0, {T0 + 68342614, 93});
    b.Data(0, {T0 + 4, 94});
    b.Data(0, {T0 + 3, 95});               // a step back within the session: clamped
    b.Data(0, {T0 + 0x7FFFFFFF, 96});      // no time of this session at all: left out
    b.Data(0, {T0 + 10, 97});
    b.Define(1, 18, kSessionFields).Data(1, {T0 + 10, T0, 2, 10000, 100, 5});
    QStringList log;
    TFitActivity a;
    ASSERT_TRUE(DecodeFitData(b.File(), a, nullptr, &log));
    std::vector<qint64> times, hearts;
    for (const TRecordData &r : a.Records) {
        times.push_back(r.Time - T0);
        hearts.push_back(r.HeartRate);
    }
    EXPECT_EQ(times, (std::vector<qint64>{0, 2, 4, 4, 10}));
    EXPECT_EQ(hearts, (std::vector<qint64>{90, 91, 94, 95, 97}));
    EXPECT_EQ(a.StartTime(), T0);
    EXPECT_TRUE(log.contains("Records outside the session left out: 4"));
}

// A device clock that jumps inside the session, the session message itself written after
// the jump (so every record lies inside the session): the recording's time follows its
// elapsed time. A step far beyond the interval and the session's own length closes up to one
// interval, a step back of the same kind undoes it, a pause within the session stays.
TEST(FitSampleTimes, AClockJumpInsideTheSessionFollowsTheElapsedTime) {
    constexpr qint64 jump = 1746563;
    struct {
        const char *name;
        std::vector<qint64> offsets;   // record times from the session's start
        qint64 timer;                  // the session's timer time, seconds
        std::vector<qint64> expected;
    } cases[] = {
        {"forward jump", {0, 5, 10, 15, jump + 20, jump + 25, jump + 30}, 30, {0, 5, 10, 15, 20, 25, 30}},
        {"jump and back", {0, 5, jump + 10, jump + 15, 20, 25}, 25, {0, 5, 10, 15, 20, 25}},
        {"pause inside the session", {0, 5, 3005, 3010}, 3010, {0, 5, 3005, 3010}},
        {"no session length", {0, 5, 1000, 1005}, 0, {0, 5, 1000, 1005}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFitBuilder b;
        b.Define(0, 20, kTimeAndHeart);
        qint64 heart = 100;
        for (qint64 t : c.offsets)
            b.Data(0, {T0 + t, heart++});
        // The session message is written after the last record.
        const qint64 written = *std::max_element(c.offsets.begin(), c.offsets.end()) + 1;
        b.Define(1, 18, kSessionFields).Data(1, {T0 + written, T0, 2, c.timer * 1000, 1000, 10});
        TFitActivity a;
        ASSERT_TRUE(DecodeFitData(b.File(), a));
        std::vector<qint64> times, hearts;
        for (const TRecordData &r : a.Records) {
            times.push_back(r.Time - T0);
            hearts.push_back(r.HeartRate);
        }
        EXPECT_EQ(times, c.expected);
        ASSERT_EQ(hearts.size(), c.offsets.size());   // every value kept
        EXPECT_EQ(hearts.back(), heart - 1);
    }
}

// The same through the conversion, on the small file kept in the test data (a 56-minute ride
// whose clock jumps 1,746,563 s after 28 minutes): its time axis ends at 56 minutes.
TEST(FitSampleTimes, TheRideWithAClockJumpIsDrawnOverItsOwnTime) {
    TFitBuilder b;
    b.Define(0, 20, kTimeAndHeart);
    for (qint64 t = 0; t <= 3360; t += 60)
        b.Data(0, {T0 + t + (t >= 1680 ? 1746563 : 0), 120 + t / 60});
    b.Define(1, 18, kSessionFields).Data(1, {T0 + 1746563 + 3361, T0, 2, 3360000, 25000, 600});
    const QString seed = hvtest::testDataDir() + "/fit/clock-jump.fit";
    EXPECT_EQ(ReadAll(seed), b.File()) << "the kept file is the one made here";
    QString gf3;
    ASSERT_TRUE(ConvertFitFile(seed, Files(), gf3));
    const THeartData d = ReadBack(gf3);
    ASSERT_EQ(d.Time.size(), 57u);
    ExpectMonotonic(d.Time);
    EXPECT_EQ(d.Time[28], 1680);
    EXPECT_EQ(d.Time.back(), 3360);
}

TEST(FitSampleTimes, TheExerciseStartsAtTheFirstSessionsStart) {
    hvtest::TLocalZone utc("UTC");
    // A multisport file: records from 45 minutes before the first session, two sessions.
    TFitBuilder b;
    b.Define(0, 20, kTimeAndHeart);
    for (qint64 t = T0 - 2700; t <= T0 + 1200; t += 300)
        b.Data(0, {t, 100});
    b.Define(1, 18, kSessionFields);
    b.Data(1, {T0 + 600, T0, 5, 600000, 1000, 50}).Data(1, {T0 + 1200, T0 + 600, 2, 600000, 5000, 90});
    const QByteArray text = InMemory(b.File());
    EXPECT_TRUE(text.startsWith("<date>2013-04-11T15:32:50+00:00</date>\r\n<sport>Swimming</sport>")) << text.left(60).toStdString();
    THeartData d;
    ASSERT_TRUE(ParseHeartData(text, {}, d));
    EXPECT_EQ(d.Time, (std::vector<double>{0, 300, 600, 900, 1200}));   // the second session's records stay
}

// Without a session nothing bounds the recording: a stray record ten days late takes an
// interval after the one before, and the record after it keeps its own time.
TEST(FitSampleTimes, WithoutASessionAStrayRecordIsPlacedNotLeftOut) {
    TFitBuilder b;
    b.Define(0, 20, kTimeAndHeart).Data(0, {T0, 90}).Data(0, {T0 + 3600, 91}).Data(0, {T0 + 900000, 92});
    b.Data(0, {T0 + 3601, 93});
    TFitActivity a;
    ASSERT_TRUE(DecodeFitData(b.File(), a));
    std::vector<qint64> times;
    for (const TRecordData &r : a.Records)
        times.push_back(r.Time - T0);
    EXPECT_EQ(times, (std::vector<qint64>{0, 3600, 3601, 3601}));
    EXPECT_EQ(a.Records[2].HeartRate, 92);
}

TEST(FitCheckSums, AWrongCheckSumIsReadAndLogged) {
    InitializeHVConstants();
    QByteArray file = TFitBuilder().Define(0, 20, kTimeAndHeart).Data(0, {T0, 90}).Data(0, {T0 + 1, 91}).File();
    EXPECT_EQ(FitCrc(file.left(file.size() - 2)),
              quint16(quint8(file[file.size() - 2]) | quint8(file[file.size() - 1]) << 8));
    const QByteArray sound = file;
    file[file.size() - 1] = char(file[file.size() - 1] ^ 0x55);
    QByteArray header = sound;   // a wrong header check sum in a file whose own check sum is right
    header[12] = char(header[12] ^ 0x01);
    const quint16 crc = FitCrc(header.left(header.size() - 2));
    header[header.size() - 2] = char(crc & 0xFF);
    header[header.size() - 1] = char(crc >> 8);
    for (const auto &[bytes, warning] : {std::pair{file, "file check sum"}, {header, "header"}}) {
        SCOPED_TRACE(warning);
        TFitActivity a;
        ASSERT_TRUE(DecodeFitData(bytes, a));
        EXPECT_EQ(a.Records.size(), 2u);
        ASSERT_EQ(a.Warnings.size(), 1);
        EXPECT_TRUE(a.Warnings[0].contains(warning)) << a.Warnings[0].toStdString();

        hvtest::dialogs().shown.clear();
        QFile::remove(Files() + "crc.gf3.err");
        QString gf3;
        ASSERT_TRUE(ConvertFitFile(WriteFit("crc.fit", bytes), Files(), gf3));
        EXPECT_EQ(ReadAll(gf3), InMemory(sound));
        EXPECT_TRUE(ReadAll(gf3 + ".err").startsWith("Warning: ")) << ReadAll(gf3 + ".err").toStdString();
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    }
    // A file that ends without its check sum is read as well.
    TFitActivity cut;
    ASSERT_TRUE(DecodeFitData(sound.left(sound.size() - 2), cut));
    EXPECT_TRUE(cut.Warnings.join(' ').contains("missing"));
}

TEST(FitCheckSums, TextNamedFitIsRefusedWithTheMessage) {
    InitializeHVConstants();
    hvtest::dialogs().shown.clear();
    QString gf3 = "unchanged";
    EXPECT_FALSE(ConvertFitFile(WriteFit("notes.fit", "Heart rate notes of a ride, kept as text.\r\n"), Files(), gf3));
    EXPECT_EQ(gf3, "unchanged");
    EXPECT_FALSE(QFile::exists(Files() + "notes.gf3"));
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().shown[0].text, UnsupportedFileMessage);
}

// ---- the real files ---------------------------------------------------------------------------------

TEST(FitSampleTimesFixtures, TheRideWithAClockJumpReadsAsTheRideItIs) {
    HV_REQUIRE_FIXTURES();
    hvtest::TLocalZone utc("UTC");
    // Fourteen records of this ride carry times 68,342,612 s (two years) after its start,
    // written as they stand by the device (no compressed times, no invalid values).
    QString gf3;
    ASSERT_TRUE(ConvertFitFile(hvtest::fixture("fit/2013-04-11-17-32-50.fit"), Files(), gf3));
    const THeartData d = ReadBack(gf3);
    EXPECT_EQ(d.Time.size(), 1816u - 14u);
    ExpectMonotonic(d.Time);
    EXPECT_EQ(d.Time.back(), 7057);   // 1 h 57 min from start to the last sample
    EXPECT_EQ(Round(d.ExerciseDuration * SecsPerDay), 6799);   // 1 h 53 min of timer time
    EXPECT_EQ(d.Laps.size(), 1u);
    EXPECT_TRUE(d.ContainsGPSData);
    EXPECT_TRUE(ReadAll(gf3).startsWith("<date>2013-04-11T21:32:50+00:00</date>"));
}

TEST(FitSampleTimesFixtures, TheMultisportFileIsDatedByItsFirstSession) {
    HV_REQUIRE_FIXTURES();
    hvtest::TLocalZone utc("UTC");
    // Its first records lie 45 minutes before the first session's start.
    QString gf3;
    ASSERT_TRUE(ConvertFitFile(hvtest::fixture("fit/activity-large-fenxi2-multisport.fit"), Files(), gf3));
    EXPECT_TRUE(ReadAll(gf3).startsWith("<date>2015-08-29T08:00:01+00:00</date>")) << ReadAll(gf3).left(40).toStdString();
    const THeartData d = ReadBack(gf3);
    EXPECT_EQ(d.Time.size(), 24239u - 2700u);
    ExpectMonotonic(d.Time);
    EXPECT_EQ(d.Time.front(), 0);
}

TEST(FitSampleTimesFixtures, EveryActivityStreamsWhatItDecodesMonotonicAndSound) {
    HV_REQUIRE_FIXTURES();
    InitializeHVConstants();
    const QDir folder(hvtest::fixture("fit"));
    int activities = 0;
    for (const QString &name : folder.entryList({"*.fit"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = ReadAll(folder.filePath(name));
        TFitActivity activity;
        if (!DecodeFitData(bytes, activity))
            continue;
        ++activities;
        EXPECT_TRUE(activity.Warnings.isEmpty()) << activity.Warnings.join(' ').toStdString();
        QString gf3;
        ASSERT_TRUE(ConvertFitFile(folder.filePath(name), Files(), gf3));
        EXPECT_EQ(ReadAll(gf3), InMemory(bytes));
        EXPECT_FALSE(QFile::exists(gf3 + ".err"));
        ExpectMonotonic(ReadBack(gf3).Time);
    }
    EXPECT_GE(activities, 10);
}

} // namespace fit_session_times_test

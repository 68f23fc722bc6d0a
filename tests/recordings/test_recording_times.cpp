// Where the samples of FIT, GPX, PWX and TCX recordings lie when some of their times are wrong:
// one late or early time, a recording whose rest moved, a clock step near the start, a long
// run of wrong times, a step back of a second. The same recording is written in each format
// and converted the way the import converts it; every sample is kept at its place (a FIT
// session leaves out what lies outside it), and a file without a sample is refused.
#include "FitTestBuilder.h"
#include "RecordingTestSupport.h"
#include "foundation/HVConstants.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HVUtilities_Converters.h"
#include "recordings/SampleTimes.h"
#include "recordings/Unit_GarminFit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <functional>

namespace recording_times_test {

namespace {

using namespace fittest;

constexpr qint64 kDay = 86400, kYear = 365 * kDay;
// The recording: 120 samples 5 s apart, 595 s from the first to the last.
constexpr int kCount = 120, kStep = 5;
// Its start for the text formats (2024-05-01 10:00:00 UTC).
const qint64 kBase = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();

enum class TFormat { Fit, Gpx, TimexPwx, TrainerPwx, Tcx };

std::string Iso(qint64 AUnix) {
    return QDateTime::fromSecsSinceEpoch(AUnix, Qt::UTC).toString("yyyy-MM-dd'T'HH:mm:ss'Z'").toStdString();
}

QString Folder() {
    const QString folder = hvtest::homeDir() + "/Files/";
    QDir().mkpath(folder);
    return folder;
}

QString Write(const QString &AName, const QByteArray &ABytes) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return path;
}

// The file of a recording whose samples lie at AOffsets (seconds from its start); a FIT
// session of ATimer seconds is written after the last record, by the clock that wrote it.
QByteArray Recording(TFormat AFormat, const std::vector<qint64> &AOffsets, qint64 ATimer) {
    std::string text;
    switch (AFormat) {
    case TFormat::Fit: {
        TFitBuilder b;
        b.Define(0, 20, {{253, 4, kUint32}, {3, 1, kUint8}});
        for (qint64 offset : AOffsets)
            b.Data(0, {T0 + offset, 120});
        const qint64 written = AOffsets.empty() ? ATimer : AOffsets.back() + 1;
        b.Define(1, 18, kSessionFields).Data(1, {T0 + written, T0, 1, ATimer * 1000, 600000, 50});
        return b.File();
    }
    case TFormat::Gpx:
        text = "<gpx><trk><trkseg>";
        for (size_t i = 0; i < AOffsets.size(); ++i)
            text += "<trkpt lat=\"" + std::to_string(47 + 0.0004 * double(i)) + "\" lon=\"8.5\"><time>" +
                    Iso(kBase + AOffsets[i]) + "</time></trkpt>\n";
        text += "</trkseg></trk></gpx>";
        break;
    case TFormat::TimexPwx:
    case TFormat::TrainerPwx:
        text = "<pwx><workout><sportType>Run</sportType><time>2024-05-01T10:00:00</time><summarydata>"
               "<duration>600</duration><dist>6000</dist></summarydata>";
        for (qint64 offset : AOffsets)
            text += "<sample><timeoffset>" + std::to_string(offset) + "</timeoffset><hr>120</hr></sample>\n";
        text += "</workout></pwx>";
        break;
    case TFormat::Tcx:
        text = "<TrainingCenterDatabase><Activities><Activity Sport=\"Running\"><Id>" + Iso(kBase) +
               "</Id><Lap StartTime=\"" + Iso(kBase) + "\"><TotalTimeSeconds>600</TotalTimeSeconds>"
               "<DistanceMeters>6000</DistanceMeters><Track>";
        for (qint64 offset : AOffsets)
            text += "<Trackpoint><Time>" + Iso(kBase + offset) +
                    "</Time><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>\n";
        text += "</Track></Lap></Activity></Activities></TrainingCenterDatabase>";
        break;
    }
    return QByteArray::fromStdString(text);
}

const char *Extension(TFormat AFormat) {
    switch (AFormat) {
    case TFormat::Fit: return ".fit";
    case TFormat::Gpx: return ".gpx";
    case TFormat::Tcx: return ".tcx";
    default: return ".pwx";
    }
}

// The GPX converter's sport prompt answered without a window while a test runs.
struct TSportAnswered {
    TSportAnswered() : FSaved(ConverterSportPrompt()) {
        ConverterSportPrompt() = [](const QString &) { return QStringLiteral("Running"); };
    }
    ~TSportAnswered() { ConverterSportPrompt() = FSaved; }
    TSportPrompt FSaved;
};

// Converts the file as the import does; the heart-data file written, or empty when refused.
QString Converted(TFormat AFormat, const QString &AFile) {
    const TSportAnswered sport;
    QString target = Folder() + "converted.gf3";
    QFile::remove(target);
    switch (AFormat) {
    case TFormat::Fit: {
        QString written;
        return ConvertFitFile(AFile, Folder(), written) ? written : QString();
    }
    case TFormat::Gpx: return ConvertGPXtoGF3(AFile, target) ? target : QString();
    case TFormat::TimexPwx: return ConvertTimexPWXtoGF3(AFile, target) ? target : QString();
    case TFormat::TrainerPwx: return ConvertCompuTrainerPWXtoGF3(AFile, target) ? target : QString();
    case TFormat::Tcx: {
        // The Garmin chart's import: the selector (answered with its choice, the session whose
        // file is not there yet) and the conversion.
        for (const QString &name : QDir(GetFilesFolder()).entryList({"*.gf3"}, QDir::Files))
            QFile::remove(IncludeTrailingPathDelimiter(GetFilesFolder()) + name);
        SetModalRunner([](QDialog *) { return mrOk; });
        THVGarminChart chart;
        const QStringList files = chart.SelectSession(AFile, "Ann", true, true, false);
        SetModalRunner({});
        return files.isEmpty() ? QString() : files.first();
    }
    }
    return QString();
}

struct TCase {
    const char *Name;
    std::function<void(std::vector<qint64> &)> Damage;
    int Count;        // samples kept
    qint64 Last;      // the last sample's time
    int FitCount;     // the same for a FIT file, whose session leaves out what lies outside it
    qint64 FitLast;
    qint64 Timer = 600;   // the FIT session's timer time
    qint64 FitFirst = 0;  // the first sample's time in the FIT file
    int Piled = 0;        // samples placed at the time of the one before (a clamped step back)
    qint64 GpxStart = 0;  // where the GPX track starts, from its first point's own time
    int Samples = kCount; // the recording as written: this many samples, Step apart
    qint64 Step = kStep;
};

// The samples from the one at AFrom on moved by ASeconds.
std::function<void(std::vector<qint64> &)> Moved(size_t AFrom, qint64 ASeconds, size_t ATo = 0) {
    return [=](std::vector<qint64> &t) {
        for (size_t i = AFrom; i < (ATo ? ATo : t.size()); ++i)
            t[i] += ASeconds;
    };
}

} // namespace

TEST(RecordingTimes, WrongTimesMoveNoOtherSampleInAnyFormat) {
    hvtest::TLocalZone zone("UTC");
    InitializeHVConstants();
    const TCase cases[] = {
        {"nothing wrong", [](std::vector<qint64> &) {}, 120, 595, 120, 595},
        {"one point a day late", [](std::vector<qint64> &t) { t[60] += kDay; }, 120, 595, 119, 595},
        {"the first point a year late", [](std::vector<qint64> &t) { t[0] += kYear; }, 120, 595, 119, 595, 600, 5},
        {"the first point 23 years early", [](std::vector<qint64> &t) { t[0] -= 23 * kYear; }, 120, 595, 119, 595, 600,
         5},
        {"the rest a year later", [](std::vector<qint64> &t) { for (int i = 60; i < kCount; ++i) t[size_t(i)] += kYear; },
         120, 595, 120, 595},
        {"the rest 600 s earlier", [](std::vector<qint64> &t) { for (int i = 60; i < kCount; ++i) t[size_t(i)] -= 600; },
         120, 595, 120, 595},
        {"the rest a day earlier", [](std::vector<qint64> &t) { for (int i = 60; i < kCount; ++i) t[size_t(i)] -= kDay; },
         120, 595, 120, 595},
        // (In a FIT session longer than the step: the step is no longer than a pause could be.)
        {"ten points 1800 s late", [](std::vector<qint64> &t) { for (int i = 60; i < 70; ++i) t[size_t(i)] += 1800; },
         120, 595, 120, 595, 3600},
        {"a step back of a second", [](std::vector<qint64> &t) { t[60] = t[59] - 1; }, 120, 595, 120, 595, 600, 0, 1},
        {"the second point a second before the first", [](std::vector<qint64> &t) { t[1] = t[0] - 1; }, 120, 595,
         120, 595, 600, 0, 1},
        // A pause is no wrong time: it stays.
        {"an hour's pause", [](std::vector<qint64> &t) { for (int i = 60; i < kCount; ++i) t[size_t(i)] += 3600; },
         120, 4195, 120, 4195, 4200},
        // The clock steps near the start as in the middle: back, the rest closes up behind the
        // first samples, which keep the start; forward within a pause, the rest keeps it.
        {"the clock 600 s back after 5 samples", Moved(5, -600), 120, 595, 120, 595},
        {"the clock 600 s back after 12 samples", Moved(12, -600), 120, 595, 120, 595},
        {"the clock an hour back after 5 samples", Moved(5, -3600), 120, 595, 120, 595},
        {"the clock a day back after 12 samples", Moved(12, -kDay), 120, 595, 120, 595},
        {"a pause of 600 s after 5 samples", Moved(5, 600), 120, 1195, 120, 1195, 1200},
        {"a pause of 600 s after 12 samples", Moved(12, 600), 120, 1195, 120, 1195, 1200},
        {"a pause of 600 s in the middle", Moved(60, 600), 120, 1195, 120, 1195, 1200},
        {"the last ten points 600 s back", Moved(110, -600), 120, 595, 120, 595},
        {"ten points 1800 s early", Moved(60, -1800, 70), 120, 595, 120, 595},
        // Far beyond any pause after the first samples: those few are the wrong ones (a clock
        // not yet set), unless the file's own start says they are where it began. A GPX track
        // has no start of its own: the rest says where it lies.
        {"the clock a year on after 5 samples", Moved(5, kYear), 120, 595, 120, 595, 600, 0, 0, kYear},
        {"the first 12 points a year late", Moved(0, kYear, 12), 120, 595, 108, 595, 600, 60},
        // Five points a year late ahead of a track that starts at the file's own start: they are
        // placed from that start on, the track after them, none piled and none before it.
        {"five extra points a year late at the start",
         [](std::vector<qint64> &t) {
             Moved(0, kYear, 5)(t);
             Moved(5, -25)(t);
         },
         120, 595, 115, 570, 600, 0, 0, -25},
        // Runs of wrong times of any length, shorter than the rest.
        {"300 points 1800 s late in an hour", Moved(1000, 1800, 1300), 3600, 3599, 3600, 3599, 3600, 0, 0, 0, 3600, 1},
        {"the clock an hour back after 100 of 3600 points", Moved(100, -3600), 3600, 3599, 3600, 3599, 3600, 0, 0, 0,
         3600, 1},
    };
    for (const TFormat format : {TFormat::Fit, TFormat::Gpx, TFormat::TimexPwx, TFormat::TrainerPwx, TFormat::Tcx}) {
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(Extension(format)) + " " + std::to_string(int(format)) + ": " + c.Name);
            std::vector<qint64> offsets;
            for (int i = 0; i < c.Samples; ++i)
                offsets.push_back(qint64(i) * c.Step);
            c.Damage(offsets);
            hvtest::dialogs().shown.clear();
            const QString file = Write(QString("ride") + Extension(format), Recording(format, offsets, c.Timer));
            const QString converted = Converted(format, file);
            ASSERT_FALSE(converted.isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
            EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
            THeartData d;
            QString error;
            ASSERT_TRUE(ReadHeartDataFile(converted, {}, d, &error)) << error.toStdString();
            const bool fit = format == TFormat::Fit;
            ASSERT_EQ(int(d.Time.size()), fit ? c.FitCount : c.Count);
            EXPECT_EQ(d.Time.front(), fit ? c.FitFirst : 0);
            EXPECT_EQ(d.Time.back(), fit ? c.FitLast : c.Last);
            int piled = 0;
            for (size_t i = 1; i < d.Time.size(); ++i) {
                ASSERT_GE(d.Time[i], d.Time[i - 1]) << i;
                piled += d.Time[i] == d.Time[i - 1];
            }
            EXPECT_EQ(piled, c.Piled);
            if (format == TFormat::Gpx) {
                // The track starts where its times say and lasts to its last point.
                QString text;
                ASSERT_TRUE(ReadTextFile(converted, text));
                EXPECT_EQ(GetLineTagValue(text, "date"), QString::fromStdString(Iso(kBase + c.GpxStart)));
                EXPECT_EQ(GetLineTagValue(text, "duration").toLongLong(), c.Last);
            }
        }
    }
}

// A file without a sample is no recording: refused with the unsupported-file message, and
// nothing is written. (A GPX file without a track point was refused before.)
TEST(RecordingTimes, AFileWithoutASampleIsRefused) {
    hvtest::TLocalZone zone("UTC");
    InitializeHVConstants();
    const struct {
        TFormat Format;
        QByteArray Bytes;
    } cases[] = {
        {TFormat::Fit, Recording(TFormat::Fit, {}, 600)},
        {TFormat::Gpx, Recording(TFormat::Gpx, {}, 600)},
        {TFormat::TimexPwx, Recording(TFormat::TimexPwx, {}, 600)},
        {TFormat::TrainerPwx, Recording(TFormat::TrainerPwx, {}, 600)},
        {TFormat::TimexPwx, "Not a workout at all."},
        {TFormat::TrainerPwx, QByteArray()},
        {TFormat::Tcx, Recording(TFormat::Tcx, {}, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Format)) + ": " + c.Bytes.left(40).toStdString());
        QDir(Folder()).removeRecursively();
        hvtest::dialogs().shown.clear();
        EXPECT_TRUE(Converted(c.Format, Write(QString("empty") + Extension(c.Format), c.Bytes)).isEmpty());
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_TRUE(hvtest::dialogs().lastText().endsWith(UnsupportedFileMessage))
            << hvtest::dialogs().lastText().toStdString();
        EXPECT_TRUE(QDir(Folder()).entryList({"*.gf3"}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(GetFilesFolder()).entryList({"*.gf3"}, QDir::Files).isEmpty());
    }
}

} // namespace recording_times_test

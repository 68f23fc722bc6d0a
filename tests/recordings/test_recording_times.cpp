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
#include "recordings/HeartDataFile.h"
#include "recordings/SampleTimes.h"
#include "recordings/Unit_GarminFit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <random>

namespace recording_times_test {

namespace {

using namespace fittest;

constexpr qint64 kDay = 86400, kYear = 365 * kDay;
// The recording: 120 samples 5 s apart, 595 s from the first to the last.
constexpr int kCount = 120, kStep = 5;
// Its start for the text formats (2024-05-01 10:00:00 UTC).
const qint64 kBase = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();

enum class TFormat { Fit, Gpx, TimexPwx, TrainerPwx, Tcx };
const TFormat kFormats[] = {TFormat::Fit, TFormat::Gpx, TFormat::TimexPwx, TFormat::TrainerPwx, TFormat::Tcx};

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
    int Samples = kCount; // the recording as written: this many samples, Step apart...
    qint64 Step = kStep;
    std::vector<qint64> Steps = {};  // ...or these steps over and over
    // A GPX track has no start of its own: where its last sample and piles differ (-1: Last,
    // Piled).
    qint64 GpxLast = -1;
    int GpxPiled = -1;
};

// ASteps - 1 steps of AUsual, then one of AOther.
std::vector<qint64> Every(size_t ASteps, qint64 AUsual, qint64 AOther) {
    std::vector<qint64> steps(ASteps - 1, AUsual);
    steps.push_back(AOther);
    return steps;
}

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
        // Steps that vary are the recording's own: a step back closes up to the usual step
        // wherever the part after it overlaps the part before, and nothing piles up.
        {.Name = "1 s steps, 2 s after every 100th: the clock an hour back after 20 minutes",
         .Damage = Moved(1210, -3600), .Count = 7200, .Last = 7270, .FitCount = 7200, .FitLast = 7270, .Timer = 7300,
         .Samples = 7200, .Steps = Every(100, 1, 2)},
        {.Name = "1 s steps, 2 s after every 100th: the clock 600 s back after 40 minutes",
         .Damage = Moved(2410, -600), .Count = 3600, .Last = 3634, .FitCount = 3600, .FitLast = 3634, .Timer = 3700,
         .Samples = 3600, .Steps = Every(100, 1, 2)},
        {.Name = "1 s steps, 2 s after every 100th: the clock 18 s back after 20 minutes",
         .Damage = Moved(1210, -18), .Count = 3600, .Last = 3634, .FitCount = 3600, .FitLast = 3634, .Timer = 3700,
         .Samples = 3600, .Steps = Every(100, 1, 2)},
        {.Name = "steps of 1, 3 and 2 s: the clock an hour back after 40 minutes", .Damage = Moved(1200, -3600),
         .Count = 3600, .Last = 7198, .FitCount = 3600, .FitLast = 7198, .Timer = 7200, .Samples = 3600,
         .Steps = {1, 3, 2}},
        {.Name = "steps of 1 and 2 s: the clock 600 s back after 5 samples", .Damage = Moved(5, -600), .Count = 1200,
         .Last = 1798, .FitCount = 1200, .FitLast = 1798, .Timer = 1800, .Samples = 1200, .Steps = {1, 2}},
        // One late first time moves only itself, however far it lies within a pause of the
        // rest: the file's own start says the rest began there (a GPX track: a lone first time
        // that disagrees with the rest is the wrong one). A FIT session leaves out what lies
        // past an hour after it.
        {"the first point 600 s late", Moved(0, 600, 1), 120, 595, 120, 595},
        {"the first point 3 h late", Moved(0, 3 * 3600, 1), 120, 595, 119, 595, 600, 5},
        {"the first point a day late, less a second", Moved(0, kDay - 1, 1), 120, 595, 119, 595, 600, 5},
        {.Name = "steps of 2, 1 and 3 s: the first point an hour late", .Damage = Moved(0, 3600, 1), .Count = 2400,
         .Last = 4797, .FitCount = 2400, .FitLast = 4797, .Timer = 4800, .Samples = 2400, .Steps = {2, 1, 3}},
        {.Name = "steps of 2, 1 and 3 s: the first point a day late, less a second", .Damage = Moved(0, kDay - 1, 1),
         .Count = 2400, .Last = 4797, .FitCount = 2399, .FitLast = 4797, .Timer = 4800, .FitFirst = 2, .Samples = 2400,
         .Steps = {2, 1, 3}},
        // An extra point 600 s late ahead of points from the file's own start: it stands at
        // that start, and none of the rest moves (a GPX track: an interval ahead of them).
        {.Name = "an extra first point 600 s late", .Damage = [](std::vector<qint64> &t) { t.insert(t.begin(), 600); },
         .Count = 121, .Last = 595, .FitCount = 121, .FitLast = 595, .Piled = 1, .GpxStart = -5, .GpxLast = 600,
         .GpxPiled = 0},
        // Two halves that disagree by more than a pause each keep their own steps, one an
        // interval after the other (a GPX track is dated by the heavier half, the other ahead).
        {.Name = "99 points 10 s apart, then 100 points 5 s apart a day late",
         .Damage =
             [](std::vector<qint64> &t) {
                 for (size_t i = 0; i < t.size(); ++i)
                     t[i] = i < 99 ? qint64(i) * 10 : kDay + 985 + qint64(i - 99) * 5;
             },
         .Count = 199, .Last = 1480, .FitCount = 199, .FitLast = 1480, .GpxStart = kDay, .Samples = 199},
    };
    for (const TFormat format : kFormats) {
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(Extension(format)) + " " + std::to_string(int(format)) + ": " + c.Name);
            std::vector<qint64> offsets{0};
            for (size_t i = 1; i < size_t(c.Samples); ++i)
                offsets.push_back(offsets.back() + (c.Steps.empty() ? c.Step : c.Steps[(i - 1) % c.Steps.size()]));
            c.Damage(offsets);
            hvtest::dialogs().shown.clear();
            const QString file = Write(QString("ride") + Extension(format), Recording(format, offsets, c.Timer));
            const QString converted = Converted(format, file);
            ASSERT_FALSE(converted.isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
            EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
            THeartData d;
            QString error;
            ASSERT_TRUE(ReadHeartDataFile(converted, {}, d, &error)) << error.toStdString();
            const bool fit = format == TFormat::Fit, gpx = format == TFormat::Gpx;
            const qint64 last = fit ? c.FitLast : gpx && c.GpxLast >= 0 ? c.GpxLast : c.Last;
            ASSERT_EQ(int(d.Time.size()), fit ? c.FitCount : c.Count);
            EXPECT_EQ(d.Time.front(), fit ? c.FitFirst : 0);
            EXPECT_EQ(d.Time.back(), last);
            int piled = 0;
            for (size_t i = 1; i < d.Time.size(); ++i) {
                ASSERT_GE(d.Time[i], d.Time[i - 1]) << i;
                piled += d.Time[i] == d.Time[i - 1];
            }
            EXPECT_EQ(piled, gpx && c.GpxPiled >= 0 ? c.GpxPiled : c.Piled);
            if (gpx) {
                // The track starts where its times say and lasts to its last point.
                QString text;
                ASSERT_TRUE(ReadTextFile(converted, text));
                EXPECT_EQ(GetLineTagValue(text, "date"), QString::fromStdString(Iso(kBase + c.GpxStart)));
                EXPECT_EQ(GetLineTagValue(text, "duration").toLongLong(), last);
            }
        }
    }
}

// Times written newest first: each sample is placed a step after the one before, none on
// another's time, and the recording lasts as long as its steps add up to.
TEST(RecordingTimes, TimesWrittenBackwardsPileNothing) {
    hvtest::TLocalZone zone("UTC");
    InitializeHVConstants();
    for (const qint64 step : {1, 5}) {
        std::vector<qint64> offsets;
        for (int i = kCount; i-- > 0;)
            offsets.push_back(qint64(i) * step);
        for (const TFormat format : kFormats) {
            SCOPED_TRACE(std::string(Extension(format)) + " " + std::to_string(int(format)) + ": steps of " +
                         std::to_string(step));
            const QString converted =
                Converted(format, Write(QString("backwards") + Extension(format), Recording(format, offsets, 600)));
            THeartData d;
            ASSERT_TRUE(ReadHeartDataFile(converted, {}, d));
            ASSERT_EQ(int(d.Time.size()), kCount);
            for (size_t i = 1; i < d.Time.size(); ++i)
                EXPECT_EQ(d.Time[i] - d.Time[i - 1], step) << i;
        }
    }
}

namespace {

// The times a recording is written with, converted in memory as its reader does.
std::vector<double> WrittenTimes(TFormat AFormat, const std::vector<qint64> &AOffsets, qint64 ATimer) {
    const QByteArray bytes = Recording(AFormat, AOffsets, ATimer);
    const std::string text = bytes.toStdString();
    std::string out;
    switch (AFormat) {
    case TFormat::Fit: {
        TFitActivity activity;
        if (!DecodeFitData(bytes, activity))
            return {};
        THeartDataWriter writer;
        WriteFitHeartData(activity, writer);
        out.assign(writer.Bytes());
        break;
    }
    case TFormat::Gpx: ConvertGPXText(text, QStringLiteral("Running"), out); break;
    case TFormat::TimexPwx: ConvertTimexPWXText(text, out); break;
    case TFormat::TrainerPwx: ConvertCompuTrainerPWXText(text, out); break;
    case TFormat::Tcx: {
        TGarminHistory history;
        if (!history.SplitTCXHistory(bytes) || history.Sessions.empty())
            return {};
        const TGarminSession &s = history.Sessions[0];
        history.SessionText(s.ExerciseSport, s.ExerciseStartIndex, s.ExerciseEndIndex, s.Offset, s.ExerciseDateTime,
                            out);
        break;
    }
    }
    return hvtest::ReadBack(out).Time;
}

// A recording as devices write them, from a seed: 1 s recording (now and then a 2 s step or
// two samples stamped alike), smart recording (mostly 1 to 8 s, now and then up to half a
// minute) or 5 s; 20 minutes to 3 hours with up to three pauses; and one fault: the clock an
// hour back, back by 18 s to a day, forward by 10 minutes to a day, the first time 1 minute to
// a day late, or none.
struct TPlausible {
    std::vector<qint64> Offsets;   // as written
    qint64 Span = 0;               // the recording as it was
    int Fault = 0;                 // as above, 0 to 4
    qint64 Amount = 0;             // how far the clock or the first time is off
    std::string Story;
};

TPlausible Plausible(unsigned ASeed) {
    std::mt19937 random(ASeed);
    const auto uniform = [&] { return double(random() >> 5) / double(1u << 27); };   // [0, 1)
    const auto between = [&](qint64 ALow, qint64 AHigh) { return ALow + qint64(uniform() * double(AHigh - ALow + 1)); };
    const int kind = int(ASeed / 5 % 3);
    TPlausible p;
    p.Fault = int(ASeed / 15 % 5);
    const qint64 length = between(1200, 3 * 3600);
    std::vector<std::pair<qint64, qint64>> pauses(size_t(between(0, 3)));
    for (auto &pause : pauses)
        pause = {between(0, length), between(30, 1200)};
    std::sort(pauses.begin(), pauses.end());
    std::vector<qint64> &t = p.Offsets;
    t.push_back(0);
    size_t nextPause = 0;
    while (t.back() < length) {
        const double x = uniform();
        qint64 step = 0;
        if (kind == 0)
            step = x < 0.01 ? 2 : x < 0.012 ? 0 : 1;
        else if (kind == 1)
            step = x < 0.4 ? 1 : x < 0.6 ? 2 : x < 0.7 ? 3 : x < 0.8 ? 4
                 : x < 0.9 ? between(5, 8) : x < 0.98 ? 8 : between(9, 28);
        else
            step = x < 0.02 ? 6 : 5;
        if (nextPause < pauses.size() && t.back() + step >= pauses[nextPause].first)
            step += pauses[nextPause++].second;
        t.push_back(t.back() + step);
    }
    p.Span = t.back();
    // The fault lies at an ordinary step, not at a pause, so that the recording as it was is
    // known.
    size_t at = size_t(between(1, qint64(t.size()) - 2));
    while (at + 1 < t.size() && t[at] - t[at - 1] > 8)
        ++at;
    switch (p.Fault) {
    case 0: p.Amount = -3600; break;
    case 1: p.Amount = -qint64(18 * std::pow(kDay / 18.0, uniform())); break;
    case 2: p.Amount = between(600, kDay); break;
    case 3: p.Amount = qint64(60 * std::pow(kDay / 60.0, uniform())); break;
    default: break;
    }
    if (p.Fault <= 2)
        Moved(at, p.Amount)(t);
    else if (p.Fault == 3)
        t[0] += p.Amount;
    const char *kinds[] = {"1 s", "smart", "5 s"};
    const char *faults[] = {"the clock an hour back", "the clock back", "the clock forward", "the first time late",
                            "nothing wrong"};
    p.Story = std::string(kinds[kind]) + " recording of " + std::to_string(p.Span) + " s, " + std::to_string(t.size()) +
              " samples, " + std::to_string(pauses.size()) + " pauses; " + faults[p.Fault] + " " +
              std::to_string(p.Amount) + " s at sample " + std::to_string(p.Fault == 3 ? 0 : at);
    return p;
}

} // namespace

// Plausible recordings with one fault each, every kind of steps, fault and format once: no
// more than a few samples at one time, never backwards, every sample kept (a FIT session
// leaves out a first time past an hour after it), and the recording's own length (a step
// forward within a pause stays as one). The earlier rule, which judged each step by the
// times around it, piled more than a few samples on 5 of them (up to 3,573 at one time); its
// figures stand beside each case, and no case piles more now. (A chain of agreeing runs that
// needed no room for the runs it passed over piled on 20 of them, up to 4,588.)
TEST(RecordingTimes, PlausibleRecordingsPileNothing) {
    hvtest::TLocalZone zone("UTC");
    InitializeHVConstants();
    // Per seed: the most samples at one time and the samples piled on the one before, as the
    // earlier rule placed them.
    const struct {
        int Most, Piled;
    } before[] = {
        {2, 5}, {2, 7}, {3573, 3574}, {2, 4}, {3, 24},   // the clock an hour back, 1 s
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the clock an hour back, smart
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the clock an hour back, 5 s
        {2, 10}, {2, 5}, {2, 11}, {2, 16}, {2, 7},   // the clock back, 1 s
        {21, 20}, {1, 0}, {90, 89}, {127, 126}, {3, 2},   // the clock back, smart
        {1, 0}, {1, 0}, {334, 333}, {1, 0}, {1, 0},   // the clock back, 5 s
        {2, 6}, {2, 8}, {2, 19}, {2, 4}, {2, 4},   // the clock forward, 1 s
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the clock forward, smart
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the clock forward, 5 s
        {2, 16}, {2, 17}, {2, 2}, {2, 1}, {2, 9},   // the first time late, 1 s
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the first time late, smart
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // the first time late, 5 s
        {2, 5}, {2, 16}, {1, 0}, {2, 12}, {2, 4},   // nothing wrong, 1 s
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // nothing wrong, smart
        {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},   // nothing wrong, 5 s
    };
    for (unsigned seed = 0; seed < 75; ++seed) {
        const TPlausible p = Plausible(seed);
        const TFormat format = kFormats[seed % 5];
        SCOPED_TRACE(std::to_string(seed) + " " + Extension(format) + " " + std::to_string(int(format)) + ": " +
                     p.Story);
        const bool fit = format == TFormat::Fit;
        const std::vector<double> times = WrittenTimes(format, p.Offsets, p.Span + 1);
        // Only a FIT session leaves out what lies past an hour after it.
        const bool leftOut = fit && p.Fault == 3 && p.Amount > p.Span + 1 + 3600;
        ASSERT_EQ(times.size(), p.Offsets.size() - (leftOut ? 1 : 0));
        int most = 1, piled = 0;
        for (size_t i = 1, same = 1; i < times.size(); ++i) {
            ASSERT_GE(times[i], times[i - 1]) << i;
            same = times[i] == times[i - 1] ? same + 1 : 1;
            piled += same > 1;
            most = std::max(most, int(same));
        }
        EXPECT_LE(most, 3);
        EXPECT_LE(piled, before[seed].Piled);
        EXPECT_LE(most, before[seed].Most);
        // A step forward within a pause stays (a FIT session's pause is no longer than its own
        // time); any other fault, the recording lasts as it did.
        const bool pause = p.Fault == 2 && p.Amount <= (fit ? p.Span + 1 : kDay);
        const double duration = times.back() - times.front();
        EXPECT_NEAR(duration, double(p.Span + (pause ? p.Amount : 0)), 30);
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

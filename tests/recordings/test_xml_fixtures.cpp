// The XML converters and the history splitter on the real device files: every file converts
// or is refused with a reason, and what converts agrees with the file's own totals.
#include "XmlTestSupport.h"
#include "recordings/HVGarminHistory.h"
#include "recordings/HVUtilities_Converters.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

using hvtest::Element;
using hvtest::ReadBack;

namespace {

// Lists the files in a fixture folder that match any of the patterns, as full paths sorted by
// name; the list is empty when nothing matches, which each caller then treats as a failed test.
QStringList Files(const QString &AFolder, const QStringList &APatterns) {
    QStringList files;
    const QDir dir(hvtest::fixture(AFolder));
    for (const QString &name : dir.entryList(APatterns, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Reads the whole file; if it cannot be opened, a non-fatal failure is recorded and the test
// carries on with empty text.
std::string Bytes(const QString &APath) {
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// The first value of a tag in a text, as a number.
double First(const QString &AText, const QString &ATag) {
    // Only the first match is used, and only a bare tag with no attributes. A missing tag gives an
    // empty capture, which converts to 0. For example, "<dist> 12.5 </dist>" gives 12.5.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(ATag));
    return re.match(AText).captured(1).trimmed().toDouble();
}

} // namespace

TEST(XMLFixtures, TCXSessionsAgreeWithTheirLaps) {
    HV_REQUIRE_FIXTURES();
    hvtest::TLocalZone zone("UTC");
    const QStringList files = Files(QStringLiteral("tcx"), {QStringLiteral("*.tcx")});
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        TGarminHistory history;
        QString error;
        if (!history.SplitHistoryFile(file, &error)) {
            ADD_FAILURE() << "split: " << error.toStdString();
            continue;
        }
        // Each TCX fixture must split into exactly one session; otherwise the whole test stops
        // here.
        ASSERT_EQ(history.Sessions.size(), 1u);
        std::string out;
        const TGarminSession &s = history.Sessions[0];
        ASSERT_TRUE(history.SessionText(s.ExerciseSport, s.ExerciseStartIndex, s.ExerciseEndIndex, s.Offset,
                                        s.ExerciseDateTime, out, &error))
            << error.toStdString();
        // The file's own totals: the laps' times and distances.
        const QString text = QString::fromStdString(Bytes(file));
        // Totals built from the file's own laps, to compare against the converted output.
        qint64 seconds = 0;
        double metres = 0;
        int laps = 0;
        // The lazy match with DotMatchesEverythingOption stops each lap at its own closing tag,
        // even across lines.
        const QRegularExpression lap(QStringLiteral("<Lap StartTime[^>]*>(.*?)</Lap>"),
                                     QRegularExpression::DotMatchesEverythingOption);
        // The loop's increment counts the laps, once per match.
        for (auto it = lap.globalMatch(text); it.hasNext(); ++laps) {
            const QString block = it.next().captured(1);
            // Each lap's time is rounded before it is added, while distances are summed first and
            // rounded once at the end.
            seconds += Round(First(block, QStringLiteral("TotalTimeSeconds")));
            metres += First(block, QStringLiteral("DistanceMeters"));
        }
        // The converter's totals must equal the sums taken from the file.
        EXPECT_EQ(Element(out, "duration").toLongLong(), seconds);
        EXPECT_EQ(Element(out, "distance").toLongLong(), Round(metres));
        QString readError;
        const THeartData data = ReadBack(out, &readError);
        EXPECT_TRUE(readError.isEmpty()) << readError.toStdString();
        EXPECT_EQ(int(data.Laps.size()), laps);
        qsizetype timed = 0;
        // The split drops the text before the first trackpoint. A trackpoint is counted only if a
        // Time tag comes before its closing tag, so points without a time are not expected in the
        // read-back.
        for (const QString &point : text.split(QStringLiteral("<Trackpoint>")).mid(1))
            timed += point.left(point.indexOf(QStringLiteral("</Trackpoint>"))).contains(QStringLiteral("<Time>"));
        EXPECT_EQ(qsizetype(data.Time.size()), timed);
    }
}

TEST(XMLFixtures, GPXFilesConvertOrAreRefused) {
    HV_REQUIRE_FIXTURES();
    const QStringList files = Files(QStringLiteral("gpx"), {QStringLiteral("*.gpx")});
    ASSERT_FALSE(files.isEmpty());
    int converted = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::string text = Bytes(file);
        std::string out;
        QString error;
        // A refused file must come with a reason; the loop then goes on to the next file.
        if (!ConvertGPXText(text, QStringLiteral("Cycling"), out, &error)) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ++converted;
        QString readError;
        const THeartData data = ReadBack(out, &readError);
        EXPECT_TRUE(readError.isEmpty()) << readError.toStdString();
        size_t points = 0;
        // Counts every occurrence of the raw tag text. The next search starts one character past
        // the last hit, so no hit is counted twice.
        for (size_t p = text.find("<trkpt"); p != std::string::npos; p = text.find("<trkpt", p + 1))
            ++points;
        // Every track point in the file must come back as one timed sample.
        EXPECT_EQ(data.Time.size(), points);
        EXPECT_GE(data.SessionDistance, 0);
    }
    // At least four of the GPX fixtures must actually convert; the rest may be refused.
    EXPECT_GE(converted, 4);
}

TEST(XMLFixtures, PWXFilesAgreeWithTheirSummaries) {
    HV_REQUIRE_FIXTURES();
    // PWX files from both fixture folders go through both PWX converters.
    const QStringList files =
        Files(QStringLiteral("pwx"), {QStringLiteral("*.pwx")}) + Files(QStringLiteral("timex"), {QStringLiteral("*.pwx")});
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::string text = Bytes(file);
        const QString qtext = QString::fromStdString(text);
        std::string timex, trainer;
        QString error;
        ASSERT_TRUE(ConvertTimexPWXText(text, timex, &error)) << error.toStdString();
        ASSERT_TRUE(ConvertCompuTrainerPWXText(text, trainer, &error)) << error.toStdString();
        // The cast to qint64 truncates the summary value, so 3599.9 is compared as 3599.
        EXPECT_EQ(Element(timex, "duration").toLongLong(), qint64(First(qtext, QStringLiteral("duration"))));
        EXPECT_EQ(Element(timex, "distance").toLongLong(), qint64(First(qtext, QStringLiteral("dist"))));
        // The CompuTrainer distance is compared with the dist value inside the last sample;
        // searching from the last sample tag makes First find that value.
        const qsizetype lastSample = qtext.lastIndexOf(QStringLiteral("<sample>"));
        EXPECT_EQ(Element(trainer, "distance").toLongLong(),
                  qint64(First(qtext.mid(lastSample), QStringLiteral("dist"))));
        for (const std::string *out : {&timex, &trainer}) {
            QString readError;
            const THeartData data = ReadBack(*out, &readError);
            EXPECT_TRUE(readError.isEmpty()) << readError.toStdString();
            // Both outputs must hold one time for each sample tag in the file.
            EXPECT_EQ(qsizetype(data.Time.size()), qtext.count(QStringLiteral("<sample>")));
        }
        // Only the Timex output is checked for one lap per segment.
        EXPECT_EQ(qsizetype(ReadBack(timex).Laps.size()), qtext.count(QStringLiteral("<segment>")));
    }
}

TEST(XMLFixtures, PolarXMLFilesConvertOrAreRefused) {
    HV_REQUIRE_FIXTURES();
    // Both extensions are read, and no minimum count is required. A converted file must read back
    // without error; a refused file must give a reason.
    for (const QString &file : Files(QStringLiteral("polar_xml"), {QStringLiteral("*.xml"), QStringLiteral("*.ped")})) {
        SCOPED_TRACE(file.toStdString());
        std::string out;
        QString error;
        if (ConvertPolarXMLText(Bytes(file), QStringLiteral("Running"), out, &error)) {
            QString readError;
            ReadBack(out, &readError);
            EXPECT_TRUE(readError.isEmpty()) << readError.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

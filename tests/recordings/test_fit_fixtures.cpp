// The FIT decoder on the real device files: every activity converts and agrees with its own
// session message and its number of records; every file damaged on purpose fails cleanly.
#include "recordings/Unit_GarminFit.h"
#include "foundation/HVConstants.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <optional>

namespace {

// What a plain walk over the messages finds, independent of the decoder: the number of
// record and lap messages and the first session's timer time (ms) and distance (cm).
struct TFitCensus {
    // Set false when a declared size or a message runs past the end of the bytes.
    bool Valid = true;
    // Every session message is counted, but only the first one's fields are read.
    int Records = 0, Laps = 0, Sessions = 0;
    // These stay empty when the field is missing, is not four bytes long, or holds 0xFFFFFFFF.
    std::optional<quint32> TimerTime, Distance;
};

// The walk goes through each file of a chain with its own table of local definitions. It counts
// the data messages by global number and stops at the first file that does not fit.
TFitCensus Census(const QByteArray &ABytes) {
    TFitCensus census;
    // Bytes are read unsigned so that values above 0x7F do not turn negative.
    const auto *b = reinterpret_cast<const quint8 *>(ABytes.constData());
    const qsizetype size = ABytes.size();
    // Fields holds the number, size and byte offset of each field. Size is the whole data message,
    // developer bytes included.
    struct TDefinition {
        int Global = -1;
        bool Big = false;
        int Size = 0;
        QList<std::array<int, 3>> Fields;
    };
    // This assembles ASize bytes in either order. The bytes 0x34 0x12 give 0x1234 little-endian
    // and 0x3412 big-endian.
    const auto load = [&](qsizetype APos, int ASize, bool ABig) {
        quint64 v = 0;
        for (int i = 0; i < ASize; ++i)
            v |= quint64(b[APos + i]) << (8 * (ABig ? ASize - 1 - i : i));
        return v;
    };
    qsizetype pos = 0;
    // Past the first file, a further file is read only if its header has ".FIT" at offset 8, so
    // trailing junk ends the walk.
    while (size - pos >= 12 && (pos == 0 || ABytes.mid(pos + 8, 4) == ".FIT")) {
        // The file ends at the header length, taken from the first byte, plus the 32-bit
        // little-endian data size at offset 4.
        const qsizetype end = pos + b[pos] + qsizetype(load(pos + 4, 4, false));
        if (end > size)
            return census.Valid = false, census;
        // Sixteen local types, cleared for each chained file.
        TDefinition local[16];
        for (qsizetype p = pos + b[pos]; p < end;) {
            const int header = b[p++];
            // The high bit clear and 0x40 set mark a definition. Every other header is a data
            // message.
            if (!(header & 0x80) && (header & 0x40)) {
                TDefinition &d = local[header & 0x0F];
                d = {};
                // The byte after the reserved one selects big-endian when it is 1. The global
                // number that follows is read in that order.
                d.Big = b[p + 1] == 1;
                d.Global = int(load(p + 2, 2, d.Big));
                const int count = b[p + 4];
                p += 5;
                // Each field entry is three bytes. The running size is stored as the field's
                // offset before it grows.
                for (int i = 0; i < count; ++i, p += 3) {
                    d.Fields.append({b[p], b[p + 1], d.Size});
                    d.Size += b[p + 1];
                }
                // Developer fields only add to the message size; their content is never read.
                if (header & 0x20) {
                    const int developer = b[p++];
                    for (int i = 0; i < developer; ++i, p += 3)
                        d.Size += b[p + 1];
                }
                continue;
            }
            // A compressed-timestamp header (high bit set) keeps its local type in bits 5 and 6. A
            // normal header keeps it in the low four bits.
            const TDefinition &d = local[header & 0x80 ? (header >> 5) & 3 : header & 0x0F];
            // An undefined local type, or a message longer than the rest of the data, makes the
            // census invalid.
            if (d.Global < 0 || p + d.Size > end)
                return census.Valid = false, census;
            census.Records += d.Global == 20;
            census.Laps += d.Global == 19;
            // The post-increment is zero only for the first session, so later sessions are counted
            // but not read.
            if (d.Global == 18 && census.Sessions++ == 0) {
                for (const auto &[number, fieldSize, offset] : d.Fields) {
                    // The four bytes at the field's offset are read first; the size check then
                    // keeps only four-byte fields.
                    const quint32 v = quint32(load(p + offset, 4, d.Big));
                    if (fieldSize == 4 && v != 0xFFFFFFFF && number == 8)
                        census.TimerTime = v;
                    if (fieldSize == 4 && v != 0xFFFFFFFF && number == 9)
                        census.Distance = v;
                }
            }
            p += d.Size;
        }
        // The two bytes after each file's data, the check sum, are skipped to reach the next
        // header.
        pos = end + 2;
    }
    return census;
}

// The files the fixtures' README marks as damaged on purpose.
QSet<QString> NegativeFiles() {
    QSet<QString> names;
    QFile readme(hvtest::fixture("README.md"));
    if (readme.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString &line : QString::fromUtf8(readme.readAll()).split('\n')) {
            const QStringList cells = line.split('|');
            // More than four cells means the row reaches a closing bar after the mark.
            if (cells.size() > 4 && cells[1].trimmed() == "fit" && cells[3].trimmed() == "NEGATIVE")
                names << cells[2].trimmed();
        }
    return names;
}

} // namespace

TEST(FitFixtures, EveryActivityConvertsAndEveryDamagedFileFails) {
    HV_REQUIRE_FIXTURES();
    InitializeHVConstants();
    // Files are taken in name order, so failures appear in the same order on every run.
    const QStringList files = QDir(hvtest::fixture("fit")).entryList({"*.fit"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    const QSet<QString> negative = NegativeFiles();
    ASSERT_FALSE(negative.isEmpty());
    const QString out = hvtest::homeDir() + "/Files/";
    QDir().mkpath(out);
    int activities = 0;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(hvtest::fixture("fit/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const TFitCensus census = Census(file.readAll());
        // The expected recording takes the source name with ".fit" replaced by ".gf3".
        const QString gf3 = out + QString(name).replace(".fit", ".gf3");
        hvtest::dialogs().shown.clear();
        QString written;
        const bool converted = ConvertFitFile(file.fileName(), out, written);

        // A failure is expected for a file the README marks, one the walk rejects, or one with
        // neither a session nor a record.
        if (negative.contains(name) || !census.Valid || census.Sessions + census.Records == 0) {
            // Damaged, or no activity at all: the log, the message and no recording.
            EXPECT_FALSE(converted);
            EXPECT_FALSE(QFile::exists(gf3));
            EXPECT_TRUE(QFile::exists(gf3 + ".err"));
            ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
            EXPECT_EQ(hvtest::dialogs().shown[0].text, UnsupportedFileMessage);
            // A file marked as damaged must also break the independent walk. This flags a README
            // entry that no longer matches its file.
            EXPECT_FALSE(negative.contains(name) && census.Valid) << "a damaged file walks cleanly";
            continue;
        }
        ++activities;
        ASSERT_TRUE(converted);
        EXPECT_EQ(written, gf3);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
        THeartData d;
        QString error;
        ASSERT_TRUE(ReadHeartDataFile(written, {}, d, &error)) << error.toStdString();
        // Records far outside the session (a device clock's jump) or before its start are
        // left out; the others are all there.
        static const QMap<QString, int> leftOut{{"2013-04-11-17-32-50.fit", 14},
                                                {"activity-large-fenxi2-multisport.fit", 2700}};
        // Names missing from the map give 0 through QMap::value, so every other activity must keep
        // all its records.
        EXPECT_EQ(int(d.Time.size()), census.Records - leftOut.value(name));
        EXPECT_EQ(int(d.Laps.size()), census.Laps);
        if (census.Distance) {
            // The session distance in centimetres, rounded to metres: 123456 cm gives 1235.
            EXPECT_EQ(d.SessionDistance, Round(*census.Distance / 100.0));
        }
        // Only timer times under one day are compared. The duration is a fraction of a day, and
        // multiplying by SecsPerDay gives seconds, so 3000 ms compares as 3.
        if (census.TimerTime && *census.TimerTime < 86400000) {
            EXPECT_EQ(Round(d.ExerciseDuration * SecsPerDay), Round(*census.TimerTime / 1000.0));
        }
        // The samples begin at the start.
        ASSERT_FALSE(d.Time.empty());
        // Sample times count from the start, so the first lies within a minute of it.
        EXPECT_LT(d.Time.front(), 60);
    }
    // At least ten files must have converted as activities, so a folder left with only damaged
    // files fails.
    EXPECT_GE(activities, 10);
}

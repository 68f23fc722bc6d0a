// A file of which nothing reads is refused by the import of every device kind: its message,
// naming the file, and no exercise or copy left behind. A FIT file keeps its decode log beside
// the recordings, named in the message.
#include "HeartImportFixture.h"
#include "../recordings/FitTestBuilder.h"
#include "editor/Form_Maintenance_Polar.h"

#include <QApplication>
#include <QTimer>
#include <random>

namespace heart_import_refusals_test {

namespace {

QByteArray FileBytes(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes of no format, the same in every run.
QByteArray RandomBytes() {
    std::mt19937 random(20240501);
    QByteArray bytes(4096, '\0');
    for (char &c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// Every file of the heart-files folder.
QStringList FolderFiles() { return QDir(GetFilesFolder()).entryList(QDir::Files | QDir::Hidden); }

// A modal window a reader might open for a file it took (a session choice) is closed unseen.
struct TCloseModals {
    QTimer timer;
    TCloseModals() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer.start(50);
    }
};

} // namespace

// A route of GPS points: text of a format that is no device export of the other kinds.
const QByteArray kGpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx version=\"1.1\" creator=\"test\">\r\n"
                        "<trk>\r\n<name>Morning ride</name>\r\n<trkseg>\r\n"
                        "<trkpt lat=\"51.50\" lon=\"-0.10\"><ele>12</ele><time>2024-05-01T06:30:00Z</time></trkpt>\r\n"
                        "<trkpt lat=\"51.51\" lon=\"-0.11\"><ele>14</ele><time>2024-05-01T06:30:10Z</time></trkpt>\r\n"
                        "<trkpt lat=\"51.52\" lon=\"-0.12\"><ele>15</ele><time>2024-05-01T06:30:20Z</time></trkpt>\r\n"
                        "<trkpt lat=\"51.53\" lon=\"-0.13\"><ele>13</ele><time>2024-05-01T06:30:30Z</time></trkpt>\r\n"
                        "<trkpt lat=\"51.54\" lon=\"-0.14\"><ele>11</ele><time>2024-05-01T06:30:40Z</time></trkpt>\r\n"
                        "</trkseg>\r\n</trk>\r\n</gpx>\r\n";

struct HeartImportRefusals : HeartImportTest {};

// Every kind of the import dialog, by each of its patterns: an empty file and random bytes
// under the kind's own extension; and under their own, a binary recording of another format
// (FIT; an SLG file for the kind that reads FIT) and a text one (GPX; a Polar file for the kind
// that reads GPX).
TEST_F(HeartImportRefusals, AFileOfWhichNothingReadsIsRefusedByEveryKind) {
    Options.HRIgnoreDuplicates = false;
    TCloseModals closer;
    const QByteArray fit = FileBytes(hvtest::testDataDir() + "/fit/activity.fit");
    const QByteArray slg = FileBytes(hvtest::testDataDir() + "/slg/two.slg");
    const QByteArray hrm = FileBytes(hvtest::testDataDir() + "/polar/14030501.hrm");
    ASSERT_FALSE(fit.isEmpty());
    ASSERT_FALSE(slg.isEmpty());
    ASSERT_FALSE(hrm.isEmpty());
    const QByteArray random = RandomBytes();
    int n = 0;
    for (int index = 1; index <= HeartImportKindCount; ++index) {
        const QStringList patterns = QString(HeartImportRow(index)->Patterns).split(';');
        const struct {
            const char *what;
            QString name;   // "*": the kind's own extensions, one file each
            QByteArray bytes;
        } files[] = {
            {"an empty file", "empty*", {}},
            {"random bytes", "random*", random},
            {"a binary file of another format", index == hiGarmin ? "other.slg" : "other.fit",
             index == hiGarmin ? slg : fit},
            {"a text file of another format", index == hiGPX ? "other.hrm" : "other.gpx", index == hiGPX ? hrm : kGpx},
        };
        for (const auto &f : files) {
            // An SLG file is a count of sessions and their records; the FIT file's bytes
            // there count none, which the SLG reader shows as an empty list.
            if (index == hiSLG && f.bytes == fit)
                continue;
            QStringList names;
            for (const QString &pattern : patterns)
                names << QString(f.name).replace("*", pattern.mid(1));
            names.removeDuplicates();
            for (const QString &name : names) {
                SCOPED_TRACE(std::string(f.what) + " " + name.toStdString() + " as " + HeartImportRow(index)->Label);
                QDir(GetFilesFolder()).removeRecursively();
                QDir().mkpath(GetFilesFolder());
                Master()->EmptyDataSet();
                hvtest::dialogs().shown.clear();
                const QString file = WriteFile(QString("in%1/").arg(++n) + name, f.bytes);
                Import({file}, index);

                EXPECT_EQ(Master()->RecordCount(), 0);
                const QString left = FolderFiles().join(' ');
                const QString texts = hvtest::dialogs().texts().join('|');
                if (index == hiPolarDay) {
                    EXPECT_EQ(texts.toStdString(), PolarDayFileProblemMessage.toStdString());
                } else if (index == hiGarmin && ExtractFileExt(file) == ".fit") {
                    // The decode log stays beside the recordings, and the message names it.
                    const QString log = GetFilesFolder() + ChangeFileExt(name, ".gf3") + ".err";
                    EXPECT_EQ(left.toStdString(), ExtractFileName(log).toStdString());
                    EXPECT_EQ(texts.toStdString(), Refused(file, log).toStdString());
                    EXPECT_TRUE(FileBytes(log).contains("Error: ")) << FileBytes(log).toStdString();
                    continue;
                } else if (index == hiGarminConnect && texts.startsWith("No exercise")) {
                    // Its own message, which names the file.
                    EXPECT_EQ(hvtest::dialogs().texts().size(), 1) << texts.toStdString();
                    EXPECT_TRUE(texts.contains(name)) << texts.toStdString();
                } else {
                    EXPECT_EQ(texts.toStdString(), Refused(file).toStdString());
                }
                EXPECT_EQ(left.toStdString(), "");
            }
        }
    }
}

// Real files of a maker's other variants, chosen with the maker's kind: nothing of them reads,
// so each is refused. The maker's text export beside them still gives its exercise.
TEST_F(HeartImportRefusals, AMakersBinaryFileIsRefusedWhereItsTextExportReads) {
    HV_REQUIRE_FIXTURES();
    Options.HRIgnoreDuplicates = false;
    const struct {
        int index;
        const char *file;
    } cases[] = {
        {hiCompuTrainer, "computrainer/LutherG_The Rookie-2015-11-22-02-25-03.3dp"},
        {hiSRM, "srm/2009_12_21_05_42_14.srm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        const QString file = hvtest::fixture(c.file);
        Import({file}, c.index);
        EXPECT_EQ(hvtest::dialogs().texts().join('|').toStdString(), Refused(file).toStdString());
        EXPECT_EQ(Master()->RecordCount(), 0);
        EXPECT_EQ(FolderFiles().join(' ').toStdString(), "");
    }

    hvtest::dialogs().shown.clear();
    Import({hvtest::fixture("computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt")},
           hiCompuTrainer);
    EXPECT_TRUE(hvtest::dialogs().texts().isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
    ASSERT_EQ(Master()->RecordCount(), 1);
    Master()->First();
    EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), "2010-09-27-20-46-34.cpt");
    EXPECT_GT(Tables()->dsPomvexDuration->AsDateTime(), EncodeTime(0, 20, 0, 0));
}

// A FIT file that reads leaves its recording alone, or with the log of what was wrong in it
// beside it; a refused one its decode log. Refused twice, the second log takes a name of its
// own, and a recording stored afterwards leaves both as they are.
TEST_F(HeartImportRefusals, AFitFilesDecodeLogStaysOnlyWhenThereIsSomethingToSendIn) {
    using namespace fittest;
    Options.HRIgnoreDuplicates = false;
    const QByteArray sound =
        TFitBuilder().Define(0, 20, {{253, 4, kUint32}, {3, 1, kUint8}}).Data(0, {T0, 90}).Data(0, {T0 + 1, 91}).File();
    QByteArray crc = sound;
    crc[crc.size() - 1] = char(crc[crc.size() - 1] ^ 0x55);   // a wrong check sum, read all the same
    const QByteArray cut = sound.left(sound.size() - 8);       // ends inside a message

    const struct {
        const char *name;
        bool fresh;   // an empty heart-files folder first
        QByteArray bytes;
        QString log;   // the log the message names
        QStringList left;
        int rows;
    } steps[] = {
        {"a sound file", true, sound, {}, {"ride.gf3"}, 1},
        {"a wrong check sum", true, crc, {}, {"ride.gf3", "ride.gf3.err"}, 1},
        {"a file cut short", true, cut, "ride.gf3.err", {"ride.gf3.err"}, 0},
        {"cut short again", false, cut, "ride.gf3.2.err", {"ride.gf3.2.err", "ride.gf3.err"}, 0},
        {"then a sound one", false, sound, {}, {"ride.gf3", "ride.gf3.2.err", "ride.gf3.err"}, 1},
    };
    QMap<QString, QByteArray> logs;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.fresh) {
            QDir(GetFilesFolder()).removeRecursively();
            QDir().mkpath(GetFilesFolder());
        }
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        const QString file = WriteFile("in/ride.fit", step.bytes);
        Import({file}, hiGarmin);
        EXPECT_EQ(Master()->RecordCount(), step.rows);
        EXPECT_EQ(FolderFiles().join(' ').toStdString(), step.left.join(' ').toStdString());
        if (!step.log.isEmpty()) {
            const QString log = GetFilesFolder() + step.log;
            EXPECT_EQ(hvtest::dialogs().texts().join('|').toStdString(), Refused(file, log).toStdString());
            EXPECT_TRUE(FileBytes(log).contains("Error: ")) << FileBytes(log).toStdString();
            logs[step.log] = FileBytes(log);
        } else {
            EXPECT_TRUE(hvtest::dialogs().texts().isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
        }
        if (step.bytes == crc) {
            EXPECT_TRUE(FileBytes(GetFilesFolder() + "ride.gf3.err").startsWith("Warning: "));
        }
    }
    // The refusals' logs as they were written.
    for (auto it = logs.begin(); it != logs.end(); ++it)
        EXPECT_EQ(FileBytes(GetFilesFolder() + it.key()), it.value()) << it.key().toStdString();
}

} // namespace heart_import_refusals_test

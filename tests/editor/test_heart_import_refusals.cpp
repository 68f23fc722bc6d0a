// A file of which nothing reads is refused by the import of every device kind: its message,
// naming the file, and no exercise or copy left behind. A FIT file keeps its decode log beside
// the recordings, named in the message.
#include "HeartImportFixture.h"
#include "../recordings/FitTestBuilder.h"
#include "editor/Form_Maintenance_Polar.h"
#include "recordings/HVUtilities_Rows.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <map>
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

struct HeartImportRefusals : HeartImportTest {
    // Imports AFile as kind AIndex into an empty diary and heart-files folder: it is refused
    // with the kind's message, which names the file, and leaves no exercise and nothing in
    // the folder but the decode log of a file taken for FIT, which the message names.
    void ExpectRefused(int AIndex, const QString &AFile) {
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        Import({AFile}, AIndex);

        EXPECT_EQ(Master()->RecordCount(), 0);
        const QString left = FolderFiles().join(' ');
        const QString texts = hvtest::dialogs().texts().join('|');
        if (AIndex == hiPolarDay) {
            EXPECT_EQ(texts.toStdString(), PolarDayFileProblemMessage.toStdString());
        } else if (AIndex == hiGarmin && ExtractFileExt(AFile) == ".fit") {
            const QString log = GetFilesFolder() + ChangeFileExt(ExtractFileName(AFile), ".gf3") + ".err";
            EXPECT_EQ(left.toStdString(), ExtractFileName(log).toStdString());
            EXPECT_EQ(texts.toStdString(), Refused(AFile, log).toStdString());
            EXPECT_TRUE(FileBytes(log).contains("Error: ")) << FileBytes(log).toStdString();
            return;
        } else {
            EXPECT_EQ(texts.toStdString(), Refused(AFile).toStdString());
        }
        EXPECT_EQ(left.toStdString(), "");
    }

    // ABytes written under the name AStem and each extension of the patterns of kind AIndex,
    // each in a folder of its own.
    QStringList UnderPatterns(int AIndex, const QString &AStem, const QByteArray &ABytes) {
        QStringList files;
        QStringList exts;
        for (const QString &pattern : QString(HeartImportRow(AIndex)->Patterns).split(';'))
            exts << pattern.mid(1);
        exts.removeDuplicates();
        for (const QString &ext : exts)
            files << WriteFile(QString("in%1/").arg(++FFolder) + AStem + ext, ABytes);
        return files;
    }

private:
    int FFolder = 0;
};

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
                ExpectRefused(index, WriteFile(QString("in%1/").arg(++n) + name, f.bytes));
            }
        }
    }
}

// Real recordings and exports of the other formats, a file of no format, and a file of only
// the kind's own header, chosen with every kind under each of its patterns: each is refused,
// and nothing of it stays in the diary or beside the recordings. A format is left out only
// for the kinds that read it (a PWX file with the two kinds that convert it, by its own
// extension).
TEST_F(HeartImportRefusals, AFileOfAnotherFormatIsRefusedByEveryKind) {
    HV_REQUIRE_FIXTURES();
    Options.HRIgnoreDuplicates = false;
    TCloseModals closer;
    struct TReader {
        int index;
        const char *ext = nullptr;   // only under this extension
    };
    const struct {
        const char *file;   // "data:" a file of tests/data, else a real device file
        std::vector<TReader> readers;
    } others[] = {
        {"computrainer/LutherG_The Rookie-2015-11-22-02-25-03.3dp", {}},
        {"computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt", {{hiCompuTrainer}}},
        {"fit/Edge810-Vector-2013-08-16-15-35-10.fit", {{hiGarmin}}},
        {"gpx/bike-tour-gpsies.gpx", {{hiGPX}}},
        {"hac4/pailheres.tur", {{hiHAC4}}},
        {"hac4/testdatafile.dat", {{hiHAC4}}},
        {"hrm/s610-sample.hrm", {{hiPolar}}},
        {"ibike/2010_02_02_13_09_11.csv", {{hiiBike}}},
        {"kettler/Training 17.04.2021 18h37m58s.xml", {}},
        {"moxy_csv/peripedal_3min_1.csv", {{hiMoxy}}},
        {"polar_xml/rs200sd-sample.xml", {{hiPolarXML}}},
        {"powertap/2009_07_10_17_55_06.csv", {{hiPowerTap}}},
        // The Polar XML converter takes the summary's tags wherever they stand, a PWX file's too.
        {"pwx/10kUNLP2014-Garmin15.pwx", {{hiTimex, ".pwx"}, {hiCompuTrainer, ".pwx"}, {hiPolarXML}}},
        {"srm/2009_12_21_05_42_14.srm", {}},
        {"suunto_xml/Ambit3-lap-swimming.sml", {}},
        {"tcx/2009_01_09_11_13_14.tcx", {{hiGarmin}}},
        {"timex/Timex20100618201200_1.pwx", {{hiTimex, ".pwx"}, {hiCompuTrainer, ".pwx"}, {hiPolarXML}}},
        {"data:cardio/z120523_101530.raw", {{hiRaw}}},
        {"data:cateye/ride.csv", {{hiCateye}}},
        {"data:garminconnect/activities.csv", {{hiGarminConnect}}},
        {"data:hac4/tour.txt", {{hiHAC4}}},
        {"data:heartdata/laps-and-samples.gf3", {}},
        {"data:import/two-exercises.fbe", {{hiSuunto, ".fbe"}}},
        {"data:kettler/tour.csv", {{hiKettler}}},
        {"data:moxy/ride.csv", {{hiMoxy}}},
        {"data:poolmate/pool.csv", {{hiPoolMate}}},
        {"data:powertap/version.csv", {{hiPowerTap}}},
        {"data:sl2/session.sl2", {{hiSLG}}},
        {"data:slg/two.slg", {{hiSLG}}},
        {"data:srm/ride.txt", {{hiSRM}}},
        {"data:suunto/run.sdf", {{hiSuunto}}},
        {"data:timex/run_km.csv", {{hiTimex}}},
        {"data:trainers/comma_2011-03-15-08-30-00.txt", {{hiCompuTrainer}}},
        {"data:trainers/ride.rtf", {{hiTacx}}},
        {"data:fuzz/polarday/two-exercises.pdd", {{hiPolarDay}}},
    };
    const auto bytesOf = [](const QString &AFile) {
        return FileBytes(AFile.startsWith("data:") ? hvtest::testDataDir() + "/" + AFile.mid(5)
                                                   : hvtest::fixture(AFile));
    };
    // The kinds' own headers without a sample: the lines before the first one.
    const QByteArray tacx = bytesOf("data:trainers/ride.rtf");
    const auto lines = [&](const char *AFile, int ACount) {
        return DecodeLines(bytesOf(AFile)).mid(0, ACount).join("\r\n").toUtf8() + "\r\n";
    };
    const std::map<int, QByteArray> headers = {
        {hiPowerTap, lines("data:powertap/ride.csv", 1)},
        {hiHAC4, lines("data:hac4/tour.txt", 1)},
        {hiSRM, lines("data:srm/ride.txt", 3)},
        {hiCateye, lines("data:cateye/ride.csv", 6)},
        {hiTacx, tacx.left(tacx.indexOf("0\\tab 0:00:01")) + "}"},
        {hiCompuTrainer, lines("data:trainers/comma_2011-03-15-08-30-00.txt", 3)},
        {hiKettler, lines("data:kettler/tour.csv", 4)},
        {hiiBike, lines("data:ibike/ride.csv", 6)},
        {hiPoolMate, lines("data:poolmate/pool.csv", 1)},
        {hiMoxy, lines("data:moxy/ride.csv", 5)},
    };

    // A name that holds a start, as the PowerTap and CompuTrainer software name their files:
    // the import has no need to name the stored copy by the clock.
    const QString kStem = "ride 2012-05-23-10-15-30";
    for (int index = 1; index <= HeartImportKindCount; ++index) {
        const std::string kind = HeartImportRow(index)->Label;
        for (const auto &other : others) {
            const QString file = other.file;
            const QByteArray bytes = bytesOf(file);
            ASSERT_FALSE(bytes.isEmpty()) << other.file;
            // Bytes that count no SLG session the SLG reader shows as an empty list, as above.
            if (index == hiSLG && bytes.mid(6, 2) == QByteArray(2, '\0'))
                continue;
            for (const QString &chosen : UnderPatterns(index, kStem, bytes)) {
                const bool read = std::any_of(other.readers.begin(), other.readers.end(), [&](const TReader &r) {
                    return r.index == index && (!r.ext || ExtractFileExt(chosen) == r.ext);
                });
                if (read)
                    continue;
                SCOPED_TRACE(file.toStdString() + " as " + ExtractFileName(chosen).toStdString() + ", " + kind);
                ExpectRefused(index, chosen);
            }
        }
        for (const QString &chosen : UnderPatterns(index, kStem, "Shopping list\r\nMilk\r\nBread\r\n")) {
            SCOPED_TRACE("three lines of text as " + ExtractFileName(chosen).toStdString() + ", " + kind);
            ExpectRefused(index, chosen);
        }
        const auto header = headers.find(index);
        if (header == headers.end())
            continue;
        for (const QString &chosen : UnderPatterns(index, kStem, header->second)) {
            SCOPED_TRACE("its header alone as " + ExtractFileName(chosen).toStdString() + ", " + kind);
            ExpectRefused(index, chosen);
        }
    }

    // A Garmin Connect export of its header lines alone reads, and holds no exercise.
    const QString connect = UnderPatterns(hiGarminConnect, kStem, lines("data:garminconnect/activities.csv", 3))[0];
    hvtest::dialogs().shown.clear();
    Import({connect}, hiGarminConnect);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"Successfully imported 0 Garmin Connect exercise(s)"});
    EXPECT_EQ(Master()->RecordCount(), 0);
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

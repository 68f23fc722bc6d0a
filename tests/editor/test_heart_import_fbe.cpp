// A Suunto FBE archive is read only from where its own import extracted it: what an import
// that was ended unfinished left in the temporary folder is never imported, and is removed. An
// archive that cannot be read, or holds no "data.xml", is a file the import cannot read; a disk
// that fills while the archive is copied or extracted is said with the system's reason.
// Nothing the import extracted stays when it ends.
#include "HeartImportFixture.h"
#include "platform/ui/WritableFile.h"
#include "support/FileSizeLimit.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <zip.h>

namespace heart_import_fbe_test {

// One exercise of an FBE "data.xml": its date ("dd.mm.yyyy") and start time ("hh:mm:ss").
// Lines end in CR LF, as the start time's place in it counts them.
QByteArray Exercise(const char *ADate, const char *ATime) {
    return QByteArray("<Exercise>\r\n<StartDate>") + ADate + "</StartDate>\r\n<StartTime>" + ATime +
           "</StartTime>\r\n<Measurement><HR>120</HR></Measurement>\r\n"
           "<TrainingCoachExercise></TrainingCoachExercise>\r\n</Exercise>\r\n";
}

QByteArray DataXml(const QList<QByteArray> &AExercises, const QByteArray &AFiller = {}) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Log>\n";
    for (const QByteArray &e : AExercises)
        xml += e;
    return xml + AFiller + "</Log>\n";
}

// A zip archive of the entries (name, bytes), as Suunto's software writes an FBE file;
// AStored: without compression.
QByteArray Archive(const QList<QPair<QByteArray, QByteArray>> &AEntries, bool AStored = false) {
    const QString path = hvtest::homeDir() + "/making.zip";
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return {};
    for (const auto &[name, bytes] : AEntries) {
        const zip_int64_t entry =
            zip_file_add(zip, name.constData(), zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
        EXPECT_GE(entry, 0);
        if (AStored && entry >= 0)
            zip_set_file_compression(zip, zip_uint64_t(entry), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    QFile f(path);
    const QByteArray out = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QFile::remove(path);
    return out;
}

// Everything in the temporary folder.
std::string TempFiles() {
    QStringList out;
    QDirIterator it(GetTempFolder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(GetTempFolder()).relativeFilePath(it.next());
    out.sort();
    return out.join(", ").toStdString();
}

struct HeartImportFbe : HeartImportTest {
    void SetUp() override {
        HeartImportTest::SetUp();
        StandInFbeConverter();
    }

    static void Put(const QString &APath, const QByteArray &ABytes) {
        ASSERT_TRUE(QDir().mkpath(ExtractFilePath(APath)));
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }

    // What a killed import left: "data.xml" extracted loose into the temporary folder, and an
    // extraction folder of its own, each holding an exercise of its own.
    void LeaveWhatAKilledImportLeft() {
        Put(GetTempFolder() + "data.xml", DataXml({Exercise("02.02.2014", "08:00:00")}));
        Put(GetTempFolder() + "fbe_Left01/extracted/data.xml", DataXml({Exercise("03.02.2014", "09:00:00")}));
        Put(GetTempFolder() + "fbe_Left01/old.fbe.zip", "PK");
    }

    // The days of the diary's exercises.
    std::string Days() const {
        QStringList days;
        for (const auto &row : Rows())
            days << FormatDateTime("dd.mm.yyyy", row["DateTime"].toDouble());
        days.sort();
        return days.join(", ").toStdString();
    }
    static std::string Stored() { return QDir(GetFilesFolder()).entryList(QDir::Files).join(", ").toStdString(); }
};

} // namespace heart_import_fbe_test

using namespace heart_import_fbe_test;

// An archive that holds no "data.xml", or that cannot be read, is refused as a file the import
// cannot read, as an error, whatever a killed import left; what that import left is never
// imported and is gone afterwards, and so is all this import extracted.
TEST_F(HeartImportFbe, AnArchiveWithoutDataIsRefusedAndWhatAKilledImportLeftIsNeverRead) {
    QByteArray damaged = Archive({{"data.xml", DataXml({Exercise("01.01.2014", "07:00:00")})}}, true);
    // The stored exercise's bytes changed: its check sum no longer holds.
    damaged[damaged.indexOf("01.01.2014")] = '9';
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"no data.xml", Archive({{"readme.txt", "Suunto"}, {"Log/data.xml", DataXml({Exercise("04.02.2014", "10:00:00")})}})},
        {"not an archive", "PK\x03\x04 cut short"},
        {"a damaged data.xml", damaged},
        {"an empty file", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LeaveWhatAKilledImportLeft();
        const QString archive = WriteFile("in/moves.fbe", c.bytes);
        hvtest::dialogs().shown.clear();
        Import({archive}, hiSuunto);
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1) << hvtest::dialogs().texts().join("|").toStdString();
        EXPECT_EQ(hvtest::dialogs().shown[0].text, Refused(archive));
        EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);
        EXPECT_EQ(Master()->RecordCount(), 0);
        EXPECT_EQ(Stored(), "");
        EXPECT_EQ(TempFiles(), "");
    }
}

// A good archive gives its own exercises, never one a killed import left, and its import leaves
// nothing in the temporary folder however it ends: at No, or having processed them all.
TEST_F(HeartImportFbe, AGoodArchiveGivesItsOwnExercisesOnly) {
    const QString archive = WriteFile(
        "in/season.fbe", Archive({{"data.xml", DataXml({Exercise("01.01.2014", "07:00:00"), Exercise("05.01.2014", "17:30:00")})},
                                  {"pictures/route.png", "PNG"}}));
    LeaveWhatAKilledImportLeft();
    hvtest::dialogs().answer(mrNo);
    Import({archive}, hiSuunto);
    EXPECT_EQ(Days(), "01.01.2014");
    EXPECT_EQ(TempFiles(), "");

    LeaveWhatAKilledImportLeft();
    hvtest::dialogs().shown.clear();
    Import({archive}, hiSuunto);
    EXPECT_EQ(Days(), "01.01.2014, 05.01.2014");
    EXPECT_EQ(Stored(), "01012014_070000.gf3, 05012014_173000.gf3");
    EXPECT_EQ(hvtest::dialogs().texts().join("|").toStdString(), "Process next exercise?|No new exercises found");
    EXPECT_EQ(TempFiles(), "");
}

// An import that starts while another waits at its question (a file arrived in a watched
// folder) leaves the other's extracted archive alone: the first goes on with its next exercise.
TEST_F(HeartImportFbe, AnImportStartedMeanwhileLeavesTheOthersArchiveAlone) {
    const QString first = WriteFile(
        "in/first.fbe", Archive({{"data.xml", DataXml({Exercise("01.01.2014", "07:00:00"), Exercise("02.01.2014", "07:00:00")})}}));
    const QString second =
        WriteFile("in/second.fbe", Archive({{"data.xml", DataXml({Exercise("10.01.2014", "07:00:00")})}}));
    struct TMeanwhile : hv::DialogService {
        std::function<void()> importer;
        hv::DialogAnswer ask(const hv::DialogRequest &ARequest) override {
            if (importer && ARequest.text == "Process next exercise?")
                std::exchange(importer, nullptr)();
            return hvtest::dialogs().ask(ARequest);
        }
    };
    auto meanwhile = std::make_shared<TMeanwhile>();
    meanwhile->importer = [&] { Import({second}, hiSuunto); };
    hv::setDialogService(meanwhile);
    hvtest::dialogs().answer(mrNo);   // the second's question
    hvtest::dialogs().answer(mrYesToAll);
    Import({first}, hiSuunto);
    hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
    EXPECT_EQ(Days(), "01.01.2014, 02.01.2014, 10.01.2014");
    EXPECT_FALSE(hvtest::dialogs().texts().join("|").contains(UnsupportedFileMessage));
    EXPECT_EQ(TempFiles(), "");
}

// A disk that fills while the archive is copied into the import's folder, or while its
// "data.xml" is extracted, is said with the system's reason, naming the file that could not be
// written, as an error, not as a file the import cannot read; no exercise, nothing left.
TEST_F(HeartImportFbe, ADiskThatFillsWhileTheArchiveIsExtractedIsSaidAsSuch) {
    // A "data.xml" of 600 kB that packs into a few, and a picture of 300 kB that does not.
    QByteArray filler, picture(300 * 1024, '\0');
    while (filler.size() < 600 * 1024)
        filler += "<Note>Steady run along the river, easy pace.</Note>\n";
    std::mt19937 random(20140101);
    for (char &c : picture)
        c = char(random());
    const QByteArray bytes =
        Archive({{"data.xml", DataXml({Exercise("01.01.2014", "07:00:00")}, filler)}, {"route.png", picture}});
    ASSERT_LT(bytes.size(), 400 * 1024);
    const QString archive = WriteFile("in/full.fbe", bytes);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        const char *what;
        rlim_t limit;
        QString written;   // the file that could not be written, in the import's folder
    } cases[] = {
        {"copying the archive", rlim_t(bytes.size() / 2), "/full.fbe.zip"},
        {"extracting data.xml", rlim_t(450 * 1024), "/extracted/data.xml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LeaveWhatAKilledImportLeft();
        hvtest::dialogs().shown.clear();
        {
            const hvtest::TFileSizeLimit full(c.limit);
            Import({archive}, hiSuunto);
        }
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1) << hvtest::dialogs().texts().join("|").toStdString();
        const QString said = hvtest::dialogs().shown[0].text;
        const QRegularExpression form(
            "^" +
            QRegularExpression::escape(ExtractFileName(archive) + "\r\n\r\n" +
                                       hv::CannotBeWrittenText(GetTempFolder() + "fbe_FOLDER" + c.written, reason))
                .replace("FOLDER", "[A-Za-z0-9]{6}") +
            "$");
        EXPECT_TRUE(form.match(said).hasMatch()) << said.toStdString();
        EXPECT_EQ(hvtest::dialogs().shown[0].dlgType, mtError);
        EXPECT_EQ(Master()->RecordCount(), 0);
        EXPECT_EQ(Stored(), "");
        EXPECT_EQ(TempFiles(), "");
    }
    // With room again, the same archive imports.
    Import({archive}, hiSuunto);
    EXPECT_EQ(Days(), "01.01.2014");
}

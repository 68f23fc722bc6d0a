// Blank lines before the first line of a text export (left by an editor or a mail program,
// after a byte-order mark too): the import gives what it gives of the file without them where
// the kind's reader passes them over, and refuses the file by name, leaving nothing, where the
// kind's layout puts its header at a fixed line. Another format's file stays refused behind
// blank lines.
#include "HeartImportFixture.h"
#include "recordings/HVUtilities_Rows.h"

namespace heart_import_blank_lines_test {

namespace {

// A file of tests/data ("data:" before its path) or a real device file.
QByteArray BytesOf(const QString &AFile) {
    QFile f(AFile.startsWith("data:") ? hvtest::testDataDir() + "/" + AFile.mid(5) : hvtest::fixture(AFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

struct HeartImportBlankLines : HeartImportTest {
    // What importing one file into an empty diary and heart-files folder gives.
    struct TResult {
        QStringList dialogs;
        QList<QMap<QString, QVariant>> rows;
        QStringList stored;
        bool operator==(const TResult &) const = default;
    };
    TResult ImportAlone(int AIndex, const QString &AFile) {
        QDir(GetFilesFolder()).removeRecursively();
        QDir().mkpath(GetFilesFolder());
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        Import({AFile}, AIndex);
        return {hvtest::dialogs().texts(), Rows(), QDir(GetFilesFolder()).entryList(QDir::Files | QDir::Hidden)};
    }
    // ABytes under the name of AFile, in a folder of its own.
    QString Chosen(const QString &AFile, const QByteArray &ABytes) {
        return WriteFile(QString("in%1/").arg(++FFolder) + ExtractFileName(AFile), ABytes);
    }

private:
    int FFolder = 0;
};

TEST_F(HeartImportBlankLines, BlankLinesBeforeTheFirstLineGiveWhatTheFileGivesWithoutThem) {
    Options.HRIgnoreDuplicates = false;
    const struct {
        int index;
        const char *file;   // "data:" a file of tests/data, else a real device file
        bool read;          // with blank lines before it
    } cases[] = {
        {hiiBike, "data:ibike/ride.csv", true},
        {hiiBike, "ibike/2009_12_13_16_11_42.csv", true},
        {hiiBike, "ibike/2010_02_02_13_09_11.csv", true},
        {hiPoolMate, "data:poolmate/pool.csv", true},
        {hiCompuTrainer, "data:trainers/comma_2011-03-15-08-30-00.txt", true},
        {hiCompuTrainer, "computrainer/LiversedgeMark_ErgVideo_Base3CoolRides_2010-09-27@20-46-34.txt", true},
        // Their readers take the header from a fixed line: a line before it leaves them none.
        {hiSRM, "data:srm/ride.txt", false},
        {hiPowerTap, "data:powertap/ride.csv", false},
        {hiPowerTap, "powertap/2009_07_10_17_55_06.csv", false},
        {hiGarminConnect, "data:garminconnect/activities.csv", false},
    };
    const QByteArray blanks[] = {"\r\n", "\n \t\n", "\xEF\xBB\xBF\r\n  \r\n"};
    for (const auto &c : cases) {
        const QString file = c.file;
        if (!file.startsWith("data:") && !hvtest::haveFixtures())
            continue;
        const QByteArray bytes = BytesOf(file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        const TResult plain = ImportAlone(c.index, Chosen(file, bytes));
        ASSERT_FALSE(plain.rows.isEmpty()) << c.file << ": " << plain.dialogs.join('|').toStdString();
        for (const QByteArray &blank : blanks) {
            SCOPED_TRACE(std::string(c.file) + " after \"" + blank.toPercentEncoding().toStdString() + "\"");
            const QString chosen = Chosen(file, blank + bytes);
            const TResult led = ImportAlone(c.index, chosen);
            if (c.read) {
                EXPECT_EQ(led.dialogs.join('|').toStdString(), plain.dialogs.join('|').toStdString());
                EXPECT_EQ(led.stored.join(' ').toStdString(), plain.stored.join(' ').toStdString());
                EXPECT_EQ(led.rows.size(), plain.rows.size());
                EXPECT_TRUE(led == plain);
            } else {
                EXPECT_EQ(led.dialogs.join('|').toStdString(), Refused(chosen).toStdString());
                EXPECT_TRUE(led.rows.isEmpty());
                EXPECT_TRUE(led.stored.isEmpty()) << led.stored.join(' ').toStdString();
            }
        }
    }
}

// Behind blank lines, another format's export, text of none and the kind's own header without
// a row are refused by name by the kinds that pass blank lines over, and leave nothing.
TEST_F(HeartImportBlankLines, AnotherFormatBehindBlankLinesIsRefused) {
    Options.HRIgnoreDuplicates = false;
    const char *others[] = {
        "data:ibike/ride.csv",         "data:poolmate/pool.csv",     "data:powertap/ride.csv",
        "data:powertap/version.csv",   "data:srm/ride.txt",          "data:garminconnect/activities.csv",
        "data:cateye/ride.csv",        "data:moxy/ride.csv",         "data:kettler/tour.csv",
        "data:timex/run_km.csv",       "data:hac4/tour.txt",         "data:cardio/z120523_101530.raw",
        "data:trainers/comma_2011-03-15-08-30-00.txt",
    };
    const auto lines = [](const char *AFile, int ACount) {
        return DecodeLines(BytesOf(AFile)).mid(0, ACount).join("\r\n").toUtf8() + "\r\n";
    };
    const struct {
        int index;
        const char *own;   // the kind's own export, which it reads
        QByteArray header;
    } kinds[] = {
        {hiiBike, "data:ibike/ride.csv", lines("data:ibike/ride.csv", 6)},
        {hiPoolMate, "data:poolmate/pool.csv", lines("data:poolmate/pool.csv", 1)},
    };
    const QByteArray blank = "\r\n \r\n";
    for (const auto &kind : kinds) {
        std::vector<std::pair<std::string, QByteArray>> files = {
            {"three lines of text", "Shopping list\r\nMilk\r\nBread\r\n"},
            {"its header alone", kind.header},
        };
        for (const char *other : others)
            if (QString(other) != kind.own)
                files.emplace_back(other, BytesOf(other));
        for (const auto &[what, bytes] : files) {
            SCOPED_TRACE(what + " as " + HeartImportRow(kind.index)->Label);
            ASSERT_FALSE(bytes.isEmpty());
            const QString chosen = Chosen("file.csv", blank + bytes);
            const TResult led = ImportAlone(kind.index, chosen);
            EXPECT_EQ(led.dialogs.join('|').toStdString(), Refused(chosen).toStdString());
            EXPECT_TRUE(led.rows.isEmpty());
            EXPECT_TRUE(led.stored.isEmpty()) << led.stored.join(' ').toStdString();
        }
    }
}

// A Tacx export is rich text: empty paragraphs before its first line are passed over, and the
// exercise is the one of the export without them (its start, its four samples, their heart
// rates). A file of no rows behind empty paragraphs stays refused by name.
TEST_F(HeartImportBlankLines, TacxEmptyParagraphsBeforeTheFirstLineArePassedOver) {
    Options.HRIgnoreDuplicates = false;
    const QByteArray bytes = BytesOf("data:trainers/ride.rtf");
    ASSERT_FALSE(bytes.isEmpty());
    const TResult plain = ImportAlone(hiTacx, Chosen("ride.rtf", bytes));
    ASSERT_EQ(plain.rows.size(), 1) << plain.dialogs.join('|').toStdString();
    EXPECT_TRUE(plain.dialogs.isEmpty()) << plain.dialogs.join('|').toStdString();
    EXPECT_EQ(plain.rows[0].value("DateTime").toDouble(), EncodeDateTime(2011, 3, 15, 8, 30, 0, 0));
    EXPECT_EQ(plain.rows[0].value("HeartAverage").toDouble(), 176);

    const TResult led = ImportAlone(hiTacx, Chosen("ride.rtf", BytesOf("data:trainers/ride_after_empty_paragraphs.rtf")));
    EXPECT_EQ(led.dialogs.join('|').toStdString(), plain.dialogs.join('|').toStdString());
    EXPECT_EQ(led.stored, plain.stored);
    EXPECT_TRUE(led == plain);

    const QByteArray head = "{\\rtf1\\pard\\par \\par ";
    const QByteArray refused[] = {
        head + "Tacx ride 15/03/2011, 08:30\\par Distance\\par Time\\par Header\\par Units\\par}",
        head + "Shopping list\\par Milk\\par Bread\\par}",
        head + "\\par}",
    };
    for (const QByteArray &text : refused) {
        SCOPED_TRACE(text.toStdString());
        const QString chosen = Chosen("ride.rtf", text);
        const TResult result = ImportAlone(hiTacx, chosen);
        EXPECT_EQ(result.dialogs.join('|').toStdString(), Refused(chosen).toStdString());
        EXPECT_TRUE(result.rows.isEmpty());
        EXPECT_TRUE(result.stored.isEmpty()) << result.stored.join(' ').toStdString();
    }
}

} // namespace heart_import_blank_lines_test

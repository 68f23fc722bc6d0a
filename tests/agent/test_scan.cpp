// The Garmin history folders: where they are, the file table the scans keep, the file
// date stamps, and when a scan hands new files to the program.
#include "AgentFixture.h"
#include "agent/Unit_Interceptor.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace agenttest;

namespace {

// Fixture for the folder scans: every test starts with a fresh files table that the scan calls
// fill and the helpers read back.
class Scan : public AgentTest {
protected:
    // The table is created and its change logging switched off before any scan writes to it.
    void SetUp() override {
        AgentTest::SetUp();
        CreateFilesTable(files);
        files.SetLogChanges(false);
    }
    // The rows as "location-relative-to-devices|filename|has a date".
    QStringList rows() {
        QStringList out;
        // Walks the table from its first row and drops devicesDir from the start of each location,
        // so a row for devicesDir + "A/History/" reads "A/History/|name|date". A filedate of -1 is
        // printed as "-1" and any other value as "date", so the expected rows do not depend on the
        // clock.
        for (files.First(); !files.Eof(); files.Next())
            out << files.FieldByName("location")->AsString().mid(devicesDir.size()) + "|" +
                       files.FieldByName("filename")->AsString() + "|" +
                       (files.FieldByName("filedate")->AsInteger() == -1 ? "-1" : "date");
        return out;
    }
    // Shared by every scan call in a test and passed by reference to each one, so rows left by one
    // pass are seen by the next.
    hv::DataSet files;
};

} // namespace

TEST_F(Scan, GarminFoldersAreMadeUnderTheApplicationData) {
    QString shell = "unchanged";
    GetShellFolderPath(CSIDL_APPDATA, shell);
    EXPECT_EQ(shell, hvtest::homeDir() + "/.local/share");
    // An id with no folder behind it must leave shell as the previous call set it.
    GetShellFolderPath(0x7777, shell);
    EXPECT_EQ(shell, hvtest::homeDir() + "/.local/share") << "a folder the system cannot give leaves the path";

    QString devices;
    GetGarminDevicesFolder(devices);
    EXPECT_EQ(devices, devicesDir);
    EXPECT_TRUE(QFileInfo(devices).isDir()) << "made with its parent on a computer without Garmin software";
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST_F(Scan, AFolderThatCannotBeMadeIsReportedAndTheScanGoesOn) {
    QDir().mkpath(hvtest::homeDir() + "/.local/share");
    writeFile(hvtest::homeDir() + "/.local/share/GARMIN");   // a file where the folder belongs
    // A plain file sits where the devices folder belongs: the scan adds no rows, shows one error
    // box and returns normally.
    ScanDeviceFolders(files);
    EXPECT_EQ(files.RecordCount(), 0);
    ASSERT_GE(hvtest::dialogs().shown.size(), 1);
    // The message carries the folder path with its trailing slash, then \r\n and the advice line.
    EXPECT_EQ(hvtest::dialogs().shown.first().text,
              "Could not create folder " + hvtest::homeDir() + "/.local/share/GARMIN/\r\nPlease check your folder permissions.");
    EXPECT_EQ(hvtest::dialogs().shown.first().dlgType, mtError);
}

TEST_F(Scan, OneRowPerHistoryFolderOnceItExists) {
    // With false, the device folder is made without its History folder, so no row is expected for
    // it yet.
    addDevice("3891234567");
    addDevice("NoHistoryYet", false);
    writeFile(devicesDir + "stray.txt");
    ScanDeviceFolders(files);
    // A History folder's row starts with an empty filename and -1 as its date until a scan records
    // a file, and the stray file in the devices folder gets no row.
    EXPECT_EQ(rows(), QStringList{"3891234567/History/||-1"});

    // A History folder made later gets its row at the next pass; known ones are not repeated.
    addDevice("NoHistoryYet");
    ScanDeviceFolders(files);
    // The second pass over unchanged folders must not add a duplicate row; sorting makes the
    // comparison independent of the order rows were added in.
    ScanDeviceFolders(files);
    QStringList sorted = rows();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"3891234567/History/||-1", "NoHistoryYet/History/||-1"}));
}

// The year counts from 1980 in the top bits and the seconds are halved. For example, 2024-05-17
// 14:33:59 gives year 44, month 5 at bit 21, day 17 at bit 16, hour 14 at bit 11, minute 33 at bit
// 5 and 59/2 = 29 in the low bits.
TEST(FileDateStamp, PacksTheLocalTimeInTwoSecondSteps) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.tcx";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    struct Case { QDateTime when; quint32 stamp; };
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 17), QTime(14, 33, 59)), (44u << 25 | 5u << 21 | 17u << 16 | 14u << 11 | 33u << 5 | 29u)},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), (0u << 25 | 1u << 21 | 1u << 16)},
        {QDateTime(QDate(2050, 12, 31), QTime(23, 59, 58)), (70u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(f.setFileTime(c.when, QFileDevice::FileModificationTime));
        // The stamp is compared as unsigned because from year 2044 on, the year field reaches bit
        // 31; the 2050 case has a year field of 70.
        EXPECT_EQ(quint32(FileDateStamp(path)), c.stamp) << c.when.toString().toStdString();
    }
    // A 1975 time falls before the first year the format can hold, so the stamp is -1, the same as
    // for a missing file.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(1975, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    EXPECT_EQ(FileDateStamp(path), -1) << "before the format's first year";
    EXPECT_EQ(FileDateStamp(dir.path() + "/missing.tcx"), -1);
}

TEST(FileDateStamp, LaterStampsAreNewerAlsoPast2043) {
    const int y2030 = int(50u << 25 | 1u << 21 | 1u << 16);
    // 64 is 2044 minus 1980, and 64 << 25 sets bit 31.
    const int y2044 = int(64u << 25 | 1u << 21 | 1u << 16);   // top bit set: negative as an int
    ASSERT_LT(y2044, 0);
    struct Case { int stamp, known; bool newer; };
    // -1 stands for "nothing recorded": any real stamp is newer than it, and -1 itself is never
    // newer. Equal stamps are not newer, and y2044 must be newer than y2030 even though it is
    // negative as an int.
    for (const Case c : {Case{y2030, -1, true}, Case{-1, -1, false}, Case{-1, y2030, false}, Case{y2030, y2030, false},
                         Case{y2030 + 1, y2030, true}, Case{y2044, y2030, true}, Case{y2030, y2044, false}})
        EXPECT_EQ(IsNewerFileDate(c.stamp, c.known), c.newer) << c.stamp << " against " << c.known;
}

TEST_F(Scan, TheFirstPassRecordsTheNewestFilesWithoutSignalling) {
    RunvaleStandIn runvale;
    const QString a = addDevice("A");
    const QString b = addDevice("B");
    addDevice("Empty");
    // The second argument sets each file's time, so old.tcx is older than new.TCX, and notes.txt
    // is not a .tcx file.
    writeFile(a + "old.tcx", -3600);
    writeFile(a + "new.TCX", -60);
    writeFile(a + "notes.txt", 0);
    writeFile(b + "only.tcx", -600);
    ScanDeviceFolders(files);
    ScanTcxFiles(files, true);
    QStringList sorted = rows();
    sorted.sort();
    // Each folder keeps only its newest .tcx, whatever the extension's case; the folder with no
    // files keeps its -1 row.
    EXPECT_EQ(sorted, (QStringList{"A/History/|new.TCX|date", "B/History/|only.tcx|date", "Empty/History/||-1"}));
    EXPECT_EQ(THandOffThread::Running(), 0);
    // The wait gives a hand-off time to arrive, so the empty check below means none was started.
    settle(1500);
    EXPECT_TRUE(runvale.received.isEmpty());

    // Nothing changed: a later pass stays quiet too.
    ScanTcxFiles(files, false);
    EXPECT_EQ(THandOffThread::Running(), 0);
}

TEST_F(Scan, AnOlderFileTouchedToBeNewestSignalsOnce) {
    RunvaleStandIn runvale;
    const QString a = addDevice("A");
    writeFile(a + "old.tcx", -3600);
    writeFile(a + "new.tcx", -60);
    ScanDeviceFolders(files);
    ScanTcxFiles(files, true);

    // Touching old.tcx makes it the newest file in the folder, so the row moves to it and a single
    // hand-off follows.
    touch(a + "old.tcx", 0);
    ScanTcxFiles(files, false);
    EXPECT_EQ(rows(), QStringList{"A/History/|old.tcx|date"});
    ASSERT_TRUE(waitFor([&] { return !runvale.received.isEmpty(); }));
    settle(300);
    EXPECT_EQ(runvale.received, QStringList{"Halvoran HRFile|"});
    EXPECT_EQ(runvale.showRequests, 1) << "the program's window is brought up first";
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

// Three new files in two folders within one pass must start a single hand-off thread, and each
// folder's row takes its newest file: 2.tcx rather than 1.tcx.
TEST_F(Scan, NewFilesInTwoFoldersInOnePassHandOffOnce) {
    RunvaleStandIn runvale;
    const QString a = addDevice("A");
    const QString b = addDevice("B");
    ScanDeviceFolders(files);
    ScanTcxFiles(files, true);

    writeFile(a + "1.tcx", -10);
    writeFile(a + "2.tcx", -5);
    writeFile(b + "3.tcx", -1);
    ScanTcxFiles(files, false);
    EXPECT_EQ(THandOffThread::Running(), 1);
    ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
    settle(300);
    EXPECT_EQ(runvale.received, QStringList{"Halvoran HRFile|"});
    QStringList sorted = rows();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"A/History/|2.tcx|date", "B/History/|3.tcx|date"}));
}

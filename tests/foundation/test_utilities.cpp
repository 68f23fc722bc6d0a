/*
 * Exercises the general helpers: typed settings reads and writes with defaults in the user and
 * machine stores, creation and error reporting of the program folders, deleting temp files by
 * pattern, the version string, default-route detection from route tables, unzipping that keeps
 * entries inside the target folder, collapsing repeated characters, and screenshots of the main
 * form. Error dialogs are recorded by the scripted-dialog support and read back through
 * hvtest::dialogs(). The first-run folder test asserts that .local does not yet exist, so it
 * depends on a home folder no earlier step has used.
 */
#include "foundation/HVUtilities.h"
#include "platform/image/Jpeg.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <unistd.h>
#include <zip.h>

namespace {

// Options key used by most settings tests.
const QString kKey = "\\Software\\Halvoran\\RV3\\Options";

// A path below a regular file: it cannot be made a folder, even by root.
QString underAFile(const QString &leaf) {
    // A regular file named blocker makes every path under it impossible to create as a folder,
    // because a file cannot hold entries, whatever the permissions.
    const QString blocker = hvtest::homeDir() + "/blocker";
    QFile f(blocker);
    f.open(QIODevice::WriteOnly);
    return blocker + "/" + leaf;
}

// The expected dialog text, with its two lines joined by CRLF; it is compared exactly.
QString folderMessage(const QString &path) {
    return "Could not create folder " + path + "\r\nPlease check your folder permissions.";
}

} // namespace

// ---- settings helpers -----------------------------------------------------------------

TEST(RegHelpers, TypedReadsWithDefaults) {
    RegWriteInteger(kKey, "Tips", 2);
    RegWriteString(kKey, "Name", "Ann");
    // The integer 2 is written and read back as a bool.
    EXPECT_TRUE(RegReadBool(kKey, "Tips", false));                 // any non-zero is True
    EXPECT_EQ(RegReadInteger(kKey, "Missing", 42), 42);             // key there, value not
    EXPECT_EQ(RegReadInteger(kKey + "\\Nowhere", "Tips", 7), 7);     // key missing
    // Value names are matched ignoring case: "name" finds "Name".
    EXPECT_EQ(RegReadString(kKey, "name", "x"), "Ann");
    EXPECT_EQ(RegReadString(kKey, "Missing", "dflt"), "dflt");
    EXPECT_DOUBLE_EQ(RegReadFloat(kKey, "Missing", 1.5), 1.5);
    EXPECT_FALSE(RegReadBool(kKey, "Missing", false));
    RegWriteBool(kKey, "Off", false);
    EXPECT_FALSE(RegReadBool(kKey, "Off", true));
    // A bool false reads as integer 0 without an exception, so bools are stored as the integer
    // kind.
    EXPECT_EQ(RegReadInteger(kKey, "Off", 9), 0);
}

TEST(RegHelpers, AValueOfAnotherKindRaises) {
    RegWriteInteger(kKey, "Count", 3);
    RegWriteString(kKey, "Text", "3");
    // The typed readers throw on a value of another kind instead of converting it, even the text
    // "3" read as an integer.
    EXPECT_THROW(RegReadString(kKey, "Count", ""), hv::ERegistryException);
    EXPECT_THROW(RegReadInteger(kKey, "Text", 0), hv::ERegistryException);
    EXPECT_THROW(RegReadFloat(kKey, "Count", 0), hv::ERegistryException);
}

TEST(RegHelpers, FloatIsStoredAsEightBinaryBytes) {
    const double value = 45123.75;   // a date-time: days and the time as the fraction
    RegWriteFloat(kKey, "Last", value);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    // Floats are stored as binary data, not as text.
    EXPECT_EQ(reg.GetDataType("Last"), hv::RegDataType::Binary);
    const QByteArray bytes = reg.ReadBinaryData("Last");
    ASSERT_EQ(bytes.size(), 8);
    double back;
    // The eight bytes are the double's own in-memory layout, so memcpy restores it exactly and
    // EXPECT_EQ can be used instead of a tolerance.
    memcpy(&back, bytes.constData(), 8);
    EXPECT_EQ(back, value);
    EXPECT_EQ(RegReadFloat(kKey, "Last", 0), value);
}

TEST(RegHelpers, ReadStringNotBlank) {
    RegWriteString(kKey, "Blank", "   ");
    RegWriteString(kKey, "Zone", "Red Line");
    // The fourth argument replaces a blank result: a value of only spaces, or a missing value with
    // an empty default. A missing value with a non-empty default gives that default.
    EXPECT_EQ(RegReadStringNotBlank(kKey, "Blank", "d", "Lower"), "Lower");
    EXPECT_EQ(RegReadStringNotBlank(kKey, "Missing", "", "Lower"), "Lower");
    EXPECT_EQ(RegReadStringNotBlank(kKey, "Missing", "d", "Lower"), "d");
    EXPECT_EQ(RegReadStringNotBlank(kKey, "Zone", "d", "Lower"), "Red Line");
}

TEST(RegHelpers, KeyNamesExistenceAndTreeDeletion) {
    // A key that does not exist lists no names.
    EXPECT_TRUE(RegGetKeyNames("\\Software\\Halvoran\\RV3\\Favourites").isEmpty());
    RegWriteFloat("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Long Run", "edtDistance", 21.1);
    RegWriteFloat("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Intervals\\Sets\\1", "Reps", 8);
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Entry", "Own", "x");
    RegWriteString("\\Software\\Halvoran\\RV3\\Favourites\\Other", "Keep", "y");
    // Only direct subkeys are listed, and the test expects the order they were created in, not
    // sorted order.
    EXPECT_EQ(RegGetKeyNames("\\Software\\Halvoran\\RV3\\Favourites\\Entry"), QStringList({"Long Run", "Intervals"}));
    EXPECT_TRUE(RegKeyExists("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Intervals\\Sets"));

    // The key goes with its own values and every subkey to any depth, while the sibling Other
    // keeps its value; deleting a key that is gone returns false.
    EXPECT_TRUE(RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Favourites\\Entry"));
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Favourites\\Entry"));
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Intervals\\Sets"));
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Favourites\\Entry", "Own", "gone"), "gone");
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV3\\Favourites\\Other", "Keep", ""), "y");
    EXPECT_FALSE(RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Favourites\\Entry"));
}

TEST(RegHelpers, LocalMachineRootAndAStoreThatCannotBeWritten) {
    // True selects the machine store; the same path in the user store stays unset, so that read
    // gives "none".
    RegWriteStringRoot("\\Software\\Halvoran", "Path", "/opt/halvoran", true);
    EXPECT_EQ(RegReadStringRoot("\\Software\\Halvoran", "Path", "", true), "/opt/halvoran");
    EXPECT_EQ(RegReadString("\\Software\\Halvoran", "Path", "none"), "none");
    // The machine store out of reach: writes are skipped, reads give the default.
    qputenv("HV_MACHINE_REGISTRY", underAFile("machine.db").toUtf8());
    EXPECT_NO_THROW(RegWriteIntegerRoot("\\Software\\Halvoran", "N", 1, true));
    EXPECT_EQ(RegReadIntegerRoot("\\Software\\Halvoran", "N", 5, true), 5);
    // The unreachable store fails silently, with no dialog.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

// ---- folders ------------------------------------------------------------------------------

TEST(Folders, FirstRunCreatesTheProgramFolders) {
    // The default XDG data home under the test's home folder.
    const QString base = hvtest::homeDir() + "/.local/share/Halvoran/";
    ASSERT_FALSE(QFileInfo::exists(hvtest::homeDir() + "/.local"));
    // Asking for the Data folder creates the base folder as well.
    EXPECT_EQ(GetDataFolder(), base + "Data/");
    EXPECT_TRUE(QFileInfo(base).isDir());
    EXPECT_TRUE(QFileInfo(base + "Data").isDir());
    EXPECT_EQ(GetFilesFolder(), base + "Files/");
    // Each returned folder ends with a slash; Temp exists once GetTempFolder has been called.
    EXPECT_EQ(GetTempFolder(), base + "Temp/");
    EXPECT_EQ(GetAppDataFolder(), base);
    EXPECT_TRUE(QFileInfo(base + "Temp").isDir());
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST(Folders, AFolderThatCannotBeMadeIsReportedAndStillReturned) {
    // XDG_DATA_HOME is put under the blocker file, so neither folder can be made.
    const QString data = underAFile("share");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    EXPECT_EQ(GetDataFolder(), data + "/Halvoran/Data/");
    // Each failure shows its own error dialog with only an OK button, parent folder first, and the
    // path is returned anyway.
    EXPECT_EQ(hvtest::dialogs().texts(),
              QStringList({folderMessage(data + "/Halvoran/"), folderMessage(data + "/Halvoran/Data/")}));
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
    EXPECT_EQ(hvtest::dialogs().shown.last().buttons, mbOK);
}

TEST(Folders, SpecialFolders) {
    // CSIDL_APPDATA maps to the XDG data home, without a trailing slash.
    EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), hvtest::homeDir() + "/.local/share");
    EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_FALSE(GetSpecialFolder(CSIDL_DESKTOP).endsWith('/'));
    // An id with no mapping gives an empty string.
    EXPECT_EQ(GetSpecialFolder(0x7777), "");
    qputenv("XDG_DATA_HOME", "relative/path");   // not absolute: ignored, as XDG says
    EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), hvtest::homeDir() + "/.local/share");
}

TEST(Folders, ClearTempFilesDeletesMatchingFilesOnly) {
    const QString temp = GetTempFolder();
    // Names append directly because GetTempFolder ends with a slash.
    for (const char *name : {"hvwr1.htm", "HVWR2.HTM", ".hvwr3.htm", "keep.txt", "xhvwr.htm"}) {
        QFile f(temp + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A directory whose name matches the pattern.
    QDir().mkdir(temp + "hvwrdir.htm");
    ClearTempFiles("hvwr*.htm");
    // Matching ignores case, so HVWR2.HTM is deleted, and covers the whole name, so .hvwr3.htm and
    // xhvwr.htm stay; the matching directory also stays. QDir::Hidden is needed to list the dot
    // file.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              QStringList({".hvwr3.htm", "hvwrdir.htm", "keep.txt", "xhvwr.htm"}));
}

TEST(Utilities, FileVersionIsTheBuildsStamp) {
    // The version must be four dot-separated numbers.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(GetFileVersionString()).hasMatch())
        << GetFileVersionString().toStdString();
}

TEST(Utilities, DefaultRouteCheck) {
    // The first argument is the IPv4 route table text with its header line, the second the IPv6
    // table; either one holding a usable default route gives true, and two empty tables give
    // false.
    const QString header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
    const QString v6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n";
    const QString v6Reject = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                             "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    EXPECT_TRUE(HasDefaultRoute(header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n", ""));
    EXPECT_FALSE(HasDefaultRoute(header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n", ""));
    EXPECT_FALSE(HasDefaultRoute(header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\n", ""));  // down
    EXPECT_FALSE(HasDefaultRoute(header, v6Reject));
    EXPECT_TRUE(HasDefaultRoute(header, v6Default));
    EXPECT_FALSE(HasDefaultRoute("", ""));
}

TEST(Utilities, UnzipWritesOnlyEntriesInsideTheFolder) {
    const QString home = hvtest::homeDir();
    const QString abs = QString("/tmp/hv-abs-%1.txt").arg(getpid());
    QFile::remove(abs);
    const QByteArray fit = "FITDATA", evil = "evil";
    int err = 0;
    // ZIP_TRUNCATE replaces an archive left from an earlier run.
    zip_t *za = zip_open(QFile::encodeName(home + "/act.zip").constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // One plain entry, one climbing out with "../" and one absolute path; getpid keeps the
    // absolute path apart from other test processes.
    const std::pair<QByteArray, const QByteArray *> entries[] = {
        {"a.fit", &fit}, {"../evil.txt", &evil}, {abs.toUtf8(), &evil}};
    // zip_source_buffer with freep 0 takes no ownership, and libzip reads the buffers only at
    // zip_close, so fit and evil must outlive that call.
    for (const auto &e : entries)
        ASSERT_GE(zip_file_add(za, e.first.constData(),
                               zip_source_buffer(za, e.second->constData(), zip_uint64_t(e.second->size()), 0), 0), 0);
    ASSERT_EQ(zip_close(za), 0);

    const QString dest = GetTempFolder();
    UnzipFile(home + "/act.zip", dest, "");
    // Only the plain entry is written, and neither escaping entry appears outside the folder.
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"a.fit"}));
    EXPECT_FALSE(QFileInfo::exists(dest + "../evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(abs));
}

TEST(Utilities, CollapseRepeatedChars) {
    // Each run of one character collapses to one, and trailing spaces do not survive: "d.M.yy  "
    // becomes "d.M.y" and "   " becomes empty, while a single inner space is kept.
    const struct { const char *in, *out; } cases[] = {
        {"dd/MM/yyyy", "d/M/y"}, {"yyyy", "y"}, {"", ""}, {"d.M.yy  ", "d.M.y"}, {"   ", ""},
        {"MM-dd yyyy", "M-d y"}, {"aab", "ab"}};
    for (const auto &c : cases)
        EXPECT_EQ(CollapseRepeatedChars(c.in), c.out) << '"' << c.in << '"';
}

TEST(Screenshots, SaveScreenshotWritesAJpegOfTheMainForm) {
    const QString file = hvtest::homeDir() + "/shot.jpg";
    // With no main form registered SaveScreenshot writes no file.
    SetMainFormForCapture(nullptr);
    SaveScreenshot(file);
    EXPECT_FALSE(QFileInfo::exists(file));   // no main form: nothing to picture

    QWidget form;
    form.resize(320, 200);
    auto *layout = new QVBoxLayout(&form);
    auto *label = new QLabel("Halvoran Runvale");
    layout->addWidget(label);
    form.show();
    // The registered form is what SaveScreenshot pictures; the JPEG must have the form's size.
    SetMainFormForCapture(&form);
    SaveScreenshot(file);
    const QImage back = hv::LoadJpeg(file);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), form.size());
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(hvtest::outputDir() + "/screenshot.jpg");
    QFile::copy(file, hvtest::outputDir() + "/screenshot.jpg");
    EXPECT_EQ(CaptureControl(label).size(), label->size());
    EXPECT_EQ(CaptureMainForm().size(), form.size());
    // Unregistered before the stack form is destroyed.
    SetMainFormForCapture(nullptr);
}

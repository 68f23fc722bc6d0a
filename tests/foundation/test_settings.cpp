/*
 * Checks the export of a registry branch to an INI-style settings file and its import back. The
 * export writes a "[key path]" section for each key that has values, with lines name=TYPE:value,
 * where TYPE is STR, DWORD or HEX and each line ends in CRLF. It merges into a file that already
 * exists. The import writes sections under the given branch; with the upgrade flag, sections of
 * the older RV2 branch are moved under kRV3. Both can report progress through a callback. Failures
 * either show a dialog, which the scripted dialogs record, or throw to the caller.
 */
#include "foundation/HVUtilities.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>
#include <cstring>

namespace {

const QString kRV3 = "\\Software\\Halvoran\\RV3";
const QString kExportError = "Error writing settings file.  Please contact Halvoran support.";
const QString kImportError = "Problem importing backup settings.  Please contact Halvoran support.";

// Test files go under the test home directory.
QString file(const QString &name) { return hvtest::homeDir() + "/" + name; }

QByteArray readAll(const QString &path) {
    QFile f(path);
    // An unreadable file gives an empty array, so a missing export fails the comparison instead of
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // ASSERT in a void helper returns only from the helper; the calling test goes on after
    // recording the failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray binary(const QString &key, const QString &name) {
    hv::Registry reg;
    // An empty array also stands for a key that could not be opened.
    return reg.OpenKeyReadOnly(key) ? reg.ReadBinaryData(name) : QByteArray();
}

} // namespace

TEST(SettingsFile, ExportWritesTheExactLines) {
    RegWriteString(kRV3 + "\\Options", "Unit", "miles");
    RegWriteInteger(kRV3 + "\\Options", "All", -1);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(kRV3 + "\\Options", true));
    reg.WriteBinaryData("Bytes", QByteArray("\x0a\xff", 2));
    reg.WriteBinaryData("Empty", QByteArray());                 // not written
    reg.WriteString("  ", "blank name");                        // not written
    RegWriteFloat(kRV3 + "\\Options\\Sub", "Weight", 1.0);
    RegWriteString(kRV3 + "\\Bare\\Child", "v", "");             // Bare has no values: no section
    reg.CloseKey();

    // The branch is passed without a leading backslash here and with one elsewhere; both give
    // section names without it.
    ExportSettings(file("settings30.ini"), "Software\\Halvoran\\RV3");
    EXPECT_EQ(readAll(file("settings30.ini")),
              "[Software\\Halvoran\\RV3\\Options]\r\n"
              "Unit=STR:miles\r\n"
              "All=DWORD:-1\r\n"
              "Bytes=HEX:0A,FF,\r\n"
              "[Software\\Halvoran\\RV3\\Options\\Sub]\r\n"
              "Weight=HEX:00,00,00,00,00,00,F0,3F,\r\n"
              "[Software\\Halvoran\\RV3\\Bare\\Child]\r\n"
              "v=STR:\r\n");
    // A successful export shows no dialog.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST(SettingsFile, RoundTripGivesTheSameValuesBack) {
    const QString key = kRV3 + "\\Options";
    const double when = 45123.6789;
    RegWriteString(key, "Unit", "miles");
    RegWriteString(key, "Path", "C:\\Temp\\new");                // backslashes stay ordinary
    RegWriteString(key, "Days", "Easy run\r\nLong run\nRest");   // line breaks
    RegWriteString(key, "Sunny = warm", "");                     // a combo item with "="
    RegWriteString(key, "[odd", "bracket");
    RegWriteString(key, "100%=sure\r\nyes", "both");
    RegWriteString(key, "Café", "naïve");
    RegWriteInteger(key, "All", -1);
    RegWriteInteger(key, "Big", 2147483647);
    RegWriteFloat(key, "When", when);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteBinaryData("Bytes", QByteArray("\x0a\xff", 2));
    reg.CloseKey();
    RegWriteBool(kRV3 + "\\Empty\\Deep", "On", true);

    std::vector<std::pair<int, int>> steps;
    ExportSettings(file("s.ini"), kRV3, [&](int pos, int max) { steps.push_back({pos, max}); });
    ASSERT_EQ(steps.size(), 4u);   // RV3, Options, Empty, Deep
    // The callback runs once per key visited, four here, and the last call reports position 4
    // against a maximum of 200.
    EXPECT_EQ(steps.back(), std::make_pair(4, 200));

    // Removes the whole branch so the import alone must rebuild every key and value.
    ASSERT_TRUE(RegDeleteKeyTree(kRV3));
    ASSERT_FALSE(RegKeyExists(kRV3 + "\\Empty"));
    steps.clear();
    ImportSettings(file("s.ini"), kRV3, [&](int pos, int max) { steps.push_back({pos, max}); }, false);
    EXPECT_FALSE(steps.empty());
    // The import's last progress call has position equal to maximum.
    EXPECT_EQ(steps.back().first, steps.back().second);

    EXPECT_EQ(RegReadString(key, "Unit", ""), "miles");
    EXPECT_EQ(RegReadString(key, "Path", ""), "C:\\Temp\\new");
    EXPECT_EQ(RegReadString(key, "Days", ""), "Easy run\r\nLong run\nRest");
    EXPECT_EQ(RegReadString(key, "Sunny = warm", "x"), "");
    EXPECT_EQ(RegReadString(key, "[odd", ""), "bracket");
    EXPECT_EQ(RegReadString(key, "100%=sure\r\nyes", ""), "both");
    EXPECT_EQ(RegReadString(key, "Café", ""), "naïve");
    EXPECT_EQ(RegReadInteger(key, "All", 0), -1);
    EXPECT_EQ(RegReadInteger(key, "Big", 0), 2147483647);
    EXPECT_EQ(RegReadFloat(key, "When", 0), when);
    EXPECT_EQ(binary(key, "Bytes"), QByteArray("\x0a\xff", 2));
    EXPECT_TRUE(RegReadBool(kRV3 + "\\Empty\\Deep", "On", false));
    EXPECT_TRUE(RegKeyExists(kRV3 + "\\Empty"));   // made again with its subkey
    hv::Registry check;
    ASSERT_TRUE(check.OpenKeyReadOnly(key));
    // Eleven values: Unit, Path, Days, "Sunny = warm", "[odd", "100%=sure\r\nyes", Café, All, Big,
    // When and Bytes, so none was split or lost on the odd names.
    EXPECT_EQ(check.GetValueNames().size(), 11);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST(SettingsFile, ExportAddsToAnExistingFile) {
    writeFile(file("s.ini"), "[Other]\r\nx=STR:1\r\n[Software\\Halvoran\\RV3\\Options]\r\nunit=STR:km\r\nOld=DWORD:5\r\n\r\n[Last]\r\ny=STR:2\r\n");
    RegWriteString(kRV3 + "\\Options", "Unit", "miles");
    RegWriteInteger(kRV3 + "\\Options", "New", 7);
    RegWriteInteger(kRV3 + "\\Planner", "Week", 2);
    ExportSettings(file("s.ini"), kRV3);
    // Matching names are replaced with the registry's spelling, so "unit" becomes "Unit". Values
    // the file only has, such as Old, stay. New values go at the end of their section, before its
    // blank line. Sections not in the registry are kept, and a new key gets a section appended at
    // the end.
    EXPECT_EQ(readAll(file("s.ini")),
              "[Other]\r\nx=STR:1\r\n"
              "[Software\\Halvoran\\RV3\\Options]\r\nUnit=STR:miles\r\nOld=DWORD:5\r\nNew=DWORD:7\r\n\r\n"
              "[Last]\r\ny=STR:2\r\n"
              "[Software\\Halvoran\\RV3\\Planner]\r\nWeek=DWORD:2\r\n");
}

TEST(SettingsFile, OlderBranchLandsUnderRV3OnlyWithTheUpgrade) {
    writeFile(file("settings.ini"),
              "[Software\\Halvoran\\RV2\\Options]\r\nUnit=STR:km\r\n"
              "[Software\\HALVORAN\\rv2]\r\nTop=DWORD:1\r\n");
    // With the upgrade flag, both RV2 sections land under kRV3, including the one spelled in a
    // different case, and no RV2 key is made.
    ImportSettings(file("settings.ini"), kRV3, {}, true);
    EXPECT_EQ(RegReadString(kRV3 + "\\Options", "Unit", ""), "km");
    EXPECT_EQ(RegReadInteger(kRV3, "Top", 0), 1);
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV2"));

    ASSERT_TRUE(RegDeleteKeyTree(kRV3));
    // Without the flag the same file is written back under RV2 and kRV3 is not created.
    ImportSettings(file("settings.ini"), kRV3, {}, false);
    EXPECT_EQ(RegReadString("\\Software\\Halvoran\\RV2\\Options", "Unit", ""), "km");
    EXPECT_FALSE(RegKeyExists(kRV3));
}

TEST(SettingsFile, SectionsOutsideTheProgramsBranchAreNotWritten) {
    writeFile(file("s.ini"),
              "[Software\\Other]\r\na=STR:1\r\n"
              "[Software\\Halvoran]\r\nAgent=DWORD:1\r\n"
              "[Software\\Halvoran\\RV30]\r\nb=STR:2\r\n"
              "[Software\\Halvoran\\RV3x\\Options]\r\nc=STR:3\r\n"
              "[Software\\Halvoran\\RV2\\Options]\r\nd=STR:4\r\n"     // with the upgrade RV2 stays out
              "[Software\\Halvoran\\RV3\\Options]\r\ne=STR:5\r\n");
    // Only sections inside the branch or the upgraded RV2 branch are written. RV30 and RV3x only
    // share a prefix, so they are skipped, and the parent key gets nothing.
    ImportSettings(file("s.ini"), kRV3, {}, true);
    EXPECT_FALSE(RegKeyExists("\\Software\\Other"));
    EXPECT_FALSE(RegReadBool("\\Software\\Halvoran", "Agent", false));
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV30"));
    EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3x"));
    EXPECT_EQ(RegGetKeyNames("\\Software\\Halvoran"), QStringList({"RV3"}));
    EXPECT_EQ(RegReadString(kRV3 + "\\Options", "d", ""), "4");   // rewritten from RV2
    EXPECT_EQ(RegReadString(kRV3 + "\\Options", "e", ""), "5");
}

TEST(SettingsFile, OlderFilesAreReadAsTheyStand) {
    // Written on Windows in its code page; no prefix on one line; blank lines between sections.
    writeFile(file("settings.ini"),
              "junk before any section\r\n"
              "[Software\\Halvoran\\RV2\\Options]\r\n"
              "Place=STR:Caf\xe9\r\n"
              "Path=STR:C:\\new\\tab\\n\r\n"
              "Greeting=Hello\r\n"
              "Raw=HEX:0a,ff,\r\n"
              "\r\n"
              "[Software\\Halvoran\\RV2\\Planner]\r\n"
              "Week=DWORD:3\r\n");
    // Text before the first section is ignored, and a blank line does not end the section list.
    ImportSettings(file("settings.ini"), kRV3, {}, true);
    const QString key = kRV3 + "\\Options";
    EXPECT_EQ(RegReadString(key, "Place", ""), QString::fromUtf8("Café"));
    // Backslash sequences stay literal.
    EXPECT_EQ(RegReadString(key, "Path", ""), "C:\\new\\tab\\n");
    // Without a type prefix the value still loses its first four characters, so "Hello" gives "o".
    EXPECT_EQ(RegReadString(key, "Greeting", ""), "o");
    // Lower-case hex digits are accepted.
    EXPECT_EQ(binary(key, "Raw"), QByteArray("\x0a\xff", 2));
    EXPECT_EQ(RegReadInteger(kRV3 + "\\Planner", "Week", 0), 3);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    // Values are created in file order.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Place", "Path", "Greeting", "Raw"}));
}

TEST(SettingsFile, FailuresShowTheirMessagesOrReachTheCaller) {
    RegWriteString(kRV3 + "\\Options", "Unit", "miles");
    // A file that cannot be written.
    const QString blocker = file("blocker");
    writeFile(blocker, "x");
    // The path runs through a plain file, so the export cannot create it. It shows a warning and
    // leaves that file as it was.
    ExportSettings(blocker + "/settings30.ini", kRV3);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList({kExportError}));
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtWarning);
    EXPECT_EQ(readAll(blocker), "x");

    // A missing file and a double word that is not a number reach the caller;
    // what was written before stays.
    EXPECT_THROW(ImportSettings(file("missing.ini"), kRV3, {}, false), std::runtime_error);
    writeFile(file("bad.ini"), "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:1\r\nB=DWORD:many\r\nC=STR:3\r\n");
    // The import stops at B: A was already written and C is never reached.
    EXPECT_THROW(ImportSettings(file("bad.ini"), kRV3, {}, false), EConvertError);
    EXPECT_EQ(RegReadString(kRV3 + "\\Options", "A", ""), "1");
    EXPECT_EQ(RegReadString(kRV3 + "\\Options", "C", "none"), "none");

    // A settings store that cannot be opened stops the import with its message.
    writeFile(file("ok.ini"), "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:2\r\n");
    // Points the settings store below the plain file, so the store cannot be opened.
    qputenv("XDG_CONFIG_HOME", (blocker + "/config").toUtf8());
    ImportSettings(file("ok.ini"), kRV3, {}, false);
    EXPECT_EQ(hvtest::dialogs().lastText(), kImportError);
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
}

// The restore's settings import: every value of the file or, inside its transaction, none.
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// The registry key the test seeds; each import file's section header names this same path without
// its leading backslash.
const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options");

// Writes the bytes to a file under the test home folder and returns its path; because the file is
// opened WriteOnly, writing "s.ini" again for the next case replaces the earlier case's text.
QString WriteFile(const QString &AName, const QByteArray &ABytes) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(ABytes);
    return path;
}

} // namespace

TEST(SettingsImportTransaction, AFailureHalfWayLeavesEveryOldValue) {
    // A and C are seeded before any import, so after a failed import each case can check that they
    // still read "old".
    RegWriteString(kOptions, "A", "old");
    RegWriteString(kOptions, "C", "old");
    struct Case {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"a bad number after good values",
         "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:new\r\nB=STR:new\r\nN=DWORD:many\r\nC=STR:new\r\n"},
        {"a bad byte in a later section",
         "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:new\r\n[Software\\Halvoran\\RV3\\Other]\r\nX=HEX:0G,\r\n"},
    };
    // The first case parses A and B, then fails on the DWORD text "many"; the second parses A,
    // then fails on the HEX byte "0G" in a second section.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = WriteFile("s.ini", c.text);
        {
            // Leaving this scope without Commit must undo every value the import wrote before it
            // threw.
            hv::RegistryTransaction t;
            ASSERT_TRUE(t.Active());
            EXPECT_THROW(ImportSettingsValues(file, false), EConvertError);
        }
        EXPECT_EQ(RegReadString(kOptions, "A", ""), "old");
        // B exists only in the import file, so after the rollback the read falls back to its
        // default "none".
        EXPECT_EQ(RegReadString(kOptions, "B", "none"), "none");
        EXPECT_EQ(RegReadString(kOptions, "C", ""), "old");
        // Only the second case's failing section names the Other key, and the rollback must not
        // leave it behind.
        EXPECT_FALSE(RegKeyExists("\\Software\\Halvoran\\RV3\\Other"));
    }
    // A whole file, committed: every value.
    const QString good = WriteFile("good.ini", "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:new\r\nC=DWORD:7\r\n");
    {
        hv::RegistryTransaction t;
        ImportSettingsValues(good, false);
        // The commit must come before the scope ends, or the transaction's destruction would
        // discard the imported values.
        EXPECT_TRUE(t.Commit());
    }
    EXPECT_EQ(RegReadString(kOptions, "A", ""), "new");
    EXPECT_EQ(RegReadInteger(kOptions, "C", 0), 7);
}

TEST(SettingsImportTransaction, AStoreThatCannotBeOpenedRaisesInsteadOfAsking) {
    const QString blocker = WriteFile("blocker", "x");
    // XDG_CONFIG_HOME points below a plain file, so no settings folder can be created there.
    qputenv("XDG_CONFIG_HOME", (blocker + "/config").toUtf8());
    const QString file = WriteFile("ok.ini", "[Software\\Halvoran\\RV3\\Options]\r\nA=STR:2\r\n");
    EXPECT_THROW(ImportSettingsValues(file, false), std::runtime_error);
    // The failure must reach the caller as an exception, with no dialog asking the user first.
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

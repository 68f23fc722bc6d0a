#include "platform/registry/Registry.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

using hv::RegDataType;
using hv::RegRoot;
using hv::Registry;

namespace {

void writeAt(RegRoot root, const QString &key, const QString &name, int value) {
    Registry r(root);
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteInteger(name, value);
}

// A path below a regular file: no one, not even root, can create it.
QString uncreatablePath(const QString &leaf) {
    const QString blocker = hvtest::homeDir() + "/blocker";
    QFile f(blocker);
    f.open(QIODevice::WriteOnly);
    return blocker + "/" + leaf;
}

} // namespace

TEST(Registry, KeysAndValuesIgnoreCaseButKeepIt) {
    {
        Registry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Halvoran\\RV3\\Options", true));
        r.WriteString("TabName", "Log");
        r.WriteInteger("zeta", 1);
        r.WriteInteger("Alpha", 2);
        ASSERT_TRUE(r.OpenKey("Software\\Halvoran\\RV3\\Options\\Sub", true));
    }
    Registry r;
    EXPECT_TRUE(r.KeyExists("SOFTWARE\\halvoran\\rv3"));
    ASSERT_TRUE(r.OpenKeyReadOnly("software\\HALVORAN\\rv3\\options"));
    EXPECT_EQ(r.ReadString("tabname"), "Log");
    EXPECT_TRUE(r.ValueExists("ZETA"));
    // Overwriting under another spelling keeps the first spelling and the place in the order.
    ASSERT_TRUE(r.OpenKey("Software\\Halvoran\\RV3\\Options", false));
    r.WriteInteger("ZETA", 3);
    EXPECT_EQ(r.GetValueNames(), QStringList({"TabName", "zeta", "Alpha"}));
    EXPECT_EQ(r.ReadInteger("Zeta"), 3);
    EXPECT_EQ(r.GetKeyNames(), QStringList({"Sub"}));
    ASSERT_TRUE(r.OpenKeyReadOnly("Software"));
    EXPECT_EQ(r.GetKeyNames(), QStringList({"Halvoran"}));
}

TEST(Registry, ReadingAnotherKindRaises) {
    Registry r;
    ASSERT_TRUE(r.OpenKey("Software\\Test", true));
    r.WriteInteger("Count", 7);
    r.WriteString("Name", "x");
    r.WriteBinaryData("Short", QByteArray("\x01\x02\x03\x04", 4));
    r.WriteFloat("Weight", 71.25);
    EXPECT_THROW(r.ReadString("Count"), hv::ERegistryException);
    EXPECT_THROW(r.ReadInteger("Name"), hv::ERegistryException);
    EXPECT_THROW(r.ReadInteger("Missing"), hv::ERegistryException);
    EXPECT_THROW(r.ReadFloat("Short"), hv::ERegistryException);
    EXPECT_THROW(r.ReadBinaryData("Name"), hv::ERegistryException);
    EXPECT_EQ(r.ReadString("Missing"), "");
    EXPECT_EQ(r.GetDataType("Weight"), RegDataType::Binary);
    EXPECT_EQ(r.ReadBinaryData("Weight").size(), 8);
    EXPECT_DOUBLE_EQ(r.ReadFloat("Weight"), 71.25);
    r.WriteInteger("Neg", -1);
    EXPECT_EQ(r.ReadInteger("Neg"), -1);
    // A value may change kind when written again.
    r.WriteString("Count", "seven");
    EXPECT_EQ(r.GetDataType("Count"), RegDataType::String);
}

TEST(Registry, StateReadsTakeTheDefaultForAnotherKindAndKeepTheGeneralRule) {
    {
        Registry r;
        ASSERT_TRUE(r.OpenKey("Software\\State", true));
        r.WriteInteger("Count", 7);
        r.WriteString("Name", "x");
        r.WriteBinaryData("Short", QByteArray("\x01\x02\x03\x04", 4));
        r.WriteFloat("Weight", 71.25);
    }
    const QString key = "\\Software\\State";
    // Values of their own kind are read; another kind, a missing value or key gives the default.
    EXPECT_EQ(hv::ReadStateInteger(key, "Count", -1), 7);
    EXPECT_EQ(hv::ReadStateString(key, "Name", "d"), "x");
    EXPECT_DOUBLE_EQ(hv::ReadStateFloat(key, "Weight", 0), 71.25);
    EXPECT_TRUE(hv::ReadStateBool(key, "Count", false));
    EXPECT_EQ(hv::ReadStateInteger(key, "Name", -1), -1);
    EXPECT_EQ(hv::ReadStateString(key, "Count", "d"), "d");
    EXPECT_DOUBLE_EQ(hv::ReadStateFloat(key, "Short", 2.5), 2.5);
    EXPECT_FALSE(hv::ReadStateBool(key, "Weight", false));
    EXPECT_EQ(hv::ReadStateInteger(key, "Missing", 3), 3);
    EXPECT_EQ(hv::ReadStateInteger("\\Software\\NoSuchKey", "Count", 4), 4);
    // The plain reads still raise.
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(key));
    EXPECT_THROW(r.ReadInteger("Name"), hv::ERegistryException);
}

TEST(Registry, DeleteKeyRemovesTheWholeTreeOnly) {
    {
        Registry r;
        ASSERT_TRUE(r.OpenKey("A\\B\\C", true));
        r.WriteString("v", "1");
        ASSERT_TRUE(r.OpenKey("A\\B", true));
        r.WriteString("w", "2");
        ASSERT_TRUE(r.OpenKey("A\\Bx", true));
        r.WriteString("keep", "3");
    }
    Registry r;
    EXPECT_TRUE(r.DeleteKey("a\\b"));
    EXPECT_FALSE(r.KeyExists("A\\B"));
    EXPECT_FALSE(r.KeyExists("A\\B\\C"));
    EXPECT_FALSE(r.DeleteKey("A\\B"));
    EXPECT_FALSE(r.DeleteKey(""));
    ASSERT_TRUE(r.OpenKeyReadOnly("A\\Bx"));
    EXPECT_EQ(r.ReadString("keep"), "3");
    // Re-created keys do not see the old values.
    ASSERT_TRUE(r.OpenKey("A\\B\\C", true));
    EXPECT_TRUE(r.GetValueNames().isEmpty());
}

TEST(Registry, ReadsNeverCreateTheStore) {
    Registry r;
    EXPECT_FALSE(r.OpenKeyReadOnly("Software"));
    EXPECT_FALSE(r.KeyExists("Software"));
    EXPECT_FALSE(QFile::exists(Registry::storePath(RegRoot::CurrentUser)));
    EXPECT_TRUE(Registry::storePath(RegRoot::CurrentUser).startsWith(hvtest::homeDir() + "/.config/Halvoran/"));
}

TEST(Registry, StorePathFollowsTheEnvironmentAtOpen) {
    writeAt(RegRoot::CurrentUser, "Software\\Test", "n", 1);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (hvtest::homeDir() + "/other").toUtf8());
    EXPECT_FALSE(Registry().KeyExists("Software\\Test"));
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(Registry().KeyExists("Software\\Test"));
}

TEST(Registry, AStoreRemovedUnderneathIsNotReadAnyMore) {
    writeAt(RegRoot::CurrentUser, "Software\\Test", "n", 1);
    const QString path = Registry::storePath(RegRoot::CurrentUser);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    EXPECT_FALSE(Registry().KeyExists("Software\\Test"));
    writeAt(RegRoot::CurrentUser, "Software\\Test", "m", 2);
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Test"));
    EXPECT_EQ(r.GetValueNames(), QStringList({"m"}));
}

TEST(Registry, LocalMachineIsSeparateAndSkipsWritesWhenReadOnly) {
    writeAt(RegRoot::LocalMachine, "Software\\Halvoran", "Shared", 5);
    EXPECT_FALSE(Registry(RegRoot::CurrentUser).KeyExists("Software\\Halvoran"));
    {
        Registry lm(RegRoot::LocalMachine);
        ASSERT_TRUE(lm.OpenKeyReadOnly("Software\\Halvoran"));
        EXPECT_EQ(lm.ReadInteger("Shared"), 5);
    }
    qputenv("HV_MACHINE_REGISTRY", uncreatablePath("machine.db").toUtf8());
    Registry lm(RegRoot::LocalMachine);
    EXPECT_FALSE(lm.OpenKey("Software\\Halvoran", true));
    EXPECT_FALSE(lm.OpenKeyReadOnly("Software\\Halvoran"));
    EXPECT_THROW(lm.WriteString("x", "y"), hv::ERegistryException);
}

// Run by the test below in two child processes: writes 1,000 values, each in its own
// registry object as the helper routines do.
TEST(RegistryConcurrency, DISABLED_WriterChild) {
    const QByteArray config = qgetenv("HV_REG_CHILD_CONFIG");
    const QString tag = qEnvironmentVariable("HV_REG_CHILD_TAG");
    ASSERT_FALSE(config.isEmpty());
    qputenv("XDG_CONFIG_HOME", config);
    for (int i = 0; i < 1000; ++i) {
        Registry r;
        ASSERT_TRUE(r.OpenKey("Software\\Halvoran\\RV3\\Stress\\" + tag, true));
        r.WriteInteger(QString("v%1").arg(i), i);
    }
}

TEST(RegistryConcurrency, TwoProcessesWritingAtOnceLoseNothing) {
    const QString config = hvtest::homeDir() + "/.config";
    // The store exists before the writers start, as it does when the agent runs.
    writeAt(RegRoot::CurrentUser, "Software\\Halvoran\\RV3", "Version", 3);
    std::unique_ptr<QProcess> children[2];
    const QString tags[2] = {"A", "B"};
    for (int i = 0; i < 2; ++i) {
        children[i] = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HV_REG_CHILD_CONFIG", config);
        env.insert("HV_REG_CHILD_TAG", tags[i]);
        children[i]->setProcessEnvironment(env);
        children[i]->setProcessChannelMode(QProcess::ForwardedChannels);
        children[i]->start(QCoreApplication::applicationFilePath(),
                           {"--gtest_also_run_disabled_tests", "--gtest_filter=RegistryConcurrency.DISABLED_WriterChild"});
    }
    for (auto &c : children) {
        ASSERT_TRUE(c->waitForFinished(240000));
        EXPECT_EQ(c->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(c->exitCode(), 0);
    }
    Registry r;
    for (const QString &tag : tags) {
        ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Halvoran\\RV3\\Stress\\" + tag));
        const QStringList names = r.GetValueNames();
        ASSERT_EQ(names.size(), 1000) << tag.toStdString();
        EXPECT_EQ(r.ReadInteger("v999"), 999);
        EXPECT_EQ(names.first(), "v0");
    }
}

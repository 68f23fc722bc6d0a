/*
 * Tests that login passwords written through the credentials API read back exactly, with a
 * per-user file under XDG_CONFIG_HOME at mode 0600 holding them when the keyring is switched off
 * or unreachable. The NoKeyring fixture bars the keyring for the length of each test. The Keyring
 * tests allow it themselves, with either no session bus address or a private dbus-daemon that
 * offers no Secret Service, and expect the file to take the password at once.
 */
#include "platform/credentials/Credentials.h"
#include "support/Waits.h"
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// No test may reach a real desktop keyring.
struct NoKeyring : ::testing::Test {
    void SetUp() override { hv::SetKeyringAllowed(false); }
    // Switching the keyring back on keeps the barred state from carrying into tests outside this
    // fixture.
    void TearDown() override { hv::SetKeyringAllowed(true); }
};

// Returns only the permission bits of path, or -1 when stat fails; the 0777 mask drops the file
// type and the special bits, so a private file compares equal to 0600.
int Mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

TEST_F(NoKeyring, FileStoreReadsBackAndIsPrivate)
{
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "");
    // Quotes, an apostrophe and a newline in the password, and an apostrophe in the second user
    // name, check that values are stored verbatim.
    ASSERT_TRUE(hv::WriteLoginPassword("Ann", "s3cr\"et'\n"));
    ASSERT_TRUE(hv::WriteLoginPassword("O'Brien", "other"));
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "s3cr\"et'\n");
    EXPECT_EQ(hv::ReadLoginPassword("O'Brien"), "other");
    // User names are matched with case: "ann" finds nothing although "Ann" is stored.
    EXPECT_EQ(hv::ReadLoginPassword("ann"), "");

    const QString path = hv::CredentialsFilePath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Halvoran/"));
    EXPECT_EQ(Mode(path), 0600);
    // No ".tmp" file may be left beside the store once a write has finished.
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));

    // An empty password removes the entry; the others stay.
    ASSERT_TRUE(hv::WriteLoginPassword("Ann", ""));
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "");
    EXPECT_EQ(hv::ReadLoginPassword("O'Brien"), "other");
}

TEST_F(NoKeyring, LooseModeIsTightenedAndRenameMoves)
{
    ASSERT_TRUE(hv::WriteLoginPassword("Ann", "pw"));
    ::chmod(QFile::encodeName(hv::CredentialsFilePath()).constData(), 0644);
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "pw");
    // Reading the file back repairs the 0644 set just above to 0600.
    EXPECT_EQ(Mode(hv::CredentialsFilePath()), 0600);

    ASSERT_TRUE(hv::RenameLoginPassword("Ann", "Anne"));
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "");
    EXPECT_EQ(hv::ReadLoginPassword("Anne"), "pw");
    // An empty user name is refused.
    EXPECT_FALSE(hv::WriteLoginPassword("", "pw"));
}

TEST_F(NoKeyring, DamagedFileReadsAsEmptyAndIsReplacedOnWrite)
{
    {
        QFile f(hv::CredentialsFilePath());
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Truncated JSON; the inner scope closes the file before it is read.
        f.write("{not json");
    }
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "");
    ASSERT_TRUE(hv::WriteLoginPassword("Ann", "pw"));
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "pw");
}

TEST(Keyring, WithoutASessionBusTheFileIsUsed)
{
    // The test environment has no Secret Service: the keyring path must fall back at once.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    hv::SetKeyringAllowed(true);
    ASSERT_TRUE(hv::WriteLoginPassword("Ann", "pw"));
    EXPECT_EQ(hv::ReadLoginPassword("Ann"), "pw");
    EXPECT_TRUE(QFile::exists(hv::CredentialsFilePath()));
    // The variable is put back only if it had a value, so an unset variable stays unset.
    if (!saved.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

TEST(Keyring, ABusWithoutSecretServiceFallsBackToTheFile)
{
    // A private session bus on which no Secret Service runs: the keyring calls must
    // fail quickly and the file must take the password.
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon not installed";
    QProcess bus;
    // --print-address=1 makes the daemon write its bus address to stdout, which waitForReadyRead
    // waits for and readLine takes.
    bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(hvtest::kWaitMs));
    ASSERT_TRUE(bus.waitForReadyRead(hvtest::kWaitMs));
    const QByteArray address = bus.readLine().trimmed();
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    hv::SetKeyringAllowed(true);
    const bool written = hv::WriteLoginPassword("Ann", "pw");
    const QString read = hv::ReadLoginPassword("Ann");
    const bool cleared = hv::WriteLoginPassword("Ann", "");
    const QString after = hv::ReadLoginPassword("Ann");
    // Results are captured first and checked only after the environment is restored and the daemon
    // is killed.
    if (saved.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    bus.kill();
    bus.waitForFinished(5000);
    EXPECT_TRUE(written);
    EXPECT_EQ(read, "pw");
    EXPECT_TRUE(cleared);
    EXPECT_EQ(after, "");
}

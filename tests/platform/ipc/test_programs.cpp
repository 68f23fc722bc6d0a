// Programs start by absolute path from the program's folder, with arguments and no shell.
#include "platform/ipc/Programs.h"
#include "support/ChildFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(Programs, FolderIsTheProgramsUnlessATestSetsOne) {
    EXPECT_EQ(hv::programFolder(), QCoreApplication::applicationDirPath());
    hv::setProgramFolder(hvtest::homeDir() + "/bin/");
    EXPECT_EQ(hv::programFile("HalvoranAgent"), hvtest::homeDir() + "/bin/HalvoranAgent");
    hv::setProgramFolder({});
    EXPECT_EQ(hv::programFile("x"), QCoreApplication::applicationDirPath() + "/x");
}

TEST(Programs, StartsWithItsArgumentsAndNoShell) {
    const QString dir = hvtest::homeDir();
    const QString script = dir + "/record";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
            "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(hv::startProgram("record", {"x"})) << "a relative path is refused";
    const QString marker = dir + "/shell-ran";
    ASSERT_TRUE(hv::startProgram(script, {"two words", "$(touch " + marker + ")"}));
    ASSERT_TRUE(hvtest::waitForFile(dir + "/args.txt"));
    QFile args(dir + "/args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "2\ntwo words\n$(touch " + marker + ")\n");
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(hv::startProgram(dir + "/missing", {}));
}

// A started program inherits none of this one's files or sockets: a long-lived child holding
// them keeps, for example, the embedded browser's helpers alive after the program ends.
TEST(Programs, StartedProgramHoldsNoneOfOurDescriptors) {
    const QString dir = hvtest::homeDir();
    const QString script = dir + "/fds";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nls /proc/self/fd > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Descriptors a library opens without close-on-exec.
    const int file = ::open("/dev/null", O_RDONLY);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_GE(file, 3);

    const QString listing = dir + "/fds.txt";
    ASSERT_TRUE(hv::startProgram(script, {listing}));
    ASSERT_TRUE(hvtest::waitForFile(listing));
    QFile out(listing);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QStringList fds = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    fds.sort();
    // ls's own: standard input, output, error and the folder it reads.
    for (const QString &fd : fds)
        EXPECT_LE(fd.toInt(), 3) << "descriptor " << fd.toStdString() << " reached the program";
    for (int fd : {file, pair[0], pair[1]})
        EXPECT_FALSE(fds.contains(QString::number(fd)));
    ::close(file);
    ::close(pair[0]);
    ::close(pair[1]);
}

// Programs start by absolute path from the program's folder, with arguments and no shell.
#include "platform/ipc/Programs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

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
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(dir + "/args.txt") && t.elapsed() < 10000)
        QThread::msleep(20);
    QFile args(dir + "/args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "2\ntwo words\n$(touch " + marker + ")\n");
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(hv::startProgram(dir + "/missing", {}));
}

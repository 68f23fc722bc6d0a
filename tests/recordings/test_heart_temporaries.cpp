// A heart-file write cut short by a kill leaves "<name>.<pid>.tmp" beside its target: the
// next write to that folder removes those of processes that no longer run, and only those.
#include "recordings/HeartDataFile.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace {

void Touch(const QString &APath) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a recording");
}

// The number of a process that has ended.
qint64 EndedPid() {
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    if (!p.waitForStarted(hvtest::kWaitMs))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(hvtest::kWaitMs);
    return pid;
}

} // namespace

TEST(HeartTemporaries, TheNextWriteRemovesOnlyThoseOfEndedProcesses) {
    const QString folder = hvtest::homeDir() + "/Files/";
    QDir().mkpath(folder);
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    const qint64 running = qint64(::getppid());   // whoever started this test runs on
    const QString stale = folder + QStringLiteral("a.gf3.%1.tmp").arg(ended);
    const QString live = folder + QStringLiteral("b.gf3.%1.tmp").arg(running);
    const QString foreign = folder + "notes.tmp";          // not of the writer's form
    const QString named = folder + "c.gf3.12ab.tmp";       // not a process number
    for (const QString &f : {stale, live, foreign, named})
        Touch(f);

    QString target = folder + "new.gf3";
    ASSERT_TRUE(SaveHeartDataFile(target, "recording"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live)) << "a running process may still rename it";
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_TRUE(QFile::exists(target));

    // At start-up or any later time, the same rule on its own.
    Touch(stale);
    RemoveStaleHeartTemporaries(folder);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live));
}

// The program's end while a detection thread waits for one of its error boxes: the GUI
// thread waiting for the thread, and the link going while the thread holds it. Neither may
// wait for the other. Run in a child process, so a hang fails the test instead of the run.
#include "support/TestEnv.h"
#include "support/Waits.h"
#include "platform/ui/MessageService.h"
#include "recordings/Form_PolarTimeout.h"
#include "recordings/HVPolarLink.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>

namespace {

const char *const kChildVariable = "HV_POLAR_EXIT_CHILD";

// A link whose module is missing: its detection test shows an error box from the thread.
THVPolar *LinkWithoutModule() {
    const QString folder = hvtest::homeDir() + "/no-module";
    QDir().mkpath(folder);
    return new THVPolar(nullptr, folder);
}

TPolarTimeoutThread *StartDetection(THVPolar *ALink) {
    auto *thread = new TPolarTimeoutThread;
    thread->PolarLink = ALink;
    thread->start();
    return thread;
}

} // namespace

// The two ends, each with the real boxes, which only the GUI thread shows; this thread
// handles no events meanwhile, as at the program's end.
TEST(PolarExitChild, TheEndAnswersTheThreadsBoxes) {
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by PolarExit.NeitherThreadWaitsForTheOther";
    hv::setDialogService(nullptr);

    // The wait at the end of the program.
    THVPolar *link = LinkWithoutModule();
    PolarTimeoutThread = StartDetection(link);
    WaitForPolarDetection();
    EXPECT_TRUE(PolarTimeoutThread->isFinished());
    delete PolarTimeoutThread;
    PolarTimeoutThread = nullptr;
    EXPECT_FALSE(PolarDetected);

    // The link destroyed while the thread inside it waits for its box.
    TPolarTimeoutThread *thread = StartDetection(link);
    while (hv::threadDialogsWaiting() == 0 && !thread->isFinished())
        QThread::yieldCurrentThread();
    ASSERT_FALSE(thread->isFinished()) << "the box was answered without the GUI thread";
    delete link;
    EXPECT_TRUE(thread->wait(30000));
    delete thread;
    EXPECT_EQ(hv::threadDialogsWaiting(), 0);

    // Afterwards a box of a thread waits for the GUI thread again.
    TPolarTimeoutThread *later = StartDetection(LinkWithoutModule());
    while (hv::threadDialogsWaiting() == 0)
        QThread::yieldCurrentThread();
    EXPECT_FALSE(later->isFinished());
    PolarTimeoutThread = later;
    WaitForPolarDetection();
    EXPECT_TRUE(later->isFinished());
    PolarTimeoutThread = nullptr;
    delete later->PolarLink;
    delete later;
}

TEST(PolarExit, NeitherThreadWaitsForTheOther) {
    if (!qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PolarExitChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    // A hang is the fault: the bound is far above the child's own run.
    const bool ended = child.waitForFinished(hvtest::kWaitMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "the threads waited for each other\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

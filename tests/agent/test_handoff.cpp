// The two hand-offs: the message to the running program's window, the program started
// from the agent's folder when it does not run, and the boxes when neither works.
#include "AgentFixture.h"
#include "agent/Unit_Device.h"
#include "support/ScriptedDialogs.h"

#include <memory>

using namespace agenttest;

namespace {

class HandOff : public AgentTest {};

struct Road {
    const char *what;
    std::function<void()> start;
    QString message;     // as the stand-in records it
    QString argument;    // what the started program gets
};

} // namespace

TEST_F(HandOff, ToTheRunningProgramOrByStartingIt) {
    const QString drive = hvtest::homeDir() + "/media/GARMIN";
    const Road roads[] = {
        {"history files", [] { (new TSendThread)->Start(); }, "Halvoran HRFile|", "HRFile\n"},
        {"FIT drive", [drive] { (new TFITSendThread(drive))->Start(); }, "Halvoran FITFile|" + drive,
         "FIT:" + drive + "\n"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        {
            // The program runs: its window gets the message once, after it was asked to show itself.
            RunvaleStandIn runvale;
            installRecordingProgram("Runvale");
            road.start();
            ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
            settle(200);
            EXPECT_EQ(runvale.received, QStringList{road.message});
            EXPECT_EQ(runvale.showRequests, 1);
            EXPECT_FALSE(QFile::exists(programDir + "/args.txt")) << "nothing started while the program runs";
        }
        // It does not run: the program beside the agent is started with the argument.
        road.start();
        EXPECT_EQ(recordedArguments(), road.argument);
        ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
        QFile::remove(programDir + "/args.txt");

        // Nor is it there: the box says so.
        QFile::remove(programDir + "/Runvale");
        road.start();
        ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_EQ(hvtest::dialogs().lastText(), kNotFound);
        EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
        EXPECT_EQ(hvtest::dialogs().shown.last().buttons, mbOK);
        hvtest::dialogs().shown.clear();
    }
}

TEST_F(HandOff, AWindowThatBreaksOffIsReported) {
    // The program's window goes away while it handles the message.
    auto window = std::make_unique<hv::WindowMessageListener>(RunvaleCaption);
    window->setHandler(HRFileMessage, [&window](const QString &) { window.reset(); });
    ASSERT_TRUE(window->listen());
    (new TSendThread)->Start();
    ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
    EXPECT_FALSE(window);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{kNoAnswer});
}

TEST_F(HandOff, TheSenderWaitsForTheImportAndOtherWorkGoesOn) {
    // The handler runs a modal loop (the athlete prompt, the import): the thread waits for
    // it, and the window still takes a second hand-off meanwhile.
    hv::WindowMessageListener window(RunvaleCaption);
    int depth = 0, handled = 0;
    window.setHandler(HRFileMessage, [&](const QString &) {
        ++depth;
        if (depth == 1) {
            (new TSendThread)->Start();
            waitFor([&] { return handled == 1; });
        }
        ++handled;
        --depth;
    });
    ASSERT_TRUE(window.listen());
    (new TSendThread)->Start();
    ASSERT_TRUE(waitFor([] { return THandOffThread::Running() == 0; }));
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

// The agent helpers: whether the agent is allowed, whether it runs, and starting it.
#include "foundation/HVUtilities_Agent.h"
#include "foundation/HVUtilities.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/WindowSocket.h"
#include "support/ChildFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocalServer>

namespace {

class Agent : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder points at a fresh directory in the test home, where StartAgent looks
        // for the agent file; TearDown empties the setting again.
        folder = hvtest::homeDir() + "/program";
        QDir().mkpath(folder);
        hv::setProgramFolder(folder);
    }
    void TearDown() override { hv::setProgramFolder({}); }

    // A stand-in agent that writes the number and list of its arguments beside itself.
    void installFakeAgent() {
        QFile f(folder + "/HalvoranAgent");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its argument count, then each argument on its own line, to a temporary
        // file and renames it, so args.txt only ever appears whole for waitForFile.
        f.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$#\" \"$@\" > \"$d/args.tmp\"\nmv \"$d/args.tmp\" \"$d/args.txt\"\n");
        f.close();
        // Owner execute permission is what lets StartAgent launch the script.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString recordedArguments() {
        EXPECT_TRUE(hvtest::waitForFile(folder + "/args.txt")) << "the agent ran";
        QFile f(folder + "/args.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString folder;
};

const QString kMissing = "The Halvoran Agent cannot be found.\r\n\r\nPlease contact Halvoran support via www.halvoran.com";

} // namespace

TEST_F(Agent, EnabledUnlessSwitchedOff) {
    // With nothing stored the agent counts as enabled, and the check leaves the settings key
    // created.
    EXPECT_TRUE(IsAgentEnabled());
    EXPECT_TRUE(RegKeyExists("\\Software\\Halvoran")) << "the key is created";

    struct Case { int value; bool enabled; };
    // Only 0 switches the agent off; 1 and 2 both leave it enabled.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, true}}) {
        RegWriteInteger("\\Software\\Halvoran", "Agent", c.value);
        EXPECT_EQ(IsAgentEnabled(), c.enabled) << "Agent = " << c.value;
    }
}

TEST_F(Agent, RunningWhileItsWindowAnswers) {
    EXPECT_FALSE(IsAgentRunning());
    {
        // The agent counts as running only while a local server listens under its window name;
        // leaving the block destroys the server.
        QLocalServer agentWindow;
        ASSERT_TRUE(hv::listenAsWindow(agentWindow, "Halvoran Agent"));
        EXPECT_TRUE(IsAgentRunning());
    }
    EXPECT_FALSE(IsAgentRunning());
}

TEST_F(Agent, MissingAgentIsReportedOnlyWhenNotSilent) {
    // A silent start with no agent file in the program folder shows nothing; a non-silent one
    // shows exactly one error with an OK button.
    StartAgent(true);
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());

    StartAgent(false);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().lastText(), kMissing);
    EXPECT_EQ(hvtest::dialogs().shown.last().dlgType, mtError);
    EXPECT_EQ(hvtest::dialogs().shown.last().buttons, mbOK);
}

TEST_F(Agent, StartsFromTheProgramFolderWithHRFile) {
    installFakeAgent();
    StartAgent(false);
    // One argument, HRFile: the script's count line followed by the argument itself.
    EXPECT_EQ(recordedArguments(), "1\nHRFile\n");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

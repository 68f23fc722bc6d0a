#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFileInfo>

TEST(MessageService, RecordsTextsAndAnswersFromTheScript) {
    hvtest::dialogs().answer(mrNo);
    hvtest::dialogs().answerText("Ann");
    EXPECT_EQ(MessageDlg("Exit now?", mtConfirmation, mbYes | mbNo), mrNo);
    QString name = "x";
    EXPECT_TRUE(InputQuery("Athlete", "Name:", name));
    EXPECT_EQ(name, "Ann");
    // Queue empty: the default answer (OK) for a message box; cancelled input keeps the value.
    EXPECT_EQ(ApplicationMessageBox("Saved", "Halvoran Runvale", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 3);
    EXPECT_EQ(hvtest::dialogs().shown[0].text, "Exit now?");
    EXPECT_EQ(hvtest::dialogs().shown[0].buttons, mbYes | mbNo);
    EXPECT_EQ(hvtest::dialogs().shown[2].dlgType, mtInformation);
}

TEST(MessageService, FileDialogsReturnFalseWhenCancelled) {
    hvtest::dialogs().answerFiles({});
    QString f;
    EXPECT_FALSE(PromptForOpenFile(f, "Heart files (*.hrm)|*.hrm"));
    hvtest::dialogs().answerFiles({"/tmp/a.hrm"}, 2);
    int idx = 0;
    EXPECT_TRUE(PromptForSaveFile(f, "A|*.a|B|*.b", {}, {}, &idx));
    EXPECT_EQ(f, "/tmp/a.hrm");
    EXPECT_EQ(idx, 2);
}

TEST(TestHarness, EveryTestHasAFreshHome) {
    EXPECT_TRUE(QFileInfo(hvtest::homeDir()).isDir());
    EXPECT_EQ(qgetenv("HOME"), hvtest::homeDir().toUtf8());
    EXPECT_TRUE(qgetenv("XDG_DATA_HOME").startsWith(hvtest::homeDir().toUtf8()));
}

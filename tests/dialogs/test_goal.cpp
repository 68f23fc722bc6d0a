// Season goals: the entry procedures, the record cycle, printing and the main window's steps.
#include "DialogsFixture.h"

#include "dialogs/Form_Goal.h"
#include "dialogs/HVLinkMemo.h"
#include "dialogs/Install_Dialogs.h"
#include "foundation/HVReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

using hvtest::DialogsTest;

namespace {

class Goals : public DialogsTest {
protected:
    // Ann and Bob are the athletes the goal dialog's person list offers. Index 0 is Ann, which the
    // main-window test relies on.
    void SetUp() override {
        DialogsTest::SetUp();
        for (const char *name : {"Ann", "Bob"})
            dm->cdsUser->AppendRecord({name});
    }
    // Appends a goal with an empty comment. AStatus defaults to 0, and the dialog shows a new goal
    // as "Uncompleted".
    void AddGoal(const QString &AAthlete, const QString &AGoal, TDateTime ADate, int AStatus = 0) {
        dm->cdsGoals->AppendRecord({AAthlete, AGoal, AStatus, ADate, ""});
    }
    // Reads the Goal column by row index, giving the goals in the table's own order.
    QStringList StoredGoals() const {
        QStringList goals;
        const int field = dm->cdsGoals->FieldByName("Goal")->Index();
        for (int row = 0; row < dm->cdsGoals->RecordCount(); ++row)
            goals << dm->cdsGoals->ValueAt(row, field).toString();
        return goals;
    }
};

} // namespace

TEST_F(Goals, ABlankGoalOrAthleteKeepsTheDialogOpen) {
    struct Case { QString goal; int athlete; QString message; };
    // A goal of only spaces counts as blank. Index -1 leaves no athlete chosen.
    for (const Case &c : {Case{"  ", 0, "You must enter a goal."}, Case{"Sub 3 marathon", -1, "You must enter an athlete."}}) {
        Next<TfrmGoal>([&c](TfrmGoal &f) {
            f.edtGoal->setText(c.goal);
            f.cbxPerson->setCurrentIndex(c.athlete);
            // Save and Close, then Save, are each refused with the same message, which is why two
            // identical texts are expected. Close then ends the dialog, so NewGoal reports false
            // and no row is stored.
            f.dxmSaveAndClose->trigger();
            EXPECT_TRUE(f.isVisible()) << c.message.toStdString();
            EXPECT_EQ(f.ModalResult(), mrNone);
            f.dxmSave->trigger();
            f.dxmClose->trigger();
        });
        hvtest::dialogs().shown.clear();
        EXPECT_FALSE(NewGoal());
        EXPECT_EQ(hvtest::dialogs().texts(), (QStringList{c.message, c.message}));
        EXPECT_EQ(dm->cdsGoals->RecordCount(), 0);
    }
}

TEST_F(Goals, NewSaveThenOkStoresOneRowWithTheLastValues) {
    // The clock is fixed at 31 August 2025, 18:30. The default completion date six months on has
    // no 31 February to land on, so it becomes 28 February 2026, with the time of day dropped.
    hv::setClock([] { return EncodeDateTime(2025, 8, 31, 18, 30, 0, 0); });
    Next<TfrmGoal>([](TfrmGoal &f) {
        EXPECT_EQ(f.windowTitle(), "Season Goal");
        EXPECT_EQ(f.CompletionDate(), EncodeDate(2026, 2, 28)) << "six months on, the date only";
        EXPECT_EQ(f.cbxStatus->currentText(), "Uncompleted");
        EXPECT_FALSE(f.dxmDelete->isEnabled());
        f.edtGoal->setText("Sub 3 marathon");
        f.cbxPerson->setCurrentText("Bob");
        // After the first Save the goal is no longer new and can be deleted. The later Save and
        // Close must update that same row rather than add a second one.
        f.dxmSave->trigger();
        EXPECT_TRUE(f.dxmDelete->isEnabled());
        EXPECT_FALSE(f.IsNew());
        f.cbxStatus->setCurrentText("On Target");
        f.edtComment->SetText("Spring race");
        f.dxmSaveAndClose->trigger();
    });
    EXPECT_TRUE(NewGoal());
    ASSERT_EQ(dm->cdsGoals->RecordCount(), 1);
    dm->cdsGoals->First();
    EXPECT_EQ(dm->cdsGoals->FieldByName("Athlete")->AsString(), "Bob");
    // "On Target", picked by its text, is stored as status 3.
    EXPECT_EQ(dm->cdsGoals->FieldByName("Status")->AsInteger(), 3);
    EXPECT_EQ(dm->cdsGoals->FieldByName("Comment")->AsString(), "Spring race");
    EXPECT_EQ(dm->cdsGoals->FieldByName("Date")->AsDateTime(), EncodeDate(2026, 2, 28));
}

TEST_F(Goals, NextAndPreviousStopAtTheEndsAndSaveOnTheWay) {
    AddGoal("Ann", "First", EncodeDate(2025, 1, 1));
    AddGoal("Ann", "Second", EncodeDate(2025, 6, 1));
    AddGoal("Bob", "Third", EncodeDate(2025, 3, 1));
    dm->cdsGoals->First();
    Next<TfrmGoal>([](TfrmGoal &f) {
        EXPECT_EQ(f.edtGoal->text(), "First");
        EXPECT_FALSE(f.dxmPrevious->isEnabled());
        EXPECT_TRUE(f.dxmNext->isEnabled());
        // The change to the first goal is stored by Next alone; no Save is pressed.
        f.edtGoal->setText("First, changed");
        f.dxmNext->trigger();
        EXPECT_EQ(f.edtGoal->text(), "Second");
        f.dxmNext->trigger();
        EXPECT_EQ(f.edtGoal->text(), "Third");
        EXPECT_FALSE(f.dxmNext->isEnabled());
        EXPECT_TRUE(f.dxmPrevious->isEnabled());
        f.dxmClose->trigger();
    });
    // Leaving with Close makes OpenGoal report false, yet the change saved when moving to the next
    // goal stays in the table.
    EXPECT_FALSE(OpenGoal());
    EXPECT_EQ(StoredGoals(), (QStringList{"First, changed", "Second", "Third"}));
}

TEST_F(Goals, DeleteAsksOnlyWhenTheOptionIsOn) {
    struct Case { bool confirm; int answer; bool deleted; int asked; };
    // Worked cases: with confirmation off, the goal is deleted without asking; with it on, No
    // keeps the goal and Yes deletes it, one question each time.
    for (Case c : {Case{false, 0, true, 0}, Case{true, mrNo, false, 1}, Case{true, mrYes, true, 1}}) {
        dm->cdsGoals->EmptyDataSet();
        AddGoal("Ann", "Only", EncodeDate(2025, 1, 1));
        Options.ConfirmDelete = c.confirm;
        hvtest::dialogs().shown.clear();
        if (c.confirm)
            hvtest::dialogs().answer(c.answer);
        EXPECT_EQ(DeleteGoal(), c.deleted);
        EXPECT_EQ(dm->cdsGoals->RecordCount(), c.deleted ? 0 : 1);
        EXPECT_EQ(hvtest::dialogs().shown.size(), c.asked);
    }
    // With the table emptied by the last case, DeleteGoal reports false.
    EXPECT_FALSE(DeleteGoal()) << "nothing to delete";
}

TEST_F(Goals, DeleteInTheDialogDeletesTheGoalItShows) {
    AddGoal("Ann", "Keep", EncodeDate(2025, 1, 1));
    AddGoal("Bob", "Drop", EncodeDate(2025, 1, 1));
    Options.ConfirmDelete = false;
    dm->cdsGoals->Last();
    Next<TfrmGoal>([this](TfrmGoal &f) {
        // The table's cursor is moved to "Keep" while the dialog still shows "Drop". Delete must
        // remove the goal on display, not the current row.
        dm->cdsGoals->First();  // the goals page moved meanwhile
        f.dxmDelete->trigger();
    });
    EXPECT_FALSE(OpenGoal());
    EXPECT_EQ(StoredGoals(), QStringList{"Keep"});
}

TEST_F(Goals, PrintedTextHasTheHeadingTheFieldsAndTheCommentLines) {
    AddGoal("Ann", "Sub 3 marathon", EncodeDate(2026, 4, 12), 3);
    dm->cdsGoals->First();
    dm->cdsGoals->Edit();
    // The comment holds two lines, so the printed text is expected to show each on its own line
    // after "Comment :".
    dm->cdsGoals->FieldByName("Comment")->SetAsString("Long runs\nTempo on Tuesdays");
    dm->cdsGoals->Post();
    QString printed;
    Next<TfrmGoal>([this, &printed](TfrmGoal &f) {
        Next<TrepHVPreview>([&printed](TrepHVPreview &p) {
            // The preview is opened from inside the goal dialog, so its handler is queued within
            // the goal handler, just before the print preview is triggered.
            printed = TrepHVPreview::MemoText(p.FPrintControl);
            p.dxmClose->trigger();
        });
        f.dxmPrintPreview->trigger();
        f.dxmClose->trigger();
    });
    OpenGoal();
    EXPECT_EQ(printed, "Halvoran Runvale Season Goal\n\n\nGoal : Sub 3 marathon\nStatus : On Target\n"
                       "Completion Date : 12/04/2026\nComment : \nLong runs\nTempo on Tuesdays");
}

TEST_F(Goals, MainWindowStepsRunTheDialog) {
    InstallDialogs();
    int expanded = 0;
    TfrmMain::Hooks().ExpandGoalGroups = [&expanded] { ++expanded; };
    Next<TfrmGoal>([](TfrmGoal &f) { f.dxmClose->trigger(); });
    // Closing without saving makes the new-goal step report false and leaves the goal groups
    // unexpanded.
    EXPECT_FALSE(TfrmMain::NewGoalHook()(nullptr));
    EXPECT_EQ(expanded, 0);
    Next<TfrmGoal>([](TfrmGoal &f) {
        f.edtGoal->setText("Ironman");
        f.cbxPerson->setCurrentIndex(0);
        f.dxmSaveAndClose->trigger();
    });
    // A saved goal makes the step report true and expand the goal groups exactly once.
    EXPECT_TRUE(TfrmMain::NewGoalHook()(nullptr));
    EXPECT_EQ(expanded, 1);
    Next<TfrmGoal>([](TfrmGoal &f) {
        EXPECT_EQ(f.edtGoal->text(), "Ironman");
        EXPECT_EQ(f.cbxPerson->currentText(), "Ann");
        f.dxmSaveAndClose->trigger();
    });
    // Opening the goal again shows the stored "Ironman" for Ann. DeleteGoal then removes it
    // without a question, because confirmation is off.
    EXPECT_TRUE(TfrmMain::Hooks().OpenGoal());
    Options.ConfirmDelete = false;
    EXPECT_TRUE(TfrmMain::Hooks().DeleteGoal());
    EXPECT_EQ(dm->cdsGoals->RecordCount(), 0);
}

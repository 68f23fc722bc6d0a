// New records opened from the main window as the program installs it: typing starts in the
// record's first field (never in the quick-access toolbar), and where one athlete is asked for,
// the options' default athlete or else the diary's only athlete is already chosen.
#include "LogFixture.h"

#include "app/Modules.h"
#include "dialogs/Form_Goal.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVComboBox.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "recordings/Form_Athlete.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace test_new_record_dialogs {

// Keys as the user types them: to the window's keyboard focus. A menu they open is closed
// again (and counted), so a wrong focus shows as a failure and not as a hang.
int TypeIntoFocus(QWidget *AWindow, const QString &AKeys) {
    int popups = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&popups] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++popups;
            popup->close();
        }
    });
    closer.start(20);
    for (const QChar key : AKeys) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClicks(focus ? focus : AWindow, QString(key));
    }
    return popups;
}

void Activate(QWidget *AWindow) {
    QApplication::setActiveWindow(AWindow);
    EXPECT_TRUE(QTest::qWaitForWindowActive(AWindow, hvtest::kWaitMs));
}

struct NewRecordDialogs : logtest::InstalledLogWindow {
    QAction *NewGoalCommand() { return form->findChild<QAction *>(QStringLiteral("actNewGoal")); }

    // The athlete each single-athlete question starts with: a new season goal, a new exercise
    // and (when the import asks at all) the heart-file import's athlete prompt.
    QString GoalAthlete() {
        QString shown = "<not shown>";
        hvtest::whenShown<TfrmGoal>([&shown](TfrmGoal &AGoal) {
            shown = AGoal.cbxPerson->currentText();
            AGoal.dxmClose->trigger();
        });
        NewGoalCommand()->trigger();
        return shown;
    }
    QString ExerciseAthlete() {
        QString shown = "<not shown>";
        hvtest::whenShown<TfrmMaintenance>([&shown](TfrmMaintenance &AEditor) {
            shown = AEditor.cbxPerson->currentText();
            AEditor.dxmClose->trigger();
        });
        form->InvokeNewItem(0);
        return shown;
    }
    QString ImportPromptAthlete() {
        QString shown = "<not shown>";
        hvtest::whenShown<TfrmAthlete>([&shown](TfrmAthlete &APrompt) {
            shown = APrompt.cbxPerson->currentText();
            APrompt.Close();
        });
        form->InvokeNewItem(1);
        return shown;
    }
};

} // namespace test_new_record_dialogs

using test_new_record_dialogs::NewRecordDialogs;

TEST_F(NewRecordDialogs, TypingInANewSeasonGoalFillsTheGoalAndLeavesTheQuickAccessBar) {
    AddAthlete("Ann");
    AddAthlete("Bob");
    Create(apGoal);
    Show();
    ASSERT_NE(NewGoalCommand(), nullptr);
    bool checked = false;
    hvtest::whenShown<TfrmGoal>([&checked](TfrmGoal &AGoal) {
        test_new_record_dialogs::Activate(&AGoal);
        QStringList links;
        for (int i = 0; i < AGoal.barQuick->linkCount(); ++i)
            links << QString::number(AGoal.barQuick->linkVisible(i));
        EXPECT_EQ(QApplication::focusWidget(), AGoal.edtGoal);
        EXPECT_EQ(test_new_record_dialogs::TypeIntoFocus(&AGoal, "Sub-3 marathon"), 0) << "a menu opened";
        EXPECT_EQ(AGoal.edtGoal->text(), "Sub-3 marathon");
        QStringList after;
        for (int i = 0; i < AGoal.barQuick->linkCount(); ++i)
            after << QString::number(AGoal.barQuick->linkVisible(i));
        EXPECT_EQ(after, links);
        checked = true;
        AGoal.dxmClose->trigger();
    });
    NewGoalCommand()->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(dm->cdsGoals->RecordCount(), 0);
}

TEST_F(NewRecordDialogs, TheDefaultOrOnlyAthleteIsChosenWhereverOneAthleteIsAsked) {
    AddAthlete("Ann");
    Create(apGoal);
    Show();
    // The only athlete; also when the default names an athlete the diary no longer has.
    for (const QString &chosenDefault : {QString(), QStringLiteral("Zoe")}) {
        Options.HRAthlete = chosenDefault;
        EXPECT_EQ(GoalAthlete(), "Ann") << chosenDefault.toStdString();
        EXPECT_EQ(ExerciseAthlete(), "Ann") << chosenDefault.toStdString();
    }
    Options.HRAthlete.clear();
    EXPECT_EQ(ImportPromptAthlete(), "Ann");

    // Two athletes: the default one, else no choice made for the user.
    AddAthlete("Bob");
    Options.HRAthlete = "Bob";
    EXPECT_EQ(GoalAthlete(), "Bob");
    EXPECT_EQ(ExerciseAthlete(), "Bob");
    Options.HRAthlete.clear();
    EXPECT_EQ(GoalAthlete(), "");
    EXPECT_EQ(ExerciseAthlete(), "");
    EXPECT_EQ(ImportPromptAthlete(), "");
    EXPECT_EQ(dm->cdsGoals->RecordCount(), 0);
}

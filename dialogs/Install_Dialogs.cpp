#include "dialogs/Install_Dialogs.h"

#include "dialogs/Form_Goal.h"
#include "mainwindow/Form_Main.h"

void InstallDialogs() {
    TMainPageHooks &hooks = TfrmMain::Hooks();

    // Season goals: New, Open and Delete of the goals page.
    TfrmMain::NewGoalHook() = [](TfrmMain *) {
        const bool saved = NewGoal();
        if (saved)
            RunHook(TfrmMain::Hooks().ExpandGoalGroups);
        return saved;
    };
    hooks.OpenGoal = [] { return OpenGoal(); };
    hooks.DeleteGoal = [] { return DeleteGoal(); };
}

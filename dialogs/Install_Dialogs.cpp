#include "dialogs/Install_Dialogs.h"

#include "dialogs/Form_Goal.h"
#include "dialogs/Form_Importer.h"
#include "mainwindow/Form_Main_Online.h"
#include "dialogs/Form_Setup.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserMaintenance.h"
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

    // Athletes: the athletes page's grid when it is there, else the athletes table's current row.
    TfrmMain::NewUserHook() = [](TfrmMain *AMain) {
        if (THVUserGrid *grid = AMain->findChild<THVUserGrid *>(QStringLiteral("User")))
            grid->NewUser();
        else
            NewAthlete(nullptr);
        RunHook(TfrmMain::Hooks().DoAthleteTabs);
    };
    hooks.OpenAthlete = [] {
        if (THVUserGrid *grid = frmMain ? frmMain->findChild<THVUserGrid *>(QStringLiteral("User")) : nullptr)
            grid->OpenUser();
        else
            OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    };

    // A new diary (no sports table yet, or one read whole and empty): the wizard fills it, then
    // the favourites views show it.
    hooks.FirstRun = [](TfrmMain *) {
        ShowSetup();
        for (const auto &refresh : TfrmMain::Hooks().FavouritesChanged)
            RunHook(refresh);
    };
    // Preferences: the options command on the main window's Tools tab.
    hooks.PageBuilders << [](TfrmMain *AMain) { AMain->InstallOptionsCommand(); };

    // Online service and e-mail: the main window's commands, and the exercise editor's
    // download of one exercise.
    hooks.PageBuilders << [](TfrmMain *AMain) { InstallOnlineCommands(AMain); };
    hooks.DownloadOnlineExercise = [] { return DownloadOnlineExercises(ptDaily); };
}

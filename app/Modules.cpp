#include "app/Modules.h"

#include "dialogs/Install_Dialogs.h"
#include "mainwindow/Form_Main_Log.h"
#include "planner/PlannerModule.h"

void InstallModules() {
    InstallDialogs();
    InstallPlanner();
    InstallLogPage();
}

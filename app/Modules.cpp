#include "app/Modules.h"

#include "dialogs/Install_Dialogs.h"
#include "planner/PlannerModule.h"

void InstallModules() {
    InstallDialogs();
    InstallPlanner();
}

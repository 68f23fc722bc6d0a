#include "app/Modules.h"
#include "planner/PlannerModule.h"

void InstallModules() {
    InstallPlanner();
}

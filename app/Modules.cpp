#include "app/Modules.h"

#include "dialogs/Install_Dialogs.h"
#include "mainwindow/Form_Main_Chart.h"
#include "planner/PlannerModule.h"

void InstallModules() {
    InstallDialogs();
    InstallPlanner();
    InstallChartPage();
}

/*
 * Runs each module's install function in one fixed order, so that every module registers its
 * pages, editors, dialogs or device readers with the main window's steps before that window is
 * made.
 */
#include "app/Modules.h"

#include "dialogs/Install_Dialogs.h"
#include "editor/Install_Editor.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "mainwindow/Form_Main_Heart.h"
#include "mainwindow/Form_Main_HeartArrival.h"
#include "mainwindow/Form_Main_Log.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "planner/PlannerModule.h"
#include "recordings/HVDeviceReaders.h"

void InstallModules() {
    InstallDeviceReaders();
    InstallEditor();
    InstallDialogs();
    InstallPlanner();
    InstallLogPage();
    InstallDeviceCharts();
    InstallChartPage();
    InstallHeartPage();
    InstallHeartArrival();
    InstallSidePages();
    InstallDataFileCommands();
}

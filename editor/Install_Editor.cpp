#include "editor/Install_Editor.h"
#include "editor/Form_Maintenance.h"
#include "mainwindow/Form_Main.h"

#include <memory>

void InstallEditor() {
    // New, Open, the log's and calendar's double-clicks, favourites dropped on the
    // calendar and the imports all create the editor through this class.
    MaintenanceFormClass() = MaintenanceClassOf<TfrmMaintenance>();

    // New heart exercise: an editor that is never shown asks for the files and imports them.
    TfrmMain::NewHeartExerciseHook() = [](TfrmMain *AMain) {
        std::unique_ptr<TfrmHVMaintenance> editor(CreateMaintenanceForm(AMain));
        editor->NewHeartEntry();
    };
}

#include "editor/Install_Editor.h"
#include "dialogs/Form_Event.h"
#include "dialogs/Form_Favourites.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserMaintenance.h"
#include "editor/Form_Maintenance.h"
#include "editor/HeartImportKinds.h"
#include "mainwindow/Form_Main.h"

#include <memory>

void InstallEditor() {
    // The device kinds the heart-file import reads.
    InstallHeartImportKinds();

    // New, Open, the log's and calendar's double-clicks, favourites dropped on the
    // calendar and the imports all create the editor through this class.
    MaintenanceFormClass() = MaintenanceClassOf<TfrmMaintenance>();

    // New heart exercise: an editor that is never shown asks for the files and imports them.
    TfrmMain::NewHeartExerciseHook() = [](TfrmMain *AMain) {
        std::unique_ptr<TfrmHVMaintenance> editor(CreateMaintenanceForm(AMain));
        editor->NewHeartEntry();
    };

    // The editor's lists add entries with the athlete grid's New (or the athlete editor
    // while the athletes page is not there) and the sport, event and type dialogs.
    TfrmMain::Hooks().NewListEntry = [](int AKind) {
        switch (AKind) {
        case 0:
            if (THVUserGrid *grid = frmMain ? frmMain->findChild<THVUserGrid *>(QStringLiteral("User")) : nullptr)
                return grid->NewUser();
            return NewAthlete(nullptr);
        case 1: return AddSport();
        case 2: return AddEvent();
        case 3: return AddType();
        default: return QString();
        }
    };
    TfrmMain::Hooks().NewFavouriteName = [] {
        QString name;
        AddToFavourites(0, name);
        return name;
    };
    TfrmMain::Hooks().DeleteFavourite = [] { DeleteFromFavourites(0); };
}

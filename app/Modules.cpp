#include "app/Modules.h"

#include "dialogs/Install_Dialogs.h"

void InstallModules() {
    InstallDialogs();
}

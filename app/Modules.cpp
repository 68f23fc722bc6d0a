#include "app/Modules.h"
#include "editor/Install_Editor.h"

void InstallModules() {
    InstallEditor();
}

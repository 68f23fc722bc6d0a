#include "app/Modules.h"

void InstallModules() {
}

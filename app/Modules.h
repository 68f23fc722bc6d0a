#pragma once
// Installs the pages, editors and dialogs into the main window's steps. Called once, before
// the main window is created (objects of a static library that only register themselves
// would be dropped by the linker, so every module is named here).
void InstallModules();

#pragma once
// Makes the exercise editor the entry editor of the program and fills the main window's
// steps that reach it. Called once, before the main window is created.
void InstallEditor();

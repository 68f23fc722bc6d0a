#pragma once
// Fills the main window's steps that the dialogs of this folder answer.
void InstallDialogs();

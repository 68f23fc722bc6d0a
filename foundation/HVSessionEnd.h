#pragma once
// The end of the desktop session (its commit-data request), SIGTERM and SIGHUP end the
// program as the main window's close does, with no question asked: open dialogs are
// dismissed, the window closes, and the tables and settings are saved on the way out.

// Installs the handlers once (signals through a pipe into the message loop).
void InstallSessionEndHandlers();
// What the handlers run in the GUI thread; a second call while ending does nothing.
void EndSession();
// After the main window is gone: the user's "Exit now?" choice, set aside while the
// session ended, is stored again as it was.
void KeepOptionsAfterSessionEnd();

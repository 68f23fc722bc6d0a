#pragma once
// The end of the desktop session (its commit-data request), SIGTERM, SIGHUP and SIGINT end the
// program as the main window's close does, with no question asked: open dialogs are
// dismissed, the window closes, and the tables and settings are saved on the way out.
// Before the window is up, the start is told instead (SessionEnding) and ends at its next
// step without going on to its window.

// Installs the handlers once (signals through a pipe into the message loop).
void InstallSessionEndHandlers();
// What the handlers run in the GUI thread. Once the window is up the first call closes it;
// every call dismisses the boxes that are up and ends the event loops, so that a box the
// ending shows never keeps the program from ending.
void EndSession();
// Whether the session has ended (also a signal the loop has not yet seen).
bool SessionEnding();
// The start has its window up: from now on a session end closes it (and saves), instead of
// ending the start.
void SetSessionEndClosesWindow(bool AOn);
// The start runs (on), or has its window up or has ended (off). Once a session end has come
// while it runs, no box, prompt or file dialog is shown any more: each is answered at once
// unseen (InstallSessionEndHandlers), so that nothing keeps the ending start from its next step.
void SetStarting(bool AOn);
// After the main window is gone: the user's "Exit now?" choice, set aside while the
// session ended, is stored again as it was.
void KeepOptionsAfterSessionEnd();

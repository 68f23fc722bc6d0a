#pragma once
// The calendar's part of the options: its day styles, font, detail levels and drag-copy
// flag as the options dialog reads and sets them, and its way to the options dialog.

// Fills the main window's option steps that the calendar answers.
void InstallPlannerOptions();

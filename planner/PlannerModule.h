#pragma once
// The calendar on the main window's planner page, and the steps of the calendar that
// other units fill in as they arrive (the options dialog, the programme hand-off and the
// day dialog).

#include <QString>
#include <functional>

struct TPlannerEntryPoints {
    // Shows the options dialog modally on a page (14 "Calendar Details", 12 "Calendar Day
    // Styles") with that page's title. Empty: no dialog.
    std::function<void(int APage, const QString &ATitle)> ShowOptionsPage;
    // Applies the programme just dropped on the calendar (its name and day are the
    // calendar's DragEntry and DragDate). Empty: nothing happens.
    std::function<void()> ApplyDroppedProgramme;
    // The day dialog reloads its range after the calendar reloaded.
    std::function<void()> RefreshDayDialog;
};
TPlannerEntryPoints &PlannerEntryPoints();

// The planner's prompts (Form_WeeklyTarget, Form_CustomWeeks): the weekly target hours
// entered, or -1 when cancelled; the number of calendar weeks entered, or AWeeks.
double GetWeeklyTarget(double AValue);
int GetCustomWeeks(int AWeeks);

// Adds the planner page's builder and fills the main window's calendar steps, with the
// page's commands (InstallPlannerCommands).
void InstallPlanner();

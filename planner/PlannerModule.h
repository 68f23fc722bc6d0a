#pragma once
// The calendar on the main window's planner page, and the steps of the calendar that
// other units fill in as they arrive (the options dialog, the planner prompts, the
// programme hand-off and the day dialog).

#include <QString>
#include <functional>

struct TPlannerEntryPoints {
    // Shows the options dialog modally on a page (14 "Calendar Details", 12 "Calendar Day
    // Styles") with that page's title. Empty: no dialog.
    std::function<void(int APage, const QString &ATitle)> ShowOptionsPage;
    // The weekly target prompt: the hours entered, or -1 when cancelled. Empty: a plain
    // input prompt stands in.
    std::function<double(double AHours)> GetWeeklyTarget;
    // The calendar weeks prompt: the number entered, or AWeeks when cancelled. Empty: a
    // plain input prompt stands in.
    std::function<int(int AWeeks)> GetCustomWeeks;
    // Applies the programme just dropped on the calendar (its name and day are the
    // calendar's DragEntry and DragDate). Empty: nothing happens.
    std::function<void()> ApplyDroppedProgramme;
    // The day dialog reloads its range after the calendar reloaded.
    std::function<void()> RefreshDayDialog;
};
TPlannerEntryPoints &PlannerEntryPoints();

// The prompts as they are used: the entry point when filled, else the stand-in.
double GetWeeklyTarget(double AHours);
int GetCustomWeeks(int AWeeks);

// Adds the planner page's builder and fills the main window's calendar steps.
void InstallPlanner();

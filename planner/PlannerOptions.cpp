/*
 * Fills the main window's option steps from the calendar: its styles, font, drag-copy flag and
 * detail settings. Each step falls back to the defaults, or does nothing, while no calendar
 * exists. It also routes ShowOptionsPage to the main window's options dialog.
 */
#include "planner/PlannerOptions.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerModule.h"
#include "mainwindow/Form_Main.h"

void InstallPlannerOptions() {
    TMainPageHooks &h = TfrmMain::Hooks();
    h.PlannerStyleLabels = [] { return framePlanner ? framePlanner->StyleDescription() : PlannerDefaultStyleLabels(); };
    h.PlannerStyleFont = [] { return framePlanner ? framePlanner->StyleFont() : QFont(); };
    h.SetPlannerStyles = [](const QStringList &APeriods, const QStringList &ALabels, const QFont &AFont) {
        if (framePlanner)
            framePlanner->SetPlannerStyles(APeriods, ALabels, AFont);
    };
    h.SetPlannerDragCopy = [](bool ACopy) {
        if (framePlanner)
            framePlanner->SetDragCopy(ACopy);
    };
    h.ReloadPlannerDetails = [] {
        if (!framePlanner)
            return;
        // LoadDetailSettings runs first so that UpdateDetails works from the reloaded settings.
        framePlanner->LoadDetailSettings();
        framePlanner->UpdateDetails();
    };
    // The style and period menus open the options on their page through the Preferences command.
    PlannerEntryPoints().ShowOptionsPage = [](int APage, const QString &) {
        // The title is ignored. The dialog opens on the calendar's own window when it is a main
        // window, else on frmMain; with neither, nothing opens.
        auto *form = framePlanner ? qobject_cast<TfrmMain *>(framePlanner->window()) : nullptr;
        if (!form)
            form = frmMain;
        if (form)
            form->ShowOptionsPage(APage);
    };
}

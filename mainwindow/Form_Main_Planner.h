#pragma once
// The planner page's commands of the main window: the handlers of the calendar's events,
// the calendar's popup menu and ribbon commands (day types, training periods, weekly
// targets, clearing, going to today, showing the selection in the log), the side panel's
// favourites tree, and applying a training programme dropped on the calendar.

#include "platform/core/HVCompat.h"

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QCalendarWidget;
class QMenu;
class TfrmHVMaintenance;
class TfrmMain;
class TframePlanner;
class THVTreeView;

class TPlannerCommands : public QObject {
    Q_OBJECT
public:
    // Builds the commands, the popup and the favourites tree on the window's planner page.
    explicit TPlannerCommands(TfrmMain *AForm);
    ~TPlannerCommands() override;

    QMenu *popPlanner = nullptr;
    QAction *actPlannerToLog = nullptr;          // "&View Selected Exercises in Log"
    QAction *actPlannerStyleManager = nullptr;   // "&Preferences..." of the day types
    QAction *actPlannerPeriodManager = nullptr;  // "&Preferences..." of the training periods
    QAction *actWeeklyTarget = nullptr;          // "&Weekly Target..."
    QList<QAction *> actPlannerStyles;           // "Normal Day", then the seven styles (Tags 0..7)
    QList<QAction *> actPlannerPeriods;          // "None", then the seven periods (Tags 0..7)
    QMenu *mnuClear = nullptr;                   // "C&lear"
    QAction *dxmClearCalendarDailyInformation = nullptr, *dxmClearCalendarWeeklyInformation = nullptr;
    QAction *dxmGotoToday = nullptr;             // "&Today"
    // "&Copy To" and "&Move To" of one selected day: a date picked runs the log page's command.
    QMenu *mnuCopyTo = nullptr, *mnuMoveTo = nullptr;
    QCalendarWidget *dxmCopyToDate = nullptr, *dxmMoveToDate = nullptr;
    THVTreeView *tvwPlannerFavourites = nullptr;

    // The popup's opening: captions, dates and what a selection allows.
    void popPlannerPopup();
    void actPlannerToLogExecute();
    // The log filtered to the athlete's exercises (everyone's when empty) from AStart's day to
    // the end of AEnd's day, then shown.
    void ShowInLog(const QString &AAthlete, TDateTime AStart, TDateTime AEnd);
    void actPlannerStyleExecute(int ATag);
    void actPlannerPeriodExecute(int ATag);
    void actWeeklyTargetExecute();
    void dxmClearCalendarDailyInformationClick();
    void dxmClearCalendarWeeklyInformationClick();
    void dxmGotoTodayClick();
    void tvwPlannerFavouritesDblClick();

private:
    void RefreshCaptions();
    // The day or week information of the selection, asked first when confirming deletes.
    void ClearInformation(bool AWeekly);
    // The log page's commands the popup carries, once the log page is there.
    void AddLogCommands();
    QMenu *FExports = nullptr;
    TfrmMain *FForm;
};

// The main window's planner commands (null until the window has built them).
TPlannerCommands *PlannerCommands();

// Handlers of the calendar's events.
void PlannerDblClick(TframePlanner *AFrame);
void PlannerDragEntry(TframePlanner *AFrame);
void PlannerDragProgramme(TframePlanner *AFrame);
void PlannerReloadedData(TframePlanner *AFrame);
void framePlannertabCalendarChange();
void framePlannertimSmartShowTimer();

// How a dropped programme is applied: how many times, weeks between the starts, and
// whether the athlete's planned exercises of the covered weeks are replaced.
struct TProgrammeRun {
    int Repetitions = 1;
    int Gap = 1;
    bool Replace = false;
};
// The programme with ID AProgrammeID applied for AAthlete from the Monday of ADropDate's
// week: each week of the programme sets its calendar week's period and target, and each of
// its exercises becomes a planned exercise through AEditor (AStep runs after each).
// False when the programme is gone.
bool ApplyProgramme(TframePlanner *AFrame, int AProgrammeID, const QString &AAthlete, TDateTime ADropDate,
                    const TProgrammeRun &ARun, TfrmHVMaintenance *AEditor, const std::function<void()> &AStep);

// Fills the main window's planner steps and adds the commands' builder.
void InstallPlannerCommands();

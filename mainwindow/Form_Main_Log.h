#pragma once
// The exercise log page: every exercise of every athlete in one banded grid, the sets of
// an exercise under its row, the side panel (band presets, hide future items, customise
// columns), the ribbon tab "Log Options" and the comment search; and the log's commands
// of the window: find and replace, document exports by page with mail, copying and
// moving a calendar day, and new exercises from the favourite templates.

#include "foundation/HVGrid.h"
#include "platform/core/HVCompat.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QLineEdit;
class QMenu;
class TExerciseTables;
class TfrmMain;
namespace hv { class DataSet; class GridTableView; class GridViewData; struct GridColumn; }

// Adds the log page's builder to the main window and fills the window's log steps.
void InstallLogPage();

// ---- the log's texts ----------------------------------------------------------------------
// The words of the stored intensity (1..10) and morale (1..5) codes; any other code: "".
QString IntensityText(int ACode);
QString MoraleText(int ACode);
// A duration in days as hours (not wrapped at 24, at least two digits), minutes and seconds.
QString DurationFooterText(double AValue);
// AText followed by a blank and the unit ("Unit", or "Speed" for a speed) of the sport
// named exactly ASport in the sports table; AText alone for an unknown sport.
QString SportUnitText(const QString &AText, const QString &ASport, bool ASpeed);
// ---- shared with the heart page's list ----------------------------------------------------------
// The units of each row's sport (read from field ASportField of ADataSet) after the shown
// distances (ADistanceColumns) and speeds (ASpeedColumns); a filter value typed with a unit
// compares each row's distance or speed in that unit.
void SetSportUnitTexts(hv::GridViewData &AData, hv::DataSet *ADataSet, int ASportField,
                       const QStringList &ADistanceColumns, const QStringList &ASpeedColumns);
// The words the log's Intensity, Morale, Month and Day of Week columns show for their codes,
// in the order their lists show them.
void SetLogCodeWords(hv::GridViewData &AData);
// The date column's filter list: the relative dates after "(All)" and "(Custom...)".
void SetRelativeDateFilter(hv::GridTableView *AView, const QString &ADateColumn);
// Footers the program writes itself (durations, zone times), which get no summary menu.
bool FooterWithoutMenu(const hv::GridColumn &AColumn);
// The bands a preset of the "Current View" panel shows (0 always).
QList<int> BandPresetBands(int APreset);

// The grid of the log over the exercise and sets tables: the fourteen bands, every
// column, the summaries and the sets view as designed, then the layout of the last run.
THVGrid *BuildLogGrid(QWidget *AParent, TExerciseTables *ATables);

class TLogPage : public QObject {
    Q_OBJECT
public:
    explicit TLogPage(TfrmMain *AForm);
    ~TLogPage() override;

    TfrmMain *Form = nullptr;
    THVGrid *Grid = nullptr;
    hv::GridTableView *vwMaster = nullptr;

    // Side panel.
    QWidget *pnlLogCurrentView = nullptr;
    QButtonGroup *grpPresets = nullptr;     // each radio button's id is its preset
    QCheckBox *chkLogHideFuture = nullptr;
    QCheckBox *chkLogCustomise = nullptr;

    // "Log Options".
    QAction *actAutoWidth = nullptr, *actTotalSummaries = nullptr, *actGroupSummaries = nullptr,
            *actGridLines = nullptr, *actShowComments = nullptr, *actShowSets = nullptr,
            *actBandHeaders = nullptr, *actColumnHeaders = nullptr, *actBestFit = nullptr,
            *actCustomiseColumns = nullptr, *actExpandSets = nullptr, *actCollapseSets = nullptr;
    QActionGroup *grpColourBy = nullptr;    // None, Sport, Athlete, Event, Exercise Type (data: TGridColour)
    QActionGroup *radExerciseZone = nullptr, *radTrainingZone = nullptr; // percentage first, then time
    QAction *dxmLogResetFilterList = nullptr;
    QAction *actSmartSearch = nullptr;
    QMenu *popSummary = nullptr;            // the sets' Time footer: Sum, Min, Max, Count, Average, None

    // Commands of the window.
    QAction *dxmFind = nullptr, *dxmReplace = nullptr;
    QAction *actExportOutlook = nullptr, *dxmExportEmail = nullptr;
    QMenu *dxmCopyTo = nullptr, *dxmMoveTo = nullptr;
    QCalendarWidget *dxmCopyToDate = nullptr, *dxmMoveToDate = nullptr;
    QMenu *dxmEntryList = nullptr;          // "Exercises" of the New menu

    static const QString SearchPrompt;      // "Search Exercises"

    // ---- the page (Form_Main_Log.cpp) ----
    void SearchComments(const QString &AText);
    void SyncGridCommands();
    void ShowExerciseZoneTime();
    void ShowExerciseZonePercent();
    void ShowTrainingZoneTime();
    void ShowTrainingZonePercent();
    // The shared handler of the hide-future boxes.
    void SetHideFuture(bool AHide);
    void ApplyBandPreset(int APreset);
    // The "Current View" button of the preset the layout still shows is ticked; none once
    // the layout was changed by hand.
    void SyncPresetButtons();
    // The log check items onto the view (after a preset restored the designed layout).
    void ApplyLogCheckItems();
    void SetGridColour(TGridColour AColour);
    void ResetFilters();
    // The filter box's customise button: hidden while the filter searches the comments.
    void FilterChanged();
    void chkLogCustomiseClick(bool AChecked);
    // Delete on an entry of the recently used filters: True when it may go.
    bool GridMRUFilterKeyDown(int AIndex);
    bool FooterMenu(hv::GridColumn *AColumn, bool ADetailFooter, const QPoint &AGlobalPos);
    void SetHeartZoneCaptions(const QStringList &ANames);
    void SetZoneGroups(bool AExercisePercent, bool ATrainingPercent);
    void UpdateCustomFields();
    void RestoreLayouts();
    void StoreLayouts();
    QList<qlonglong> SelectedKeys() const;
    int SelectedCount() const;
    void SelectAll();
    QString DetailLayoutKey() const;        // the sets view's "Last Used"

    // ---- the window's commands (Form_Main_LogCommands.cpp) ----
    void dxmFindClick();
    void dxmReplaceClick();
    // Renames a type (1), sport (2), event (3) or athlete (4) in every exercise.
    void ReplaceFieldValue(int ALookIn, const QString &AFind, const QString &AReplace);
    // 0 Excel, 1 HTML, 2 text, 3 XML, of the active page; then mailed when asked.
    void ExportDocument(int AKind);
    void actExportOutlookExecute();
    void EmailLastExport(const QString &ARecipient);
    // Copies (or moves) every exercise of the calendar's selected day to ADate.
    void CopyToDate(TDateTime ADate, bool ACopy);
    void dxmEntryListPopup();
    void NewFromFavourite(const QString &AName);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildPanel();
    void BuildCommands();
    void BuildWindowCommands();
    void ShowZoneTime(const QStringList &AColumns, const QStringList &ATimeFields, bool ATime);
    void SetSearchPrompt(bool APrompt);
    void UpdateWindowCommands();
    // After the window's first showing, once the program is idle: the log's rows, if its
    // page has not shown them yet.
    void PrepareRowsWhenIdle();
    bool FRowsScheduled = false;
    TGridColour FColour = gcNone;
    // The window's edtLogSearch, held as a plain object: while the window is taken apart it
    // is no longer a whole line edit, and a typed pointer to it would be a false cast.
    QPointer<QObject> FSearchBox;
    QString FSearchShown;                   // the comment search in force, shown in the box
};

// The log page of the main window (null until it is built).
TLogPage *LogPage();

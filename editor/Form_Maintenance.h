#pragma once
// The exercise editor: the dialog in which one exercise of the diary is created or
// edited with its sets and a recurrence, and the engine behind entries that are never
// shown (a favourite dropped on the calendar, imported device files). It writes rows
// of the main window's exercise and sets tables; the row to edit is the current row of
// the planner's clone on the calendar page and of the exercise table everywhere else.
//
// Split by concern: Form_Maintenance.cpp (creation, entry operations, navigation,
// commands), Form_Maintenance_Layout.cpp (pages and ribbon), Form_Maintenance_Calc.cpp
// (speed, pace, linked fields, points, calories, conversions),
// Form_Maintenance_Save.cpp (validation, recurrence and the rows written),
// Form_Maintenance_Sets.cpp (the sets grid and the printed exercise),
// Form_Maintenance_Custom.cpp (favourites, categories, race, user labels, new list
// entries and the Custom page's field layout).

#include "editor/ExerciseCalculations.h"
#include "foundation/HVKeptValues.h"
#include "foundation/HVMaintenanceForm.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStatusBar;
namespace hv {
class DateTimeEdit;
}
class THVComboBox;
class THVCommentEdit;
class THVDateTime;
class THVImageComboBox;
class THVGrid;
class THVSpinEdit;
class THeartChart;
enum class TDeviceChart;
struct THeartImportState;
namespace hv {
class BarManager; class Ribbon; class RibbonTab; class RibbonGroup; class QuickAccessBar;
class GridNavigator; class GridTableView;
}

class TfrmMaintenance : public TfrmHVMaintenance {
    Q_OBJECT
public:
    explicit TfrmMaintenance(QWidget *AOwner = nullptr);
    ~TfrmMaintenance() override;

    // ---- ribbon, status bar and pages ----
    hv::Ribbon *barRibbon = nullptr;
    hv::QuickAccessBar *barQuick = nullptr;
    hv::BarManager *barManager = nullptr;
    hv::RibbonTab *tabRibbonExercise = nullptr, *tabRibbonOptions = nullptr;
    hv::RibbonGroup *grpCalculator = nullptr;
    QStatusBar *barStatus = nullptr;
    QLabel *pnlHint = nullptr;
    QWidget *tabAdvanced = nullptr, *tabHRM = nullptr, *tabSets = nullptr, *tabCustom = nullptr,
            *tabRecurrence = nullptr;

    QAction *dxmSaveAndClose = nullptr, *dxmClose = nullptr, *dxmSave = nullptr, *dxmNew = nullptr,
            *dxmDelete = nullptr, *dxmPrintSets = nullptr, *dxmPrintPreview = nullptr, *dxmPrevious = nullptr,
            *dxmNext = nullptr;
    QAction *dxmImport = nullptr, *dxmHeartImport = nullptr, *dxmManual = nullptr, *dxmDownload = nullptr;
    QAction *dxmFavouritesMenu = nullptr, *dxmFavouritesAdd = nullptr, *dxmFavouritesDelete = nullptr;
    QMenu *dxmFavouritesList = nullptr;
    QList<QAction *> dxmShow;                  // General ... Recurrence, tag = page index
    QAction *dxmDefaultValues = nullptr, *dxmDefaultReset = nullptr;
    QAction *dxmCategorize = nullptr;          // "&Categorise": Clear, six colours, Rename
    QList<QAction *> dxmCategoryCommands;      // tag 0 Clear, 1 Red ... 6 Purple
    QAction *dxmRenameCategories = nullptr;
    QComboBox *dxmCategory = nullptr;          // None, Red ... Purple: the exercise's Flag
    QAction *dxmSameRollingAverage = nullptr, *dxmSameMaximum = nullptr;
    QAction *popCalculator = nullptr;
    QList<QAction *> CalorieCommands;          // properties "activity" 1..6 and "tag" 1..3
    QAction *milestoKm1 = nullptr, *KMtoMiles1 = nullptr, *CelsiustoFarenheit1 = nullptr,
            *FarenheittoCelsius1 = nullptr;

    // Invisible buttons the ribbon presses.
    QPushButton *btnImportHRM = nullptr, *btnDownload = nullptr, *btnManual = nullptr,
                *btnFavouritesAdd = nullptr, *btnPreviousExercise = nullptr, *btnNextExercise = nullptr,
                *btnPrintSets = nullptr, *btnCustom = nullptr;

    // ---- General ----
    THVDateTime *dtDate = nullptr, *dtTime = nullptr;
    THVComboBox *cbxPerson = nullptr, *cbxSport = nullptr, *cbxEvents = nullptr, *cbxTypes = nullptr;
    hv::DateTimeEdit *dtDuration = nullptr, *dtPaceAvg = nullptr;
    THVSpinEdit *edtDistance = nullptr, *edtAverage = nullptr, *edtRollingAverage = nullptr, *edtMaximum = nullptr;
    QLabel *lblDistance = nullptr, *lblSpeed = nullptr, *lblMaximum = nullptr, *lblPace = nullptr;
    THVCommentEdit *edtComments = nullptr;
    QLabel *lblCommentsTip = nullptr;

    // ---- Advanced ----
    THVSpinEdit *edtEnergy = nullptr;
    THVImageComboBox *cbxIntensity = nullptr, *cbxMorale = nullptr;
    THVSpinEdit *edtAltitudeMin = nullptr, *edtAltitudeAvg = nullptr, *edtAltitudeMax = nullptr,
                *edtAltitudeClimbed = nullptr, *edtCadenceAvg = nullptr, *edtCadenceMax = nullptr;
    THVComboBox *cbxWeather = nullptr, *cbxTerrain = nullptr;
    THVSpinEdit *edtTemperature = nullptr, *edtWindSpeed = nullptr, *edtUserNumber = nullptr;
    QComboBox *cbxWindDirection = nullptr;
    hv::DateTimeEdit *edtUserTime = nullptr;
    QWidget *edtUserText = nullptr;            // a line edit
    QLabel *lblUserNumber = nullptr, *lblUserTime = nullptr, *lblUserText = nullptr;
    QLabel *lblRenameCustom1 = nullptr, *lblRenameCustom2 = nullptr, *lblRenameCustom3 = nullptr;

    // ---- Heart and power ----
    THVSpinEdit *edtMinHeart = nullptr, *edtAverageHeart = nullptr, *edtMaxHeart = nullptr;
    THVSpinEdit *edtBelowZone = nullptr, *edtInZone = nullptr, *edtAboveZone = nullptr;
    hv::DateTimeEdit *dtZoneBelow = nullptr, *dtZoneIn = nullptr, *dtZoneAbove = nullptr;
    QList<THVSpinEdit *> edtZone;              // edtZone1 ... edtZone5
    QList<hv::DateTimeEdit *> dtZone;                 // dtZone1 ... dtZone5
    QList<QLabel *> lblZone;                   // lblZone1 ... lblZone5
    THVSpinEdit *edtAveragePower = nullptr, *edtMaximumPower = nullptr, *edtPowerWeight = nullptr,
                *edtPedalIndex = nullptr, *edtPedalBalance = nullptr, *edtBalanceRight = nullptr;
    QList<THVSpinEdit *> edtPZone;             // edtPZone1 ... edtPZone7
    QList<hv::DateTimeEdit *> dtPZone;
    QList<QLabel *> lblPZone;

    // ---- Sets ----
    THVGrid *grdSets = nullptr;
    hv::GridTableView *vwSets = nullptr;        // over the form's own cdsDetail
    hv::GridNavigator *vwSetsNavigator = nullptr;
    QPushButton *btnSetsAdd = nullptr, *btnSetsDelete = nullptr, *btnSetsExercises = nullptr;

    // ---- Race and equipment ----
    QGroupBox *grpRace = nullptr, *grpEquipment = nullptr;
    QMenu *popCustom = nullptr;                 // the page's context menu
    QAction *mnuMoveFields = nullptr, *mnuLockFields = nullptr, *DefaultPositions1 = nullptr;
    QCheckBox *chkRace = nullptr;
    QList<THVSpinEdit *> edtCustomNumber;      // edtCustomNumber1 ... 5
    QList<hv::DateTimeEdit *> edtCustomDuration;      // edtCustomDuration1 ... 5
    QList<QWidget *> edtCustomText;            // edtCustomText1 ... 5 (1, 3, 5 remembered lists)

    // ---- Recurrence ----
    QRadioButton *radDay = nullptr, *radWeek = nullptr, *radMonth = nullptr, *radYear = nullptr;
    QRadioButton *radEndBy = nullptr, *radEndAfter = nullptr;
    THVDateTime *dtEndBy = nullptr;
    THVSpinEdit *edtEndAfter = nullptr;
    QList<QCheckBox *> chkWeekdays;            // chkMon ... chkSun
    QRadioButton *radAdjustValue = nullptr, *radAdjustPercentage = nullptr;
    THVSpinEdit *edtAutoDistance = nullptr, *edtAutoDuration = nullptr;

    // ---- state ----
    bool DraggedEntry() const { return FDraggedEntry; }
    bool Loading() const { return FLoading; }
    bool CanClose() const { return FCanClose; }
    qlonglong MasterKey() const { return FMasterKey; }
    QString HeartFileName() const { return FHeartFileName; }
    void SetHeartFileName(const QString &AName) { FHeartFileName = AName; }

    // ---- entry operations ----
    void ClearEntry() override;
    void LoadEntry() override;
    void SaveEntry(bool AEditMode) override;
    // Clears the entry for the import, then presses the import button.
    void NewHeartEntry() override;
    // Writes one exercise from a favourite on ADate without showing the form.
    void NewDraggedEntry(const QString &AFavourite, TDateTime ADate, TDateTime ADuration, double ADistance) override;

    // Whether the planner's clone holds an exercise of the athlete and sport on ADate's day.
    bool FindPlannedExercise(const QString &APerson, const QString &ASport, TDateTime ADate);
    // The same for a device summary's sport and date-time.
    template <class THeartData> bool FindPlannedHeartExercise(const THeartData &AHeartData, const QString &APerson) {
        return FindPlannedExercise(APerson, AHeartData.ExerciseSport, AHeartData.ExerciseDateTime);
    }

    // ---- form handlers ----
    void RestorePlacement() override;
    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void FormCloseQuery(bool &ACanClose) override;

    // ---- commands ----
    void dxmSaveAndCloseClick();
    void dxmCloseClick();
    void dxmSaveClick();
    void dxmNewClick();
    void barApplicationMenuExtraPaneItemClick(int AIndex);
    void dxmShowGeneralClick(int ATag);
    void dxmMakeDefaultValuesClick();
    void dxmDefaultResetClick();
    // Previous (-1) and next (+1) exercise of the log.
    void btnPreviousExerciseClick(int ATag);
    // One exercise chosen online fills the date, names, comment, duration and distance.
    void btnDownloadClick();
    void dxmCategoryClearClick(int ATag);
    void chkRaceClick();
    void radWeekClick();
    void radEndByClick();
    void lblCommentsTipClick();
    // Renames the custom number (1), time (2) or text (3) field.
    void lblRenameCustomClick(int AField);

    // ---- calculations ----
    // The change handler of nearly every field; only the sport, the intensity and the
    // left pedal balance act.
    void dtDateChange(QObject *ASender);
    // Distance or duration changed: average speed and pace follow.
    void dtDurationPropertiesChange();
    // Average changed: linked maximum and rolling average follow.
    void edtAveragePropertiesChange();
    // Calories of an activity (1..6) and intensity (1..3) for the duration.
    void SVigorous1Click(int AActivity, int ATag);
    void milestoKm1Click();
    void KMtoMiles1Click();
    void CelsiustoFarenheit1Click();
    void FarenheittoCelsius1Click();
    void popCalculatorClick();
    // The points of the exercise, shown as the ribbon's document name.
    void UpdatePoints();
    int Points() const;
    void SetUnitCaptions();

    // The desktop's calculator program (empty when none is found); a test may set its own.
    static QString &CalculatorProgram();

    // ---- steps that later parts of the editor fill (empty here) ----
    // The heart-file import (presses of "&Heart Data") and manual heart-rate entry.
    virtual void btnImportHRMClick();
    virtual void btnManualClick();

    // ---- heart-file import (Form_Maintenance_Import.cpp) ----
    void ImportHeartFiles(const QStringList &AFiles, int AIndex, bool AImmediate, bool AManual,
                          const QString &AAthlete, bool AAgent) override;
    // The open dialog's check: one Garmin or Specialized file at a time.
    void dlgOpenCanClose(bool &ACanClose);
    // "Click here to see in Heart Zone chart", and a click on a device chart.
    void btnHeartZoneClick();
    // The next new exercise of an extracted FBE archive (see HeartImport.h), logged here.
    QString ProcessFBEFile(const QString &ADataXml);
    void OpenImportLog();
    void WriteImportLog(const QString &AText);
    void CloseImportLog();
    // The editor's device chart of a kind, made on first use; null while the kind has none.
    THeartChart *DeviceChart(TDeviceChart AKind);
    // Brings the chart of a kind to the front of the heart page.
    void ShowDeviceChart(TDeviceChart AKind);
    QLabel *lnkHeartZoneChart = nullptr;
    QStackedWidget *pnlDeviceCharts = nullptr;

    // ---- sets (Form_Maintenance_Sets.cpp) ----
    void tabSetsShow();
    // The Exercise column's list from the settings (kept while they hold none), then one
    // empty row for an empty table and the Time cell in edit.
    void LoadSetsExercises();
    QStringList SetsExercises() const;
    // Navigator buttons: Insert (6) appends at the end; the others act as usual.
    void vwSetsNavigatorButtonsButtonClick(int AButtonIndex, bool &ADone);
    void btnSetsAddClick();
    void btnSetsDeleteClick();
    // A new exercise name typed into a set joins the list and the settings.
    void vwSetsexercisePropertiesEditValueChanged(const QString &AValue);
    void btnSetsExercisesClick();
    // The sets as they are kept: an open cell written, a new row nobody filled dropped.
    void PostSets();

    // ---- printing ----
    QStringList PrintLines();
    void PrintExercise(bool APreview);
    void btnPrintSetsClick();
    void dxmPrintSetsClick();
    void dxmPrintPreviewClick();

    // ---- favourites, categories, labels, list entries, layout (Form_Maintenance_Custom.cpp) ----
    void dxmFavouritesAddClick();
    QStringList dxmFavouritesListGetData();
    void dxmFavouritesListClick(const QString &AName);
    void dxmFavourtiesDeleteClick();
    // "R&ename Categories": the options on their categories page, then the new captions.
    void dxBarButton5Click();
    // The picture the "Categorise" command shows (index of the shared pictures).
    int CategoryImage() const;
    void lblRenameCustom1Click() { lblRenameCustomClick(1); }
    void lblRenameCustom2Click() { lblRenameCustomClick(2); }
    void lblRenameCustom3Click() { lblRenameCustomClick(3); }
    // The "add" entry of the athlete, sport, event and type lists.
    void cbxPersonAdd();
    void cbxSportAdd();
    void cbxEventsAdd();
    void cbxTypesAdd();
    void mnuMoveFieldsClick();
    void mnuLockFieldsClick();
    void DefaultPositions1Click();
    void btnCustomClick();
    // Tab order of the sheet's own controls in reading order.
    void ApplyTabOrderByPosition(QWidget *ASheet);

    // ---- values of the controls ----
    TDateTime Duration() const;
    void SetDuration(TDateTime AValue);
    int IntensityValue() const;
    int CategoryValue() const;
    void SetCategoryValue(int AValue);
    // The recurrence page as a plan's settings.
    TRecurrence Recurrence() const;
    // Zone percentages from the zone times and back; the forms without arguments take the
    // editor's own shares or times. Times are shares of the duration's time of day.
    void SetZoneTimes();
    void SetPowerZoneTimes();
    void SetZoneShares();
    void SetPowerZoneShares();
    void SetZoneTimes(const std::array<double, 5> &AZones, double ABelow, double AIn, double AAbove,
                      std::optional<TDateTime> ADuration = std::nullopt);
    void SetPowerZoneTimes(const std::array<double, 7> &AZones, std::optional<TDateTime> ADuration = std::nullopt);
    void SetZoneShares(const std::array<TDateTime, 5> &ATimes, TDateTime ABelow, TDateTime AIn, TDateTime AAbove);
    void SetPowerZoneShares(const std::array<TDateTime, 7> &ATimes);

    // Shared by ClearEntry, LoadEntry and NewDraggedEntry.
    void LoadItemLists();
    void ShowRaceCaption(bool ARace);
    void EnableRaceFields(bool AEnabled);
    void ShowCategoryImage(int ACategory);
    void LoadCategoryCaptions();
    void LoadZoneCaptions();

protected:
    void FormCreate() override;
    bool event(QEvent *AEvent) override;

private:
    void BuildRibbon();
    void BuildStatusBar();
    void BuildGeneralPage();
    void BuildAdvancedPage();
    void BuildHeartPage();
    void BuildSetsPage();
    void BuildCustomPage();
    void BuildRecurrencePage();
    void BuildHiddenButtons();
    void BuildDeviceChartPage();
    void BindSetsGrid();
    // A new list entry: selected when its table holds it afterwards (then the main
    // window's filter list AFilterList reloads), no selection for a blank name, else the
    // box keeps its previous choice.
    void AddListEntry(THVComboBox *ACombo, const QString &AName, hv::DataSet *ATable, const QString &AField,
                      int AFilterList);
    void ConnectChangeHandlers();
    void ListDefaultItems();

    // How a field of the exercise table shows in its control.
    enum class TShown {
        Decimals, // a number edit; loaded rounded to Decimals (-1: as stored)
        Whole,    // a number edit of a whole-number field; written rounded, halves to even
        Time,     // a time edit
        Text,     // free text
        List      // the list item of that text; none when the list lacks it
    };
    struct TExerciseField {
        QString Name;
        QWidget *Control;
        TShown Shown;
        int Decimals = -1;
    };
    // A value the save writes: from the controls, and what they show that decides it.
    struct TExerciseValue {
        QString Name;
        QVariant Value;
        QVariant Shown;
    };
    // The fields the load reads and the save writes through their controls alone, in the
    // order of loading (the average before the values linked to it).
    void BuildFieldTable();
    void ShowField(const TExerciseField &AField, const hv::Field *AValue);
    QVariant ControlValue(const TExerciseField &AField) const;
    // Every value an exercise is written with, as the controls now hold it (the zone shares
    // as the last zone times made them).
    std::vector<TExerciseValue> ExerciseValues() const;
    // The loaded row's value where the controls still show what they showed for it, else
    // what they hold now.
    QVariant Kept(const TExerciseValue &AValue) const;
    // Remembers, field by field, a row's values beside what the controls show for them.
    void RememberStored(const hv::DataSet *ASource);
    // Reads one row of the exercise table, or of the planner's clone, into the controls.
    void ReadRow(hv::DataSet *ASource);
    void ReadSets(qlonglong AKey);
    // Writes one row; AKeepStored: an edit, whose unchanged fields keep their stored values.
    void InsertExercise(hv::DataSet *AMaster, hv::DataSet *ADetail, bool AKeepStored);
    // The table the row to edit is read from: the planner's clone on the calendar page.
    hv::DataSet *SourceDataSet() const;
    bool OnPlanner() const;
    // From a new entry to an edit of the row last written: the recurrence page goes back to
    // one occurrence and is no longer offered.
    void SwitchToEditMode();
    void SpeedAndPace(bool AOnlyEmpty);
    // What the editor shows as loaded or last saved, and whether it shows something else now.
    void RememberValues();
    bool ValuesChanged() const;

    bool FDraggedEntry = false;
    bool FLoading = true;
    bool FCanClose = true;
    QString FHeartFileName;
    qlonglong FMasterKey = 0;
    // The key of the exercise an edit replaces: the row loaded, then the last row written.
    qlonglong FEditKey = 0;
    bool FHasEditKey = false;
    std::unique_ptr<hv::DataSet> cdsDetail;
    std::vector<TExerciseField> FFields;
    // The row an edit replaces: each stored value, and what the controls showed for it.
    THVKeptValues FStored;
    QStringList FSetsExercises;                 // the Exercise column's list
    QHash<QComboBox *, QString> FListChoice;    // each list's last real choice

    // The heart-file import's open dialog, log and device charts.
    friend class THeartImporter;
    struct THeartImportStateDeleter {
        void operator()(THeartImportState *AState) const;
    };
    std::unique_ptr<THeartImportState, THeartImportStateDeleter> FImport;
    THeartImportState &ImportState();
};

// A time edit's value as a fraction of a day, and back (a value of a day or more shows
// the edit's last second).
TDateTime TimeOfEdit(const hv::DateTimeEdit *AEdit);
void SetTimeOfEdit(hv::DateTimeEdit *AEdit, TDateTime AValue);

// Dates of the duplicate-day lookup: the system's short date pattern with each run of
// equal letters reduced to one. Filled when an editor is created.
extern hv::FormatSettings FilterFormatSettings;

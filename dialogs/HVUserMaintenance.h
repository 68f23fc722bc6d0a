#pragma once
// The athlete editor: one row of the athletes table with the athlete's dated measurements
// (and their chart), heart-rate and power zone sets and contact details, on six pages that
// the ribbon's Show buttons choose. The row is posted by OK, or earlier by entering a page
// whose rows name the athlete; measurements and zone sets are posted row by row. The online
// password lives in the credentials store, never in the table.

#include "foundation/HVKeptValues.h"
#include "foundation/HVRibbonDialogForm.h"
#include "platform/core/HVCompat.h"

#include <QSize>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
namespace hv {
class DateTimeEdit;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class THVColourComboBox;
class THVGraph;
class THVHyperLink;
class THVLinkMemo;
class THVRichEdit;
namespace hv {
class DataSet;
class Field;
class GridTableView;
class GridView;
}

// ---- rules of the editor, without a window ------------------------------------------------------------------

// A picture's size fitted into 1024 x 1024: a wider picture takes the width 1024 and its
// height in proportion, then a taller one the height 1024 and its width in proportion
// (whole pixels, cut down). A picture that fits keeps its size.
QSize FitPictureSize(const QSize &ASize);
// The weight stored for a choice of kilograms from the weight popup: kilograms, or pounds
// (x 2.2046) for an athlete who does not use metric units; whole, halves away from zero.
double WeightOfChoice(int AKilograms, bool AMetric);
// The height stored for a choice of inches: metres (x 2.54 / 100) for a metric athlete,
// else inches; two decimals, halves away from zero.
double HeightOfChoice(int AInches, bool AMetric);
// The body mass index of a weight and height in the athlete's units (kilograms and metres,
// or pounds and inches), whole (halves to even); 0 when either is 0.
int BodyMassIndex(double AWeight, double AHeight, bool AMetric);
// What a zone column shows: the lower limit (the next lower zone's upper limit + 1), " - "
// and its own upper limit; the lowest zone ("0 - " and its limit) has no next zone. When the
// next zone's value is not a whole number the column shows its own value unchanged.
QString ZoneRangeText(const QString &AUpper, const QString &ANextUpper, bool ALowest);
// The power set's top zone: the next zone's upper limit + 1 followed by "+".
QString TopZoneText(const QString &AOwn, const QString &ANextUpper);

// Whether a measurement field holds a value: text that is not blank, a number that is not 0
// (the measurements grid shows 0 as an empty cell).
bool MeasurementValueSet(const hv::Field &AField);
// Whether the current measurement row holds any value besides its date, athlete and units: a
// row the editor added and nobody filled in yet holds none.
bool MeasurementHasValues(const hv::DataSet &ARow);

// A series of the measurements chart and the ribbon check item that switches it.
struct TStatisticsSeries {
    const char *check;   // the check item's caption
    const char *title;   // the series title
    const char *field;   // the measurements field
    bool active;         // initially shown
};
extern const TStatisticsSeries StatisticsSeries[12];

// Carries an athlete's new name into every table and setting that names the athlete: the
// athletes row itself (AWriteRow puts it into edit with its new values; the data module's
// post moves the stored password), the measurements, heart and power zone sets, goals, the
// exercises' Person, the tables other pages list in AthleteNameFields (the calendar's day
// and week tables) and the HRAthlete option; then AAfterPost (which throws on a failure).
// All or nothing: on any failure every table, the stored passwords of both names and the
// option go back to where they were, and AError says why. True when renamed.
bool RenameAthlete(hv::DataSet *AUsers, const QString &AOldName, const QString &ANewName,
                   const std::function<void()> &AWriteRow, const std::function<void()> &AAfterPost, QString &AError);

// ---- the dialog --------------------------------------------------------------------------------------------------

class TUserMaintenance : public TfrmHVRibbonDialog {
    Q_OBJECT
public:
    // The pages, in the order OpenAthlete numbers them.
    enum TPage { pgGeneral = 0, pgMeasurements, pgPowerZones, pgHeartZones, pgChart, pgContact };

    // AView: the athletes card view (may be null); AUsers: its table, whose current row
    // the editor edits (in insert state for a new athlete).
    TUserMaintenance(hv::GridView *AView, hv::DataSet *AUsers);
    ~TUserMaintenance() override;

    hv::GridView *FView = nullptr;
    TDateTime FDate = 0;
    QString FSport;
    int FZone0 = 0, FZone1 = 0, FZone2 = 0, FZone3 = 0, FZone4 = 0, FZone5 = 0, FZone6 = 0;

    // General
    QLineEdit *edtName = nullptr;
    hv::DateTimeEdit *dtDOB = nullptr;
    QComboBox *cbxSex = nullptr;
    QRadioButton *rbMetric = nullptr, *rbImperial = nullptr;
    THVColourComboBox *cbxColour = nullptr;
    QLineEdit *edtLoginEmail = nullptr;
    QLineEdit *edtLoginPassword = nullptr;  // masked
    THVHyperLink *lblLoginEmail = nullptr, *lblLoginPassword = nullptr;
    THVLinkMemo *memComment = nullptr;
    THVHyperLink *lblTip = nullptr;
    QLabel *imgPicture = nullptr;           // "Double-click to add picture"
    // Contact Details
    THVRichEdit *memAddress = nullptr;
    QLineEdit *edtWeb = nullptr, *edtEmail = nullptr, *edtPhone = nullptr, *edtWork = nullptr, *edtMobile = nullptr;
    THVHyperLink *lblWeb = nullptr;        // opens the web address
    // Measurements
    hv::GridTableView *grdStatistics = nullptr;
    QPushButton *btnAddStatistic = nullptr, *btnRemoveStatistic = nullptr;
    QAction *actWeight = nullptr, *actHeight = nullptr, *actBMI = nullptr;
    // Chart
    THVGraph *chtStatistics = nullptr;
    QList<QAction *> actSeries;             // the ribbon's twelve check items
    QSpinBox *spnYear = nullptr;
    QAction *actExportJPEG = nullptr;
    // Heart Zones and Power Zones
    hv::GridTableView *grdZones = nullptr, *grdPZones = nullptr;
    QAction *actAddZone = nullptr, *actEditZone = nullptr, *actRemoveZone = nullptr, *actZoneNames = nullptr;
    QAction *actAddPZone = nullptr, *actEditPZone = nullptr, *actRemovePZone = nullptr, *actPZoneNames = nullptr;
    // The ribbon's Show buttons; each one's data is its page.
    QList<QAction *> actPages;

    // The page shown; SetPage applies the rules of entering a page and is false when the
    // page was refused.
    int Page() const;
    bool SetPage(int APage);
    // The athlete's name as the row stores it; empty while the row is not stored.
    QString StoredName() const;
    // Stores the picture of a file (JPEG by its extension, else any picture format) fitted
    // into 1024 x 1024; a file that cannot be decoded is reported and the old picture stays.
    bool LoadPictureFile(const QString &AFileName);
    // The date of birth's picker: empty when the athlete has none. Any stored date is shown,
    // also one before 30 December 1899 (a TDateTime below 0).
    void SetBirthDate(std::optional<TDateTime> ADate);
    bool BirthDateEmpty() const;
    // Re-reads the chart's points for the year shown.
    void RefreshChart();
    void ShowYear(int AYear);
    // Captions of the zone columns from the options' zone names.
    void CaptionZoneColumns();

    // Handlers
    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void btnOKClick() override;
    int ShowModal() override;
    void btnAddStatisticClick();
    void btnRemoveStatisticClick();
    void actWeightExecute();
    void actHeightExecute();
    void actBMIExecute();
    void actAddZoneExecute();
    void actEditZoneExecute();
    void actRemoveZoneExecute();
    void actAddPZoneExecute();
    void actEditPZoneExecute();
    void actRemovePZoneExecute();
    void actZoneNamesExecute();
    void actPZoneNamesExecute();
    void LoadAthletePicture();
    void lblLoginEmailClick();
    void lblLoginPasswordClick();
    // The ribbon's New: this athlete is saved and the editor closed as by OK, then the entry
    // operation asks the main window for a new athlete (NewRequested). When OK is refused
    // the editor stays open and nothing else happens.
    void dxmNewAthleteClick();
    bool NewRequested() const { return FNewRequested; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildGeneralPage();
    void BuildContactPage();
    void BuildMeasurementsPage();
    void BuildChartPage();
    void BuildZonePages();
    void BuildRibbon();
    hv::GridTableView *NewZoneGrid(QWidget *APage, hv::DataSet *ATable, bool APower);
    void LoadAthlete();
    // The controls into the row (put into edit first); the name only while it is not stored.
    void WriteRow(bool AName);
    void EditRow();
    // Posts the row under its current name (a new athlete under the name box's text);
    // false with a message when it may not or could not be posted.
    bool PostRow();
    // WriteRow and the post; a failure is shown.
    bool WriteAndPost(bool AName);
    bool NameTakenByAnother(const QString &AName) const;
    // True, with the message, when another athlete has the name.
    bool NameRefused(const QString &AName) const;
    bool StorePassword(const QString &AName);
    bool SaveAthlete();
    // The zone tables shown for this athlete only; at close they get their own filters back.
    void FilterZoneTables();
    void UpdateZoneCommands();
    void ShowPicture();
    // Runs a change of a measurement row; a failure is cancelled and shown.
    void ChangeMeasurement(const std::function<void(hv::DataSet &)> &AChange);
    // A conversion popup's choice (0: none) into a field of the current measurement.
    void SetMeasurementFromChoice(int AChoice, const QString &AField, double (*AValue)(int, bool));
    bool MeasurementRow() const;
    bool UsesMetric() const;
    // The row Add made: removed at close while it holds no value; dated today when it got
    // values without a date.
    void SettleNewMeasurement();

    hv::DataSet *FUsers = nullptr;
    hv::DataSet *FStatistics = nullptr;
    hv::DataSet *FZones = nullptr;
    hv::DataSet *FPZones = nullptr;
    int64_t FRow = -1;        // the athlete's row once it is stored
    bool FLoading = false;
    bool FBirthDateSet = false;
    THVKeptValues FStored;    // a Sex the list lacks, kept while none is chosen
    bool FNewRequested = false;
    int64_t FNewMeasurement = -1;  // the measurement row Add made, until the editor closes
    struct TZoneFilter {
        QString filter;
        bool filtered = false;
        bool saved = false;
    } FZoneFilter, FPZoneFilter;
};

// Entry operations of the athletes grid. AView: the athletes card view (null: the data
// module's athletes table). NewAthlete appends a row and shows the editor; the name box's
// text when it closed with OK, else "" (the row exists only when OK posted it). Nothing
// happens while the table's row is being edited already.
QString NewAthlete(hv::GridView *AView);
// The editor on the current athlete, its name box disabled, opened on APage (0 General,
// 1 Measurements, 2 Power Zones, 3 Heart Zones); ADate is not used.
void OpenAthlete(hv::GridView *AView, int APage, TDateTime ADate);

#pragma once
// The options dialog ("Preferences"): a list of nineteen pages on the left selects the page
// shown on the right under a title. It edits the options record in memory, a few settings of
// its own, the sports, types and events tables, the word lists of the exercise editor and the
// calendar's day styles, training periods and detail levels. Whatever closes it (OK, Cancel,
// the close box) takes the controls over.

#include "foundation/HVDialogForm.h"

#include <QFrame>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class THVColourComboBox;
class TframeExerciseCategories;
class TframeItems;
class TframePlannerPeriods;
class TframePlannerStyles;
namespace hv { class DataSet; class GridTableView; }

// A zone's colour: a click with the left button opens the colour dialog on it.
class THVColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit THVColourSwatch(QWidget *AOwner = nullptr);
    int Colour() const { return FColour; }   // $00BBGGRR
    void SetColour(int ABGR);
    // The colour dialog preset to the swatch; OK takes the chosen colour.
    void ChooseColour();

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    int FColour = 0xFFFFFF;
};

class TfrmOptions : public TfrmHVDialog {
    Q_OBJECT
public:
    // The pages in list order.
    enum TPage {
        pgOptions, pgSports, pgTypes, pgEvents, pgWeather, pgTerrain, pgWetsuits, pgBikes, pgShoes, pgExercises,
        pgPeriods, pgHeart, pgStyles, pgPolar, pgDetails, pgHeartZones, pgGoogleEarth, pgCategories, pgPowerZones,
        PageCount
    };
    static const char *const PageTitles[PageCount];
    // The 39 strength exercises the Exercises list starts with (two end in a blank).
    static QStringList DefaultExercises();
    // The program the Polar monitor's first USB connection needs: <program folder>/UsbBridge.
    static QString UsbBridgePath();

    explicit TfrmOptions(QWidget *AOwner = nullptr);
    ~TfrmOptions() override;

    // The caller's choice of the first page: list entry, title and page of that index.
    void SelectPage(int AIndex);
    int ShowModal() override;

    // ---- the frame ----
    QListWidget *lbxOptions = nullptr;   // the page list
    QLabel *lblTitle = nullptr;          // the selected entry's text
    QStackedWidget *pgcOptions = nullptr;

    // ---- "Options" ----
    QLineEdit *edtEmail = nullptr;
    QCheckBox *chkBackupReminder = nullptr, *chkConfirmExit = nullptr, *chkConfirmDelete = nullptr,
              *chkTips = nullptr, *chkFade = nullptr, *chkUpdateReminder = nullptr, *chkDragCopy = nullptr,
              *chkIntensityPoints = nullptr, *chkLogging = nullptr;
    QPushButton *btnAgent = nullptr;

    // ---- "Sports", "Exercise Types", "Events" ----
    hv::GridTableView *grdSports = nullptr, *grdTypes = nullptr, *grdEvents = nullptr;
    QPushButton *btnAddSport = nullptr, *btnEditSport = nullptr, *btnRemoveSport = nullptr;
    QPushButton *btnAddType = nullptr, *btnEditType = nullptr, *btnRemoveType = nullptr;
    QPushButton *btnAddEvent = nullptr, *btnEditEvent = nullptr, *btnRemoveEvent = nullptr;

    // ---- word lists: Weather, Terrain, Wetsuits, Bikes, Shoes, Exercises ----
    TframeItems *frameWeather = nullptr, *frameTerrain = nullptr, *frameWetsuits = nullptr, *frameBikes = nullptr,
                *frameShoes = nullptr, *frameExercises = nullptr;

    // ---- "Training Periods", "Calendar Day Styles", "Exercise Categories" ----
    TframePlannerPeriods *framePlannerPeriods = nullptr;
    TframePlannerStyles *framePlannerStyles = nullptr;
    TframeExerciseCategories *frameExerciseCategories = nullptr;

    // ---- "Heart Settings" ----
    QComboBox *cbxHRAthlete = nullptr, *cbxHRSport = nullptr, *cbxGarminOtherSport = nullptr;
    QCheckBox *chkHRAutoDetect = nullptr;
    QComboBox *cbxHRDevice = nullptr;
    QLineEdit *edtHRAutoPath = nullptr;
    QToolButton *btnHRAutoPath = nullptr;
    QCheckBox *chkIgnoreDuplicates = nullptr, *chkConvertPolar = nullptr, *chkConvertSuunto = nullptr,
              *chkConvertPowerTap = nullptr;

    // ---- "Polar HRM Settings" ----
    QComboBox *cbxPolarConnection = nullptr, *cbxSonicLink = nullptr;
    QLabel *lblSonicLink = nullptr;
    QCheckBox *chkPolarLogView = nullptr, *chkPolarOnlyNew = nullptr, *chkHRCorrection = nullptr;
    QSlider *trkPolarTimeout = nullptr;
    QSpinBox *spnCadenceRange = nullptr, *spnCadenceMax = nullptr, *spnSpeedRange = nullptr,
             *spnSpeedMax = nullptr, *spnPowerRange = nullptr, *spnPowerMax = nullptr;

    // ---- "Calendar Details": daily check boxes per level (High, Medium, Low) ----
    enum TDetail { dtTime, dtSport, dtEvent, dtAthlete, dtType, dtDistance, dtDuration, dtSingleLine, DetailCount };
    enum TLevel { lvHigh, lvMedium, lvLow, LevelCount };
    QCheckBox *chkDaily[LevelCount][DetailCount] = {};
    QRadioButton *rbWeeklyTotals[LevelCount] = {}, *rbWeeklySports[LevelCount] = {};

    // ---- "Heart Zone Settings", "Power Zone Settings" ----
    QLineEdit *edtHRZoneName[5] = {};        // zones 1..5
    THVColourSwatch *swHRZone[6] = {};       // zones 0 ("Above Maximum")..5
    QLineEdit *edtPZoneName[7] = {};         // zones 0..6
    THVColourSwatch *swPZone[7] = {};
    QPushButton *btnHRDefaultNames = nullptr, *btnHRDefaultColours = nullptr, *btnPDefaultNames = nullptr,
                *btnPDefaultColours = nullptr;

    // ---- "Google Earth Options" ----
    QRadioButton *rbGELookAtStart = nullptr, *rbGELookAtEnd = nullptr;
    THVColourComboBox *cbxGELineColor = nullptr;
    QSpinBox *spnGELineWidth = nullptr, *spnGELineOpacity = nullptr, *spnGEBearing = nullptr, *spnGETilt = nullptr,
             *spnGERange = nullptr;
    QCheckBox *chkGEForceRewrite = nullptr;
    QPushButton *btnGEDefaults = nullptr;

    // ---- filling and taking over ----
    void LoadOptions();
    void SaveOptions();
    bool Loading() const { return FLoading; }

    // ---- handlers ----
    void FormShow() override;
    void FormClose(TCloseAction &AAction) override;
    void lbxOptionsClick();
    void btnAddSportClick();
    void btnEditSportClick();
    void btnRemoveSportClick();
    void btnAddTypeClick();
    void btnEditTypeClick();
    void btnRemoveTypeClick();
    void btnAddEventClick();
    void btnEditEventClick();
    void btnRemoveEventClick();
    void chkHRAutoDetectClick();
    void btnHRAutoPathClick();
    void cbxPolarConnectionCloseUp();
    void chkIntensityPointsClick();
    void btnHRDefaultNamesClick();
    void btnHRDefaultColoursClick();
    void btnPDefaultNamesClick();
    void btnPDefaultColoursClick();
    void btnGEDefaultsClick();
    void btnAgentClick();
    // Edit and Remove of the three tables only while their table has rows.
    void UpdateTableButtons();

private:
    void BuildFrame();
    QWidget *BuildGeneralPage();
    QWidget *BuildTablePage(hv::GridTableView *&AGrid, const char *AName, hv::DataSet *ATable,
                            QPushButton *&AAdd, QPushButton *&AEdit, QPushButton *&ARemove);
    QWidget *BuildListPage(TframeItems *&AFrame, const char *AName, const QString &ARegistryPath);
    QWidget *BuildHeartPage();
    QWidget *BuildPolarPage();
    QWidget *BuildDetailsPage();
    QWidget *BuildZonePage(bool APower);
    QWidget *BuildGoogleEarthPage();
    void ShowPage(int AIndex);
    void EnableAutoImport();
    void EnableSonicLink();
    QList<TframeItems *> ListFrames() const;

    bool FLoading = false;
};

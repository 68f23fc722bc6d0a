/*
 * Edits one exercise of the diary, either as a new entry or as a row of the log or planner. The
 * constructor builds the ribbon, the pages and the hidden buttons, then a field table, FFields,
 * that pairs each data field name with its control and display kind. ReadRow uses that table to
 * show a row, and ExerciseValues uses it to collect the values for saving. RememberStored records
 * what was loaded, including fields the editor does not show, so that unchanged values can be
 * written back as stored. The exercise's sets are copied into a dataset of the editor's own.
 * FLoading is raised while controls are filled, and FCanClose records whether the last save was
 * accepted.
 */
#include "editor/Form_Maintenance.h"
#include "editor/ExerciseSets.h"
#include "editor/Form_Maintenance_Polar.h"
#include "editor/HVCommentEdit.h"
#include "foundation/Form_Info.h"
#include "foundation/HVCheckBox.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/ui/Ribbon.h"
#include "recordings/Form_Athlete.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTextEdit>
#include "platform/ui/DateTimeEdit.h"
#include <QVBoxLayout>

// The date format used for the date literals of the planner filter in FindPlannedExercise.
// FormCreate fills it from the current format settings each time an editor is created.
hv::FormatSettings FilterFormatSettings;

namespace {

// The registry key under which the two "link average" ribbon options are read in FormCreate and
// written in FormClose.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// A new entry starts at the current second: exercises are kept to the second (recordings,
// exchange files and the online service know no milliseconds), and the time edit would keep
// hidden milliseconds through whatever the user types.
TDateTime NowToTheSecond() {
    const TDateTime now = Now();
    int h, m, s, ms;
    DecodeTime(now, h, m, s, ms);
    // The time is re-encoded with 0 milliseconds and added to the whole day, leaving the date
    // unchanged.
    return DateOf(now) + EncodeTime(h, m, s, 0);
}

// A value shown rounded, halves away from zero.
double Rounded(double AValue, int ADecimals) {
    // Only 1 and 2 decimals get a scale; any other count rounds to whole units. For example, 7.25
    // with 1 decimal gives 72.5, which rounds to 73, giving 7.3.
    const double scale = ADecimals == 2 ? 100 : ADecimals == 1 ? 10 : 1;
    return double(RoundHalfUp(AValue * scale)) / scale;
}

// Selects the item of exactly that text; none when absent.
void SelectText(QComboBox *ACombo, const QString &AText) {
    // findText returns -1 for a text that is not found, and index -1 leaves the combo with no
    // selection.
    ACombo->setCurrentIndex(ACombo->findText(AText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The value of a step of the main window; the type's empty value when the step is empty.
template <class R> R RunStep(const std::function<R()> &AStep) { return AStep ? AStep() : R(); }

// Restores FLoading when the scope ends, also on an error.
struct TLoadingScope {
    bool &flag;
    bool saved;
    // The previous value is kept and put back, so nested scopes leave FLoading as the outer scope
    // set it, rather than clearing it.
    explicit TLoadingScope(bool &AFlag) : flag(AFlag), saved(AFlag) { flag = true; }
    ~TLoadingScope() { flag = saved; }
};

// A page of the editor that asks for no room until it is first shown: the open editor shows
// its first page, and the other pages' controls are polished and measured when the user
// turns to them, not each time the editor opens.
class TDeferredPage : public QWidget {
public:
    using QWidget::QWidget;
    // Until the first show, both hints are empty sizes, so the layout gives the page no room and
    // does not measure its controls.
    QSize sizeHint() const override { return FShown ? QWidget::sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return FShown ? QWidget::minimumSizeHint() : QSize(); }

protected:
    void showEvent(QShowEvent *AEvent) override {
        if (!FShown) {
            FShown = true;
            // The first show switches on the real hints, and updateGeometry makes the layout ask
            // for them again.
            updateGeometry();
        }
        QWidget::showEvent(AEvent);
    }

private:
    bool FShown = false;
};

} // namespace

// Only the time of day is read; the edit's date part plays no part in the result.
TDateTime TimeOfEdit(const hv::DateTimeEdit *AEdit) { return AEdit->time().msecsSinceStartOfDay() / MSecsPerDay; }

void SetTimeOfEdit(hv::DateTimeEdit *AEdit, TDateTime AValue) {
    // A time edit holds one day: longer values stop at its last second.
    const qint64 ms = RoundHalfUp(Frac(AValue) * MSecsPerDay);
    // Whole days are cut off by Frac, so a value of a day or more, or one that rounds up to a full
    // day, is shown as 23:59:59. For example, 1.25 days shows 23:59:59, not 06:00:00.
    const bool overDay = AValue >= 1 || ms >= qint64(MSecsPerDay);
    AEdit->setTime(overDay ? QTime(23, 59, 59) : QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// ---- creation ------------------------------------------------------------------------------

TfrmMaintenance::TfrmMaintenance(QWidget *AOwner) : TfrmHVMaintenance(AOwner, QStringLiteral("frmMaintenance")) {
    // Resizable from the start: a border style applied once the pages exist would create and
    // polish every control of them again.
    FSizeWidget = true;
    SetBorderStyle(bsSizeable);
    setWindowTitle(QStringLiteral("Exercise"));
    // The ribbon's commands press these buttons; the user never sees them.
    for (QWidget *w : {static_cast<QWidget *>(btnOK), static_cast<QWidget *>(btnCancel),
                       static_cast<QWidget *>(btnApply), static_cast<QWidget *>(chkSetAsDefault)})
        w->hide();
    btnApply->setEnabled(true);
    chkSetAsDefault->setText(QStringLiteral("Remember these values for next time"));
    // Remembered defaults live under this path, and each favourite under FavouriteRegPath plus a
    // backslash and its name, as NewDraggedEntry builds it.
    chkSetAsDefault->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Defaults\\Log"));
    chkSetAsDefault->FavouriteRegPath = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites\\Entry");
    chkSetAsDefault->SetStoreInRegistry(true);

    // The tab bar is hidden, and pages are chosen through the ribbon's dxmShow commands and
    // dxmShowGeneralClick.
    tabMaintenance->tabBar()->hide();
    tabMaintenance->setDocumentMode(true);
    const char *pages[] = {"tabAdvanced", "tabHRM", "tabSets", "tabCustom", "tabRecurrence"};
    // "&&" shows a single ampersand in a tab caption; a single "&" would mark a shortcut.
    const char *captions[] = {"Advanced", "Heart && Power", "Sets", "Race and Equipment", "Recurrence"};
    QWidget **sheets[] = {&tabAdvanced, &tabHRM, &tabSets, &tabCustom, &tabRecurrence};
    for (int i = 0; i < 5; ++i) {
        *sheets[i] = new TDeferredPage;
        (*sheets[i])->setObjectName(QString::fromLatin1(pages[i]));
        tabMaintenance->addTab(*sheets[i], QString::fromLatin1(captions[i]));
    }
    BuildRibbon();
    BuildGeneralPage();
    BuildAdvancedPage();
    BuildHeartPage();
    BuildDeviceChartPage();
    BuildSetsPage();
    BuildCustomPage();
    BuildRecurrencePage();
    BuildHiddenButtons();
    BuildStatusBar();
    // The field table and the default items hold pointers to controls, so they are built only
    // after every page has created its controls.
    BuildFieldTable();
    ListDefaultItems();
    // The ribbon's page commands follow the current page, with exactly the one at the current
    // index checked. The sets page also runs tabSetsShow each time it becomes current.
    connect(tabMaintenance, &QTabWidget::currentChanged, this, [this](int AIndex) {
        for (int i = 0; i < dxmShow.size(); ++i)
            dxmShow[i]->setChecked(i == AIndex);
        if (tabMaintenance->widget(AIndex) == tabSets)
            tabSetsShow();
    });
    dxmShow[0]->setChecked(true);

    resize(680, 600);
    FormCreate();
    ConnectChangeHandlers();
    Loaded();
    // An editor with an owner stays a window of its own; the border style resets the
    // minimum size.
    if (windowType() != Qt::Dialog)
        setWindowFlags(windowFlags() | Qt::Dialog);
    setMinimumSize(600, 500);
}

TfrmMaintenance::~TfrmMaintenance() = default;

void TfrmMaintenance::FormCreate() {
    FSizeWidget = true;
    TfrmHVMaintenance::FormCreate();
    FilterFormatSettings = hv::formatSettings();
    FilterFormatSettings.shortDatePattern = CollapseRepeatedChars(FilterFormatSettings.shortDatePattern);
    // Both links default to off when the registry has no value. FormClose writes them back.
    dxmSameMaximum->setChecked(RegReadBool(kOptionsKey, QStringLiteral("LinkAvgToMax"), false));
    dxmSameRollingAverage->setChecked(RegReadBool(kOptionsKey, QStringLiteral("LinkAvgToRoll"), false));
    FDraggedEntry = false;
    FLoading = true;
    FCanClose = true;

    // The sets of this exercise; they reach the diary's sets table when it is written.
    cdsDetail = std::make_unique<hv::DataSet>();
    cdsDetail->SetName(QStringLiteral("cdsDetail"));
    cdsDetail->AddField(QStringLiteral("detailkey"), hv::FieldType::LargeInt);
    cdsDetail->AddField(QStringLiteral("exercise"), hv::FieldType::String, 32);
    cdsDetail->AddField(QStringLiteral("time"), hv::FieldType::Time);
    cdsDetail->AddField(QStringLiteral("sets"), hv::FieldType::Integer);
    cdsDetail->AddField(QStringLiteral("reps"), hv::FieldType::Integer);
    cdsDetail->AddField(QStringLiteral("weight"), hv::FieldType::Float);
    cdsDetail->CreateDataSet();
    // The dataset is created and handed over before BindSetsGrid, which binds the sets grid to it.
    SetDetailDataSet(cdsDetail.get());
    BindSetsGrid();

    dtDate->SetDateTime(NowToTheSecond());
    dtTime->SetDateTime(NowToTheSecond());
    LoadRibbonState(barRibbon, barQuick);
    LoadZoneCaptions();
    // Without a calculator on the desktop the command is not offered.
    popCalculator->setVisible(!CalculatorProgram().isEmpty());
    grpCalculator->setVisible(!CalculatorProgram().isEmpty());
    dxmDownload->setEnabled(bool(TfrmMain::Hooks().DownloadOnlineExercise));
}

void TfrmMaintenance::ListDefaultItems() {
    // The controls whose values the remembered defaults and the favourites keep.
    QList<QObject *> items = {edtComments, cbxWeather, cbxEvents, cbxTypes, cbxTerrain, cbxPerson, cbxSport,
                              dtDuration, dtZone[4], edtAverage, edtTemperature, edtMinHeart, edtInZone, edtEnergy,
                              edtDistance, edtBelowZone, dtZoneAbove, edtMaximum, edtAverageHeart, edtAveragePower,
                              cbxIntensity, dtTime, cbxMorale, edtAltitudeMin, edtAltitudeAvg, edtAltitudeMax,
                              edtAltitudeClimbed};
    for (hv::DateTimeEdit *e : edtCustomDuration)
        items << e;
    for (THVSpinEdit *e : edtCustomNumber)
        items << e;
    for (QWidget *e : edtCustomText)
        items << e;
    items << edtCadenceAvg << edtCadenceMax << dtPaceAvg;
    // Each control is registered once with the defaults box, in this order, so that its value is
    // saved and restored with the defaults and favourites.
    for (QObject *c : items)
        chkSetAsDefault->ItemsToDefault()->Add()->SetComponent(c);
}

void TfrmMaintenance::ConnectChangeHandlers() {
    // Imported figures take the new sport's units before speed and pace follow the sport.
    connect(cbxSport, &QComboBox::currentIndexChanged, this, [this] { PolarSportChanged(*this); });
    connect(cbxSport, &QComboBox::currentIndexChanged, this, [this] { dtDateChange(cbxSport); });
    connect(cbxIntensity, &QComboBox::currentIndexChanged, this, [this] { dtDateChange(cbxIntensity); });
    connect(edtPedalBalance, &QDoubleSpinBox::valueChanged, this, [this] { dtDateChange(edtPedalBalance); });
    connect(edtDistance, &QDoubleSpinBox::valueChanged, this, &TfrmMaintenance::dtDurationPropertiesChange);
    connect(dtDuration, &QDateTimeEdit::timeChanged, this, &TfrmMaintenance::dtDurationPropertiesChange);
    connect(edtAverage, &QDoubleSpinBox::valueChanged, this, &TfrmMaintenance::edtAveragePropertiesChange);
    connect(dxmCategory, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ShowCategoryImage(AIndex); });
    // Each list's last real choice, which an "add" entry that stored nothing goes back to.
    for (THVComboBox *c : {cbxPerson, cbxSport, cbxEvents, cbxTypes})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c](int AIndex) {
            // Choosing the "add" entry at index 0 of a list that has one leaves the remembered
            // choice alone. A cleared list (index -1) is remembered as an empty text.
            if (AIndex != 0 || !c->AddOn)
                FListChoice[c] = AIndex < 0 ? QString() : c->itemText(AIndex);
        });
}

void TfrmMaintenance::RestorePlacement() {
    // Position and window state only: the editor keeps its designed size.
    FDoWidthHeight = false;
    TfrmHVMaintenance::RestorePlacement();
}

bool TfrmMaintenance::event(QEvent *AEvent) {
    // The hint of the control under the mouse goes to the status bar's hint panel.
    if (AEvent->type() == QEvent::StatusTip && pnlHint) {
        // The tip is consumed here so that the base form does not also handle it. Without a hint
        // panel, the event passes on unchanged.
        pnlHint->setText(static_cast<QStatusTipEvent *>(AEvent)->tip());
        return true;
    }
    return TfrmHVMaintenance::event(AEvent);
}

// ---- values of the controls ------------------------------------------------------------------

TDateTime TfrmMaintenance::Duration() const { return TimeOfEdit(dtDuration); }

void TfrmMaintenance::SetDuration(TDateTime AValue) { SetTimeOfEdit(dtDuration, AValue); }

int TfrmMaintenance::IntensityValue() const { return IntensityValueOfItem(cbxIntensity->currentIndex()); }

// No selection (-1) counts as category 0.
int TfrmMaintenance::CategoryValue() const { return qMax(0, dxmCategory->currentIndex()); }

void TfrmMaintenance::SetCategoryValue(int AValue) {
    // Values outside 0..6 select item 0, but the picture still gets the raw value. For example, 9
    // shows the first item and the "none" picture, because both ShowCategoryImage and
    // CategoryImageIndex treat values outside 1..6 as none.
    dxmCategory->setCurrentIndex(AValue >= 0 && AValue <= 6 ? AValue : 0);
    ShowCategoryImage(AValue);
}

TRecurrence TfrmMaintenance::Recurrence() const {
    TRecurrence r;
    // Daily is the fallback when none of the weekly, monthly or yearly buttons is checked.
    r.Pattern = radWeek->isChecked() ? rpWeekly : radMonth->isChecked() ? rpMonthly : radYear->isChecked() ? rpYearly : rpDaily;
    r.EndBy = radEndBy->isChecked();
    r.EndByDate = dtEndBy->DateTime();
    r.EndAfter = int(edtEndAfter->value());
    for (int d = 0; d < 7; ++d)
        r.Weekdays[d] = chkWeekdays[d]->isChecked();
    r.ByPercentage = radAdjustPercentage->isChecked();
    r.AutoDistance = edtAutoDistance->value();
    r.AutoDuration = edtAutoDuration->value();
    return r;
}

void TfrmMaintenance::SetZoneTimes() {
    const TDateTime duration = Duration();
    // The times are derived from the shares and the current duration, so the duration must already
    // be shown when this runs.
    for (int i = 0; i < 5; ++i)
        SetTimeOfEdit(dtZone[i], ZoneTime(edtZone[i]->value(), duration));
    SetTimeOfEdit(dtZoneBelow, ZoneTime(edtBelowZone->value(), duration));
    SetTimeOfEdit(dtZoneIn, ZoneTime(edtInZone->value(), duration));
    SetTimeOfEdit(dtZoneAbove, ZoneTime(edtAboveZone->value(), duration));
}

void TfrmMaintenance::SetPowerZoneTimes() {
    for (int i = 0; i < 7; ++i)
        SetTimeOfEdit(dtPZone[i], ZoneTime(edtPZone[i]->value(), Duration()));
}

void TfrmMaintenance::SetZoneShares() {
    const TDateTime duration = Duration();
    for (int i = 0; i < 5; ++i)
        edtZone[i]->setValue(ZoneShare(TimeOfEdit(dtZone[i]), duration));
    edtBelowZone->setValue(ZoneShare(TimeOfEdit(dtZoneBelow), duration));
    edtInZone->setValue(ZoneShare(TimeOfEdit(dtZoneIn), duration));
    edtAboveZone->setValue(ZoneShare(TimeOfEdit(dtZoneAbove), duration));
}

void TfrmMaintenance::SetPowerZoneShares() {
    for (int i = 0; i < 7; ++i)
        edtPZone[i]->setValue(ZoneShare(TimeOfEdit(dtPZone[i]), Duration()));
}

// ---- shared steps ----------------------------------------------------------------------------

void TfrmMaintenance::LoadItemLists() {
    // Without the data module, the four lists keep whatever items they already have.
    if (!dmHalvoran)
        return;
    const std::pair<THVComboBox *, std::pair<hv::DataSet *, const char *>> lists[] = {
        {cbxPerson, {dmHalvoran->cdsUser, "Name"}},
        {cbxSport, {dmHalvoran->cdsSport, "Sport"}},
        {cbxEvents, {dmHalvoran->cdsEvents, "Event"}},
        {cbxTypes, {dmHalvoran->cdsTypes, "Type"}}};
    for (const auto &[combo, source] : lists) {
        combo->LookupDataSet = source.first;
        combo->LookupField = QString::fromLatin1(source.second);
        // Each combo is pointed at its table and field, then refills its items from them.
        combo->LoadLookupItems();
    }
}

void TfrmMaintenance::ShowRaceCaption(bool ARace) {
    setWindowTitle(ARace ? QStringLiteral("Race") : QStringLiteral("Exercise"));
}

void TfrmMaintenance::EnableRaceFields(bool AEnabled) {
    for (THVSpinEdit *e : edtCustomNumber)
        e->setEnabled(AEnabled);
    for (hv::DateTimeEdit *e : edtCustomDuration)
        e->setEnabled(AEnabled);
    // Only custom texts 1 and 3 depend on the race box; the other custom texts stay editable for
    // any exercise.
    edtCustomText[1]->setEnabled(AEnabled);
    edtCustomText[3]->setEnabled(AEnabled);
}

void TfrmMaintenance::ShowCategoryImage(int ACategory) {
    // The shared picture's number, and the colour of the category as its picture here.
    const int index = ACategory >= 1 && ACategory <= 6 ? ACategory : 0;
    dxmCategorize->setProperty("ImageIndex", CategoryImageIndex(ACategory));
    dxmCategorize->setIcon(dxmCategoryCommands[index]->icon());
}

void TfrmMaintenance::LoadCategoryCaptions() {
    const QString captions[] = {Options.ExerciseCategoryRed, Options.ExerciseCategoryOrange,
                                Options.ExerciseCategoryYellow, Options.ExerciseCategoryGreen,
                                Options.ExerciseCategoryBlue, Options.ExerciseCategoryPurple};
    for (int i = 0; i < 6; ++i)
        if (!captions[i].isEmpty())
            dxmCategoryCommands[i + 1]->setText(captions[i]);
}

void TfrmMaintenance::LoadZoneCaptions() {
    const QString heart[] = {Options.HRZone1Name, Options.HRZone2Name, Options.HRZone3Name, Options.HRZone4Name,
                             Options.HRZone5Name};
    for (int i = 0; i < 5; ++i)
        if (!heart[i].isEmpty())
            lblZone[i]->setText(heart[i]);
    const QString power[] = {Options.PZone0Name, Options.PZone1Name, Options.PZone2Name, Options.PZone3Name,
                             Options.PZone4Name, Options.PZone5Name, Options.PZone6Name};
    for (int i = 0; i < 7; ++i)
        if (!power[i].isEmpty())
            lblPZone[i]->setText(power[i]);
}

bool TfrmMaintenance::OnPlanner() const { return frmMain && frmMain->ActivePage() == apPlanner; }

hv::DataSet *TfrmMaintenance::SourceDataSet() const {
    if (!frmMain)
        return nullptr;
    TExerciseTables *t = frmMain->Tables();
    // The planner table is used while the main window shows the planner, and the master (log)
    // table otherwise.
    return OnPlanner() ? t->cdsPlanner : t->cdsMaster;
}

// ---- entry operations -----------------------------------------------------------------------------

void TfrmMaintenance::ClearEntry() {
    TfrmHVMaintenance::ClearEntry();
    ForgetPolarFigures(*this);
    // FLoading stays raised while the controls are reset below and returns to its previous value
    // when the method ends.
    TLoadingScope loading(FLoading);
    LoadItemLists();
    for (THVComboBox *c : {cbxTypes, cbxPerson, cbxEvents, cbxSport})
        c->setCurrentIndex(-1);
    dtDate->SetDateTime(NowToTheSecond());
    dtTime->SetDateTime(NowToTheSecond());
    SetDuration(0);
    edtComments->clear();
    for (THVSpinEdit *e : {edtDistance, edtAverage, edtRollingAverage, edtMaximum, edtEnergy, edtAveragePower,
                           edtMaximumPower, edtMinHeart, edtAverageHeart, edtMaxHeart, edtBelowZone, edtInZone,
                           edtAboveZone, edtPowerWeight, edtPedalIndex, edtPedalBalance, edtBalanceRight})
        e->setValue(0);
    for (const QList<THVSpinEdit *> &list : {edtZone, edtCustomNumber, edtPZone})
        for (THVSpinEdit *e : list)
            e->setValue(0);
    SetTimeOfEdit(dtPaceAvg, 0);
    for (QWidget *w : edtCustomText) {
        // A custom text control may be either an editable combo or a line edit; each is cleared in
        // its own way.
        if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEditText(QString());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->clear();
    }
    for (hv::DateTimeEdit *e : edtCustomDuration)
        SetTimeOfEdit(e, 0);
    SetCategoryValue(0);
    chkRace->setChecked(false);
    EnableRaceFields(false);
    // The heart file name and stored values are forgotten, so the next save has nothing to keep
    // from an earlier row.
    FHeartFileName.clear();
    FStored.Clear();
}

void TfrmMaintenance::LoadEntry() {
    TfrmHVMaintenance::LoadEntry();
    ForgetPolarFigures(*this);
    LoadItemLists();
    hv::DataSet *source = SourceDataSet();
    // With no source row, the editor keeps what the base class and LoadItemLists left in it.
    if (!source || !source->Active() || source->IsEmpty())
        return;
    {
        TLoadingScope loading(FLoading);
        ReadRow(source);
        ReadSets(FMasterKey);
    }
    // Runs after ReadRow, because it pairs the stored fields with the values the controls now
    // show. FEditKey takes the key that ReadRow read.
    RememberStored(source);
    FEditKey = FMasterKey;
    FHasEditKey = true;
    UpdatePoints();
    RememberValues();
}

void TfrmMaintenance::BuildFieldTable() {
    using S = TShown;
    // Each name must be a field of the source table, because ReadRow looks it up with FieldByName.
    // The names are also the keys under which ExerciseValues and FStored keep the values.
    FFields = {{"Group", cbxTypes, S::List},
               {"Person", cbxPerson, S::List},
               {"Event", cbxEvents, S::List},
               {"Sport", cbxSport, S::List},
               {"Duration", dtDuration, S::Time},
               {"Comment", edtComments, S::Text},
               {"Distance", edtDistance, S::Decimals, 2},
               {"Average", edtAverage, S::Decimals, 1},
               {"RollingAverage", edtRollingAverage, S::Decimals, 1},
               {"Maximum", edtMaximum, S::Decimals, 1},
               {"PaceAverage", dtPaceAvg, S::Time},
               {"Energy", edtEnergy, S::Decimals, 1},
               {"PowerAverage", edtAveragePower, S::Decimals, 1},
               {"PowerMaximum", edtMaximumPower, S::Decimals, 1},
               {"HeartMinimum", edtMinHeart, S::Decimals, 1},
               {"HeartAverage", edtAverageHeart, S::Decimals, 1},
               {"HeartMaximum", edtMaxHeart, S::Decimals, 1}};
    for (int i = 0; i < 5; ++i) {
        // The custom field names are CustomTextA..E, CustomDuration1..5 and CustomNumber1..5.
        FFields.push_back({QStringLiteral("CustomText") + QChar('A' + i), edtCustomText[i], S::Text});
        FFields.push_back({QStringLiteral("CustomDuration%1").arg(i + 1), edtCustomDuration[i], S::Time});
        FFields.push_back({QStringLiteral("CustomNumber%1").arg(i + 1), edtCustomNumber[i], S::Decimals, 1});
    }
    FFields.insert(FFields.end(), {{"CadenceAverage", edtCadenceAvg, S::Whole},
                                   {"CadenceMaximum", edtCadenceMax, S::Whole},
                                   {"AltitudeMinimum", edtAltitudeMin, S::Whole},
                                   {"AltitudeAverage", edtAltitudeAvg, S::Whole},
                                   {"AltitudeMaximum", edtAltitudeMax, S::Whole},
                                   {"AltitudeClimbed", edtAltitudeClimbed, S::Whole},
                                   {"PedalIndex", edtPedalIndex, S::Decimals, 1},
                                   {"PedalBalance", edtPedalBalance, S::Decimals, 1},
                                   {"PowerToWeight", edtPowerWeight, S::Decimals, 1},
                                   {"Weather", cbxWeather, S::Text},
                                   {"Terrain", cbxTerrain, S::Text},
                                   {"Temperature", edtTemperature, S::Whole},
                                   {"WindSpeed", edtWindSpeed, S::Decimals, 1},
                                   {"UserNumber", edtUserNumber, S::Decimals},
                                   {"UserTime", edtUserTime, S::Time},
                                   {"UserText", edtUserText, S::Text}});
}

void TfrmMaintenance::ShowField(const TExerciseField &AField, const hv::Field *AValue) {
    switch (AField.Shown) {
    case TShown::Decimals: {
        const double value = AValue->AsFloat();
        // A field with a count is shown rounded to that many decimals, halves away from zero. For
        // example, 12.25 with 1 decimal shows 12.3.
        static_cast<THVSpinEdit *>(AField.Control)->setValue(AField.Decimals < 0 ? value : Rounded(value, AField.Decimals));
        break;
    }
    case TShown::Whole:
        static_cast<THVSpinEdit *>(AField.Control)->setValue(AValue->AsInteger());
        break;
    case TShown::Time:
        SetTimeOfEdit(static_cast<hv::DateTimeEdit *>(AField.Control), AValue->AsDateTime());
        break;
    case TShown::Text:
        // A combo gets the text typed into its edit, not a selected item. A control of any other
        // type is left as it is.
        if (auto *combo = qobject_cast<QComboBox *>(AField.Control))
            combo->setEditText(AValue->AsString());
        else if (auto *edit = qobject_cast<QLineEdit *>(AField.Control))
            edit->setText(AValue->AsString());
        else if (auto *comment = qobject_cast<QTextEdit *>(AField.Control))
            comment->setPlainText(AValue->AsString());
        break;
    case TShown::List:
        // List values must match an item exactly, including case. Otherwise the list shows no
        // selection.
        SelectText(static_cast<QComboBox *>(AField.Control), AValue->AsString());
        break;
    }
}

QVariant TfrmMaintenance::ControlValue(const TExerciseField &AField) const {
    switch (AField.Shown) {
    case TShown::Decimals:
        return static_cast<const THVSpinEdit *>(AField.Control)->value();
    case TShown::Whole:
        // A whole-number field is read back rounded, so a spin value of 41.6 is saved as 42.
        return int(Round(static_cast<const THVSpinEdit *>(AField.Control)->value()));
    case TShown::Time:
        return double(TimeOfEdit(static_cast<const hv::DateTimeEdit *>(AField.Control)));
    case TShown::Text:
        if (auto *combo = qobject_cast<const QComboBox *>(AField.Control))
            return combo->currentText();
        if (auto *edit = qobject_cast<const QLineEdit *>(AField.Control))
            return edit->text();
        if (auto *comment = qobject_cast<const QTextEdit *>(AField.Control))
            return comment->toPlainText();
        return QString();
    case TShown::List:
        // With no item selected, currentText is empty, so the list's field is saved as an empty
        // text.
        return static_cast<const QComboBox *>(AField.Control)->currentText();
    }
    return QVariant();
}

std::vector<TfrmMaintenance::TExerciseValue> TfrmMaintenance::ExerciseValues() const {
    std::vector<TExerciseValue> values;
    auto add = [&values](const QString &AName, const QVariant &AValue, const QVariant &AShown = QVariant()) {
        // Without a separate shown value, the value itself serves as the one compared against what
        // was loaded.
        values.push_back({AName, AValue, AShown.isValid() ? AShown : AValue});
    };
    for (const TExerciseField &f : FFields)
        add(f.Name, ControlValue(f));
    // The date of the one and the time of the other, to the millisecond as a date field holds it.
    add(QStringLiteral("DateTime"),
        double(QDateTimeToDateTime(DateTimeToQDateTime(DateOf(dtDate->DateTime()) + TimeOf(dtTime->DateTime())))));
    // A zone share is its zone time's part of the duration: it changes with either.
    const double duration = Duration();
    auto zone = [&](const QString &AName, const THVSpinEdit *AShare, const hv::DateTimeEdit *ATime) {
        add(AName, AShare->value(), QVariantList{double(TimeOfEdit(ATime)), duration});
    };
    zone(QStringLiteral("HeartBelowZone"), edtBelowZone, dtZoneBelow);
    zone(QStringLiteral("HeartInZone"), edtInZone, dtZoneIn);
    zone(QStringLiteral("HeartAboveZone"), edtAboveZone, dtZoneAbove);
    for (int i = 0; i < 5; ++i)
        zone(QStringLiteral("HZone%1").arg(i + 1), edtZone[i], dtZone[i]);
    for (int i = 0; i < 7; ++i)
        zone(QStringLiteral("PZone%1").arg(i + 1), edtPZone[i], dtPZone[i]);
    add(QStringLiteral("Intensity"), IntensityValue());
    // A morale list with no selection (-1) is saved as 0.
    add(QStringLiteral("Morale"), qMax(0, cbxMorale->currentIndex()));
    add(QStringLiteral("WindDirection"), cbxWindDirection->currentText());
    add(QStringLiteral("Flag"), CategoryValue());
    add(QStringLiteral("heartfile"), FHeartFileName);
    add(QStringLiteral("Race"), chkRace->isChecked());
    return values;
}

QVariant TfrmMaintenance::Kept(const TExerciseValue &AValue) const {
    return FStored.Kept(AValue.Name, AValue.Shown, AValue.Value);
}

void TfrmMaintenance::RememberStored(const hv::DataSet *ASource) {
    FStored.Clear();
    // Fields the editor does not show are kept too: an edit writes them back as they were.
    for (int i = 0; i < ASource->FieldCount(); ++i)
        if (const hv::Field *f = ASource->Fields(i); !f->IsCalculated())
            FStored.Remember(f->FieldName(), f->Value(), QVariant());
    for (const TExerciseValue &v : ExerciseValues())
        FStored.Remember(v.Name, FStored.Values().value(v.Name).Stored, v.Shown);
}

void TfrmMaintenance::ReadRow(hv::DataSet *ASource) {
    auto field = [ASource](const char *AName) { return ASource->FieldByName(QString::fromLatin1(AName)); };

    FMasterKey = field("Key")->AsLargeInt();
    dtDate->SetDateTime(field("DateTime")->AsDateTime());
    // The date edit gets the full date and time of the row, and the time edit gets its time part.
    dtTime->SetDateTime(TimeOf(dtDate->DateTime()));
    for (const TExerciseField &f : FFields)
        ShowField(f, ASource->FieldByName(f.Name));

    // Zone shares unrounded; their times follow from them and the duration.
    edtBelowZone->setValue(field("HeartBelowZone")->AsFloat());
    edtInZone->setValue(field("HeartInZone")->AsFloat());
    edtAboveZone->setValue(field("HeartAboveZone")->AsFloat());
    for (int i = 0; i < 5; ++i)
        edtZone[i]->setValue(ASource->FieldByName(QStringLiteral("HZone%1").arg(i + 1))->AsFloat());
    SetZoneTimes();
    for (int i = 0; i < 7; ++i)
        edtPZone[i]->setValue(ASource->FieldByName(QStringLiteral("PZone%1").arg(i + 1))->AsFloat());
    SetPowerZoneTimes();

    SetCategoryValue(field("Flag")->AsInteger());
    chkRace->setChecked(field("Race")->AsBoolean());
    ShowRaceCaption(chkRace->isChecked());
    EnableRaceFields(chkRace->isChecked());
    // The right pedal balance is not read from the row; it is derived from the left value just
    // shown.
    edtBalanceRight->setValue(RightPedalBalance(edtPedalBalance->value()));

    cbxIntensity->setCurrentIndex(IntensityItemOfValue(field("Intensity")->AsInteger()));
    const int morale = field("Morale")->AsInteger();
    // A stored morale outside the list's items shows item 0.
    cbxMorale->setCurrentIndex(morale >= 0 && morale < cbxMorale->count() ? morale : 0);
    // A wind direction that is not in the list, or an empty one, shows item 0, because qMax turns
    // findText's -1 into 0.
    cbxWindDirection->setCurrentIndex(qMax(0, cbxWindDirection->findText(field("WindDirection")->AsString(),
                                                                         Qt::MatchExactly | Qt::MatchCaseSensitive)));
    FHeartFileName = field("heartfile")->AsString();
}

void TfrmMaintenance::ReadSets(qlonglong AKey) {
    // The exercise's sets, found through the sets table's key index so that the diary's
    // sets table keeps its filter and position.
    if (!frmMain)
        return;
    hv::DataSet *sets = frmMain->Tables()->cdsDetail;
    // Controls are disabled while rows are appended. TEnable enables them again on every way out,
    // including an exception.
    cdsDetail->DisableControls();
    struct TEnable {
        hv::DataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{cdsDetail.get()};
    // The dataset is emptied first, so an exercise without sets shows an empty grid. An inactive
    // sets table also gives no rows.
    cdsDetail->EmptyDataSet();
    static const QStringList names = {QStringLiteral("detailkey"), QStringLiteral("exercise"), QStringLiteral("time"),
                                      QStringLiteral("sets"), QStringLiteral("reps"), QStringLiteral("weight")};
    for (const QVariantList &values : ExerciseSetValues(sets, AKey, names)) {
        cdsDetail->Append();
        for (int i = 0; i < names.size(); ++i)
            cdsDetail->FieldByName(names[i])->SetValue(values[i]);
        cdsDetail->Post();
    }
    // After the copy, the dataset is positioned on the first set.
    cdsDetail->First();
}

void TfrmMaintenance::NewHeartEntry() {
    TfrmHVMaintenance::NewHeartEntry();
    // Clicking the hidden import button starts the import right away for a new entry begun from
    // heart data.
    btnImportHRM->click();
}

void TfrmMaintenance::NewDraggedEntry(const QString &AFavourite, TDateTime ADate, TDateTime ADuration,
                                      double ADistance) {
    TfrmHVMaintenance::NewDraggedEntry(AFavourite, ADate, ADuration, ADistance);
    // TRestore below gives back the wait cursor on every way out, including an exception from
    // SaveEntry.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    FDraggedEntry = true;
    LoadItemLists();
    const QString key = chkSetAsDefault->FavouriteRegPath + "\\" + AFavourite;
    try {
        chkSetAsDefault->LoadDefaults(key);
    } catch (const std::exception &) {
        // A value stored under another kind: the favourite's other values stand.
    }
    LoadDetailDefaults(cdsDetail.get(), key);
    const QString athlete = RunStep(TfrmMain::Hooks().PlannerSelectedAthlete);
    if (!Trim(athlete).isEmpty())
        SelectText(cbxPerson, athlete);
    // The exercise takes the day it was dropped on and keeps the time of day already shown.
    dtDate->SetDateTime(DateOf(ADate) + TimeOf(dtDate->DateTime()));
    // A zero duration or distance from the drop leaves the value that the favourite set.
    if (ADuration != 0)
        SetDuration(ADuration);
    if (ADistance != 0)
        edtDistance->setValue(ADistance);
    // The dragged entry is saved at once, as a new entry, with no editor interaction.
    SaveEntry(false);
}

// ---- showing and closing ------------------------------------------------------------------------

void TfrmMaintenance::FormShow() {
    FLoading = true;
    // Unlike TLoadingScope, this clears FLoading at the end instead of restoring it, so the editor
    // counts as loaded once shown.
    struct TDone {
        bool &flag;
        ~TDone() { flag = false; }
    } done{FLoading};
    TfrmHVMaintenance::FormShow();
    ApplySkinIndexColorScheme(barRibbon);
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        b->setFixedWidth(90);
    for (QPushButton *b : {btnDownload, btnImportHRM, btnFavouritesAdd, btnManual, btnCustom, btnPrintSets})
        b->setFixedSize(90, 25);

    // Recurrence belongs to new exercises only.
    tabMaintenance->setTabVisible(tabMaintenance->indexOf(tabRecurrence), !FEditMode);
    dxmShow[5]->setEnabled(!FEditMode);
    if (OnPlanner() && !FEditMode) {
        // A selected date of 0 from the planner, which includes a missing hook, keeps the date
        // already shown.
        const TDateTime selected = RunStep(TfrmMain::Hooks().PlannerSelectedDate);
        if (selected != 0)
            dtDate->SetDateTime(selected);
        const QString athlete = RunStep(TfrmMain::Hooks().PlannerSelectedAthlete);
        if (!Trim(athlete).isEmpty())
            SelectText(cbxPerson, athlete);
    }
    // A new exercise left without an athlete by its defaults takes the options' default
    // athlete, or the diary's only one.
    if (!FEditMode && Trim(cbxPerson->currentText()).isEmpty())
        SelectDefaultAthlete(cbxPerson, cbxPerson->AddOn ? 1 : 0); // past the "add" entry
    // The recurrence end date starts at the exercise's date.
    dtEndBy->SetDateTime(dtDate->DateTime());
    lblUserText->setText(Options.CustomTextLabel);
    lblUserTime->setText(Options.CustomTimeLabel);
    lblUserNumber->setText(Options.CustomNumberLabel);
    LoadCategoryCaptions();
    ShowCategoryImage(CategoryValue());
    ShowRaceCaption(chkRace->isChecked());
    EnableRaceFields(chkRace->isChecked());
    SetUnitCaptions();
    barQuick->setVisible(true);
    UpdatePoints();
    // The values are remembered last, after every control has its shown value.
    RememberValues();
}

void TfrmMaintenance::FormCloseQuery(bool &ACanClose) {
    TfrmHVMaintenance::FormCloseQuery(ACanClose);
    // OK after a refused save keeps the dialog open; Close always closes.
    if (ModalResult() == mrOk && !FCanClose)
        ACanClose = false;
}

void TfrmMaintenance::FormClose(TCloseAction &AAction) {
    TfrmHVMaintenance::FormClose(AAction);
    // The link options are saved whenever the editor closes, whether or not the exercise was
    // saved.
    RegWriteBool(kOptionsKey, QStringLiteral("LinkAvgToMax"), dxmSameMaximum->isChecked());
    RegWriteBool(kOptionsKey, QStringLiteral("LinkAvgToRoll"), dxmSameRollingAverage->isChecked());
    SaveRibbonState(barRibbon, barQuick);
    RunHook(TfrmMain::Hooks().UpdateCustomFields);
    // Open and Delete follow the rows the editor wrote.
    if (frmMain)
        frmMain->actListUpdate();
}

// ---- commands ---------------------------------------------------------------------------------------

void TfrmMaintenance::dxmSaveAndCloseClick() { ClickButton(btnOK); }

void TfrmMaintenance::dxmCloseClick() { ClickButton(btnCancel); }

void TfrmMaintenance::dxmSaveClick() {
    // The entry is saved only when EndTypingIn reports true for this editor.
    if (hv::DateTimeEdit::EndTypingIn(this))
        SaveEntry(FEditMode);
}

void TfrmMaintenance::dxmNewClick() {
    if (frmMain)
        frmMain->InvokeNewItem(0);
}

void TfrmMaintenance::barApplicationMenuExtraPaneItemClick(int AIndex) {
    if (frmMain)
        frmMain->InvokeNewItem(AIndex);
}

void TfrmMaintenance::dxmShowGeneralClick(int ATag) {
    // Tags outside the page range, or for a hidden page such as the recurrence page of an existing
    // exercise, are ignored.
    if (ATag >= 0 && ATag < tabMaintenance->count() && tabMaintenance->isTabVisible(ATag))
        tabMaintenance->setCurrentIndex(ATag);
}

void TfrmMaintenance::dxmMakeDefaultValuesClick() {
    try {
        chkSetAsDefault->SaveValues();
    } catch (const std::exception &) {
        // Registry failures are not reported.
    }
}

// Deletes the whole Defaults tree, which includes the Log path where the defaults box stores its
// values.
void TfrmMaintenance::dxmDefaultResetClick() { RegDeleteKeyTree(QStringLiteral("\\Software\\Halvoran\\RV3\\Defaults")); }

void TfrmMaintenance::btnPreviousExerciseClick(int ATag) {
    if (!frmMain || frmMain->ActivePage() != apLog) {
        MessageDlg(QStringLiteral("Switch to the Log view to change exercise."), mtWarning, mbOK);
        return;
    }
    // Changes are saved first when the Apply button is enabled. A save that left FCanClose false
    // stops the move, so the changes stay on screen.
    if (btnApply->isEnabled())
        SaveEntry(FEditMode);
    if (!FCanClose)
        return;
    SwitchToEditMode();
    hv::DataSet *master = frmMain->Tables()->cdsMaster;
    if (!master->Active() || master->IsEmpty())
        return;
    // The log lists the exercises by date (or in the table's own order when it has one):
    // the neighbour of the exercise just written is found in that order and becomes the
    // log's current row.
    hv::DataSet order;
    order.CloneCursor(*master, false);
    if (order.IndexFieldNames().isEmpty() && order.IndexName().isEmpty())
        order.SetIndexFieldNames(QStringLiteral("DateTime;Key"));
    if (order.Locate(QStringLiteral("Key"), FMasterKey)) {
        // ATag is the step through that order, for example -1 for the previous exercise and 1 for
        // the next. If the current key is not found, the log stays where it is.
        order.MoveBy(ATag);
        master->Locate(QStringLiteral("Key"), order.FieldByName(QStringLiteral("Key"))->Value());
    }
    // Whichever row the master table is now on is loaded into the editor.
    LoadEntry();
}

void TfrmMaintenance::btnDownloadClick() {
    const auto &download = TfrmMain::Hooks().DownloadOnlineExercise;
    if (!download)
        return;
    try {
        std::unique_ptr<THVDataSet> rows = download();
        if (rows && rows->Active()) {
            for (rows->First(); !rows->Eof(); rows->Next()) {
                // Only the first downloaded row whose Flag is true fills the editor; the rest are
                // ignored.
                if (!rows->FieldByName(QStringLiteral("Flag"))->AsBoolean())
                    continue;
                auto text = [&](const char *AName) { return rows->FieldByName(QString::fromLatin1(AName))->AsString(); };
                const TDateTime date = rows->FieldByName(QStringLiteral("Date"))->AsDateTime();
                dtDate->SetDateTime(date);
                dtTime->SetDateTime(date);
                SelectText(cbxTypes, text("Group"));
                SelectText(cbxPerson, text("Person"));
                SelectText(cbxEvents, text("Event"));
                SelectText(cbxSport, text("Sport"));
                edtComments->setPlainText(text("Comment"));
                SetDuration(rows->FieldByName(QStringLiteral("Duration"))->AsDateTime());
                edtDistance->setValue(rows->FieldByName(QStringLiteral("Distance"))->AsFloat());
                break;
            }
        }
        // Points are recalculated even when no row was taken, and an error anywhere here ends with
        // the message instead.
        UpdatePoints();
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("An error occured while importing the selected workout.  Please try again.\r\n"
                                  "If the problem persists please contact Halvoran support."),
                   mtError, mbOK);
    }
}

void TfrmMaintenance::dxmCategoryClearClick(int ATag) { SetCategoryValue(ATag); }

void TfrmMaintenance::chkRaceClick() {
    ShowRaceCaption(chkRace->isChecked());
    EnableRaceFields(chkRace->isChecked());
}

void TfrmMaintenance::radWeekClick() {
    // The weekday boxes change only with "Daily"; their ticks count for every pattern.
    for (QCheckBox *c : chkWeekdays)
        c->setEnabled(radDay->isChecked());
}

void TfrmMaintenance::SwitchToEditMode() {
    // An exercise that exists cannot recur. The recurrence controls go back to their starting
    // values (daily, ending after 1, every weekday, adjust by value, no automatic changes), and
    // their enabled states are refreshed.
    FEditMode = true;
    radDay->setChecked(true);
    radEndAfter->setChecked(true);
    edtEndAfter->setValue(1);
    for (QCheckBox *c : chkWeekdays)
        c->setChecked(true);
    radAdjustValue->setChecked(true);
    edtAutoDistance->setValue(0);
    edtAutoDuration->setValue(0);
    radWeekClick();
    radEndByClick();
    dtEndBy->SetDateTime(dtDate->DateTime());
    const int page = tabMaintenance->indexOf(tabRecurrence);
    // The recurrence page is left before it is hidden, so that a hidden page is never the current
    // one.
    if (tabMaintenance->currentIndex() == page)
        tabMaintenance->setCurrentIndex(0);
    tabMaintenance->setTabVisible(page, false);
    dxmShow[5]->setEnabled(false);
}

void TfrmMaintenance::radEndByClick() {
    // Exactly one of the end date and the count is editable, following the "end by" button.
    dtEndBy->setEnabled(radEndBy->isChecked());
    edtEndAfter->setEnabled(!radEndBy->isChecked());
}

void TfrmMaintenance::lblCommentsTipClick() {
    ShowInfoPopup(QStringLiteral("URL and File Links"),
                  QStringLiteral("Web addresses (such as www.example.com or https://example.com), mail addresses "
                                 "(mailto:name@example.com) and file links (file:///home/me/route.gpx) typed into "
                                 "the comments become links.  Click a link to open it."));
}

void TfrmMaintenance::lblRenameCustomClick(int AField) {
    QString *option[] = {&Options.CustomNumberLabel, &Options.CustomTimeLabel, &Options.CustomTextLabel};
    QLabel *label[] = {lblUserNumber, lblUserTime, lblUserText};
    const char *kind[] = {"Number", "Time", "Text"};
    // AField 1, 2 and 3 stand for the number, time and text labels. Other values do nothing.
    if (AField < 1 || AField > 3)
        return;
    const int i = AField - 1;
    QString name = InputBox(QStringLiteral("Custom %1 Label").arg(kind[i]), QStringLiteral("Please enter new label"),
                            label[i]->text());
    // A blank entry gives back the label's plain name, for example "Custom Time".
    if (Trim(name).isEmpty())
        name = QStringLiteral("Custom %1").arg(kind[i]);
    *option[i] = name;
    // The new label is kept in Options, which FormShow reads back into the labels each time the
    // editor opens.
    label[i]->setText(name);
}

// ---- duplicate-day lookup ---------------------------------------------------------------------------

bool TfrmMaintenance::FindPlannedExercise(const QString &APerson, const QString &ASport, TDateTime ADate) {
    if (!frmMain)
        return false;
    TExerciseTables *t = frmMain->Tables();
    hv::DataSet *planner = t->cdsPlanner;
    if (!planner || !planner->Active())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Master table controls are disabled and the wait cursor shown. TRestore undoes both on every
    // way out.
    t->cdsMaster->DisableControls();
    struct TRestore {
        hv::DataSet *master;
        ~TRestore() {
            master->EnableControls();
            QApplication::restoreOverrideCursor();
        }
    } restore{t->cdsMaster};
    TDataSetCursorKeeper keep(planner, true);
    const TDateTime day = DateOf(ADate);
    auto date = [](TDateTime ADay) {
        return QuotedStr(FormatDateTime(FilterFormatSettings.shortDatePattern, ADay, FilterFormatSettings));
    };
    // The filter takes planner rows from the start of the day up to, but not including, the next
    // day, for exactly this person and sport. The dates are written in FilterFormatSettings' short
    // pattern and quoted.
    planner->SetFilter(QStringLiteral("((DateTime >= %1) AND (DateTime < %2)) AND (%3) AND (%4)")
                           .arg(date(day), date(day + 1), ExactFilter(QStringLiteral("Sport"), ASport),
                                ExactFilter(QStringLiteral("Person"), APerson)));
    planner->SetFiltered(true);
    // Any row left by the filter counts as a planned exercise on that day.
    return !planner->IsEmpty();
}

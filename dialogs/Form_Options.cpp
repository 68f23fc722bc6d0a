// The options dialog: filling the pages from the options, the settings and the calendar,
// taking them back at every close, and the commands of the pages.
#include "dialogs/Form_Options.h"

#include "dialogs/Form_Event.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/Frame_ExerciseCategories.h"
#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVItemsFrame.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Agent.h"
#include "foundation/HVUtilities_Skins.h"
#include "mainwindow/Form_Main.h"
#include "planner/PlannerData.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ipc/Programs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Registry key that holds only the "UsbBridgeEXE" flag, which makes the USB prompt in
// cbxPolarConnectionCloseUp appear once.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
// Registry key whose "Sender" value fills edtEmail; the address is kept in the registry and not in
// the options record.
const QString kEmailKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Email\\");
// Ends in a backslash because a level name is appended to it: kDetailsKey + "Medium" gives the key
// read and written for the Medium level.
const QString kDetailsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Planner\\Details\\");
// First entry of the athlete and sport lists; ChoiceValue turns its selection into an empty value,
// and FillChoice falls back to it when the stored name is blank or gone.
const QString kChooseWhenImporting = QStringLiteral("Let me choose when I import");
// Index in cbxPolarConnection at which EnableSonicLink enables cbxSonicLink and its label; at
// every other index both are disabled.
constexpr int kSonicLinkConnection = 12;
// Index in cbxPolarConnection at which the one-time prompt to run UsbBridgePath() is offered.
constexpr int kUsbConnection = 2;

// Written by the default-colour buttons in the swatch's integer colour form: six heart entries for
// zones 0..5, seven power entries for zones 0..6, index-aligned with swHRZone and swPZone.
const int kHeartZoneColours[6] = {0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
const int kPowerZoneColours[7] = {0xFFB59D, 0xFFBEDF, 0x9DADFF, 0x9DCEFF, 0x9DFFFF, 0x9DF7CE, 0xFFFFCD};
// Written by the default-name buttons: five heart names for zones 1..5 and seven power names for
// zones 0..6, in the order of the edit boxes.
const char *const kHeartZoneNames[5] = {"Red Line", "Anaerobic", "Aerobic", "Recovery", "Lower"};
const char *const kPowerZoneNames[7] = {"Maximal", "Power", "VO2 Max", "Threshold", "Tempo", "Endurance", "Recovery"};

// The option record's zone fields in swatch order.
QString TOptions::*const kHeartNameFields[5] = {&TOptions::HRZone1Name, &TOptions::HRZone2Name,
                                                 &TOptions::HRZone3Name, &TOptions::HRZone4Name,
                                                 &TOptions::HRZone5Name};
// Six entries against five name fields: colour index i is zone i, while heart name index i is zone
// i + 1, so the two loops must not be merged.
int TOptions::*const kHeartColourFields[6] = {&TOptions::HRZone0Colour, &TOptions::HRZone1Colour,
                                               &TOptions::HRZone2Colour, &TOptions::HRZone3Colour,
                                               &TOptions::HRZone4Colour, &TOptions::HRZone5Colour};
// Power names and colours both cover zones 0..6, so one loop with one index serves both tables.
QString TOptions::*const kPowerNameFields[7] = {&TOptions::PZone0Name, &TOptions::PZone1Name, &TOptions::PZone2Name,
                                                 &TOptions::PZone3Name, &TOptions::PZone4Name, &TOptions::PZone5Name,
                                                 &TOptions::PZone6Name};
int TOptions::*const kPowerColourFields[7] = {&TOptions::PZone0Colour, &TOptions::PZone1Colour,
                                               &TOptions::PZone2Colour, &TOptions::PZone3Colour,
                                               &TOptions::PZone4Colour, &TOptions::PZone5Colour,
                                               &TOptions::PZone6Colour};

// The calendar's stored detail values of one level, in the dialog's check box order.
bool TPlannerDetailFlags::*const kDetailFlags[TfrmOptions::DetailCount] = {
    &TPlannerDetailFlags::ShowTime,  &TPlannerDetailFlags::ShowSport,    &TPlannerDetailFlags::ShowEvent,
    &TPlannerDetailFlags::ShowPerson, &TPlannerDetailFlags::ShowGroup,   &TPlannerDetailFlags::ShowDistance,
    &TPlannerDetailFlags::ShowDuration, &TPlannerDetailFlags::ShowSingleLine};
// Registry value names, index-aligned with kDetailFlags, the TDetail enum and the second index of
// chkDaily; reordering any one of them alone mixes the stored values.
const char *const kDetailValues[TfrmOptions::DetailCount] = {"DailyTime",     "DailySport",    "DailyEvent",
                                                             "DailyAthlete",  "DailyType",     "DailyDistance",
                                                             "DailyDuration", "DailySingleLine"};
// Paired by index with kLevels and the TLevel order; kLevelKeys[i] names the key read into
// chkDaily[i] and kLevels[i] supplies that level's defaults.
const char *const kLevelKeys[TfrmOptions::LevelCount] = {"High", "Medium", "Low"};
const TDetailLevel kLevels[TfrmOptions::LevelCount] = {dlHigh, dlMedium, dlLow};

// The non-empty values of a table's field in the table's order, from a cursor of its own.
QStringList FieldValues(hv::DataSet *ATable, const QString &AField) {
    // A null or inactive table gives an empty list rather than failing.
    QStringList values;
    if (!ATable || !ATable->Active())
        return values;
    // Walking a separate cursor leaves ATable's current record where it was, so a grid showing the
    // table does not move.
    hv::DataSet cursor;
    cursor.CloneCursor(*ATable, true);
    hv::Field *field = cursor.FieldByName(AField);
    // Blank values are skipped; duplicates are kept in table order.
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        if (!field->AsString().isEmpty())
            values << field->AsString();
    return values;
}

// The list gets its first entry and the names; the entry equal to AValue is selected, else the first.
void FillChoice(QComboBox *ACombo, const QString &AFirst, const QStringList &ANames, const QString &AValue) {
    // Clearing first means a second call replaces the entries rather than appending to them.
    ACombo->clear();
    ACombo->addItem(AFirst);
    ACombo->addItems(ANames);
    // The match is case-sensitive; for example ANames {"Ann","Bob"} with AValue "Bob" gives index
    // 1 and selects entry 2, while "bob" or "" selects entry 0.
    const int i = AValue.isEmpty() ? -1 : int(ANames.indexOf(AValue));
    ACombo->setCurrentIndex(i >= 0 ? i + 1 : 0);
}

// The first entry (or none) stands for an empty value.
QString ChoiceValue(const QComboBox *ACombo) { return ACombo->currentIndex() > 0 ? ACombo->currentText() : QString(); }

} // namespace

// Builds a fresh list on each call, so a caller may change what it gets without affecting later
// calls.
QStringList TfrmOptions::DefaultExercises() {
    return {"Bench Press", "Bicep Curl", "Bicep Preacher Curl", "Cable Flyes", "Crunch", "Deadlift", "Dips ",
            "Dumbbell Alternate Curl", "Dumbbell Bench Press", "Dumbbell Flyes", "Dumbbell Incline Bench Press",
            "Dumbbell Row", "Dumbbell Shrugs", "Dumbbell Tricep Kick Back", "Dumbell Flyes", "Hack Squat",
            "Incline Bench Press", "Lat Pulldown", "Lateral Deltoid Flyes", "Leg Press", "Lying Leg Curl",
            "Lying Side Flyes", "Overhead Press", "Pec Deck Flyes", "Press Behind Neck", "Pull Over", "Pulley Row",
            "Pull-ups ", "Push up", "Reverse Curl", "Seated Calf Raise", "Seated Row", "Sit up", "Squat",
            "Standing Calf Raise", "Standing Leg Curl", "Tricep Extension", "Tricep Pressdown", "Wrist Curl"};
}

QString TfrmOptions::UsbBridgePath() { return hv::programFile(QStringLiteral("UsbBridge")); }

TfrmOptions::TfrmOptions(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmOptions")) {
    setWindowTitle(QStringLiteral("Preferences"));
    btnApply->hide();
    // Creates the pages and controls; the connects and UpdateTableButtons below dereference these
    // pointers, which are null until this runs.
    BuildFrame();
    resize(760, 560);

    // Each pair binds a button to a member function pointer; the lambda captures the pointer by
    // value, so every button calls its own handler.
    for (auto [button, handler] : std::initializer_list<std::pair<QPushButton *, void (TfrmOptions::*)()>>{
             {btnAddSport, &TfrmOptions::btnAddSportClick},     {btnEditSport, &TfrmOptions::btnEditSportClick},
             {btnRemoveSport, &TfrmOptions::btnRemoveSportClick}, {btnAddType, &TfrmOptions::btnAddTypeClick},
             {btnEditType, &TfrmOptions::btnEditTypeClick},       {btnRemoveType, &TfrmOptions::btnRemoveTypeClick},
             {btnAddEvent, &TfrmOptions::btnAddEventClick},       {btnEditEvent, &TfrmOptions::btnEditEventClick},
             {btnRemoveEvent, &TfrmOptions::btnRemoveEventClick}})
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    // A double-click on a row does what the page's Edit button does, including the refresh of the
    // table buttons.
    connect(grdSports, &hv::GridView::doubleClicked, this, [this] { btnEditSportClick(); });
    connect(grdTypes, &hv::GridView::doubleClicked, this, [this] { btnEditTypeClick(); });
    connect(grdEvents, &hv::GridView::doubleClicked, this, [this] { btnEditEventClick(); });
    UpdateTableButtons();
    // Opens on the first page; a caller can still call SelectPage before ShowModal to choose
    // another.
    SelectPage(pgOptions);
}

TfrmOptions::~TfrmOptions() = default;

int TfrmOptions::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmOptions::SelectPage(int AIndex) {
    // An out-of-range index falls back to the first page, e.g. SelectPage(25) shows "Options".
    if (AIndex < 0 || AIndex >= PageCount)
        AIndex = pgOptions;
    // Setting the row the list already has raises no change signal, so in that case the page is
    // shown directly.
    if (lbxOptions->currentRow() == AIndex)
        ShowPage(AIndex);
    else
        lbxOptions->setCurrentRow(AIndex);   // shows the page through lbxOptionsClick
}

void TfrmOptions::lbxOptionsClick() { ShowPage(lbxOptions->currentRow()); }

void TfrmOptions::ShowPage(int AIndex) {
    // currentRow() is -1 while the list has no selection, and that case is ignored here.
    if (AIndex < 0 || AIndex >= PageCount)
        return;
    lblTitle->setText(lbxOptions->item(AIndex)->text());
    pgcOptions->setCurrentIndex(AIndex);
    // A word list takes the focus, and with it its stored items.
    if (auto *frame = qobject_cast<TframeItems *>(pgcOptions->widget(AIndex))) {
        frame->lbxItems->setFocus();
        frame->FrameEnter();
    }
}

// The six word-list frames; SaveOptions gives each one FrameExit.
QList<TframeItems *> TfrmOptions::ListFrames() const {
    return {frameWeather, frameTerrain, frameWetsuits, frameBikes, frameShoes, frameExercises};
}

// ---- showing and closing ----------------------------------------------------------------------------

void TfrmOptions::FormShow() {
    // The base handler runs first, on every show, before the check for an earlier showing.
    TfrmHVDialog::FormShow();
    // A window shown again (after being minimised) keeps what the user changed.
    if (property("hvOptionsShown").toBool())
        return;
    // Marked before loading, so every later FormShow returns early and the controls keep the
    // user's edits.
    setProperty("hvOptionsShown", true);
    // Without a valid theme header colour the title keeps its default palette.
    if (clThemeHeaderText.isValid()) {
        QPalette palette = lblTitle->palette();
        palette.setColor(QPalette::WindowText, clThemeHeaderText);
        lblTitle->setPalette(palette);
    }
    LoadOptions();
    // While the agent runs, its button is disabled and its caption is extended, so it cannot be
    // started again from here.
    if (IsAgentRunning()) {
        btnAgent->setEnabled(false);
        btnAgent->setText(btnAgent->text() + QStringLiteral(" (Running)"));
    }
}

void TfrmOptions::FormClose(TCloseAction &AAction) {
    // SaveOptions runs after the base handler and never looks at AAction, so every way of closing
    // copies the controls back into Options.
    TfrmHVDialog::FormClose(AAction);
    SaveOptions();
}

// ---- load and save ----------------------------------------------------------------------------------

void TfrmOptions::LoadOptions() {
    // The guard's destructor clears FLoading on every exit, exceptions included;
    // chkIntensityPointsClick checks the flag, so setting its check box here does not ask about
    // recalculation.
    FLoading = true;
    struct TDone {
        bool &loading;
        ~TDone() { loading = false; }
    } done{FLoading};
    const TOptions &o = Options;

    // General and heart pages.
    const std::pair<QCheckBox *, bool> checks[] = {
        {chkBackupReminder, o.BackupReminder}, {chkConfirmExit, o.ConfirmExit},
        {chkConfirmDelete, o.ConfirmDelete},   {chkTips, o.Tips},
        {chkFade, o.Fade},                     {chkUpdateReminder, o.UpdateReminder},
        {chkDragCopy, o.DragCopy},             {chkIntensityPoints, o.IntensityPoints},
        {chkLogging, o.Logging},               {chkIgnoreDuplicates, o.HRIgnoreDuplicates},
        {chkConvertPolar, o.ConvertPolarToMiles}, {chkConvertSuunto, o.ConvertSuuntoToMiles},
        {chkConvertPowerTap, o.ConvertPowertapToMiles}};
    // Each check box is set from the field paired with it; SaveOptions writes the same fields back
    // one by one.
    for (const auto &[check, value] : checks)
        check->setChecked(value);

    // Sports are sorted case-insensitively and feed two lists; athlete names keep the table's
    // order.
    QStringList sports = FieldValues(dmHalvoran ? dmHalvoran->cdsSport : nullptr, QStringLiteral("Sport"));
    sports.sort(Qt::CaseInsensitive);
    FillChoice(cbxHRAthlete, kChooseWhenImporting,
               FieldValues(dmHalvoran ? dmHalvoran->cdsUser : nullptr, QStringLiteral("Name")), o.HRAthlete);
    FillChoice(cbxHRSport, kChooseWhenImporting, sports, o.HRSport);
    FillChoice(cbxGarminOtherSport, QStringLiteral("Other"), sports, o.GarminOtherSport);

    chkHRAutoDetect->setChecked(o.HRAutoDetect);
    // A stored device index outside the list falls back to entry 0.
    cbxHRDevice->setCurrentIndex(o.HRDevice >= 0 && o.HRDevice < cbxHRDevice->count() ? o.HRDevice : 0);
    edtHRAutoPath->setText(o.HRAutoPath);
    // Enabling is updated explicitly here, not through a handler, so the path, folder button and
    // device list match the loaded check box.
    EnableAutoImport();

    // Polar page.
    cbxPolarConnection->setCurrentIndex(
        o.PolarConnection >= 0 && o.PolarConnection < cbxPolarConnection->count() ? o.PolarConnection : 0);
    // An out-of-range stored value gives index -1, no selection; SaveOptions writes currentIndex()
    // back unchanged, so -1 round-trips.
    cbxSonicLink->setCurrentIndex(o.PolarSonicLink >= 0 && o.PolarSonicLink < cbxSonicLink->count() ? o.PolarSonicLink
                                                                                                     : -1);
    EnableSonicLink();
    chkPolarLogView->setChecked(o.PolarLogView);
    chkPolarOnlyNew->setChecked(o.PolarOnlyNew);
    chkHRCorrection->setChecked(o.HRCorrection);
    // Sliders and spin boxes clamp values outside their ranges, so a stored value out of range is
    // written back clamped at close.
    trkPolarTimeout->setValue(o.PolarTimeout);
    spnCadenceRange->setValue(o.DistributionCadenceRange);
    spnCadenceMax->setValue(o.DistributionCadenceMax);
    spnSpeedRange->setValue(o.DistributionSpeedRange);
    spnSpeedMax->setValue(o.DistributionSpeedMax);
    spnPowerRange->setValue(o.DistributionPowerRange);
    spnPowerMax->setValue(o.DistributionPowerMax);

    // Zones and Google Earth.
    for (int i = 0; i < 5; ++i)
        edtHRZoneName[i]->setText(o.*kHeartNameFields[i]);
    for (int i = 0; i < 6; ++i)
        swHRZone[i]->SetColour(o.*kHeartColourFields[i]);
    for (int i = 0; i < 7; ++i) {
        edtPZoneName[i]->setText(o.*kPowerNameFields[i]);
        swPZone[i]->SetColour(o.*kPowerColourFields[i]);
    }
    rbGELookAtStart->setChecked(o.GELookAtStart);
    // Both radio buttons are set, so the result does not depend on whether they are exclusive.
    rbGELookAtEnd->setChecked(!o.GELookAtStart);
    cbxGELineColor->SetColourValue(o.GELineColor);
    spnGELineWidth->setValue(o.GELineWidth);
    spnGELineOpacity->setValue(o.GELineOpacity);
    spnGEBearing->setValue(o.GEBearing);
    spnGETilt->setValue(o.GETilt);
    spnGERange->setValue(o.GERange);
    chkGEForceRewrite->setChecked(o.GEForceRewrite);

    // The calendar's styles and periods, and the category names.
    const TMainPageHooks &h = TfrmMain::Hooks();
    // Each hook is optional; when it is empty the calendar's defaults, or the dialog's own font,
    // are used.
    framePlannerStyles->SetStyleLabels(h.PlannerStyleLabels ? h.PlannerStyleLabels() : PlannerDefaultStyleLabels());
    framePlannerStyles->SetFontStyle(h.PlannerStyleFont ? h.PlannerStyleFont() : font());
    framePlannerPeriods->SetStylePeriods(h.PeriodNames ? h.PeriodNames() : PlannerDefaultPeriodNames());
    frameExerciseCategories->SetExerciseCategories(o.ExerciseCategoryRed, o.ExerciseCategoryOrange,
                                                   o.ExerciseCategoryYellow, o.ExerciseCategoryGreen,
                                                   o.ExerciseCategoryBlue, o.ExerciseCategoryPurple);

    // The calendar's detail levels.
    for (int level = 0; level < LevelCount; ++level) {
        const QString key = kDetailsKey + QString::fromLatin1(kLevelKeys[level]);
        // The level's defaults supply any detail value that is not stored yet.
        const TPlannerDetailFlags defaults = PlannerDetailDefaults(kLevels[level]);
        for (int d = 0; d < DetailCount; ++d)
            chkDaily[level][d]->setChecked(
                RegReadBool(key, QString::fromLatin1(kDetailValues[d]), defaults.*kDetailFlags[d]));
        // Only a stored 1 selects per-sport weekly summaries; 0, a missing value or any other
        // number selects totals.
        const bool sports = RegReadInteger(key, QStringLiteral("WeeklySummary"), 0) == 1;
        rbWeeklySports[level]->setChecked(sports);
        rbWeeklyTotals[level]->setChecked(!sports);
    }

    edtEmail->setText(RegReadString(kEmailKey, QStringLiteral("Sender"), QString()));
}

void TfrmOptions::SaveOptions() {
    TOptions &o = Options;
    o.BackupReminder = chkBackupReminder->isChecked();
    o.ConfirmExit = chkConfirmExit->isChecked();
    o.ConfirmDelete = chkConfirmDelete->isChecked();
    o.Tips = chkTips->isChecked();
    o.Fade = chkFade->isChecked();
    o.UpdateReminder = chkUpdateReminder->isChecked();
    o.DragCopy = chkDragCopy->isChecked();
    o.IntensityPoints = chkIntensityPoints->isChecked();
    o.Logging = chkLogging->isChecked();

    o.HRAthlete = ChoiceValue(cbxHRAthlete);
    o.HRSport = ChoiceValue(cbxHRSport);
    o.GarminOtherSport = ChoiceValue(cbxGarminOtherSport);
    o.HRAutoDetect = chkHRAutoDetect->isChecked();
    // No selection (-1) is stored as device 0; the sound-link index below is stored as it is.
    o.HRDevice = std::max(0, cbxHRDevice->currentIndex());
    o.HRAutoPath = edtHRAutoPath->text();
    o.HRIgnoreDuplicates = chkIgnoreDuplicates->isChecked();
    o.ConvertPolarToMiles = chkConvertPolar->isChecked();
    o.ConvertSuuntoToMiles = chkConvertSuunto->isChecked();
    o.ConvertPowertapToMiles = chkConvertPowerTap->isChecked();

    o.PolarConnection = std::max(0, cbxPolarConnection->currentIndex());
    o.PolarSonicLink = cbxSonicLink->currentIndex();
    o.PolarLogView = chkPolarLogView->isChecked();
    o.PolarOnlyNew = chkPolarOnlyNew->isChecked();
    o.HRCorrection = chkHRCorrection->isChecked();
    o.PolarTimeout = trkPolarTimeout->value();
    o.DistributionCadenceRange = spnCadenceRange->value();
    o.DistributionCadenceMax = spnCadenceMax->value();
    o.DistributionSpeedRange = spnSpeedRange->value();
    o.DistributionSpeedMax = spnSpeedMax->value();
    o.DistributionPowerRange = spnPowerRange->value();
    o.DistributionPowerMax = spnPowerMax->value();

    for (int i = 0; i < 5; ++i)
        o.*kHeartNameFields[i] = edtHRZoneName[i]->text();
    for (int i = 0; i < 6; ++i)
        o.*kHeartColourFields[i] = swHRZone[i]->Colour();
    for (int i = 0; i < 7; ++i) {
        o.*kPowerNameFields[i] = edtPZoneName[i]->text();
        o.*kPowerColourFields[i] = swPZone[i]->Colour();
    }
    o.GELookAtStart = rbGELookAtStart->isChecked();
    // When the colour combo has no valid value, the previous line colour is kept.
    if (const QVariant colour = cbxGELineColor->ColourValue(); colour.isValid())
        o.GELineColor = colour.toInt();
    o.GELineWidth = spnGELineWidth->value();
    o.GELineOpacity = spnGELineOpacity->value();
    o.GEBearing = spnGEBearing->value();
    o.GETilt = spnGETilt->value();
    o.GERange = spnGERange->value();
    o.GEForceRewrite = chkGEForceRewrite->isChecked();

    // All three levels are written on every close, whether or not they were changed.
    for (int level = 0; level < LevelCount; ++level) {
        const QString key = kDetailsKey + QString::fromLatin1(kLevelKeys[level]);
        for (int d = 0; d < DetailCount; ++d)
            RegWriteBool(key, QString::fromLatin1(kDetailValues[d]), chkDaily[level][d]->isChecked());
        // 1 for sports and 0 for totals, which LoadOptions reads back as the same choice.
        RegWriteInteger(key, QStringLiteral("WeeklySummary"), rbWeeklySports[level]->isChecked() ? 1 : 0);
    }

    frameExerciseCategories->GetExerciseCategories(o.ExerciseCategoryRed, o.ExerciseCategoryOrange,
                                                   o.ExerciseCategoryYellow, o.ExerciseCategoryGreen,
                                                   o.ExerciseCategoryBlue, o.ExerciseCategoryPurple);
    const TMainPageHooks &h = TfrmMain::Hooks();
    // The calendar receives drag-copy and then its periods, styles and font; ReloadPlanner runs
    // last, after the values it redraws with.
    RunHook(h.SetPlannerDragCopy, o.DragCopy);
    RunHook(h.SetPlannerStyles, framePlannerPeriods->GetStylePeriods(), framePlannerStyles->GetStyleLabels(),
            framePlannerStyles->GetFontStyle());
    RunHook(h.ReloadPlanner);

    RegWriteString(kEmailKey, QStringLiteral("Sender"), edtEmail->text());
    // A word list still being edited keeps its changes, whichever way the dialog closes.
    for (TframeItems *frame : ListFrames())
        frame->FrameExit();
}

// ---- page commands ----------------------------------------------------------------------------------

namespace {

// True only when the user answers Yes.
bool AskRemove(const QString &AQuestion) { return MessageDlg(AQuestion, mtConfirmation, mbYes | mbNo) == mrYes; }

// False for a null, inactive or empty table; this drives both the Edit/Remove enabling and the
// removal guards.
bool HasRows(const hv::DataSet *ATable) { return ATable && ATable->Active() && !ATable->IsEmpty(); }

} // namespace

void TfrmOptions::UpdateTableButtons() {
    // With no data module all three tables count as empty, so every Edit and Remove button is
    // disabled.
    const bool sports = HasRows(dmHalvoran ? dmHalvoran->cdsSport : nullptr);
    const bool types = HasRows(dmHalvoran ? dmHalvoran->cdsTypes : nullptr);
    const bool events = HasRows(dmHalvoran ? dmHalvoran->cdsEvents : nullptr);
    btnEditSport->setEnabled(sports);
    btnRemoveSport->setEnabled(sports);
    btnEditType->setEnabled(types);
    btnRemoveType->setEnabled(types);
    btnEditEvent->setEnabled(events);
    btnRemoveEvent->setEnabled(events);
}

void TfrmOptions::btnAddSportClick() {
    // Each handler refreshes the buttons afterwards, since adding or deleting can change whether a
    // table has rows.
    AddSport();
    UpdateTableButtons();
}

void TfrmOptions::btnEditSportClick() {
    EditSport();
    UpdateTableButtons();
}

void TfrmOptions::btnRemoveSportClick() {
    // The question is asked only while the table has rows; either way the buttons are refreshed.
    if (HasRows(dmHalvoran ? dmHalvoran->cdsSport : nullptr) && AskRemove(QStringLiteral("Remove sport?")))
        DeleteSport();
    UpdateTableButtons();
}

void TfrmOptions::btnAddTypeClick() {
    AddType();
    UpdateTableButtons();
}

void TfrmOptions::btnEditTypeClick() {
    EditType();
    UpdateTableButtons();
}

void TfrmOptions::btnRemoveTypeClick() {
    if (HasRows(dmHalvoran ? dmHalvoran->cdsTypes : nullptr) && AskRemove(QStringLiteral("Remove exercise type?")))
        DeleteType();
    UpdateTableButtons();
}

void TfrmOptions::btnAddEventClick() {
    AddEvent();
    UpdateTableButtons();
}

void TfrmOptions::btnEditEventClick() {
    EditEvent();
    UpdateTableButtons();
}

void TfrmOptions::btnRemoveEventClick() {
    if (HasRows(dmHalvoran ? dmHalvoran->cdsEvents : nullptr) && AskRemove(QStringLiteral("Remove event?")))
        DeleteEvent();
    UpdateTableButtons();
}

void TfrmOptions::EnableAutoImport() {
    // The path field, its browse button and the device list are enabled only while automatic
    // detection is checked.
    const bool on = chkHRAutoDetect->isChecked();
    edtHRAutoPath->setEnabled(on);
    btnHRAutoPath->setEnabled(on);
    cbxHRDevice->setEnabled(on);
}

void TfrmOptions::chkHRAutoDetectClick() { EnableAutoImport(); }

void TfrmOptions::btnHRAutoPathClick() {
    // The folder itself is chosen (the platform's form of "the folder of the chosen file"), so
    // a folder the watch has not written to yet can be picked too.
    QString folder = edtHRAutoPath->text();
    // A cancelled dialog or a blank choice leaves the field as it was.
    if (!SelectDirectory(QStringLiteral("Select Heart Rate Monitor Folder"), folder) || folder.trimmed().isEmpty())
        return;
    // The path is normalised before display, e.g. "/data/watch/../hrm/" becomes "/data/hrm".
    edtHRAutoPath->setText(QDir::cleanPath(folder));
}

void TfrmOptions::EnableSonicLink() {
    const bool sonicLink = cbxPolarConnection->currentIndex() == kSonicLinkConnection;
    cbxSonicLink->setEnabled(sonicLink);
    lblSonicLink->setEnabled(sonicLink);
}

void TfrmOptions::cbxPolarConnectionCloseUp() {
    EnableSonicLink();
    // The prompt is offered only at the USB entry and only until the registry flag is set.
    if (cbxPolarConnection->currentIndex() != kUsbConnection ||
        RegReadBool(kOptionsKey, QStringLiteral("UsbBridgeEXE"), false))
        return;
    const QString path = UsbBridgePath();
    if (MessageDlg(QStringLiteral("If you have not connected via USB before then you will need to run \r\n") + path +
                       QStringLiteral("\r\n\r\nWould you like to do this now?"),
                   mtConfirmation, mbYes | mbNo) == mrYes) {
        // A missing file and a failed start get different messages.
        if (QFileInfo(path).isFile()) {
            if (!hv::startProgram(path, {}))
                MessageDlg(QStringLiteral("Could not start ") + path +
                               QStringLiteral("\r\nPlease contact Halvoran support."),
                           mtError, mbOK);
        } else {
            MessageDlg(QStringLiteral("Could not find ") + path + QStringLiteral("\r\nPlease contact Halvoran support."),
                       mtError, mbOK);
        }
    }
    // The flag is written after Yes, No or a failed start alike, so the prompt appears only once.
    RegWriteBool(kOptionsKey, QStringLiteral("UsbBridgeEXE"), true);
}

void TfrmOptions::chkIntensityPointsClick() {
    // Setting the box during LoadOptions asks nothing.
    if (FLoading)
        return;
    const bool intensity = chkIntensityPoints->isChecked();
    const QString question =
        intensity ? QStringLiteral("You will need to enter Intensity for each exercise you log.\r\n\r\nWould you like "
                                   "to update all exercises to use Intensity based points?")
                  : QStringLiteral("You will need to enter Distance for each exercise you log.\r\n\r\nWould you like "
                                   "to update all exercises to use Distance based points?");
    // After No, or with no main form, nothing is recalculated, but the box keeps its new state and
    // is saved at close.
    if (MessageDlg(question, mtConfirmation, mbYes | mbNo) != mrYes || !frmMain)
        return;
    // The dialog is redrawn before the recalculation over all exercises begins.
    repaint();
    try {
        if (intensity)
            frmMain->CalculateIntensityPoints();
        else
            frmMain->CalculateDistancePoints();
    } catch (...) {
        // Any exception from the recalculation is passed to the application's handler instead of
        // leaving this slot.
        HandleApplicationException(this, std::current_exception());
    }
}

void TfrmOptions::btnHRDefaultNamesClick() {
    // The default-name and default-colour buttons change only the controls; Options takes them
    // over when the dialog closes.
    for (int i = 0; i < 5; ++i)
        edtHRZoneName[i]->setText(QString::fromLatin1(kHeartZoneNames[i]));
}

void TfrmOptions::btnHRDefaultColoursClick() {
    for (int i = 0; i < 6; ++i)
        swHRZone[i]->SetColour(kHeartZoneColours[i]);
}

void TfrmOptions::btnPDefaultNamesClick() {
    for (int i = 0; i < 7; ++i)
        edtPZoneName[i]->setText(QString::fromLatin1(kPowerZoneNames[i]));
}

void TfrmOptions::btnPDefaultColoursClick() {
    for (int i = 0; i < 7; ++i)
        swPZone[i]->SetColour(kPowerZoneColours[i]);
}

void TfrmOptions::btnGEDefaultsClick() {
    // Resets the controls only; the values reach Options through SaveOptions at close.
    rbGELookAtStart->setChecked(true);
    cbxGELineColor->SetColourValue(0x00FFFF);
    spnGELineWidth->setValue(2);
    spnGELineOpacity->setValue(50);
    spnGEBearing->setValue(0);
    spnGETilt->setValue(45);
    spnGERange->setValue(2000);
    chkGEForceRewrite->setChecked(false);
}

void TfrmOptions::btnAgentClick() {
    StartAgent(false);
    // Closes through the OK button, so FormClose saves the options as after any other close.
    ClickButton(btnOK);
}

/*
 * Fills the maintenance editor from a heart-rate recording's summary, header and samples, and from
 * the athlete and day files that sit beside it; it also imports whole day files as new exercises.
 * All per-editor state lives in one TPolarReaderState object that PolarState finds or creates, so
 * the readers share its sample store, comment, athlete, sport and figures. LoadPolarSummary drives
 * the load: it checks the version and interval, then calls ReadHrmHeader, ReadHrmStatistics and
 * ReadPolarDayFile in that order before it fills the fields. The figures keep the file's own
 * values and show them converted into the chosen sport's units, and PolarSportChanged converts
 * them again when the sport changes.
 */
#include "editor/Form_Maintenance_Polar.h"

#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "mainwindow/Form_Main.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVHeartChart.h"
#include "recordings/PolarChart.h"
#include "recordings/PolarFile.h"

#include <QApplication>
#include <QFileInfo>
#include "platform/ui/DateTimeEdit.h"
#include <algorithm>
#include <cmath>

// Shown whenever a day, person-linked or recording file cannot be read or parsed by
// ReadPolarDayFile or ImportPolarDayFile.
const QString PolarDayFileProblemMessage =
    QStringLiteral("A problem occured while importing the data.  Please contact Halvoran support");

namespace {

// The constructor sets the wait cursor and the destructor restores it, so every return path out of
// the scope that holds one puts the cursor back.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Rounds to ADigits decimal places by passing the negated count to RoundTo.
double Decimals(double AValue, int ADigits) { return RoundTo(AValue, -ADigits); }
// Scales up by 10^ADigits, rounds half up and scales back: 49.25 at one digit gives 492.5, then
// 493, then 49.3.
double DecimalsHalfUp(double AValue, int ADigits) {
    const double scale = std::pow(10.0, ADigits);
    return double(RoundHalfUp(AValue * scale)) / scale;
}

// An empty vector gives 0 rather than a dereferenced end; LoadPolarSummary reads a 0 as "no
// samples" and falls back to the summary value.
double MaxOf(const std::vector<double> &AValues) {
    return AValues.empty() ? 0 : *std::max_element(AValues.begin(), AValues.end());
}
double MinOf(const std::vector<double> &AValues) {
    return AValues.empty() ? 0 : *std::min_element(AValues.begin(), AValues.end());
}

// Selects AName when the list holds it; otherwise the choice made stays.
void SelectNamed(THVComboBox *ACombo, const QString &AName) {
    // A blank name leaves the current selection as it is.
    if (AName.isEmpty())
        return;
    // A lookup list is reloaded from its table when the name is missing, because the table may
    // have gained the row since the last load.
    if (ACombo->Lookup && ACombo->findText(AName) < 0)
        ACombo->LoadLookupItems();
    // Only a name that is found is selected, so the earlier choice survives a miss.
    if (const int index = ACombo->findText(AName); index >= 0)
        ACombo->setCurrentIndex(index);
}

// Selects AName in a list of names; no selection when it is not there.
void Select(THVComboBox *ACombo, const QString &AName) {
    if (ACombo->Lookup && ACombo->findText(AName) < 0)
        ACombo->LoadLookupItems();
    // A blank name, or one still missing after the reload, gives index -1 and clears the
    // selection.
    ACombo->setCurrentIndex(AName.isEmpty() ? -1 : ACombo->findText(AName));
}

// Selects AName, first adding it to ATable (with AFill's values) when it is not blank, the
// table is open and holds no such row.
void SelectOrAdd(THVComboBox *ACombo, hv::DataSet *ATable, const QString &AField, const QString &AName,
                 const std::function<void(hv::DataSet &)> &AFill) {
    // Locate also checks the table itself, so a row the list has not loaded yet is not added
    // twice.
    if (!AName.trimmed().isEmpty() && ACombo->findText(AName) < 0 && ATable && ATable->Active() &&
        !ATable->Locate(AField, AName)) {
        // Append, set the name, let AFill set the other fields, then Post; the list is reloaded
        // afterwards so that findText can see the new row.
        ATable->Append();
        ATable->FieldByName(AField)->SetAsString(AName);
        AFill(*ATable);
        ATable->Post();
        ACombo->LoadLookupItems();
    }
    // The selection runs in every case, so when no row could be added the selection is cleared.
    Select(ACombo, AName);
}

// The units a heart-rate file's figures are shown in for the editor's sport: a sport kept in
// miles shows a metric file in miles, one kept in km an imperial file in km; for other units
// the conversion option decides.
int PolarUnits(TfrmMaintenance &AEditor, const TPolarUnitFigures &AFigures) {
    // Returns 0 to keep the file's own units, 1 to convert metric to imperial and 2 to convert
    // imperial to metric, matching the factors in PolarFigure.
    QString unit;
    int points = 0;
    // The sport is consulted only when an entry past index 0 is selected; otherwise unit stays
    // blank and the rule at the end applies.
    if (AEditor.cbxSport->currentIndex() > 0)
        GetSportUnitAndPoints(AEditor.cbxSport->currentText(), unit, points, false);
    if (unit == QLatin1String("miles"))
        return AFigures.Metric ? 1 : 0;
    if (unit == QLatin1String("km"))
        return AFigures.Metric ? 0 : 2;
    // For any other sport unit an imperial file is never converted, and a metric one only when the
    // chart's Convert option is set.
    return AFigures.Metric && AFigures.Convert ? 1 : 0;
}

// Figure AField in the units AFigures.Units.
double PolarFigure(const TPolarUnitFigures &AFigures, int AField) {
    using F = TPolarUnitFigures;
    const int u = AFigures.Units;
    const double v = AFigures.Values[size_t(AField)];
    // Code 1 multiplies by the factor, code 2 divides by it, and code 0 uses 1.
    const double altitude = u == 1 ? MetresToFeet : u == 2 ? 1 / MetresToFeet : 1;
    const double speed = u == 1 ? KmToMiles : u == 2 ? 1 / KmToMiles : 1;
    switch (AField) {
    case F::AltitudeAvg:
    case F::AltitudeMin:
    // Altitudes are rounded to whole units even when code 0 leaves them unconverted.
    case F::AltitudeMax: return double(Round(v * altitude));
    // Distance is returned as stored in the file's units; a converted distance is rounded to two
    // decimals.
    case F::Distance: return u == 0 ? v : Decimals(u == 1 ? v * KmToMiles : v / KmToMiles, 2);
    case F::Rolling:
    case F::Average:
    case F::Maximum: return u == 0 ? v : Decimals(v * speed, 1);
    case F::Climb: return u == 0 ? v : double(Round(v * altitude));
    // Temperature: code 1 goes from Celsius to Fahrenheit and code 2 back by (v - 32) * 5 / 9, so
    // 50 becomes 10.0; it is always rounded to one decimal.
    default: return Decimals(u == 1 ? CelsiusToFahrenheit(v) : u == 2 ? (v - 32) * 5 / 9 : v, 1);
    }
}

// Position i of the array must hold the edit for field index i of TPolarUnitFigures, so AField
// must be one of those indexes.
THVSpinEdit *PolarFigureEdit(TfrmMaintenance &AEditor, int AField) {
    TfrmMaintenance &e = AEditor;
    THVSpinEdit *const edits[] = {e.edtAltitudeAvg, e.edtAltitudeMin, e.edtAltitudeMax, e.edtDistance,
                                  e.edtRollingAverage, e.edtAverage, e.edtMaximum, e.edtAltitudeClimbed,
                                  e.edtTemperature};
    return edits[AField];
}

// Fields AFrom..ATo that AFigures fills, in its units; what each was given is noted.
void ShowPolarFigures(TfrmMaintenance &AEditor, TPolarUnitFigures &AFigures, int AFrom, int ATo) {
    // The range is inclusive; fields that are not Filled keep whatever the user or another reader
    // put there.
    for (int i = AFrom; i <= ATo; ++i)
        if (AFigures.Filled[size_t(i)]) {
            THVSpinEdit *edit = PolarFigureEdit(AEditor, i);
            edit->setValue(PolarFigure(AFigures, i));
            // Shown records the value the edit actually holds after setValue, so PolarSportChanged
            // can tell a user's change from its own.
            AFigures.Shown[size_t(i)] = edit->value();
        }
}

} // namespace

void PolarSportChanged(TfrmMaintenance &AEditor) {
    TPolarUnitFigures &f = PolarState(AEditor).Figures;
    // With no active figures, such as before a load or after ForgetPolarFigures, a change of sport
    // converts nothing.
    if (!f.Active)
        return;
    const int units = PolarUnits(AEditor, f);
    // When the sport's units match the ones already shown, no edit is touched.
    if (units == f.Units)
        return;
    // What the fields hold before any of them changes (a new distance recomputes the speed).
    std::array<double, TPolarUnitFigures::FieldCount> before{};
    // Comparing after the loop would mistake values recomputed by earlier edits for changes made
    // by the user.
    for (int i = 0; i < TPolarUnitFigures::FieldCount; ++i)
        before[size_t(i)] = PolarFigureEdit(AEditor, i)->value();
    // Units are set first and Values stay in the file's own units, so each conversion starts from
    // the file's value and never compounds an earlier one.
    f.Units = units;
    for (int i = 0; i < TPolarUnitFigures::FieldCount; ++i) {
        if (!f.Filled[size_t(i)])
            continue;
        // A figure the user changed is theirs: it stays, and is no longer the file's.
        if (before[size_t(i)] != f.Shown[size_t(i)]) {
            // Once cleared, Filled keeps this field out of every later conversion as well.
            f.Filled[size_t(i)] = false;
            continue;
        }
        ShowPolarFigures(AEditor, f, i, i);
    }
}

// Only Active is cleared; the stored values stay until the next LoadPolarSummary resets them.
void ForgetPolarFigures(TfrmMaintenance &AEditor) { PolarState(AEditor).Figures.Active = false; }

// The state is a direct child of the editor named "PolarReaderState", created on first use and
// parented to the form, so every reader for that editor shares one instance that is destroyed
// along with the form.
TPolarReaderState &PolarState(TfrmMaintenance &AEditor) {
    auto *state = AEditor.findChild<TPolarReaderState *>(QStringLiteral("PolarReaderState"), Qt::FindDirectChildrenOnly);
    if (!state) {
        state = new TPolarReaderState(&AEditor);
        state->setObjectName(QStringLiteral("PolarReaderState"));
    }
    return *state;
}

// ---- the heart-rate file -----------------------------------------------------------------------------------

void ReadHrmHeader(TfrmMaintenance &AEditor, const QStringList &AParams, bool ALoad, int AVersion) {
    TfrmMaintenance &e = AEditor;
    THrmSampleStore &store = PolarState(e).Store;
    const auto key = [&](const char *AName) { return GetHrmKey(AParams, QLatin1String(AName)); };
    // Only a load takes the interval, energy, date, start time and length; the column flags below
    // are read either way.
    if (ALoad) {
        store.Interval = ParseIntOrZero(key("Interval"));
        e.edtEnergy->setValue(ParseIntOrZero(key("Calories")));
        const QString date = key("Date");
        TDateTime value = 0;
        // Only an eight-character date is tried, read as four digits of year, two of month and two
        // of day; one that does not encode brings a warning and leaves the date field unchanged.
        if (date.size() == 8) {
            if (TryEncodeDate(ParseIntOrZero(date.left(4)), ParseIntOrZero(date.mid(4, 2)),
                              ParseIntOrZero(date.mid(6, 2)), value))
                e.dtDate->SetDateTime(value);
            else
                MessageDlg(UnsupportedFileMessage, mtWarning, mbOK);
        }
        // Start time and length are applied only when ParseHrmTime succeeds; otherwise the fields
        // keep their values.
        if (ParseHrmTime(key("StartTime"), false, value))
            e.dtTime->SetDateTime(value);
        if (ParseHrmTime(key("Length"), true, value))
            e.SetDuration(value);
    }
    const QString mode = key("SMode");
    // Position n of the mode string, counted from 1, flags a sample column when it is '1';
    // positions past its end count as unset, and a version 105 file sets no flags at all.
    const auto flag = [&](int APosition) {
        return AVersion != 105 && APosition <= mode.size() && mode[APosition - 1] == QLatin1Char('1');
    };
    store.Speed = flag(1);
    store.Cadence = flag(2);
    store.Altitude = flag(3);
    store.Power = flag(4);
    store.PedalIndex = flag(6);
    store.Balance = flag(5);
}

void ReadHrmStatistics(TfrmMaintenance &AEditor, const QString &AFileName, const QString &AAthlete) {
    TfrmMaintenance &e = AEditor;
    TPolarReaderState &state = PolarState(e);
    THrmSampleStore &store = state.Store;
    QStringList lines;
    // An unreadable file empties the whole sample store before the warning, so no samples from an
    // earlier file remain.
    if (!ReadTextLines(AFileName, lines)) {
        store.Clear();
        MessageDlg(UnsupportedFileMessage, mtWarning, mbOK);
        return;
    }
    // The person chosen in the editor takes precedence; AAthlete is used only when that choice is
    // blank.
    const QString athlete = e.cbxPerson->currentText().trimmed().isEmpty() ? AAthlete : e.cbxPerson->currentText();
    std::array<int, 5> bounds{};
    std::array<int, 7> powerBounds{};
    // Without the data module every zone bound passed to the parser stays 0.
    if (dmHalvoran) {
        const TDateTime date = e.dtDate->DateTime();
        dmHalvoran->GetNearestZones(athlete, e.cbxSport->currentText(), date, bounds[0], bounds[1], bounds[2],
                                    bounds[3], bounds[4]);
        dmHalvoran->GetNearestPZones(athlete, e.cbxSport->currentText(), date, powerBounds[0], powerBounds[1],
                                     powerBounds[2], powerBounds[3], powerBounds[4], powerBounds[5], powerBounds[6]);
    }
    const THrmReadResult result = ReadHrmStatisticsLines(lines, bounds, powerBounds, store);
    // The comment is replaced only when the file has one; LoadPolarSummary clears it beforehand.
    if (store.CommentRead)
        state.FExerciseComment = store.Comment;
    state.FClimbed = store.Climbed;
    // Heart and power zone percentages are written only when the file holds zones.
    if (store.HasZones) {
        for (int z = 0; z < 5; ++z)
            e.edtZone[z]->setValue(store.HeartZones[size_t(z)]);
        for (int z = 0; z < 7; ++z)
            e.edtPZone[z]->setValue(store.PowerZones[size_t(z)]);
    }
    // A result other than Ok still keeps everything the parser stored and only adds the warning.
    if (result != THrmReadResult::Ok)
        MessageDlg(UnsupportedFileMessage, mtWarning, mbOK);
}

// Returns false only for a version outside 105 to 107 or an interval IsHrmInterval rejects; every
// other file returns true.
bool LoadPolarSummary(TfrmMaintenance &AEditor, THeartChart &AChart, const QString &AFileName,
                      const QString &AStoredFile, const QString &AAthlete, bool ALoad) {
    TfrmMaintenance &e = AEditor;
    TPolarReaderState &state = PolarState(e);
    THrmSampleStore &store = state.Store;
    bool f6 = false, rs200 = false;
    // The two flags from the chart settings decide how summary speeds are scaled and which zone
    // keys are read.
    TPolarChart::ReadSoundLinkVariants(f6, rs200);

    QStringList lines;
    ReadTextLines(AFileName, lines);
    const QStringList params = GetHrmSection(lines, QStringLiteral("[Params]"));
    const int version = HrmStrToInt(GetHrmKey(params, QStringLiteral("Version")));
    bool hasMode = false;
    QString units = GetHrmKey(params, QStringLiteral("SMode"), &hasMode);
    // A file without a mode key is treated as all zeros, and so as metric.
    if (!hasMode)
        units = QStringLiteral("00000000");
    // The units flag sits at position 3 for version 105 and at position 8 otherwise; '0' there
    // means metric.
    const int unitsPosition = version == 105 ? 3 : 8;
    const bool metric = unitsPosition <= units.size() && units[unitsPosition - 1] == QLatin1Char('0');
    // Set below, once the sport is known: the file's own units into those of the sport.
    state.Figures = TPolarUnitFigures{};

    const QStringList h = GetHrmSection(lines, QStringLiteral("[Halvoran]"));
    const auto key = [&](const char *AName) { return HrmStrToInt(GetHrmKey(h, QLatin1String(AName))); };
    // Summary speeds and distance are stored scaled: an AvgSpeed of 255 gives 25.5 normally and
    // 0.255 for the rs200 variant.
    const double speedScale = rs200 ? 1000.0 : 10.0;
    const int calories = key("Calories"), ascent = key("Ascent"), averageTemperature = key("AvgTemp");
    const int avgHR = key("AvgHR"), minHR = key("MinHR"), maxHR = key("MaxHR");
    const int avgCadence = key("AvgCadence"), maxCadence = key("MaxCadence");
    const double avgSpeed = key("AvgSpeed") / speedScale, maxSpeed = key("MaxSpeed") / speedScale;
    const double summaryDistance = key("Distance") / speedScale;
    std::array<int, 5> sportZones{};
    int sportTotal = 0;
    // For the rs200 variant the sport-zone times are divided by 10 and totalled; they become
    // heart-zone percentages near the end.
    if (rs200)
        for (int z = 0; z < 5; ++z) {
            sportZones[size_t(z)] = key(QStringLiteral("SPORT_ZONE%1_TIME").arg(z + 1).toLatin1().constData()) / 10;
            sportTotal += sportZones[size_t(z)];
        }
    int targetIn = key("TargetInZone") / 10, targetBelow = key("TargetBelowZone") / 10,
        targetAbove = key("TargetAboveZone") / 10;
    // For the f6 variant key 2 is time in zone, key 1 time below and key 3 time above.
    if (f6) {
        targetIn = key("TARGETZONE_2_IN") / 10;
        targetBelow = key("TARGETZONE_1_IN") / 10;
        targetAbove = key("TARGETZONE_3_IN") / 10;
    }

    // The checks run before any field is touched, so a rejected file leaves the editor as it was.
    if (version < 105 || version > 107 || !IsHrmInterval(HrmStrToInt(GetHrmKey(params, QStringLiteral("Interval"))))) {
        MessageDlg(UnsupportedFileMessage, mtWarning, mbOK);
        return false;
    }
    // The header comes first because it sets the date that ReadHrmStatistics uses to look up zone
    // bounds, and the interval and flags in the same store.
    ReadHrmHeader(e, params, ALoad, version);
    // Cleared so that a comment from an earlier file does not survive when this file has none.
    state.FExerciseComment.clear();
    ReadHrmStatistics(e, AStoredFile, AAthlete);
    if (ALoad && !store.Time.empty()) {
        // A header without a length that can be right gives way to the samples'. The header's
        // own value counts, not the field's, which holds at most a day.
        TDateTime header = 0;
        const bool read = ParseHrmTime(GetHrmKey(params, QStringLiteral("Length")), true, header);
        // Beat-to-beat samples last as long as their intervals added up, the last one's time.
        const double samples =
            store.Interval == 238 ? store.Time.back() : double(store.Time.size()) * store.Interval / SecsPerDay;
        const TDateTime length = HrmExerciseLength(read ? header : e.Duration(), read, samples, store.Interval);
        // The duration is set only when the chosen length differs from it.
        if (length != e.Duration())
            e.SetDuration(length);
    }

    if (ALoad) {
        // Zeroed so that the zone block further on fills the percentages from this file.
        e.edtInZone->setValue(0);
        e.edtAboveZone->setValue(0);
        e.edtBelowZone->setValue(0);
        const auto whole = [](double AValue) { return double(Round(AValue)); };
        // A sample figure of 0, such as the 0 that MinOf and MaxOf give when there are no samples,
        // falls back to the summary value.
        const auto orSummary = [](double AValue, int ASummary) { return AValue == 0 ? double(ASummary) : AValue; };
        e.edtAverageHeart->setValue(orSummary(whole(MeanOf(store.HeartRate)), avgHR));
        e.edtMinHeart->setValue(orSummary(whole(MinOf(store.HeartRate)), minHR));
        e.edtMaxHeart->setValue(orSummary(whole(MaxOf(store.HeartRate)), maxHR));
        e.edtCadenceAvg->setValue(orSummary(whole(MeanOf(store.CadenceValues)), avgCadence));
        e.edtCadenceMax->setValue(orSummary(whole(MaxOf(store.CadenceValues)), maxCadence));
        // Power has no summary fallback, so a file without power samples gives whatever MeanOf and
        // MaxOf return.
        e.edtAveragePower->setValue(whole(MeanOf(store.PowerValues)));
        e.edtMaximumPower->setValue(whole(MaxOf(store.PowerValues)));
        e.edtPedalIndex->setValue(store.PedalIndex ? DecimalsHalfUp(MeanOf(store.PedalIndexValues), 1) : 0);
        if (store.Balance) {
            // Left balance is rounded half up to one decimal and right is 100 minus it: a left of
            // 48.25 gives 48.3 and 51.7.
            const double left = DecimalsHalfUp(MeanOf(store.BalanceValues), 1);
            e.edtPedalBalance->setValue(left);
            e.edtBalanceRight->setValue(DecimalsHalfUp(100 - left, 1));
        } else {
            e.edtPedalBalance->setValue(0);
            e.edtBalanceRight->setValue(0);
        }
        // The athlete, sport and type of the Polar software's files beside the recording, where
        // the editor's lists hold them; otherwise the choices made stay.
        state.FAthlete.clear();
        state.FSport.clear();
        state.FExerciseType.clear();
        state.FEnergy = 0;
        // ReadPolarDayFile fills the athlete, sport, type and energy cleared just above; any it
        // cannot find stay blank or 0.
        ReadPolarDayFile(e, AFileName);
        SelectNamed(e.cbxPerson, state.FAthlete);
        SelectNamed(e.cbxSport, state.FSport);
        SelectNamed(e.cbxTypes, state.FExerciseType);
        // Distance from the samples, at one decimal, comes first; the summary's, at two decimals,
        // is used only when that is 0.
        double distance = Decimals(store.FileDistance, 1);
        if (distance == 0)
            distance = Decimals(summaryDistance, 2);
        double average = Decimals(store.AverageSpeed, 1), maximum = Decimals(store.MaximumSpeed, 1);
        if (average == 0)
            average = avgSpeed;
        if (maximum == 0)
            maximum = maxSpeed;
        using F = TPolarUnitFigures;
        F &f = state.Figures;
        f.Metric = metric;
        f.Convert = AChart.Convert;
        // Values keep the file's own units; conversion happens only when they are shown.
        f.Values[F::AltitudeAvg] = MeanOf(store.AltitudeValues);
        f.Values[F::AltitudeMin] = MinOf(store.AltitudeValues);
        f.Values[F::AltitudeMax] = MaxOf(store.AltitudeValues);
        f.Values[F::Distance] = distance;
        f.Values[F::Rolling] = Decimals(store.RollingAverage, 1);
        f.Values[F::Average] = average;
        f.Values[F::Maximum] = maximum;
        for (int i = F::AltitudeAvg; i <= F::Maximum; ++i)
            f.Filled[size_t(i)] = true;
        // Units are chosen after the sport was selected from the day file, so that sport decides
        // them.
        f.Units = PolarUnits(e, f);
        ShowPolarFigures(e, f, F::AltitudeAvg, F::Maximum);
        // Integer division drops the tenths: 215 gives 21. This value bypasses Figures and is
        // never converted.
        e.edtTemperature->setValue(averageTemperature / 10);

        // Pace is worked out from the new distance and duration only when a sport is selected.
        if (e.cbxSport->currentIndex() > 0) {
            double speed = 0, pace = 0;
            if (CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, e.cbxSport->currentText(), speed,
                                      e.Duration(), e.edtDistance->value(), pace))
                SetTimeOfEdit(e.dtPaceAvg, pace);
        }
        // A comment already in the editor is kept in place of the file's.
        if (e.edtComments->toPlainText().trimmed().isEmpty())
            e.edtComments->setPlainText(state.FExerciseComment);
        // The day file's energy is preferred to the summary's calories.
        e.edtEnergy->setValue(state.FEnergy != 0 ? state.FEnergy : calories);
        // Climb from the samples is preferred to the summary's ascent.
        state.Figures.Values[TPolarUnitFigures::Climb] = state.FClimbed != 0 ? state.FClimbed : ascent;
        state.Figures.Filled[TPolarUnitFigures::Climb] = true;
        ShowPolarFigures(e, state.Figures, TPolarUnitFigures::Climb, TPolarUnitFigures::Climb);
        // From here on, PolarSportChanged converts these figures again whenever the sport changes.
        state.Figures.Active = true;
    } else {
        // Without a load only the units are recorded, by the metric and Convert rule with no
        // sport, so a lap temperature below is converted that way.
        state.Figures.Metric = metric;
        state.Figures.Convert = AChart.Convert;
        state.Figures.Units = metric && AChart.Convert ? 1 : 0;
    }

    // The store's zone percentages are used when all three fields are 0, and failing that the
    // summary's target times: 30 in, 10 below and 10 above give 60.0, 20.0 and 20.0.
    if (e.edtInZone->value() == 0 && e.edtAboveZone->value() == 0 && e.edtBelowZone->value() == 0) {
        e.edtInZone->setValue(Decimals(store.InZone, 1));
        e.edtAboveZone->setValue(Decimals(store.AboveZone, 1));
        e.edtBelowZone->setValue(Decimals(store.BelowZone, 1));
        const double total = double(targetIn) + targetAbove + targetBelow;
        if (e.edtInZone->value() == 0 && e.edtAboveZone->value() == 0 && e.edtBelowZone->value() == 0 && total > 0) {
            e.edtInZone->setValue(Decimals(targetIn / total * 100, 1));
            e.edtAboveZone->setValue(Decimals(targetAbove / total * 100, 1));
            e.edtBelowZone->setValue(Decimals(targetBelow / total * 100, 1));
        }
    }
    // Zones are reversed: heart zone 1 takes sport zone 5, as a share of the total time.
    if (rs200 && sportTotal != 0)
        for (int z = 0; z < 5; ++z)
            e.edtZone[z]->setValue(sportZones[size_t(4 - z)] * 100.0 / sportTotal);
    e.SetZoneTimes();
    if (dmHalvoran)
        e.edtPowerWeight->setValue(
            dmHalvoran->GetPowerToWeightRatio(AAthlete, e.dtDate->DateTime(), e.edtAveragePower->value()));
    e.SetPowerZoneTimes();
    // A lap temperature of -100 or lower counts as absent; otherwise it is shown in the current
    // units only if the field is still 0.
    if (e.edtTemperature->value() == 0 && store.LapTemperature > -100) {
        state.Figures.Values[TPolarUnitFigures::Temperature] = store.LapTemperature;
        state.Figures.Filled[TPolarUnitFigures::Temperature] = true;
        ShowPolarFigures(e, state.Figures, TPolarUnitFigures::Temperature, TPolarUnitFigures::Temperature);
    }
    // The curve is redrawn whether or not this was a load.
    ShowHeartRateCurve(e, AChart);
    return true;
}

// Replaces every series on the chart with one red line of heart rate against time, with the bottom
// axis as date-time; an empty store draws an empty line.
void ShowHeartRateCurve(TfrmMaintenance &AEditor, THeartChart &AChart) {
    const THrmSampleStore &store = PolarState(AEditor).Store;
    AChart.RemoveAllSeries();
    hv::Series &curve = AChart.AddSeries(hv::SeriesType::FastLine, QStringLiteral("Heart Rate"));
    curve.Color = QColor(0xFF, 0, 0);
    AChart.BottomAxis().DateTime = true;
    curve.AddArray(store.Time, store.HeartRate);
    AChart.Invalidate();
}

// ---- the Polar software's files ----------------------------------------------------------------------------

void ReadPolarPersonFile(TfrmMaintenance &AEditor, const QString &AFileName) {
    TPolarReaderState &state = PolarState(AEditor);
    // Cleared first, so a file that cannot be read leaves no sports; the list's order matters,
    // because day entries pick sports by a number counted from 1.
    state.FSports.clear();
    QStringList lines;
    if (ReadTextLines(AFileName, lines))
        state.FSports = ReadPolarPersonLines(lines);
}

// Does nothing for a blank source; otherwise it takes the athlete name from the recording's path
// and the sports from that athlete's person file, then looks the recording up in the day file
// named after its date to get type, energy and sport.
void ReadPolarDayFile(TfrmMaintenance &AEditor, const QString &ASource) {
    if (ASource.isEmpty())
        return;
    // Held for the whole function, so the cursor is restored on every return.
    TWaitCursor wait;
    TPolarReaderState &state = PolarState(AEditor);
    state.FAthlete = PolarAthleteName(ASource);
    const QString personFile = PolarAthleteFolder(ASource) + state.FAthlete + QStringLiteral(".ppd");
    if (!state.FAthlete.isEmpty() && FileExists(personFile))
        ReadPolarPersonFile(AEditor, personFile);
    QStringList lines;
    if (!ReadTextLines(ASource, lines)) {
        ShowMessage(PolarDayFileProblemMessage);
        return;
    }
    const QString date = GetHrmKey(GetHrmSection(lines, QStringLiteral("[Params]")), QStringLiteral("Date"));
    const QString dayFile = ExtractFilePath(QFileInfo(ASource).absoluteFilePath()) + date + QStringLiteral(".pdd");
    // With no date, or no day file for it, the function stops without a message and leaves type,
    // energy and sport as the caller set them.
    if (date.isEmpty() || !FileExists(dayFile))
        return;
    QStringList day;
    if (!ReadTextLines(dayFile, day)) {
        ShowMessage(PolarDayFileProblemMessage);
        return;
    }
    const TPolarDayEntry entry = FindPolarDayEntry(day, ExtractFileName(ASource));
    if (!entry.Found)
        return;
    state.FExerciseType = entry.Type;
    state.FEnergy = entry.Energy;
    // A sport number counts from 1, so 2 picks FSports[1]; a number out of range leaves the sport
    // blank.
    if (!state.FSports.isEmpty() && entry.SportNumber >= 1 && entry.SportNumber <= state.FSports.size())
        state.FSport = state.FSports[entry.SportNumber - 1];
}

// Returns false without touching the editor when a planned exercise already exists for that
// athlete, sport and date; otherwise it fills the date, time, duration, sport, type, comment and
// zones and returns true.
bool AddPolarDayExercise(TfrmMaintenance &AEditor, const QString &AAthlete, const QString &ASport, TDateTime ADate,
                         TDateTime AStart, TDateTime ADuration, const QString &AType, const QString &AComment,
                         const std::array<TDateTime, 5> &AZones) {
    TfrmMaintenance &e = AEditor;
    if (e.FindPlannedExercise(AAthlete, ASport, ADate))
        return false;
    e.dtDate->SetDateTime(DateOf(ADate));
    e.dtTime->SetDateTime(TimeOf(AStart));
    e.SetDuration(ADuration);
    // A new sport is added to the sport table with blank unit, speed, pace and class, 0 points and
    // a white colour.
    SelectOrAdd(e.cbxSport, dmHalvoran ? dmHalvoran->cdsSport : nullptr, QStringLiteral("Sport"), ASport,
                [](hv::DataSet &ATable) {
                    for (const char *field : {"Unit", "Speed", "Pace", "Class"})
                        ATable.FieldByName(QLatin1String(field))->SetAsString(QString());
                    ATable.FieldByName(QStringLiteral("Points"))->SetAsInteger(0);
                    ATable.FieldByName(QStringLiteral("Colour"))->SetAsInteger(0xFFFFFF);
                });
    // A new exercise type is added with a white colour, a blank description and all four
    // heart-rate and power bounds at 0.
    SelectOrAdd(e.cbxTypes, dmHalvoran ? dmHalvoran->cdsTypes : nullptr, QStringLiteral("Type"), AType,
                [](hv::DataSet &ATable) {
                    ATable.FieldByName(QStringLiteral("Colour"))->SetAsInteger(0xFFFFFF);
                    ATable.FieldByName(QStringLiteral("Description"))->SetAsString(QString());
                    for (const char *field : {"HRLower", "HRUpper", "PowerLower", "PowerUpper"})
                        ATable.FieldByName(QLatin1String(field))->SetAsInteger(0);
                });
    e.edtComments->setPlainText(AComment);
    double total = 0;
    for (int z = 0; z < 5; ++z) {
        const TDateTime time = AZones[size_t(4 - z)];   // zone 1 is the highest pair
        SetTimeOfEdit(e.dtZone[z], time);
        // Percentages are based on whole seconds: zones of 600 and 1800 seconds give 25 and 75.
        total += double(Round(time * SecsPerDay));
    }
    // When every zone time is 0, the percentage fields keep their earlier values.
    if (total != 0)
        for (int z = 0; z < 5; ++z)
            e.edtZone[z]->setValue(double(Round(AZones[size_t(4 - z)] * SecsPerDay)) / total * 100);
    return true;
}

// Reads one day file, sets the day's note through the main window hook when one is installed, and
// adds each of its exercises to the editor; AAdded runs after every exercise that was added.
void ImportPolarDayFile(TfrmMaintenance &AEditor, const QString &AFile, const QString &AAthlete, bool AFirst,
                        const std::function<void()> &AAdded) {
    TPolarReaderState &state = PolarState(AEditor);
    QStringList lines;
    if (!ReadTextLines(AFile, lines)) {
        ShowMessage(PolarDayFileProblemMessage);
        return;
    }
    // Only the first file of a run reads the person file; later days reuse the sports list kept in
    // the state.
    if (AFirst) {
        const QString personFile = PolarAthleteFolder(AFile) + AAthlete + QStringLiteral(".ppd");
        if (!AAthlete.isEmpty() && FileExists(personFile))
            ReadPolarPersonFile(AEditor, personFile);
    }
    TPolarDay day;
    // A day that cannot be parsed, or has no date, adds nothing.
    if (!ReadPolarDayLines(lines, state.FSports, day) || !day.HasDate) {
        ShowMessage(PolarDayFileProblemMessage);
        return;
    }
    if (TfrmMain::Hooks().SetDayNote)
        TfrmMain::Hooks().SetDayNote(day.Date, AAthlete, day.Note);
    for (const TPolarDayExercise &x : day.Exercises) {
        std::array<TDateTime, 5> zones{};
        for (size_t z = 0; z < 5; ++z)
            zones[z] = GetDayFileTime(x.ZonePairs[z]);
        // Each exercise overwrites the editor's fields, so AAdded sees each one before the next
        // replaces it, and exercises that already existed are skipped.
        if (AddPolarDayExercise(AEditor, AAthlete, x.Sport, day.Date, x.Start, x.Duration, x.Type, x.Comment, zones) &&
            AAdded)
            AAdded();
    }
}

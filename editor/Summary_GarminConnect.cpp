/*
 * Copies a Garmin Connect row's exercise values into the editor through ApplyDeviceSummary,
 * without zones. It then selects the row's event and type in their combo boxes, adding any names
 * missing from the lookup tables. Finally it recomputes average speed and pace from the sport,
 * duration and distance.
 */
#include "editor/Summary_GarminConnect.h"

#include "editor/DeviceSummary.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities_Units.h"
#include "recordings/HVHeartDataObject.h"

#include "platform/ui/DateTimeEdit.h"

namespace {

// Selects AName in ACombo; a name its list lacks is first added to ATable (when open and
// not holding it) and the list reloaded.
void SelectOrAdd(THVComboBox *ACombo, hv::DataSet *ATable, const QString &AField, const QString &AName) {
    // A blank or whitespace-only name clears the selection.
    if (AName.trimmed().isEmpty()) {
        ACombo->setCurrentIndex(-1);
        return;
    }
    // Adds only when the combo lacks the name and the table exists and is active. Otherwise it
    // just selects whatever matches.
    if (ACombo->findText(AName, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 && ATable && ATable->Active()) {
        hv::DataSet rows;
        rows.CloneCursor(*ATable, true);
        // A name the table already holds is not added again; only the combo's list is reloaded.
        if (!rows.Locate(AField, AName)) {
            ATable->Append();
            ATable->FieldByName(AField)->SetAsString(AName);
            // A new row gets colour 0xFFFFFF and an empty description. Each of the four limits is
            // set to 0 only where the table has that field.
            ATable->FieldByName(QStringLiteral("Colour"))->SetAsInteger(0xFFFFFF);
            ATable->FieldByName(QStringLiteral("Description"))->SetAsString(QString());
            for (const char *limit : {"HRLower", "HRUpper", "PowerLower", "PowerUpper"})
                if (hv::Field *f = ATable->FindField(QString::fromLatin1(limit)))
                    f->SetAsInteger(0);
            ATable->Post();
        }
        // Binds the combo to the table and reloads its items, so the new or missed name can be
        // found below.
        ACombo->LookupDataSet = ATable;
        ACombo->LookupField = AField;
        ACombo->LoadLookupItems();
    }
    // If the name is still missing, for example because the table was closed, findText gives -1
    // and the selection is cleared.
    ACombo->setCurrentIndex(ACombo->findText(AName, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

void LoadGarminConnectSummary(TfrmMaintenance &AEditor, const TGarminConnectHeartDataObject &AHeartData) {
    const TGarminConnectHeartDataObject &d = AHeartData;
    TDeviceSummary s;
    s.Date = d.ExerciseDateTime;
    s.Time = d.ExerciseDateTime;
    s.Duration = d.ExerciseDuration;
    s.Distance = d.ExerciseDistance;
    s.Sport = d.ExerciseSport;
    s.ClimbedAltitude = d.ExerciseClimbed;
    s.AverageHeart = d.ExerciseHeartAverage;
    s.MaxHeart = d.ExerciseHeartMaximum;
    s.AveragePower = d.ExercisePowerAverage;
    s.MaxPower = d.ExercisePowerMaximum;
    s.PedalBalance = d.ExerciseBalanceLeft;
    s.BalanceRight = d.ExerciseBalanceRight;
    s.Energy = d.ExerciseCalories;
    s.AverageCadence = d.ExerciseCadenceAverage;
    s.MaxCadence = d.ExerciseCadenceMaximum;
    s.AverageSpeed = d.ExerciseAverage;
    s.MaximumSpeed = d.ExerciseMaximum;
    s.Zones = false;
    ApplyDeviceSummary(AEditor, s);

    SelectOrAdd(AEditor.cbxEvents, dmHalvoran ? dmHalvoran->cdsEvents : nullptr, QStringLiteral("Event"),
                d.ExerciseEvent);
    SelectOrAdd(AEditor.cbxTypes, dmHalvoran ? dmHalvoran->cdsTypes : nullptr, QStringLiteral("Type"),
                d.ExerciseType);
    // Pace is reset first, so a failed calculation leaves a zero pace. The speed field then keeps
    // the value ApplyDeviceSummary set.
    SetTimeOfEdit(AEditor.dtPaceAvg, 0);
    double speed = 0, pace = 0;
    // Without the data module, the sport table passed is nullptr.
    if (CalculateSpeedAndPace(dmHalvoran ? dmHalvoran->cdsSport : nullptr, d.ExerciseSport, speed, d.ExerciseDuration,
                              d.ExerciseDistance, pace)) {
        AEditor.edtAverage->setValue(speed);
        SetTimeOfEdit(AEditor.dtPaceAvg, pace);
    }
}

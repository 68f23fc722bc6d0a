// Saving an exercise: the check of athlete and sport, the occurrences of the recurrence,
// one row of the exercise table with its own copy of the sets per occurrence, and the
// removal of the exercise an edit replaces once its new rows are written.
#include "editor/Form_Maintenance.h"
#include "editor/HVCommentEdit.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVSpinEdit.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include "platform/ui/DateTimeEdit.h"

namespace {

QString RefusedText(TRecurrenceResult AResult) {
    switch (AResult) {
    case rrNothingInRange:
        return QStringLiteral("Nothing was saved: no day of the recurrence falls between the exercise's date and "
                              "the \"End by\" date.");
    case rrUnreachable:
        return QStringLiteral("Nothing was saved: the recurrence never reaches a ticked day of the week.");
    default:
        return QStringLiteral("Nothing was saved: the recurrence runs past the last date the diary can hold.");
    }
}

QString TextOf(const QWidget *AEdit) {
    if (auto *combo = qobject_cast<const QComboBox *>(AEdit))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(AEdit))
        return edit->text();
    return QString();
}

} // namespace

void TfrmMaintenance::SaveEntry(bool AEditMode) {
    TfrmHVMaintenance::SaveEntry(AEditMode);
    PostSets();
    if (!FHeartEntry && !FDraggedEntry && (cbxPerson->currentIndex() <= 0 || cbxSport->currentIndex() <= 0)) {
        MessageDlg(QStringLiteral("You must select an Athlete and Sport"), mtWarning, mbOK);
        FCanClose = false;
        return;
    }
    if (!frmMain)
        return;

    // Every occurrence is known before anything is written, so a recurrence that would
    // write nothing, or never end, is refused while the exercise is still whole.
    std::vector<TOccurrence> occurrences;
    const TRecurrenceResult planned =
        PlanOccurrences(Recurrence(), dtDate->DateTime(), edtDistance->value(), Duration(), occurrences);
    if (planned != rrOk) {
        MessageDlg(RefusedText(planned), mtWarning, mbOK);
        FCanClose = false;
        return;
    }

    FCanClose = true;
    TExerciseTables *t = frmMain->Tables();
    hv::DataSet *master = t->cdsMaster;
    master->DisableControls();
    struct TEnd {
        hv::DataSet *master;
        ~TEnd() {
            master->EnableControls();
            RunHook(TfrmMain::Hooks().ReloadPlanner);
        }
    } end{master};

    // The key of the exercise this edit replaces, kept before the new rows take FMasterKey.
    const bool replace = AEditMode && FHasEditKey;
    const qlonglong oldKey = FEditKey;
    const bool onPlanner = OnPlanner();
    std::vector<qint64> written;
    try {
        for (const TOccurrence &o : occurrences) {
            dtDate->SetDateTime(o.Date);
            SetDuration(o.Duration);
            edtDistance->setValue(o.Distance);
            FMasterKey = NewUniqueKey(master, t->cdsMasterKey, o.Date);
            InsertExercise(master, t->cdsDetail);
            written.push_back(FMasterKey);
        }
    } catch (const std::exception &e) {
        // The rows already written stay; the exercise being edited is kept.
        FCanClose = false;
        MessageDlg(QStringLiteral("The exercise could not be saved.\r\n\r\n") + QString::fromUtf8(e.what()), mtError,
                   mbOK);
        return;
    }

    if (replace) {
        if (onPlanner) {
            DeleteDetailRows(t->cdsDetail, oldKey);
            DeleteKeyRows(t->cdsPlanner, oldKey);
        } else {
            // Found by its key: writing the new rows has moved the log's cursor.
            hv::DataSet rows;
            rows.CloneCursor(*master, true);
            if (rows.Locate(QStringLiteral("Key"), oldKey))
                rows.Delete();
            DeleteDetailRows(t->cdsDetail, oldKey);
        }
        // The exercise and its sets under their new key stand for those of the old one, until
        // the tables are saved.
        for (const qint64 key : written) {
            master->NoteReplacedKey(key, oldKey);
            t->cdsDetail->NoteReplacedKey(key, oldKey);
        }
    }
    FEditKey = FMasterKey;
    FHasEditKey = true;
    // The user's exercise is in the diary now: saving again changes it, not a copy.
    if (!AEditMode && !FHeartEntry && !FDraggedEntry)
        SwitchToEditMode();
    RememberValues();
}

void TfrmMaintenance::InsertExercise(hv::DataSet *AMaster, hv::DataSet *ADetail) {
    TExerciseTables *t = frmMain->Tables();
    AMaster->Insert();
    try {
        t->cdsMasterKey->SetAsLargeInt(FMasterKey);
        t->dsPomvexGroup->SetAsString(cbxTypes->currentText());
        t->dsPomvexPerson->SetAsString(cbxPerson->currentText());
        t->dsPomvexEvent->SetAsString(cbxEvents->currentText());
        t->dsPomvexSport->SetAsString(cbxSport->currentText());
        dtDate->SetDateTime(DateOf(dtDate->DateTime()) + TimeOf(dtTime->DateTime()));
        t->dsPomvexDateTime->SetAsDateTime(dtDate->DateTime());

        t->dsPomvexDuration->SetAsDateTime(Duration());
        t->dsPomvexComment->SetAsString(edtComments->toPlainText());
        t->dsPomvexDistance->SetAsFloat(edtDistance->value());
        t->dsPomvexAverage->SetAsFloat(edtAverage->value());
        t->cdsMasterRollingAverage->SetAsFloat(edtRollingAverage->value());
        t->dsPomvexMaximum->SetAsFloat(edtMaximum->value());
        t->cdsMasterPaceAverage->SetAsDateTime(TimeOfEdit(dtPaceAvg));
        t->dsPomvexEnergy->SetAsFloat(edtEnergy->value());
        t->dsPomvexPowerAverage->SetAsFloat(edtAveragePower->value());
        t->dsPomvexPowerMaximum->SetAsFloat(edtMaximumPower->value());
        t->dsPomvexHeartMinimum->SetAsFloat(edtMinHeart->value());
        t->dsPomvexHeartAverage->SetAsFloat(edtAverageHeart->value());
        t->dsPomvexHeartMaximum->SetAsFloat(edtMaxHeart->value());

        SetZoneShares();
        t->dsPomvexHeartBelowZone->SetAsFloat(edtBelowZone->value());
        t->dsPomvexHeartInZone->SetAsFloat(edtInZone->value());
        t->dsPomvexHeartAboveZone->SetAsFloat(edtAboveZone->value());
        hv::Field *zones[] = {t->cdsMasterHZone1, t->cdsMasterHZone2, t->cdsMasterHZone3, t->cdsMasterHZone4,
                              t->cdsMasterHZone5};
        for (int i = 0; i < 5; ++i)
            zones[i]->SetAsFloat(edtZone[i]->value());

        hv::Field *texts[] = {t->dsPomvexCustomTextA, t->dsPomvexCustomTextB, t->dsPomvexCustomTextC,
                              t->dsPomvexCustomTextD, t->dsPomvexCustomTextE};
        hv::Field *durations[] = {t->dsPomvexCustomDuration1, t->dsPomvexCustomDuration2, t->dsPomvexCustomDuration3,
                                  t->dsPomvexCustomDuration4, t->dsPomvexCustomDuration5};
        hv::Field *numbers[] = {t->dsPomvexCustomNumber1, t->dsPomvexCustomNumber2, t->dsPomvexCustomNumber3,
                                t->dsPomvexCustomNumber4, t->dsPomvexCustomNumber5};
        for (int i = 0; i < 5; ++i)
            texts[i]->SetAsString(TextOf(edtCustomText[i]));
        for (int i = 0; i < 5; ++i)
            durations[i]->SetAsDateTime(TimeOfEdit(edtCustomDuration[i]));
        for (int i = 0; i < 5; ++i)
            numbers[i]->SetAsFloat(edtCustomNumber[i]->value());

        t->cdsMasterCadenceAverage->SetAsInteger(int(edtCadenceAvg->value()));
        t->cdsMasterCadenceMaximum->SetAsInteger(int(edtCadenceMax->value()));
        t->cdsMasterAltitudeMinimum->SetAsInteger(int(edtAltitudeMin->value()));
        t->cdsMasterAltitudeAverage->SetAsInteger(int(edtAltitudeAvg->value()));
        t->cdsMasterAltitudeMaximum->SetAsInteger(int(edtAltitudeMax->value()));
        t->cdsMasterAltitudeClimbed->SetAsInteger(int(edtAltitudeClimbed->value()));

        t->cdsMasterIntensity->SetAsInteger(IntensityValue());
        t->cdsMasterMorale->SetAsInteger(qMax(0, cbxMorale->currentIndex()));
        t->dsPomvexWeather->SetAsString(cbxWeather->currentText());
        t->cdsMasterTerrain->SetAsString(cbxTerrain->currentText());
        t->cdsMasterTemperature->SetAsInteger(int(Round(edtTemperature->value())));
        t->cdsMasterWindDirection->SetAsString(cbxWindDirection->currentText());
        t->cdsMasterWindSpeed->SetAsFloat(edtWindSpeed->value());
        t->cdsMasterUserNumber->SetAsFloat(edtUserNumber->value());
        t->cdsMasterUserTime->SetAsDateTime(TimeOfEdit(edtUserTime));
        t->cdsMasterUserText->SetAsString(TextOf(edtUserText));
        t->cdsMasterPowerToWeight->SetAsFloat(edtPowerWeight->value());
        t->cdsMasterPedalIndex->SetAsFloat(edtPedalIndex->value());
        t->cdsMasterPedalBalance->SetAsFloat(edtPedalBalance->value());

        SetPowerZoneShares();
        hv::Field *powerZones[] = {t->cdsMasterPZone1, t->cdsMasterPZone2, t->cdsMasterPZone3, t->cdsMasterPZone4,
                                   t->cdsMasterPZone5, t->cdsMasterPZone6, t->cdsMasterPZone7};
        for (int i = 0; i < 7; ++i)
            powerZones[i]->SetAsFloat(edtPZone[i]->value());

        t->cdsMasterFlag->SetAsInteger(CategoryValue());
        t->cdsMasterheartfile->SetAsString(FHeartFileName);
        t->cdsMasterRace->SetAsBoolean(chkRace->isChecked());
        t->cdsMasterPoints->SetAsInteger(Points());
        AMaster->Post();
    } catch (...) {
        AMaster->Cancel();
        throw;
    }

    // Each occurrence gets its own copy of the sets.
    cdsDetail->DisableControls();
    struct TEnable {
        hv::DataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{cdsDetail.get()};
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        ADetail->Append();
        try {
            t->cdsDetaildetailkey->SetAsLargeInt(FMasterKey);
            for (const char *name : {"exercise", "sets", "reps", "weight", "time"})
                ADetail->FieldByName(QString::fromLatin1(name))->SetValue(cdsDetail->FieldByName(QString::fromLatin1(name))->Value());
            ADetail->Post();
        } catch (...) {
            ADetail->Cancel();
            throw;
        }
    }
}

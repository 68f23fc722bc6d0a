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
            InsertExercise(master, t->cdsDetail, replace);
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
    // The row now stored is the one a further save replaces.
    for (const TExerciseValue &v : ExerciseValues())
        FStored.Remember(v.Name, replace ? Kept(v) : v.Value, v.Shown);
    // The user's exercise is in the diary now: saving again changes it, not a copy.
    if (!AEditMode && !FHeartEntry && !FDraggedEntry)
        SwitchToEditMode();
    RememberValues();
}

void TfrmMaintenance::InsertExercise(hv::DataSet *AMaster, hv::DataSet *ADetail, bool AKeepStored) {
    TExerciseTables *t = frmMain->Tables();
    AMaster->Insert();
    try {
        t->cdsMasterKey->SetAsLargeInt(FMasterKey);
        dtDate->SetDateTime(DateOf(dtDate->DateTime()) + TimeOf(dtTime->DateTime()));
        // The zone shares as the zone times now make them.
        SetZoneShares();
        SetPowerZoneShares();
        QHash<QString, QVariant> written;
        for (const TExerciseValue &v : ExerciseValues()) {
            const QVariant value = AKeepStored ? Kept(v) : v.Value;
            AMaster->FieldByName(v.Name)->SetValue(value);
            written.insert(v.Name, value);
        }
        if (AKeepStored) {
            // What the editor does not show stays as the replaced row held it.
            for (auto s = FStored.Values().constBegin(); s != FStored.Values().constEnd(); ++s)
                if (!written.contains(s.key()) && s.key() != QLatin1String("Key") && s.key() != QLatin1String("Points"))
                    if (hv::Field *f = AMaster->FindField(s.key()); f && !f->IsCalculated())
                        f->SetValue(s->Stored);
        }
        // The points of the values written.
        t->cdsMasterPoints->SetAsInteger(ExercisePoints(Options.IntensityPoints, written.value("Intensity").toInt(),
                                                        written.value("Duration").toDouble(),
                                                        written.value("Sport").toString(),
                                                        written.value("Distance").toDouble()));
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

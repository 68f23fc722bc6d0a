/*
 * Receives exercises from a .he1 exchange file into the diary's exercise tables, along with sets
 * from the .he2 file of the same name. TfrmImport picks the file. ImportExchangeFiles loads and
 * checks both files, requires a single athlete, and runs ImportExchangeRows inside a
 * TExerciseTablesTransaction, which returns the tables to their save points unless Commit is
 * reached. ImportExchangeRows can first delete the athlete's exercises over the file's period. It
 * then gives colliding keys new ones and converts distance, speed and pace fields from the
 * sender's sport units to this diary's. Finally it reports the sets it skipped and the sports it
 * left unconverted.
 */
#include "dialogs/Form_Import.h"

#include "dialogs/Form_SendTo.h"
#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Units.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <functional>

namespace {

const char *const kImportError = "A problem ocurred while importing the file.  Please contact Halvoran support.";

// Only these four labels count as distance units; any other label leaves the sport's values
// unconverted.
bool IsDistanceUnit(const QString &AUnit) {
    return AUnit == QLatin1String("miles") || AUnit == QLatin1String("km") || AUnit == QLatin1String("metres") ||
           AUnit == QLatin1String("yards");
}

// An unknown target unit returns the value unchanged.
double DistanceIn(const QString &AFrom, const QString &ATo, double AValue) {
    if (ATo == QLatin1String("km"))
        return DistanceToKM(AFrom, AValue);
    if (ATo == QLatin1String("metres"))
        return DistanceToMetres(AFrom, AValue);
    if (ATo == QLatin1String("miles"))
        return DistanceToMiles(AFrom, AValue);
    if (ATo == QLatin1String("yards"))
        return DistanceToYards(AFrom, AValue);
    return AValue;
}

// The seconds a speed unit counts its distance over: an hour for "mph" and "kph", a second
// for "m/s" and "y/s". The distance is in the sport's own unit whatever the label says, as
// the speeds are worked out (a sport in metres with "kph" counts metres an hour).
bool SpeedSeconds(const QString &ASpeed, double &ASeconds) {
    if (ASpeed == QLatin1String("mph") || ASpeed == QLatin1String("kph"))
        ASeconds = 3600;
    else if (ASpeed == QLatin1String("m/s") || ASpeed == QLatin1String("y/s"))
        ASeconds = 1;
    else
        return false;
    return true;
}

bool PaceBase(const QString &APace, int &ABase) {
    // The whole trimmed pace text must be a positive integer: "5" gives a base of 5, while a text
    // holding letters or a zero fails.
    bool ok = false;
    ABase = APace.trimmed().toInt(&ok);
    return ok && ABase > 0;
}

// The received row's distance, speeds and paces from the sender's units of its sport into
// this diary's (both with a distance unit).
void ConvertReceivedRow(hv::DataSet &ARow, const TSportUnits &AFrom, const TSportUnits &ATo) {
    // Converts a field in place only when the row has it and it holds a value; absent or null
    // fields stay as they are.
    const auto convert = [&ARow](const char *AName, const std::function<double(double)> &AHow) {
        hv::Field *f = ARow.FindField(QString::fromLatin1(AName));
        if (f && !f->IsNull())
            f->SetAsFloat(AHow(f->AsFloat()));
    };
    if (AFrom.Unit != ATo.Unit)
        convert("Distance", [&](double v) { return DistanceIn(AFrom.Unit, ATo.Unit, v); });
    double fromSeconds = 0, toSeconds = 0;
    // Speeds convert when the distance unit or the time base differs. For example, 10 a hour in
    // miles, taken into km over a second, gives 16.09 × 1 / 3600 ≈ 0.0045.
    if (SpeedSeconds(AFrom.Speed, fromSeconds) && SpeedSeconds(ATo.Speed, toSeconds) &&
        (AFrom.Unit != ATo.Unit || fromSeconds != toSeconds))
        for (const char *name : {"Average", "Maximum", "RollingAverage"})
            convert(name, [&](double v) { return DistanceIn(AFrom.Unit, ATo.Unit, v) * toSeconds / fromSeconds; });
    // A pace is the time for its base's number of units.
    int fromBase = 0, toBase = 0;
    // The pace is turned into the time per sender's unit, then into the time per this diary's
    // unit, and multiplied by the new base. For example, 300 per 1 mile into a 1 km base gives 300
    // × 0.621 ≈ 186.
    if (PaceBase(AFrom.Pace, fromBase) && PaceBase(ATo.Pace, toBase) && (AFrom.Unit != ATo.Unit || fromBase != toBase))
        for (const char *name : {"PaceAverage", "PaceMaximum"})
            convert(name, [&](double v) { return v / fromBase * DistanceIn(ATo.Unit, AFrom.Unit, 1) * toBase; });
}

// Whether the row holds a value in the units of its sport.
bool HasUnitValues(const hv::DataSet &ARow) {
    // A zero counts as no value, so a row holding only zeros is not reported as kept unconverted.
    for (const char *name : {"Distance", "Average", "Maximum", "RollingAverage", "PaceAverage", "PaceMaximum"}) {
        hv::Field *f = ARow.FindField(QString::fromLatin1(name));
        if (f && !f->IsNull() && f->AsFloat() != 0)
            return true;
    }
    return false;
}

} // namespace

QString KeptAsSentMessage(const QStringList &AKeptAsSent) {
    return QStringLiteral("The distances of some received exercises were kept as they were sent:\r\n\r\n") +
           AKeptAsSent.join(QStringLiteral("\r\n"));
}

// ---- save points ------------------------------------------------------------------------------------

TExerciseTablesTransaction::TExerciseTablesTransaction(hv::DataSet *AMaster, hv::DataSet *ADetail) {
    // The master and detail tables get a save point whenever they are given, open or not; the
    // lookup tables get one only when they are open.
    QList<hv::DataSet *> tables{AMaster, ADetail};
    // A received or downloaded exercise may name a sport, event or type the lists lack.
    if (dmHalvoran)
        tables << dmHalvoran->cdsSport << dmHalvoran->cdsEvents << dmHalvoran->cdsTypes;
    for (hv::DataSet *table : tables) {
        if (!table || (table != AMaster && table != ADetail && !table->Active()))
            continue;
        // Records whether change logging was already on, so the destructor turns it off only where
        // this transaction turned it on; logging is switched on before SavePoint is taken.
        FPoints.append({table, table->LogChanges(), 0});
        table->SetLogChanges(true);
        FPoints.last().point = table->SavePoint();
    }
}

TExerciseTablesTransaction::~TExerciseTablesTransaction() {
    // Without Commit, every table goes back to its save point; an edit in progress is cancelled
    // first, so the save point is set on a browsing table.
    if (!FCommitted) {
        for (const TPoint &p : std::as_const(FPoints)) {
            try {
                if (p.table->State() != hv::DataSetState::Browse)
                    p.table->Cancel();
                p.table->SetSavePoint(p.point);
            } catch (...) {
            }
        }
    }
    for (const TPoint &p : std::as_const(FPoints))
        if (!p.logged)
            p.table->SetLogChanges(false);
}

// ---- taking the rows in ------------------------------------------------------------------------------

QSet<qint64> HeldExerciseKeys(hv::DataSet *AMaster) {
    QSet<qint64> keys;
    // The cloned cursor walks the exercises without moving AMaster's current row.
    hv::DataSet all;
    all.CloneCursor(*AMaster, true);
    hv::Field *key = all.FieldByName(QStringLiteral("Key"));
    for (all.First(); !all.Eof(); all.Next())
        keys.insert(key->AsLargeInt());
    return keys;
}

qint64 ReceivedExerciseKey(hv::DataSet *AMaster, qint64 AKey, TDateTime ADate, QSet<qint64> &AHeld,
                           QHash<qint64, qint64> &ARemap) {
    qint64 key = AKey;
    // Only a key that is already held is replaced. New keys are drawn until one is free, and the
    // old-to-new pair goes into ARemap so the file's sets can follow. Every returned key joins
    // AHeld, so two file rows with the same key also end up with different keys.
    if (AHeld.contains(key)) {
        hv::Field *field = AMaster->FieldByName(QStringLiteral("Key"));
        do
            key = NewUniqueKey(AMaster, field, ADate);
        while (AHeld.contains(key));
        ARemap.insert(AKey, key);
    }
    AHeld.insert(key);
    return key;
}

void CheckExchangeFields(const hv::DataSet &AFile, const hv::DataSet &ATable) {
    for (const hv::FieldDef &def : AFile.FieldDefs()) {
        hv::Field *target = ATable.FindField(def.name);
        // Every file field needs a stored counterpart in the table; a missing or calculated one
        // throws before any row is touched.
        if (!target || target->IsCalculated())
            throw hv::EDatabaseError(QStringLiteral("Field '%1' not found").arg(def.name));
    }
}

int ImportExchangeRows(THVDataSet *AMaster, THVDataSet *ADetail, hv::DataSet &AExercises, hv::DataSet *ASets,
                       const QString &AAthlete, bool AReplace, const TImportProgress &AProgress,
                       QStringList *AKeptAsSent) {
    // Replace deletes this athlete's exercises, with their sets, over a filter running from the
    // file's first timestamp to the day after its last, before any row is added.
    if (AReplace && !AExercises.IsEmpty()) {
        TDateTime first, last;
        GetDateFieldRange(&AExercises, QStringLiteral("DateTime"), first, last);
        TDataSetCursorKeeper keepMaster(AMaster, true);
        TDataSetCursorKeeper keepDetail(ADetail);
        AMaster->SetFilter(ExchangePeriodFilter(first, IncDay(DateOf(last)), AAthlete));
        AMaster->SetFiltered(true);
        hv::Field *key = AMaster->FieldByName(QStringLiteral("Key"));
        // Deleting the first filtered row until none are left clears the whole period; each row's
        // sets go first, found by its Key.
        while (!AMaster->IsEmpty()) {
            AMaster->First();
            DeleteDetailRows(ADetail, key->AsLargeInt());
            AMaster->Delete();
        }
    }

    // Keys are gathered after any replace deletion, so the received rows can take keys that the
    // deletion freed.
    QSet<qint64> held = HeldExerciseKeys(AMaster);
    QHash<qint64, qint64> remap;
    QSet<qint64> received;
    // The units of each sport on both sides, as found before this import adds any sport.
    const QHash<QString, TSportUnits> sent = ExchangeSportUnits(AExercises);
    struct TSportSides {
        bool sentKnown = false, hereKnown = false;
        TSportUnits sent, here;
        int kept = 0;
    };
    QHash<QString, TSportSides> sides;
    QStringList keptOrder;
    RunHook(AProgress.Begin, QStringLiteral("Importing exercises.  Please wait..."), AExercises.RecordCount());
    hv::Field *fileKey = AExercises.FieldByName(QStringLiteral("Key"));
    hv::Field *fileDate = AExercises.FindField(QStringLiteral("DateTime"));
    for (AExercises.First(); !AExercises.Eof(); AExercises.Next()) {
        // The file's own key is recorded, because sets name their exercises by it before any
        // remapping.
        received.insert(fileKey->AsLargeInt());
        // Rows without a date field use today when a new key has to be drawn.
        const qint64 key = ReceivedExerciseKey(AMaster, fileKey->AsLargeInt(), fileDate ? fileDate->AsDateTime() : Date(),
                                               held, remap);
        AMaster->Append();
        // Copies every file field by name; CheckExchangeFields has made sure each one exists in
        // the master.
        for (int i = 0; i < AExercises.FieldCount(); ++i) {
            hv::Field *from = AExercises.Fields(i);
            AMaster->FieldByName(from->FieldName())->SetValue(from->Value());
        }
        // The final key is written after the copy, which had written the file's key.
        AMaster->FieldByName(QStringLiteral("Key"))->SetAsLargeInt(key);
        // A recording is named by its file in the heart-files folder, nothing else.
        for (const char *name : {"heartfile", "heartfile2"})
            if (hv::Field *f = AMaster->FindField(QString::fromLatin1(name)); f && !IsPlainFileName(f->AsString()))
                f->Clear();
        auto text = [&](const char *AName) {
            hv::Field *f = AMaster->FindField(QString::fromLatin1(AName));
            return f ? f->AsString().trimmed() : QString();
        };
        // Each sport's units on both sides are looked up once and cached in sides.
        if (!text("Sport").isEmpty()) {
            const QString sport = AMaster->FieldByName(QStringLiteral("Sport"))->AsString();
            if (!sides.contains(sport)) {
                TSportSides side;
                side.sent = sent.value(sport);
                side.sentKnown = IsDistanceUnit(side.sent.Unit);
                side.hereKnown = SportUnits(dmHalvoran ? dmHalvoran->cdsSport : nullptr, sport, side.here) &&
                                 IsDistanceUnit(side.here.Unit);
                sides.insert(sport, side);
            }
            TSportSides &side = sides[sport];
            // When both sides have a distance unit, the row is converted. When exactly one side
            // has one and the row holds a non-zero unit value, the row stays as sent and counts
            // toward the message.
            if (side.sentKnown && side.hereKnown) {
                ConvertReceivedRow(*AMaster, side.sent, side.here);
            } else if (side.sentKnown != side.hereKnown && HasUnitValues(*AMaster)) {
                // Read in a unit here that may not be the sender's, or sent in one this diary
                // does not give the sport. Without a unit on either side nothing changes.
                if (side.kept++ == 0)
                    keptOrder << sport;
            }
        }
        // Adds any sport, event or group the lookup lists lack before Post stores the row.
        if (dmHalvoran) {
            if (!text("Sport").isEmpty())
                dmHalvoran->CheckSportExists(text("Sport"));
            if (!text("Event").isEmpty())
                dmHalvoran->CheckEventExists(text("Event"));
            if (!text("Group").isEmpty())
                dmHalvoran->CheckGroupExists(text("Group"));
        }
        AMaster->Post();
        RunHook(AProgress.Step);
    }

    // One line per sport, in the order it was first kept, with its count and which side lacked the
    // unit.
    if (AKeptAsSent) {
        AKeptAsSent->clear();
        for (const QString &sport : std::as_const(keptOrder)) {
            const TSportSides &side = sides[sport];
            const QString count = side.kept == 1 ? QStringLiteral("1 exercise") : QStringLiteral("%1 exercises").arg(side.kept);
            *AKeptAsSent << (side.sentKnown
                                 ? QStringLiteral("%1 (%2): sent in %3; this diary has no distance unit for %1")
                                       .arg(sport, count, side.sent.Unit)
                                 : QStringLiteral("%1 (%2): the file does not say in which unit they were sent")
                                       .arg(sport, count));
        }
    }

    // Without a sets file, nothing is skipped.
    if (!ASets)
        return 0;
    RunHook(AProgress.Begin, QStringLiteral("Importing sets.  Please wait..."), ASets->RecordCount());
    hv::Field *detailKey = ASets->FieldByName(QStringLiteral("detailkey"));
    int skipped = 0;
    for (ASets->First(); !ASets->Eof(); ASets->Next()) {
        // A set names its exercise by key only: one that is not in the file would land on
        // whatever exercise of this diary holds that key.
        if (!received.contains(detailKey->AsLargeInt())) {
            ++skipped;
            RunHook(AProgress.Step);
            continue;
        }
        ADetail->Append();
        for (int i = 0; i < ASets->FieldCount(); ++i) {
            hv::Field *from = ASets->Fields(i);
            ADetail->FieldByName(from->FieldName())->SetValue(from->Value());
        }
        const qint64 key = detailKey->AsLargeInt();
        // Sets of an exercise whose key was replaced follow the new key; the others keep the
        // file's key.
        ADetail->FieldByName(QStringLiteral("detailkey"))->SetAsLargeInt(remap.value(key, key));
        ADetail->Post();
        RunHook(AProgress.Step);
    }
    return skipped;
}

// ---- the dialog ---------------------------------------------------------------------------------------

TfrmImport::TfrmImport(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmImport")) {
    setWindowTitle(QStringLiteral("Receive"));
    if (btnApply)
        btnApply->hide();
    lblFile = new QLabel(QStringLiteral("Runvale exercises to receive"), ClientArea());
    edtFile = new QLineEdit(ClientArea());
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    edtFile->setMinimumWidth(320);
    btnBrowse = new QPushButton(QStringLiteral("..."), ClientArea());
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    chkClear = new QCheckBox(QStringLiteral("Replace data "), ClientArea());
    chkClear->setObjectName(QStringLiteral("chkClear"));
    // Replace starts switched on; switching it off shows the warning in chkClearClick.
    chkClear->setChecked(true);
    btnOK->setText(QStringLiteral("Receive"));
    // Receive stays disabled until a file is chosen.
    btnOK->setEnabled(false);

    auto *row = new QHBoxLayout;
    row->addWidget(edtFile, 1);
    row->addWidget(btnBrowse);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(lblFile);
    layout->addLayout(row);
    layout->addWidget(chkClear);
    layout->addStretch(1);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(chkClear, &QCheckBox::clicked, this, [this] { chkClearClick(); });
}

TfrmImport::~TfrmImport() = default;

void TfrmImport::btnBrowseClick() {
    QString file = edtFile->text();
    if (!PromptForOpenFile(file, QStringLiteral("Halvoran Runvale Exercise Files|*.he1"), QString(),
                           QStringLiteral("Halvoran Runvale Exercise File Import")))
        return;
    // A name given without an extension gets .he1.
    if (!file.isEmpty() && ExtractFileExt(file).isEmpty())
        file += QStringLiteral(".he1");
    edtFile->setText(file);
    btnOK->setEnabled(!file.isEmpty());
}

void TfrmImport::chkClearClick() {
    if (!chkClear->isChecked())
        MessageDlg(QStringLiteral("Switching this option off may allow duplicate exercises to be imported.\r\n\r\n"
                                  "Leaving it on will make sure the exercises are replaced which is recommended."),
                   mtWarning, mbOK);
}

void TfrmImport::btnOKClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursor {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    ImportFile(edtFile->text());
}

void TfrmImport::FormClose(TCloseAction &AAction) {
    TfrmHVDialog::FormClose(AAction);
    // caFree frees the form once it closes.
    AAction = caFree;
}

void TfrmImport::ImportFile(const QString &AFile) {
    if (AFile.isEmpty() || !FileExists(AFile)) {
        MessageDlg(QStringLiteral("Import file could not be found.  Please try again."), mtWarning, mbOK);
        return;
    }
    if (!frmMain)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The planner and log pages are disabled during the import, and TRestore's destructor enables
    // them again on any exit.
    QList<QWidget *> grids{frmMain->Page(apPlanner), frmMain->Page(apLog)};
    for (QWidget *g : grids)
        if (g)
            g->setEnabled(false);
    struct TRestore {
        QList<QWidget *> grids;
        ~TRestore() {
            for (QWidget *g : grids)
                if (g)
                    g->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{grids};
    // Only std::exception is caught, and it shows a general message; a failure inside the
    // transaction's scope has already rolled the tables back by then.
    try {
        ImportExchangeFiles(AFile);
        // The planner reloads only after an import that did not throw.
        RunHook(TfrmMain::Hooks().ReloadPlanner);
    } catch (const std::exception &) {
        MessageDlg(QString::fromLatin1(kImportError), mtError, mbOK);
    }
}

void TfrmImport::ImportExchangeFiles(const QString &AFile) {
    THVDataSet *master = frmMain->Tables()->cdsMaster;
    THVDataSet *detail = frmMain->Tables()->cdsDetail;
    // Fresh datasets for this run; TEnd releases them and resets the status bar on any exit.
    cdsImportMaster = std::make_unique<hv::DataSet>();
    cdsImportDetail = std::make_unique<hv::DataSet>();
    // Progress and status back to rest, and the file's rows let go, whatever happens.
    struct TEnd {
        TfrmImport *form;
        ~TEnd() {
            if (frmMain) {
                frmMain->dxmStatusProgress->setValue(0);
                frmMain->StatusText(QString());
            }
            form->cdsImportMaster.reset();
            form->cdsImportDetail.reset();
        }
    } end{this};

    // Both files whole and checked before anything changes.
    cdsImportMaster->LoadFromFile(AFile);
    // The sets file is the same path with .he2; when it is missing, only exercises are received.
    const QString setsFile = ChangeFileExt(AFile, QStringLiteral(".he2"));
    const bool haveSets = FileExists(setsFile);
    if (haveSets)
        cdsImportDetail->LoadFromFile(setsFile);
    CheckExchangeFields(*cdsImportMaster, *master);
    if (haveSets)
        CheckExchangeFields(*cdsImportDetail, *detail);
    // The results are discarded: these calls are there to fail on a file that lacks its key field,
    // before anything changes.
    cdsImportMaster->FieldByName(QStringLiteral("Key"));
    if (haveSets)
        cdsImportDetail->FieldByName(QStringLiteral("detailkey"));

    hv::Field *person = cdsImportMaster->FieldByName(QStringLiteral("Person"));
    cdsImportMaster->First();
    // Every row must match the first row's athlete; the loop starts again from that first row.
    const QString athlete = person->AsString();
    for (; !cdsImportMaster->Eof(); cdsImportMaster->Next())
        if (person->AsString() != athlete) {
            MessageDlg(QStringLiteral("The Runvale exercise file can only contain exercises for one athlete."), mtError, mbOK);
            return;
        }

    TImportProgress progress;
    progress.Begin = [](const QString &AText, int ACount) {
        frmMain->dxmStatusProgress->setValue(0);
        // qMax keeps the maximum at least 1, so an empty table still gets a usable progress range.
        frmMain->dxmStatusProgress->setMaximum(qMax(1, ACount));
        frmMain->StatusText(AText);
    };
    progress.Step = [] {
        frmMain->dxmStatusProgress->setValue(frmMain->dxmStatusProgress->value() + 1);
        frmMain->dxmStatusProgress->repaint();
    };
    int skipped = 0;
    QStringList keptAsSent;
    {
        // The transaction's scope ends right after Commit; if ImportExchangeRows throws, the
        // destructor rolls the tables back before the exception leaves this block.
        TExerciseTablesTransaction transaction(master, detail);
        skipped = ImportExchangeRows(master, detail, *cdsImportMaster, haveSets ? cdsImportDetail.get() : nullptr,
                                     athlete, chkClear->isChecked(), progress, &keptAsSent);
        transaction.Commit();
    }
    // These messages come after the commit, so the received rows stay whatever the user does with
    // the messages.
    if (skipped > 0)
        MessageDlg(skipped == 1 ? QStringLiteral("1 set was not received: its exercise is not in the file.")
                                : QStringLiteral("%1 sets were not received: their exercises are not in the file.").arg(skipped),
                   mtWarning, mbOK);
    if (!keptAsSent.isEmpty())
        MessageDlg(KeptAsSentMessage(keptAsSent), mtWarning, mbOK);
}

void ShowImport() { RunDialogOnce<TfrmImport>(new TfrmImport(frmMain)); }

int TfrmImport::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

// Table files of an older generation copied into the current tables at the first start.
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMainForm.h"
#include "planner/Frame_Planner.h"
#include "platform/dataset/DataSet.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

// Lists each diary table as its current file name, the open table that file belongs to, and two
// lists of further file names. A table is null when the form, its tables, the data module or the
// planner frame is not there, so callers must allow null tables.
QList<TDiaryTable> DiaryTables(TfrmMain *AForm) {
    TExerciseTables *t = AForm ? AForm->Tables() : nullptr;
    TdmHalvoran *dm = dmHalvoran;
    // Gives every entry's table the same hv::DataSet * type, whichever owner it comes from.
    auto table = [](THVDataSet *ATable) -> hv::DataSet * { return ATable; };
    QList<TDiaryTable> tables{
        {QStringLiteral("exercises41.hvd"), t ? table(t->cdsMaster) : nullptr,
         {QStringLiteral("exercises31.hvd"), QStringLiteral("exercises30.hvd")}, {QStringLiteral("master.hvd")}},
        {QStringLiteral("sets30.hvd"), t ? table(t->cdsDetail) : nullptr, {}, {QStringLiteral("detail.hvd")}},
        {QStringLiteral("sports30.hvd"), dm ? table(dm->cdsSport) : nullptr, {}, {QStringLiteral("sports.hvd")}},
        {QStringLiteral("programmes30.hvd"), dm ? table(dm->cdsProgrammes) : nullptr, {},
         {QStringLiteral("programmes.hvd")}},
        {QStringLiteral("programmeweeks30.hvd"), dm ? table(dm->cdsProgrammeWeeks) : nullptr, {},
         {QStringLiteral("programmeweeks.hvd")}},
        {QStringLiteral("programmeexercises30.hvd"), dm ? table(dm->cdsProgrammeExercises) : nullptr, {},
         {QStringLiteral("programmeexercises.hvd")}},
        {QStringLiteral("athletes40.hvd"), dm ? table(dm->cdsUser) : nullptr, {QStringLiteral("athletes30.hvd")},
         {QStringLiteral("athlete.hvd")}},
        {QStringLiteral("measurements40.hvd"), dm ? table(dm->cdsStatistics) : nullptr,
         {QStringLiteral("measurements30.hvd")}, {QStringLiteral("statistics.hvd")}},
        {QStringLiteral("zones30.hvd"), dm ? table(dm->cdsZones) : nullptr, {},
         {QStringLiteral("zones.hvd"), QStringLiteral("zones28.hvd")}},
        {QStringLiteral("days35.hvd"), framePlanner ? table(framePlanner->cdsDays) : nullptr,
         {QStringLiteral("days30.hvd")}, {QStringLiteral("days.hvd")}},
        {QStringLiteral("weeks30.hvd"), framePlanner ? table(framePlanner->cdsWeeks) : nullptr, {},
         {QStringLiteral("weeks.hvd"), QStringLiteral("weeks28.hvd")}},
        {QStringLiteral("goals30.hvd"), dm ? table(dm->cdsGoals) : nullptr, {}, {}},
        {QStringLiteral("events30.hvd"), dm ? table(dm->cdsEvents) : nullptr, {}, {}},
        {QStringLiteral("types30.hvd"), dm ? table(dm->cdsTypes) : nullptr, {}, {}},
        {QStringLiteral("pzones41.hvd"), dm ? table(dm->cdsPZones) : nullptr, {}, {}, false},
    };
    return tables;
}

// True only for a diary with nothing to upgrade: if any table lacks its current file but one of
// its older files exists, it answers false at once. Otherwise the data module decides from the
// collected tables.
bool DiaryIsNew(TfrmMain *AForm) {
    // Without the data module the diary is never taken as new.
    if (!dmHalvoran)
        return false;
    QList<const hv::DataSet *> tables;
    const QString folder = GetDataFolder();
    for (const TDiaryTable &table : DiaryTables(AForm)) {
        tables << table.Table;
        // A current file present means that table needs no upgrade, so its older files are not
        // looked at.
        if (QFileInfo::exists(folder + table.FileName))
            continue;
        for (const QString &older : table.OlderFiles)
            if (QFileInfo::exists(folder + older))
                return false;
    }
    // Null tables are passed on as they are.
    return dmHalvoran->IsNewDiary(tables);
}

// ---- table files written safely ------------------------------------------------------------------

std::unique_ptr<hv::DataSet> NewTableLike(const hv::DataSet &ATable) {
    // For example, a layout with three Data fields and one field of another kind gives a created,
    // empty table with the three Data fields only.
    auto copy = std::make_unique<hv::DataSet>();
    for (const hv::FieldDef &def : ATable.FieldDefs())
        if (def.kind == hv::FieldKind::Data)
            copy->AddField(def);
    copy->CreateDataSet();
    return copy;
}

int AllRows(hv::DataSet &ATable) {
    return ATable.StoredRecordCount();
}

// Returns a new table in ALayout's shape holding the old file's rows. The loaded old table is
// destroyed on return.
std::unique_ptr<hv::DataSet> ReadUpgradeCopy(const hv::DataSet &ALayout, const QString &APath) {
    // cdsUpgrade takes the old file's own fields; the copy keeps the fields of equal name.
    hv::DataSet cdsUpgrade;
    cdsUpgrade.LoadFromFile(APath);
    std::unique_ptr<hv::DataSet> target = NewTableLike(ALayout);
    // The copied rows are then plain stored rows rather than pending changes.
    target->SetLogChanges(false);
    CopyDataSet(&cdsUpgrade, target.get());
    return target;
}

// The table goes first to APath plus ".writing" and replaces APath only after the written file
// reads back with the same row count. On any throw, APath keeps its earlier content. An empty
// AModeOf takes APath itself as the save's second argument.
void WriteTableVerified(hv::DataSet &ATable, const QString &APath, const QString &AModeOf) {
    const QString temporary = APath + QStringLiteral(".writing");
    // Clears a leftover from an earlier interrupted write before saving.
    QFile::remove(temporary);
    // Removes the temporary file on every way out, throws included. After a successful rename the
    // temporary name no longer exists.
    struct TRemove {
        QString path;
        ~TRemove() { QFile::remove(path); }
    } cleanup{temporary};
    ATable.SaveToFile(temporary, AModeOf.isEmpty() ? APath : AModeOf);
    hv::DataSet check;
    check.LoadFromFile(temporary);
    // A short read-back throws before the rename, so a partial file never takes APath's place.
    if (check.RecordCount() != AllRows(ATable))
        throw hv::EDatabaseError(QStringLiteral("The table file '%1' did not read back whole").arg(APath));
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(APath).constData()) != 0) {
        // Read at once, while errno still holds the rename's failure.
        const QString why = qt_error_string(errno);
        throw hv::EDatabaseError(QStringLiteral("The table file '%1' could not be written: %2").arg(APath, why), why);
    }
}

// ---- the upgrade ---------------------------------------------------------------------------------

bool UpgradeDataFile(hv::DataSet *ATarget, const QString &AFolder, const QString &AFileName) {
    // Copies one older file into ATarget's own file, then reloads ATarget from that file. It
    // answers false without a target or without the file. Read, write and reload errors propagate
    // to the caller.
    const QString path = AFolder + AFileName;
    if (!ATarget || !QFileInfo::exists(path))
        return false;
    std::unique_ptr<hv::DataSet> rows = ReadUpgradeCopy(*ATarget, path);
    WriteTableVerified(*rows, ATarget->FileName());
    ATarget->LoadFromFile(ATarget->FileName());
    return true;
}

namespace {

// Upgrades ATarget from the first of AOlder present in AFolder, unless ACurrent is there.
bool UpgradeFromFirst(hv::DataSet *ATarget, const QString &AFolder, const QString &ACurrent,
                      const QStringList &AOlder, const TUpgradeError &AFailed) {
    // Only the first older name found is tried, even when that attempt fails. Later names are
    // never used as a fallback.
    if (!ATarget || QFileInfo::exists(AFolder + ACurrent))
        return false;
    for (const QString &older : AOlder) {
        if (!QFileInfo::exists(AFolder + older))
            continue;
        try {
            return UpgradeDataFile(ATarget, AFolder, older);
        } catch (...) {
            // The old diary stays where it is: an empty table written now would hide it.
            ATarget->SetWriteMissingFile(false);
            // With no handler the error goes to the caller. With one, it is reported and the
            // upgrade counts as not done.
            if (!AFailed)
                throw;
            AFailed(std::current_exception());
            return false;
        }
    }
    return false;
}

} // namespace

bool UpgradeExercises(hv::DataSet *AMaster, const QString &AFolder, const TUpgradeError &AFailed) {
    return UpgradeFromFirst(AMaster, AFolder, QStringLiteral("exercises41.hvd"),
                            {QStringLiteral("exercises31.hvd"), QStringLiteral("exercises30.hvd")}, AFailed);
}

bool UpgradeDays(hv::DataSet *ADays, const QString &AFolder, const TUpgradeError &AFailed) {
    return UpgradeFromFirst(ADays, AFolder, QStringLiteral("days35.hvd"), {QStringLiteral("days30.hvd")}, AFailed);
}

// The measurements are tried whatever happened to the athletes. Each callback runs only after its
// own table was upgraded.
void UpgradeAthletes(hv::DataSet *AAthletes, hv::DataSet *AMeasurements, const QString &AFolder,
                     const std::function<void()> &AAthletesDone, const std::function<void()> &AMeasurementsDone,
                     const TUpgradeError &AFailed) {
    if (UpgradeFromFirst(AAthletes, AFolder, QStringLiteral("athletes40.hvd"), {QStringLiteral("athletes30.hvd")},
                         AFailed) &&
        AAthletesDone)
        AAthletesDone();
    if (UpgradeFromFirst(AMeasurements, AFolder, QStringLiteral("measurements40.hvd"),
                         {QStringLiteral("measurements30.hvd")}, AFailed) &&
        AMeasurementsDone)
        AMeasurementsDone();
}

// Calls AMark once for every measurement row, with false for rows with no value, so unmarked days
// are passed too. The table must have Name and Date fields.
void MarkMeasurementDays(hv::DataSet *AMeasurements,
                         const std::function<void(const QString &, TDateTime, bool)> &AMark) {
    if (!AMeasurements || !AMeasurements->Active())
        return;
    // Keeps bound views from following each step of the walk. The restore re-enables them and
    // returns to the first row, also after an exception.
    AMeasurements->DisableControls();
    struct TRestore {
        hv::DataSet *t;
        ~TRestore() {
            t->EnableControls();
            t->First();
        }
    } restore{AMeasurements};
    static const char *const numbers[] = {"Weight", "Height", "Sleep", "Water", "Food", "Waist",
                                          "Chest",  "BodyFat", "MaxHR", "RestHR", "VO2Max"};
    static const char *const texts[] = {"BloodPressure", "Notes"};
    for (AMeasurements->First(); !AMeasurements->Eof(); AMeasurements->Next()) {
        bool flag = false;
        // A field missing from the table is skipped rather than failing the row.
        for (const char *name : numbers)
            if (hv::Field *f = AMeasurements->FindField(QString::fromLatin1(name)); f && f->AsFloat() != 0)
                flag = true;
        for (const char *name : texts)
            if (hv::Field *f = AMeasurements->FindField(QString::fromLatin1(name)); f && !f->AsString().isEmpty())
                flag = true;
        if (AMark)
            AMark(AMeasurements->FieldByName(QStringLiteral("Name"))->AsString(),
                  AMeasurements->FieldByName(QStringLiteral("Date"))->AsDateTime(), flag);
    }
}

// Upgrades the exercises, the planner's days, then the athletes and measurements, then resumes old
// backup conversions. Each failure is reported and the next step still runs. AForm must not be
// null.
void UpgradeDataFiles(TfrmMain *AForm) {
    const QString folder = GetDataFolder();
    // Each table's error is shown on its own; the start goes on with the next.
    const TUpgradeError shown = [AForm](std::exception_ptr AError) { HandleApplicationException(AForm, AError); };
    TExerciseTables *t = AForm->Tables();
    UpgradeExercises(t ? t->cdsMaster : nullptr, folder, shown);
    UpgradeDays(framePlanner ? framePlanner->cdsDays : nullptr, folder, shown);
    // Without the data module the athletes, the measurements and the backup conversions are all
    // skipped.
    if (!dmHalvoran)
        return;
    // After the athletes, the athlete tabs are rebuilt. After the measurements, each measurement's
    // day is marked in the planner.
    UpgradeAthletes(
        dmHalvoran->cdsUser, dmHalvoran->cdsStatistics, folder, [] { RunHook(TfrmMain::Hooks().DoAthleteTabs); },
        [] {
            MarkMeasurementDays(dmHalvoran->cdsStatistics, [](const QString &AAthlete, TDateTime ADate, bool AFlag) {
                RunHook(TfrmMain::Hooks().SetPlannerDayMark, ADate, AAthlete, AFlag, false);
            });
        },
        shown);
    try {
        ResumeOldBackupConversions();
    } catch (...) {
        shown(std::current_exception());
    }
}

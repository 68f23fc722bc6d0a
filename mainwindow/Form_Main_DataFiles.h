#pragma once
// The diary's table files as a whole: the upgrade of older generations at the first start,
// the backup to a dated folder on the desktop and the restore of such a folder.
//
// Every road writes a table file beside its final place, loads it back and counts its
// rows before the file takes its place, so that no step leaves a diary half one thing and
// half another: a failed upgrade writes no new-generation file, a failed backup leaves no
// folder, and a failed restore changes neither the data folder nor the settings.

#include "foundation/HVUtilities.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TfrmMain;
namespace hv { class DataSet; }

// One table of the diary as its files know it.
struct TDiaryTable {
    QString FileName;            // in the data folder and in a backup ("exercises41.hvd")
    hv::DataSet *Table = nullptr; // the live table; null when its page is not there
    QStringList OlderFiles;      // older generations beside it, the preferred first
    QStringList OldBackupFiles;  // its files in an older backup; a later one replaces an earlier
    bool InBackup = true;        // the power zones are neither backed up nor restored
};

// The diary's tables in backup order (the fourteen of a backup), then the power zones.
QList<TDiaryTable> DiaryTables(TfrmMain *AForm);
// A diary never set up, which the first-run wizard may fill: new to the data module over every
// table the window opens (TdmHalvoran::IsNewDiary), and no table's older generation lies in
// place of its missing file.
bool DiaryIsNew(TfrmMain *AForm);

// ---- upgrade ----------------------------------------------------------------------------------
// A new empty table with ATable's data fields and indexes.
std::unique_ptr<hv::DataSet> NewTableLike(const hv::DataSet &ATable);
// Rows of the table file APath copied into a new table of ALayout's layout, fields of equal
// name (through the scratch table cdsUpgrade). Throws when the file does not load.
std::unique_ptr<hv::DataSet> ReadUpgradeCopy(const hv::DataSet &ALayout, const QString &APath);
// Writes ATable to a temporary file beside APath, loads it back and counts its rows, and only
// then renames it to APath. Throws (leaving APath as it was) on any failure. The file is made
// in the mode of the table file AModeOf (by default APath), where that is missing in the mode
// the table files beside it share.
void WriteTableVerified(hv::DataSet &ATable, const QString &APath, const QString &AModeOf = QString());
// Rows of every table of ATable's store (filters, ranges and master links left aside).
int AllRows(hv::DataSet &ATable);

// Copies the older file AFolder + AFileName into ATarget: nothing when the file is missing
// (false). Otherwise the target's own file is written as above and then loaded into the
// target. A file that does not load raises the error with the target untouched.
bool UpgradeDataFile(hv::DataSet *ATarget, const QString &AFolder, const QString &AFileName);
// The start-up steps on a folder (the data folder at start-up): each upgrades its table when
// the current file is missing and an older one is there. AFailed gets each error (the table
// is then left empty and not written at shutdown unless it changes); empty: rethrown.
using TUpgradeError = std::function<void(std::exception_ptr)>;
bool UpgradeExercises(hv::DataSet *AMaster, const QString &AFolder, const TUpgradeError &AFailed = {});
bool UpgradeDays(hv::DataSet *ADays, const QString &AFolder, const TUpgradeError &AFailed = {});
// The athletes, then independently the measurements; after each upgrade its step runs
// (AAthletesDone: the athlete tabs; AMeasurementsDone: the day marks).
void UpgradeAthletes(hv::DataSet *AAthletes, hv::DataSet *AMeasurements, const QString &AFolder,
                     const std::function<void()> &AAthletesDone, const std::function<void()> &AMeasurementsDone,
                     const TUpgradeError &AFailed = {});
// Marks the day of every measurement row the table shows (the current athlete's) that holds
// a value or a text; rows without are passed with the flag off. AMark: athlete, date, flag.
void MarkMeasurementDays(hv::DataSet *AMeasurements,
                         const std::function<void(const QString &, TDateTime, bool)> &AMark);
// The main window's upgrade at first show, on its tables and the data folder.
void UpgradeDataFiles(TfrmMain *AForm);

// ---- backup -----------------------------------------------------------------------------------
// "Halvoran Backup dd mmm yyyy" in ADesktop for the date.
QString BackupFolderName(const QString &ADesktop, TDateTime ADate);
// The file list's name and the settings files of both generations.
extern const QString kBackupListName, kBackupSettingsName, kOldBackupSettingsName;
// Writes a table file of a backup (SaveToFile; tests put a failing writer in its place).
std::function<void(hv::DataSet &, const QString &)> &BackupTableWriter();
// Writes the backup of ATables (those InBackup) and the settings into AFolder through a hidden
// working folder beside it: each table file loaded back and counted, the settings file read
// back, then the working folder renamed to AFolder. On failure the working folder is removed
// and the error rethrown; AFolder is then not there. The folder and its files are made in the
// mode the table files of the data folder ADataFolder share.
void WriteBackup(const QList<TDiaryTable> &ATables, const QString &AFolder, const QString &ADataFolder,
                 const TSettingsProgress &AProgress = {});

// ---- restore ----------------------------------------------------------------------------------
// What a restore did once the data folder was swapped: the settings file it imported
// ("" when the backup has none) and whether it is of the older generation.
struct TRestoreResult {
    QString SettingsFile;
    bool OldGeneration = false;
};
// Loads every table file the backup folder AFolder holds (older generations through the upgrade
// copy), takes the tables it lacks as they stand, reads its settings file through, writes all
// of them with every other file of ADataFolder into a new folder beside it, loads them back,
// and swaps the data folder for it together with the settings (HVRestoreUnit.h). A backup
// file that is not a regular file of AFolder is refused. Throws with nothing changed.
TRestoreResult RestoreDataFolder(const QList<TDiaryTable> &ATables, const QString &AFolder,
                                 const QString &ADataFolder, const std::function<void()> &AStep = {});
// After the restore of an older generation's backup (whose settings came in with it, the older
// branch moved to the current one), on the restored tables: programmes kept in the settings when the programmes
// table is empty, and the type and event names; the changed tables are written.
void RestoreOldBackup(const QString &AFolder);
// The conversions themselves; they clear the mark the restore left in the data folder.
void RunOldBackupConversions();
// At start-up: conversions a restore marked as due and did not finish run now.
void ResumeOldBackupConversions();
void ImportTypeNamesFromRegistry();
void ImportEventNamesFromRegistry();

// ---- the main window's commands ------------------------------------------------------------------
void actToolsBackupExecute(TfrmMain *AForm);
void actImportBackupExecute(TfrmMain *AForm);
// Captions, hints, the open dialog and the Tools tab's Data group; fills the upgrade step.
void InstallDataFileCommands();

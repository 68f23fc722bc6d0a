#pragma once
// A restore of a backup as one unit that a kill at any moment cannot leave half done.
//
// The restore builds the new data folder beside the old one (".Data.restoring"): every
// table file, a copy of the backup's settings file and, written last, a manifest naming
// each table file with its rows. From the manifest on, the restore can be finished by
// anyone: the settings replace the program's in one transaction of the settings store, the data
// folder is moved aside (".Data.previous"), the new one takes its place, and only then is
// the transaction committed. The manifest stays in the data folder until the previous
// folder is gone.
//
// At start-up, before any table is opened, RecoverInterruptedRestore finishes a restore
// whose new folder is complete (read back and counted) or else puts the previous folder
// back: the diary is always the old one or the restored one, with its own settings.

#include "foundation/HVUtilities.h"

#include <QList>
#include <QString>
#include <functional>

// The manifest of a staged restore and the name of the staged settings file.
extern const QString kRestoreManifestName;   // ".restore-manifest"
extern const QString kRestoreSettingsName;   // ".restore-settings.ini"

struct TRestoreManifest {
    struct TTable {
        QString FileName;
        int Rows = 0;
    };
    QList<TTable> Tables;
    bool HasSettings = false;   // kRestoreSettingsName is in the folder
    bool Upgrade = false;       // the settings file is of the older generation
};

// ".Data.restoring" and ".Data.previous" beside the data folder ADataFolder.
QString RestoringFolderOf(const QString &ADataFolder);
QString PreviousFolderOf(const QString &ADataFolder);

// Copies the settings file into the staged folder and writes the manifest last (through a
// temporary file). Throws on failure (hv::EFileNotWritten where the file was not written).
void StageRestoreSettings(const QString &AStaged, const QString &ASettingsFile);
void WriteRestoreManifest(const QString &AStaged, const TRestoreManifest &AManifest);
// True when AFolder holds a manifest whose every table file loads with its rows and whose
// settings file is there and reads through.
bool ReadCompleteRestore(const QString &AFolder, TRestoreManifest &AManifest);

// The commit of a staged restore (see above). Throws with nothing changed when a step
// fails before the commit; the previous folder is removed afterwards.
void CommitStagedRestore(const QString &ADataFolder, const TRestoreManifest &AManifest,
                         const TSettingsProgress &AProgress = {});

enum class TRestoreRecovery { None, Restored, Undone, Failed };
// Finishes or undoes a restore that was cut short (ADataFolder: the data folder's path,
// which need not exist). AMessage gets what the user is told; None: nothing was there.
// Failed: a step failed and every folder was left as it was found.
TRestoreRecovery RecoverInterruptedRestore(const QString &ADataFolder, QString *AMessage = nullptr);
// The data folder's path without making it.
QString DataFolderPath();

// Every value of the program's branch in the settings file written, or an exception: a
// key that cannot be opened raises an error instead of showing a message. The restore
// runs it inside one transaction of the settings store.
void ImportSettingsValues(const QString &AFileName, bool AUpgrade, const TSettingsProgress &AProgress = {});

// Called at each step of a restore with the step's name; tests end the process there.
std::function<void(const char *)> &RestoreStepHook();

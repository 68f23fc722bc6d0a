/*
 * Stages, checks, commits and recovers a restore that replaces the data folder and the program's
 * settings together. Table files, a settings copy and, last, a manifest are written into a hidden
 * ".restoring" sibling. ReadCompleteRestore reloads and counts every listed table.
 * CommitStagedRestore imports the settings into an uncommitted transaction, moves the data folder
 * to a ".previous" sibling, renames the staged folder into place and only then commits, undoing
 * the renames if the commit fails. finishRestore deletes the manifest last, so a manifest left in
 * the data folder marks a swap whose cleanup is unfinished, which RecoverInterruptedRestore
 * completes at the next start.
 */
#include "foundation/HVRestoreUnit.h"
#include "platform/core/RemoveOwnFolder.h"
#include "platform/core/SaveFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

const QString kRestoreManifestName = QStringLiteral(".restore-manifest");
const QString kRestoreSettingsName = QStringLiteral(".restore-settings.ini");

namespace {

// The settings branch that importStagedSettings deletes whole before it imports the backup's
// values.
const QString kProgramSettingsKey = QStringLiteral("\\Software\\Halvoran\\RV3");
// parseManifest accepts a manifest only with this head and this end line, so a file cut short
// while it was written is never taken as complete.
const QByteArray kManifestHead = "Halvoran restore 1";
const QByteArray kManifestEnd = "end";

// Marks a point where a kill may land; with no hook installed it does nothing.
void step(const char *AName) {
    if (RestoreStepHook())
        RestoreStepHook()(AName);
}

// Every failure in this file surfaces as std::runtime_error, which RecoverInterruptedRestore
// catches as std::exception.
[[noreturn]] void fail(const QString &AText) { throw std::runtime_error(AText.toStdString()); }

// cleanPath drops a trailing slash so fileName is never empty: "/home/u/Data/" with ".restoring"
// gives "/home/u/.Data.restoring".
QString hiddenSibling(const QString &AFolder, const QString &ASuffix) {
    const QFileInfo info(QDir::cleanPath(AFolder));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + ASuffix;
}

bool isDir(const QString &APath) {
    const QFileInfo info(APath);
    // A symlink named like a folder is not treated as one, so it is neither emptied, removed nor
    // read as staged content.
    return info.isDir() && !info.isSymLink();
}

bool isEmptyDir(const QString &APath) {
    // Hidden and System entries count, so a folder holding only dot files such as the manifest is
    // not empty.
    return isDir(APath) && QDir(APath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A data folder that is missing, or empty as a start after a cut-short restore makes it.
bool dataFolderAbsent(const QString &AData) { return !QFileInfo::exists(AData) || isEmptyDir(AData); }

void removeEmptyDir(const QString &APath) {
    // Only an empty folder is removed; a failed rmdir is ignored here and shows up as the
    // following rename's failure.
    if (isEmptyDir(APath))
        QDir().rmdir(APath);
}

void renameFolder(const QString &AFrom, const QString &ATo) {
    if (!QDir().rename(AFrom, ATo))
        fail(QStringLiteral("Could not rename %1 to %2").arg(AFrom, ATo));
}

// A plain file name of the folder, never a path out of it.
bool plainName(const QString &AName) {
    // Rejects names that would reach outside the folder, since table names come from the manifest
    // file.
    return !AName.isEmpty() && !AName.contains(QLatin1Char('/')) && AName != QLatin1String(".")
           && AName != QLatin1String("..");
}

// Returns false on any deviation; AManifest is assigned only once every line has passed.
bool parseManifest(const QString &AFolder, TRestoreManifest &AManifest) {
    QFile file(AFolder + QLatin1Char('/') + kRestoreManifestName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "head\ntable\tA.dat\t12\nend\n" splits into head, one table line, "end" and an empty last
    // part, so the loop below runs for i = 1 only.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The head, the lines, "end" and the empty rest after the last line break.
    if (lines.size() < 3 || lines.first() != kManifestHead || lines.at(lines.size() - 2) != kManifestEnd
        || !lines.last().isEmpty())
        return false;
    TRestoreManifest m;
    for (int i = 1; i < lines.size() - 2; ++i) {
        // Each line is kind, name and number, separated by tabs.
        const QList<QByteArray> parts = lines.at(i).split('\t');
        if (parts.size() != 3)
            return false;
        bool ok = false;
        const int number = parts.at(2).toInt(&ok);
        if (!ok || number < 0)
            return false;
        const QString name = QString::fromUtf8(parts.at(1));
        // A settings line must name exactly kRestoreSettingsName; its number is 0 or nonzero for
        // Upgrade, and a repeated settings line overwrites it.
        if (parts.first() == "table" && plainName(name)) {
            m.Tables.append({name, number});
        } else if (parts.first() == "settings" && name == kRestoreSettingsName) {
            m.HasSettings = true;
            m.Upgrade = number != 0;
        } else {
            return false;
        }
    }
    AManifest = m;
    return true;
}

// Imports the staged settings in one transaction that the caller commits.
void importStagedSettings(hv::RegistryTransaction &ATransaction, const QString &AFolder, const TRestoreManifest &AManifest,
                          const TSettingsProgress &AProgress) {
    // Without settings the transaction is left unused and only the folders change.
    if (!AManifest.HasSettings)
        return;
    if (!ATransaction.Active())
        fail(QStringLiteral("The settings store could not be opened for writing"));
    // The backup's settings replace the program's: none of those it replaces stays behind.
    hv::Registry reg;
    // Deleting the branch first keeps values absent from the backup from surviving; a missing
    // branch is no error.
    if (reg.KeyExists(kProgramSettingsKey) && !reg.DeleteKey(kProgramSettingsKey))
        fail(QStringLiteral("The settings store could not be written"));
    ImportSettingsValues(AFolder + QLatin1Char('/') + kRestoreSettingsName, AManifest.Upgrade,
                         [&](int APosition, int AMaximum) {
                             // Runs the step hook on every progress report, so a test can end the
                             // process in the middle of the import.
                             step("settings");
                             if (AProgress)
                                 AProgress(APosition, AMaximum);
                         });
}

// After the commit: the previous folder goes, then the staged settings and the manifest,
// which until then say that the previous folder may go (a later start tries again).
void finishRestore(const QString &AData) {
    const QString previous = PreviousFolderOf(AData);
    // If the previous folder cannot be removed, the settings copy and manifest stay, and the next
    // start finds the restore done in place and calls this again.
    if (!hv::RemoveOwnFolder(previous))
        return;
    step("previous removed");
    QFile::remove(AData + QLatin1Char('/') + kRestoreSettingsName);
    // The manifest goes last: until it is gone, recovery treats the data folder as restored in
    // place.
    QFile::remove(AData + QLatin1Char('/') + kRestoreManifestName);
    step("done");
}

// The mode of the restore's own files in the staged folder AStaged, which name its tables and
// hold the settings: no more open than the tables written there (read by their owner), none
// where there is no table.
std::optional<mode_t> stagedFileMode(const QString &AStaged) {
    mode_t tables = 0;
    // Without a table there is no mode to follow, and writeStagedFile then neither creates with
    // owner-only rights nor changes the mode.
    if (!hv::SharedTableFileMode(AStaged, tables))
        return std::nullopt;
    // Execute bits are dropped and the owner can always read: tables at 0640 give 0640, and tables
    // at 0204 give 0604.
    return (tables & 0666) | S_IRUSR;
}

// Writes ABytes whole as AFile, in AMode where one is given, never more open than that: the
// file is made for its owner alone first, whose mode the save keeps, and takes AMode once in
// place. An empty file left there by a kill is no manifest.
void writeStagedFile(const QString &AFile, const QByteArray &ABytes, std::optional<mode_t> AMode) {
    const QByteArray path = QFile::encodeName(AFile);
    if (AMode) {
        // O_EXCL makes an existing file at AFile throw, and O_NOFOLLOW makes a symlink there
        // throw.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            throw hv::EFileNotWritten(AFile, qt_error_string(errno));
        ::close(fd);
    }
    QString why;
    if (!hv::SaveFileWhole(AFile, [&ABytes](QSaveFile &AOut) { return hv::WriteAll(AOut, ABytes); }, &why))
        throw hv::EFileNotWritten(AFile, why);
    // The mode is widened only after the whole content is in place.
    if (AMode && ::chmod(path.constData(), *AMode) != 0)
        throw hv::EFileNotWritten(AFile, qt_error_string(errno));
}

// Told by RecoverInterruptedRestore when it finished a restore.
const QString kCompleted =
    QStringLiteral("A restore of a backup was interrupted after it had read the whole backup. The restore has now "
                   "been completed: the diary and the settings are those of the backup.");
// Told when it undid an incomplete one.
const QString kUndone =
    QStringLiteral("A restore of a backup was interrupted before it was complete. Your diary and settings are as they "
                   "were before the restore; the backup can be restored again.");

} // namespace

std::function<void(const char *)> &RestoreStepHook() {
    // A function-local static shared by every step call; it is empty until a test assigns it.
    static std::function<void(const char *)> hook;
    return hook;
}

QString RestoringFolderOf(const QString &ADataFolder) { return hiddenSibling(ADataFolder, QStringLiteral(".restoring")); }
QString PreviousFolderOf(const QString &ADataFolder) { return hiddenSibling(ADataFolder, QStringLiteral(".previous")); }

QString DataFolderPath() { return GetSpecialFolder(CSIDL_APPDATA) + QStringLiteral("/Halvoran/Data"); }

void StageRestoreSettings(const QString &AStaged, const QString &ASettingsFile) {
    const QString target = AStaged + QLatin1Char('/') + kRestoreSettingsName;
    // An earlier staged copy is removed so the exclusive create in writeStagedFile can succeed
    // when settings are staged again.
    QFile::remove(target);
    QFile source(ASettingsFile);
    if (!source.open(QIODevice::ReadOnly))
        throw hv::EFileNotWritten(target, source.errorString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw hv::EFileNotWritten(target, source.errorString());
    // The mode follows the tables already staged, so the tables must be written before this is
    // called.
    writeStagedFile(target, bytes, stagedFileMode(AStaged));
}

void WriteRestoreManifest(const QString &AStaged, const TRestoreManifest &AManifest) {
    // The line order matches what parseManifest checks; one table "Runs.dat" with 12 rows adds
    // "table\tRuns.dat\t12\n".
    QByteArray bytes = kManifestHead + '\n';
    for (const TRestoreManifest::TTable &t : AManifest.Tables)
        bytes += "table\t" + t.FileName.toUtf8() + '\t' + QByteArray::number(t.Rows) + '\n';
    if (AManifest.HasSettings)
        bytes += "settings\t" + kRestoreSettingsName.toUtf8() + '\t' + (AManifest.Upgrade ? "1" : "0") + '\n';
    bytes += kManifestEnd + '\n';
    // Written last, so a manifest that parses means every other staged file was already there.
    writeStagedFile(AStaged + QLatin1Char('/') + kRestoreManifestName, bytes, stagedFileMode(AStaged));
}

// Loads every listed table completely, so a truncated table shows up as a load exception or a
// short row count; AManifest is left unchanged on false.
bool ReadCompleteRestore(const QString &AFolder, TRestoreManifest &AManifest) {
    TRestoreManifest m;
    if (!isDir(AFolder) || !parseManifest(AFolder, m))
        return false;
    try {
        for (const TRestoreManifest::TTable &t : m.Tables) {
            hv::DataSet check;
            check.LoadFromFile(AFolder + QLatin1Char('/') + t.FileName);
            if (check.RecordCount() != t.Rows)
                return false;
        }
        if (m.HasSettings) {
            const QString settings = AFolder + QLatin1Char('/') + kRestoreSettingsName;
            if (!QFileInfo(settings).isFile())
                return false;
            // A settings file that does not read through throws, which is caught below as an
            // incomplete restore.
            CheckSettingsFile(settings, m.Upgrade);
        }
    } catch (const std::exception &) {
        return false;
    }
    AManifest = m;
    return true;
}

void CommitStagedRestore(const QString &ADataFolder, const TRestoreManifest &AManifest, const TSettingsProgress &AProgress) {
    // Cleaning the path makes the sibling names match the ones RecoverInterruptedRestore derives.
    const QString data = QDir::cleanPath(ADataFolder);
    const QString staged = RestoringFolderOf(data);
    const QString previous = PreviousFolderOf(data);
    step("commit");
    std::optional<hv::RegistryTransaction> transaction;
    if (AManifest.HasSettings)
        transaction.emplace();
    // The import runs before any folder moves, so if it throws, every folder stays where it was.
    if (transaction)
        importStagedSettings(*transaction, staged, AManifest, AProgress);
    step("imported");
    bool movedAside = false;
    // An absent or empty data folder is not moved aside; the empty one is removed so the staged
    // folder can be renamed onto its path.
    if (dataFolderAbsent(data)) {
        removeEmptyDir(data);
    } else {
        // A previous folder beside a data folder in use is never ours to remove.
        if (QFileInfo::exists(previous))
            fail(QStringLiteral("An earlier restore did not finish; its data folder was kept as %1").arg(previous));
        renameFolder(data, previous);
        movedAside = true;
    }
    step("aside");
    // If the swap fails, the old data folder is renamed back and the transaction is never
    // committed.
    if (!QDir().rename(staged, data)) {
        if (movedAside)
            QDir().rename(previous, data);
        fail(QStringLiteral("Could not replace the data folder %1").arg(data));
    }
    step("swapped");
    if (transaction && !transaction->Commit()) {
        // The settings store refused the import: the old diary goes back with its settings.
        if (QDir().rename(data, staged) && movedAside)
            QDir().rename(previous, data);
        fail(QStringLiteral("The restored settings could not be written"));
    }
    step("committed");
    // Runs only after the commit, so the previous folder is never removed while the settings might
    // still be the old ones.
    finishRestore(data);
}

TRestoreRecovery RecoverInterruptedRestore(const QString &ADataFolder, QString *AMessage) {
    const QString data = QDir::cleanPath(ADataFolder);
    const QString staged = RestoringFolderOf(data);
    const QString previous = PreviousFolderOf(data);
    const bool hasStaged = QFileInfo::exists(staged);
    const bool hasPrevious = QFileInfo::exists(previous);
    // No staged folder but a manifest in the data folder: the swap happened, and finishRestore or
    // the settings commit may not have.
    const bool restoredInPlace = !hasStaged && isDir(data) && QFileInfo::exists(data + QLatin1Char('/') + kRestoreManifestName);
    // Anything else, including a previous folder beside a data folder in use, is left alone.
    if (!hasStaged && !restoredInPlace && !(hasPrevious && dataFolderAbsent(data)))
        return TRestoreRecovery::None;
    auto tell = [&](const QString &AText) {
        if (AMessage)
            *AMessage = AText;
    };
    try {
        TRestoreManifest manifest;
        if (restoredInPlace) {
            // Swapped, perhaps before the settings were committed: they are imported again.
            if (parseManifest(data, manifest) && manifest.HasSettings) {
                hv::RegistryTransaction transaction;
                importStagedSettings(transaction, data, manifest, {});
                if (!transaction.Commit())
                    fail(QStringLiteral("The restored settings could not be written"));
            }
            finishRestore(data);
            tell(kCompleted);
            return TRestoreRecovery::Restored;
        }
        if (hasStaged && ReadCompleteRestore(staged, manifest)) {
            // Checked before the commit so that this message names the kept folder.
            if (hasPrevious && !dataFolderAbsent(data))
                fail(QStringLiteral("An earlier restore did not finish; its data folder was kept as %1").arg(previous));
            // No progress callback at start-up.
            CommitStagedRestore(data, manifest);
            tell(kCompleted);
            return TRestoreRecovery::Restored;
        }
        // Not complete: the diary as it was.
        if (QString why; hasStaged && !hv::RemoveOwnFolder(staged, &why))
            fail(QStringLiteral("Could not remove %1: %2").arg(staged, why));
        // Puts the old folder back when the data folder is missing or was left empty.
        if (hasPrevious && dataFolderAbsent(data)) {
            removeEmptyDir(data);
            renameFolder(previous, data);
        }
        tell(kUndone);
        return TRestoreRecovery::Undone;
    } catch (const std::exception &E) {
        tell(QStringLiteral("A restore of a backup was interrupted and could not be finished: %1\r\n"
                            "Nothing was removed; the folders beside %2 are kept.")
                 .arg(QString::fromUtf8(E.what()), data));
        return TRestoreRecovery::Failed;
    }
}

// Backup of the diary's tables and settings to a dated folder on the desktop, and the
// restore of such a folder (either generation), all or nothing.
#include "mainwindow/Form_Main_DataFiles.h"
#include "platform/core/SaveFile.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Hooks.h"
#include "foundation/Form_Info.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVRestoreUnit.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/WritableFile.h"
#include "platform/core/RenameNoReplace.h"
#include "platform/core/RemoveOwnFolder.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

const QString kBackupListName = QStringLiteral("Halvoran Backup Files.hvf");
const QString kBackupSettingsName = QStringLiteral("settings30.ini");
const QString kOldBackupSettingsName = QStringLiteral("settings.ini");
const QString kConversionsDueName = QStringLiteral(".restore-conversions-due");
// The converted tables wait here until all of them are written; the mark inside makes them whole.
const QString kConvertedFolderName = QStringLiteral(".restore-conversions");
const QString kConvertedMarkName = QStringLiteral(".whole");

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Halvoran\\RV3");
const QString kSettingsProblem =
    QStringLiteral("Problem importing backup settings.  Please contact Halvoran support.");

// The settings file of a backup could not be read through.
class ERestoreSettings : public std::runtime_error {
public:
    explicit ERestoreSettings(const std::string &AWhat) : std::runtime_error(AWhat) {}
};

// A sibling of AFolder (no trailing separator) whose name starts with a dot, so that file
// managers hide it while it is being built.
QString HiddenSibling(const QString &AFolder, const QString &ASuffix) {
    const QFileInfo info(QDir::cleanPath(AFolder));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + ASuffix;
}

// Removes what an interrupted run left at AFolder (AWhere: "where the backup is put
// together") before that work starts there. Only a folder of this user's goes,
// never through a link: anything else there is left as it is, and the work is refused.
void RemoveLeftFolder(const QString &AFolder, const QString &AWhere) {
    if (QString why; !hv::RemoveOwnFolder(AFolder, &why))
        throw std::runtime_error(QStringLiteral("What is at %1, %2, was not removed: %3. It was left as it is; move "
                                                "or remove it, then try again.")
                                     .arg(QDir::toNativeSeparators(AFolder), AWhere, why)
                                     .toStdString());
}

// Makes the folder APath in a folder that is there, in AMode where one is given (never more
// open than that while it is made, whatever the umask), else in the user's usual mode; a
// failure is said as AShown (the folder the user knows) not written, for the system's reason.
void MakeFolder(const QString &APath, const QString &AShown, std::optional<mode_t> AMode = {}) {
    const QByteArray path = QFile::encodeName(APath);
    if (::mkdir(path.constData(), AMode.value_or(0777)) != 0)
        throw hv::EFileNotWritten::Folder(AShown, qt_error_string(errno));
    if (AMode && ::chmod(path.constData(), *AMode) != 0) {
        const int error = errno;
        ::rmdir(path.constData());
        throw hv::EFileNotWritten::Folder(AShown, qt_error_string(error));
    }
}

// The mode of the folder or file APath; none where it cannot be told.
std::optional<mode_t> ModeOf(const QString &APath) {
    struct stat st {};
    if (::stat(QFile::encodeName(APath).constData(), &st) != 0)
        return std::nullopt;
    return st.st_mode & 07777;
}

// Gives the file APath, known to the user as AShown, the mode AMode where one is given.
void SetFileMode(const QString &APath, const QString &AShown, std::optional<mode_t> AMode) {
    if (AMode && ::chmod(QFile::encodeName(APath).constData(), *AMode) != 0)
        throw hv::EFileNotWritten(AShown, qt_error_string(errno));
}

// Runs AWrite, which writes the file the user knows as AShown; its failure is said as that
// file not written, for the system's reason where the error carries one, else its own words.
void Writing(const QString &AShown, const std::function<void()> &AWrite) {
    try {
        AWrite();
    } catch (const hv::EFileNotWritten &) {
        throw;
    } catch (const hv::EDatabaseError &E) {
        throw hv::EFileNotWritten(AShown, E.reason().isEmpty() ? E.message() : E.reason());
    } catch (const std::exception &E) {
        throw hv::EFileNotWritten(AShown, QString::fromUtf8(E.what()));
    }
}

// Copies a file or folder tree; throws when any part fails, naming the file as AShown (the
// place the user knows it by) with the system's reason.
void CopyTree(const QString &AFrom, const QString &ATo, const QString &AShown) {
    const QFileInfo info(AFrom);
    if (info.isDir() && !info.isSymLink()) {
        MakeFolder(ATo, AShown, ModeOf(AFrom));
        const QDir dir(AFrom);
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            CopyTree(dir.filePath(name), ATo + QLatin1Char('/') + name, AShown + QLatin1Char('/') + name);
        return;
    }
    QFile file(AFrom);
    if (!file.copy(ATo))
        throw hv::EFileNotWritten(AShown, file.errorString());
}

} // namespace

// ---- backup ---------------------------------------------------------------------------------------

QString BackupFolderName(const QString &ADesktop, TDateTime ADate) {
    return QDir::cleanPath(ADesktop) + QStringLiteral("/Halvoran Backup ") + FormatDateTime(QStringLiteral("dd mmm yyyy"), ADate);
}

std::function<void(hv::DataSet &, const QString &)> &BackupTableWriter() {
    static std::function<void(hv::DataSet &, const QString &)> writer = [](hv::DataSet &ATable, const QString &APath) {
        ATable.SaveToFile(APath);
    };
    return writer;
}

void WriteBackup(const QList<TDiaryTable> &ATables, const QString &AFolder, const QString &ADataFolder,
                 const TSettingsProgress &AProgress) {
    const QString folder = QDir::cleanPath(AFolder);
    if (QFileInfo::exists(folder))
        throw std::runtime_error(QStringLiteral("The folder %1 already exists").arg(folder).toStdString());
    const QString working = HiddenSibling(folder, QStringLiteral(".writing"));
    const QString desktop = QFileInfo(folder).absolutePath();
    RemoveLeftFolder(working, QStringLiteral("where the backup is put together"));
    // The backup shows no more than the diary's most private table: its files take the mode the
    // table files share (read by their owner), its folder that mode with search rights where
    // read rights are, and it is made so. Its owner writes in it whatever the tables' mode
    // (tables only read, 0400, still back up). A diary with no table file yet: the user's
    // usual modes.
    std::optional<mode_t> fileMode, folderMode;
    if (mode_t tables = 0; hv::SharedTableFileMode(QDir::cleanPath(ADataFolder), tables)) {
        fileMode = (tables & 0666) | S_IRUSR;
        folderMode = *fileMode | S_IWUSR | S_IXUSR | ((*fileMode & (S_IRGRP | S_IROTH)) >> 2);
    }
    // Each file is said by where it was to be: the working folder is never the user's.
    MakeFolder(working, desktop, folderMode);
    try {
        QStringList list;
        QList<QPair<QString, int>> written;   // file and the rows it must hold
        for (const TDiaryTable &t : ATables) {
            if (!t.InBackup || !t.Table)
                continue;
            // A copy: the table keeps its own file name and its mark of unsaved changes.
            Writing(folder + QLatin1Char('/') + t.FileName, [&] {
                BackupTableWriter()(*t.Table, working + QLatin1Char('/') + t.FileName);
                SetFileMode(working + QLatin1Char('/') + t.FileName, folder + QLatin1Char('/') + t.FileName, fileMode);
            });
            written.append({t.FileName, AllRows(*t.Table)});
            list << folder + QLatin1Char('/') + t.FileName;
        }
        const QString settings = working + QLatin1Char('/') + kBackupSettingsName;
        Writing(folder + QLatin1Char('/') + kBackupSettingsName, [&] {
            WriteSettingsFile(settings, kSettingsKey, AProgress);
            SetFileMode(settings, folder + QLatin1Char('/') + kBackupSettingsName, fileMode);
        });
        list << folder + QLatin1Char('/') + kBackupSettingsName;
        QByteArray bytes;
        for (const QString &line : list)
            bytes += line.toUtf8() + "\r\n";
        QString why;
        if (!hv::SaveFileWhole(working + QLatin1Char('/') + kBackupListName,
                               [&bytes](QSaveFile &AFile) { return hv::WriteAll(AFile, bytes); }, &why))
            throw hv::EFileNotWritten(folder + QLatin1Char('/') + kBackupListName, why);
        SetFileMode(working + QLatin1Char('/') + kBackupListName, folder + QLatin1Char('/') + kBackupListName, fileMode);

        // Everything read back before the folder counts as a backup.
        for (const auto &w : written) {
            hv::DataSet check;
            check.LoadFromFile(working + QLatin1Char('/') + w.first);
            if (check.RecordCount() != w.second)
                throw hv::EDatabaseError(QStringLiteral("The backup of %1 did not read back whole").arg(w.first));
        }
        if (!QFileInfo::exists(settings))
            throw std::runtime_error("The settings could not be backed up");
        CheckSettingsFile(settings, false);
        if (!hv::RenameNoReplace(QFile::encodeName(working), QFile::encodeName(folder)))
            throw hv::EFileNotWritten::Folder(desktop, qt_error_string(errno));
    } catch (...) {
        hv::RemoveOwnFolder(working);
        throw;
    }
}

// ---- restore --------------------------------------------------------------------------------------

namespace {

// Whether the backup folder has an entry of that name; one that is not a regular file of the
// folder itself (a link, a folder, a device) is refused, so that nothing outside the chosen
// folder ever replaces the diary.
bool BackupHasFile(const QString &APath) {
    const QFileInfo info(APath);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (info.isSymLink() || !info.isFile())
        throw std::runtime_error(
            QStringLiteral("The backup file %1 is not a regular file of the backup folder").arg(APath).toStdString());
    return true;
}

} // namespace

TRestoreResult RestoreDataFolder(const QList<TDiaryTable> &ATables, const QString &AFolder,
                                 const QString &ADataFolder, const std::function<void()> &AStep) {
    const QString source = QDir::cleanPath(AFolder) + QLatin1Char('/');
    const QString data = QDir::cleanPath(ADataFolder);
    TRestoreResult result;
    result.OldGeneration = BackupHasFile(source + kOldBackupSettingsName);
    auto step = [&](const char *AName) {
        if (AStep)
            AStep();
        if (RestoreStepHook())
            RestoreStepHook()(AName);
    };

    // 1. Every table the backup holds, loaded whole; null where the table stays as it stands.
    std::vector<std::unique_ptr<hv::DataSet>> restored(size_t(ATables.size()));
    for (int i = 0; i < ATables.size(); ++i) {
        const TDiaryTable &t = ATables[i];
        if (!t.Table || !t.InBackup)
            continue;
        if (result.OldGeneration) {
            for (const QString &name : t.OldBackupFiles)
                if (BackupHasFile(source + name))
                    restored[size_t(i)] = ReadUpgradeCopy(*t.Table, source + name);
        } else if (BackupHasFile(source + t.FileName)) {
            restored[size_t(i)] = NewTableLike(*t.Table);
            restored[size_t(i)]->LoadFromFile(source + t.FileName);
        } else {
            for (const QString &name : t.OlderFiles)
                if (BackupHasFile(source + name)) {
                    restored[size_t(i)] = ReadUpgradeCopy(*t.Table, source + name);
                    break;
                }
        }
        step("read");
    }

    // 2. The settings, read through before anything changes.
    const QString settings = source + (result.OldGeneration ? kOldBackupSettingsName : kBackupSettingsName);
    if (BackupHasFile(settings)) {
        try {
            CheckSettingsFile(settings, result.OldGeneration);
        } catch (const std::exception &E) {
            throw ERestoreSettings(E.what());
        }
        result.SettingsFile = settings;
    }

    // 3. The new data folder beside the old one, every file loaded back, the settings file
    // beside them and, last, the manifest that makes it a whole restore.
    const QString fresh = RestoringFolderOf(data);
    const QString previous = PreviousFolderOf(data);
    // A swap that was cut short leaves the earlier diary there: never ours to remove.
    if (QFileInfo::exists(previous))
        throw std::runtime_error(
            QStringLiteral("An earlier restore did not finish; its data folder was kept as %1").arg(previous).toStdString());
    RemoveLeftFolder(fresh, QStringLiteral("where the restored diary is put together"));
    TRestoreManifest manifest;
    // Each file is said by its place in the data folder: the folder built beside it is never
    // the user's.
    const auto shown = [&data](const QString &AName) { return data + QLatin1Char('/') + AName; };
    try {
        // The diary's folder keeps its mode, and each table its own (DataSet::SaveToFile).
        MakeFolder(fresh, QFileInfo(data).absolutePath(), ModeOf(data));
        QStringList tableFiles;
        for (int i = 0; i < ATables.size(); ++i) {
            const TDiaryTable &t = ATables[i];
            tableFiles << t.FileName;
            if (hv::DataSet *rows = restored[size_t(i)] ? restored[size_t(i)].get() : t.Table) {
                Writing(shown(t.FileName), [&] {
                    WriteTableVerified(*rows, fresh + QLatin1Char('/') + t.FileName, shown(t.FileName));
                });
                manifest.Tables.append({t.FileName, AllRows(*rows)});
            }
            step("staged");
        }
        const QDir dir(data);
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            // A journal a killed save left would be played into the freshly written table.
            if (name != kRestoreManifestName && name != kRestoreSettingsName && name != kConversionsDueName
                && name != kConvertedFolderName
                && !name.endsWith(QLatin1String("-journal"))
                && (!tableFiles.contains(name) || !QFileInfo::exists(fresh + QLatin1Char('/') + name)))
                CopyTree(dir.filePath(name), fresh + QLatin1Char('/') + name, shown(name));
        step("copied");
        // The files of the restore's own are hidden: said as the data folder.
        const auto staging = [&data](const std::function<void()> &AWrite) {
            try {
                AWrite();
            } catch (const hv::EFileNotWritten &E) {
                throw hv::EFileNotWritten::Folder(data, E.reason());
            }
        };
        if (!result.SettingsFile.isEmpty()) {
            staging([&] { StageRestoreSettings(fresh, result.SettingsFile); });
            manifest.HasSettings = true;
            manifest.Upgrade = result.OldGeneration;
            // The older generation's conversions run on the restored tables after the swap;
            // this mark comes in with them and goes when they are done, so a restore cut
            // short there finishes them at the next start.
            if (result.OldGeneration) {
                QString why;
                if (!hv::SaveFileWhole(fresh + QLatin1Char('/') + kConversionsDueName,
                                       [](QSaveFile &) { return true; }, &why))
                    throw hv::EFileNotWritten::Folder(data, why);
            }
        }
        step("settings staged");
        staging([&] { WriteRestoreManifest(fresh, manifest); });
        step("manifest");

        // 4. The settings in one transaction, the swap, and only then the commit: the previous
        // folder is kept until the new one is in place with its settings.
        CommitStagedRestore(data, manifest);
    } catch (...) {
        hv::RemoveOwnFolder(fresh);
        throw;
    }
    return result;
}

namespace {

// One row per value name under the key: AField and Description the name, Colour white,
// AZeroFields 0. A name the table holds already is not added again; every error is ignored
// (a missing key).
void ImportNamesFromRegistry(const QString &AKey, hv::DataSet *ATable, const QString &AField,
                             const QStringList &AZeroFields) {
    try {
        hv::Registry reg;
        if (!ATable || !reg.OpenKeyReadOnly(AKey))
            return;
        for (const QString &name : reg.GetValueNames()) {
            try {
                if (ATable->Locate(AField, name))
                    continue;
                ATable->Append();
                ATable->FieldByName(AField)->SetAsString(name);
                ATable->FieldByName(QStringLiteral("Colour"))->SetAsInteger(0xFFFFFF);
                ATable->FieldByName(QStringLiteral("Description"))->SetAsString(name);
                for (const QString &f : AZeroFields)
                    ATable->FieldByName(f)->SetAsInteger(0);
                ATable->Post();
            } catch (const std::exception &) {
                ATable->Cancel();
            }
        }
    } catch (const std::exception &) {
    }
}

void RestoreStep(const char *AName) {
    if (RestoreStepHook())
        RestoreStepHook()(AName);
}

// Moves every converted table of AStaged over its file in AData, then removes AStaged.
void MoveConvertedTables(const QString &AData, const QString &AStaged) {
    const QDir dir(AStaged);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name == kConvertedMarkName)
            continue;
        if (std::rename(QFile::encodeName(dir.filePath(name)).constData(), QFile::encodeName(AData + name).constData())
            != 0)
            throw hv::EDatabaseError(QStringLiteral("The table file '%1' could not be written").arg(AData + name));
        RestoreStep("converted table moved");
    }
    hv::RemoveOwnFolder(AStaged);
}

} // namespace

void ImportTypeNamesFromRegistry() {
    ImportNamesFromRegistry(QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\Group\\Items"),
                            dmHalvoran ? dmHalvoran->cdsTypes : nullptr, QStringLiteral("Type"),
                            {QStringLiteral("HRLower"), QStringLiteral("HRUpper"), QStringLiteral("PowerLower"),
                             QStringLiteral("PowerUpper")});
}

void ImportEventNamesFromRegistry() {
    ImportNamesFromRegistry(QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\Event\\Items"),
                            dmHalvoran ? dmHalvoran->cdsEvents : nullptr, QStringLiteral("Event"), {});
}

void RestoreOldBackup(const QString &AFolder) {
    const QString settings = QDir::cleanPath(AFolder) + QLatin1Char('/') + kOldBackupSettingsName;
    // Its settings came in with the restored folder.
    if (!QFileInfo::exists(settings))
        return;
    RunOldBackupConversions();
}

void ResumeOldBackupConversions() {
    if (dmHalvoran && QFileInfo::exists(GetDataFolder() + kConversionsDueName))
        RunOldBackupConversions();
}

void RunOldBackupConversions() {
    RestoreStep("converting");
    const QString data = GetDataFolder();
    const QString staged = data + kConvertedFolderName;
    // The restored programme, type and event tables take what the older settings kept.
    THVDataSet *tables[] = {dmHalvoran->cdsProgrammes, dmHalvoran->cdsProgrammeWeeks,
                            dmHalvoran->cdsProgrammeExercises, dmHalvoran->cdsTypes, dmHalvoran->cdsEvents};
    auto reload = [&tables] {
        for (THVDataSet *t : tables)
            if (QFileInfo::exists(t->FileName()))
                t->LoadFromFile(t->FileName());
    };
    // The converted tables are written as one unit: first all of them beside the diary, then
    // the mark that makes them whole, then each over its file. A run cut short before the
    // mark starts again from the restored tables; one cut short after it only moves what is
    // left, so a second run never adds the same rows twice.
    if (!QFileInfo::exists(staged + QLatin1Char('/') + kConvertedMarkName)) {
        RemoveLeftFolder(staged, QStringLiteral("where the converted tables are put together"));
        reload();
        if (dmHalvoran->cdsProgrammes->IsEmpty()) {
            if (dmHalvoran->DoMultiProgrammesExist())
                dmHalvoran->ConvertMultiProgrammes();
            else if (dmHalvoran->DoSingleProgrammesExist())
                dmHalvoran->ConvertSingleProgrammes();
        }
        ImportTypeNamesFromRegistry();
        ImportEventNamesFromRegistry();
        if (!QDir().mkpath(staged))
            throw std::runtime_error(QStringLiteral("Could not create folder %1").arg(staged).toStdString());
        for (THVDataSet *t : tables)
            if (t->ChangedSinceSave()) {
                WriteTableVerified(*t, staged + QLatin1Char('/') + QFileInfo(t->FileName()).fileName(), t->FileName());
                RestoreStep("converted table written");
            }
        QSaveFile mark(staged + QLatin1Char('/') + kConvertedMarkName);
        if (!mark.open(QIODevice::WriteOnly) || !mark.commit())
            throw std::runtime_error(QStringLiteral("Could not write to %1").arg(staged).toStdString());
        RestoreStep("converted tables whole");
    }
    MoveConvertedTables(data, staged);
    reload();
    QFile::remove(data + kConversionsDueName);
}

// ---- the commands ------------------------------------------------------------------------------------

namespace {

// The busy state of both commands: cursor, information window, status text and progress.
class TBusy {
public:
    TBusy(TfrmMain *AForm, const QString &ATitle, const QString &AText, const QString &AStatus, int AMax)
        : FForm(AForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowInfoPopupNonModal(ATitle, AText);
        AForm->StatusText(AStatus);
        AForm->dxmStatusProgress->setMaximum(AMax);
        AForm->dxmStatusProgress->setValue(0);
        AForm->repaint();
    }
    ~TBusy() { Finish(); }
    void Finish() {
        if (FDone)
            return;
        FDone = true;
        FForm->dxmStatusProgress->setValue(FForm->dxmStatusProgress->maximum());
        FForm->StatusText(QString());
        QApplication::restoreOverrideCursor();
        CloseInfoPopup();
        if (FForm->ActivePage() == apPlanner || FForm->ActivePage() == apLog)
            if (QWidget *page = FForm->Page(FForm->ActivePage()))
                page->update();
    }
    TSettingsProgress Progress() const {
        return [bar = FForm->dxmStatusProgress](int APosition, int AMaximum) {
            bar->setMaximum(AMaximum);
            bar->setValue(APosition);
        };
    }

private:
    TfrmMain *FForm;
    bool FDone = false;
};

// The tables among ATables whose files were there but could not be read when they were
// opened (AInBackup: only those a backup holds), one line each with why: their rows are not
// in this program, so nothing is made of them.
QString TablesNotReadOf(const QList<TDiaryTable> &ATables, bool AInBackup) {
    QStringList lines;
    for (const TDiaryTable &t : ATables) {
        const auto *table = dynamic_cast<const THVDataSet *>(t.Table);
        if (table && table->NotRead() && (t.InBackup || !AInBackup))
            lines << t.FileName + QStringLiteral(": ") + table->NotReadWhy();
    }
    return lines.join(QStringLiteral("\r\n"));
}

const QString kBackupNotMade = QStringLiteral(
    "The backup was not made. Your diary and settings are as they were, and no part of this backup was left on "
    "the desktop.\r\n\r\n");
const QString kBackupNotRestored =
    QStringLiteral("The backup was not restored. Your diary and settings are as they were.\r\n\r\n");
const QString kConversionsNotDone =
    QStringLiteral("The backup was restored, but the conversion of the older backup's programmes, types and events "
                   "did not finish; it is finished when the Runvale is started again.\r\n\r\n");

// What went wrong, for a box: the file and the system's reason where the error names them.
QString FailureText(const std::exception &AError) {
    if (const auto *file = dynamic_cast<const hv::EFileNotWritten *>(&AError))
        return file->text();
    return QString::fromUtf8(AError.what());
}

// The data-bound tables whose controls rest during a restore.
QList<hv::DataSet *> BoundTables(TfrmMain *AForm) {
    QList<hv::DataSet *> out;
    if (TExerciseTables *t = AForm->Tables())
        for (hv::DataSet *d : {static_cast<hv::DataSet *>(t->cdsMaster), static_cast<hv::DataSet *>(t->cdsPlanner),
                               static_cast<hv::DataSet *>(t->cdsChart), static_cast<hv::DataSet *>(t->cdsHeart),
                               static_cast<hv::DataSet *>(t->cdsDetail)})
            if (d)
                out << d;
    if (dmHalvoran)
        out << dmHalvoran->cdsSport << dmHalvoran->cdsUser << dmHalvoran->cdsStatistics;
    return out;
}

} // namespace

void actToolsBackupExecute(TfrmMain *AForm) {
    if (const QString notRead = TablesNotReadOf(DiaryTables(AForm), true); !notRead.isEmpty()) {
        MessageDlg(QStringLiteral("The backup was not made: these table files of your diary could not be read when "
                                  "they were opened, so their rows are not in this program and a backup would hold "
                                  "them empty:\r\n\r\n%1\r\n\r\nStart the Halvoran Runvale again once they can be "
                                  "read, and make the backup then.")
                       .arg(notRead),
                   mtWarning, mbOK);
        return;
    }
    const QString desktop = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    const QString folder = BackupFolderName(desktop, Now());
    if (QFileInfo::exists(folder)) {
        MessageDlg(QStringLiteral("A backup already exists for today please move or rename the folder on your desktop "
                                  "and try again."),
                   mtWarning, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Backup will create a new folder on your desktop containing a number of files.\r\n"
                                  "Copy the folder to CD, DVD, BD, USB Key or other storage device.\r\n\r\n"
                                  "Heart rate files will not be backed up, copy them from \r\n") +
                       GetFilesFolder() + QStringLiteral("\r\n\r\nDo you wish to proceed?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    AForm->repaint();
    // Tried as the backup will write, not told by the permission bits.
    QDir().mkpath(desktop);
    if (QString why; !hv::CheckWritable(folder, why)) {
        MessageDlg(QStringLiteral("Could not create backup, please contact Halvoran support.\r\n\r\n") +
                       hv::EFileNotWritten::Folder(desktop, why).text(),
                   mtWarning, mbOK);
        return;
    }
    bool done = false;
    try {
        TBusy busy(AForm, QStringLiteral("Backing up..."),
                   QStringLiteral("The backup may take a few minutes depending on the number of Exercises, Programmes "
                                  "and Custom Views.  Please wait..."),
                   QStringLiteral("Performing backup.  Please wait..."), 2000);
        // The settings the running window holds (options, views, zone colours) go into the
        // store first, so that the backup has what the user sees.
        WriteWindowSettings(AForm);
        WriteBackup(DiaryTables(AForm), folder, GetDataFolder(), busy.Progress());
        busy.Finish();
        done = true;
        MessageDlg(QStringLiteral("Backup process completed successfully."), mtInformation, mbOK);
        AForm->dxmStatusProgress->setValue(0);
    } catch (const std::exception &E) {
        // The busy state has gone with the try block.
        AForm->dxmStatusProgress->setValue(0);
        if (!done)
            MessageDlg(kBackupNotMade + FailureText(E), mtError, mbOK);
    } catch (...) {
        AForm->dxmStatusProgress->setValue(0);
        if (!done)
            HandleApplicationException(AForm, std::current_exception());
    }
}

void actImportBackupExecute(TfrmMain *AForm) {
    // A restore writes every table it does not take from the backup as it stands here.
    if (const QString notRead = TablesNotReadOf(DiaryTables(AForm), false); !notRead.isEmpty()) {
        MessageDlg(QStringLiteral("The backup was not restored, and nothing has been changed: these table files of "
                                  "your diary could not be read when they were opened, so their rows are not in this "
                                  "program:\r\n\r\n%1\r\n\r\nStart the Halvoran Runvale again once they can be "
                                  "read, and restore the backup then.")
                       .arg(notRead),
                   mtWarning, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("This will remove your existing data and settings, and replace it with the backup "
                                  "data.\n\r\n\rHeart rate files should be copied to\r\n%1\r\n\r\nDo you wish to proceed?")
                       .arg(GetFilesFolder()),
                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    // Backups are made on the desktop: look there first.
    if (AForm->dlgOpenBackup.InitialDir.isEmpty())
        AForm->dlgOpenBackup.InitialDir = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    if (!AForm->dlgOpenBackup.Execute())
        return;
    const QString folder = QFileInfo(AForm->dlgOpenBackup.FileName).absolutePath() + QLatin1Char('/');
    const QList<TDiaryTable> tables = DiaryTables(AForm);
    const QList<hv::DataSet *> bound = BoundTables(AForm);
    for (hv::DataSet *d : bound)
        d->DisableControls();
    struct TEnable {
        QList<hv::DataSet *> tables;
        ~TEnable() {
            for (hv::DataSet *d : tables)
                d->EnableControls();
        }
    } enable{bound};

    std::exception_ptr failure;
    bool swapped = false;
    {
        TBusy busy(AForm, QStringLiteral("Restoring backup..."),
                   QStringLiteral("The restoration may take a few minutes depending on the number of Exercises, "
                                  "Programmes and Custom Views.  Please wait..."),
                   QStringLiteral("Restoring backup.  Please wait..."), int(2 * tables.size()));
        int position = 0;
        try {
            const TRestoreResult result = RestoreDataFolder(tables, folder, GetDataFolder(), [&] {
                AForm->dxmStatusProgress->setValue(++position);
            });
            swapped = true;
            // The restored files are the diary now: the tables in memory never write over them.
            if (result.OldGeneration)
                RestoreOldBackup(folder);
        } catch (const ERestoreSettings &) {
            failure = nullptr;
            busy.Finish();
            MessageDlg(kSettingsProblem, mtError, mbOK);
            AForm->dxmStatusProgress->setValue(0);
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (swapped) {
            for (const TDiaryTable &t : tables)
                if (t.Table)
                    t.Table->SetFileName(QString());
            // Nothing written on the way out replaces the backup's settings.
            hv::Registry::HoldWrites(true);
        }
    }
    // What failed is said first; a restore that took its place then asks for the restart.
    bool failureSaid = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &E) {
            MessageDlg((swapped ? kConversionsNotDone : kBackupNotRestored) + FailureText(E), mtError, mbOK);
            failureSaid = true;
        } catch (...) {
        }
    }
    if (swapped)
        MessageDlg(QStringLiteral("You will need to restart the Runvale to complete the restoration process."),
                   mtInformation, mbOK);
    AForm->dxmStatusProgress->setValue(0);
    if (failure && !failureSaid)
        HandleApplicationException(AForm, failure);
    if (swapped) {
        Options.ConfirmExit = false;
        AForm->close();
    }
}

// ---- installation -------------------------------------------------------------------------------------

void InstallDataFileCommands() {
    TfrmMain::UpgradeDataFilesHook() = UpgradeDataFiles;
    TfrmMain::Hooks().PageBuilders.append([](TfrmMain *AForm) {
        auto hint = [](QAction *AAction, const QString &AText) {
            AAction->setToolTip(AText);
            AAction->setStatusTip(AText);
        };
        AForm->actToolsBackup->setText(QStringLiteral("&Create Backup"));
        hint(AForm->actToolsBackup, QStringLiteral("Backup data and settings"));
        AForm->actImportBackup->setText(QStringLiteral("&Restore Backup"));
        hint(AForm->actImportBackup, QStringLiteral("Restore data and settings from a Backup"));
        AForm->dlgOpenBackup.Title = QStringLiteral("Restore data and settings");
        AForm->dlgOpenBackup.Filter = QStringLiteral("Halvoran Runvale Backup File|*.hvf");
        AForm->dlgOpenBackup.DefaultExt = QStringLiteral("hvf");
        QObject::connect(AForm->actToolsBackup, &QAction::triggered, AForm, [AForm] { actToolsBackupExecute(AForm); });
        QObject::connect(AForm->actImportBackup, &QAction::triggered, AForm, [AForm] { actImportBackupExecute(AForm); });
        if (hv::RibbonTab *tools = AForm->Ribbon()->tab(QStringLiteral("Tools")))
            if (hv::RibbonGroup *data = tools->group(QStringLiteral("Data"))) {
                data->addSmallButton(AForm->actToolsBackup);
                data->addSmallButton(AForm->actImportBackup);
            }
    });
}

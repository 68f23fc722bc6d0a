// Upgrade of older table files, backup to the desktop and restore, each all or nothing.
#include "mainwindow/Form_Main_DataFiles.h"
#include "LogFixture.h"
#include "foundation/HVErrorForm.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVPanels.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ribbon.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QDirIterator>
#include <QProgressBar>
#include <QToolButton>
#include <cerrno>
#include <sys/stat.h>

namespace {

using logtest::At;

const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

QByteArray Bytes(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &APath, const QByteArray &ABytes) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// Every file of a folder tree with its bytes.
QMap<QString, QByteArray> Snapshot(const QString &AFolder) {
    QMap<QString, QByteArray> out;
    const QDir dir(AFolder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        out.insert(info.fileName(), Bytes(info.filePath()));
    return out;
}

// An exercise file of an older generation: a few of today's fields and one field the
// current table no longer has; every row's comment names the file.
void WriteOldExercises(const QString &APath, int ARows, const QString &AComment) {
    hv::DataSet old;
    old.AddField("Key", hv::FieldType::LargeInt);
    old.AddField("DateTime", hv::FieldType::DateTime);
    old.AddField("Person", hv::FieldType::String, 32);
    old.AddField("Comment", hv::FieldType::Memo);
    old.AddField("Retired", hv::FieldType::Integer);
    old.CreateDataSet();
    for (int i = 0; i < ARows; ++i)
        old.AppendRecord({qlonglong(1000000000 + i), At(2009, 5, 1 + i), "Ann", AComment, 7});
    old.SaveToFile(APath);
}

std::unique_ptr<hv::DataSet> NewMaster(const QString &AFileName) {
    auto t = std::make_unique<hv::DataSet>();
    TExerciseTables::DeclareMasterFields(*t);
    t->CreateDataSet();
    t->SetFileName(AFileName);
    return t;
}

QStringList Comments(hv::DataSet &ATable) {
    QStringList out;
    for (ATable.First(); !ATable.Eof(); ATable.Next())
        out << ATable.FieldByName("Comment")->AsString();
    return out;
}

} // namespace

// ---- upgrade -------------------------------------------------------------------------------------

TEST(DataFileUpgrade, CopiesThePreferredOlderFileOnceAndOnlyWithoutTheCurrentOne) {
    struct Case {
        const char *name;
        bool with31, with30, with41;
        QStringList comments;
    } cases[] = {
        {"31 and 30", true, true, false, {"31", "31"}},
        {"30 only", false, true, false, {"30", "30", "30"}},
        {"41 present", true, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(GetDataFolder()).removeRecursively();
        const QString data = GetDataFolder();
        if (c.with31) WriteOldExercises(data + "exercises31.hvd", 2, "31");
        if (c.with30) WriteOldExercises(data + "exercises30.hvd", 3, "30");
        if (c.with41) NewMaster(data + "exercises41.hvd")->SaveToFile();
        const QByteArray old31 = Bytes(data + "exercises31.hvd");

        auto master = NewMaster(data + "exercises41.hvd");
        EXPECT_EQ(UpgradeExercises(master.get(), data), !c.with41);
        EXPECT_EQ(Comments(*master), c.comments);
        // Fields the old file lacks stay empty; its own extra field is dropped.
        if (!c.with41) {
            EXPECT_TRUE(master->FieldByName("Sport")->IsNull());
            EXPECT_EQ(master->FieldByName("Person")->AsString(), "Ann");
        }
        EXPECT_EQ(Bytes(data + "exercises31.hvd"), old31);   // old files stay untouched
        EXPECT_FALSE(QFileInfo::exists(data + "exercises41.hvd.writing"));

        // The next start finds the current file and copies nothing.
        auto again = NewMaster(data + "exercises41.hvd");
        again->LoadFromFile();
        EXPECT_FALSE(UpgradeExercises(again.get(), data));
        EXPECT_EQ(Comments(*again), c.comments);
    }
}

TEST(DataFileUpgrade, AnOldFileThatDoesNotLoadWritesNothingAndALaterStartUpgrades) {
    const QString data = GetDataFolder();
    WriteBytes(data + "exercises31.hvd", "not a table file at all");
    {
        auto master = NewMaster(data + "exercises41.hvd");
        QStringList errors;
        EXPECT_FALSE(UpgradeExercises(master.get(), data, [&](std::exception_ptr AError) {
            try { std::rethrow_exception(AError); } catch (const std::exception &E) { errors << E.what(); }
        }));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(master->IsEmpty());
        // Without the error handler the error reaches the caller.
        auto other = NewMaster(data + "exercises41.hvd");
        EXPECT_THROW(UpgradeExercises(other.get(), data), std::exception);
        other->SetWriteMissingFile(false);
    }   // closing the empty table writes no current file over the old diary
    EXPECT_FALSE(QFileInfo::exists(data + "exercises41.hvd"));
    EXPECT_EQ(Bytes(data + "exercises31.hvd"), QByteArray("not a table file at all"));

    WriteOldExercises(data + "exercises31.hvd", 4, "31");
    auto master = NewMaster(data + "exercises41.hvd");
    EXPECT_TRUE(UpgradeExercises(master.get(), data));
    EXPECT_EQ(master->RecordCount(), 4);
}

TEST(DataFileUpgrade, MeasurementDaysAreMarkedForTheCurrentAthleteOnly) {
    TdmHalvoran dm;
    for (const char *name : {"Ann", "Bob"})
        dm.cdsUser->AppendRecord({QString::fromLatin1(name)});
    hv::DataSet *m = dm.cdsStatistics;
    auto add = [&](const QString &AName, TDateTime ADate, const char *AField, const QVariant &AValue) {
        m->Append();
        m->FieldByName("Name")->SetAsString(AName);
        m->FieldByName("Date")->SetAsDateTime(ADate);
        if (AField) m->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
        m->Post();
    };
    dm.cdsUser->Locate("Name", "Ann");
    add("Ann", At(2010, 1, 1), "Weight", 71.5);
    add("Ann", At(2010, 1, 2), nullptr, {});
    add("Ann", At(2010, 1, 3), "Notes", "felt tired");
    add("Ann", At(2010, 1, 4), "RestHR", 48);
    dm.cdsUser->Locate("Name", "Bob");
    add("Bob", At(2010, 1, 5), "Weight", 80.0);
    dm.cdsUser->Locate("Name", "Ann");

    QStringList marks;
    MarkMeasurementDays(m, [&](const QString &AAthlete, TDateTime ADate, bool AFlag) {
        marks << QStringLiteral("%1 %2 %3").arg(AAthlete).arg(int(ADate)).arg(AFlag);
    });
    const int d = int(At(2010, 1, 1));
    EXPECT_EQ(marks, QStringList({QStringLiteral("Ann %1 1").arg(d), QStringLiteral("Ann %1 0").arg(d + 1),
                                  QStringLiteral("Ann %1 1").arg(d + 2), QStringLiteral("Ann %1 1").arg(d + 3)}));
    EXPECT_EQ(m->RecNo(), 1);
    EXPECT_FALSE(m->ControlsDisabled());
}

// ---- the main window ---------------------------------------------------------------------------------

namespace {

struct DataFilesWindow : logtest::LogWindow {
    QString desktop;
    QStringList errors;   // what reached the application's error window
    void SetUp() override {
        LogWindow::SetUp();
        SetModalRunner([this](QDialog *ADialog) {
            if (auto *e = qobject_cast<TfrmHVError *>(ADialog))
                errors << e->lblErrorMessage->Text();
            return int(mrCancel);
        });
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        InstallDataFileCommands();
        desktop = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    }
    void TearDown() override {
        hv::Registry::HoldWrites(false);
        TfrmMain::UpgradeDataFilesHook() = {};
        BackupTableWriter() = [](hv::DataSet &ATable, const QString &APath) { ATable.SaveToFile(APath); };
        Options.ConfirmExit = false;
        LogWindow::TearDown();
    }
    QString TodaysFolder() const { return BackupFolderName(desktop, Now()); }
    // Runs the backup command answering Yes to its question.
    void Backup() {
        hvtest::dialogs().answer(mrYes);
        form->actToolsBackup->trigger();
    }
    // Runs the restore command on the backup in AFolder, answering Yes to its question.
    void RestoreFrom(const QString &AFolder) {
        hvtest::dialogs().answer(mrYes);
        hvtest::dialogs().answerFiles({AFolder + "/" + kBackupListName});
        form->actImportBackup->trigger();
    }
    // How a backup and a restore that failed begin their box.
    const QString notMade = "The backup was not made. Your diary and settings are as they were, and no part of this "
                            "backup was left on the desktop.\r\n\r\n";
    const QString notRestored = "The backup was not restored. Your diary and settings are as they were.\r\n\r\n";
    int tabIndexAtRestart = -1;   // the page stored when the run ended
    // The window and data module gone as at the end of a run, and started again.
    void Restart() {
        form.reset();
        frmMain = nullptr;
        dm.reset();
        hv::Registry::HoldWrites(false);
        tabIndexAtRestart = RegReadInteger(kOptions, "TabIndex", -1);
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::UpgradeDataFilesHook() = {};
        InstallPlanner();
        InstallLogPage();
        InstallDataFileCommands();
        Options.ConfirmExit = false;
        dm = std::make_unique<TdmHalvoran>();
        Show();
    }
};

} // namespace

TEST_F(DataFilesWindow, TheToolsTabCarriesBothCommandsAndTheUpgradeRunsAtFirstShow) {
    // An older data folder: exercises and athletes of the older generation.
    dm.reset();
    const QString data = GetDataFolder();
    WriteOldExercises(data + "exercises31.hvd", 3, "kept");
    {
        hv::DataSet athletes;
        athletes.AddField("Name", hv::FieldType::String, 64);
        athletes.CreateDataSet();
        athletes.AppendRecord({"Old Ann"});
        athletes.SaveToFile(data + "athletes30.hvd");
    }
    QFile::remove(data + "athletes40.hvd");
    dm = std::make_unique<TdmHalvoran>();
    Show();
    EXPECT_EQ(form->actToolsBackup->text(), "&Create Backup");
    EXPECT_EQ(form->actToolsBackup->statusTip(), "Backup data and settings");
    EXPECT_EQ(form->actImportBackup->text(), "&Restore Backup");
    EXPECT_EQ(form->actImportBackup->statusTip(), "Restore data and settings from a Backup");
    EXPECT_EQ(form->dlgOpenBackup.Title, "Restore data and settings");
    EXPECT_EQ(form->dlgOpenBackup.Filter, "Halvoran Runvale Backup File|*.hvf");
    hv::RibbonGroup *group = form->Ribbon()->tab("Tools")->group("Data");
    ASSERT_NE(group, nullptr);
    QList<QAction *> actions;
    for (QToolButton *b : group->findChildren<QToolButton *>())
        actions << b->defaultAction();
    EXPECT_TRUE(actions.contains(form->actToolsBackup));
    EXPECT_TRUE(actions.contains(form->actImportBackup));

    EXPECT_EQ(Tables().cdsMaster->RecordCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(data + "exercises41.hvd"));
    EXPECT_TRUE(dm->cdsUser->Locate("Name", "Old Ann"));
}

TEST_F(DataFilesWindow, ABackupWritesSixteenFilesOnceADayAndKeepsUnsavedChanges) {
    Options.ConfirmExit = false;
    AddAthlete("Ann");
    ASSERT_TRUE(dm->SetLoginPassword("Ann", "pw-Zq81x!"));
    Show();
    AddExercise(At(2015, 4, 14), "Run", 1, 10, "Ann", "before backup");
    Backup();
    const QString folder = TodaysFolder();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files.size(), 16);
    const QByteArray list = Bytes(folder + "/" + kBackupListName);
    const QList<QByteArray> lines = list.split('\n');
    ASSERT_EQ(lines.size(), 16);   // fifteen lines, each ending in CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines.first(), (folder + "/exercises41.hvd\r").toUtf8());
    EXPECT_EQ(lines.at(14), (folder + "/settings30.ini\r").toUtf8());
    EXPECT_EQ(lines.at(8), (folder + "/zones30.hvd\r").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(folder + "/pzones41.hvd"));
    // The copy holds the new exercise; the password is in no file of it.
    hv::DataSet copy;
    copy.LoadFromFile(folder + "/exercises41.hvd");
    EXPECT_EQ(copy.RecordCount(), 1);
    for (const QString &f : files)
        EXPECT_FALSE(Bytes(folder + "/" + f).contains("pw-Zq81x!")) << f.toStdString();
    // Only the backup folder is on the desktop, no working folder.
    EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    // A second backup on the same day is refused and writes nothing.
    const auto before = Snapshot(folder);
    hvtest::dialogs().shown.clear();
    form->actToolsBackup->trigger();
    ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "A backup already exists for today please move or rename the folder on your desktop and try again.");
    EXPECT_EQ(Snapshot(folder), before);

    // The exercise was never saved to the data folder: it still is at close.
    form.reset();
    frmMain = nullptr;
    hv::DataSet saved;
    saved.LoadFromFile(GetDataFolder() + "exercises41.hvd");
    EXPECT_EQ(saved.RecordCount(), 1);
}

TEST_F(DataFilesWindow, AFailedBackupLeavesNoFolderAndNoSuccessMessage) {
    Show();
    int written = 0;
    BackupTableWriter() = [&](hv::DataSet &ATable, const QString &APath) {
        if (++written == 9)
            throw std::runtime_error("disk full");
        ATable.SaveToFile(APath);
    };
    Backup();
    EXPECT_EQ(written, 9);
    // Said in a plain box, by the file where it was to be and why; the error window stays shut.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    EXPECT_EQ(hvtest::dialogs().lastText(), "The backup was not made. Your diary and settings are as they were, and "
                                            "no part of this backup was left on the desktop.\r\n\r\nThe file " +
                                                TodaysFolder() + "/zones30.hvd cannot be written: disk full");
    EXPECT_FALSE(hvtest::dialogs().texts().contains("Backup process completed successfully."));
    EXPECT_TRUE(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(form->StatusPanelText().isEmpty());
    EXPECT_EQ(form->dxmStatusProgress->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Nothing blocks the next attempt the same day.
    BackupTableWriter() = [](hv::DataSet &ATable, const QString &APath) { ATable.SaveToFile(APath); };
    Backup();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
}

TEST_F(DataFilesWindow, ARestoreReplacesDataAndSettingsAndTheNextStartShowsThem) {
    AddAthlete("Ann");
    ASSERT_TRUE(dm->SetLoginPassword("Ann", "pw-Zq81x!"));
    Show();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "in the backup");
    RegWriteString(kOptions, "Marker", "backup");
    Backup();
    const QString list = TodaysFolder() + "/" + kBackupListName;

    AddExercise(At(2015, 4, 14), "Run", 1, 12, "Ann", "added later");
    RegWriteString(kOptions, "Marker", "later");
    form->SetActivePage(apPlanner);   // stored at close unless the restore holds it
    Options.ConfirmExit = true;
    hvtest::dialogs().shown.clear();
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({list});
    form->actImportBackup->trigger();
    const QStringList texts = hvtest::dialogs().texts();
    EXPECT_EQ(texts.last(), "You will need to restart the Runvale to complete the restoration process.");
    EXPECT_FALSE(texts.contains("Exit now?"));
    EXPECT_EQ(hvtest::dialogs().shown.at(1).caption, "Restore data and settings");
    EXPECT_FALSE(form->isVisible());

    Restart();
    EXPECT_EQ(Comments(*Tables().cdsMaster), QStringList{"in the backup"});
    EXPECT_EQ(RegReadString(kOptions, "Marker", ""), "backup");
    EXPECT_EQ(tabIndexAtRestart, int(apLog));
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "pw-Zq81x!");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(GetDataFolder().chopped(1)).absolutePath() + "/.Data.previous"));
}

TEST_F(DataFilesWindow, AFailedRestoreChangesNothingAndTheProgramKeepsRunning) {
    Show();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "current");
    Tables().cdsMaster->SaveToFile();
    RegWriteString(kOptions, "Marker", "current");
    struct Case {
        const char *name;
        const char *file;
        QByteArray bytes;
        QString message;   // the last message, or how it starts
    } cases[] = {
        {"damaged exercises", "exercises41.hvd", "garbage",
         "The backup was not restored. Your diary and settings are as they were.\r\n\r\nTable file '"},
        {"bad number in the settings", "settings30.ini", "[Software\\Halvoran\\RV3\\Options]\r\nA=DWORD:12x\r\n",
         "Problem importing backup settings.  Please contact Halvoran support."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = desktop + "/" + c.name;
        QDir().mkpath(folder);
        WriteBytes(folder + "/" + c.file, c.bytes);
        WriteBytes(folder + "/" + kBackupListName, "");
        const auto before = Snapshot(GetDataFolder());
        hvtest::dialogs().shown.clear();
        errors.clear();
        hvtest::dialogs().answer(mrYes);
        hvtest::dialogs().answerFiles({folder + "/" + kBackupListName});
        form->actImportBackup->trigger();
        const QStringList texts = hvtest::dialogs().texts();
        ASSERT_EQ(texts.size(), 3);
        EXPECT_TRUE(texts.last().startsWith(c.message)) << texts.last().toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
        EXPECT_FALSE(texts.contains("You will need to restart the Runvale to complete the restoration process."));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Snapshot(GetDataFolder()), before);
        EXPECT_EQ(RegReadString(kOptions, "Marker", ""), "current");
        EXPECT_EQ(Comments(*Tables().cdsMaster), QStringList{"current"});
        EXPECT_FALSE(Tables().cdsMaster->ControlsDisabled());
        EXPECT_TRUE(QDir(GetDataFolder()).exists());
    }
}

// A backup or a restore that cannot write where it must, through the commands: a plain box
// names the file or folder and the system's reason, once the program is no longer busy. The
// diary, its settings and the desktop stay as they were: no backup folder, whole or half, that
// a later restore would take; nothing reaches the application's error window, and the program
// goes on. The disk fills at the diary's exercise table, the largest file either command writes;
// the ordinary user may not write in a folder of root's, nor make a desktop that is not there.
TEST_F(DataFilesWindow, ABackupOrRestoreThatCannotWriteSaysWhereAndWhy) {
    Show();
    const QString comment(400, QLatin1Char('x'));
    for (int i = 0; i < 3000; ++i)
        AddExercise(At(2015, 1, 1) + i / 24.0, "Run", 1, 10, "Ann", comment);
    Tables().cdsMaster->SaveToFile();
    RegWriteString(kOptions, "Marker", "before");
    Backup();
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    // Yesterday's backup: today's is still to be made.
    const QString backup = desktop + "/yesterday";
    ASSERT_TRUE(QDir().rename(TodaysFolder(), backup));

    const QString data = GetDataFolder().chopped(1);
    const QString home = hvtest::homeDir();
    qint64 largestOther = 0;
    for (QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo f(it.nextFileInfo());
        if (f.fileName() != "exercises41.hvd")
            largestOther = std::max(largestOther, f.size());
    }
    const qint64 exercises = QFileInfo(data + "/exercises41.hvd").size();
    ASSERT_GT(exercises, largestOther + 8192);
    const rlim_t limit = rlim_t(largestOther + (exercises - largestOther) / 2);
    for (const QString &folder : {home, desktop, QFileInfo(data).absolutePath()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    using TScope = std::function<std::shared_ptr<void>()>;
    const TScope diskFills = [limit] { return std::make_shared<hvtest::TFileSizeLimit>(limit); };
    const TScope ordinaryUser = [] {
        auto user = std::make_shared<hvtest::TOrdinaryFileAccess>();
        EXPECT_TRUE(user->Active());
        return std::shared_ptr<void>(user);
    };
    const QString noFolder = "Could not create backup, please contact Halvoran support.\r\n\r\n";
    const auto backUp = [this] { Backup(); };
    const auto restore = [this, &backup] { RestoreFrom(backup); };
    const struct {
        const char *what;
        std::function<void()> command;
        TScope scope;
        bool withoutDesktop;
        QString said;
    } cases[] = {
        {"a backup on a disk that fills", backUp, diskFills, false,
         notMade + "The file " + TodaysFolder() + "/exercises41.hvd cannot be written: " + qt_error_string(EFBIG)},
        {"a backup to a desktop of root's", backUp, ordinaryUser, false,
         noFolder + "The folder " + desktop + " cannot be written: " + qt_error_string(EACCES)},
        {"a backup to a desktop that is not there", backUp, ordinaryUser, true,
         noFolder + "The folder " + desktop + " cannot be written: " + qt_error_string(ENOENT)},
        {"a restore on a disk that fills", restore, diskFills, false,
         notRestored + "The file " + data + "/exercises41.hvd cannot be written: " + qt_error_string(EFBIG)},
        {"a restore beside a data folder in a folder of root's", restore, ordinaryUser, false,
         notRestored + "The folder " + QFileInfo(data).absolutePath() + " cannot be written: " +
             qt_error_string(EACCES)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto diary = Snapshot(data);
        const QStringList beside = QDir(QFileInfo(data).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);
        const QStringList onDesktop = QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden);
        if (c.withoutDesktop) {
            ASSERT_TRUE(QDir().rename(desktop, desktop + ".away"));
        }
        hvtest::dialogs().shown.clear();
        errors.clear();
        {
            const std::shared_ptr<void> scope = c.scope();
            EXPECT_NO_THROW(c.command());
        }
        QStringList boxes;
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message && r.dlgType != mtConfirmation && r.buttons == mbOK)
                boxes << r.text;
        EXPECT_EQ(boxes.join("|").toStdString(), c.said.toStdString());
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form->StatusPanelText().isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Snapshot(data), diary);
        EXPECT_EQ(QDir(QFileInfo(data).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), beside);
        EXPECT_EQ(RegReadString(kOptions, "Marker", ""), "before");
        if (c.withoutDesktop) {
            EXPECT_FALSE(QFileInfo::exists(desktop));
            ASSERT_TRUE(QDir().rename(desktop + ".away", desktop));
        }
        // Neither a backup folder, whole or half, nor what was building it.
        EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden), onDesktop);
        EXPECT_FALSE(QFileInfo::exists(TodaysFolder()));
    }
    // Nothing left behind blocks the next backup, and the restore takes the backup made.
    Backup();
    EXPECT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    restore();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You will need to restart the Runvale to complete the restoration process.");
}

// ---- modes ---------------------------------------------------------------------------------------------

namespace {

std::string Octal(mode_t AMode) { return QString::number(AMode, 8).toStdString(); }

// A file's or folder's permission bits in octal ("missing" where there is none).
std::string OctalMode(const QString &APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? Octal(st.st_mode & 07777) : "missing";
}

// The user's usual umask of 022 while it lives.
struct TUsualUmask {
    const mode_t saved = ::umask(022);
    ~TUsualUmask() { ::umask(saved); }
};

// Every file and folder of the test's home made the ordinary user's, as that user's own home is.
void GiveHomeToOrdinaryUser() {
    const auto own = [](const QString &APath) {
        (void)!::lchown(QFile::encodeName(APath).constData(), hvtest::kOrdinaryUid, hvtest::kOrdinaryUid);
    };
    own(hvtest::homeDir());
    for (QDirIterator it(hvtest::homeDir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        own(it.next());
}

// Every table of the window's diary saved, then the data folder put in AFolder's mode and each
// table file in ATables' (AMorePrivate, where named, at 0600), and the home given to the
// ordinary user; the tables' file names.
QStringList DiaryInModes(TfrmMain *AForm, mode_t AFolder, mode_t ATables, const QString &AMorePrivate = {}) {
    const QString data = GetDataFolder();
    QStringList tables;
    for (const TDiaryTable &t : DiaryTables(AForm)) {
        EXPECT_NE(t.Table, nullptr) << t.FileName.toStdString();
        if (t.Table)
            t.Table->SaveToFile();
        tables << t.FileName;
    }
    EXPECT_EQ(::chmod(QFile::encodeName(data).constData(), AFolder), 0);
    for (const QString &table : tables)
        EXPECT_EQ(::chmod(QFile::encodeName(data + table).constData(), table == AMorePrivate ? 0600 : ATables), 0)
            << table.toStdString();
    QDir().mkpath(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    GiveHomeToOrdinaryUser();
    return tables;
}

} // namespace

// A backup and a restore keep the diary's modes, for a user who is not root with the usual
// umask. The backup shows no more than the diary's most private table: its files take the mode
// the tables share, its folder that mode with search rights where read rights are, and its
// owner's right to write in it (tables only read, as copied back from a disc, back up too). A
// restore writes each table in the mode it had (a table the backup does not hold, the power
// zones that no backup holds), one the diary lacked in the mode its tables share, and keeps
// the folder's; its own files beside them, which name the tables and hold the settings, are no
// more open than the tables.
TEST_F(DataFilesWindow, ABackupAndARestoreKeepTheDiarysModes) {
    const TUsualUmask usualUmask;
    const struct {
        const char *what;
        mode_t folder, tables;   // the data folder and its table files
        QString moreprivate;     // a table at 0600 among them, or none
        mode_t backupFolder, backupFiles;
    } cases[] = {
        {"tables at 0600", 0700, 0600, {}, 0700, 0600},
        {"tables at 0640", 0750, 0640, {}, 0750, 0640},
        {"tables at 0640, the sets at 0600", 0750, 0640, "sets30.hvd", 0700, 0600},
        {"tables at 0400", 0700, 0400, {}, 0700, 0400},
        {"tables at 0440", 0750, 0440, {}, 0750, 0440},
        {"tables at 0444", 0755, 0444, {}, 0755, 0444},
    };
    const QString data = GetDataFolder();
    const QString notInBackup = "goals30.hvd", newToDiary = "events30.hvd";
    // The restore's own files, as they are once the last of them is written.
    QMap<QString, std::string> restoreFiles;
    RestoreStepHook() = [&restoreFiles, &data](const char *AStep) {
        if (std::string(AStep) == "manifest")
            for (const QString &name : {kRestoreManifestName, kRestoreSettingsName})
                restoreFiles[name] = OctalMode(RestoringFolderOf(QDir::cleanPath(data)) + "/" + name);
    };
    struct TUnhook {
        ~TUnhook() { RestoreStepHook() = {}; }
    } unhook;
    Show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", c.what);
        const QStringList tables = DiaryInModes(form.get(), c.folder, c.tables, c.moreprivate);
        ASSERT_EQ(tables.size(), 15);
        const hvtest::TOrdinaryFileAccess user;
        ASSERT_TRUE(user.Active());

        Backup();
        ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
        const QString backup = TodaysFolder();
        EXPECT_EQ(OctalMode(backup), Octal(c.backupFolder));
        const QStringList files = QDir(backup).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), 16);
        for (const QString &file : files)
            EXPECT_EQ(OctalMode(backup + "/" + file), Octal(c.backupFiles)) << file.toStdString();

        // The diary moves on; the backup lacks one table and holds one the diary has lost.
        AddExercise(At(2015, 4, 14), "Run", 1, 12, "Ann", "after the backup");
        Tables().cdsMaster->SaveToFile();
        ASSERT_TRUE(QFile::remove(backup + "/" + notInBackup));
        ASSERT_TRUE(QFile::remove(data + newToDiary));
        hvtest::dialogs().answer(mrYes);
        hvtest::dialogs().answerFiles({backup + "/" + kBackupListName});
        form->actImportBackup->trigger();
        ASSERT_EQ(hvtest::dialogs().lastText(),
                  "You will need to restart the Runvale to complete the restoration process.");
        for (const QString &name : {kRestoreManifestName, kRestoreSettingsName})
            EXPECT_EQ(restoreFiles.value(name), Octal(c.backupFiles)) << name.toStdString();
        restoreFiles.clear();
        EXPECT_EQ(OctalMode(data), Octal(c.folder));
        for (const QString &table : tables) {
            const mode_t own = table == c.moreprivate ? 0600 : c.tables;
            EXPECT_EQ(OctalMode(data + table), Octal(table == newToDiary ? c.backupFiles : own))
                << table.toStdString();
        }

        // The restore restores: the next start has the backup's exercises.
        Restart();
        const QStringList comments = Comments(*Tables().cdsMaster);
        EXPECT_TRUE(comments.contains(c.what)) << comments.join("|").toStdString();
        EXPECT_FALSE(comments.contains("after the backup")) << comments.join("|").toStdString();
        ASSERT_TRUE(QDir(backup).removeRecursively());
    }
}

namespace {

// What is at APath, told without following a link there: whose it is and what it holds.
std::string Describe(const QString &APath) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(APath);
    if (::lstat(path.constData(), &st) != 0)
        return "nothing";
    const QString owner = QStringLiteral(" of uid %1").arg(st.st_uid);
    if (S_ISLNK(st.st_mode))
        return ("a link" + owner + " to " + QFile::symLinkTarget(APath)).toStdString();
    if (S_ISDIR(st.st_mode)) {
        QStringList held;
        const auto files = Snapshot(APath);
        for (auto it = files.begin(); it != files.end(); ++it)
            held << it.key() + "=" + QString::fromUtf8(it.value());
        return ("a folder" + owner + " holding " + held.join(", ")).toStdString();
    }
    return ("a file" + owner + " holding " + QString::fromUtf8(Bytes(APath))).toStdString();
}

} // namespace

// What stands where a backup or a restore puts its work together, and is not a folder an
// interrupted run of this user left, is never removed and never followed: a link another user
// put on a desktop anyone may write in, leading to the user's own documents; another user's
// folder; a file. The command is refused, saying what is in the way and why, and all stays as
// it was, the documents first. A start that finds such a link where a restore was put together
// leaves it too. A folder this user's interrupted backup left goes, a link in it removed as a
// link. As a user who is not root.
TEST_F(DataFilesWindow, OnlyTheUsersOwnLeftWorkFolderIsEverRemoved) {
    const TUsualUmask usualUmask;
    Show();
    AddExercise(At(2015, 4, 10), "Run", 1, 10, "Ann", "in the diary");
    DiaryInModes(form.get(), 0700, 0600);
    const QString data = GetDataFolder();
    const QString documents = hvtest::homeDir() + "/Documents";
    ASSERT_TRUE(QDir().mkpath(documents));
    WriteBytes(documents + "/plan.txt", "the plan");
    WriteBytes(documents + "/notes.txt", "notes");
    GiveHomeToOrdinaryUser();
    ASSERT_EQ(::chmod(QFile::encodeName(desktop).constData(), 01777), 0);
    const auto documentsBefore = Snapshot(documents);
    const QString working = desktop + "/." + QFileInfo(TodaysFolder()).fileName() + ".writing";
    const QString staged = RestoringFolderOf(QDir::cleanPath(data));
    const uid_t other = hvtest::kOrdinaryUid - 1;
    const auto own = [](const QString &APath, uid_t AUid) {
        EXPECT_EQ(::lchown(QFile::encodeName(APath).constData(), AUid, AUid), 0) << APath.toStdString();
    };
    // Yesterday's backup, to restore.
    {
        const hvtest::TOrdinaryFileAccess user;
        ASSERT_TRUE(user.Active());
        Backup();
    }
    ASSERT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    const QString backup = desktop + "/yesterday";
    ASSERT_TRUE(QDir().rename(TodaysFolder(), backup));

    const auto linkToDocuments = [&](const QString &AAt) {
        ASSERT_EQ(::symlink(QFile::encodeName(documents).constData(), QFile::encodeName(AAt).constData()), 0);
        own(AAt, other);
    };
    const auto theirFolder = [&](const QString &AAt) {
        ASSERT_TRUE(QDir().mkdir(AAt));
        WriteBytes(AAt + "/theirs.txt", "theirs");
        own(AAt, other);
        own(AAt + "/theirs.txt", other);
    };
    const auto aFile = [&](const QString &AAt) {
        WriteBytes(AAt, "a file");
        own(AAt, other);
    };
    const auto backUp = [this] { Backup(); };
    const auto restore = [this, &backup] { RestoreFrom(backup); };
    const struct {
        const char *what;
        std::function<void()> command;
        QString at, said;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"a backup over a link to the documents", backUp, working,
         notMade + "What is at " + working + ", where the backup is put together, was not removed: it is a link, "
                                             "not a folder. It was left as it is; move or remove it, then try again.",
         linkToDocuments},
        {"a backup over another user's folder", backUp, working,
         notMade + "What is at " + working + ", where the backup is put together, was not removed: it is another "
                                             "user's folder. It was left as it is; move or remove it, then try again.",
         theirFolder},
        {"a backup over a file", backUp, working,
         notMade + "What is at " + working + ", where the backup is put together, was not removed: it is not a "
                                             "folder. It was left as it is; move or remove it, then try again.",
         aFile},
        {"a restore over a link to the documents", restore, staged,
         notRestored + "What is at " + staged + ", where the restored diary is put together, was not removed: it is "
                                                "a link, not a folder. It was left as it is; move or remove it, then "
                                                "try again.",
         linkToDocuments},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.at);
        const std::string there = Describe(c.at);
        const auto diary = Snapshot(data);
        const QStringList onDesktop = QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden);
        hvtest::dialogs().shown.clear();
        errors.clear();
        {
            const hvtest::TOrdinaryFileAccess user;
            ASSERT_TRUE(user.Active());
            c.command();
        }
        EXPECT_EQ(hvtest::dialogs().lastText().toStdString(), c.said.toStdString());
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
        EXPECT_EQ(Snapshot(documents), documentsBefore);
        EXPECT_EQ(Describe(c.at), there);
        EXPECT_EQ(Snapshot(data), diary);
        EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden), onDesktop);
        EXPECT_TRUE(form->isVisible());
        if (QFileInfo(c.at).isSymLink() || !QFileInfo(c.at).isDir())
            ASSERT_TRUE(QFile::remove(c.at));
        else
            ASSERT_TRUE(QDir(c.at).removeRecursively());
    }

    // A start after a restore cut short finds the link where the restore was put together.
    linkToDocuments(staged);
    {
        const hvtest::TOrdinaryFileAccess user;
        ASSERT_TRUE(user.Active());
        QString message;
        EXPECT_EQ(RecoverInterruptedRestore(data, &message), TRestoreRecovery::Failed);
        EXPECT_TRUE(message.contains(staged + ": it is a link, not a folder")) << message.toStdString();
    }
    EXPECT_EQ(Snapshot(documents), documentsBefore);
    EXPECT_TRUE(QFileInfo(staged).isSymLink());
    ASSERT_TRUE(QFile::remove(staged));

    // The user's own folder an interrupted backup left, a link to the documents in it, goes.
    {
        const hvtest::TOrdinaryFileAccess user;
        ASSERT_TRUE(user.Active());
        ASSERT_TRUE(QDir().mkpath(working + "/inner"));
        WriteBytes(working + "/exercises41.hvd", "cut short");
        ASSERT_EQ(::symlink(QFile::encodeName(documents).constData(), QFile::encodeName(working + "/inner/documents").constData()), 0);
        Backup();
    }
    EXPECT_EQ(hvtest::dialogs().lastText(), "Backup process completed successfully.");
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_EQ(Snapshot(documents), documentsBefore);
}

// ---- restore as one table ----------------------------------------------------------------------------

namespace {

struct RestoreOneTable : ::testing::Test {
    QString data, source;
    std::unique_ptr<hv::DataSet> master, sets;
    void SetUp() override {
        data = GetDataFolder();
        source = QDir::tempPath() + "/restore-source/";
        QDir(source).removeRecursively();
        QDir().mkpath(source);
        master = NewMaster(data + "exercises41.hvd");
        master->AppendRecord({qlonglong(1), At(2015, 1, 1), "", "Ann"});
        master->Edit();
        master->FieldByName("Comment")->SetAsString("current");
        master->Post();
        master->SaveToFile();
        sets = std::make_unique<hv::DataSet>();
        TExerciseTables::DeclareDetailFields(*sets);
        sets->CreateDataSet();
        sets->SetFileName(data + "sets30.hvd");
        sets->AppendRecord({qlonglong(1), "current set"});
        sets->SaveToFile();
        WriteBytes(data + "pzones41.hvd", "power zones");
    }
    QList<TDiaryTable> Tables() {
        return {{"exercises41.hvd", master.get(), {"exercises31.hvd", "exercises30.hvd"}, {"master.hvd"}},
                {"sets30.hvd", sets.get(), {}, {"detail.hvd"}}};
    }
    QStringList Restored(const QString &AFile, const QString &AField) {
        hv::DataSet t;
        t.LoadFromFile(data + AFile);
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(AField)->AsString();
        return out;
    }
};

} // namespace

TEST_F(RestoreOneTable, EachGenerationAndMissingFile) {
    struct Case {
        const char *name;
        QStringList files;   // written into the backup folder, each with rows naming it
        QStringList exercises, sets;
        bool old;
    } cases[] = {
        {"without sets", {"exercises41.hvd"}, {"exercises41.hvd"}, {"current set"}, false},
        {"only 31", {"exercises31.hvd", "sets30.hvd"}, {"exercises31.hvd"}, {"sets30.hvd"}, false},
        {"older generation", {"settings.ini", "exercises41.hvd", "master.hvd"}, {"master.hvd"}, {"current set"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const QString &f : c.files) {
            if (f.startsWith("settings")) {
                WriteBytes(source + f, "[Software\\Halvoran\\RV2\\Options]\r\nMarker=STR:old\r\n");
            } else if (f == "sets30.hvd") {
                hv::DataSet s;
                TExerciseTables::DeclareDetailFields(s);
                s.CreateDataSet();
                s.AppendRecord({qlonglong(2), f});
                s.SaveToFile(source + f);
            } else if (f == "exercises41.hvd") {
                auto m = NewMaster(source + f);
                m->Append();
                m->FieldByName("Comment")->SetAsString(f);
                m->Post();
                m->SaveToFile();
            } else {
                WriteOldExercises(source + f, 1, f);
            }
        }
        // A journal a killed save left beside the diary's table stays out of the restored folder.
        WriteBytes(data + "exercises41.hvd-journal", "a killed save's journal");
        const TRestoreResult r = RestoreDataFolder(Tables(), source, data);
        EXPECT_FALSE(QFileInfo::exists(data + "exercises41.hvd-journal"));
        EXPECT_EQ(r.OldGeneration, c.old);
        EXPECT_EQ(Restored("exercises41.hvd", "Comment"), c.exercises);
        EXPECT_EQ(Restored("sets30.hvd", "exercise"), c.sets);
        EXPECT_EQ(Bytes(data + "pzones41.hvd"), QByteArray("power zones"));
        // The tables in memory are as they were; the settings are for the caller to import.
        EXPECT_EQ(Comments(*master), QStringList{"current"});
        EXPECT_EQ(r.SettingsFile.isEmpty(), !c.old);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(data.chopped(1)).absolutePath() + "/.Data.restoring"));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(data.chopped(1)).absolutePath() + "/.Data.previous"));
    }
}

namespace {

// An older generation's backup on the desktop, restored through the command.
void RestoreAnOlderBackup(const QString &ADesktop, TfrmMain *AForm) {
    const QString folder = ADesktop + "/old backup/";
    QDir().mkpath(folder);
    WriteOldExercises(folder + "master.hvd", 2, "from the older program");
    WriteBytes(folder + "settings.ini",
               "[Software\\Halvoran\\RV2\\Options]\r\nMarker=STR:old\r\n"
               "[Software\\Halvoran\\RV2\\Settings\\Group\\Items]\r\nTempo=STR:\r\n"
               "[Software\\Halvoran\\RV2\\Settings\\Event\\Items]\r\nMarathon=STR:\r\n"
               "[Software\\Other\\Key]\r\nEvil=STR:x\r\n");
    WriteBytes(folder + kBackupListName, "");
    hvtest::dialogs().answer(mrYes);
    hvtest::dialogs().answerFiles({folder + kBackupListName});
    AForm->actImportBackup->trigger();
    EXPECT_EQ(hvtest::dialogs().lastText(), "You will need to restart the Runvale to complete the restoration process.");
}

} // namespace

TEST_F(DataFilesWindow, AnOlderBackupBringsItsSettingsProgrammesTypesAndEvents) {
    Show();
    RestoreAnOlderBackup(desktop, form.get());
    EXPECT_FALSE(QFileInfo::exists(GetDataFolder() + ".restore-conversions-due"));

    Restart();
    EXPECT_EQ(Comments(*Tables().cdsMaster), QStringList({"from the older program", "from the older program"}));
    EXPECT_EQ(RegReadString(kOptions, "Marker", ""), "old");
    EXPECT_FALSE(RegKeyExists("\\Software\\Other\\Key"));
    EXPECT_TRUE(dm->cdsTypes->Locate("Type", "Tempo"));
    EXPECT_TRUE(dm->cdsEvents->Locate("Event", "Marathon"));
}

// The older generation's conversions run after the swap; cut short there (here by a failure
// in their first step, as a kill would), the next start finishes them.
TEST_F(DataFilesWindow, OlderBackupConversionsCutShortAreFinishedAtTheNextStart) {
    Show();
    RestoreStepHook() = [](const char *AStep) {
        if (std::string(AStep) == "converting")
            throw std::runtime_error("cut short");
    };
    RestoreAnOlderBackup(desktop, form.get());
    RestoreStepHook() = {};
    ASSERT_TRUE(QFileInfo::exists(GetDataFolder() + ".restore-conversions-due"));

    Restart();
    EXPECT_TRUE(dm->cdsTypes->Locate("Type", "Tempo"));
    EXPECT_TRUE(dm->cdsEvents->Locate("Event", "Marathon"));
    EXPECT_FALSE(QFileInfo::exists(GetDataFolder() + ".restore-conversions-due"));
    // Done once: a further start adds nothing.
    const int types = dm->cdsTypes->RecordCount();
    Restart();
    EXPECT_EQ(dm->cdsTypes->RecordCount(), types);
}

// The older generation's conversions write the programme, type and event tables again after
// the swap: in the modes the tables had, as a user who is not root with the usual umask.
TEST_F(DataFilesWindow, AnOlderBackupsConversionsKeepTheTablesModes) {
    const TUsualUmask usualUmask;
    Show();
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(Octal(mode));
        // The names the conversions bring, not in the diary yet, so that they write both tables.
        if (dm->cdsTypes->Locate("Type", "Tempo"))
            dm->cdsTypes->Delete();
        if (dm->cdsEvents->Locate("Event", "Marathon"))
            dm->cdsEvents->Delete();
        const QStringList tables = DiaryInModes(form.get(), 0700, mode);
        const hvtest::TOrdinaryFileAccess user;
        ASSERT_TRUE(user.Active());
        QDir(desktop + "/old backup").removeRecursively();
        RestoreAnOlderBackup(desktop, form.get());
        for (const QString &table : tables)
            EXPECT_EQ(OctalMode(GetDataFolder() + table), Octal(mode)) << table.toStdString();
        Restart();
        EXPECT_TRUE(dm->cdsTypes->Locate("Type", "Tempo"));
        EXPECT_TRUE(dm->cdsEvents->Locate("Event", "Marathon"));
        EXPECT_EQ(Comments(*Tables().cdsMaster), QStringList({"from the older program", "from the older program"}));
    }
}

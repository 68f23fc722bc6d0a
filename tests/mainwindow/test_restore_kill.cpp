// A restore killed at any step leaves, at the next start, either the old diary with its
// settings or the restored one with the backup's settings: never a mix, never empty.
// The restore runs in a child process (this test program run again) that kills itself at
// step N; the data module is then started again here.
#include "mainwindow/Form_Main_DataFiles.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <csignal>
#include <memory>

namespace {

const char *const kHome = "HV_RESTORE_KILL_HOME";
const char *const kKillAt = "HV_RESTORE_KILL_AT";
const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
const int kValues = 8;   // settings values besides the marker

void UseHome(const QString &AHome) {
    qputenv("HOME", AHome.toUtf8());
    qputenv("XDG_DATA_HOME", (AHome + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (AHome + "/.config").toUtf8());
}

QString DataPath(const QString &AHome) { return AHome + "/.local/share/Halvoran/Data"; }
QString BackupPath(const QString &AHome) { return AHome + "/backup"; }

void WriteBytes(const QString &APath, const QByteArray &ABytes) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

std::unique_ptr<hv::DataSet> Master(const QString &AFileName) {
    auto t = std::make_unique<hv::DataSet>();
    TExerciseTables::DeclareMasterFields(*t);
    t->CreateDataSet();
    t->SetFileName(AFileName);
    return t;
}

std::unique_ptr<hv::DataSet> Sets(const QString &AFileName) {
    auto t = std::make_unique<hv::DataSet>();
    TExerciseTables::DeclareDetailFields(*t);
    t->CreateDataSet();
    t->SetFileName(AFileName);
    return t;
}

// A diary of ARows exercises and sets, each naming AGeneration, in AFolder.
void WriteDiary(const QString &AFolder, int ARows, const QString &AGeneration) {
    QDir().mkpath(AFolder);
    auto master = Master(AFolder + "/exercises41.hvd");
    auto sets = Sets(AFolder + "/sets30.hvd");
    for (int i = 0; i < ARows; ++i) {
        master->Append();
        master->FieldByName("Key")->SetAsLargeInt(1000 + i);
        master->FieldByName("Comment")->SetAsString(AGeneration);
        master->Post();
        sets->AppendRecord({qlonglong(1000 + i), AGeneration});
    }
    master->SaveToFile();
    sets->SaveToFile();
}

// The settings of a generation: the marker and kValues values, all naming it.
QByteArray SettingsText(const QString &AGeneration) {
    QByteArray out = "[Software\\Halvoran\\RV3\\Options]\r\nMarker=STR:" + AGeneration.toUtf8() + "\r\n";
    for (int i = 0; i < kValues; ++i)
        out += "V" + QByteArray::number(i) + "=STR:" + AGeneration.toUtf8() + "\r\n";
    return out;
}

// A home with the old diary and its settings, and a backup of a new one beside it.
void PrepareHome(const QString &AHome) {
    UseHome(AHome);
    WriteDiary(DataPath(AHome), 2, "old");
    RegWriteString(kOptions, "Marker", "old");
    for (int i = 0; i < kValues; ++i)
        RegWriteString(kOptions, QStringLiteral("V%1").arg(i), "old");
    WriteDiary(BackupPath(AHome), 3, "new");
    WriteBytes(BackupPath(AHome) + "/" + kBackupSettingsName, SettingsText("new"));
    WriteBytes(BackupPath(AHome) + "/" + kBackupListName, "");
}

// The generation of the diary as a new start finds it ("" when mixed or missing).
QString TableGeneration(const QString &AFile, int AOldRows, int ANewRows, const QString &AField) {
    hv::DataSet t;
    try {
        t.LoadFromFile(AFile);
    } catch (const std::exception &) {
        return QString();
    }
    QSet<QString> seen;
    for (t.First(); !t.Eof(); t.Next())
        seen.insert(t.FieldByName(AField)->AsString());
    if (seen.size() != 1)
        return QString();
    const QString g = *seen.begin();
    return t.RecordCount() == (g == "old" ? AOldRows : ANewRows) ? g : QString();
}

QString SettingsGeneration() {
    const QString marker = RegReadString(kOptions, "Marker", "");
    for (int i = 0; i < kValues; ++i)
        if (RegReadString(kOptions, QStringLiteral("V%1").arg(i), "") != marker)
            return QString();
    return marker;
}

// Runs the restore in a child that ends itself at step AKillAt (0: never). The steps the
// restore went through when it was not killed; -1 when it was.
int RunChild(const QString &AHome, int AKillAt, const QString &AChild = QStringLiteral("RestoreKill.DISABLED_Child")) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHome, AHome);
    env.insert(kKillAt, QString::number(AKillAt));
    // The child's own temporary home, which a kill leaves behind, goes with the parent's.
    QDir().mkpath(AHome + "/tmp");
    env.insert("TMPDIR", AHome + "/tmp");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=" + AChild});
    if (!child.waitForStarted(hvtest::kWaitMs) || !child.waitForFinished(hvtest::kWaitMs))
        return -2;
    if (child.exitStatus() == QProcess::CrashExit)
        return -1;
    QFile steps(AHome + "/steps");
    return steps.open(QIODevice::ReadOnly) ? steps.readAll().toInt() : -3;
}

// Ends the child at step AKillAt of the restore; the steps are counted into ASteps.
void KillAtStep(int AKillAt, int &ASteps) {
    RestoreStepHook() = [AKillAt, &ASteps](const char *) {
        if (++ASteps == AKillAt)
            ::raise(SIGKILL);
    };
}

void WriteSteps(const QString &AHome, int ASteps) {
    QFile out(AHome + "/steps");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(ASteps));
}

// A home with the old diary, and beside it a backup of the older generation whose settings
// keep two type names and an event name.
void PrepareOlderBackupHome(const QString &AHome) {
    UseHome(AHome);
    WriteDiary(DataPath(AHome), 2, "old");
    RegWriteString(kOptions, "Marker", "old");
    const QString backup = BackupPath(AHome);
    QDir().mkpath(backup);
    auto master = Master(backup + "/master.hvd");
    for (int i = 0; i < 3; ++i)
        master->AppendRecord({qlonglong(2000 + i)});
    master->SaveToFile();
    WriteBytes(backup + "/" + kOldBackupSettingsName,
               "[Software\\Halvoran\\RV2\\Options]\r\nMarker=STR:new\r\n"
               "[Software\\Halvoran\\RV2\\Settings\\Group\\Items]\r\nTempo=STR:\r\nIntervals=STR:\r\n"
               "[Software\\Halvoran\\RV2\\Settings\\Event\\Items]\r\nMarathon=STR:\r\n");
    WriteBytes(backup + "/" + kBackupListName, "");
}

// How often each converted name is in the diary's tables, as one text.
QString ConvertedRows(TdmHalvoran &ADm) {
    auto count = [](hv::DataSet *ATable, const QString &AField, const QString &AValue) {
        int n = 0;
        for (ATable->First(); !ATable->Eof(); ATable->Next())
            n += ATable->FieldByName(AField)->AsString() == AValue;
        return n;
    };
    return QStringLiteral("Tempo %1, Intervals %2, Marathon %3")
        .arg(count(ADm.cdsTypes, "Type", "Tempo"))
        .arg(count(ADm.cdsTypes, "Type", "Intervals"))
        .arg(count(ADm.cdsEvents, "Event", "Marathon"));
}

} // namespace

// The restore of an older generation's backup as the program runs it, conversions included.
TEST(RestoreKill, DISABLED_OlderChild) {
    const QString home = qEnvironmentVariable(kHome);
    ASSERT_FALSE(home.isEmpty());
    UseHome(home);
    int steps = 0;
    KillAtStep(qEnvironmentVariableIntValue(kKillAt), steps);
    TdmHalvoran dm;
    const QString data = GetDataFolder();
    auto master = Master(data + "exercises41.hvd");
    auto sets = Sets(data + "sets30.hvd");
    master->LoadFromFile();
    sets->LoadFromFile();
    const QList<TDiaryTable> tables = {{"exercises41.hvd", master.get(), {}, {"master.hvd"}},
                                       {"sets30.hvd", sets.get(), {}, {"detail.hvd"}}};
    ASSERT_TRUE(RestoreDataFolder(tables, BackupPath(home), data).OldGeneration);
    RestoreOldBackup(BackupPath(home));
    RestoreStepHook() = {};
    WriteSteps(home, steps);
}

TEST(RestoreKill, AKillInsideTheOlderGenerationsConversionsAddsNothingTwice) {
    const QString root = hvtest::homeDir();
    const QString whole = root + "/older-whole";
    PrepareOlderBackupHome(whole);
    const int steps = RunChild(whole, 0, "RestoreKill.DISABLED_OlderChild");
    ASSERT_GT(steps, 10);
    const QString restored = "Tempo 1, Intervals 1, Marathon 1";
    const QString old = "Tempo 0, Intervals 0, Marathon 0";
    UseHome(whole);
    {
        TdmHalvoran dm;
        EXPECT_EQ(ConvertedRows(dm), restored);
    }

    QStringList outcomes;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        const QString home = root + QStringLiteral("/older-kill%1").arg(n);
        PrepareOlderBackupHome(home);
        ASSERT_EQ(RunChild(home, n, "RestoreKill.DISABLED_OlderChild"), -1) << "the child ended itself at the step";

        // The next start, and one after it: the conversions a kill cut short are finished once.
        UseHome(home);
        QString first;
        for (int start = 0; start < 2; ++start) {
            TdmHalvoran dm;
            ResumeOldBackupConversions();
            const QString rows = ConvertedRows(dm);
            EXPECT_TRUE(rows == restored || rows == old) << rows.toStdString();
            if (start == 0)
                first = rows;
            else
                EXPECT_EQ(rows, first) << "a further start changes nothing";
        }
        EXPECT_FALSE(QFileInfo::exists(GetDataFolder() + ".restore-conversions-due"));
        EXPECT_FALSE(QFileInfo::exists(GetDataFolder() + ".restore-conversions"));
        outcomes << (first == restored ? "new" : "old");
    }
    EXPECT_EQ(outcomes.first(), "old");
    EXPECT_EQ(outcomes.last(), "new");
}

// The restore as the program runs it, on the home the parent prepared.
TEST(RestoreKill, DISABLED_Child) {
    const QString home = qEnvironmentVariable(kHome);
    ASSERT_FALSE(home.isEmpty());
    UseHome(home);
    int steps = 0;
    KillAtStep(qEnvironmentVariableIntValue(kKillAt), steps);
    const QString data = GetDataFolder();
    auto master = Master(data + "exercises41.hvd");
    auto sets = Sets(data + "sets30.hvd");
    master->LoadFromFile();
    sets->LoadFromFile();
    const QList<TDiaryTable> tables = {{"exercises41.hvd", master.get(), {}, {}},
                                       {"sets30.hvd", sets.get(), {}, {}}};
    RestoreDataFolder(tables, BackupPath(home), data);
    RestoreStepHook() = {};
    WriteSteps(home, steps);
}

TEST(RestoreKill, EveryStepLeavesTheOldOrTheRestoredDiaryWithItsOwnSettings) {
    const QString root = hvtest::homeDir();
    // Not killed: the number of steps, and the restored diary.
    const QString whole = root + "/whole";
    PrepareHome(whole);
    const int steps = RunChild(whole, 0);
    ASSERT_GT(steps, 10);
    UseHome(whole);
    EXPECT_EQ(TableGeneration(DataPath(whole) + "/exercises41.hvd", 2, 3, "Comment"), "new");
    EXPECT_EQ(SettingsGeneration(), "new");

    QStringList outcomes;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        const QString home = root + QStringLiteral("/kill%1").arg(n);
        PrepareHome(home);
        ASSERT_EQ(RunChild(home, n), -1) << "the child ended itself at the step";

        // The next start: the data module first, before any table is opened.
        UseHome(home);
        hvtest::dialogs().shown.clear();
        {
            TdmHalvoran dm;
        }
        const QString tables = TableGeneration(DataPath(home) + "/exercises41.hvd", 2, 3, "Comment");
        const QString sets = TableGeneration(DataPath(home) + "/sets30.hvd", 2, 3, "exercise");
        const QString settings = SettingsGeneration();
        EXPECT_FALSE(tables.isEmpty()) << "the exercises are one whole generation";
        EXPECT_EQ(sets, tables);
        EXPECT_EQ(settings, tables) << "the settings belong to the diary's generation";
        EXPECT_FALSE(QFileInfo::exists(RestoringFolderOf(DataPath(home))));
        EXPECT_FALSE(QFileInfo::exists(PreviousFolderOf(DataPath(home))));
        EXPECT_FALSE(QFileInfo::exists(DataPath(home) + "/" + kRestoreManifestName));
        // The user is told once what was found, and only when something was.
        EXPECT_LE(hvtest::dialogs().shown.size(), 1);
        hvtest::dialogs().shown.clear();
        {
            TdmHalvoran again;
        }
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << "told once";
        outcomes << tables;
    }
    // Both ends are reached: early kills keep the old diary, late ones finish the restore.
    EXPECT_EQ(outcomes.first(), "old");
    EXPECT_EQ(outcomes.last(), "new");
}

TEST(RestoreRecovery, WhatAnEarlierCutShortSwapLeftIsPutBack) {
    // What a swap cut short between its two renames left before the restore kept a manifest:
    // no data folder (or an empty one a start made), the diary aside, and the new folder
    // without a manifest. The diary goes back and the user is told.
    for (const bool emptyData : {false, true}) {
        SCOPED_TRACE(emptyData);
        const QString home = hvtest::homeDir() + (emptyData ? "/empty" : "/missing");
        UseHome(home);
        const QString data = DataPath(home);
        WriteDiary(PreviousFolderOf(data), 2, "old");
        WriteDiary(RestoringFolderOf(data), 3, "new");
        if (emptyData)
            QDir().mkpath(data);
        hvtest::dialogs().shown.clear();
        {
            TdmHalvoran dm;
        }
        EXPECT_EQ(TableGeneration(data + "/exercises41.hvd", 2, 3, "Comment"), "old");
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
        EXPECT_TRUE(hvtest::dialogs().lastText().contains("as they were before the restore"));
        EXPECT_FALSE(QFileInfo::exists(PreviousFolderOf(data)));
        EXPECT_FALSE(QFileInfo::exists(RestoringFolderOf(data)));
    }
}

TEST(RestoreRecovery, ACompleteStagedFolderWhoseTableWasCutIsNotTaken) {
    // The manifest promises three rows; the file holds one: the old diary stays.
    const QString home = hvtest::homeDir() + "/cut";
    UseHome(home);
    const QString data = DataPath(home);
    WriteDiary(PreviousFolderOf(data), 2, "old");
    WriteDiary(RestoringFolderOf(data), 1, "new");
    TRestoreManifest manifest;
    manifest.Tables = {{"exercises41.hvd", 3}, {"sets30.hvd", 3}};
    WriteRestoreManifest(RestoringFolderOf(data), manifest);
    TRestoreManifest read;
    EXPECT_FALSE(ReadCompleteRestore(RestoringFolderOf(data), read));
    EXPECT_EQ(RecoverInterruptedRestore(data), TRestoreRecovery::Undone);
    EXPECT_EQ(TableGeneration(data + "/exercises41.hvd", 2, 3, "Comment"), "old");
}

TEST(RestoreBackupFiles, AFileThatIsNotARegularFileOfTheFolderIsRefused) {
    const QString home = hvtest::homeDir() + "/links";
    PrepareHome(home);
    const QString data = DataPath(home);
    const QString foreign = home + "/elsewhere";
    WriteDiary(foreign, 4, "foreign");
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"a link to a table elsewhere",
         [&](const QString &APath) {
             QFile::remove(APath);
             ASSERT_TRUE(QFile::link(foreign + "/exercises41.hvd", APath));
         }},
        {"a link to nothing",
         [&](const QString &APath) {
             QFile::remove(APath);
             ASSERT_TRUE(QFile::link(foreign + "/missing.hvd", APath));
         }},
        {"a link to the settings elsewhere",
         [&](const QString &) {
             WriteBytes(foreign + "/settings30.ini", SettingsText("foreign"));
             const QString settings = BackupPath(home) + "/" + kBackupSettingsName;
             QFile::remove(settings);
             ASSERT_TRUE(QFile::link(foreign + "/settings30.ini", settings));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(BackupPath(home)).removeRecursively();
        PrepareHome(home);
        c.make(BackupPath(home) + "/exercises41.hvd");
        auto master = Master(data + "/exercises41.hvd");
        auto sets = Sets(data + "/sets30.hvd");
        master->LoadFromFile();
        sets->LoadFromFile();
        const QList<TDiaryTable> tables = {{"exercises41.hvd", master.get(), {}, {}}, {"sets30.hvd", sets.get(), {}, {}}};
        EXPECT_THROW(RestoreDataFolder(tables, BackupPath(home), data), std::runtime_error);
        EXPECT_EQ(TableGeneration(data + "/exercises41.hvd", 2, 3, "Comment"), "old");
        EXPECT_EQ(SettingsGeneration(), "old");
        EXPECT_FALSE(QFileInfo::exists(RestoringFolderOf(data)));
    }
}

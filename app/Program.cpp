#include "app/Program.h"
#include "app/Modules.h"
#include "app/StartProbe.h"
#include "foundation/HVConstants.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVStartup.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_DataFiles.h"
#include "platform/dataset/DataSetFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <csignal>

int RunProgram(const QStringList &AArguments) {
    // Unit initialisations.
    InitializeHVConstants();

    if (StartApplication(AArguments)) {
        // Another instance runs: it was asked to show its window and to take the arguments.
        FinishApplication();
        return 0;
    }

    InstallModules();
    // For trying the start-up recovery by hand: HV_RESTORE_KILL_AT_STEP names a step of the
    // restore (for example "aside", between its two renames) at which the program is killed.
    if (!qEnvironmentVariableIsEmpty("HV_RESTORE_KILL_AT_STEP")) {
        static const QByteArray killAt = qgetenv("HV_RESTORE_KILL_AT_STEP");
        RestoreStepHook() = [](const char *AStep) {
            if (killAt == AStep)
                ::raise(SIGKILL);
        };
    }
    // Logging out, shutting down or a polite kill saves like the window's close.
    InstallSessionEndHandlers();
    TMainBlock block;
    // The diary's own tables: each one's file, or where it is missing the older generation the
    // first show upgrades from. No other file of the data folder counts.
    block.TableFiles = [] {
        QStringList names;
        const QString folder = DataFolderPath() + QLatin1Char('/');
        for (const TDiaryTable &table : DiaryTables(nullptr)) {
            QString read = table.FileName;
            if (!QFileInfo::exists(folder + read))
                for (const QString &older : table.OlderFiles)
                    if (QFileInfo::exists(folder + older)) {
                        read = older;
                        break;
                    }
            names << read;
        }
        return names;
    };
    // The exercise tables, the largest by far, are read while the window is built.
    block.ReadAhead = [] {
        for (const QString &name : TExerciseTables::FileNames())
            hv::ReadTableFileAhead(GetDataFolder() + name);
    };
    block.CreateMainForm = [] {
        frmMain = new TfrmMain(nullptr);
        return frmMain;
    };
    block.RunMessageLoop = [] {
        frmMain->show();
        if (!qEnvironmentVariableIsEmpty("HV_SCREENSHOT_DIR")) {
            // A picture of the started program; with HV_SCREENSHOT_CLOSE the window then closes.
            QTimer::singleShot(2500, frmMain, [] {
                SaveStartupScreenshot(QStringLiteral("main"));
                if (!qEnvironmentVariableIsEmpty("HV_SCREENSHOT_CLOSE"))
                    frmMain->close();
            });
        }
        if (StartProbeRequested())
            ArmStartProbe(frmMain);
        return QApplication::exec();
    };
    block.DestroyMainForm = [] {
        // The process ends next: the saved tables' rows go with it rather than one by one.
        FinishMainWindow(frmMain).release();
    };
    const int result = RunMainBlock(block);
    KeepOptionsAfterSessionEnd();
    FinishApplication();
    return result;
}

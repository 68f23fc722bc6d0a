#pragma once
// The main block of the program, after the single-instance check: the splash, the data
// module, the main window, the splash hidden and released (also when creation fails),
// and the message loop. Each step can be replaced, so a test can run the block.

#include "foundation/HVDataSet.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

class QWidget;
class TfrmHVSplash;

// The application's title.
extern const QString ApplicationTitle; // "Halvoran Runvale"
// The caption of the application, read back after the title is set (at most 4096
// characters); cleared when the program ends.
extern QString ApplicationName;

struct TMainBlock {
    // Once a restore cut short is settled: starts reading ahead what the window will load.
    std::function<void()> ReadAhead;
    std::function<TfrmHVSplash *()> CreateSplash;  // default: a new TfrmHVSplash
    std::function<void()> CreateDataModule;       // default: dmHalvoran := new TdmHalvoran
    std::function<QWidget *()> CreateMainForm;     // the main window (frmMain)
    std::function<int()> RunMessageLoop;           // default: QApplication::exec
    std::function<void()> DestroyMainForm;         // after the loop; default: nothing
    // The diary's own table files in the data folder (bare names), the files the start checks
    // before anything is read; default: the data module's. No other file there counts.
    std::function<QStringList()> TableFiles;
};

// Runs the block: the loop's result, or 1 when the diary cannot be written or the data
// module or the main window could not be created (the error is written to standard error
// and shown in a message box; the loop never runs). Once the block is ending, later starts
// are refused their arguments (they say so), and arguments that earlier starts handed over
// and no window took are named to the user.
//
// The diary opens whole or not at all. Before anything is read or written, each of the diary's
// table files (TableFiles) is checked (one wait in all for other programs' commits): while one
// cannot be read, one box names each such file and why, with Retry and Quit; Quit ends the
// start (1) having written nothing. A table that could not be read when the data module or
// the main window loaded it ends the start too, with nothing written. Files of rows that
// refused saves kept beside their table files since the last start are named once, with why
// they were kept and the rows the diary lacks or holds otherwise (HVKeptBeside.h); a box a
// session end took away has named nothing. In the same box, at every start that finds it so, a
// table file kept aside as damaged whose table file is missing, with the rows it holds.
//
// A session end (SessionEnding) before the window is up ends the start at its next step,
// with no further box and nothing written (0); once the loop runs it closes the window.
int RunMainBlock(const TMainBlock &ABlock);
// The box of the start while table files cannot be read (Retry, Quit), and the one when a
// table could not be read as the diary was being opened.
QString UnreadableTablesMessage(const QList<THVDataSet::TNotRead> &ATables);
QString TablesNotReadMessage(const QList<THVDataSet::TNotRead> &ATables);

// Steps 2 to 4 of start-up: sets the title, reads ApplicationName and checks for another
// instance, handing it AArguments (the program's, without its own name). True when this
// process must end at once; when the running instance did not take the arguments, the
// user has been told.
bool StartApplication(const QStringList &AArguments = {});
// Arguments handed over as the user knows them: "HRFile" is the new files of the Garmin
// history folders, "FIT:<mount>" the FIT files of that drive; others as they are.
QString HandedOverAsTheUserKnowsIt(const QStringList &AArguments);
// What a start tells the user when the running instance did not take its arguments
// (AClosing: because it is closing).
QString HandOverRefusedMessage(const QStringList &AArguments, bool AClosing = false);
// What a start that ends tells the user of the arguments handed to it that it did not take.
QString HandOverNotTakenMessage(const QList<QStringList> &AArguments);
// What the program does when it ends without FinishApplication (a library ending the
// process with exit()): removes the instance lock it holds and, while the main window was
// being created, says so on standard error. Registered with atexit by StartApplication.
void ReleaseInstanceLockAtExit();
// The unit finalisations: the instance lock, ApplicationName, UnsupportedFileMessage.
void FinishApplication();

// The embedded browser refuses to run as root unless its sandbox is off. Called before Qt
// starts: for the root user (AUserId 0) it switches the sandbox off and says so once on
// AErrors; for any other user, or when the switch is set already, nothing changes. True
// when it switched the sandbox off.
bool PrepareBrowserSandbox(unsigned AUserId, std::FILE *AErrors);

// Under the environment variable HV_SCREENSHOT_DIR the program saves a picture of the
// screen as "<dir>/<name>.png" once a window is up (used to look at start-up).
void SaveStartupScreenshot(const QString &AName);

#include "foundation/HVStartup.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDataSet.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVKeptBeside.h"
#include "foundation/HVRestoreUnit.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVSplashForm.h"
#include "foundation/HVUtilities.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

const QString ApplicationTitle = QStringLiteral("Halvoran Runvale");
QString ApplicationName;

namespace {

QString describe(std::exception_ptr AError) {
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The splash stays on screen while the tables load: paint it now, not at the next loop.
void repaintNow(QWidget *AWidget) {
    if (!AWidget)
        return;
    AWidget->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// True while the data module and the main window are being created.
bool g_creating = false;
// The lock file of this run, for the exit handler (no Qt calls there).
std::string g_lockFile;

// A library that ends the process with exit() (the embedded browser does when it cannot
// start) leaves the instance lock behind unless it is removed here.
void releaseLockAtExit() {
    if (g_creating)
        std::fputs("Halvoran Runvale could not start: the program ended while its main window was being "
                   "created.\n",
                   stderr);
    if (InstanceMutex && InstanceMutex->holdsLock() && !g_lockFile.empty())
        ::unlink(g_lockFile.c_str());
}

// The start ends: CloseHandedOver refuses what later starts hand over from then on (they say
// so themselves; it comes before any box of the ending start, whose loop would answer them),
// and this names what earlier ones handed over that no window took.
void tellHandedOverNotTaken(bool ABox = true) {
    const QList<QStringList> left = HandedOverNotTaken();
    if (left.isEmpty())
        return;
    const QString message = HandOverNotTakenMessage(left);
    std::fprintf(stderr, "Halvoran Runvale: %s\n",
                 QString(message).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")).toLocal8Bit().constData());
    if (ABox)
        MessageDlg(message, mtWarning, mbOK);
}

// A message on one line, for standard error.
QByteArray oneLine(QString AText) {
    AText.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    return AText.toLocal8Bit();
}

// The start ends without its window, having said why (AMessage, unless it was said in a
// box already); what later starts hand over is refused from now on, and what earlier ones
// handed over is named.
int refuseStart(const QString &AMessage, bool ABox = true) {
    CloseHandedOver();
    std::fprintf(stderr, "Halvoran Runvale could not start: %s\n", oneLine(AMessage).constData());
    if (ABox)
        MessageDlg(AMessage, mtError, mbOK);
    tellHandedOverNotTaken();
    return 1;
}

// Nothing more is written by this process: no table (none saves at its close), no setting.
void leaveDiaryAsFound() {
    hv::Registry::HoldWrites(true);
    THVDataSet::ForgetFiles();
}

// The session ended while the program started: it ends at once, with no box (nobody is there
// to answer one) and nothing written.
int endStartWithSession() {
    CloseHandedOver();
    leaveDiaryAsFound();
    std::fputs("Halvoran Runvale: the session ended while the program was starting; the diary was left as it "
               "was.\n",
               stderr);
    tellHandedOverNotTaken(false);
    return 0;
}

// The diary's table files (ANames, bare) that cannot be read now, with why: one wait in all
// for other programs' commits, as long as one load waits. Any other file of the folder is no
// table of the diary and keeps nothing closed.
QList<THVDataSet::TNotRead> unreadableTableFiles(const QString &AFolder, QStringList ANames) {
    QList<THVDataSet::TNotRead> out;
    const QDeadlineTimer deadline(hv::detail::tableBusyWaitMs());
    const QDir dir(AFolder);
    ANames.sort();
    ANames.removeDuplicates();
    for (const QString &name : std::as_const(ANames))
        if (const QString why = hv::TableFileUnreadableNow(dir.filePath(name), deadline); !why.isEmpty())
            out.append({dir.filePath(name), why});
    return out;
}

QString tableList(const QList<THVDataSet::TNotRead> &ATables) {
    QStringList lines;
    for (const THVDataSet::TNotRead &t : ATables)
        lines << QFileInfo(t.FileName).fileName() + QStringLiteral(": ") + t.Why;
    return lines.join(QStringLiteral("\r\n"));
}

// Where a table file that was not read lies: the diary's data folder.
QString folderOf(const QList<THVDataSet::TNotRead> &ATables) {
    return ATables.isEmpty() ? DataFolderPath() : QFileInfo(ATables.first().FileName).absolutePath();
}

const QString kKeptBesideKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Diary");
const QString kKeptBesideNamed = QStringLiteral("UnsavedRowsNamed");

// Rows a refused save kept beside their table file are not in the diary: each such file that
// appeared since the last start is named once, in one box, with why it was kept and the rows the
// diary lacks or holds otherwise. So is, at every start that finds it so, a table file that did
// not read whole, kept beside, whose table file is missing: the rows it holds are not in the diary.
void nameRowsKeptBeside(const QString &AFolder) {
    const QStringList there = QDir(AFolder).entryList({QStringLiteral("*.hvd.unsaved-*")}, QDir::Files, QDir::Name);
    const QStringList named =
        RegReadString(kKeptBesideKey, kKeptBesideNamed, QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList fresh = KeptBesideToName(AFolder, named);
    if (fresh.isEmpty())
        return;
    MessageDlg(KeptBesideMessage(AFolder, fresh), mtWarning, mbOK);
    // Named once the box was there to be read: a session end that took it away (or kept it
    // from showing) leaves them to the next start. A start that ends later has named them.
    if (!SessionEnding())
        RegWriteString(kKeptBesideKey, kKeptBesideNamed, there.join(QLatin1Char('\n')));
}

} // namespace

QString UnreadableTablesMessage(const QList<THVDataSet::TNotRead> &ATables) {
    return QStringLiteral("Your diary in \"%1\" cannot be opened now, because some of its table files cannot be "
                          "read:\r\n\r\n%2\r\n\r\nNothing has been changed. Choose Retry once the files can be read "
                          "(a program that uses them may have to end first), or Quit.")
        .arg(folderOf(ATables), tableList(ATables));
}

QString TablesNotReadMessage(const QList<THVDataSet::TNotRead> &ATables) {
    return QStringLiteral("Your diary in \"%1\" was not opened, because some of its table files could not be read "
                          "while it was being opened:\r\n\r\n%2\r\n\r\nNothing has been changed. The Halvoran "
                          "Runvale ends now; start it again once the files can be read.")
        .arg(folderOf(ATables), tableList(ATables));
}

void ReleaseInstanceLockAtExit() { releaseLockAtExit(); }

bool PrepareBrowserSandbox(unsigned AUserId, std::FILE *AErrors) {
    static const char *const kSwitch = "QTWEBENGINE_DISABLE_SANDBOX";
    if (AUserId != 0 || !qEnvironmentVariableIsEmpty(kSwitch))
        return false;
    qputenv(kSwitch, "1");
    if (AErrors)
        std::fputs("Halvoran Runvale: running as root, so the embedded browser runs without its sandbox.\n",
                   AErrors);
    return true;
}

QString HandedOverAsTheUserKnowsIt(const QStringList &AArguments) {
    if (AArguments.isEmpty())
        return QString();
    const QString &first = AArguments.first();
    if (first == QLatin1String("HRFile"))
        return QStringLiteral("the new files of the Garmin history folders");
    if (const qsizetype at = first.indexOf(QLatin1String("FIT:")); at >= 0)
        return QStringLiteral("the FIT files of the drive %1").arg(first.mid(at + 4));
    return AArguments.join(QLatin1Char(' '));
}

QString HandOverRefusedMessage(const QStringList &AArguments, bool AClosing) {
    if (AClosing)
        return HandOverNotTakenMessage({AArguments});
    return QStringLiteral("The Halvoran Runvale is already running, but it did not take the new heart rate files "
                          "handed to it (%1).\r\n\r\nPlease import them in the running Halvoran Runvale.")
        .arg(HandedOverAsTheUserKnowsIt(AArguments));
}

QString HandOverNotTakenMessage(const QList<QStringList> &AArguments) {
    QStringList each;
    for (const QStringList &arguments : AArguments)
        each << HandedOverAsTheUserKnowsIt(arguments);
    return QStringLiteral("The Halvoran Runvale is closing and did not take the new heart rate files handed to it "
                          "(%1).\r\n\r\nPlease import them when you start the Halvoran Runvale again.")
        .arg(each.join(QStringLiteral(", ")));
}

bool StartApplication(const QStringList &AArguments) {
    QGuiApplication::setApplicationDisplayName(ApplicationTitle);
    QCoreApplication::setApplicationName(ApplicationTitle);
    ApplicationName = QGuiApplication::applicationDisplayName().left(4096);
    bool handedOver = false;
    bool closing = false;
    if (CheckSingleInstance(ApplicationName, AArguments, &handedOver, &closing)) {
        if (!AArguments.isEmpty() && !handedOver) {
            std::fprintf(stderr, "Halvoran Runvale: the running program did not take %s%s\n",
                         HandedOverAsTheUserKnowsIt(AArguments).toLocal8Bit().constData(),
                         closing ? ": it is closing" : "");
            MessageDlg(HandOverRefusedMessage(AArguments, closing), mtWarning, mbOK);
        }
        return true;
    }
    g_lockFile = QFile::encodeName(hv::SingleInstance::lockFilePath(ApplicationName)).toStdString();
    static bool registered = false;
    if (!registered)
        registered = std::atexit(releaseLockAtExit) == 0;
    return false;
}

void FinishApplication() {
    ReleaseSingleInstance();
    g_lockFile.clear();
    ApplicationName.clear();
    FinalizeHVConstants();
}

int RunMainBlock(const TMainBlock &ABlock) {
    // Until the window is up, a session end ends the start at its next step, and no box of the
    // start shows once it has come.
    SetSessionEndClosesWindow(false);
    SetStarting(true);
    struct TWindowUp {
        ~TWindowUp() {
            SetStarting(false);
            SetSessionEndClosesWindow(true);
        }
    } windowUp;
    // What is entered in a diary that cannot be written would be lost at the close: the
    // program says so and ends before anything is read.
    if (const QString problem = TDiaryLock::WriteProblem(); !problem.isEmpty())
        return refuseStart(problem);
    // Held from here, so that no other program takes the diary between the checks and the
    // load. Before the splash, so that what the recovery tells is not hidden behind it.
    std::optional<TDiaryLock> diary;
    try {
        diary.emplace();
        TdmHalvoran::RecoverRestore();
    } catch (const std::exception &E) {
        return refuseStart(QString::fromUtf8(E.what()));
    }
    // The diary opens whole or not at all: while one of its tables cannot be read, the rest of
    // the program would take that table for empty. Nothing is written before this.
    THVDataSet::TellJournalsKept();
    for (;;) {
        if (SessionEnding())
            return endStartWithSession();
        const QList<THVDataSet::TNotRead> unreadable = unreadableTableFiles(
            DataFolderPath(), ABlock.TableFiles ? ABlock.TableFiles() : TdmHalvoran::TableFileNames());
        if (unreadable.isEmpty())
            break;
        const QString message = UnreadableTablesMessage(unreadable);
        const int answer = MessageDlg(message, mtError, mbRetry | mbQuit);
        if (SessionEnding())
            return endStartWithSession();
        if (answer != mrRetry)
            return refuseStart(message, false);
    }
    nameRowsKeptBeside(DataFolderPath());
    if (SessionEnding())
        return endStartWithSession();
    struct TReadsAhead {
        ~TReadsAhead() { hv::ForgetTableFilesReadAhead(); }
    } readsAhead;
    if (ABlock.ReadAhead)
        ABlock.ReadAhead();
    QPointer<TfrmHVSplash> splash = ABlock.CreateSplash ? ABlock.CreateSplash() : new TfrmHVSplash(nullptr);
    if (splash) {
        splash->show();
        repaintNow(splash);
        SaveStartupScreenshot(QStringLiteral("splash"));
    }
    auto hideSplash = [&splash] {
        // The splash goes whatever happened.
        if (splash) {
            splash->hide();
            delete splash;
        }
    };
    bool ownDataModule = false;
    // The diary is not opened after all: a table could not be read when it was loaded (it
    // became unreadable after the check), or the session ended. Nothing is written.
    auto notOpened = [&]() -> std::optional<int> {
        const bool ending = SessionEnding();
        const QList<THVDataSet::TNotRead> notRead = THVDataSet::TablesNotRead();
        if (!ending && notRead.isEmpty())
            return std::nullopt;
        THVDataSet::SetTellNotRead(true);
        leaveDiaryAsFound();
        hideSplash();
        const int result = ending ? endStartWithSession() : refuseStart(TablesNotReadMessage(notRead));
        if (ownDataModule)
            delete dmHalvoran;
        return result;
    };
    struct TCreating {
        TCreating() {
            g_creating = true;
            THVDataSet::SetTellNotRead(false);
        }
        ~TCreating() {
            g_creating = false;
            THVDataSet::SetTellNotRead(true);
        }
    };
    auto creating = std::make_unique<TCreating>();
    try {
        if (ABlock.CreateDataModule) {
            ABlock.CreateDataModule();
        } else {
            new TdmHalvoran(qApp);
            ownDataModule = true;
        }
        if (const std::optional<int> ended = notOpened())
            return *ended;
        repaintNow(splash);
        if (ABlock.CreateMainForm)
            ABlock.CreateMainForm();
        creating.reset();
        if (const std::optional<int> ended = notOpened())
            return *ended;
    } catch (...) {
        creating.reset();
        const QString message = describe(std::current_exception());
        hideSplash();
        const int result = refuseStart(message);
        if (ownDataModule)
            delete dmHalvoran;
        return result;
    }
    hideSplash();
    diary.reset();
    int result = 0;
    if (SessionEnding()) {
        // Not a word from the splash to here saw it: the window is not shown.
        result = endStartWithSession();
        if (ownDataModule)
            delete dmHalvoran;
        return result;
    }
    SetStarting(false);
    SetSessionEndClosesWindow(true);
    result = ABlock.RunMessageLoop ? ABlock.RunMessageLoop() : QApplication::exec();
    // The window is going: a session end from here on only ends the boxes its going shows.
    SetSessionEndClosesWindow(false);
    CloseHandedOver();
    if (ABlock.DestroyMainForm)
        ABlock.DestroyMainForm();
    if (ownDataModule)
        delete dmHalvoran;
    tellHandedOverNotTaken();
    return result;
}

void SaveStartupScreenshot(const QString &AName) {
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QDir().mkpath(dir);
    // Let the window system map and paint the window first.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    const QPixmap shot = screen->grabWindow(0);
    if (!shot.isNull())
        shot.save(dir + QLatin1Char('/') + AName + QStringLiteral(".png"));
}

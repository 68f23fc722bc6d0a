#include "foundation/HVStartup.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVDiaryLock.h"
#include "foundation/HVSplashForm.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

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
void tellHandedOverNotTaken() {
    const QList<QStringList> left = HandedOverNotTaken();
    if (left.isEmpty())
        return;
    const QString message = HandOverNotTakenMessage(left);
    std::fprintf(stderr, "Halvoran Runvale: %s\n",
                 QString(message).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")).toLocal8Bit().constData());
    MessageDlg(message, mtWarning, mbOK);
}

} // namespace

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
    // What is entered in a diary that cannot be written would be lost at the close: the
    // program says so and ends before anything is read.
    if (const QString problem = TDiaryLock::WriteProblem(); !problem.isEmpty()) {
        CloseHandedOver();
        std::fprintf(stderr, "Halvoran Runvale could not start: %s\n",
                     QString(problem).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")).toLocal8Bit().constData());
        MessageDlg(problem, mtError, mbOK);
        tellHandedOverNotTaken();
        return 1;
    }
    // Before the splash, so that what the recovery tells is not hidden behind it.
    try {
        TdmHalvoran::RecoverRestore();
    } catch (const std::exception &E) {
        CloseHandedOver();
        std::fprintf(stderr, "Halvoran Runvale could not start: %s\n", E.what());
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        tellHandedOverNotTaken();
        return 1;
    }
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
    bool created = false;
    bool ownDataModule = false;
    struct TCreating {
        TCreating() { g_creating = true; }
        ~TCreating() { g_creating = false; }
    };
    auto creating = std::make_unique<TCreating>();
    try {
        if (ABlock.CreateDataModule) {
            ABlock.CreateDataModule();
        } else {
            new TdmHalvoran(qApp);
            ownDataModule = true;
        }
        repaintNow(splash);
        if (ABlock.CreateMainForm)
            ABlock.CreateMainForm();
        created = true;
        creating.reset();
    } catch (...) {
        creating.reset();
        CloseHandedOver();
        const QString message = describe(std::current_exception());
        std::fprintf(stderr, "Halvoran Runvale could not start: %s\n", message.toLocal8Bit().constData());
        // The splash goes whatever happened.
        if (splash) {
            splash->hide();
            delete splash;
        }
        MessageDlg(message, mtError, mbOK);
        tellHandedOverNotTaken();
        if (ownDataModule)
            delete dmHalvoran;
        return 1;
    }
    if (splash) {
        splash->hide();
        delete splash;
    }
    int result = 0;
    if (created)
        result = ABlock.RunMessageLoop ? ABlock.RunMessageLoop() : QApplication::exec();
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

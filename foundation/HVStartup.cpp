#include "foundation/HVStartup.h"
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVSplashForm.h"
#include "foundation/Unit_SingleInstance.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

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

} // namespace

bool StartApplication() {
    QGuiApplication::setApplicationDisplayName(ApplicationTitle);
    QCoreApplication::setApplicationName(ApplicationTitle);
    ApplicationName = QGuiApplication::applicationDisplayName().left(4096);
    return CheckSingleInstance(ApplicationName);
}

void FinishApplication() {
    ReleaseSingleInstance();
    ApplicationName.clear();
    FinalizeHVConstants();
}

int RunMainBlock(const TMainBlock &ABlock) {
    QPointer<TfrmHVSplash> splash = ABlock.CreateSplash ? ABlock.CreateSplash() : new TfrmHVSplash(nullptr);
    if (splash) {
        splash->show();
        repaintNow(splash);
        SaveStartupScreenshot(QStringLiteral("splash"));
    }
    bool created = false;
    bool ownDataModule = false;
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
    } catch (...) {
        const QString message = describe(std::current_exception());
        // The splash goes whatever happened.
        if (splash) {
            splash->hide();
            delete splash;
        }
        MessageDlg(message, mtError, mbOK);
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
    if (ABlock.DestroyMainForm)
        ABlock.DestroyMainForm();
    if (ownDataModule)
        delete dmHalvoran;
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

// Halvoran Agent: one per user, no window at start; its tray icon, timer and watches
// run until the user switches it off or logs out. Arguments are ignored.
#include "agent/Form_Interceptor.h"
#include "foundation/HVConstants.h"
#include "platform/ipc/SingleInstance.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InitializeHVConstants();

    // A second agent ends at once and says nothing; the first does nothing when asked.
    hv::SingleInstance mutex(QStringLiteral("Run only one Halvoran Agent"));
    if (mutex.acquire() != hv::SingleInstance::Result::First) {
        FinalizeHVConstants();
        return 0;
    }

    QCoreApplication::setApplicationName(QStringLiteral("Halvoran Agent"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvoran Agent"));
    frmInterceptor = new TfrmInterceptor(nullptr);
    const int result = QApplication::exec();
    delete frmInterceptor;
    frmInterceptor = nullptr;
    mutex.release();
    FinalizeHVConstants();

    // A hand-off may still wait for the program's import: end without waiting for it.
    if (THandOffThread::Running() > 0) {
        std::fflush(nullptr);
        ::_exit(result);
    }
    return result;
}

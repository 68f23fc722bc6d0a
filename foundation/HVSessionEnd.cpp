#include "foundation/HVSessionEnd.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMainForm_Options.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_ending = false;
bool g_confirmExit = false;

// Only async-signal-safe calls here: the number goes into the pipe, the loop does the rest.
void onSignal(int ASignal) {
    const int saved = errno;
    const char number = char(ASignal);
    if (g_signalPipe[0] >= 0)
        (void)!::write(g_signalPipe[0], &number, 1);
    errno = saved;
}

} // namespace

void EndSession() {
    if (g_ending || !QCoreApplication::instance())
        return;
    g_ending = true;
    // The session is ending: nobody is there to answer "Exit now?".
    g_confirmExit = Options.ConfirmExit;
    Options.ConfirmExit = false;
    // Open dialogs go first; their loops end with the application's.
    for (int i = 0; i < 32; ++i) {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    // Closing one window may delete others: each is looked at only while it lives.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget> &w : windows)
        if (auto *main = qobject_cast<TfrmHVMain *>(w.data()))
            main->close();
    // Also when no main window is there, or its close could not end the loop.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void InstallSessionEndHandlers() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        ::fcntl(g_signalPipe[0], F_SETFL, ::fcntl(g_signalPipe[0], F_GETFL) | O_NONBLOCK);
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char number = 0;
            while (::read(g_signalPipe[1], &number, 1) < 0 && errno == EINTR) {
            }
            EndSession();
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager &) { EndSession(); });
}

void KeepOptionsAfterSessionEnd() {
    if (!g_ending || Options.ConfirmExit == g_confirmExit)
        return;
    Options.ConfirmExit = g_confirmExit;
    try {
        Options.SaveToRegistry();
    } catch (...) {
    }
}

#include "foundation/HVSessionEnd.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMainForm_Options.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;
bool g_ending = false;
// Off only while the start has no window up yet (it says so).
bool g_windowUp = true;
bool g_closing = false;
// The start runs; a session end came while it ran (never cleared: the start ends).
std::atomic<bool> g_starting{false};
std::atomic<bool> g_startEnding{false};
bool g_optionsSetAside = false;
bool g_confirmExit = false;

// Only async-signal-safe calls here: the number goes into the pipe, the loop does the rest.
void onSignal(int ASignal) {
    const int saved = errno;
    g_signalled = 1;
    const char number = char(ASignal);
    if (g_signalPipe[0] >= 0)
        (void)!::write(g_signalPipe[0], &number, 1);
    errno = saved;
}

// Open dialogs go first; their loops end with the application's.
void dismissModalWidgets() {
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
}

} // namespace

bool SessionEnding() { return g_ending || g_signalled; }

void SetSessionEndClosesWindow(bool AOn) { g_windowUp = AOn; }

void SetStarting(bool AOn) { g_starting = AOn; }

void EndSession() {
    if (!QCoreApplication::instance())
        return;
    g_ending = true;
    if (g_starting)
        g_startEnding = true;
    dismissModalWidgets();
    // The window's close runs once at a time: a later call while it runs (a box it shows)
    // only dismisses that box, and the close goes on, saving what it was saving.
    if (g_windowUp && !g_closing) {
        g_closing = true;
        if (!g_optionsSetAside) {
            // The session is ending: nobody is there to answer "Exit now?".
            g_optionsSetAside = true;
            g_confirmExit = Options.ConfirmExit;
            Options.ConfirmExit = false;
        }
        // Closing one window may delete others: each is looked at only while it lives.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows)
            if (auto *main = qobject_cast<TfrmHVMain *>(w.data()))
                main->close();
        g_closing = false;
    }
    // Also when no main window is there, or its close could not end the loop. Before the
    // window is up this ends only the boxes of the start, which then ends itself.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void InstallSessionEndHandlers() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // Also a signal the loop has not yet seen: the box it would dismiss is not shown at all.
    hv::setBoxesUnseenWhile([] { return g_startEnding || (g_starting && g_signalled); });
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
        // Ctrl+C in the terminal the program was started from is the user's own polite end. A
        // signal ignored from the start stays so: a program started in the background, or under
        // nohup, is not ended from its terminal.
        ::sigaction(SIGTERM, &action, nullptr);
        for (const int signal : {SIGHUP, SIGINT}) {
            struct sigaction before {};
            if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
                continue;
            ::sigaction(signal, &action, nullptr);
        }
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager &) { EndSession(); });
}

void KeepOptionsAfterSessionEnd() {
    if (!g_optionsSetAside || Options.ConfirmExit == g_confirmExit)
        return;
    Options.ConfirmExit = g_confirmExit;
    try {
        Options.SaveToRegistry();
    } catch (...) {
    }
}

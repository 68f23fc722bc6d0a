/*
 * Times the start-up from the event loop. A one-shot hook on the dispatcher's aboutToBlock signal
 * records the monotonic time at which the loop first idles. Then each named page is switched to
 * and timed until the loop idles again, and the results are printed on standard output. Each step
 * arms the next only from its own idle callback, so the pages are shown strictly in turn. The last
 * step ends the process without closing the window.
 */
#include "app/StartProbe.h"
#include "foundation/Unit_SingleInstance.h"
#include "mainwindow/Form_Main.h"

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Nanoseconds of CLOCK_MONOTONIC; for example, 2 s and 5 ns give 2000000005.
long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The match ignores case, so "Log" and "LOG" both give apLog; on false, APage is left untouched.
bool PageByName(const QString &AName, THVActivePage &APage) {
    static const struct { const char *name; THVActivePage page; } pages[] = {
        {"planner", apPlanner}, {"log", apLog}, {"chart", apChart}, {"start", apStartPage},
        {"help", apHelp}, {"user", apUser}, {"exercises", apExercises}, {"goal", apGoal},
        {"heart", apHeart}, {"programme", apProgramme}};
    for (const auto &p : pages)
        if (AName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            APage = p.page;
            return true;
        }
    return false;
}

// Runs AThen with the time the event loop is next about to wait.
void AtNextIdle(std::function<void(long long)> AThen) {
    auto *dispatcher = QAbstractEventDispatcher::instance();
    // The connection is held in a shared pointer so that the lambda can disconnect itself on its
    // first call, which makes the hook fire once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                   [connection, AThen = std::move(AThen)] {
                                       QObject::disconnect(*connection);
                                       const long long idle = MonotonicNs();
                                       // Not from inside the dispatcher's own signal: a page
                                       // switch runs the loop again.
                                       QTimer::singleShot(0, [AThen, idle] { AThen(idle); });
                                   });
}

[[noreturn]] void EndNow() {
    std::fputs("end\n", stdout);
    std::fflush(stdout);
    // No close and no save: the process ends as the tables were read.
    ReleaseSingleInstance();
    ::_exit(0);
}

void ShowNextPage(TfrmMain *AForm, QStringList APages) {
    if (APages.isEmpty())
        EndNow();
    const QString name = APages.takeFirst().trimmed();
    THVActivePage page;
    // An unknown name is reported and skipped, and the rest of the list still runs; an empty rest
    // ends the process.
    if (!PageByName(name, page)) {
        std::fprintf(stdout, "unknown page %s\n", qPrintable(name));
        ShowNextPage(AForm, APages);
        return;
    }
    const long long start = MonotonicNs();
    AForm->SetActivePage(page);
    AtNextIdle([AForm, APages, name, start](long long AIdle) {
        std::fprintf(stdout, "page %s %lld %lld\n", qPrintable(name), start, AIdle);
        std::fflush(stdout);
        ShowNextPage(AForm, APages);
    });
}

} // namespace

bool StartProbeRequested() { return qEnvironmentVariableIsSet("HV_EXIT_AT_IDLE"); }

void ArmStartProbe(TfrmMain *AForm) {
    const QStringList pages = qEnvironmentVariable("HV_EXIT_AT_IDLE").split(',', Qt::SkipEmptyParts);
    AtNextIdle([AForm, pages](long long AIdle) {
        std::fprintf(stdout, "idle %lld\n", AIdle);
        std::fflush(stdout);
        ShowNextPage(AForm, pages);
    });
}

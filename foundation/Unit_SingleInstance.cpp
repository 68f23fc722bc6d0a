#include "foundation/Unit_SingleInstance.h"
#include "platform/ipc/SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

hv::SingleInstance *InstanceMutex = nullptr;

namespace {

struct THandedOver {
    QList<QStringList> Waiting;
    std::function<void(const QStringList &)> Taker;
    bool Closed = false;
    bool Scheduled = false;
};

THandedOver &handedOver() {
    static THandedOver h;
    return h;
}

// Gives the waiting lists to the taker, from the event loop: the start that handed them
// over has its answer first, and the taker may run a modal loop.
void scheduleHandedOver() {
    THandedOver &h = handedOver();
    if (h.Scheduled || !h.Taker || h.Waiting.isEmpty() || !QCoreApplication::instance())
        return;
    h.Scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        THandedOver &h = handedOver();
        h.Scheduled = false;
        while (h.Taker && !h.Waiting.isEmpty()) {
            const auto taker = h.Taker;
            taker(h.Waiting.takeFirst());
        }
    });
}

} // namespace

bool GetProcessSessionId(quint32 APid, quint32 &ASession) { return hv::processSessionId(APid, ASession); }

void ShowInstanceWindow(const QString &AName) {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() != AName || !w->isWindow())
            continue;
        if (w->isMinimized()) {
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            w->show();
        } else {
            w->raise();
            w->activateWindow();
        }
        return;
    }
}

bool TakeHandedOver(const QStringList &AArguments) {
    THandedOver &h = handedOver();
    if (h.Closed)
        return false;
    h.Waiting.append(AArguments);
    scheduleHandedOver();
    return true;
}

void SetHandedOverTaker(std::function<void(const QStringList &)> ATaker) {
    THandedOver &h = handedOver();
    // A window of a new run: what the closed one left was named when it ended.
    if (h.Closed)
        h.Waiting.clear();
    h.Closed = false;
    h.Taker = std::move(ATaker);
    scheduleHandedOver();
}

void CloseHandedOver() {
    THandedOver &h = handedOver();
    h.Closed = true;
    h.Taker = nullptr;
    // No window of this run will take those still waiting: they stay to be named.
}

int HandedOverWaiting() { return int(handedOver().Waiting.size()); }

QList<QStringList> HandedOverNotTaken() {
    THandedOver &h = handedOver();
    QList<QStringList> left;
    left.swap(h.Waiting);
    return left;
}

bool CheckSingleInstance(const QString &AName, const QStringList &AArguments, bool *AHandedOver, bool *AClosing) {
    ReleaseSingleInstance();
    InstanceMutex = new hv::SingleInstance(AName);
    InstanceMutex->onShowRequest = [AName] { ShowInstanceWindow(AName); };
    InstanceMutex->onArguments = [](const QStringList &AArguments) { return TakeHandedOver(AArguments); };
    InstanceMutex->isClosing = [] { return handedOver().Closed; };
    const hv::SingleInstance::Result result = InstanceMutex->acquire(AArguments);
    if (AHandedOver)
        *AHandedOver = result == hv::SingleInstance::Result::Other && InstanceMutex->argumentsTaken();
    if (AClosing)
        *AClosing = result == hv::SingleInstance::Result::Other && InstanceMutex->ownerClosing();
    if (result == hv::SingleInstance::Result::Other) {
        ReleaseSingleInstance();
        return true;
    }
    // A holder that did not answer may be busy or hung: it is never ended from here.
    if (result != hv::SingleInstance::Result::Unanswered)
        hv::endStaleInstances(AName);
    return false;
}

void ReleaseSingleInstance() {
    delete InstanceMutex;
    InstanceMutex = nullptr;
}

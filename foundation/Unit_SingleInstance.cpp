#include "foundation/Unit_SingleInstance.h"
#include "platform/ipc/SingleInstance.h"

#include <QApplication>
#include <QWidget>

hv::SingleInstance *InstanceMutex = nullptr;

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

bool CheckSingleInstance(const QString &AName) {
    ReleaseSingleInstance();
    InstanceMutex = new hv::SingleInstance(AName);
    InstanceMutex->onShowRequest = [AName] { ShowInstanceWindow(AName); };
    if (InstanceMutex->acquire() == hv::SingleInstance::Result::Other) {
        ReleaseSingleInstance();
        return true;
    }
    hv::endStaleInstances(AName);
    return false;
}

void ReleaseSingleInstance() {
    delete InstanceMutex;
    InstanceMutex = nullptr;
}

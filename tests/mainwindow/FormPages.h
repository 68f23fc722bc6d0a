#pragma once
// A field of the program's forms brought before the user: the page of its form and the
// ribbon tab it stands on shown.
#include "platform/ui/Ribbon.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

namespace hvtest {

inline void ShowPageOf(QWidget *AWidget, QWidget *AWindow) {
    for (QWidget *w = AWidget; w && w != AWindow; w = w->parentWidget()) {
        if (auto *tab = qobject_cast<hv::RibbonTab *>(w)) {
            for (QWidget *r = tab->parentWidget(); r; r = r->parentWidget())
                if (auto *ribbon = qobject_cast<hv::Ribbon *>(r)) {
                    ribbon->setActiveTab(tab);
                    break;
                }
            continue;
        }
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    QApplication::processEvents();
}

} // namespace hvtest

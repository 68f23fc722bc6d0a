#pragma once
// Waiting on what a test needs to see, instead of a fixed time.
#include <QCoreApplication>

namespace hvtest {

// Runs what is already queued (posted layouts and updates, timers due now), so that a
// picture taken next shows the widgets as they now are.
inline void flushEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace hvtest

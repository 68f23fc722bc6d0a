#pragma once
// Waiting on what a test needs to see, instead of a fixed time. A wait ends as soon as its
// condition holds; its deadline only decides when a test that would wait for ever fails, so
// it is long enough for a machine busy with other work.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace hvtest {

// How long a test waits for something that should happen before it fails.
inline constexpr int kWaitMs = 3 * 60 * 1000;

// Runs what is already queued (posted layouts and updates, timers due now), so that a
// picture taken next shows the widgets as they now are.
inline void flushEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Runs the event loop, as the program's own runs it (so that what waits for an idle moment
// runs too), until ACondition holds; a failure that names AWhat when it did not in time.
inline ::testing::AssertionResult waitUntil(const std::function<bool()> &ACondition, const std::string &AWhat,
                                            int AMs = kWaitMs) {
    if (!ACondition()) {
        const QDeadlineTimer deadline(AMs);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ACondition() || deadline.hasExpired())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    }
    if (ACondition())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << AMs / 1000 << " s in vain for: " << AWhat;
}

namespace detail {
// The number of the latest watch for a window of type T.
template <class T> int &shownWatch() {
    static int latest = 0;
    return latest;
}

template <class T>
void pollShown(const std::function<void(T &)> &AStep, QDeadlineTimer ADeadline, int AWatch,
               const ::testing::TestInfo *ATest) {
    QTimer::singleShot(10, [AStep, ADeadline, AWatch, ATest] {
        if (AWatch != shownWatch<T>() || ::testing::UnitTest::GetInstance()->current_test_info() != ATest)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<T *>(w); window && window->isVisible()) {
                AStep(*window);
                return;
            }
        if (ADeadline.hasExpired())
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " was shown in time";
        else
            pollShown<T>(AStep, ADeadline, AWatch, ATest);
    });
}
} // namespace detail

// Runs AStep on the first visible window of type T once it shows, from inside its modal loop
// (where the step answers it). Looked for until the deadline, then a failure names the window.
// A later watch for the same kind of window, or the end of the test, ends the looking.
template <class T>
void whenShown(const std::function<void(T &)> &AStep, QDeadlineTimer ADeadline = QDeadlineTimer(kWaitMs)) {
    detail::pollShown<T>(AStep, ADeadline, ++detail::shownWatch<T>(),
                         ::testing::UnitTest::GetInstance()->current_test_info());
}

} // namespace hvtest

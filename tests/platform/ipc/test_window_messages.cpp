// Registered window messages: numbers by name, a synchronous send to the window of a
// caption answered when its handler has finished, and only between processes of one user.
#include "platform/ipc/WindowMessages.h"
#include "platform/ipc/WindowSocket.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <atomic>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString caption(const char *what) {
    return QStringLiteral("Halvoran Test %1 %2").arg(QCoreApplication::applicationPid()).arg(what);
}

bool waitFor(const std::function<bool()> &condition, int ms = hvtest::kWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Sends from another thread, as the agent's hand-offs do; the GUI thread keeps serving.
std::future<hv::SendStatus> sendLater(const QString &caption, quint32 message, const QString &parameter,
                                      std::function<bool()> cancelled = {}) {
    return std::async(std::launch::async, [=] { return hv::sendWindowMessage(caption, message, parameter, cancelled); });
}

hv::SendStatus serveUntilSent(std::future<hv::SendStatus> &sent) {
    waitFor([&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return sent.get();
}

} // namespace

TEST(WindowMessages, NumbersAreFixedByTheNameInAnyCase) {
    const quint32 hr = hv::registerWindowMessage("Halvoran HRFile");
    const quint32 fit = hv::registerWindowMessage("Halvoran FITFile");
    EXPECT_GE(hr, 0xC000u);
    EXPECT_LE(hr, 0xFFFFu);
    EXPECT_NE(hr, fit);
    EXPECT_EQ(hv::registerWindowMessage("HALVORAN hrfile"), hr);
    EXPECT_EQ(hv::windowMessageName(hr), "Halvoran HRFile");
    EXPECT_EQ(hv::registerWindowMessage(""), 0u);
    EXPECT_EQ(hv::windowMessageName(0x1234), "");
}

TEST(WindowMessages, TheSenderGoesOnOnlyWhenTheHandlerHasFinished) {
    const quint32 msg = hv::registerWindowMessage("Halvoran Test Message");
    hv::WindowMessageListener window(caption("receiver"));
    QStringList got;
    std::atomic<bool> finished{false};
    window.setHandler(msg, [&](const QString &parameter) {
        got << parameter;
        // A long import with its own loop; the sender must still be waiting.
        waitFor([] { return false; }, 300);
        finished = true;
    });
    ASSERT_TRUE(window.listen());

    for (const QString &parameter : {QString(), QStringLiteral("/media/me/GARMIN 2 \"x\"\n%20ü")}) {
        finished = false;
        auto sent = sendLater(caption("receiver"), msg, parameter);
        EXPECT_EQ(serveUntilSent(sent), hv::SendStatus::Handled);
        EXPECT_TRUE(finished);
    }
    EXPECT_EQ(got, (QStringList{QString(), QStringLiteral("/media/me/GARMIN 2 \"x\"\n%20ü")}));

    // A message the window has no handler for is answered too; an unregistered one is not sent.
    auto other = sendLater(caption("receiver"), hv::registerWindowMessage("Halvoran Other"), {});
    EXPECT_EQ(serveUntilSent(other), hv::SendStatus::Unhandled);
    EXPECT_EQ(hv::sendWindowMessage(caption("receiver"), 0xBEEF, {}), hv::SendStatus::Failed);
    EXPECT_EQ(got.size(), 2);
}

TEST(WindowMessages, NoWindowBrokenOffAndGivenUp) {
    const quint32 msg = hv::registerWindowMessage("Halvoran Test Message");
    EXPECT_EQ(hv::sendWindowMessage(caption("nobody listens"), msg), hv::SendStatus::NoWindow);

    // The window goes away inside its handler: the sender learns it was not answered.
    auto window = std::make_unique<hv::WindowMessageListener>(caption("closing"));
    window->setHandler(msg, [&](const QString &) { window.reset(); });
    ASSERT_TRUE(window->listen());
    auto sent = sendLater(caption("closing"), msg, {});
    EXPECT_EQ(serveUntilSent(sent), hv::SendStatus::Failed);
    EXPECT_FALSE(window);

    // A sender that is told to stop waiting gives up, and the window is not harmed by it.
    hv::WindowMessageListener slow(caption("slow"));
    std::atomic<bool> stop{false};
    int handled = 0;
    std::future<hv::SendStatus> cancelled;
    slow.setHandler(msg, [&](const QString &) {
        stop = true;
        // The first handler runs on until its sender has given up.
        if (cancelled.valid()) {
            EXPECT_TRUE(waitFor([&] { return cancelled.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
        }
        ++handled;
    });
    ASSERT_TRUE(slow.listen());
    cancelled = sendLater(caption("slow"), msg, {}, [&] { return stop.load(); });
    EXPECT_EQ(serveUntilSent(cancelled), hv::SendStatus::Failed);
    waitFor([&] { return handled == 1; });
    auto again = sendLater(caption("slow"), msg, {});
    EXPECT_EQ(serveUntilSent(again), hv::SendStatus::Handled);
    EXPECT_EQ(handled, 2);
}

TEST(WindowMessages, MessagesArriveWhileAHandlerWaits) {
    const quint32 msg = hv::registerWindowMessage("Halvoran Test Message");
    hv::WindowMessageListener window(caption("nested"));
    QStringList order;
    std::future<hv::SendStatus> inner;
    window.setHandler(msg, [&](const QString &parameter) {
        order << "begin " + parameter;
        if (parameter == "outer") {
            inner = sendLater(caption("nested"), msg, "inner");
            waitFor([&] { return order.contains("end inner"); });
        }
        order << "end " + parameter;
    });
    ASSERT_TRUE(window.listen());
    auto outer = sendLater(caption("nested"), msg, "outer");
    EXPECT_EQ(serveUntilSent(outer), hv::SendStatus::Handled);
    EXPECT_EQ(inner.get(), hv::SendStatus::Handled);
    EXPECT_EQ(order, (QStringList{"begin outer", "begin inner", "end inner", "end outer"}));
}

TEST(WindowMessages, BadRequestsAreDroppedAndTheWindowServesOn) {
    const quint32 msg = hv::registerWindowMessage("Halvoran Test Message");
    hv::WindowMessageListener window(caption("robust"));
    int handled = 0;
    window.setHandler(msg, [&](const QString &) { ++handled; });
    ASSERT_TRUE(window.listen());

    const QByteArray bad[] = {"\n", "one-part-only\n", "a b c\n", "no line end", QByteArray(70000, 'x'),
                              QByteArray("Halvoran%20Test%20Message \xff\xfe\n")};
    for (const QByteArray &request : bad) {
        QLocalSocket s;
        s.connectToServer(hv::windowSocketName(caption("robust")));
        ASSERT_TRUE(s.waitForConnected(1000));
        s.write(request);
        s.flush();
        // A request with its line end, or too long to have one, is answered or broken off; one
        // still waiting for its line end is broken off here.
        if (request.endsWith('\n') || request.size() > 64 * 1024) {
            EXPECT_TRUE(waitFor([&] { return s.state() != QLocalSocket::ConnectedState || s.canReadLine(); }));
        }
        s.abort();
    }
    auto sent = sendLater(caption("robust"), msg, {});
    EXPECT_EQ(serveUntilSent(sent), hv::SendStatus::Handled);
    EXPECT_EQ(handled, 2) << "only the well-formed requests ran the handler";
}

TEST(WindowMessages, AWindowOfAnotherUserIsNeverSentTo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to start a listener as another user";
    // A listener run by the user "nobody" under the name the caption's window had in the
    // shared temporary folder.
    const std::string path = (QDir::tempPath() + "/" + hv::windowSocketFileName(caption("foreign"))).toStdString();
    ::unlink(path.c_str());
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
            ::_exit(3);
        char ok = 1;
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(4);
        const int c = ::accept(fd, nullptr, nullptr);
        char buf[256];
        const ssize_t n = c >= 0 ? ::read(c, buf, sizeof buf) : -1;
        const char got = n > 0 ? 1 : 0;
        if (::write(report[1], &got, 1) != 1)
            ::_exit(5);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(hv::sendWindowMessage(caption("foreign"), hv::registerWindowMessage("Halvoran Test Message"), "secret"),
              hv::SendStatus::NoWindow);
    // The sender never looks in the shared folder, so the listener was never reached.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(report[1]);
    report[1] = -1;
    char got = 0;
    EXPECT_EQ(::read(report[0], &got, 1), 0) << "the foreign listener was never connected to";
    ::unlink(path.c_str());
    for (int fd : {ready[0], ready[1], report[0], report[1]})
        if (fd >= 0)
            ::close(fd);
}

TEST(WindowMessages, ADeferredHandlerHoldsTheSenderUntilItAnswers) {
    const quint32 msg = hv::registerWindowMessage("Halvoran Test Message");
    hv::WindowMessageListener window(caption("deferred"));
    std::function<void()> answer;
    QString got;
    window.setDeferredHandler(msg, [&](const QString &parameter, const std::function<void()> &AAnswer) {
        got = parameter;
        answer = AAnswer;   // the work it asks for comes later
    });
    ASSERT_TRUE(window.listen());
    auto sent = sendLater(caption("deferred"), msg, "/media/WATCH");
    ASSERT_TRUE(waitFor([&] { return bool(answer); }));
    // Time enough for an answer sent too early to reach the sender.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    answer();
    answer();   // a second answer changes nothing
    EXPECT_EQ(serveUntilSent(sent), hv::SendStatus::Handled);
    EXPECT_EQ(got, "/media/WATCH");
}

// Window sockets: named by caption and user, found while they listen, and only when the
// process behind them runs as the same user.
#include "platform/ipc/WindowSocket.h"
#include "ForeignListener.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

// A caption of this test program alone, so test programs running side by side never meet.
QString caption(const char *what) {
    return QStringLiteral("Halvoran Test %1 %2").arg(QCoreApplication::applicationPid()).arg(what);
}

std::string socketPath(const QString &caption) { return hv::windowSocketName(caption).toStdString(); }

} // namespace

TEST(WindowSocket, NameIsSetByCaptionAndUser) {
    const QString agent = hv::windowSocketName("Halvoran Agent");
    EXPECT_EQ(agent, hv::windowSocketName("Halvoran Agent"));
    EXPECT_TRUE(agent.contains(QString::number(::geteuid())));
    EXPECT_NE(agent, hv::windowSocketName("Halvoran Runvale"));
    EXPECT_NE(agent, hv::windowSocketName("Halvoran_Agent"));
    EXPECT_FALSE(hv::windowSocketFileName("Halvoran/../Agent").contains('/'));
    EXPECT_TRUE(agent.endsWith("/" + hv::windowSocketFileName("Halvoran Agent")));
    EXPECT_FALSE(agent.startsWith(QDir::tempPath() + "/Halvoran-")) << "never in the shared temporary folder";

    const QString long1 = hv::windowSocketName(QString(300, 'x') + "1");
    const QString long2 = hv::windowSocketName(QString(300, 'x') + "2");
    EXPECT_NE(long1, long2);
    EXPECT_LT(long1.toUtf8().size(), 108) << "fits a socket path";
}

TEST(WindowSocket, FoundWhileItsServerListens) {
    const QString cap = caption("window");
    EXPECT_FALSE(hv::windowExists(cap));
    {
        QLocalServer server;
        ASSERT_TRUE(hv::listenAsWindow(server, cap));
        EXPECT_TRUE(hv::windowExists(cap));
        EXPECT_FALSE(hv::windowExists(caption("other")));
        QLocalServer second;
        EXPECT_FALSE(hv::listenAsWindow(second, cap)) << "one window of a caption";

        // The server takes a connection of its own user.
        QLocalSocket client;
        client.connectToServer(hv::windowSocketName(cap));
        ASSERT_TRUE(client.waitForConnected(1000));
        ASSERT_TRUE(server.waitForNewConnection(1000));
        EXPECT_NE(hv::nextSameUserConnection(server), nullptr);
    }
    EXPECT_FALSE(hv::windowExists(cap)) << "gone when the server closes";
}

TEST(WindowSocket, SocketFileOfAnEndedProcessIsReplaced) {
    const QString cap = caption("stale");
    const std::string path = socketPath(cap);
    const sockaddr_un a = hvtest::unixAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    ::close(fd); // the file stays, nobody listens

    EXPECT_FALSE(hv::windowExists(cap));
    QLocalServer server;
    ASSERT_TRUE(hv::listenAsWindow(server, cap));
    EXPECT_TRUE(hv::windowExists(cap));
}

TEST(WindowSocket, ServerOfAnotherUserIsNotFound) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user";
    struct Case { bool asNobody; bool found; };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        const QString cap = caption(c.asNobody ? "nobody" : "self");
        const std::string path = socketPath(cap);
        ::unlink(path.c_str());
        // Another user cannot make a socket in the user's own folder; one that listens on a
        // socket file made there is still not taken for the window.
        hvtest::ForeignListener listener(
            path, c.asNobody ? hvtest::ForeignListener::Owner::NobodyAfterBind : hvtest::ForeignListener::Owner::Self);
        ASSERT_TRUE(listener.listening());
        EXPECT_EQ(hv::windowExists(cap), c.found) << (c.asNobody ? "another user" : "same user");
        listener.stop();
        ::unlink(path.c_str());
    }
}

TEST(WindowSocket, AnotherUserCannotReachAWindow) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const QString cap = caption("private");
    QLocalServer server;
    ASSERT_TRUE(hv::listenAsWindow(server, cap));
    const sockaddr_un a = hvtest::unixAddress(socketPath(cap));
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::_exit(::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the connection is refused";
    // Whatever got through would be dropped unanswered.
    server.waitForNewConnection(200);
    EXPECT_EQ(hv::nextSameUserConnection(server), nullptr);
}

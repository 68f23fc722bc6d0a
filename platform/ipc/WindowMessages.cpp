#include "platform/ipc/WindowMessages.h"
#include "platform/ipc/WindowSocket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QUrl>

namespace hv {

namespace {

// One line each way: "<name> <parameter>\n", both percent-encoded, and the answer.
constexpr qint64 kMaxRequest = 64 * 1024;
const QByteArray kHandled = "handled\n";
const QByteArray kUnhandled = "unhandled\n";
const char *const kBusy = "hvBusy";

struct Registered {
    QMutex mutex;
    QHash<QString, quint32> numbers;   // by case-folded name
    QHash<quint32, QString> names;
};
Registered &registered() {
    static Registered r;
    return r;
}

QString foldName(const QString &name) { return name.toCaseFolded(); }

} // namespace

quint32 registerWindowMessage(const QString &name) {
    if (name.isEmpty())
        return 0;
    const QString key = foldName(name);
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    if (const auto it = r.numbers.constFind(key); it != r.numbers.constEnd())
        return it.value();
    // FNV-1a of the folded name picks the number, so every program agrees on it; a
    // number another name of this process holds moves on to the next free one.
    quint32 hash = 2166136261u;
    for (const char c : key.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    quint32 number = 0xC000 + hash % 0x4000;
    while (r.names.contains(number))
        number = 0xC000 + (number - 0xC000 + 1) % 0x4000;
    r.numbers.insert(key, number);
    r.names.insert(number, name);
    return number;
}

QString windowMessageName(quint32 message) {
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    return r.names.value(message);
}

SendStatus sendWindowMessage(const QString &caption, quint32 message, const QString &parameter,
                             const std::function<bool()> &cancelled) {
    const QString name = windowMessageName(message);
    if (name.isEmpty())
        return SendStatus::Failed;
    QLocalSocket socket;
    socket.connectToServer(windowSocketName(caption));
    if (!socket.waitForConnected(1000))
        return SendStatus::NoWindow;
    if (!isSameUserPeer(socket.socketDescriptor())) {
        socket.abort();
        return SendStatus::NoWindow;
    }
    socket.write(QUrl::toPercentEncoding(name) + ' ' + QUrl::toPercentEncoding(parameter) + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (cancelled && cancelled())
            return SendStatus::Failed;
        if (socket.state() != QLocalSocket::ConnectedState)
            break;
        socket.waitForReadyRead(cancelled ? 100 : -1);
    }
    if (!socket.canReadLine())
        return SendStatus::Failed;
    const QByteArray answer = socket.readLine(64);
    if (answer == kHandled)
        return SendStatus::Handled;
    if (answer == kUnhandled)
        return SendStatus::Unhandled;
    return SendStatus::Failed;
}

WindowMessageListener::WindowMessageListener(const QString &caption, QObject *parent)
    : QObject(parent), m_caption(caption) {}

WindowMessageListener::~WindowMessageListener() { close(); }

bool WindowMessageListener::listen() {
    close();
    m_server = new QLocalServer(this);
    if (!listenAsWindow(*m_server, m_caption)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowMessageListener::acceptConnections);
    return true;
}

void WindowMessageListener::close() {
    if (!m_server)
        return;
    m_server->close();
    // Connections are children of the server; one inside its handler goes when that returns.
    m_server->deleteLater();
    m_server = nullptr;
}

bool WindowMessageListener::isListening() const { return m_server && m_server->isListening(); }

void WindowMessageListener::setHandler(quint32 message, Handler handler) {
    const QString name = foldName(windowMessageName(message));
    if (name.isEmpty())
        return;
    m_deferred.remove(name);
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
}

void WindowMessageListener::setDeferredHandler(quint32 message, DeferredHandler handler) {
    const QString name = foldName(windowMessageName(message));
    if (name.isEmpty())
        return;
    m_handlers.remove(name);
    if (handler)
        m_deferred.insert(name, std::move(handler));
    else
        m_deferred.remove(name);
}

void WindowMessageListener::acceptConnections() {
    while (QLocalSocket *socket = nextSameUserConnection(*m_server)) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A socket whose message is being handled is released once its handler returns.
        connect(socket, &QLocalSocket::disconnected, socket, [socket] {
            if (!socket->property(kBusy).toBool())
                socket->deleteLater();
        });
    }
}

void WindowMessageListener::readRequest(QLocalSocket *socket) {
    // One message per connection: data after it is not read.
    if (socket->property(kBusy).isValid())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine(kMaxRequest);
    line.chop(1);
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 2) {
        socket->abort();
        return;
    }
    socket->setProperty(kBusy, true);
    // The handler runs from the event loop, not inside the socket's signal, so it may
    // close this window or run a modal loop of its own.
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QLocalSocket>(socket), name = QUrl::fromPercentEncoding(parts[0]),
         parameter = QUrl::fromPercentEncoding(parts[1])] {
            // This window may be gone by the time of the answer: only the socket is looked at.
            auto answer = [guard](bool AHandled) {
                if (!guard || !guard->property(kBusy).toBool())
                    return;
                guard->setProperty(kBusy, false);
                if (guard->state() != QLocalSocket::ConnectedState) {
                    guard->deleteLater();
                    return;
                }
                guard->write(AHandled ? kHandled : kUnhandled);
                guard->flush();
                guard->disconnectFromServer();
            };
            if (const DeferredHandler deferred = m_deferred.value(foldName(name))) {
                deferred(parameter, [answer] { answer(true); });
                return;
            }
            const Handler handler = m_handlers.value(foldName(name));
            if (handler)
                handler(parameter);
            answer(bool(handler));
        },
        Qt::QueuedConnection);
}

} // namespace hv

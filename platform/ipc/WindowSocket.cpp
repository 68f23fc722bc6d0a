#include "platform/ipc/WindowSocket.h"
#include "platform/ipc/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

namespace hv {

QString windowSocketFileName(const QString &caption) {
    // Percent-encoding keeps every caption apart and free of path separators; a long one
    // is shortened with a hash so the socket path stays within the system's limit.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(caption));
    if (encoded.size() > 64) {
        const QByteArray hash = QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha256).toHex();
        encoded = encoded.left(40) + QLatin1Char('-') + QString::fromLatin1(hash.left(16));
    }
    return QStringLiteral("Halvoran-%1-%2").arg(static_cast<qulonglong>(::geteuid())).arg(encoded);
}

QString windowSocketName(const QString &caption) {
    const QString fileName = windowSocketFileName(caption);
    const QString path = privateSocketPath(fileName);
    // Without any private folder the name alone still works, in the shared temporary folder.
    return path.isEmpty() ? fileName : path;
}

bool isSameUserPeer(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

bool windowExists(const QString &caption, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(windowSocketName(caption));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const bool same = isSameUserPeer(socket.socketDescriptor());
    socket.abort();
    return same;
}

bool listenAsWindow(QLocalServer &server, const QString &caption) {
    if (windowExists(caption))
        return false;
    const QString name = windowSocketName(caption);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (server.listen(name))
        return true;
    // A socket file of an ended process is in the way.
    if (server.serverError() == QAbstractSocket::AddressInUseError && QLocalServer::removeServer(name))
        return server.listen(name);
    return false;
}

QLocalSocket *nextSameUserConnection(QLocalServer &server) {
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        if (isSameUserPeer(socket->socketDescriptor()))
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

} // namespace hv

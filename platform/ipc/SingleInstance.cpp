#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/WindowSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hv {

namespace {

// One line each way. A start with arguments sends "open" and each argument percent-encoded,
// separated by blanks; one without sends "show".
const QByteArray kShowRequest = "show\n";
const QByteArray kOpenRequest = "open";
const QByteArray kShowAnswer = "ok\n";
const QByteArray kRefusedAnswer = "refused\n";
// A refusal because the instance is closing; a start that knows only the plain refusal
// takes it for no answer, and the diary's own lock decides.
const QByteArray kClosingAnswer = "closing\n";
const QByteArray kPingRequest = "ping\n";
constexpr qint64 kMaxRequest = 64 * 1024;

int g_answerPatience = 20000;

// Whether a process of this computer still runs (another user's counts too).
bool processAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The peer of a connected local socket runs as this process's user. Checked here as
// well, so the single-instance socket never depends on anything but the kernel's word.
bool peerIsSameUser(qintptr fd) {
    if (fd < 0)
        return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

QString configFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Halvoran");
}

// A real folder (not a link) of this user that nobody else may enter. create: made with
// mode 0700 when missing, and a looser mode of the user's own folder is tightened.
bool isPrivateFolder(const QString &path, bool create) {
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (!create || errno != ENOENT || ::mkdir(native.constData(), 0700) != 0 ||
            ::lstat(native.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return create && ::chmod(native.constData(), 0700) == 0;
}

struct Hooks {
    ProcessLister lister;
    ProcessTerminator terminator;
};
Hooks &hooks() {
    static Hooks h;
    return h;
}

} // namespace

QString SingleInstance::socketFileName(const QString &name) {
    return windowSocketFileName(name + QStringLiteral(" (single instance)"));
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::lockFilePath(const QString &name) {
    return configFolder() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)) +
           QStringLiteral(".lock");
}

QString SingleInstance::socketName(const QString &name) {
    return privateSocketPath(socketFileName(name));
}

QString privateSocketPath(const QString &fileName) {
    const qsizetype fileBytes = QFile::encodeName(fileName).size();
    // The path and its terminating zero must fit the address with a byte to spare: Qt's
    // local server refuses a name of 107 bytes, which the system itself would take.
    auto fits = [fileBytes](const QString &folder) {
        return QFile::encodeName(folder).size() + 1 + fileBytes + 1 < qsizetype(sizeof(sockaddr_un::sun_path));
    };
    // The session's runtime folder is the system's: used only as it should be, never changed.
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && fits(runtime) && isPrivateFolder(runtime, false))
        return runtime + QLatin1Char('/') + fileName;
    const QString own = configFolder() + QStringLiteral("/run");
    if (fits(own) && QDir().mkpath(configFolder()) && isPrivateFolder(own, true))
        return own + QLatin1Char('/') + fileName;
    const QString temp = QDir::tempPath() + QStringLiteral("/halvoran-%1").arg(qulonglong(::geteuid()));
    if (fits(temp) && isPrivateFolder(temp, true))
        return temp + QLatin1Char('/') + fileName;
    return QString();
}

bool SingleInstance::holdsLock() const { return m_lock && m_lock->isLocked(); }

void SingleInstance::setAnswerPatience(int ms) { g_answerPatience = ms > 0 ? ms : 20000; }

SingleInstance::Result SingleInstance::acquire(const QStringList &arguments) {
    release();
    m_answer = Answer::None;
    QDir().mkpath(configFolder());
    for (int attempt = 0;; ++attempt) {
        m_lock = std::make_unique<QLockFile>(lockFilePath(m_name));
        // Held for the whole run: only a dead holder makes the lock stale, never its age.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            listen();
            return Result::First;
        }
        const QLockFile::LockError error = m_lock->error();
        qint64 pid = 0;
        QString host, application;
        const bool named = error == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application);
        m_lock.reset();
        if (error != QLockFile::LockFailedError) {
            // The settings folder cannot take the lock file: an instance that answers still
            // wins, otherwise this one runs without the lock rather than never starting.
            const Answer answer = ask(m_name, arguments, 300, g_answerPatience);
            if (answer != Answer::None) {
                m_answer = answer;
                return Result::Other;
            }
            listen();
            return Result::NoLock;
        }
        // A holder of this computer listens as soon as it holds the lock, and answers once its
        // event loop runs (a start still building its window answers late). Another computer's
        // can only be heard of here through an instance of this one that runs without the lock.
        const bool otherComputer = named && !host.isEmpty() && host != QSysInfo::machineHostName();
        const Answer answer = ask(m_name, arguments, otherComputer ? 300 : 3000, g_answerPatience);
        if (answer != Answer::None) {
            m_answer = answer;
            return Result::Other;
        }
        // The holder ended while it was asked: its lock is stale now.
        if (!otherComputer && named && attempt == 0 && !processAlive(pid))
            continue;
        listen();
        return Result::Unanswered;
    }
}

void SingleInstance::release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socketName(m_name);
    if (name.isEmpty())
        return;
    if (!m_server->listen(name)) {
        // A socket file left by an ended instance is replaced, and so is one whose server
        // runs as another user; a live instance of this user is left alone.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            const bool ours = peerIsSameUser(probe.socketDescriptor());
            probe.abort();
            if (ours)
                return;
        }
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequest + 1);
            if (line == kShowRequest) {
                if (onShowRequest)
                    onShowRequest();
                socket->write(kShowAnswer);
                socket->flush();
            } else if (line.startsWith(kOpenRequest + ' ') && line.endsWith('\n')) {
                QStringList arguments;
                for (const QByteArray &part : line.mid(kOpenRequest.size() + 1).chopped(1).split(' '))
                    arguments << QUrl::fromPercentEncoding(part);
                if (onShowRequest)
                    onShowRequest();
                const bool taken = onArguments && onArguments(arguments);
                socket->write(taken ? kShowAnswer : isClosing && isClosing() ? kClosingAnswer : kRefusedAnswer);
                socket->flush();
            } else if (line == kPingRequest) {
                socket->write(kShowAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askToShow(const QString &name, int timeoutMs) {
    return ask(name, {}, timeoutMs, timeoutMs) != Answer::None;
}

SingleInstance::Answer SingleInstance::ask(const QString &name, const QStringList &arguments, int connectMs,
                                           int answerMs) {
    const QString socketName = SingleInstance::socketName(name);
    if (socketName.isEmpty())
        return Answer::None;
    QByteArray request = kShowRequest;
    if (!arguments.isEmpty()) {
        request = kOpenRequest;
        for (const QString &argument : arguments)
            request += ' ' + QUrl::toPercentEncoding(argument);
        request += '\n';
    }
    QDeadlineTimer connecting(connectMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (socket.waitForConnected(int(qBound(qint64(50), connecting.remainingTime(), qint64(500))))) {
            if (!peerIsSameUser(socket.socketDescriptor()))
                return Answer::None;
            socket.write(request);
            socket.waitForBytesWritten(500);
            // Connected: the listener is there, and answers once it gets to it. A listener
            // that ends closes the connection, which ends the wait.
            QDeadlineTimer answering(answerMs);
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !answering.hasExpired())
                socket.waitForReadyRead(int(qBound(qint64(10), answering.remainingTime(), qint64(1000))));
            if (!socket.canReadLine())
                return Answer::None;
            const QByteArray answer = socket.readLine(64);
            if (answer == kShowAnswer)
                return Answer::Taken;
            if (answer == kClosingAnswer)
                return Answer::Closing;
            return answer == kRefusedAnswer ? Answer::Refused : Answer::None;
        }
        if (connecting.hasExpired())
            return Answer::None;
        QThread::msleep(100);
    }
}

// ---- processes ------------------------------------------------------------------------

bool processSessionId(qint64 pid, quint32 &session) {
    QFile f(QStringLiteral("/proc/%1/sessionid").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const quint32 value = QString::fromLatin1(f.readAll()).trimmed().toUInt(&ok);
    if (!ok)
        return false;
    session = value;
    return true;
}

QList<ProcessEntry> listProcesses() {
    QList<ProcessEntry> result;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        ProcessEntry e;
        e.pid = pid;
        struct stat st {};
        const QByteArray dir = QByteArrayLiteral("/proc/") + n.toLatin1();
        if (::stat(dir.constData(), &st) == 0) {
            e.hasUid = true;
            e.uid = st.st_uid;
        }
        e.hasSession = processSessionId(pid, e.session);
        char buf[4096];
        const ssize_t len = ::readlink((dir + "/exe").constData(), buf, sizeof buf - 1);
        if (len > 0)
            e.exePath = QString::fromLocal8Bit(buf, int(len));
        result.append(e);
    }
    return result;
}

bool terminateProcess(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0; }

QList<qint64> staleInstances(const QList<ProcessEntry> &processes, qint64 selfPid) {
    QList<qint64> stale;
    const ProcessEntry *self = nullptr;
    for (const ProcessEntry &p : processes)
        if (p.pid == selfPid)
            self = &p;
    if (!self || !self->hasUid || !self->hasSession || self->exePath.isEmpty())
        return stale;
    for (const ProcessEntry &p : processes) {
        if (p.pid == selfPid || p.pid <= 0)
            continue;
        if (p.hasUid && p.uid == self->uid && p.hasSession && p.session == self->session &&
            p.exePath == self->exePath)
            stale.append(p.pid);
    }
    return stale;
}

void setProcessHooks(ProcessLister lister, ProcessTerminator terminator) {
    hooks().lister = std::move(lister);
    hooks().terminator = std::move(terminator);
}

namespace {

// The peer process of a connected local socket, when it runs as this user; 0 otherwise.
qint64 peerPid(qintptr fd) {
    if (fd < 0)
        return 0;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
        cred.uid != ::geteuid())
        return 0;
    return cred.pid;
}

// Whether the listener answers a question: a reply, or closing the connection (an
// instance that does not know the question) both show a running message loop.
bool answersPing(QLocalSocket &ASocket, int timeoutMs) {
    ASocket.write(kPingRequest);
    ASocket.waitForBytesWritten(qMin(500, timeoutMs));
    QDeadlineTimer deadline(timeoutMs);
    while (!ASocket.canReadLine()) {
        if (ASocket.state() != QLocalSocket::ConnectedState)
            return true;
        if (deadline.hasExpired())
            return false;
        if (!ASocket.waitForReadyRead(int(qMax<qint64>(10, deadline.remainingTime()))) &&
            ASocket.state() != QLocalSocket::ConnectedState)
            return true;
    }
    return true;
}

} // namespace

QList<InstanceHolder> instanceHolders(const QString &name, int timeoutMs) {
    QList<InstanceHolder> out;
    const qint64 self = QCoreApplication::applicationPid();
    qint64 socketPid = 0;
    bool socketAnswers = false;
    const QString socket = SingleInstance::socketName(name);
    if (!socket.isEmpty()) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(qMin(500, timeoutMs))) {
            socketPid = peerPid(probe.socketDescriptor());
            if (socketPid > 0 && socketPid != self)
                socketAnswers = answersPing(probe, timeoutMs);
            probe.abort();
        }
    }
    if (socketPid > 0 && socketPid != self)
        out.append({socketPid, socketAnswers});
    return out;
}

QList<qint64> endStaleInstances(const QString &name) {
    QList<qint64> ended;
    try {
        const QList<ProcessEntry> processes = hooks().lister ? hooks().lister() : listProcesses();
        const QList<qint64> copies = staleInstances(processes, QCoreApplication::applicationPid());
        if (copies.isEmpty())
            return ended;
        for (const InstanceHolder &holder : instanceHolders(name)) {
            if (holder.answers || !copies.contains(holder.pid))
                continue;
            const bool done = hooks().terminator ? hooks().terminator(holder.pid) : terminateProcess(holder.pid);
            if (done)
                ended.append(holder.pid);
        }
    } catch (...) {
        // A failed walk leaves the rest alone.
    }
    return ended;
}

} // namespace hv

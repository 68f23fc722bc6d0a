#pragma once
// One running instance per user: a lock file named by the application's title in the
// user's settings folder, held for the whole run, and a local socket through which a
// later start asks the running instance to show its window. The socket lives in a folder
// only the user can enter (privateSocketPath), so no other user can hold its name, and
// only processes of the same user are heard or believed.
//
// Also the process list behind the start-up clean-up of stale instances: a process is
// stale only when it runs as the same user, in the same login session and from the same
// resolved program file as this one. The list and the ending of a process can be
// replaced, so tests never end a real process.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace hv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Result {
        First,       // this process holds the lock and listens
        Other,       // another live instance holds it; it was asked to show its window
        NoLock       // the lock file cannot be made here and no other instance answers
    };

    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the holder to show its window (waiting for its answer).
    Result acquire();
    bool holdsLock() const;
    void release();

    // Called in the first instance when a later start asks for the window.
    std::function<void()> onShowRequest;

    // Where the lock file and the socket of a name live; the socket is empty when the
    // user has no private folder for it.
    static QString lockFilePath(const QString &name);
    static QString socketName(const QString &name);
    // The socket's file name within the private folder (it names the user).
    static QString socketFileName(const QString &name);

    // Asks the instance listening for this name to show its window. True when it answered.
    static bool askToShow(const QString &name, int timeoutMs = 2000);

private:
    void listen();
    void acceptConnections();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

// The path of a local socket file in a folder of the current user's own: the session's
// runtime folder ($XDG_RUNTIME_DIR, when it is a folder of this user that nobody else may
// enter), else "run" in the user's settings folder, else "halvoran-<uid>" in the temporary
// folder; the last two are made with mode 0700 and must belong to the user. The first
// whose path fits a socket address; empty when none does.
QString privateSocketPath(const QString &fileName);

// ---- processes -------------------------------------------------------------------------

struct ProcessEntry {
    qint64 pid = 0;
    bool hasUid = false;
    uint uid = 0;
    bool hasSession = false;
    quint32 session = 0;   // the login session (/proc/PID/sessionid)
    QString exePath;       // the resolved program file (/proc/PID/exe); empty when unknown
};

using ProcessLister = std::function<QList<ProcessEntry>()>;
using ProcessTerminator = std::function<bool(qint64 pid)>;

// The login session of a process; false (and session untouched) when it cannot be read.
bool processSessionId(qint64 pid, quint32 &session);
// Every process this user can see, from /proc.
QList<ProcessEntry> listProcesses();
// Sends the process the polite end signal.
bool terminateProcess(qint64 pid);

// The processes of the list that are stale copies of the process selfPid: same user,
// same login session and same program file, all three known. Empty when selfPid is not
// in the list or one of its own three is unknown.
QList<qint64> staleInstances(const QList<ProcessEntry> &processes, qint64 selfPid);

// Replaces the list and the ending (tests); empty functions restore the real ones.
void setProcessHooks(ProcessLister lister, ProcessTerminator terminator);

// The process listening on the socket of the instance name (when it is not this one),
// with whether it answered a question there within timeoutMs. A process of another user
// is never listed. A holder of the lock file alone is not: nothing proves it silent.
struct InstanceHolder {
    qint64 pid = 0;
    bool answers = false;
};
QList<InstanceHolder> instanceHolders(const QString &name, int timeoutMs = 2000);

// Ends the copies of this process that are provably stale: a stale copy (staleInstances)
// that holds this instance name's own socket and does not answer there.
// A copy running another diary (another home or runtime folder) holds neither and is
// never ended. The pids it ended. Never throws.
QList<qint64> endStaleInstances(const QString &name);

} // namespace hv

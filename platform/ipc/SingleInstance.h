#pragma once
// One running instance per user: a lock file named by the application's title in the
// user's settings folder, held for the whole run, and a local socket through which a
// later start asks the running instance to show its window and hands it its arguments.
// The socket lives in a folder only the user can enter (privateSocketPath), so no other
// user can hold its name, and only processes of the same user are heard or believed.
//
// The lock alone never ends a start: a home shared by two computers holds the lock of a
// program on the other one (running or crashed there), which no socket here can reach,
// and a holder here may hang. Only a running instance that answers ends a later start.
//
// Also the process list behind the start-up clean-up of stale instances: a process is
// stale only when it runs as the same user, in the same login session and from the same
// resolved program file as this one. The list and the ending of a process can be
// replaced, so tests never end a real process.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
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
        Other,       // another instance answered; it was asked to show its window
        NoLock,      // the lock file cannot be made here and no other instance answers
        Unanswered   // another computer's program holds the lock, or its holder here did
                     // not answer: this one runs without it (the diary's own lock decides)
    };

    // What a running instance said to a request.
    enum class Answer {
        None,        // nobody answered
        Taken,       // shown, and the arguments (if any) taken
        Refused,     // shown, but it could not take the arguments
        Closing      // it could not take the arguments: it is closing
    };

    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the holder to show its window and take AArguments (waiting
    // for its answer; a holder still starting answers once its event loop runs).
    Result acquire(const QStringList &arguments = {});
    bool holdsLock() const;
    void release();
    // After Other: whether the running instance took the arguments, and whether it refused
    // them because it is closing.
    bool argumentsTaken() const { return m_answer == Answer::Taken; }
    bool ownerClosing() const { return m_answer == Answer::Closing; }

    // Called in the first instance when a later start asks for the window.
    std::function<void()> onShowRequest;
    // Called in the first instance with a later start's arguments (after onShowRequest);
    // true when it takes them. Without it, arguments are refused.
    std::function<bool(const QStringList &arguments)> onArguments;
    // Asked in the first instance when it refused a later start's arguments: true when that
    // was because it is closing, which the later start is told.
    std::function<bool()> isClosing;

    // How long a later start waits for the answer of a holder of this computer that has
    // accepted its connection (tests shorten it); 20 seconds unless set.
    static void setAnswerPatience(int ms);

    // Where the lock file and the socket of a name live; the socket is empty when the
    // user has no private folder for it.
    static QString lockFilePath(const QString &name);
    static QString socketName(const QString &name);
    // The socket's file name within the private folder (it names the user).
    static QString socketFileName(const QString &name);

    // Asks the instance listening for this name to show its window. True when it answered.
    static bool askToShow(const QString &name, int timeoutMs = 2000);
    // Asks it to show its window and take the arguments: connecting is tried for connectMs,
    // the answer awaited for answerMs once connected (less when the connection breaks).
    static Answer ask(const QString &name, const QStringList &arguments, int connectMs, int answerMs);

private:
    void listen();
    void acceptConnections();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    Answer m_answer = Answer::None;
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

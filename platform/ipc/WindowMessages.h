#pragma once
// Registered window messages between the programs of one user. A message is registered
// by name; sending it to the window of a caption writes its name and text parameter to
// that caption's local socket (WindowSocket.h), and the sender waits until the window's
// handler has finished and answered. Only processes of the same user send and receive:
// a window of another user is treated as absent, and its connections are closed unread.

#include <QObject>
#include <QHash>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace hv {

// The number of a registered message name, from 0xC000 to 0xFFFF; letter case does not
// matter, and the same name gives the same number in every program. 0 for an empty name.
quint32 registerWindowMessage(const QString &name);
// The name a number was registered under in this process; empty when none.
QString windowMessageName(quint32 message);

enum class SendStatus {
    Handled,    // the window's handler ran and has finished
    Unhandled,  // the window answered, but has no handler for the message
    NoWindow,   // no window of the caption answers for this user
    Failed      // the message is not registered, or the window broke off before answering
};

// Sends the message with its parameter to the window of the caption and returns when the
// window has answered: like a synchronous send, it waits as long as the handler runs.
// Safe from any thread. When given, cancelled is polled while waiting; true gives up
// (Failed) without waiting for the answer.
SendStatus sendWindowMessage(const QString &caption, quint32 message, const QString &parameter = {},
                             const std::function<bool()> &cancelled = {});

// A window of a caption that receives registered messages: each message runs the handler
// registered for its name on this object's thread, and is answered once the handler
// has returned. A handler may run a modal loop; further messages are then handled inside it.
class WindowMessageListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &parameter)>;

    explicit WindowMessageListener(const QString &caption, QObject *parent = nullptr);
    ~WindowMessageListener() override;

    // Starts listening as the window of the caption. False when a live window of the
    // caption already listens for this user, or the socket cannot be made.
    bool listen();
    void close();
    bool isListening() const;
    QString caption() const { return m_caption; }

    // The handler of a registered message (an empty handler removes it).
    void setHandler(quint32 message, Handler handler);
    // A handler that answers later: the sender waits until answer() is called (at most once
    // counts), so a message can be held back until the work it asks for has been done.
    using DeferredHandler = std::function<void(const QString &parameter, const std::function<void()> &answer)>;
    void setDeferredHandler(quint32 message, DeferredHandler handler);

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    QString m_caption;
    QLocalServer *m_server = nullptr;
    QHash<QString, Handler> m_handlers;   // by case-folded message name
    QHash<QString, DeferredHandler> m_deferred;
};

} // namespace hv

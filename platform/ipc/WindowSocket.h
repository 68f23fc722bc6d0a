#pragma once
// A window of the program or the agent is known to others by its caption: it listens on
// a local socket named by that caption and the user, and "finding the window" is asking
// whether that socket answers. Only processes of the same user count: a socket whose
// server runs as another user is treated as absent, and connections from another user
// are closed unanswered.

#include <QString>
#include <QtGlobal>

class QLocalServer;
class QLocalSocket;

namespace hv {

// The socket's file name for a window of this caption and the current user.
QString windowSocketFileName(const QString &caption);
// The full path of that socket, in a folder only the user can enter (privateSocketPath), so
// another user can never hold a window's name.
QString windowSocketName(const QString &caption);

// True when a window of that caption exists for the current user: its socket accepts
// a connection within timeoutMs and the process behind it runs as the same user.
// The probe connects and closes again, so a listener must bear connections that
// close without a message.
bool windowExists(const QString &caption, int timeoutMs = 1000);

// Whether the process at the other end of a connected local socket runs as the
// current (effective) user.
bool isSameUserPeer(qintptr socketDescriptor);

// Makes the server the socket of a window of this caption, open to the current user
// only. False when a live window of the caption already listens or listening fails;
// a socket file left by an ended process is replaced.
bool listenAsWindow(QLocalServer &server, const QString &caption);

// The next pending connection from the same user; connections from other users are
// closed and dropped. Null when none is pending.
QLocalSocket *nextSameUserConnection(QLocalServer &server);

} // namespace hv

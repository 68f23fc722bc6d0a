#pragma once
// A small SMTP server on 127.0.0.1 for tests: accepts connections on a thread, answers
// 220 / EHLO / HELO / MAIL / RCPT / DATA / QUIT, and records the commands and the data.
// With offerStartTls it advertises STARTTLS and refuses it with 454.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hvtest {

class SmtpTestListener {
public:
    explicit SmtpTestListener(bool offerStartTls = false) : m_startTls(offerStartTls) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, and getsockname below reads back which one it
        // gave.
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SmtpTestListener() {
        // m_stop makes run leave its loop once the current connection ends; shutting the listening
        // socket down makes a blocked accept return an error, so the thread can be joined.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }
    QList<QByteArray> commands() const { std::lock_guard<std::mutex> l(m_mutex); return m_commands; }
    QList<QByteArray> messages() const { std::lock_guard<std::mutex> l(m_mutex); return m_messages; }
    // The match ignores case and works on a copy of the list, so hasCommand("mail from") matches
    // "MAIL FROM:<a@b>".
    bool hasCommand(const QByteArray &prefix) const {
        for (const QByteArray &c : commands())
            if (c.toUpper().startsWith(prefix.toUpper()))
                return true;
        return false;
    }

    // A port on which nothing listens (bound, then closed again).
    static int closedPort() {
        // The port was free when bound, and nothing listens on it once the socket is closed.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    void run() {
        while (!m_stop) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            serve(c);
            ::close(c);
        }
    }
    // The `(void)!` discards the result of write.
    static void send(int c, const char *text) { (void)!::write(c, text, strlen(text)); }
    // One line (without CR LF); false when the peer went away.
    bool readLine(int c, QByteArray &buffer, QByteArray &line) {
        // buffer keeps whatever follows the line end for the next call, so several lines read in
        // one chunk are not lost: from "NOOP\r\nQUIT\r\n" this returns "NOOP" and leaves
        // "QUIT\r\n".
        for (;;) {
            const qsizetype i = buffer.indexOf("\r\n");
            if (i >= 0) {
                line = buffer.left(i);
                buffer.remove(0, i + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(c, chunk, sizeof chunk);
            // Zero means the peer closed and a negative value means a read error; either one ends
            // serve.
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
        }
    }
    void serve(int c) {
        QByteArray buffer, line;
        send(c, "220 localhost test SMTP\r\n");
        while (readLine(c, buffer, line)) {
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_commands << line;
            }
            // Only the first four characters are compared, after upper-casing, so "STARTTLS"
            // becomes "STAR" and "ehlo x" becomes "EHLO". A line shorter than four characters gets
            // 502.
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO")
                send(c, m_startTls ? "250-localhost\r\n250-STARTTLS\r\n250 8BITMIME\r\n" : "250-localhost\r\n250 8BITMIME\r\n");
            else if (verb == "HELO")
                send(c, "250 localhost\r\n");
            else if (verb == "STAR")
                send(c, "454 TLS not available\r\n");
            else if (verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP")
                send(c, "250 OK\r\n");
            else if (verb == "DATA") {
                send(c, "354 go ahead\r\n");
                QByteArray data;
                // The body runs up to a line holding only "." and each stored line gets its CR LF
                // back; one leading dot is removed from a line starting with "..", so "..x" is
                // stored as ".x".
                while (readLine(c, buffer, line) && line != ".")
                    data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_messages << data;
                }
                send(c, "250 queued\r\n");
            } else if (verb == "QUIT") {
                send(c, "221 bye\r\n");
                // Returning lets run close this connection and accept the next one.
                return;
            } else
                send(c, "502 not implemented\r\n");
        }
    }

    bool m_startTls;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_commands, m_messages;
};

// The attachments of a caught message: file name and decoded bytes.
inline QList<QPair<QString, QByteArray>> Attachments(const QByteArray &AMessage) {
    QList<QPair<QString, QByteArray>> files;
    const qsizetype b = AMessage.indexOf("boundary=\"");
    if (b < 0)
        return files;
    // 10 is the length of `boundary="`; for boundary="b1" the delimiter becomes "--b1". The same
    // offset of 10 skips `filename="` below.
    const QByteArray boundary = "--" + AMessage.mid(b + 10, AMessage.indexOf('"', b + 10) - b - 10);
    qsizetype at = AMessage.indexOf(boundary);
    while (at >= 0) {
        const qsizetype next = AMessage.indexOf(boundary, at + boundary.size());
        // Each part runs from one delimiter to the next; the closing "--b1--" starts a last part
        // that has no filename, so that part is skipped.
        const QByteArray part = AMessage.mid(at, next < 0 ? -1 : next - at);
        at = next;
        const qsizetype name = part.indexOf("filename=\"");
        if (name < 0)
            continue;
        const qsizetype nameEnd = part.indexOf('"', name + 10);
        // The encoded body starts after the first blank line that follows the file name.
        const qsizetype body = part.indexOf("\r\n\r\n", nameEnd);
        files << qMakePair(QString::fromUtf8(part.mid(name + 10, nameEnd - name - 10)),
                           QByteArray::fromBase64(part.mid(body + 4).trimmed()));
    }
    return files;
}

} // namespace hvtest

/*
 * HttpTestListener binds a loopback socket, and its thread accepts connections one after another.
 * For each, it reads until the headers and Content-Length bytes have arrived, stores the request
 * under the mutex, then writes the handler's answer and closes. FakeWebService installs its own
 * answer method as that handler, so each request is parsed as a SOAP envelope, kept as a SoapCall
 * and answered with a raw body or a built envelope. Tests read requests() and calls() as copies
 * taken under a lock, because the serving thread appends to both lists.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests: one connection at a time on a thread, one
// request per connection. It records every request and answers through a handler; in
// "silent" mode it reads the request and never answers (the client's time limit ends it).
// FakeWebService below answers SOAP calls like the online service.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hvtest {

struct HttpRequest {
    QByteArray method, path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
};

class HttpTestListener {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // addr is zero-filled, so port 0 lets the system choose a free port, which getsockname then
    // writes back into addr. The thread starts last, once m_port holds that port.
    explicit HttpTestListener(Handler AHandler = {}) : m_handler(std::move(AHandler)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // m_stop is set first so that waitReadable gives up within one 50 ms poll. Shutting down the
    // listening socket makes a blocked accept fail, which ends run before join.
    ~HttpTestListener() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }
    HttpTestListener(const HttpTestListener &) = delete;
    HttpTestListener &operator=(const HttpTestListener &) = delete;

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void setSilent(bool ASilent) { m_silent = ASilent; }
    // serve copies the handler under this same lock, so a handler swapped during a test takes
    // effect from the next request.
    void setHandler(Handler AHandler) { std::lock_guard<std::mutex> l(m_mutex); m_handler = std::move(AHandler); }
    QList<HttpRequest> requests() const { std::lock_guard<std::mutex> l(m_mutex); return m_requests; }
    void clearRequests() { std::lock_guard<std::mutex> l(m_mutex); m_requests.clear(); }

    // A port on which nothing listens (bound, then closed again).
    static int closedPort() {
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
            // Fails once the destructor has shut the socket down; the thread then ends. A
            // connection is served to its end before the next one is accepted.
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            serve(c);
            ::close(c);
        }
    }
    // Waits for data (or the peer's close) while the listener runs; false when stopping.
    bool waitReadable(int c) {
        while (!m_stop) {
            pollfd p{c, POLLIN, 0};
            // The 50 ms slices let m_stop be noticed; a poll that times out or fails just tries
            // again.
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return true;
        }
        return false;
    }
    // Bytes pile up in data until headerEnd + 4 + length are in. For example, headers ending at
    // offset 100 with Content-Length 20 need 124 bytes. Without a Content-Length header the length
    // is 0, so the body is empty. If the peer closes early, nothing is recorded.
    void serve(int c) {
        QByteArray data;
        qsizetype headerEnd = -1;
        qsizetype length = 0;
        HttpRequest req;
        for (;;) {
            if (!waitReadable(c))
                return;
            char chunk[8192];
            const ssize_t n = ::read(c, chunk, sizeof chunk);
            if (n <= 0)
                return;
            data.append(chunk, n);
            if (headerEnd < 0) {
                headerEnd = data.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    continue;
                // Lines are split at '\n' and trimmed, which also drops each '\r'. "POST /svc
                // HTTP/1.1" gives method POST and path /svc. Lines with no colon, or a colon
                // first, are skipped, and a repeated header name keeps its last value.
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                req.method = first.value(0);
                req.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    if (colon > 0)
                        req.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
                }
                length = req.headers.value("content-length").toLongLong();
            }
            if (data.size() >= headerEnd + 4 + length)
                break;
        }
        // Bytes past Content-Length are dropped.
        req.body = data.mid(headerEnd + 4, length);
        // The handler is copied under the lock and called outside it, so a handler that locks its
        // own state never runs while m_mutex is held.
        Handler handler;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_requests << req;
            handler = m_handler;
        }
        // The request is already recorded, so tests can still see what a client sent before its
        // time limit ran out.
        if (m_silent) {
            // Never answers: waits until the client gives up or the listener stops.
            char chunk[256];
            while (waitReadable(c) && ::read(c, chunk, sizeof chunk) > 0) {
            }
            return;
        }
        // With no handler the answer is 404 with an empty body. Only status 200 gets the reason
        // text OK; any other status gets Error.
        const HttpResponse res = handler ? handler(req) : HttpResponse{404, QByteArray()};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(res.status) + (res.status == 200 ? " OK" : " Error") +
                         "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                         QByteArray::number(res.body.size()) + "\r\nConnection: close\r\n\r\n" + res.body;
        qsizetype done = 0;
        // Loops because write may take only part of the buffer; a failed write leaves the answer
        // unfinished.
        while (done < out.size()) {
            const ssize_t n = ::write(c, out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    // Written by the destructor's thread and read by the serving thread.
    std::atomic<bool> m_stop{false};
    // setSilent runs on the test thread while serve reads it, so it is atomic rather than locked.
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<HttpRequest> m_requests;
};

// One SOAP call as the fake service saw it: the operation and its parameters by name.
struct SoapCall {
    QString operation;
    QString soapAction;
    QMap<QString, QString> parameters;
};

// The online service in miniature: answers each operation with a text (or a handler),
// wraps it as "<op>Response"/"<op>Result", and records the calls in order.
class FakeWebService {
public:
    // m_http is the last member to be constructed, so its thread cannot call answer before the
    // maps and mutex exist.
    FakeWebService() : m_http([this](const HttpRequest &r) { return answer(r); }) {}
    QString address() const { return m_http.address(); }
    HttpTestListener &http() { return m_http; }

    // The result text of an operation (default: empty).
    void setResult(const QString &AOperation, const QString &AResult) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_results[AOperation] = AResult;
    }
    // A raw answer body for every call (a broken answer), status 200 unless given.
    void setRawAnswer(const QByteArray &ABody, int AStatus = 200) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_raw = ABody;
        m_rawStatus = AStatus;
    }
    QList<SoapCall> calls() const { std::lock_guard<std::mutex> l(m_mutex); return m_calls; }
    // Back to empty answers and no recorded calls.
    void reset() {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_results.clear();
            m_raw = QByteArray();
            m_rawStatus = 200;
            m_calls.clear();
        }
        m_http.clearRequests();
    }
    // In the order the calls arrived, one entry per call, repeats included.
    QStringList operations() const {
        QStringList ops;
        for (const SoapCall &c : calls())
            ops << c.operation;
        return ops;
    }

    // Builds Envelope > Body > "<op>Response" in the urn:test default namespace > "<op>Result"
    // holding the text. For example, ("Login", "ok") yields LoginResponse containing LoginResult
    // with the text ok.
    static QByteArray Envelope(const QString &AOperation, const QString &AResult) {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
        w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
        w.writeDefaultNamespace(QStringLiteral("urn:test"));
        w.writeStartElement(AOperation + QStringLiteral("Response"));
        w.writeTextElement(AOperation + QStringLiteral("Result"), AResult);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    HttpResponse answer(const HttpRequest &ARequest) {
        SoapCall call;
        // The key is lower case because the listener lowers every header name.
        call.soapAction = QString::fromUtf8(ARequest.headers.value("soapaction"));
        QXmlStreamReader r(ARequest.body);
        // Depth 1 is Envelope, 2 is Body, 3 is the operation, and 4 is each parameter. A later
        // depth-3 element replaces an earlier one, so a Header's child is overwritten by Body's.
        int depth = 0;
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 3)
                    call.operation = r.name().toString();
                else if (depth == 4) {
                    const QString name = r.name().toString();
                    // readElementText consumes the end element too, so the depth is dropped here,
                    // since no EndElement will be seen for it. A repeated parameter name keeps the
                    // last text.
                    call.parameters[name] = r.readElementText();
                    --depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // A body that fails to parse still yields a recorded call, holding whatever was read
        // before the error.
        std::lock_guard<std::mutex> l(m_mutex);
        m_calls << call;
        // When set, the raw answer goes out for every operation; reset puts back a null array,
        // which turns it off again.
        if (!m_raw.isNull())
            return HttpResponse{m_rawStatus, m_raw};
        // An operation with no result set gets an empty string as its result.
        return HttpResponse{200, Envelope(call.operation, m_results.value(call.operation))};
    }

    mutable std::mutex m_mutex;
    QMap<QString, QString> m_results;
    QByteArray m_raw;
    int m_rawStatus = 200;
    QList<SoapCall> m_calls;
    HttpTestListener m_http;  // last: stops before the rest goes
};

} // namespace hvtest

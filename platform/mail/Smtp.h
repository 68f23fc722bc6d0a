#pragma once
// Plain-text mail with file attachments over SMTP (libcurl): no login, STARTTLS when the
// server offers it. The message is built here (MIME, base64 attachments) so it can be
// checked without a server.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hv {

struct MailMessage {
    QString from;              // the sender's address
    QString to;                // one recipient text: addresses separated by "," or ";"
    QString subject;
    QString body;              // plain text
    QStringList attachments;   // file paths; paths that name no existing file are skipped
};

struct SmtpServer {
    QString host;
    QString heloName;          // the name given in EHLO/HELO
    int port = 25;
    int connectTimeoutMs = 10000;
};

struct MailResult {
    bool ok = false;
    QString error;             // what went wrong (for logs; the program shows its own text)
};

// The bare addresses of an address-list text ("A <a@x>, b@y; c@z" gives a@x, b@y, c@z).
QStringList MailAddresses(const QString &AList);
// Line breaks (and other control characters) become blanks: header values never span lines.
QString MailHeaderText(const QString &AText);

// The message as it goes over the wire (CR LF line ends): a plain text part, and when
// attachments exist a multipart/mixed message with one base64 part per existing file.
QByteArray BuildMailMessage(const MailMessage &AMessage, const QDateTime &ADate = QDateTime::currentDateTime(),
                            const QByteArray &ABoundary = QByteArray());

// Connects, sends and disconnects. Never throws; the result tells what happened.
MailResult SendMail(const SmtpServer &AServer, const MailMessage &AMessage);

} // namespace hv

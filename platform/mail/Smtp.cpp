/*
 * Builds a MIME mail message and sends it over SMTP with libcurl. SendMail rejects addresses
 * holding control characters, takes the bare addresses for the envelope, and builds the message
 * with BuildMailMessage: headers, then either one plain text part or a multipart/mixed body with
 * base64 attachments. curl pulls that buffer through ReadUpload from an Upload cursor. Header
 * texts pass through MailHeaderText first, and non-ASCII ones become RFC 2047 encoded words.
 * curl's global set-up runs once per process, before the first handle is made.
 */
#include "platform/mail/Smtp.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace hv {

namespace {

// Anything above 0x7E counts as non-ASCII, so DEL (0x7F) does too; control characters below 0x20
// pass.
bool IsAscii(const QString &AText) {
    for (QChar c : AText)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded word for a header text that is not plain ASCII.
QByteArray HeaderValue(const QString &AText) {
    const QString clean = MailHeaderText(AText);
    if (IsAscii(clean))
        return clean.toLatin1();
    // The whole text becomes one base64 encoded word of its UTF-8; e.g. "é" (bytes C3 A9) gives
    // "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + clean.toUtf8().toBase64() + "?=";
}

// Splits base64 into 76-character lines, each ending in CR LF; e.g. 100 bytes give 136 characters,
// so a line of 76 and one of 60. Empty data gives an empty result.
QByteArray Base64Lines(const QByteArray &AData) {
    const QByteArray b64 = AData.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// Body text with CR LF line ends; 7bit when it is short-lined ASCII, else base64 of UTF-8.
QByteArray TextPart(const QString &ABody) {
    QString text = ABody;
    // CR LF is folded first, so a CR LF pair is not turned into two line breaks by the lone-CR
    // step.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bool plain = IsAscii(text);
    if (plain)
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.size() > 900) { plain = false; break; }
    QByteArray part = "Content-Type: text/plain; charset=UTF-8\r\n";
    if (plain) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        part += "Content-Transfer-Encoding: 7bit\r\n\r\n" + text.toLatin1() + "\r\n";
    } else {
        part += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(text.toUtf8());
    }
    return part;
}

// Only called for ASCII names, so toLatin1 loses nothing. Backslashes are doubled before quotes
// are escaped, so the escape's own backslash is not doubled again: a"b becomes "a\"b".
QByteArray QuotedParameter(const QString &AName) {
    QByteArray q = AName.toLatin1();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

QByteArray AttachmentPart(const QString &APath, const QByteArray &AData) {
    const QString name = MailHeaderText(QFileInfo(APath).fileName());
    // The type comes from the file name's extension alone; an unknown one yields an empty name,
    // which falls back to application/octet-stream below.
    const QString mime = QMimeDatabase().mimeTypeForFile(APath, QMimeDatabase::MatchExtension).name();
    QByteArray nameParam, fileParam;
    if (IsAscii(name)) {
        nameParam = "name=" + QuotedParameter(name);
        fileParam = "filename=" + QuotedParameter(name);
    } else {
        nameParam = "name=\"" + HeaderValue(name) + '"';
        // A non-ASCII name is given twice: name= as a quoted encoded word, and filename* as
        // percent-encoded UTF-8 in RFC 2231 form.
        fileParam = "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    }
    QByteArray part = "Content-Type: " + (mime.isEmpty() ? QByteArray("application/octet-stream") : mime.toLatin1())
                      + "; " + nameParam + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment; " + fileParam + "\r\n\r\n";
    part += Base64Lines(AData);
    return part;
}

QByteArray MailDate(const QDateTime &ADate) {
    const QDateTime d = ADate.isValid() ? ADate : QDateTime::currentDateTime();
    // The offset is in minutes: UTC-3:30 gives -210, a = 210, written "-0330". The C locale keeps
    // the day and month names in English whatever the user's locale.
    const int offset = d.offsetFromUtc() / 60;
    const int a = offset < 0 ? -offset : offset;
    return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
            + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            + QStringLiteral("%1%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// curl's read callback copies at most ASize*ACount bytes from pos onward; returning 0 tells curl
// the message has ended.
size_t ReadUpload(char *ABuffer, size_t ASize, size_t ACount, void *AUser) {
    auto *up = static_cast<Upload *>(AUser);
    const qsizetype room = qsizetype(ASize * ACount);
    const qsizetype n = qMin(room, up->data.size() - up->pos);
    if (n <= 0)
        return 0;
    memcpy(ABuffer, up->data.constData() + up->pos, size_t(n));
    up->pos += n;
    return size_t(n);
}

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init must not run concurrently or twice, so a once flag guards it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// C0 controls, DEL, U+0085, U+2028 and U+2029 each become one space, so the length never changes.
QString MailHeaderText(const QString &AText) {
    QString out = AText;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85))
            c = QLatin1Char(' ');
    return out;
}

QStringList MailAddresses(const QString &AList) {
    QStringList out;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString &piece : AList.split(separators, Qt::SkipEmptyParts)) {
        QString addr = piece.trimmed();
        const qsizetype lt = addr.lastIndexOf(QLatin1Char('<'));
        const qsizetype gt = addr.lastIndexOf(QLatin1Char('>'));
        if (lt >= 0 && gt > lt)
            addr = addr.mid(lt + 1, gt - lt - 1).trimmed();
        if (!addr.isEmpty())
            out << addr;
    }
    return out;
}

QByteArray BuildMailMessage(const MailMessage &AMessage, const QDateTime &ADate, const QByteArray &ABoundary) {
    QByteArray msg;
    msg += "Date: " + MailDate(ADate) + "\r\n";
    msg += "From: " + HeaderValue(AMessage.from) + "\r\n";
    msg += "To: " + HeaderValue(AMessage.to) + "\r\n";
    msg += "Subject: " + HeaderValue(AMessage.subject) + "\r\n";
    msg += "MIME-Version: 1.0\r\n";

    QList<QPair<QString, QByteArray>> files;
    for (const QString &path : AMessage.attachments) {
        // Missing, non-regular or unreadable attachments are skipped without error; when none
        // remain the message is a single text part.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.append({path, f.readAll()});
    }
    if (files.isEmpty())
        return msg + TextPart(AMessage.body);

    QByteArray boundary = ABoundary;
    if (boundary.isEmpty())
        boundary = "=_hv_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    msg += "This is a multi-part message in MIME format.\r\n";
    msg += "--" + boundary + "\r\n" + TextPart(AMessage.body);
    for (const auto &f : files)
        msg += "--" + boundary + "\r\n" + AttachmentPart(f.first, f.second);
    msg += "--" + boundary + "--\r\n";
    return msg;
}

MailResult SendMail(const SmtpServer &AServer, const MailMessage &AMessage) {
    MailResult result;
    // A line break in an address could smuggle commands into the conversation.
    if (MailHeaderText(AMessage.to) != AMessage.to || MailHeaderText(AMessage.from) != AMessage.from) {
        result.error = QStringLiteral("an address holds a line break");
        return result;
    }
    const QStringList recipients = MailAddresses(AMessage.to);
    const QStringList senders = MailAddresses(AMessage.from);
    if (recipients.isEmpty() || senders.isEmpty()) {
        result.error = QStringLiteral("no sender or recipient address");
        return result;
    }
    GlobalInit();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("the mail library could not start");
        return result;
    }
    QString host = AServer.host.trimmed();
    // A bare IPv6 literal is bracketed for the URL, e.g. "::1" becomes "[::1]"; brackets and
    // colons stay unencoded.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The URL's path is the name libcurl gives in EHLO/HELO.
    const QByteArray url = "smtp://" + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(AServer.port)
                           + '/' + QUrl::toPercentEncoding(MailHeaderText(AServer.heloName));
    // Only the first sender becomes MAIL FROM; every recipient is given to RCPT TO in angle
    // brackets.
    const QByteArray from = '<' + senders.first().toUtf8() + '>';
    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
    // The message is built once, and its size is told to curl through CURLOPT_INFILESIZE_LARGE
    // below.
    Upload upload{BuildMailMessage(AMessage), 0};
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(AServer.connectTimeoutMs));
    // A server that stops answering must not hold the program for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer is aborted once it stays below 1 byte per second for 60 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // STARTTLS is used when the server offers it; otherwise the mail goes unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // Keeps curl from using signals for its timeouts, which matters when this runs off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        result.ok = true;
    } else {
        // The detailed error buffer is preferred; when curl left it empty the generic text of the
        // code is used.
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
    }
    // The recipient list and the handle are freed whether the send succeeded or failed.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace hv

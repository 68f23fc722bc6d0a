// SMTP sending against a listener on 127.0.0.1, and the message layout.
#include "platform/mail/Smtp.h"
#include "SmtpTestListener.h"
#include "support/TestEnv.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QString &AName, const QByteArray &AData) {
    const QString path = hvtest::homeDir() + "/" + AName;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(AData);
    return path;
}

// The decoded content of the part whose header holds AName.
QByteArray AttachmentData(const QByteArray &AMessage, const QByteArray &AName) {
    const qsizetype at = AMessage.indexOf("filename=\"" + AName + "\"");
    if (at < 0)
        return {};
    const qsizetype start = AMessage.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = AMessage.indexOf("\r\n--", start);
    return QByteArray::fromBase64(AMessage.mid(start, end - start).replace("\r\n", ""));
}

hv::SmtpServer Local(int APort) {
    hv::SmtpServer s;
    s.host = "127.0.0.1";
    s.heloName = "127.0.0.1";
    s.port = APort;
    s.connectTimeoutMs = 3000;
    return s;
}

} // namespace

TEST(Smtp, MessageArrivesWithAttachmentAndHeloName) {
    hvtest::SmtpTestListener server;
    QByteArray binary;
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 7);
    hv::MailMessage m;
    m.from = "me@example.org";
    m.to = "Coach <coach@example.org>; second@example.org";
    m.subject = "Report";
    m.body = "Line one\r\n.Line starting with a dot\r\nend";
    m.attachments << WriteFile("chart.jpg", binary) << hvtest::homeDir() + "/missing.txt" << QString();

    hv::SmtpServer s = Local(server.port());
    s.heloName = "mail.halvoran.test";
    const hv::MailResult r = hv::SendMail(s, m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    EXPECT_TRUE(server.hasCommand("EHLO mail.halvoran.test"));
    EXPECT_TRUE(server.hasCommand("MAIL FROM:<me@example.org>"));
    EXPECT_TRUE(server.hasCommand("RCPT TO:<coach@example.org>"));
    EXPECT_TRUE(server.hasCommand("RCPT TO:<second@example.org>"));
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray msg = server.messages().first();
    EXPECT_TRUE(msg.contains("Subject: Report\r\n"));
    EXPECT_TRUE(msg.contains("To: Coach <coach@example.org>; second@example.org\r\n"));
    EXPECT_TRUE(msg.contains("\r\n.Line starting with a dot\r\n"));
    EXPECT_EQ(AttachmentData(msg, "chart.jpg"), binary);
    // The missing and the empty path are skipped: one attachment only.
    EXPECT_EQ(msg.count("Content-Disposition: attachment"), 1);
}

TEST(Smtp, StartTlsIsTriedWhenOfferedAndPlainSendingGoesOnWhenRefused) {
    hvtest::SmtpTestListener server(true);
    hv::MailMessage m{"me@example.org", "you@example.org", "s", "b", {}};
    const hv::MailResult r = hv::SendMail(Local(server.port()), m);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(server.hasCommand("STARTTLS"));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(Smtp, UnreachableServerReportsAnError) {
    hv::MailMessage m{"me@example.org", "you@example.org", "s", "b", {}};
    const hv::MailResult r = hv::SendMail(Local(hvtest::SmtpTestListener::closedPort()), m);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(Smtp, AddressesWithLineBreaksAreNeverSent) {
    hvtest::SmtpTestListener server;
    for (const QString &to : {QString("you@example.org\r\nRCPT TO:<evil@example.org>"), QString("a@b\nc")}) {
        hv::MailMessage m{"me@example.org", to, "s", "b", {}};
        EXPECT_FALSE(hv::SendMail(Local(server.port()), m).ok);
        hv::MailMessage m2{"me@example.org\r\nRCPT TO:<evil@example.org>", "you@example.org", "s", "b", {}};
        EXPECT_FALSE(hv::SendMail(Local(server.port()), m2).ok);
    }
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST(Smtp, HeaderTextsStayOnOneLine) {
    const QString path = WriteFile("a\r\nb.txt", "x");
    hv::MailMessage m{"me@example.org", "you@example.org", "Hi\r\nBcc: evil@example.org", "body", {path}};
    const QByteArray msg = hv::BuildMailMessage(m, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), "BOUND");
    EXPECT_TRUE(msg.contains("Subject: Hi  Bcc: evil@example.org\r\n"));
    EXPECT_FALSE(msg.contains("\r\nBcc:"));
    EXPECT_TRUE(msg.contains("filename=\"a  b.txt\""));
    EXPECT_TRUE(msg.contains("Date: Fri, 02 Jan 2026 03:04:05 +0000\r\n"));
    EXPECT_TRUE(msg.contains("Content-Type: multipart/mixed; boundary=\"BOUND\""));
}

TEST(Smtp, NonAsciiTextsAreEncoded) {
    hv::MailMessage m{"me@example.org", "you@example.org", QString::fromUtf8("Läufe"), QString::fromUtf8("Grüße"), {}};
    const QByteArray msg = hv::BuildMailMessage(m);
    EXPECT_TRUE(msg.contains("Subject: =?UTF-8?B?" + QString::fromUtf8("Läufe").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(msg.contains("Content-Transfer-Encoding: base64"));
    EXPECT_TRUE(msg.contains(QString::fromUtf8("Grüße").toUtf8().toBase64()));
}

TEST(Smtp, AddressListNotation) {
    EXPECT_EQ(hv::MailAddresses("A <a@x>, b@y; ;c@z "), (QStringList{"a@x", "b@y", "c@z"}));
    EXPECT_TRUE(hv::MailAddresses(" , ").isEmpty());
}

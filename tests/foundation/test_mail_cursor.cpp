// Sending a mail ends only its own wait cursor: a caller's stays until the caller ends it.
#include "foundation/Form_Email.h"
#include "foundation/HVUtilities.h"
#include "platform/mail/SmtpTestListener.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <QApplication>
#include <gtest/gtest.h>

TEST(MailCursor, ACallersWaitCursorOutlivesTheSend) {
    // The sender is stored so that no address prompt opens.
    RegWriteString(EmailRegistryKey, "Sender", "me@example.org");
    hvtest::SmtpTestListener server;
    // One send succeeds and one hits a closed port, so both outcomes of SendEmail are checked. The
    // caller pushes its wait cursor before each send and pops it once after.
    for (const int port : {server.port(), hvtest::SmtpTestListener::closedPort()}) {
        RegWriteInteger(EmailRegistryKey, "Port", port);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SendEmail("127.0.0.1", "you@example.org", "Weekly report", "body", {});
        // The caller's cursor must still be on top after the send, and one restore must empty the
        // stack.
        ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the caller's cursor went, port " << port;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the send left a cursor of its own, port " << port;
    }
    // Sent, then refused: each told once.
    ASSERT_EQ(hvtest::dialogs().shown.size(), 2);
    EXPECT_EQ(hvtest::dialogs().shown.at(0).dlgType, mtInformation);
    EXPECT_EQ(hvtest::dialogs().shown.at(1).dlgType, mtError);
}

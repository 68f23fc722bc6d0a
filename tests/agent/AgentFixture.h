#pragma once
// What the agent's tests share: sockets and the program folder inside the test's own
// home (so test programs running side by side never find each other's windows), Garmin
// device folders with history files of a chosen age, and a stand-in for the running
// program that records the messages it receives.
#include "agent/Unit_Interceptor.h"
#include "platform/ipc/Programs.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/WindowMessages.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

namespace agenttest {

// Runs the event loop until the condition holds or the time is up; the condition's value.
inline bool waitFor(const std::function<bool()> &ACondition, int AMs = hvtest::kWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!ACondition()) {
        if (t.elapsed() > AMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Keeps the event loop running for a while (to see that nothing more arrives).
inline void settle(int AMs) {
    waitFor([] { return false; }, AMs);
}

// Stands in for the running program: its window receives the two messages, and its
// single-instance socket counts the requests to show the window.
struct RunvaleStandIn {
    hv::WindowMessageListener window{RunvaleCaption};
    hv::SingleInstance instance{RunvaleCaption};
    QStringList received;   // "<message name>|<parameter>"
    int showRequests = 0;

    RunvaleStandIn() {
        instance.onShowRequest = [this] { ++showRequests; };
        EXPECT_EQ(instance.acquire(), hv::SingleInstance::Result::First);
        for (const char *name : {"Halvoran HRFile", "Halvoran FITFile"}) {
            const quint32 message = hv::registerWindowMessage(QString::fromLatin1(name));
            window.setHandler(message, [this, name](const QString &parameter) {
                received << QString::fromLatin1(name) + QLatin1Char('|') + parameter;
            });
        }
        EXPECT_TRUE(window.listen());
    }
};

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Window and instance sockets live in the temporary folder: this test's own.
        m_oldTmp = qgetenv("TMPDIR");
        const QString tmp = hvtest::homeDir() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toUtf8());
        programDir = hvtest::homeDir() + QStringLiteral("/program");
        QDir().mkpath(programDir);
        hv::setProgramFolder(programDir);
        devicesDir = hvtest::homeDir() + QStringLiteral("/.local/share/GARMIN/Devices/");
    }
    void TearDown() override {
        // No hand-off outlives its test.
        waitFor([] { return THandOffThread::Running() == 0; }, 15000);
        hv::setProgramFolder({});
        qputenv("TMPDIR", m_oldTmp);
    }

    // A device folder, with its History folder unless AHistory is false; the History path.
    QString addDevice(const QString &AName, bool AHistory = true) {
        const QString history = devicesDir + AName + QStringLiteral("/History/");
        QDir().mkpath(AHistory ? history : devicesDir + AName);
        return history;
    }

    // Writes a file and sets its last-write time to now + ASecondsFromNow.
    static void writeFile(const QString &APath, int ASecondsFromNow = 0, const QByteArray &AData = "<tcx/>") {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
        f.write(AData);
        f.close();
        touch(APath, ASecondsFromNow);
    }
    static void touch(const QString &APath, int ASecondsFromNow) {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(ASecondsFromNow), QFileDevice::FileModificationTime));
    }

    // A program in the program folder that writes its arguments, one a line, beside itself.
    void installRecordingProgram(const QString &AName) {
        QFile f(programDir + QLatin1Char('/') + AName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\nmv \"$d/args.tmp\" \"$d/args.txt\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString recordedArguments(int AMs = hvtest::kWaitMs) {
        waitFor([this] { return QFile::exists(programDir + QStringLiteral("/args.txt")); }, AMs);
        QFile f(programDir + QStringLiteral("/args.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString programDir;
    QString devicesDir;

private:
    QByteArray m_oldTmp;
};

const QString kNotFound = QStringLiteral("The Halvoran Runvale cannot be found.\r\n\r\n"
                                         "Please contact Halvoran support via https://www.halvoran.com");
const QString kNoAnswer = QStringLiteral("An error ocurred while communicating with the Halvoran Runvale.\r\n\r\n"
                                         "Please contact Halvoran support via https://www.halvoran.com");

} // namespace agenttest

#pragma once
// A later start of the program by the same user while a test runs as the program: the test
// program run again with one argument, sharing the running one's settings folder. The later
// start reports whether it ended and what it told the user.

#include "foundation/HVStartup.h"
#include "support/ChildFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

namespace hvtest {

// The later start's side, in the test the running side names: starts the program with the argument it
// was given and writes its report. False when this run is not a later start.
inline bool RunAsLaterStart(const std::function<void()> &ABeforeStart = {}) {
    const QString report = qEnvironmentVariable("HV_LATER_START_REPORT");
    if (report.isEmpty())
        return false;
    qputenv("XDG_CONFIG_HOME", qgetenv("HV_LATER_START_CONFIG"));
    if (ABeforeStart)
        ABeforeStart();
    const bool ended = StartApplication({qEnvironmentVariable("HV_LATER_START_ARGUMENT")});
    touch(report + ".part",
          QByteArray(ended ? "ended" : "runs") + '\n' + dialogs().texts().join('\n').toUtf8());
    QFile::rename(report + ".part", report);
    if (!ended)
        FinishApplication();
    return true;
}

// The running program's side: runs the test AChildTest (which calls RunAsLaterStart) with
// AArgument, serving this program's events (its splash, its boxes) until that start has ended;
// its report, or what went wrong.
inline QString LaterStart(const QString &AChildTest, const QString &AArgument) {
    static int count = 0;
    const QString report = homeDir() + QStringLiteral("/later-start-%1").arg(++count);
    QProcess later;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HV_LATER_START_REPORT", report);
    env.insert("HV_LATER_START_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert("HV_LATER_START_ARGUMENT", AArgument);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    later.setProcessEnvironment(env);
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + AChildTest});
    if (!later.waitForStarted(kWaitMs))
        return QStringLiteral("not started");
    QDeadlineTimer deadline(kWaitMs);
    while (later.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        later.waitForFinished(10);
    }
    if (later.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (later.exitStatus() != QProcess::NormalExit || later.exitCode() != 0)
        return QStringLiteral("failed with code %1").arg(later.exitCode());
    QFile f(report);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("no report");
}

} // namespace hvtest

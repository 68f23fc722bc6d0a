#pragma once
// Tests of what permissions allow run as an ordinary user: the tests run as root, which
// permissions do not hold back.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hvtest {

// The user the child runs as when this is root.
inline constexpr uid_t kOrdinaryUid = 65534;

// Runs body in a child as an ordinary user (uid 65534 when this is root), in a folder of the
// test's home that anyone may write; body adds what it found wrong, one line each. Returns
// those lines, or why the child could not run or report.
inline QStringList asOrdinaryUser(const std::function<void(const QString &folder, QStringList &wrong)> &body) {
    const QString folder = homeDir() + "/ordinary";
    if (::chmod(QFile::encodeName(homeDir()).constData(), 0755) != 0 || !QDir().mkpath(folder) ||
        ::chmod(QFile::encodeName(folder).constData(), 0777) != 0)
        return {"no folder for the child"};
    const QString report = folder + "/.report";
    QFile::remove(report);
    const pid_t pid = fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUid) != 0 || ::setuid(kOrdinaryUid) != 0))
            _exit(3);
        if (::geteuid() == 0)
            _exit(4);
        QStringList wrong;
        try {
            body(folder, wrong);
        } catch (const std::exception &e) {
            wrong << QStringLiteral("threw: ") + QString::fromUtf8(e.what());
        }
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly))
            _exit(5);
        out.write(wrong.join(QLatin1Char('\n')).toUtf8());
        out.close();
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child did not end well (status %1)").arg(status)};
    QFile in(report);
    if (!in.open(QIODevice::ReadOnly))
        return {QStringLiteral("the child left no report")};
    const QString said = QString::fromUtf8(in.readAll());
    return said.isEmpty() ? QStringList() : said.split(QLatin1Char('\n'));
}

// While one lives, this thread meets files as the ordinary user does: its file-system user and
// group are the ordinary user's, so opening, creating and removing files is allowed or refused
// as for that user (root's rights to pass over permissions go with them). The rest of the
// process and its other threads stay as they are. For what a test drives on its own thread
// through the real window, which a forked child cannot run. Active() says whether it took hold.
class TOrdinaryFileAccess {
public:
    TOrdinaryFileAccess() {
        if (::geteuid() != 0)
            return;
        FGid = gid_t(::setfsgid(kOrdinaryUid));
        FUid = uid_t(::setfsuid(kOrdinaryUid));
        FActive = uid_t(::setfsuid(uid_t(-1))) == kOrdinaryUid;
    }
    ~TOrdinaryFileAccess() {
        if (::geteuid() != 0)
            return;
        ::setfsuid(FUid);
        ::setfsgid(FGid);
    }
    TOrdinaryFileAccess(const TOrdinaryFileAccess &) = delete;
    TOrdinaryFileAccess &operator=(const TOrdinaryFileAccess &) = delete;
    bool Active() const { return FActive || ::geteuid() != 0; }

private:
    uid_t FUid = 0;
    gid_t FGid = 0;
    bool FActive = false;
};

} // namespace hvtest

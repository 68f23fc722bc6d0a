/*
 * Finds the program's folder, which can be overridden, and the files shipped beside it, and starts
 * other programs detached. startProgram refuses relative paths, then uses an installed starter or
 * spawnDetached. spawnDetached prepares argv before forking. A middle process makes a new session
 * and forks the grandchild, which resets signals, points standard input at /dev/null, closes the
 * remaining descriptors and execs. A failed exec or fork writes errno into a close-on-exec pipe,
 * so a pipe that closes empty means the program started.
 */
#include "platform/ipc/Programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace hv {

namespace {
QString &folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    // cleanPath drops a trailing separator, so "/opt/app/" becomes "/opt/app".
    const QString folder = folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return QDir::cleanPath(folder);
}

void setProgramFolder(const QString &folder) { folderOverride() = folder; }

QString programFile(const QString &fileName) { return programFolder() + QLatin1Char('/') + fileName; }

QString shippedFile(const QString &relativePath) {
    const QString program = programFolder();
    const QStringList bases = {
        program,
        program + QStringLiteral("/.."),
        program + QStringLiteral("/../.."),
    };
    // The first existing candidate wins. For a program in /b/bin/tests, "res/x" is tried as
    // /b/bin/tests/res/x, then /b/bin/res/x, then /b/res/x.
    for (const QString &base : bases) {
        const QString path = QDir::cleanPath(base + QLatin1Char('/') + relativePath);
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir::cleanPath(program + QLatin1Char('/') + relativePath);
}

namespace {
ProgramStarter &starter() {
    static ProgramStarter s;
    return s;
}
} // namespace

// An empty function makes starter() test false, so startProgram falls back to spawnDetached.
void setProgramStarter(ProgramStarter s) { starter() = std::move(s); }

namespace {

// Between fork and exec only async-signal-safe calls: everything is prepared before.
[[noreturn]] void execChild(const char *file, char *const argv[], int reportFd, int nullFd, long openMax) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // exec keeps ignored signals ignored, so every handler is reset to default. SIGKILL and
    // SIGSTOP cannot be changed.
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &dfl, nullptr);
    // The report pipe moves out of the standard descriptors' way, then to 3 (close-on-exec);
    // nothing else of ours reaches the program.
    const int moved = fcntl(reportFd, F_DUPFD_CLOEXEC, 3);
    if (moved >= 0)
        reportFd = moved;
    if (nullFd >= 0)
        dup2(nullFd, STDIN_FILENO);
    if (reportFd != 3 && dup3(reportFd, 3, O_CLOEXEC) == 3)
        reportFd = 3;
    bool closed = false;
#ifdef SYS_close_range
    // Everything from 4 up closes; the report pipe at 3 survives until exec closes it.
    closed = syscall(SYS_close_range, 4u, ~0u, 0u) == 0;
#endif
    if (!closed)
        for (long fd = 4; fd < openMax; ++fd)
            close(int(fd));
    execv(file, argv);
    // errno is saved before write can change it; reaching here means execv failed.
    const int error = errno;
    ssize_t written = write(reportFd, &error, sizeof error);
    (void)written;
    _exit(127);
}

} // namespace

bool spawnDetached(const QString &path, const QStringList &arguments) {
    if (!QFileInfo(path).isAbsolute())
        return false;
    const QByteArray file = QFile::encodeName(path);
    // argv points into these byte arrays, so args must not change until the forks are done.
    std::vector<QByteArray> args;
    args.push_back(file);
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // sysconf gives -1 when there is no limit; the fallback close loop is bounded by 65536.
    long openMax = sysconf(_SC_OPEN_MAX);
    if (openMax < 0 || openMax > 65536)
        openMax = 65536;

    int report[2];
    // Close-on-exec makes a successful exec close the write end with nothing written.
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // On failure nullFd is -1 and the program keeps this process's standard input.
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        // The middle process: a new session, then the program in a grandchild so this one
        // is reaped at once and the program belongs to no one here.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0)
            execChild(file.constData(), argv.data(), report[1], nullFd, openMax);
        if (grandchild < 0) {
            const int error = errno;
            ssize_t written = write(report[1], &error, sizeof error);
            (void)written;
        }
        // The middle process ends at once and is reaped below; the grandchild is left with no
        // parent here.
        _exit(0);
    }
    // The parent drops its write end, so the read below ends once the children's copies close.
    close(report[1]);
    if (nullFd >= 0)
        close(nullFd);
    if (child < 0) {
        close(report[0]);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the program was executed.
    int error = 0;
    ssize_t got;
    // 0 bytes means EOF, so the exec happened. An errno value or a read error counts as failure.
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == 0;
}

bool startProgram(const QString &path, const QStringList &arguments) {
    if (!QFileInfo(path).isAbsolute())
        return false;
    // Relative paths are refused before either starter runs.
    if (starter())
        return starter()(path, arguments);
    return spawnDetached(path, arguments);
}

} // namespace hv

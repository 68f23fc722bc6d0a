#include "foundation/HVDiaryLock.h"
#include "foundation/HVRestoreUnit.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct THeldDiary {
    int Fd = -1;      // -1: the file system could not take the lock; the diary is marked
    int Holders = 0;
    QString Mark;     // the mark this process made, while it holds no lock
    dev_t MarkDevice = 0;
    ino_t MarkInode = 0;
};

QMutex gDiariesMutex;
QHash<QString, THeldDiary> gDiaries;   // by the diary folder's absolute path
QSet<QString> gToldNotLocked;          // diaries the user was told cannot be locked

TDiaryLock::TLockCall &lockCall() {
    static TDiaryLock::TLockCall call;
    return call;
}

int lockFile(int AFd, int AOperation) {
    const TDiaryLock::TLockCall &call = lockCall();
    return call ? call(AFd, AOperation) : ::flock(AFd, AOperation);
}

QByteArray native(const QString &APath) { return QFile::encodeName(APath); }

QString reasonOf(int AError) { return QString::fromLocal8Bit(std::strerror(AError)); }

// The lock file's mode: the owner's read and write, and the read permission the diary's
// folder gives its group and others, so that every user who may open the diary can lock it.
mode_t lockFileMode(const QString &AFolder) {
    struct stat st {};
    if (::stat(native(AFolder).constData(), &st) != 0)
        return 0600;
    return 0600 | (st.st_mode & 044);
}

// What a file in the lock file's place is when it is not a plain file of its own; empty
// when it is one. A link would carry the lock, and the mode given to it, to another file.
QString notOwnFile(const struct stat &ASt) {
    if (S_ISLNK(ASt.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (S_ISDIR(ASt.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(ASt.st_mode))
        return QStringLiteral("it is not a plain file");
    if (ASt.st_nlink != 1)
        return QStringLiteral("it is one of %1 hard links to one file").arg(qulonglong(ASt.st_nlink));
    return QString();
}

constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens (making when missing) the lock file for flock: read-write where this user may,
// else read-only (the file of another user of a shared diary, or a read-only volume).
// Never through a link; throws EDiaryLockFile when the file is not a plain one of its own.
// -1 with the system's error in AError when it cannot be opened.
int openLockFile(const QString &AFile, mode_t AMode, int &AError) {
    const QByteArray path = native(AFile);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | kNoFollow, AMode);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | kNoFollow);
    struct stat st {};
    if (fd < 0) {
        AError = errno;
        if (::lstat(path.constData(), &st) == 0)
            if (const QString what = notOwnFile(st); !what.isEmpty())
                throw EDiaryLockFile(AFile, what);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        AError = errno;
        ::close(fd);
        return -1;
    }
    if (const QString what = notOwnFile(st); !what.isEmpty()) {
        ::close(fd);
        throw EDiaryLockFile(AFile, what);
    }
    // The creation mode went through the umask, and an older file may have been made for
    // its owner alone: the owner gives the others their read permission.
    if (st.st_uid == ::geteuid() && (st.st_mode & AMode & 0777) != (AMode & 0777))
        ::fchmod(fd, (st.st_mode & 0777) | AMode);
    return fd;
}

// ---- the mark of a diary that cannot be locked ----------------------------------------------

// When a process started, in clock ticks after the boot; 0 when unknown.
quint64 processStart(qint64 APid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After the name: the state is the third field, the start the twenty-second.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

struct TMark {
    QString Host;
    QByteArray Machine, Boot;
    qint64 Pid = 0;
    quint64 Started = 0;
    bool Complete = false;
};

TMark thisProcess() {
    TMark m;
    m.Host = QSysInfo::machineHostName();
    m.Machine = QSysInfo::machineUniqueId();
    m.Boot = QSysInfo::bootUniqueId();
    m.Pid = ::getpid();
    m.Started = processStart(m.Pid);
    m.Complete = true;
    return m;
}

QByteArray markText(const TMark &AMark) {
    return "host=" + AMark.Host.toUtf8() + "\nmachine=" + AMark.Machine + "\nboot=" + AMark.Boot +
           "\npid=" + QByteArray::number(AMark.Pid) + "\nstarted=" + QByteArray::number(AMark.Started) + "\n";
}

TMark parseMark(const QByteArray &AText) {
    TMark m;
    bool pid = false, started = false, host = false;
    for (const QByteArray &line : AText.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        if (key == "host") {
            m.Host = QString::fromUtf8(value);
            host = !value.isEmpty();
        } else if (key == "machine") {
            m.Machine = value;
        } else if (key == "boot") {
            m.Boot = value;
        } else if (key == "pid") {
            m.Pid = value.toLongLong(&pid);
        } else if (key == "started") {
            m.Started = value.toULongLong(&started);
        }
    }
    m.Complete = host && pid && started && m.Pid > 0;
    return m;
}

enum class TMarkState { Gone, Stale, Running, Unknown };

struct TFoundMark {
    TMarkState State = TMarkState::Gone;
    TMark Mark;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Reads the mark in AFile, never through a link; Gone when there is none.
bool readMark(const QString &AFile, TFoundMark &AFound) {
    const int fd = ::open(native(AFile).constData(), O_RDONLY | kNoFollow);
    if (fd < 0) {
        struct stat st {};
        if (errno == ENOENT)
            return false;
        if (::lstat(native(AFile).constData(), &st) == 0)
            if (const QString what = notOwnFile(st); !what.isEmpty())
                throw EDiaryLockFile(AFile, what);
        // A mark that cannot be read names nobody.
        AFound.Mark = TMark();
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        AFound.Mark = TMark();
        return true;
    }
    if (const QString what = notOwnFile(st); !what.isEmpty()) {
        ::close(fd);
        throw EDiaryLockFile(AFile, what);
    }
    QByteArray text(4096, '\0');
    ssize_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
        if (n > 0 && got + n < text.size()) {
            got += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fd);
    text.truncate(got);
    AFound.Mark = parseMark(text);
    AFound.Device = st.st_dev;
    AFound.Inode = st.st_ino;
    return true;
}

// What the mark in AFile says of its program: Gone when there is no mark, Stale when its
// process has ended on this computer (or this computer has booted since), Running when it
// still runs here, Unknown when that cannot be told (another computer's, or no name).
TFoundMark judgeMark(const QString &AFile) {
    TFoundMark found;
    // A mark is written at once after it is made: one found empty is given a moment.
    for (int tries = 0;; ++tries) {
        if (!readMark(AFile, found))
            return found;
        if (found.Mark.Complete || tries >= 10)
            break;
        QThread::msleep(100);
    }
    if (!found.Mark.Complete) {
        found.State = TMarkState::Unknown;
        return found;
    }
    const TMark self = thisProcess();
    const TMark &m = found.Mark;
    if (m.Host != self.Host || m.Machine != self.Machine) {
        found.State = TMarkState::Unknown;
        return found;
    }
    if (!m.Boot.isEmpty() && !self.Boot.isEmpty() && m.Boot != self.Boot) {
        found.State = TMarkState::Stale;
        return found;
    }
    // This process's own (an earlier holder of it), or a process that has ended, or a
    // process that took over an ended one's number.
    const bool alive = m.Pid != self.Pid && (::kill(pid_t(m.Pid), 0) == 0 || errno == EPERM);
    const quint64 started = alive ? processStart(m.Pid) : 0;
    found.State = !alive || (started != 0 && started != m.Started) ? TMarkState::Stale : TMarkState::Running;
    return found;
}

// Removes the stale mark that was judged, unless another has taken its place meanwhile.
void removeMark(const QString &AFile, dev_t ADevice, ino_t AInode) {
    struct stat st {};
    if (::lstat(native(AFile).constData(), &st) == 0 && st.st_dev == ADevice && st.st_ino == AInode)
        ::unlink(native(AFile).constData());
}

// Throws for a mark of a program that may still have the diary open; a stale one goes.
void refuseMarked(const QString &AFolder, const QString &AFile, const TFoundMark &AFound) {
    switch (AFound.State) {
    case TMarkState::Gone:
        return;
    case TMarkState::Stale:
        removeMark(AFile, AFound.Device, AFound.Inode);
        return;
    case TMarkState::Running:
        throw EDiaryInUse(AFolder);
    case TMarkState::Unknown:
        throw EDiaryMarkedOpen(AFolder, AFile, AFound.Mark.Complete ? AFound.Mark.Host : QString());
    }
}

// Marks the diary as open by this process: made only where no mark is, so that of two
// programs marking at once one wins. Throws when another program's mark keeps it closed,
// or when no mark can be made.
void makeMark(const QString &AFolder, const QString &AFile, mode_t AMode, const QString &ALockReason,
              THeldDiary &ADiary) {
    const QByteArray path = native(AFile);
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
        if (fd >= 0) {
            const QByteArray text = markText(thisProcess());
            struct stat st {};
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) &&
                                 ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
            const int error = errno;
            ::close(fd);
            if (!written) {
                ::unlink(path.constData());
                throw EDiaryNotLocked(AFolder, ALockReason, AFile, reasonOf(error));
            }
            ADiary.Mark = AFile;
            ADiary.MarkDevice = st.st_dev;
            ADiary.MarkInode = st.st_ino;
            return;
        }
        const int error = errno;
        if (error != EEXIST)
            throw EDiaryNotLocked(AFolder, ALockReason, AFile, reasonOf(error));
        const TFoundMark found = judgeMark(AFile);
        if (found.State == TMarkState::Running || found.State == TMarkState::Unknown)
            refuseMarked(AFolder, AFile, found);
        // Another start keeps taking the stale mark over at the same moment: it has the diary.
        if (attempt >= 2)
            throw EDiaryInUse(AFolder);
        if (found.State == TMarkState::Stale)
            removeMark(AFile, found.Device, found.Inode);
    }
}

// The folder where a file of APath would be made now: APath when it is there, else its
// nearest existing parent, which would hold what is made. ENOTDIR in AError when a file
// stands in the way. Nothing is made: a restore cut short is settled after this.
QString nearestFolder(const QString &APath, int &AError) {
    AError = 0;
    QString path = APath;
    for (;;) {
        struct stat st {};
        if (::stat(native(path).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                AError = ENOTDIR;
            return path;
        }
        if (errno != ENOENT) {
            AError = errno;
            return path;
        }
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return path;
        path = parent;
    }
}

// Whether a file can be made in the folder; 0, or the system's error.
int probeFolder(const QString &AFolder) {
    QByteArray name = native(AFolder + QStringLiteral("/.write-check-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

QString shown(const QString &APath) { return QDir::toNativeSeparators(APath); }

} // namespace

EDiaryInUse::EDiaryInUse(const QString &AFolder)
    : std::runtime_error(QStringLiteral("Your diary in \"%1\" is open in another program: a Halvoran Runvale in "
                                        "another login or on another computer that shares this folder. Close it "
                                        "there, then start the Runvale again.")
                             .arg(shown(AFolder))
                             .toStdString()) {}

EDiaryInUse::EDiaryInUse(TText, const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}

EDiaryMarkedOpen::EDiaryMarkedOpen(const QString &AFolder, const QString &AMarkFile, const QString &AHost)
    : EDiaryInUse(TText(),
                  AHost.isEmpty()
                      ? QStringLiteral("Your diary in \"%1\" is marked as open by the file \"%2\", which does not say "
                                       "by which program, so whether that program still runs cannot be told.\r\n\r\n"
                                       "If no Halvoran Runvale has this diary open, delete \"%2\", then start the "
                                       "Runvale again.")
                            .arg(shown(AFolder), shown(AMarkFile))
                      : QStringLiteral("Your diary in \"%1\" is marked as open by a Halvoran Runvale on the computer "
                                       "\"%3\" (the file \"%2\"), and whether it still runs there cannot be told from "
                                       "here.\r\n\r\nClose it there, then start the Runvale again. If it no longer "
                                       "runs there, delete \"%2\", then start the Runvale again.")
                            .arg(shown(AFolder), shown(AMarkFile), AHost)) {}

EDiaryLockFile::EDiaryLockFile(const QString &AFile, const QString &AWhat)
    : std::runtime_error(QStringLiteral("The lock file of your diary, \"%1\", is not a file of its own: %2.\r\n\r\n"
                                        "The Runvale does not open the diary through it. Remove it (it holds nothing "
                                        "of the diary), then start the Runvale again.")
                             .arg(shown(AFile), AWhat)
                             .toStdString()) {}

EDiaryNotLocked::EDiaryNotLocked(const QString &AFolder, const QString &ALockReason, const QString &AMarkFile,
                                 const QString &AMarkReason)
    : std::runtime_error(QStringLiteral("Your diary in \"%1\" cannot be locked against a second program (%2), nor "
                                        "marked as open with the file \"%3\" (%4).\r\n\r\nThe Runvale does not open a "
                                        "diary that another program could open at the same time.")
                             .arg(shown(AFolder), ALockReason, shown(AMarkFile), AMarkReason)
                             .toStdString()) {}

QString TDiaryLock::LockFileOf(const QString &ADiaryFolder) {
    return QDir(ADiaryFolder).absoluteFilePath(QStringLiteral(".diary.lock"));
}

QString TDiaryLock::MarkFileOf(const QString &ADiaryFolder) {
    return QDir(ADiaryFolder).absoluteFilePath(QStringLiteral(".diary.open"));
}

QString TDiaryLock::DiaryFolder() { return QFileInfo(DataFolderPath()).absolutePath(); }

QString TDiaryLock::NotLockedMessage(const QString &ADiaryFolder, const QString &AReason) {
    return QStringLiteral("Your diary in \"%1\" cannot be locked against a second program: %2.\r\n\r\nWhile the "
                          "Runvale runs, it marks the diary as open with the file \"%3\" instead; a Halvoran Runvale "
                          "that finds the mark does not open the diary.")
        .arg(shown(ADiaryFolder), AReason, shown(MarkFileOf(ADiaryFolder)));
}

void TDiaryLock::SetLockCall(TLockCall ACall) { lockCall() = std::move(ACall); }

QString TDiaryLock::WriteProblem(const QString &ADiaryFolder) {
    const QString folder = QDir::cleanPath(QDir(ADiaryFolder.isEmpty() ? DiaryFolder() : ADiaryFolder).absolutePath());
    for (const QString &path : {folder, folder + QStringLiteral("/Data"), folder + QStringLiteral("/Files")}) {
        int error = 0;
        const QString existing = nearestFolder(path, error);
        if (!error)
            error = probeFolder(existing);
        if (!error)
            continue;
        const QString reason = reasonOf(error);
        const QString where = existing == folder ? QString()
                                                 : QStringLiteral(" (\"%1\")").arg(shown(existing));
        return QStringLiteral("Your diary in \"%1\" cannot be written: %2%3.\r\n\r\nThe Runvale could not keep what you "
                              "enter, so it closes now. Make the folder writable for you, then start the Runvale "
                              "again.")
            .arg(shown(folder), reason, where);
    }
    return QString();
}

TDiaryLock::TDiaryLock(const QString &ADiaryFolder) {
    const QString folder = QDir::cleanPath(QDir(ADiaryFolder.isEmpty() ? DiaryFolder() : ADiaryFolder).absolutePath());
    QString notLocked;   // the reason the diary is marked rather than locked, told once
    {
        QMutexLocker lock(&gDiariesMutex);
        auto held = gDiaries.find(folder);
        if (held != gDiaries.end()) {
            ++held->Holders;
            FKey = folder;
            return;
        }
        THeldDiary diary;
        diary.Holders = 1;
        QDir().mkpath(folder);
        const mode_t mode = lockFileMode(folder);
        // Close-on-exec: a program started from here must not keep the diary after this one ends.
        int error = 0;
        diary.Fd = openLockFile(LockFileOf(folder), mode, error);
        if (diary.Fd >= 0) {
            int rc;
            do
                rc = lockFile(diary.Fd, LOCK_EX | LOCK_NB);
            while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                error = errno;
                ::close(diary.Fd);
                diary.Fd = -1;
                if (error == EWOULDBLOCK)
                    throw EDiaryInUse(folder);
            }
        }
        const QString mark = MarkFileOf(folder);
        if (diary.Fd >= 0) {
            // Locked: a mark left by a program that could not lock still counts.
            try {
                refuseMarked(folder, mark, judgeMark(mark));
            } catch (...) {
                ::close(diary.Fd);
                throw;
            }
        } else {
            const QString reason = reasonOf(error);
            makeMark(folder, mark, mode, reason, diary);
            if (!gToldNotLocked.contains(folder)) {
                gToldNotLocked.insert(folder);
                notLocked = reason;
            }
        }
        gDiaries.insert(folder, diary);
        FKey = folder;
    }
    // Told outside the lock: the box runs its own loop.
    if (!notLocked.isEmpty()) {
        const QString message = NotLockedMessage(folder, notLocked);
        std::fprintf(stderr, "Halvoran Runvale: %s\n",
                     QString(message).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")).toLocal8Bit().constData());
        MessageDlg(message, mtWarning, mbOK);
    }
}

TDiaryLock::~TDiaryLock() {
    QMutexLocker lock(&gDiariesMutex);
    auto held = gDiaries.find(FKey);
    if (held == gDiaries.end() || --held->Holders > 0)
        return;
    // Closed, not unlocked: a child forked meanwhile shares the lock only while it lives.
    if (held->Fd >= 0)
        ::close(held->Fd);
    if (!held->Mark.isEmpty())
        removeMark(held->Mark, held->MarkDevice, held->MarkInode);
    gDiaries.erase(held);
}

#include "foundation/HVDiaryLock.h"
#include "foundation/HVRestoreUnit.h"
#include "platform/ui/MessageService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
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

TDiaryLock::TOpenedCall &openedCall() {
    static TDiaryLock::TOpenedCall call;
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
    for (int attempt = 0;; ++attempt) {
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
        if (const TDiaryLock::TOpenedCall &call = openedCall())
            call(AFile);
        if (::fstat(fd, &st) != 0) {
            AError = errno;
            ::close(fd);
            return -1;
        }
        // The file opened must still be the one of that name, and that its only name: a hard
        // link put in its place and taken away again before the look above leaves the
        // descriptor of another file, which is neither locked nor given a mode.
        struct stat named {};
        const bool removed = st.st_nlink == 0;
        if (!removed)
            if (const QString what = notOwnFile(st); !what.isEmpty()) {
                ::close(fd);
                throw EDiaryLockFile(AFile, what);
            }
        if (removed || ::lstat(path.constData(), &named) != 0 || named.st_dev != st.st_dev ||
            named.st_ino != st.st_ino || !notOwnFile(named).isEmpty()) {
            ::close(fd);
            if (attempt < 2)
                continue;
            throw EDiaryLockFile(AFile, QStringLiteral("it was replaced while it was being opened"));
        }
        // The creation mode went through the umask, and an older file may have been made for
        // its owner alone: the owner gives the others their read permission.
        if (st.st_uid == ::geteuid() && (st.st_mode & AMode & 0777) != (AMode & 0777))
            ::fchmod(fd, (st.st_mode & 0777) | AMode);
        return fd;
    }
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

// The text of a mark (or takeover file) this process makes: unique to it, so that no file
// made later has the text of one made before, even within one process.
QByteArray newMarkText() {
    return markText(thisProcess()) + "nonce=" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + "\n";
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
    QByteArray Text;   // as read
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
        AFound.Text.clear();
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        AFound.Mark = TMark();
        AFound.Text.clear();
        return true;
    }
    // Removed since it was opened (a stale mark taken over, a takeover given up): gone.
    if (st.st_nlink == 0) {
        ::close(fd);
        return false;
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
    AFound.Text = text;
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

// Removes this process's own mark, unless another has taken its place meanwhile (none takes
// the place of a mark whose program runs).
void removeMark(const QString &AFile, dev_t ADevice, ino_t AInode) {
    struct stat st {};
    if (::lstat(native(AFile).constData(), &st) == 0 && st.st_dev == ADevice && st.st_ino == AInode)
        ::unlink(native(AFile).constData());
}

// Throws for a mark of a program that may still have the diary open.
void refuseMarked(const QString &AFolder, const QString &AFile, const TFoundMark &AFound) {
    switch (AFound.State) {
    case TMarkState::Gone:
    case TMarkState::Stale:
        return;
    case TMarkState::Running:
        throw EDiaryInUse(AFolder);
    case TMarkState::Unknown:
        throw EDiaryMarkedOpen(AFolder, AFile, AFound.Mark.Complete ? AFound.Mark.Host : QString());
    }
}

// Makes the file APath holding AText, only where no file is: 0, EEXIST when one is there, or
// the error that stopped it (and nothing is left then).
int makeFileWith(const QByteArray &APath, const QByteArray &AText, mode_t AMode, struct stat &AMade) {
    const int fd = ::open(APath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
    if (fd < 0)
        return errno;
    const bool written = ::write(fd, AText.constData(), size_t(AText.size())) == ssize_t(AText.size()) &&
                         ::fsync(fd) == 0 && ::fstat(fd, &AMade) == 0;
    const int error = written ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (!written)
        ::unlink(APath.constData());
    return error;
}

// The file whose maker alone may remove the stale mark of the text AStale.
QString takeoverFileOf(const QString &AMarkFile, const QByteArray &AStale) {
    return AMarkFile + QStringLiteral(".takeover-") +
           QString::fromLatin1(QCryptographicHash::hash(AStale, QCryptographicHash::Sha256).toHex().left(32));
}

// The right to remove a stale mark: the texts of the marks it covers (the stale mark's, and
// those of programs that held the right and ended before they used it) and the takeover
// files given up with it, this program's own last.
struct TTakeover {
    QList<QByteArray> Texts;
    QStringList Files;
    TTakeover() = default;
    TTakeover(const TTakeover &) = delete;
    TTakeover &operator=(const TTakeover &) = delete;
    ~TTakeover() {
        for (const QString &file : Files)
            ::unlink(native(file).constData());
    }
};

// Takes the right to remove the stale mark of the text AStale, by making its takeover file
// with AOwn, this program's mark: of any number of programs trying at once, one makes it. A
// takeover file whose program has ended passes the right to the program that makes the
// takeover file of its text in turn. True when this program has the right; false when the
// file cannot be made here (AError). Throws EDiaryInUse while a running program has it, and
// EDiaryMarkedOpen when a program has it whose running cannot be told.
bool takeRight(const QString &AFolder, const QString &AMarkFile, QByteArray AStale, const QByteArray &AOwn,
               mode_t AMode, TTakeover &ARight, int &AError) {
    QList<QByteArray> texts;
    QStringList passed;   // given up only once this program has the right, never by a loser
    for (int step = 0; step < 16; ++step) {
        const QString file = takeoverFileOf(AMarkFile, AStale);
        struct stat made {};
        const int error = makeFileWith(native(file), AOwn, AMode, made);
        if (error == EEXIST) {
            const TFoundMark holder = judgeMark(file);
            switch (holder.State) {
            case TMarkState::Gone:   // given up meanwhile: tried again
                continue;
            case TMarkState::Running:
                throw EDiaryInUse(AFolder);
            case TMarkState::Unknown:
                throw EDiaryMarkedOpen(AFolder, file, holder.Mark.Complete ? holder.Mark.Host : QString());
            case TMarkState::Stale:
                texts << AStale;
                passed << file;
                AStale = holder.Text;
                continue;
            }
        }
        if (error != 0) {
            AError = error;
            return false;
        }
        ARight.Texts = texts << AStale;
        ARight.Files = passed << file;
        return true;
    }
    throw EDiaryInUse(AFolder);
}

// Removes the stale mark AFound in AFile once this program has the right to: the mark then
// still there is removed when the right covers it; nobody else removes such a mark meanwhile,
// and none of a running program is covered. True when it is done; false when the right
// cannot be had here (AError). Throws as takeRight does.
bool removeStaleMark(const QString &AFolder, const QString &AFile, const TFoundMark &AFound, const QByteArray &AOwn,
                     mode_t AMode, int &AError) {
    TTakeover right;
    if (!takeRight(AFolder, AFile, AFound.Text, AOwn, AMode, right, AError))
        return false;
    TFoundMark now;
    if (readMark(AFile, now) && right.Texts.contains(now.Text))
        ::unlink(native(AFile).constData());
    return true;
}

// Locked: a mark left by a program that could not lock still counts, and a stale one goes
// (where this user may remove it).
void clearStaleMark(const QString &AFolder, const QString &AFile, mode_t AMode) {
    const QByteArray own = newMarkText();
    for (int attempt = 0;; ++attempt) {
        const TFoundMark found = judgeMark(AFile);
        refuseMarked(AFolder, AFile, found);
        if (found.State == TMarkState::Gone)
            return;
        // Other programs keep marking it at the same moment: one of them has the diary.
        if (attempt >= 4)
            throw EDiaryInUse(AFolder);
        int error = 0;
        if (!removeStaleMark(AFolder, AFile, found, own, AMode, error))
            return;
    }
}

// Marks the diary as open by this process: made only where no mark is, so that of two
// programs marking at once one wins. Throws when another program's mark keeps it closed,
// or when no mark can be made.
void makeMark(const QString &AFolder, const QString &AFile, mode_t AMode, const QString &ALockReason,
              THeldDiary &ADiary) {
    const QByteArray path = native(AFile);
    const QByteArray own = newMarkText();
    for (int attempt = 0;; ++attempt) {
        struct stat made {};
        int error = makeFileWith(path, own, AMode, made);
        if (error == 0) {
            ADiary.Mark = AFile;
            ADiary.MarkDevice = made.st_dev;
            ADiary.MarkInode = made.st_ino;
            return;
        }
        if (error != EEXIST)
            throw EDiaryNotLocked(AFolder, ALockReason, AFile, reasonOf(error));
        const TFoundMark found = judgeMark(AFile);
        refuseMarked(AFolder, AFile, found);
        // Other programs keep taking the stale mark over at the same moment: one has the diary.
        if (attempt >= 4)
            throw EDiaryInUse(AFolder);
        if (found.State == TMarkState::Stale && !removeStaleMark(AFolder, AFile, found, own, AMode, error))
            throw EDiaryNotLocked(AFolder, ALockReason, AFile, reasonOf(error));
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

void TDiaryLock::SetOpenedCall(TOpenedCall ACall) { openedCall() = std::move(ACall); }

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
                clearStaleMark(folder, mark, mode);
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

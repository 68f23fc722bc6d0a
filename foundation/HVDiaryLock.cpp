#include "foundation/HVDiaryLock.h"
#include "foundation/HVRestoreUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct THeldDiary {
    int Fd = -1;      // -1: the file system could not take the lock
    int Holders = 0;
};

QMutex gDiariesMutex;
QHash<QString, THeldDiary> gDiaries;   // by the diary folder's absolute path

QByteArray native(const QString &APath) { return QFile::encodeName(APath); }

// The lock file's mode: the owner's read and write, and the read permission the diary's
// folder gives its group and others, so that every user who may open the diary can lock it.
mode_t lockFileMode(const QString &AFolder) {
    struct stat st {};
    if (::stat(native(AFolder).constData(), &st) != 0)
        return 0600;
    return 0600 | (st.st_mode & 044);
}

// Opens (making when missing) the lock file for flock: read-write where this user may,
// else read-only (the file of another user of a shared diary, or a read-only volume).
int openLockFile(const QString &AFile, mode_t AMode) {
    int fd = ::open(native(AFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, AMode);
    if (fd >= 0) {
        // The creation mode went through the umask, and an older file may have been made for
        // its owner alone: the owner gives the others their read permission.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & AMode & 0777) != (AMode & 0777))
            ::fchmod(fd, (st.st_mode & 0777) | AMode);
        return fd;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        fd = ::open(native(AFile).constData(), O_RDONLY | O_CLOEXEC);
    return fd;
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

} // namespace

EDiaryInUse::EDiaryInUse(const QString &AFolder)
    : std::runtime_error(QStringLiteral("Your diary in \"%1\" is open in another program: a Halvoran Runvale in "
                                        "another login or on another computer that shares this folder. Close it "
                                        "there, then start the Runvale again.")
                             .arg(QDir::toNativeSeparators(AFolder))
                             .toStdString()) {}

QString TDiaryLock::LockFileOf(const QString &ADiaryFolder) {
    return QDir(ADiaryFolder).absoluteFilePath(QStringLiteral(".diary.lock"));
}

QString TDiaryLock::DiaryFolder() { return QFileInfo(DataFolderPath()).absolutePath(); }

QString TDiaryLock::WriteProblem(const QString &ADiaryFolder) {
    const QString folder = QDir::cleanPath(QDir(ADiaryFolder.isEmpty() ? DiaryFolder() : ADiaryFolder).absolutePath());
    for (const QString &path : {folder, folder + QStringLiteral("/Data"), folder + QStringLiteral("/Files")}) {
        int error = 0;
        const QString existing = nearestFolder(path, error);
        if (!error)
            error = probeFolder(existing);
        if (!error)
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        const QString where = existing == folder ? QString()
                                                 : QStringLiteral(" (\"%1\")").arg(QDir::toNativeSeparators(existing));
        return QStringLiteral("Your diary in \"%1\" cannot be written: %2%3.\r\n\r\nThe Runvale could not keep what you "
                              "enter, so it closes now. Make the folder writable for you, then start the Runvale "
                              "again.")
            .arg(QDir::toNativeSeparators(folder), reason, where);
    }
    return QString();
}

TDiaryLock::TDiaryLock(const QString &ADiaryFolder) {
    const QString folder = QDir::cleanPath(QDir(ADiaryFolder.isEmpty() ? DiaryFolder() : ADiaryFolder).absolutePath());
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
    // Close-on-exec: a program started from here must not keep the diary after this one ends.
    diary.Fd = openLockFile(LockFileOf(folder), lockFileMode(folder));
    if (diary.Fd >= 0) {
        int rc;
        do
            rc = ::flock(diary.Fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const bool taken = errno == EWOULDBLOCK;
            ::close(diary.Fd);
            diary.Fd = -1;
            if (taken)
                throw EDiaryInUse(folder);
        }
    }
    gDiaries.insert(folder, diary);
    FKey = folder;
}

TDiaryLock::~TDiaryLock() {
    QMutexLocker lock(&gDiariesMutex);
    auto held = gDiaries.find(FKey);
    if (held == gDiaries.end() || --held->Holders > 0)
        return;
    // Closed, not unlocked: a child forked meanwhile shares the lock only while it lives.
    if (held->Fd >= 0)
        ::close(held->Fd);
    gDiaries.erase(held);
}

#include "foundation/HVDiaryLock.h"
#include "foundation/HVRestoreUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct THeldDiary {
    int Fd = -1;      // -1: the file system could not take the lock
    int Holders = 0;
};

QMutex gDiariesMutex;
QHash<QString, THeldDiary> gDiaries;   // by the diary folder's absolute path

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
    diary.Fd = ::open(QFile::encodeName(LockFileOf(folder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

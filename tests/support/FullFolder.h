#pragma once
// While one lives, a folder lies on a small file system of its own that is full, as on a full
// disk: a new file can be made there, but writing into it fails ("No space left on device"),
// while every other folder keeps its room. Seen only by the thread that made it, which gets a
// mount namespace of its own (root's right); Active() says whether it took hold. What the
// folder held is hidden under it meanwhile and there again afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvtest {

class TFullFolder {
public:
    explicit TFullFolder(const QString &AFolder) : FFolder(QFile::encodeName(QDir::cleanPath(AFolder))) {
        // No mount of this thread's namespace reaches the others.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", FFolder.constData(), "tmpfs", 0, "size=64k,mode=0777") != 0)
            return;
        FMounted = true;
        // The filling lies in a folder of its own, so that the folder lists only what others put there.
        const QByteArray space = FFolder + "/space";
        ::mkdir(space.constData(), 0700);
        const int fd = ::open((space + "/filling").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const char block[4096] = {};
        for (size_t size = sizeof block; size > 0; size /= 2)
            while (::write(fd, block, size) > 0) {
            }
        ::close(fd);
        FFull = true;
    }
    ~TFullFolder() {
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
    }
    TFullFolder(const TFullFolder &) = delete;
    TFullFolder &operator=(const TFullFolder &) = delete;
    bool Active() const { return FFull; }

private:
    QByteArray FFolder;
    bool FMounted = false, FFull = false;
};

} // namespace hvtest

#pragma once
// A folder nobody may write into for a scope: its rights taken away, and where the tests run
// with rights that ignore them (root), the file system's immutable flag.
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace hvtest {

class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString &AFolder) : FFolder(AFolder) {
        QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::ExeOwner);
        if (!Writable())
            return;
        FImmutable = SetImmutable(true);
    }
    ~TReadOnlyFolder() {
        if (FImmutable)
            SetImmutable(false);
        QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;
    bool Locked() const { return !Writable(); }
    // Why a new file cannot be made here, in the system's words (empty when it can).
    QString WhyNot() const {
        QString reason;
        Writable(&reason);
        return reason;
    }

private:
    bool Writable(QString *AReason = nullptr) const {
        const QByteArray probe = QFile::encodeName(FFolder + "/probe");
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (AReason)
                *AReason = qt_error_string(errno);
            return false;
        }
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    bool SetImmutable(bool AOn) const {
        const int fd = ::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool done = false;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = AOn ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    QString FFolder;
    bool FImmutable = false;
};

} // namespace hvtest

#include "platform/core/RemoveOwnFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hv {

namespace {

// The user whose files this process makes: the file-system user, which follows the effective
// one unless it was set apart (-1 asks without changing it).
uid_t fileUser() { return uid_t(::setfsuid(uid_t(-1))); }

// Removes everything the open folder AFolder holds, folders within emptied first, links and
// files unlinked where they are. 0, or the error number of what failed.
int emptyFolder(int AFolder) {
    const int listing = ::dup(AFolder);
    if (listing < 0)
        return errno;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        const int error = errno;
        ::close(listing);
        return error;
    }
    // Named first, removed after: a listing is not read on while it changes.
    std::vector<std::string> names;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int listed = errno;
    ::closedir(dir);
    if (listed != 0)
        return listed;
    for (const std::string &name : names) {
        struct stat st {};
        if (::fstatat(AFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return errno;
        }
        if (S_ISDIR(st.st_mode)) {
            const int inner = ::openat(AFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                return errno;
            const int error = emptyFolder(inner);
            ::close(inner);
            if (error != 0)
                return error;
            if (::unlinkat(AFolder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                return errno;
        } else if (::unlinkat(AFolder, name.c_str(), 0) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return 0;
}

} // namespace

bool RemoveOwnFolder(const QString &APath, QString *AWhy) {
    const auto refuse = [AWhy](const QString &AReason) {
        if (AWhy)
            *AWhy = AReason;
        return false;
    };
    if (APath.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(APath));
    // Opened as the folder at that very name, never one a link there leads to.
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? true : refuse(qt_error_string(errno));
        if (S_ISLNK(st.st_mode))
            return refuse(QStringLiteral("it is a link, not a folder"));
        if (!S_ISDIR(st.st_mode))
            return refuse(QStringLiteral("it is not a folder"));
        return refuse(qt_error_string(error));
    }
    struct stat opened {};
    if (::fstat(folder, &opened) != 0) {
        const int error = errno;
        ::close(folder);
        return refuse(qt_error_string(error));
    }
    if (opened.st_uid != fileUser()) {
        ::close(folder);
        return refuse(QStringLiteral("it is another user's folder"));
    }
    const int error = emptyFolder(folder);
    ::close(folder);
    if (error != 0)
        return refuse(qt_error_string(error));
    // The name still the folder emptied: nothing put in its place meanwhile is removed.
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0)
        return errno == ENOENT ? true : refuse(qt_error_string(errno));
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return refuse(S_ISLNK(named.st_mode) ? QStringLiteral("it is a link, not a folder")
                                             : QStringLiteral("it was replaced while it was removed"));
    if (::rmdir(path.constData()) != 0)
        return errno == ENOENT ? true : refuse(qt_error_string(errno));
    return true;
}

} // namespace hv

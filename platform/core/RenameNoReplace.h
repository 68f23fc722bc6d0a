#pragma once
// Renaming a file or folder without ever replacing what already has the new name.

#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

// Gives AFrom the name ATo unless something already has it; false with errno set (EEXIST when
// the name is taken).
inline bool RenameNoReplace(const QByteArray &AFrom, const QByteArray &ATo) {
    if (::renameat2(AT_FDCWD, AFrom.constData(), AT_FDCWD, ATo.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses a taken name as well (not a folder's).
    if (::link(AFrom.constData(), ATo.constData()) == 0) {
        ::unlink(AFrom.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links: the name tested just before the rename.
    struct stat info;
    if (::lstat(ATo.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(AFrom.constData(), ATo.constData()) == 0;
}

} // namespace hv

#pragma once
// The few SQLite and file helpers that the table file code (DataSetFile.cpp) and its
// journal (DataSetJournal.cpp) share. Internal to platform/dataset.

#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hv::detail {

// A connection closed when it goes out of scope.
class Db {
public:
    Db() = default;
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    ~Db() { close(); }
    void close() {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *m_db = nullptr;
};

inline QString errnoText(int error) { return QString::fromLocal8Bit(strerror(error)); }

inline QString columnText(sqlite3_stmt *st, int i) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

inline void syncPath(const QString &path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace hv::detail

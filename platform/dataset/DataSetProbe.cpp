// Whether a table file can be read now, before anything takes it for the table's: the start
// asks this of every table of the diary, and opens none while one cannot be read.
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetJournal.h"
#include <QFile>
#include <QThread>
#include <sqlite3.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

const QString kInUse = QStringLiteral("in use by another program");
const QString kNotReadable = QStringLiteral("not readable by this user");
const QString kNotChecked = QStringLiteral("a save of it was interrupted, and that save's journal cannot be checked now");

// Reads the schema under a shared lock, as a load's first step does: what stops that stops
// the load. Another program's write lock is waited for until the deadline.
QString schemaReadProblem(const QString &path, const QDeadlineTimer &deadline) {
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int error = db ? sqlite3_system_errno(db) : 0;
    while (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        error = sqlite3_system_errno(db);
        const int primary = rc & 0xff;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || deadline.hasExpired()) break;
        // No busy handler: one for the whole probe keeps the wait within the deadline.
        QThread::msleep(quint64(qBound(qint64(1), deadline.remainingTime(), qint64(20))));
        rc = SQLITE_OK;   // read again
    }
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) return QString();
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return kInUse;
    if (code == SQLITE_READONLY_ROLLBACK) return kNotChecked;
    if (primary == SQLITE_PERM || primary == SQLITE_AUTH ||
        (primary == SQLITE_CANTOPEN && (error == EACCES || error == EPERM)))
        return kNotReadable;
    // Not a database, damaged, or gone meanwhile: the load says what it finds.
    return QString();
}

} // namespace

QString TableFileUnreadableNow(const QString &path, QDeadlineTimer deadline) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno == EACCES ? kNotReadable : QString();
    if (!S_ISREG(st.st_mode)) return QString();
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EPERM ? kNotReadable : QString();
    ::close(fd);
    if (detail::recoverInterruptedSave(path) == detail::Recovery::Unchecked) return kNotChecked;
    return schemaReadProblem(path, deadline);
}

} // namespace hv

#include "platform/dataset/DataSetJournal.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetSqlite.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {
QMutex gJournalKeptMutex;
TableJournalKeptHandler gJournalKept;
} // namespace

void SetTableJournalKeptHandler(TableJournalKeptHandler handler) {
    QMutexLocker lock(&gJournalKeptMutex);
    gJournalKept = std::move(handler);
}

bool HasTableJournalKeptHandler() {
    QMutexLocker lock(&gJournalKeptMutex);
    return bool(gJournalKept);
}

} // namespace hv

namespace hv::detail {

QString journalOf(const QString &path) { return path + "-journal"; }

namespace {

// Records are "<file>-journal.id-<before>-<after>"; earlier builds wrote their ids as text
// into "<file>-journal.id" itself.
QString journalRecordOf(const QString &path) { return path + "-journal.id"; }


// What a patch notes before its journal can exist: the file's save id before and after.
struct JournalRecord {
    QString saveIdBefore, saveIdAfter;
};

QString journalRecordName(const QString &path, const JournalRecord &r) {
    return journalRecordOf(path) + "-" + r.saveIdBefore + "-" + r.saveIdAfter;
}

constexpr const char *kJournalRecordHeader = "halvoran-journal-record 1";

bool readRecordText(const QString &recordPath, JournalRecord &r) {
    QFile f(recordPath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = f.read(4096).split('\n');
    if (lines.size() < 6 || lines[0] != kJournalRecordHeader) return false;
    QHash<QByteArray, QByteArray> v;
    for (const QByteArray &line : lines) {
        const qsizetype sp = line.indexOf(' ');
        if (sp > 0) v.insert(line.left(sp), line.mid(sp + 1));
    }
    r.saveIdBefore = QString::fromUtf8(v.value("saveid"));
    r.saveIdAfter = QString::fromUtf8(v.value("next"));
    return v.contains("saveid") && !r.saveIdAfter.isEmpty();
}

struct RecordFile {
    QString path;
    JournalRecord record;
    bool valid = false;
};

// Every record beside the file (and what is left of one half written by an earlier build).
QList<RecordFile> journalRecords(const QString &path) {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + "-journal.id";
    const QByteArray prefixBytes = QFile::encodeName(prefix);
    const QString folder = info.absolutePath();
    QStringList names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *e = ::readdir(dir))
            if (std::strncmp(e->d_name, prefixBytes.constData(), size_t(prefixBytes.size())) == 0)
                names << QFile::decodeName(e->d_name);
        ::closedir(dir);
    }
    QList<RecordFile> out;
    for (const QString &name : names) {
        if (!name.startsWith(prefix)) continue;
        RecordFile f;
        f.path = folder + "/" + name;
        if (name.size() == prefix.size()) {
            f.valid = readRecordText(f.path, f.record);
        } else if (name.at(prefix.size()) == QLatin1Char('-')) {
            const QStringList ids = name.mid(prefix.size() + 1).split(QLatin1Char('-'));
            f.valid = ids.size() == 2 && !ids[0].isEmpty() && !ids[1].isEmpty();
            if (f.valid) f.record = JournalRecord{ids[0], ids[1]};
        } else if (name != prefix + ".new") {
            continue;
        }
        out << f;
    }
    return out;
}


QByteArray immutableUri(const QString &path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
}

// The file's save id as its pages lie now, without playing any journal beside it and without
// the meta table's key index (a save cut short may have written one and not the other):
// false when it cannot be read. Files without a save id give an empty one.
bool saveIdAsItLies(const QString &path, QString &saveId) {
    Db db;
    if (sqlite3_open_v2(immutableUri(path).constData(), &db.m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.m_db, "SELECT key, value FROM meta NOT INDEXED", -1, &st, nullptr) != SQLITE_OK)
        return false;
    saveId.clear();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (columnText(st, 0) == QLatin1String("saveid")) saveId = columnText(st, 1);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Whether the journal beside the file is left by a save that ended without finishing it (no
// program is writing the file), so that opening the file for writing would play it.
bool journalIsHot(const QString &path) {
    Db db;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_exec(db.m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return sqlite3_extended_errcode(db.m_db) == SQLITE_READONLY_ROLLBACK;
}

// Copies a file into the descriptor `out`, which it closes: 0, or the error that stopped the copy.
int copyFile(const QString &from, int out) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        ::close(out);
        return error;
    }
    int error = 0;
    std::vector<char> buffer(size_t(1) << 16);
    while (!error) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno != EINTR) error = errno;
            if (w > 0) done += w;
        }
    }
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    return error;
}

// SQLite's default file system as it is, but for full paths, which it takes as given: the
// default resolves the symbolic links in a path into the path they name, which would turn
// /proc/self/fd/<n>/copy back into a path through the table's folder. Registered while a
// check uses it.
class VerbatimPaths {
public:
    VerbatimPaths() {
        static std::atomic<int> count{0};
        m_name = "hv-verbatim-paths-" + QByteArray::number(++count);
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base) return;
        m_vfs.vfs = *base;
        m_vfs.vfs.pNext = nullptr;
        m_vfs.vfs.zName = m_name.constData();
        m_vfs.vfs.xFullPathname = fullPathname;
        m_vfs.base = base;
        m_registered = sqlite3_vfs_register(&m_vfs.vfs, 0) == SQLITE_OK;
    }
    ~VerbatimPaths() {
        if (m_registered) sqlite3_vfs_unregister(&m_vfs.vfs);
    }
    VerbatimPaths(const VerbatimPaths &) = delete;
    VerbatimPaths &operator=(const VerbatimPaths &) = delete;
    // Its name for sqlite3_open_v2; null when it could not be registered.
    const char *name() const { return m_registered ? m_name.constData() : nullptr; }

private:
    struct Vfs {
        sqlite3_vfs vfs;
        sqlite3_vfs *base;
    };
    static int fullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out) {
        sqlite3_vfs *base = reinterpret_cast<Vfs *>(vfs)->base;
        if (name[0] != '/') return base->xFullPathname(base, name, size, out);
        const size_t n = std::strlen(name);
        if (n >= size_t(size)) return SQLITE_CANTOPEN;
        std::memcpy(out, name, n + 1);
        return SQLITE_OK;
    }
    Vfs m_vfs{};
    QByteArray m_name;
    bool m_registered = false;
};

QMutex gCheckHookMutex;
std::function<void(const QString &)> gCheckHook;

// Scratch folders for checking a journal: hidden, named so that nothing takes them for a
// table or a journal, and locked while a check uses them, so that one a killed check left
// behind is told from one in use. The table's folder may be one that other users write, who
// could put a link in place of a scratch folder while a check runs: a check makes, fills,
// plays and removes its folder through the folder's descriptor alone, and never follows a
// link there.
constexpr const char *kScratchPrefix = ".hv-replay-";
// What a check makes in its scratch folder: the copy of the table and of its journal.
constexpr const char *kCopyName = "copy";
constexpr const char *kCopyJournalName = "copy-journal";

bool sameInode(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names in the folder open as `fd`, but for "." and "..".
QList<QByteArray> namesIn(int fd) {
    QList<QByteArray> names;
    const int own = ::dup(fd);
    if (own < 0) return names;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
    ::closedir(dir);
    return names;
}

// Removes the folder named `name` in the folder open as `baseFd`, provided that name still
// names the folder open as `fd` (a link or another folder put in its place stays) and the
// folder is empty. The entry itself is a name anyone who writes the base folder may change.
void removeFolderEntry(int baseFd, const QByteArray &name, int fd) {
    struct stat folder {}, named {};
    if (::fstat(fd, &folder) != 0 || ::fstatat(baseFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(named.st_mode) || !sameInode(folder, named))
        return;
    ::unlinkat(baseFd, name.constData(), AT_REMOVEDIR);
}

// Removes the scratch folders in the folder that a killed check left: this user's, held by
// no check, and holding nothing but what a check makes there. A link, a folder of another
// user, or one that holds anything else is left alone.
void removeLeftScratch(const QString &folder) {
    const int base = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return;
    for (const QByteArray &name : namesIn(base)) {
        if (!name.startsWith(kScratchPrefix)) continue;
        const int fd = ::openat(base, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        const QList<QByteArray> inside = namesIn(fd);
        const bool left = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                          std::all_of(inside.begin(), inside.end(), [](const QByteArray &n) {
                              return n == kCopyName || n == kCopyJournalName;
                          });
        if (left && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)) {
            for (const QByteArray &n : inside) ::unlinkat(fd, n.constData(), 0);
            removeFolderEntry(base, name, fd);
        }
        ::close(fd);
    }
    ::close(base);
}

class ScratchFolder {
public:
    explicit ScratchFolder(const QString &base) {
        removeLeftScratch(base);
        m_base = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_base < 0) {
            m_error = errno;
            return;
        }
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
            QByteArray name = kScratchPrefix;
            for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
            if (::mkdirat(m_base, name.constData(), 0700) == 0) m_name = name;
            else if (errno != EEXIST) break;
        }
        if (m_name.isEmpty()) {
            m_error = errno;
            return;
        }
        // The folder just made: this user's and empty. Anything else put in its place
        // meanwhile is left as it is, and the check goes without this folder.
        m_fd = ::openat(m_base, m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_uid != ::geteuid() || !namesIn(m_fd).isEmpty()) {
            m_error = m_fd < 0 ? errno : EEXIST;
            if (m_fd >= 0) ::close(m_fd);
            m_fd = -1;
            m_name.clear();
            return;
        }
        ::flock(m_fd, LOCK_EX);
        // SQLite reaches the copy through the descriptor's own name, which names this folder
        // whatever becomes of its name beside the table.
        m_path = QString("/proc/self/fd/%1").arg(m_fd);
        struct stat reached {};
        if (::stat(QFile::encodeName(m_path).constData(), &reached) != 0) m_error = errno;
        else if (!sameInode(reached, st)) m_error = ENOENT;
        if (m_error) m_path.clear();
    }
    ~ScratchFolder() {
        if (m_fd >= 0) {
            for (const char *name : {kCopyJournalName, kCopyName})
                if (m_made.contains(name)) ::unlinkat(m_fd, name, 0);
            removeFolderEntry(m_base, m_name, m_fd);
            ::close(m_fd);
        }
        if (m_base >= 0) ::close(m_base);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    bool made() const { return !m_path.isEmpty(); }
    int error() const { return m_error; }
    // The path SQLite opens the file of that name in the folder by.
    QString filePath(const char *name) const { return m_path + "/" + QString::fromLatin1(name); }
    QString name() const { return QFile::decodeName(m_name); }
    // Whether the folder holds a file of that name.
    bool holds(const char *name) const {
        struct stat st {};
        return ::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // Copies a file into the folder: 0, or the error that stopped the copy.
    int copyIn(const QString &from, const char *name) {
        const int out = ::openat(m_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) return errno;
        m_made << name;
        return copyFile(from, out);
    }

private:
    int m_base = -1;
    int m_fd = -1;
    QByteArray m_name;
    QString m_path;
    QList<QByteArray> m_made;
    int m_error = 0;
};

enum class Played {
    Whole,       // the copy read whole as a table: its save id is given
    NotATable,   // the copy does not read whole as a table
    Unchecked    // no copy could be made and played: nothing is known
};

// Plays the journal into a scratch copy of the file and reads the copy: beside the file
// (a folder the program writes), else in the system's temporary folder. `why` says what
// stopped each try when none could be made.
Played playJournalInCopy(const QString &path, QString &saveId, QString &why) {
    QStringList tries;
    const QString beside = QFileInfo(path).absolutePath();
    for (const QString &base : {beside, QDir::tempPath()}) {
        if (base.isEmpty()) {
            tries << QString("in the temporary folder (there is none)");
            continue;
        }
        const QString where =
            base == beside ? QString("beside the file") : QString("in the temporary folder \"%1\"").arg(base);
        ScratchFolder scratch(base);
        if (!scratch.made()) {
            tries << QString("%1 (%2)").arg(where, errnoText(scratch.error()));
            continue;
        }
        int error = scratch.copyIn(path, kCopyName);
        if (!error) error = scratch.copyIn(journalOf(path), kCopyJournalName);
        if (error) {
            tries << QString("%1 (%2)").arg(where, errnoText(error));
            continue;
        }
        std::function<void(const QString &)> hook;
        {
            QMutexLocker lock(&gCheckHookMutex);
            hook = gCheckHook;
        }
        if (hook) hook(base + "/" + scratch.name());
        const QString copy = scratch.filePath(kCopyName);
        VerbatimPaths verbatim;
        if (!verbatim.name()) {
            tries << QString("%1 (out of memory)").arg(where);
            continue;
        }
        {
            Db db;
            if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db.m_db, SQLITE_OPEN_READWRITE, verbatim.name()) != SQLITE_OK ||
                sqlite3_exec(db.m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const int code = db.m_db ? sqlite3_errcode(db.m_db) : SQLITE_CANTOPEN;
                // Played, the pages do not make a database: the journal gives no table back.
                if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return Played::NotATable;
                tries << QString("%1 (%2)").arg(where, db.m_db ? QString::fromUtf8(sqlite3_errmsg(db.m_db)) : QString("out of memory"));
                continue;
            }
        }
        if (scratch.holds(kCopyJournalName)) {
            tries << QString("%1 (the journal was not played into the copy)").arg(where);
            continue;
        }
        try {
            Store played;
            readTableFile(copy, played, false, &saveId, verbatim.name());
        } catch (const ETableFileUnavailable &e) {
            tries << QString("%1 (%2)").arg(where, e.message());
            continue;
        } catch (...) {
            return Played::NotATable;
        }
        return Played::Whole;
    }
    why = QString("a save of it was cut short, and the journal that save left could not be checked: no copy of the "
                  "two could be made %1. The file and the journal are left as they are")
              .arg(tries.join(", nor "));
    return Played::Unchecked;
}

enum class JournalOwner { TheFile, NotTheFile, CannotTell };

// Whether playing the journal gives back the table a save it was made by began from: the
// table read whole, with the save id a record names as that save's "before", while the file
// as it lies carries that save's "before" or "after" id (the save's writes of its small
// tables not yet begun, or done), or cannot tell. A copy of the file elsewhere, or the same
// file on a disk mounted again, passes as well as the file itself; another table put in the
// file's place, or a journal no save of this program made, does not. When the journal could
// not be played into a copy at all, nothing is known: `why` says why.
JournalOwner journalOwner(const QString &path, QString &why) {
    const QList<RecordFile> records = journalRecords(path);
    if (std::none_of(records.begin(), records.end(), [](const RecordFile &f) { return f.valid; }))
        return JournalOwner::NotTheFile;
    QString played;
    switch (playJournalInCopy(path, played, why)) {
    case Played::Unchecked: return JournalOwner::CannotTell;
    case Played::NotATable: return JournalOwner::NotTheFile;
    case Played::Whole: break;
    }
    QString asItLies;
    const bool known = saveIdAsItLies(path, asItLies);
    for (const RecordFile &f : records)
        if (f.valid && f.record.saveIdBefore == played &&
            (!known || asItLies == f.record.saveIdBefore || asItLies == f.record.saveIdAfter))
            return JournalOwner::TheFile;
    return JournalOwner::NotTheFile;
}

QString staleJournalName(const QString &path) {
    const QString base = journalOf(path) + ".stale-" + DateTimeToQDateTime(Now()).toString("yyyyMMdd_hhmmss");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + ".id"); ++n) name = base + "-" + QString::number(n);
    return name;
}

} // namespace

void setJournalCheckHook(std::function<void(const QString &scratchFolder)> hook) {
    QMutexLocker lock(&gCheckHookMutex);
    gCheckHook = std::move(hook);
}

void removeJournalRecords(const QString &path) {
    for (const RecordFile &f : journalRecords(path)) QFile::remove(f.path);
}

PatchRecord::~PatchRecord() {
    if (!m_path.isEmpty()) ::unlink(QFile::encodeName(m_path).constData());
}

void PatchRecord::create(const QString &path, const QString &saveIdBefore, const QString &saveIdAfter) {
    const QString name = journalRecordName(path, JournalRecord{saveIdBefore, saveIdAfter});
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EDatabaseError(QString("Table file '%1' could not be written: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
    m_path = name;
}

// A journal that is not the file's: kept under another name, with the records beside it,
// never played.
void keepJournalAside(const QString &path) {
    const QString kept = staleJournalName(path);
    const QString recordPrefix = QFileInfo(journalRecordOf(path)).fileName();
    for (const RecordFile &f : journalRecords(path))
        QFile::rename(f.path, kept + ".id" + QFileInfo(f.path).fileName().mid(recordPrefix.size()));
    if (::rename(QFile::encodeName(journalOf(path)).constData(), QFile::encodeName(kept).constData()) != 0) return;
    syncPath(QFileInfo(path).absolutePath(), true);
    TableJournalKeptHandler handler;
    {
        QMutexLocker lock(&gJournalKeptMutex);
        handler = gJournalKept;
    }
    if (handler) handler(path, kept);
    else qWarning("A journal that is not the table file's was kept as %s", qPrintable(kept));
}

// A save killed halfway leaves its journal beside the file: rolling it back brings the
// previous table back whole, provided playing it gives that table back; another journal is
// kept aside, and one that could not be checked is left where it is, with the file (`why`
// says why). SQLite plays a journal for a connection that may write; a read-only one would
// refuse the file instead. A journal that needs no rolling back (a kill before anything was
// written to it) is removed once no other connection is writing, and so are the records.
// Scratch copies a killed check left beside the file go first.
Recovery recoverInterruptedSave(const QString &path, QString *why) {
    removeLeftScratch(QFileInfo(path).absolutePath());
    const QString journal = journalOf(path);
    if (!QFileInfo::exists(journal)) return Recovery::Done;
    if (journalIsHot(path)) {
        QString reason;
        switch (journalOwner(path, reason)) {
        case JournalOwner::CannotTell:
            if (why) *why = reason;
            return Recovery::Unchecked;
        case JournalOwner::NotTheFile:
            keepJournalAside(path);
            return QFileInfo::exists(journal) ? Recovery::InUse : Recovery::Done;
        case JournalOwner::TheFile:
            break;
        }
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        if (QFileInfo::exists(journal)) QFile::remove(journal);
        removeJournalRecords(path);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return QFileInfo::exists(journal) ? Recovery::InUse : Recovery::Done;
}

} // namespace hv::detail

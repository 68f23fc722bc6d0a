#include "platform/dataset/DataSetJournal.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetSqlite.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QUrl>
#include <algorithm>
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

// Scratch folders for checking a journal: hidden, named so that nothing takes them for a
// table or a journal, and locked while a check uses them, so that one a killed check left
// behind is told from one in use.
constexpr const char *kScratchPrefix = ".hv-replay-";

// Removes the scratch folders in the folder that no check holds.
void removeLeftScratch(const QString &folder) {
    QStringList left;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *e = ::readdir(dir))
            if (std::strncmp(e->d_name, kScratchPrefix, std::strlen(kScratchPrefix)) == 0) left << QFile::decodeName(e->d_name);
        ::closedir(dir);
    }
    for (const QString &name : left) {
        const QString full = folder + "/" + name;
        const int fd = ::open(QFile::encodeName(full).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) QDir(full).removeRecursively();
        ::close(fd);
    }
}

class ScratchFolder {
public:
    explicit ScratchFolder(const QString &base) {
        removeLeftScratch(base);
        QByteArray name = QFile::encodeName(base + "/" + kScratchPrefix + "XXXXXX");
        if (!::mkdtemp(name.data())) {
            m_error = errno;
            return;
        }
        m_path = QFile::decodeName(name);
        m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~ScratchFolder() {
        if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
        if (m_fd >= 0) ::close(m_fd);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    bool made() const { return !m_path.isEmpty(); }
    int error() const { return m_error; }
    QString filePath(const QString &name) const { return m_path + "/" + name; }

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

// Copies a file: 0, or the error that stopped the copy.
int copyFile(const QString &from, const QString &to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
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
        const QString copy = scratch.filePath("copy");
        int error = copyFile(path, copy);
        if (!error) error = copyFile(journalOf(path), journalOf(copy));
        if (error) {
            tries << QString("%1 (%2)").arg(where, errnoText(error));
            continue;
        }
        {
            Db db;
            if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db.m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(db.m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const int code = db.m_db ? sqlite3_errcode(db.m_db) : SQLITE_CANTOPEN;
                // Played, the pages do not make a database: the journal gives no table back.
                if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return Played::NotATable;
                tries << QString("%1 (%2)").arg(where, db.m_db ? QString::fromUtf8(sqlite3_errmsg(db.m_db)) : QString("out of memory"));
                continue;
            }
        }
        if (QFileInfo::exists(journalOf(copy))) {
            tries << QString("%1 (the journal was not played into the copy)").arg(where);
            continue;
        }
        try {
            Store played;
            readTableFile(copy, played, false, &saveId);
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

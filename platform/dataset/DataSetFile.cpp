#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetJournal.h"
#include "platform/dataset/DataSetSqlite.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace hv::detail {

namespace {

constexpr int kVersion = 1;
// Chunks small enough that a save which touches a few rows rewrites little, large enough
// that a big table loads in few steps.
constexpr int kDefaultChunkRows = 4096;
constexpr int kMaxPageSize = 16384;
constexpr int64_t kChunkGap = int64_t(1) << 16;   // numbering room for chunks split later
// How long a read or a save waits for another program's commit to end.
constexpr int kBusyWaitMs = 2000;
std::atomic<int> gChunkRows{kDefaultChunkRows};
constexpr uint32_t kNullLength = 0xFFFFFFFFu;

// What SQLite could not do with the file. A file another program is writing, one this user
// may not open, or one whose journal this user cannot roll back is not damaged: that is
// ETableFileUnavailable, never the file's fault.
[[noreturn]] void fail(sqlite3 *db, const QString &path) {
    if (db) {
        const int code = sqlite3_extended_errcode(db);
        const int primary = code & 0xff;
        const int error = sqlite3_system_errno(db);
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw ETableFileUnavailable(QString("Table file '%1' is in use: another program is writing it").arg(path));
        if (code == SQLITE_READONLY_ROLLBACK)
            throw ETableFileUnavailable(QString("Table file '%1' could not be read: a save of it was cut short, and the "
                                                "journal that save left could not be rolled back now")
                                            .arg(path));
        if (primary == SQLITE_PERM || primary == SQLITE_AUTH ||
            (primary == SQLITE_CANTOPEN && (error == EACCES || error == EPERM)))
            throw ETableFileUnavailable(QString("Table file '%1' could not be opened: this user may not read it (%2)")
                                            .arg(path, errnoText(error ? error : EACCES)));
    }
    // The system's words where it refused a read or write: the error of the table file's last
    // call that failed, else of the connection's; SQLite tells a full disk by its own code,
    // without the error number.
    QString reason;
    if (db) {
        const int primary = sqlite3_extended_errcode(db) & 0xff;
        int error = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK || error == 0)
            error = sqlite3_system_errno(db);
        if (primary == SQLITE_FULL)
            reason = errnoText(ENOSPC);
        else if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && error != 0)
            reason = errnoText(error);
    }
    throw EDatabaseError(QString("Table file '%1': %2").arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("cannot be opened")),
                         reason);
}

class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql, const QString &path) {
        // Preparing reads the schema, which may find the file locked.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail(db, path);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *m_stmt = nullptr;
};

void exec(sqlite3 *db, const char *sql, const QString &path) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, path);
}

void step(sqlite3 *db, sqlite3_stmt *st, const QString &path) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(db, path);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void bindText(sqlite3_stmt *st, int i, const QString &s) {
    const QByteArray b = s.toUtf8();
    sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

template <typename T>
void appendRaw(QByteArray &out, T v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&v), sizeof(T));
}

// One chunk of one column: [nulls: 1 byte per row][values].
QByteArray encodeChunk(const Column &c, const int *rowSlots, int n) {
    QByteArray out;
    const StorageKind k = storageOf(c.type);
    size_t guess = size_t(n) * (k == StorageKind::I32 ? 5 : (k == StorageKind::Str || k == StorageKind::Bytes ? 16 : 9));
    out.reserve(qsizetype(guess));
    out.resize(n);
    char *nulls = out.data();
    for (int i = 0; i < n; ++i) nulls[i] = char(c.nulls[size_t(rowSlots[i])]);
    switch (k) {
    case StorageKind::I32: {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(n) * 4);
        char *p = out.data() + at;
        for (int i = 0; i < n; ++i) qToLittleEndian<int32_t>(c.i32[size_t(rowSlots[i])], p + 4 * i);
        break;
    }
    case StorageKind::I64: {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(n) * 8);
        char *p = out.data() + at;
        for (int i = 0; i < n; ++i) qToLittleEndian<int64_t>(c.i64[size_t(rowSlots[i])], p + 8 * i);
        break;
    }
    case StorageKind::F64: {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(n) * 8);
        char *p = out.data() + at;
        for (int i = 0; i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, &c.f64[size_t(rowSlots[i])], 8);
            qToLittleEndian<uint64_t>(bits, p + 8 * i);
        }
        break;
    }
    case StorageKind::Str:
        for (int i = 0; i < n; ++i) {
            const size_t s = size_t(rowSlots[i]);
            if (c.nulls[s]) { appendRaw<uint32_t>(out, kNullLength); continue; }
            const QByteArray b = c.str[s].toUtf8();
            appendRaw<uint32_t>(out, uint32_t(b.size()));
            out.append(b);
        }
        break;
    case StorageKind::Bytes:
        for (int i = 0; i < n; ++i) {
            const size_t s = size_t(rowSlots[i]);
            if (c.nulls[s]) { appendRaw<uint32_t>(out, kNullLength); continue; }
            appendRaw<uint32_t>(out, uint32_t(c.bytes[s].size()));
            out.append(c.bytes[s]);
        }
        break;
    }
    return out;
}

// Repeated texts of one column (athletes, sports, set names) read as one shared string
// each, not a string per row. Up to a limit of distinct texts; past it, texts are read as
// they come.
class TextInterner {
public:
    QString text(const char *p, qsizetype len) {
        const QByteArray key = QByteArray::fromRawData(p, len);
        const auto it = m_seen.constFind(key);
        if (it != m_seen.constEnd()) return it.value();
        QString s = QString::fromUtf8(p, len);
        if (m_seen.size() < kMaxDistinct) m_seen.insert(QByteArray(p, len), s);
        return s;
    }

private:
    static constexpr qsizetype kMaxDistinct = 4096;
    QHash<QByteArray, QString> m_seen;
};

// Fills rows first..first+n-1 of a column just sized for reading (Column::size...ForRead):
// only what is not zero is written (null flags of null rows, values other than 0 or a null
// string), so the pages of empty columns stay untouched.
void decodeChunk(Column &c, int first, int n, const char *data, qsizetype size, TextInterner &texts,
                 const QString &path) {
    auto damaged = [&]() { return EDatabaseError(QString("Table file '%1' is damaged").arg(path)); };
    if (size < n) throw damaged();
    for (int i = 0; i < n; ++i)
        if (data[i]) c.nulls[size_t(first + i)] = 1;
    const char *p = data + n;
    const char *end = data + size;
    // Fixed-size values: the bits as stored, written only where any is set.
    auto fixed = [&](auto *out, auto raw) {
        using Raw = decltype(raw);
        if (end - p != qsizetype(n) * qsizetype(sizeof(Raw))) throw damaged();
        for (int i = 0; i < n; ++i) {
            const Raw bits = qFromLittleEndian<Raw>(p + qsizetype(sizeof(Raw)) * i);
            if (bits) std::memcpy(out + first + i, &bits, sizeof(Raw));
        }
    };
    switch (storageOf(c.type)) {
    case StorageKind::I32: fixed(c.i32.data(), uint32_t()); break;
    case StorageKind::I64: fixed(c.i64.data(), uint64_t()); break;
    case StorageKind::F64: fixed(c.f64.data(), uint64_t()); break;
    case StorageKind::Str:
    case StorageKind::Bytes:
        for (int i = 0; i < n; ++i) {
            if (end - p < 4) throw damaged();
            const uint32_t len = qFromLittleEndian<uint32_t>(p);
            p += 4;
            if (len == kNullLength) continue;
            if (uint64_t(end - p) < len) throw damaged();
            if (c.type == FieldType::Blob) c.bytes[size_t(first + i)] = QByteArray(p, qsizetype(len));
            else c.str[size_t(first + i)] = texts.text(p, qsizetype(len));
            p += len;
        }
        if (p != end) throw damaged();
        break;
    }
}

// Pages fitted to the table: small tables stay small files, large ones get larger pages
// so their column chunks are read in few steps; not past 16 KiB, since a save that patches
// the file writes whole pages twice (journal and file).
int pageSizeFor(const Store &store) {
    const qint64 rows = qint64(store.order.size());
    qint64 bytes = 0;
    for (const Column &c : store.cols) {
        switch (storageOf(c.type)) {
        case StorageKind::I32: bytes += rows * 5; break;
        case StorageKind::I64:
        case StorageKind::F64: bytes += rows * 9; break;
        case StorageKind::Str:
            bytes += rows * 5;
            for (int slot : store.order) bytes += c.str[size_t(slot)].size();
            break;
        case StorageKind::Bytes:
            bytes += rows * 5;
            for (int slot : store.order) bytes += c.bytes[size_t(slot)].size();
            break;
        }
    }
    int page = 1024;
    while (page < kMaxPageSize && bytes / page > 64) page *= 2;
    return page;
}

// The stored bytes a chunk of n rows needs at least: a null flag per row, then fixed-size
// values or a length per value.
qint64 minimumChunkBytes(FieldType type, qint64 n) {
    switch (storageOf(type)) {
    case StorageKind::I32: return n * 5;
    case StorageKind::I64:
    case StorageKind::F64: return n * 9;
    case StorageKind::Str:
    case StorageKind::Bytes: return n * 5;
    }
    return n * 5;
}

bool fixedSize(FieldType type) {
    const StorageKind k = storageOf(type);
    return k == StorageKind::I32 || k == StorageKind::I64 || k == StorageKind::F64;
}

QString canonicalOrAbsolute(const QString &path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// How the file looks now; false when it cannot be looked at. By its path: opening and
// closing the file would drop the locks SQLite holds on it in this process.
bool stampOf(const QString &path, FileStamp &out) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = quint64(st.st_dev);
    out.inode = quint64(st.st_ino);
    out.size = qint64(st.st_size);
    out.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// A stamp of the file's bytes, to tell a file without a save id from another one.
QByteArray contentHashOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&f) ? hash.result() : QByteArray();
}

bool sameFile(const FileStamp &a, const FileStamp &b) { return a.device == b.device && a.inode == b.inode; }

void readTable(const QString &path, Store &into, bool recover, QString *saveIdOut, const char *vfs = nullptr);

QString newSaveId() {
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// The field and index definitions as rows of text, as the file holds them or as the store
// would write them, to tell whether they need writing.
QString definitionRow(const QStringList &cells) { return cells.join(QChar(0x1f)); }

QStringList definitionRows(const Store &store) {
    QStringList rows;
    for (size_t i = 0; i < store.defs.size(); ++i) {
        const FieldDef &d = store.defs[i];
        rows << definitionRow({"f", QString::number(i), d.name, fieldTypeName(d.type), QString::number(effectiveSize(d)),
                               QString::number(d.required ? 1 : 0)});
    }
    for (const IndexDef &ix : store.indexes)
        rows << definitionRow({"i", ix.name, ix.fields, QString::number(ix.options), ix.descFields, ix.caseInsFields});
    return rows;
}

QStringList storedDefinitionRows(sqlite3 *db, const QString &path) {
    QStringList rows;
    {
        Stmt st(db, "SELECT pos, name, type, size, required FROM fields ORDER BY pos", path);
        while (sqlite3_step(st.m_stmt) == SQLITE_ROW)
            rows << definitionRow({"f", columnText(st.m_stmt, 0), columnText(st.m_stmt, 1), columnText(st.m_stmt, 2),
                                   columnText(st.m_stmt, 3), columnText(st.m_stmt, 4)});
    }
    {
        Stmt st(db, "SELECT name, fields, options, descfields, caseinsfields FROM indexes ORDER BY rowid", path);
        while (sqlite3_step(st.m_stmt) == SQLITE_ROW)
            rows << definitionRow({"i", columnText(st.m_stmt, 0), columnText(st.m_stmt, 1), columnText(st.m_stmt, 2),
                                   columnText(st.m_stmt, 3), columnText(st.m_stmt, 4)});
    }
    return rows;
}

// The meta keys of the named texts a table carries (DataSet::FileProperty).
const QString kPropertyPrefix = QStringLiteral("property.");

// The small tables: meta, and (with definitions) fields and indexes, replacing what is there.
void writeHeaderTables(sqlite3 *db, const Store &store, const QString &saveId, bool definitions, const QString &path) {
    {
        Stmt st(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", path);
        const QList<QPair<QString, QString>> meta = {
            {"format", kTableFileFormat}, {"version", QString::number(kVersion)},
            {"indexfieldnames", store.storedIndexFieldNames},
            {"rowcount", QString::number(store.order.size())}, {"saveid", saveId}};
        for (const auto &m : meta) {
            bindText(st.m_stmt, 1, m.first);
            bindText(st.m_stmt, 2, m.second);
            step(db, st.m_stmt, path);
        }
    }
    // The named texts under a prefix of their own: readers pass by keys they do not know.
    exec(db, "DELETE FROM meta WHERE substr(key, 1, 9) = 'property.'", path);
    if (!store.fileProperties.isEmpty()) {
        Stmt st(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", path);
        for (auto it = store.fileProperties.cbegin(); it != store.fileProperties.cend(); ++it) {
            bindText(st.m_stmt, 1, kPropertyPrefix + it.key());
            bindText(st.m_stmt, 2, it.value());
            step(db, st.m_stmt, path);
        }
    }
    if (!definitions) return;
    exec(db, "DELETE FROM fields; DELETE FROM indexes;", path);
    {
        Stmt st(db, "INSERT INTO fields(pos, name, type, size, required) VALUES(?, ?, ?, ?, ?)", path);
        for (size_t i = 0; i < store.defs.size(); ++i) {
            const FieldDef &d = store.defs[i];
            sqlite3_bind_int(st.m_stmt, 1, int(i));
            bindText(st.m_stmt, 2, d.name);
            bindText(st.m_stmt, 3, fieldTypeName(d.type));
            sqlite3_bind_int(st.m_stmt, 4, effectiveSize(d));
            sqlite3_bind_int(st.m_stmt, 5, d.required ? 1 : 0);
            step(db, st.m_stmt, path);
        }
    }
    {
        Stmt st(db, "INSERT INTO indexes(name, fields, options, descfields, caseinsfields) VALUES(?, ?, ?, ?, ?)", path);
        for (const IndexDef &ix : store.indexes) {
            bindText(st.m_stmt, 1, ix.name);
            bindText(st.m_stmt, 2, ix.fields);
            sqlite3_bind_int(st.m_stmt, 3, ix.options);
            bindText(st.m_stmt, 4, ix.descFields);
            bindText(st.m_stmt, 5, ix.caseInsFields);
            step(db, st.m_stmt, path);
        }
    }
}

// One column of one chunk, through a statement binding ?1 rows, ?2 data, ?3 chunk, ?4 field.
void writeChunk(sqlite3 *db, sqlite3_stmt *st, const Column &c, int64_t chunk, int field,
                const std::vector<int> &rows, const QString &path) {
    const QByteArray blob = encodeChunk(c, rows.data(), int(rows.size()));
    sqlite3_bind_int(st, 1, int(rows.size()));
    sqlite3_bind_blob64(st, 2, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, chunk);
    sqlite3_bind_int(st, 4, field);
    step(db, st, path);
    if (sqlite3_changes(db) != 1)
        throw EDatabaseError(QString("Table file '%1': chunk %2 of field %3 is missing").arg(path).arg(chunk).arg(field));
}

constexpr const char *kInsertChunk = "INSERT INTO records(chunk, field, rows, data) VALUES(?3, ?4, ?1, ?2)";

FileSync::Chunk syncChunk(int64_t number, std::vector<int> rowSlots) {
    FileSync::Chunk c;
    c.number = number;
    c.rowSlots = std::move(rowSlots);
    return c;
}

// After a save or load: the store is in step with the file as it is now.
void markInStep(Store &store, const QString &path, const QString &saveId, std::vector<FileSync::Chunk> chunks,
                const FileStamp *expected) {
    FileSync sync;
    const bool stamped = stampOf(path, sync.stamp);
    if (!expected) store.filesSeen.insert(canonicalOrAbsolute(path), FileSeen{saveId, sync.stamp, QByteArray()});
    if (!stamped || (expected && !(sync.stamp == *expected))) {
        store.forgetFile();
        return;
    }
    sync.path = canonicalOrAbsolute(path);
    sync.saveId = saveId;
    for (const Column &c : store.cols) sync.types.push_back(c.type);
    sync.chunks = std::move(chunks);
    store.inStepWith(std::move(sync));
}

// One chunk as a save leaves it.
struct Piece {
    int64_t number = 0;
    std::vector<int> rowSlots;
    int stored = -1;         // the stored chunk whose number it keeps; -1: a new chunk
    bool reshaped = true;    // other rows than the stored chunk's: every column is written
};

// Where the rows go when rows were added, deleted or moved since the file was in step: each
// row to the chunk of the stored row before it (rows new at the start to the first chunk); a
// chunk grown past its room keeps what fits and passes the rest to new chunks numbered between
// it and the next one. False when stored rows no longer keep their order among themselves, or
// no numbers are free: the table is then written whole.
bool placeRows(const Store &store, const FileSync &sync, const std::vector<int> &chunkOf, std::vector<Piece> &pieces,
               std::vector<int64_t> &dropped) {
    const size_t m = sync.chunks.size();
    const size_t slotTotal = chunkOf.size();
    std::vector<int> posOf(slotTotal, -1);
    {
        int pos = 0;
        for (const FileSync::Chunk &c : sync.chunks)
            for (int s : c.rowSlots) posOf[size_t(s)] = pos++;
    }
    std::vector<std::vector<int>> rowsOf(m);
    {
        size_t at = 0;
        int lastPos = -1;
        for (int s : store.order) {
            if (s < 0 || size_t(s) >= slotTotal) return false;
            if (chunkOf[size_t(s)] >= 0) {
                if (posOf[size_t(s)] <= lastPos) return false;
                lastPos = posOf[size_t(s)];
                at = size_t(chunkOf[size_t(s)]);
            }
            rowsOf[at].push_back(s);
        }
    }
    const int target = tableChunkRows();
    for (size_t i = 0; i < m; ++i) {
        const FileSync::Chunk &old = sync.chunks[i];
        std::vector<int> &rows = rowsOf[i];
        if (rows.empty()) {
            dropped.push_back(old.number);
            continue;
        }
        const size_t room = size_t(std::min(kMaxChunkRows, std::max(target, int(old.rowSlots.size()))));
        const size_t kept = std::min(rows.size(), room);
        const size_t more = (rows.size() - kept + size_t(target) - 1) / size_t(target);
        int64_t stepBy = kChunkGap;
        if (more > 0 && i + 1 < m) {
            const int64_t between = sync.chunks[i + 1].number - old.number;
            if (between <= int64_t(more)) return false;
            stepBy = between / int64_t(more + 1);
        }
        Piece p;
        p.number = old.number;
        p.stored = int(i);
        p.rowSlots.assign(rows.begin(), rows.begin() + qsizetype(kept));
        p.reshaped = p.rowSlots != old.rowSlots;
        pieces.push_back(std::move(p));
        for (size_t k = 0; k < more; ++k) {
            Piece q;
            q.number = old.number + int64_t(k + 1) * stepBy;
            const size_t from = kept + k * size_t(target);
            q.rowSlots.assign(rows.begin() + qsizetype(from), rows.begin() + qsizetype(std::min(rows.size(), from + size_t(target))));
            pieces.push_back(std::move(q));
        }
    }
    return true;
}

// Patches the file the store is in step with. False where the whole table must be written
// instead (nothing in the file changed then); throws EDatabaseError when the file fails.
bool writeChanges(Store &store, const QString &path) {
    FileSync &sync = store.fileSync;
    // A file without a save id (written by an earlier build) is written whole once, so that
    // every journal names the table it was made from.
    if (!sync.token || sync.path != canonicalOrAbsolute(path) || sync.chunks.empty() || store.order.empty() ||
        store.cols.size() != sync.types.size() || sync.saveId.isEmpty())
        return false;
    for (size_t c = 0; c < store.cols.size(); ++c)
        if (store.cols[c].tracking != sync.token || store.cols[c].type != sync.types[c]) return false;
    FileStamp now;
    if (!stampOf(path, now) || !(now == sync.stamp) || QFileInfo::exists(journalOf(path)) ||
        QFileInfo::exists(path + "-wal"))
        return false;

    // Where each stored row was.
    const size_t m = sync.chunks.size();
    const size_t slotTotal = size_t(store.slotCount);
    std::vector<int> chunkOf(slotTotal, -1);
    size_t storedRows = 0;
    for (size_t i = 0; i < m; ++i) {
        for (int s : sync.chunks[i].rowSlots) {
            if (s < 0 || size_t(s) >= slotTotal || chunkOf[size_t(s)] >= 0) return false;
            chunkOf[size_t(s)] = int(i);
        }
        storedRows += sync.chunks[i].rowSlots.size();
    }
    std::vector<Piece> pieces;
    std::vector<int64_t> dropped;
    // No row added, deleted or moved since: every chunk keeps its rows as they are.
    bool sameRows = store.order.size() == storedRows;
    for (size_t i = 0, at = 0; sameRows && i < m; at += sync.chunks[i++].rowSlots.size()) {
        const std::vector<int> &rows = sync.chunks[i].rowSlots;
        sameRows = std::equal(rows.begin(), rows.end(), store.order.begin() + qsizetype(at));
    }
    if (sameRows) {
        pieces.reserve(m);
        for (size_t i = 0; i < m; ++i) {
            Piece p;
            p.number = sync.chunks[i].number;
            p.stored = int(i);
            p.rowSlots = sync.chunks[i].rowSlots;
            p.reshaped = false;
            pieces.push_back(std::move(p));
        }
    } else if (!placeRows(store, sync, chunkOf, pieces, dropped)) {
        return false;
    }
    // Which stored chunks of each column hold a changed value.
    const size_t fields = store.cols.size();
    std::vector<std::vector<uint8_t>> touched(fields);
    for (size_t c = 0; c < fields; ++c) {
        const Column &col = store.cols[c];
        touched[c].assign(m, col.allChanged ? 1 : 0);
        if (col.allChanged) continue;
        for (int s : col.changedSlots)
            if (s >= 0 && size_t(s) < slotTotal && chunkOf[size_t(s)] >= 0) touched[c][size_t(chunkOf[size_t(s)])] = 1;
    }
    size_t writes = 0;
    for (const Piece &p : pieces)
        for (size_t c = 0; c < fields; ++c)
            writes += p.reshaped || touched[c][size_t(p.stored)] ? 1 : 0;
    // Most of the table changed: a fresh file costs less than a journal of it.
    if (writes * 5 > pieces.size() * fields * 2) return false;

    PatchRecord record;   // removed after the connection below is closed
    Db db;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db.m_db, path);
    sqlite3_busy_timeout(db.m_db, kBusyWaitMs);
    exec(db.m_db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", path);
    exec(db.m_db, "BEGIN IMMEDIATE", path);
    // The file is still the one the store is in step with, as the store left it: the one
    // at the path now (a whole save by another program replaces the file while it holds
    // this lock), with the save id the store saw.
    {
        FileStamp locked;
        if (!stampOf(path, locked) || !(locked == sync.stamp)) return false;
    }
    {
        QString format, version, saveId, rowCount;
        bool hasSaveId = false;
        Stmt st(db.m_db, "SELECT key, value FROM meta", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const QString k = columnText(st.m_stmt, 0), v = columnText(st.m_stmt, 1);
            if (k == "format") format = v;
            else if (k == "version") version = v;
            else if (k == "rowcount") rowCount = v;
            else if (k == "saveid") { saveId = v; hasSaveId = true; }
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
        if (format != kTableFileFormat || version != QString::number(kVersion) || rowCount != QString::number(storedRows) ||
            saveId != sync.saveId || hasSaveId == sync.saveId.isEmpty())
            return false;
    }
    {
        Stmt st(db.m_db, "SELECT chunk, field FROM records ORDER BY chunk, field", path);
        size_t i = 0, c = 0;
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            if (i >= m || sqlite3_column_int64(st.m_stmt, 0) != sync.chunks[i].number ||
                sqlite3_column_int64(st.m_stmt, 1) != qint64(c))
                return false;
            if (++c == fields) { c = 0; ++i; }
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
        if (i != m || c != 0) return false;
    }
    // Pages freed by shrunken chunks are reused; once many lie unused a fresh file is due.
    {
        Stmt count(db.m_db, "SELECT (SELECT freelist_count FROM pragma_freelist_count), (SELECT page_count FROM pragma_page_count)", path);
        if (sqlite3_step(count.m_stmt) == SQLITE_ROW &&
            sqlite3_column_int64(count.m_stmt, 0) * 4 > sqlite3_column_int64(count.m_stmt, 1) + 64)
            return false;
    }
    // Before the first page is written, and so before the journal can exist, the record
    // that names the save ids the journal leads from and to. Records of saves that ended
    // before they could remove theirs go first: nobody else writes the file now.
    const QString saveId = newSaveId();
    removeJournalRecords(path);
    record.create(path, sync.saveId, saveId);
    {
        Stmt del(db.m_db, "DELETE FROM records WHERE chunk = ?", path);
        for (int64_t number : dropped) {
            sqlite3_bind_int64(del.m_stmt, 1, number);
            step(db.m_db, del.m_stmt, path);
        }
        Stmt upd(db.m_db, "UPDATE records SET rows = ?1, data = ?2 WHERE chunk = ?3 AND field = ?4", path);
        Stmt ins(db.m_db, kInsertChunk, path);
        for (const Piece &p : pieces)
            for (size_t c = 0; c < fields; ++c) {
                if (p.stored < 0) writeChunk(db.m_db, ins.m_stmt, store.cols[c], p.number, int(c), p.rowSlots, path);
                else if (p.reshaped || touched[c][size_t(p.stored)])
                    writeChunk(db.m_db, upd.m_stmt, store.cols[c], p.number, int(c), p.rowSlots, path);
            }
    }
    writeHeaderTables(db.m_db, store, saveId, storedDefinitionRows(db.m_db, path) != definitionRows(store), path);
    exec(db.m_db, "COMMIT", path);
    if (sqlite3_close_v2(db.m_db) != SQLITE_OK) fail(db.m_db, path);
    db.m_db = nullptr;
    std::vector<FileSync::Chunk> chunks;
    chunks.reserve(pieces.size());
    for (Piece &p : pieces) chunks.push_back(syncChunk(p.number, std::move(p.rowSlots)));
    markInStep(store, path, saveId, std::move(chunks), nullptr);
    return true;
}

// The file a whole save replaces, held with SQLite's write lock (which a patch by another
// program takes too) from before the check until the new file has taken its name.
class OldFile {
public:
    explicit OldFile(const QString &path) {
        // The lock is taken on the file the path names when it is taken: a file renamed over
        // it meanwhile is opened afresh.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_db.close();
            FileStamp before;
            if (!stampOf(path, before)) return;
            exists = true;
            readable = false;
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db.m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return;
            sqlite3_busy_timeout(m_db.m_db, kBusyWaitMs);
            const int rc = sqlite3_exec(m_db.m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_BUSY) throw inUse(path);
            // Without the lock (a file this user may not write, or not a database) it is
            // only looked at.
            if (!stampOf(path, stamp)) return;
            if (rc == SQLITE_OK && !sameFile(stamp, before)) continue;
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(m_db.m_db, "SELECT value FROM meta WHERE key = 'saveid'", -1, &st, nullptr) != SQLITE_OK)
                return;
            const int step = sqlite3_step(st);
            hasSaveId = step == SQLITE_ROW;
            saveId = hasSaveId ? columnText(st, 0) : QString();
            readable = step == SQLITE_ROW || step == SQLITE_DONE;
            sqlite3_finalize(st);
            return;
        }
        throw inUse(path);
    }
    static ETableFileUnavailable inUse(const QString &path) {
        return ETableFileUnavailable(QString("Table file '%1' could not be written: another program is writing it").arg(path));
    }
    ~OldFile() {
        if (m_db.m_db) sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    enum Verdict {
        AsSeen,         // the file the store saw: to be replaced
        OtherProgram,   // a table another program saved since: to be kept
        Unreadable      // no longer a readable table: to be kept aside, and replaced
    };
    // What the file is now to a store that saw it as `seen`. Only a readable table with
    // another save id, or for a file without one other bytes, is another program's save.
    Verdict compare(const FileSeen &seen, const QString &path) const {
        if (readable && matches(seen, saveId, hasSaveId, path)) return AsSeen;
        // Not as seen by the look above, or not looked at (a file this user may not lock):
        // read whole, it says whose it is. One that cannot be read now (in use, or this
        // user may not open it) is no one's to judge: the save is refused.
        Store read;
        QString id;
        try {
            readTable(path, read, false, &id);
        } catch (const ETableFileUnavailable &) {
            throw;
        } catch (...) {
            return Unreadable;
        }
        return matches(seen, id, !id.isEmpty(), path) ? AsSeen : OtherProgram;
    }

    bool exists = false;
    bool readable = false;
    bool hasSaveId = false;
    QString saveId;
    FileStamp stamp;

private:
    bool matches(const FileSeen &seen, const QString &id, bool hasId, const QString &path) const {
        if (!seen.saveId.isEmpty()) return id == seen.saveId;
        if (hasId) return false;
        // A file without a save id: the same bytes, wherever they lie and whenever they were
        // touched last.
        if (sameFile(stamp, seen.stamp) && stamp.size == seen.stamp.size && stamp.mtimeNs == seen.stamp.mtimeNs)
            return true;
        return !seen.contentHash.isEmpty() && contentHashOf(path) == seen.contentHash;
    }

    Db m_db;
};

// The mode a table file written at path takes: that of the file lying there, else that of the
// file modeOf names (the table a copy stands for), else the bits the table files beside that
// table all share; false where there is none.
bool modeForTableAt(const QString &path, const QString &modeOf, mode_t &mode) {
    struct stat st {};
    const auto regular = [&st](const QString &p) {
        return !p.isEmpty() && ::stat(QFile::encodeName(p).constData(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (regular(path) || regular(modeOf)) {
        mode = st.st_mode & 0777;
        return true;
    }
    const QFileInfo table(modeOf.isEmpty() ? path : modeOf);
    return SharedTableFileMode(table.absolutePath(), mode, table.fileName());
}

// The error that making the file path meets; 0 where it is there, or can be made (it is then
// removed again).
int makingError(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) return 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

void writeWhole(Store &store, const QString &path, QString *damagedKeptAs, const QString &modeOf) {
    const QString tmp = path + ".saving";
    QFile::remove(tmp);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw EDatabaseError(QString("Table file '%1': the folder does not exist").arg(path));
    // The new file has the mode of the file it replaces, or stands for: a table that only its
    // owner may read stays so. A table made where there was none takes the mode of the tables
    // beside it, so that a diary only its owner may read stays so too; the first table of a
    // folder gets SQLite's mode. The file is made for its owner alone, who must be able to
    // write it (a table copied back read-only is saved too), and takes that mode once written.
    mode_t mode = 0;
    const bool keepMode = modeForTableAt(path, modeOf, mode);
    if (keepMode) {
        const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0) ::close(fd);
    }
    const QString saveId = newSaveId();
    const int target = tableChunkRows();
    std::vector<FileSync::Chunk> chunks;
    try {
        Db db;
        if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &db.m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // Refused the new file, SQLite tries to read it and says only that it is not there:
            // the reason is the one making it meets (a folder its owner may not write in).
            if (const int error = makingError(tmp); error != 0)
                throw EDatabaseError(QString("Table file '%1' could not be written: %2").arg(path, errnoText(error)),
                                     errnoText(error));
            fail(db.m_db, path);
        }
        const QByteArray pragmas = "PRAGMA page_size=" + QByteArray::number(pageSizeFor(store)) +
                                   "; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;";
        exec(db.m_db, pragmas.constData(), path);
        exec(db.m_db, "BEGIN", path);
        exec(db.m_db,
             "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
             "CREATE TABLE fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, size INTEGER, required INTEGER);"
             "CREATE TABLE indexes(name TEXT, fields TEXT, options INTEGER, descfields TEXT, caseinsfields TEXT);"
             "CREATE TABLE records(chunk INTEGER, field INTEGER, rows INTEGER, data BLOB, PRIMARY KEY(chunk, field));",
             path);
        writeHeaderTables(db.m_db, store, saveId, true, path);
        {
            Stmt st(db.m_db, kInsertChunk, path);
            const size_t total = store.order.size();
            for (size_t first = 0; first < total; first += size_t(target)) {
                FileSync::Chunk chunk = syncChunk(int64_t(chunks.size()) * kChunkGap,
                                                  std::vector<int>(store.order.begin() + qsizetype(first),
                                                                   store.order.begin() + qsizetype(std::min(total, first + size_t(target)))));
                for (size_t c = 0; c < store.cols.size(); ++c)
                    writeChunk(db.m_db, st.m_stmt, store.cols[c], chunk.number, int(c), chunk.rowSlots, path);
                chunks.push_back(std::move(chunk));
            }
        }
        exec(db.m_db, "COMMIT", path);
        if (sqlite3_close_v2(db.m_db) != SQLITE_OK) fail(db.m_db, path);
        db.m_db = nullptr;
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // The new file is complete on disk, then takes its mode, before it takes the old one's name.
    if (const int fd = ::open(QFile::encodeName(tmp).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        if (keepMode && ::fchmod(fd, mode) == 0) ::fsync(fd);
        ::close(fd);
    }
    // A journal left beside the old file would be played into the new one: the old file is
    // rolled back first.
    QString why;
    switch (recoverInterruptedSave(path, &why)) {
    case Recovery::Done: break;
    case Recovery::InUse:
        QFile::remove(tmp);
        throw OldFile::inUse(path);
    case Recovery::Unchecked:
        QFile::remove(tmp);
        throw ETableFileUnavailable(QString("Table file '%1' could not be written: %2").arg(path, why));
    }
    try {
        // The old file stays locked for writing until the new one has taken its name.
        OldFile old(path);
        const auto seen = store.filesSeen.constFind(canonicalOrAbsolute(path));
        const OldFile::Verdict verdict =
            old.exists && seen != store.filesSeen.constEnd() ? old.compare(*seen, path) : OldFile::AsSeen;
        if (verdict == OldFile::OtherProgram)
            throw ETableFileChangedByOther(QString("Table file '%1' was changed by another program since this program read it. "
                                                   "The table was not saved over it, so that the other program's changes are kept.")
                                               .arg(path));
        if (verdict == OldFile::Unreadable) {
            const QString keptAs = damagedFileName(path);
            if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(keptAs).constData()) != 0)
                throw EDatabaseError(QString("The unreadable table file '%1' could not be kept aside (%2); the table was not saved")
                                         .arg(path, QString::fromLocal8Bit(strerror(errno))));
            if (damagedKeptAs) *damagedKeptAs = keptAs;
        }
        if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
            const int error = errno;
            const QString message = QString("Table file '%1' could not be written: %2").arg(path, errnoText(error));
            // A file this user may not replace is left to its owner, as one in use is.
            if (error == EACCES || error == EPERM) throw ETableFileUnavailable(message);
            throw EDatabaseError(message);
        }
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    syncPath(info.absolutePath(), true);
    markInStep(store, path, saveId, std::move(chunks), nullptr);
}

} // namespace

namespace {

// "<path><tag><yyyymmdd_hhmmss>", with a number added while that name is taken.
QString besideName(const QString &path, const QString &tag) {
    const QString base = path + tag + DateTimeToQDateTime(Now()).toString("yyyyMMdd_hhmmss");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + "-" + QString::number(n);
    return name;
}

// The login name, as it may stand in a file name.
QString userForFileName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty()) {
        if (const passwd *pw = ::getpwuid(::getuid())) user = QString::fromLocal8Bit(pw->pw_name);
    }
    QString safe;
    for (const QChar c : user) safe += c.isLetterOrNumber() || c == '.' || c == '_' ? c : QChar('_');
    return safe.isEmpty() ? QString::number(::getuid()) : safe;
}

} // namespace

QString damagedFileName(const QString &path) { return besideName(path, ".damaged-"); }

QString unsavedFileName(const QString &path) { return besideName(path, ".unsaved-" + userForFileName() + "-"); }

int setTableChunkRows(int rows) {
    return gChunkRows.exchange(rows <= 0 ? kDefaultChunkRows : std::min(rows, kMaxChunkRows));
}

int tableChunkRows() { return gChunkRows.load(); }

void writeTableFile(Store &store, const QString &path, QString *damagedKeptAs, const QString &modeOf) {
    if (damagedKeptAs) damagedKeptAs->clear();
    try {
        if (writeChanges(store, path)) return;
    } catch (const ETableFileUnavailable &) {
        throw;   // in use: a whole write would find it so too
    } catch (const EDatabaseError &) {
        // The transaction was rolled back; the whole write below decides.
    }
    store.forgetFile();
    writeWhole(store, path, damagedKeptAs, modeOf);
}

void readTableFile(const QString &path, Store &into, bool recover, QString *saveId, const char *vfs) {
    readTable(path, into, recover, saveId, vfs);
}

bool decodeStoredChunk(Column &c, int rows, const char *data, qsizetype size) {
    c.sizeNullsForRead(size_t(rows), size_t(rows));
    c.sizeValuesForRead(size_t(rows), size_t(rows));
    TextInterner texts;
    try {
        decodeChunk(c, 0, rows, data ? data : "", size, texts, QString());
    } catch (const EDatabaseError &) {
        return false;
    }
    return true;
}

namespace {

void readTable(const QString &path, Store &into, bool recover, QString *saveIdOut, const char *vfs) {
    if (!QFileInfo(path).isFile()) throw EDatabaseError(QString("Table file '%1' not found").arg(path));
    if (recover) {
        // A journal that may be the file's own is never passed by: the file is not read as it lies.
        QString why;
        if (recoverInterruptedSave(path, &why) == Recovery::Unchecked)
            throw ETableFileUnavailable(QString("Table file '%1' could not be read: %2").arg(path, why));
    }
    FileStamp before;
    const bool stamped = stampOf(path, before);
    Db db;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.m_db, SQLITE_OPEN_READONLY, vfs) != SQLITE_OK)
        fail(db.m_db, path);
    sqlite3_busy_timeout(db.m_db, kBusyWaitMs);
    // One snapshot for the checks and the reading.
    exec(db.m_db, "BEGIN", path);
    QString format, indexNames, saveId;
    QMap<QString, QString> properties;
    int version = 0;
    qint64 rowCount = -1;
    {
        Stmt st(db.m_db, "SELECT key, value FROM meta", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const QString k = columnText(st.m_stmt, 0), v = columnText(st.m_stmt, 1);
            if (k.startsWith(kPropertyPrefix)) properties.insert(k.mid(kPropertyPrefix.size()), v);
            else if (k == "format") format = v;
            else if (k == "version") version = v.toInt();
            else if (k == "indexfieldnames") indexNames = v;
            else if (k == "saveid") saveId = v;
            else if (k == "rowcount") {
                bool ok = false;
                rowCount = v.toLongLong(&ok);
                if (!ok) rowCount = -1;
            }
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    if (format != kTableFileFormat || version < 1 || version > kVersion || rowCount < 0)
        throw EDatabaseError(QString("'%1' is not a table file of this program").arg(path));
    std::vector<FieldDef> defs;
    {
        Stmt st(db.m_db, "SELECT pos, name, type, size, required FROM fields ORDER BY pos", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            FieldDef d;
            d.name = columnText(st.m_stmt, 1);
            if (!fieldTypeFromName(columnText(st.m_stmt, 2), d.type) || d.name.isEmpty() ||
                sqlite3_column_int(st.m_stmt, 0) != int(defs.size()))
                throw EDatabaseError(QString("Table file '%1' is damaged (field definitions)").arg(path));
            d.size = sqlite3_column_int(st.m_stmt, 3);
            d.required = sqlite3_column_int(st.m_stmt, 4) != 0;
            defs.push_back(d);
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    if (defs.empty()) throw EDatabaseError(QString("Table file '%1' has no fields").arg(path));
    std::vector<IndexDef> indexes;
    {
        Stmt st(db.m_db, "SELECT name, fields, options, descfields, caseinsfields FROM indexes", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            IndexDef ix;
            ix.name = columnText(st.m_stmt, 0);
            ix.fields = columnText(st.m_stmt, 1);
            ix.options = sqlite3_column_int(st.m_stmt, 2);
            ix.descFields = columnText(st.m_stmt, 3);
            ix.caseInsFields = columnText(st.m_stmt, 4);
            indexes.push_back(ix);
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    // Every stated count is checked against the stored chunks before anything is allocated:
    // each chunk holds 1 to kMaxChunkRows rows in every column alike, the chunks ascend and
    // add up to the row count, and each chunk's data is long enough for the rows it claims.
    if (rowCount > kMaxTableRows) throw EDatabaseError(QString("Table file '%1' is damaged (row count)").arg(path));
    const qint64 fieldCount = qint64(defs.size());
    struct StoredChunk { int64_t number; int rows; };
    std::vector<StoredChunk> layout;
    // Text columns whose every stored value is null or empty (each chunk no longer than its
    // null flags and lengths): their values are placed apart, where nothing touches them.
    std::vector<uint8_t> textsEmpty(defs.size(), 1);
    {
        auto damaged = [&]() { return EDatabaseError(QString("Table file '%1' is damaged (records)").arg(path)); };
        auto missing = [&]() { return EDatabaseError(QString("Table file '%1' is damaged (missing columns)").arg(path)); };
        Stmt st(db.m_db, "SELECT chunk, field, rows, typeof(data), length(data) FROM records ORDER BY chunk, field", path);
        qint64 total = 0, expect = 0;
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const qint64 chunk = sqlite3_column_int64(st.m_stmt, 0);
            const qint64 field = sqlite3_column_int64(st.m_stmt, 1);
            const qint64 rows = sqlite3_column_int64(st.m_stmt, 2);
            if (field < 0 || field >= fieldCount) throw damaged();
            if (expect == 0) {
                // A chunk begins: with the first column, after the chunk before it, within the rows.
                if (field != 0) throw missing();
                if (chunk < 0 || (!layout.empty() && chunk <= layout.back().number)) throw damaged();
                if (rows < 1 || rows > kMaxChunkRows || rows > rowCount - total) throw damaged();
                total += rows;
                layout.push_back({chunk, int(rows)});
            } else {
                if (chunk != layout.back().number || field > expect) throw missing();
                if (field != expect || rows != layout.back().rows) throw damaged();
            }
            expect = field + 1 == fieldCount ? 0 : field + 1;
            const char *kind = reinterpret_cast<const char *>(sqlite3_column_text(st.m_stmt, 3));
            if (!kind || std::strcmp(kind, "blob") != 0) throw damaged();
            const qint64 length = sqlite3_column_int64(st.m_stmt, 4);
            const FieldType type = defs[size_t(field)].type;
            const qint64 least = minimumChunkBytes(type, rows);
            if (length < least || (fixedSize(type) && length != least)) throw damaged();
            if (length != least) textsEmpty[size_t(field)] = 0;
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
        if (expect != 0) throw missing();
        if (total != rowCount) throw damaged();
    }
    into.setLayout(defs);
    const int n = int(rowCount);
    // Room for the rows a session adds, so the first new row does not move every column.
    const size_t room = size_t(n) + size_t(n) / 8 + 64;
    // The columns are sized once the first chunk of each is read: one block for them all,
    // with the columns that look empty (no value in their first chunk, or text columns
    // holding nothing at all) at its end, where the read does not touch the large pages
    // their values lie in.
    std::vector<QByteArray> firstChunk(defs.size());
    const int firstRows = layout.empty() ? 0 : layout.front().rows;
    auto sizeColumns = [&]() {
        std::vector<uint8_t> looksEmpty(defs.size(), 0);
        size_t bytes = 0;
        for (size_t f = 0; f < into.cols.size(); ++f) {
            const Column &c = into.cols[f];
            const QByteArray &head = firstChunk[f];
            looksEmpty[f] = (storageOf(c.type) == StorageKind::Str && textsEmpty[f]) ||
                            (head.size() >= firstRows && firstRows > 0 &&
                             std::all_of(head.constData(), head.constData() + firstRows, [](char b) { return b != 0; }));
            size_t valueSize = 8;
            switch (storageOf(c.type)) {
            case StorageKind::I32: valueSize = 4; break;
            case StorageKind::I64:
            case StorageKind::F64: valueSize = 8; break;
            case StorageKind::Str: valueSize = sizeof(QString); break;
            case StorageKind::Bytes: valueSize = sizeof(QByteArray); break;
            }
            bytes += ColumnBlock::bytesFor(room, 1) + ColumnBlock::bytesFor(room, valueSize);
        }
        const ColumnBlock block(bytes);
        for (auto &c : into.cols) c.sizeNullsForRead(size_t(n), room);
        for (int last = 0; last < 2; ++last)
            for (size_t f = 0; f < into.cols.size(); ++f)
                if (bool(looksEmpty[f]) == bool(last)) into.cols[f].sizeValuesForRead(size_t(n), room);
    };
    into.seq.reserve(room);
    into.alive.reserve(room);
    std::vector<int> filled(defs.size(), 0);
    std::vector<size_t> chunkIndex(defs.size(), 0);
    std::vector<TextInterner> texts(defs.size());
    bool sized = false;
    {
        Stmt st(db.m_db, "SELECT chunk, field, rows, data FROM records ORDER BY chunk, field", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const qint64 chunk = sqlite3_column_int64(st.m_stmt, 0);
            const qint64 field = sqlite3_column_int64(st.m_stmt, 1);
            const qint64 rows = sqlite3_column_int64(st.m_stmt, 2);
            if (field < 0 || field >= fieldCount || chunkIndex[size_t(field)] >= layout.size() ||
                layout[chunkIndex[size_t(field)]].number != chunk || layout[chunkIndex[size_t(field)]].rows != rows ||
                filled[size_t(field)] + rows > n)
                throw EDatabaseError(QString("Table file '%1' is damaged (records)").arg(path));
            const char *data = static_cast<const char *>(sqlite3_column_blob(st.m_stmt, 3));
            const int size = sqlite3_column_bytes(st.m_stmt, 3);
            if (!sized && chunkIndex[size_t(field)] == 0) {
                // A first chunk: kept until every column's first chunk is there.
                firstChunk[size_t(field)] = QByteArray(data ? data : "", size);
                if (field + 1 == fieldCount) {
                    sizeColumns();
                    sized = true;
                    for (size_t f = 0; f < firstChunk.size(); ++f) {
                        decodeChunk(into.cols[f], 0, firstRows, firstChunk[f].constData(), firstChunk[f].size(), texts[f], path);
                        firstChunk[f] = QByteArray();
                    }
                }
            } else {
                if (!sized) throw EDatabaseError(QString("Table file '%1' is damaged (records)").arg(path));
                decodeChunk(into.cols[size_t(field)], filled[size_t(field)], int(rows), data ? data : "", size,
                            texts[size_t(field)], path);
            }
            filled[size_t(field)] += int(rows);
            ++chunkIndex[size_t(field)];
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    if (!sized) sizeColumns();
    for (int f : filled)
        if (f != n) throw EDatabaseError(QString("Table file '%1' is damaged (incomplete records)").arg(path));
    settleColumnStorage(into);
    db.close();
    into.slotCount = n;
    into.seq.resize(size_t(n));
    into.alive.assign(size_t(n), 1);
    into.order.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        into.seq[size_t(i)] = int64_t(i + 1) << 20;
        into.order[size_t(i)] = i;
    }
    into.indexes = indexes;
    into.storedIndexFieldNames = indexNames;
    into.fileProperties = properties;
    into.created = true;
    // In step with the file as read, unless it changed meanwhile.
    std::vector<FileSync::Chunk> chunks;
    chunks.reserve(layout.size());
    int first = 0;
    for (const StoredChunk &c : layout) {
        std::vector<int> rowSlots(size_t(c.rows));
        for (int i = 0; i < c.rows; ++i) rowSlots[size_t(i)] = first + i;
        first += c.rows;
        chunks.push_back(syncChunk(c.number, std::move(rowSlots)));
    }
    if (saveIdOut) *saveIdOut = saveId;
    // A file without a save id is told apart from another program's save by its bytes.
    if (stamped)
        into.filesSeen.insert(canonicalOrAbsolute(path),
                              FileSeen{saveId, before, saveId.isEmpty() ? contentHashOf(path) : QByteArray()});
    if (stamped) markInStep(into, path, saveId, std::move(chunks), &before);
}

} // namespace

namespace {

struct ReadAhead {
    std::thread thread;
    std::unique_ptr<Store> store = std::make_unique<Store>();
    bool read = false;
};

std::mutex gReadAheadMutex;
// Never destroyed: a read may still run while the process ends.
QHash<QString, std::shared_ptr<ReadAhead>> &gReadsAhead = *new QHash<QString, std::shared_ptr<ReadAhead>>;

} // namespace

std::unique_ptr<Store> takeTableFileReadAhead(const QString &path) {
    std::shared_ptr<ReadAhead> ahead;
    {
        std::lock_guard<std::mutex> lock(gReadAheadMutex);
        if (gReadsAhead.isEmpty()) return nullptr;
        ahead = gReadsAhead.take(canonicalOrAbsolute(path));
    }
    if (!ahead) return nullptr;
    if (ahead->thread.joinable()) ahead->thread.join();
    // Only the file as it was read: not saved since, and no save cut short beside it.
    FileStamp now;
    if (!ahead->read || !ahead->store->fileSync.token || !stampOf(path, now) ||
        !(now == ahead->store->fileSync.stamp) || QFileInfo::exists(journalOf(path)))
        return nullptr;
    return std::move(ahead->store);
}

void finishTableFileReadAhead(const QString &path) {
    std::shared_ptr<ReadAhead> ahead;
    {
        std::lock_guard<std::mutex> lock(gReadAheadMutex);
        ahead = gReadsAhead.value(canonicalOrAbsolute(path));
    }
    if (ahead && ahead->thread.joinable()) ahead->thread.join();
}

} // namespace hv::detail

namespace hv {

void ReadTableFileAhead(const QString &path) {
    using namespace detail;
    // A journal is recovered by the load itself, where the user can be told.
    if (!QFileInfo(path).isFile() || QFileInfo::exists(journalOf(path))) return;
    auto ahead = std::make_shared<ReadAhead>();
    ReadAhead *raw = ahead.get();
    std::lock_guard<std::mutex> lock(gReadAheadMutex);
    const QString key = canonicalOrAbsolute(path);
    if (gReadsAhead.contains(key)) return;
    raw->thread = std::thread([raw, path] {
        try {
            readTableFile(path, *raw->store, false);
            raw->read = true;
        } catch (...) {
            // The load reads the file again and says what is wrong with it.
        }
    });
    gReadsAhead.insert(key, std::move(ahead));
}

bool SharedTableFileMode(const QString &folder, mode_t &mode, const QString &except) {
    const QDir dir(folder);
    bool any = false;
    mode = 0777;
    for (const QString &name : dir.entryList({QStringLiteral("*.hvd")}, QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        if (name == except || ::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        mode &= st.st_mode & 0777;
        any = true;
    }
    return any;
}

void ForgetTableFilesReadAhead() {
    QHash<QString, std::shared_ptr<detail::ReadAhead>> left;
    {
        std::lock_guard<std::mutex> lock(detail::gReadAheadMutex);
        left.swap(detail::gReadsAhead);
    }
    for (const auto &ahead : left)
        if (ahead->thread.joinable()) ahead->thread.join();
}

} // namespace hv

namespace hv::detail {

int tableBusyWaitMs() { return kBusyWaitMs; }

} // namespace hv::detail

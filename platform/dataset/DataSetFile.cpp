#include "platform/dataset/DataSetFile.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sqlite3.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hv::detail {

namespace {

constexpr const char *kFormat = "halvoran-table";
constexpr int kVersion = 1;
constexpr int kChunkRows = 32768;
constexpr qint64 kMaxRows = 200000000;
constexpr uint32_t kNullLength = 0xFFFFFFFFu;

class Db {
public:
    ~Db() { close(); }
    void close() {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *m_db = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql, const QString &path) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString("Table file '%1': %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *m_stmt = nullptr;
};

[[noreturn]] void fail(sqlite3 *db, const QString &path) {
    throw EDatabaseError(QString("Table file '%1': %2").arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("cannot be opened")));
}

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

QString columnText(sqlite3_stmt *st, int i) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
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

void decodeChunk(Column &c, int first, int n, const char *data, qsizetype size, const QString &path) {
    auto damaged = [&]() { return EDatabaseError(QString("Table file '%1' is damaged").arg(path)); };
    if (size < n) throw damaged();
    for (int i = 0; i < n; ++i) c.nulls[size_t(first + i)] = data[i] ? 1 : 0;
    const char *p = data + n;
    const char *end = data + size;
    switch (storageOf(c.type)) {
    case StorageKind::I32:
        if (end - p != qsizetype(n) * 4) throw damaged();
        for (int i = 0; i < n; ++i) c.i32[size_t(first + i)] = qFromLittleEndian<int32_t>(p + 4 * i);
        break;
    case StorageKind::I64:
        if (end - p != qsizetype(n) * 8) throw damaged();
        for (int i = 0; i < n; ++i) c.i64[size_t(first + i)] = qFromLittleEndian<int64_t>(p + 8 * i);
        break;
    case StorageKind::F64:
        if (end - p != qsizetype(n) * 8) throw damaged();
        for (int i = 0; i < n; ++i) {
            const uint64_t bits = qFromLittleEndian<uint64_t>(p + 8 * i);
            std::memcpy(&c.f64[size_t(first + i)], &bits, 8);
        }
        break;
    case StorageKind::Str:
    case StorageKind::Bytes:
        for (int i = 0; i < n; ++i) {
            if (end - p < 4) throw damaged();
            const uint32_t len = qFromLittleEndian<uint32_t>(p);
            p += 4;
            if (len == kNullLength) continue;
            if (uint64_t(end - p) < len) throw damaged();
            if (c.type == FieldType::Blob) c.bytes[size_t(first + i)] = QByteArray(p, qsizetype(len));
            else c.str[size_t(first + i)] = QString::fromUtf8(p, qsizetype(len));
            p += len;
        }
        if (p != end) throw damaged();
        break;
    }
}

// Pages fitted to the table: small tables stay small files, large ones get large pages
// so their column chunks are read in few steps.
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
    while (page < 65536 && bytes / page > 64) page *= 2;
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

void syncPath(const QString &path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString damagedFileName(const QString &path) {
    const QString stamp = DateTimeToQDateTime(Now()).toString("yyyyMMdd_hhmmss");
    QString name = path + ".damaged-" + stamp;
    for (int n = 2; QFileInfo::exists(name); ++n) name = path + ".damaged-" + stamp + "-" + QString::number(n);
    return name;
}

void writeTableFile(const Store &store, const QString &path) {
    const QString tmp = path + ".saving";
    QFile::remove(tmp);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw EDatabaseError(QString("Table file '%1': the folder does not exist").arg(path));
    try {
        Db db;
        if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &db.m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail(db.m_db, path);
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
        {
            Stmt st(db.m_db, "INSERT INTO meta(key, value) VALUES(?, ?)", path);
            const QList<QPair<QString, QString>> meta = {
                {"format", kFormat}, {"version", QString::number(kVersion)},
                {"indexfieldnames", store.storedIndexFieldNames},
                {"rowcount", QString::number(store.order.size())}};
            for (const auto &m : meta) {
                bindText(st.m_stmt, 1, m.first);
                bindText(st.m_stmt, 2, m.second);
                step(db.m_db, st.m_stmt, path);
            }
        }
        {
            Stmt st(db.m_db, "INSERT INTO fields(pos, name, type, size, required) VALUES(?, ?, ?, ?, ?)", path);
            for (size_t i = 0; i < store.defs.size(); ++i) {
                const FieldDef &d = store.defs[i];
                sqlite3_bind_int(st.m_stmt, 1, int(i));
                bindText(st.m_stmt, 2, d.name);
                bindText(st.m_stmt, 3, fieldTypeName(d.type));
                sqlite3_bind_int(st.m_stmt, 4, effectiveSize(d));
                sqlite3_bind_int(st.m_stmt, 5, d.required ? 1 : 0);
                step(db.m_db, st.m_stmt, path);
            }
        }
        {
            Stmt st(db.m_db, "INSERT INTO indexes(name, fields, options, descfields, caseinsfields) VALUES(?, ?, ?, ?, ?)", path);
            for (const IndexDef &ix : store.indexes) {
                bindText(st.m_stmt, 1, ix.name);
                bindText(st.m_stmt, 2, ix.fields);
                sqlite3_bind_int(st.m_stmt, 3, ix.options);
                bindText(st.m_stmt, 4, ix.descFields);
                bindText(st.m_stmt, 5, ix.caseInsFields);
                step(db.m_db, st.m_stmt, path);
            }
        }
        {
            Stmt st(db.m_db, "INSERT INTO records(chunk, field, rows, data) VALUES(?, ?, ?, ?)", path);
            const int total = int(store.order.size());
            for (int first = 0, chunk = 0; first < total; first += kChunkRows, ++chunk) {
                const int n = std::min(kChunkRows, total - first);
                for (size_t c = 0; c < store.cols.size(); ++c) {
                    const QByteArray blob = encodeChunk(store.cols[c], store.order.data() + first, n);
                    sqlite3_bind_int(st.m_stmt, 1, chunk);
                    sqlite3_bind_int(st.m_stmt, 2, int(c));
                    sqlite3_bind_int(st.m_stmt, 3, n);
                    sqlite3_bind_blob64(st.m_stmt, 4, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_STATIC);
                    step(db.m_db, st.m_stmt, path);
                }
            }
        }
        exec(db.m_db, "COMMIT", path);
        if (sqlite3_close_v2(db.m_db) != SQLITE_OK) fail(db.m_db, path);
        db.m_db = nullptr;
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // The new file is complete on disk before it takes the old one's name.
    syncPath(tmp, false);
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString err = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tmp);
        throw EDatabaseError(QString("Table file '%1' could not be written: %2").arg(path, err));
    }
    syncPath(info.absolutePath(), true);
}

void readTableFile(const QString &path, Store &into) {
    if (!QFileInfo(path).isFile()) throw EDatabaseError(QString("Table file '%1' not found").arg(path));
    Db db;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(db.m_db, path);
    // One snapshot for the checks and the reading.
    exec(db.m_db, "BEGIN", path);
    QString format, indexNames;
    int version = 0;
    qint64 rowCount = -1;
    {
        Stmt st(db.m_db, "SELECT key, value FROM meta", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const QString k = columnText(st.m_stmt, 0), v = columnText(st.m_stmt, 1);
            if (k == "format") format = v;
            else if (k == "version") version = v.toInt();
            else if (k == "indexfieldnames") indexNames = v;
            else if (k == "rowcount") {
                bool ok = false;
                rowCount = v.toLongLong(&ok);
                if (!ok) rowCount = -1;
            }
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    if (format != kFormat || version < 1 || version > kVersion || rowCount < 0)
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
    // chunk k of a column holds the rows from k * kChunkRows on, every chunk but the last is
    // full, and each chunk's data is long enough for the rows it claims.
    if (rowCount > kMaxRows) throw EDatabaseError(QString("Table file '%1' is damaged (row count)").arg(path));
    const qint64 chunks = (rowCount + kChunkRows - 1) / kChunkRows;
    {
        auto damaged = [&]() { return EDatabaseError(QString("Table file '%1' is damaged (records)").arg(path)); };
        Stmt st(db.m_db, "SELECT field, chunk, rows, typeof(data), length(data) FROM records ORDER BY field, chunk", path);
        std::vector<qint64> seen(defs.size(), 0);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const qint64 field = sqlite3_column_int64(st.m_stmt, 0);
            const qint64 chunk = sqlite3_column_int64(st.m_stmt, 1);
            const qint64 rows = sqlite3_column_int64(st.m_stmt, 2);
            if (field < 0 || field >= qint64(defs.size()) || chunk != seen[size_t(field)] || chunk >= chunks)
                throw damaged();
            if (rows != std::min<qint64>(kChunkRows, rowCount - chunk * kChunkRows)) throw damaged();
            const char *kind = reinterpret_cast<const char *>(sqlite3_column_text(st.m_stmt, 3));
            if (!kind || std::strcmp(kind, "blob") != 0) throw damaged();
            const qint64 length = sqlite3_column_int64(st.m_stmt, 4);
            const FieldType type = defs[size_t(field)].type;
            const qint64 least = minimumChunkBytes(type, rows);
            if (length < least || (fixedSize(type) && length != least)) throw damaged();
            ++seen[size_t(field)];
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
        for (qint64 count : seen)
            if (count != chunks) throw EDatabaseError(QString("Table file '%1' is damaged (missing columns)").arg(path));
    }
    into.setLayout(defs);
    const int n = int(rowCount);
    // Room for the rows a session adds, so the first new row does not move every column.
    const size_t room = size_t(n) + size_t(n) / 8 + 64;
    for (auto &c : into.cols) {
        c.reserve(room);
        c.resize(size_t(n));
    }
    into.seq.reserve(room);
    into.alive.reserve(room);
    std::vector<int> filled(defs.size(), 0);
    {
        Stmt st(db.m_db, "SELECT chunk, field, rows, data FROM records ORDER BY chunk, field", path);
        int rc;
        while ((rc = sqlite3_step(st.m_stmt)) == SQLITE_ROW) {
            const qint64 chunk = sqlite3_column_int64(st.m_stmt, 0);
            const qint64 field = sqlite3_column_int64(st.m_stmt, 1);
            const qint64 rows = sqlite3_column_int64(st.m_stmt, 2);
            if (field < 0 || field >= qint64(defs.size()) || rows < 0 || rows > kChunkRows || chunk < 0 ||
                chunk >= chunks || chunk * kChunkRows != filled[size_t(field)] || filled[size_t(field)] + rows > n)
                throw EDatabaseError(QString("Table file '%1' is damaged (records)").arg(path));
            const char *data = static_cast<const char *>(sqlite3_column_blob(st.m_stmt, 3));
            const int size = sqlite3_column_bytes(st.m_stmt, 3);
            decodeChunk(into.cols[size_t(field)], filled[size_t(field)], int(rows), data ? data : "", size, path);
            filled[size_t(field)] += int(rows);
        }
        if (rc != SQLITE_DONE) fail(db.m_db, path);
    }
    for (int f : filled)
        if (f != n) throw EDatabaseError(QString("Table file '%1' is damaged (incomplete records)").arg(path));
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
    into.created = true;
}

} // namespace hv::detail

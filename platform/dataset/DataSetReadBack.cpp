// What a damaged table file still gives: every chunk of rows whose columns all read and
// decode, found by both trees of the records table and by looking up row ids one by one past
// the pages that no longer read.
#include "platform/dataset/DataSetFile.h"
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace hv::detail {

namespace {

QString columnText(sqlite3_stmt *st, int i) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

bool sameLayout(const std::vector<FieldDef> &a, const std::vector<FieldDef> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type ||
            effectiveSize(a[i]) != effectiveSize(b[i]))
            return false;
    return true;
}

// A statement that may fail at any step: a damaged file is read as far as it goes.
class Query {
public:
    Query(sqlite3 *db, const char *sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) == SQLITE_OK; }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    bool ok() const { return m_ok; }
    sqlite3_stmt *st() const { return m_st; }
    // SQLITE_ROW, SQLITE_DONE or an error
    int step() { return m_ok ? sqlite3_step(m_st) : SQLITE_ERROR; }
    void reset() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }

private:
    sqlite3_stmt *m_st = nullptr;
    bool m_ok = false;
};

} // namespace

ReadBack readReadableRows(const QString &path, Store &into, const std::vector<FieldDef> &declared) {
    ReadBack result;
    into.setLayout(declared);
    sqlite3 *opened = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    const int opening = sqlite3_open_v2(uri.constData(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(opened, sqlite3_close_v2);
    if (opening != SQLITE_OK) return result;
    // A file cut short is read as far as it goes instead of refused for its header's page
    // count; nothing is written through this connection.
    sqlite3_exec(db.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);

    // What the small tables still say; any of them may be lost.
    QString format, indexNames;
    {
        Query q(db.get(), "SELECT key, value FROM meta NOT INDEXED");
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            const QString k = columnText(q.st(), 0), v = columnText(q.st(), 1);
            if (k == "format") format = v;
            else if (k == "indexfieldnames") indexNames = v;
            else if (k == "rowcount") {
                bool ok = false;
                const qint64 n = v.toLongLong(&ok);
                if (ok && n >= 0 && n <= kMaxTableRows) result.rowsStated = n;
            }
        }
        // Read whole, it says whether this is a table file of this program at all.
        if (rc == SQLITE_DONE && format != kTableFileFormat) {
            result.rowsStated = -1;
            return result;
        }
    }
    std::vector<FieldDef> fileDefs;
    {
        Query q(db.get(), "SELECT pos, name, type, size, required FROM fields ORDER BY pos");
        int rc;
        bool valid = true;
        while ((rc = q.step()) == SQLITE_ROW) {
            FieldDef d;
            d.name = columnText(q.st(), 1);
            valid = valid && fieldTypeFromName(columnText(q.st(), 2), d.type) && !d.name.isEmpty() &&
                    sqlite3_column_int(q.st(), 0) == int(fileDefs.size());
            d.size = sqlite3_column_int(q.st(), 3);
            d.required = sqlite3_column_int(q.st(), 4) != 0;
            fileDefs.push_back(d);
        }
        if (rc != SQLITE_DONE || !valid) fileDefs.clear();
    }
    std::vector<FieldDef> defs = declared;
    if (!fileDefs.empty() && !declared.empty() && !sameLayout(fileDefs, declared)) {
        result.otherLayout = true;
        return result;
    }
    if (defs.empty()) defs = fileDefs;
    if (defs.empty()) return result;
    std::vector<IndexDef> indexes;
    {
        Query q(db.get(), "SELECT name, fields, options, descfields, caseinsfields FROM indexes");
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            IndexDef ix;
            ix.name = columnText(q.st(), 0);
            ix.fields = columnText(q.st(), 1);
            ix.options = sqlite3_column_int(q.st(), 2);
            ix.descFields = columnText(q.st(), 3);
            ix.caseInsFields = columnText(q.st(), 4);
            indexes.push_back(ix);
        }
        if (rc != SQLITE_DONE) indexes.clear();
    }

    // The records' row ids, by both trees as far as each reads; then ids are looked up one by
    // one, which finds the records a damaged page of a tree hid from its scan.
    const qint64 fields = qint64(defs.size());
    std::set<qint64> known;
    for (const char *sql : {"SELECT rowid FROM records INDEXED BY sqlite_autoindex_records_1",
                            "SELECT rowid FROM records NOT INDEXED", "SELECT max(rowid) FROM records"}) {
        Query q(db.get(), sql);
        while (q.step() == SQLITE_ROW)
            if (sqlite3_column_type(q.st(), 0) == SQLITE_INTEGER) known.insert(sqlite3_column_int64(q.st(), 0));
    }
    struct Piece {
        qint64 rowid, field, rows;
    };
    std::map<qint64, std::vector<Piece>> byChunk;
    {
        Query q(db.get(), "SELECT chunk, field, rows FROM records WHERE rowid = ?");
        auto lookUp = [&](qint64 id) {
            sqlite3_bind_int64(q.st(), 1, id);
            const bool found = q.step() == SQLITE_ROW;
            if (found) byChunk[sqlite3_column_int64(q.st(), 0)].push_back(
                           {id, sqlite3_column_int64(q.st(), 1), sqlite3_column_int64(q.st(), 2)});
            q.reset();
            return found;
        };
        // Looked up from the first id on until a run of ids finds nothing; again after every
        // id a tree named that is found.
        const qint64 margin = 4 * fields + 256;
        constexpr size_t kMostLookedUp = 4000000;
        std::map<qint64, bool> looked;
        auto look = [&](qint64 id) {
            const auto it = looked.find(id);
            return it != looked.end() ? it->second : (looked[id] = lookUp(id));
        };
        auto sweep = [&](qint64 from) {
            for (qint64 id = from, last = from - 1; q.ok() && id - last <= margin && looked.size() < kMostLookedUp; ++id)
                if (look(id)) last = id;
        };
        sweep(1);
        for (qint64 id : known)
            if (id >= 1 && looked.size() < kMostLookedUp && !looked.count(id) && look(id)) sweep(id + 1);
    }

    // The chunks whose every column is there once, with one row count, and decodes.
    std::vector<std::vector<Column>> good;
    {
        Query data(db.get(), "SELECT data FROM records WHERE rowid = ?");
        for (auto &[chunk, pieces] : byChunk) {
            std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.field < b.field; });
            const qint64 rows = pieces.empty() ? 0 : pieces.front().rows;
            bool whole = chunk >= 0 && qint64(pieces.size()) == fields && rows >= 1 && rows <= kMaxChunkRows;
            for (qint64 f = 0; whole && f < fields; ++f)
                whole = pieces[size_t(f)].field == f && pieces[size_t(f)].rows == rows;
            if (!whole) continue;
            std::vector<Column> cols(static_cast<size_t>(fields));
            for (qint64 f = 0; whole && f < fields; ++f) {
                Column &c = cols[size_t(f)];
                c.type = defs[size_t(f)].type;
                c.size = effectiveSize(defs[size_t(f)]);
                sqlite3_bind_int64(data.st(), 1, pieces[size_t(f)].rowid);
                whole = data.step() == SQLITE_ROW && sqlite3_column_type(data.st(), 0) == SQLITE_BLOB;
                whole = whole && decodeStoredChunk(c, int(rows), static_cast<const char *>(sqlite3_column_blob(data.st(), 0)),
                                                   sqlite3_column_bytes(data.st(), 0));
                data.reset();
            }
            if (whole && result.rowsRead + rows <= kMaxTableRows) {
                result.rowsRead += int(rows);
                good.push_back(std::move(cols));
            }
        }
    }
    db.reset();

    // The chunks' columns, one after the other, in the table's stored order.
    into.setLayout(defs);
    const size_t n = size_t(result.rowsRead);
    for (size_t f = 0; f < size_t(fields); ++f) {
        Column &c = into.cols[f];
        c.reserve(n);
        for (std::vector<Column> &chunk : good) {
            Column &from = chunk[f];
            auto append = [](auto &to, auto &src) { to.insert(to.end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end())); };
            append(c.nulls, from.nulls);
            switch (storageOf(c.type)) {
            case StorageKind::I32: append(c.i32, from.i32); break;
            case StorageKind::I64: append(c.i64, from.i64); break;
            case StorageKind::F64: append(c.f64, from.f64); break;
            case StorageKind::Str: append(c.str, from.str); break;
            case StorageKind::Bytes: append(c.bytes, from.bytes); break;
            }
            from.clear();
        }
    }
    into.slotCount = int(n);
    into.seq.resize(n);
    into.alive.assign(n, 1);
    into.order.resize(n);
    for (size_t i = 0; i < n; ++i) {
        into.seq[i] = int64_t(i + 1) << 20;
        into.order[i] = int(i);
    }
    into.indexes = indexes;
    into.storedIndexFieldNames = indexNames;
    into.created = true;
    return result;
}

} // namespace hv::detail

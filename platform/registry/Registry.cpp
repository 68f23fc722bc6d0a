/*
 * Keeps the settings registry in one SQLite file per root, with keys as a tree of rows linked by
 * parent id (0 being the root, which has no row) and values as rows that point at their key's id.
 * Each Registry call gets its connection from a per-thread, per-root cache through Impl::ensure,
 * then resolves the open key path level by level before reading or writing values. Each write runs
 * in its own transaction, which becomes a savepoint when a RegistryTransaction has already begun
 * one on the same connection. A process-wide flag can hold all writes to the current user's store.
 */
#include "platform/registry/Registry.h"

#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>

namespace hv {

namespace {

// A locked store is waited on for up to 15 seconds before a statement fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 15000;

// Kinds as stored in the vals table.
enum StoredKind { skString = 1, skDWord = 2, skBinary = 3 };

// Empty parts are dropped, so "\\A\\\\B\\" and "A\\B" both give ["A", "B"], and "" or "\\" gives
// the root.
QStringList splitKey(const QString &key) {
    QStringList out;
    for (const QString &part : key.split(QLatin1Char('\\')))
        if (!part.isEmpty())
            out << part;
    return out;
}

// Every lookup and unique constraint uses the folded name, which is what makes keys and values
// case-insensitive while the name column keeps the case as written.
QString fold(const QString &s) { return s.toCaseFolded(); }

ERegistryException invalidType(const QString &name) {
    return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}
ERegistryException failedSet(const QString &name) {
    return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// A prepared statement that finalizes itself, or one lent by the connection's cache
// (see cachedStatement), which is reset and handed back instead.
class Stmt {
public:
    // When prepare fails, m_ok stays false and step() reports SQLITE_ERROR, so callers that only
    // compare against SQLITE_ROW or SQLITE_DONE still see a failure.
    Stmt(sqlite3 *db, const char *sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK; }
    struct Lent { sqlite3_stmt *stmt; bool *inUse; };
    explicit Stmt(Lent lent) : m_stmt(lent.stmt), m_ok(lent.stmt != nullptr), m_inUse(lent.inUse) {}
    // A lent statement goes back to the cache reset and unbound, so the next borrower starts with
    // no row pending and no leftover parameters; clearing inUse makes it available again.
    ~Stmt() {
        if (m_inUse) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
            *m_inUse = false;
        } else {
            sqlite3_finalize(m_stmt);
        }
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    bool ok() const { return m_ok; }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, const QString &v) {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
        // when this method returns.
        sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const QByteArray &v) {
        // A zero-length blob must still be a blob, not NULL.
        sqlite3_bind_blob(m_stmt, i, v.isEmpty() ? "" : v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_ok ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    qint64 int64(int col) { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        // The length comes from sqlite3_column_bytes, so text with embedded NULs survives; a NULL
        // column gives a null QString.
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }
    QByteArray blob(int col) {
        const void *p = sqlite3_column_blob(m_stmt, col);
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
    }
private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = false;
    bool *m_inUse = nullptr;
};

// Error text is discarded; callers only learn success or failure.
bool exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// lname holds the case-folded name and carries the uniqueness, so "Width" and "WIDTH" under one
// parent cannot both exist. No row stands for the root: top-level keys have parent 0.
const char *kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, lname TEXT NOT NULL, UNIQUE(parent, lname));"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name TEXT NOT NULL, lname TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB,"
    " UNIQUE(key, lname));";

// One connection per root and thread, kept open between registry objects: the
// program reads and writes single values very often, and opening the store each
// time costs far more than the value. It is reopened when the store's path or file
// changes (tests move HOME) and never used across fork().
struct CachedConnection {
    // The handle is owned by this entry and closed only by drop() in the process that opened it.
    sqlite3 *db = nullptr;
    bool writable = false;
    QString path;
    // The device and inode of the file when it was opened; if either differs on a later stat, the
    // file was replaced and the connection is reopened.
    dev_t dev = 0;
    ino_t ino = 0;
    pid_t pid = 0;

    // The reads the program makes most often, prepared once per connection (by their
    // SQL text, which is a string literal).
    struct Prepared {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    // Keyed by the pointer, not by the text, so callers must pass SQL whose address stays fixed,
    // such as a literal; two copies of the same text get two entries.
    std::map<const char *, Prepared> prepared;

    ~CachedConnection() { drop(); }
    void drop() {
        // In a forked child the handle and its statements belong to the parent and are only
        // forgotten, never finalized or closed. Statements are finalized before the close.
        if (db && pid == getpid()) {
            for (auto &p : prepared)
                sqlite3_finalize(p.second.stmt);
            sqlite3_close_v2(db);
        }
        prepared.clear();
        db = nullptr;
        writable = false;
    }
};

// Kept in a plain static map rather than thread_local objects: a library holding
// thread_local objects with destructors can never be unloaded, and the Polar module
// links this store and is loaded and unloaded by the program.
CachedConnection &threadConnection(RegRoot root) {
    static std::mutex mutex;
    // std::map keeps references to its elements valid across later insertions, so the returned
    // reference can still be used after the lock is released. The int is 1 for LocalMachine and 0
    // for CurrentUser.
    static std::map<std::pair<std::thread::id, int>, CachedConnection> connections;
    std::lock_guard<std::mutex> lock(mutex);
    return connections[{std::this_thread::get_id(), root == RegRoot::LocalMachine ? 1 : 0}];
}

// A statement of literal SQL from the thread's cached connection to db; a fresh one
// when db is not that connection or the cached statement is already in use.
Stmt::Lent cachedStatement(RegRoot root, sqlite3 *db, const char *sql) {
    CachedConnection &c = threadConnection(root);
    // A Registry whose db is not the cached handle, for example after the cache was reopened, gets
    // no cached statement and prepares its own.
    if (c.db != db || c.pid != getpid())
        return {nullptr, nullptr};
    CachedConnection::Prepared &p = c.prepared[sql];
    // The same SQL already lent and not yet returned: a second borrower gets a fresh statement
    // rather than resetting one that is still stepping.
    if (p.inUse)
        return {nullptr, nullptr};
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused for a long
    // time.
    if (!p.stmt && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &p.stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(p.stmt);
        p.stmt = nullptr;
        return {nullptr, nullptr};
    }
    p.inUse = true;
    return {p.stmt, &p.inUse};
}

bool statFile(const QByteArray &native, struct stat &st) {
    // Only a regular file counts as an existing store; a directory at the path is treated as
    // missing.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The root's store. Reads never create it; a write opens it read-write (creating it
// and its folder) and fails when the store is read-only.
sqlite3 *connection(RegRoot root, bool forWrite) {
    CachedConnection &c = threadConnection(root);
    const QString path = Registry::storePath(root);
    if (path.isEmpty())
        return nullptr;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    const bool exists = statFile(native, st);
    // In a forked child the inherited handle is forgotten without closing, so the child opens its
    // own.
    if (c.db && c.pid != getpid())
        c.db = nullptr;   // the parent's: left alone
    // Reopens when the environment now names another path, the file has vanished, or a different
    // file sits at the same path.
    if (c.db && (c.path != path || !exists || st.st_dev != c.dev || st.st_ino != c.ino))
        c.drop();
    // A read-write handle serves both reads and writes; a read-only one serves reads only and is
    // replaced below when a write asks.
    if (c.db && (c.writable || !forWrite))
        return c.db;

    sqlite3 *db = nullptr;
    bool writable = false;
    if (!forWrite) {
        if (!exists)
            return nullptr;
        // Read-write where the file allows it, so a WAL store can be read without
        // its side files having to be there already.
        const int flags = QFileInfo(path).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(native.constData(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    } else {
        // Creates the store's folder first, since SQLITE_OPEN_CREATE makes the file but not its
        // directory.
        QDir().mkpath(QFileInfo(path).absolutePath());
        bool ok = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
                  && sqlite3_db_readonly(db, "main") == 0;
        if (ok) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            if (root == RegRoot::CurrentUser) {
                // The program and the agent write at the same time: WAL lets readers
                // go on while one writer commits.
                exec(db, "PRAGMA journal_mode=WAL");
                exec(db, "PRAGMA synchronous=NORMAL");
            }
            // The second stat records the device and inode of a file that may only just have been
            // created, which the checks above compare against later.
            ok = exec(db, kSchema) && statFile(native, st);
        }
        if (!ok) {
            sqlite3_close_v2(db);
            return nullptr;
        }
        writable = true;
    }
    // Drops any earlier handle, such as a read-only one being upgraded for a write, before caching
    // the new one.
    c.drop();
    c.db = db;
    c.writable = writable;
    c.path = path;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.pid = getpid();
    return db;
}

std::atomic<bool> &writesHeld() {
    // One flag for the whole process, shared by every thread and Registry object.
    static std::atomic<bool> held{false};
    return held;
}

} // namespace

void Registry::HoldWrites(bool hold) { writesHeld() = hold; }
bool Registry::WritesHeld() { return writesHeld(); }

namespace {
// Holding applies only to the current user's root; LocalMachine writes go ahead regardless.
bool held(RegRoot root) { return root == RegRoot::CurrentUser && writesHeld(); }
} // namespace

struct Registry::Impl {
    RegRoot root;
    // Refreshed by each ensure call, since the cache may have reopened the store in between.
    sqlite3 *db = nullptr;      // borrowed from the thread's connection
    // Folded for lookup but kept in the caller's case for CurrentPath.
    QStringList current;        // the open key (empty: the root)

    explicit Impl(RegRoot r) : root(r) {}

    bool ensure(bool forWrite) {
        db = connection(root, forWrite);
        return db != nullptr;
    }

    // -1 when missing; 0 is the root.
    // A statement of literal SQL, prepared once per connection where possible.
    std::unique_ptr<Stmt> statement(const char *sql) {
        const Stmt::Lent lent = cachedStatement(root, db, sql);
        // When the cached statement cannot be lent, a private one is prepared and finalized when
        // the pointer dies.
        return lent.stmt ? std::make_unique<Stmt>(lent) : std::make_unique<Stmt>(db, sql);
    }

    // Starts at the root id 0 and looks up each level under the id found so far, so an empty path
    // gives 0 and a missing level or any error gives -1.
    qint64 findKey(const QStringList &path) {
        qint64 id = 0;
        for (const QString &part : path) {
            const std::unique_ptr<Stmt> st = statement("SELECT id FROM keys WHERE parent=?1 AND lname=?2");
            Stmt &q = *st;
            if (!q.ok())
                return -1;
            q.bind(1, id);
            q.bind(2, fold(part));
            if (q.step() != SQLITE_ROW)
                return -1;
            id = q.int64(0);
        }
        return id;
    }

    // Inside a write transaction: the key's id, creating the missing levels.
    qint64 makeKey(const QStringList &path) {
        qint64 id = 0;
        for (const QString &part : path) {
            const std::unique_ptr<Stmt> found = statement("SELECT id FROM keys WHERE parent=?1 AND lname=?2");
            Stmt &q = *found;
            q.bind(1, id);
            q.bind(2, fold(part));
            const int rc = q.step();
            if (rc == SQLITE_ROW) {
                id = q.int64(0);
                continue;
            }
            // Anything other than no row, such as a busy or failed statement, stops creation with
            // -1, and the surrounding transaction rolls back the levels already made.
            if (rc != SQLITE_DONE)
                return -1;
            const std::unique_ptr<Stmt> made = statement("INSERT INTO keys(parent, name, lname) VALUES(?1, ?2, ?3)");
            Stmt &ins = *made;
            ins.bind(1, id);
            ins.bind(2, part);
            ins.bind(3, fold(part));
            if (ins.step() != SQLITE_DONE)
                return -1;
            // The new row's id becomes the parent for the next level, so "A\\B\\C" on an empty
            // store inserts three rows and returns the third id.
            id = sqlite3_last_insert_rowid(db);
        }
        return id;
    }

    // Runs fn inside one write transaction; false when the store refused it.
    template <typename Fn>
    bool writeTransaction(Fn fn) {
        // Held writes and stores that cannot be opened for writing refuse the transaction without
        // running fn.
        if (held(root) || !ensure(true))
            return false;
        // Inside a RegistryTransaction a write is a save point of it.
        const bool nested = sqlite3_get_autocommit(db) == 0;
        const char *begin = nested ? "SAVEPOINT hv_write" : "BEGIN IMMEDIATE";
        const char *commit = nested ? "RELEASE hv_write" : "COMMIT";
        // For a savepoint, ROLLBACK TO undoes only this write and RELEASE removes the savepoint,
        // leaving the outer transaction open for its owner to commit.
        const char *rollback = nested ? "ROLLBACK TO hv_write; RELEASE hv_write" : "ROLLBACK";
        if (!exec(db, begin))
            return false;
        bool ok = false;
        try {
            ok = fn();
        } catch (...) {
            // An exception from fn undoes the write before propagating, so no half-made change
            // stays in the transaction.
            exec(db, rollback);
            throw;
        }
        if (ok && exec(db, commit))
            return true;
        exec(db, rollback);
        return false;
    }

    struct Value {
        // One of the StoredKind numbers, or whatever kind an edited file holds.
        int kind = 0;
        QString text;
        qint64 number = 0;
        QByteArray bytes;
    };

    // The lookups of one read share one read transaction, so the store's file is locked
    // and unlocked once per read rather than once per key level.
    struct ReadTransaction {
        Impl *impl = nullptr;
        explicit ReadTransaction(Impl *i) {
            if (!sqlite3_get_autocommit(i->db))
                return;   // already inside one
            // When the BEGIN fails, impl stays null and the lookups run without a shared
            // transaction.
            if (i->statement("BEGIN")->step() == SQLITE_DONE)
                impl = i;
        }
        ~ReadTransaction() {
            if (impl && impl->statement("COMMIT")->step() != SQLITE_DONE)
                exec(impl->db, "ROLLBACK");
        }
    };

    std::optional<Value> fetch(const QString &name) {
        if (!ensure(false))
            return std::nullopt;
        ReadTransaction reading(this);
        const qint64 key = findKey(current);
        if (key < 0)
            return std::nullopt;
        const std::unique_ptr<Stmt> st = statement("SELECT kind, data FROM vals WHERE key=?1 AND lname=?2");
        Stmt &q = *st;
        q.bind(1, key);
        q.bind(2, fold(name));
        if (q.step() != SQLITE_ROW)
            return std::nullopt;
        Value v;
        v.kind = int(q.int64(0));
        switch (v.kind) {
        case skString: v.text = q.text(1); break;
        case skDWord: v.number = q.int64(1); break;
        // skBinary and any unknown kind are read as bytes; GetDataType reports unknown kinds as
        // None.
        default: v.bytes = q.blob(1); break;
        }
        return v;
    }

    void store(const QString &name, int kind, const QString *text, qint64 number, const QByteArray *bytes) {
        // Held writes are skipped here without error; leaving it to writeTransaction would turn
        // the refusal into the failedSet exception.
        if (held(root))
            return;
        const bool ok = writeTransaction([&] {
            const qint64 key = makeKey(current);
            if (key < 0)
                return false;
            Stmt q(db, "INSERT INTO vals(key, name, lname, kind, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT(key, lname) DO UPDATE SET kind=excluded.kind, data=excluded.data");
            q.bind(1, key);
            q.bind(2, name);
            q.bind(3, fold(name));
            q.bind(4, qint64(kind));
            if (text)
                q.bind(5, *text);
            else if (bytes)
                q.bindBlob(5, *bytes);
            else
                q.bind(5, number);
            return q.step() == SQLITE_DONE;
        });
        // Every refused write throws, including a store that could not be opened for writing.
        if (!ok)
            throw failedSet(name);
    }

    QStringList names(const char *sql) {
        QStringList out;
        if (!ensure(false))
            return out;
        const qint64 key = findKey(current);
        if (key < 0)
            return out;
        // Prepared afresh on each call rather than borrowed from the cache.
        Stmt q(db, sql);
        q.bind(1, key);
        while (q.step() == SQLITE_ROW)
            out << q.text(0);
        return out;
    }
};

Registry::Registry(RegRoot root) : m_root(root), d(std::make_unique<Impl>(root)) {}
Registry::~Registry() = default;

QString Registry::storePath(RegRoot root) {
    if (root == RegRoot::LocalMachine) {
        const QString overridden = qEnvironmentVariable("HV_MACHINE_REGISTRY");
        // The environment is read on every call, so changing HV_MACHINE_REGISTRY takes effect at
        // the next open.
        return overridden.isEmpty() ? QStringLiteral("/etc/xdg/Halvoran/machine.db") : overridden;
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and the home
    // folder's .config is used instead.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Halvoran/user.db");
}

bool Registry::OpenKey(const QString &key, bool canCreate) {
    const QStringList path = splitKey(key);
    // While writes are held, opening never creates: only an existing key opens, through a read
    // connection.
    if (held(m_root)) {
        if (!d->ensure(false) || d->findKey(path) < 0)
            return false;
        d->current = path;
        return true;
    }
    // Even with canCreate false a writable store is required, so a user's OpenKey on a read-only
    // LocalMachine store fails.
    if (!d->ensure(true))
        return false;   // a store we may not write cannot be opened for writing
    bool ok = false;
    if (canCreate)
        ok = d->writeTransaction([&] { return d->makeKey(path) >= 0; });
    else
        ok = d->findKey(path) >= 0;
    // A failed open leaves the previously open key unchanged.
    if (ok)
        d->current = path;
    return ok;
}

bool Registry::OpenKeyReadOnly(const QString &key) {
    const QStringList path = splitKey(key);
    // Never creates the store or the key, so it succeeds only for a key that is already there.
    if (!d->ensure(false) || d->findKey(path) < 0)
        return false;
    d->current = path;
    return true;
}

// Back to the root, whose values are those stored under key 0.
void Registry::CloseKey() { d->current.clear(); }

bool Registry::KeyExists(const QString &key) {
    return d->ensure(false) && d->findKey(splitKey(key)) >= 0;
}

bool Registry::DeleteKey(const QString &key) {
    const QStringList path = splitKey(key);
    // The root cannot be deleted; an empty path would name it.
    if (path.isEmpty())
        return false;
    return d->writeTransaction([&] {
        const qint64 id = d->findKey(path);
        // Neither a missing key (-1) nor the root (0) can be deleted.
        if (id <= 0)
            return false;
        // The recursive query collects the key and every descendant id by following parent links.
        const char *tree = "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL "
                           "SELECT k.id FROM keys k JOIN t ON k.parent = t.id) ";
        Stmt vals(d->db, (QByteArray(tree) + "DELETE FROM vals WHERE key IN t").constData());
        vals.bind(1, id);
        // Values go first because the key rows are what the tree query walks; deleting keys first
        // would leave the second query finding only the top id and orphan the values of its
        // subkeys.
        if (vals.step() != SQLITE_DONE)
            return false;
        Stmt keys(d->db, (QByteArray(tree) + "DELETE FROM keys WHERE id IN t").constData());
        keys.bind(1, id);
        return keys.step() == SQLITE_DONE;
    });
}

// Backslash-joined without a leading backslash, in the case the key was opened with: "\\A\\B"
// gives "A\\B".
QString Registry::CurrentPath() const { return d->current.join(QLatin1Char('\\')); }

bool Registry::ValueExists(const QString &name) { return d->fetch(name).has_value(); }

RegDataType Registry::GetDataType(const QString &name) {
    const auto v = d->fetch(name);
    if (!v)
        return RegDataType::None;
    switch (v->kind) {
    case skString: return RegDataType::String;
    case skDWord: return RegDataType::DWord;
    case skBinary: return RegDataType::Binary;
    default: return RegDataType::None;
    }
}

bool Registry::DeleteValue(const QString &name) {
    return d->writeTransaction([&] {
        const qint64 key = d->findKey(d->current);
        if (key < 0)
            return false;
        Stmt q(d->db, "DELETE FROM vals WHERE key=?1 AND lname=?2");
        q.bind(1, key);
        q.bind(2, fold(name));
        // Deleting a value that does not exist changes no row, so it returns false and the empty
        // transaction is rolled back.
        return q.step() == SQLITE_DONE && sqlite3_changes(d->db) > 0;
    });
}

QStringList Registry::GetValueNames() { return d->names("SELECT name FROM vals WHERE key=?1 ORDER BY id"); }
QStringList Registry::GetKeyNames() { return d->names("SELECT name FROM keys WHERE parent=?1 ORDER BY id"); }

QString Registry::ReadString(const QString &name) {
    const auto v = d->fetch(name);
    if (!v)
        return QString();
    // A missing value gives an empty string, but one stored under another kind throws.
    if (v->kind != skString)
        throw invalidType(name);
    return v->text;
}

int Registry::ReadInteger(const QString &name) {
    const auto v = d->fetch(name);
    if (!v || v->kind != skDWord)
        throw invalidType(name);
    // The stored 64-bit number is cut to its low 32 bits: -1 stored as -1 gives 0xFFFFFFFF and
    // back -1, while an edited 4294967297 reads as 1.
    return int(quint32(v->number));
}

bool Registry::ReadBool(const QString &name) { return ReadInteger(name) != 0; }

double Registry::ReadFloat(const QString &name) {
    const auto v = d->fetch(name);
    // Only exactly eight bytes, the size WriteFloat stores, count as a float; other binary values
    // throw.
    if (!v || v->kind != skBinary || v->bytes.size() != int(sizeof(double)))
        throw invalidType(name);
    double out;
    // The bytes are taken in this machine's byte order, the order WriteFloat wrote them in.
    std::memcpy(&out, v->bytes.constData(), sizeof out);
    return out;
}

QByteArray Registry::ReadBinaryData(const QString &name) {
    const auto v = d->fetch(name);
    if (!v)
        return QByteArray();
    if (v->kind != skBinary)
        throw invalidType(name);
    return v->bytes;
}

QString Registry::ReadStringOr(const QString &name, const QString &def) {
    const auto v = d->fetch(name);
    return v && v->kind == skString ? v->text : def;
}

int Registry::ReadIntegerOr(const QString &name, int def) {
    const auto v = d->fetch(name);
    return v && v->kind == skDWord ? int(quint32(v->number)) : def;
}

// The default is passed through as 1 or 0, so a missing or mistyped value still gives def.
bool Registry::ReadBoolOr(const QString &name, bool def) { return ReadIntegerOr(name, def ? 1 : 0) != 0; }

double Registry::ReadFloatOr(const QString &name, double def) {
    const auto v = d->fetch(name);
    if (!v || v->kind != skBinary || v->bytes.size() != int(sizeof(double)))
        return def;
    double out;
    std::memcpy(&out, v->bytes.constData(), sizeof out);
    return out;
}

QString ReadStateString(const QString &key, const QString &name, const QString &def) {
    // A default-constructed Registry uses the current user's root, and the read-only open never
    // creates the store.
    Registry reg;
    return reg.OpenKeyReadOnly(key) ? reg.ReadStringOr(name, def) : def;
}

int ReadStateInteger(const QString &key, const QString &name, int def) {
    Registry reg;
    return reg.OpenKeyReadOnly(key) ? reg.ReadIntegerOr(name, def) : def;
}

bool ReadStateBool(const QString &key, const QString &name, bool def) {
    Registry reg;
    return reg.OpenKeyReadOnly(key) ? reg.ReadBoolOr(name, def) : def;
}

double ReadStateFloat(const QString &key, const QString &name, double def) {
    Registry reg;
    return reg.OpenKeyReadOnly(key) ? reg.ReadFloatOr(name, def) : def;
}

void Registry::WriteString(const QString &name, const QString &value) {
    d->store(name, skString, &value, 0, nullptr);
}

void Registry::WriteInteger(const QString &name, int value) {
    d->store(name, skDWord, nullptr, qint64(value), nullptr);
}

void Registry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }

void Registry::WriteFloat(const QString &name, double value) {
    // The double's bytes are kept as an eight-byte binary value, in native byte order.
    QByteArray bytes(int(sizeof value), '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    d->store(name, skBinary, nullptr, 0, &bytes);
}

void Registry::WriteBinaryData(const QString &name, const QByteArray &value) {
    d->store(name, skBinary, nullptr, 0, &value);
}

RegistryTransaction::RegistryTransaction(RegRoot root) : m_root(root) {
    // While writes are held the transaction stays inactive, and writes are skipped anyway.
    if (held(root))
        return;
    sqlite3 *db = connection(root, true);
    // Begins only when the connection is not already in a transaction, so a second
    // RegistryTransaction on the same thread stays inactive and the first owns the commit.
    // IMMEDIATE takes the write lock at once rather than at the first write.
    if (db && sqlite3_get_autocommit(db) != 0 && exec(db, "BEGIN IMMEDIATE"))
        m_db = db;
}

RegistryTransaction::~RegistryTransaction() { Rollback(); }

void *RegistryTransaction::Connection() const {
    // Checked against this thread's cache, so a transaction is only seen as open on the thread
    // that began it and while its handle is still the cached one.
    return m_db && threadConnection(m_root).db == m_db ? m_db : nullptr;
}

bool RegistryTransaction::Commit() {
    auto *db = static_cast<sqlite3 *>(Connection());
    if (!db)
        return false;
    // Cleared before committing so the destructor's Rollback does nothing afterwards, whatever the
    // outcome.
    m_db = nullptr;
    if (exec(db, "COMMIT"))
        return true;
    // A refused COMMIT can leave the transaction open, so it is rolled back to match the
    // documented result.
    exec(db, "ROLLBACK");
    return false;
}

void RegistryTransaction::Rollback() {
    if (auto *db = static_cast<sqlite3 *>(Connection()))
        exec(db, "ROLLBACK");
    // Inactive afterwards in every case, so a second Rollback or a later Commit does nothing.
    m_db = nullptr;
}

} // namespace hv

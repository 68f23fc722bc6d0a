#pragma once
// The row store shared by a table and its clone cursors: typed columns indexed by
// row slot, the stored row order and the change log. Internal to platform/dataset.

#include "platform/dataset/DataSet.h"
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

namespace hv::detail {

// Whether a value whose bytes are all zero is the type's default value: numbers, and the
// null QString and QByteArray (looked at once, at start; read before that it says no, and
// values are then made the ordinary way).
template <class T> struct ZeroBytesAreDefault {
    static bool compute() {
        if constexpr (std::is_arithmetic_v<T>) {
            return true;
        } else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
            const T empty;
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, static_cast<const void *>(&empty), sizeof(T));
            return std::all_of(std::begin(raw), std::end(raw), [](unsigned char b) { return b == 0; });
        } else {
            return false;
        }
    }
    static inline const bool value = compute();
};

// Zeroed storage for column values: from the block a table read set aside on this thread
// (ColumnBlock) while it has room, else from calloc. Freed by columnFree.
void *columnAllocate(size_t bytes);
void columnFree(void *p) noexcept;

// While it lives, columns sized on this thread take their storage from one zeroed block of
// about `bytes`, mapped with large pages where the system offers them: a large table read
// from a file then costs a few page faults instead of one per 4 KiB of its columns. The
// block is given back when the last column storage in it is freed. Below a size where it
// pays, or where the block cannot be mapped, columns take their storage as usual.
class ColumnBlock {
public:
    explicit ColumnBlock(size_t bytes);
    ~ColumnBlock();
    ColumnBlock(const ColumnBlock &) = delete;
    ColumnBlock &operator=(const ColumnBlock &) = delete;
    static size_t bytesFor(size_t count, size_t valueSize);   // one vector's share, aligned

private:
    void *m_block = nullptr;
    void *m_previous = nullptr;
};

// Storage of column values. Fresh storage is zeroed (see columnAllocate), and a value made
// without an argument is left as the fresh storage holds it wherever zero bytes are the
// default value, but only inside Column::sizeNullsForRead and sizeValuesForRead, right after
// the storage was allocated (tColumnFreshFill). So a table read from a file writes the
// memory of the values it stores, not of every null and zero.
// Set only while a read sizes fresh storage (Column::size...ForRead): everywhere else a value
// made without an argument is made as usual, since storage reused within a vector's
// capacity holds what earlier values left there.
inline thread_local bool tColumnFreshFill = false;

template <class T> struct ColumnAlloc {
    using value_type = T;
    ColumnAlloc() noexcept = default;
    template <class U> ColumnAlloc(const ColumnAlloc<U> &) noexcept {}
    T *allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T) / 2) throw std::bad_alloc();
        return static_cast<T *>(columnAllocate(n * sizeof(T)));
    }
    void deallocate(T *p, size_t) noexcept { columnFree(p); }
    template <class U> void construct(U *p) {
        if (!tColumnFreshFill || !ZeroBytesAreDefault<U>::value)
            ::new (static_cast<void *>(p)) U();
        // else no write: the fresh storage's zero stays
    }
    template <class U, class... A> void construct(U *p, A &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }
    friend bool operator==(const ColumnAlloc &, const ColumnAlloc &) noexcept { return true; }
};
template <class T> using ColumnVector = std::vector<T, ColumnAlloc<T>>;

// One column of a data field. Only the vector matching the type is used.
struct Column {
    FieldType type = FieldType::String;
    int size = 0;
    ColumnVector<uint8_t> nulls;     // 1 = null
    ColumnVector<int32_t> i32;       // Integer, Boolean
    ColumnVector<int64_t> i64;       // LargeInt
    ColumnVector<double> f64;        // Float, DateTime, Date, Time
    ColumnVector<QString> str;       // String, Memo
    ColumnVector<QByteArray> bytes;  // Blob

    // The slots set since the table file was last in step with the store, kept while
    // `tracking` names that state (0: no file in step). Past a limit the list gives way to
    // `allChanged`, and the whole column is written again.
    uint64_t tracking = 0;
    bool allChanged = false;
    std::vector<int> changedSlots;
    size_t trackedSlots = 0;        // slots made later are not in the file: not listed

    void resize(size_t n);
    void reserve(size_t n);
    void clear();
    // Empty the column and give it n rows in fresh storage with room for more: every value
    // zero (a null string, 0) and every null flag 0, as a reader fills them. The flags first
    // (which empties the column), then the values, so that a reader can place them apart.
    void sizeNullsForRead(size_t n, size_t room);
    void sizeValuesForRead(size_t n, size_t room);
    bool isNull(int slot) const { return nulls[size_t(slot)] != 0; }
    QVariant get(int slot) const;
    void set(int slot, const QVariant &converted);   // value already of the column's type, or null
    void track(uint64_t token);                      // starts a fresh list for token (0: stops)

private:
    void noteChanged(int slot);
};

enum class StorageKind { I32, I64, F64, Str, Bytes };
inline StorageKind storageOf(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::Boolean: return StorageKind::I32;
    case FieldType::LargeInt: return StorageKind::I64;
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: return StorageKind::F64;
    case FieldType::Blob: return StorageKind::Bytes;
    default: return StorageKind::Str;
    }
}
QString fieldTypeName(FieldType t);
bool fieldTypeFromName(const QString &s, FieldType &out);
int effectiveSize(const FieldDef &def);

// Converts a value for a field of type t; throws EDatabaseError naming the field.
QVariant convertValue(const FieldDef &def, const QVariant &v);

// The calculated values of one record. Numbers (Integer, Boolean, Float and the date-time
// kinds) are kept unboxed, since handlers set them row after row; other kinds as QVariants.
struct CalcValues {
    enum Kind : uint8_t { Null, Number, Boxed };
    std::vector<uint8_t> kind;
    std::vector<double> num;
    std::vector<QVariant> boxed;

    static bool unboxed(FieldType t) {
        return t == FieldType::Integer || t == FieldType::Boolean || t == FieldType::Float ||
               t == FieldType::DateTime || t == FieldType::Date || t == FieldType::Time;
    }
    size_t size() const { return kind.size(); }
    void reset(size_t n);    // n values, all null
    bool isNull(size_t i) const {
        return kind[i] == Null || (kind[i] == Boxed && (!boxed[i].isValid() || boxed[i].isNull()));
    }
    QVariant get(size_t i, FieldType type) const {
        switch (kind[i]) {
        case Null: return QVariant();
        case Boxed: return boxed[i];
        default: break;
        }
        switch (type) {
        case FieldType::Integer: return QVariant(int(num[i]));
        case FieldType::Boolean: return QVariant(num[i] != 0.0);
        default: return QVariant(num[i]);
        }
    }
    void set(size_t i, FieldType type, const QVariant &converted);   // already of the field's type, or null
    void setNumber(size_t i, double v) {
        if (kind[i] == Boxed) boxed[i] = QVariant();
        kind[i] = Number;
        num[i] = v;
    }
};

struct LogEntry {
    enum Kind { Insert, Modify, Delete, Empty } kind = Modify;
    int slot = -1;
    // Modify: the columns the change touched and their values before it (a row of ninety
    // fields edited row after row would otherwise keep ninety values per change).
    std::vector<int> changedCols;
    std::vector<QVariant> oldValues;
    std::vector<int> rowSlots;            // Empty: the rows removed
};

struct Store;

// The table file a store is in step with, as the last load or save left it: which file
// (and how it looked then, so a file replaced or changed behind the store's back is told
// apart), which columns, and which rows each stored chunk holds, in order. With this a
// save rewrites only the chunks whose rows changed.
struct FileStamp {
    quint64 device = 0, inode = 0;
    qint64 size = -1, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};

struct FileSync {
    uint64_t token = 0;           // 0: no file in step; else the columns' tracking token
    QString path;                 // canonical
    FileStamp stamp;
    QString saveId;               // the file's meta "saveid" (empty for files without one)
    std::vector<FieldType> types; // the stored columns
    struct Chunk {
        int64_t number = 0;
        std::vector<int> rowSlots;   // the rows it holds, in stored order
    };
    std::vector<Chunk> chunks;    // ascending numbers
};

// A table file as this store last read or wrote it. Kept when the store no longer tracks
// its rows against the file (a new layout, a table emptied): a save over a file that
// another program changed since is refused, whatever the store did in between.
struct FileSeen {
    QString saveId;               // the file's meta "saveid" (empty for files without one)
    FileStamp stamp;
    QByteArray contentHash;       // of the file's bytes, for a file without a save id
};

// What a cursor hears of changes made through any cursor of the same store.
struct StoreListener {
    virtual ~StoreListener() = default;
    enum Kind { RowInserted, RowChanged, RowDeleted, Reset, Layout };
    virtual void storeChanged(Kind kind, int slot, StoreListener *origin) = 0;
};

struct Store {
    std::vector<FieldDef> defs;          // data fields only, in file order
    std::vector<Column> cols;
    std::vector<int64_t> seq;            // stored order key per slot
    std::vector<uint8_t> alive;
    std::vector<int> order;              // alive rowSlots in stored order (ascending seq)
    int slotCount = 0;
    bool created = false;

    std::vector<LogEntry> log;
    bool logChanges = true;
    bool changedSinceSave = false;

    std::vector<IndexDef> indexes;       // index definitions (unique ones checked on post)
    QString storedIndexFieldNames;       // index order kept in the file
    QMap<QString, QString> fileProperties;   // named texts kept in the file beside the rows

    QString unreadablePath;              // a file that failed to load here; never overwritten
    // A file this store never read that failed to load here for a reason not its own (in
    // use, not this user's to read, a journal that could not be checked): never written
    // over; a save keeps the rows beside it instead.
    QString notReadPath;

    FileSync fileSync;                   // the table file the rows are in step with
    QHash<QString, FileSeen> filesSeen;  // by canonical path: the files read or written here
    // By canonical path of a table file another program saved first: where this store's rows
    // were kept instead, so later refused saves bring that copy up to date.
    QHash<QString, QString> keptBeside;
    // A table file that could not be read and was moved aside (by the path it had, its folder
    // resolved): the name it was kept as. A table written where it lay takes that file's mode.
    QString movedAsideFrom, movedAsideAs;

    // Rows replaced by deleting them and adding their new form under a new key since the
    // table's own file was last saved: the new key, the key it replaced, and the change log's
    // length when it was noted (a roll-back below that drops the note).
    struct ReplacedKey {
        int64_t newKey = 0;
        int64_t oldKey = 0;
        size_t logAt = 0;
    };
    std::vector<ReplacedKey> replacedKeys;
    // The change log's length when the rows were last in step with the table's own file (read
    // from it or saved into it); -1 when the log cannot roll the rows back that far.
    ptrdiff_t savedAtLog = -1;
    // After a roll-back of the change log: the notes of the changes it undid go too, and so
    // does the way back to the file when the roll-back went past it.
    void logRolledBack();
    // The rows as they were before the change e; nobody is told.
    void undo(const LogEntry &e);

    std::vector<StoreListener *> listeners;

    // Row access redirection while calculated fields or display texts are computed for
    // a row that is not a cursor's current one.
    struct RowContext {
        int slot = -1;
        const std::vector<QVariant> *buffer = nullptr;   // an edit buffer instead of a slot
        CalcValues *calc = nullptr;                      // where calculated values go
    };
    const RowContext *context = nullptr;
    // While a posted edit is announced: the columns it changed (null: unknown, assume any).
    const std::vector<int> *changedCols = nullptr;

    int colIndex(const QString &name) const;   // any case; -1 when missing
    void resetRows();
    void setLayout(const std::vector<FieldDef> &newDefs);
    // The file in step is no longer known: the next save writes the whole table.
    void forgetFile();
    // From now on the rows are in step with sync's file; the columns track changes afresh.
    void inStepWith(FileSync &&sync);
    // Takes over the file state of a store whose columns were moved into this one (a load),
    // and what it saw of its files.
    void takeFileSync(Store &loadedFrom);
    int newSlot(int64_t seqValue);
    int64_t seqForAppend() const;
    int64_t seqBefore(int slot);                 // a seq value just before slot (renumbers if needed)
    void insertIntoOrder(int slot);
    void removeFromOrder(int slot);
    void rebuildOrder();
    QVariant value(int slot, int col) const { return cols[size_t(col)].get(slot); }
    std::vector<QVariant> rowValues(int slot) const;
    void readRow(int slot, std::vector<QVariant> &into) const;   // reuses into's memory
    void writeRow(int slot, const std::vector<QVariant> &values);
    void notify(StoreListener::Kind kind, int slot, StoreListener *origin);
    int aliveCount() const { return int(order.size()); }
    // Compare two cells of one column: nulls first; strings without regard to case, then with.
    int compareCells(int col, int a, int b, bool caseInsensitive) const;
};

// Once a read has written what it stores into the columns it sized in a block (ColumnBlock),
// the rest of that block is given small pages: the values written later (new rows, a value
// in a column that held none) touch it a few cells at a time, and a large page is cleared
// whole at its first touch, which a first new row would pay once for every column.
void settleColumnStorage(const Store &store);

} // namespace hv::detail

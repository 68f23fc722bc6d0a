/*
 * Keeps table rows in typed columns, one value vector per column by storage kind plus a null flag
 * per slot. Large reads carve column storage out of 2 MiB-aligned anonymous mappings: a
 * ColumnBlock makes one current for its thread, columnAllocate carves from it, and columnFree and
 * the ColumnBlock's end drop holders until the block is kept as a spare or unmapped. convertValue
 * turns any QVariant into the value a field type stores, or throws EDatabaseError. Store keeps the
 * visible row order as slots sorted by a seq number spaced 2^20 apart, undoes log entries and
 * tells listeners of changes.
 */
#include "platform/dataset/DataSetStore.h"
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sys/mman.h>

namespace hv::detail {

// fieldTypeName and fieldTypeFromName both rely on position i of this table naming FieldType(i).
static const char *const kTypeNames[] = {"String", "Integer", "LargeInt", "Float", "Boolean",
                                         "DateTime", "Date", "Time", "Memo", "Blob"};

// No range check: t must be one of the ten types in the table.
QString fieldTypeName(FieldType t) { return QString::fromLatin1(kTypeNames[int(t)]); }

bool fieldTypeFromName(const QString &s, FieldType &out) {
    // Compared case-insensitively, so "integer" gives FieldType(1); on no match out is left
    // untouched and false is returned.
    for (int i = 0; i < 10; ++i)
        if (s.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0) {
            out = FieldType(i);
            return true;
        }
    return false;
}

// Only String fields have a width, and a size of 0 or less means 20 (size 0 gives 20, size 50
// gives 50); every other type gives 0, so a layout comparison by effective size ignores their
// stored size.
int effectiveSize(const FieldDef &def) {
    if (def.type != FieldType::String) return 0;
    return def.size > 0 ? def.size : 20;
}

// ---- column storage ------------------------------------------------------------------

namespace {

// Blocks are rounded up to and aligned on this 2 MiB size so that large pages can back them.
constexpr size_t kLargePage = size_t(2) << 20;
// Every carve is rounded up to this, e.g. bytesFor(10, 4) is 40 bytes, rounded to 64.
constexpr size_t kBlockAlign = 64;
// Below this a block saves too little to be worth a mapping of its own.
constexpr size_t kMinBlockBytes = size_t(4) << 20;

// Blocks given back are kept for the next reads, a few and up to a size, as the heap keeps
// freed memory: reading the tables again (a restore, a second window) reuses pages the
// process already has instead of faulting in new ones. The system may take a kept block's
// pages back whenever it needs memory (they then read as zero), so keeping costs nothing
// under pressure; storage carved from a kept block is zeroed first either way.
constexpr size_t kMaxSpareBlocks = 4;
constexpr size_t kMaxSpareBytes = size_t(256) << 20;

// Starts with one holder for its ColumnBlock; columnAllocate adds one per carve, and columnFree
// and the ColumnBlock's destructor each drop one; at zero the block leaves gBlocks for the spares.
struct Block {
    char *base = nullptr;
    size_t size = 0;
    size_t used = 0;
    size_t holders = 1;    // the ColumnBlock, and every storage carved from it
    bool recycled = false; // used before: storage carved from it is zeroed first
};

// Guards gBlocks, gSpares and every block's used and holders counts; tCurrentBlock is per thread
// and needs no lock.
std::mutex gBlocksMutex;
// Never destroyed: storage still carved from a block may be freed while the process ends,
// and the kept blocks stay known to the end instead of looking lost.
std::vector<Block *> &gBlocks = *new std::vector<Block *>;   // blocks with holders
std::vector<Block *> &gSpares = *new std::vector<Block *>;   // blocks without, oldest first
// The block columnAllocate carves from on this thread; a ColumnBlock sets it and its destructor
// restores the one before, so ColumnBlocks must end in reverse order of their making.
thread_local Block *tCurrentBlock = nullptr;

void unmapBlock(Block *b) {
    ::munmap(b->base, b->size);
    delete b;
}

// The caller holds gBlocksMutex and passes an iterator into gBlocks; the last holder moves the
// block to the back of the spares.
void releaseLocked(std::vector<Block *>::iterator it) {
    Block *b = *it;
    if (--b->holders) return;
    gBlocks.erase(it);
#ifdef MADV_FREE
    ::madvise(b->base, b->size, MADV_FREE);
#endif
    gSpares.push_back(b);
    size_t total = 0;
    for (const Block *spare : gSpares) total += spare->size;
    // Oldest spares are unmapped first until at most 4 remain and they total at most 256 MiB; a
    // block that alone exceeds 256 MiB is unmapped straight away.
    while (!gSpares.empty() && (gSpares.size() > kMaxSpareBlocks || total > kMaxSpareBytes)) {
        total -= gSpares.front()->size;
        unmapBlock(gSpares.front());
        gSpares.erase(gSpares.begin());
    }
}

// A kept block fitting `size` (not more than twice as large), taken out of the spares.
Block *takeSpareLocked(size_t size) {
    auto best = gSpares.end();
    // Takes the smallest spare of size to 2*size: for 8 MiB a 10 MiB spare is taken over a 16 MiB
    // one, and an 18 MiB spare is refused.
    for (auto it = gSpares.begin(); it != gSpares.end(); ++it)
        if ((*it)->size >= size && (*it)->size <= 2 * size && (best == gSpares.end() || (*it)->size < (*best)->size))
            best = it;
    if (best == gSpares.end()) return nullptr;
    Block *b = *best;
    gSpares.erase(best);
    // The taken block starts over with only the caller as holder; its pages may hold an earlier
    // read's data, which recycled makes columnAllocate zero.
    b->used = 0;
    b->holders = 1;
    b->recycled = true;
    return b;
}

} // namespace

// Rounds count*valueSize up to a multiple of 64 bytes.
size_t ColumnBlock::bytesFor(size_t count, size_t valueSize) {
    return (count * valueSize + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

// m_previous is saved even when no block is made, so the destructor always restores it; below 4
// MiB the thread keeps carving from the outer block, if any, or falls back to calloc.
ColumnBlock::ColumnBlock(size_t bytes) : m_previous(tCurrentBlock) {
    if (bytes < kMinBlockBytes) return;
    // Rounded up to whole large pages, e.g. 5 MiB becomes 6 MiB.
    const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    {
        std::lock_guard<std::mutex> lock(gBlocksMutex);
        // The lock is released before a new mapping is made, so mmap does not hold up other
        // threads' frees.
        if (Block *spare = takeSpareLocked(size)) {
#ifdef MADV_HUGEPAGE
            ::madvise(spare->base, spare->size, MADV_HUGEPAGE);   // settled by its last read
#endif
            gBlocks.push_back(spare);
            m_block = tCurrentBlock = spare;
            return;
        }
    }
    // Mapped a large page more than needed, then trimmed to a large-page boundary.
    const size_t mapped = size + kLargePage;
    void *p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // With no mapping m_block stays null and tCurrentBlock is left as it was.
    if (p == MAP_FAILED) return;
    char *raw = static_cast<char *>(p);
    char *base = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(raw) + kLargePage - 1) & ~(kLargePage - 1));
    if (base > raw) ::munmap(raw, size_t(base - raw));
    if (base + size < raw + mapped) ::munmap(base + size, size_t(raw + mapped - (base + size)));
#ifdef MADV_HUGEPAGE
    ::madvise(base, size, MADV_HUGEPAGE);
#endif
    // Its one holder is this ColumnBlock.
    auto *b = new Block;
    b->base = base;
    b->size = size;
    {
        std::lock_guard<std::mutex> lock(gBlocksMutex);
        gBlocks.push_back(b);
    }
    m_block = b;
    tCurrentBlock = b;
}

ColumnBlock::~ColumnBlock() {
    // Restored before releasing, so later allocations on this thread no longer go to this block;
    // the mapping stays until storage carved from it is freed as well.
    tCurrentBlock = static_cast<Block *>(m_previous);
    if (!m_block) return;
    std::lock_guard<std::mutex> lock(gBlocksMutex);
    // Looked up because the block may already have been handed on from gBlocks.
    const auto it = std::find(gBlocks.begin(), gBlocks.end(), static_cast<Block *>(m_block));
    if (it != gBlocks.end()) releaseLocked(it);
}

// Returns zeroed memory either way: calloc zeroes, a new anonymous mapping reads as zero, and a
// recycled block is cleared; a request of 0 bytes still takes 64 bytes (or 1 from calloc) so every
// pointer is distinct and counted.
void *columnAllocate(size_t bytes) {
    if (Block *b = tCurrentBlock) {
        const size_t need = ColumnBlock::bytesFor(bytes ? bytes : 1, 1);
        if (b->size - b->used >= need) {
            void *p = nullptr;
            {
                // Locked because columnFree on any thread changes holders of the same block.
                std::lock_guard<std::mutex> lock(gBlocksMutex);
                p = b->base + b->used;
                b->used += need;
                ++b->holders;
            }
            // Zeroed outside the lock; only this carve's bytes are touched.
            if (b->recycled) std::memset(p, 0, need);
            return p;
        }
    }
    // Carves that do not fit the rest of the block go to the heap; the block is not grown.
    void *p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// Marks no-huge-page every live block that holds the start of any of the store's column vectors;
// storage from calloc matches no block and is left alone.
void settleColumnStorage(const Store &store) {
#ifdef MADV_NOHUGEPAGE
    std::vector<const void *> storage;
    for (const Column &c : store.cols)
        for (const void *p : {static_cast<const void *>(c.nulls.data()), static_cast<const void *>(c.i32.data()),
                              static_cast<const void *>(c.i64.data()), static_cast<const void *>(c.f64.data()),
                              static_cast<const void *>(c.str.data()), static_cast<const void *>(c.bytes.data())})
            if (p) storage.push_back(p);
    std::lock_guard<std::mutex> lock(gBlocksMutex);
    for (Block *b : gBlocks) {
        const auto inBlock = [b](const void *p) {
            // The unsigned difference wraps for a pointer below base, so one comparison tests both
            // bounds.
            return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(b->base) < b->size;
        };
        if (std::any_of(storage.begin(), storage.end(), inBlock)) ::madvise(b->base, b->size, MADV_NOHUGEPAGE);
    }
#else
    (void)store;
#endif
}

// A pointer inside a live block drops one of its holders; any other pointer came from calloc and
// is freed.
void columnFree(void *p) noexcept {
    if (!p) return;
    {
        std::lock_guard<std::mutex> lock(gBlocksMutex);
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        for (auto it = gBlocks.begin(); it != gBlocks.end(); ++it)
            if (at - reinterpret_cast<uintptr_t>((*it)->base) < (*it)->size) {
                releaseLocked(it);
                return;
            }
    }
    std::free(p);
}

// New slots are null (nulls 1) with a zero or empty value; only the vector of this column's
// storage kind grows.
void Column::resize(size_t n) {
    nulls.resize(n, 1);
    switch (storageOf(type)) {
    case StorageKind::I32: i32.resize(n, 0); break;
    case StorageKind::I64: i64.resize(n, 0); break;
    case StorageKind::F64: f64.resize(n, 0.0); break;
    case StorageKind::Str: str.resize(n, QString()); break;
    case StorageKind::Bytes: bytes.resize(n, QByteArray()); break;
    }
}

// Values made without an argument keep the zero of storage just allocated (ColumnAlloc):
// each vector gives up its storage first.
template <class V> static void sizeFresh(V &v, size_t n, size_t room) {
    // Swapping with an empty vector releases the old storage, so reserve allocates anew; the Fresh
    // guard sets tColumnFreshFill only while resize runs and clears it even if resize throws.
    V().swap(v);
    // room sizes the storage for later appends: n 100 with room 1000 gives 100 values and space
    // for 1000.
    v.reserve(std::max(room, n));
    struct Fresh {
        Fresh() { tColumnFreshFill = true; }
        ~Fresh() { tColumnFreshFill = false; }
    } fresh;
    v.resize(n);
}

// clear() also drops the value vectors and stops tracking, so sizeValuesForRead must come after
// this, not before.
void Column::sizeNullsForRead(size_t n, size_t room) {
    clear();
    sizeFresh(nulls, n, room);
}

void Column::sizeValuesForRead(size_t n, size_t room) {
    switch (storageOf(type)) {
    case StorageKind::I32: sizeFresh(i32, n, room); break;
    case StorageKind::I64: sizeFresh(i64, n, room); break;
    case StorageKind::F64: sizeFresh(f64, n, room); break;
    case StorageKind::Str: sizeFresh(str, n, room); break;
    case StorageKind::Bytes: sizeFresh(bytes, n, room); break;
    }
}

// Reserves the null flags and only the vector of the column's kind, for appends that follow.
void Column::reserve(size_t n) {
    nulls.reserve(n);
    switch (storageOf(type)) {
    case StorageKind::I32: i32.reserve(n); break;
    case StorageKind::I64: i64.reserve(n); break;
    case StorageKind::F64: f64.reserve(n); break;
    case StorageKind::Str: str.reserve(n); break;
    case StorageKind::Bytes: bytes.reserve(n); break;
    }
}

// Stops tracking and gives back the storage of every vector, not only the kind in use.
void Column::clear() {
    track(0);
    nulls.clear(); i32.clear(); i64.clear(); f64.clear(); str.clear(); bytes.clear();
    nulls.shrink_to_fit(); i32.shrink_to_fit(); i64.shrink_to_fit(); f64.shrink_to_fit();
    str.shrink_to_fit(); bytes.shrink_to_fit();
}

// slot must be below the column's size. Switches on the type because Boolean shares I32 storage
// with Integer and Float shares F64 storage with the date and time types.
QVariant Column::get(int slot) const {
    const size_t s = size_t(slot);
    if (nulls[s]) return QVariant();
    switch (type) {
    case FieldType::Integer: return QVariant(int(i32[s]));
    case FieldType::Boolean: return QVariant(i32[s] != 0);
    case FieldType::LargeInt: return QVariant(qlonglong(i64[s]));
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: return QVariant(f64[s]);
    case FieldType::String:
    case FieldType::Memo: return QVariant(str[s]);
    case FieldType::Blob: return QVariant(bytes[s]);
    }
    return QVariant();
}

// Values are coerced here without error: setting "x" into an Integer column stores 0; a null
// stores the kind's zero or empty value with the null flag set.
void Column::set(int slot, const QVariant &v) {
    const size_t s = size_t(slot);
    const bool isNull = !v.isValid() || v.isNull();
    nulls[s] = isNull ? 1 : 0;
    switch (storageOf(type)) {
    case StorageKind::I32: i32[s] = isNull ? 0 : (type == FieldType::Boolean ? (v.toBool() ? 1 : 0) : v.toInt()); break;
    case StorageKind::I64: i64[s] = isNull ? 0 : v.toLongLong(); break;
    case StorageKind::F64: f64[s] = isNull ? 0.0 : v.toDouble(); break;
    case StorageKind::Str: str[s] = isNull ? QString() : v.toString(); break;
    case StorageKind::Bytes: bytes[s] = isNull ? QByteArray() : v.toByteArray(); break;
    }
    if (tracking) noteChanged(slot);
}

// Token 0 turns tracking off; trackedSlots fixes the slot count at this moment, so slots added
// later are never listed.
void Column::track(uint64_t token) {
    tracking = token;
    trackedSlots = nulls.size();
    allChanged = false;
    changedSlots.clear();
    if (changedSlots.capacity() > 4096) changedSlots.shrink_to_fit();
}

void Column::noteChanged(int slot) {
    if (allChanged || size_t(slot) >= trackedSlots) return;
    // A column changed in many rows touches most chunks anyway: stop listing.
    if (changedSlots.size() >= nulls.size() / 8 + 1024) {
        allChanged = true;
        changedSlots.clear();
        changedSlots.shrink_to_fit();
        return;
    }
    // Only back-to-back repeats of a slot are collapsed; the list is unsorted and may hold
    // duplicates.
    if (changedSlots.empty() || changedSlots.back() != slot) changedSlots.push_back(slot);
}

// At the same size the arrays are kept and only boxed values are released; num is left as it was,
// since kind says which entries hold a value.
void CalcValues::reset(size_t n) {
    if (kind.size() != n) {
        kind.assign(n, Null);
        num.assign(n, 0.0);
        boxed.assign(n, QVariant());
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (kind[i] == Boxed) boxed[i] = QVariant();
        kind[i] = Null;
    }
}

// A null also releases any boxed copy; types that unboxed() accepts are kept as a double, all
// others as the converted QVariant.
void CalcValues::set(size_t i, FieldType type, const QVariant &converted) {
    if (!converted.isValid() || converted.isNull()) {
        if (kind[i] == Boxed) boxed[i] = QVariant();
        kind[i] = Null;
    } else if (unboxed(type)) {
        setNumber(i, converted.toDouble());
    } else {
        boxed[i] = converted;
        kind[i] = Boxed;
    }
}

// ---- conversion -------------------------------------------------------------------

static bool isNumeric(const QVariant &v) {
    // Char kinds count as numbers, so a char value converts by its code.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

static EDatabaseError badValue(const FieldDef &def, const QString &text, const char *kind) {
    return EDatabaseError(QString("'%1' is not a valid %2 value for field '%3'").arg(text, QLatin1String(kind), def.name));
}

// Gives a day number; a QDate counts from midnight. Text is parsed as a time for Time fields and
// as a date-time for the rest, and then as a plain number before an error is thrown.
static double dateTimeOf(const FieldDef &def, const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return QDateTimeToDateTime(v.toDateTime());
    case QMetaType::QDate: return QDateTimeToDateTime(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / MSecsPerDay;
    default: break;
    }
    if (isNumeric(v) || v.typeId() == QMetaType::Bool) return v.toDouble();
    const QString s = v.toString().trimmed();
    TDateTime out = 0;
    if (def.type == FieldType::Time) {
        if (TryStrToTime(s, out)) return out;
    } else {
        if (TryStrToDateTime(s, out)) return out;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok) return d;
    throw badValue(def, s, "date-time");
}

// An invalid or null value gives a null; otherwise the result holds the field's stored type, or
// EDatabaseError is thrown.
QVariant convertValue(const FieldDef &def, const QVariant &v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) s = FloatToStr(v.toDouble());
        else if (v.typeId() == QMetaType::Bool) s = v.toBool() ? "True" : "False";
        else if (v.typeId() == QMetaType::QByteArray) s = QString::fromUtf8(v.toByteArray());
        else s = v.toString();
        if (def.type == FieldType::String) {
            const int n = effectiveSize(def);
            // Text past the effective size is cut without error: for a size-0 field, 25 characters
            // keep the first 20.
            if (s.size() > n) s.truncate(n);
        }
        return QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qlonglong r = 0;
        if (v.typeId() == QMetaType::Bool) r = v.toBool() ? 1 : 0;
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // NaN and infinities are refused before the cast to an integer, where they would be
            // undefined.
            if (!std::isfinite(d)) throw badValue(def, QString::number(d), "integer");
            r = qlonglong(Round(d));
        } else if (isNumeric(v)) r = v.toLongLong();
        else {
            const QString s = v.toString().trimmed();
            // Blank text is null for numeric, Boolean and date fields, while a String field keeps
            // it as empty text.
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            r = s.toLongLong(&ok);
            if (!ok) throw badValue(def, s, "integer");
        }
        if (def.type == FieldType::Integer) {
            // The range check happens after rounding, so 3e9 for an Integer field throws, while
            // 2147483647.4 is kept as 2147483647.
            if (r < INT32_MIN || r > INT32_MAX) throw badValue(def, QString::number(r), "integer");
            return QVariant(int(r));
        }
        return QVariant(r);
    }
    case FieldType::Float: {
        if (isNumeric(v) || v.typeId() == QMetaType::Bool) return QVariant(v.toDouble());
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        double d = 0;
        if (TryStrToFloat(s, d)) return QVariant(d);
        bool ok = false;
        d = s.toDouble(&ok);
        if (ok) return QVariant(d);
        throw badValue(def, s, "floating-point");
    }
    case FieldType::Boolean: {
        // Any nonzero number counts as true, e.g. 0.5.
        if (v.typeId() == QMetaType::Bool || isNumeric(v)) return QVariant(v.toDouble() != 0.0);
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        if (s.compare("true", Qt::CaseInsensitive) == 0 || s == "1") return QVariant(true);
        if (s.compare("false", Qt::CaseInsensitive) == 0 || s == "0") return QVariant(false);
        throw badValue(def, s, "Boolean");
    }
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
        if (isText && v.toString().trimmed().isEmpty()) return QVariant();
        double d = dateTimeOf(def, v);
        // The whole day toward zero: before 30 December 1899 the day counts backwards and
        // the time of day forwards (-1.25 is 29 December 1899, 06:00).
        if (def.type == FieldType::Date) d = d >= 0 ? std::floor(d + 1e-9) : std::trunc(d) + 0.0;
        else if (def.type == FieldType::Time) d = std::fabs(Frac(d));
        // A Date adds 1e-9 before floor for non-negative days, so 4.9999999999 becomes 5; the +
        // 0.0 turns a -0.0 from trunc into 0.
        return QVariant(d);
    }
    case FieldType::Blob:
        // Text becomes its UTF-8 bytes; other values take QVariant's conversion to bytes.
        if (isText) return QVariant(v.toString().toUtf8());
        return QVariant(v.toByteArray());
    }
    return QVariant();
}

// ---- store ------------------------------------------------------------------------------

int Store::colIndex(const QString &name) const {
    // The first case-insensitive match wins; -1 when there is none.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Keeps defs and the columns' types; it drops the rows, the log, the save point and the tie to a
// file.
void Store::resetRows() {
    for (auto &c : cols) c.clear();
    seq.clear(); seq.shrink_to_fit();
    alive.clear(); alive.shrink_to_fit();
    order.clear(); order.shrink_to_fit();
    slotCount = 0;
    log.clear();
    savedAtLog = -1;
    replacedKeys.clear();
    forgetFile();
}

// For a log already cut back: replaced keys noted past its new end are dropped, while those at
// exactly its size are kept; a save point past the end can no longer be reached, so it becomes -1.
void Store::logRolledBack() {
    const size_t logged = log.size();
    replacedKeys.erase(std::remove_if(replacedKeys.begin(), replacedKeys.end(),
                                      [logged](const ReplacedKey &r) { return r.logAt > logged; }),
                       replacedKeys.end());
    if (savedAtLog > ptrdiff_t(logged)) savedAtLog = -1;
}

// Insert and Delete check alive first, so undoing the same entry twice leaves the order unchanged;
// Modify writes old values through set, so change tracking notes them; Empty revives its slots and
// sorts them back in by seq.
void Store::undo(const LogEntry &e) {
    switch (e.kind) {
    case LogEntry::Insert:
        if (alive[size_t(e.slot)]) removeFromOrder(e.slot);
        break;
    case LogEntry::Modify:
        for (size_t i = 0; i < e.changedCols.size() && i < e.oldValues.size(); ++i)
            cols[size_t(e.changedCols[i])].set(e.slot, e.oldValues[i]);
        break;
    case LogEntry::Delete:
        if (!alive[size_t(e.slot)]) insertIntoOrder(e.slot);
        break;
    case LogEntry::Empty:
        for (int s : e.rowSlots) alive[size_t(s)] = 1;
        rebuildOrder();
        break;
    }
}

void Store::forgetFile() {
    fileSync = FileSync();
    for (auto &c : cols) c.track(0);
}

// Each sync takes a fresh token from one counter shared by every Store, and every column restarts
// tracking with an empty change list.
void Store::inStepWith(FileSync &&sync) {
    static std::atomic<uint64_t> lastToken{0};
    fileSync = std::move(sync);
    fileSync.token = ++lastToken;
    for (auto &c : cols) c.track(fileSync.token);
}

// loadedFrom keeps no sync afterwards; its filesSeen entries are added to this store's.
void Store::takeFileSync(Store &loadedFrom) {
    fileSync = std::move(loadedFrom.fileSync);
    loadedFrom.fileSync = FileSync();
    for (auto it = loadedFrom.filesSeen.cbegin(); it != loadedFrom.filesSeen.cend(); ++it)
        filesSeen.insert(it.key(), it.value());
}

// Rows are dropped before the layout changes, so every new column starts with no slots.
void Store::setLayout(const std::vector<FieldDef> &newDefs) {
    resetRows();
    defs = newDefs;
    cols.clear();
    cols.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        cols[i].type = defs[i].type;
        cols[i].size = effectiveSize(defs[i]);
    }
}

// The new slot has null cells and is neither alive nor in order until insertIntoOrder.
int Store::newSlot(int64_t seqValue) {
    const int slot = slotCount++;
    for (auto &c : cols) c.resize(size_t(slotCount));
    seq.push_back(seqValue);
    alive.push_back(0);
    return slot;
}

// 2^20 = 1,048,576 between appended rows leaves room for about 20 halvings by seqBefore before a
// renumbering.
static constexpr int64_t kSeqGap = int64_t(1) << 20;

// After a last row at 3·2^20 the next append gets 4·2^20.
int64_t Store::seqForAppend() const {
    return order.empty() ? kSeqGap : seq[size_t(order.back())] + kSeqGap;
}

// The midpoint of the slot's seq and the seq before it in order: slot 2·2^20 after 2^20 gives
// 1.5·2^20; a first row measures from 0.
int64_t Store::seqBefore(int slot) {
    auto it = std::lower_bound(order.begin(), order.end(), seq[size_t(slot)],
                               [this](int s, int64_t v) { return seq[size_t(s)] < v; });
    const int64_t hi = seq[size_t(slot)];
    const int64_t lo = it == order.begin() ? 0 : seq[size_t(*(it - 1))];
    if (hi - lo >= 2) return lo + (hi - lo) / 2;
    // No room left: renumber the stored order with fresh gaps (order itself is unchanged).
    int64_t s = kSeqGap;
    // After renumbering the gaps are 2^20 again, so the second call finds room.
    for (int o : order) { seq[size_t(o)] = s; s += kSeqGap; }
    return seqBefore(slot);
}

// order must stay sorted by seq; the new slot goes before others with an equal seq.
void Store::insertIntoOrder(int slot) {
    const int64_t v = seq[size_t(slot)];
    auto it = std::lower_bound(order.begin(), order.end(), v,
                               [this](int s, int64_t x) { return seq[size_t(s)] < x; });
    order.insert(it, slot);
    alive[size_t(slot)] = 1;
}

// Finds the slot by seq and steps over equal seqs; if order and seq disagree it falls back to a
// linear removal.
void Store::removeFromOrder(int slot) {
    const int64_t v = seq[size_t(slot)];
    auto it = std::lower_bound(order.begin(), order.end(), v,
                               [this](int s, int64_t x) { return seq[size_t(s)] < x; });
    while (it != order.end() && *it != slot && seq[size_t(*it)] == v) ++it;
    if (it != order.end() && *it == slot) order.erase(it);
    else order.erase(std::remove(order.begin(), order.end(), slot), order.end());
    alive[size_t(slot)] = 0;
}

// stable_sort keeps equal seqs in slot order.
void Store::rebuildOrder() {
    order.clear();
    for (int s = 0; s < slotCount; ++s)
        if (alive[size_t(s)]) order.push_back(s);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return seq[size_t(a)] < seq[size_t(b)]; });
}

std::vector<QVariant> Store::rowValues(int slot) const {
    std::vector<QVariant> r(cols.size());
    for (size_t c = 0; c < cols.size(); ++c) r[c] = cols[c].get(slot);
    return r;
}

// Reuses into's storage across calls instead of building a new vector.
void Store::readRow(int slot, std::vector<QVariant> &into) const {
    into.resize(cols.size());
    for (size_t c = 0; c < cols.size(); ++c) into[c] = cols[c].get(slot);
}

// Values past the column count are ignored; columns past the values keep theirs.
void Store::writeRow(int slot, const std::vector<QVariant> &values) {
    for (size_t c = 0; c < cols.size() && c < values.size(); ++c) cols[c].set(slot, values[c]);
}

void Store::notify(StoreListener::Kind kind, int slot, StoreListener *origin) {
    // Copy: a listener may detach while being told.
    const std::vector<StoreListener *> ls = listeners;
    // A listener detached by an earlier one in the same round is skipped.
    for (StoreListener *l : ls)
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end())
            l->storeChanged(kind, slot, origin);
}

// A null sorts before any value and two nulls are equal. Strings are compared ignoring case first
// and then, unless caseInsensitive, with case to break ties, so "a" and "A" differ only then;
// string results may be any negative or positive number, not only ±1.
int Store::compareCells(int col, int a, int b, bool caseInsensitive) const {
    const Column &c = cols[size_t(col)];
    const bool na = c.nulls[size_t(a)], nb = c.nulls[size_t(b)];
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (storageOf(c.type)) {
    case StorageKind::I32: { auto x = c.i32[size_t(a)], y = c.i32[size_t(b)]; return x < y ? -1 : (x > y ? 1 : 0); }
    case StorageKind::I64: { auto x = c.i64[size_t(a)], y = c.i64[size_t(b)]; return x < y ? -1 : (x > y ? 1 : 0); }
    case StorageKind::F64: { auto x = c.f64[size_t(a)], y = c.f64[size_t(b)]; return x < y ? -1 : (x > y ? 1 : 0); }
    case StorageKind::Str: {
        const int r = QString::compare(c.str[size_t(a)], c.str[size_t(b)], Qt::CaseInsensitive);
        if (r != 0 || caseInsensitive) return r;
        return QString::compare(c.str[size_t(a)], c.str[size_t(b)], Qt::CaseSensitive);
    }
    case StorageKind::Bytes: return c.bytes[size_t(a)] < c.bytes[size_t(b)] ? -1 : (c.bytes[size_t(b)] < c.bytes[size_t(a)] ? 1 : 0);
    }
    return 0;
}

} // namespace hv::detail

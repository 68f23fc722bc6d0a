#pragma once
// The cursor side of hv::DataSet: view, position, edit buffer, index, filter, master
// link and aggregates of one DataSet over a shared Store. Internal to platform/dataset.

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetStore.h"
#include "platform/dataset/FilterExpression.h"
#include <QHash>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

namespace detail {
// Moves on with every change that can alter what a calculated-field handler reads: a row of
// any table, an edit buffer, a cursor's position or state, a table's fields or view.
// Calculated values are reused only while it stands still, so a handler that reads other
// tables never sees a value computed before such a change. What a handler reads from
// outside the tables (settings, members of a form) is no such change: whoever changes it
// calls Refresh.
extern std::atomic<uint64_t> calcGeneration;
inline uint64_t currentCalcGeneration() { return calcGeneration.load(std::memory_order_relaxed); }
inline void calcInputsChanged() { calcGeneration.fetch_add(1, std::memory_order_relaxed); }

// Compares a stored cell with a key already converted to the column's type.
int compareCellToKey(const Store &s, int col, int slot, const QVariant &key, bool ci);
} // namespace detail

struct DataSet::Impl : detail::StoreListener, FilterFieldResolver {
    explicit Impl(DataSet *owner);
    ~Impl() override;

    DataSet *q;
    std::shared_ptr<detail::Store> store;

    // fields
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<int> fieldCol;    // data field: column of the store; calculated: -1
    std::vector<int> fieldCalc;   // calculated field: slot in the calculated values; data: -1
    // The same, with the type, side by side: what the row reads of grids and handlers need.
    struct FieldSlot {
        int col = -1;
        int ci = -1;
        FieldType type = FieldType::String;
        bool unboxed = false;     // a calculated number kept without a QVariant
        // A calculated field that keeps a number set on it as it is: 1 an integral one,
        // 2 a fractional one (others convert it the general way).
        uint8_t takesNumber = 0;
        // A data field whose column keeps numbers of its own type: where a row's number is
        // read straight from (see NumberStore); None where the general way must run.
        uint8_t numStore = 0;
    };
    enum NumberStore : uint8_t { NoNumber, NumberI32, NumberI64, NumberF64 };
    std::vector<FieldSlot> fieldSlots;
    bool calcAllUnboxed = true;   // every calculated field is a number
    QHash<QString, int> byName;   // lower-case name -> field index
    int calcCount = 0;
    bool persistent = false;
    bool writeMissingFile = true;
    bool closing = false;         // the save is Close's: the table does not stay open to be saved again
    QString rowsKeptBeside;       // where the last save that failed kept the rows; "" for none

    bool active = false;
    DataSetState state = DataSetState::Inactive;

    // view and position
    std::vector<int> view;
    bool viewValid = false;
    bool gotoFirst = false;
    int pos = -1;
    int curSlot = -1;
    bool eof = true, bof = true;

    // edit buffer (data fields, by column)
    std::vector<QVariant> buffer;
    bool modified = false;
    bool appending = false;
    int insertBefore = -1;
    int editSlot = -1;

    // Calculated values of the current record, and of the last row asked for by ValueAt:
    // valid while the calculation generation they were computed at stands.
    detail::CalcValues calcCache;
    bool calcValid = false;
    uint64_t calcGen = 0;
    detail::CalcValues rowCalcCache;
    int rowCalcSlot = -1;
    uint64_t rowCalcGen = 0;
    detail::CalcValues spareCalc;   // spent calculated values, whose storage is reused
    // Where every calculated field is a number: the values of each row computed by slot, kept
    // while the calculation generation they were computed at stands (slotCalcGen[slot]; the
    // highest value: none). A table read row after row, again and again, as grids, sorts and
    // reports do, then runs the handler once a row until anything changes. Row slot * calcCount.
    std::vector<uint64_t> slotCalcGen;
    std::vector<double> slotCalcNum;
    std::vector<uint8_t> slotCalcKind;
    // Rows computed while the generation stood at slotCalcReadGen: the rows are kept only
    // once a table is being read through, not for the few rows a form or a grid's page reads.
    uint64_t slotCalcReadGen = UINT64_MAX;
    int slotCalcReads = 0;
    void dropSlotCalc() {
        slotCalcGen.clear();
        slotCalcNum.clear();
        slotCalcKind.clear();
    }

    // index
    struct SortKey { int col; bool desc; bool ci; };
    QString indexFieldNames, indexName;
    std::vector<SortKey> sortKeys;

    // filter
    QString filterText;
    bool filtered = false;
    int filterOptions = 0;
    std::unique_ptr<FilterExpression> filterExpr;

    // range
    bool rangeActive = false;
    QVariantList rangeStart, rangeEnd;

    // master link
    QPointer<DataSet> master;
    QString masterFieldNames, detailFieldNames;
    std::vector<Impl *> details;

    // aggregates
    struct Agg {
        AggregateDef def;
        bool parsed = false;
        ParsedAggregate pa;
        QVariant value;
        bool valid = false;
    };
    std::vector<Agg> aggs;
    bool aggsActive = true;

    int disableCount = 0;
    QString fileName;

    // ---- FilterFieldResolver
    int fieldIndex(const QString &name) const override;
    FieldType fieldType(int index) const override;

    // ---- StoreListener
    void storeChanged(Kind kind, int slot, StoreListener *origin) override;

    // fields
    void rebuildNameIndex();
    Field *makeField(const FieldDef &def, bool calc);
    void adoptStoreLayout();       // data fields from the store's definitions (tables without own fields)
    void mapFieldsToStore();       // after a layout change of a table with declared fields
    std::vector<FieldDef> dataDefs() const;

    // values
    // Where a field's value for the record being read lives: a stored cell, a value held
    // as a QVariant (edit buffer, calculated values), or nowhere (null).
    struct Cell {
        const detail::Column *col = nullptr;
        int slot = -1;
        const QVariant *var = nullptr;
        const detail::CalcValues *calc = nullptr;
        int ci = -1;
    };
    // The common cases inline: a handler reading the record being computed.
    Cell locate(int fi) const {
        const detail::Store::RowContext *ctx = store->context;
        if (ctx) {
            const int col = fieldCol[size_t(fi)];
            if (col >= 0 && !ctx->buffer && ctx->slot >= 0) return Cell{&store->cols[size_t(col)], ctx->slot};
            const int ci = fieldCalc[size_t(fi)];
            if (ci >= 0 && ctx->calc && ci < int(ctx->calc->size())) {
                Cell c;
                c.calc = ctx->calc;
                c.ci = ci;
                return c;
            }
        }
        return locateAny(fi);
    }
    Cell locateAny(int fi) const;
    QVariant valueOf(const Cell &c, int fi) const;
    QVariant readValue(int fi) const { return valueOf(locate(fi), fi); }
    void writeValue(int fi, const QVariant &v);
    QVariant slotValue(int slot, int fi) const {              // calculated values computed as needed
        const FieldSlot &f = fieldSlots[size_t(fi)];
        if (f.col >= 0) return store->value(slot, f.col);
        if (f.ci < 0) return QVariant();
        return calcForSlot(slot).get(size_t(f.ci), f.type);
    }
    // storage: values whose allocation the result may reuse.
    void computeCalc(int slot, const std::vector<QVariant> *buf, detail::CalcValues &out) const;
    // A row's calculated values: computed once, then reused by every read of the row until
    // anything changes (see calcGeneration).
    const detail::CalcValues &calcForSlot(int slot) const {
        return rowCalcSlot == slot && rowCalcGen == detail::currentCalcGeneration() ? rowCalcCache
                                                                                  : computeRowCalc(slot);
    }
    const detail::CalcValues &computeRowCalc(int slot) const;
    // The current record's calculated values are to be computed again.
    void dropCalc() {
        calcValid = false;
        detail::calcInputsChanged();
    }
    // A number set on a calculated field of its own kind while its record is computed,
    // without boxing it; false where the general way must run.
    bool writeCalcNumber(int fi, double v, bool integral) {
        const detail::Store::RowContext *ctx = store->context;
        if (!ctx || !ctx->calc) return false;
        const FieldSlot &f = fieldSlots[size_t(fi)];
        if (!(f.takesNumber & (integral ? 1 : 2)) || size_t(f.ci) >= ctx->calc->size()) return false;
        ctx->calc->setNumber(size_t(f.ci), v);
        return true;
    }
    // What a handler reads of the record being computed, without a QVariant: a number of a
    // stored cell of its row or of a calculated value already set (null reads as 0), and
    // whether a value is null. False where the general way must run.
    bool contextNumber(int fi, double &out) const {
        const detail::Store::RowContext *ctx = store->context;
        if (!ctx) return false;
        const FieldSlot &f = fieldSlots[size_t(fi)];
        if (f.col >= 0) {
            if (ctx->buffer || ctx->slot < 0) return false;
            const detail::Column &c = store->cols[size_t(f.col)];
            const size_t s = size_t(ctx->slot);
            switch (detail::storageOf(c.type)) {
            case detail::StorageKind::I32: out = c.nulls[s] ? 0.0 : double(c.i32[s]); return true;
            case detail::StorageKind::I64: out = c.nulls[s] ? 0.0 : double(c.i64[s]); return true;
            case detail::StorageKind::F64: out = c.nulls[s] ? 0.0 : c.f64[s]; return true;
            default: return false;
            }
        }
        if (!ctx->calc || size_t(f.ci) >= ctx->calc->size()) return false;
        switch (ctx->calc->kind[size_t(f.ci)]) {
        case detail::CalcValues::Null: out = 0.0; return true;
        case detail::CalcValues::Number: out = ctx->calc->num[size_t(f.ci)]; return true;
        default: return false;
        }
    }
    bool contextIsNull(int fi, bool &isNull) const {
        const detail::Store::RowContext *ctx = store->context;
        if (!ctx) return false;
        const FieldSlot &f = fieldSlots[size_t(fi)];
        if (f.col >= 0) {
            if (ctx->buffer || ctx->slot < 0) return false;
            isNull = store->cols[size_t(f.col)].nulls[size_t(ctx->slot)] != 0;
            return true;
        }
        if (!ctx->calc || size_t(f.ci) >= ctx->calc->size()) return false;
        isNull = ctx->calc->isNull(size_t(f.ci));
        return true;
    }
    void ensureCalc() const;

    // view
    void ensureView() const {
        if (!viewValid) const_cast<Impl *>(this)->rebuildView();
    }
    void rebuildView();
    bool passes(int slot) const;
    struct MasterKey { int fi; int col; QVariant key; };
    bool masterKeys(std::vector<MasterKey> &keys) const;
    bool matchesMaster(int slot, const std::vector<MasterKey> &keys) const;
    bool passesMaster(int slot) const;
    bool passesRange(int slot) const;
    bool passesFilter(int slot) const;
    bool less(int a, int b) const;
    int findInView(int slot) const;
    void placeInView(int slot);
    void invalidateView(bool toFirst);
    bool orderOrSelectionUses(const std::vector<int> &cols) const;
    void parseFilter();
    void fixPosition();

    // moves
    void moveTo(int newPos);
    void checkActive() const;
    void checkBrowse();
    void afterMove();
    void notifyDetails();

    // signals
    void emitData();
    void emitRecord(int row);
    void emitScrolled();
    void emitState();

    // index helpers
    std::vector<SortKey> parseSortKeys(const QString &names, const QString &desc, const QString &ci) const;
    void resolveSortKeys();
    void checkUnique(const std::vector<QVariant> &row, int exceptSlot) const;

    // search
    int search(const QStringList &names, const QVariantList &values, int options) const;

    // change log
    void undoEntry(const detail::LogEntry &e);
    void logEntry(detail::LogEntry &&e);
    void markChanged();
};

} // namespace hv

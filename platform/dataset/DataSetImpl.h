#pragma once
// The cursor side of hv::DataSet: view, position, edit buffer, index, filter, master
// link and aggregates of one DataSet over a shared Store. Internal to platform/dataset.

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetStore.h"
#include "platform/dataset/FilterExpression.h"
#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

namespace hv {

struct DataSet::Impl : detail::StoreListener, FilterFieldResolver {
    explicit Impl(DataSet *owner);
    ~Impl() override;

    DataSet *q;
    std::shared_ptr<detail::Store> store;

    // fields
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<int> fieldCol;    // data field: column of the store; calculated: -1
    std::vector<int> fieldCalc;   // calculated field: slot in the calculated values; data: -1
    QHash<QString, int> byName;   // lower-case name -> field index
    int calcCount = 0;
    bool persistent = false;
    bool writeMissingFile = true;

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

    // calculated values of the current record, and of the last row asked for by ValueAt
    detail::CalcValues calcCache;
    bool calcValid = false;
    detail::CalcValues rowCalcCache;
    int rowCalcSlot = -1;
    uint64_t rowCalcVersion = 0;
    uint64_t version = 0;   // bumped on every change this cursor hears of
    detail::CalcValues spareCalc;   // spent calculated values, whose storage is reused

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
        const int col = fieldCol[size_t(fi)];
        if (col >= 0) return store->value(slot, col);
        const int ci = fieldCalc[size_t(fi)];
        if (ci < 0) return QVariant();
        return calcForSlot(slot).get(size_t(ci), fields[size_t(fi)]->DataType());
    }
    // storage: values whose allocation the result may reuse.
    detail::CalcValues computeCalc(int slot, const std::vector<QVariant> *buf,
                                   detail::CalcValues storage = {}) const;
    const detail::CalcValues &calcForSlot(int slot) const {
        return rowCalcSlot == slot && rowCalcVersion == version ? rowCalcCache : computeRowCalc(slot);
    }
    const detail::CalcValues &computeRowCalc(int slot) const;
    // A number set on a calculated field of its own kind while its record is computed,
    // without boxing it; false where the general way must run.
    bool writeCalcNumber(int fi, double v, bool integral);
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

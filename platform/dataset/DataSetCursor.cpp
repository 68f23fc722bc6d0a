/*
 * Implements the private side of a dataset over a shared store: field layout, value reads and
 * writes, cursor moves with their signals, undo of logged changes, sort keys, unique-key checks
 * and record search. rebuildNameIndex maps each field either to a store column (fieldCol) or to a
 * calculated-value index (fieldCalc), and every value access goes through that mapping. locateAny
 * decides where a value lives: first in a row context installed on the store, then in the edit
 * buffer during Edit or Insert, then in the current row. Calculated values come from running
 * OnCalcFields with such a context installed, and are cached until the calc generation changes.
 * After the field list changes, rebuildNameIndex must run before values are read.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetImpl.h"
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hv {

using detail::Store;
using detail::StoreListener;
using detail::LogEntry;
using detail::compareCellToKey;

std::atomic<uint64_t> detail::calcGeneration{1};

// ============================================================================ Impl basics

DataSet::Impl::Impl(DataSet *owner) : q(owner), store(std::make_shared<Store>()) {
    // Registers this dataset for store notifications; the destructor takes it out again, since the
    // shared store can outlive this object.
    store->listeners.push_back(this);
}

DataSet::Impl::~Impl() {
    auto &ls = store->listeners;
    ls.erase(std::remove(ls.begin(), ls.end(), static_cast<StoreListener *>(this)), ls.end());
}

int DataSet::Impl::fieldIndex(const QString &name) const {
    // Lookup ignores case and surrounding spaces, and gives -1 when there is no such field.
    auto it = byName.constFind(name.trimmed().toLower());
    return it == byName.constEnd() ? -1 : it.value();
}

FieldType DataSet::Impl::fieldType(int index) const {
    return fields[size_t(index)]->DataType();
}

// Rebuilds every per-field table from fields. Calculated fields are numbered 0, 1, … in field
// order; data fields map to the store column of the same name, or -1. For example, fields [A data,
// B calc, C calc] give fieldCalc [-1, 0, 1] and calcCount 2.
void DataSet::Impl::rebuildNameIndex() {
    byName.clear();
    fieldCol.assign(fields.size(), -1);
    fieldCalc.assign(fields.size(), -1);
    fieldSlots.assign(fields.size(), FieldSlot());
    calcCount = 0;
    calcAllUnboxed = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Each field's own index is renumbered as well, so it matches its position after fields
        // were reordered or replaced.
        fields[i]->m_index = int(i);
        byName.insert(fields[i]->FieldName().toLower(), int(i));
        if (fields[i]->IsCalculated()) fieldCalc[i] = calcCount++;
        else fieldCol[i] = store->colIndex(fields[i]->FieldName());
        FieldSlot &f = fieldSlots[i];
        f.col = fieldCol[i];
        f.ci = fieldCalc[i];
        f.type = fields[i]->DataType();
        // calcAllUnboxed stays true only if every calculated field's type is unboxed, and it gates
        // the per-slot cache in computeRowCalc.
        f.unboxed = f.ci >= 0 && detail::CalcValues::unboxed(f.type);
        if (f.ci >= 0 && !f.unboxed) calcAllUnboxed = false;
        // Where the general way would store the number as it is.
        if (f.ci >= 0 && (f.type == FieldType::Float || f.type == FieldType::DateTime)) f.takesNumber = 1 | 2;
        else if (f.ci >= 0 && f.type == FieldType::Integer) f.takesNumber = 1;
        // The direct numeric read in ReadNumbers is allowed only when the column exists and its
        // stored type equals the field type; otherwise numStore keeps the FieldSlot default.
        if (f.col >= 0 && size_t(f.col) < store->cols.size() && store->cols[size_t(f.col)].type == f.type) {
            switch (detail::storageOf(f.type)) {
            case detail::StorageKind::I32: f.numStore = NumberI32; break;
            case detail::StorageKind::I64: f.numStore = NumberI64; break;
            case detail::StorageKind::F64: f.numStore = NumberF64; break;
            default: break;
            }
        }
    }
    // Calculated indexes may have changed meaning, so every cached calculated value is sized anew
    // or dropped.
    calcCache.reset(size_t(calcCount));
    rowCalcSlot = -1;
    dropSlotCalc();
    dropCalc();
}

Field *DataSet::Impl::makeField(const FieldDef &def, bool calc) {
    // The name is trimmed before it is checked. An empty name is rejected, and so is a duplicate,
    // compared without case through fieldIndex.
    FieldDef d = def;
    d.name = d.name.trimmed();
    if (d.name.isEmpty()) throw EDatabaseError("A field needs a name");
    if (fieldIndex(d.name) >= 0) throw EDatabaseError(QString("Duplicate field name '%1'").arg(d.name));
    d.kind = calc ? FieldKind::Calculated : FieldKind::Data;
    fields.push_back(std::unique_ptr<Field>(new Field(q, d, int(fields.size()))));
    Field *f = fields.back().get();
    // Only byName is updated here; fieldCol, fieldCalc and fieldSlots are filled in by
    // rebuildNameIndex.
    byName.insert(d.name.toLower(), f->Index());
    return f;
}

// Returns the definitions of the data fields only, in field order.
std::vector<FieldDef> DataSet::Impl::dataDefs() const {
    std::vector<FieldDef> r;
    for (const auto &f : fields)
        if (!f->IsCalculated()) r.push_back(f->Def());
    return r;
}

// Data fields are recreated from store->defs, in the store's order. The calculated Field objects
// are moved, not recreated, and placed after the data fields; rebuildNameIndex then renumbers
// them.
void DataSet::Impl::adoptStoreLayout() {
    // Keep calculated fields; data fields follow the store.
    std::vector<std::unique_ptr<Field>> calc;
    for (auto &f : fields)
        if (f->IsCalculated()) calc.push_back(std::move(f));
    fields.clear();
    for (const FieldDef &d : store->defs) {
        FieldDef def = d;
        def.kind = FieldKind::Data;
        fields.push_back(std::unique_ptr<Field>(new Field(q, def, int(fields.size()))));
    }
    for (auto &f : calc) fields.push_back(std::move(f));
    rebuildNameIndex();
}

void DataSet::Impl::mapFieldsToStore() {
    // Non-persistent fields take the store's layout. Persistent ones are only remapped onto it, so
    // a field the store lacks gets column -1. Sort keys are resolved afterwards because they need
    // fieldCol.
    if (!persistent) adoptStoreLayout();
    else rebuildNameIndex();
    resolveSortKeys();
}

void DataSet::Impl::checkActive() const {
    if (!active) throw EDatabaseError(QString("Cannot perform this operation on a closed dataset%1")
                                          .arg(q->Name().isEmpty() ? QString() : " (" + q->Name() + ")"));
}

// ============================================================================ values

namespace {
// Swaps two sets of calculated values by their storage alone.
void swapCalc(detail::CalcValues &a, detail::CalcValues &b) noexcept {
    // Only the vectors are exchanged, so no element is copied and nothing is allocated.
    a.kind.swap(b.kind);
    a.num.swap(b.num);
    a.boxed.swap(b.boxed);
}
} // namespace

// out: values whose allocation the result reuses.
void DataSet::Impl::computeCalc(int slot, const std::vector<QVariant> *buf, detail::CalcValues &out) const {
    // When everything is unboxed and the size already fits, only the kinds are reset and the
    // number storage is reused.
    if (calcAllUnboxed && out.size() == size_t(calcCount))
        std::fill(out.kind.begin(), out.kind.end(), uint8_t(detail::CalcValues::Null));   // nothing boxed to free
    else
        out.reset(static_cast<size_t>(calcCount));
    // With no calculated fields or no handler, the result is all Null.
    if (calcCount == 0 || !q->OnCalcFields) return;
    Store::RowContext ctx;
    ctx.slot = slot;
    ctx.buffer = buf;
    ctx.calc = &out;
    const Store::RowContext *prev = store->context;
    store->context = &ctx;
    auto *self = const_cast<Impl *>(this);
    const DataSetState prevState = self->state;
    self->state = DataSetState::CalcFields;
    try {
        q->OnCalcFields(*q);
    } catch (...) {
        self->state = prevState;
        store->context = prev;
        throw;
    }
    self->state = prevState;
    store->context = prev;
}

// Gives the calculated values of a stored row. A per-slot cache keeps n kinds and numbers per row,
// so slot s occupies entries s*n to s*n+n-1; with n = 3, slot 5 uses entries 15 to 17. The cache
// is used only when all calculated fields are unboxed and the entry's generation is current.
// Otherwise the handler runs.
const detail::CalcValues &DataSet::Impl::computeRowCalc(int slot) const {
    auto *self = const_cast<Impl *>(this);
    // A change while the handler runs leaves the values stale at once.
    const uint64_t gen = detail::currentCalcGeneration();
    const size_t n = size_t(calcCount);
    const bool keepBySlot = calcAllUnboxed && n > 0 && slot >= 0 && q->OnCalcFields;
    const size_t s = size_t(slot);
    if (keepBySlot && s < slotCalcGen.size() && slotCalcGen[s] == gen) {
        detail::CalcValues &row = self->rowCalcCache;
        if (row.size() != n) row.reset(n);   // numbers only: nothing boxed to keep or free
        std::copy_n(slotCalcKind.data() + s * n, n, row.kind.data());
        std::copy_n(slotCalcNum.data() + s * n, n, row.num.data());
        self->rowCalcSlot = slot;
        self->rowCalcGen = gen;
        return rowCalcCache;
    }
    // Rows are fetched one after another: the previous row's storage serves the next. The
    // storage being filled is nobody's while the handler runs, which may fetch other rows.
    detail::CalcValues work;
    // Storage changes hands in three swaps: work takes the spare storage and is filled, it then
    // exchanges with rowCalcCache, and the previous row's storage ends up as the spare for the
    // next call.
    swapCalc(work, self->spareCalc);
    computeCalc(slot, nullptr, work);
    swapCalc(self->rowCalcCache, work);
    swapCalc(self->spareCalc, work);
    self->rowCalcSlot = slot;
    self->rowCalcGen = gen;
    const detail::CalcValues &row = rowCalcCache;
    // Values are kept only when the generation did not move during the handler and no value came
    // out Boxed.
    if (keepBySlot && detail::currentCalcGeneration() == gen && row.size() == n &&
        std::all_of(row.kind.begin(), row.kind.end(), [](uint8_t k) { return k != detail::CalcValues::Boxed; })) {
        const size_t rows = store->alive.size();
        if (slotCalcReadGen != gen) {
            self->slotCalcReadGen = gen;
            self->slotCalcReads = 0;
        }
        // The per-slot arrays are first allocated after 64 computations within one generation, so
        // a few reads do not allocate arrays sized to the whole store. Once the arrays exist,
        // every qualifying row is stored at once.
        constexpr int readThrough = 64;
        if (slotCalcReads < readThrough) ++self->slotCalcReads;
        if (s < rows && (!slotCalcGen.empty() || slotCalcReads >= readThrough)) {
            // The arrays follow store->alive.size(). New entries get generation UINT64_MAX, and
            // existing entries keep theirs.
            if (self->slotCalcGen.size() != rows) {
                // Rows added since: none of theirs kept yet.
                self->slotCalcGen.resize(rows, UINT64_MAX);
                self->slotCalcNum.resize(rows * n);
                self->slotCalcKind.resize(rows * n);
            }
            std::copy_n(row.kind.data(), n, self->slotCalcKind.data() + s * n);
            std::copy_n(row.num.data(), n, self->slotCalcNum.data() + s * n);
            self->slotCalcGen[s] = gen;
        }
    }
    return rowCalcCache;
}

// Caches the current record's calculated values in calcCache until the generation changes or
// calcValid is cleared. In Edit or Insert they are computed from the edit buffer with slot -1.
// Otherwise they come from curSlot, and with no current row they are all Null.
void DataSet::Impl::ensureCalc() const {
    const uint64_t gen = detail::currentCalcGeneration();
    if (calcValid && calcGen == gen) return;
    auto *self = const_cast<Impl *>(this);
    detail::CalcValues work;
    swapCalc(work, self->spareCalc);
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        computeCalc(-1, &buffer, work);
    else if (curSlot >= 0)
        computeCalc(curSlot, nullptr, work);
    else
        work.reset(size_t(calcCount));
    swapCalc(self->calcCache, work);
    swapCalc(self->spareCalc, work);
    self->calcValid = true;
    self->calcGen = gen;
}

// Returns where field fi's value lives: an edit-buffer variant, a column and slot, or calculated
// values and an index. An empty Cell means no value. The row context wins over the cursor, so
// reads inside OnCalcFields or NumbersAt see the record being computed.
DataSet::Impl::Cell DataSet::Impl::locateAny(int fi) const {
    const int col = fieldCol[size_t(fi)];
    const Store::RowContext *ctx = store->context;
    if (col < 0) {
        const int ci = fieldCalc[size_t(fi)];
        if (ci < 0) return {};
        const detail::CalcValues *values = nullptr;
        if (ctx) {
            if (ctx->calc) values = ctx->calc;
            else if (ctx->slot >= 0) values = &calcForSlot(ctx->slot);
        } else {
            ensureCalc();
            values = &calcCache;
        }
        if (!values || ci >= int(values->size())) return {};
        Cell c;
        c.calc = values;
        c.ci = ci;
        return c;
    }
    Cell c;
    if (ctx) {
        if (ctx->buffer) c.var = &(*ctx->buffer)[size_t(col)];
        else if (ctx->slot >= 0) c = Cell{&store->cols[size_t(col)], ctx->slot};
        return c;
    }
    if (state == DataSetState::Edit || state == DataSetState::Insert) {
        c.var = &buffer[size_t(col)];
        return c;
    }
    // ensureView runs first so that curSlot refers to the current view.
    ensureView();
    if (curSlot >= 0) c = Cell{&store->cols[size_t(col)], curSlot};
    return c;
}

QVariant DataSet::Impl::valueOf(const Cell &c, int fi) const {
    // Checked in this order: buffer variant, calculated value, then column. An empty Cell yields
    // an invalid QVariant.
    if (c.var) return *c.var;
    if (c.calc) return c.calc->get(size_t(c.ci), fields[size_t(fi)]->DataType());
    return c.col ? c.col->get(c.slot) : QVariant();
}

void DataSet::Impl::writeValue(int fi, const QVariant &v) {
    Field *f = fields[size_t(fi)].get();
    const int ci = fieldCalc[size_t(fi)];
    // A calculated field can be set only inside a context that carries calculated values. An index
    // past their size is ignored without error, and any other write throws.
    if (ci >= 0) {
        const Store::RowContext *ctx = store->context;
        if (ctx && ctx->calc) {
            if (ci < int(ctx->calc->size()))
                ctx->calc->set(size_t(ci), f->DataType(), detail::convertValue(f->Def(), v));
            return;
        }
        throw EDatabaseError(QString("Field '%1' cannot be modified").arg(f->FieldName()));
    }
    const int col = fieldCol[size_t(fi)];
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        throw EDatabaseError(QString("Dataset not in edit or insert mode%1")
                                 .arg(q->Name().isEmpty() ? QString() : " (" + q->Name() + ")"));
    if (col < 0) throw EDatabaseError(QString("Field '%1' has no storage").arg(f->FieldName()));
    // Conversion happens before the buffer is touched, so a conversion error leaves the record
    // unchanged.
    const QVariant converted = detail::convertValue(f->Def(), v);
    QVariant old = buffer[size_t(col)];
    buffer[size_t(col)] = converted;
    // OnValidate sees the new value in the buffer. If it throws, the old value is put back and the
    // exception passes on.
    if (f->OnValidate) {
        try {
            f->OnValidate(*f);
        } catch (...) {
            buffer[size_t(col)] = old;
            throw;
        }
    }
    modified = true;
    // Calculated values depend on the buffer, so they are dropped before OnChange runs with the
    // new value in place.
    dropCalc();
    if (f->OnChange) f->OnChange(*f);
}

// ============================================================================ moves and signals

void DataSet::Impl::emitData() {
    // None of the signals fire while disableCount is nonzero.
    if (disableCount == 0) emit q->dataChanged();
}
void DataSet::Impl::emitRecord(int row) {
    if (disableCount == 0) emit q->recordChanged(row);
}
void DataSet::Impl::emitScrolled() {
    if (disableCount == 0) emit q->scrolled(pos);
}
void DataSet::Impl::emitState() {
    if (disableCount == 0) emit q->stateChanged();
}

void DataSet::Impl::notifyDetails() {
    // Iterates over a copy, so a handler reached through emitData can change details without
    // disturbing the loop. Each detail is marked for a view rebuild and a return to its first row,
    // and the notice is passed on down its own details.
    const std::vector<Impl *> ds = details;
    for (Impl *dt : ds) {
        dt->viewValid = false;
        dt->gotoFirst = true;
        dt->dropCalc();
        for (Agg &a : dt->aggs) a.valid = false;
        dt->emitData();
        dt->notifyDetails();
    }
}

void DataSet::Impl::checkBrowse() {
    // A pending edit is posted before the cursor leaves the row; if Post throws, the move does not
    // happen.
    if (state == DataSetState::Edit || state == DataSetState::Insert) q->Post();
}

void DataSet::Impl::moveTo(int newPos) {
    checkActive();
    checkBrowse();
    ensureView();
    if (view.empty()) {
        pos = -1;
        curSlot = -1;
        return;
    }
    // The target is clamped to the view. With 10 rows, 15 becomes 9 and -3 becomes 0.
    newPos = std::clamp(newPos, 0, int(view.size()) - 1);
    // The slot comparison catches a rebuilt view that now holds a different row at the same
    // position.
    if (newPos == pos && view[size_t(newPos)] == curSlot) return;
    // BeforeScroll runs before pos changes, so an exception there leaves the cursor where it was.
    if (q->BeforeScroll) q->BeforeScroll(*q);
    pos = newPos;
    curSlot = view[size_t(newPos)];
    dropCalc();
    afterMove();
}

void DataSet::Impl::afterMove() {
    if (q->AfterScroll) q->AfterScroll(*q);
    emitScrolled();
    notifyDetails();
}

// ============================================================================ change log

void DataSet::Impl::markChanged() {
    store->changedSinceSave = true;
}

void DataSet::Impl::logEntry(LogEntry &&e) {
    if (store->logChanges) store->log.push_back(std::move(e));
    else store->savedAtLog = -1;   // no way back to the file past this change
}

void DataSet::Impl::undoEntry(const LogEntry &e) {
    // Visibility is read before the undo, because the notification depends on whether the undo
    // changed it. A negative slot skips the alive lookup.
    const bool wasAlive = e.slot >= 0 && store->alive[size_t(e.slot)];
    store->undo(e);
    switch (e.kind) {
    case LogEntry::Insert:
        if (wasAlive) store->notify(StoreListener::RowDeleted, e.slot, this);
        break;
    case LogEntry::Modify:
        if (wasAlive) store->notify(StoreListener::RowChanged, e.slot, this);
        break;
    case LogEntry::Delete:
        if (!wasAlive) store->notify(StoreListener::RowInserted, e.slot, nullptr);
        break;
    case LogEntry::Empty:
        store->notify(StoreListener::Reset, -1, this);
        break;
    }
    markChanged();
}

// ============================================================================ index helpers

std::vector<DataSet::Impl::SortKey> DataSet::Impl::parseSortKeys(const QString &names, const QString &desc,
                                                                 const QString &ci) const {
    std::vector<SortKey> keys;
    const QStringList descs = desc.split(';', Qt::SkipEmptyParts);
    const QStringList cis = ci.split(';', Qt::SkipEmptyParts);
    auto inList = [](const QStringList &l, const QString &n) {
        for (const QString &x : l)
            if (x.trimmed().compare(n, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (QString n : names.split(';', Qt::SkipEmptyParts)) {
        n = n.trimmed();
        if (n.isEmpty()) continue;
        const int fi = fieldIndex(n);
        if (fi < 0) throw EDatabaseError(QString("Field '%1' not found").arg(n));
        const int col = fieldCol[size_t(fi)];
        if (fields[size_t(fi)]->IsCalculated() || (col < 0 && store->created))
            throw EDatabaseError(QString("Field '%1' cannot be used in an index").arg(n));
        if (col < 0) continue; // the table is not laid out yet: resolved when it opens
        keys.push_back({col, inList(descs, n), inList(cis, n)});
    }
    return keys;
}

void DataSet::Impl::resolveSortKeys() {
    try {
        // A named index takes precedence over indexFieldNames. ixDescending or ixCaseInsensitive
        // applies to every field of the index by passing its whole field list. If several indexes
        // share the name, the last one wins, and if none does, the keys stay empty.
        if (!indexName.isEmpty()) {
            sortKeys.clear();
            for (const IndexDef &ix : store->indexes) {
                if (ix.name.compare(indexName, Qt::CaseInsensitive) != 0) continue;
                sortKeys = parseSortKeys(ix.fields, (ix.options & ixDescending) ? ix.fields : ix.descFields,
                                         (ix.options & ixCaseInsensitive) ? ix.fields : ix.caseInsFields);
            }
        } else {
            sortKeys = parseSortKeys(indexFieldNames, QString(), QString());
        }
    } catch (const EDatabaseError &) {
        sortKeys.clear(); // an index over fields the table no longer has: stored order
    }
}

// Throws if another row already holds row's key in any unique or primary index. Index field names
// missing from the store are skipped, and an index with none left is ignored. exceptSlot keeps an
// edited row from clashing with its own stored copy. Each index is checked by a scan of
// store->order.
void DataSet::Impl::checkUnique(const std::vector<QVariant> &row, int exceptSlot) const {
    for (const IndexDef &ix : store->indexes) {
        if (!(ix.options & (ixUnique | ixPrimary))) continue;
        std::vector<int> cols;
        for (QString n : ix.fields.split(';', Qt::SkipEmptyParts)) {
            const int c = store->colIndex(n.trimmed());
            if (c >= 0) cols.push_back(c);
        }
        if (cols.empty()) continue;
        const bool ci = ix.options & ixCaseInsensitive;
        for (int s : store->order) {
            if (s == exceptSlot) continue;
            bool same = true;
            for (int c : cols)
                if (compareCellToKey(*store, c, s, row[size_t(c)], ci) != 0) { same = false; break; }
            if (same)
                throw EDatabaseError(QString("Key violation: index '%1' already holds this key")
                                         .arg(ix.name.isEmpty() ? ix.fields : ix.name));
        }
    }
}

// ============================================================================ search

int DataSet::Impl::search(const QStringList &names, const QVariantList &values, int options) const {
    ensureView();
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    struct Key { int fi; int col; QVariant value; QString text; bool isText; };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const int fi = fieldIndex(names[i]);
        if (fi < 0) throw EDatabaseError(QString("Field '%1' not found").arg(names[i].trimmed()));
        const FieldDef &def = fields[size_t(fi)]->Def();
        const QVariant raw = i < values.size() ? values[i] : QVariant();
        Key k{fi, fieldCol[size_t(fi)], QVariant(), QString(), false};
        k.isText = def.type == FieldType::String || def.type == FieldType::Memo;
        if (k.isText) {
            if (raw.isValid() && !raw.isNull()) { k.text = raw.toString(); k.value = k.text; }
        } else {
            try {
                k.value = detail::convertValue(def, raw);
            } catch (const EDatabaseError &) {
                // A value this field cannot take can match no row, so no row is scanned.
                return -1; // a key that no value of this field can equal
            }
        }
        keys.push_back(k);
    }
    auto matchRow = [&](int slot) {
        for (const Key &k : keys) {
            QVariant cell;
            bool cellNull;
            if (k.col >= 0) cellNull = store->cols[size_t(k.col)].isNull(slot);
            else { cell = slotValue(slot, k.fi); cellNull = !cell.isValid() || cell.isNull(); }
            const bool keyNull = !k.value.isValid() || k.value.isNull();
            if (k.isText) {
                const QString &s = k.col >= 0 ? store->cols[size_t(k.col)].str[size_t(slot)] : cell.toString();
                // A null text key matches a null or empty cell.
                if (keyNull) { if (!(cellNull || s.isEmpty())) return false; continue; }
                if (cellNull && !k.text.isEmpty()) return false;
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (partial ? !s.startsWith(k.text, cs) : s.compare(k.text, cs) != 0) return false;
                continue;
            }
            // For non-text keys, null matches only null.
            if (keyNull || cellNull) { if (keyNull != cellNull) return false; continue; }
            if (k.col >= 0) {
                if (compareCellToKey(*store, k.col, slot, k.value, false) != 0) return false;
            } else if (cell != k.value) {
                return false;
            }
        }
        return true;
    };
    // Binary search when the view is ordered by exactly these leading fields.
    bool sorted = !partial && !ci && !keys.empty() && keys.size() <= sortKeys.size();
    for (size_t i = 0; sorted && i < keys.size(); ++i)
        sorted = keys[i].col >= 0 && sortKeys[i].col == keys[i].col && !sortKeys[i].desc &&
                 !keys[i].isText && !keys[i].value.isNull();
    if (sorted) {
        auto cmp = [&](int slot, int) {
            for (const Key &k : keys) {
                const int r = compareCellToKey(*store, k.col, slot, k.value, false);
                if (r != 0) return r < 0;
            }
            return false;
        };
        auto it = std::lower_bound(view.begin(), view.end(), 0, cmp);
        if (it != view.end() && matchRow(*it)) return int(it - view.begin());
        return -1;
    }
    // One non-text key on a stored column: a typed scan.
    if (keys.size() == 1 && keys[0].col >= 0 && !keys[0].isText && !keys[0].value.isNull()) {
        const detail::Column &c = store->cols[size_t(keys[0].col)];
        const QVariant &kv = keys[0].value;
        auto scan = [&](const auto &vec, auto key) {
            for (size_t i = 0; i < view.size(); ++i) {
                const size_t s = size_t(view[i]);
                if (vec[s] == key && !c.nulls[s]) return int(i);
            }
            return -1;
        };
        switch (detail::storageOf(c.type)) {
        case detail::StorageKind::I32:
            return scan(c.i32, int32_t(c.type == FieldType::Boolean ? (kv.toBool() ? 1 : 0) : kv.toInt()));
        case detail::StorageKind::I64: return scan(c.i64, int64_t(kv.toLongLong()));
        case detail::StorageKind::F64: return scan(c.f64, kv.toDouble());
        default: break;
        }
    }
    // All other cases test every view row in order.
    for (size_t i = 0; i < view.size(); ++i)
        if (matchRow(view[i])) return int(i);
    return -1;
}

} // namespace hv

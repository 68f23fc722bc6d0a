#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetFile.h"
#include "platform/dataset/DataSetImpl.h"
#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace hv {

using detail::Store;
using detail::StoreListener;
using detail::LogEntry;

std::atomic<uint64_t> detail::calcGeneration{1};

// ============================================================================ Impl basics

DataSet::Impl::Impl(DataSet *owner) : q(owner), store(std::make_shared<Store>()) {
    store->listeners.push_back(this);
}

DataSet::Impl::~Impl() {
    auto &ls = store->listeners;
    ls.erase(std::remove(ls.begin(), ls.end(), static_cast<StoreListener *>(this)), ls.end());
}

int DataSet::Impl::fieldIndex(const QString &name) const {
    auto it = byName.constFind(name.trimmed().toLower());
    return it == byName.constEnd() ? -1 : it.value();
}

FieldType DataSet::Impl::fieldType(int index) const {
    return fields[size_t(index)]->DataType();
}

void DataSet::Impl::rebuildNameIndex() {
    byName.clear();
    fieldCol.assign(fields.size(), -1);
    fieldCalc.assign(fields.size(), -1);
    fieldSlots.assign(fields.size(), FieldSlot());
    calcCount = 0;
    calcAllUnboxed = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->m_index = int(i);
        byName.insert(fields[i]->FieldName().toLower(), int(i));
        if (fields[i]->IsCalculated()) fieldCalc[i] = calcCount++;
        else fieldCol[i] = store->colIndex(fields[i]->FieldName());
        FieldSlot &f = fieldSlots[i];
        f.col = fieldCol[i];
        f.ci = fieldCalc[i];
        f.type = fields[i]->DataType();
        f.unboxed = f.ci >= 0 && detail::CalcValues::unboxed(f.type);
        if (f.ci >= 0 && !f.unboxed) calcAllUnboxed = false;
        // Where the general way would store the number as it is.
        if (f.ci >= 0 && (f.type == FieldType::Float || f.type == FieldType::DateTime)) f.takesNumber = 1 | 2;
        else if (f.ci >= 0 && f.type == FieldType::Integer) f.takesNumber = 1;
    }
    calcCache.reset(size_t(calcCount));
    rowCalcSlot = -1;
    dropCalc();
}

Field *DataSet::Impl::makeField(const FieldDef &def, bool calc) {
    FieldDef d = def;
    d.name = d.name.trimmed();
    if (d.name.isEmpty()) throw EDatabaseError("A field needs a name");
    if (fieldIndex(d.name) >= 0) throw EDatabaseError(QString("Duplicate field name '%1'").arg(d.name));
    d.kind = calc ? FieldKind::Calculated : FieldKind::Data;
    fields.push_back(std::unique_ptr<Field>(new Field(q, d, int(fields.size()))));
    Field *f = fields.back().get();
    byName.insert(d.name.toLower(), f->Index());
    return f;
}

std::vector<FieldDef> DataSet::Impl::dataDefs() const {
    std::vector<FieldDef> r;
    for (const auto &f : fields)
        if (!f->IsCalculated()) r.push_back(f->Def());
    return r;
}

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
    if (!persistent) adoptStoreLayout();
    else rebuildNameIndex();
    resolveSortKeys();
}

void DataSet::Impl::checkActive() const {
    if (!active) throw EDatabaseError(QString("Cannot perform this operation on a closed dataset%1")
                                          .arg(q->Name().isEmpty() ? QString() : " (" + q->Name() + ")"));
}

// ============================================================================ values

detail::CalcValues DataSet::Impl::computeCalc(int slot, const std::vector<QVariant> *buf,
                                              detail::CalcValues storage) const {
    detail::CalcValues out = std::move(storage);
    if (calcAllUnboxed && out.size() == size_t(calcCount))
        std::fill(out.kind.begin(), out.kind.end(), uint8_t(detail::CalcValues::Null));   // nothing boxed to free
    else
        out.reset(static_cast<size_t>(calcCount));
    if (calcCount == 0 || !q->OnCalcFields) return out;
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
    return out;
}

const detail::CalcValues &DataSet::Impl::computeRowCalc(int slot) const {
    auto *self = const_cast<Impl *>(this);
    // A change while the handler runs leaves the values stale at once.
    const uint64_t gen = detail::currentCalcGeneration();
    // Rows are fetched one after another: the previous row's storage serves the next.
    detail::CalcValues fresh = computeCalc(slot, nullptr, std::move(self->spareCalc));
    self->spareCalc = std::move(self->rowCalcCache);
    self->rowCalcCache = std::move(fresh);
    self->rowCalcSlot = slot;
    self->rowCalcGen = gen;
    return rowCalcCache;
}

void DataSet::Impl::ensureCalc() const {
    const uint64_t gen = detail::currentCalcGeneration();
    if (calcValid && calcGen == gen) return;
    auto *self = const_cast<Impl *>(this);
    detail::CalcValues fresh;
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        fresh = computeCalc(-1, &buffer, std::move(self->spareCalc));
    else if (curSlot >= 0)
        fresh = computeCalc(curSlot, nullptr, std::move(self->spareCalc));
    else
        fresh.reset(size_t(calcCount));
    self->spareCalc = std::move(self->calcCache);
    self->calcCache = std::move(fresh);
    self->calcValid = true;
    self->calcGen = gen;
}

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
    ensureView();
    if (curSlot >= 0) c = Cell{&store->cols[size_t(col)], curSlot};
    return c;
}

QVariant DataSet::Impl::valueOf(const Cell &c, int fi) const {
    if (c.var) return *c.var;
    if (c.calc) return c.calc->get(size_t(c.ci), fields[size_t(fi)]->DataType());
    return c.col ? c.col->get(c.slot) : QVariant();
}

void DataSet::Impl::writeValue(int fi, const QVariant &v) {
    Field *f = fields[size_t(fi)].get();
    const int ci = fieldCalc[size_t(fi)];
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
    const QVariant converted = detail::convertValue(f->Def(), v);
    QVariant old = buffer[size_t(col)];
    buffer[size_t(col)] = converted;
    if (f->OnValidate) {
        try {
            f->OnValidate(*f);
        } catch (...) {
            buffer[size_t(col)] = old;
            throw;
        }
    }
    modified = true;
    dropCalc();
    if (f->OnChange) f->OnChange(*f);
}

// ============================================================================ view

bool DataSet::Impl::less(int a, int b) const {
    for (const SortKey &k : sortKeys) {
        int r = store->compareCells(k.col, a, b, k.ci);
        if (k.desc) r = -r;
        if (r != 0) return r < 0;
    }
    return store->seq[size_t(a)] < store->seq[size_t(b)];
}

// Compares a stored cell with a key already converted to the column's type.
static int compareCellToKey(const Store &s, int col, int slot, const QVariant &key, bool ci) {
    const detail::Column &c = s.cols[size_t(col)];
    const bool nc = c.isNull(slot), nk = !key.isValid() || key.isNull();
    if (nc || nk) return nc == nk ? 0 : (nc ? -1 : 1);
    switch (detail::storageOf(c.type)) {
    case detail::StorageKind::I32: { auto x = c.i32[size_t(slot)]; auto y = c.type == FieldType::Boolean ? (key.toBool() ? 1 : 0) : key.toInt(); return x < y ? -1 : (x > y ? 1 : 0); }
    case detail::StorageKind::I64: { auto x = c.i64[size_t(slot)]; auto y = key.toLongLong(); return x < y ? -1 : (x > y ? 1 : 0); }
    case detail::StorageKind::F64: { auto x = c.f64[size_t(slot)]; auto y = key.toDouble(); return x < y ? -1 : (x > y ? 1 : 0); }
    case detail::StorageKind::Str: {
        const QString k = key.toString();
        const int r = QString::compare(c.str[size_t(slot)], k, Qt::CaseInsensitive);
        if (r != 0 || ci) return r;
        return QString::compare(c.str[size_t(slot)], k, Qt::CaseSensitive);
    }
    case detail::StorageKind::Bytes: {
        const QByteArray k = key.toByteArray();
        return c.bytes[size_t(slot)] < k ? -1 : (k < c.bytes[size_t(slot)] ? 1 : 0);
    }
    }
    return 0;
}

bool DataSet::Impl::masterKeys(std::vector<MasterKey> &keys) const {
    keys.clear();
    DataSet::Impl *m = master->d.get();
    if (!m->active) return false;
    const QStringList mf = masterFieldNames.split(';', Qt::SkipEmptyParts);
    QStringList df = detailFieldNames.split(';', Qt::SkipEmptyParts);
    if (df.isEmpty()) df = mf;
    if (m->state != DataSetState::Insert) {
        m->ensureView();
        if (m->curSlot < 0) return false;
    }
    for (int i = 0; i < mf.size() && i < df.size(); ++i) {
        const int mfi = m->fieldIndex(mf[i]);
        const int dfi = fieldIndex(df[i]);
        if (mfi < 0 || dfi < 0) return false;
        MasterKey k{dfi, fieldCol[size_t(dfi)], QVariant()};
        try {
            k.key = detail::convertValue(fields[size_t(dfi)]->Def(), m->readValue(mfi));
        } catch (const EDatabaseError &) {
            return false;
        }
        if (!k.key.isValid()) return false; // a null master key links no rows
        keys.push_back(k);
    }
    return true;
}

bool DataSet::Impl::matchesMaster(int slot, const std::vector<MasterKey> &keys) const {
    for (const MasterKey &k : keys) {
        if (k.col >= 0) {
            if (store->cols[size_t(k.col)].isNull(slot)) return false;
            if (compareCellToKey(*store, k.col, slot, k.key, false) != 0) return false;
        } else if (slotValue(slot, k.fi) != k.key) {
            return false;
        }
    }
    return true;
}

bool DataSet::Impl::passesMaster(int slot) const {
    if (!master) return true;
    std::vector<MasterKey> keys;
    return masterKeys(keys) && matchesMaster(slot, keys);
}

bool DataSet::Impl::passesRange(int slot) const {
    if (!rangeActive) return true;
    for (size_t i = 0; i < sortKeys.size(); ++i) {
        const SortKey &k = sortKeys[i];
        const FieldDef &def = store->defs[size_t(k.col)];
        if (int(i) < rangeStart.size()) {
            const QVariant key = detail::convertValue(def, rangeStart[int(i)]);
            int r = compareCellToKey(*store, k.col, slot, key, k.ci);
            if (k.desc) r = -r;
            if (r < 0) return false;
        }
        if (int(i) < rangeEnd.size()) {
            const QVariant key = detail::convertValue(def, rangeEnd[int(i)]);
            int r = compareCellToKey(*store, k.col, slot, key, k.ci);
            if (k.desc) r = -r;
            if (r > 0) return false;
        }
    }
    return true;
}

bool DataSet::Impl::passesFilter(int slot) const {
    if (!filtered) return true;
    // A stored row as the filter expression sees it.
    class SlotRow : public FilterRow {
    public:
        SlotRow(const Impl *impl, int slot) : m_impl(impl), m_slot(slot) {}
        QVariant value(int fieldIndex) const override { return m_impl->slotValue(m_slot, fieldIndex); }
    private:
        const Impl *m_impl;
        int m_slot;
    };
    if (filterExpr && !filterExpr->matches(SlotRow(this, slot), filterOptions)) return false;
    if (q->OnFilterRecord) {
        bool accept = true;
        Store::RowContext ctx;
        ctx.slot = slot;
        const Store::RowContext *prev = store->context;
        store->context = &ctx;
        try {
            q->OnFilterRecord(*q, accept);
        } catch (...) {
            store->context = prev;
            throw;
        }
        store->context = prev;
        if (!accept) return false;
    }
    return true;
}

bool DataSet::Impl::passes(int slot) const {
    return passesMaster(slot) && passesRange(slot) && passesFilter(slot);
}

void DataSet::Impl::parseFilter() {
    filterExpr.reset();
    if (filterText.trimmed().isEmpty()) return;
    filterExpr = FilterExpression::parse(filterText, *this, formatSettings());
}

void DataSet::Impl::rebuildView() {
    detail::calcInputsChanged();
    view.clear();
    if (!active) { viewValid = true; pos = -1; curSlot = -1; return; }
    const bool any = master || rangeActive || filtered;
    if (!any) {
        view = store->order;
    } else {
        view.reserve(store->order.size());
        if (filtered && !filterExpr && !filterText.trimmed().isEmpty()) parseFilter();
        std::vector<MasterKey> keys;
        const bool linked = !master || masterKeys(keys);
        if (linked)
            for (int s : store->order)
                if ((!master || matchesMaster(s, keys)) && passesRange(s) && passesFilter(s)) view.push_back(s);
    }
    if (!sortKeys.empty())
        std::sort(view.begin(), view.end(), [this](int a, int b) { return less(a, b); });
    viewValid = true;
    if (gotoFirst) {
        gotoFirst = false;
        pos = view.empty() ? -1 : 0;
        curSlot = view.empty() ? -1 : view[0];
        bof = true;
        eof = view.empty();
        dropCalc();
        return;
    }
    fixPosition();
}

void DataSet::Impl::fixPosition() {
    if (view.empty()) {
        pos = -1;
        curSlot = -1;
        bof = eof = true;
        dropCalc();
        return;
    }
    if (curSlot >= 0 && pos >= 0 && pos < int(view.size()) && view[size_t(pos)] == curSlot) return;
    int found = curSlot >= 0 ? findInView(curSlot) : -1;
    if (found >= 0) {
        pos = found;
    } else {
        pos = std::clamp(pos, 0, int(view.size()) - 1);
        curSlot = view[size_t(pos)];
        dropCalc();
    }
}

int DataSet::Impl::findInView(int slot) const {
    if (!viewValid) return -1;
    if (!sortKeys.empty() && slot >= 0 && slot < store->slotCount) {
        // The row's values are unchanged since it was placed: binary search first.
        auto it = std::lower_bound(view.begin(), view.end(), slot, [this](int a, int b) { return less(a, b); });
        if (it != view.end() && *it == slot) return int(it - view.begin());
    } else if (sortKeys.empty() && slot >= 0 && slot < store->slotCount) {
        auto it = std::lower_bound(view.begin(), view.end(), slot,
                                   [this](int a, int b) { return store->seq[size_t(a)] < store->seq[size_t(b)]; });
        if (it != view.end() && *it == slot) return int(it - view.begin());
    }
    auto it = std::find(view.begin(), view.end(), slot);
    return it == view.end() ? -1 : int(it - view.begin());
}

void DataSet::Impl::placeInView(int slot) {
    auto it = std::upper_bound(view.begin(), view.end(), slot, [this](int a, int b) { return less(a, b); });
    view.insert(it, slot);
}

// Whether a change of these columns can move a row in this view or take it in or out.
bool DataSet::Impl::orderOrSelectionUses(const std::vector<int> &cols) const {
    auto changed = [&](int col) { return std::find(cols.begin(), cols.end(), col) != cols.end(); };
    for (const SortKey &k : sortKeys)
        if (changed(k.col)) return true;
    if (filtered) {
        if (q->OnFilterRecord) return true;
        if (filterExpr) {
            for (int fi : filterExpr->fieldsUsed()) {
                if (fi < 0 || fi >= int(fields.size())) return true;
                const int col = fieldCol[size_t(fi)];
                if (col < 0 || changed(col)) return true; // calculated fields may follow any column
            }
        } else if (!filterText.trimmed().isEmpty()) {
            return true;
        }
    }
    if (master) {
        QStringList df = detailFieldNames.split(';', Qt::SkipEmptyParts);
        if (df.isEmpty()) df = masterFieldNames.split(';', Qt::SkipEmptyParts);
        for (const QString &n : df) {
            const int fi = fieldIndex(n);
            if (fi < 0 || fieldCol[size_t(fi)] < 0 || changed(fieldCol[size_t(fi)])) return true;
        }
    }
    return false;
}

void DataSet::Impl::invalidateView(bool toFirst) {
    viewValid = false;
    if (toFirst) gotoFirst = true;
    dropCalc();
    for (Agg &a : aggs) a.valid = false;
    emitData();
    notifyDetails();
}

// A change made through any cursor of the store.
void DataSet::Impl::storeChanged(Kind kind, int slot, StoreListener *origin) {
    detail::calcInputsChanged();
    for (Agg &a : aggs) a.valid = false;
    const bool mine = origin == this;
    if (kind == Layout) {
        mapFieldsToStore();
        viewValid = false;
        gotoFirst = true;
        emitData();
        notifyDetails();
        return;
    }
    if (kind == Reset || !viewValid) {
        if (kind == Reset) {
            viewValid = false;
            gotoFirst = true;
        }
        viewValid = false;
        dropCalc();
        if (mine && kind == RowInserted) { curSlot = slot; pos = -1; }
        emitData();
        notifyDetails();
        return;
    }
    const int oldPos = pos;
    const int oldSlot = curSlot;
    switch (kind) {
    case RowInserted: {
        if (passes(slot)) placeInView(slot);
        if (mine) curSlot = slot;
        break;
    }
    case RowDeleted: {
        auto it = std::find(view.begin(), view.end(), slot);
        if (it != view.end()) {
            const int i = int(it - view.begin());
            view.erase(it);
            if (slot == curSlot) {
                if (i < int(view.size())) {
                    pos = i;
                    curSlot = view[size_t(i)];
                    eof = false;
                } else {
                    pos = int(view.size()) - 1;
                    curSlot = pos >= 0 ? view[size_t(pos)] : -1;
                    eof = true;
                }
                bof = view.empty();
                dropCalc();
            } else if (i < pos) {
                --pos;
            }
        }
        break;
    }
    case RowChanged: {
        if (store->changedCols && !orderOrSelectionUses(*store->changedCols)) {
            // Same place, same membership: only the values changed.
            if (slot == curSlot) dropCalc();
            if (disableCount == 0) {
                const int i = findInView(slot);
                if (i >= 0) emitRecord(i);
            }
            if (slot == curSlot) notifyDetails();
            return;
        }
        auto it = std::find(view.begin(), view.end(), slot);
        const int before = it == view.end() ? -1 : int(it - view.begin());
        if (before >= 0) view.erase(it);
        const bool keep = passes(slot);
        if (keep) placeInView(slot);
        if (slot == curSlot) dropCalc();
        if (before >= 0 && keep && findInView(slot) == before) {
            fixPosition();
            emitRecord(before);
            // The current row's values changed in place (an undo, another cursor): details follow.
            if (slot == curSlot) notifyDetails();
            return;
        }
        if (slot == curSlot && !keep) {
            // The current row left the view: the row after it takes its place.
            if (before >= 0 && before < int(view.size())) {
                pos = before;
                curSlot = view[size_t(before)];
            } else {
                pos = int(view.size()) - 1;
                curSlot = pos >= 0 ? view[size_t(pos)] : -1;
            }
        }
        break;
    }
    default:
        break;
    }
    fixPosition();
    emitData();
    if (curSlot != oldSlot) {
        dropCalc();
        if (!mine) emitScrolled();
        notifyDetails();
    } else if (pos != oldPos && !mine) {
        emitScrolled();
    } else if (slot == curSlot) {
        notifyDetails();
    }
}

// ============================================================================ moves and signals

void DataSet::Impl::emitData() {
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
    newPos = std::clamp(newPos, 0, int(view.size()) - 1);
    if (newPos == pos && view[size_t(newPos)] == curSlot) return;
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
}

void DataSet::Impl::undoEntry(const LogEntry &e) {
    switch (e.kind) {
    case LogEntry::Insert:
        if (store->alive[size_t(e.slot)]) {
            store->removeFromOrder(e.slot);
            store->notify(StoreListener::RowDeleted, e.slot, this);
        }
        break;
    case LogEntry::Modify:
        for (size_t i = 0; i < e.changedCols.size() && i < e.oldValues.size(); ++i)
            store->cols[size_t(e.changedCols[i])].set(e.slot, e.oldValues[i]);
        if (store->alive[size_t(e.slot)]) store->notify(StoreListener::RowChanged, e.slot, this);
        break;
    case LogEntry::Delete:
        if (!store->alive[size_t(e.slot)]) {
            store->insertIntoOrder(e.slot);
            store->notify(StoreListener::RowInserted, e.slot, nullptr);
        }
        break;
    case LogEntry::Empty:
        for (int s : e.rowSlots) store->alive[size_t(s)] = 1;
        store->rebuildOrder();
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
                if (keyNull) { if (!(cellNull || s.isEmpty())) return false; continue; }
                if (cellNull && !k.text.isEmpty()) return false;
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (partial ? !s.startsWith(k.text, cs) : s.compare(k.text, cs) != 0) return false;
                continue;
            }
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
    for (size_t i = 0; i < view.size(); ++i)
        if (matchRow(view[i])) return int(i);
    return -1;
}

// ============================================================================ Field

// A calculated-field handler reads and sets the numbers of the record being computed
// row after row: those take the quick way (DataSet::Impl::contextNumber), the rest this one.

bool Field::IsNull() const {
    bool isNull = false;
    if (m_owner->d->contextIsNull(m_index, isNull)) return isNull;
    return isNullSlow();
}

bool Field::isNullSlow() const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    if (c.col) return c.col->isNull(c.slot);
    if (c.calc) return c.calc->isNull(size_t(c.ci));
    return !c.var || !c.var->isValid() || c.var->isNull();
}
QVariant Field::Value() const { return m_owner->d->readValue(m_index); }
void Field::SetValue(const QVariant &v) { m_owner->d->writeValue(m_index, v); }
void Field::Clear() { SetValue(QVariant()); }

QString Field::AsString() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::Memo: return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(v.toLongLong());
    case FieldType::Float: return FloatToStr(v.toDouble());
    case FieldType::Boolean: return v.toBool() ? "True" : "False";
    case FieldType::DateTime: return DateTimeToStr(v.toDouble());
    case FieldType::Date: return DateToStr(v.toDouble());
    case FieldType::Time: return TimeToStr(v.toDouble());
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    }
    return v.toString();
}

void Field::SetAsString(const QString &s) {
    if (OnSetText) {
        OnSetText(*this, s);
        return;
    }
    if (s.isEmpty() && m_def.type != FieldType::String && m_def.type != FieldType::Memo) SetValue(QVariant());
    else SetValue(QVariant(s));
}

int Field::AsInteger() const {
    if (m_def.type == FieldType::Integer || m_def.type == FieldType::Boolean) {
        double number = 0;
        if (m_owner->d->contextNumber(m_index, number)) return int(number);
    }
    return asIntegerSlow();
}

int Field::asIntegerSlow() const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    if (c.col && c.col->type == FieldType::Integer) return c.col->nulls[size_t(c.slot)] ? 0 : c.col->i32[size_t(c.slot)];
    if (c.calc) {
        switch (c.calc->kind[size_t(c.ci)]) {
        case detail::CalcValues::Null: return 0;
        case detail::CalcValues::Number: {
            const double number = c.calc->num[size_t(c.ci)];
            return m_def.type == FieldType::Integer || m_def.type == FieldType::Boolean ? int(number) : int(Round(number));
        }
        default: break;
        }
    }
    const QVariant v = m_owner->d->valueOf(c, m_index);
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return int(Round(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int r = v.toString().trimmed().toInt(&ok);
        if (!ok) throw EDatabaseError(QString("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    return v.toInt();
}

// The boxed ways apart, so that the quick ones stay small.
[[gnu::noinline]] static void setBoxed(Field &f, int v) { f.SetValue(QVariant(v)); }
[[gnu::noinline]] static void setBoxed(Field &f, double v) { f.SetValue(QVariant(v)); }

void Field::SetAsInteger(int v) {
    if (!m_owner->d->writeCalcNumber(m_index, v, true)) setBoxed(*this, v);
}

int64_t Field::AsLargeInt() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return Round(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qlonglong r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw EDatabaseError(QString("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    return v.toLongLong();
}
void Field::SetAsLargeInt(int64_t v) { SetValue(QVariant(qlonglong(v))); }

double Field::AsFloat() const {
    double number = 0;
    if (m_owner->d->contextNumber(m_index, number)) return number;
    return asNumberSlow(false);
}

double Field::asNumberSlow(bool dateTime) const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    if (c.col) {
        const size_t s = size_t(c.slot);
        switch (detail::storageOf(c.col->type)) {
        case detail::StorageKind::I32: return c.col->nulls[s] ? 0.0 : double(c.col->i32[s]);
        case detail::StorageKind::I64: return c.col->nulls[s] ? 0.0 : double(c.col->i64[s]);
        case detail::StorageKind::F64: return c.col->nulls[s] ? 0.0 : c.col->f64[s];
        default: break;
        }
    }
    if (c.calc) {
        switch (c.calc->kind[size_t(c.ci)]) {
        case detail::CalcValues::Null: return 0.0;
        case detail::CalcValues::Number: return c.calc->num[size_t(c.ci)];
        default: break;
        }
    }
    const QVariant v = m_owner->d->valueOf(c, m_index);
    if (!v.isValid() || v.isNull()) return 0.0;
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (dateTime ? !TryStrToDateTime(v.toString().trimmed(), d) : !TryStrToFloat(v.toString().trimmed(), d))
            throw EDatabaseError(QString(dateTime ? "'%1' is not a valid date and time"
                                                  : "'%1' is not a valid floating-point value")
                                         .arg(v.toString()));
        return d;
    }
    return v.toDouble();
}
void Field::SetAsFloat(double v) {
    if (!m_owner->d->writeCalcNumber(m_index, v, false)) setBoxed(*this, v);
}

bool Field::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare("true", Qt::CaseInsensitive) == 0 || s == "1";
    }
    return v.toDouble() != 0.0 || v.toBool();
}
void Field::SetAsBoolean(bool v) { SetValue(QVariant(v)); }

TDateTime Field::AsDateTime() const {
    double number = 0;
    if (m_owner->d->contextNumber(m_index, number)) return number;
    return asNumberSlow(true);
}
void Field::SetAsDateTime(TDateTime v) {
    if (!m_owner->d->writeCalcNumber(m_index, v, false)) setBoxed(*this, double(v));
}

QByteArray Field::AsBytes() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QByteArray();
    if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
    return v.toByteArray();
}
void Field::SetAsBytes(const QByteArray &v) { SetValue(QVariant(v)); }

QString Field::DisplayText() const {
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, true);
        return t;
    }
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    if (!m_def.displayFormat.isEmpty()) {
        switch (m_def.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float: return FormatFloat(m_def.displayFormat, v.toDouble());
        case FieldType::DateTime:
        case FieldType::Date:
        case FieldType::Time: return FormatDateTime(m_def.displayFormat, v.toDouble());
        default: break;
        }
    }
    return AsString();
}

// ============================================================================ quick numbers

void DataSet::ReadNumbers(const int *fieldIndexes, int count, double *values, bool *nulls) const {
    const Impl &x = *d;
    const size_t fieldCount = x.fieldSlots.size();
    const Store::RowContext *ctx = x.store->context;
    // A stored row being computed: its cells straight from their columns.
    const bool storedRow = ctx && !ctx->buffer && ctx->slot >= 0;
    const detail::CalcValues *calc = ctx ? ctx->calc : nullptr;
    for (int i = 0; i < count; ++i) {
        const int fi = fieldIndexes[i];
        if (size_t(fi) >= fieldCount) throw EDatabaseError(QString("Field index %1 out of range").arg(fi));
        const Impl::FieldSlot &f = x.fieldSlots[size_t(fi)];
        double value = 0.0;
        bool isNull = true;
        bool done = false;
        if (f.col >= 0 && storedRow) {
            const detail::Column &c = x.store->cols[size_t(f.col)];
            const size_t s = size_t(ctx->slot);
            isNull = c.nulls[s] != 0;
            done = true;
            // Rows are mostly read in stored order, through more columns than the hardware
            // follows on its own: ask for the cells a few rows on.
            constexpr size_t ahead = 16;
            if (s + 4 * ahead < c.nulls.size()) __builtin_prefetch(c.nulls.data() + s + 4 * ahead);
            switch (detail::storageOf(c.type)) {
            case detail::StorageKind::I32:
                if (s + ahead < c.i32.size()) __builtin_prefetch(c.i32.data() + s + ahead);
                value = isNull ? 0.0 : double(c.i32[s]);
                break;
            case detail::StorageKind::I64: value = isNull ? 0.0 : double(c.i64[s]); break;
            case detail::StorageKind::F64:
                if (s + ahead < c.f64.size()) __builtin_prefetch(c.f64.data() + s + ahead);
                value = isNull ? 0.0 : c.f64[s];
                break;
            default: done = false; break;
            }
        } else if (f.ci >= 0 && calc && size_t(f.ci) < calc->size()) {
            switch (calc->kind[size_t(f.ci)]) {
            case detail::CalcValues::Null: done = true; break;
            case detail::CalcValues::Number: value = calc->num[size_t(f.ci)]; isNull = false; done = true; break;
            default: break;
            }
        }
        if (!done) {
            const Field &field = *x.fields[size_t(fi)];
            isNull = field.IsNull();
            const bool dateTime = f.type == FieldType::DateTime || f.type == FieldType::Date || f.type == FieldType::Time;
            value = dateTime ? field.AsDateTime() : field.AsFloat();
        }
        values[i] = value;
        if (nulls) nulls[i] = isNull;
    }
}

void DataSet::SetCalcNumbers(const int *fieldIndexes, const double *values, int count) {
    Impl &x = *d;
    const Store::RowContext *ctx = x.store->context;
    detail::CalcValues *calc = ctx ? ctx->calc : nullptr;
    for (int i = 0; i < count; ++i) {
        const int fi = fieldIndexes[i];
        if (size_t(fi) >= x.fieldSlots.size()) throw EDatabaseError(QString("Field index %1 out of range").arg(fi));
        const Impl::FieldSlot &f = x.fieldSlots[size_t(fi)];
        const double v = values[i];
        if (calc && size_t(f.ci) < calc->size()) {
            // As SetAsFloat keeps it; on an integer field a whole number in range is what the
            // general way sets too.
            if (f.takesNumber & 2) {
                calc->setNumber(size_t(f.ci), v);
                continue;
            }
            if ((f.takesNumber & 1) && v >= -2147483648.0 && v <= 2147483647.0 && v == std::trunc(v)) {
                calc->setNumber(size_t(f.ci), double(int(v)));
                continue;
            }
        }
        x.fields[size_t(fi)]->SetAsFloat(v);
    }
}

// ============================================================================ DataSet

DataSet::DataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

DataSet::~DataSet() {
    // Detach from a master and from details.
    if (d->master) {
        auto &ds = d->master->d->details;
        ds.erase(std::remove(ds.begin(), ds.end(), d.get()), ds.end());
    }
    for (Impl *dt : d->details) dt->master = nullptr;
    if (d->active && !d->fileName.isEmpty()) {
        try {
            Close();
        } catch (const std::exception &e) {
            qWarning("Table %s could not be saved when closed: %s", qPrintable(d->fileName), e.what());
        }
    }
}

// ---- fields

Field *DataSet::AddField(const FieldDef &def) {
    if (def.kind == FieldKind::Calculated) return AddCalcField(def.name, def.type, def.size);
    if (d->active) throw EDatabaseError("Cannot add a field to an open dataset");
    Field *f = d->makeField(def, false);
    d->persistent = true;
    d->rebuildNameIndex();
    return f;
}

Field *DataSet::AddField(const QString &name, FieldType type, int size) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    return AddField(def);
}

Field *DataSet::AddCalcField(const QString &name, FieldType type, int size) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    Field *f = d->makeField(def, true);
    d->rebuildNameIndex();
    return f;
}

bool DataSet::HasPersistentFields() const { return d->persistent; }
int DataSet::FieldCount() const { return int(d->fields.size()); }
Field *DataSet::Fields(int i) const {
    if (i < 0 || i >= int(d->fields.size())) throw EDatabaseError(QString("Field index %1 out of range").arg(i));
    return d->fields[size_t(i)].get();
}
Field *DataSet::FieldByName(const QString &name) const {
    Field *f = FindField(name);
    if (!f) throw EDatabaseError(QString("Field '%1' not found").arg(name.trimmed()));
    return f;
}
Field *DataSet::FindField(const QString &name) const {
    const int i = d->fieldIndex(name);
    return i < 0 ? nullptr : d->fields[size_t(i)].get();
}
QStringList DataSet::FieldNames() const {
    QStringList r;
    for (const auto &f : d->fields) r << f->FieldName();
    return r;
}
std::vector<FieldDef> DataSet::FieldDefs() const {
    std::vector<FieldDef> r;
    for (const auto &f : d->fields) r.push_back(f->Def());
    return r;
}

// ---- open and close

void DataSet::CreateDataSet() {
    const std::vector<FieldDef> defs = d->dataDefs();
    if (defs.empty()) throw EDatabaseError("Cannot create a table without fields");
    if (d->active) Close();
    Store &s = *d->store;
    const QString unreadable = s.unreadablePath;
    s.setLayout(defs);
    s.created = true;
    s.changedSinceSave = false;
    s.unreadablePath = unreadable;
    d->rebuildNameIndex();
    d->active = true;
    d->state = DataSetState::Browse;
    d->buffer.clear();
    s.notify(StoreListener::Layout, -1, nullptr);
    d->viewValid = false;
    d->gotoFirst = true;
    if (AfterOpen) AfterOpen(*this);
    d->emitState();
}

void DataSet::Open() {
    if (d->active) return;
    if (BeforeOpen) BeforeOpen(*this);
    if (d->store->created) {
        d->active = true;
        d->state = DataSetState::Browse;
        d->viewValid = false;
        d->gotoFirst = true;
        d->dropCalc();
    } else if (!d->fileName.isEmpty() && FileExists(d->fileName)) {
        LoadFromFile(d->fileName);
        return;
    } else if (!d->dataDefs().empty()) {
        CreateDataSet();
        return;
    } else {
        throw EDatabaseError("Missing data provider or data packet");
    }
    if (AfterOpen) AfterOpen(*this);
    d->emitData();
    d->emitState();
}

void DataSet::Close() {
    if (!d->active) return;
    if (BeforeClose) BeforeClose(*this);
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    if (!d->fileName.isEmpty() && (d->store->changedSinceSave || (d->writeMissingFile && !FileExists(d->fileName))))
        SaveToFile(d->fileName);
    d->active = false;
    d->state = DataSetState::Inactive;
    d->view.clear();
    d->viewValid = false;
    d->pos = -1;
    d->curSlot = -1;
    d->dropCalc();
    d->notifyDetails();
    if (AfterClose) AfterClose(*this);
    d->emitData();
    d->emitState();
}

bool DataSet::Active() const { return d->active; }
DataSetState DataSet::State() const { return d->state; }

void DataSet::EmptyDataSet() {
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    Store &s = *d->store;
    if (!s.logChanges && s.log.empty()) {
        // Nothing can bring the rows back: free them.
        const std::vector<FieldDef> defs = s.defs;
        const QString unreadable = s.unreadablePath;
        const bool logging = s.logChanges;
        std::vector<IndexDef> ix = s.indexes;
        QString stored = s.storedIndexFieldNames;
        s.setLayout(defs);
        s.indexes = ix;
        s.storedIndexFieldNames = stored;
        s.unreadablePath = unreadable;
        s.logChanges = logging;
    } else {
        LogEntry e;
        e.kind = LogEntry::Empty;
        e.rowSlots = s.order;
        for (int slot : s.order) s.alive[size_t(slot)] = 0;
        s.order.clear();
        d->logEntry(std::move(e));
    }
    d->markChanged();
    s.notify(StoreListener::Reset, -1, d.get());
}

// ---- navigation

void DataSet::First() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    d->moveTo(0);
    d->bof = true;
    d->eof = d->view.empty();
}

void DataSet::Last() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    d->moveTo(int(d->view.size()) - 1);
    d->eof = true;
    d->bof = d->view.empty();
}

void DataSet::Next() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    if (d->pos + 1 < int(d->view.size())) {
        d->moveTo(d->pos + 1);
        d->eof = false;
    } else {
        d->eof = true;
    }
    d->bof = d->view.empty();
}

void DataSet::Prior() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    if (d->pos > 0) {
        d->moveTo(d->pos - 1);
        d->bof = false;
    } else {
        d->bof = true;
    }
    d->eof = d->view.empty();
}

int DataSet::MoveBy(int distance) {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    if (d->view.empty()) {
        d->eof = d->bof = true;
        return 0;
    }
    const int from = d->pos;
    const int to = std::clamp(from + distance, 0, int(d->view.size()) - 1);
    d->moveTo(to);
    d->eof = distance > 0 && from + distance > to;
    d->bof = distance < 0 && from + distance < to;
    return to - from;
}

bool DataSet::Eof() const {
    if (!d->active) return true;
    d->ensureView();
    return d->eof || d->view.empty();
}

bool DataSet::Bof() const {
    if (!d->active) return true;
    d->ensureView();
    return d->bof || d->view.empty();
}

int DataSet::RecNo() const {
    if (!d->active || d->state == DataSetState::Insert) return -1;
    d->ensureView();
    return d->view.empty() ? -1 : d->pos + 1;
}

void DataSet::SetRecNo(int recNo) {
    d->checkActive();
    d->ensureView();
    d->moveTo(recNo - 1);
    d->eof = d->bof = false;
}

void DataSet::SetWriteMissingFile(bool on) { d->writeMissingFile = on; }

int DataSet::StoredRecordCount() const { return d->active ? int(d->store->order.size()) : 0; }

int DataSet::RecordCount() const {
    if (!d->active) return 0;
    d->ensureView();
    return int(d->view.size());
}

bool DataSet::IsEmpty() const {
    if (!d->active) return true;
    if (d->state == DataSetState::Insert) return false;
    d->ensureView();
    return d->view.empty();
}

// ---- editing

void DataSet::Append() {
    d->checkActive();
    d->checkBrowse();
    if (BeforeInsert) BeforeInsert(*this);
    d->ensureView();
    d->buffer.assign(d->store->cols.size(), QVariant());
    d->appending = true;
    d->insertBefore = -1;
    d->editSlot = -1;
    d->state = DataSetState::Insert;
    d->modified = false;
    d->dropCalc();
    // A detail's new row takes the master's link values.
    if (d->master && d->master->Active()) {
        const QStringList mf = d->masterFieldNames.split(';', Qt::SkipEmptyParts);
        QStringList df = d->detailFieldNames.split(';', Qt::SkipEmptyParts);
        if (df.isEmpty()) df = mf;
        for (int i = 0; i < mf.size() && i < df.size(); ++i) {
            Field *mfld = d->master->FindField(mf[i].trimmed());
            Field *dfld = FindField(df[i].trimmed());
            if (mfld && dfld && !dfld->IsCalculated())
                d->buffer[size_t(d->fieldCol[size_t(dfld->Index())])] = detail::convertValue(dfld->Def(), mfld->Value());
        }
    }
    if (OnNewRecord) OnNewRecord(*this);
    d->modified = false;
    if (AfterInsert) AfterInsert(*this);
    d->emitState();
}

void DataSet::Insert() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    const int before = d->curSlot;
    Append();
    d->appending = before < 0;
    d->insertBefore = before;
}

void DataSet::Edit() {
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) return;
    d->ensureView();
    if (d->view.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    d->store->readRow(d->curSlot, d->buffer);
    d->editSlot = d->curSlot;
    d->state = DataSetState::Edit;
    d->modified = false;
    d->dropCalc();
    if (AfterEdit) AfterEdit(*this);
    d->emitState();
}

void DataSet::Post() {
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert) return;
    if (BeforePost) BeforePost(*this);
    for (const auto &f : d->fields) {
        if (f->IsCalculated() || !f->Def().required) continue;
        const QVariant &v = d->buffer[size_t(d->fieldCol[size_t(f->Index())])];
        if (!v.isValid() || v.isNull()) throw EDatabaseError(QString("Field '%1' must have a value").arg(f->FieldName()));
    }
    Store &s = *d->store;
    if (d->state == DataSetState::Insert) {
        d->checkUnique(d->buffer, -1);
        int64_t seqValue;
        if (!d->appending && d->insertBefore >= 0 && d->insertBefore < s.slotCount && s.alive[size_t(d->insertBefore)])
            seqValue = s.seqBefore(d->insertBefore);
        else
            seqValue = s.seqForAppend();
        const int slot = s.newSlot(seqValue);
        s.writeRow(slot, d->buffer);
        s.insertIntoOrder(slot);
        LogEntry e;
        e.kind = LogEntry::Insert;
        e.slot = slot;
        d->logEntry(std::move(e));
        d->markChanged();
        d->state = DataSetState::Browse;
        d->buffer.clear();
        d->dropCalc();
        d->curSlot = slot;
        s.notify(StoreListener::RowInserted, slot, d.get());
        d->ensureView();
        const int i = d->findInView(slot);
        if (i >= 0) d->pos = i;
        else d->fixPosition();
    } else {
        const int slot = d->editSlot;
        if (slot < 0 || slot >= s.slotCount || !s.alive[size_t(slot)]) {
            d->state = DataSetState::Browse;
            d->buffer.clear();
            throw EDatabaseError("Record not found: it was deleted through another cursor");
        }
        d->checkUnique(d->buffer, slot);
        LogEntry e;
        e.kind = LogEntry::Modify;
        e.slot = slot;
        std::vector<int> changedCols;
        for (size_t c = 0; c < s.cols.size() && c < d->buffer.size(); ++c) {
            QVariant old = s.cols[c].get(slot);
            if (old != d->buffer[c] || old.isNull() != d->buffer[c].isNull()) {
                changedCols.push_back(int(c));
                if (s.logChanges) e.oldValues.push_back(std::move(old));
            }
        }
        if (s.logChanges) e.changedCols = changedCols;
        for (int c : changedCols) s.cols[size_t(c)].set(slot, d->buffer[size_t(c)]);
        d->logEntry(std::move(e));
        d->markChanged();
        d->state = DataSetState::Browse;
        d->buffer.clear();
        d->dropCalc();
        s.changedCols = &changedCols;
        try {
            s.notify(StoreListener::RowChanged, slot, d.get());
        } catch (...) {
            s.changedCols = nullptr;
            throw;
        }
        s.changedCols = nullptr;
        d->ensureView();
        const int i = d->findInView(slot);
        if (i >= 0) { d->pos = i; d->curSlot = slot; }
    }
    d->modified = false;
    d->editSlot = -1;
    if (AfterPost) AfterPost(*this);
    d->emitState();
    d->emitScrolled();
    d->notifyDetails();
}

void DataSet::Cancel() {
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    d->state = DataSetState::Browse;
    d->buffer.clear();
    d->modified = false;
    d->editSlot = -1;
    d->dropCalc();
    if (AfterCancel) AfterCancel(*this);
    d->emitState();
}

void DataSet::Delete() {
    d->checkActive();
    if (d->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (d->state == DataSetState::Edit) Cancel();
    d->ensureView();
    if (d->view.empty() || d->curSlot < 0)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    if (BeforeDelete) BeforeDelete(*this);
    Store &s = *d->store;
    const int slot = d->curSlot;
    s.removeFromOrder(slot);
    LogEntry e;
    e.kind = LogEntry::Delete;
    e.slot = slot;
    d->logEntry(std::move(e));
    d->markChanged();
    s.notify(StoreListener::RowDeleted, slot, d.get());
    if (AfterDelete) AfterDelete(*this);
    d->emitScrolled();
}

void DataSet::CheckBrowseMode() {
    d->checkActive();
    d->checkBrowse();
}

bool DataSet::Modified() const { return d->modified; }

void DataSet::AppendRecord(const QVariantList &values) {
    Append();
    try {
        int vi = 0;
        for (const auto &f : d->fields) {
            if (f->IsCalculated()) continue;
            if (vi >= values.size()) break;
            f->SetValue(values[vi++]);
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---- search

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, int options) {
    d->checkActive();
    d->checkBrowse();
    const QStringList names = keyFields.split(';', Qt::SkipEmptyParts);
    QVariantList values;
    if (names.size() > 1 && keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
    else values << keyValues;
    const int i = d->search(names, values, options);
    if (i < 0) return false;
    d->moveTo(i);
    d->eof = d->bof = false;
    return true;
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) {
    d->checkActive();
    d->checkBrowse();
    const QStringList names = keyFields.split(';', Qt::SkipEmptyParts);
    QVariantList values;
    if (names.size() > 1 && keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
    else values << keyValues;
    const QStringList results = resultFields.split(';', Qt::SkipEmptyParts);
    std::vector<int> rfi;
    for (const QString &r : results) rfi.push_back(FieldByName(r)->Index());
    const int i = d->search(names, values, 0);
    if (i < 0) return QVariant();
    const int slot = d->view[size_t(i)];
    if (rfi.size() == 1) return d->slotValue(slot, rfi[0]);
    QVariantList out;
    for (int fi : rfi) out << d->slotValue(slot, fi);
    return out;
}

// ---- bookmarks

Bookmark DataSet::GetBookmark() const {
    if (!d->active) return -1;
    d->ensureView();
    return d->curSlot;
}

void DataSet::GotoBookmark(Bookmark b) {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    const int i = (b >= 0 && b < d->store->slotCount && d->store->alive[size_t(b)]) ? d->findInView(int(b)) : -1;
    if (i < 0) throw EDatabaseError("Record not found");
    d->moveTo(i);
    d->eof = d->bof = false;
}

bool DataSet::BookmarkValid(Bookmark b) const {
    if (!d->active || b < 0 || b >= d->store->slotCount || !d->store->alive[size_t(b)]) return false;
    d->ensureView();
    return d->findInView(int(b)) >= 0;
}

int DataSet::CompareBookmarks(Bookmark a, Bookmark b) const {
    if (a == b) return 0;
    d->ensureView();
    const int ia = a >= 0 ? d->findInView(int(a)) : -1;
    const int ib = b >= 0 ? d->findInView(int(b)) : -1;
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : 1;
    return a < b ? -1 : 1;
}

// ---- indexes

QString DataSet::IndexFieldNames() const { return d->indexFieldNames; }

void DataSet::SetIndexFieldNames(const QString &names) {
    if (d->active) d->checkBrowse();
    d->sortKeys = d->parseSortKeys(names, QString(), QString());
    d->indexFieldNames = names;
    d->indexName.clear();
    d->rangeActive = false;
    d->invalidateView(false);
}

void DataSet::AddIndex(const IndexDef &def) {
    d->parseSortKeys(def.fields, def.descFields, def.caseInsFields); // validates the names
    Store &s = *d->store;
    for (const IndexDef &ix : s.indexes)
        if (!def.name.isEmpty() && ix.name.compare(def.name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QString("Index '%1' already exists").arg(def.name));
    s.indexes.push_back(def);
    if (def.options & (ixUnique | ixPrimary)) {
        // The rows already there must satisfy it.
        try {
            for (int slot : s.order) d->checkUnique(s.rowValues(slot), slot);
        } catch (...) {
            s.indexes.pop_back();
            throw;
        }
    }
}

void DataSet::DeleteIndex(const QString &name) {
    auto &ix = d->store->indexes;
    auto it = std::find_if(ix.begin(), ix.end(), [&](const IndexDef &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == ix.end()) throw EDatabaseError(QString("Index '%1' not found").arg(name));
    ix.erase(it);
    if (d->indexName.compare(name, Qt::CaseInsensitive) == 0) SetIndexFieldNames(QString());
}

QString DataSet::IndexName() const { return d->indexName; }

void DataSet::SetIndexName(const QString &name) {
    if (name.isEmpty()) {
        SetIndexFieldNames(QString());
        return;
    }
    for (const IndexDef &ix : d->store->indexes) {
        if (ix.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (d->active) d->checkBrowse();
        QString desc = ix.descFields;
        if (ix.options & ixDescending) desc = ix.fields;
        QString ci = ix.caseInsFields;
        if (ix.options & ixCaseInsensitive) ci = ix.fields;
        d->sortKeys = d->parseSortKeys(ix.fields, desc, ci);
        d->indexName = ix.name;
        d->indexFieldNames.clear();
        d->rangeActive = false;
        d->invalidateView(false);
        return;
    }
    throw EDatabaseError(QString("Index '%1' not found").arg(name));
}

std::vector<IndexDef> DataSet::IndexDefs() const { return d->store->indexes; }

// ---- filters

QString DataSet::Filter() const { return d->filterText; }

void DataSet::SetFilter(const QString &text) {
    if (d->active) d->checkBrowse();
    if (d->filtered) {
        // A text that does not parse leaves the filter as it was.
        const QString previous = d->filterText;
        d->filterText = text;
        try {
            d->parseFilter();
        } catch (...) {
            d->filterText = previous;
            try {
                d->parseFilter();
            } catch (...) {
                d->filterExpr.reset();
            }
            throw;
        }
    } else {
        d->filterText = text;
        d->filterExpr.reset();
    }
    d->invalidateView(true);
}

bool DataSet::Filtered() const { return d->filtered; }

void DataSet::SetFiltered(bool on) {
    if (on == d->filtered) return;
    if (d->active) d->checkBrowse();
    if (on) d->parseFilter();
    else d->filterExpr.reset();
    d->filtered = on;
    d->invalidateView(true);
}

int DataSet::FilterOptions() const { return d->filterOptions; }

void DataSet::SetFilterOptions(int options) {
    d->filterOptions = options;
    if (d->filtered) d->invalidateView(true);
}

void DataSet::Refresh() {
    d->checkActive();
    d->checkBrowse();
    if (d->filtered) d->parseFilter();
    d->invalidateView(false);
}

void DataSet::SetRange(const QVariantList &startKeys, const QVariantList &endKeys) {
    d->checkActive();
    d->checkBrowse();
    if (d->sortKeys.empty()) throw EDatabaseError("A range needs an index");
    d->rangeStart = startKeys;
    d->rangeEnd = endKeys;
    d->rangeActive = true;
    d->invalidateView(true);
}

void DataSet::CancelRange() {
    if (!d->rangeActive) return;
    d->rangeActive = false;
    d->invalidateView(false);
}

// ---- master-detail

void DataSet::SetMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields) {
    if (master == this) throw EDatabaseError("A table cannot be its own master");
    if (d->master) {
        auto &ds = d->master->d->details;
        ds.erase(std::remove(ds.begin(), ds.end(), d.get()), ds.end());
    }
    d->master = master;
    d->masterFieldNames = masterFields;
    d->detailFieldNames = detailFields;
    if (master) master->d->details.push_back(d.get());
    d->invalidateView(true);
}

DataSet *DataSet::MasterSource() const { return d->master.data(); }

// ---- clones

void DataSet::CloneCursor(DataSet &source, bool reset, bool keepSettings) {
    if (&source == this) return;
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    // Leave the old store.
    auto &ls = d->store->listeners;
    ls.erase(std::remove(ls.begin(), ls.end(), static_cast<StoreListener *>(d.get())), ls.end());
    d->store = source.d->store;
    d->store->listeners.push_back(d.get());
    // Take the source's fields.
    d->fields.clear();
    d->byName.clear();
    for (const auto &f : source.d->fields) {
        Field *nf = d->makeField(f->Def(), f->IsCalculated());
        nf->OnGetText = f->OnGetText;
        nf->OnSetText = f->OnSetText;
    }
    d->persistent = false;
    d->rebuildNameIndex();
    if (!OnCalcFields) OnCalcFields = source.OnCalcFields;
    if (!keepSettings) {
        if (d->master) {
            auto &ds = d->master->d->details;
            ds.erase(std::remove(ds.begin(), ds.end(), d.get()), ds.end());
            d->master = nullptr;
        }
        if (reset) {
            d->filterText.clear();
            d->filtered = false;
            d->filterOptions = 0;
            d->indexFieldNames.clear();
            d->indexName.clear();
            d->sortKeys.clear();
            d->rangeActive = false;
        } else {
            d->filterText = source.d->filterText;
            d->filtered = source.d->filtered;
            d->filterOptions = source.d->filterOptions;
            d->indexFieldNames = source.d->indexFieldNames;
            d->indexName = source.d->indexName;
            d->rangeActive = source.d->rangeActive;
            d->rangeStart = source.d->rangeStart;
            d->rangeEnd = source.d->rangeEnd;
            if (source.d->master) {
                d->master = source.d->master;
                d->masterFieldNames = source.d->masterFieldNames;
                d->detailFieldNames = source.d->detailFieldNames;
                d->master->d->details.push_back(d.get());
            }
        }
    }
    d->filterExpr.reset();
    if (!d->indexName.isEmpty()) {
        const QString n = d->indexName;
        d->active = true;
        SetIndexName(n);
    } else {
        d->resolveSortKeys();
    }
    if (d->filtered) d->parseFilter();
    d->active = source.d->active || d->store->created;
    d->state = d->active ? DataSetState::Browse : DataSetState::Inactive;
    d->curSlot = source.d->curSlot;
    d->pos = -1;
    d->viewValid = false;
    d->gotoFirst = false;
    d->dropCalc();
    for (auto &a : d->aggs) { a.valid = false; a.parsed = false; }
    d->emitData();
    d->emitState();
}

// ---- aggregates

void DataSet::AddAggregate(const AggregateDef &def) {
    Impl::Agg a;
    a.def = def;
    d->aggs.push_back(a);
}

bool DataSet::AggregatesActive() const { return d->aggsActive; }
void DataSet::SetAggregatesActive(bool on) {
    d->aggsActive = on;
    for (auto &a : d->aggs) a.valid = false;
}

int DataSet::AggregateCount() const { return int(d->aggs.size()); }

QVariant DataSet::AggregateValue(const QString &name) const {
    for (size_t i = 0; i < d->aggs.size(); ++i)
        if (d->aggs[i].def.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return AggregateValueAt(int(i));
    throw EDatabaseError(QString("Aggregate '%1' not found").arg(name));
}

QVariant DataSet::AggregateValueAt(int index) const {
    if (index < 0 || index >= int(d->aggs.size())) throw EDatabaseError(QString("Aggregate index %1 out of range").arg(index));
    Impl::Agg &a = d->aggs[size_t(index)];
    if (!d->aggsActive || !a.def.active || !d->active) return QVariant();
    if (!a.parsed) {
        a.pa = ParseAggregate(a.def.expression, *d);
        a.parsed = true;
    }
    d->ensureView();
    if (a.valid) return a.value;
    const ParsedAggregate &pa = a.pa;
    const std::vector<int> &view = d->view;
    QVariant result;
    if (pa.fieldIndex < 0) {
        result = pa.func == ParsedAggregate::Count ? QVariant(int(view.size())) : QVariant();
    } else {
        const int fi = pa.fieldIndex;
        const int col = d->fieldCol[size_t(fi)];
        const FieldType type = d->fields[size_t(fi)]->DataType();
        const bool numeric = type != FieldType::String && type != FieldType::Memo && type != FieldType::Blob;
        int count = 0;
        double sum = 0.0;
        QVariant best;
        int bestSlot = -1;
        for (int slot : view) {
            if (col >= 0) {
                if (d->store->cols[size_t(col)].isNull(slot)) continue;
                ++count;
                if (pa.func == ParsedAggregate::Count) continue;
                if (pa.func == ParsedAggregate::Max || pa.func == ParsedAggregate::Min) {
                    if (bestSlot < 0) { bestSlot = slot; continue; }
                    const int r = d->store->compareCells(col, slot, bestSlot, false);
                    if ((pa.func == ParsedAggregate::Max && r > 0) || (pa.func == ParsedAggregate::Min && r < 0)) bestSlot = slot;
                } else if (numeric) {
                    sum += d->store->value(slot, col).toDouble();
                }
            } else {
                const QVariant v = d->slotValue(slot, fi);
                if (!v.isValid() || v.isNull()) continue;
                ++count;
                if (pa.func == ParsedAggregate::Max || pa.func == ParsedAggregate::Min) {
                    if (!best.isValid()) { best = v; continue; }
                    const int r = QVariant::compare(v, best) == QPartialOrdering::Greater ? 1
                                  : (QVariant::compare(v, best) == QPartialOrdering::Less ? -1 : 0);
                    if ((pa.func == ParsedAggregate::Max && r > 0) || (pa.func == ParsedAggregate::Min && r < 0)) best = v;
                } else if (numeric) {
                    sum += v.toDouble();
                }
            }
        }
        switch (pa.func) {
        case ParsedAggregate::Count: result = QVariant(count); break;
        case ParsedAggregate::Max:
        case ParsedAggregate::Min:
            if (col >= 0) result = bestSlot >= 0 ? d->store->value(bestSlot, col) : QVariant();
            else result = best;
            break;
        case ParsedAggregate::Sum:
            if (count == 0) result = QVariant();
            else if (type == FieldType::Integer || type == FieldType::LargeInt) result = QVariant(qlonglong(std::llround(sum)));
            else result = QVariant(sum);
            break;
        case ParsedAggregate::Avg: result = count == 0 ? QVariant() : QVariant(sum / count); break;
        }
    }
    a.value = result;
    a.valid = true;
    return result;
}

// ---- change log

bool DataSet::LogChanges() const { return d->store->logChanges; }
void DataSet::SetLogChanges(bool on) { d->store->logChanges = on; }
int DataSet::SavePoint() const { return int(d->store->log.size()); }

void DataSet::SetSavePoint(int savePoint) {
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    auto &log = d->store->log;
    if (savePoint < 0 || savePoint > int(log.size()))
        throw EDatabaseError(QString("Save point %1 is no longer in the change log").arg(savePoint));
    while (int(log.size()) > savePoint) {
        const LogEntry e = std::move(log.back());
        log.pop_back();
        d->undoEntry(e);
    }
}

int DataSet::ChangeCount() const { return int(d->store->log.size()); }

void DataSet::UndoLastChange(bool followChange) {
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    auto &log = d->store->log;
    if (log.empty()) return;
    const LogEntry e = std::move(log.back());
    log.pop_back();
    d->undoEntry(e);
    if (followChange && e.slot >= 0 && d->store->alive[size_t(e.slot)]) {
        d->ensureView();
        const int i = d->findInView(e.slot);
        if (i >= 0) d->moveTo(i);
    }
}

void DataSet::MergeChangeLog() { d->store->log.clear(); }
void DataSet::CancelUpdates() {
    if (!d->store->log.empty()) SetSavePoint(0);
}

bool DataSet::ChangedSinceSave() const { return d->store->changedSinceSave; }
void DataSet::SetChangedSinceSave(bool changed) { d->store->changedSinceSave = changed; }

// ---- controls

void DataSet::DisableControls() { ++d->disableCount; }
void DataSet::EnableControls() {
    if (d->disableCount == 0) return;
    if (--d->disableCount == 0) emit dataChanged();
}
bool DataSet::ControlsDisabled() const { return d->disableCount > 0; }

// ---- direct row access

QVariant DataSet::ValueAt(int viewRow, int fieldIndex) const {
    const Impl &x = *d;
    if (!x.active) return QVariant();
    x.ensureView();
    if (size_t(viewRow) >= x.view.size() || size_t(fieldIndex) >= x.fieldSlots.size()) return QVariant();
    // slotValue, spelled out: grids read every cell this way.
    const int slot = x.view[size_t(viewRow)];
    const Impl::FieldSlot &f = x.fieldSlots[size_t(fieldIndex)];
    if (f.col >= 0) return x.store->cols[size_t(f.col)].get(slot);
    if (f.ci < 0) return QVariant();
    return x.calcForSlot(slot).get(size_t(f.ci), f.type);
}

QString DataSet::DisplayTextAt(int viewRow, int fieldIndex) const {
    if (!d->active) return QString();
    d->ensureView();
    if (viewRow < 0 || viewRow >= int(d->view.size()) || fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QString();
    // Calculated values are fetched as the text asks for them (calcForSlot), so a text
    // handler that reads other rows cannot leave this one's values behind.
    Store::RowContext ctx;
    ctx.slot = d->view[size_t(viewRow)];
    const Store::RowContext *prev = d->store->context;
    d->store->context = &ctx;
    QString text;
    try {
        text = d->fields[size_t(fieldIndex)]->DisplayText();
    } catch (...) {
        d->store->context = prev;
        throw;
    }
    d->store->context = prev;
    return text;
}

Bookmark DataSet::BookmarkAt(int viewRow) const {
    if (!d->active) return -1;
    d->ensureView();
    if (viewRow < 0 || viewRow >= int(d->view.size())) return -1;
    return d->view[size_t(viewRow)];
}

// ---- files

QString DataSet::FileName() const { return d->fileName; }
void DataSet::SetFileName(const QString &path) { d->fileName = path; }

static QString canonicalOrAbsolute(const QString &path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

void DataSet::LoadFromFile(const QString &pathIn) {
    const QString path = pathIn.isEmpty() ? d->fileName : pathIn;
    if (path.isEmpty()) throw EDatabaseError("No file name given");
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    Store loaded;
    try {
        detail::readTableFile(path, loaded);
        if (d->persistent) {
            const std::vector<FieldDef> mine = d->dataDefs();
            bool same = mine.size() == loaded.defs.size();
            for (size_t i = 0; same && i < mine.size(); ++i)
                same = mine[i].name.compare(loaded.defs[i].name, Qt::CaseInsensitive) == 0 &&
                       mine[i].type == loaded.defs[i].type &&
                       detail::effectiveSize(mine[i]) == detail::effectiveSize(loaded.defs[i]);
            if (!same) throw EDatabaseError(QString("The table file '%1' holds another table layout").arg(path));
        }
    } catch (const EDatabaseError &) {
        if (QFileInfo::exists(path)) d->store->unreadablePath = canonicalOrAbsolute(path);
        throw;
    } catch (const std::exception &e) {
        if (QFileInfo::exists(path)) d->store->unreadablePath = canonicalOrAbsolute(path);
        throw EDatabaseError(QString("Table file '%1' could not be read: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (BeforeOpen && !d->active) BeforeOpen(*this);
    Store &s = *d->store;
    if (d->persistent) {
        // Keep the owner's field definitions (labels, formats, required flags).
        const std::vector<FieldDef> mine = d->dataDefs();
        for (size_t i = 0; i < mine.size(); ++i) loaded.defs[i] = mine[i];
    }
    s.defs = std::move(loaded.defs);
    s.cols = std::move(loaded.cols);
    s.seq = std::move(loaded.seq);
    s.alive = std::move(loaded.alive);
    s.order = std::move(loaded.order);
    s.slotCount = loaded.slotCount;
    s.takeFileSync(loaded);
    s.log.clear();
    s.created = true;
    s.changedSinceSave = false;
    s.indexes = loaded.indexes;
    s.storedIndexFieldNames = loaded.storedIndexFieldNames;
    if (s.unreadablePath == canonicalOrAbsolute(path)) s.unreadablePath.clear();
    d->active = true;
    d->state = DataSetState::Browse;
    s.notify(StoreListener::Layout, -1, nullptr);
    if (d->indexFieldNames.isEmpty() && d->indexName.isEmpty() && !s.storedIndexFieldNames.isEmpty()) {
        try {
            SetIndexFieldNames(s.storedIndexFieldNames);
        } catch (const EDatabaseError &) {
            // an index over fields this table no longer has: keep the stored order
        }
    } else {
        d->resolveSortKeys();
    }
    d->viewValid = false;
    d->gotoFirst = true;
    if (AfterOpen) AfterOpen(*this);
    d->emitState();
}

std::function<void(DataSet &, const QString &, const QString &)> &DataSet::DefaultFileMovedAsideHandler() {
    static std::function<void(DataSet &, const QString &, const QString &)> handler;
    return handler;
}

QString DataSet::MoveUnreadableFileAside() {
    Store &s = *d->store;
    const QString path = s.unreadablePath;
    if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
    const QString keptAs = detail::damagedFileName(path);
    if (!QFile::rename(path, keptAs)) return QString();   // the first save tries again, and never writes over it
    // Kept: the save that follows still knows the path was unreadable, and finds nothing to move.
    if (OnFileMovedAside) OnFileMovedAside(*this, path, keptAs);
    else if (DefaultFileMovedAsideHandler()) DefaultFileMovedAsideHandler()(*this, path, keptAs);
    return keptAs;
}

void DataSet::SaveToFile(const QString &pathIn) {
    const QString path = pathIn.isEmpty() ? d->fileName : pathIn;
    if (path.isEmpty()) throw EDatabaseError("No file name given");
    d->checkActive();
    d->checkBrowse();
    Store &s = *d->store;
    s.storedIndexFieldNames = d->indexFieldNames;
    const QString target = canonicalOrAbsolute(path);
    if (!s.unreadablePath.isEmpty() && s.unreadablePath == target && QFileInfo::exists(path)) {
        // The file there could not be read: keep it beside, never write over it.
        const QString keptAs = detail::damagedFileName(path);
        if (!QFile::rename(path, keptAs))
            throw EDatabaseError(QString("The unreadable table file '%1' could not be moved aside; the table was not saved").arg(path));
        s.unreadablePath.clear();
        if (OnFileMovedAside) OnFileMovedAside(*this, path, keptAs);
        else if (DefaultFileMovedAsideHandler()) DefaultFileMovedAsideHandler()(*this, path, keptAs);
        else qWarning("Unreadable table file %s kept as %s", qPrintable(path), qPrintable(keptAs));
    }
    detail::writeTableFile(s, path);
    if (d->fileName.isEmpty() || canonicalOrAbsolute(d->fileName) == target) s.changedSinceSave = false;
}

} // namespace hv

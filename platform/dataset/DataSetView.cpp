/*
 * Builds each cursor's `view`, the row slots it shows, from the store's stored order. A row is
 * kept when it passes the master link, the range and the filter, and the view is then sorted by
 * the sort keys, with `seq` breaking ties. `pos` and `curSlot` locate the current row in the view,
 * and `fixPosition` repairs them after any change. `storeChanged` patches the view in place for a
 * single row inserted, deleted or changed. For a reset, a new layout or an already stale view it
 * only sets `viewValid` false, leaving a full `rebuildView` for later.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetImpl.h"
#include <algorithm>

// The cursor's view of the store: order, range, master link and filter, kept in step with changes.

namespace hv {

using detail::Store;
using detail::StoreListener;
using detail::LogEntry;
using detail::compareCellToKey;

// Sort keys are compared in turn, and a descending key flips the sign. Equal keys fall back to
// `seq`, so the order is total and the binary searches in `findInView` and `placeInView` stay
// valid. With case-insensitive names, for example, "abc" and "ABC" compare equal and then go in
// stored order.
bool DataSet::Impl::less(int a, int b) const {
    for (const SortKey &k : sortKeys) {
        int r = store->compareCells(k.col, a, b, k.ci);
        if (k.desc) r = -r;
        if (r != 0) return r < 0;
    }
    return store->seq[size_t(a)] < store->seq[size_t(b)];
}

// A null cell or key sorts first, and two nulls are equal. The key is read in the column's storage
// type; for Boolean, true becomes 1. Strings compare without case first, and case decides only
// when that ties and `ci` is false: cell "abc" against key "ABC" then gives a non-zero result.
int detail::compareCellToKey(const Store &s, int col, int slot, const QVariant &key, bool ci) {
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
    // Reached only for a storage kind outside the enum's listed values.
    return 0;
}

// Pairs master and detail field names split on ';', with the detail names defaulting to the master
// names. Extra names on the longer list are ignored. Returning false means the detail shows no
// rows.
bool DataSet::Impl::masterKeys(std::vector<MasterKey> &keys) const {
    keys.clear();
    DataSet::Impl *m = master->d.get();
    if (!m->active) return false;
    const QStringList mf = masterFieldNames.split(';', Qt::SkipEmptyParts);
    QStringList df = detailFieldNames.split(';', Qt::SkipEmptyParts);
    if (df.isEmpty()) df = mf;
    // Outside Insert state a master without a current row links nothing, so its view is brought up
    // to date first to get a current `curSlot`.
    if (m->state != DataSetState::Insert) {
        m->ensureView();
        if (m->curSlot < 0) return false;
    }
    for (int i = 0; i < mf.size() && i < df.size(); ++i) {
        const int mfi = m->fieldIndex(mf[i]);
        const int dfi = fieldIndex(df[i]);
        if (mfi < 0 || dfi < 0) return false;
        // The master value is converted to the detail field's type so `compareCellToKey` compares
        // like with like. A failed conversion links no rows rather than throwing.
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

// Stored columns are compared cell to key. A field without a column (`col` < 0) is compared by
// `QVariant` equality of its computed value.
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

// Computes the master keys anew on each call, which suits the single-row checks in `storeChanged`.
// `rebuildView` computes them once for all rows.
bool DataSet::Impl::passesMaster(int slot) const {
    if (!master) return true;
    std::vector<MasterKey> keys;
    return masterKeys(keys) && matchesMaster(slot, keys);
}

// The range values match the sort keys by position and are converted on every call, which can
// throw for an unconvertible value. Descending keys flip the sign: with key 10 as start and a cell
// of 12, r becomes -1 and the row is out.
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
        // Gives a stored numeric cell as a double without building a `QVariant`. It returns false
        // for fields without a column and for string or blob columns. `isNull` is set before the
        // type is checked.
        bool storedNumber(int fieldIndex, double &out, bool &isNull) const override {
            const FieldSlot &f = m_impl->fieldSlots[size_t(fieldIndex)];
            if (f.col < 0) return false;
            const detail::Column &c = m_impl->store->cols[size_t(f.col)];
            const size_t s = size_t(m_slot);
            isNull = c.nulls[s] != 0;
            switch (c.type) {
            case FieldType::Integer: out = double(c.i32[s]); return true;
            case FieldType::Boolean: out = c.i32[s] != 0 ? 1.0 : 0.0; return true;
            case FieldType::LargeInt: out = double(c.i64[s]); return true;
            case FieldType::Float:
            case FieldType::DateTime:
            case FieldType::Date:
            case FieldType::Time: out = c.f64[s]; return true;
            default: return false;
            }
        }
    private:
        const Impl *m_impl;
        int m_slot;
    };
    if (filterExpr && !filterExpr->matches(SlotRow(this, slot), filterOptions)) return false;
    if (q->OnFilterRecord) {
        // While the handler runs, the store's context points at this slot, so field reads see the
        // row under test and not the current record. The previous context is restored on both the
        // normal and the exception path.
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

// Input to calculated fields may have changed, so their cached state is dropped first. An inactive
// cursor gets an empty view and no current row. Without any selection the view is a copy of
// `store->order`. Master keys are computed once, and a failed link leaves the view empty.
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
    // A pending move to the first row sets `bof`, and sets `eof` only when the view is empty.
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

// The position is kept if it still points at `curSlot`, and otherwise the row is looked up. If the
// row is gone, the old position is clamped into range. For example, `pos` 4 in a view that shrank
// to 4 rows becomes 3, and that row becomes current.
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

// Binary search assumes the view is sorted by `less` and the row's values have not changed since
// it was placed. Without sort keys, `seq` order is `less` order. A miss falls back to a linear
// search, and the slot range check guards the `seq` lookup.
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

// `upper_bound` keeps the view sorted by `less`, which also holds when there are no sort keys,
// since `less` then follows `seq`.
void DataSet::Impl::placeInView(int slot) {
    auto it = std::upper_bound(view.begin(), view.end(), slot, [this](int a, int b) { return less(a, b); });
    view.insert(it, slot);
}

// Whether a change of these columns can move a row in this view or take it in or out.
bool DataSet::Impl::orderOrSelectionUses(const std::vector<int> &cols) const {
    // Errs towards true: a filter handler may read any column, and filter fields without a column
    // may depend on any column. Unparsed filter text and unknown master detail fields also count
    // as used.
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

// Only marks the view and the aggregates stale; the view is rebuilt later.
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
    // A new layout remaps the fields and sends the cursor to the first row on the next rebuild.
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
        // An own insert remembers its slot with `pos` -1, so the coming rebuild finds it by slot.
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
        // The inserted row becomes current even if it fails the view; `fixPosition` then falls
        // back to the row at the old position.
        if (mine) curSlot = slot;
        break;
    }
    case RowDeleted: {
        auto it = std::find(view.begin(), view.end(), slot);
        if (it != view.end()) {
            const int i = int(it - view.begin());
            view.erase(it);
            // The next row takes the deleted current row's place, or the last row with `eof` set.
            // Deleting a row before the current one shifts `pos` down by one.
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
        // Columns that neither order nor select rows leave the row in place, so only its display
        // and details are refreshed.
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
        // The row landed at its old index, so only that record is redrawn.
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
    // Scroll events go only to cursors whose current row moved because of another cursor's change.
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

} // namespace hv

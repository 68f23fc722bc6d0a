/*
 * Cursors over a row store that several DataSet objects can share through CloneCursor, each
 * keeping its own view of the store's rows (shaped by sort keys, filter, range and master), its
 * current row and an edit buffer. An edit starts with Append, Insert or Edit, field values go into
 * the buffer, and Post writes it to the store, adds a change-log entry and notifies the store's
 * other listeners, while Cancel drops it. The change log backs save points and undo. Open loads
 * the file or creates an empty store from the field definitions, and Close writes the file back
 * when it changed. Hook callbacks run around each step; aggregates are computed over the view and
 * kept until marked invalid.
 */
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

// ============================================================================ DataSet

DataSet::DataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

// Takes itself out of its master's list of details and clears the master link of each of its
// details, so no other cursor keeps a pointer to it. A save on close that throws is only logged,
// since the exception cannot leave a destructor.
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
    // Calculated fields may be added while the dataset is open; data fields only while it is
    // closed, since they set the layout of the store.
    if (def.kind == FieldKind::Calculated) return AddCalcField(def.name, def.type, def.size);
    if (d->active) throw EDatabaseError("Cannot add a field to an open dataset");
    Field *f = d->makeField(def, false);
    // This is the flag HasPersistentFields reports; calculated fields leave it alone and
    // CloneCursor clears it.
    d->persistent = true;
    // The name index is rebuilt after each addition so that FindField and FieldByName see the new
    // field at once.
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
    // An index out of range throws, whereas FindField answers null for an unknown name and
    // FieldByName throws with the trimmed name.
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
    // Only the definitions dataDefs returns lay out the store; with none there is nothing to
    // create.
    if (defs.empty()) throw EDatabaseError("Cannot create a table without fields");
    // Closing first may write the previous contents to the file before they are replaced.
    if (d->active) Close();
    Store &s = *d->store;
    // unreadablePath is kept aside around setLayout and put back afterwards, so it outlives the
    // new layout.
    const QString unreadable = s.unreadablePath;
    s.setLayout(defs);
    s.fileProperties.clear();
    // A created store is what lets Open, on this cursor or a clone, become active again without
    // reading the file.
    s.created = true;
    s.changedSinceSave = false;
    s.unreadablePath = unreadable;
    d->rebuildNameIndex();
    d->active = true;
    d->state = DataSetState::Browse;
    d->buffer.clear();
    // Other cursors on the same store are told the columns changed; -1 names no row.
    s.notify(StoreListener::Layout, -1, nullptr);
    d->viewValid = false;
    d->gotoFirst = true;
    if (AfterOpen) AfterOpen(*this);
    d->emitState();
}

void DataSet::Open() {
    // Already open: nothing happens, and BeforeOpen is not run.
    if (d->active) return;
    if (BeforeOpen) BeforeOpen(*this);
    // A store that exists in memory wins over the file; then an existing file is loaded; then
    // field definitions create an empty table; otherwise there is nothing to open. CreateDataSet
    // runs AfterOpen itself, and the file branch returns straight after LoadFromFile.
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
    // A pending edit is cancelled, not posted, before anything is saved.
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) Cancel();
    // The file is written when the rows changed since the last save, or when writing a missing
    // file was asked for and the file does not exist yet.
    if (!d->fileName.isEmpty() && (d->store->changedSinceSave || (d->writeMissingFile && !FileExists(d->fileName)))) {
        // The closing flag is set for the save and reset by the guard's destructor even when
        // SaveToFile throws; in that case the exception leaves Close before the cursor is marked
        // inactive.
        struct Closing {
            bool &on;
            explicit Closing(bool &flag) : on(flag) { on = true; }
            ~Closing() { on = false; }
        } closing(d->closing);
        SaveToFile(d->fileName);
    }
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
    // With no logging and an empty log, nothing could undo the emptying, so the rows are freed by
    // laying the store out again; definitions, indexes, stored index names, unreadablePath and the
    // logging flag are copied first and put back after setLayout.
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
        // Otherwise each live row is marked dead and the Empty entry keeps their slots in their
        // order, so undoing it can bring them back.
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
    // First and Last set both flags, and a view with no rows leaves both Eof and Bof true.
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
    // At the last row Next does not move and only sets eof; with 3 rows and the cursor on the
    // third, eof turns true and the cursor stays there.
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

// The target is clamped to the view, and the return value is the distance actually moved. With 5
// rows at index 3, MoveBy(4) asks for 7, lands on 4, sets eof since 7 > 4, and returns 1;
// MoveBy(0) clears both flags.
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
    // A closed dataset and an empty view both count as at the end, whatever the flag says.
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
    // Record numbers count from 1 in the view; the row being inserted has no number yet, so it
    // answers -1, as do a closed dataset and an empty view.
    if (!d->active || d->state == DataSetState::Insert) return -1;
    d->ensureView();
    return d->view.empty() ? -1 : d->pos + 1;
}

void DataSet::SetRecNo(int recNo) {
    d->checkActive();
    d->ensureView();
    // recNo is 1-based, so 1 moves to view index 0.
    d->moveTo(recNo - 1);
    d->eof = d->bof = false;
}

void DataSet::SetWriteMissingFile(bool on) { d->writeMissingFile = on; }

// Counts every live row of the shared store, ignoring this cursor's filter, range and master;
// RecordCount counts the view.
int DataSet::StoredRecordCount() const { return d->active ? int(d->store->order.size()) : 0; }

int DataSet::RecordCount() const {
    if (!d->active) return 0;
    d->ensureView();
    return int(d->view.size());
}

bool DataSet::IsEmpty() const {
    if (!d->active) return true;
    // The row being inserted counts, so a dataset in Insert state is not empty.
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
    // The buffer holds one null value per store column, so it is indexed by column, not by field;
    // a field's column is looked up through fieldCol.
    d->buffer.assign(d->store->cols.size(), QVariant());
    d->appending = true;
    d->insertBefore = -1;
    d->editSlot = -1;
    d->state = DataSetState::Insert;
    d->modified = false;
    d->dropCalc();
    // A detail's new row takes the master's link values.
    if (d->master && d->master->Active()) {
        // Master and detail field lists are semicolon-separated and paired by position; with no
        // detail list the master names are used. With master "ID" and no detail fields, the new
        // row's ID takes the master's current ID, converted to the detail field's type; pairs
        // beyond the shorter list are ignored.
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
    // Reset after OnNewRecord so that default values it sets do not count as a change made by the
    // user.
    d->modified = false;
    if (AfterInsert) AfterInsert(*this);
    d->emitState();
}

void DataSet::Insert() {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    // The current slot is taken before Append, which clears insertBefore; with no current row (-1)
    // the insert acts as an append.
    const int before = d->curSlot;
    Append();
    d->appending = before < 0;
    d->insertBefore = before;
}

void DataSet::Edit() {
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) return;
    d->ensureView();
    // Editing an empty view starts an insert instead; a second Edit while editing or inserting
    // does nothing.
    if (d->view.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    // The buffer starts as a copy of the current row, so Post can tell which columns changed.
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
    // A required field left null throws before anything is written, leaving the dataset in Edit or
    // Insert with its buffer intact.
    for (const auto &f : d->fields) {
        if (f->IsCalculated() || !f->Def().required) continue;
        const QVariant &v = d->buffer[size_t(d->fieldCol[size_t(f->Index())])];
        if (!v.isValid() || v.isNull()) throw EDatabaseError(QString("Field '%1' must have a value").arg(f->FieldName()));
    }
    Store &s = *d->store;
    if (d->state == DataSetState::Insert) {
        // -1 excludes no row from the uniqueness check, since the new row has no slot yet.
        d->checkUnique(d->buffer, -1);
        int64_t seqValue;
        // The row goes before the slot the insert was started at only if that slot is still live;
        // a slot deleted through another cursor falls back to the append position.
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
        // The cursor moves to the new row when the view holds it; when the filter, range or master
        // leave it out, fixPosition settles the cursor instead.
        const int i = d->findInView(slot);
        if (i >= 0) d->pos = i;
        else d->fixPosition();
    } else {
        const int slot = d->editSlot;
        // The row may have been deleted through another cursor sharing the store; the edit is
        // dropped before throwing so the dataset is left browsing.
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
            // Null-ness is compared on its own so that a change between null and a value equal to
            // it under QVariant comparison still counts.
            if (old != d->buffer[c] || old.isNull() != d->buffer[c].isNull()) {
                changedCols.push_back(int(c));
                // Old values are kept only when changes are logged, since only undo reads them.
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
        // The list of changed columns is lent to listeners only for this notification and cleared
        // on both paths, so no listener keeps a pointer into this local vector.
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
        // When the edited row has left this cursor's view, the position is left as ensureView made
        // it.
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
    // Outside Edit and Insert this does nothing; in them the buffer is thrown away and the store
    // is untouched.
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
    // Deleting during an insert only drops the row not yet posted; during an edit the edit is
    // dropped and the current row is deleted.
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
    // The row leaves the store's order and the log records its slot, which undo uses to restore
    // it.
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

// Values go to the data fields in order, skipping calculated ones: with fields A, C (calculated)
// and B, the list [1, 2] sets A to 1 and B to 2. Missing values leave fields null, extra ones are
// ignored, and any exception cancels the row before it is rethrown.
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
    // A list is split into one value per field only when there are several key fields; otherwise
    // the whole value is the single key.
    if (names.size() > 1 && keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
    else values << keyValues;
    const int i = d->search(names, values, options);
    // When nothing matches, the cursor stays where it was.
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
    // An unknown result field throws before any search; the cursor is not moved.
    for (const QString &r : results) rfi.push_back(FieldByName(r)->Index());
    const int i = d->search(names, values, 0);
    if (i < 0) return QVariant();
    const int slot = d->view[size_t(i)];
    // One result field gives its value; several give a list in the order they were named.
    if (rfi.size() == 1) return d->slotValue(slot, rfi[0]);
    QVariantList out;
    for (int fi : rfi) out << d->slotValue(slot, fi);
    return out;
}

// ---- bookmarks

Bookmark DataSet::GetBookmark() const {
    if (!d->active) return -1;
    d->ensureView();
    // A bookmark is the store slot of the current row, so it holds across changes of sort and
    // filter; -1 when closed.
    return d->curSlot;
}

void DataSet::GotoBookmark(Bookmark b) {
    d->checkActive();
    d->checkBrowse();
    d->ensureView();
    // A slot out of range, dead, or live but outside this cursor's view all throw.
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
    // Two rows in the view compare by view position; otherwise by slot number. Slots 7 and 3 at
    // view positions 0 and 2 give -1.
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : 1;
    return a < b ? -1 : 1;
}

// ---- indexes

QString DataSet::IndexFieldNames() const { return d->indexFieldNames; }

void DataSet::SetIndexFieldNames(const QString &names) {
    if (d->active) d->checkBrowse();
    // Parsing comes first, so an unknown field name throws before the current sort is touched; any
    // named index and range are dropped, since a range follows the sort keys.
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
    // A unique or primary index that the existing rows break is removed again before the error is
    // rethrown.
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
    // Deleting the index in use drops the sort to the store's order.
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
        // ixDescending and ixCaseInsensitive apply to every field of the index, overriding its
        // per-field lists: fields "Date;Name" with ixDescending sort both descending.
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
    // With filtering off the text is only kept, and a bad text throws once SetFiltered(true)
    // parses it. With filtering on, a text that fails is replaced by the previous one, whose
    // expression is dropped if it fails as well, and the error is rethrown.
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
    // The filter is parsed before the flag is set, so a parse failure leaves filtering off.
    if (on) d->parseFilter();
    else d->filterExpr.reset();
    d->filtered = on;
    d->invalidateView(true);
}

int DataSet::FilterOptions() const { return d->filterOptions; }

void DataSet::SetFilterOptions(int options) {
    d->filterOptions = options;
    // Options change the view only while a filter is in use.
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
    // Range bounds are taken against the sort keys, so a cursor without them has no range.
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
    // Switching masters takes this cursor out of the old master's detail list first; a null master
    // only detaches it.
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
    // The cursor leaves the listeners of its old store and joins those of the source's store,
    // which it then shares rather than copies.
    ls.erase(std::remove(ls.begin(), ls.end(), static_cast<StoreListener *>(d.get())), ls.end());
    d->store = source.d->store;
    d->store->listeners.push_back(d.get());
    // Take the source's fields.
    d->fields.clear();
    d->byName.clear();
    // Fields are rebuilt from the source's definitions with their text handlers; OnCalcFields is
    // taken only when this cursor has none.
    for (const auto &f : source.d->fields) {
        Field *nf = d->makeField(f->Def(), f->IsCalculated());
        nf->OnGetText = f->OnGetText;
        nf->OnSetText = f->OnSetText;
    }
    d->persistent = false;
    d->rebuildNameIndex();
    if (!OnCalcFields) OnCalcFields = source.OnCalcFields;
    // keepSettings keeps this cursor's filter, index, range and master; otherwise reset clears
    // them, and without reset the source's are copied, including its master.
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
        // The index is applied again through SetIndexName so its descending and case options are
        // rebuilt; active is set for that call and settled again just below.
        d->active = true;
        SetIndexName(n);
    } else {
        d->resolveSortKeys();
    }
    if (d->filtered) d->parseFilter();
    // The clone is open when the source is, or when the shared store was created in memory.
    d->active = source.d->active || d->store->created;
    d->state = d->active ? DataSetState::Browse : DataSetState::Inactive;
    d->curSlot = source.d->curSlot;
    d->pos = -1;
    d->viewValid = false;
    d->gotoFirst = false;
    d->dropCalc();
    // Aggregates are parsed against this cursor's fields, which were just rebuilt, so each is
    // parsed and computed afresh.
    for (auto &a : d->aggs) { a.valid = false; a.parsed = false; }
    d->emitData();
    d->emitState();
}

// ---- aggregates

void DataSet::AddAggregate(const AggregateDef &def) {
    Impl::Agg a;
    a.def = def;
    // The expression is not parsed here but at the first AggregateValueAt call.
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
    // Disabled aggregates, an inactive aggregate and a closed dataset all give null.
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
    // Without a field only a count is possible: the number of rows in the view.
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
            // Stored columns compare cells in the store by slot; calculated fields read each row's
            // value and compare with QVariant::compare, where values that cannot be ordered count
            // as equal and do not replace the best one.
            if (col >= 0) {
                // Null cells are skipped by every function, so a count of a field counts only its
                // non-null rows.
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
        // Avg divides by non-null rows: values 2, null and 5 give 7 / 2 = 3.5; no non-null rows
        // give null.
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
    // A save point is a log length; one beyond the log, or one taken before a merge shrank it,
    // throws. With 5 entries, SetSavePoint(3) undoes the 5th and then the 4th.
    if (savePoint < 0 || savePoint > int(log.size()))
        throw EDatabaseError(QString("Save point %1 is no longer in the change log").arg(savePoint));
    while (int(log.size()) > savePoint) {
        const LogEntry e = std::move(log.back());
        log.pop_back();
        d->undoEntry(e);
    }
    d->store->logRolledBack();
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
    d->store->logRolledBack();
    // The cursor follows only a row that is live after the undo and in its view; undoing an insert
    // leaves the slot dead, so the cursor does not move.
    if (followChange && e.slot >= 0 && d->store->alive[size_t(e.slot)]) {
        d->ensureView();
        const int i = d->findInView(e.slot);
        if (i >= 0) d->moveTo(i);
    }
}

void DataSet::MergeChangeLog() {
    Store &s = *d->store;
    // Merged right at the file's state, the way back is an empty log; else there is none.
    s.savedAtLog = s.savedAtLog == ptrdiff_t(s.log.size()) ? 0 : -1;
    s.log.clear();
    // Nothing before this can be rolled back any more.
    for (auto &r : d->store->replacedKeys) r.logAt = 0;
}
void DataSet::CancelUpdates() {
    // Undoes every logged change, newest first.
    if (!d->store->log.empty()) SetSavePoint(0);
}

bool DataSet::ChangedSinceSave() const { return d->store->changedSinceSave; }
void DataSet::SetChangedSinceSave(bool changed) { d->store->changedSinceSave = changed; }

// ---- controls

void DataSet::DisableControls() { ++d->disableCount; }
void DataSet::EnableControls() {
    if (d->disableCount == 0) return;
    // Extra EnableControls calls are ignored, and dataChanged is emitted once, when the last
    // DisableControls is undone.
    if (--d->disableCount == 0) emit dataChanged();
}
bool DataSet::ControlsDisabled() const { return d->disableCount > 0; }

// ---- direct row access

QVariant DataSet::ValueAt(int viewRow, int fieldIndex) const {
    const Impl &x = *d;
    if (!x.active) return QVariant();
    x.ensureView();
    // The size_t casts turn a negative index into a huge one, so one comparison rejects it: -1
    // fails the test and gives null rather than throwing.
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
    // The row context points at this row for the DisplayText call and the previous one is put back
    // on both paths, so a call made inside a text handler keeps its own row.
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
    // Out of range gives -1, the same value a closed dataset gives.
    if (viewRow < 0 || viewRow >= int(d->view.size())) return -1;
    return d->view[size_t(viewRow)];
}

} // namespace hv

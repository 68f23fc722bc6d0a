#pragma once
// hv::DataSet: the in-memory table every table of the program is an instance of.
//
// Rows live in a shared table store; a DataSet is a cursor over it with its own
// index order, filter, master link and position. Clones (CloneCursor) share the
// store, so a post or delete through one is seen by all. Fields are typed; a field
// object (hv::Field) reads and writes the current record of its cursor.
//
// Table files (.hvd, and the .hva/.bak files of the same format) are SQLite
// databases: the field definitions, the stored index order and the records, written
// in one transaction (see DataSetFile.h).

#include "platform/core/HVCompat.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace hv {

// Table errors: a field that does not exist, a key violation, a bad filter,
// an operation in the wrong state. The message names what is wrong.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString &msg, const QString &reason = {})
        : std::runtime_error(msg.toStdString()), m_message(msg), m_reason(reason) {}
    QString message() const { return m_message; }
    // Why the system did not read or write a table file, in its words ("No space left on
    // device"); empty where the failure was not the system's.
    QString reason() const { return m_reason; }
private:
    QString m_message;
    QString m_reason;
};

// A table file that could not be read or written now for a reason that is not the file's
// own: another program is writing it, this user may not open it, or a save of it was cut
// short and its journal could not be checked. The file is left as it is: never taken for
// damaged, never written over.
class ETableFileUnavailable : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

enum class FieldType {
    String,    // text of Size characters
    Integer,   // 32-bit
    LargeInt,  // 64-bit
    Float,
    Boolean,
    DateTime,  // TDateTime
    Date,      // TDateTime, whole days
    Time,      // TDateTime, fraction only
    Memo,      // text of any length
    Blob       // bytes
};

enum class FieldKind { Data, Calculated };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;                 // String: characters (0 = 20); others ignore it
    FieldKind kind = FieldKind::Data;
    bool required = false;
    QString displayLabel;         // empty: the name
    QString displayFormat;        // float/int: FormatFloat pattern; date-time: FormatDateTime pattern
    bool visible = true;
};

class DataSet;
namespace detail { struct Store; }

// A field of a cursor: reads and writes the cursor's current record.
class Field {
public:
    const QString &FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    FieldKind Kind() const { return m_def.kind; }
    int Size() const { return m_def.size; }
    int Index() const { return m_index; }
    const FieldDef &Def() const { return m_def; }
    DataSet &Owner() const { return *m_owner; }
    bool IsCalculated() const { return m_def.kind == FieldKind::Calculated; }

    QString DisplayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    void SetDisplayLabel(const QString &s) { m_def.displayLabel = s; }
    QString DisplayFormat() const { return m_def.displayFormat; }
    void SetDisplayFormat(const QString &s) { m_def.displayFormat = s; }
    bool Visible() const { return m_def.visible; }
    void SetVisible(bool v) { m_def.visible = v; }

    bool IsNull() const;
    QVariant Value() const;              // null QVariant when null
    void SetValue(const QVariant &v);    // converted to the field's type; null QVariant clears
    void Clear();

    QString AsString() const;            // null gives ""; floats with the locale separator
    void SetAsString(const QString &s);  // "" clears non-text fields
    int AsInteger() const;               // null gives 0
    void SetAsInteger(int v);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t v);
    double AsFloat() const;              // null gives 0
    void SetAsFloat(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &v);

    // The text shown for the field: OnGetText when set, else DisplayFormat, else AsString.
    QString DisplayText() const;

    // Events, as the forms hang them on fields.
    std::function<void(Field &sender, QString &text, bool displayText)> OnGetText;
    std::function<void(Field &sender, const QString &text)> OnSetText;
    std::function<void(Field &sender)> OnChange;
    std::function<void(Field &sender)> OnValidate;

private:
    friend class DataSet;
    Field(DataSet *owner, const FieldDef &def, int index) : m_owner(owner), m_def(def), m_index(index) {}
    // The general ways, apart from the quick reads a calculated-field handler makes.
    bool isNullSlow() const;
    int asIntegerSlow() const;
    double asNumberSlow(bool dateTime) const;
    DataSet *m_owner;
    FieldDef m_def;
    int m_index;
};

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum LocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
enum FilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
enum IndexOption { ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8 };

struct IndexDef {
    QString name;
    QString fields;       // "Athlete; Date": names separated by ";", blanks trimmed
    int options = 0;      // IndexOption
    QString descFields;   // fields sorted descending
    QString caseInsFields;
};

// A maintained aggregate over the cursor's current view (filter and range applied):
// "max(ID)", "Sum(Duration)", "count(*)", "avg(x)", "min(x)"; case of the function and
// field names does not matter. Value() is a null QVariant over an empty view.
struct AggregateDef {
    QString name;
    QString expression;
    bool active = true;
    bool visible = false;
};

using Bookmark = int64_t; // a row's identity; stays valid while the row exists

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString Name() const { return objectName(); }
    void SetName(const QString &n) { setObjectName(n); }

    // ---- fields -------------------------------------------------------------
    // Persistent fields are declared by the owner before the table is created or loaded.
    Field *AddField(const FieldDef &def);
    Field *AddField(const QString &name, FieldType type, int size = 0);
    Field *AddCalcField(const QString &name, FieldType type, int size = 0);
    bool HasPersistentFields() const;
    int FieldCount() const;
    Field *Fields(int i) const;
    Field *FieldByName(const QString &name) const;   // any case; throws EDatabaseError "Field 'x' not found"
    Field *FindField(const QString &name) const;     // any case; nullptr when missing
    QStringList FieldNames() const;
    std::vector<FieldDef> FieldDefs() const;

    // ---- open and close -----------------------------------------------------
    void CreateDataSet();       // opens empty with the declared fields
    void Open();                // reopen after Close (keeps rows of a shared store)
    void Close();
    bool Active() const;
    DataSetState State() const;
    void EmptyDataSet();        // removes every row (logged)

    // ---- navigation over the current view ------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    int RecNo() const;          // 1-based in the view; -1 when empty or inserting
    void SetRecNo(int recNo);
    int RecordCount() const;    // rows in the view
    bool IsEmpty() const;

    // ---- editing ---------------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();                // unique index violation: EDatabaseError "Key violation"
    void Cancel();
    void Delete();
    void CheckBrowseMode();     // posts a pending edit
    bool Modified() const;      // fields changed in the pending edit
    void AppendRecord(const QVariantList &values);

    // ---- search -----------------------------------------------------------------
    // keyFields "A;B"; keyValues a single value or a QVariantList (one per field).
    bool Locate(const QString &keyFields, const QVariant &keyValues, int options = 0);
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // ---- bookmarks ----------------------------------------------------------------
    Bookmark GetBookmark() const;                  // -1 when empty
    void GotoBookmark(Bookmark b);                 // throws EDatabaseError when the row is gone or not in view
    bool BookmarkValid(Bookmark b) const;
    int CompareBookmarks(Bookmark a, Bookmark b) const;

    // ---- indexes --------------------------------------------------------------------
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString &names);  // "" = insertion order
    void AddIndex(const IndexDef &def);             // a unique index is checked on every post
    void DeleteIndex(const QString &name);
    QString IndexName() const;
    void SetIndexName(const QString &name);
    std::vector<IndexDef> IndexDefs() const;

    // ---- filters ------------------------------------------------------------------------
    QString Filter() const;
    void SetFilter(const QString &text);            // parsed when applied; bad text: EDatabaseError
    bool Filtered() const;
    void SetFiltered(bool on);
    int FilterOptions() const;
    void SetFilterOptions(int options);
    // Called for every row while Filtered is on, after the filter text; set accept.
    std::function<void(DataSet &sender, bool &accept)> OnFilterRecord;
    void Refresh();                                 // re-applies filter, index and calculated fields

    // Ranges on the current index (ApplyRange between two key lists).
    void SetRange(const QVariantList &startKeys, const QVariantList &endKeys);
    void CancelRange();

    // ---- master-detail ------------------------------------------------------------------
    // The view holds the rows whose detailFields equal the master's masterFields
    // (";"-separated, in order) on the master's current row; follows the master's moves.
    void SetMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields = {});
    DataSet *MasterSource() const;

    // ---- clones ---------------------------------------------------------------------------
    // Share source's rows. reset: start with no filter, index, range or master link;
    // else copy those settings from source. keepSettings: keep this cursor's own.
    // The clone takes the source's fields (and its OnCalcFields when it has none).
    void CloneCursor(DataSet &source, bool reset, bool keepSettings = false);

    // ---- aggregates ---------------------------------------------------------------------------
    void AddAggregate(const AggregateDef &def);
    bool AggregatesActive() const;
    void SetAggregatesActive(bool on);
    QVariant AggregateValue(const QString &name) const;  // any case; throws when unknown
    QVariant AggregateValueAt(int index) const;
    int AggregateCount() const;

    // ---- change log -----------------------------------------------------------------------------
    bool LogChanges() const;
    void SetLogChanges(bool on);
    int SavePoint() const;              // a mark of the change log
    void SetSavePoint(int savePoint);   // rolls back every change since the mark
    int ChangeCount() const;
    void UndoLastChange(bool followChange);
    void MergeChangeLog();
    void CancelUpdates();               // rolls back the whole log

    // ---- change tracking for files ----------------------------------------------------------------
    bool ChangedSinceSave() const;      // any post/delete/empty since load or save
    void SetChangedSinceSave(bool changed);
    // The rows as the table's own file (FileName) holds them since this table last read it
    // or saved into it, the change log rolled back that far, opened in `into` (a table of
    // its own, without declared fields, and without a file). False, with `into` as it was,
    // where the log does not reach back to that read or save (changes made while it was off,
    // merged, or rolled back past it) or the rows never were in step with that file.
    bool RowsAsSaved(DataSet &into) const;
    // Close writes the table when it changed, and also when its file does not exist yet;
    // off: a missing file alone is no reason (a table whose file could not be made).
    void SetWriteMissingFile(bool on);
    // Rows of the shared store, whatever this cursor's filter, range or master link.
    int StoredRecordCount() const;

    // ---- files -----------------------------------------------------------------------------------
    QString FileName() const;
    void SetFileName(const QString &path);
    // A table without persistent fields takes the file's fields; one with persistent
    // fields must match them (names, types, sizes) or EDatabaseError is thrown.
    void LoadFromFile(const QString &path = {});
    void SaveToFile(const QString &path = {});   // one transaction; the previous file survives a crash
    // A copy written at path, where no file lies, in the mode of the table file modeOf (the
    // table it stands for), or where that is missing in the mode the table files beside it
    // share: made so from the start, never open to others while it is written.
    void SaveToFile(const QString &path, const QString &modeOf);
    // A file that failed to load into this table, or that no longer reads as a table when
    // this table saves over it, is never written over: the save moves it aside as
    // "<name>.damaged-<yyyymmdd_hhmmss>" and, once the table is in its place, tells this
    // handler (else the default one) where it was kept. Another program's save since this table
    // read the file refuses the save (EDatabaseError); this table's rows are kept beside it, as
    // "<name>.unsaved-<user>-<yyyymmdd_hhmmss>", a table file the error names.
    std::function<void(DataSet &, const QString &original, const QString &keptAs)> OnFileMovedAside;
    static std::function<void(DataSet &, const QString &, const QString &)> &DefaultFileMovedAsideHandler();
    // Moves the file that failed to load into this table aside at once, as its first save
    // would, and tells the handler unless `tell` is off; the path it was kept as, "" when
    // there was none.
    QString MoveUnreadableFileAside(bool tell = true);
    // A save of the table's own file (its FileName) that fails in any other way keeps the rows
    // beside it too, and its error names where. The copy the last save of this table kept its
    // rows in; "" when it kept none (it went through, or no copy could be made either).
    // The copy says why it was kept, in two file properties: kKeptBecause (one of the
    // kKeptBecause... words below) and kKeptWhy (the save's error, as the save told it).
    QString RowsKeptBeside() const;
    static constexpr const char *kKeptBecause = "KeptBecause";
    static constexpr const char *kKeptWhy = "KeptWhy";
    static constexpr const char *kKeptBecauseChanged = "changed";          // another program saved the file since
    static constexpr const char *kKeptBecauseUnavailable = "unavailable";  // in use, or not this user's to open or write
    static constexpr const char *kKeptBecauseNotRead = "not read";         // not read when the table was opened
    static constexpr const char *kKeptBecauseNotWritten = "not written";   // failed otherwise (a full disk)
    // Takes every row that still reads from a damaged table file (each chunk of rows whose
    // columns all read) in place of this table's rows, and returns how many; rowsStated gets
    // how many rows the file says it holds (-1 when that is unreadable). The file is only
    // read. The rows count as changed, so the next save or close writes the table's file.
    // A table with persistent fields takes rows only from a file of its layout.
    int LoadReadableRows(const QString &path, qint64 *rowsStated = nullptr);
    // A row replaced by deleting it and adding its new form under a new key (an exercise the
    // editor saves, one moved on the calendar): the table notes that the rows of newKey stand
    // for those of oldKey, until a save of its own file goes through; an undo of the change
    // drops the note. A copy kept beside carries the notes (the file property kReplacedKeys),
    // so that its rows are known by the rows they replaced; so does the table's own file,
    // written with the notes the table still holds (and without any it read), so that where
    // a table of other keys was not saved with it (refused, or the program ended between the
    // two saves) the next start knows which key stands for which.
    void NoteReplacedKey(int64_t newKey, int64_t oldKey);
    // The notes, each new key with the key it replaced: this table's own, and where its rows
    // were read from a file carrying notes (a copy kept beside, its own file), the file's,
    // until a save of its own file goes through.
    QHash<int64_t, int64_t> ReplacedKeys() const;
    static constexpr const char *kReplacedKeys = "ReplacedKeys";
    // A few named texts the table's file carries beside its rows, saved and loaded with them.
    // A reader that does not know a name passes it by, so such a file reads wherever they
    // mean nothing. An empty value removes the name; a new layout (CreateDataSet) has none.
    QString FileProperty(const QString &name) const;
    void SetFileProperty(const QString &name, const QString &value);

    // ---- events ----------------------------------------------------------------------------------
    std::function<void(DataSet &)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(DataSet &)> BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    std::function<void(DataSet &)> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    std::function<void(DataSet &)> BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    std::function<void(DataSet &)> OnNewRecord;
    // Sets the calculated fields of the record being fetched. While it runs, every field
    // object of this table and of its clones reads that record, so a handler written
    // against the table's own field objects also serves clones and ValueAt.
    std::function<void(DataSet &)> OnCalcFields;
    // A handler's quick way through many numbers of the record its field objects read (the
    // record being computed, else the current one), by field index. ReadNumbers gives what
    // AsFloat (AsDateTime for date-time fields) and IsNull give; nulls may be null.
    // SetCalcNumbers sets calculated fields as SetAsFloat does. A bad index throws.
    void ReadNumbers(const int *fieldIndexes, int count, double *values, bool *nulls) const;
    // The same numbers of the row at viewRow (as ValueAt finds it), without a QVariant per
    // value: its calculated values are computed once for the row. A row out of range reads
    // as all null; a bad field index throws.
    void NumbersAt(int viewRow, const int *fieldIndexes, int count, double *values, bool *nulls) const;
    void SetCalcNumbers(const int *fieldIndexes, const double *values, int count);

    // ---- controls ----------------------------------------------------------------------------------
    void DisableControls();
    void EnableControls();              // emits dataChanged() once when the count returns to 0
    bool ControlsDisabled() const;

    // ---- direct row access for views (grids, charts), by position in the current view ---------------
    QVariant ValueAt(int viewRow, int fieldIndex) const;   // calculated fields included
    QString DisplayTextAt(int viewRow, int fieldIndex) const;
    Bookmark BookmarkAt(int viewRow) const;

Q_SIGNALS:
    void dataChanged();          // rows, order or filter changed (a model resets)
    void recordChanged(int viewRow); // the values of one row changed
    void scrolled(int viewRow);  // the current row moved
    void stateChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    // Opens the table on rows read from path (a load).
    void adoptLoaded(detail::Store &loaded, const QString &path);
    void tellMovedAside(const QString &path, const QString &keptAs);
    friend class Field;
    friend struct Impl;
};

} // namespace hv

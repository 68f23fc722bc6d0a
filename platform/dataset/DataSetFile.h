#pragma once
// Table files (.hvd, .hva, .bak): an SQLite database with
//   meta(key, value)          format marker, version, stored index field names, row count,
//                             save id (a fresh random value at every save)
//   fields(pos, name, type, size, required)
//   indexes(name, fields, options, descfields, caseinsfields)
//   records(chunk, field, rows, data)   the records, column by column in chunks of rows,
//                                      in the table's stored order
// Chunks hold 1 to 32,768 rows and are numbered in ascending order, with gaps; every column
// has the same chunks with the same row counts, and together they hold the row count.
//
// A save either patches the file the store is in step with (the last one it loaded or
// saved, unchanged since): in one transaction with a rollback journal it rewrites only the
// chunks of one column whose rows changed, the chunks whose rows were deleted or added to,
// and the small tables. Or, whenever anything is unusual (a file without a save id among
// them), it writes a complete new database beside the file and renames it over the old one.
// Either way a crash or kill during a save leaves the previous table or the new one, whole; a
// journal left by a kill is rolled back before the file is read or replaced.
//
// Before a patch writes anything it leaves a record beside the file, an empty file named
// "<file>-journal.id-<save id before>-<save id after>". A journal is played only when
// playing it gives back the table its save began from: played into a scratch copy, the copy
// must read whole as a table and carry the "before" id of a record, while the file as it lies
// carries that record's "before" or "after" id, or cannot tell. So a diary copied, moved or
// mounted anew with a save cut short comes back as its last completed save. Any other journal
// (the file was replaced by another copy, or nothing ties them) is moved aside as
// "<file>-journal.stale-<yyyymmdd_hhmmss>", kept, and the file is read as it is. The scratch
// copy is made in a hidden folder ".hv-replay-XXXXXX" beside the file, else in the system's
// temporary folder, and worked in through the folder's descriptor alone; one that a killed
// check of this user left is removed by the next read or save, and anything else of that
// name is left alone. When no copy can be made, the journal and the file are left as they are
// and the read or save is refused with ETableFileUnavailable. The journal's records, its
// check and the journals kept aside are the unit DataSetJournal.
//
// A save over a file that this store read or wrote, and that another program saved since
// (a readable table with another save id, or for a file without one other bytes), is
// refused with ETableFileChangedByOther: the other program's save stays whole. A file there
// that opens and no longer reads as a table is kept as "<file>.damaged-<yyyymmdd_hhmmss>"
// and the table written in its place; one in use by another program, or that this user may
// not open, is left as it is and the save refused with ETableFileUnavailable. The checks and
// the replacement are made under the file's write lock, so two saves never pass them
// together. A read waits a while for another program's commit, then gives
// ETableFileUnavailable too.

#include "platform/dataset/DataSetStore.h"
#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace hv {

// Told when a journal beside a table file was moved aside instead of played (see above):
// the table file's path and the name the journal is kept under. Called on the thread that
// read or saved the table; none by default.
using TableJournalKeptHandler = std::function<void(const QString &table, const QString &keptAs)>;
void SetTableJournalKeptHandler(TableJournalKeptHandler handler);
bool HasTableJournalKeptHandler();

// Reads a table file on a thread of its own, ahead of the load that will ask for it: the
// program reads its large tables while it builds its window. The next LoadFromFile of the
// file takes the rows read when the file is still as it was read; otherwise, and for a file
// with a journal or one that failed to read, the load reads it itself as ever.
void ReadTableFileAhead(const QString &path);
// Waits for the reads ahead no load took and drops them.
void ForgetTableFilesReadAhead();

// Whether a table file can be read now, told without reading its rows: empty when it can, and
// when it is missing or damaged (its load deals with those); otherwise why not, in the user's
// words: in use by another program (its commit waited for until the deadline), not readable
// by this user, or a save of it was interrupted and that save's journal cannot be checked
// now. A journal beside the file is settled first, as a load settles it.
QString TableFileUnreadableNow(const QString &path, QDeadlineTimer deadline);

// The permission bits the table files (*.hvd) of a folder all share, none of them being more
// open than that: the mode a table made there where there was none takes. The file named
// `except` is left out; false where the folder holds no other.
bool SharedTableFileMode(const QString &folder, mode_t &mode, const QString &except = QString());

} // namespace hv

namespace hv::detail {

// The format marker in a table file's meta table, and the most rows a chunk and a table hold.
inline constexpr const char *kTableFileFormat = "halvoran-table";
inline constexpr int kMaxChunkRows = 32768;
inline constexpr qint64 kMaxTableRows = 200000000;

// Decodes one stored chunk of one column into c (of its type), made `rows` rows long; false
// when the bytes are no such chunk.
bool decodeStoredChunk(Column &c, int rows, const char *data, qsizetype size);

// A save refused because another program saved the file since this store read it.
class ETableFileChangedByOther : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Writes the store's alive rows in stored order, and leaves the store in step with the
// file. Throws EDatabaseError (ETableFileChangedByOther, ETableFileUnavailable, see above).
// A file there that no longer reads as a table is kept aside first: damagedKeptAs then
// names where. A file written whole keeps the mode of the file it replaces; a new one takes
// the mode of the file `modeOf` names where given (the table a copy stands for).
void writeTableFile(Store &store, const QString &path, QString *damagedKeptAs = nullptr,
                    const QString &modeOf = QString());

// Reads a whole file into a fresh store (layout taken from the file), in step with the file.
// Throws EDatabaseError for a file that is not a table file or is damaged, and
// ETableFileUnavailable for one that cannot be read now (see above). A save cut short is
// first recovered from its journal (DataSetJournal.h), unless `recover` is off. `saveId`, when
// given, is set to the file's save id (empty for a file without one). `vfs` names the SQLite
// file system the file is opened through (the default when null).
void readTableFile(const QString &path, Store &into, bool recover = true, QString *saveId = nullptr,
                   const char *vfs = nullptr);

// The store a read ahead (hv::ReadTableFileAhead) made of the file, once it is done; null
// when there was none, it failed, or the file is no longer as it was read (the caller then
// reads the file itself).
std::unique_ptr<Store> takeTableFileReadAhead(const QString &path);
// Waits until the read ahead of the file, if any, is done; it stays to be taken.
void finishTableFileReadAhead(const QString &path);

// What a damaged table file still gives: every chunk of rows whose columns all read and
// decode, in stored order.
struct ReadBack {
    int rowsRead = 0;
    qint64 rowsStated = -1;      // the rows the file says it holds; -1 when that is unreadable
    bool otherLayout = false;    // a readable table of other fields than `declared`: nothing read
};
// Reads what still reads of a damaged file into a fresh store (layout `declared`, or the
// file's where none is declared), not in step with any file. Never writes to the file and
// never throws for what it finds in it.
ReadBack readReadableRows(const QString &path, Store &into, const std::vector<FieldDef> &declared);

// The name a damaged file is moved to: "<path>.damaged-<yyyymmdd_hhmmss>" (made unique).
QString damagedFileName(const QString &path);
// The name this store's rows are kept under when another program saved the file first:
// "<path>.unsaved-<user>-<yyyymmdd_hhmmss>" (made unique).
QString unsavedFileName(const QString &path);

// How long a read or a save waits for another program's commit to end, in milliseconds.
int tableBusyWaitMs();

// Rows per chunk for the chunks written from now on (whole files, and chunks a save adds or
// splits); existing chunks keep their size. 0 restores the default. Returns the previous value.
int setTableChunkRows(int rows);
int tableChunkRows();

} // namespace hv::detail

#pragma once
// The journal a patch leaves beside a table file (DataSetFile.h says when and why): the
// records that tie it to the save that made it, the check that plays it into a scratch copy
// before it is rolled back, and the journals kept aside. The table file code calls it through
// these few functions. Internal to platform/dataset.

#include <QString>
#include <functional>

namespace hv::detail {

// "<file>-journal": SQLite's rollback journal of the file.
QString journalOf(const QString &path);

// What a read or a save finds beside the file before it goes on.
enum class Recovery {
    Done,       // no journal remains
    InUse,      // a journal remains: another program is writing the file, or it could not be rolled back now
    Unchecked   // a journal remains that could not be checked: the file must not be read as it lies
};

// Called before a file is read or replaced. A save killed halfway leaves its journal beside the
// file: rolling it back brings the previous table back whole, provided playing it gives that
// table back; another journal is kept aside (keepJournalAside), and one that could not be
// checked is left where it is, with the file (`why` says why). A journal that needs no rolling
// back is removed once no other connection is writing, and so are the records. Scratch copies
// a killed check left beside the file go first.
Recovery recoverInterruptedSave(const QString &path, QString *why = nullptr);

// A journal that is not the file's: kept as "<file>-journal.stale-<yyyymmdd_hhmmss>" with its
// records beside it, never played; the handler set with SetTableJournalKeptHandler is told.
void keepJournalAside(const QString &path);

// The record of one patch, "<file>-journal.id-<save id before>-<save id after>": made before
// the patch's first write, removed when this goes out of scope.
class PatchRecord {
public:
    PatchRecord() = default;
    PatchRecord(const PatchRecord &) = delete;
    PatchRecord &operator=(const PatchRecord &) = delete;
    ~PatchRecord();
    // No sync of its own: SQLite syncs the folder after the journal's first sync and before
    // it writes any page of the file, so whenever the file holds part of the save, the
    // record's name is on disk. Throws EDatabaseError.
    void create(const QString &path, const QString &saveIdBefore, const QString &saveIdAfter);

private:
    QString m_path;
};

// Removes every record beside the file: a patch about to write, with nobody else writing the
// file, drops those of saves that ended before they could remove theirs.
void removeJournalRecords(const QString &path);

// Called by a check once it has filled its scratch folder, with the folder's path (beside the
// table, or in the temporary folder), before it plays the copy there; none by default. Tests
// change what lies at that path there.
void setJournalCheckHook(std::function<void(const QString &scratchFolder)> hook);

} // namespace hv::detail

#pragma once
// Table files (.hvd, .hva, .bak): an SQLite database with
//   meta(key, value)          format marker, version, stored index field names, row count
//   fields(pos, name, type, size, required)
//   indexes(name, fields, options, descfields, caseinsfields)
//   records(chunk, field, rows, data)   the records, column by column in chunks of rows,
//                                      in the table's stored order
// A save writes a complete new database beside the file and renames it over the old
// one, so a crash or kill during a save leaves the previous file whole.

#include "platform/dataset/DataSetStore.h"
#include <QString>

namespace hv::detail {

// Writes the store's alive rows in stored order. Throws EDatabaseError.
void writeTableFile(const Store &store, const QString &path);

// Reads a whole file into a fresh store (layout taken from the file). Throws EDatabaseError
// for a file that is not a table file or is damaged.
void readTableFile(const QString &path, Store &into);

// The name a damaged file is moved to: "<path>.damaged-<yyyymmdd_hhmmss>" (made unique).
QString damagedFileName(const QString &path);

} // namespace hv::detail

#pragma once
// Rows per chunk of the table files saved while it lives, so that a small table spans many
// chunks; the size before is put back at its end.
#include "platform/dataset/DataSetFile.h"

namespace hvtest {

struct TableChunkRows {
    explicit TableChunkRows(int rows) : previous(hv::detail::setTableChunkRows(rows)) {}
    ~TableChunkRows() { hv::detail::setTableChunkRows(previous); }
    TableChunkRows(const TableChunkRows &) = delete;
    TableChunkRows &operator=(const TableChunkRows &) = delete;
    int previous;
};

} // namespace hvtest

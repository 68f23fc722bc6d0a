#pragma once
// Rows a refused save kept beside their table file, as "<table>.hvd.unsaved-<user>-<date_time>"
// (a table file of its own, holding the whole table as that program had it), are not in the
// diary. Nothing in the program opens such a file, so the user is told why each was kept and
// which of its rows the diary lacks or holds otherwise: an exercise by its date, athlete, sport
// and duration, a row of another table by its name. A row counts as in the diary when the
// diary's table holds one of the same key (an exercise's key, a sport's name, an athlete's
// name, ...), or, for a row saved anew under a new key (the copy's notes of replaced keys,
// hv::DataSet::ReplacedKeys), one of the key it replaced; it is held otherwise when any of its
// values but that key differs there. A table file that did not read whole was kept as
// "<table>.hvd.damaged-<date_time>"; where its table file is missing, the rows that still read
// from it are not in the diary either.

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace hv { class DataSet; }

struct TKeptBesideRows {
    bool Damaged = false;   // a table file kept as it was when it did not read whole (".damaged-")
    bool TableMissing = false;  // the diary's table file it was kept beside is not there
    bool Read = false;      // the file read as a table (a damaged one: some of its rows)
    bool Compared = false;  // the diary's table read, with the same key fields: its rows were compared
    QString Because;        // why it was kept (hv::DataSet::kKeptBecause...); "" when it does not say
    QString Why;            // the refused save's own words; "" when it does not say
    QStringList Named;      // the first few rows the diary lacks or holds otherwise, as the user knows them
    int MissingCount = 0;   // all the rows the diary lacks
    int ChangedCount = 0;   // all the rows the diary holds otherwise
};

// How many rows of a file the box names before "and N more".
inline constexpr int kKeptBesideRowsNamed = 5;

// The rows of the kept file APath that the diary's table file (APath without its ".unsaved-"
// part) lacks or holds otherwise; all of them lacking when that table file cannot be read.
// With ADiary, that table's rows stand for the table file's (the program that kept the file
// knows them when the file cannot be read). Only reads.
TKeptBesideRows RowsKeptBeside(const QString &APath, hv::DataSet *ADiary = nullptr);
// The notes of rows replaced under new keys (hv::DataSet::ReplacedKeys) that the copies kept
// beside the table file ATablePath carry, all of them together. Only reads.
QHash<int64_t, int64_t> ReplacedKeysKeptBeside(const QString &ATablePath);

// The start's box naming the kept files AFiles (bare names) of the data folder AFolder, each
// with why it was kept and the rows the diary lacks or holds otherwise. It says that rows could
// not be saved into the diary only where a file it names holds rows the diary lacks or holds
// otherwise (or whose rows could not be read), and where every row of every file is in the
// diary, that they are.
QString KeptBesideMessage(const QString &AFolder, const QStringList &AFiles);
// The files of the data folder AFolder the start names in that box: those of rows kept beside
// (".unsaved-") that ANamed does not hold (the ones an earlier start named), and the copies of
// table files that did not read whole (".damaged-") whose table file is missing; by name.
QStringList KeptBesideToName(const QString &AFolder, const QStringList &ANamed);

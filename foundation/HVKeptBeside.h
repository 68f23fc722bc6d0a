#pragma once
// Rows a refused save kept beside their table file, as "<table>.hvd.unsaved-<user>-<date_time>"
// (a table file of its own, holding the whole table as that program had it), are not in the
// diary. Nothing in the program opens such a file, so the user is told which of its rows the
// diary lacks: an exercise by its date, athlete, sport and duration, a row of another table by
// its name. A row counts as in the diary when the diary's table holds one of the same key (an
// exercise's key, a sport's name, an athlete's name, ...).

#include <QString>
#include <QStringList>

struct TKeptBesideRows {
    bool Read = false;      // the file read as a table
    QStringList Missing;    // the first few rows the diary lacks, as the user knows them
    int MissingCount = 0;   // all the rows the diary lacks
};

// How many rows of a file the box names before "and N more".
inline constexpr int kKeptBesideRowsNamed = 5;

// The rows of the kept file APath that the diary's table file (APath without its ".unsaved-"
// part) lacks; all of them when that table file cannot be read. Only reads.
TKeptBesideRows RowsKeptBeside(const QString &APath);

// The start's box naming the kept files AFiles (bare names) of the data folder AFolder, each
// with the rows the diary lacks.
QString KeptBesideMessage(const QString &AFolder, const QStringList &AFiles);

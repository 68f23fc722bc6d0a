#pragma once
// Readers of rows of exported lists and text files (tab-separated day files, CSV exports of
// other programs), building the summaries the importer turns into exercises.

#include <QString>
#include <QStringList>

// Field AField (from 0) of line ALine of AList, split at tabs; a field beyond the last gives
// the last field, a negative AField or a line outside the list gives "".
QString GetTabSeparatedField(const QStringList &AList, int ALine, int AField);

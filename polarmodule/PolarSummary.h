#pragma once
// The [Halvoran] section the module adds to every heart-rate file it saves: the
// exercise's summary values, directly above the "[HRData]" line.
#include <QList>
#include <QPair>
#include <QString>

using THVSummaryValues = QList<QPair<QString, int>>; // key and value, in reading order

// Keys and record-parameter codes in the order each save reads them.
struct THVSummaryKey {
    const char *name;
    int code;
    bool guarded; // read through GetRecParamSafe
};
const QList<THVSummaryKey> &PolarSaveKeys();     // 36 keys
const QList<THVSummaryKey> &SonicLinkSaveKeys(); // 44 keys

// Inserts the section into the file at APath (keys in reverse reading order, so the
// file lists them as the monitor's documentation does). False when the file has no
// "[HRData]" line or has it first: the file is left as it was. Throws std::runtime_error
// when the file cannot be read or written.
bool AddSummarySection(const QString &APath, const THVSummaryValues &AValues);

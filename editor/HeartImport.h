#pragma once
// The device table of the heart-file import (the open dialog's twenty entries, what each
// stores in the heart-files folder and which chart reads it), the rules by which an imported
// file is named there, the import log and the search for new exercises of a Suunto FBE
// archive. No widgets: the editor's dispatcher (Form_Maintenance_Import.cpp) uses them.

#include "recordings/HVDeviceReaders.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The device index: the 1-based position of a kind in the open dialog's filter.
enum THeartImportIndex {
    hiPolar = 1, hiPowerTap, hiSLG, hiTimex, hiRaw, hiHAC4, hiSuunto, hiGarmin, hiSRM, hiCateye, hiTacx,
    hiCompuTrainer, hiKettler, hiiBike, hiGPX, hiPolarXML, hiPoolMate, hiPolarDay, hiMoxy, hiGarminConnect
};
constexpr int HeartImportKindCount = 20;

struct THeartImportRow {
    const char *Label;       // the dialog's label, as shown
    const char *Patterns;    // the patterns it filters by
    const char *StoredExt;   // the stored file's extension; "" keeps the chosen file's
    // The chart that reads the stored file; none for the kinds that give one exercise per
    // row. Timex, Suunto and CompuTrainer choose by the file's extension (HeartImportChart).
    std::optional<TDeviceChart> Chart;
    bool ChartReadsChosenFile;   // the chart reads the chosen file, not the stored copy
};

// The row of a device index; nullptr outside 1..20.
const THeartImportRow *HeartImportRow(int AIndex);
// The open dialog's filter: "label|patterns|label|patterns|...", in index order.
QString HeartImportFilter();
// The chart that reads AFile of device index AIndex (by its extension where the row has two).
std::optional<TDeviceChart> HeartImportChart(int AIndex, const QString &AFile);

// ---- stored names -------------------------------------------------------------------------------

// The longest name an exercise's heart-file field holds.
constexpr int HeartFileNameLength = 32;

// Outside text reduced to characters safe in a file name: letters, digits, "-", "_" and ".";
// everything else (separators among them) becomes "_".
QString SafeFileNamePart(const QString &AText);
// The current time as "yymmdd_hhmmss", waiting when needed so that no two answers of one
// program run are the same.
QString FileTimeName();
// The name (without folder) under which a chosen file of device index AIndex is stored, for
// the kinds whose name the import makes; Garmin sessions, SLG sessions and FBE exercises are
// named by their readers. The name never holds a folder part.
QString HeartStoredName(int AIndex, const QString &AChosenFile, const QString &AAthlete);
// The stored name of an FBE exercise from its date ("12.06.2015") and time ("07:30:05")
// texts: "12062015_073005.gf3".
QString FBEStoredName(const QString &ADate, const QString &ATime);

// ---- the import log -----------------------------------------------------------------------------

// "import.log" in the application-data folder, written only while option Logging is on and
// emptied at every Open. A log that cannot be written costs the import nothing.
class TImportLog {
public:
    static QString FileName();
    void Open();
    void Write(const QString &AText);
    void Close();
    bool IsOpen() const { return FOpen; }

private:
    bool FOpen = false;
};

// ---- Suunto FBE archives --------------------------------------------------------------------------

// The next exercise of an extracted FBE "data.xml" that is not stored yet, converted and
// written into AFilesFolder; its full name, or "" when there is none (after "No new exercises
// found") or it cannot be read (after the unsupported-file message). ALog takes the log lines.
QString ProcessFBEFile(const QString &ADataXml, const QString &AFilesFolder,
                       const std::function<void(const QString &)> &ALog);

#pragma once
// The Timex export (a sectioned text file: "session data" values, then the samples after the
// line "[recorded]") and the Timex sample file ".tmx" the program keeps of it: a first line
// that is not read, then one sample a line: elapsed seconds, heart rate, speed, distance and
// the kind (0 a heart-rate record, 1 a speed and distance record) as the line's last
// character. A line blank after trimming has no kind and is neither kept nor read.

#include "platform/core/HVCompat.h"

#include <QStringList>
#include <array>
#include <vector>

struct TTimexSession {
    QString Version;
    TDateTime SessionDateTime = 0;
    QString Sport, Units, Comment;
    int DurationSeconds = 0;
    double Distance = 0, AvgSpeed = 0, MaxSpeed = 0;
    int MaxHR = 0, AvgHR = 0;
};

enum class TTimexResult { Read, UnsupportedVersion, Damaged };

// The value of AKey in section ASection of INI-style lines (names without regard to case),
// blanks and enclosing double quotes removed; ADefault when absent.
QString TimexIniValue(const QStringList &ALines, const QString &ASection, const QString &AKey,
                      const QString &ADefault = {});
// The "1.1" form: the date in the layer's pattern letters given from the version's fifth
// character on ("1.1 dd.mm.yyyy"), the time in the user's format. The "1.2" form: the date as
// mm/dd/yyyy. Both give now when the text does not read.
TDateTime ParseTimexVersionDate(const QString &AVersion, const QString &AText);
TDateTime ParseTimexUSDate(const QString &AVersion, const QString &AText);
// The "session data" values of an export's lines.
TTimexResult ReadTimexSession(const QStringList &ALines, TTimexSession &ASession);

// A line's kind: its last character after trimming; a null character for a blank line.
QChar TimexLineKind(const QString &ALine);
// A sample line as the sample file keeps it: without double quotes, and for "km" exports the
// speed and distance of kind-1 lines in miles (fields after the fourth dropped). False when
// such a line's first four fields are not numbers.
bool NormaliseTimexLine(const QString &ALine, bool AKilometres, QString &AResult);
// The sample file's lines of an export: the line after "[recorded]" (not read) first, then
// every later sample line but the file's last, normalised. False when the export has no
// "[recorded]" line or a sample does not normalise.
bool TimexSampleLines(const QStringList &AExport, bool AKilometres, QStringList &ASamples);

// Field AIndex of a comma-separated line as a number with "."; false when it is none.
bool TryGetCSVField(const QString &AText, int AIndex, double &AValue);

// One row per sample line of a sample file (from its second line): up to five values
// (seconds, heart rate, speed, distance, kind; missing ones 0) and the line's kind.
struct TTimexRow {
    std::array<double, 5> Values{};
    QChar Kind;
};
// False when a value does not read as a number.
bool ReadTimexRows(const QStringList &ALines, std::vector<TTimexRow> &ARows);

// The heart rates of an export (AExport) or a sample file's lines, as the summary lists them.
// False when a heart rate does not read.
bool TimexHeartRates(const QStringList &ALines, bool AExport, std::vector<double> &ARates);

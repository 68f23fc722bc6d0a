#pragma once
// Readers of the two indoor-trainer exports: the CompuTrainer text file and the Tacx
// rich-text file. Both give one entry per sample in six columns; the charts plot them and the
// import reads their statistics. Values that do not read count as 0; a line blank after
// trimming gives no entry; a file without entries, or with none of whose values reads as a
// number, is not a trainer file (another program's text, or a binary file: a line holding a
// NUL character is no text, and nothing of it counts as read).

#include "platform/core/HVCompat.h"

#include <QStringList>
#include <vector>

struct TTrainerRecording {
    TDateTime Start = 0;
    bool StartRead = false;          // false: the start could not be read (Start is now)
    // One entry per sample: time (fraction of a day), distance, speed, power, cadence, heart rate.
    std::vector<double> Time, Distance, Speed, Power, Cadence, Heart;
    size_t Count() const { return Time.size(); }
    void Clear() { *this = TTrainerRecording(); }
    void ClearEntries() {
        for (std::vector<double> *column : {&Time, &Distance, &Speed, &Power, &Cadence, &Heart})
            column->clear();
    }
};

// ---- CompuTrainer ------------------------------------------------------------------------------

// The start a CompuTrainer file's name carries: from the first "20" of the name (without its
// folder), year, month, day, hour, minute and second at fixed places ("2011-03-15-08-30-00"
// with any separators). False when they do not form a date and time.
bool TryCompuTrainerSessionTime(const QString &AFileName, TDateTime &AStart);
// The entries of the lines of a CompuTrainer export (the start is not in the text): from two
// lines after the column line ("ms speed watts ..."), or from the first line of an export
// without one, which must then be a data line (six numbers in the comma layout, or numbers
// in the fixed columns up to the cadence). False, without entries, when the lines are not in
// that layout, or when no entry was found or none of their values reads.
bool ReadCompuTrainerLines(const QStringList &ALines, TTrainerRecording &ARecording);
// The file AFileName, dated by its name (now when the name holds no date).
bool ReadCompuTrainerFile(const QString &AFileName, TTrainerRecording &ARecording);

// ---- Tacx ----------------------------------------------------------------------------------------

// The start on a Tacx file's first line: the date is the ten characters from two before the
// first "/" (the user's date format), the time the five from ten after it (the user's time
// format). False when either does not read.
bool TryParseTacxDateTime(const QString &AText, TDateTime &AStart);
// The entries of the plain-text lines of a Tacx export, from the sixth line on (counted from
// the first line that is not blank: empty paragraphs before it are passed over), tab-separated:
// elapsed h:mm:ss, distance, speed, power, cadence, heart rate. A single heart-rate spike
// (220 or more between two entries) becomes the mean of its neighbours. StartRead tells
// whether line 0 gave the start. False, without entries, when no line from the sixth on is a
// sample of that layout (seven fields, the second an elapsed time with hours, minutes and
// seconds), or when none of the values reads.
bool ReadTacxLines(const QStringList &ALines, TTrainerRecording &ARecording);
// The rich-text bytes of a Tacx export as plain-text lines.
QStringList TacxTextLines(const QByteArray &ARtf);
// The file AFileName; ALines: its lines from the first that is not blank.
bool ReadTacxFile(const QString &AFileName, TTrainerRecording &ARecording, QStringList *ALines = nullptr);

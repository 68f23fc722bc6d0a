#pragma once
// The online service's download answer without a window: the download table, the reader of
// the answer's rows, and the lines of a downloaded heart-sample file.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <functional>

class THVDataSet;
namespace hv { class DataSet; }

// The download table's fields (Key, Date, Time, Group, Person, Event, Sport, Duration,
// Distance, Average, Maximum, Comment, Flag, Day (calculated), HRAverage, HRMinimum,
// HRMaximum, HRTelemetry, HRFile, Race), opened empty, indexed on Date.
void CreateDownloadTable(THVDataSet &ATable);

// A date-time of the download text: 14 digits yyyymmddhhnnss; anything else gives 0.
TDateTime DecodeDownloadDateTime(const QString &AText);

// What reading the rows needs besides the text.
struct TDownloadRowContext {
    QString Athlete;                                     // Person of every row
    std::function<bool(TDateTime ADate)> IsNew;          // Flag: no diary exercise at that date-time
    // The heart-sample file of a row ("" when none); false when it could not be written.
    std::function<bool(const QString &ASamples, TDateTime ADuration, TDateTime AStart, QString &AFile)> SaveSamples;
};

// Appends one row per "Row" element of the first "DataSet" element of AText. Text between
// rows and unknown elements are ignored. False when the answer breaks off or is not readable
// (rows read before stay); a document type declaration is refused the same way.
bool ReadDownloadAnswer(const QString &AText, hv::DataSet &ATable, const TDownloadRowContext &AContext);

// The lines of a heart-sample file of comma-separated samples (see SaveHeartSamples); empty
// when there are no samples or one is not a whole number.
QStringList HeartSampleLines(const QString &ASamples, TDateTime ADuration, TDateTime AStart);


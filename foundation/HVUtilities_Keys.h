#pragma once
// Record keys of new exercises, the sets rows that belong to one exercise, copying one
// table into another, the date range of a table, and the plain-text scanner that pulls
// element and attribute values out of XML-like device files without parsing them.

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Remembers a cursor's filter text, filter switch and position, and puts them back
// when it goes out of scope (also when an error unwinds through it).
class TDataSetCursorKeeper {
public:
    explicit TDataSetCursorKeeper(hv::DataSet *ADataSet, bool ADisableControls = false);
    ~TDataSetCursorKeeper();
    TDataSetCursorKeeper(const TDataSetCursorKeeper &) = delete;
    TDataSetCursorKeeper &operator=(const TDataSetCursorKeeper &) = delete;
private:
    hv::DataSet *FDataSet;
    QString FFilter;
    bool FFiltered = false;
    hv::Bookmark FBookmark = -1;
    bool FControls = false;
};

// The key of an exercise dated ADate created now: the digits of (day number - 30000),
// at least five, followed by the five digits of the clock's seconds since midnight.
int64_t ExerciseKey(TDateTime ADate, int ASecondsOfDay);

// A key not yet held by AKeyField in ADataSet: the exercise key of ADate and the
// current time, else the next of the following 50 numbers that is free, else a random
// number below 999999999 that is free. All rows are searched, whatever the filter;
// the table's filter and cursor are left as they are.
int64_t NewUniqueKey(hv::DataSet *ADataSet, hv::Field *AKeyField, TDateTime ADate);

// Deletes the rows whose "detailkey" (DeleteKeyRows: "key") equals the key. The
// table's filter is set for this and cleared afterwards. Nothing for a missing or
// closed table.
void DeleteDetailRows(hv::DataSet *ADataSet, int64_t ADetailKey);
void DeleteKeyRows(hv::DataSet *ADataSet, int64_t AKey);

// Appends a copy of every row with "detailkey" = AFromKey, carrying AToKey.
void CopyDetailRows(hv::DataSet *ADataSet, int64_t AFromKey, int64_t AToKey);

// Copies the rows of AOldKey to ANewKey and deletes the old ones; nothing when both
// keys are 0 or equal.
void MoveDetailRows(hv::DataSet *ADataSet, int64_t AOldKey, int64_t ANewKey);

// Empties ADest and appends every row of ASource, copying the fields of equal name;
// AProgress (may be empty) is called after each row. ASource is left at its end.
void CopyDataSet(hv::DataSet *ASource, hv::DataSet *ADest, const std::function<void()> &AProgress = {});

// Smallest and largest value of a date-time field over all rows of the view; with no
// rows (or only nulls) AMin stays at the latest and AMax at the earliest date-time.
void GetDateFieldRange(hv::DataSet *ADataSet, const QString &AFieldName, TDateTime &AMin, TDateTime &AMax);

// Latest and earliest date-times the program represents (31/12/9999 23:59:59.999, 1/1/100).
constexpr TDateTime MaxDateTime = 2958465.99999999;
constexpr TDateTime MinDateTime = -657434.0;

// Every value of the attribute AName (AName="value") in the text, in order.
QStringList GetAttributeValues(const QString &AText, const QString &AName);

// Every text between <ATag> and the next </ATag>. With AWithAttributes the opening is
// "<ATag" without its bracket, so values begin with the element's attributes and the
// ">" of its opening tag (and <Lap also finds <LapExtra). A closing tag before the
// opening gives an empty value; an opening without a closing after it ends the scan.
QStringList GetTagValues(const QString &AText, const QString &ATag, bool AWithAttributes = false);

// The text between the first <ATag> and the first </ATag>; empty when either is
// missing or the closing tag comes first.
QString GetTagValue(const QString &AText, const QString &ATag);

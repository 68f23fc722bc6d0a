/*
 * Helpers for hv::DataSet tables and for scanning tagged text. TDataSetCursorKeeper saves a
 * table's filter, position and control state for a scope and restores them when destroyed. Record
 * keys are built from a date and the time of day, and a free one is found by probing a cloned
 * cursor. The row routines set a temporary filter on detailkey or key, and a local cleanup object
 * clears it and re-enables controls even when an operation throws. The text routines use plain
 * substring search, not a markup parser.
 */
#include "foundation/HVUtilities_Keys.h"

#include <QRandomGenerator>
#include <cmath>
#include <vector>

// A null dataset makes the keeper do nothing, in the destructor too; an inactive one stores
// bookmark -1, so no return to a row is attempted.
TDataSetCursorKeeper::TDataSetCursorKeeper(hv::DataSet *ADataSet, bool ADisableControls)
    : FDataSet(ADataSet)
{
    if (!FDataSet)
        return;
    FFilter = FDataSet->Filter();
    FFiltered = FDataSet->Filtered();
    FBookmark = FDataSet->Active() ? FDataSet->GetBookmark() : -1;
    FControls = ADisableControls;
    if (FControls)
        FDataSet->DisableControls();
}

TDataSetCursorKeeper::~TDataSetCursorKeeper()
{
    if (!FDataSet)
        return;
    try {
        // The filter is restored before the bookmark is checked, so a row hidden by the restored
        // filter is not jumped to; any failure is swallowed by the catch.
        FDataSet->SetFilter(FFilter);
        FDataSet->SetFiltered(FFiltered);
        if (FBookmark >= 0 && FDataSet->Active() && FDataSet->BookmarkValid(FBookmark))
            FDataSet->GotoBookmark(FBookmark);
    } catch (...) {
        // The row may have gone or be hidden by the restored filter: stay where we are.
    }
    // Outside the try, so controls are re-enabled even when restoring the filter or position
    // threw.
    if (FControls)
        FDataSet->EnableControls();
}

int64_t ExerciseKey(TDateTime ADate, int ASecondsOfDay)
{
    // The day and the seconds as decimal digits ("%5.5d%5.5d"): a day before 18/02/1982
    // carries its minus sign in front of its five digits.
    const int64_t day = int64_t(std::trunc(ADate)) - 30000;
    QString text = day < 0 ? QStringLiteral("-") + QString::number(-day).rightJustified(5, '0')
                           : QString::number(day).rightJustified(5, '0');
    text += QString::number(ASecondsOfDay).rightJustified(5, '0');
    return text.toLongLong();
}

int64_t NewUniqueKey(hv::DataSet *ADataSet, hv::Field *AKeyField, TDateTime ADate)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Now(), h, m, s, ms);
    // The seconds come from the clock, not from ADate's fraction, so calls a second apart on the
    // same date get different candidates.
    const int64_t candidate = ExerciseKey(ADate, h * 3600 + m * 60 + s);
    if (!ADataSet || !AKeyField || !ADataSet->Active())
        return candidate;

    // Searched on a clone with reset settings: every row counts whatever the table's
    // filter, and the caller's cursor (possibly in the middle of an append) stays as it is.
    hv::DataSet all;
    all.CloneCursor(*ADataSet, true);
    const QString field = AKeyField->FieldName();
    auto taken = [&](int64_t key) { return all.Locate(field, QVariant::fromValue<qlonglong>(key)); };

    // At most 51 consecutive keys are probed, for example 1500003725 through 1500003775, before
    // the date-derived form is given up.
    for (int64_t key = candidate; key <= candidate + 50; ++key)
        if (!taken(key))
            return key;
    // Crowded: a random key, still never one that is taken.
    for (;;) {
        // A random key no longer carries the date and time digits; the loop ends only when an
        // unused one turns up.
        const int64_t key = QRandomGenerator::global()->bounded(999999999);
        if (!taken(key))
            return key;
    }
}

namespace {

// Deletes every row that passes AFilter; the filter is cleared afterwards, also when a
// deletion fails.
void DeleteFilteredRows(hv::DataSet *ADataSet, const QString &AFilter)
{
    if (!ADataSet || !ADataSet->Active())
        return;
    ADataSet->DisableControls();
    // Its destructor runs on return and on exceptions; errors while clearing the filter are
    // ignored, so EnableControls always pairs the DisableControls call above.
    struct Cleanup {
        hv::DataSet *ds;
        ~Cleanup() {
            try {
                ds->SetFiltered(false);
                ds->SetFilter(QString());
            } catch (...) {
            }
            ds->EnableControls();
        }
    } cleanup{ADataSet};
    ADataSet->SetFilter(AFilter);
    ADataSet->SetFiltered(true);
    ADataSet->First();
    // With the filter on, IsEmpty means no matching row is left, and each Delete removes the
    // current visible row.
    while (!ADataSet->IsEmpty())
        ADataSet->Delete();
}

} // namespace

void DeleteDetailRows(hv::DataSet *ADataSet, int64_t ADetailKey)
{
    DeleteFilteredRows(ADataSet, QStringLiteral("detailkey = ") + QString::number(ADetailKey));
}

void DeleteKeyRows(hv::DataSet *ADataSet, int64_t AKey)
{
    DeleteFilteredRows(ADataSet, QStringLiteral("key = ") + QString::number(AKey));
}

void CopyDetailRows(hv::DataSet *ADataSet, int64_t AFromKey, int64_t AToKey)
{
    // Both keys zero means nothing to do; a source key of zero alone still copies the rows whose
    // detailkey is 0.
    if ((AFromKey == 0 && AToKey == 0) || !ADataSet || !ADataSet->Active())
        return;
    ADataSet->DisableControls();
    struct Cleanup {
        hv::DataSet *ds;
        ~Cleanup() {
            try {
                // Cancels a half-filled append left by a SetValue or Post that threw, so the table
                // is back in browse state before its filter is cleared.
                if (ds->State() != hv::DataSetState::Browse)
                    ds->Cancel();
                ds->SetFiltered(false);
                ds->SetFilter(QString());
            } catch (...) {
            }
            ds->EnableControls();
        }
    } cleanup{ADataSet};

    ADataSet->SetFilter(QStringLiteral("detailkey = ") + QString::number(AFromKey));
    ADataSet->SetFiltered(true);

    std::vector<int> fields;
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (!ADataSet->Fields(i)->IsCalculated())
            fields.push_back(i);

    std::vector<QVariantList> rows;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        QVariantList row;
        for (int i : fields) {
            hv::Field *f = ADataSet->Fields(i);
            // The key column is matched without regard to case and set to AToKey; every other
            // stored field is copied as it is.
            if (f->FieldName().compare(QLatin1String("detailkey"), Qt::CaseInsensitive) == 0)
                row << QVariant::fromValue<qlonglong>(AToKey);
            else
                row << f->Value();
        }
        rows.push_back(row);
    }
    // Reading ends before the first Append, so appending never disturbs the walk over the filtered
    // source rows.
    for (const QVariantList &row : rows) {
        ADataSet->Append();
        for (size_t j = 0; j < fields.size(); ++j)
            ADataSet->Fields(fields[j])->SetValue(row[int(j)]);
        ADataSet->Post();
    }
}

void MoveDetailRows(hv::DataSet *ADataSet, int64_t AOldKey, int64_t ANewKey)
{
    // Moving onto the same key would copy the rows and then delete copies and
    // originals alike.
    if ((AOldKey == 0 && ANewKey == 0) || AOldKey == ANewKey)
        return;
    CopyDetailRows(ADataSet, AOldKey, ANewKey);
    // Reached only when the copy returned normally; an exception from CopyDetailRows leaves the
    // original rows in place.
    if (ADataSet && ADataSet->Active())
        DeleteDetailRows(ADataSet, AOldKey);
}

void CopyDataSet(hv::DataSet *ASource, hv::DataSet *ADest, const std::function<void()> &AProgress)
{
    if (!ASource || !ADest)
        return;
    ASource->DisableControls();
    ADest->DisableControls();
    struct Cleanup {
        hv::DataSet *src, *dst;
        ~Cleanup() {
            try {
                if (dst->Active() && dst->State() != hv::DataSetState::Browse)
                    dst->Cancel();
            } catch (...) {
            }
            src->EnableControls();
            dst->EnableControls();
        }
    } cleanup{ASource, ADest};

    // Pairs of (source field, destination field) of equal name.
    std::vector<std::pair<hv::Field *, hv::Field *>> pairs;
    for (int i = 0; i < ASource->FieldCount(); ++i) {
        hv::Field *from = ASource->Fields(i);
        if (from->IsCalculated())
            continue;
        // Fields are paired by name; a source field the destination lacks, or one that is
        // calculated on either side, is passed over.
        hv::Field *to = ADest->FindField(from->FieldName());
        if (to && !to->IsCalculated())
            pairs.emplace_back(from, to);
    }

    // The destination is emptied first, so its old rows are replaced, not merged with the copy.
    ADest->EmptyDataSet();
    ASource->First();
    while (!ASource->Eof()) {
        ADest->Append();
        for (auto &p : pairs)
            p.second->SetValue(p.first->Value());
        ADest->Post();
        ASource->Next();
        if (AProgress)
            AProgress();
    }
}

void GetDateFieldRange(hv::DataSet *ADataSet, const QString &AFieldName, TDateTime &AMin, TDateTime &AMax)
{
    // The bounds start inverted, so the first date sets both; with no active table or no non-null
    // date, AMin stays above AMax, which a caller can test.
    AMin = MaxDateTime;
    AMax = MinDateTime;
    if (!ADataSet || !ADataSet->Active())
        return;
    hv::Field *field = ADataSet->FieldByName(AFieldName);
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        if (field->IsNull())
            continue; // an empty date is no date, not 30/12/1899
        const TDateTime v = field->AsDateTime();
        if (v < AMin) AMin = v;
        if (v > AMax) AMax = v;
    }
}

QStringList GetAttributeValues(const QString &AText, const QString &AName)
{
    QStringList result;
    // Plain substring search: a longer name ending in AName also matches, so with AName "x" the
    // text ax="3" yields "3".
    const QString opening = AName + QStringLiteral("=\"");
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = AText.indexOf(opening, pos);
        if (start < 0)
            break;
        const qsizetype valueStart = start + opening.size();
        const qsizetype end = AText.indexOf(QLatin1Char('"'), valueStart);
        // A value without a closing quote ends the scan; the values found before it are still
        // returned.
        if (end < 0)
            break;
        result << AText.mid(valueStart, end - valueStart);
        pos = end + 1;
    }
    return result;
}

QStringList GetTagValues(const QString &AText, const QString &ATag, bool AWithAttributes)
{
    QStringList result;
    // With attributes the opening is "<" plus the tag without ">", so the value starts at the
    // attributes: <b id="1">t</b> with tag "b" gives ' id="1">t'.
    const QString opening = AWithAttributes ? QStringLiteral("<") + ATag : QStringLiteral("<") + ATag + QStringLiteral(">");
    const QString closing = QStringLiteral("</") + ATag + QStringLiteral(">");
    // pos marks the start of the remaining text; searching from it is the same as
    // deleting the scanned part, without copying a large file's text each time.
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = AText.indexOf(opening, pos);
        if (open < 0)
            break;
        // The closing tag is searched from pos, not from the opening; when it lies before the
        // value's start, an empty string is appended for that pair.
        const qsizetype close = AText.indexOf(closing, pos);
        if (close < 0)
            break;
        const qsizetype valueStart = open + opening.size();
        result << (close >= valueStart ? AText.mid(valueStart, close - valueStart) : QString());
        pos = close + closing.size();
    }
    return result;
}

QString GetTagValue(const QString &AText, const QString &ATag)
{
    const QString opening = QStringLiteral("<") + ATag + QStringLiteral(">");
    const QString closing = QStringLiteral("</") + ATag + QStringLiteral(">");
    // Only the first opening and the first closing are used; a closing before the value's start
    // gives an empty string, the same result as a missing tag.
    const qsizetype open = AText.indexOf(opening);
    const qsizetype close = AText.indexOf(closing);
    if (open < 0 || close < 0)
        return QString();
    const qsizetype valueStart = open + opening.size();
    if (close < valueStart)
        return QString();
    return AText.mid(valueStart, close - valueStart);
}

/*
 * Builds the fixture data that the grid tests share. exercises() lists five workout records, and
 * makeTable() loads them into a six-field dataset with the cursor on the first record. makeSets()
 * builds a small detail table whose detailkey values refer to exercise keys. defineLogView() fills
 * a view with three bands and six columns, and each column's field name matches a makeTable field.
 */
#pragma once
// A small exercise table for grid tests, and a log-like banded view over it.
#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace gridtest {

// One workout record, with members in the same order as makeTable's fields, because AppendRecord
// takes its values by position.
struct Exercise {
    int key;
    TDateTime date;
    const char *sport;
    double distance;
    TDateTime duration;
    const char *comment;
};

// Keys run 1 to 5, but the dates do not follow key order. Key 5's sport is "bike" in lower case
// beside key 2's "Bike", and key 3 has an empty comment.
inline std::vector<Exercise> exercises() {
    return {
        {1, EncodeDateTime(2026, 3, 2, 7, 0, 0, 0), "Run", 10.0, EncodeTime(0, 50, 0, 0), "Easy run\nfelt good"},
        {2, EncodeDateTime(2026, 3, 1, 9, 0, 0, 0), "Bike", 40.5, EncodeTime(1, 30, 0, 0), "Hills"},
        {3, EncodeDateTime(2026, 3, 4, 18, 0, 0, 0), "Run", 5.0, EncodeTime(0, 25, 30, 0), ""},
        {4, EncodeDateTime(2026, 3, 3, 6, 30, 0, 0), "Swim", 2.0, EncodeTime(0, 45, 0, 0), "Pool"},
        {5, EncodeDateTime(2026, 3, 5, 8, 0, 0, 0), "bike", 60.0, EncodeTime(2, 10, 0, 0), "Long ride"},
    };
}

inline std::unique_ptr<hv::DataSet> makeTable() {
    auto ds = std::make_unique<hv::DataSet>();
    ds->AddField("Key", hv::FieldType::LargeInt);
    ds->AddField("DateTime", hv::FieldType::DateTime);
    ds->AddField("Sport", hv::FieldType::String, 32);
    ds->AddField("Distance", hv::FieldType::Float);
    ds->AddField("Duration", hv::FieldType::Time);
    ds->AddField("Comment", hv::FieldType::Memo);
    // Every AddField call has to come before CreateDataSet.
    ds->CreateDataSet();
    for (const Exercise &e : exercises())
        ds->AppendRecord({e.key, e.date, e.sport, e.distance, e.duration, e.comment});
    // Leaves the cursor on the first appended record rather than the last one.
    ds->First();
    return ds;
}

// Detail keys 1 and 4 match exercise keys. Key 1 has two sets rows, key 4 has one, and the other
// exercises have none.
inline std::unique_ptr<hv::DataSet> makeSets() {
    auto ds = std::make_unique<hv::DataSet>();
    ds->AddField("detailkey", hv::FieldType::LargeInt);
    ds->AddField("exercise", hv::FieldType::String, 32);
    ds->AddField("sets", hv::FieldType::Integer);
    ds->CreateDataSet();
    ds->AppendRecord({1, "Squat", 3});
    ds->AppendRecord({1, "Lunge", 2});
    ds->AppendRecord({4, "Kick", 4});
    return ds;
}

// The columns of a log-like view: bands "General" (0) and "Performance" (4, hidden as designed).
inline void defineLogView(hv::GridViewData &v) {
    v.AddBand(0, "General");
    v.AddBand(4, "Performance");
    // The false makes "Conditions" start hidden, so the Key column placed in band 5 starts hidden
    // too.
    v.AddBand(5, "Conditions", false);
    hv::GridColumn &date = v.AddColumn("vwMasterDate", "Date", "DateTime", 0);
    date.displayFormat = "dd/mm/yyyy";
    date.width = 100;
    v.AddColumn("vwMasterSport", "Sport", "Sport", 0);
    v.AddColumn("vwMasterComment", "Comment", "Comment", 0).visible = false;
    hv::GridColumn &dist = v.AddColumn("vwMasterDistance", "Distance", "Distance", 4);
    dist.alignment = Qt::AlignRight;
    // The chained assignment gives the same summary kind to both the footer and the group rows.
    dist.footerKind = dist.groupKind = hv::SummaryKind::Sum;
    dist.footerFormat = dist.groupFormat = "0.0";
    hv::GridColumn &dur = v.AddColumn("vwMasterDuration", "Duration", "Duration", 4);
    dur.displayFormat = "hh:nn:ss";
    dur.footerKind = dur.groupKind = hv::SummaryKind::Sum;
    date.footerKind = date.groupKind = hv::SummaryKind::Count;
    date.footerFormat = date.groupFormat = "0 Items";
    v.AddColumn("vwMasterKey", "Key", "Key", 5);
    // The preview names the Comment column, which is itself hidden in the grid.
    v.previewColumn = "vwMasterComment";
}

} // namespace gridtest

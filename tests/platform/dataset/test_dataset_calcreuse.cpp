// Calculated values are computed once per row and reused while the row is read: never a
// value from before a change, whatever changed (the row, another row, another table the
// handler reads, the edit buffer), read by position or through the current record.
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>
#include <functional>

using namespace hv;

namespace {

// Laps: ID, Dist; calculated Double = Dist * the factor of the settings table's current row,
// and Label = "<ID>:<Double>". Without the label every calculated field is a number, and the
// table keeps each row's values by slot while nothing changes.
struct LapTables {
    DataSet t, settings;
    Field *id = nullptr, *dist = nullptr, *dbl = nullptr, *label = nullptr, *factor = nullptr;
    int runs = 0;

    explicit LapTables(bool withLabel = true) {
        settings.AddField("Name", FieldType::String, 8);
        factor = settings.AddField("Factor", FieldType::Float);
        settings.CreateDataSet();
        settings.AppendRecord({"double", 2.0});
        settings.AppendRecord({"triple", 3.0});
        settings.First();

        id = t.AddField("ID", FieldType::Integer);
        dist = t.AddField("Dist", FieldType::Float);
        dbl = t.AddCalcField("Double", FieldType::Float);
        if (withLabel) label = t.AddCalcField("Label", FieldType::String, 16);
        t.OnCalcFields = [this](DataSet &) {
            ++runs;
            if (dist->IsNull()) return;
            dbl->SetAsFloat(dist->AsFloat() * factor->AsFloat());
            if (label) label->SetAsString(QString("%1:%2").arg(id->AsInteger()).arg(dbl->AsFloat()));
        };
        t.CreateDataSet();
        for (int i = 1; i <= 4; ++i) t.AppendRecord({i, 10.0 * i});
        t.First();
    }
    double at(int row) const { return t.ValueAt(row, dbl->Index()).toDouble(); }
    QString labelAt(int row) const { return t.ValueAt(row, label->Index()).toString(); }
};

struct Laps : ::testing::Test, LapTables {};

TEST_F(Laps, ARowsValuesComeFromOneRunOfTheHandler) {
    runs = 0;
    for (int row = 0; row < 4; ++row) {
        EXPECT_DOUBLE_EQ(at(row), 20.0 * (row + 1));
        EXPECT_EQ(labelAt(row), QString("%1:%2").arg(row + 1).arg(20 * (row + 1)));
        EXPECT_DOUBLE_EQ(at(row), 20.0 * (row + 1));
    }
    EXPECT_EQ(runs, 4);
}

// Each change, made after every row's values were read once, and what the rows then hold.
TEST_F(Laps, NoValueOutlivesAChange) {
    struct Case {
        const char *what;
        std::function<void(LapTables &)> change;
        std::vector<double> doubles;   // by position, after the change
        double current;                // the current record's Double after the change
    };
    const std::vector<Case> cases = {
        {"edit and post of the current row",
         [](LapTables &f) { f.t.Edit(); f.dist->SetAsFloat(15); f.t.Post(); }, {30, 40, 60, 80}, 30},
        {"edit and post of another row",
         [](LapTables &f) { f.t.SetRecNo(2); f.t.Edit(); f.dist->SetAsFloat(1); f.t.Post(); f.t.First(); },
         {20, 2, 60, 80}, 20},
        {"cancelled edit",
         [](LapTables &f) { f.t.Edit(); f.dist->SetAsFloat(15); (void)f.dbl->AsFloat(); f.t.Cancel(); },
         {20, 40, 60, 80}, 20},
        {"edit through a clone of the table",
         [](LapTables &f) {
             DataSet c;
             c.CloneCursor(f.t, true);
             c.First();
             c.Edit();
             c.FieldByName("Dist")->SetAsFloat(5);
             c.Post();
         },
         {10, 40, 60, 80}, 10},
        {"delete of the first row", [](LapTables &f) { f.t.Delete(); }, {40, 60, 80}, 40},
        {"insert before the first row",
         [](LapTables &f) { f.t.Insert(); f.id->SetAsInteger(0); f.dist->SetAsFloat(1); f.t.Post(); },
         {2, 20, 40, 60, 80}, 2},
        {"rows emptied for good, then a new one in the freed room",
         [](LapTables &f) {
             f.t.SetLogChanges(false);
             f.t.MergeChangeLog();
             f.t.EmptyDataSet();
             f.t.AppendRecord({9, 50.0});
         },
         {100}, 100},
        {"undo of an edit",
         [](LapTables &f) {
             const int mark = f.t.SavePoint();
             f.t.Edit();
             f.dist->SetAsFloat(15);
             f.t.Post();
             (void)f.at(0);
             (void)f.dbl->AsFloat();
             f.t.SetSavePoint(mark);
         },
         {20, 40, 60, 80}, 20},
        {"edit of the table the handler reads",
         [](LapTables &f) { f.settings.Edit(); f.factor->SetAsFloat(10); f.settings.Post(); },
         {100, 200, 300, 400}, 100},
        {"move of the table the handler reads", [](LapTables &f) { f.settings.Next(); }, {30, 60, 90, 120}, 30},
        {"pending edit of the table the handler reads",
         [](LapTables &f) { f.settings.Edit(); f.factor->SetAsFloat(0.5); }, {5, 10, 15, 20}, 5},
    };
    for (const bool withLabel : {true, false})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(withLabel ? "with a text field" : "numbers only");
        LapTables f(withLabel);
        // Read through again and again, as a grid or a sort does: the rows are kept.
        for (int pass = 0; pass < 20; ++pass)
            for (int row = 0; row < f.t.RecordCount(); ++row) (void)f.at(row);
        (void)f.dbl->AsFloat();
        (void)f.at(0);
        c.change(f);
        ASSERT_EQ(f.t.RecordCount(), int(c.doubles.size()));
        EXPECT_DOUBLE_EQ(f.at(0), c.doubles[0]) << "the row read last, read again";
        for (int row = 0; row < f.t.RecordCount(); ++row) EXPECT_DOUBLE_EQ(f.at(row), c.doubles[size_t(row)]) << row;
        EXPECT_DOUBLE_EQ(f.dbl->AsFloat(), c.current);
        if (withLabel)
            EXPECT_EQ(f.labelAt(0), QString("%1:%2").arg(f.t.ValueAt(0, f.id->Index()).toInt()).arg(c.doubles[0]));
        // And a pass after the pass that computed them again.
        for (int row = 0; row < f.t.RecordCount(); ++row) EXPECT_DOUBLE_EQ(f.at(row), c.doubles[size_t(row)]) << row;
    }
}

// Numbers only: a table read through again and again without a change in between is not
// computed again (the rows are kept once the table is read through, not for a few reads);
// after a change every row is computed once more.
TEST(CalculatedFieldReads, ATableReadAgainUnchangedRunsNoHandler) {
    LapTables f(false);
    const auto readAll = [&f](double perKm) {
        const int n = f.t.RecordCount();
        for (int row = n - 1; row >= 0; --row) EXPECT_DOUBLE_EQ(f.at(row), perKm * (row + 1)) << row;
    };
    for (int pass = 0; pass < 20; ++pass) readAll(20.0);
    const int runs = f.runs;
    readAll(20.0);
    readAll(20.0);
    EXPECT_EQ(f.runs, runs) << "read again unchanged";
    f.settings.Edit();
    f.factor->SetAsFloat(3);
    f.settings.Post();
    readAll(30.0);
    EXPECT_EQ(f.runs, runs + 4) << "after a change";
    readAll(30.0);
    EXPECT_EQ(f.runs, runs + 4);
    f.t.AppendRecord({5, 50.0});
    readAll(30.0);
    readAll(30.0);
    EXPECT_EQ(f.runs, runs + 9) << "after a row added";
}

TEST_F(Laps, TheCurrentRecordFollowsItsEditBuffer) {
    EXPECT_DOUBLE_EQ(dbl->AsFloat(), 20);
    t.Edit();
    dist->SetAsFloat(7);
    EXPECT_DOUBLE_EQ(dbl->AsFloat(), 14) << "the record being edited";
    EXPECT_DOUBLE_EQ(at(0), 20) << "the stored row until the post";
    dist->Clear();
    EXPECT_TRUE(dbl->IsNull());
    t.Cancel();
    EXPECT_DOUBLE_EQ(dbl->AsFloat(), 20);
    t.Append();
    EXPECT_TRUE(dbl->IsNull());
    dist->SetAsFloat(1);
    EXPECT_DOUBLE_EQ(dbl->AsFloat(), 2);
    t.Post();
    EXPECT_DOUBLE_EQ(at(4), 2);
}

TEST(CalculatedFieldReads, ASettingOutsideTheTablesTakesEffectOnRefresh) {
    for (const bool withLabel : {true, false}) {
        SCOPED_TRACE(withLabel ? "with a text field" : "numbers only");
        LapTables f(withLabel);
        double outside = 1.0;
        f.t.OnCalcFields = [&](DataSet &) { f.dbl->SetAsFloat(f.dist->AsFloat() * outside); };
        f.t.Refresh();
        for (int pass = 0; pass < 20; ++pass)
            for (int row = 0; row < 4; ++row) EXPECT_DOUBLE_EQ(f.at(row), 10.0 * (row + 1));
        EXPECT_DOUBLE_EQ(f.dbl->AsFloat(), 10);
        outside = 4.0;
        f.t.Refresh();
        for (int row = 3; row >= 0; --row) EXPECT_DOUBLE_EQ(f.at(row), 40.0 * (row + 1));
        EXPECT_DOUBLE_EQ(f.dbl->AsFloat(), 40);
    }
}

// A text handler that reads other rows while a row's text is made: the row's own values
// stay its own.
TEST_F(Laps, DisplayTextOfARowThatReadsOtherRows) {
    label->OnGetText = [this](Field &f, QString &text, bool) {
        const QString before = f.AsString();
        const QString other = t.ValueAt(3, label->Index()).toString();
        text = before + "|" + other + "|" + f.AsString() + "|" + dbl->AsString();
    };
    EXPECT_EQ(t.DisplayTextAt(1, label->Index()), "2:40|4:80|2:40|40");
    EXPECT_EQ(t.DisplayTextAt(3, label->Index()), "4:80|4:80|4:80|80");
    EXPECT_EQ(label->DisplayText(), "1:20|4:80|1:20|20");
}

// A handler that reads the next row of its own table by position while its row is computed.
TEST(CalculatedFieldReads, AHandlerThatReadsAnotherRowOfItsTable) {
    DataSet t;
    Field *pos = t.AddField("Pos", FieldType::Integer);
    Field *dist = t.AddField("Dist", FieldType::Float);
    Field *dbl = t.AddCalcField("Double", FieldType::Float);
    Field *next = t.AddCalcField("NextDouble", FieldType::Float);
    t.OnCalcFields = [&](DataSet &) {
        dbl->SetAsFloat(dist->AsFloat() * 2);
        const QVariant v = t.ValueAt(pos->AsInteger() + 1, dbl->Index());
        if (!v.isNull()) next->SetAsFloat(v.toDouble());
    };
    t.CreateDataSet();
    for (int i = 0; i < 4; ++i) t.AppendRecord({i, 10.0 * (i + 1)});
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QVariant n = t.ValueAt(row, next->Index());
        EXPECT_DOUBLE_EQ(t.ValueAt(row, dbl->Index()).toDouble(), 20.0 * (row + 1));
        if (row < 3) EXPECT_DOUBLE_EQ(n.toDouble(), 20.0 * (row + 2));
        else EXPECT_TRUE(n.isNull());
    }
}

// What a handler reads of its row through the quick ways is what the general ways give.
TEST(CalculatedFieldReads, TheHandlerReadsWhatTheCurrentRecordHolds) {
    DataSet t;
    Field *i = t.AddField("I", FieldType::Integer);
    Field *b = t.AddField("B", FieldType::Boolean);
    Field *l = t.AddField("L", FieldType::LargeInt);
    Field *f = t.AddField("F", FieldType::Float);
    Field *s = t.AddField("S", FieldType::String, 10);
    Field *sum = t.AddCalcField("Sum", FieldType::Float);
    Field *ints = t.AddCalcField("Ints", FieldType::Integer);
    Field *nulls = t.AddCalcField("Nulls", FieldType::Integer);
    t.OnCalcFields = [&](DataSet &) {
        sum->SetAsFloat(i->AsFloat() + b->AsFloat() + l->AsFloat() + f->AsFloat() + s->AsFloat());
        ints->SetAsInteger(i->AsInteger() + b->AsInteger() + f->AsInteger() + sum->AsInteger());
        nulls->SetAsInteger(i->IsNull() + b->IsNull() + l->IsNull() + f->IsNull() + s->IsNull() + sum->IsNull());
    };
    t.CreateDataSet();
    t.AppendRecord({3, true, qlonglong(5000000000LL), 2.5, "2"});
    t.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    t.AppendRecord({-4, false, qlonglong(-1), 0.49, "-7"});
    int row = 0;
    for (t.First(); !t.Eof(); t.Next(), ++row) {
        SCOPED_TRACE(row);
        const double expectSum = i->AsFloat() + b->AsFloat() + l->AsFloat() + f->AsFloat() + s->AsFloat();
        EXPECT_DOUBLE_EQ(sum->AsFloat(), expectSum);
        EXPECT_DOUBLE_EQ(t.ValueAt(row, sum->Index()).toDouble(), expectSum);
        EXPECT_EQ(ints->AsInteger(), i->AsInteger() + b->AsInteger() + f->AsInteger() + int(Round(expectSum)));
        EXPECT_EQ(nulls->AsInteger(), i->IsNull() + b->IsNull() + l->IsNull() + f->IsNull() + s->IsNull());
        EXPECT_EQ(t.ValueAt(row, nulls->Index()).toInt(), nulls->AsInteger());
    }
}

} // namespace

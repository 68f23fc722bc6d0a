// ReadNumbers and SetCalcNumbers: many numbers of a record in one call give exactly what
// the field objects give one by one, wherever the record comes from (a stored row read by
// position, the current record, an edit buffer) and whatever the field's type.
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>
#include <cmath>
#include <optional>

using namespace hv;

namespace {

// Three rows with six stored fields and three calculated ones, cursor on the first row. `compare`
// appends every difference it finds to `mismatches` instead of failing at once, because it also
// runs inside the calculation handler; a test reports them at its end. `check` switches off the
// comparison inside the handler.
struct Table {
    DataSet t;
    Field *id, *big, *dist, *when, *flag, *note, *twice, *count, *text;
    std::vector<int> all;          // every field, calculated ones included
    std::vector<std::string> mismatches;
    bool check = true;

    Table() {
        id = t.AddField("ID", FieldType::Integer);
        big = t.AddField("Big", FieldType::LargeInt);
        dist = t.AddField("Dist", FieldType::Float);
        when = t.AddField("When", FieldType::DateTime);
        flag = t.AddField("Flag", FieldType::Boolean);
        note = t.AddField("Note", FieldType::String, 8);
        twice = t.AddCalcField("Twice", FieldType::Float);
        text = t.AddCalcField("Text", FieldType::String, 8);
        count = t.AddCalcField("Count", FieldType::Integer);   // never set: null while computed
        for (int i = 0; i < t.FieldCount(); ++i) all.push_back(i);
        // Twice is set only when Dist is not null, by reading Dist through ReadNumbers and writing
        // twice its value through SetCalcNumbers; row 1's Dist of 2.5 gives 5.0, and row 2's null
        // Dist leaves Twice null. Text is always "7", so a calculated string field that reads as a
        // number is compared too.
        t.OnCalcFields = [this](DataSet &) {
            if (!dist->IsNull()) {
                const int in[] = {dist->Index()};
                double v = 0;
                t.ReadNumbers(in, 1, &v, nullptr);
                const int out[] = {twice->Index()};
                const double twiceValue = 2 * v;
                t.SetCalcNumbers(out, &twiceValue, 1);
            }
            text->SetAsString("7");
            if (check) compare("while computed");
        };
        t.CreateDataSet();
        // Note holds number texts such as "3.25" and "12", so the expected value comes from the
        // string field's AsFloat. The null cells in the other rows check that null flags come
        // through.
        t.AppendRecord({1, qlonglong(1) << 40, 2.5, 45000.75, true, "3.25"});
        t.AppendRecord({-4, QVariant(), QVariant(), QVariant(), false, QVariant()});
        t.AppendRecord({QVariant(), -3, -0.125, -1.5, QVariant(), "12"});
        t.First();
    }

    // Every field through ReadNumbers against the field objects.
    void compare(const char *where) {
        // `nulls` has room for 16 fields; `all` holds nine here.
        std::vector<double> values(all.size());
        bool nulls[16];
        t.ReadNumbers(all.data(), int(all.size()), values.data(), nulls);
        for (size_t i = 0; i < all.size(); ++i) {
            const Field &f = *t.Fields(all[i]);
            const bool dateTime = f.DataType() == FieldType::DateTime;
            // A null field is expected to read as 0.0 with its flag set. A DateTime field is
            // expected as its AsDateTime number, and any other field as its AsFloat.
            const double expected = f.IsNull() ? 0.0 : dateTime ? f.AsDateTime() : f.AsFloat();
            // The signbit test catches a -0.0 read where 0.0 is expected, which the == comparison
            // alone treats as equal.
            if (nulls[i] != f.IsNull() || values[i] != expected || std::signbit(values[i]) != std::signbit(expected))
                mismatches.push_back(std::string(where) + ": " + f.FieldName().toStdString() + " gave " +
                                     std::to_string(values[i]) + (nulls[i] ? " (null)" : "") + ", expected " +
                                     std::to_string(expected) + (f.IsNull() ? " (null)" : ""));
        }
    }
};

TEST(QuickNumbers, ReadTheSameAsTheFieldsWhereverTheRecordComesFrom) {
    Table x;
    for (int row = 0; row < x.t.RecordCount(); ++row) {
        (void)x.t.ValueAt(row, x.twice->Index());           // stored rows, computed by position
        // SetRecNo counts from 1 while `row` counts from 0.
        x.t.SetRecNo(row + 1);
        x.compare("current record");                          // outside the handler
    }
    x.t.First();
    x.t.Edit();
    // An edit buffer with Dist at 10 must give Twice 20, not row 1's 5. The cleared Boolean must
    // read as null.
    x.dist->SetAsFloat(10);
    x.note->SetAsString("-1.5");
    x.flag->Clear();
    x.compare("edit buffer");
    EXPECT_DOUBLE_EQ(x.twice->AsFloat(), 20) << "the edit, not the stored row";
    x.t.Cancel();
    // A freshly appended record has no stored values, so every stored field must read as null.
    x.t.Append();
    x.compare("new record");
    x.t.Cancel();
    for (const std::string &m : x.mismatches) ADD_FAILURE() << m;
    EXPECT_DOUBLE_EQ(x.t.ValueAt(0, x.twice->Index()).toDouble(), 5.0);
    EXPECT_TRUE(x.t.ValueAt(1, x.twice->Index()).isNull());
}

// A row read by position: the same numbers as the field objects give on that record, the
// calculated ones computed once for the row, through a filter and an index; a row out of
// range reads as null.
TEST(QuickNumbers, NumbersAtAViewRowReadAsThatRecordsFields) {
    Table x;
    // The handler's own compare is switched off so that `runs` counts only the calculations
    // NumbersAt causes.
    x.check = false;
    int runs = 0;
    auto handler = x.t.OnCalcFields;
    x.t.OnCalcFields = [&](DataSet &d) {
        ++runs;
        handler(d);
    };
    // With an index on Dist and a filter, view positions differ from storage order. Each NumbersAt
    // row is therefore checked against the record SetRecNo reaches in that same view.
    x.t.SetIndexFieldNames("Dist");
    x.t.SetFilter("ID <> 1");
    x.t.SetFiltered(true);
    std::vector<double> values(x.all.size());
    bool nulls[16];
    for (int row = 0; row < x.t.RecordCount(); ++row) {
        SCOPED_TRACE(row);
        runs = 0;
        x.t.NumbersAt(row, x.all.data(), int(x.all.size()), values.data(), nulls);
        EXPECT_LE(runs, 1) << "the row's calculated fields computed once";
        x.t.SetRecNo(row + 1);
        for (size_t i = 0; i < x.all.size(); ++i) {
            const Field &f = *x.t.Fields(x.all[i]);
            SCOPED_TRACE(f.FieldName().toStdString());
            EXPECT_EQ(nulls[i], f.IsNull());
            EXPECT_EQ(values[i], f.IsNull() ? 0.0 : f.DataType() == FieldType::DateTime ? f.AsDateTime() : f.AsFloat());
        }
    }
    // Position -1 and RecordCount lie just outside the view, so every field must come back null
    // with value 0.
    for (int outside : {-1, x.t.RecordCount()}) {
        x.t.NumbersAt(outside, x.all.data(), int(x.all.size()), values.data(), nulls);
        for (size_t i = 0; i < x.all.size(); ++i)
            EXPECT_TRUE(nulls[i] && values[i] == 0.0) << outside;
    }
    // FieldCount is one past the last field index.
    int bad = x.t.FieldCount();
    double v = 0;
    EXPECT_THROW(x.t.NumbersAt(0, &bad, 1, &v, nullptr), EDatabaseError);
}

TEST(QuickNumbers, ABadIndexThrows) {
    Table x;
    double v = 0;
    for (int bad : {-1, x.t.FieldCount()}) {
        EXPECT_THROW(x.t.ReadNumbers(&bad, 1, &v, nullptr), EDatabaseError) << bad;
        EXPECT_THROW(x.t.SetCalcNumbers(&bad, &v, 1), EDatabaseError) << bad;
    }
}

// A value set through SetCalcNumbers reads back as the same value set through SetAsFloat,
// or fails the same way.
TEST(QuickNumbers, SetAsSetAsFloatDoes) {
    struct Result {
        QVariant value;
        bool threw = false;
    };
    // Builds a one-row table whose handler sets the calculated field in one of the two ways and
    // records the resulting value or the throw. ValueAt forces that calculation, so `r` is always
    // filled before it is dereferenced.
    const auto setOne = [](FieldType type, double value, bool quick) {
        DataSet t;
        t.AddField("ID", FieldType::Integer);
        Field *out = t.AddCalcField("Out", type);
        std::optional<Result> r;
        t.OnCalcFields = [&](DataSet &) {
            Result res;
            try {
                const int fi = out->Index();
                if (quick) t.SetCalcNumbers(&fi, &value, 1);
                else out->SetAsFloat(value);
            } catch (const EDatabaseError &) {
                res.threw = true;
            }
            res.value = out->Value();
            r = res;
        };
        t.CreateDataSet();
        t.AppendRecord({1});
        (void)t.ValueAt(0, out->Index());
        return *r;
    };
    for (FieldType type : {FieldType::Integer, FieldType::Float, FieldType::DateTime, FieldType::Boolean}) {
        // The values cover -0.0 against 0.0, halves that round either way (2.5, -2.5) and 2.6 for
        // Integer and Boolean targets, the two int32 bounds, and 1e12 beyond them. Comparing
        // typeId as well checks that both paths store the same kind of QVariant.
        for (double value : {3.0, -7.0, 0.0, -0.0, 2.5, 2.6, -2.5, 1e12, 2147483647.0, -2147483648.0, 0.1}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", value " << value);
            const Result quick = setOne(type, value, true), general = setOne(type, value, false);
            EXPECT_EQ(quick.threw, general.threw);
            EXPECT_EQ(quick.value.typeId(), general.value.typeId());
            EXPECT_EQ(quick.value, general.value);
        }
    }
}

TEST(QuickNumbers, SettingOutsideAHandlerFailsAsTheFieldDoes) {
    Table x;
    const int fi = x.twice->Index();
    const double v = 1;
    // Outside OnCalcFields a calculated field cannot be set, and the quick path must refuse it
    // just as SetAsFloat does.
    EXPECT_THROW(x.t.SetCalcNumbers(&fi, &v, 1), EDatabaseError);
    EXPECT_THROW(x.twice->SetAsFloat(v), EDatabaseError);
}

} // namespace

// A filter comparing a stored number field with a constant reads the number in place: the
// rows it passes are those the field's value gives, with null never passing.
TEST(QuickNumbers, AFilterOnAStoredNumberPassesTheRowsItsValuesGive) {
    DataSet t;
    t.AddField("I", FieldType::Integer);
    t.AddField("L", FieldType::LargeInt);
    t.AddField("F", FieldType::Float);
    t.AddField("D", FieldType::DateTime);
    t.AddField("B", FieldType::Boolean);
    t.AddField("Key", FieldType::Integer);
    t.CreateDataSet();
    // The Key column names each row in the expected lists. The all-null row with Key 1 appears in
    // none of them, since null never passes a comparison.
    t.AppendRecord({1, qlonglong(5000000000LL), 1.5, EncodeDate(2015, 1, 1), true, 0});
    t.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 1});
    t.AppendRecord({-2, qlonglong(-1), -0.0, EncodeDate(2015, 6, 30) + 0.5, false, 2});
    const struct {
        const char *filter;
        QList<int> keys;
    } cases[] = {
        {"I > 0", {0}},           {"I <= 1", {0, 2}},         {"I <> 5", {0, 2}},
        {"L > 4000000000", {0}},  {"L < 0", {2}},             {"F < 0", {}},
        {"F = 0", {2}},           {"F >= 1.5", {0}},          {"D >= '01/03/2015'", {2}},
        {"D < '01/03/2015'", {0}}, {"B = 1", {0}},            {"(B = 0) OR (I = 1)", {0, 2}},
    };
    // In row 2, F is -0.0, so "F = 0" passes it and "F < 0" passes nothing. L of 5000000000
    // exceeds the int32 range, so the LargeInt comparison must use the full 64-bit value.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        t.SetFilter(c.filter);
        t.SetFiltered(true);
        QList<int> keys;
        for (t.First(); !t.Eof(); t.Next())
            keys << t.FieldByName("Key")->AsInteger();
        EXPECT_EQ(keys, c.keys);
    }
}

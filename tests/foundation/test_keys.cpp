/*
 * Tests record-key generation, detail-row copying and deleting, and the tag scanner, using small
 * in-memory hv::DataSet tables built by the helpers below. NewUniqueKey takes the seconds of its
 * key from the hv clock, so each key test sets up a ClockGuard first. The DetailRows steps share
 * one table, and each expectation holds only after the steps above it.
 */
#include "foundation/HVUtilities_Keys.h"
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The time of day is added to the date's day number as a fraction of SecsPerDay.
TDateTime At(int y, int mo, int d, int h, int mi, int s) { return EncodeDate(y, mo, d) + (h * 3600.0 + mi * 60 + s) / SecsPerDay; }

// Pins the hv clock to one instant for the guard's scope. The destructor passes an empty function
// to restore the default clock.
struct ClockGuard {
    explicit ClockGuard(TDateTime t) { hv::setClock([t] { return t; }); }
    ~ClockGuard() { hv::setClock({}); }
};

std::unique_ptr<hv::DataSet> MakeExercises()
{
    auto ds = std::make_unique<hv::DataSet>();
    ds->AddField("Key", hv::FieldType::LargeInt);
    ds->AddField("Sport", hv::FieldType::String, 32);
    ds->CreateDataSet();
    return ds;
}

std::unique_ptr<hv::DataSet> MakeSets()
{
    auto ds = std::make_unique<hv::DataSet>();
    ds->AddField("detailkey", hv::FieldType::LargeInt);
    ds->AddField("exercise", hv::FieldType::String, 32);
    ds->AddField("reps", hv::FieldType::Integer);
    ds->CreateDataSet();
    return ds;
}

// Runs the cursor from First to Eof, so it ends past the last row, and joins fields 0 and 1 with a
// colon.
QStringList Rows(hv::DataSet &ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.Fields(0)->AsString() + ":" + ds.Fields(1)->AsString();
    return out;
}

} // namespace

TEST(RecordKeys, DigitsOfDayAndSeconds)
{
    struct Case { TDateTime date; int seconds; int64_t key; };
    // Each key is the day number less 30000 written as digits, followed by the seconds as five
    // digits. The day part is negative before 18 February 1982. For example, 15 March 2015 is day
    // 42078, so 12078 and 52215 give 1207852215. The last case ends in 00000, so the 0.75 fraction
    // of the date plays no part.
    const Case cases[] = {
        {EncodeDate(2015, 3, 15), 14 * 3600 + 30 * 60 + 15, 1207852215LL},
        {42000, 6 * 3600 + 30 * 60 + 15, 1200023415LL},
        {EncodeDate(1982, 2, 18), 5, 5LL},                 // day 00000
        {EncodeDate(1982, 2, 13), 12345, -512345LL},       // minus sign in front of the day's digits
        {EncodeDate(2041, 1, 1), 86399, 2150286399LL},     // after 4 December 2040: still a valid key
        {EncodeDate(2100, 6, 1) + 0.75, 0, 4320200000LL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExerciseKey(c.date, c.seconds), c.key);
}

TEST(RecordKeys, NewUniqueKeySkipsTakenKeysAndRestoresTheCursor)
{
    // A 14:30:15 clock gives the seconds part 52215 for any date passed.
    ClockGuard clock(At(2020, 1, 1, 14, 30, 15));
    auto ds = MakeExercises();
    const TDateTime date = EncodeDate(2015, 3, 15);
    EXPECT_EQ(NewUniqueKey(ds.get(), ds->FieldByName("Key"), date), 1207852215LL);

    ds->AppendRecord({1207852215LL, "Run"});
    ds->AppendRecord({1207852216LL, "Swim"});
    ds->AppendRecord({7, "Bike"});
    ds->SetFilter("Sport = 'Bike'");
    ds->SetFiltered(true);
    // After the search, the cursor is still on the Bike row and the filter is still set.
    ds->First();
    // The filter hides the taken keys; they are found all the same.
    EXPECT_EQ(NewUniqueKey(ds.get(), ds->FieldByName("Key"), date), 1207852217LL);
    EXPECT_EQ(ds->Filter(), "Sport = 'Bike'");
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(ds->FieldByName("Sport")->AsString(), "Bike");

    // A date in 2041 gives a positive 64-bit key.
    const int64_t late = NewUniqueKey(ds.get(), ds->FieldByName("Key"), EncodeDate(2041, 3, 1));
    // A 2041 day part pushes the key past the 32-bit range, so it must be held as int64_t.
    EXPECT_GT(late, int64_t(2147483647));
}

TEST(RecordKeys, CrowdedKeysFallBackToAFreeRandomKey)
{
    ClockGuard clock(At(2020, 1, 1, 0, 0, 10));
    auto ds = MakeExercises();
    const TDateTime date = EncodeDate(2015, 3, 15);
    // The 00:00:10 clock would start at ExerciseKey(date, 10); that key and the next fifty are all
    // taken.
    const int64_t first = ExerciseKey(date, 10);
    for (int i = 0; i <= 50; ++i)
        ds->AppendRecord({qlonglong(first + i), "Run"});
    for (int round = 0; round < 20; ++round) {
        const int64_t key = NewUniqueKey(ds.get(), ds->FieldByName("Key"), date);
        EXPECT_GE(key, 0);
        EXPECT_LT(key, 999999999);
        EXPECT_FALSE(ds->Locate("Key", qlonglong(key)));
    }
}

TEST(DetailRows, DeleteCopyAndMove)
{
    auto ds = MakeSets();
    ds->AppendRecord({5, "squat", 10});
    ds->AppendRecord({6, "press", 8});
    ds->AppendRecord({5, "lunge", 12});
    ds->SetFilter("reps > 100");
    ds->SetFiltered(true);

    // Moving rewrites detailkey 5 to 9 and drops the filter. The moved rows then follow the 6 row.
    MoveDetailRows(ds.get(), 5, 9);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->Filter(), "");
    EXPECT_EQ(Rows(*ds), QStringList({"6:press", "9:squat", "9:lunge"}));

    CopyDetailRows(ds.get(), 9, 11);
    EXPECT_EQ(Rows(*ds), QStringList({"6:press", "9:squat", "9:lunge", "11:squat", "11:lunge"}));

    MoveDetailRows(ds.get(), 11, 11); // same key: nothing lost
    MoveDetailRows(ds.get(), 0, 0);
    EXPECT_EQ(ds->RecordCount(), 5);

    DeleteDetailRows(ds.get(), 9);
    EXPECT_EQ(Rows(*ds), QStringList({"6:press", "11:squat", "11:lunge"}));

    auto ex = MakeExercises();
    ex->AppendRecord({1, "Run"});
    ex->AppendRecord({2, "Swim"});
    DeleteKeyRows(ex.get(), 1);
    EXPECT_EQ(Rows(*ex), QStringList({"2:Swim"}));

    DeleteDetailRows(nullptr, 1); // a missing table is no error
    ex->Close();
    DeleteKeyRows(ex.get(), 2);
}

TEST(DetailRows, CopyDataSetByFieldName)
{
    auto src = MakeSets();
    src->AppendRecord({5, "squat", 10});
    src->AppendRecord({6, "press", 8});
    // The target has its fields in another order and case, plus one the source lacks. Its old row
    // is gone after the copy.
    hv::DataSet dst;
    dst.AddField("exercise", hv::FieldType::String, 32);
    dst.AddField("DETAILKEY", hv::FieldType::LargeInt); // names in any case
    dst.AddField("extra", hv::FieldType::String, 8);
    dst.CreateDataSet();
    dst.AppendRecord({"old", 1, "x"});
    int calls = 0;
    // The callback runs once per copied row.
    CopyDataSet(src.get(), &dst, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(src->Eof());
    EXPECT_EQ(Rows(dst), QStringList({"squat:5", "press:6"}));
    dst.First();
    EXPECT_TRUE(dst.FieldByName("extra")->IsNull());
}

TEST(DetailRows, DateFieldRange)
{
    hv::DataSet ds;
    ds.AddField("DateTime", hv::FieldType::DateTime);
    ds.CreateDataSet();
    TDateTime lo = 0, hi = 0;
    // An empty table leaves lo above hi. Null dates are skipped once rows exist.
    GetDateFieldRange(&ds, "DateTime", lo, hi);
    EXPECT_GT(lo, hi); // empty: the start values
    ds.AppendRecord({40000.5});
    ds.AppendRecord({QVariant()});
    ds.AppendRecord({39000.25});
    ds.AppendRecord({41000.0});
    GetDateFieldRange(&ds, "DateTime", lo, hi);
    EXPECT_EQ(lo, 39000.25);
    EXPECT_EQ(hi, 41000.0);
}

TEST(TagScanner, TagValues)
{
    struct Case { const char *text; const char *tag; bool attrs; QStringList values; };
    // With attrs, the opening is matched as "<tag" only, so "<LapExtra" counts as a Lap opening
    // and any attributes stay in the value. A value needs a closing after its opening.
    const Case cases[] = {
        {"<a>1</a><a>2</a>", "a", false, {"1", "2"}},
        {"<a>1</a><b>x</b><a></a>", "a", false, {"1", ""}},
        {"</a><a>1</a>", "a", false, {"", "1"}},            // closing first: an empty value
        {"<a>1</a><a>2", "a", false, {"1"}},                // no closing after the last opening
        {"<Lap x=\"1\">A</Lap><LapExtra>B</LapExtra>", "Lap", true, {" x=\"1\">A"}},
        {"<LapExtra>B</LapExtra><Lap>C</Lap>", "Lap", true, {"Extra>B</LapExtra><Lap>C"}},
        {"<A>1</A>", "a", false, {}},                       // case matters
        {"", "a", false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTagValues(c.text, c.tag, c.attrs), c.values) << c.text;
}

TEST(TagScanner, TagValueAndAttributes)
{
    EXPECT_EQ(GetTagValue("<a>1</a><a>2</a>", "a"), "1");
    EXPECT_EQ(GetTagValue("x</a>y", "a"), "");
    EXPECT_EQ(GetTagValue("</a><a>1", "a"), "");
    EXPECT_EQ(GetTagValue("<a>1", "a"), "");
    EXPECT_EQ(GetTagValue("<t><a>é</a></t>", "a"), "é");

    // Values are read between the quotes after name=. An empty value is kept, a value with no
    // closing quote is dropped, and an absent attribute gives an empty list.
    EXPECT_EQ(GetAttributeValues("<trkpt lat=\"51.5\" lon=\"-0.1\"/>", "lat"), QStringList({"51.5"}));
    EXPECT_EQ(GetAttributeValues("<p lat=\"1\"/><p lat=\"\"/><p lat=\"3", "lat"), QStringList({"1", ""}));
    EXPECT_TRUE(GetAttributeValues("<p lon=\"1\"/>", "lat").isEmpty());
}

TEST(RecordKeys, NewUniqueKeyLeavesAPendingAppendAlone)
{
    ClockGuard clock(At(2020, 1, 1, 0, 0, 1));
    auto ds = MakeExercises();
    ds->AppendRecord({qlonglong(ExerciseKey(EncodeDate(2015, 3, 15), 1)), "Run"});
    // The pending insert must still be in Insert state after NewUniqueKey, so Post keeps Swim with
    // the new key 1207800002.
    ds->Append();
    ds->FieldByName("Sport")->SetAsString("Swim");
    const int64_t key = NewUniqueKey(ds.get(), ds->FieldByName("Key"), EncodeDate(2015, 3, 15));
    ASSERT_EQ(ds->State(), hv::DataSetState::Insert);
    ds->FieldByName("Key")->SetAsLargeInt(key);
    ds->Post();
    EXPECT_EQ(Rows(*ds), QStringList({"1207800001:Run", "1207800002:Swim"}));
}

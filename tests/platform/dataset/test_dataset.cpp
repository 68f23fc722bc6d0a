// The table engine: cursor, editing, search, indexes, filters, clones, master-detail,
// aggregates, change log and notifications.
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>

using namespace hv;

namespace {

// A small exercise-like table: ID, Athlete, Date, Distance, Race, Notes.
struct People : ::testing::Test {
    // The fixture's table; the field definitions in SetUp must come before CreateDataSet opens it.
    DataSet t;
    void SetUp() override {
        t.SetName("cdsTest");
        t.AddField("ID", FieldType::Integer);
        t.AddField("Athlete", FieldType::String, 8);
        t.AddField("Date", FieldType::DateTime);
        t.AddField("Distance", FieldType::Float);
        t.AddField("Race", FieldType::Boolean);
        t.AddField("Notes", FieldType::Memo);
        t.CreateDataSet();
    }
    // Appends one row with the Append then Post pair, leaving Race and Notes null.
    void add(int id, const QString &who, TDateTime date, double dist) {
        t.Append();
        t.FieldByName("ID")->SetAsInteger(id);
        t.FieldByName("Athlete")->SetAsString(who);
        t.FieldByName("Date")->SetAsDateTime(date);
        t.FieldByName("Distance")->SetAsFloat(dist);
        t.Post();
    }
    // "Ann" and "ann" differ only in case, and the dates are out of order, so the case and sort
    // tests can tell rows apart.
    void fill() {
        add(1, "Ann", EncodeDate(2015, 3, 1), 10);
        add(2, "Bob", EncodeDate(2015, 1, 5), 5);
        add(3, "ann", EncodeDate(2014, 12, 31), 21.1);
        add(4, "Carl", EncodeDate(2016, 6, 2), 42.2);
    }
    // Walks the current view from First until Eof and leaves the cursor at Eof; the lower-case
    // "id" relies on field names being found in any case.
    static QList<int> ids(DataSet &ds) {
        QList<int> r;
        ds.First();
        while (!ds.Eof()) {
            r << ds.FieldByName("id")->AsInteger();
            ds.Next();
        }
        return r;
    }
};

} // namespace

TEST_F(People, FieldsAreTypedFoundInAnyCaseAndConvertValues) {
    // Both spellings return the same Field object.
    EXPECT_EQ(t.FieldByName("athlete"), t.FieldByName("ATHLETE"));
    EXPECT_EQ(t.FindField("nope"), nullptr);
    EXPECT_THROW(t.FieldByName("nope"), EDatabaseError);
    t.Append();
    Field *who = t.FieldByName("Athlete");
    who->SetAsString("Bartholomew");           // longer than the size: cut to 8
    t.FieldByName("ID")->SetValue(QString("17"));
    t.FieldByName("Distance")->SetAsString("12.5");
    // "x1" does not convert to an integer, so the set throws and the insert goes on.
    EXPECT_THROW(t.FieldByName("ID")->SetAsString("x1"), EDatabaseError);
    t.Post();
    EXPECT_EQ(who->AsString(), "Bartholo");
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 17);
    EXPECT_DOUBLE_EQ(t.FieldByName("Distance")->AsFloat(), 12.5);
    // A field never set stays null and reads as an empty string; the unset Boolean reads as false.
    EXPECT_TRUE(t.FieldByName("Date")->IsNull());
    EXPECT_EQ(t.FieldByName("Date")->AsString(), "");
    EXPECT_FALSE(t.FieldByName("Race")->AsBoolean());
    // Values change only in edit or insert mode.
    EXPECT_THROW(who->SetAsString("Zed"), EDatabaseError);
}

TEST_F(People, CursorWalksTheViewAndKeepsEofBofAsTheLoopsExpect) {
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    // On an empty table Eof and Bof are both true and RecNo is -1.
    EXPECT_EQ(t.RecNo(), -1);
    fill();
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(ids(t), QList<int>({1, 2, 3, 4}));
    // Last sets Eof here, with RecNo on the last row, 4.
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 4);
    t.Prior();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.Eof());
    // From row 3 only two steps back are possible, so MoveBy returns -2, the distance actually
    // moved, and sets Bof.
    EXPECT_EQ(t.MoveBy(-5), -2);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.MoveBy(2), 2);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    t.SetRecNo(2);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 2);
}

TEST_F(People, InsertGoesBeforeTheCurrentRowAndCancelRestores) {
    fill();
    t.SetRecNo(2);
    // Insert at row 2 puts the new row before ID 2, and after Post the cursor is on the new row.
    t.Insert();
    EXPECT_EQ(t.State(), DataSetState::Insert);
    t.FieldByName("ID")->SetAsInteger(9);
    t.Post();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 9);
    EXPECT_EQ(ids(t), QList<int>({1, 9, 2, 3, 4}));
    t.First();
    t.Edit();
    t.FieldByName("Athlete")->SetAsString("Zoe");
    EXPECT_TRUE(t.Modified());
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Athlete")->AsString(), "Ann");
    // Moving posts a pending edit.
    t.Edit();
    t.FieldByName("Athlete")->SetAsString("Zoe");
    t.Next();
    t.First();
    EXPECT_EQ(t.FieldByName("Athlete")->AsString(), "Zoe");
}

TEST_F(People, DeleteMovesToTheNextRowAndLoopsTerminate) {
    fill();
    t.SetRecNo(2);
    t.Delete();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    t.Last();
    // Deleting the last row, ID 4, leaves the cursor on the new last row, ID 3, with Eof set.
    t.Delete();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    t.First();
    while (!t.IsEmpty()) t.Delete();
    EXPECT_EQ(t.RecordCount(), 0);
    // Delete on an empty table throws.
    EXPECT_THROW(t.Delete(), EDatabaseError);
}

TEST_F(People, EventsRunAroundTheOperations) {
    QStringList seen;
    t.BeforeInsert = [&](DataSet &) { seen << "BeforeInsert"; };
    // OnNewRecord may fill fields of the new buffer, and the value survives the Post.
    t.OnNewRecord = [&](DataSet &ds) { seen << "OnNewRecord"; ds.FieldByName("Race")->SetAsBoolean(true); };
    t.AfterInsert = [&](DataSet &) { seen << "AfterInsert"; };
    t.BeforePost = [&](DataSet &) { seen << "BeforePost"; };
    t.AfterPost = [&](DataSet &) { seen << "AfterPost"; };
    t.BeforeDelete = [&](DataSet &) { seen << "BeforeDelete"; };
    t.AfterDelete = [&](DataSet &) { seen << "AfterDelete"; };
    t.Append();
    t.Post();
    EXPECT_TRUE(t.FieldByName("Race")->AsBoolean());
    t.Delete();
    EXPECT_EQ(seen, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost",
                                 "BeforeDelete", "AfterDelete"}));
}

TEST_F(People, LocateAndLookupWithOptions) {
    fill();
    // options is a bit set of lo flags; expectId -1 means no match. For example "ann" with no
    // options matches ID 3 only, "Ca" as a partial key finds Carl but "ca" does not, and the
    // string "4" matches the integer ID 4.
    struct Case { QString fields; QVariant values; int options; int expectId; };
    const std::vector<Case> cases = {
        {"Athlete", "ann", 0, 3},
        {"Athlete", "ANN", loCaseInsensitive, 1},
        {"Athlete", "Ca", loPartialKey, 4},
        {"Athlete", "ca", loPartialKey, -1},
        {"athlete;ID", QVariantList{"ann", 3}, loCaseInsensitive, 3},
        {"ID", 2, 0, 2},
        {"ID", "4", 0, 4},
        {"Date", EncodeDate(2015, 1, 5), 0, 2},
        {"ID", 99, 0, -1},
    };
    for (const Case &c : cases) {
        t.First();
        const bool found = t.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectId >= 0) << c.fields.toStdString();
        if (found) EXPECT_EQ(t.FieldByName("ID")->AsInteger(), c.expectId) << c.fields.toStdString();
        else EXPECT_EQ(t.RecNo(), 1) << "a failed locate leaves the cursor";
    }
    t.First();
    // Lookup returns the value without moving the cursor; a miss gives an invalid QVariant, and
    // several result fields come back as a list in the order named.
    EXPECT_EQ(t.Lookup("ID", 4, "Athlete").toString(), "Carl");
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_FALSE(t.Lookup("ID", 42, "Athlete").isValid());
    EXPECT_EQ(t.Lookup("ID", 2, "Athlete;Distance").toList().value(1).toDouble(), 5.0);
}

TEST_F(People, BookmarksFindTheirRowAcrossReorderingAndFailWhenDeleted) {
    fill();
    t.SetRecNo(3);
    // A bookmark marks the row itself, so after reordering by Distance GotoBookmark still lands on
    // ID 3.
    const Bookmark b = t.GetBookmark();
    t.SetIndexFieldNames("Distance");
    t.First();
    t.GotoBookmark(b);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    EXPECT_TRUE(t.BookmarkValid(b));
    t.Delete();
    // Once its row is deleted the bookmark is invalid and GotoBookmark throws.
    EXPECT_FALSE(t.BookmarkValid(b));
    EXPECT_THROW(t.GotoBookmark(b), EDatabaseError);
}

TEST_F(People, IndexFieldNamesWithBlanksSortStablyAndFollowPosts) {
    fill();
    add(5, "Ann", EncodeDate(2013, 1, 1), 1);
    // Blanks after the semicolon are allowed. Here "Ann" and "ann" compare equal ignoring case, so
    // the two "Ann" rows come first, 2013 before 2015, then "ann", Bob and Carl.
    t.SetIndexFieldNames("Athlete; Date");
    // Names sort without regard to case, then upper case first; then by date.
    EXPECT_EQ(ids(t), QList<int>({5, 1, 3, 2, 4}));
    t.Locate("ID", 4);
    t.Edit();
    // "Aaron" now sorts first, so after the Post the cursor follows ID 4 to row 1.
    t.FieldByName("Athlete")->SetAsString("Aaron");
    t.Post();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4) << "the cursor stays on the posted row";
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_THROW(t.SetIndexFieldNames("Athlete;Nope"), EDatabaseError);
    // An empty name list brings back insertion order.
    t.SetIndexFieldNames("");
    EXPECT_EQ(ids(t), QList<int>({1, 2, 3, 4, 5}));
}

TEST_F(People, UniqueIndexRefusesASecondEqualKey) {
    fill();
    t.AddIndex({"ixID", "ID", ixUnique, {}, {}});
    t.Append();
    t.FieldByName("ID")->SetAsInteger(2);
    // ID 2 is taken, so the Post throws.
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), DataSetState::Insert) << "the row stays in the buffer to be corrected";
    t.FieldByName("ID")->SetAsInteger(7);
    t.Post();
    t.Locate("ID", 1);
    t.Edit();
    t.FieldByName("ID")->SetAsInteger(7);
    // The edited row would now clash with the row appended as ID 7.
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.Cancel();
    // Five rows: the four filled plus ID 7.
    EXPECT_EQ(t.RecordCount(), 5);
    // An index the rows already break is refused.
    add(8, "Ann", 0, 0);
    // "Ann" and "ann" are already equal when case is ignored, so the unique index cannot be built.
    EXPECT_THROW(t.AddIndex({"ixWho", "Athlete", ixUnique | ixCaseInsensitive, {}, {}}), EDatabaseError);
}

TEST_F(People, OnFilterRecordFiltersAndOtherCursorsStayApart) {
    fill();
    t.OnFilterRecord = [](DataSet &ds, bool &accept) { accept = ds.FieldByName("Distance")->AsFloat() > 6; };
    t.SetFiltered(true);
    // Distances 10, 5, 21.1 and 42.2 against > 6 keep IDs 1, 3 and 4.
    EXPECT_EQ(ids(t), QList<int>({1, 3, 4}));
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(People, FilterTextSelectsRowsAndABadTextIsAnError) {
    fill();
    // Dates are written day/month/year; only ID 1 is an "Ann" of 2015, since ID 3 is "ann" from
    // 2014.
    t.SetFilter("(Date >= '01/01/2015') AND (Date <= '31/12/2015') AND (Athlete = 'Ann')");
    EXPECT_EQ(t.RecordCount(), 4) << "text without the switch does nothing";
    t.SetFiltered(true);
    EXPECT_EQ(ids(t), QList<int>({1}));
    t.SetFilterOptions(foCaseInsensitive);
    t.SetFilter("Athlete = 'ANN'");
    // With foCaseInsensitive, "ANN" matches both ID 1 and ID 3.
    EXPECT_EQ(ids(t), QList<int>({1, 3}));
    EXPECT_THROW(t.SetFilter("Athlete = "), EDatabaseError);
    EXPECT_EQ(t.Filter(), "Athlete = 'ANN'") << "a bad text leaves the filter as it was";
    // Two rows: the earlier filter is still in force.
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(People, ClonesShareRowsButKeepTheirOwnSettings) {
    fill();
    t.SetIndexFieldNames("Distance");
    t.SetFilter("ID > 1");
    t.SetFiltered(true);
    DataSet c;
    // The second argument says whether the clone starts without the source's filter and index.
    c.CloneCursor(t, true);
    EXPECT_EQ(c.RecordCount(), 4) << "reset: no filter";
    EXPECT_EQ(c.IndexFieldNames(), "");
    EXPECT_EQ(ids(c), QList<int>({1, 2, 3, 4}));
    DataSet k;
    k.CloneCursor(t, false);
    // Not reset, the clone keeps "ID > 1" and the Distance order: 5, 21.1, 42.2 give IDs 2, 3 and
    // 4.
    EXPECT_EQ(ids(k), QList<int>({2, 3, 4})) << "not reset: source's filter and index";

    // A post through the clone is seen by the source, a delete through the source by the clone.
    c.Locate("ID", 1);
    c.Edit();
    c.FieldByName("Distance")->SetAsFloat(99);
    c.Post();
    t.Last();
    // ID 1 now has distance 99 and would sort last, but the source's filter still hides it.
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4) << "ID 1 is still filtered out of the source";
    c.Append();
    c.FieldByName("ID")->SetAsInteger(6);
    c.FieldByName("Distance")->SetAsFloat(100);
    c.Post();
    t.Last();
    // ID 6 with distance 100 passes the source's filter and sorts last there.
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 6);
    t.Locate("ID", 3);
    t.Delete();
    EXPECT_FALSE(c.Locate("ID", 3));
    // The clone holds IDs 1, 2, 4 and 6.
    EXPECT_EQ(c.RecordCount(), 4);
    // Each keeps its own position.
    c.First();
    t.Last();
    EXPECT_EQ(c.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 6);
    // A clone's filter does not touch the source.
    c.SetFilter("Athlete = 'Carl'");
    c.SetFiltered(true);
    EXPECT_EQ(c.RecordCount(), 1);
    // The source still shows IDs 2, 4 and 6.
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(People, CloneSeesDeleteOfItsCurrentRowAndMovesOn) {
    fill();
    DataSet c;
    c.CloneCursor(t, true);
    c.Locate("ID", 2);
    t.Locate("ID", 2);
    t.Delete();
    // The clone's current row was deleted through the source, so it moved on to ID 3.
    EXPECT_EQ(c.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(c.RecordCount(), 3);
}

TEST_F(People, CalculatedFieldsForCurrentRowValueAtAndClones) {
    fill();
    t.Close();
    DataSet u;
    u.AddField("ID", FieldType::Integer);
    u.AddField("Date", FieldType::DateTime);
    Field *year = u.AddCalcField("Year", FieldType::Integer);
    Field *date = u.FieldByName("Date");
    // Written against the table's own field objects, as the forms write them.
    u.OnCalcFields = [&](DataSet &) {
        // A null date leaves Year null.
        if (!date->IsNull()) year->SetAsInteger(YearOf(date->AsDateTime()));
    };
    u.CreateDataSet();
    // AppendRecord takes values for the data fields in order; the calculated field gets none.
    u.AppendRecord({1, EncodeDate(2012, 5, 1)});
    u.AppendRecord({2, QVariant()});
    u.AppendRecord({3, EncodeDate(2015, 5, 1)});
    u.First();
    EXPECT_EQ(u.FieldByName("year")->AsInteger(), 2012);
    u.Next();
    EXPECT_TRUE(u.FieldByName("Year")->IsNull());
    // ValueAt and DisplayTextAt take a 0-based row and a field index, so row 2 is the third row,
    // while RecNo counts from 1.
    EXPECT_EQ(u.ValueAt(2, year->Index()).toInt(), 2015);
    EXPECT_EQ(u.DisplayTextAt(0, year->Index()), "2012");
    EXPECT_EQ(u.RecNo(), 2) << "ValueAt does not move the cursor";
    // A calculated field cannot be written outside the calculation handler.
    EXPECT_THROW(year->SetAsInteger(1), EDatabaseError);
    DataSet c;
    c.CloneCursor(u, true);
    c.Last();
    EXPECT_EQ(c.FieldByName("Year")->AsInteger(), 2015);
    // The clone computes Year through the source's handler.
    EXPECT_EQ(c.ValueAt(0, c.FieldByName("Year")->Index()).toInt(), 2012);
}

TEST_F(People, DisplayTextUsesGetTextThenFormat) {
    add(1, "Ann", EncodeDate(2015, 3, 1) + 0.5, 10.456);
    Field *dist = t.FieldByName("Distance");
    // The format "0.0" rounds 10.456 to 10.5.
    dist->SetDisplayFormat("0.0");
    EXPECT_EQ(dist->DisplayText(), "10.5");
    t.FieldByName("ID")->OnGetText = [](Field &f, QString &text, bool) { text = "#" + f.AsString(); };
    EXPECT_EQ(t.FieldByName("ID")->DisplayText(), "#1");
    // DisplayTextAt for row 0, field 0 goes through the same OnGetText handler.
    EXPECT_EQ(t.DisplayTextAt(0, 0), "#1");
}

TEST_F(People, MasterDetailFollowsTheMasterAndFillsTheLink) {
    fill();
    DataSet sets;
    sets.AddField("detailkey", FieldType::Integer);
    sets.AddField("reps", FieldType::Integer);
    sets.CreateDataSet();
    sets.AppendRecord({1, 10});
    sets.AppendRecord({2, 20});
    sets.AppendRecord({1, 11});
    // The detail shows only rows whose detailkey equals the master's current ID.
    sets.SetMasterSource(&t, "ID", "detailkey");
    t.Locate("ID", 1);
    EXPECT_EQ(sets.RecordCount(), 2);
    t.Locate("ID", 2);
    EXPECT_EQ(sets.RecordCount(), 1);
    EXPECT_EQ(sets.FieldByName("reps")->AsInteger(), 20);
    sets.Append();
    sets.FieldByName("reps")->SetAsInteger(21);
    sets.Post();
    // The appended row gets its detailkey from the master's current ID, 2.
    EXPECT_EQ(sets.FieldByName("detailkey")->AsInteger(), 2);
    EXPECT_EQ(sets.RecordCount(), 2);
    t.Locate("ID", 4);
    EXPECT_TRUE(sets.IsEmpty());
    sets.SetMasterSource(nullptr, {});
    // With the master removed every row shows again: three stored plus the one appended.
    EXPECT_EQ(sets.RecordCount(), 4);
}

TEST_F(People, AggregatesFollowTheFilterAndIgnoreCase) {
    t.AddAggregate({"NextID", "max(ID)", true, false});
    t.AddAggregate({"Total", "SUM(distance)", true, false});
    t.AddAggregate({"Rows", "Count(*)", true, false});
    // Aggregate names and function names are matched in any case; over an empty table the value is
    // null.
    EXPECT_FALSE(t.AggregateValue("nextid").isValid()) << "null over an empty table";
    fill();
    EXPECT_EQ(t.AggregateValue("NextID").toInt(), 4);
    // 10 + 5 + 21.1 + 42.2 = 78.3.
    EXPECT_NEAR(t.AggregateValue("Total").toDouble(), 78.3, 1e-9);
    t.SetFilter("ID < 3");
    t.SetFiltered(true);
    // With the filter only IDs 1 and 2 count: max 2, two rows.
    EXPECT_EQ(t.AggregateValue("NextID").toInt(), 2);
    EXPECT_EQ(t.AggregateValue("Rows").toInt(), 2);
    t.SetFiltered(false);
    add(10, "Dan", 0, 1);
    EXPECT_EQ(t.AggregateValue("NextID").toInt(), 10);
    EXPECT_THROW(t.AggregateValue("Nope"), EDatabaseError);
}

TEST_F(People, SavePointRollsBackInsertsEditsAndDeletes) {
    fill();
    const int sp = t.SavePoint();
    add(5, "Eve", 0, 1);
    t.Locate("ID", 2);
    t.Edit();
    t.FieldByName("Athlete")->SetAsString("Bobby");
    t.Post();
    t.Locate("ID", 3);
    t.Delete();
    t.Locate("ID", 1);
    t.Delete();
    EXPECT_EQ(ids(t), QList<int>({2, 4, 5}));
    // Every logged change after the mark is undone: the insert of ID 5, the rename of Bob and both
    // deletes.
    t.SetSavePoint(sp);
    EXPECT_EQ(ids(t), QList<int>({1, 2, 3, 4})) << "deleted rows come back in their stored place";
    t.Locate("ID", 2);
    EXPECT_EQ(t.FieldByName("Athlete")->AsString(), "Bob");
    // Undo of the last change only.
    t.Edit();
    t.FieldByName("Athlete")->SetAsString("Robert");
    t.Post();
    // Emptying the table counts as one change, so the first UndoLastChange brings back all four
    // rows and the second undoes the rename to Robert, leaving ID 2 current with its name back.
    t.EmptyDataSet();
    EXPECT_TRUE(t.IsEmpty());
    t.UndoLastChange(true);
    EXPECT_EQ(t.RecordCount(), 4);
    t.UndoLastChange(true);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(t.FieldByName("Athlete")->AsString(), "Bob");
}

TEST_F(People, ChangesWithTheLogOffAreNotRolledBack) {
    fill();
    const int sp = t.SavePoint();
    t.SetLogChanges(false);
    t.Locate("ID", 1);
    t.Edit();
    t.FieldByName("Athlete")->SetAsString("Anna");
    t.Post();
    t.SetLogChanges(true);
    add(5, "Eve", 0, 1);
    // Only the insert made with the log on is undone; the rename to "Anna" stays.
    t.SetSavePoint(sp);
    EXPECT_EQ(t.RecordCount(), 4);
    t.Locate("ID", 1);
    EXPECT_EQ(t.FieldByName("Athlete")->AsString(), "Anna");
}

TEST_F(People, NotificationsAndDisableControls) {
    fill();
    int data = 0, scrolled = 0;
    QList<int> rec;
    QObject::connect(&t, &DataSet::dataChanged, [&] { ++data; });
    QObject::connect(&t, &DataSet::recordChanged, [&](int row) { rec << row; });
    QObject::connect(&t, &DataSet::scrolled, [&](int) { ++scrolled; });
    t.Locate("ID", 2);
    EXPECT_GE(scrolled, 1);
    t.Edit();
    t.FieldByName("Notes")->SetAsString("easy");
    t.Post();
    // One Post gives one recordChanged; ID 2 is at RecNo 2 and is reported as row 1.
    EXPECT_EQ(rec, QList<int>({1}));
    data = 0;
    t.DisableControls();
    // DisableControls nests: dataChanged is held until the matching last EnableControls, which
    // then emits it once for the whole batch.
    t.DisableControls();
    for (int i = 0; i < 5; ++i) add(10 + i, "X", 0, 0);
    t.EnableControls();
    EXPECT_EQ(data, 0);
    t.EnableControls();
    EXPECT_EQ(data, 1);
    EXPECT_TRUE(t.FieldByName("ID")->AsInteger() > 0);
}

TEST_F(People, RangeOnTheIndex) {
    fill();
    t.SetIndexFieldNames("ID");
    // The range bounds apply to the current index and include both ends: IDs 2 and 3.
    t.SetRange({2}, {3});
    EXPECT_EQ(ids(t), QList<int>({2, 3}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST(DataSetDesign, IndexFilterAndUniqueIndexSetBeforeTheTableOpens) {
    DataSet t;
    t.AddField("ID", FieldType::Integer);
    t.AddField("Athlete", FieldType::String, 32);
    t.SetIndexFieldNames("Athlete; ID");
    t.AddIndex({"ixID", "ID", ixUnique, {}, {}});
    t.SetFilter("ID > 1");
    t.SetFiltered(true);
    // Even before the table opens an unknown field name is refused.
    EXPECT_THROW(t.SetIndexFieldNames("Nope"), EDatabaseError);
    t.SetIndexFieldNames("Athlete; ID");
    t.CreateDataSet();
    t.AppendRecord({3, "Bob"});
    t.AppendRecord({1, "Ann"});
    t.AppendRecord({2, "Ann"});
    // The unique index set before opening refuses a second ID 2.
    EXPECT_THROW(t.AppendRecord({2, "Cy"}), EDatabaseError);
    QList<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids << t.FieldByName("ID")->AsInteger();
    // The filter drops ID 1; the Athlete then ID order puts Ann's ID 2 before Bob's ID 3.
    EXPECT_EQ(ids, QList<int>({2, 3}));
}

/*
 * Checks the programme, week and exercise tables as a three-level object tree. The fixture builds
 * three in-memory data sets, each with an ID field and an aggregate whose maximum gives the next
 * ID. It then attaches them to the tree so that each child object filters its table on the current
 * record of its owner. AddProgramme fills all three levels through the tree's setters and Insert
 * calls. AllRows counts records regardless of those filters, and the tests use it to check ID
 * allocation, read-back, Locate, updates and cascading deletes.
 */
#include "foundation/Unit_ObjectProg.h"
#include "platform/dataset/DataSet.h"
#include <gtest/gtest.h>

namespace {

// Gives a data set a live "max(ID)" aggregate; the tests below show the tree drawing new IDs from
// it, so it must be set up before CreateDataSet.
void NextID(hv::DataSet &ds)
{
    hv::AggregateDef def;
    def.name = "NextID";
    def.expression = "max(ID)";
    ds.AddAggregate(def);
    ds.SetAggregatesActive(true);
}

// The three programme tables and the object tree over them.
struct Programmes : ::testing::Test {
    // Owned by the fixture and shared by reference with the tree, so a filter set here by a test
    // also changes what the tree sees.
    hv::DataSet progs, weeks, exercises;
    TProgrammeObject tree;

    void SetUp() override
    {
        progs.AddField("ID", hv::FieldType::Integer);
        progs.AddField("Name", hv::FieldType::String, 64);
        progs.AddField("Comment", hv::FieldType::Memo);
        progs.AddField("Weeks", hv::FieldType::Integer);
        NextID(progs);
        weeks.AddField("ID", hv::FieldType::Integer);
        weeks.AddField("ProgID", hv::FieldType::Integer);
        weeks.AddField("Week", hv::FieldType::Integer);
        weeks.AddField("Period", hv::FieldType::Integer);
        weeks.AddField("Target", hv::FieldType::Float);
        NextID(weeks);
        exercises.AddField("ID", hv::FieldType::Integer);
        exercises.AddField("ProgID", hv::FieldType::Integer);
        exercises.AddField("WeekID", hv::FieldType::Integer);
        exercises.AddField("Exercise", hv::FieldType::String, 64);
        exercises.AddField("Day", hv::FieldType::Integer);
        exercises.AddField("Duration", hv::FieldType::DateTime);
        exercises.AddField("Distance", hv::FieldType::Float);
        NextID(exercises);
        // Creation comes only after every field and aggregate is added.
        for (hv::DataSet *ds : {&progs, &weeks, &exercises})
            ds->CreateDataSet();
        // Each level needs its own storage; Weeks() and Exercises() return the same child objects
        // each time, so storage set here stays for every later call.
        tree.SetStorage(&progs);
        tree.Weeks()->SetStorage(&weeks);
        tree.Weeks()->Exercises()->SetStorage(&exercises);
    }

    // A programme of AWeeks weeks with AExercises exercises each.
    int AddProgramme(const QString &AName, int AWeeks, int AExercises)
    {
        tree.SetName(AName);
        tree.SetWeekCount(AWeeks);
        tree.SetComment("plan " + AName);
        tree.Insert();
        // Read after Insert, since the ID is assigned on insert; the week and exercise rows below
        // use it as their owner key.
        const int id = tree.ID();
        for (int w = 0; w < AWeeks; ++w) {
            TWeekObject *week = tree.Weeks();
            week->SetProgID(id);
            week->SetWeek(w);
            // Period and target vary per week so read-back can tell weeks apart: week 1 gets
            // period 1 and target 6.5.
            week->SetPeriod(w % 7);
            week->SetTarget(5.5 + w);
            week->Insert();
            for (int e = 0; e < AExercises; ++e) {
                TExerciseObject *ex = week->Exercises();
                ex->SetProgID(id);
                // The exercise's owner is the week just inserted, so week->ID() must be read after
                // week->Insert().
                ex->SetWeekID(week->ID());
                ex->SetExercise(QString("%1 w%2 e%3").arg(AName).arg(w).arg(e));
                ex->SetDay(e + 1);
                ex->SetDuration(0.5 / 24);
                ex->SetDistance(5);
                ex->Insert();
            }
        }
        return id;
    }

    static int AllRows(hv::DataSet &ds)
    {
        // The child tables are normally filtered on their owner; the flag is saved and restored so
        // counting everything leaves the tree's current filtering intact.
        const bool f = ds.Filtered();
        ds.SetFiltered(false);
        const int n = ds.RecordCount();
        ds.SetFiltered(f);
        return n;
    }
};

} // namespace

TEST_F(Programmes, IDsStartAtZeroAndIgnoreTheFilter)
{
    tree.SetName("A");
    tree.Insert();
    // With an empty table the first ID is 0.
    EXPECT_EQ(tree.ID(), 0);
    progs.SetFilter("Name = 'nothing'");
    progs.SetFiltered(true);
    tree.SetName("B");
    tree.Insert();
    progs.SetFiltered(false);
    tree.Last();
    // The second ID is 1 even though the filter hid programme A, so the next ID is taken over all
    // rows, not only the visible ones.
    EXPECT_EQ(tree.ID(), 1);
    EXPECT_EQ(tree.Name(), "B");

    // On an empty week table the exercises are filtered on week ID 0.
    EXPECT_EQ(exercises.Filter(), "");
    tree.Weeks()->First();
    // B is current with ID 1 and there is no week, so the exercise filter falls back to week ID 0.
    EXPECT_EQ(exercises.Filter(), "(ProgID = 1) and (WeekID = 0)");
}

TEST_F(Programmes, ChildrenFollowTheirOwnerAndReadBack)
{
    const int a = AddProgramme("Base", 2, 3);
    const int b = AddProgramme("Peak", 1, 2);
    ASSERT_TRUE(tree.Locate("Name", "Base"));
    EXPECT_EQ(tree.ID(), a);
    EXPECT_EQ(tree.WeekCount(), 2);
    EXPECT_EQ(tree.Comment(), "plan Base");
    EXPECT_EQ(tree.Weeks()->Count(), 2);
    tree.Weeks()->Last();
    // Last gives week index 1, so period is 1 % 7 = 1 and target is 5.5 + 1 = 6.5.
    EXPECT_EQ(tree.Weeks()->Week(), 1);
    EXPECT_EQ(tree.Weeks()->Period(), 1);
    EXPECT_DOUBLE_EQ(tree.Weeks()->Target(), 6.5);
    TExerciseObject *ex = tree.Weeks()->Exercises();
    EXPECT_EQ(ex->Count(), 3);
    ex->First();
    // The exercises follow the last week, w1; the first of them is e0 with day 0 + 1 = 1.
    EXPECT_EQ(ex->Exercise(), "Base w1 e0");
    EXPECT_EQ(ex->Day(), 1);
    EXPECT_DOUBLE_EQ(ex->Distance(), 5);
    EXPECT_NEAR(ex->Duration(), 0.5 / 24, 1e-12);

    ASSERT_TRUE(tree.Locate("Name", "Peak"));
    EXPECT_EQ(tree.ID(), b);
    // The children now follow Peak, which has one week.
    EXPECT_EQ(tree.Weeks()->Count(), 1);

    // Update writes the values set beforehand into the current record.
    tree.SetName("Peak 2");
    tree.SetWeekCount(1);
    tree.SetComment("");
    tree.Update();
    // Locate finds the new name, so Update changed the located Peak record in place.
    EXPECT_TRUE(tree.Locate("Name", "Peak 2"));
}

TEST_F(Programmes, LocateOfAMissingNameStaysOnTheFirst)
{
    AddProgramme("Base", 2, 1);
    AddProgramme("Peak", 1, 1);
    EXPECT_FALSE(tree.Locate("Name", "Taper"));
    EXPECT_EQ(tree.Name(), "Base");
    EXPECT_EQ(tree.Weeks()->Count(), 2); // children filtered for the first
    EXPECT_FALSE(tree.Locate("Name", "base")); // case matters
}

TEST_F(Programmes, DeleteCascadesToWeeksAndExercises)
{
    AddProgramme("Base", 2, 3);
    AddProgramme("Peak", 1, 2);
    // Two programmes; weeks 2 + 1 = 3; exercises 2×3 + 1×2 = 8.
    ASSERT_EQ(AllRows(progs) + AllRows(weeks) + AllRows(exercises), 2 + 3 + 8);
    ASSERT_TRUE(tree.Locate("Name", "Base"));
    tree.Delete();
    EXPECT_EQ(AllRows(progs), 1);
    EXPECT_EQ(AllRows(weeks), 1);
    EXPECT_EQ(AllRows(exercises), 2); // all 9 rows of "Base" are gone, "Peak" is whole
    ASSERT_TRUE(tree.Locate("Name", "Peak"));
    EXPECT_EQ(tree.Weeks()->Count(), 1);

    // Deleting one week takes only its exercises.
    AddProgramme("Two", 2, 2);
    ASSERT_TRUE(tree.Locate("Name", "Two"));
    tree.Weeks()->First();
    tree.Weeks()->Delete();
    EXPECT_EQ(tree.Weeks()->Count(), 1);
    EXPECT_EQ(tree.Weeks()->Exercises()->Count(), 2);
    // Before the week delete there are Peak's 2 and Two's 4 exercises; removing one week of Two
    // takes its 2, leaving 4.
    EXPECT_EQ(AllRows(exercises), 4);
}

TEST_F(Programmes, DeleteWithoutACurrentRecordTouchesNoOtherProgramme)
{
    AddProgramme("Base", 1, 2); // ID 0
    progs.SetFilter("Name = 'none'");
    progs.SetFiltered(true);
    // The filter hides every programme, so no record is current. The expected counts show that no
    // other programme's weeks or exercises are deleted, including those of the programme with ID
    // 0.
    tree.Delete(); // nothing current: programme 0's weeks must stay
    progs.SetFiltered(false);
    EXPECT_EQ(AllRows(progs), 1);
    EXPECT_EQ(AllRows(weeks), 1);
    EXPECT_EQ(AllRows(exercises), 2);
}

#include "mainwindow/ExerciseTables.h"
#include "foundation/HVUtilities.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

TDateTime Hours(double h) { return h / 24.0; }

struct ExerciseTables : ::testing::Test {
    std::unique_ptr<TExerciseTables> t = std::make_unique<TExerciseTables>();

    // Appends an exercise and leaves the cursor on it.
    void Add(const std::function<void(TExerciseTables &)> &ASet)
    {
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(t->cdsMaster->RecordCount() + 1);
        ASet(*t);
        t->cdsMaster->Post();
    }
};

} // namespace

TEST_F(ExerciseTables, LayoutRoundTripsThroughTheFile)
{
    ASSERT_TRUE(t->cdsMaster->Active());
    ASSERT_TRUE(t->cdsDetail->Active());
    EXPECT_EQ(t->cdsMaster->FieldCount(), 95);
    EXPECT_EQ(t->cdsMaster->Fields(94), t->cdsMasterPedalRight);
    EXPECT_EQ(t->dsPomvexDateTime->DisplayLabel(), "Date & Time");
    EXPECT_EQ(t->dsPomvexDistance->DisplayFormat(), "#####.##");
    EXPECT_EQ(t->cdsMasterKey->DataType(), hv::FieldType::LargeInt);
    EXPECT_EQ(t->cdsDetaildetailkey->DataType(), hv::FieldType::LargeInt);

    const qlonglong bigKey = 2150286399LL; // a key of 2041
    t->cdsMaster->Append();
    t->cdsMasterKey->SetAsLargeInt(bigKey);
    t->dsPomvexPerson->SetAsString("Ann");
    t->cdsMaster->Post();
    t->cdsDetail->AppendRecord({bigKey, "squat", Hours(0.1), 3, 10, 60.0});
    std::vector<hv::FieldDef> master, detail;
    for (const hv::FieldDef &d : t->cdsMaster->FieldDefs())
        if (d.kind == hv::FieldKind::Data)
            master.push_back(d);
    detail = t->cdsDetail->FieldDefs();
    EXPECT_EQ(master.size(), 74u);
    t.reset(); // both tables write their files

    struct File { const char *name; std::vector<hv::FieldDef> *defs; };
    for (File f : {File{"exercises41.hvd", &master}, File{"sets30.hvd", &detail}}) {
        hv::DataSet loaded;
        loaded.LoadFromFile(GetDataFolder() + f.name);
        const std::vector<hv::FieldDef> got = loaded.FieldDefs();
        ASSERT_EQ(got.size(), f.defs->size()) << f.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, (*f.defs)[i].name) << i;
            EXPECT_EQ(got[i].type, (*f.defs)[i].type) << got[i].name.toStdString();
            EXPECT_EQ(got[i].size, (*f.defs)[i].size) << got[i].name.toStdString();
        }
    }

    t = std::make_unique<TExerciseTables>();
    ASSERT_EQ(t->cdsMaster->RecordCount(), 1);
    t->cdsMaster->First();
    EXPECT_EQ(t->cdsMasterKey->AsLargeInt(), bigKey);
    EXPECT_EQ(t->dsPomvexPerson->AsString(), "Ann");
    EXPECT_EQ(t->cdsDetaildetailkey->AsLargeInt(), bigKey);
}

TEST_F(ExerciseTables, CalculatedDateParts)
{
    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2012, 12, 31) + Hours(10)); });
    EXPECT_EQ(t->dsPomvexWeek->AsInteger(), 1);
    EXPECT_EQ(t->dsPomvexYear->AsInteger(), 2012);
    EXPECT_EQ(t->dsPomvexMonth->AsInteger(), 12);
    EXPECT_EQ(t->dsPomvexDay->AsInteger(), 31);
    EXPECT_EQ(t->dsPomvexDayOfWeek->AsInteger(), 1);
    EXPECT_EQ(t->dsPomvexDayOfWeek->DisplayText(), "Mon");
    EXPECT_EQ(t->dsPomvexMonth->DisplayText(), "Dec");

    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2013, 1, 6)); });
    EXPECT_EQ(t->dsPomvexDayOfWeek->AsInteger(), 7);
    EXPECT_EQ(t->dsPomvexDayOfWeek->DisplayText(), "Sun");

    Add([](TExerciseTables &) {}); // no date: nothing computed
    EXPECT_TRUE(t->dsPomvexWeek->IsNull());
    EXPECT_EQ(t->dsPomvexMonth->DisplayText(), "");
}

TEST_F(ExerciseTables, PedalBalanceAndZoneTimes)
{
    struct Case { double balance; bool null; double right; };
    for (Case c : {Case{48, false, 52}, Case{0, true, 0}, Case{-1, true, 0}}) {
        Add([&](TExerciseTables &x) {
            if (c.balance >= 0)
                x.cdsMasterPedalBalance->SetAsFloat(c.balance);
        });
        EXPECT_EQ(t->cdsMasterPedalRight->IsNull(), c.null) << c.balance;
        if (!c.null) {
            EXPECT_DOUBLE_EQ(t->cdsMasterPedalRight->AsFloat(), c.right);
        }
    }

    Add([](TExerciseTables &x) {
        x.dsPomvexDuration->SetAsDateTime(1.0 + Hours(2)); // 1 day and 2 hours: 2 hours count
        x.cdsMasterHZone1->SetAsFloat(50);
        x.dsPomvexHeartInZone->SetAsFloat(25);
        x.cdsMasterPZone7->SetAsFloat(100);
    });
    EXPECT_NEAR(t->cdsMasterHZ1Time->AsDateTime(), Hours(1), 1e-12);
    EXPECT_NEAR(t->cdsMasterHZInTime->AsDateTime(), Hours(0.5), 1e-12);
    EXPECT_NEAR(t->cdsMasterPZTime7->AsDateTime(), Hours(2), 1e-12);
    EXPECT_TRUE(t->cdsMasterHZ2Time->IsNull()); // null percentage: null time

    Add([](TExerciseTables &x) { x.cdsMasterHZone1->SetAsFloat(50); });
    EXPECT_TRUE(t->cdsMasterHZ1Time->IsNull()); // null duration
}

TEST_F(ExerciseTables, DurationTexts)
{
    Add([](TExerciseTables &x) {
        x.dsPomvexDuration->SetAsDateTime(Hours(25));
        x.dsPomvexCustomDuration3->SetAsDateTime(Hours(1.5));
        x.cdsMasterPaceAverage->SetAsDateTime(Hours(0.1));
    });
    EXPECT_EQ(t->dsPomvexDuration->DisplayText(), "01:00:00");
    EXPECT_EQ(t->dsPomvexCustomDuration3->DisplayText(), "01:30:00");
    EXPECT_EQ(t->cdsMasterPaceAverage->DisplayText(), "00:06:00");
    EXPECT_EQ(t->dsPomvexCustomDuration1->DisplayText(), "");
}

TEST_F(ExerciseTables, ClonesShareRowsWithResetSettings)
{
    Add([](TExerciseTables &x) { x.cdsMasterheartfile->SetAsString("a.hrm"); x.dsPomvexSport->SetAsString("Run"); });
    Add([](TExerciseTables &x) { x.dsPomvexSport->SetAsString("Swim"); });
    t->cdsMaster->SetFilter("Sport = 'Swim'");
    t->cdsMaster->SetFiltered(true);
    t->OpenClones();
    EXPECT_EQ(t->cdsPlanner->RecordCount(), 2);
    EXPECT_EQ(t->cdsChart->RecordCount(), 2);
    EXPECT_EQ(t->cdsHeart->RecordCount(), 1);
    EXPECT_EQ(t->cdsHeart->Filter(), "heartfile <> ''");

    // A row posted through a clone is seen by all; the clones compute fields too.
    t->cdsPlanner->Append();
    t->cdsPlanner->FieldByName("Key")->SetAsLargeInt(99);
    t->cdsPlanner->FieldByName("Sport")->SetAsString("Swim");
    t->cdsPlanner->FieldByName("heartfile")->SetAsString("b.gf3");
    t->cdsPlanner->FieldByName("Duration")->SetAsDateTime(Hours(25));
    t->cdsPlanner->Post();
    EXPECT_EQ(t->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(t->cdsHeart->RecordCount(), 2);
    EXPECT_EQ(t->cdsPlanner->FieldByName("Duration")->DisplayText(), "01:00:00");
}

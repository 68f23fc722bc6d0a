/*
 * Tests the two tables behind the exercise log, the master table of exercises and the detail table
 * of sets that share a large-integer key, through a fresh TExerciseTables per test. Rows are
 * written through the field objects and read back in one of three ways: through the same field
 * objects, by position with ValueAt, or through the planner and chart clones that OpenClones opens
 * over the same rows. What they check is the calculated fields: date parts, the right pedal share,
 * zone times and duration texts. Destroying the tables writes both files, and constructing them
 * again loads those files. The round-trip test relies on that order, reset first and then
 * make_unique.
 */
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVUtilities.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Converts hours to a TDateTime day fraction: Hours(6) is 0.25 and Hours(25) is about 1.0417, a
// whole day plus one hour.
TDateTime Hours(double h) { return h / 24.0; }

// The tables sit behind a unique_ptr so a test can destroy them, which writes their files, and
// then build a new set that loads those files.
struct ExerciseTables : ::testing::Test {
    std::unique_ptr<TExerciseTables> t = std::make_unique<TExerciseTables>();

    // Appends an exercise and leaves the cursor on it.
    void Add(const std::function<void(TExerciseTables &)> &ASet)
    {
        t->cdsMaster->Append();
        // The key comes from the row count at the moment of the append, so successive Adds on a
        // table that has no deletions get distinct, rising keys.
        t->cdsMasterKey->SetAsLargeInt(t->cdsMaster->RecordCount() + 1);
        // ASet runs while the new row is still being edited, so its field writes land in that row;
        // after Post the cursor stays on it for the checks that follow.
        ASet(*t);
        t->cdsMaster->Post();
    }
};

} // namespace

TEST_F(ExerciseTables, LayoutRoundTripsThroughTheFile)
{
    ASSERT_TRUE(t->cdsMaster->Active());
    ASSERT_TRUE(t->cdsDetail->Active());
    // There are 95 fields, and the pedal field is the last one, index 94; of the 95, the loop
    // below keeps the 74 of Data kind, which leaves 21 that are not stored data.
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
    // The detail values are given in field order; the first is bigKey, which ties this set to the
    // master row just posted, and Hours(0.1) is a six-minute duration.
    t->cdsDetail->AppendRecord({bigKey, "squat", Hours(0.1), 3, 10, 60.0});
    std::vector<hv::FieldDef> master, detail;
    // Only Data-kind definitions are kept, because the file's layout is expected to match exactly
    // these and none of the other kinds.
    for (const hv::FieldDef &d : t->cdsMaster->FieldDefs())
        if (d.kind == hv::FieldKind::Data)
            master.push_back(d);
    detail = t->cdsDetail->FieldDefs();
    EXPECT_EQ(master.size(), 74u);
    t.reset(); // both tables write their files

    struct File { const char *name; std::vector<hv::FieldDef> *defs; };
    // Each file is compared, entry by entry, with the definitions captured before the reset, so
    // name, type, size and order must all survive the save and the load.
    for (File f : {File{"exercises41.hvd", &master}, File{"sets30.hvd", &detail}}) {
        hv::DataSet loaded;
        loaded.LoadFromFile(GetDataFolder() + f.name);
        const std::vector<hv::FieldDef> got = loaded.FieldDefs();
        // ASSERT ends the test on a count mismatch, before the loop can index past the end of the
        // shorter vector.
        ASSERT_EQ(got.size(), f.defs->size()) << f.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, (*f.defs)[i].name) << i;
            EXPECT_EQ(got[i].type, (*f.defs)[i].type) << got[i].name.toStdString();
            EXPECT_EQ(got[i].size, (*f.defs)[i].size) << got[i].name.toStdString();
        }
    }

    // A new TExerciseTables loads what the reset wrote: one exercise, its person and its set, with
    // the large key unchanged in both tables.
    t = std::make_unique<TExerciseTables>();
    ASSERT_EQ(t->cdsMaster->RecordCount(), 1);
    t->cdsMaster->First();
    EXPECT_EQ(t->cdsMasterKey->AsLargeInt(), bigKey);
    EXPECT_EQ(t->dsPomvexPerson->AsString(), "Ann");
    EXPECT_EQ(t->cdsDetaildetailkey->AsLargeInt(), bigKey);
}

TEST_F(ExerciseTables, CalculatedDateParts)
{
    // 31 December 2012 is a Monday in ISO week 1 of 2013, so Week reads 1 while Year, Month and
    // Day keep the calendar date 2012-12-31.
    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2012, 12, 31) + Hours(10)); });
    EXPECT_EQ(t->dsPomvexWeek->AsInteger(), 1);
    EXPECT_EQ(t->dsPomvexYear->AsInteger(), 2012);
    EXPECT_EQ(t->dsPomvexMonth->AsInteger(), 12);
    EXPECT_EQ(t->dsPomvexDay->AsInteger(), 31);
    EXPECT_EQ(t->dsPomvexDayOfWeek->AsInteger(), 1);
    EXPECT_EQ(t->dsPomvexDayOfWeek->DisplayText(), "Mon");
    EXPECT_EQ(t->dsPomvexMonth->DisplayText(), "Dec");

    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2013, 1, 6)); });
    // 6 January 2013 is a Sunday, so the day numbering runs Monday 1 to Sunday 7 and is not
    // Sunday-first.
    EXPECT_EQ(t->dsPomvexDayOfWeek->AsInteger(), 7);
    EXPECT_EQ(t->dsPomvexDayOfWeek->DisplayText(), "Sun");

    Add([](TExerciseTables &) {}); // no date: nothing computed
    EXPECT_TRUE(t->dsPomvexWeek->IsNull());
    // A null month shows as empty text, not as a month name.
    EXPECT_EQ(t->dsPomvexMonth->DisplayText(), "");
}

TEST_F(ExerciseTables, PedalBalanceAndZoneTimes)
{
    struct Case { double balance; bool null; double right; };
    // A balance of 48 leaves 100 - 48 = 52 for the right pedal; a balance of 0 gives a null right
    // share; -1 leaves the balance unset, which also gives null.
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
    // The zone times are percentages of the two counted hours: 50% gives one hour, 25% gives half
    // an hour and 100% gives two hours.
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
    // 25 hours is shown as 01:00:00 because only the time-of-day part of the value appears;
    // likewise 1.5 hours shows as 01:30:00 and 0.1 hours (six minutes) as 00:06:00, while a null
    // duration shows as empty text.
    EXPECT_EQ(t->dsPomvexDuration->DisplayText(), "01:00:00");
    EXPECT_EQ(t->dsPomvexCustomDuration3->DisplayText(), "01:30:00");
    EXPECT_EQ(t->cdsMasterPaceAverage->DisplayText(), "00:06:00");
    EXPECT_EQ(t->dsPomvexCustomDuration1->DisplayText(), "");
}

TEST_F(ExerciseTables, ClonesShareRowsWithResetSettings)
{
    Add([](TExerciseTables &x) { x.cdsMasterheartfile->SetAsString("a.hrm"); x.dsPomvexSport->SetAsString("Run"); });
    Add([](TExerciseTables &x) { x.dsPomvexSport->SetAsString("Swim"); });
    // The master is filtered to the one Swim row before the clones open; the clones still count
    // both rows, so they do not take the master's filter.
    t->cdsMaster->SetFilter("Sport = 'Swim'");
    t->cdsMaster->SetFiltered(true);
    t->OpenClones();
    EXPECT_EQ(t->cdsPlanner->RecordCount(), 2);
    EXPECT_EQ(t->cdsChart->RecordCount(), 2);
    // The heart clone keeps its own filter on a non-empty heart file, so only the Run row with
    // a.hrm is counted.
    EXPECT_EQ(t->cdsHeart->RecordCount(), 1);
    EXPECT_EQ(t->cdsHeart->Filter(), "heartfile <> ''");

    // A row posted through a clone is seen by all; the clones compute fields too.
    t->cdsPlanner->Append();
    t->cdsPlanner->FieldByName("Key")->SetAsLargeInt(99);
    t->cdsPlanner->FieldByName("Sport")->SetAsString("Swim");
    t->cdsPlanner->FieldByName("heartfile")->SetAsString("b.gf3");
    t->cdsPlanner->FieldByName("Duration")->SetAsDateTime(Hours(25));
    t->cdsPlanner->Post();
    // The new row is a Swim with a heart file, so it passes both the master's Swim filter (2 rows)
    // and the heart clone's filter (2 rows).
    EXPECT_EQ(t->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(t->cdsHeart->RecordCount(), 2);
    EXPECT_EQ(t->cdsPlanner->FieldByName("Duration")->DisplayText(), "01:00:00");
}

// The date parts agree with DecodeDate, DayOfTheWeek and WeekOfTheYear around every new
// year of two centuries (where ISO weeks change years) and across the years 1 to 9999,
// before 30 December 1899 with times of day too.
TEST_F(ExerciseTables, DatePartsAgreeWithTheCalendarRoutines)
{
    std::vector<TDateTime> dates;
    for (int year = 1890; year <= 2090; ++year)
        for (int day = -10; day <= 10; ++day)
            dates.push_back(EncodeDate(year, 1, 1) + day + (day % 2 ? Hours(23.99) : 0));
    // A step of 997.37 days spreads about 3,660 dates over years 1 to 9999, each with a different
    // fractional time.
    for (TDateTime dt = EncodeDate(1, 1, 1); dt < EncodeDate(9999, 12, 31); dt += 997.37)
        dates.push_back(dt);
    dates.push_back(EncodeDateTime(1899, 12, 29, 18, 0, 0, 0));
    dates.push_back(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
    hv::DataSet &m = *t->cdsMaster;
    // Notifications stay off during the bulk append of several thousand rows and are switched back
    // on before the values are read.
    m.DisableControls();
    for (size_t i = 0; i < dates.size(); ++i)
        m.AppendRecord({qlonglong(i + 1), dates[i]});
    m.EnableControls();

    // The field indexes are looked up once so that ValueAt can read each row by position without
    // moving the cursor.
    const int month = t->dsPomvexMonth->Index(), year = t->dsPomvexYear->Index(), day = t->dsPomvexDay->Index();
    const int dayOfWeek = t->dsPomvexDayOfWeek->Index(), week = t->dsPomvexWeek->Index();
    ASSERT_EQ(m.RecordCount(), int(dates.size()));
    for (int r = 0; r < m.RecordCount(); ++r) {
        const TDateTime dt = dates[size_t(r)];
        int y = 0, mo = 0, d = 0;
        DecodeDate(dt, y, mo, d);
        const QString what = DateTimeToStr(dt);
        // ASSERT stops at the first wrong row, and the message names the date as text.
        ASSERT_EQ(m.ValueAt(r, year).toInt(), y) << what.toStdString();
        ASSERT_EQ(m.ValueAt(r, month).toInt(), mo) << what.toStdString();
        ASSERT_EQ(m.ValueAt(r, day).toInt(), d) << what.toStdString();
        ASSERT_EQ(m.ValueAt(r, dayOfWeek).toInt(), DayOfTheWeek(dt)) << what.toStdString();
        ASSERT_EQ(m.ValueAt(r, week).toInt(), WeekOfTheYear(dt)) << what.toStdString();
    }
}

// Grids read rows by position, filters ask for a calculated field of every row, and the
// clones compute through the exercise table's own field objects: all give the same values.
TEST_F(ExerciseTables, RowsReadByPositionFilterAndClonesGiveTheSameCalculatedValues)
{
    Add([](TExerciseTables &x) {
        x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2015, 6, 1) + Hours(7));
        x.dsPomvexDuration->SetAsDateTime(Hours(2));
        // For the first row: 40% of 2 hours is 0.8 hours in zone 3, power zone 2 is 0%, power zone
        // 1 is left null, and a balance of 49 gives 51 on the right.
        x.cdsMasterHZone3->SetAsFloat(40);
        x.cdsMasterPZone2->SetAsFloat(0);
        x.cdsMasterPedalBalance->SetAsFloat(49);
    });
    // 29 February 2016 is a leap day; 31 December 2015 is a Thursday in ISO week 53 of 2015.
    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2016, 2, 29)); });
    Add([](TExerciseTables &x) { x.dsPomvexDateTime->SetAsDateTime(EncodeDate(2015, 12, 31)); });

    t->OpenClones();
    hv::DataSet &m = *t->cdsMaster;
    m.First();
    EXPECT_NEAR(t->cdsMasterHZ3Time->AsDateTime(), Hours(0.8), 1e-12);
    EXPECT_FALSE(t->cdsMasterPZTime2->IsNull()) << "a percentage of 0 gives a time of 0";
    EXPECT_EQ(t->cdsMasterPZTime2->AsDateTime(), 0.0);
    EXPECT_TRUE(t->cdsMasterPZTime1->IsNull());
    EXPECT_EQ(t->cdsMasterPedalRight->AsFloat(), 51.0);

    // For the master and each clone, every calculated field of every row must equal what the
    // master's field object shows with its cursor on that row.
    for (hv::DataSet *table : {&m, static_cast<hv::DataSet *>(t->cdsPlanner), static_cast<hv::DataSet *>(t->cdsChart)}) {
        for (int r = 0; r < 3; ++r) {
            // SetRecNo counts from 1, and ValueAt counts rows from 0.
            m.SetRecNo(r + 1);
            for (int fi = 0; fi < m.FieldCount(); ++fi) {
                if (m.Fields(fi)->IsCalculated()) {
                    EXPECT_EQ(table->ValueAt(r, fi), m.Fields(fi)->Value())
                        << table->Name().toStdString() << " row " << r << " " << m.Fields(fi)->FieldName().toStdString();
                }
            }
        }
        // Year 2015 matches the first and third rows, so the count is 2.
        table->SetFilter("Year = 2015");
        table->SetFiltered(true);
        EXPECT_EQ(table->RecordCount(), 2) << table->Name().toStdString();
        // Only 31 December 2015 is both in ISO week 53 and a Thursday (day 4), so the count is 1.
        table->SetFilter("(Week = 53) AND (DayOfWeek = 4)");
        EXPECT_EQ(table->RecordCount(), 1) << table->Name().toStdString();
        // The filter is switched off before the next table, because the next pass steps the
        // master's cursor through all three rows by record number.
        table->SetFiltered(false);
    }
}

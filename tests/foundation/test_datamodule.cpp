/*
 * Exercises the data module that opens the program's tables: table files written on first run,
 * each table's layout, lookups of zones, power zones, weight and units by athlete, sport and date,
 * conversion of programmes from the settings into programme tables, and login passwords kept out
 * of the athletes file. The fixture disallows the keyring before creating the module and allows it
 * again only after destroying it. Reopen destroys the module and creates a new one, which is how
 * tests check what survives a restart. Top wraps GetNearestZones and returns the first of its five
 * values.
 */
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"
#include "platform/registry/Registry.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct DataModule : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;

    void SetUp() override
    {
        // Set before the module is created, so its construction already sees the keyring
        // disallowed.
        hv::SetKeyringAllowed(false);
        dm = std::make_unique<TdmHalvoran>();
    }
    void TearDown() override
    {
        // The module is destroyed before the keyring is allowed again.
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    void Reopen()
    {
        // The old module is destroyed before the new one opens, so the new one reads what the old
        // left behind.
        dm.reset();
        dm = std::make_unique<TdmHalvoran>();
    }

    void AddZones(const QString &AName, const QString &ASport, TDateTime ADate, int ATop)
    {
        // A zone row is the top value followed by four values each 10 lower: 190 gives 180, 170,
        // 160 and 150.
        dm->cdsZones->AppendRecord({AName, ASport, ADate, ATop, ATop - 10, ATop - 20, ATop - 30, ATop - 40});
    }
    void AddSport(const QString &ASport, const QString &AUnit, const QString &ASpeed, const QString &APace)
    {
        dm->cdsSport->AppendRecord({ASport, AUnit, ASpeed, APace, 10, 0, ""});
    }
    static void WriteKey(const QString &AKey, const std::function<void(hv::Registry &)> &AWrite)
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(AKey, true));
        AWrite(reg);
    }
};

// Values start at -1 so an untouched output would show; AFound, when given, receives the lookup's
// result.
int Top(TdmHalvoran &dm, const QString &AName, const QString &ASport, TDateTime ADate, bool *AFound = nullptr)
{
    int z[5] = {-1, -1, -1, -1, -1};
    const bool found = dm.GetNearestZones(AName, ASport, ADate, z[0], z[1], z[2], z[3], z[4]);
    if (AFound)
        *AFound = found;
    return z[0];
}

} // namespace

TEST_F(DataModule, FirstRunWritesEveryTableFile)
{
    // A full create-and-destroy cycle must leave every listed table file in the data folder.
    Reopen();
    dm.reset();
    for (const char *file : {"sports30.hvd", "zones30.hvd", "pzones41.hvd", "programmes30.hvd",
                             "programmeweeks30.hvd", "programmeexercises30.hvd", "goals30.hvd", "events30.hvd",
                             "types30.hvd", "measurements40.hvd", "athletes40.hvd"})
        EXPECT_TRUE(QFile::exists(GetDataFolder() + file)) << file;
}

TEST_F(DataModule, TablesHaveTheirLayouts)
{
    struct Case { THVDataSet *table; int fields; const char *index; const char *last; };
    // Each case gives the field count, the index field names (empty for none) and the name of the
    // last field.
    const Case cases[] = {
        {dm->cdsSport, 7, "Sport", "Class"},
        {dm->cdsZones, 8, "Date", "Five"},
        {dm->cdsPZones, 10, "Date", "Seven"},
        {dm->cdsProgrammes, 4, "", "Weeks"},
        {dm->cdsProgrammeWeeks, 5, "", "Target"},
        {dm->cdsProgrammeExercises, 7, "", "Distance"},
        {dm->cdsGoals, 5, "Athlete; Date", "Comment"},
        {dm->cdsEvents, 3, "Event", "Description"},
        {dm->cdsTypes, 7, "Type", "PowerUpper"},
        {dm->cdsStatistics, 33, "Name", "Food"},
        {dm->cdsUser, 24, "Name", "BMI"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table->Name().toStdString());
        EXPECT_TRUE(c.table->Active());
        EXPECT_EQ(c.table->FieldCount(), c.fields);
        EXPECT_EQ(c.table->IndexFieldNames(), c.index);
        // The last field is read by position, field count minus one.
        EXPECT_EQ(c.table->Fields(c.fields - 1)->FieldName(), c.last);
    }
    EXPECT_EQ(dm->cdsStatistics->FieldByName("UpperLeftRight")->DataType(), hv::FieldType::Float);
    EXPECT_EQ(dm->cdsUser->FieldByName("LoginPassword")->Size(), 32);
    EXPECT_EQ(dm->cdsUser->FieldByName("BodyFat")->DisplayLabel(), "Body Fat %");
    EXPECT_EQ(dm->cdsUser->RegistryPath(), "\\Software\\Halvoran\\RV3\\UserDataSet");
    EXPECT_TRUE(dm->cdsUser->StoreInRegistry());
    EXPECT_FALSE(dm->cdsStatistics->StoreInRegistry());
    EXPECT_FALSE(dm->cdsUser->LogChanges());
    ASSERT_NE(ProgrammeObject, nullptr);
    EXPECT_EQ(ProgrammeObject->Storage(), dm->cdsProgrammes);
    EXPECT_EQ(ProgrammeObject->Weeks()->Exercises()->Storage(), dm->cdsProgrammeExercises);

    // Measurements show the current athlete's rows.
    dm->cdsUser->AppendRecord({"Ann"});
    dm->cdsUser->AppendRecord({"Bob"});
    dm->cdsStatistics->AppendRecord({EncodeDate(2020, 1, 1), "Ann", 60.0});
    dm->cdsStatistics->AppendRecord({EncodeDate(2020, 1, 1), "Bob", 80.0});
    // Moving the athlete cursor narrows the measurements to that athlete: one row, weight 80.
    ASSERT_TRUE(dm->cdsUser->Locate("Name", "Bob"));
    EXPECT_EQ(dm->cdsStatistics->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->cdsStatistics->FieldByName("Weight")->AsFloat(), 80.0);
    // Weights above 500 are refused.
    dm->cdsStatistics->Edit();
    // Setting 501 throws EDatabaseError; Cancel ends the edit left open.
    EXPECT_THROW(dm->cdsStatistics->FieldByName("Weight")->SetAsFloat(501), hv::EDatabaseError);
    dm->cdsStatistics->Cancel();
}

TEST_F(DataModule, NearestZonesByDate)
{
    AddZones("Ann", "Running", EncodeDate(2020, 6, 1), 190);
    AddZones("Ann", "Running", EncodeDate(2020, 3, 1), 180);
    AddZones("Bob", "Running", EncodeDate(2020, 1, 1), 170);
    struct Case { TDateTime date; int top; };
    // Worked: 2020-05-10 falls between the March row (180) and the June row (190), and the answer
    // is the latest row not after the date, 180.
    const Case cases[] = {
        {EncodeDate(2020, 5, 10), 180},
        {EncodeDate(2020, 6, 1) + 0.9, 190},  // whole days compared
        {EncodeDate(2020, 5, 31) + 0.99, 180},
        {EncodeDate(2020, 2, 1), 180},        // before every row: the earliest
        {EncodeDate(2021, 1, 1), 190},
    };
    for (const Case &c : cases) {
        bool found = false;
        EXPECT_EQ(Top(*dm, "Ann", "Running", c.date, &found), c.top) << DateToStr(c.date).toStdString();
        EXPECT_TRUE(found);
    }
    int z[5];
    ASSERT_TRUE(dm->GetNearestZones("Ann", "Running", EncodeDate(2020, 5, 10), z[0], z[1], z[2], z[3], z[4]));
    // The fifth value is the top less 40: 180 - 40 = 140.
    EXPECT_EQ(z[4], 140);
}

TEST_F(DataModule, UnspecifiedZonesServeEverySportAndNoneGivesZeros)
{
    // Zones under (Unspecified) answer for a sport with none of its own; a sport's own row wins.
    AddZones("Ann", "(Unspecified)", EncodeDate(2020, 1, 1), 185);
    AddZones("Ann", "Cycling", EncodeDate(2020, 1, 1), 175);
    EXPECT_EQ(Top(*dm, "Ann", "Swimming", EncodeDate(2020, 5, 1)), 185);
    EXPECT_EQ(Top(*dm, "Ann", "Cycling", EncodeDate(2020, 5, 1)), 175);

    int z[5] = {9, 9, 9, 9, 9};
    // No match returns false and sets all five outputs to 0, overwriting the 9s.
    EXPECT_FALSE(dm->GetNearestZones("Zed", "Running", EncodeDate(2020, 5, 1), z[0], z[1], z[2], z[3], z[4]));
    for (int v : z)
        EXPECT_EQ(v, 0);

    int p[7] = {9, 9, 9, 9, 9, 9, 9};
    // Date 0 with no power zones finds nothing; after one row is added the same date finds it, as
    // with zones dated before every row.
    EXPECT_FALSE(dm->GetNearestPZones("Ann", "Cycling", 0, p[0], p[1], p[2], p[3], p[4], p[5], p[6]));
    dm->cdsPZones->AppendRecord({"Ann", "Cycling", EncodeDate(2020, 1, 1), 2500, 600, 500, 400, 300, 200, 100});
    EXPECT_TRUE(dm->GetNearestPZones("Ann", "Cycling", 0, p[0], p[1], p[2], p[3], p[4], p[5], p[6]));
    EXPECT_EQ(p[0], 2500);
    EXPECT_EQ(p[6], 100);
}

TEST_F(DataModule, LookupsQuoteNamesAndRestoreTheCursor)
{
    AddZones("O'Brien", "Running", EncodeDate(2020, 1, 1), 181);
    AddZones("Ann", "Running", EncodeDate(2020, 1, 1), 182);
    AddZones("Ann", "Rowing", EncodeDate(2020, 1, 1), 183);
    EXPECT_EQ(Top(*dm, "O'Brien", "Running", EncodeDate(2020, 5, 1)), 181);
    // A name cannot widen what the filter matches.
    bool found = true;
    // A name written as filter text still matches only itself, so no row is found.
    Top(*dm, "x') or (Name <> '", "Running", EncodeDate(2020, 5, 1), &found);
    EXPECT_FALSE(found);

    // Filter text set but switched off and the cursor on the last row: the lookup must leave the
    // filter text, the flag and the bookmark as they were.
    dm->cdsZones->SetFilter("Sport = 'Rowing'");
    dm->cdsZones->SetFiltered(false);
    dm->cdsZones->Last();
    const hv::Bookmark mark = dm->cdsZones->GetBookmark();
    EXPECT_EQ(Top(*dm, "Ann", "Running", EncodeDate(2020, 5, 1)), 182);
    EXPECT_EQ(dm->cdsZones->Filter(), "Sport = 'Rowing'");
    EXPECT_FALSE(dm->cdsZones->Filtered());
    EXPECT_EQ(dm->cdsZones->GetBookmark(), mark);

    // A sport name with an apostrophe; with distance unit miles and a fourth value of 1 the pace
    // unit reads /mile.
    AddSport("Tom's Run", "miles", "mph", "1");
    QString d, s, p;
    dm->GetUnitsOfMeasurement("Tom's Run", d, s, p);
    EXPECT_EQ(p, "/mile");
}

TEST_F(DataModule, LookupsFindOnlyTheWholeName)
{
    // Names holding what a filter text could read as a wildcard or a quote.
    const char *const names[] = {"Ann", "Ann*", "A_n", "50%", "O'Brien", "O'Brien*"};
    // Each name gets its own top, 151 to 156, so a lookup that hit another name's row would return
    // a different number.
    int top = 150;
    for (const char *n : names) {
        ++top;
        AddZones(n, n, EncodeDate(2020, 1, 1), top);
        // Power zones hold ten times the top, 1510 to 1560.
        dm->cdsPZones->AppendRecord({n, n, EncodeDate(2020, 1, 1), top * 10});
        dm->cdsStatistics->AppendRecord({EncodeDate(2020, 1, 1), n, double(top)});
        // Distance units u151 to u156 tie each sport row to its name.
        AddSport(n, QString("u%1").arg(top), "kph", "1");
    }
    top = 150;
    for (const char *n : names) {
        ++top;
        SCOPED_TRACE(n);
        EXPECT_EQ(Top(*dm, n, n, EncodeDate(2020, 5, 1)), top);
        int p[7];
        ASSERT_TRUE(dm->GetNearestPZones(n, n, EncodeDate(2020, 5, 1), p[0], p[1], p[2], p[3], p[4], p[5], p[6]));
        EXPECT_EQ(p[0], top * 10);
        EXPECT_DOUBLE_EQ(dm->GetNearestWeight(n, EncodeDate(2020, 5, 1)), top);
        QString d, sp, pace;
        dm->GetUnitsOfMeasurement(n, d, sp, pace);
        EXPECT_EQ(d, QString("u%1").arg(top));
    }
    // Names that would match others as a pattern find nothing.
    for (const char *n : {"An*", "A*", "*", "5%", "%", "A_", "_", "O'*", "O''Brien"}) {
        SCOPED_TRACE(n);
        bool found = true;
        // Patterns and partial names find nothing, whether given as athlete or as sport.
        Top(*dm, n, n, EncodeDate(2020, 5, 1), &found);
        EXPECT_FALSE(found);
        Top(*dm, "Ann", n, EncodeDate(2020, 5, 1), &found);
        EXPECT_FALSE(found) << "sport";
        // No measurement gives weight 0, and no sport row leaves the distance unit empty,
        // overwriting the x.
        EXPECT_DOUBLE_EQ(dm->GetNearestWeight(n, EncodeDate(2020, 5, 1)), 0.0);
        QString d = "x", sp, pace;
        dm->GetUnitsOfMeasurement(n, d, sp, pace);
        EXPECT_EQ(d, "");
    }
}

TEST_F(DataModule, WeightAndPowerToWeight)
{
    dm->cdsUser->AppendRecord({"Ann", "", QVariant(), "", "", "", QVariant(), 154.0, 1});
    dm->cdsUser->AppendRecord({"Kim", "", QVariant(), "", "", "", QVariant(), 70.0, 0});
    dm->cdsStatistics->AppendRecord({EncodeDate(2020, 1, 1), "Ann", 160.0});
    dm->cdsStatistics->AppendRecord({EncodeDate(2020, 3, 1), "Ann", 154.0});
    dm->cdsStatistics->AppendRecord({EncodeDate(2020, 1, 1), "Kim", 50.0});
    // The cursor on the second athlete narrows the measurements view to that athlete, yet lookups
    // for the first still find its rows, and the cursor stays put.
    dm->cdsUser->Locate("Name", "Kim"); // the measurements view shows Kim only

    // Nearest weight is the latest measurement not after the date: 160 in February, 154 in April.
    EXPECT_DOUBLE_EQ(dm->GetNearestWeight("Ann", EncodeDate(2020, 2, 1)), 160.0);
    EXPECT_DOUBLE_EQ(dm->GetNearestWeight("Ann", EncodeDate(2020, 4, 1)), 154.0);
    // An unknown athlete has weight 0 and counts as metric.
    EXPECT_DOUBLE_EQ(dm->GetNearestWeight("Nobody", EncodeDate(2020, 4, 1)), 0.0);
    EXPECT_FALSE(dm->IsUsingMetric("Ann"));
    EXPECT_TRUE(dm->IsUsingMetric("Kim"));
    EXPECT_TRUE(dm->IsUsingMetric("Nobody"));
    // The power is divided by the nearest measurement: 250 / 50 = 5.0 for the second athlete, not
    // 250 / 70 from the athlete row; the first, not metric, gives 3.6 rather than 250 / 154.
    EXPECT_DOUBLE_EQ(dm->GetPowerToWeightRatio("Ann", EncodeDate(2020, 4, 1), 250), 3.6);
    EXPECT_DOUBLE_EQ(dm->GetPowerToWeightRatio("Kim", EncodeDate(2020, 4, 1), 250), 5.0);
    EXPECT_DOUBLE_EQ(dm->GetPowerToWeightRatio("Nobody", EncodeDate(2020, 4, 1), 250), 0.0);
    EXPECT_EQ(dm->cdsUser->FieldByName("Name")->AsString(), "Kim");
}

TEST_F(DataModule, UnitsOfMeasurement)
{
    AddSport("Running", "km", "kph", "1");
    AddSport("Swimming", "metres", "m/s", "100");
    AddSport("Cycling", "miles", "mph", "1");
    struct Case { const char *sport, *distance, *speed, *pace; };
    // Pace unit: a 1 gives a slash and the distance unit, km as /km and miles as /mile; 100 gives
    // /100metres; an unknown sport empties all three outputs.
    const Case cases[] = {
        {"Running", "km", "kph", "/km"},
        {"Swimming", "metres", "m/s", "/100metres"},
        {"Cycling", "miles", "mph", "/mile"},
        {"Nope", "", "", ""},
    };
    for (const Case &c : cases) {
        QString d = "x", s = "x", p = "x";
        dm->GetUnitsOfMeasurement(c.sport, d, s, p);
        EXPECT_EQ(d, c.distance);
        EXPECT_EQ(s, c.speed);
        EXPECT_EQ(p, c.pace);
    }
    // The lookup leaves the sports table unfiltered.
    EXPECT_FALSE(dm->cdsSport->Filtered());
}

TEST_F(DataModule, AddIfMissing)
{
    // Three calls with two spellings of one name leave two sport rows; events and types each get
    // one row.
    dm->CheckSportExists("Running");
    dm->CheckSportExists("Running");
    dm->CheckSportExists("running");
    dm->CheckEventExists("Race");
    dm->CheckGroupExists("Long");
    EXPECT_EQ(dm->cdsSport->RecordCount(), 2);
    EXPECT_EQ(dm->cdsEvents->RecordCount(), 1);
    EXPECT_EQ(dm->cdsTypes->RecordCount(), 1);

    // The sport routines read the module's sports table.
    QString unit;
    int points = 0;
    // GetSportUnitAndPoints finds the sport added through the module.
    EXPECT_TRUE(GetSportUnitAndPoints("Running", unit, points, true));
}

TEST_F(DataModule, ConvertsSingleWeekProgrammes)
{
    EXPECT_FALSE(dm->DoSingleProgrammesExist());
    // A favourite named Run of one hour, 1/24 of a day, and distance 10; the programme's exercises
    // take these values by name.
    WriteKey("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\Run", [](hv::Registry &r) {
        r.WriteFloat("dtDuration", 1.0 / 24);
        r.WriteFloat("edtDistance", 10.0);
    });
    WriteKey("\\Software\\Halvoran\\RV3\\Programmes\\Easy Week", [](hv::Registry &r) {
        // The value name is the day and the data the exercises separated by CRLF; the trailing
        // CRLF adds no exercise, so day 1 gives two and day 3 one.
        r.WriteString("1", "Run\r\nSwim\r\n");
        r.WriteString("3", "Run");
    });
    WriteKey("\\Software\\Halvoran\\RV2\\Programmes", [](hv::Registry &) {});
    EXPECT_TRUE(dm->DoSingleProgrammesExist());

    dm->ConvertSingleProgrammes();
    // A programme name already present is skipped, so one row remains.
    dm->ConvertSingleProgrammes(); // present already: skipped
    EXPECT_EQ(dm->cdsProgrammes->RecordCount(), 1);
    ASSERT_TRUE(ProgrammeObject->Locate("Name", "Easy Week"));
    EXPECT_EQ(ProgrammeObject->WeekCount(), 1);
    TWeekObject *week = ProgrammeObject->Weeks();
    ASSERT_EQ(week->Count(), 1);
    week->First();
    // A single-week programme becomes week 0 with period -1.
    EXPECT_EQ(week->Week(), 0);
    EXPECT_EQ(week->Period(), -1);
    TExerciseObject *ex = week->Exercises();
    ASSERT_EQ(ex->Count(), 3);
    ex->First();
    EXPECT_EQ(ex->Exercise(), "Run");
    EXPECT_EQ(ex->Day(), 1);
    EXPECT_NEAR(ex->Duration(), 1.0 / 24, 1e-12);
    EXPECT_DOUBLE_EQ(ex->Distance(), 10.0);
    ex->Next();
    EXPECT_EQ(ex->Exercise(), "Swim");
    // Swim has no favourite, so its duration is 0.
    EXPECT_EQ(ex->Duration(), 0);
    ex->Next();
    EXPECT_EQ(ex->Day(), 3);
}

TEST_F(DataModule, ConvertsMultiWeekProgrammes)
{
    EXPECT_FALSE(dm->DoMultiProgrammesExist());
    // Weeks gives the count; subkeys 0 and 1 hold each week's days, with optional Periods and
    // Target subkeys.
    const QString key = "\\Software\\Halvoran\\RV3\\MultiWeekProgrammes\\Block";
    WriteKey(key, [](hv::Registry &r) { r.WriteInteger("Weeks", 2); });
    WriteKey(key + "\\0", [](hv::Registry &r) { r.WriteString("2", "Bike"); });
    WriteKey(key + "\\0\\Periods", [](hv::Registry &r) { r.WriteInteger("Period", 3); });
    WriteKey(key + "\\0\\Target", [](hv::Registry &r) { r.WriteFloat("Target", 6.5); });
    WriteKey(key + "\\1", [](hv::Registry &r) { r.WriteString("7", "Run\r\nRun"); });
    EXPECT_TRUE(dm->DoMultiProgrammesExist());

    dm->ConvertMultiProgrammes();
    ASSERT_TRUE(ProgrammeObject->Locate("Name", "Block"));
    EXPECT_EQ(ProgrammeObject->WeekCount(), 2);
    TWeekObject *weeks = ProgrammeObject->Weeks();
    ASSERT_EQ(weeks->Count(), 2);
    weeks->First();
    EXPECT_EQ(weeks->Period(), 3);
    EXPECT_DOUBLE_EQ(weeks->Target(), 6.5);
    EXPECT_EQ(weeks->Exercises()->Count(), 1);
    weeks->Next();
    EXPECT_EQ(weeks->Week(), 1);
    // The second week has no Periods subkey, so its period is -1, and its day-7 value lists Run
    // twice.
    EXPECT_EQ(weeks->Period(), -1);
    EXPECT_EQ(weeks->Exercises()->Count(), 2);

    dm->ConvertMultiProgrammes(); // no test for a present name
    EXPECT_EQ(dm->cdsProgrammes->RecordCount(), 2);

    // Fewer week keys than "Weeks": an error for the caller, converted rows stay.
    WriteKey(key, [](hv::Registry &r) { r.WriteInteger("Weeks", 3); });
    // The count of 3 shows the failing run had added its programme row before throwing.
    EXPECT_THROW(dm->ConvertMultiProgrammes(), EConvertError);
    EXPECT_EQ(dm->cdsProgrammes->RecordCount(), 3);
}

TEST_F(DataModule, PeriodTargetAndFavouriteDefaults)
{
    double target = 9;
    int period = 9;
    // A missing key gives period -1 and target 0, overwriting the 9s.
    dm->GetPeriodAndTarget("\\Software\\Halvoran\\RV3\\Nothing", target, period);
    EXPECT_EQ(period, -1);
    EXPECT_EQ(target, 0);
    TDateTime dur = 9;
    double dis = 9;
    // An unknown favourite gives duration and distance 0.
    dm->GetDurationAndDistance("No such favourite", dur, dis);
    EXPECT_EQ(dur, 0);
    EXPECT_EQ(dis, 0);
    WriteKey("\\Software\\Halvoran\\RV3\\Favourites\\Entry\\A\\B", [](hv::Registry &r) { r.WriteFloat("edtDistance", 3.0); });
    dm->GetDurationAndDistance("A\\B", dur, dis); // no favourite name holds a backslash
    EXPECT_EQ(dis, 0);
}

TEST_F(DataModule, PasswordNeverReachesTheAthletesFile)
{
    const QString secret = "Zq9-unlikely-Secret";
    dm->cdsUser->Append();
    dm->cdsUser->FieldByName("Name")->SetAsString("Ann");
    dm->cdsUser->FieldByName("LoginPassword")->SetAsString(secret);
    dm->cdsUser->Post();
    // After Post the field is blank, while GetLoginPassword still returns the password.
    EXPECT_TRUE(dm->cdsUser->FieldByName("LoginPassword")->AsString().isEmpty());
    EXPECT_EQ(dm->GetLoginPassword("Ann"), secret);
    // A password can be set for a name before any row of that name exists.
    ASSERT_TRUE(dm->SetLoginPassword("Bob", secret + "2"));
    dm->cdsUser->AppendRecord({"Bob"});

    Reopen();
    EXPECT_EQ(dm->GetLoginPassword("Ann"), secret);
    EXPECT_EQ(dm->GetLoginPassword("Bob"), secret + "2");
    dm.reset();
    QFile f(GetDataFolder() + "athletes40.hvd");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must hold the password neither as UTF-8 nor as UTF-16 bytes.
    EXPECT_FALSE(bytes.contains(secret.toUtf8()));
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)));
}

TEST_F(DataModule, PasswordInAnOlderFileMovesToTheStore)
{
    // Without the BeforePost handler the password stays in the posted field.
    dm->cdsUser->BeforePost = nullptr; // as an older program wrote the table
    dm->cdsUser->AppendRecord({"Ann"});
    dm->cdsUser->Edit();
    dm->cdsUser->FieldByName("LoginPassword")->SetAsString("old-Secret-77");
    dm->cdsUser->Post();
    // Reopening moves it out: the store returns it, the field is blank and the file no longer
    // contains it.
    Reopen();
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "old-Secret-77");
    dm->cdsUser->First();
    EXPECT_TRUE(dm->cdsUser->FieldByName("LoginPassword")->AsString().isEmpty());
    dm.reset();
    QFile f(GetDataFolder() + "athletes40.hvd");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("old-Secret-77"));
}

TEST_F(DataModule, OnlyTheAthletesKeepTheirFilter)
{
    dm->cdsUser->SetFilter("Name = 'Ann'");
    dm->cdsUser->SetFiltered(true);
    dm->cdsStatistics->SetFilter("Weight > 1");
    dm->cdsStatistics->SetFiltered(true);
    Reopen();
    // The athletes' filter survives a restart; the measurements' filter does not.
    EXPECT_EQ(dm->cdsUser->Filter(), "Name = 'Ann'");
    EXPECT_TRUE(dm->cdsUser->Filtered());
    EXPECT_EQ(dm->cdsStatistics->Filter(), "");
}

TEST_F(DataModule, PasswordFollowsTheAthleteRow)
{
    hv::DataSet *users = dm->cdsUser;
    hv::Field *name = users->FieldByName("Name");
    // Locates the row, changes its name, optionally types a password, and posts.
    auto rename = [&](const QString &AFrom, const QString &ATo, const QString &ATyped = {}) {
        ASSERT_TRUE(users->Locate("Name", AFrom));
        users->Edit();
        name->SetAsString(ATo);
        if (!ATyped.isEmpty())
            users->FieldByName("LoginPassword")->SetAsString(ATyped);
        users->Post();
    };
    users->AppendRecord({"Ann"});
    users->AppendRecord({"Bob"});
    ASSERT_TRUE(dm->SetLoginPassword("Ann", "ann-pw"));
    ASSERT_TRUE(dm->SetLoginPassword("Bob", "bob-pw"));

    // Renamed: the password moves; another field's edit leaves it alone.
    rename("Ann", "Anne");
    EXPECT_EQ(dm->GetLoginPassword("Ann"), "");
    EXPECT_EQ(dm->GetLoginPassword("Anne"), "ann-pw");
    ASSERT_TRUE(users->Locate("Name", "Anne"));
    users->Edit();
    users->FieldByName("Phone")->SetAsString("123");
    users->Post();
    EXPECT_EQ(dm->GetLoginPassword("Anne"), "ann-pw");

    // Renamed with a new password typed in: the new one under the new name, none under the old.
    rename("Anne", "Annie", "typed-pw");
    EXPECT_EQ(dm->GetLoginPassword("Anne"), "");
    EXPECT_EQ(dm->GetLoginPassword("Annie"), "typed-pw");

    // Renamed out of the table's filtered view.
    users->SetFilter(ExactFilter("Name", "Bob"));
    users->SetFiltered(true);
    rename("Bob", "Robert");
    users->SetFiltered(false);
    EXPECT_EQ(dm->GetLoginPassword("Bob"), "");
    EXPECT_EQ(dm->GetLoginPassword("Robert"), "bob-pw");

    // Deleted: the password goes, and a new athlete of that name has none.
    ASSERT_TRUE(users->Locate("Name", "Annie"));
    users->Delete();
    EXPECT_EQ(dm->GetLoginPassword("Annie"), "");
    users->AppendRecord({"Annie"});
    EXPECT_EQ(dm->GetLoginPassword("Annie"), "");
    EXPECT_EQ(dm->GetLoginPassword("Robert"), "bob-pw");

    // Two rows of one name: the password stays while a row keeps the name.
    users->AppendRecord({"Robert"});
    // Renaming one of the two rows of one name copies the password to the new name and keeps it
    // under the old.
    rename("Robert", "Rob");
    EXPECT_EQ(dm->GetLoginPassword("Robert"), "bob-pw");
    EXPECT_EQ(dm->GetLoginPassword("Rob"), "bob-pw");
    ASSERT_TRUE(users->Locate("Name", "Robert"));
    users->Delete();
    // Deleting the last row of the old name removes its password; the new name keeps its copy.
    EXPECT_EQ(dm->GetLoginPassword("Robert"), "");
    EXPECT_EQ(dm->GetLoginPassword("Rob"), "bob-pw");

    // Kept across a restart of the program.
    Reopen();
    EXPECT_EQ(dm->GetLoginPassword("Rob"), "bob-pw");
    // The name renamed away earlier still has no password after the restart.
    EXPECT_EQ(dm->GetLoginPassword("Bob"), "");
}

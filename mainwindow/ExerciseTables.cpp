/*
 * Builds the two tables of the exercise diary: exercises in cdsMaster and sets in cdsDetail. Both
 * are declared from the static spec arrays below, and each spec's member pointer is bound to the
 * field declared under its name. The constructor declares, binds and collects the field indexes
 * used for calculation, hooks handlers on the master, calls Loaded on both tables, and then runs
 * FollowReplacedKeys. FollowReplacedKeys moves set rows whose exercise key no longer exists onto
 * the exercises that now stand for that key. OpenClones adds up to three cursors on the master
 * with the same handlers, and dsPomvexCalcFields fills each fetched row's date parts, right pedal
 * share and zone times in one batch read and one batch write.
 */
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVKeptBeside.h"
#include "foundation/HVUtilities.h"

#include <QSet>
#include <cmath>
#include <iterator>

namespace {

using FT = hv::FieldType;

// One column of a table. The name is used both to declare the field and to find it again. The
// member is the TExerciseTables pointer that receives the field. Size is nonzero only for strings
// here, calculated marks fields filled by the calculation handler, and an empty label or format
// means none.
struct FieldSpec {
    const char *name;
    hv::Field *TExerciseTables::*member;
    FT type;
    int size;
    bool calculated;
    const char *label;
    const char *format;
};

// Array order is declaration order. Bind finds each field by this exact name, and HookEvents and
// FollowReplacedKeys look up "Key", "Month", "DayOfWeek" and the duration names too, so renaming
// an entry must change those lookups as well.
const FieldSpec kMasterFields[] = {
        {"Key", &TExerciseTables::cdsMasterKey, FT::LargeInt, 0, false, "", ""},
        {"DateTime", &TExerciseTables::dsPomvexDateTime, FT::DateTime, 0, false, "Date & Time", ""},
        {"Group", &TExerciseTables::dsPomvexGroup, FT::String, 32, false, "", ""},
        {"Person", &TExerciseTables::dsPomvexPerson, FT::String, 32, false, "", ""},
        {"Event", &TExerciseTables::dsPomvexEvent, FT::String, 32, false, "", ""},
        {"Sport", &TExerciseTables::dsPomvexSport, FT::String, 32, false, "", ""},
        {"Duration", &TExerciseTables::dsPomvexDuration, FT::DateTime, 0, false, "", ""},
        {"Distance", &TExerciseTables::dsPomvexDistance, FT::Float, 0, false, "", "#####.##"},
        {"Average", &TExerciseTables::dsPomvexAverage, FT::Float, 0, false, "", "#####.##"},
        {"Maximum", &TExerciseTables::dsPomvexMaximum, FT::Float, 0, false, "", "#####.##"},
        {"Weather", &TExerciseTables::dsPomvexWeather, FT::String, 16, false, "", ""},
        {"Comment", &TExerciseTables::dsPomvexComment, FT::Memo, 0, false, "", ""},
        {"Energy", &TExerciseTables::dsPomvexEnergy, FT::Float, 0, false, "Energy Expenditure", ""},
        {"PowerAverage", &TExerciseTables::dsPomvexPowerAverage, FT::Float, 0, false, "AveragePower", ""},
        {"PowerMaximum", &TExerciseTables::dsPomvexPowerMaximum, FT::Float, 0, false, "MaximumPower", ""},
        {"HeartAverage", &TExerciseTables::dsPomvexHeartAverage, FT::Float, 0, false, "", ""},
        {"HeartMinimum", &TExerciseTables::dsPomvexHeartMinimum, FT::Float, 0, false, "", ""},
        {"HeartMaximum", &TExerciseTables::dsPomvexHeartMaximum, FT::Float, 0, false, "", ""},
        {"HeartInZone", &TExerciseTables::dsPomvexHeartInZone, FT::Float, 0, false, "", ""},
        {"HeartBelowZone", &TExerciseTables::dsPomvexHeartBelowZone, FT::Float, 0, false, "", ""},
        {"HeartAboveZone", &TExerciseTables::dsPomvexHeartAboveZone, FT::Float, 0, false, "", ""},
        {"Month", &TExerciseTables::dsPomvexMonth, FT::Integer, 0, true, "", ""},
        {"Day", &TExerciseTables::dsPomvexDay, FT::Integer, 0, true, "", ""},
        {"Year", &TExerciseTables::dsPomvexYear, FT::Integer, 0, true, "", ""},
        {"Week", &TExerciseTables::dsPomvexWeek, FT::Integer, 0, true, "", ""},
        {"DayOfWeek", &TExerciseTables::dsPomvexDayOfWeek, FT::Integer, 0, true, "", ""},
        {"CustomTextA", &TExerciseTables::dsPomvexCustomTextA, FT::String, 32, false, "", ""},
        {"CustomTextB", &TExerciseTables::dsPomvexCustomTextB, FT::String, 32, false, "", ""},
        {"CustomTextC", &TExerciseTables::dsPomvexCustomTextC, FT::String, 32, false, "", ""},
        {"CustomTextD", &TExerciseTables::dsPomvexCustomTextD, FT::String, 32, false, "", ""},
        {"CustomTextE", &TExerciseTables::dsPomvexCustomTextE, FT::String, 32, false, "", ""},
        {"CustomDuration1", &TExerciseTables::dsPomvexCustomDuration1, FT::DateTime, 0, false, "", ""},
        {"CustomDuration2", &TExerciseTables::dsPomvexCustomDuration2, FT::DateTime, 0, false, "", ""},
        {"CustomDuration3", &TExerciseTables::dsPomvexCustomDuration3, FT::DateTime, 0, false, "", ""},
        {"CustomDuration4", &TExerciseTables::dsPomvexCustomDuration4, FT::DateTime, 0, false, "", ""},
        {"CustomDuration5", &TExerciseTables::dsPomvexCustomDuration5, FT::DateTime, 0, false, "", ""},
        {"CustomNumber1", &TExerciseTables::dsPomvexCustomNumber1, FT::Float, 0, false, "", "#####.##"},
        {"CustomNumber2", &TExerciseTables::dsPomvexCustomNumber2, FT::Float, 0, false, "", "#####.##"},
        {"CustomNumber3", &TExerciseTables::dsPomvexCustomNumber3, FT::Float, 0, false, "", "#####.##"},
        {"CustomNumber4", &TExerciseTables::dsPomvexCustomNumber4, FT::Float, 0, false, "", "#####.##"},
        {"CustomNumber5", &TExerciseTables::dsPomvexCustomNumber5, FT::Float, 0, false, "", "#####.##"},
        {"heartfile", &TExerciseTables::cdsMasterheartfile, FT::String, 32, false, "", ""},
        {"CadenceAverage", &TExerciseTables::cdsMasterCadenceAverage, FT::Integer, 0, false, "", ""},
        {"CadenceMaximum", &TExerciseTables::cdsMasterCadenceMaximum, FT::Integer, 0, false, "", ""},
        {"AltitudeMinimum", &TExerciseTables::cdsMasterAltitudeMinimum, FT::Integer, 0, false, "", ""},
        {"AltitudeAverage", &TExerciseTables::cdsMasterAltitudeAverage, FT::Integer, 0, false, "", ""},
        {"AltitudeMaximum", &TExerciseTables::cdsMasterAltitudeMaximum, FT::Integer, 0, false, "", ""},
        {"AltitudeClimbed", &TExerciseTables::cdsMasterAltitudeClimbed, FT::Integer, 0, false, "", ""},
        {"Points", &TExerciseTables::cdsMasterPoints, FT::Integer, 0, false, "", ""},
        {"Flag", &TExerciseTables::cdsMasterFlag, FT::Integer, 0, false, "", ""},
        {"Temperature", &TExerciseTables::cdsMasterTemperature, FT::Integer, 0, false, "", ""},
        {"Terrain", &TExerciseTables::cdsMasterTerrain, FT::String, 16, false, "", ""},
        {"Morale", &TExerciseTables::cdsMasterMorale, FT::Integer, 0, false, "", ""},
        {"PaceAverage", &TExerciseTables::cdsMasterPaceAverage, FT::Time, 0, false, "", ""},
        {"PaceMaximum", &TExerciseTables::cdsMasterPaceMaximum, FT::Time, 0, false, "", ""},
        {"Intensity", &TExerciseTables::cdsMasterIntensity, FT::Integer, 0, false, "", ""},
        {"Race", &TExerciseTables::cdsMasterRace, FT::Boolean, 0, false, "", ""},
        {"HZone1", &TExerciseTables::cdsMasterHZone1, FT::Float, 0, false, "", ""},
        {"HZone2", &TExerciseTables::cdsMasterHZone2, FT::Float, 0, false, "", ""},
        {"HZone3", &TExerciseTables::cdsMasterHZone3, FT::Float, 0, false, "", ""},
        {"HZone4", &TExerciseTables::cdsMasterHZone4, FT::Float, 0, false, "", ""},
        {"HZone5", &TExerciseTables::cdsMasterHZone5, FT::Float, 0, false, "", ""},
        {"RollingAverage", &TExerciseTables::cdsMasterRollingAverage, FT::Float, 0, false, "", ""},
        {"heartfile2", &TExerciseTables::cdsMasterheartfile2, FT::String, 32, false, "", ""},
        {"WindSpeed", &TExerciseTables::cdsMasterWindSpeed, FT::Float, 0, false, "", ""},
        {"WindDirection", &TExerciseTables::cdsMasterWindDirection, FT::String, 3, false, "", ""},
        {"UserNumber", &TExerciseTables::cdsMasterUserNumber, FT::Float, 0, false, "", ""},
        {"UserText", &TExerciseTables::cdsMasterUserText, FT::String, 32, false, "", ""},
        {"UserTime", &TExerciseTables::cdsMasterUserTime, FT::DateTime, 0, false, "", ""},
        {"HZ1Time", &TExerciseTables::cdsMasterHZ1Time, FT::DateTime, 0, true, "", ""},
        {"HZ2Time", &TExerciseTables::cdsMasterHZ2Time, FT::DateTime, 0, true, "", ""},
        {"HZ3Time", &TExerciseTables::cdsMasterHZ3Time, FT::DateTime, 0, true, "", ""},
        {"HZ4Time", &TExerciseTables::cdsMasterHZ4Time, FT::DateTime, 0, true, "", ""},
        {"HZ5Time", &TExerciseTables::cdsMasterHZ5Time, FT::DateTime, 0, true, "", ""},
        {"HZBelowTime", &TExerciseTables::cdsMasterHZBelowTime, FT::DateTime, 0, true, "", ""},
        {"HZInTime", &TExerciseTables::cdsMasterHZInTime, FT::DateTime, 0, true, "", ""},
        {"HZAboveTime", &TExerciseTables::cdsMasterHZAboveTime, FT::DateTime, 0, true, "", ""},
        {"PedalIndex", &TExerciseTables::cdsMasterPedalIndex, FT::Float, 0, false, "", ""},
        {"PedalBalance", &TExerciseTables::cdsMasterPedalBalance, FT::Float, 0, false, "", ""},
        {"PowerToWeight", &TExerciseTables::cdsMasterPowerToWeight, FT::Float, 0, false, "", ""},
        {"PZone1", &TExerciseTables::cdsMasterPZone1, FT::Float, 0, false, "", ""},
        {"PZone2", &TExerciseTables::cdsMasterPZone2, FT::Float, 0, false, "", ""},
        {"PZone3", &TExerciseTables::cdsMasterPZone3, FT::Float, 0, false, "", ""},
        {"PZone4", &TExerciseTables::cdsMasterPZone4, FT::Float, 0, false, "", ""},
        {"PZone5", &TExerciseTables::cdsMasterPZone5, FT::Float, 0, false, "", ""},
        {"PZone6", &TExerciseTables::cdsMasterPZone6, FT::Float, 0, false, "", ""},
        {"PZone7", &TExerciseTables::cdsMasterPZone7, FT::Float, 0, false, "", ""},
        {"PZTime1", &TExerciseTables::cdsMasterPZTime1, FT::DateTime, 0, true, "", ""},
        {"PZTime2", &TExerciseTables::cdsMasterPZTime2, FT::DateTime, 0, true, "", ""},
        {"PZTime3", &TExerciseTables::cdsMasterPZTime3, FT::DateTime, 0, true, "", ""},
        {"PZTime4", &TExerciseTables::cdsMasterPZTime4, FT::DateTime, 0, true, "", ""},
        {"PZTime5", &TExerciseTables::cdsMasterPZTime5, FT::DateTime, 0, true, "", ""},
        {"PZTime6", &TExerciseTables::cdsMasterPZTime6, FT::DateTime, 0, true, "", ""},
        {"PZTime7", &TExerciseTables::cdsMasterPZTime7, FT::DateTime, 0, true, "", ""},
        {"PedalRight", &TExerciseTables::cdsMasterPedalRight, FT::Float, 0, true, "", ""},
};

// Each set row carries in detailkey the Key of its exercise; FollowReplacedKeys compares the two
// columns.
const FieldSpec kDetailFields[] = {
        {"detailkey", &TExerciseTables::cdsDetaildetailkey, FT::LargeInt, 0, false, "", ""},
        {"exercise", &TExerciseTables::cdsDetailexercise, FT::String, 32, false, "", ""},
        {"time", &TExerciseTables::cdsDetailtime, FT::Time, 0, false, "", ""},
        {"sets", &TExerciseTables::cdsDetailsets, FT::Integer, 0, false, "", ""},
        {"reps", &TExerciseTables::cdsDetailreps, FT::Integer, 0, false, "", ""},
        {"weight", &TExerciseTables::cdsDetailweight, FT::Float, 0, false, "", ""},
};

// Adds the definitions in array order, with a calculated spec becoming a Calculated field. It must
// run before Bind with the same specs, since Bind finds fields by these names.
void Declare(hv::DataSet &ADataSet, const FieldSpec *ASpecs, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i) {
        const FieldSpec &s = ASpecs[i];
        hv::FieldDef def;
        def.name = QString::fromLatin1(s.name);
        def.type = s.type;
        def.size = s.size;
        def.kind = s.calculated ? hv::FieldKind::Calculated : hv::FieldKind::Data;
        def.displayLabel = QString::fromLatin1(s.label);
        def.displayFormat = QString::fromLatin1(s.format);
        ADataSet.AddField(def);
    }
}

// Writes each field found by name through the spec's member pointer into ATables. The constructor
// then calls Index() on these pointers, so Declare with the same specs has to come first.
void Bind(TExerciseTables *ATables, hv::DataSet &ADataSet, const FieldSpec *ASpecs, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i)
        ATables->*(ASpecs[i].member) = ADataSet.FieldByName(QString::fromLatin1(ASpecs[i].name));
}

// Year, month, day, ISO day of the week and ISO week of a date-time, as DecodeDate,
// DayOfTheWeek and WeekOfTheYear give them, in plain arithmetic on the day number: the
// handler runs for every row that is read or filtered.
struct DateParts {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; week is the ISO week, 1 to 53.
    int year = 0, month = 0, day = 0, dayOfWeek = 0, week = 0;
};

// Days since 1 March of the year 0 of the proleptic Gregorian calendar, counted in
// 400-year eras, from and to year, month and day.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Counting January and February in the year before makes each year begin on 1 March, so the
    // leap day comes last and needs no test. For example, 29 February 2024 becomes y = 2023, doy =
    // (153 * 11 + 2) / 5 + 28 = 365, the last day of a 366-day shifted year.
    y -= m <= 2;
    // The division floors toward minus infinity for negative years, so yoe stays in 0..399: for y
    // = -1, era = -400 / 400 = -1 and yoe = 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // 153 / 5 spreads the month lengths from March onward: March gives (0 + 2) / 5 = 0 and April
    // gives 155 / 5 = 31.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    // Day of the era, 0..146096, with 365 days a year plus a leap day every fourth year except
    // every hundredth.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int &y, int &m, int &d)
{
    // The inverse of DaysFromCivil, with the same floor for negative counts so doe stays in
    // 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The correction terms take out the leap days before dividing, so the leap day that ends a
    // four-year group stays in its year. For doe 1460, (1460 - 1) / 365 = 3, where 1460 / 365
    // alone would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March, 0..11. The lines after it turn it back into 1..12 and
    // add one year for January and February, undoing the shift in DaysFromCivil.
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

DateParts DecodeDateParts(TDateTime ADateTime)
{
    // TDateTime counts days from 30 December 1899, so adding this day count moves the date onto
    // the count that starts at 1 March of year 0; being static, it is computed once.
    static const int64_t epoch = DaysFromCivil(1899, 12, 30);
    const int64_t z = epoch + int64_t(DateOf(ADateTime));
    DateParts p;
    CivilFromDays(z, p.year, p.month, p.day);
    if (p.year < 1) {
        // Before the calendar's first year the routines count years their own way.
        DecodeDate(ADateTime, p.year, p.month, p.day);
        p.dayOfWeek = DayOfTheWeek(ADateTime);
        p.week = WeekOfTheYear(ADateTime);
        return p;
    }
    // Day 0 (1 March of the year 0) was a Wednesday.
    p.dayOfWeek = int(((z + 2) % 7 + 7) % 7) + 1;
    // The week is the one of its Thursday, counted in the Thursday's year.
    const int64_t thursday = z + 4 - p.dayOfWeek;
    // thursday is the Thursday of the same Monday-to-Sunday week: Monday (1) adds 3 days and
    // Sunday (7) takes 3 away. At a year's edge it can fall in the year before or after. For
    // example, Friday 1 January 2021 has its Thursday on 31 December 2020, day 365 of 2020, so the
    // week is 365 / 7 + 1 = 53 of 2020.
    int64_t year = p.year;
    if (thursday < DaysFromCivil(year, 1, 1))
        --year;
    else if (thursday >= DaysFromCivil(year + 1, 1, 1))
        ++year;
    p.week = int((thursday - DaysFromCivil(year, 1, 1)) / 7 + 1);
    return p;
}

// Zone times: the duration's time of day times a percentage of the same row.
struct ZoneSpec {
    // Pairs a calculated zone time with the percentage field it is derived from.
    hv::Field *TExerciseTables::*time;
    hv::Field *TExerciseTables::*percent;
};

// The fifteen pairs are appended in this order after the first three inputs and the first six
// outputs, and dsPomvexCalcFields reads both lists with the same zone index z. Reordering one side
// only would write a zone's time from another zone's percentage.
const ZoneSpec kZones[] = {
        {&TExerciseTables::cdsMasterHZ1Time, &TExerciseTables::cdsMasterHZone1},
        {&TExerciseTables::cdsMasterHZ2Time, &TExerciseTables::cdsMasterHZone2},
        {&TExerciseTables::cdsMasterHZ3Time, &TExerciseTables::cdsMasterHZone3},
        {&TExerciseTables::cdsMasterHZ4Time, &TExerciseTables::cdsMasterHZone4},
        {&TExerciseTables::cdsMasterHZ5Time, &TExerciseTables::cdsMasterHZone5},
        {&TExerciseTables::cdsMasterHZBelowTime, &TExerciseTables::dsPomvexHeartBelowZone},
        {&TExerciseTables::cdsMasterHZInTime, &TExerciseTables::dsPomvexHeartInZone},
        {&TExerciseTables::cdsMasterHZAboveTime, &TExerciseTables::dsPomvexHeartAboveZone},
        {&TExerciseTables::cdsMasterPZTime1, &TExerciseTables::cdsMasterPZone1},
        {&TExerciseTables::cdsMasterPZTime2, &TExerciseTables::cdsMasterPZone2},
        {&TExerciseTables::cdsMasterPZTime3, &TExerciseTables::cdsMasterPZone3},
        {&TExerciseTables::cdsMasterPZTime4, &TExerciseTables::cdsMasterPZone4},
        {&TExerciseTables::cdsMasterPZTime5, &TExerciseTables::cdsMasterPZone5},
        {&TExerciseTables::cdsMasterPZTime6, &TExerciseTables::cdsMasterPZone6},
        {&TExerciseTables::cdsMasterPZTime7, &TExerciseTables::cdsMasterPZone7},
};

} // namespace

// Index 0 is the exercise table's file and index 1 the sets table's, as the constructor uses them.
QStringList TExerciseTables::FileNames() {
    return {QStringLiteral("exercises41.hvd"), QStringLiteral("sets30.hvd")};
}

TExerciseTables::TExerciseTables(QObject *AOwner) : QObject(AOwner)
{
    cdsMaster = new THVDataSet(this);
    cdsMaster->SetName(QStringLiteral("cdsMaster"));
    cdsMaster->SetFileName(FileNames().at(0));
    DeclareMasterFields(*cdsMaster);
    Bind(this, *cdsMaster, kMasterFields, std::size(kMasterFields));
    // Index() needs the bound pointers, so this comes after Bind. The order of both lists must
    // match the In and Out enums of dsPomvexCalcFields: date, pedal balance and duration as
    // inputs; month, year, day, day of week, week and right pedal as outputs; then the zones.
    FCalcInputs = {dsPomvexDateTime->Index(), cdsMasterPedalBalance->Index(), dsPomvexDuration->Index()};
    FCalcOutputs = {dsPomvexMonth->Index(), dsPomvexYear->Index(), dsPomvexDay->Index(),
                    dsPomvexDayOfWeek->Index(), dsPomvexWeek->Index(), cdsMasterPedalRight->Index()};
    for (const ZoneSpec &z : kZones) {
        FCalcInputs.push_back((this->*z.percent)->Index());
        FCalcOutputs.push_back((this->*z.time)->Index());
    }
    // Only the master and its clones get handlers; the sets table has no calculated or display
    // handlers.
    HookEvents(*cdsMaster);

    cdsDetail = new THVDataSet(this);
    cdsDetail->SetName(QStringLiteral("cdsDetail"));
    cdsDetail->SetFileName(FileNames().at(1));
    DeclareDetailFields(*cdsDetail);
    Bind(this, *cdsDetail, kDetailFields, std::size(kDetailFields));

    // Both tables are marked loaded before FollowReplacedKeys, which does nothing unless both are
    // active and read.
    cdsMaster->Loaded();
    cdsDetail->Loaded();
    FollowReplacedKeys();
}

void TExerciseTables::FollowReplacedKeys()
{
    // Returns without change when either table is inactive or NotRead reports true for it.
    if (!cdsMaster->Active() || !cdsDetail->Active() || cdsMaster->NotRead() || cdsDetail->NotRead())
        return;
    // Every row, whatever filter the tables keep.
    hv::DataSet exercises, sets;
    exercises.CloneCursor(*cdsMaster, true);
    sets.CloneCursor(*cdsDetail, true);
    hv::Field *key = exercises.FieldByName(QStringLiteral("Key"));
    hv::Field *detailKey = sets.FieldByName(QStringLiteral("detailkey"));
    // held is the set of all exercise keys, and orphans lists each distinct non-null set key with
    // no exercise, in the order first met.
    QSet<qint64> held;
    for (exercises.First(); !exercises.Eof(); exercises.Next())
        held.insert(key->AsLargeInt());
    QList<qint64> orphans;
    for (sets.First(); !sets.Eof(); sets.Next())
        if (!detailKey->IsNull() && !held.contains(detailKey->AsLargeInt()) && !orphans.contains(detailKey->AsLargeInt()))
            orphans << detailKey->AsLargeInt();
    if (orphans.isEmpty())
        return;
    // Which key stands for which, as the tables' own files and the copies kept beside them say.
    QHash<int64_t, int64_t> replaced = ReplacedKeysKeptBeside(cdsMaster->FileName());
    // QHash::insert of a whole hash overwrites keys already present. A key present in several
    // sources therefore ends up with the value of the last one inserted: the sets table's own
    // ReplacedKeys, then the master's own, then the files kept beside the sets table, then those
    // beside the master. Each entry maps a key to the key it replaced.
    replaced.insert(ReplacedKeysKeptBeside(cdsDetail->FileName()));
    replaced.insert(cdsMaster->ReplacedKeys());
    replaced.insert(cdsDetail->ReplacedKeys());
    // The keys a key replaced, the one it replaced first.
    auto chainOf = [&replaced](qint64 AKey) {
        QList<qint64> chain;
        // The walk stops at a key with no entry, at a key mapped back to AKey, or at a key already
        // in the chain, so cycles end. For A→B→A the chain is [B], and for A→B→C→B it is [B, C].
        for (auto older = replaced.constFind(AKey); older != replaced.constEnd() && *older != AKey &&
                                                    !chain.contains(*older);
             older = replaced.constFind(*older))
            chain << *older;
        return chain;
    };
    // Each key the diary's exercises replaced, with the exercises that stand for it.
    QHash<qint64, QList<qint64>> standsFor;
    // A reverse index: every key in an exercise's chain lists that exercise, so one old key may
    // list several exercises.
    for (const qint64 exercise : std::as_const(held))
        for (const qint64 older : chainOf(exercise))
            standsFor[older] << exercise;
    for (const qint64 orphan : std::as_const(orphans)) {
        // The exercise of a key the sets' key replaced, else those that replaced it.
        QList<qint64> to;
        // The first choice is the nearest older key of the orphan that still has an exercise. For
        // example, if 5 replaced 3 and exercise 3 exists, rows with key 5 go to 3. Only when none
        // exists are the exercises that replaced the orphan used: if 9 replaced 5 and exercise 9
        // exists, the rows go to 9.
        for (const qint64 older : chainOf(orphan))
            if (held.contains(older)) {
                to << older;
                break;
            }
        if (to.isEmpty())
            to = standsFor.value(orphan);
        // With no target, the orphan's rows stay where they are.
        if (to.isEmpty())
            continue;
        for (const qint64 exercise : std::as_const(to)) {
            // Rows are copied to every target before the orphan's rows are deleted once, after all
            // copies; deleting first would leave nothing to copy. Each copy also records the pair
            // of keys with NoteReplacedKey on the sets clone.
            CopyDetailRows(&sets, orphan, exercise);
            sets.NoteReplacedKey(exercise, orphan);
        }
        DeleteDetailRows(&sets, orphan);
    }
}

TExerciseTables::~TExerciseTables()
{
    // Clones go before the master they clone. A null pointer, when OpenClones never ran, is a
    // no-op delete. Deleting a QObject child removes it from this object's children, so the
    // QObject destructor does not delete it again.
    for (THVDataSet **t : {&cdsHeart, &cdsChart, &cdsPlanner, &cdsDetail, &cdsMaster}) {
        delete *t;
        *t = nullptr;
    }
}

void TExerciseTables::DeclareMasterFields(hv::DataSet &ADataSet)
{
    Declare(ADataSet, kMasterFields, std::size(kMasterFields));
}

void TExerciseTables::DeclareDetailFields(hv::DataSet &ADataSet)
{
    Declare(ADataSet, kDetailFields, std::size(kDetailFields));
}

// The same handlers serve the master and each clone, and the calculation always reads and writes
// through cdsMaster. FieldByName is dereferenced directly, so ADataSet must carry the master's
// fields: Month, DayOfWeek, Duration, the five custom durations and PaceAverage.
void TExerciseTables::HookEvents(hv::DataSet &ADataSet)
{
    ADataSet.OnCalcFields = [this](hv::DataSet &ds) { dsPomvexCalcFields(ds); };
    auto month = [this](hv::Field &f, QString &t, bool d) { dsPomvexMonthGetText(f, t, d); };
    auto day = [this](hv::Field &f, QString &t, bool d) { dsPomvexDayOfWeekGetText(f, t, d); };
    auto duration = [this](hv::Field &f, QString &t, bool d) { dsPomvexDurationGetText(f, t, d); };
    ADataSet.FieldByName(QStringLiteral("Month"))->OnGetText = month;
    ADataSet.FieldByName(QStringLiteral("DayOfWeek"))->OnGetText = day;
    for (const char *name : {"Duration", "CustomDuration1", "CustomDuration2", "CustomDuration3",
                             "CustomDuration4", "CustomDuration5", "PaceAverage"})
        ADataSet.FieldByName(QString::fromLatin1(name))->OnGetText = duration;
}

// Only missing clones are created, so a second call keeps the existing ones but still sets
// cdsHeart's filter again. That filter keeps only rows whose heartfile is not empty text.
void TExerciseTables::OpenClones()
{
    THVDataSet **clones[] = {&cdsPlanner, &cdsChart, &cdsHeart};
    const char *names[] = {"cdsPlanner", "cdsChart", "cdsHeart"};
    for (int i = 0; i < 3; ++i) {
        if (*clones[i])
            continue;
        auto *clone = new THVDataSet(this);
        clone->SetName(QString::fromLatin1(names[i]));
        clone->CloneCursor(*cdsMaster, true);
        HookEvents(*clone);
        *clones[i] = clone;
    }
    cdsHeart->SetFilter(QStringLiteral("heartfile <> ''"));
    cdsHeart->SetFiltered(true);
}

void TExerciseTables::dsPomvexCalcFields(hv::DataSet & /*DataSet*/)
{
    // The exercise table's own fields read the record being fetched, whichever of the table
    // and its clones fetches it. All inputs in one read and all results in one write: the
    // handler runs for every row that is read or filtered.
    enum { InDateTime, InPedalBalance, InDuration, InZones };
    enum { OutMonth, OutYear, OutDay, OutDayOfWeek, OutWeek, OutPedalRight, OutZones };
    // The arrays hold 3 + 15 inputs and 6 + 15 outputs, the sizes the constructor gives
    // FCalcInputs and FCalcOutputs.
    constexpr int kZoneCount = int(std::size(kZones));
    double in[InZones + kZoneCount];
    bool inNull[InZones + kZoneCount];
    cdsMaster->ReadNumbers(FCalcInputs.data(), int(FCalcInputs.size()), in, inNull);

    int outFields[OutZones + kZoneCount];
    double out[OutZones + kZoneCount];
    int n = 0;
    // Appends one output: the field index taken from FCalcOutputs for slot AOut, and its value. n
    // ends as the count of values actually set.
    const auto set = [&](int AOut, double AValue) {
        outFields[n] = FCalcOutputs[size_t(AOut)];
        out[n++] = AValue;
    };
    // A null date writes none of the five date parts.
    if (!inNull[InDateTime]) {
        const DateParts date = DecodeDateParts(in[InDateTime]);
        set(OutMonth, date.month);
        set(OutYear, date.year);
        set(OutDay, date.day);
        set(OutDayOfWeek, date.dayOfWeek);
        set(OutWeek, date.week);
    }

    // A balance of 48 gives a right share of 52. A null or zero balance writes nothing.
    if (!inNull[InPedalBalance] && in[InPedalBalance] != 0)
        set(OutPedalRight, 100.0 - in[InPedalBalance]);

    // Whole days are dropped: only the time-of-day part counts. A null percentage gives a
    // null time, which the fetched record's calculated fields hold already.
    if (!inNull[InDuration]) {
        // For example, a duration of 1.5 days keeps 0.5. An HZone1 of 20 then gives 0.5 * 20 / 100
        // = 0.1 day, which is 2:24:00.
        const double d = Frac(in[InDuration]);
        for (int z = 0; z < kZoneCount; ++z)
            if (!inNull[InZones + z])
                set(OutZones + z, d * in[InZones + z] / 100.0);
    }
    // Only the n values set are written; skipped outputs keep what the fetched record already
    // holds.
    cdsMaster->SetCalcNumbers(outFields, out, n);
}

void TExerciseTables::dsPomvexMonthGetText(hv::Field &Sender, QString &Text, bool /*DisplayText*/)
{
    const QStringList &names = hv::formatSettings().shortMonthNames;
    const int month = Sender.AsInteger();
    // A null value, or a month outside the locale's list (such as 13 with twelve names), shows the
    // field's own text instead.
    if (Sender.IsNull() || month < 1 || month > names.size())
        Text = Sender.AsString();
    else
        Text = names[month - 1];
}

void TExerciseTables::dsPomvexDayOfWeekGetText(hv::Field &Sender, QString &Text, bool /*DisplayText*/)
{
    // The locale's names begin with Sunday; the field counts from Monday (7 = Sunday).
    const QStringList &names = hv::formatSettings().shortDayNames;
    const int day = Sender.AsInteger();
    // A null value, a day outside 1..7, or fewer than seven locale names falls back to the field's
    // text. Otherwise day % 7 maps Sunday's 7 to index 0 and Monday's 1 to index 1.
    if (Sender.IsNull() || day < 1 || day > 7 || names.size() < 7)
        Text = Sender.AsString();
    else
        Text = names[day % 7];
}

void TExerciseTables::dsPomvexDurationGetText(hv::Field &Sender, QString &Text, bool /*DisplayText*/)
{
    // Only the time of day is shown, so a duration of 1.5 days shows 12:00:00, and a null field
    // shows empty text.
    Text = Sender.IsNull() ? QString() : FormatDateTime(QStringLiteral("hh:nn:ss"), Sender.AsDateTime());
}

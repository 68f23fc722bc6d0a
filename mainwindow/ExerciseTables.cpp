#include "mainwindow/ExerciseTables.h"

#include <cmath>
#include <iterator>

namespace {

using FT = hv::FieldType;

struct FieldSpec {
    const char *name;
    hv::Field *TExerciseTables::*member;
    FT type;
    int size;
    bool calculated;
    const char *label;
    const char *format;
};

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

const FieldSpec kDetailFields[] = {
        {"detailkey", &TExerciseTables::cdsDetaildetailkey, FT::LargeInt, 0, false, "", ""},
        {"exercise", &TExerciseTables::cdsDetailexercise, FT::String, 32, false, "", ""},
        {"time", &TExerciseTables::cdsDetailtime, FT::Time, 0, false, "", ""},
        {"sets", &TExerciseTables::cdsDetailsets, FT::Integer, 0, false, "", ""},
        {"reps", &TExerciseTables::cdsDetailreps, FT::Integer, 0, false, "", ""},
        {"weight", &TExerciseTables::cdsDetailweight, FT::Float, 0, false, "", ""},
};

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

void Bind(TExerciseTables *ATables, hv::DataSet &ADataSet, const FieldSpec *ASpecs, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i)
        ATables->*(ASpecs[i].member) = ADataSet.FieldByName(QString::fromLatin1(ASpecs[i].name));
}

// d x percentage / 100, null when the percentage is null.
void ZoneTime(hv::DataSet &ADataSet, const QString &ATime, const QString &APercent, double ADay)
{
    hv::Field *percent = ADataSet.FieldByName(APercent);
    hv::Field *time = ADataSet.FieldByName(ATime);
    if (percent->IsNull())
        time->Clear();
    else
        time->SetAsDateTime(ADay * percent->AsFloat() / 100.0);
}

} // namespace

TExerciseTables::TExerciseTables(QObject *AOwner) : QObject(AOwner)
{
    cdsMaster = new THVDataSet(this);
    cdsMaster->SetName(QStringLiteral("cdsMaster"));
    cdsMaster->SetFileName(QStringLiteral("exercises41.hvd"));
    DeclareMasterFields(*cdsMaster);
    Bind(this, *cdsMaster, kMasterFields, std::size(kMasterFields));
    HookEvents(*cdsMaster);

    cdsDetail = new THVDataSet(this);
    cdsDetail->SetName(QStringLiteral("cdsDetail"));
    cdsDetail->SetFileName(QStringLiteral("sets30.hvd"));
    DeclareDetailFields(*cdsDetail);
    Bind(this, *cdsDetail, kDetailFields, std::size(kDetailFields));

    cdsMaster->Loaded();
    cdsDetail->Loaded();
}

TExerciseTables::~TExerciseTables()
{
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

void TExerciseTables::dsPomvexCalcFields(hv::DataSet &DataSet)
{
    hv::Field *dateTime = DataSet.FieldByName(QStringLiteral("DateTime"));
    if (!dateTime->IsNull()) {
        const TDateTime dt = dateTime->AsDateTime();
        int year = 0, month = 0, day = 0;
        DecodeDate(dt, year, month, day);
        DataSet.FieldByName(QStringLiteral("Month"))->SetAsInteger(month);
        DataSet.FieldByName(QStringLiteral("Year"))->SetAsInteger(year);
        DataSet.FieldByName(QStringLiteral("Day"))->SetAsInteger(day);
        DataSet.FieldByName(QStringLiteral("DayOfWeek"))->SetAsInteger(DayOfTheWeek(dt));
        DataSet.FieldByName(QStringLiteral("Week"))->SetAsInteger(WeekOfTheYear(dt));
    }

    hv::Field *balance = DataSet.FieldByName(QStringLiteral("PedalBalance"));
    if (!balance->IsNull() && balance->AsFloat() != 0)
        DataSet.FieldByName(QStringLiteral("PedalRight"))->SetAsFloat(100.0 - balance->AsFloat());

    hv::Field *duration = DataSet.FieldByName(QStringLiteral("Duration"));
    if (duration->IsNull())
        return;
    // Whole days are dropped: only the time-of-day part counts.
    const double d = Frac(duration->AsDateTime());
    for (int i = 1; i <= 5; ++i)
        ZoneTime(DataSet, QStringLiteral("HZ%1Time").arg(i), QStringLiteral("HZone%1").arg(i), d);
    ZoneTime(DataSet, QStringLiteral("HZBelowTime"), QStringLiteral("HeartBelowZone"), d);
    ZoneTime(DataSet, QStringLiteral("HZInTime"), QStringLiteral("HeartInZone"), d);
    ZoneTime(DataSet, QStringLiteral("HZAboveTime"), QStringLiteral("HeartAboveZone"), d);
    for (int i = 1; i <= 7; ++i)
        ZoneTime(DataSet, QStringLiteral("PZTime%1").arg(i), QStringLiteral("PZone%1").arg(i), d);
}

void TExerciseTables::dsPomvexMonthGetText(hv::Field &Sender, QString &Text, bool /*DisplayText*/)
{
    const QStringList &names = hv::formatSettings().shortMonthNames;
    const int month = Sender.AsInteger();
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
    if (Sender.IsNull() || day < 1 || day > 7 || names.size() < 7)
        Text = Sender.AsString();
    else
        Text = names[day % 7];
}

void TExerciseTables::dsPomvexDurationGetText(hv::Field &Sender, QString &Text, bool /*DisplayText*/)
{
    Text = Sender.IsNull() ? QString() : FormatDateTime(QStringLiteral("hh:nn:ss"), Sender.AsDateTime());
}

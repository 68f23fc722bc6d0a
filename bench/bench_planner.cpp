// The training calendar's rebuild over a large diary: 100,000 exercises of eight athletes
// over 27 years, a 12-week calendar in the middle of them (about 900 exercises shown).
// Our own goal: a reload under 50 ms.
#include "planner/Frame_Planner.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVUtilities.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

// Row count of the diary.
constexpr int kRows = 100000;
// Assigned by r % 8, so each athlete gets every eighth exercise.
const char *const kPeople[] = {"Ann", "Bob", "Carl", "Dora", "Eve", "Finn", "Gus", "Hal"};
// Assigned by r % 4; each name has a row in the sports table below.
const char *const kSports[] = {"Run", "Bike", "Swim", "Row"};

// Master and detail take their fields from TExerciseTables, the sports table is registered through
// SetSportsTable, and the planner is a cloned cursor over the master that the frame is given as
// its data set.
struct Diary {
    hv::DataSet master, detail, sports;
    std::unique_ptr<hv::DataSet> planner;
    std::unique_ptr<TframePlanner> frame;

    Diary() {
        TExerciseTables::DeclareMasterFields(master);
        master.CreateDataSet();
        TExerciseTables::DeclareDetailFields(detail);
        detail.CreateDataSet();
        sports.AddField("Sport", hv::FieldType::String, 32);
        sports.AddField("Unit", hv::FieldType::String, 10);
        sports.AddField("Points", hv::FieldType::Integer);
        sports.AddField("Colour", hv::FieldType::Integer);
        sports.CreateDataSet();
        sports.AppendRecord({"Run", "km", 10, 0x7FA0FF});
        sports.AppendRecord({"Bike", "miles", 5, 0x8CE6B4});
        sports.AppendRecord({"Swim", "metres", 1, 0xF0C88C});
        sports.AppendRecord({"Row", "km", 3, 0xC8B4F0});
        SetSportsTable(&sports);

        master.DisableControls();
        hv::Field *key = master.FieldByName("Key"), *when = master.FieldByName("DateTime"),
                  *person = master.FieldByName("Person"), *sport = master.FieldByName("Sport"),
                  *group = master.FieldByName("Group"), *duration = master.FieldByName("Duration"),
                  *distance = master.FieldByName("Distance"), *points = master.FieldByName("Points"),
                  *energy = master.FieldByName("Energy");
        const TDateTime start = EncodeDate(1998, 1, 1);
        for (int r = 0; r < kRows; ++r) {
            master.Append();
            key->SetAsLargeInt(1000000000LL + r);
            // Exercises are 0.1 day apart, ten a day, so 100,000 rows span 10,000 days from 1998.
            when->SetAsDateTime(start + r * 0.1 + 0.3);
            person->SetAsString(kPeople[r % 8]);
            sport->SetAsString(kSports[r % 4]);
            group->SetAsString("Endurance");
            // Durations run from 30 to 119 minutes, written as fractions of a day.
            duration->SetAsDateTime((30 + r % 90) / 1440.0);
            distance->SetAsFloat(5 + r % 30);
            points->SetAsInteger(r % 50);
            energy->SetAsFloat(300 + r % 400);
            master.Post();
        }
        master.EnableControls();
        planner = std::make_unique<hv::DataSet>();
        planner->CloneCursor(master, true);

        frame = std::make_unique<TframePlanner>();
        frame->resize(1100, 700);
        frame->SetMasterDataSet(&master);
        frame->SetDetailDataSet(&detail);
        // Weeks and start date are set before SetDataSet. The 12 weeks from 5 September 2011 lie
        // inside the diary's span.
        frame->SetWeeks(12);
        frame->SetStartDate(EncodeDate(2011, 9, 5));
        frame->SetDataSet(planner.get());
    }
    ~Diary() {
        // The frame is destroyed before the sports table is unregistered and before the data set
        // members it was given.
        frame.reset();
        SetSportsTable(nullptr);
    }
};

// A global rather than a function-local static, so main can destroy it while QApplication still
// exists.
std::unique_ptr<Diary> gDiary;

Diary &TheDiary() {
    if (!gDiary)
        gDiary = std::make_unique<Diary>();
    return *gDiary;
}

// Athlete and detail level are set once before the loop, so only ReloadData is timed. An empty
// athlete stands for all athletes in the callers. The exercises counter reads the planner's record
// count after the loop.
void ReloadAt(benchmark::State &AState, const QString &AAthlete, TDetailLevel ALevel) {
    Diary &d = TheDiary();
    d.frame->SetAthlete(AAthlete);
    d.frame->SetDetailLevel(ALevel);
    for (auto _ : AState) {
        d.frame->ReloadData();
        benchmark::DoNotOptimize(d.frame->CellText(0, 7));
    }
    AState.counters["exercises"] = d.planner->RecordCount();
}

void BM_Reload12WeeksAllAthletes(benchmark::State &AState) { ReloadAt(AState, QString(), dlLow); }
BENCHMARK(BM_Reload12WeeksAllAthletes)->Unit(benchmark::kMillisecond);

void BM_Reload12WeeksAllAthletesHighDetail(benchmark::State &AState) { ReloadAt(AState, QString(), dlHigh); }
BENCHMARK(BM_Reload12WeeksAllAthletesHighDetail)->Unit(benchmark::kMillisecond);

void BM_Reload12WeeksOneAthlete(benchmark::State &AState) { ReloadAt(AState, QStringLiteral("Ann"), dlLow); }
BENCHMARK(BM_Reload12WeeksOneAthlete)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The calendar keeps its settings and tables in the user's folders: use throwaway ones.
    QTemporaryDir home;
    // HOME and both XDG folders point into the temporary directory before QApplication starts, so
    // the calendar's settings and tables land there.
    const QByteArray path = home.path().toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/share");
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hv::setFormatSettings(hv::FormatSettings::english());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Diary and its frame are destroyed before QApplication and the temporary directory.
    gDiary.reset();
    return 0;
}

// Table engine speed on a table shaped like the exercise table: about 95 fields of
// mixed types, 100,000 rows.
#include "platform/dataset/DataSet.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace hv;

namespace {

// The row count fill writes, and the modulus that keeps each computed record number within
// 1..kRows and each computed key within 4200000000..4200000000+kRows-1.
constexpr int kRows = 100000;
// Indexed by r % 8 in fill, so each name owns one row in eight; "Ann" has rows 0, 8, 16 and so on,
// which both filters below select on.
const char *const kPeople[] = {"Ann", "Bob", "Carl", "Dora", "Eve", "Finn", "Gus", "Hal"};

// Every writer and reader of the table calls this before CreateDataSet or LoadFromFile, so the
// field lists always match: 9 + 30 + 20 + 16 + 12 + 2 = 89 stored fields plus 5 calculated ones,
// 94 in all.
void declareExerciseLike(DataSet &t) {
    t.AddField("Key", FieldType::LargeInt);
    t.AddField("Date", FieldType::DateTime);
    t.AddField("Group", FieldType::String, 32);
    t.AddField("Person", FieldType::String, 32);
    t.AddField("Event", FieldType::String, 32);
    t.AddField("Sport", FieldType::String, 32);
    t.AddField("Duration", FieldType::DateTime);
    t.AddField("Comment", FieldType::Memo);
    t.AddField("Race", FieldType::Boolean);
    for (int i = 1; i <= 30; ++i) t.AddField(QString("Float%1").arg(i), FieldType::Float);
    for (int i = 1; i <= 20; ++i) t.AddField(QString("Int%1").arg(i), FieldType::Integer);
    for (int i = 1; i <= 16; ++i) t.AddField(QString("Time%1").arg(i), FieldType::DateTime);
    for (int i = 1; i <= 12; ++i) t.AddField(QString("Text%1").arg(i), FieldType::String, 32);
    t.AddField("PaceAverage", FieldType::Time);
    t.AddField("PaceMaximum", FieldType::Time);
    for (int i = 1; i <= 5; ++i) t.AddCalcField(QString("Calc%1").arg(i), FieldType::Integer);
}

void fill(DataSet &t) {
    // Paired with EnableControls at the end, bracketing all 100,000 appends.
    t.DisableControls();
    const TDateTime start = EncodeDate(2010, 1, 1);
    std::vector<Field *> f;
    for (int i = 0; i < t.FieldCount(); ++i) f.push_back(t.Fields(i));
    for (int r = 0; r < kRows; ++r) {
        t.Append();
        t.FieldByName("Key")->SetAsLargeInt(4200000000LL + r);
        // Each row is 0.0913 day later than the one before: 2015-01-01 is 1826 days after the
        // start and 1826 / 0.0913 = 20000, so rows from 20,000 to about 24,000 fall in 2015.
        t.FieldByName("Date")->SetAsDateTime(start + r * 0.0913);
        t.FieldByName("Group")->SetAsString("Endurance");
        t.FieldByName("Person")->SetAsString(kPeople[r % 8]);
        // A non-zero remainder gives "Run", so rows 0, 3, 6 and so on are "Bike", one row in
        // three.
        t.FieldByName("Sport")->SetAsString(r % 3 ? "Run" : "Bike");
        // Minutes 0 to 119 as a fraction of a day; row 125 gets 5 / 1440, five minutes.
        t.FieldByName("Duration")->SetAsDateTime((r % 120) / 1440.0);
        // Only every fifth row gets a memo value, so four rows in five leave Comment unset.
        if (r % 5 == 0) t.FieldByName("Comment")->SetAsString(QString("Felt good on lap %1, windy").arg(r % 17));
        for (int i = 1; i <= 30; ++i) t.FieldByName(QString("Float%1").arg(i))->SetAsFloat(r * 0.01 + i);
        // Only the odd fields Int1, Int3 to Int19 are set, 10 of 20; the even ones, such as Int2,
        // stay unset.
        for (int i = 1; i <= 20; i += 2) t.FieldByName(QString("Int%1").arg(i))->SetAsInteger(r % 200 + i);
        // Sets Time1, Time4, Time7, Time10, Time13 and Time16, each to i minutes.
        for (int i = 1; i <= 16; i += 3) t.FieldByName(QString("Time%1").arg(i))->SetAsDateTime(i / 1440.0);
        // Event, Race, Text2 to Text12 and both pace fields are never set.
        t.FieldByName("Text1")->SetAsString("Road");
        t.Post();
    }
    t.EnableControls();
}

// dir is declared before file and so is built first, giving a valid path in the constructor; the
// folder and the file it holds are removed when the static is destroyed at exit.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture() {
        file = dir.path() + "/exercises41.hvd";
        DataSet t;
        declareExerciseLike(t);
        // Comes after the fields are declared and before fill, which appends into the created
        // table.
        t.CreateDataSet();
        fill(t);
        t.SaveToFile(file);
    }
};

Fixture &fixture() {
    // Built on the first call; main makes that call before any benchmark runs, so no timing
    // includes writing the file.
    static Fixture f;
    return f;
}

std::unique_ptr<DataSet> loaded() {
    auto t = std::make_unique<DataSet>();
    // The fields are declared first so that LoadFromFile reads the fixture's file into the same
    // schema.
    declareExerciseLike(*t);
    t->LoadFromFile(fixture().file);
    return t;
}

// Combines the 2015 date range with one person; by the arithmetic in fill, that is roughly 4,000
// rows of 2015, one in eight of them Ann's.
const QString kFilter = "(Date >= '01/01/2015') AND (Date <= '31/12/2015') AND (Person = 'Ann')";

} // namespace

static void BM_LoadFromFile(benchmark::State &state) {
    for (auto _ : state) {
        DataSet t;
        declareExerciseLike(t);
        t.LoadFromFile(fixture().file);
        // Passing the count to DoNotOptimize keeps the load's result in use.
        benchmark::DoNotOptimize(t.RecordCount());
    }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

// Saves into the file the table is in step with, which patch it. The first save into that
// file writes it whole; it is made before the timing, or a slow first save would be the only
// one timed.
static void BM_SaveToFile(benchmark::State &state) {
    auto t = loaded();
    const QString out = fixture().dir.path() + "/save.hvd";
    t->SaveToFile(out);
    for (auto _ : state) t->SaveToFile(out);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// The save after an entry: one value of one row changed, then the table saved.
static void BM_SaveOneEditToFile(benchmark::State &state) {
    auto t = loaded();
    const QString out = fixture().dir.path() + "/edited.hvd";
    t->SaveToFile(out);
    Field *f = t->FieldByName("Float1");
    int r = 0;
    for (auto _ : state) {
        // Gives record numbers from 1 to kRows; 7919 shares no factor with 100,000 = 2^5 × 5^5, so
        // the first 100,000 passes each hit a different row: 1, 7920, 15839 and so on.
        t->SetRecNo(1 + (r++ * 7919) % kRows);
        t->Edit();
        // r has already been incremented, so each pass writes a new value: 1, 2, 3 and so on.
        f->SetAsFloat(r);
        t->Post();
        t->SaveToFile(out);
    }
}
BENCHMARK(BM_SaveOneEditToFile)->Unit(benchmark::kMillisecond);

static void BM_FilterDateAndName(benchmark::State &state) {
    auto t = loaded();
    for (auto _ : state) {
        t->SetFilter(kFilter);
        t->SetFiltered(true);
        benchmark::DoNotOptimize(t->RecordCount());
        // The filter is switched off so that each pass starts from the unfiltered table.
        t->SetFiltered(false);
    }
}
BENCHMARK(BM_FilterDateAndName)->Unit(benchmark::kMillisecond);

static void BM_IndexOnDate(benchmark::State &state) {
    auto t = loaded();
    for (auto _ : state) {
        t->SetIndexFieldNames("Date");
        benchmark::DoNotOptimize(t->RecordCount());
        t->SetIndexFieldNames("");
        // The second count measures the return to the table's own order.
        benchmark::DoNotOptimize(t->RecordCount());
    }
}
BENCHMARK(BM_IndexOnDate)->Unit(benchmark::kMillisecond);

static void BM_LocateKey(benchmark::State &state) {
    auto t = loaded();
    qlonglong k = 4200000000LL;
    for (auto _ : state) {
        // Chains from the previous key and always stays inside the keys fill wrote; the first pass
        // gives (4200000000 × 7919 + 13) % 100000 = 13, key 4200000013.
        k = 4200000000LL + (k * 7919 + 13) % kRows;
        benchmark::DoNotOptimize(t->Locate("Key", k));
    }
}
BENCHMARK(BM_LocateKey)->Unit(benchmark::kMicrosecond);

static void BM_LocateKeyOnIndex(benchmark::State &state) {
    auto t = loaded();
    t->SetIndexFieldNames("Key");
    // The index is built before the loop, so only the Locate calls are timed.
    t->RecordCount();
    qlonglong k = 4200000000LL;
    for (auto _ : state) {
        k = 4200000000LL + (k * 7919 + 13) % kRows;
        benchmark::DoNotOptimize(t->Locate("Key", k));
    }
}
BENCHMARK(BM_LocateKeyOnIndex)->Unit(benchmark::kMicrosecond);

static void BM_CloneAndFilter(benchmark::State &state) {
    auto t = loaded();
    for (auto _ : state) {
        // Declared inside the loop, so each pass times building the clone, its index and its
        // filter, and destroying it.
        DataSet c;
        c.CloneCursor(*t, true);
        c.SetIndexFieldNames("Date");
        c.SetFilter(kFilter);
        c.SetFiltered(true);
        benchmark::DoNotOptimize(c.RecordCount());
    }
}
BENCHMARK(BM_CloneAndFilter)->Unit(benchmark::kMillisecond);

static void BM_EditAndPostWithClonesOpen(benchmark::State &state) {
    auto t = loaded();
    DataSet a, b;
    a.CloneCursor(*t, true);
    a.SetIndexFieldNames("Date");
    b.CloneCursor(*t, true);
    b.SetFilter("Person = 'Ann'");
    b.SetFiltered(true);
    // The clones' views are made before the timing, so the loop times only the edits to t while
    // the clones stay open.
    a.RecordCount();
    b.RecordCount();
    int r = 0;
    for (auto _ : state) {
        t->SetRecNo(1 + (r++ * 7919) % kRows);
        t->Edit();
        // Unlike BM_SaveOneEditToFile, the field is looked up by name inside the timed loop.
        t->FieldByName("Float1")->SetAsFloat(r);
        t->Post();
    }
}
BENCHMARK(BM_EditAndPostWithClonesOpen)->Unit(benchmark::kMicrosecond);

// Points recalculation's pattern: every row edited once, the first pass after opening.
static void BM_EditEveryRowFirstAfterLoad(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = loaded();
        // Int2 is one of the fields fill leaves unset.
        Field *f = t->FieldByName("Int2");
        state.ResumeTiming();
        t->DisableControls();
        for (t->First(); !t->Eof(); t->Next()) {
            t->Edit();
            f->SetAsInteger(f->AsInteger() + 1);
            t->Post();
        }
        t->EnableControls();
        state.PauseTiming();
        // The table is destroyed while the timer is paused, so teardown is left out.
        t.reset();
        state.ResumeTiming();
    }
}
// Each pass loads 100,000 rows untimed, so the count is fixed at three.
BENCHMARK(BM_EditEveryRowFirstAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor's save: the first new row after opening, then the old row deleted.
static void BM_AppendFirstRowAfterLoad(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = loaded();
        t->SetRecNo(kRows / 2);
        std::vector<QVariant> row;
        for (int i = 0; i < t->FieldCount(); ++i) row.push_back(t->Fields(i)->Value());
        state.ResumeTiming();
        t->Append();
        for (int i = 0; i < t->FieldCount(); ++i)
            if (!t->Fields(i)->IsCalculated()) t->Fields(i)->SetValue(row[size_t(i)]);
        // Key 1 lies outside the keys fill wrote, so the new row has its own key.
        t->FieldByName("Key")->SetAsLargeInt(1);
        t->Post();
        t->SetRecNo(kRows / 2);
        t->Delete();
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendFirstRowAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Set before the fixture and every benchmark, so writing, loading and filtering all run under
    // the same format settings.
    setFormatSettings(FormatSettings::english());
    fixture(); // the table file is written once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The summaries of the Cateye, HAC4, SRM, Moxy and Suunto charts reach the editor through
// the import's tables: a chart made by kind reads a file of tests/data and its loader
// copies what it read into the editor's fields.
#include "EditorFixture.h"
#include "editor/HeartImportKinds.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"

namespace {

// Turns minutes into the fraction of a day that a TDateTime holds, so durations compare with the
// editor's; 45 minutes gives 45 / 1440 = 0.03125.
TDateTime Minutes(double AMinutes) { return AMinutes / MinsPerDay; }

} // namespace

TEST_F(EditorTest, TextExportSummariesReachTheEditorByKind) {
    InstallDeviceReaders();
    // Fixes the clock at noon on 1 June 2026, so anything a chart reads against today comes out
    // the same on every run.
    hv::setClock([] { return EncodeDateTime(2026, 6, 1, 12, 0, 0, 0); });
    const QString data = hvtest::testDataDir() + "/";
    const struct {
        TDeviceChart kind;
        const char *file;
        // Runs against the editor after the kind's loader has filled it, so it sees only what that
        // loader copied from the chart.
        std::function<void(TfrmMaintenance &)> check;
    } cases[] = {
        {TDeviceChart::Cateye, "cateye/ride.csv",
         [](TfrmMaintenance &f) {
             EXPECT_EQ(f.dtDate->DateTime(), EncodeDate(2012, 5, 23));
             EXPECT_DOUBLE_EQ(f.Duration(), Minutes(45));
             EXPECT_DOUBLE_EQ(f.edtDistance->value(), 18.93);
             EXPECT_GT(f.edtAverageHeart->value(), 100);
             EXPECT_GT(f.edtCadenceMax->value(), 80);
         }},
        {TDeviceChart::HAC4, "hac4/tour.txt",
         [](TfrmMaintenance &f) {
             // The HAC4 loader sets no date here, so the 1 January 2020 put in before loading
             // remains.
             EXPECT_EQ(f.dtDate->DateTime(), EncodeDate(2020, 1, 1));   // the file has no date
             EXPECT_DOUBLE_EQ(f.Duration(), Minutes(40));
             EXPECT_GT(f.edtAltitudeMax->value(), f.edtAltitudeMin->value());
         }},
        {TDeviceChart::SRM, "srm/ride.txt",
         [](TfrmMaintenance &f) {
             EXPECT_DOUBLE_EQ(f.Duration(), Minutes(10));
             EXPECT_GT(f.edtMaximumPower->value(), f.edtAveragePower->value());
             EXPECT_NEAR(f.edtDistance->value(), 5, 0.05);
         }},
        {TDeviceChart::Moxy, "moxy/ride.csv",
         [](TfrmMaintenance &f) {
             EXPECT_EQ(f.dtDate->DateTime(), EncodeDate(2026, 3, 15));
             EXPECT_DOUBLE_EQ(TimeOf(f.dtTime->DateTime()), EncodeTime(10, 5, 0, 0));
             // Seven minutes 58 seconds is no exact fraction of a day, so a tolerance is used
             // instead of an exact compare.
             EXPECT_NEAR(f.Duration(), EncodeTime(0, 7, 58, 0), 1e-9);
         }},
        {TDeviceChart::Suunto, "suunto/run.sdf",
         [](TfrmMaintenance &f) {
             EXPECT_EQ(f.dtDate->DateTime(), EncodeDate(2015, 9, 17));
             EXPECT_DOUBLE_EQ(f.Duration(), Minutes(20));
             EXPECT_DOUBLE_EQ(f.edtDistance->value(), 4.01);
             EXPECT_DOUBLE_EQ(f.edtEnergy->value(), 286.5);
             EXPECT_DOUBLE_EQ(f.edtInZone->value(), 70);
             EXPECT_DOUBLE_EQ(f.edtAboveZone->value(), 15);
             // Fourteen minutes in the zone, checked through the time edit as a fraction of a day.
             EXPECT_NEAR(TimeOfEdit(f.dtZoneIn), Minutes(14), 1e-6);
             EXPECT_EQ(f.edtAltitudeMax->value(), 349);
             // A speed of 3.1 m/s is 3.1 × 3.6 = 11.16 km/h, which the editor shows to one decimal
             // as 11.2.
             EXPECT_DOUBLE_EQ(f.edtAverage->value(), 11.2);   // 3.1 m/s
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto form = Editor();
        form->ClearEntry();
        // Gives the editor a known date before loading, so a kind whose file carries no date can
        // be seen to leave it alone.
        form->dtDate->SetDateTime(EncodeDate(2020, 1, 1));
        std::unique_ptr<THeartChart> chart(MakeDeviceChart(c.kind, nullptr));
        ASSERT_TRUE(chart);
        chart->LoadFile("Ann", data + c.file, "");
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
        // The loaders are indexed by the chart kind as an int; an empty entry stops the case
        // before it would be called.
        ASSERT_TRUE(HeartImportKinds().LoadSummary[int(c.kind)]);
        HeartImportKinds().LoadSummary[int(c.kind)](*form, *chart);
        c.check(*form);
    }
}

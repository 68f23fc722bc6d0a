// The Cateye, HAC4, SRM, Moxy and Suunto exports imported through their own rows of the
// import, as the ribbon's import does: each file is stored under its kind's extension and
// read by its own chart, and its figures become the exercise's.
#include "HeartImportFixture.h"

TEST_F(HeartImportTest, TextExportsAreStoredUnderTheirKindsExtension) {
    Options.HRSport = "Cycling";
    Options.ConvertSuuntoToMiles = false;   // kilometres, as the Suunto file writes them
    hv::setClock([] { return EncodeDateTime(2026, 6, 1, 12, 0, 0, 0); });
    const struct {
        int index;
        const char *file, *stored;
        TDateTime date;          // 0: the file has no date of its own
        double duration;         // minutes
    } cases[] = {
        {hiCateye, "cateye/ride.csv", "ride.cat", EncodeDate(2012, 5, 23), 45},
        {hiHAC4, "hac4/tour.txt", "tour.txt", 0, 40},
        {hiSRM, "srm/ride.txt", "ride.srm", 0, 10},
        {hiMoxy, "moxy/ride.csv", "ride.mox", EncodeDate(2026, 3, 15), 7 + 58.0 / 60},
        {hiSuunto, "suunto/run.sdf", "run.sdf", EncodeDate(2015, 9, 17), 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Master()->EmptyDataSet();
        hvtest::dialogs().shown.clear();
        Import({hvtest::testDataDir() + "/" + c.file}, c.index);
        EXPECT_TRUE(hvtest::dialogs().shown.isEmpty()) << hvtest::dialogs().lastText().toStdString();
        ASSERT_EQ(Master()->RecordCount(), 1);
        Master()->First();
        EXPECT_EQ(Tables()->cdsMasterheartfile->AsString(), c.stored);
        EXPECT_TRUE(FileExists(GetFilesFolder() + c.stored));
        EXPECT_NEAR(Tables()->dsPomvexDuration->AsFloat(), c.duration / MinsPerDay, 1.0 / SecsPerDay);
        if (c.date != 0) {
            EXPECT_EQ(DateOf(Tables()->dsPomvexDateTime->AsDateTime()), c.date);
        }
    }
    // The Suunto file's distance came with it.
    EXPECT_DOUBLE_EQ(Tables()->dsPomvexDistance->AsFloat(), 4.01);
}

// The log follows the units of the sports table: reading the table (walks, filters, lookups,
// as the editor, the chart and the filter lists do all the time) leaves the log's values as
// they were read; a changed unit is read again and shows.
#include "LogFixture.h"

using namespace logtest;

TEST_F(LogWindow, ReadingTheSportsTableLeavesTheLogAndAChangedUnitShows) {
    Create();
    const qint64 swim = AddExercise(At(2015, 4, 12), "Swim", 0.5, 1500);
    Show();
    hv::GridViewData &log = Page().vwMaster->Data();
    EXPECT_EQ(Cell(swim, "vwMasterDistance"), "1500 m");
    const quint64 read = log.DataGeneration();

    hv::DataSet *sports = dm->cdsSport;
    QString distance, speed, pace;
    dm->GetUnitsOfMeasurement("Swim", distance, speed, pace);
    EXPECT_EQ(distance, "m");
    sports->DisableControls();
    for (sports->First(); !sports->Eof(); sports->Next()) {
    }
    sports->EnableControls();
    EXPECT_EQ(sports->Lookup("Sport", "Run", "Unit").toString(), "km");
    EXPECT_EQ(log.DataGeneration(), read) << "the log read its rows again";

    // A changed unit: the log reads its rows again and shows it.
    sports->Locate("Sport", "Swim");
    sports->Edit();
    sports->FieldByName("Unit")->SetAsString("yd");
    sports->Post();
    EXPECT_NE(log.DataGeneration(), read);
    EXPECT_EQ(Cell(swim, "vwMasterDistance"), "1500 yd");
}

// The calendar's Week column: its totals in the unit the diary's sports use until the user
// chooses one, and wide enough for its lines.
#include "PlannerFixture.h"
#include "planner/PlannerGrid.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>

namespace planner_week_column_test {

using namespace plannertest;
// Programs that also take the commands' fixture see its At and Day as well.
using plannertest::At;
using plannertest::Day;

namespace {

using PlannerWeekColumn = PlannerFixture;

void SetUnit(hv::DataSet &ASports, const QString &ASport, const QString &AUnit) {
    ASSERT_TRUE(ASports.Locate("Sport", ASport));
    ASports.Edit();
    ASports.FieldByName("Unit")->SetAsString(AUnit);
    ASports.Post();
}

QString DistanceLine(TframePlanner &ACal, int ARow) {
    for (const QString &line : ACal.CellText(ARow, TPlannerGrid::WeekColumn).split("\r\n"))
        if (line.endsWith(" km") || line.endsWith(" miles") || line.endsWith(" metres") || line.endsWith(" yards"))
            return line;
    return "<none>";
}

} // namespace

TEST_F(PlannerWeekColumn, TotalsFollowTheSportsUnitUntilTheUserChoosesOne) {
    SetUnit(sports, "Run", "miles");   // Run and Bike in miles, Swim in metres
    Add(At(2015, 3, 31, 9, 0), "Run", 1, 10);
    Add(At(2015, 4, 1, 9, 0), "Bike", 1, 20);
    TframePlanner &cal = Calendar("Ann");
    EXPECT_EQ(DistanceLine(cal, 0), "30 miles");
    EXPECT_EQ(DistanceLine(cal, 1), "0 miles") << "an empty week says nothing in km either";
    EXPECT_EQ(cal.DistanceUnit(), "miles");

    // A diary kept mostly in km reads km, as before.
    SetUnit(sports, "Run", "km");
    cal.ReloadData();
    EXPECT_EQ(DistanceLine(cal, 0), "42 km");

    // A unit the user chose stays, whatever the sports use, also after a restart.
    SetUnit(sports, "Run", "miles");
    cal.SetDistanceConversion(dcKM);
    cal.ReloadData();
    EXPECT_EQ(DistanceLine(cal, 0), "48 km");
    frame.reset();
    TframePlanner &again = Calendar("Ann");
    EXPECT_EQ(DistanceLine(again, 0), "48 km");
}

TEST_F(PlannerWeekColumn, TheWeekColumnIsWideEnoughForItsLines) {
    Add(At(2015, 3, 31, 9, 0), "Run", 123.5, 1234);
    TframePlanner &cal = Calendar("Ann");
    for (int width : {760, 1024}) {
        cal.resize(width, 600);
        QApplication::processEvents();
        const QImage picture = cal.grab().toImage();   // lays the columns out as painted
        TPlannerGrid *grid = cal.grdPlanner;
        const QFontMetrics fm(grid->font());
        int widest = 0;
        for (int row = 0; row < grid->RowCount(); ++row)
            for (const QString &line : cal.CellText(row, TPlannerGrid::WeekColumn).split("\r\n"))
                widest = std::max(widest, fm.horizontalAdvance(line));
        // The text is drawn 3 pixels in from either side.
        EXPECT_GE(grid->CellRect(0, TPlannerGrid::WeekColumn).width() - 6, widest) << width;
        // The days share the rest alike and still fit side by side.
        EXPECT_LE(std::abs(grid->CellRect(0, 0).width() - grid->CellRect(0, 6).width()), 1) << width;
        EXPECT_EQ(grid->CellRect(0, TPlannerGrid::WeekColumn).right() + 1, grid->width() - 1) << width;
        // A click lands in the column painted under it.
        int row = -1, column = -1;
        ASSERT_TRUE(grid->CellAt(grid->CellRect(0, TPlannerGrid::WeekColumn).topLeft() + QPoint(2, 2), row, column));
        EXPECT_EQ(column, TPlannerGrid::WeekColumn);
        ASSERT_TRUE(grid->CellAt(grid->CellRect(0, 6).topRight() + QPoint(-2, 2), row, column));
        EXPECT_EQ(column, 6);
        if (width == 1024) {
            QDir().mkpath(hvtest::outputDir());
            picture.save(hvtest::outputDir() + "/calendar_week_column_1024.png");
        }
    }
}

} // namespace planner_week_column_test

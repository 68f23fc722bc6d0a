// The calendar on the window as the program builds it (InstallModules), at the sizes a new
// user meets: each Week cell shows its totals as whole lines, and a cell with more lines than
// room says so with a mark; nothing is drawn past a cell's bottom. Pictures in
// test-output/planner-week-totals-*.png.
#include "app/Modules.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "planner/PlannerGrid.h"
#include "platform/credentials/Credentials.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {

// Each test gets a fixed clock, saved options that open on the planner tab, one athlete named Ann
// and the sports Run and Bike, and only then the main window; TearDown undoes the static hooks and
// settings so they do not carry into later tests.
struct PlannerWeekTotals : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    TfrmHVMaintenanceClass savedEditor;

    void SetUp() override {
        // Pinning the clock to 15 December 2026 keeps the calendar's weeks the same on every run,
        // so the exercises added on the 15th and 17th land in the week the test checks at row 2.
        hv::setClock([] { return EncodeDateTime(2026, 12, 15, 10, 0, 0, 0); });
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
        RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
        // Saving the planner's index as the remembered tab makes the window open with the calendar
        // showing.
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(apPlanner));
        // Kept here so TearDown can put the editor class back after the window has used it.
        savedEditor = MaintenanceFormClass();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString("Ann");
        dm->cdsUser->Post();
        for (const char *sport : {"Run", "Bike"}) {
            dm->cdsSport->Append();
            dm->cdsSport->FieldByName("Sport")->SetAsString(sport);
            // The first letter picks the colour: "Run" gets 0xC0F0C0 and "Bike" gets 0xF0D0B0.
            dm->cdsSport->FieldByName("Colour")->SetAsInteger(*sport == 'R' ? 0xC0F0C0 : 0xF0D0B0);
            dm->cdsSport->Post();
        }
        // Modules are installed before the form is built, as the program does, so the window holds
        // the planner frame.
        InstallModules();
        form = new TfrmMain(nullptr);
        frmMain = form;
        form->show();
        form->timTip->stop();
    }
    // ConfirmExit is cleared first so close() asks nothing; the data module goes last, after the
    // form that uses it is deleted.
    void TearDown() override {
        Options.ConfirmExit = false;
        form->close();
        form->FormDestroyOnce();
        delete form;
        form = frmMain = nullptr;
        TfrmMain::Hooks() = TMainPageHooks();
        TfrmMain::SelectedCountHook() = {};
        TfrmMain::PlannerSelectedDaysHook() = {};
        TfrmMain::PageShownHook() = {};
        MaintenanceFormClass() = savedEditor;
        TfrmHVMain::SetPrinterCounter({});
        hv::SetKeyringAllowed(true);
        hv::setClock({});
        dm.reset();
    }
    void AddExercise(TDateTime AWhen, const QString &ASport, double AHours, double ADistance) {
        TExerciseTables *t = form->Tables();
        // The key is static, so it keeps counting across calls and tests (7001, 7002, …) and every
        // row gets a key not used before.
        static qint64 key = 7000;
        t->cdsMaster->Append();
        t->cdsMasterKey->SetAsLargeInt(++key);
        t->dsPomvexDateTime->SetAsDateTime(AWhen);
        t->dsPomvexPerson->SetAsString("Ann");
        t->dsPomvexSport->SetAsString(ASport);
        // Duration is stored as a fraction of a day: 1.25 hours becomes 1.25 / 24 ≈ 0.0521.
        t->dsPomvexDuration->SetAsDateTime(AHours / 24.0);
        t->dsPomvexDistance->SetAsFloat(ADistance);
        // Points and energy follow from the hours: 1.25 h gives int(12.5) = 12 points and 750
        // energy; 10.5 h gives 105 and 6300.
        t->cdsMasterPoints->SetAsInteger(int(AHours * 10));
        t->dsPomvexEnergy->SetAsFloat(AHours * 600);
        t->cdsMasterAltitudeClimbed->SetAsInteger(350);
        t->cdsMaster->Post();
    }
};

// Whether any pixel of the rectangle is darker than the cell's light colours (text ink).
bool HasInk(const QImage &AImage, const QRect &ARect) {
    // QRect's right() and bottom() are the last pixels inside, so both loops include them; a grey
    // value under 100 counts as ink.
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            if (qGray(AImage.pixel(x, y)) < 100)
                return true;
    return false;
}

} // namespace

TEST_F(PlannerWeekTotals, EveryLineOfACellIsWholeOrTheCellSaysItHoldsMore) {
    ASSERT_TRUE(framePlanner);
    // A busy day (one line per exercise at the first detail level) and totals with numbers.
    for (int i = 0; i < 8; ++i)
        AddExercise(EncodeDateTime(2026, 12, 15, 6 + i, 0, 0, 0), i % 2 ? "Run" : "Bike", 1.25, 12.5);
    // One long exercise makes the week's totals carry wide, many-digit numbers.
    AddExercise(EncodeDateTime(2026, 12, 17, 7, 0, 0, 0), "Run", 10.5, 123.4);
    // The planner only reads the exercises after this reload.
    TfrmMain::Hooks().ReloadPlanner();
    TPlannerGrid *grid = framePlanner->grdPlanner;
    ASSERT_EQ(grid->RowCount(), 6) << "the calendar's default weeks";
    const QFontMetrics fm(grid->font());
    // The sizes pair a height with one 24 pixels shorter, so cells shrink just enough to drop
    // lines.
    const QSize sizes[] = {{1280, 800}, {1280, 776}, {1024, 768}, {1024, 744}, {1024, 700}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        form->resize(size);
        QApplication::processEvents();
        // The whole window is saved as a picture for each size so a failing size can be looked at.
        const QImage window = form->grab().toImage();
        QDir().mkpath(hvtest::outputDir());
        window.save(hvtest::outputDir() + QString("/planner-week-totals-%1x%2.png").arg(size.width()).arg(size.height()));
        int weekCellsWhole = 0;
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int column = 0; column < TPlannerGrid::ColumnCount; ++column) {
                const bool week = column == TPlannerGrid::WeekColumn;
                const QRect cell = grid->CellRect(row, column);
                const QStringList lines = PlannerCellLines(framePlanner->CellText(row, column));
                // The test asks for the same layout that drawing uses, so the checks below hold
                // for what is painted.
                const TPlannerCellLayout layout = PlannerCellLayout(cell, lines, week, grid->font());
                // Every line drawn lies whole in the cell, with room for its text's height.
                for (int i = 0; i < layout.Lines.size(); ++i) {
                    EXPECT_TRUE(cell.contains(layout.Lines.at(i))) << "row " << row << " column " << column << " line " << i;
                    EXPECT_GE(layout.Lines.at(i).height(), fm.tightBoundingRect(lines.at(i)).height())
                        << lines.at(i).toStdString();
                }
                const bool whole = layout.Lines.size() == lines.size();
                // The "more" mark must be empty exactly when every line fits; a cell that drops
                // lines without a mark, or marks one that dropped none, fails.
                EXPECT_EQ(whole, layout.More.isEmpty()) << "row " << row << " column " << column;
                // The bool adds one for each Week cell whose lines all fit.
                weekCellsWhole += week && whole;

                // Painted on its own, with nothing around it: nothing past its bottom, and the
                // mark where lines were left out.
                QImage picture(cell.width(), cell.height() + 40, QImage::Format_RGB32);
                // The picture is 40 pixels taller than the cell and filled with magenta, so any
                // pixel below the cell's height that is not magenta was drawn past the cell's
                // bottom.
                picture.fill(Qt::magenta);
                {
                    QPainter p(&picture);
                    p.setFont(grid->font());
                    // Shifting by the cell's corner puts the cell's top-left at the picture's
                    // origin.
                    p.translate(-cell.topLeft());
                    framePlanner->vwPlannerCustomDrawCell(p, row, column, cell, false);
                }
                bool outside = false;
                // The scan stops at the first pixel found below the cell.
                for (int y = cell.height(); y < picture.height() && !outside; ++y)
                    for (int x = 0; x < picture.width() && !outside; ++x)
                        outside = picture.pixel(x, y) != QColor(Qt::magenta).rgb();
                EXPECT_FALSE(outside) << "row " << row << " column " << column << " draws past its bottom";
                if (!whole)
                    EXPECT_TRUE(HasInk(picture, layout.More.translated(-cell.topLeft())))
                        << "row " << row << " column " << column << " shows no mark";
            }
        // The week with exercises has six totals under its week number.
        EXPECT_EQ(PlannerCellLines(framePlanner->CellText(2, TPlannerGrid::WeekColumn)).size(), 7);
        // Only at 1280x800 must every week's totals fit whole; smaller sizes may show the mark
        // instead.
        if (size == QSize(1280, 800))
            EXPECT_EQ(weekCellsWhole, grid->RowCount()) << "every week's totals show whole at 1280x800";
    }
}

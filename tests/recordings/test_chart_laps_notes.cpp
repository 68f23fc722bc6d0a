// The chart base's laps, notes, statistics, navigation and pictures, on a small chart whose
// series the test lays out itself.
#include "recordings/HVHeartChart.h"
#include "recordings/HeartStats.h"
#include "recordings/PolarLap.h"
#include "foundation/HVConstants.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include <QToolButton>
#include "foundation/HVFileDialogs.h"
#include "platform/ui/WritableFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Minutes on the bottom axis: heart rate, speed, temperature, lap marks and pedal balance.
class TTestChart : public THeartChart {
public:
    using THeartChart::FComments;
    using THeartChart::FFileName;
    using THeartChart::FIsPowerRecorded;
    using THeartChart::FLaps;
    // These indices follow Build's order: 0 heart rate, 1 speed, 2 temperature, 3 laps, 4 pedal
    // balance.
    int GetSpeedSeriesIndex() override { return 1; }
    int GetTemperatureSeriesIndex() override { return 2; }
    int GetLapSeriesIndex() override { return 3; }
    int GetPedalBalanceSeriesIndex() override { return 4; }
    void RefreshChart() override {}
    // The distances are kept in Saved, so a test can check them and their order.
    void SaveLapDistances(std::span<const double> ADistances) override {
        Saved.assign(ADistances.begin(), ADistances.end());
    }
    std::vector<double> Saved;

    // Clears the chart and adds five series, each with one point per heart value at x = 0, 1, 2
    // and so on. Heart rate takes AHeart; the other series hold the constants 30, 20, 0 and 53,
    // and the lap series is drawn as points. The left axis is fixed at 0 to 200.
    void Build(const std::vector<double> &AHeart) {
        RemoveAllSeries();
        const char *titles[] = {"Heart Rate (bpm)", "Speed", "Temperature", "Laps", "Pedal Balance"};
        const double values[] = {0, 30, 20, 0, 53};
        for (int k = 0; k < 5; ++k) {
            hv::Series &s = AddSeries(k == 3 ? hv::SeriesType::Point : hv::SeriesType::FastLine, titles[k]);
            for (size_t i = 0; i < AHeart.size(); ++i)
                s.AddXY(double(i), k == 0 ? AHeart[i] : values[k]);
        }
        LeftAxis().SetMinMax(0, 200);
    }
};

// Split time and duration are kept as fractions of a day, so seconds are divided by SecsPerDay.
TLapDetails Lap(int AID, double ASplitSecs, double ADurationSecs) {
    TLapDetails lap;
    lap.ID = AID;
    lap.SplitTime = ASplitSecs / SecsPerDay;
    lap.SplitDuration = ADurationSecs / SecsPerDay;
    return lap;
}

class ChartBase : public ::testing::Test {
protected:
    // Each test starts with 11 samples at 150 bpm over x 0 to 10, and a ride file in the home
    // folder. The notes of that ride are read from ride.hvc.
    void SetUp() override {
        InitializeHVConstants();
        chart = std::make_unique<TTestChart>();
        chart->SetLargeMode(true);
        chart->AllowComments = true;
        chart->resize(800, 500);
        chart->FFileName = hvtest::homeDir() + "/ride.gf3";
        chart->Build({150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150});
    }
    // The lap and statistics windows are globals that tests create, so they are freed here after
    // the chart.
    void TearDown() override {
        chart.reset();
        delete frmPolarLap;
        delete frmHeartStats;
    }
    // Returns "(none)" when no notes file exists, so a missing file never equals any expected
    // content.
    QByteArray NotesFile() {
        QFile f(hvtest::homeDir() + "/ride.hvc");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    std::unique_ptr<TTestChart> chart;
};

} // namespace

// ---- laps ---------------------------------------------------------------------------------------------------

TEST_F(ChartBase, LapHints) {
    // A split of 1851 s shows as 0:30:51, and a duration of 617 s as 0:10:17.
    TLapDetails lap = Lap(3, 1851, 617);
    lap.HeartRate = 150;
    lap.MaxHeartRate = 172;   // the average of 0 is left out
    lap.Power = 250;
    lap.PowerAvg = 240;
    TLapDetails first = Lap(1, 300, 300), second = Lap(2, 600, 300);
    for (TLapDetails *interval : {&first, &second}) {
        interval->Interval = true;
        interval->HeartRate = 171;
        interval->RecoveryTime = 90 / SecsPerDay;
        interval->DropHeartRate = 32;
    }
    chart->FLaps = {lap, first, second};
    chart->FIsPowerRecorded = true;
    const struct {
        int lap;
        const char *hint;
    } cases[] = {
        {1, "Lap 3\nLap Time : 0:10:17\nTotal Time : 0:30:51\nHeart Rate : 150\nMaximum Heart Rate : 172\n"
            "Power : 250\nAverage Power : 240|Lap 3 Lap Time : 0:10:17 Total Time : 0:30:51 Heart Rate : 150 "
            "Maximum Heart Rate : 172 Power : 250 Average Power : 240"},
        // The first interval shows its whole time, later ones less their recovery.
        {2, "Interval 1\nInterval Time : 0:05:00\nEnd Heart Rate : 171\nRecovery Time : 0:01:30\nHeart Rate Drop : 32|"
            "Interval 1 Interval Time : 0:05:00 End Heart Rate : 171 Recovery Time : 0:01:30 Heart Rate Drop : 32"},
        {3, "Interval 2\nInterval Time : 0:03:30\nEnd Heart Rate : 171\nRecovery Time : 0:01:30\nHeart Rate Drop : 32|"
            "Interval 2 Interval Time : 0:03:30 End Heart Rate : 171 Recovery Time : 0:01:30 Heart Rate Drop : 32"},
    };
    // Each hint is the newline-separated tip, then '|', then the same text with spaces.
    for (const auto &c : cases)
        EXPECT_EQ(chart->GetLapHint(c.lap), QString::fromUtf8(c.hint)) << c.lap;
    chart->FIsPowerRecorded = false;
    // When power is not recorded, the power lines are left out of the hint.
    EXPECT_FALSE(chart->GetLapHint(1).contains("Power"));
}

TEST_F(ChartBase, LapTableTimesAndSpeeds) {
    hv::DataSet laps;
    CreateLapDataSet(laps);
    bool lapMinSecs = false, timeMinSecs = false;
    // A lap of no time and a lap of 3599 s are both under an hour, so both flags come back true
    // for minutes and seconds.
    TLapDetails zero = Lap(1, 0, 0), second = Lap(2, 3599, 3599);
    zero.Distance = 0.5;
    second.Distance = 10;
    FillLapDataSet(laps, {zero, second}, lapMinSecs, timeMinSecs);
    EXPECT_TRUE(lapMinSecs);
    EXPECT_TRUE(timeMinSecs);
    ASSERT_EQ(laps.RecordCount(), 2);
    // A lap of zero duration gives speed 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(laps.FieldByName("SpeedAverage")->AsFloat(), 0);   // a lap of no time
    laps.Next();
    EXPECT_DOUBLE_EQ(laps.FieldByName("TotalDistance")->AsFloat(), 10.5);
    // The total distance 0.5 + 10 is divided by 3599 / 3600 hours.
    EXPECT_NEAR(laps.FieldByName("SpeedTotal")->AsFloat(), 10.5 / (3599.0 / 3600), 1e-9);
    EXPECT_EQ(laps.FieldByName("LapTimeSecs")->AsInteger(), 3599);
    // One lap reaching an hour turns the lap times to hours; the total times follow theirs.
    FillLapDataSet(laps, {Lap(1, 600, 600), Lap(2, 4320, 3720)}, lapMinSecs, timeMinSecs);
    EXPECT_FALSE(lapMinSecs);
    EXPECT_FALSE(timeMinSecs);
    FillLapDataSet(laps, {Lap(1, 3720, 3720)}, lapMinSecs, timeMinSecs);
    EXPECT_FALSE(lapMinSecs);
}

TEST_F(ChartBase, LapWindowShowsEachTabAndSavesDistancesInRowOrder) {
    // The lap window must exist before ShowLapInformation fills and shows it.
    frmPolarLap = new TfrmPolarLap;
    TLapDetails first = Lap(1, 600, 600), interval = Lap(2, 1200, 600);
    first.Speed = 12.0;
    first.Distance = 2.04;
    interval.Interval = true;
    interval.Distance = 1.96;
    chart->FLaps = {first, interval};
    chart->AllowLapChanges = true;
    chart->ShowLapInformation();
    TfrmPolarLap &w = *frmPolarLap;
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.AllowChangesToLapData());
    // Lap and Interval columns number each kind apart.
    EXPECT_EQ(w.CellText(w.vwLaps, 0, "Lap"), "1");
    EXPECT_EQ(w.CellText(w.vwLaps, 0, "Interval"), "");
    EXPECT_EQ(w.CellText(w.vwLaps, 1, "Lap"), "");
    EXPECT_EQ(w.CellText(w.vwLaps, 1, "Interval"), "2");
    EXPECT_EQ(w.CellText(w.vwLaps, 0, "Lap Time"), "10:00.0");
    // A speed of 12.0 per hour gives 60 / 12 = 5:00 of pace. The interval has speed 0, which shows
    // as 0:00.
    EXPECT_EQ(w.CellText(w.vwPace, 0, "Pace"), "5:00");   // 12.0 per hour
    EXPECT_EQ(w.CellText(w.vwPace, 1, "Pace"), "0:00");
    EXPECT_EQ(w.CellText(w.vwDistance, 0, "Lap Distance"), "2");
    // The total is 2.04 + 1.96 = 4.
    EXPECT_EQ(w.CellText(w.vwDistance, 1, "Total Distance"), "4");
    // Only the one interval lap appears in the intervals view.
    EXPECT_EQ(w.vwIntervals->Data().RowCount(), 1);
    // The save button only in the distance tab, and only with changes allowed.
    for (int tab = 0; tab < 8; ++tab) {
        w.SetActiveTab(tab);
        EXPECT_EQ(w.btnSave->isVisible(), tab == 2) << tab;
    }
    w.SetAllowChangesToLapData(false);
    EXPECT_FALSE(w.btnSave->isVisible());
    w.SetAllowChangesToLapData(true);
    w.btnSaveClick();
    // The distances are saved in row order: the lap first, then the interval.
    EXPECT_EQ(chart->Saved, (std::vector<double>{2.04, 1.96}));

    // An hour-long lap: lap times in hours.
    chart->FLaps = {Lap(1, 3720, 3720)};
    chart->LoadLapInformation();
    // 3720 s is shown as 01:02:00.
    EXPECT_EQ(w.CellText(w.vwLaps, 0, "Lap Time"), "01:02:00");
    // No laps: nothing to edit.
    chart->FLaps.clear();
    chart->LoadLapInformation();
    EXPECT_FALSE(w.AllowChangesToLapData());
    // 125 s is shown as 2:05. Index 2 is named "Lap 3", so BarHint counts laps from zero.
    EXPECT_EQ(TfrmPolarLap::BarCaption(125), "2:05");
    EXPECT_EQ(TfrmPolarLap::BarHint(2, 125), "Lap 3 time is 2:05.0");
    chart->HideLapInformation();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(frmPolarLap, &w);   // hidden, not freed
}

// ---- notes ----------------------------------------------------------------------------------------------------

TEST_F(ChartBase, NotesFileAddEditAndRemove) {
    // With no notes file, loading adds the note series as the last series of the chart.
    chart->LoadComments();
    ASSERT_EQ(chart->CommentSeriesIndex(), chart->SeriesCount() - 1);
    // X is 10 minutes as a fraction of a day (0.006944). It is stored in ten-thousandths, rounded
    // to 69. Y 151.5 is stored as 1515000.
    chart->FComments = {TComment{0, 10.0 / 1440, 151.5, "Climb"}};
    chart->SaveComments();
    EXPECT_EQ(NotesFile(), "<comments>\r\n<comment><series>0</series><x>69</x><y>1515000</y><text>Climb</text>"
                           "</comment>\r\n</comments>\r\n");
    // Read back at the file's resolution.
    chart->LoadComments();
    ASSERT_EQ(chart->Comments().size(), 1u);
    EXPECT_DOUBLE_EQ(chart->Comments()[0].X, 0.0069);
    EXPECT_EQ(chart->SeriesAt(chart->CommentSeriesIndex()).Label(0), "Climb");

    // A blank note is not added; a note with text is, at the pressed point.
    hvtest::dialogs().answerText("   ");
    chart->AddComment();
    EXPECT_EQ(chart->Comments().size(), 1u);
    // ChartRect lays out the chart, so CalcPosValue maps values to real pixels for the click
    // point.
    chart->ChartRect();
    chart->SetClickPoint(QPoint(int(chart->BottomAxis().CalcPosValue(5)), int(chart->LeftAxis().CalcPosValue(100))));
    hvtest::dialogs().answerText("Climb");
    chart->AddComment();
    ASSERT_EQ(chart->Comments().size(), 2u);
    EXPECT_NEAR(chart->Comments()[1].X, 5, 0.1);
    EXPECT_NEAR(chart->Comments()[1].Y, 100, 1);

    // Two notes of one text: editing the selected one leaves the other.
    chart->SelectComment(1);
    hvtest::dialogs().answerText("Top");
    chart->EditComment();
    EXPECT_EQ(chart->Comments()[0].Comment, "Climb");
    EXPECT_EQ(chart->Comments()[1].Comment, "Top");
    // Each edit writes the notes file at once.
    EXPECT_TRUE(NotesFile().contains("<text>Climb</text>") && NotesFile().contains("<text>Top</text>"));

    // Removing asks first; a No keeps it.
    chart->SelectComment(0);
    hvtest::dialogs().answer(mrNo);
    chart->RemoveComment();
    EXPECT_EQ(chart->Comments().size(), 2u);
    hvtest::dialogs().answer(mrYes);
    chart->RemoveComment();
    // The question names the note's text.
    EXPECT_EQ(hvtest::dialogs().lastText(), "Remove \"Climb\"?");
    ASSERT_EQ(chart->Comments().size(), 1u);
    EXPECT_EQ(chart->Comments()[0].Comment, "Top");
    // A removal clears the selection, so the next removal selects again first.
    EXPECT_FALSE(chart->IsCommentSelected());
    chart->SelectComment(0);
    hvtest::dialogs().answer(mrYes);
    chart->RemoveComment();
    // Removing the last note writes an empty list; the file is not deleted.
    EXPECT_EQ(NotesFile(), "<comments>\r\n</comments>\r\n");
}

TEST_F(ChartBase, NotesFileThatDoesNotReadIsKept) {
    // The x value 1.5 does not read, so no note loads and the file is left untouched.
    const QByteArray damaged = "<comments>\r\n<comment><series>0</series><x>1.5</x><y>10</y><text>a</text>"
                               "</comment>\r\n</comments>\r\n";
    QFile f(hvtest::homeDir() + "/ride.hvc");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();
    chart->LoadComments();
    EXPECT_TRUE(chart->Comments().empty());
    EXPECT_EQ(NotesFile(), damaged);
    // A new note does not lose it.
    chart->FComments.push_back(TComment{0, 1, 2, "b"});
    chart->SaveComments();
    // Saving over a file that did not read keeps its old content beside it as ride.hvc.bak.
    QFile kept(hvtest::homeDir() + "/ride.hvc.bak");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(ChartBase, NotesThatCannotBeWrittenAreSaidAndTheFileBeforeStays) {
    chart->FComments = {TComment{0, 1, 2, "Climb"}};
    chart->SaveComments();
    const QString before = NotesFile();
    chart->FComments.push_back(TComment{0, 3, 4, "Top"});
    {
        // As where the disk is full.
        hvtest::TFileSizeLimit full(16);
        chart->SaveComments();
    }
    // The box names the file in native separators and gives the system's reason.
    EXPECT_EQ(hvtest::dialogs().lastText(),
              "The notes of this exercise could not be saved.\r\n\r\nThe file " +
                  QDir::toNativeSeparators(hvtest::homeDir() + "/ride.hvc") + " cannot be written: File too large");
    // The failed save leaves the earlier file as it was.
    EXPECT_EQ(NotesFile(), before);
    // Kept on the chart: the next save writes both.
    chart->SaveComments();
    EXPECT_TRUE(NotesFile().contains("<text>Climb</text>") && NotesFile().contains("<text>Top</text>"));
}

// ---- navigation, point values and average lines ---------------------------------------------------------------

TEST_F(ChartBase, ZoomByPercentKeepsTheLeftAndBottomEdges) {
    // ztBoth zooms both axes.
    chart->SetZoomType(ztBoth);
    chart->ChartRect();
    const double left = chart->BottomAxis().Minimum, right = chart->BottomAxis().Maximum;
    // Zoom(200) halves both ranges and keeps the left and bottom edges, so the left axis goes from
    // 0–200 to 0–100.
    chart->Zoom(200);
    EXPECT_TRUE(chart->Zoomed());
    // Within a pixel or two of the halves.
    EXPECT_NEAR(chart->BottomAxis().Minimum, left, (right - left) / 200);
    EXPECT_NEAR(chart->BottomAxis().Maximum, left + (right - left) / 2, (right - left) / 200);
    EXPECT_NEAR(chart->LeftAxis().Minimum, 0, 1.5);
    EXPECT_NEAR(chart->LeftAxis().Maximum, 100, 1.5);
    // Zoom(100) undoes the zoom and gives back the full 0–200 height.
    chart->Zoom(100);
    EXPECT_FALSE(chart->Zoomed());
    EXPECT_DOUBLE_EQ(chart->LeftAxis().Maximum, 200);
    // A horizontal zoom keeps the whole height; a step in shrinks the range.
    chart->SetZoomType(ztHorizontal);
    // A horizontal zoom changes only the bottom axis.
    chart->Zoom(400);
    EXPECT_NEAR(chart->LeftAxis().Maximum, 200, 1e-9);
    const double span = chart->BottomAxis().Maximum - chart->BottomAxis().Minimum;
    chart->ZoomIn();
    EXPECT_LT(chart->BottomAxis().Maximum - chart->BottomAxis().Minimum, span);
    chart->MoveRight();
    chart->Restore();
    EXPECT_FALSE(chart->Zoomed());
}

TEST_F(ChartBase, PointValuesHintListsEveryCurve) {
    // 150.4 is shown as 150 in the hint.
    chart->SeriesAt(0).SetY(5, 150.4);
    chart->BottomAxis().SetMinMax(-2, 12);
    chart->ChartRect();
    // The point is halfway between samples 4 and 5, at the middle height of the plot.
    const int x = int(chart->BottomAxis().CalcPosValue(4.5)), y = chart->LastChartRect().center().y();
    chart->ShowPointValues(x, y);
    const QString hint = chart->Hint();
    const QString tip = hint.section('|', 0, 0);
    EXPECT_TRUE(tip.startsWith("Time : 4 mins ")) << tip.toStdString();
    // A pedal balance of 53 is shown as L53 R(100 − 53).
    EXPECT_TRUE(tip.endsWith("\nHeart Rate : 150\nSpeed : 30\nPedal Balance : L53 R47")) << tip.toStdString();
    // The part after '|' is the tip with a trailing newline, with each newline turned into a
    // space.
    EXPECT_EQ(hint.section('|', 1), QString(tip + "\n").replace('\n', ' '));
    // Outside the samples, or outside the plot, no hint.
    for (const double t : {-1.0, 11.0}) {
        chart->ShowPointValues(int(chart->BottomAxis().CalcPosValue(t)), y);
        EXPECT_EQ(chart->Hint(), "") << t;
    }
    // A y of 2 lies above the plot area.
    chart->ShowPointValues(x, 2);
    EXPECT_EQ(chart->Hint(), "");
}

TEST_F(ChartBase, AverageLinesOncePerSeries) {
    chart->AllowAverageLines = true;
    const int series = chart->SeriesCount();
    // The mean is (10 × 30 + 41) / 11 = 31.
    chart->SeriesAt(1).SetY(0, 41);   // speed: ten of 30 and one of 41
    chart->SetHeartAverageLines(alExercise);
    chart->SetHeartAverageLines(alNone);
    // Turning the lines on, off and on again before building must still leave one average line per
    // series, so the count only doubles.
    chart->SetHeartAverageLines(alExercise);
    chart->BuildAverageLines();
    ASSERT_EQ(chart->SeriesCount(), 2 * series);
    const hv::Series &speedLine = chart->SeriesAt(series + 1);
    // Average lines carry tag 999 and are drawn dotted.
    EXPECT_EQ(speedLine.Tag, 999);
    EXPECT_EQ(speedLine.LineStyle, Qt::DotLine);
    EXPECT_DOUBLE_EQ(speedLine.Y(0), 31);
    // Each average line spans the samples, from x 0 to 10.
    EXPECT_DOUBLE_EQ(speedLine.X(1), 10);
    EXPECT_FALSE(chart->SeriesAt(series + 3).Active);   // none for the laps
    EXPECT_FALSE(chart->SeriesAt(series + 4).Active);   // nor the pedal balance
    chart->SetHeartAverageLines(alNone);
    // alNone removes every average line.
    EXPECT_EQ(chart->SeriesCount(), series);
}

TEST_F(ChartBase, PictureExports) {
    chart->LastExportFileName = "before";
    // An empty answer cancels the file dialog, so no file is written and the last export name
    // stays.
    hvtest::dialogs().answerFiles({});
    chart->ExportToJPEG();
    EXPECT_EQ(chart->LastExportFileName, "before");
    const struct {
        void (THeartChart::*exporter)();
        const char *name;
        QByteArray magic;
    } cases[] = {{&THeartChart::ExportToBitmap, "a", "BM"},
                 {&THeartChart::ExportToJPEG, "b.jpg", "\xFF\xD8"},
                 {&THeartChart::ExportToMetaFile, "c.svg", "<?xml"}};
    // Each export must start with its format's signature.
    for (const auto &c : cases) {
        const QString file = hvtest::homeDir() + "/" + c.name;
        hvtest::dialogs().answerFiles({file});
        (chart.get()->*c.exporter)();
        QFile f(chart->LastExportFileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(f.readAll().startsWith(c.magic)) << c.name;
    }
    EXPECT_EQ(chart->LastExportFileName, hvtest::homeDir() + "/c.svg");
    // A name given without an extension gets .bmp.
    EXPECT_TRUE(QFile::exists(hvtest::homeDir() + "/a.bmp"));   // the default extension
}

// A picture that cannot be written is said in a plain box that names the file and the system's
// reason: for a folder that takes no file, at once (by the save dialog itself where the place
// takes no new file, else, a picture of that name being there already, before anything is
// written); for a disk that fills while the picture is written, once the write fails. The file
// there stays as it was, nothing is left beside it, and the last export stays the last.
TEST_F(ChartBase, APictureThatCannotBeWrittenIsSaidInABox) {
    // Each folder gets three 4096-byte files, to show that a failed export leaves them as they
    // were.
    const QString locked = hvtest::homeDir() + "/locked";
    const QString full = hvtest::homeDir() + "/full";
    for (const QString &folder : {locked, full}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char *name : {"kept.bmp", "kept.jpg", "kept.svg"}) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'o'));
        }
    }
    const hvtest::TReadOnlyFolder lock(locked);
    // The system's own text for a file that is too large, to match the reason in the box.
    const QString fileTooLarge = qt_error_string(EFBIG);
    const struct {
        void (THeartChart::*exporter)();
        QString file, reason;
        bool diskFills;
    } cases[] = {{&THeartChart::ExportToBitmap, locked + "/new.bmp", lock.WhyNot(), false},
                 {&THeartChart::ExportToBitmap, locked + "/kept.bmp", lock.WhyNot(), false},
                 {&THeartChart::ExportToJPEG, locked + "/kept.jpg", lock.WhyNot(), false},
                 {&THeartChart::ExportToMetaFile, locked + "/kept.svg", lock.WhyNot(), false},
                 {&THeartChart::ExportToBitmap, full + "/kept.bmp", fileTooLarge, true},
                 {&THeartChart::ExportToJPEG, full + "/kept.jpg", fileTooLarge, true},
                 {&THeartChart::ExportToMetaFile, full + "/kept.svg", fileTooLarge, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Locked cases are skipped where the folder could not be made read-only.
        if (!c.diskFills && !lock.Locked())
            continue;   // a folder cannot be kept from change here
        const QString folder = QFileInfo(c.file).absolutePath();
        const QStringList listing = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        chart->LastExportFileName = "before";
        hvtest::dialogs().shown.clear();
        hvtest::dialogs().answerFiles({c.file});
        {
            // The size limit applies only to the disk-fill cases, and it ends with this scope,
            // before the checks.
            std::unique_ptr<hvtest::TFileSizeLimit> limit;
            if (c.diskFills)
                limit = std::make_unique<hvtest::TFileSizeLimit>(1024);
            (chart.get()->*c.exporter)();
        }
        QStringList errors;
        // Only error message boxes are collected.
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message && r.dlgType == mtError)
                errors << r.text;
        EXPECT_EQ(errors.join("|").toStdString(), hv::CannotBeWrittenText(c.file, c.reason).toStdString());
        EXPECT_EQ(chart->LastExportFileName, "before");
        // No file was added to or removed from the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), listing);
        QFile kept(c.file);
        // new.bmp never exists, so file content is checked only for the files that were already
        // there.
        if (kept.exists()) {
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray(4096, 'o'));
        }
    }
}

// ---- statistics of the visible range -------------------------------------------------------------------------

TEST_F(ChartBase, StatisticsOfTheVisibleRange) {
    // The duration matches the last sample's x, 10.
    chart->ExerciseDuration = 10;
    chart->SeriesAt(0).SetY(9, 171);
    chart->CalculateStats();
    EXPECT_EQ(chart->Stats().HeartRateMaximum, 171);
    // 1671 / 11 = 151.9, and 152 shows the average is rounded, not truncated.
    EXPECT_EQ(chart->Stats().HeartRateAverage, 152);   // 1671 / 11
    EXPECT_DOUBLE_EQ(chart->Stats().SpeedAverage, 30);
    EXPECT_DOUBLE_EQ(chart->Stats().EndTime, 10);
    // A gap marker in range pulls the minimum to 0; a range without samples gives zeros.
    chart->SeriesAt(0).SetY(2, -100000);
    // The range 1.5 to 3.5 holds samples 2 and 3, and its duration is 2.
    chart->BottomAxis().SetMinMax(1.5, 3.5);
    chart->CalculateStats();
    EXPECT_EQ(chart->Stats().HeartRateMinimum, 0);
    EXPECT_DOUBLE_EQ(chart->Stats().StartTime, 1.5);
    EXPECT_DOUBLE_EQ(chart->Stats().Duration, 2);
    // No whole-number sample lies between 3.2 and 3.8, so every statistic is 0.
    chart->BottomAxis().SetMinMax(3.2, 3.8);
    chart->CalculateStats();
    EXPECT_EQ(chart->Stats().HeartRateMaximum, 0);
    EXPECT_DOUBLE_EQ(chart->Stats().SpeedMaximum, 0);
}

TEST_F(ChartBase, ZoomInfoPopupFollowsTheChartInLargeModeOnly) {
    // The popup window must exist before ShowStatsInformation shows it.
    frmHeartStats = new TfrmHeartStats;
    chart->AllowZoomInfo = true;
    chart->show();
    chart->ShowStatsInformation();
    EXPECT_TRUE(frmHeartStats->isVisible());
    EXPECT_EQ(frmHeartStats->lblHeartMax->text(), "150");
    EXPECT_EQ(frmHeartStats->lblSpeedAvg->text(), "30.0");
    EXPECT_TRUE(frmHeartStats->lblInfo->text().startsWith("Start: 0:00:00    End: "));
    chart->SeriesAt(0).SetY(3, 190);
    // In large mode, a zoom recomputes the popup's values.
    chart->Zoom(150);   // the zoom updates the popup
    EXPECT_EQ(frmHeartStats->lblHeartMax->text(), "190");
    chart->SetLargeMode(false);
    chart->SeriesAt(0).SetY(3, 150);
    chart->Restore();
    // Outside large mode, Restore leaves the popup's value stale at 190.
    EXPECT_EQ(frmHeartStats->lblHeartMax->text(), "190");
    TfrmHeartStats *popup = frmHeartStats;
    chart->HideStatsInformation();
    EXPECT_FALSE(popup->isVisible());
    // Hiding the popup does not free it; the global still points to the same window.
    EXPECT_EQ(frmHeartStats, popup);
}

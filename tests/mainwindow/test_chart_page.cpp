// The training chart page in the main window: target mode's lists, periods and their
// buttons, the zoom bar, picture exports, 3D commands, the shared hide-future box, the
// chart's settings between runs, and the page as a user sees it.
#include "app/Modules.h"
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_Chart.h"
#include "mainwindow/ExerciseTables.h"
#include "foundation/HVButtons.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVUtilities.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "planner/PlannerModule.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/credentials/Credentials.h"
#include "platform/ui/Ribbon.h"
#include "recordings/HVHeartChart.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A device chart as the heart page's table will hold them.
class TTestDeviceChart : public THeartChart {
public:
    using THeartChart::THeartChart;
    // Does nothing when the page asks for a refresh, so the series a test adds with AddSeries are
    // the only data on this chart.
    void RefreshChart() override {}
};

// Every test starts with no startup pause, a printer count of one and the chart page installed.
// TearDown undoes what the tests change in shared, static state so that nothing leaks into the
// next test.
struct ChartPageFixture : ::testing::Test {
    void SetUp() override {
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        InstallChartPage();
    }
    void TearDown() override {
        // Hooks() is static and shared by every window, and DeviceCharts lambdas capture a test's
        // local chart by reference, so the set is emptied before that chart goes out of scope.
        TfrmMain::Hooks() = {};
        TfrmHVMain::SetPrinterCounter({});
        // An empty function drops the fixed clock some tests install with hv::setClock.
        hv::setClock({});
        // The period buttons write the chosen period into the global Options (checked as dpWeek in
        // the period test), so it is put back to a day here.
        Options.DisplayPeriod = dpDay;
    }
    // The global frmMain points at the new window before it is shown. The caller owns the window;
    // tests that destroy it early also set frmMain to null, since the global is not cleared for
    // them.
    static std::unique_ptr<TfrmMain> Shown() {
        auto form = std::make_unique<TfrmMain>();
        frmMain = form.get();
        form->show();
        // No tip of the day over the chart: it would wait for a click.
        form->timTip->stop();
        return form;
    }
    // The key is the time in days times 100000, truncated, so two exercises at the same instant
    // would share a key; the tests give distinct times. Durations are fractions of a day: AHours 2
    // gives 2/24, about 0.0833.
    static void AddExercise(TfrmMain &AForm, TDateTime AWhen, const QString &APerson, double AHours) {
        THVDataSet *m = AForm.Tables()->cdsMaster;
        m->Append();
        m->FieldByName("Key")->SetAsLargeInt(qint64(AWhen * 100000));
        m->FieldByName("DateTime")->SetAsDateTime(AWhen);
        m->FieldByName("Person")->SetAsString(APerson);
        m->FieldByName("Sport")->SetAsString("Run");
        m->FieldByName("Duration")->SetAsDateTime(AHours / 24);
        m->Post();
    }
    // Sets the index without emitting activated, so the page reacts only when RefreshSummaryChart
    // is called; findText gives -1 for an absent text, which clears the selection.
    static void Select(QComboBox *AList, const QString &AText) { AList->setCurrentIndex(AList->findText(AText)); }
    // As the user picks an item.
    static void ChooseItem(QComboBox *AList, const QString &AText) {
        const int index = AList->findText(AText);
        AList->setCurrentIndex(index);
        // activated is the signal a user's choice emits and setCurrentIndex does not, so it is
        // emitted by hand to run the page's handlers.
        emit AList->activated(index);
    }
    static void SaveGrab(QWidget *AWidget, const QString &AName) {
        // Pending layout and paint events run first, so the grab shows the chart as last set.
        QApplication::processEvents();
        // A failed save fails the test with the file's name instead of stopping it.
        EXPECT_TRUE(AWidget->grab().save(hvtest::outputDir() + "/" + AName)) << AName.toStdString();
    }
};

} // namespace

// Choosing Target vs Actual in the right-hand list moves it into the left-hand one, forces a
// weekly period grouped by athlete and empties the right list. Every list is locked except the
// second filter, whose ticks become the person filter of the chart's table.
TEST_F(ChartPageFixture, TargetVsActualOnTheRightTakesTheLeftListAndLocksTheOthers) {
    auto form = Shown();
    TChartPage *page = ChartPage();
    ASSERT_TRUE(page);
    // Each filter gets one ticked item, so it can be seen which filters target mode clears and
    // which one it keeps.
    for (THVCheckCombo *list : {page->cbxFilter1, page->cbxFilter2, page->cbxFilter3, page->cbxFilter4}) {
        list->AddItem("One");
        list->SetChecked(0, true);
    }
    Select(page->cbxChartShow, "Distance");
    Select(page->cbxChartViewRight, "Target vs Actual");
    Select(page->cbxChartPeriod, "Month");
    Select(page->cbxChartGroup, "Sport");
    // The Select calls emit no activated, so the choices take effect only through this rebuild.
    page->RefreshSummaryChart();

    EXPECT_TRUE(page->TargetMode());
    EXPECT_EQ(page->cbxChartShow->currentText(), "Target vs Actual");
    EXPECT_EQ(page->cbxChartPeriod->currentText(), "Week");
    EXPECT_EQ(page->cbxChartGroup->currentText(), "Athlete");
    EXPECT_EQ(page->cbxChartViewRight->currentText(), "Nothing");
    for (QWidget *w : std::initializer_list<QWidget *>{page->cbxChartPeriod, page->cbxChartGroup,
                                                       page->cbxChartViewRight, page->cbxFilter1, page->cbxFilter3,
                                                       page->cbxFilter4})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(page->cbxFilter2->isEnabled());
    // The locked filters lose their ticks and report an empty value; only the second still holds
    // "One".
    EXPECT_EQ(page->cbxFilter1->EditValue(), "");
    EXPECT_EQ(page->cbxFilter2->EditValue(), "One");
    EXPECT_EQ(page->cbxFilter3->EditValue(), "");
    EXPECT_EQ(page->cbxFilter4->EditValue(), "");
    EXPECT_TRUE(page->chtSummary->LeftScaleDateTime);
    // The second filter's tick reaches the table as a Person condition.
    EXPECT_TRUE(form->Tables()->cdsChart->Filter().contains("(Person in ('One'))"));

    // Leaving target mode frees the lists again.
    Select(page->cbxChartShow, "Duration");
    page->RefreshSummaryChart();
    // Target mode ends as soon as the left list shows something other than Target vs Actual and
    // the chart is rebuilt.
    EXPECT_FALSE(page->TargetMode());
    EXPECT_TRUE(page->cbxChartViewRight->isEnabled());
    EXPECT_TRUE(page->cbxFilter4->isEnabled());
}

TEST_F(ChartPageFixture, PeriodButtonsAndArrowsStepOnTheChartPageOnly) {
    // Wednesday 8 January 2014, so the current week runs from Monday 6 to Sunday 12 January.
    hv::setClock([] { return EncodeDateTime(2014, 1, 8, 10, 0, 0, 0); });
    auto form = Shown();
    TChartPage *page = ChartPage();
    // Sunday 20:00 is inside the week and Monday 08:00 just past it: the sum below can only be 1
    // hour if the end bound is exact.
    AddExercise(*form, EncodeDateTime(2014, 1, 12, 20, 0, 0, 0), "Ann", 1);
    AddExercise(*form, EncodeDateTime(2014, 1, 13, 8, 0, 0, 0), "Ann", 2);
    Select(page->cbxChartShow, "Duration");
    Select(page->cbxChartViewRight, "Nothing");
    Select(page->cbxChartPeriod, "Day");
    form->SetActivePage(apChart);

    // The second period command chooses the week; the choice is also written to Options.
    form->actChartPeriod.at(1)->trigger();
    EXPECT_EQ(form->DisplayPeriod(), dpWeek);
    EXPECT_EQ(Options.DisplayPeriod, dpWeek);
    EXPECT_EQ(form->DisplayPeriodStartDate(), EncodeDate(2014, 1, 6));
    EXPECT_EQ(form->DisplayPeriodEndDate(), EncodeDateTime(2014, 1, 12, 23, 59, 59, 999));
    // 6 January 2014 falls in week 2 of the year, and the title joins the week number to its first
    // and last days.
    EXPECT_EQ(form->pnlChartTitle->text(), "Week 2 : 6 January 2014 - 12 January 2014");
    // The filter is half-open, from the first day up to but not including the day after the last,
    // and its dates are written day first.
    EXPECT_TRUE(form->Tables()->cdsChart->Filter().startsWith("((DateTime >= '6/1/14') AND (DateTime < '13/1/14'))"));
    // The week's last day is in, the next one out.
    ASSERT_EQ(page->chtSummary->SeriesCount(), 1);
    // The one-hour Sunday run gives 1/24 of a day; the two-hour Monday run would make it 3/24.
    EXPECT_NEAR(page->chtSummary->SeriesAt(0).SumY(), 1.0 / 24, 1e-12);
    EXPECT_EQ(page->chtSummary->FilterStartDate, EncodeDate(2014, 1, 6));

    // The arrows step as they are pressed.
    QTest::mouseClick(page->btnChartPrevious, Qt::LeftButton);
    // One week back from 6 January: Monday 30 December to Sunday 5 January. No exercise falls
    // there, so the chart has no series.
    EXPECT_EQ(form->DisplayPeriodStartDate(), EncodeDate(2013, 12, 30));
    EXPECT_EQ(form->DisplayPeriodEndDate(), EndOfTheDay(EncodeDate(2014, 1, 5)));
    EXPECT_EQ(page->chtSummary->SeriesCount(), 0);

    // A custom span of ten days, 1 to 10 March; Next steps by the span's own length to 11–20
    // March, and the title drops the week number.
    form->SetDisplayPeriodDates(EncodeDate(2014, 3, 1), EndOfTheDay(EncodeDate(2014, 3, 10)));
    page->SetDisplayPeriod(dpCustom);
    QTest::mouseClick(page->btnChartNext, Qt::LeftButton);
    EXPECT_EQ(form->DisplayPeriodStartDate(), EncodeDate(2014, 3, 11));
    EXPECT_EQ(form->DisplayPeriodEndDate(), EndOfTheDay(EncodeDate(2014, 3, 20)));
    EXPECT_EQ(form->pnlChartTitle->text(), "11 March 2014 - 20 March 2014");

    // Held down, an arrow steps again every 250 ms until it is let go.
    EXPECT_EQ(page->btnChartNext->RepeatInterval(), 250);
    QTest::mousePress(page->btnChartNext, Qt::LeftButton);
    // From 11 March, two more ten-day steps reach 21 and then 31 March, so the wait only ends if
    // the held button repeats at least twice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->DisplayPeriodStartDate() >= EncodeDate(2014, 3, 31); },
                                hvtest::kWaitMs));
    QTest::mouseRelease(page->btnChartNext, Qt::LeftButton);
    const TDateTime held = form->DisplayPeriodStartDate();
    // 300 ms is longer than one 250 ms interval, so a repeat still running after release would
    // move the start.
    QTest::qWait(300);
    EXPECT_EQ(form->DisplayPeriodStartDate(), held);

    // Elsewhere the arrows do nothing.
    form->SetActivePage(apLog);
    // With the log page active the clicks change nothing; both arrows are tried.
    QTest::mouseClick(page->btnChartNext, Qt::LeftButton);
    QTest::mouseClick(page->btnChartPrevious, Qt::LeftButton);
    EXPECT_EQ(form->DisplayPeriodStartDate(), held);
    EXPECT_EQ(page->btnChartPrevious->toolTip(), "Previous Period");
}

TEST_F(ChartPageFixture, ScrollPadsMoveEveryChartOncePerClickAndUpAndDownRepeatWhileHeld) {
    TTestDeviceChart device;
    device.resize(400, 300);
    // Five points over x 0–4 give the axes a range the pads and the zoom can move.
    device.AddSeries(hv::SeriesType::Line).AddArray({0, 1, 2, 3, 4}, {1, 3, 2, 5, 4});
    // The page reaches the heart page's charts through this hook; it is set before the window is
    // made and cleared in TearDown.
    TfrmMain::Hooks().DeviceCharts = [&device] { return QList<THeartChart *>{&device}; };
    auto form = Shown();
    TChartPage *page = ChartPage();
    form->SetActivePage(apChart);
    struct Case { THVConsoleButton *pad; const char *hint; bool horizontal; int sign; };
    // The sign makes a move in the pad's own direction positive: Left lowers the bottom axis's
    // minimum, and -1 turns that into a positive step.
    const Case cases[] = {{page->btnChartRight, "Move Right", true, 1}, {page->btnChartLeft, "Move Left", true, -1},
                          {page->btnChartDown, "Move Down", false, -1}, {page->btnChartUp, "Move Up", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.pad->toolTip(), c.hint);
        // Each case measures from where the previous pad left the axes, since start is read again
        // per case.
        auto at = [&] { return c.sign * (c.horizontal ? device.BottomAxis().Minimum : device.LeftAxis().Minimum); };
        const double start = at();
        QTest::mouseClick(c.pad, Qt::LeftButton);
        const double step = at() - start;
        ASSERT_GT(step, 0);
        QTest::mousePress(c.pad, Qt::LeftButton);
        if (c.horizontal) {
            // Left and right do not repeat: held, nothing moves until the pad is let go,
            // which is one click.
            QTest::qWait(350);
            // While held, a horizontal pad still shows exactly the one move from its click.
            EXPECT_NEAR(at(), start + step, 1e-9 * step);
            QTest::mouseRelease(c.pad, Qt::LeftButton);
            // The release counts as a second click and adds one more step.
            EXPECT_NEAR(at(), start + 2 * step, 1e-6 * step);
        } else {
            // Up and down: one move per interval, then one more as it is let go.
            EXPECT_TRUE(QTest::qWaitFor([&] { return at() - start > 2.5 * step; }, hvtest::kWaitMs));
            QTest::mouseRelease(c.pad, Qt::LeftButton);
        }
        const double released = at();
        // Waiting one interval after release checks that no repeat is still running.
        QTest::qWait(250);
        EXPECT_DOUBLE_EQ(at(), released);
    }
}

TEST_F(ChartPageFixture, ZoomBarStaysInItsRangeAndLevelsZoomEveryChart) {
    TTestDeviceChart device;
    device.resize(400, 300);
    device.AddSeries(hv::SeriesType::Line).AddArray({0, 1, 2, 3, 4}, {1, 3, 2, 5, 4});
    TfrmMain::Hooks().DeviceCharts = [&device] { return QList<THeartChart *>{&device}; };
    auto form = Shown();
    TChartPage *page = ChartPage();
    AddExercise(*form, Now(), "Ann", 1);
    form->SetActivePage(apChart);

    // 500 is the bar's top: In leaves it there. 100 is its bottom: Out leaves it there. In from
    // 100 goes to 110, so one press is 10 points.
    page->dxmZoomBar->setValue(500);
    page->actZoomBarIn->trigger();
    EXPECT_EQ(page->dxmZoomBar->value(), 500);
    EXPECT_EQ(page->dxmZoomBarLevel->text(), "500%");
    page->dxmZoomBar->setValue(100);
    page->actZoomBarOut->trigger();
    EXPECT_EQ(page->dxmZoomBar->value(), 100);
    page->actZoomBarIn->trigger();
    EXPECT_EQ(page->dxmZoomBar->value(), 110);

    QAction *level = nullptr;
    for (QAction *a : page->dxmZoomLevels)
        if (a->text() == "250%")
            level = a;
    ASSERT_TRUE(level);
    // A preset level sets the bar and zooms both the summary chart and the heart page's chart.
    level->trigger();
    EXPECT_EQ(page->dxmZoomBar->value(), 250);
    EXPECT_EQ(page->dxmZoomBarLevel->text(), "250%");
    EXPECT_TRUE(page->chtSummary->Zoomed());
    EXPECT_TRUE(device.Zoomed());
    const double span = device.BottomAxis().Maximum - device.BottomAxis().Minimum;
    // The bottom axis spans 0–4, a width of 4; at 250 % it shows 4 / 2.5 = 1.6, within 0.1.
    EXPECT_NEAR(span, 4.0 / 2.5, 0.1);

    // A rebuild puts the bar back to 100 % without zooming; restoring undoes every zoom.
    page->RefreshSummaryChart();
    // The rebuild sets the bar back to 100 % but leaves the heart chart zoomed; only Restore
    // undoes that zoom.
    EXPECT_EQ(page->dxmZoomBar->value(), 100);
    EXPECT_EQ(page->dxmZoomBarLevel->text(), "100%");
    EXPECT_TRUE(device.Zoomed());
    page->actViewRestoreChart->trigger();
    EXPECT_FALSE(device.Zoomed());
    // The zoom type reaches the device charts too.
    form->actZoomType.at(1)->trigger();
    EXPECT_EQ(page->chtSummary->ZoomType, ztHorizontal);
    EXPECT_EQ(device.ZoomType(), ztHorizontal);
}

TEST_F(ChartPageFixture, PictureExportsNeedASummariseByItemAndOtherPagesKeepTheirOwn) {
    QList<THVActivePage> others;
    // The hooks are emptied and this page's ExportPicture is set before InstallChartPage, so the
    // chart page's own handler is installed over it; the end of the test checks that the other
    // pages still reach this one.
    TfrmMain::Hooks() = {};
    TfrmMain::Hooks().ExportPicture = [&others](THVActivePage APage, int) { others << APage; };
    InstallChartPage();
    QStringList mailed;
    TfrmMain::Hooks().ExportInEmail = [] { return true; };
    TfrmMain::Hooks().EmailLastExport = [&mailed](const QString &ATo) { mailed << ATo; };
    auto form = Shown();
    TChartPage *page = ChartPage();
    AddExercise(*form, Now(), "Ann", 1);
    form->SetActivePage(apChart);

    // With no period chosen, the bitmap export stops before any file dialog and nothing is mailed.
    page->cbxChartPeriod->setCurrentIndex(-1);
    const int shown = hvtest::dialogs().shown.size();
    form->actExportBitmap->trigger();
    EXPECT_EQ(hvtest::dialogs().shown.size(), shown);   // not even asked for a file
    EXPECT_TRUE(mailed.isEmpty());

    const QString bitmap = hvtest::homeDir() + "/chart.bmp";
    Select(page->cbxChartPeriod, "Week");
    // The next file dialog gets this path as its answer.
    hvtest::dialogs().answerFiles({bitmap});
    ASSERT_TRUE(form->actExportBitmap->isEnabled());
    form->actExportBitmap->trigger();
    QFile file(bitmap);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "BM" is how every BMP file begins.
    EXPECT_EQ(file.read(2), "BM");
    // ExportInEmail says yes, so the saved picture is mailed once, with an empty address.
    EXPECT_EQ(mailed, QStringList{""});
    // The chart page registers where its last export went, read back through LastExportFile.
    ASSERT_TRUE(TfrmMain::Hooks().LastExportFile.value(apChart));
    EXPECT_EQ(TfrmMain::Hooks().LastExportFile.value(apChart)(), bitmap);

    // The other pages' rows still answer for their pages.
    TfrmMain::Hooks().ExportPicture(apPlanner, 2);
    EXPECT_EQ(others, QList<THVActivePage>{apPlanner});
}

TEST_F(ChartPageFixture, AllowRotateFreesTheRotateAndTiltCommands) {
    auto form = Shown();
    TChartPage *page = ChartPage();
    THVGraph &chart = *page->chtSummary;
    // A new chart starts flat, with every rotate and tilt command disabled.
    ASSERT_TRUE(chart.Aspect.Orthogonal);
    for (QAction *a : page->actRotate)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    page->actAllowRotate->trigger();
    EXPECT_FALSE(chart.Aspect.Orthogonal);
    // Leaving the flat view sets the perspective to 90; going back sets it to 15.
    EXPECT_EQ(chart.Aspect.Perspective, 90);
    for (QAction *a : page->actRotate)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    page->actRotate.at(0)->trigger();   // rotate left
    page->actRotate.at(3)->trigger();   // rotate down
    // One left rotation and one downward tilt give 361 each; the fifth rotate command puts
    // rotation back at 360.
    EXPECT_EQ(chart.Aspect.Rotation, 361);
    EXPECT_EQ(chart.Aspect.Elevation, 361);
    page->actRotate.at(4)->trigger();
    EXPECT_EQ(chart.Aspect.Rotation, 360);
    page->actAllowRotate->trigger();
    EXPECT_TRUE(chart.Aspect.Orthogonal);
    EXPECT_EQ(chart.Aspect.Perspective, 15);
    EXPECT_FALSE(page->actRotate.at(0)->isEnabled());
}

TEST_F(ChartPageFixture, TheHideFutureBoxGoesThroughTheLogsHandler) {
    QList<bool> calls;
    bool logBox = false;
    // Stands in for the log's handler: it records each call, keeps the log's state, sets every
    // registered box to the new value and applies the chart's filter again.
    TfrmMain::Hooks().SetHideFuture = [&](bool AOn) {
        calls << AOn;
        logBox = AOn;
        for (const auto &box : TfrmMain::Hooks().HideFutureBoxes)
            box(AOn);
        RunHook(TfrmMain::Hooks().ApplyChartFilter);
    };
    // The chart page reads the log's state through this hook.
    TfrmMain::Hooks().LogHideFuture = [&logBox] { return logBox; };
    auto form = Shown();
    TChartPage *page = ChartPage();
    // A click on the chart's box goes through SetHideFuture once, with true.
    page->chkChartHideFuture->click();
    EXPECT_EQ(calls, QList<bool>{true});
    EXPECT_TRUE(page->chkChartHideFuture->isChecked());
    // Hiding the future adds an upper date bound after the period's own bounds.
    EXPECT_TRUE(form->Tables()->cdsChart->Filter().contains(")) AND (DateTime < '"));
    // The log's box unticked: the chart's follows without calling back.
    TfrmMain::Hooks().SetHideFuture(false);
    // Only two calls, so the chart's box, set by the handler, did not call the handler again.
    EXPECT_EQ(calls, (QList<bool>{true, false}));
    EXPECT_FALSE(page->chkChartHideFuture->isChecked());
    EXPECT_FALSE(form->Tables()->cdsChart->Filter().contains(")) AND (DateTime < '"));
}

TEST_F(ChartPageFixture, ChoicesAndCommandsComeBackWithTheChartsSettings) {
    {
        // The first window sets every kind of choice and closes; the second, made afresh, must
        // show them all.
        auto form = Shown();
        TChartPage *page = ChartPage();
        page->cbxFilter2->AddItem("Ann");
        page->cbxFilter2->SetChecked(0, true);
        Select(page->cbxChartShow, "HeartAll");
        Select(page->cbxChartViewRight, "Energy");
        Select(page->cbxChartPeriod, "Month");
        Select(page->cbxChartGroup, "Event");
        page->actChart3D->trigger();
        page->actStackAbove->trigger();
        page->actChartLeftStyle.at(0)->trigger();
        page->dxmChartTitle->setText("My weeks");
        // The title takes effect only through SetChartTitle; typing in the box alone sets nothing.
        page->SetChartTitle(page->dxmChartTitle->text());
        EXPECT_EQ(page->chtSummary->StyleLeftIndex, 0);
        EXPECT_EQ(page->dxmChartLeftStyle->currentIndex(), 0);
        // The chosen left style index also appears in the window's summary chart values, at index
        // 3.
        EXPECT_EQ(form->SummaryChartValue(3), 0);
        EXPECT_TRUE(page->dxmChartTitleShow->isChecked());
        // The form's close handler is where these choices are written out for the next window.
        form->FormClose();
    }
    auto form = Shown();
    TChartPage *page = ChartPage();
    EXPECT_EQ(page->cbxChartShow->currentText(), "HeartAll");
    EXPECT_EQ(page->cbxChartViewRight->currentText(), "Energy");
    EXPECT_EQ(page->cbxChartPeriod->currentText(), "Month");
    EXPECT_EQ(page->cbxChartGroup->currentText(), "Event");
    // The second filter's tick comes back as the chart's athlete value.
    EXPECT_EQ(page->chtSummary->AthleteValue, "Ann");
    EXPECT_TRUE(page->actChart3D->isChecked());
    EXPECT_TRUE(page->actStackAbove->isChecked());
    EXPECT_TRUE(page->actChartLeftStyle.at(0)->isChecked());
    EXPECT_TRUE(page->dxmChartTitleShow->isChecked());
    EXPECT_EQ(page->dxmChartTitle->text(), "My weeks");
    // The window's summary value 0 holds the period list's index.
    EXPECT_EQ(form->SummaryChartValue(0), page->cbxChartPeriod->currentIndex());
}

TEST_F(ChartPageFixture, TheChartPaintsAgainAfterARebuildDuringThePageSwitch) {
    auto form = Shown();
    AddExercise(*form, Now(), "Ann", 1);
    // The page switch locks the window's painting while the chart is rebuilt.
    form->SetActivePage(apChart);
    // If the page switch left painting locked, the chart would stay hidden or stale; both must
    // hold once SetActivePage returns.
    EXPECT_TRUE(ChartPage()->chtSummary->updatesEnabled());
    EXPECT_TRUE(ChartPage()->chtSummary->isVisible());
}

// The chart as a user sees it, with a diary of two athletes and three sports: a month by
// sport, a week against the weekly targets, a 3D bar chart and a picture export. The
// pictures go to the test output folder (chart-*.png, chart-export.jpg), with the diary
// behind them (chart-diary/) to open in the program.
TEST_F(ChartPageFixture, AMonthBySportAWeekOfTargetsA3DChartAndAPicture) {
    // Keeps this test away from the system keyring.
    hv::SetKeyringAllowed(false);
    // Wednesday 22 January 2014, 18:00: inside week 4 and in January, the periods shown below.
    hv::setClock([] { return EncodeDateTime(2014, 1, 22, 18, 0, 0, 0); });
    // The planner must exist because its weeks table holds the targets that target mode reads.
    InstallPlanner();
    auto dm = std::make_unique<TdmHalvoran>();
    dm->cdsSport->AppendRecord({"Run", "km", "kph", "min/km", 10, 0x3050E0});
    dm->cdsSport->AppendRecord({"Bike", "km", "kph", "min/km", 5, 0x40A040});
    dm->cdsSport->AppendRecord({"Swim", "metres", "kph", "min/km", 1, 0xD08030});
    for (const auto &[name, colour] : {std::pair{"Ann", 0x2080F0}, std::pair{"Bob", 0x9040A0}}) {
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(name);
        dm->cdsUser->FieldByName("Colour")->SetAsInteger(colour);
        dm->cdsUser->Post();
    }
    auto form = std::make_unique<TfrmMain>();
    frmMain = form.get();
    form->show();
    form->timTip->stop();
    // A fixed size keeps the saved pictures the same from run to run.
    form->resize(1280, 800);
    TChartPage *page = ChartPage();
    ASSERT_TRUE(page && framePlanner);

    // Six weeks of training: Ann runs and swims, Bob rides and runs.
    THVDataSet *m = form->Tables()->cdsMaster;
    const char *const sports[3] = {"Run", "Bike", "Swim"};
    int n = 0;
    // 23 December 2013 to 2 February 2014 is 42 days, six Monday-to-Sunday weeks; n counts days
    // from 0.
    for (TDateTime day = EncodeDate(2013, 12, 23); day <= EncodeDate(2014, 2, 2); day += 1, ++n) {
        for (int who = 0; who < 2; ++who) {
            // Ann rests on days with n % 3 == 2 and Bob on days with n % 3 == 1, so each trains
            // two days in three.
            if ((n + who) % 3 == 2)
                continue;
            // Ann's sport index is n % 3, which on her training days gives Run or Bike. Bob's is
            // (n + 2) % 3, which gives Swim or Bike.
            const QString sport = sports[(n + 2 * who) % 3];
            // From 0.5 to 1.5 hours in quarter hours: n = 1 for Ann gives (7 % 5) × 0.25 + 0.5 =
            // 1.0.
            const double hours = 0.5 + ((n * 7 + who * 3) % 5) * 0.25;
            m->Append();
            // n * 2 + who is at most 83, below 100, so every key is distinct.
            m->FieldByName("Key")->SetAsLargeInt(qint64(day) * 100 + n * 2 + who);
            // Ann at 0.3 of the day (07:12), Bob at 0.75 (18:00).
            m->FieldByName("DateTime")->SetAsDateTime(day + (who ? 0.75 : 0.3));
            m->FieldByName("Person")->SetAsString(who ? "Bob" : "Ann");
            m->FieldByName("Sport")->SetAsString(sport);
            m->FieldByName("Duration")->SetAsDateTime(hours / 24);
            // Swims are always 1500 m; rides count 30 km and runs 10 km per hour.
            m->FieldByName("Distance")->SetAsFloat(sport == "Swim" ? 1500 : sport == "Bike" ? 30 * hours : 10 * hours);
            // Average heart rates cycle from 130 to 154.
            m->FieldByName("HeartAverage")->SetAsFloat(130 + (n * 5) % 25);
            m->Post();
        }
    }
    // One target per athlete for each of the six Mondays: base hours plus the day number mod 3, so
    // 6–8 hours for Ann and 5–7 for Bob.
    for (TDateTime monday = EncodeDate(2013, 12, 23); monday < EncodeDate(2014, 2, 3); monday += 7)
        for (const auto &[athlete, hours] : {std::pair{"Ann", 6.0}, std::pair{"Bob", 5.0}}) {
            THVDataSet *weeks = framePlanner->cdsWeeks;
            weeks->Append();
            weeks->FieldByName("athlete")->SetAsString(athlete);
            weeks->FieldByName("date")->SetAsString(PlannerWeekCode(monday));
            weeks->FieldByName("target")->SetAsFloat(hours + (int(monday) % 3));
            weeks->Post();
        }
    // The chart page as a new user finds it.
    form->actViewGraph->trigger();

    // A month by sport: the time of each sport per day.
    ChooseItem(page->cbxChartShow, "Duration");
    // ChooseItem emits activated, so each pick runs the page's handlers as a user's pick would.
    ChooseItem(page->cbxChartViewRight, "Nothing");
    ChooseItem(page->cbxChartPeriod, "Day");
    ChooseItem(page->cbxChartGroup, "Sport");
    page->actStackAbove->trigger();
    // January has 31 days, so with a daily period each sport's series has 31 points; three sports
    // give three series.
    form->actChartPeriod.at(dpMonth)->trigger();
    EXPECT_EQ(form->pnlChartTitle->text(), "January 2014");
    ASSERT_EQ(page->chtSummary->SeriesCount(), 3);
    EXPECT_EQ(page->chtSummary->SeriesAt(0).Count(), 31);
    SaveGrab(form.get(), "chart-month-by-sport.png");

    // A week of targets: each athlete's week against the calendar's target.
    page->actStackSide->trigger();
    ChooseItem(page->cbxChartShow, "Target vs Actual");
    // Week 4 of 2014, Monday 20 to Sunday 26 January, holds the fixed clock's 22 January.
    form->actChartPeriod.at(dpWeek)->trigger();
    EXPECT_EQ(form->pnlChartTitle->text(), "Week 4 : 20 January 2014 - 26 January 2014");
    ASSERT_EQ(page->chtSummary->SeriesCount(), 4);
    SaveGrab(form.get(), "chart-week-of-targets.png");

    // A 3D bar chart: hours per athlete and week over a custom span.
    ChooseItem(page->cbxChartShow, "Duration");
    ChooseItem(page->cbxChartPeriod, "Week");
    ChooseItem(page->cbxChartGroup, "Athlete");
    // The custom span is the whole six weeks of data, so a weekly period gives six bars per
    // series.
    form->SetDisplayPeriodDates(EncodeDate(2013, 12, 23), EndOfTheDay(EncodeDate(2014, 2, 2)));
    page->SetDisplayPeriod(dpCustom);
    page->actChart3D->trigger();
    EXPECT_TRUE(page->chtSummary->Aspect.View3D);
    EXPECT_EQ(page->chtSummary->SeriesAt(0).Count(), 6);
    // The chart's own ribbon tab is shown in the picture.
    form->Ribbon()->setActiveTab(form->tabContextChart);
    SaveGrab(form.get(), "chart-3d-bars.png");

    // The picture of the chart.
    const QString picture = hvtest::outputDir() + "/chart-export.jpg";
    // Removed first, so the checks below read a file this export wrote.
    QFile::remove(picture);
    hvtest::dialogs().answerFiles({picture});
    form->actExportJPEG->trigger();
    QImage image(picture);
    EXPECT_FALSE(image.isNull());
    // The exported picture has the chart widget's size, not the window's.
    EXPECT_EQ(image.size(), page->chtSummary->size());

    // The tables write themselves when they close.
    form.reset();
    // The data module goes too, so all of its tables are written before the copy.
    dm.reset();
    const QString diary = hvtest::outputDir() + "/chart-diary";
    QDir(diary).removeRecursively();
    QDir().mkpath(diary);
    // Every .hvd file in the data folder is copied, so the folder can be opened as a diary.
    for (const QFileInfo &file : QDir(GetDataFolder()).entryInfoList({"*.hvd"}, QDir::Files))
        EXPECT_TRUE(QFile::copy(file.filePath(), diary + "/" + file.fileName()));
    EXPECT_TRUE(QFile::exists(diary + "/weeks30.hvd"));
    // The settings, so the program opens on this chart.
    for (const QFileInfo &file : QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Halvoran").entryInfoList({"user.db*"}))
        QFile::copy(file.filePath(), diary + "/" + file.fileName());
}

TEST_F(ChartPageFixture, TheFirstPeriodHoldsTodayAndALaterStartKeepsTheOneShown) {
    // Wednesday 16 December 2026.
    hv::setClock([] { return EncodeDateTime(2026, 12, 16, 10, 0, 0, 0); });
    // Tips switched off, so no tip shows at start.
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
    {
        auto form = Shown();
        EXPECT_EQ(form->DisplayPeriod(), dpWeek);
        // Wednesday 16 December 2026 lies in the week from Monday the 14th.
        EXPECT_EQ(form->DisplayPeriodStartDate(), EncodeDate(2026, 12, 14));
        // The end is at the end of Sunday the 20th: after the 20th's midnight and before the 21st.
        EXPECT_LT(form->DisplayPeriodEndDate(), EncodeDate(2026, 12, 21));
        EXPECT_GT(form->DisplayPeriodEndDate(), EncodeDate(2026, 12, 20));
        // The user steps back two weeks on the chart page before closing.
        form->SetActivePage(apChart);
        ChartPage()->btnChartPreviousClick();
        ChartPage()->btnChartPreviousClick();
        // Two weeks back from 14 December is 30 November.
        EXPECT_EQ(form->DisplayPeriodStartDate(), EncodeDate(2026, 11, 30));
        form.reset();
        // The global would point at a destroyed window otherwise.
        frmMain = nullptr;
    }
    auto again = Shown();
    // The period saved at close comes back, rather than the week of today.
    EXPECT_EQ(again->DisplayPeriodStartDate(), EncodeDate(2026, 11, 30));
    again.reset();
    frmMain = nullptr;
}

TEST_F(ChartPageFixture, AStartOnTheChartPageFiltersItsPeriodInTheSystemsDateOrder) {
    // Monday 14 December 2026: a day past 12, which a month/day order cannot read as a day.
    hv::setClock([] { return EncodeDateTime(2026, 12, 16, 10, 0, 0, 0); });
    const hv::FormatSettings saved = hv::formatSettings();
    // US order, month before day, for the whole test.
    hv::setFormatSettings(hv::FormatSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates)));
    // The destructor runs on any early return, so the date formats and the filter's date settings
    // are always put back.
    struct TRestore {
        hv::FormatSettings formats;
        ~TRestore() {
            hv::setFormatSettings(formats);
            FilterDateSettings = hv::FormatSettings();
        }
    } restore{saved};
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
    // Every page as the program installs them: the log's hide-future box takes part.
    InstallModules();
    {
        auto form = Shown();
        AddExercise(*form, EncodeDateTime(2026, 12, 15, 7, 0, 0, 0), "Ann", 1);
        // Closing on the chart page makes it the page the next window opens on.
        form->SetActivePage(apChart);
        form.reset();
        frmMain = nullptr;
    }
    // The next start is a new process: its filter settings are not made yet.
    FilterDateSettings = hv::FormatSettings();
    std::unique_ptr<TfrmMain> again;
    // The start must not throw while the chart page builds its filter with settings not yet made.
    ASSERT_NO_THROW(again = Shown());
    EXPECT_EQ(again->ActivePage(), apChart);
    // 14 December 2026 written month first; on failure the whole filter is printed.
    EXPECT_TRUE(again->Tables()->cdsChart->Filter().contains("DateTime >= '12/14/26'")) << again->Tables()->cdsChart->Filter().toStdString();
    again.reset();
    frmMain = nullptr;
}

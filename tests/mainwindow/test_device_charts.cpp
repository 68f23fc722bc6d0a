// The main window's steps for the workout charts: the floating lap and statistics windows,
// zone colours and distance conversion reaching every device chart.
#include "mainwindow/Form_Main.h"
#include "mainwindow/Form_Main_DeviceCharts.h"
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVGarminChart.h"
#include "recordings/HeartStats.h"
#include "recordings/PolarLap.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(DeviceCharts, FloatingWindowsOptionsAndClose) {
    // The hooks and close hook are copied here and put back at the end, so the device chart hooks
    // do not stay installed for later tests.
    const TMainPageHooks saved = TfrmMain::Hooks();
    const auto savedClose = TfrmMain::CloseHook();
    InstallDeviceCharts();
    TMainPageHooks &h = TfrmMain::Hooks();
    h.CreateFloatingWindows();
    ASSERT_TRUE(frmPolarLap);
    ASSERT_TRUE(frmHeartStats);
    TfrmPolarLap *lap = frmPolarLap;
    // A second call must keep the existing lap window rather than make another one.
    h.CreateFloatingWindows();
    EXPECT_EQ(frmPolarLap, lap);   // made once

    THVGarminChart polar, garmin;
    polar.SetRegistryPath("\\Software\\Halvoran\\RV3\\Heart\\Polar");
    garmin.SetRegistryPath("\\Software\\Halvoran\\RV3\\Heart\\Garmin");
    // Only the chart whose registry path ends in Polar should take the miles conversion; the
    // option is set back to false afterwards.
    Options.ConvertPolarToMiles = true;
    h.ApplyDeviceChartOptions();
    EXPECT_TRUE(polar.Convert);
    EXPECT_FALSE(garmin.Convert);
    Options.ConvertPolarToMiles = false;

    const auto before = HeartZoneColours;
    // Index 2 is the third colour passed, blue; the global colours are restored after the check.
    h.SetHeartZoneColours({Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow});
    EXPECT_EQ(HeartZoneColours[2], QColor(Qt::blue));
    HeartZoneColours = before;

    // Calling the close hook with a null argument is expected to clear both floating window
    // pointers.
    TfrmMain::CloseHook()(nullptr);
    EXPECT_FALSE(frmPolarLap);
    EXPECT_FALSE(frmHeartStats);
    TfrmMain::Hooks() = saved;
    TfrmMain::CloseHook() = savedClose;
}

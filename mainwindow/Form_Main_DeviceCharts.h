#pragma once
// The main window's share of the workout charts: the floating lap and statistics windows
// (made once with the window, released when it closes), and the options every device chart
// takes (zone colours, distances in miles, histogram bins, Google Earth options).

class THeartChart;
class THVGarminChart;

// Fills the window's steps for the floating windows and the device charts' options.
void InstallDeviceCharts();
// The device charts that show distances in miles under the options (by their settings key).
void ApplyDeviceChartConversions();
// The histogram bins of the options; a histogram on show is drawn again in them.
void ApplyDistributionOptions(THeartChart &AChart);
// The Google Earth options of the options record (line, camera, program, rewriting).
void ApplyGoogleEarthOptions(THVGarminChart &AChart);

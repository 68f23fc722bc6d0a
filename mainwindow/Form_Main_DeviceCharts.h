#pragma once
// The main window's share of the workout charts: the floating lap and statistics windows
// (made once with the window, released when it closes), and the options every device chart
// takes (zone colours, distances in miles).

// Fills the window's steps for the floating windows and the device charts' options.
void InstallDeviceCharts();
// The device charts that show distances in miles under the options (by their settings key).
void ApplyDeviceChartConversions();

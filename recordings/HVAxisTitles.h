#pragma once
// Vertical-axis titles of the time-series views, named by the quantities on each axis.

class THeartChart;

// In the heart and pedal views, each vertical axis is titled by the quantities the chart's
// active axis settings put on it, in the order "Heart Rate   ", "Speed   ", "Cadence   ",
// "Altitude   ", "Power   "; the other views keep the titles they set.
void SetQuantityAxisTitles(THeartChart &AChart);

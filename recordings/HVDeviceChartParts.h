#pragma once
// Small pieces the device charts of the text exports share (Cateye, HAC4, SRM, Moxy, Suunto).

#include "platform/chart/Chart.h"
#include "recordings/HVHeartChart_Samples.h"

#include <array>
#include <span>

// A line series of AChart in the colour ABGR ($00BBGGRR) on the vertical axis AAxis.
hv::Series &AddDeviceLine(hv::ChartModel &AChart, const QString &ATitle, quint32 ABGR,
                          hv::VertAxisKind AAxis = hv::VertAxisKind::Left);
// Percent of the heart-rate points per zone, each count divided by the points less one, as
// these devices have always shown it; all 0 for fewer than two points.
std::array<double, 6> ZoneSharesOfPoints(std::span<const double> AValues, const THeartRanges &ARanges);

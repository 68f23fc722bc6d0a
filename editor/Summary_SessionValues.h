#pragma once
// What the summaries of the text-export charts (Cateye, HAC4, SRM, Suunto) take alike: the
// session's heart rates, distance (two decimals), average and maximum speed (one decimal)
// and the shares of the five heart-rate zones.

#include "editor/DeviceSummary.h"

template <class TChart>
void TakeSessionValues(TDeviceSummary &ASummary, TChart &AChart) {
    ASummary.AverageHeart = AChart.SessionAvgHR;
    ASummary.MinHeart = AChart.SessionMinHR;
    ASummary.MaxHeart = AChart.SessionMaxHR;
    ASummary.Distance = RoundTo(AChart.SessionDistance, -2);
    ASummary.AverageSpeed = RoundTo(AChart.SessionAvgSpeed, -1);
    ASummary.MaximumSpeed = RoundTo(AChart.SessionMaxSpeed, -1);
    ASummary.HeartZones = {AChart.HeartZone1(), AChart.HeartZone2(), AChart.HeartZone3(), AChart.HeartZone4(),
                           AChart.HeartZone5()};
}

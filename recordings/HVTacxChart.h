#pragma once
// THVTacxChart: the chart of a Tacx trainer's rich-text export (stored as ".tax"). The first
// line of its text carries the start; every entry is plotted.

#include "recordings/HVTrainerChart.h"

class THVTacxChart : public THVTrainerChart {
    Q_OBJECT
public:
    explicit THVTacxChart(QWidget *AOwner = nullptr) : THVTrainerChart(AOwner) {}

protected:
    bool ReadRecording(const QString &AFileName, TTrainerRecording &ARecording) override;
    double RoundSpeed(double AValue) const override { return double(Round(AValue)); }
    double SessionDistanceOf(const std::vector<double> &ADistances) const override;
};

// The start on a Tacx first line; on failure a warning and the current date and time.
TDateTime ParseTacxDateTime(const QString &AText);

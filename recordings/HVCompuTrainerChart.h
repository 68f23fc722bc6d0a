#pragma once
// THVCompuTrainerChart: the chart of a CompuTrainer text export (stored as ".cpt"). The file
// holds no start: its name does. Every hundredth entry is plotted; the statistics and zones
// use them all.

#include "recordings/HVTrainerChart.h"

class THVCompuTrainerChart : public THVTrainerChart {
    Q_OBJECT
public:
    explicit THVCompuTrainerChart(QWidget *AOwner = nullptr) : THVTrainerChart(AOwner) {}

    // The start a file's name carries (folder left out); now when it carries none.
    static TDateTime GetSessionDateTime(const QString &AFileName);

protected:
    bool ReadRecording(const QString &AFileName, TTrainerRecording &ARecording) override;
    int PlotStep() const override { return 100; }
    double RoundSpeed(double AValue) const override { return RoundTo(AValue, -1); }
    double SessionDistanceOf(const std::vector<double> &ADistances) const override;
};

#pragma once
// THVTrainerChart: the frame the CompuTrainer and Tacx charts share. Both read their export
// into six columns (TrainerFiles.h) and show them the same way: six fast-line series on both
// horizontal axes ("Duration" and "Distance" hidden; speed, power, cadence and heart rate on
// the axes of the active settings), times of day on the bottom axis and the distance on the
// top one, heart and power zones, and the statistics the import copies into the editor.

#include "recordings/HVHeartChart.h"
#include "recordings/TrainerFiles.h"

class THVTrainerChart : public THeartChart {
    Q_OBJECT
public:
    explicit THVTrainerChart(QWidget *AOwner = nullptr);

    // ---- statistics of the loaded file -------------------------------------------------------------
    int MinimumHeartRate = 0, AverageHeartRate = 0, MaximumHeartRate = 0;   // rounded
    double AveragePower = 0, MaximumPower = 0, MinimumPower = 0;           // whole watts
    double MaximumSpeed = 0, AverageSpeed = 0, MinimumSpeed = 0;
    double MinimumCadence = 0, AverageCadence = 0, MaximumCadence = 0;     // whole rpm
    double SessionDistance = 0;   // in the file's distance unit
    const TTrainerRecording &Recording() const { return FRecording; }

    // ---- device chart ----------------------------------------------------------------------------------
    bool HasLeftAxisSeries() override { return true; }
    QString FormatTimeLabel(double AValue) override;
    int GetHeartRateSeriesIndex() override { return 5; }
    int GetSpeedSeriesIndex() override { return 2; }
    int GetCadenceSeriesIndex() override { return 4; }
    int GetPowerSeriesIndex() override { return 3; }
    void RefreshChart() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;

    // The top axis reads as the distance at each point.
    void TopAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, QString &ALabelText);

protected:
    // Reads AFileName into ARecording; false when it holds no entries.
    virtual bool ReadRecording(const QString &AFileName, TTrainerRecording &ARecording) = 0;
    // Every how many entries one is plotted.
    virtual int PlotStep() const { return 1; }
    // Speeds are kept to one decimal (CompuTrainer) or whole (Tacx).
    virtual double RoundSpeed(double AValue) const = 0;
    // The session's distance out of the distance column.
    virtual double SessionDistanceOf(const std::vector<double> &ADistances) const = 0;

private:
    void ComputeStatistics();
    void Plot();
    void Empty();
    TTrainerRecording FRecording;
};

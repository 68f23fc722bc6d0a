#pragma once
// THViBikeChart: the chart of an iBike ride file (stored as ".ibk", read by iBikeFile.h):
// speed, power, cadence, heart rate and altitude against time, the distance on the top axis,
// heart and power zones, the ride's statistics in the file's units, the cadence, speed and
// power distributions, and the summary with its telemetry for the upload. For a sport in
// kilometres the plotted speed and altitude are converted; nothing else is.

#include "recordings/HVHeartChart.h"
#include "recordings/iBikeFile.h"

class THViBikeChart : public THeartChart {
    Q_OBJECT
public:
    explicit THViBikeChart(QWidget *AOwner = nullptr);

    // ---- statistics of the loaded ride, in the file's units -------------------------------------------
    int AverageHeartRate = 0, MinimumHeartRate = 0, MaximumHeartRate = 0;
    double Distance = 0;
    double AverageSpeed = 0, MaximumSpeed = 0;
    double AveragePower = 0, MaximumPower = 0;
    double AverageEnergy = 0;   // never computed
    double TotalEnergy = 0;
    double SpeedRollingAverage() const { return FSpeedRollingAverage; }
    int AltitudeAverage() const { return FAltitudeAverage; }
    int AltitudeMaximum() const { return FAltitudeMaximum; }
    int AltitudeMinimum() const { return FAltitudeMinimum; }
    int AltitudeAscent() const { return FAltitudeAscent; }
    int TemperatureAverage() const { return FTemperatureAverage; }
    int TemperatureMaximum() const { return FTemperatureMaximum; }
    int TemperatureMinimum() const { return FTemperatureMinimum; }
    double SessionMinCadence() const { return FMinimumCadence; }
    double SessionAvgCadence() const { return FAverageCadence; }
    double SessionMaxCadence() const { return FMaximumCadence; }
    TDateTime ExerciseDateTime = 0;
    const TiBikeRide &Ride() const { return FRide; }

    // ---- device chart ----------------------------------------------------------------------------------
    bool HasLeftAxisSeries() override { return true; }
    int GetHeartRateSeriesIndex() override { return 5; }
    int GetSpeedSeriesIndex() override { return 0; }
    int GetAltitudeSeriesIndex() override { return 6; }
    int GetCadenceSeriesIndex() override { return 4; }
    int GetPowerSeriesIndex() override { return 2; }
    void RefreshChart() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFileName) override;

    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, QString &AText);

private:
    void ResetStatistics();
    void ComputeStatistics();
    void Plot();
    void PlotTimeSeries();
    void FillViewSeries();
    TiBikeRide FRide;
    double FSpeedFactor = 1, FAltitudeFactor = 1;
    double FSpeedRollingAverage = 0;
    int FAltitudeAverage = 0, FAltitudeMaximum = 0, FAltitudeMinimum = 0, FAltitudeAscent = 0;
    int FTemperatureAverage = 0, FTemperatureMaximum = 0, FTemperatureMinimum = 0;
    double FMinimumCadence = 0, FAverageCadence = 0, FMaximumCadence = 0;
    int FSampleRate = 1;   // plotting step
    int FViewRange = 10;   // the bin width of the distribution on screen
};

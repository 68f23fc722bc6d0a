#pragma once
// TChartSuunto: the device chart of a Suunto .sdf file: altitude, heart rate, speed and
// distance with lap marks and the exercise's target-zone lines, the lap table, the time in
// the target zone and the session's statistics, and the speed distribution and lap views.
// The file is read by ReadSuuntoFile (SuuntoFile.h); Convert shows miles, mph and feet.

#include "recordings/HVHeartChart.h"
#include "recordings/SuuntoFile.h"

class TChartSuunto : public THeartChart {
    Q_OBJECT
public:
    explicit TChartSuunto(QWidget *AOwner = nullptr);

    // The summary of the file (not of the visible range).
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    int SessionMaxAltitude = 0, SessionMinAltitude = 0, SessionAvgAltitude = 0;
    double SessionDistance = 0;
    double SessionMaxTemp = 0, SessionMinTemp = 0, SessionAvgTemp = 0;
    double SessionMaxSpeed = 0, SessionMinSpeed = 0, SessionAvgSpeed = 0;
    double SessionInZone = 0, SessionAboveZone = 0, SessionBelowZone = 0;   // percent
    double SessionEnergy = 0;
    QString Version() const { return FVersion; }
    int Interval() const { return FInterval; }
    const TSuuntoData &Data() const { return FData; }

    // The five series of the heart view (altitude, heart rate, speed, distance, laps) and
    // the axes they stand on, from the active display settings.
    void CreateSeries();

    void Loaded() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void DrawZoneOverlays(QPainter &ACanvas) override;
    QString FormatTimeLabel(double AValue) override;
    int GetHeartRateSeriesIndex() override { return 1; }
    int GetSpeedSeriesIndex() override { return 2; }
    int GetAltitudeSeriesIndex() override { return 0; }
    int GetLapSeriesIndex() override { return 4; }
    void RefreshChart() override;
    void ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                     int AX, int AY) override;
    // The target zone's upper and lower heart rate as lines across the exercise, with small
    // triangles at their ends pointing into the zone.
    void DrawExerciseLimits(QPainter &ACanvas) override;

    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double AValue, QString &AText);

private:
    void PlotHeartView();
    void FillViewSeries();
    void SetAxisTitles();
    TSuuntoData FData;
    QString FVersion;
    int FInterval = 0;
    int FViewRange = 10;   // the bin width the histogram in view was built with
};

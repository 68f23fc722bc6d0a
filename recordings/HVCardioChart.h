#pragma once
// TChartCardio: the device chart of the raw heart-rate file (".raw"), written by the manual
// heart-rate entry and the online download. It plots the heart rate (and in the multi-value
// layout altitude, power, speed, cadence and distance), computes zones and session values and
// summarises the file. The file is read by ParseCardioLines (CardioFile.h).

#include "recordings/CardioFile.h"
#include "recordings/HVHeartChart.h"

class TChartCardio : public THeartChart {
    Q_OBJECT
public:
    explicit TChartCardio(QWidget *AOwner = nullptr);

    // ---- session values of the file last loaded (after smoothing) -----------------------------------
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    double SessionDistance = 0;
    double SessionMaxSpeed = 0, SessionMinSpeed = 0, SessionAvgSpeed = 0;
    double SessionMaxPower = 0, SessionMinPower = 0, SessionAvgPower = 0;
    double SessionMaxCadence = 0, SessionMinCadence = 0, SessionAvgCadence = 0;
    int SessionMaxAltitude = 0, SessionMinAltitude = 0, SessionAvgAltitude = 0;
    const TCardioFile &Data() const { return FData; }

    // ---- device chart ----------------------------------------------------------------------------------
    QString FormatTimeLabel(double AValue) override;
    void RefreshChart() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    // Null (after the message) when the file does not read.
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFilename) override;


private:
    void ClearStatistics();
    hv::Series &HeartSeries();
    TCardioFile FData;
};

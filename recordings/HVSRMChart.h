#pragma once
// TChartSRM: the device chart of an SRM text export (.srm in the heart-files folder): heart
// rate, power, cadence and speed against the elapsed time, the session's statistics and the
// time in heart-rate zones. The file is read by ReadSRMFile (SRMFile.h).

#include "recordings/HVHeartChart.h"
#include "recordings/SRMFile.h"

class TChartSRM : public THeartChart {
    Q_OBJECT
public:
    explicit TChartSRM(QWidget *AOwner = nullptr);

    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    double SessionDistance = 0;
    double SessionAvgSpeed = 0, SessionMaxSpeed = 0, SessionMinSpeed = 0;
    double SessionMaxPower = 0, SessionAvgPower = 0, SessionMinPower = 0;
    double SessionAvgCadence = 0, SessionMinCadence = 0, SessionMaxCadence = 0;
    const TSRMData &Data() const { return FData; }

    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    QString FormatTimeLabel(double AValue) override;
    void RefreshChart() override {}

private:
    TSRMData FData;
};

#pragma once
// TChartHAC4: the device chart of a HAC4 text export (.txt in the heart-files folder):
// altitude, heart rate, speed and temperature every 20 seconds against minutes, heart-rate
// zones and the session's statistics. The file is read by ReadHAC4File (HAC4File.h); values
// are shown in the file's own units.

#include "recordings/HAC4File.h"
#include "recordings/HVHeartChart.h"

class TChartHAC4 : public THeartChart {
    Q_OBJECT
public:
    explicit TChartHAC4(QWidget *AOwner = nullptr);

    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    int SessionMaxAltitude = 0, SessionMinAltitude = 0, SessionAvgAltitude = 0;
    double SessionMaxSpeed = 0, SessionMinSpeed = 0, SessionAvgSpeed = 0;
    double SessionMaxTemp = 0, SessionMinTemp = 0, SessionAvgTemp = 0;
    double SessionDistance = 0;
    const THAC4Data &Data() const { return FData; }

    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    int GetHeartRateSeriesIndex() override { return 1; }
    void RefreshChart() override {}

private:
    THAC4Data FData;
};

#pragma once
// TChartCateye: the device chart of a Cateye export (.cat in the heart-files folder): heart
// rate, speed, cadence and distance against the elapsed time, heart-rate zones and the
// session's statistics. The file is read by ReadCateyeFile (CateyeFile.h); values are shown
// in the file's own units.

#include "recordings/CateyeFile.h"
#include "recordings/HVHeartChart.h"

class TChartCateye : public THeartChart {
    Q_OBJECT
public:
    explicit TChartCateye(QWidget *AOwner = nullptr);

    double SessionAvgSpeed = 0, SessionMaxSpeed = 0, SessionDistance = 0;
    int SessionMaxHR = 0, SessionMinHR = 0, SessionAvgHR = 0;
    int SessionMaxCadence = 0, SessionMinCadence = 0, SessionAvgCadence = 0;
    QString Athlete;   // kept for the owner
    const TCateyeData &Data() const { return FData; }

    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    QString FormatTimeLabel(double AValue) override;
    void RefreshChart() override {}
    // Top-axis labels of a series' points show the distance at that point.
    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double AValue, QString &AText);

private:
    TCateyeData FData;
};

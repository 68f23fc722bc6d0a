#pragma once
// TChartMoxy: the device chart of a Moxy monitor export (.mox in the heart-files folder):
// muscle oxygen saturation (SmO2, left axis) and total haemoglobin (THb, right axis) against
// the time of day, with notes. No heart rate, zones or laps. The file is read by
// ReadMoxyFile (MoxyFile.h).

#include "recordings/HVHeartChart.h"
#include "recordings/MoxyFile.h"

class TChartMoxy : public THeartChart {
    Q_OBJECT
public:
    explicit TChartMoxy(QWidget *AOwner = nullptr);

    const TMoxyData &Data() const { return FData; }

    void Loaded() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    QString FormatTimeLabel(double AValue) override;
    // Reads the file again (nothing while refreshing is locked, the chart is hidden or no
    // file was loaded).
    void RefreshChart() override;

private:
    void ApplyMoxyLook();
    TMoxyData FData;
};

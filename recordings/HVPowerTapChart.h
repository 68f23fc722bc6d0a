#pragma once
// THVPowerTapChart: the device chart of a PowerTap power meter's CSV export (stored as
// ".tap"; Kettler exports are converted into the same layout). One series per column against
// the minutes, heart-rate and power zones, session statistics and energy, and the summary
// for the importers. The file is read by ParsePowerTapLines (PowerTapFile.h).

#include "recordings/HVHeartChart.h"
#include "recordings/PowerTapFile.h"

class QMenu;

// The top axis label of a chart whose series ADistanceSeries holds the distance: at a
// series' point it shows the distance there.
void DistanceAxisLabel(THeartChart &AChart, int ADistanceSeries, hv::Axis &AAxis, hv::Series *ASeries,
                       int AValueIndex, QString &AText);

class THVPowerTapChart : public THeartChart {
    Q_OBJECT
public:
    explicit THVPowerTapChart(QWidget *AOwner = nullptr);
    ~THVPowerTapChart() override;

    // ---- session values of the file last loaded -------------------------------------------------
    int AverageHeartRate = 0, MinimumHeartRate = 0, MaximumHeartRate = 0;   // never below 0
    double Distance = 0;                       // one decimal
    double AverageSpeed = 0, MaximumSpeed = 0; // one decimal
    double AveragePower = 0, MaximumPower = 0; // one decimal
    double TotalEnergy = 0;                    // kJ
    double AverageEnergy = 0;                  // kJ a minute, one decimal
    double AverageAltitude = 0, MinimumAltitude = 0, MaximumAltitude = 0, ClimbedAltitude = 0;
    TDateTime ExerciseDateTime = 0;
    double SessionMinCadence() const { return FMinimumCadence; }
    double SessionAvgCadence() const { return FAverageCadence; }
    double SessionMaxCadence() const { return FMaximumCadence; }
    // Every SampleRate-th row is plotted (at least 1).
    int SampleRate() const { return FSampleRate; }
    QMenu *Popup() const { return FPopup; }
    const TPowerTapFile &Data() const { return FData; }

    // Starts read from names: a stored "yymmdd_hhmmss" name, and the name PowerTap gave.
    static TDateTime GetSessionDateTimeFromFileName(const QString &AFileName) {
        return ::GetSessionDateTimeFromFileName(AFileName);
    }
    static TDateTime GetSessionDateTimeFromOriginalFileName(const QString &AFileName) {
        return ::GetSessionDateTimeFromOriginalFileName(AFileName);
    }

    // ---- device chart ----------------------------------------------------------------------------------
    bool HasLeftAxisSeries() override { return true; }
    int GetHeartRateSeriesIndex() override { return 6; }
    int GetSpeedSeriesIndex() override { return 2; }
    int GetAltitudeSeriesIndex() override { return 8; }
    int GetCadenceSeriesIndex() override { return 5; }
    int GetPowerSeriesIndex() override { return 3; }
    void RefreshChart() override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void LoadDeviceSettings() override;
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFilename) override;

    // The popup's commands: 1 zoom in, 2 zoom out, 3 restore, 10 + k show or hide series k.
    void PopupClick(int ATag, bool AChecked);
    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double AValue, QString &AText);

private:
    void ClearStatistics();
    void SetAxisTitles();
    void Fail();
    QMenu *FPopup = nullptr;
    int FSampleRate = 1;
    double FMinimumCadence = 0, FAverageCadence = 0, FMaximumCadence = 0;
    TPowerTapFile FData;
};

#pragma once
// TPolarChart: the device chart of Polar heart-rate files (.hrm). It plots one file (altitude,
// heart rate, speed, cadence, power, distance, lap marks, temperature, pedal index and
// balance) with the exercise's target limits, overlays the heart-rate curves of several
// files, writes edited lap distances back into the file and summarises a stored file for the
// upload. The file is read by ReadPolarFile (PolarFile.h).

#include "recordings/HVHeartChart.h"
#include "recordings/PolarFile.h"

class TPolarChart : public THeartChart {
    Q_OBJECT
public:
    explicit TPolarChart(QWidget *AOwner = nullptr);
    ~TPolarChart() override;

    // ---- the file as read ------------------------------------------------------------------------------
    bool IsHeartRecorded() const { return FData.IsHeartRecorded; }
    bool IsSpeedRecorded() const { return FData.IsSpeedRecorded; }
    bool IsAltitudeRecorded() const { return FData.IsAltitudeRecorded; }
    bool IsCadenceRecorded() const { return FData.IsCadenceRecorded; }
    bool IsPowerRecorded() const { return FData.IsPowerRecorded; }
    bool IsPedalIndexRecorded() const { return FData.IsPedalIndexRecorded; }
    bool IsPedalBalanceRecorded() const { return FData.IsPedalBalanceRecorded; }
    bool IsMetric() const { return FData.IsMetric; }
    int Version() const { return FData.Version; }
    int Monitor() const { return FData.Monitor; }
    double Distance() const { return FData.Distance; }
    int HeartAverage() const { return FData.HeartAverage; }
    int HeartMaximum() const { return FData.HeartMaximum; }
    int HeartMinimum() const { return FData.HeartMinimum; }
    double SpeedAverage() const { return FData.SpeedAverage; }
    double SpeedRollingAverage() const { return FData.SpeedRollingAverage; }
    double SpeedMaximum() const { return FData.SpeedMaximum; }
    double SpeedMinimum() const { return FData.SpeedMinimum; }
    int CadenceAverage() const { return FData.CadenceAverage; }
    int CadenceMaximum() const { return FData.CadenceMaximum; }
    int CadenceMinimum() const { return FData.CadenceMinimum; }
    int AltitudeAverage() const { return FData.AltitudeAverage; }
    int AltitudeMaximum() const { return FData.AltitudeMaximum; }
    int AltitudeMinimum() const { return FData.AltitudeMinimum; }
    int AltitudeAscent() const { return FData.AltitudeAscent; }
    int PedalIndexAverage() const { return FData.PedalIndexAverage; }
    int PedalIndexMaximum() const { return FData.PedalIndexMaximum; }
    int PedalIndexMinimum() const { return FData.PedalIndexMinimum; }
    int PedalBalanceAverage() const { return FData.PedalBalanceAverage; }
    int PedalBalanceMaximum() const { return FData.PedalBalanceMaximum; }
    int PedalBalanceMinimum() const { return FData.PedalBalanceMinimum; }
    int TemperatureAverage() const { return FData.TemperatureAverage; }
    int TemperatureMaximum() const { return FData.TemperatureMaximum; }
    int TemperatureMinimum() const { return FData.TemperatureMinimum; }
    double LapAverage() const { return FData.LapAverage; }
    double LapMaximum() const { return FData.LapMaximum; }
    double LapMinimum() const { return FData.LapMinimum; }
    TDateTime ExerciseDate() const { return FData.ExerciseDate; }
    TDateTime ExerciseTime() const { return FData.ExerciseTime; }
    int SampleRate() const { return FData.SampleRate; }
    int EnergyUsed() const { return FData.EnergyUsed; }
    // Where the first, second and third limit set end.
    TDateTime Swap1() const { return FData.Swap1; }
    TDateTime Swap2() const { return FData.Swap2; }
    TDateTime Swap3() const { return FData.Swap3; }
    const TPolarFile &Data() const { return FData; }
    // The files overlaid by the last LoadFiles (empty after a LoadFile).
    const QStringList &OverlayFiles() const { return FFiles; }

    // ---- switches (stored only) -------------------------------------------------------------------------
    bool ShowHeart = false, ShowSpeed = false, ShowAltitude = false, ShowCadence = false, ShowPower = false,
         ShowTemperature = false, ShowPedalIndex = false, ShowPedalBalance = false;
    bool Show3D() const { return FShow3D; }
    void SetShow3D(bool AValue);

    // ---- device chart --------------------------------------------------------------------------------
    void ShowOptions() {}
    // The ten series of the heart and pedal views, in their fixed order.
    void CreateSeries();
    void CreateComparisonSeries(int N);
    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double AValue, QString &AText);

    void DrawZoneOverlays(QPainter &ACanvas) override;
    QString FormatTimeLabel(double AValue) override;
    int GetHeartRateSeriesIndex() override { return 1; }
    int GetSpeedSeriesIndex() override { return 2; }
    int GetAltitudeSeriesIndex() override { return 0; }
    int GetCadenceSeriesIndex() override { return 3; }
    int GetTemperatureSeriesIndex() override { return 7; }
    int GetPowerSeriesIndex() override { return 4; }
    int GetLapSeriesIndex() override { return 6; }
    int GetPedalIndexSeriesIndex() override { return 8; }
    int GetPedalBalanceSeriesIndex() override { return 9; }
    void RefreshChart() override;
    void ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                     int AX, int AY) override;
    void DrawExerciseLimits(QPainter &ACanvas) override;
    void SaveLapDistances(std::span<const double> ADistances) override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void LoadFiles(const QStringList &AFiles) override;
    void ResetChart() override;
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFilename) override;

    // The sound-link variants of the current options (read at every load).
    static void ReadSoundLinkVariants(bool &AF6, bool &ARS200);
    // At most this many field boxes of one load are shown (a damaged file would give one per row).
    static constexpr int MaxFieldBoxes = 10;

private:
    void ShowBoxes(const TPolarBoxes &ABoxes, bool ARefused);
    void PlotTimeSeries();
    void FillViewSeries();
    void SetAxisTitles();
    void DrawLimitLine(QPainter &ACanvas, int ALimit, bool AUpper, TDateTime AStart, TDateTime AEnd);
    // The histogram's bin width in use (a zero setting takes the view's default).
    int ViewRange() const;

    TPolarFile FData;
    bool FShow3D = false;
};

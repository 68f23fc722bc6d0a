#pragma once
// THVGarminChart: the device chart of the program's own recording file (.gf3), and so of
// every FIT, TCX, history, GPX, PWX, Polar XML and FBE recording converted into it. It plots
// one file (altitude, heart rate, cadence, speed, power and lap marks, in the sport's speed
// unit), overlays the heart-rate curves of several files, writes edited lap distances back
// into the file, gives the file's positions for the route map and summarises a file for the
// importers. The file is read by ReadHeartDataFile (HeartDataFile.h).

#include "recordings/HVHeartChart.h"
#include "recordings/GoogleEarthKml.h"
#include "recordings/HeartDataFile.h"
#include "recordings/HVGarminHistory.h"

#include <memory>

class THVGarminChart : public THeartChart {
    Q_OBJECT
public:
    explicit THVGarminChart(QWidget *AOwner = nullptr);

    // ---- the file as read (not the visible range); speeds in metres per second ----------------
    int SessionMinHR() const { return FData.SessionMinHR; }
    int SessionAvgHR() const { return FData.SessionAvgHR; }
    int SessionMaxHR() const { return FData.SessionMaxHR; }
    int SessionMinAltitude() const { return FData.SessionMinAltitude; }
    int SessionAvgAltitude() const { return FData.SessionAvgAltitude; }
    int SessionMaxAltitude() const { return FData.SessionMaxAltitude; }
    int SessionClimbedAltitude() const { return FData.SessionClimbedAltitude; }
    int SessionMinCadence() const { return FData.SessionMinCadence; }
    int SessionAvgCadence() const { return FData.SessionAvgCadence; }
    int SessionMaxCadence() const { return FData.SessionMaxCadence; }
    int SessionCalories() const { return FData.SessionCalories; }
    double SessionDistance() const { return FData.SessionDistance; }   // metres
    QString SessionSport() const { return FData.SessionSport; }
    double SessionAvgSpeed() const { return FData.SessionAvgSpeed; }
    double SessionMaxSpeed() const { return FData.SessionMaxSpeed; }
    double SessionRollingSpeed() const { return FData.SessionRollingSpeed; }
    QString SessionComment() const { return FData.SessionComment; }
    bool ContainsGPSData() const { return FData.ContainsGPSData; }
    QString OtherSport;
    // Which names the sessions of a history import may not replace (see TGarminHistory).
    THeartFileTaken HeartFileTaken;
    const THeartData &Data() const { return FData; }

    // ---- Google Earth settings (the options key; LoadDeviceSettings reads them) ------------------
    bool GEForceRewrite = false;
    bool GELookAtStart = true;
    int GELineColor = 65280;   // $00BBGGRR
    int GELineWidth = 2;
    int GELineOpacity = 50;    // percent
    int GEBearing = 0;
    int GETilt = 45;
    int GERange = 2000;        // metres
    QString GELocation = QStringLiteral("C:\\Program Files\\Google\\Google Earth\\googleearth.exe");

    // ---- Google Earth (HVGarminChart_Earth.cpp) ----------------------------------------------------
    // Writes the route of a stored heart file (a name in the heart-files folder) as KML beside
    // it, unless that file exists and GEForceRewrite is off, and opens it: with GELocation when
    // that program exists, else with the desktop's handler.
    void ExportToGoogleEarth(const QString &AFileName, const QString &ASport, const QString &AAthlete,
                             TDateTime ADateTime, TRouteType ARouteType, TRouteExtrudeType ARouteExtrudeType,
                             bool APointsOfInterest);
    // The KML file of a stored heart file, or "" when it would lie outside the heart-files folder.
    static QString KmlFileName(const QString &AFileName);

    // From metres per second to the speed unit of ASport's distance unit.
    static double SpeedFactor(const QString &ASport);
    // From ASport's distance unit to metres.
    static double DistanceToMetres(const QString &ASport);

    // The positions of a stored heart file (a name in the heart-files folder) as
    // "latitude,longitude" texts as written: the first, then at most one a minute.
    QStringList GetLatLng(const QString &AFileName);
    // The Sport attribute of a TCX text's first Activity ("Biking" becomes "Cycling").
    static QString GetTCXSport(const QString &AText);

    // ---- device chart --------------------------------------------------------------------------------
    QString FormatTimeLabel(double AValue) override;
    int GetHeartRateSeriesIndex() override { return 1; }
    int GetSpeedSeriesIndex() override { return 3; }
    int GetAltitudeSeriesIndex() override { return 0; }
    int GetCadenceSeriesIndex() override { return 2; }
    int GetPowerSeriesIndex() override { return 4; }
    int GetLapSeriesIndex() override { return 5; }
    void RefreshChart() override;
    void ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                     int AX, int AY) override;
    void LoadDeviceSettings() override;
    void SaveLapDistances(std::span<const double> ADistances) override;
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override;
    void LoadFiles(const QStringList &AFiles) override;
    std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFileName) override;
    std::unique_ptr<THeartDataObject> AgentTelemetry(const QString &AFileName) override;

    void ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double AValue, QString &AText);

    // ---- Garmin history and TCX files (HVGarminChart_History.cpp) ----------------------------------
    // Lists the sessions of a ".hst" or ".tcx" file in the selector (with AAgent only when one
    // is new, and then without asking), converts the chosen ones into the heart-files folder
    // and returns their full paths in start-time order. With ASingleExercise only the first is
    // converted; unless AUploader the chart ends showing the last one.
    QStringList SelectSession(const QString &AFileName, const QString &AAthlete, bool ASingleExercise, bool AUploader,
                              bool AAgent);
    // Fills the session table from the file; a file that does not split shows the
    // unsupported-file message (the sessions found before stay) and gives false.
    bool SplitHistoryFile(const QString &AFileName, const QString &AAthlete);
    TGarminHistory &History();

private:
    std::unique_ptr<TGarminHistory> FHistoryFile;

    void PlotTimeSeries(double ASpeedFactor);
    void FillViewSeries(double ASpeedFactor);
    void ComputeTimeInZones();
    THeartData FData;
    int FViewRange = 10;   // the bin width the histogram in view was built with
};

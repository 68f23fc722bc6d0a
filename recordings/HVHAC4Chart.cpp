/*
 * Builds a chart whose series indices come from the order they are added: altitude as an area on
 * the right axis, then heart rate, speed and temperature lines. LoadFile lets the base reset its
 * state, loads the athlete's zones for the sport and the chart's date, and clears the four series.
 * It then reads the file and copies its statistics whatever the read gave. Only a full read fills
 * the series and works out heart-zone shares.
 */
#include "recordings/HVHAC4Chart.h"

#include "foundation/HVUtilities_Skins.h"
#include "recordings/HVDeviceChartParts.h"

TChartHAC4::TChartHAC4(QWidget *AOwner) : THeartChart(AOwner) {
    SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Ciclo"));
    AllowHeart = AllowSpeed = AllowAltitude = AllowZones = AllowTrainingZones = true;
    hv::Series &altitude = AddSeries(hv::SeriesType::Area, QStringLiteral("Altitude"));
    altitude.Color = ColorFromBGR(0x008000);
    altitude.VertAxis = hv::VertAxisKind::Right;
    altitude.UseOrigin = false;
    // Heart rate is the second series added, index 1, which GetHeartRateSeriesIndex returns.
    AddDeviceLine(*this, QStringLiteral("Heart Rate"), 0x0000FF);
    AddDeviceLine(*this, QStringLiteral("Speed"), 0xFF0000);
    // Temperature is added inactive, so it is hidden until switched on.
    AddDeviceLine(*this, QStringLiteral("Temperature"), 0x808080).Active = false;
    BottomAxis().Title = QStringLiteral("Time (minutes)");
    LeftAxis().Title = QStringLiteral("Heart Rate - Speed");
    RightAxis().Title = QStringLiteral("Altitude");
    TopAxis().Title = QStringLiteral("Distance");
}

void TChartHAC4::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    // The ranges are loaded before the read, so ZoneSharesOfPoints below has them.
    LoadAthleteZones(AName, ASport, Date());

    hv::UpdatesLock lock(this);
    // Only the first four series are cleared, and only those that exist.
    for (int i = 0; i < SeriesCount() && i < 4; ++i)
        SeriesAt(i).Clear();
    const bool read = ReadHAC4File(AFileName, FData);
    SessionMaxHR = FData.SessionMaxHR;
    SessionMinHR = FData.SessionMinHR;
    SessionAvgHR = FData.SessionAvgHR;
    SessionMaxAltitude = FData.SessionMaxAltitude;
    SessionMinAltitude = FData.SessionMinAltitude;
    SessionAvgAltitude = FData.SessionAvgAltitude;
    SessionMaxSpeed = FData.SessionMaxSpeed;
    SessionMinSpeed = FData.SessionMinSpeed;
    SessionAvgSpeed = FData.SessionAvgSpeed;
    SessionMaxTemp = FData.SessionMaxTemp;
    SessionMinTemp = FData.SessionMinTemp;
    SessionAvgTemp = FData.SessionAvgTemp;
    SessionDistance = FData.SessionDistance;
    ExerciseDuration = FData.Duration;
    if (!read) {
        // The statistics keep what the read reached; no zone shares of another file stay.
        FZones.fill(0);
        SetHeartZoneValues();
        const THAC4Data &d = FData;
        // Any nonzero statistic shows that the read got somewhere; the file counts as refused only
        // when all of them are zero.
        const bool kept = d.SessionMaxHR != 0 || d.SessionMinHR != 0 || d.SessionAvgHR != 0 ||
                          d.SessionMaxAltitude != 0 || d.SessionMinAltitude != 0 || d.SessionAvgAltitude != 0 ||
                          d.SessionMaxSpeed != 0 || d.SessionMinSpeed != 0 || d.SessionAvgSpeed != 0 ||
                          d.SessionMaxTemp != 0 || d.SessionMinTemp != 0 || d.SessionAvgTemp != 0 ||
                          d.SessionDistance != 0;
        ShowUnsupportedFile(!kept);
        return;
    }
    if (SeriesCount() >= 4) {
        // This order must match the order in which the constructor added the series.
        const std::vector<double> *values[4] = {&FData.Altitude, &FData.HeartRate, &FData.Speed, &FData.Temperature};
        for (int i = 0; i < 4; ++i)
            SeriesAt(i).AddArray(FData.Minute, *values[i]);
    }
    FZones = ZoneSharesOfPoints(FData.HeartRate, FRanges);
    SetHeartZoneValues();
    Invalidate();
}

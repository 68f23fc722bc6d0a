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
    AddDeviceLine(*this, QStringLiteral("Heart Rate"), 0x0000FF);
    AddDeviceLine(*this, QStringLiteral("Speed"), 0xFF0000);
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
    LoadAthleteZones(AName, ASport, Date());

    hv::UpdatesLock lock(this);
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
    if (!read) {
        ShowUnsupportedFile();
        return;
    }
    ExerciseDuration = FData.Duration;
    if (SeriesCount() >= 4) {
        const std::vector<double> *values[4] = {&FData.Altitude, &FData.HeartRate, &FData.Speed, &FData.Temperature};
        for (int i = 0; i < 4; ++i)
            SeriesAt(i).AddArray(FData.Minute, *values[i]);
    }
    FZones = ZoneSharesOfPoints(FData.HeartRate, FRanges);
    SetHeartZoneValues();
    Invalidate();
}

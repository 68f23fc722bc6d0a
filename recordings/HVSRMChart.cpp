/*
 * Plots a text export's heart rate, power, cadence and speed as four series created once in the
 * constructor, against elapsed time on a date-time bottom axis. LoadFile clears and refills those
 * series from whatever ReadSRMFile delivered, even when the read fails. It copies the session
 * statistics and computes heart-rate zone shares only when the read succeeds.
 */
#include "recordings/HVSRMChart.h"

#include "recordings/HVDeviceChartParts.h"

// The series order is 0 heart rate, 1 power on the right axis, 2 cadence, 3 speed. LoadFile fills
// them by position in the same order.
TChartSRM::TChartSRM(QWidget *AOwner) : THeartChart(AOwner) {
    SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\SRM"));
    AllowHeart = AllowPower = AllowCadence = AllowSpeed = AllowZones = AllowTrainingZones = true;
    AddDeviceLine(*this, QStringLiteral("Heart Rate"), 0x0000FF);
    AddDeviceLine(*this, QStringLiteral("Power"), 0x808080, hv::VertAxisKind::Right);
    AddDeviceLine(*this, QStringLiteral("Cadence"), 0x800080);
    AddDeviceLine(*this, QStringLiteral("Speed"), 0xFF0000);
    LeftAxis().Title = QStringLiteral("Heart Rate Cadence Speed");
    LeftAxis().SetMinMax(0, 220);
    RightAxis().Title = QStringLiteral("Power");
    BottomAxis().Title = QStringLiteral("Duration");
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
}

QString TChartSRM::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

void TChartSRM::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SessionDistance = 0;
    // The session time is taken as the current time, and the athlete's zones are loaded for it.
    SessionDateTime = Now();
    LoadAthleteZones(AName, ASport, SessionDateTime);

    hv::UpdatesLock lock(this);
    // Only the four device series are cleared; the bound of 4 keeps any further series untouched.
    for (int i = 0; i < SeriesCount() && i < 4; ++i)
        SeriesAt(i).Clear();
    const bool read = ReadSRMFile(AFileName, FData);
    if (SeriesCount() >= 4) {
        const std::vector<double> *values[4] = {&FData.HeartRate, &FData.Power, &FData.Cadence, &FData.Speed};
        for (int i = 0; i < 4; ++i)
            SeriesAt(i).AddArray(FData.Time, *values[i]);
    }
    ExerciseDuration = FData.Duration;
    SessionDistance = FData.SessionDistance;
    Invalidate();
    // On a failed read every statistic is zeroed. ShowUnsupportedFile is told whether no sample
    // times were read at all.
    if (!read) {
        // The points read before the damage stay; no statistics or zone shares are worked out,
        // so none of another file's remain either.
        SessionAvgHR = SessionMaxHR = SessionMinHR = 0;
        SessionAvgPower = SessionMaxPower = SessionMinPower = 0;
        SessionAvgCadence = SessionMaxCadence = SessionMinCadence = 0;
        SessionAvgSpeed = SessionMaxSpeed = SessionMinSpeed = 0;
        FSessionAvgPower = FSessionMaxPower = FSessionMinPower = 0;
        FZones.fill(0);
        SetHeartZoneValues();
        ShowUnsupportedFile(FData.Time.empty());
        return;
    }
    SessionAvgHR = FData.SessionAvgHR;
    SessionMaxHR = FData.SessionMaxHR;
    SessionMinHR = FData.SessionMinHR;
    SessionAvgPower = FData.SessionAvgPower;
    SessionMaxPower = FData.SessionMaxPower;
    SessionMinPower = FData.SessionMinPower;
    SessionAvgCadence = FData.SessionAvgCadence;
    SessionMaxCadence = FData.SessionMaxCadence;
    SessionMinCadence = FData.SessionMinCadence;
    SessionAvgSpeed = FData.SessionAvgSpeed;
    SessionMaxSpeed = FData.SessionMaxSpeed;
    SessionMinSpeed = FData.SessionMinSpeed;
    // The int copies truncate, so an average power of 245.8 becomes 245.
    FSessionAvgPower = int(SessionAvgPower);
    FSessionMaxPower = int(SessionMaxPower);
    FSessionMinPower = int(SessionMinPower);
    // A single data line shows with every zone 0 (the shares divide by the points less one).
    FZones = ZoneSharesOfPoints(FData.HeartRate, FRanges);
    SetHeartZoneValues();
}

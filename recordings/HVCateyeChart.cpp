/*
 * TChartCateye builds four fixed series in the constructor (heart rate 0, speed 1 on the right and
 * top axes, cadence 2 and an inactive distance 3). LoadFile fills them from ReadCateyeFile, copies
 * the reader's session statistics and computes the heart-rate zone shares. Top-axis labels show
 * the distance at the labelled point.
 */
#include "recordings/HVCateyeChart.h"

#include "recordings/HVDeviceChartParts.h"

TChartCateye::TChartCateye(QWidget *AOwner) : THeartChart(AOwner) {
    SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Cateye"));
    AllowHeart = AllowSpeed = AllowCadence = AllowZones = AllowTrainingZones = true;
    AddDeviceLine(*this, QStringLiteral("Heart Rate"), 0x0000FF);
    hv::Series &speed = AddDeviceLine(*this, QStringLiteral("Speed"), 0x008000, hv::VertAxisKind::Right);
    speed.HorizAxisTop = true;
    AddDeviceLine(*this, QStringLiteral("Cadence"), 0x800080);
    // The distance series is inactive: it only supplies the top-axis labels.
    AddDeviceLine(*this, QStringLiteral("Distance"), 0xC0DCC0).Active = false;
    LeftAxis().SetMinMax(0, 220);
    RightAxis().SetMinMax(0, 220);
    // The right axis has the same 0 to 220 range as the left but shows no labels.
    RightAxis().LabelsVisible = false;
    for (hv::Axis *axis : {&BottomAxis(), &TopAxis()}) {
        axis->DateTime = true;
        axis->DateTimeFormat = QStringLiteral("h:mm:ss");
    }
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
}

// Time labels use two-digit hours, unlike the axes' "h:mm:ss".
QString TChartCateye::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

void TChartCateye::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double, QString &AText) {
    // Leaves AText unchanged unless it is the top axis, a series is given, all four series exist
    // and the index lies within the distance series.
    if (&AAxis != &TopAxis() || !ASeries || SeriesCount() < 4 || AValueIndex < 0 ||
        AValueIndex >= SeriesAt(3).Count())
        return;
    // The distance at that index with one decimal, padded by a space on each side: 12.345 gives "
    // 12.3 ".
    AText = FormatDot(QStringLiteral(" %3.1f "), {SeriesAt(3).Y(AValueIndex)});
}

void TChartCateye::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    // Now is kept when the file holds no date.
    SessionDateTime = Now();
    ExerciseDuration = 0;
    SessionAvgSpeed = SessionMaxSpeed = SessionDistance = 0;
    SessionMaxHR = SessionMinHR = SessionAvgHR = SessionMaxCadence = SessionMinCadence = SessionAvgCadence = 0;

    // An empty file holds nothing of a ride: it is refused like one whose samples do not read.
    const TCateyeRead read = ReadCateyeFile(AFileName, FData);
    if (FData.HasDate)
        SessionDateTime = FData.SessionDate;
    // The zones are loaded for the session's date before FRanges is used below.
    LoadAthleteZones(AName, ASport, SessionDateTime);

    hv::UpdatesLock lock(this);
    for (int i = 0; i < SeriesCount() && i < 4; ++i)
        SeriesAt(i).Clear();
    // The series are refilled only for a clean read, against the file's times.
    if (SeriesCount() >= 4 && read == TCateyeRead::Ok) {
        SeriesAt(3).Active = false;
        const std::vector<double> *values[4] = {&FData.HeartRate, &FData.Speed, &FData.Cadence, &FData.Distance};
        for (int i = 0; i < 4; ++i)
            SeriesAt(i).AddArray(FData.Time, *values[i]);
    }
    ExerciseDuration = FData.Duration;
    SessionDistance = FData.SessionDistance;
    SessionAvgSpeed = FData.SessionAvgSpeed;
    SessionMaxSpeed = FData.SessionMaxSpeed;
    SessionMaxHR = FData.SessionMaxHR;
    SessionMinHR = FData.SessionMinHR;
    SessionAvgHR = FData.SessionAvgHR;
    SessionMaxCadence = FData.SessionMaxCadence;
    SessionMinCadence = FData.SessionMinCadence;
    SessionAvgCadence = FData.SessionAvgCadence;
    if (read != TCateyeRead::Ok) {
        // The statistics keep what was read; the chart stays empty and shows no zone shares
        // of another file.
        FZones.fill(0);
        SetHeartZoneValues();
        // The flag passed tells whether no heart-rate sample was read at all.
        ShowUnsupportedFile(FData.HeartRate.empty());
        return;
    }
    // Zone shares come from the unsmoothed heart-rate points.
    FZones = ZoneSharesOfPoints(FData.HeartRate, FRanges);
    SetHeartZoneValues();
    Invalidate();
}

/*
 * Plots a heart-rate monitor export. The heart view has five series in fixed order: altitude,
 * heart rate, speed, a hidden distance series that feeds the top-axis labels, and lap markers.
 * Other views show distributions or lap bars. LoadFile reads into a local record and gives up only
 * when no version was read. It then copies the session values, builds the series for the current
 * view, and on a full read computes zone shares and fills that view. ChartGetAxisLabel and
 * DrawExerciseLimits read series by index, so CreateSeries' order must not change.
 */
#include "recordings/HVSuuntoChart.h"

#include "foundation/HVUtilities_Skins.h"
#include "recordings/HVDeviceChartParts.h"

#include <QPainter>
#include <numeric>

namespace {

// Whether a read that failed kept a sample, a lap or a summary value.
bool AnythingRead(const TSuuntoData &AData) {
    // True when any heart-rate sample, lap or non-zero summary value survived. LoadFile uses this
    // to tell ShowUnsupportedFile whether the failed file gave nothing at all.
    const TSuuntoData &d = AData;
    return !d.HeartRate.empty() || !d.Laps.empty() || d.SessionAvgHR != 0 || d.SessionMaxHR != 0 ||
           d.SessionMinHR != 0 || d.SessionAvgAltitude != 0 || d.SessionMaxAltitude != 0 ||
           d.SessionMinAltitude != 0 || d.SessionAvgSpeed != 0 || d.SessionMaxSpeed != 0 ||
           d.SessionDateTime != 0 || d.ExerciseDuration != 0 || d.SessionInZone != 0 || d.SessionAboveZone != 0 ||
           d.SessionBelowZone != 0 || d.SessionEnergy != 0 || d.SessionAvgTemp != 0 || d.SessionDistance != 0;
}

} // namespace

TChartSuunto::TChartSuunto(QWidget *AOwner) : THeartChart(AOwner) {
    SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Heart\\Suunto"));
    AllowComments = AllowZoomInfo = AllowDistribution = true;
    AllowHeart = AllowSpeed = AllowAltitude = AllowLaps = AllowSmoothing = AllowRealTime = AllowZones =
        AllowExerciseZones = AllowTrainingZones = AllowAverageLines = AllowAdjust = true;
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
}

// After loading, the lap marks are bound again to series 4, if that series exists.
void TChartSuunto::Loaded() {
    THeartChart::Loaded();
    if (SeriesCount() > 4)
        BindLapMarks(SeriesAt(4));
}

QString TChartSuunto::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

// Creates the series in the order 0 altitude, 1 heart rate, 2 speed, 3 distance, 4 laps, and
// applies the axis ranges from the settings.
void TChartSuunto::CreateSeries() {
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    const auto line = [&](hv::SeriesType AType, const char *ATitle, quint32 AColour) -> hv::Series & {
        hv::Series &s = AddSeries(AType, QLatin1String(ATitle));
        s.Color = ColorFromBGR(AColour);
        s.LineWidth = int(FLineWidth) + 1;
        return s;
    };
    const auto side = [](bool ALeft) { return ALeft ? hv::VertAxisKind::Left : hv::VertAxisKind::Right; };
    // Altitude is drawn as a line or as a filled area; the area gets an outline and does not fill
    // down to the origin.
    hv::Series &altitude =
        line(FAltitudeAsLine ? hv::SeriesType::FastLine : hv::SeriesType::Area, "Altitude", 0x008000);
    if (!FAltitudeAsLine) {
        altitude.OutlineColor = ColorFromBGR(0x008000);
        altitude.UseOrigin = false;
    }
    altitude.Active = FAxisAltitude != saNone;
    // Altitude and speed go left only when set to saLeft. Heart rate goes left unless set to
    // saRight, so saNone puts it left but inactive.
    altitude.VertAxis = side(FAxisAltitude == saLeft);
    hv::Series &heart = line(hv::SeriesType::FastLine, "Heart Rate", 0x0000FF);
    heart.Active = FAxisHeart != saNone;
    heart.VertAxis = side(FAxisHeart != saRight);
    hv::Series &speed = line(hv::SeriesType::FastLine, "Speed", 0xFF0000);
    speed.Active = FAxisSpeed != saNone;
    speed.VertAxis = side(FAxisSpeed == saLeft);
    // The distance series stays hidden. Its Y values are read for the top-axis labels at the same
    // point index.
    hv::Series &distance = line(hv::SeriesType::FastLine, "Distance", 0xC0DCC0);
    distance.ShowInLegend = false;
    distance.HorizAxisTop = true;
    distance.Active = false;
    hv::Series &laps = line(hv::SeriesType::Point, "Laps", 0x2090FF);
    laps.Pointer = hv::PointerStyle::Diamond;
    laps.PointerSize = 7;
    laps.Marks.Visible = true;
    laps.Marks.Transparent = true;
    laps.Marks.ArrowLength = -7;
    laps.ShowInLegend = false;
    laps.Active = FShowLaps;
    BindLapMarks(laps);

    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().LabelsVisible = true;
    BottomAxis().Automatic = true;
    LeftAxis().LabelsVisible = true;
    LeftAxis().DateTime = false;
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);
}

void TChartSuunto::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FSport = ASport;
    FName = AName;
    FFileName = AFileName;
    SetMultiMode(false);
    TSuuntoData data;
    // FData is replaced only after a version was read. Without one, the previous file's data,
    // values and series stay as they were.
    const bool read = ReadSuuntoFile(AFileName, Convert, data);
    if (!data.VersionRead) {
        ShowUnsupportedFile();
        return;
    }
    FData = std::move(data);
    FVersion = FData.Version;
    FInterval = FData.Interval;
    SessionAvgHR = FData.SessionAvgHR;
    SessionMaxHR = FData.SessionMaxHR;
    SessionMinHR = FData.SessionMinHR;
    SessionAvgAltitude = FData.SessionAvgAltitude;
    SessionMaxAltitude = FData.SessionMaxAltitude;
    SessionMinAltitude = FData.SessionMinAltitude;
    SessionAvgSpeed = FData.SessionAvgSpeed;
    SessionMaxSpeed = FData.SessionMaxSpeed;
    UpperLimit1 = FData.UpperLimit1;
    LowerLimit1 = FData.LowerLimit1;
    SessionDateTime = FData.SessionDateTime;
    ExerciseDuration = FData.ExerciseDuration;
    SessionInZone = FData.SessionInZone;
    SessionAboveZone = FData.SessionAboveZone;
    SessionBelowZone = FData.SessionBelowZone;
    InZone = FData.InZone;
    AboveZone = FData.AboveZone;
    BelowZone = FData.BelowZone;
    SessionEnergy = FData.SessionEnergy;
    SessionAvgTemp = FData.SessionAvgTemp;
    SessionDistance = FData.SessionDistance;
    // Zones are loaded for the file's own session time, which has just been copied.
    LoadAthleteZones(AName, ASport, SessionDateTime);
    FLaps = FData.Laps;
    FLapTotal = int(FLaps.size());

    hv::UpdatesLock lock(this);
    if (FHeartZoneView == hzvHeart)
        CreateSeries();
    else
        CreateViewSeries();
    // On a partial read the series just built are reset, and zone shares are recalculated from the
    // FZones left in place.
    if (!read) {
        // What was read stays in the session values; the chart shows nothing of the file and
        // no zone shares of another one.
        ResetChart();
        SetHeartZoneValues();
        ShowUnsupportedFile(!AnythingRead(FData));
        return;
    }
    FZones = ZoneSharesOfPoints(FData.HeartRate, FRanges);
    SetHeartZoneValues();
    if (FHeartZoneView == hzvHeart)
        PlotHeartView();
    else
        FillViewSeries();
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    SetAxisTitles();
    LoadLapInformation();
    // Statistics and comments apply only to the heart view.
    if (FHeartZoneView == hzvHeart) {
        UpdateStatsInformation();
        LoadComments();
    }
    Invalidate();
}

// The samples are copied, so smoothing never changes FData.
void TChartSuunto::PlotHeartView() {
    std::vector<double> heart = FData.HeartRate, speed = FData.Speed, altitude = FData.Altitude;
    if (FSmoothing > 1)
        for (std::vector<double> *values : {&heart, &speed, &altitude})
            SmoothValues(*values);
    // Altitude is shifted so that either the first sample or the session minimum plots as 0. For
    // example, with the first sample at 312, a sample at 330 plots at 18.
    double base = 0;
    if (FAltitudeStartAtZero)
        base = altitude.empty() ? 0 : altitude.front();
    else if (FAltitudeLowestPointZero)
        base = SessionMinAltitude;
    // In real-time mode the session's time of day is added, so the axis shows clock times.
    const double offset = FShowRealTime ? TimeOf(SessionDateTime) : 0;
    const bool skipBeforeFirstLap = FZeroFirstLapAltitude && !FLaps.empty();
    BottomAxis().DateTime = true;
    TopAxis().DateTime = true;
    TopAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    std::vector<double> xs(heart.size());
    for (size_t i = 0; i < heart.size(); ++i)
        xs[i] = double(i) * FInterval / SecsPerDay + offset;
    std::vector<double> altitudeX, altitudeY;
    // Times are whole seconds: a sample at the lap's end is not before it, whatever the rounding.
    const double firstLapEnd = skipBeforeFirstLap ? FLaps.front().SplitTime - 0.5 / SecsPerDay : 0;
    for (size_t i = 0; i < altitude.size(); ++i)
        if (!skipBeforeFirstLap || xs[i] >= firstLapEnd) {
            altitudeX.push_back(xs[i]);
            altitudeY.push_back(altitude[i] - base);
        }
    SeriesAt(0).AddArray(altitudeX, altitudeY);
    SeriesAt(1).AddArray(xs, heart);
    SeriesAt(2).AddArray(xs, speed);
    SeriesAt(3).AddArray(xs, FData.Distance);
    // Each lap mark sits 7 units above the left axis minimum, at the lap's split time.
    for (const TLapDetails &lap : FLaps)
        SeriesAt(4).AddXY(lap.SplitTime + offset, FAxisLeftMin + 7);
    if (FAltitudeAutoScale)
        RightAxis().Automatic = true;
    // Speed moves to the top axis only when its mean is non-zero.
    if (!speed.empty() && !IsZero(std::accumulate(speed.begin(), speed.end(), 0.0) / double(speed.size())))
        SeriesAt(2).HorizAxisTop = true;
    BuildAverageLines();
}

// In the speed view the bucket width defaults to 5 when below 1, and the maximum defaults to 50
// when 0. In the lap view each lap becomes one point: X is its ID, Y is its split time, and the
// label is its ID.
void TChartSuunto::FillViewSeries() {
    if (FHeartZoneView == hzvSpeed) {
        FViewRange = DistributionSpeedRange < 1 ? 5 : DistributionSpeedRange;
        FillDistribution(FData.Speed, FViewRange, DistributionSpeedMax == 0 ? 50 : DistributionSpeedMax);
    } else if (FHeartZoneView == hzvLap && SeriesCount() > 0) {
        for (const TLapDetails &lap : FLaps)
            SeriesAt(0).AddXY(lap.ID, lap.SplitTime, IntToStr(lap.ID));
    }
}

void TChartSuunto::SetAxisTitles() {
    LeftAxis().Title = FHeartZoneView == hzvHeart ? QuantityAxisTitle(saLeft) : QStringLiteral("Percentage");
    RightAxis().Title = QuantityAxisTitle(saRight);
}

void TChartSuunto::RefreshChart() {
    if (ChartRefreshLocked || !isVisible())
        return;
    if (!FFileName.isEmpty())
        LoadFile(FName, FFileName, FSport);
    SetAxisTitles();
}

void TChartSuunto::ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton,
                               Qt::KeyboardModifiers AShift, int AX, int AY) {
    THeartChart::ClickSeries(ASeries, AValueIndex, AButton, AShift, AX, AY);
    if (FHeartZoneView == hzvHeart)
        ShowLapMarkHint(ASeries, AValueIndex);
}

// In the heart view the top axis shows the distance at the same point index, read from series 3.
// In the other views the bottom axis labels bars by their rounded X: a lap number in the lap view,
// otherwise a bucket such as "10-14" for X 10 and a range of 5. Only the speed view uses
// FViewRange, which FillViewSeries set.
void TChartSuunto::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double,
                                     QString &AText) {
    if (!ASeries || AValueIndex < 0 || AValueIndex >= ASeries->Count())
        return;
    if (&AAxis == &TopAxis() && FHeartZoneView == hzvHeart && SeriesCount() > 3 && AValueIndex < SeriesAt(3).Count()) {
        AText = FormatDot(QStringLiteral(" %3.1f "), {SeriesAt(3).Y(AValueIndex)});
    } else if (&AAxis == &BottomAxis() && FHeartZoneView != hzvHeart && SeriesCount() > 0 &&
               AValueIndex < SeriesAt(0).Count()) {
        const int64_t v = Round(SeriesAt(0).X(AValueIndex));
        if (FHeartZoneView == hzvLap) {
            AText = IntToStr(v);   // one bar per lap: its number
            return;
        }
        const int range = FHeartZoneView == hzvSpeed   ? FViewRange
                          : FHeartZoneView == hzvPower ? DistributionPowerRange
                                                       : DistributionCadenceRange;
        AText = Format("%d-%d", {qlonglong(v), qlonglong(v + range - 1)});
    }
}

void TChartSuunto::DrawZoneOverlays(QPainter &ACanvas) {
    THeartChart::DrawZoneOverlays(ACanvas);
    if (FShowExerciseZones)
        DrawExerciseLimits(ACanvas);
}

// Draws the two exercise limits as horizontal lines spanning the exercise, from its start to start
// plus duration, with a small triangle at each end. It draws only in the heart view, in large mode
// and while the heart-rate series is active.
void TChartSuunto::DrawExerciseLimits(QPainter &ACanvas) {
    const int index = GetHeartRateSeriesIndex();
    if (FHeartZoneView != hzvHeart || index >= SeriesCount() || !FLargeMode)
        return;
    hv::Series &heart = SeriesAt(index);
    if (!heart.Active)
        return;
    const double offset = FShowRealTime ? TimeOf(SessionDateTime) : 0;
    const hv::Axis &vertical = *VertAxisOf(heart);
    const double x0 = BottomAxis().CalcPosValue(offset), x1 = BottomAxis().CalcPosValue(ExerciseDuration + offset);
    // Nothing is drawn for a zero duration, or when both ends map to the same pixel or are
    // reversed.
    if (!(ExerciseDuration > 0) || !(x1 > x0))
        return;
    ACanvas.save();
    // Drawing is clipped to the chart area, and the painter's state is saved and restored so the
    // base overlays are unaffected.
    ACanvas.setClipRect(LastChartRect());
    ACanvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    ACanvas.setBrush(Qt::NoBrush);
    // Upper limit: triangles below the line; lower limit: above it.
    for (const auto &[limit, into] : {std::pair{UpperLimit1, 3.0}, std::pair{LowerLimit1, -3.0}}) {
        const double y = vertical.CalcPosValue(limit);
        ACanvas.drawLine(QPointF(x0, y), QPointF(x1, y));
        const QPointF left[3] = {{x0, y}, {x0 + 3, y}, {x0, y + into}};
        const QPointF right[3] = {{x1, y}, {x1 - 3, y}, {x1, y + into}};
        ACanvas.drawPolygon(left, 3);
        ACanvas.drawPolygon(right, 3);
    }
    ACanvas.restore();
}

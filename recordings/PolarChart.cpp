#include "recordings/PolarChart.h"

#include "foundation/HVDataModule.h"
#include "foundation/HVFileDialogs.h"
#include "platform/ui/WritableFile.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/MessageService.h"
#include "recordings/PolarLap.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// Registry path read by OptionInteger.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
constexpr int kSoundLink = 12;

// Any std::exception raised while reading the registry gives the default, so missing or unreadable
// options never stop a file from loading.
int OptionInteger(const char *AName, int ADefault) {
    try {
        return RegReadInteger(kOptionsKey, QLatin1String(AName), ADefault);
    } catch (const std::exception &) {
        return ADefault;
    }
}

// Every axis setting except saLeft, saNone included, maps to the right axis; RightWhen does the
// reverse. A series whose axis is saNone is inactive anyway, so its side is never seen.
hv::VertAxisKind LeftWhen(TSeriesAxis AAxis) { return AAxis == saLeft ? hv::VertAxisKind::Left : hv::VertAxisKind::Right; }
hv::VertAxisKind RightWhen(TSeriesAxis AAxis) {
    return AAxis == saRight ? hv::VertAxisKind::Right : hv::VertAxisKind::Left;
}

} // namespace

// Sets the chart up for a single Polar recording. Every heart-page feature is allowed and the
// standard ten series are created before any file is read. SampleRate starts at 5 and the three
// Swap times start at 0, so limit lines are drawn only after a read sets them.
TPolarChart::TPolarChart(QWidget *AOwner) : THeartChart(AOwner) {
    AllowLapChanges = AllowDistribution = AllowComments = AllowZoomInfo = true;
    // Everything the heart page offers: the file carries zones, target limits, laps and
    // every channel a Polar monitor records.
    AllowZones = AllowExerciseZones = AllowTrainingZones = AllowLaps = AllowAverageLines = AllowSmoothing =
        AllowRealTime = AllowAdjust = AllowAltitude = true;
    AllowHeart = AllowSpeed = AllowCadence = AllowPower = AllowTemperature = AllowPedalIndex = AllowPedalBalance =
        true;
    CreateSeries();
    FData.SampleRate = 5;
    FShow3D = Aspect.View3D;
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
    FData.Swap1 = FData.Swap2 = FData.Swap3 = 0;
}

// The callback captures this, so it is cleared before the chart's members go away.
TPolarChart::~TPolarChart() { OnGetAxisLabel = nullptr; }

// A repeated value does nothing; otherwise the 3D aspect follows it and the chart repaints.
void TPolarChart::SetShow3D(bool AValue) {
    if (AValue == FShow3D)
        return;
    FShow3D = AValue;
    Aspect.View3D = AValue;
    Invalidate();
}

QString TPolarChart::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("h:mm:ss"), AValue); }

// Both flags are true only when PolarConnection equals kSoundLink and PolarSonicLink is 0 for AF6
// or 5 for ARS200. The defaults of 0 and -1 make both false when the options are absent.
void TPolarChart::ReadSoundLinkVariants(bool &AF6, bool &ARS200) {
    const int connection = OptionInteger("PolarConnection", 0);
    const int monitor = OptionInteger("PolarSonicLink", -1);
    AF6 = connection == kSoundLink && monitor == 0;
    ARS200 = connection == kSoundLink && monitor == 5;
}

// ---- series ------------------------------------------------------------------------------------------------

void TPolarChart::CreateSeries() {
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    const int width = int(FLineWidth) + 1;
    // Colours are written as BGR values and converted by ColorFromBGR. A series is active only
    // when its axis setting is not saNone.
    const auto add = [&](hv::SeriesType AType, const char *ATitle, quint32 AColour, hv::VertAxisKind AAxis,
                         bool AActive) -> hv::Series & {
        hv::Series &s = AddSeries(AType, QLatin1String(ATitle));
        s.Color = ColorFromBGR(AColour);
        s.VertAxis = AAxis;
        s.Active = AActive;
        s.LineWidth = width;
        return s;
    };
    hv::Series &altitude = add(FAltitudeAsLine ? hv::SeriesType::FastLine : hv::SeriesType::Area, "Altitude", 0x008000,
                               LeftWhen(FAxisAltitude), FAxisAltitude != saNone);
    if (!FAltitudeAsLine) {
        altitude.OutlineColor = ColorFromBGR(0x008000);
        altitude.UseOrigin = false;
    }
    add(hv::SeriesType::FastLine, "Heart Rate", 0x0000FF, RightWhen(FAxisHeart), FAxisHeart != saNone);
    add(hv::SeriesType::FastLine, "Speed", 0xFF0000, LeftWhen(FAxisSpeed), FAxisSpeed != saNone);
    add(hv::SeriesType::FastLine, "Cadence", 0x800080, LeftWhen(FAxisCadence), FAxisCadence != saNone);
    add(hv::SeriesType::FastLine, "Power", 0x808080, LeftWhen(FAxisPower), FAxisPower != saNone);
    // The distance series is never active. It only supplies the top-axis labels in
    // ChartGetAxisLabel.
    add(hv::SeriesType::FastLine, "Distance", 0xC0DCC0, hv::VertAxisKind::Right, false);
    hv::Series &laps = add(hv::SeriesType::Point, "Laps", 0x2090FF, hv::VertAxisKind::Left, FShowLaps);
    laps.Pointer = hv::PointerStyle::Diamond;
    laps.PointerSize = 7;
    laps.Marks.Visible = true;
    laps.Marks.Transparent = true;
    laps.Marks.ArrowLength = -7;
    laps.Marks.ArrowColor = Qt::transparent;
    laps.Marks.FrameColor = Qt::transparent;
    laps.ShowInLegend = false;
    BindLapMarks(laps);
    add(hv::SeriesType::FastLine, "Temperature", 0xFF00FF, LeftWhen(FAxisTemperature), FAxisTemperature != saNone);
    add(hv::SeriesType::FastLine, "Pedal Index", 0x808000, LeftWhen(FAxisPedalIndex), FAxisPedalIndex != saNone);
    hv::Series &balance = add(hv::SeriesType::Area, "Pedal Balance", 0x800000, LeftWhen(FAxisPedalBalance),
                              FAxisPedalBalance != saNone);
    // The balance area fills toward 50 instead of the axis origin, so values on either side of 50
    // show above or below it.
    balance.UseOrigin = true;
    balance.Origin = 50;
    balance.OutlineColor = ColorFromBGR(0x000080);
    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().Automatic = true;
    BottomAxis().PointLabels = true;
    TopAxis().LabelsAtPoints = true;
}

// One plain line per compared file, coloured by its position in the list. The standard indices do
// not apply in this mode.
void TPolarChart::CreateComparisonSeries(int N) {
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    for (int i = 0; i < N; ++i) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine);
        s.Color = GetOverlayColour(i);
        s.LineWidth = int(FLineWidth) + 1;
    }
    BottomAxis().Automatic = true;
}

// Titles are restored by series index. The SeriesCount check skips indices that do not exist,
// which happens in comparison mode with fewer series.
void TPolarChart::ResetChart() {
    THeartChart::ResetChart();
    const std::pair<int, const char *> titles[] = {{1, "Heart Rate"}, {2, "Speed"},       {3, "Cadence"},
                                                   {0, "Altitude"},   {4, "Power"},       {7, "Temperature"},
                                                   {8, "Pedal Index"}, {9, "Pedal Balance"}};
    for (const auto &[index, title] : titles)
        if (index < SeriesCount())
            SeriesAt(index).Title = QLatin1String(title);
}

// ---- one file ----------------------------------------------------------------------------------------------

void TPolarChart::ShowBoxes(const TPolarBoxes &ABoxes, bool ARefused) {
    int fieldBoxes = 0;
    for (size_t i = 0; i < ABoxes.size(); ++i) {
        // The last box of a failed read always shows; a run of field boxes only up to the cap.
        const bool last = i + 1 == ABoxes.size();
        if (!last && ABoxes[i] == TPolarBox::Error && ++fieldBoxes > MaxFieldBoxes)
            continue;
        ShowUnsupportedFile(last && ARefused, ABoxes[i] == TPolarBox::Warning ? mtWarning : mtError);
    }
}

// Loads one recording. It clears multi mode, recreates the series for the current view, and reads
// the HRM lines into FData. It then copies the header values, shows the read's message boxes, and
// plots only when the read reached TPolarFile::Complete.
void TPolarChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    SetMultiMode(false);
    TPolarReadOptions options;
    ReadSoundLinkVariants(options.F6, options.RS200);
    options.Convert = Convert;
    options.ZeroFirstLapAltitude = FZeroFirstLapAltitude;
    options.ShowRealTime = FShowRealTime;
    // Called by ReadPolarFile once the file's date is known. It loads the athlete's zones for that
    // date and passes the chart's ranges back to the reader.
    options.Zones = [&](TDateTime ADate, THeartRanges &ARanges, TPowerRanges &APRanges) {
        LoadAthleteZones(AName, ASport, ADate);
        ARanges = FRanges;
        APRanges = FPRanges;
    };

    // Holds chart updates until the lock leaves scope, so the recreate, clear and refill steps
    // repaint only once.
    hv::UpdatesLock lock(this);
    if (InTimeSeriesView())
        CreateSeries();
    else
        CreateViewSeries();
    FFiles.clear();
    FName = AName;
    FSport = ASport;
    FFileName = AFileName;

    bool failed = false;
    // A failed load is reported, but ReadPolarFile still runs on whatever lines came back, and it
    // records how far it got in FData.Stage.
    const QStringList lines = LoadHrmLines(AFileName, failed);
    if (failed)
        ShowUnsupportedFile();
    ReadPolarFile(lines, options, FData);

    // What the read filled, also when it ended early.
    SessionDateTime = FData.SessionDateTime;
    ExerciseDuration = FData.ExerciseDuration;
    FHeartResting = FData.HeartResting;
    FHeartMaxPoss = FData.HeartMaxPoss;
    LowerLimit1 = FData.LowerLimit1;
    UpperLimit1 = FData.UpperLimit1;
    LowerLimit2 = FData.LowerLimit2;
    UpperLimit2 = FData.UpperLimit2;
    LowerLimit3 = FData.LowerLimit3;
    UpperLimit3 = FData.UpperLimit3;
    InZone = FData.InZone;
    BelowZone = FData.BelowZone;
    AboveZone = FData.AboveZone;
    // A read that stopped at NotRead leaves the previous ranges, title and laps alone.
    if (FData.Stage != TPolarFile::NotRead) {
        FRanges = FData.Ranges;
        FPRanges = FData.PRanges;
        Title.Text = FData.Note;
        FLaps = FData.Laps;
        FLapTotal = int(FLaps.size());
    }
    // A read that got past the header keeps what it filled: only one that read nothing of the
    // file refuses it.
    ShowBoxes(FData.Boxes, FData.Stage == TPolarFile::NotRead);
    // An incomplete read leaves the freshly created series empty and zeroes the zones before
    // returning.
    if (FData.Stage != TPolarFile::Complete) {
        FZones.fill(0);
        SetHeartZoneValues();
        Invalidate();
        return;
    }

    FZones = FData.Zones;
    SetHeartZoneValues();
    FSessionAvgPower = FData.SessionAvgPower;
    FSessionMinPower = FData.SessionMinPower;
    FSessionMaxPower = FData.SessionMaxPower;
    SetPowerZoneValues(FData.Power);
    FExercisePedalBalance = FData.PedalBalanceAverage;
    FExercisePedalIndex = FData.PedalIndexAverage;
    // Without the data module the ratio is 0.
    FExercisePowerWeightRatio =
        dmHalvoran ? dmHalvoran->GetPowerToWeightRatio(AName, SessionDateTime, FSessionAvgPower) : 0;

    // Every series is cleared before the plot step refills it.
    for (int i = 0; i < SeriesCount(); ++i)
        SeriesAt(i).Clear();
    if (InTimeSeriesView())
        PlotTimeSeries();
    else
        FillViewSeries();
    LoadLapInformation();
    // The statistics and comments apply only to the time series view.
    if (InTimeSeriesView()) {
        UpdateStatsInformation();
        LoadComments();
    }
    SetAxisTitles();
    Invalidate();
}

// The bin width for the current distribution view, falling back to 5 for speed, 50 for power and
// 10 for everything else when the setting is 0. With a width of 5, a bin starting at 10 is
// labelled "10-14".
int TPolarChart::ViewRange() const {
    switch (FHeartZoneView) {
    case hzvSpeed: return DistributionSpeedRange != 0 ? DistributionSpeedRange : 5;
    case hzvPower: return DistributionPowerRange != 0 ? DistributionPowerRange : 50;
    default: return DistributionCadenceRange != 0 ? DistributionCadenceRange : 10;
    }
}

// Fills the series for the non-time views from FData. The histogram lambda takes the range and
// maximum by reference, so defaults it fills in are written back to the chart's settings.
void TPolarChart::FillViewSeries() {
    const auto histogram = [&](const std::vector<double> &AValues, int &ARange, int &AMax, int ADefaultRange,
                               int ADefaultMax) {
        // A channel whose mean is zero, such as one the monitor did not record, gets no histogram.
        if (IsZero(MeanOf(AValues)))
            return;
        if (AMax == 0)
            AMax = ADefaultMax;
        if (ARange == 0)
            ARange = ADefaultRange;
        FillDistribution(AValues, ARange, AMax);
    };
    switch (FHeartZoneView) {
    case hzvDistribution:
        histogram(FData.Cadence, DistributionCadenceRange, DistributionCadenceMax, 10, 120);
        break;
    case hzvSpeed: histogram(FData.Speed, DistributionSpeedRange, DistributionSpeedMax, 5, 50); break;
    case hzvPower: histogram(FData.Power, DistributionPowerRange, DistributionPowerMax, 50, 500); break;
    // In the lap view each lap becomes a point at its ID with its split time as the value,
    // labelled with the ID.
    case hzvLap:
        if (SeriesCount() > 0)
            for (const TLapDetails &lap : FLaps)
                SeriesAt(0).AddXY(lap.ID, lap.SplitTime, IntToStr(lap.ID));
        break;
    default: break;
    }
}

// Plots the samples onto the ten series made by CreateSeries and returns when they are not all
// there. Channels are copied, so smoothing never changes FData.
void TPolarChart::PlotTimeSeries() {
    if (SeriesCount() < 10)
        return;
    std::vector<double> heart = FData.HeartRate, speed = FData.Speed, cadence = FData.Cadence,
                        altitude = FData.Altitude, power = FData.Power, index = FData.PedalIndex,
                        balance = FData.PedalBalance;
    if (FSmoothing > 1) {
        const std::pair<bool, std::vector<double> *> channels[] = {
            {FData.IsHeartRecorded, &heart},        {FData.IsSpeedRecorded, &speed},
            {FData.IsCadenceRecorded, &cadence},    {FData.IsAltitudeRecorded, &altitude},
            {FData.IsPowerRecorded, &power},        {FData.IsPedalIndexRecorded, &index},
            {FData.IsPedalBalanceRecorded, &balance}};
        for (const auto &[recorded, values] : channels)
            if (recorded)
                SmoothValues(*values);
    }
    // In real-time mode every x value is shifted by the time of day the exercise started.
    const double offset = FShowRealTime ? FData.ExerciseTime : 0;
    hv::Series &sAltitude = SeriesAt(0), &sHeart = SeriesAt(1), &sSpeed = SeriesAt(2), &sCadence = SeriesAt(3),
               &sPower = SeriesAt(4), &sDistance = SeriesAt(5), &sLaps = SeriesAt(6), &sTemperature = SeriesAt(7),
               &sIndex = SeriesAt(8), &sBalance = SeriesAt(9);
    // Temperature is a step line built from the laps. It starts at the first lap's value at time
    // 0, has a point at each lap's split, and ends with the last lap's value at the exercise
    // duration. Lap markers sit 7 units above the left axis minimum, yellow for interval laps.
    for (size_t i = 0; i < FLaps.size(); ++i) {
        const TLapDetails &lap = FLaps[i];
        if (i == 0)
            sTemperature.AddXY(offset, lap.Temperature);
        sLaps.AddXY(lap.SplitTime + offset, FAxisLeftMin + 7, QString(),
                    lap.Interval ? QColor(Qt::yellow) : sLaps.Color);
        sTemperature.AddXY(lap.SplitTime + offset, lap.Temperature);
        if (i + 1 == FLaps.size())
            sTemperature.AddXY(FData.ExerciseDuration + offset, lap.Temperature);
    }
    // The altitude offset is either the first altitude sample or the recording's minimum, or none,
    // so the plotted altitude starts at 0 or its lowest point sits at 0.
    double base = 0;
    if (FAltitudeStartAtZero)
        base = altitude.empty() ? 0 : altitude.front();
    else if (FAltitudeLowestPointZero)
        base = FData.AltitudeMinimum;

    const size_t n = FData.Time.size();
    std::vector<double> shifted(n);
    for (size_t i = 0; i < n; ++i)
        shifted[i] = altitude[i] - base;
    const std::vector<double> &time = FData.Time;
    if (FData.IsHeartRecorded)
        sHeart.AddArray(time, heart);
    if (FData.IsSpeedRecorded) {
        sSpeed.AddArray(time, speed);
        sDistance.AddArray(time, FData.CumDistance);
    }
    // Cadence samples of 0 or below are left out, so the line jumps over them instead of dropping
    // to zero.
    if (FData.IsCadenceRecorded) {
        std::vector<double> xs, ys;
        for (size_t i = 0; i < n; ++i)
            if (cadence[i] > 0) {
                xs.push_back(time[i]);
                ys.push_back(cadence[i]);
            }
        sCadence.AddArray(xs, ys);
    }
    if (FData.IsAltitudeRecorded)
        sAltitude.AddArray(time, shifted);
    if (FData.IsPowerRecorded)
        sPower.AddArray(time, power);
    if (FData.IsPedalIndexRecorded)
        sIndex.AddArray(time, index);
    if (FData.IsPedalBalanceRecorded)
        sBalance.AddArray(time, balance);
    // The top axis shows the distance covered at the speed samples' times.
    sSpeed.HorizAxisTop = FData.IsSpeedRecorded;
    // The legend names only what the monitor recorded.
    const std::pair<hv::Series *, bool> recorded[] = {
        {&sAltitude, FData.IsAltitudeRecorded}, {&sHeart, FData.IsHeartRecorded},
        {&sSpeed, FData.IsSpeedRecorded},       {&sCadence, FData.IsCadenceRecorded},
        {&sPower, FData.IsPowerRecorded},       {&sTemperature, !FLaps.empty()},
        {&sIndex, FData.IsPedalIndexRecorded},  {&sBalance, FData.IsPedalBalanceRecorded}};
    for (const auto &[series, present] : recorded)
        series->ShowInLegend = present;

    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);
    LeftAxis().DateTime = false;
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    BottomAxis().Title = QStringLiteral("Time");
    TopAxis().DateTime = true;
    TopAxis().LabelsAtPoints = true;
    // Auto-scale fits the axis to the shifted altitudes. A flat recording, minimum = maximum = 120
    // with base 120, gets the range 0 to 1 so the axis keeps a span.
    if (FData.IsAltitudeRecorded && FAltitudeAutoScale && FAxisAltitude != saNone) {
        hv::Axis &axis = FAxisAltitude == saLeft ? LeftAxis() : RightAxis();
        const double low = FData.AltitudeMinimum - base, high = FData.AltitudeMaximum - base;
        axis.SetMinMax(low, high > low ? high : low + 1);
    }
    BuildAverageLines();
}

// Only the time view has per-quantity axis titles; the trailing blanks are part of the titles
// passed on.
void TPolarChart::SetAxisTitles() {
    if (!InTimeSeriesView())
        return;
    const std::pair<const char *, TSeriesAxis> quantities[] = {
        {"Heart Rate   ", FAxisHeart}, {"Speed   ", FAxisSpeed},           {"Cadence   ", FAxisCadence},
        {"Altitude   ", FAxisAltitude}, {"Power   ", FAxisPower},          {"Pedal Index   ", FAxisPedalIndex},
        {"Pedal Balance   ", FAxisPedalBalance}, {"Temperature   ", FAxisTemperature}};
    SetQuantityAxisTitles(quantities);
}

// Nothing happens while refresh is locked or the chart is hidden. Otherwise the shown files are
// reloaded.
void TPolarChart::RefreshChart() {
    if (ChartRefreshLocked || !isVisible())
        return;
    ReloadShownFiles();
    SetAxisTitles();
}

// A click on the lap series in the time view shows that lap's hint. Point indices start at 0 and
// lap numbers at 1, hence the +1.
void TPolarChart::ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton,
                              Qt::KeyboardModifiers AShift, int AX, int AY) {
    THeartChart::ClickSeries(ASeries, AValueIndex, AButton, AShift, AX, AY);
    const int lap = GetLapSeriesIndex();
    if (InTimeSeriesView() && lap < SeriesCount() && &SeriesAt(lap) == &ASeries) {
        FSeriesClicked = true;
        SetHint(GetLapHint(AValueIndex + 1));
    }
}

// Top-axis labels read the distance series (index 5) at the same point index. They match because
// the distance and speed series were filled from the same time array. Bottom-axis labels in the
// distribution views show each bin's range, built from ViewRange.
void TPolarChart::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double, QString &AText) {
    if (!ASeries || AValueIndex < 0)
        return;
    if (&AAxis == &TopAxis()) {
        const int distance = 5;
        if (distance < SeriesCount() && AValueIndex < SeriesAt(distance).Count())
            AText = FormatDot(" %3.1f ", {SeriesAt(distance).Y(AValueIndex)});
    } else if (&AAxis == &BottomAxis() && !InTimeSeriesView() && SeriesCount() > 0 &&
               AValueIndex < SeriesAt(0).Count()) {
        if (FHeartZoneView == hzvLap || FHeartZoneView == hzvGPS)
            return;
        const int64_t x = Round(SeriesAt(0).X(AValueIndex));
        AText = Format("%d-%d", {qlonglong(x), qlonglong(x + ViewRange() - 1)});
    }
}

// ---- the exercise's limits -----------------------------------------------------------------------------

void TPolarChart::DrawZoneOverlays(QPainter &ACanvas) {
    THeartChart::DrawZoneOverlays(ACanvas);
    if (!FShowExerciseZones || FMultiMode)
        return;
    if (FHeartZoneView == hzvHeart)
        DrawExerciseLimits(ACanvas);
    else if (FHeartZoneView == hzvPedal)
        DrawPedalExerciseLimits(ACanvas);
}

// Only in large mode with an active heart series. The three limit pairs cover the periods 0 to
// Swap1, Swap1 to Swap2 and Swap2 to Swap3, so a pair whose period is empty draws nothing.
void TPolarChart::DrawExerciseLimits(QPainter &ACanvas) {
    const int heart = GetHeartRateSeriesIndex();
    if (!FLargeMode || heart >= SeriesCount() || !SeriesAt(heart).Active)
        return;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    ACanvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    ACanvas.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    ACanvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawLimitLine(ACanvas, UpperLimit1, true, 0, FData.Swap1);
    DrawLimitLine(ACanvas, LowerLimit1, false, 0, FData.Swap1);
    DrawLimitLine(ACanvas, UpperLimit2, true, FData.Swap1, FData.Swap2);
    DrawLimitLine(ACanvas, LowerLimit2, false, FData.Swap1, FData.Swap2);
    DrawLimitLine(ACanvas, UpperLimit3, true, FData.Swap2, FData.Swap3);
    DrawLimitLine(ACanvas, LowerLimit3, false, FData.Swap2, FData.Swap3);
    ACanvas.restore();
}

// Draws one horizontal limit between two times, with small 4-pixel triangles at its ends. An upper
// limit's triangles hang below the line and a lower limit's stand above it. Drawing is clipped to
// the chart area.
void TPolarChart::DrawLimitLine(QPainter &ACanvas, int ALimit, bool AUpper, TDateTime AStart, TDateTime AEnd) {
    if (!(AEnd > AStart))
        return;
    if (FShowRealTime) {
        AStart += FData.ExerciseTime;
        AEnd += FData.ExerciseTime;
    }
    const hv::Axis &vertical = FHeartOnLeft ? LeftAxis() : RightAxis();
    const int y = int(std::lround(vertical.CalcPosValue(ALimit)));
    const int x1 = int(std::lround(BottomAxis().CalcPosValue(AStart)));
    const int x2 = int(std::lround(BottomAxis().CalcPosValue(AEnd)));
    const int d = AUpper ? 4 : -4;
    ACanvas.save();
    ACanvas.setClipRect(LastChartRect());
    ACanvas.drawLine(x1, y, x2, y);
    ACanvas.drawPolygon(QPolygon({QPoint(x1, y), QPoint(x1, y + d), QPoint(x1 + 4, y)}));
    ACanvas.drawPolygon(QPolygon({QPoint(x2, y), QPoint(x2, y + d), QPoint(x2 - 4, y)}));
    ACanvas.restore();
}

// ---- lap distances --------------------------------------------------------------------------------------

void TPolarChart::SaveLapDistances(std::span<const double> ADistances) {
    THeartChart::SaveLapDistances(ADistances);
    if (FFileName.isEmpty())
        return;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlg(CannotReadFileMessage, mtError, mbOK);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    bool write = false;
    const QByteArray changed =
        SetHrmLapDistances(bytes, std::vector<double>(ADistances.begin(), ADistances.end()), Convert, write);
    if (!write)
        return;
    // Written beside the recording and renamed over it: a failure leaves the old file whole.
    QString why;
    if (!WriteTextFileAtomic(FFileName, changed, &why)) {
        MessageDlg(hv::CannotBeWrittenText(FFileName, why), mtError, mbOK);
        return;
    }
    RefreshChart();
}

// ---- overlays ------------------------------------------------------------------------------------------------

void TPolarChart::LoadFiles(const QStringList &AFiles) {
    THeartChart::LoadFiles(AFiles);
    SetMultiMode(true);
    Title.Text = QStringList{QStringLiteral("Heart Rate Comparison")};
    FFileName.clear();
    FFiles = AFiles;
    hv::UpdatesLock lock(this);
    CreateComparisonSeries(int(AFiles.size()));
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    for (int p = 0; p < AFiles.size(); ++p) {
        QStringList lines;
        if (!ReadTextLines(AFiles[p], lines)) {
            ShowUnsupportedFile();
            return;
        }
        hv::Series &series = SeriesAt(p);
        series.Title = ExtractFileName(AFiles[p]);
        const int version = HrmStrToInt(GetHrmKey(lines, QStringLiteral("Version")));
        FData.SampleRate = HrmStrToInt(GetHrmKey(lines, QStringLiteral("Interval")));
        if (version < 105 || version > 107 || !IsHrmInterval(FData.SampleRate)) {
            ShowUnsupportedFile(true, mtWarning);
            return;
        }
        const int interval = FData.SampleRate;
        const qsizetype header = lines.lastIndexOf(QStringLiteral("[HRData]"));
        std::vector<double> times, rates;
        double elapsed = 0;
        // Samples are the lines after the last "[HRData]"; a file without that header gives an
        // empty series.
        for (qsizetype i = header < 0 ? lines.size() : header + 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            bool ok = false;
            const double first = GetHrmText(lines[i], 1).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(first)) {
                ShowUnsupportedFile();
                return;
            }
            double rate = 0;
            // With a fixed interval, sample k sits at k × interval seconds. With interval 238 the
            // field is read as milliseconds between beats: times accumulate and the rate is 60000
            // / ms, so 800 ms gives 75. The value is clamped before rounding so Round gets a
            // bounded number.
            if (interval != 238) {
                elapsed = double(times.size()) * interval / SecsPerDay;
                rate = first;
            } else {
                const int64_t ms = Round(std::clamp(first, -1e9, 1e9));
                elapsed += double(ms) / MSecsPerDay;
                rate = ms == 0 ? 0 : double(Round(60000.0 / double(ms)));
            }
            times.push_back(elapsed + (FShowRealTime ? FData.ExerciseTime : 0));
            rates.push_back(rate);
        }
        // The dropout correction uses the fixed interval, so it is skipped for beat-by-beat files.
        if (interval != 238)
            CorrectHeartRateDropouts(rates, interval);
        if (FSmoothing > 1)
            SmoothValues(rates);
        series.AddArray(times, rates);
    }
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    // The lap window belongs to a single recording, so it is closed in comparison mode.
    if (frmPolarLap && frmPolarLap->isVisible())
        frmPolarLap->close();
    Invalidate();
}

// ---- summary of a stored file ----------------------------------------------------------------------------

std::unique_ptr<THeartDataObject> TPolarChart::ExtractTelemetry(const QString &AFilename) {
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFilename);
    bool failed = false;
    const QStringList lines = LoadHrmLines(AFilename, failed);
    if (failed) {
        ShowUnsupportedFile();
        return nullptr;
    }
    const QStringList params = GetHrmSection(lines, QStringLiteral("[Params]"));
    FData.Version = HrmStrToInt(GetHrmKey(params, QStringLiteral("Version")));
    FData.Monitor = HrmStrToInt(GetHrmKey(params, QStringLiteral("Monitor")));
    if (FData.Version < 105 || FData.Version > 107) {
        ShowUnsupportedFile(true, mtWarning);
        return summary;
    }
    // The header as a read sees it, without the samples' statistics.
    TPolarFile header;
    header.Version = FData.Version;
    // Only the [Params] section is passed, so ReadPolarFile fills header values without reading
    // samples.
    const QStringList headerLines = QStringList{QStringLiteral("[Params]")} + params;
    TPolarReadOptions plain;
    ReadPolarFile(headerLines, plain, header);
    if (header.Stage == TPolarFile::NotRead) {
        ShowUnsupportedFile();
        return nullptr;
    }
    FData.SampleRate = header.SampleRate;
    FData.ExerciseTime = header.ExerciseTime;
    FData.ExerciseDuration = ExerciseDuration = header.ExerciseDuration;
    FData.IsHeartRecorded = true;
    FData.IsSpeedRecorded = header.IsSpeedRecorded;
    FData.IsCadenceRecorded = header.IsCadenceRecorded;
    FData.IsAltitudeRecorded = header.IsAltitudeRecorded;
    FData.IsPowerRecorded = header.IsPowerRecorded;
    FData.IsMetric = header.IsMetric;
    FData.SMode = header.SMode;
    const QString date = GetHrmKey(params, QStringLiteral("Date"));
    // A file without a full date keeps the day the summary started with (today), not day 0.
    summary->ExerciseDateTime =
        (date.size() == 8 ? header.ExerciseDate : std::floor(summary->ExerciseDateTime)) + header.ExerciseTime;
    summary->ExerciseDuration = header.ExerciseDuration;

    QString comment;
    for (const QString &line : GetHrmSection(lines, QStringLiteral("[Note]")))
        comment += line + QStringLiteral("\r\n");
    summary->ExerciseComment = comment;

    const QStringList trip = GetHrmSection(lines, QStringLiteral("[Trip]"));
    if (!trip.isEmpty()) {
        double distance = 0;
        if (!ParseHrmTripDistance(trip.first(), distance)) {
            ShowUnsupportedFile();
            return nullptr;
        }
        const QString &smode = header.SMode;
        // This is the only monitor, version and unit combination in which the trip distance is
        // scaled by KmToMiles.
        if (FData.Monitor == 22 && FData.Version == 106 && !header.IsMetric && smode.size() >= 9 &&
            smode[8] == QLatin1Char('0'))
            distance *= KmToMiles;
        summary->ExerciseDistance = distance;
    }

    const QStringList samples = GetHrmSection(lines, QStringLiteral("[HRData]"));
    std::vector<double> heart, speed, cadence, altitude, power;
    double beats = 0;   // milliseconds of an R-R file's samples
    TPolarBoxes boxes;
    for (int i = 0; i < samples.size(); ++i) {
        // GetHrmField reports a bad field by adding a box. The lambda turns that into an
        // exception, so the first bad field ends the summary with null.
        const auto field = [&](int AField) {
            const int v = GetHrmField(samples, i, AField, false, boxes);
            if (!boxes.empty())
                throw EConvertError(QStringLiteral("sample"));
            return v;
        };
        try {
            if (FData.SampleRate == 238) {
                const int ms = field(1);
                beats += ms;
                heart.push_back(ms == 0 ? 0 : double(Round(60000.0 / ms)));
            } else {
                heart.push_back(field(1));
            }
            // Fields after the heart rate appear only for recorded channels, in the order speed,
            // cadence, altitude, power. Without speed, cadence is field 2 and power field 3.
            int c = 1;
            if (FData.IsSpeedRecorded) {
                c = 2;
                speed.push_back(double(Trunc(field(2) / 10.0 * 10)));
            }
            if (FData.IsCadenceRecorded)
                cadence.push_back(field(++c));
            if (FData.IsAltitudeRecorded)
                altitude.push_back(field(++c));
            if (FData.IsPowerRecorded)
                power.push_back(field(++c));
        } catch (const EConvertError &) {
            ShowUnsupportedFile();
            return nullptr;
        }
    }
    // For example, 720 samples at 5 s give 3600 s, or 1/24 of a day. For interval 238 the length
    // is the sum of the beat milliseconds. HrmExerciseLength then weighs this against the header's
    // length.
    if (!samples.isEmpty()) {
        const double length = FData.SampleRate == 238 ? beats / MSecsPerDay
                                                      : double(samples.size()) * FData.SampleRate / SecsPerDay;
        summary->ExerciseDuration = FData.ExerciseDuration = ExerciseDuration =
            HrmExerciseLength(header.ExerciseDuration, header.LengthRead, length, FData.SampleRate);
    }
    summary->ExerciseHeartData = FormatSampleList(heart);
    summary->ExerciseTelemetry = FormatTelemetryText(power, speed, cadence, altitude);
    if (!heart.empty()) {
        std::vector<double> rates = heart;
        // A leading 0 in a fixed-interval file takes the second value's place, so it does not pull
        // the minimum and average down.
        if (FData.SampleRate != 238 && rates.size() > 1 && rates[0] == 0)
            rates[0] = rates[1];
        double sum = 0;
        for (double v : rates)
            sum += v;
        summary->ExerciseHeartAverage = int(Trunc(sum / double(rates.size())));
        summary->ExerciseHeartMinimum = int(*std::min_element(rates.begin(), rates.end()));
        summary->ExerciseHeartMaximum = int(*std::max_element(rates.begin(), rates.end()));
    }
    // Each stored speed is divided by 10 for both the average and the maximum.
    if (!speed.empty()) {
        double sum = 0;
        for (double v : speed)
            sum += v / 10;
        summary->ExerciseAverage = sum / double(speed.size());
        summary->ExerciseMaximum = *std::max_element(speed.begin(), speed.end()) / 10;
    }
    return summary;
}

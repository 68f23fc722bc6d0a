/*
 * Loads an iBike ride text file into FRide, derives the heart, speed, power, cadence, altitude,
 * temperature and distance statistics from its columns, and plots either one series per column
 * over time or a distribution or lap view. LoadFile must run first: it resets everything, rejects
 * unreadable or too short rides, sets the unit factors and zone shares, computes the statistics
 * and then calls Plot. RefreshChart only plots the kept rows again. ExtractTelemetry reads a file
 * on its own into a summary object and leaves the chart's ride untouched.
 */
#include "recordings/HViBikeChart.h"

#include "foundation/HVUtilities_Skins.h"
#include "foundation/HVUtilities_Units.h"
#include "recordings/HVZoneShares.h"

namespace {

// Rounds to one decimal place, e.g. 12.34 gives 12.3.
double OneDecimal(double AValue) { return RoundTo(AValue, -1); }

// The values of column ACol of every row, in row order; each row must hold at least ACol + 1
// values, as nothing here checks it.
std::vector<double> Column(const T2DArray &ARows, int ACol) {
    std::vector<double> values;
    values.reserve(ARows.size());
    for (const std::vector<double> &row : ARows)
        values.push_back(row[size_t(ACol)]);
    return values;
}

// Series of the nine columns: title, colour and which quantity's axis setting places it.
struct TColumnLook {
    // Null for a column that gets no visible series.
    const char *Title;
    // Read as BGR by ColorFromBGR.
    quint32 Colour;
};
// Indexed by row column. Columns without a title still get a hidden series, so series numbers
// match column numbers, which lets the top axis read column 3 as SeriesAt(3).
const TColumnLook kColumns[iBikeColumns] = {{"Speed", 0xFF0000}, {nullptr, 0},        {"Power", 0x808080},
                                            {nullptr, 0},        {"Cadence", 0x800080}, {"Heart Rate", 0x0000FF},
                                            {"Altitude", 0x008000}, {nullptr, 0},      {nullptr, 0}};

} // namespace

THViBikeChart::THViBikeChart(QWidget *AOwner) : THeartChart(AOwner) {
    AllowDistribution = true;
    // What the ride file holds and the heart page offers for it.
    AllowHeart = AllowSpeed = AllowCadence = AllowPower = AllowZones = AllowTrainingZones = AllowSmoothing =
        AllowRealTime = AllowAverageLines = AllowAdjust = true;
    // The value argument is ignored; labels come from the series data alone.
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AText);
    };
    // Top axis labels are taken from distance values at the plotted points (see
    // ChartGetAxisLabel).
    TopAxis().LabelsAtPoints = true;
    TopAxis().GridVisible = false;
    TopAxis().Title = QStringLiteral("Distance");
    BottomAxis().Title = QStringLiteral("Time");
}

void THViBikeChart::ResetStatistics() {
    AverageHeartRate = MinimumHeartRate = MaximumHeartRate = 0;
    Distance = AverageSpeed = MaximumSpeed = AveragePower = MaximumPower = 0;
    TotalEnergy = 0;
    FSpeedRollingAverage = 0;
    FAltitudeAverage = FAltitudeMaximum = FAltitudeMinimum = FAltitudeAscent = 0;
    FTemperatureAverage = FTemperatureMaximum = FTemperatureMinimum = 0;
    FMinimumCadence = FAverageCadence = FMaximumCadence = 0;
}

void THViBikeChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    // Must come before HeartZoneSharesOfSamples below, which counts samples against FRanges.
    LoadAthleteZones(AName, ASport, Date());
    // Every load starts afresh: nothing of the previous ride survives a shorter file.
    ResetStatistics();
    // A fresh ride, so no rows or seconds of a previous file remain if reading fails part way.
    FRide = TiBikeRide();
    QStringList lines;
    // Short-circuits: the lines are parsed only when the file could be read.
    const bool read = ReadTextLines(AFileName, lines) && ReadiBikeLines(lines, FRide);
    // The zone shares divide by the number of rows less one; rows none of whose values reads
    // hold nothing of a ride.
    if (!read || FRide.LineCount < 9 || FRide.Rows.size() < 2 || !FRide.SampleValuesRead) {
        // Empty rows also make RefreshChart skip plotting until a valid file is loaded.
        FRide.Rows.clear();
        FRide.Seconds.clear();
        RemoveAllSeries();
        ResetChart();
        ShowUnsupportedFile();
        return;
    }
    ExerciseDateTime = FRide.Start;
    ExerciseDuration = FRide.Duration;
    QString unit;
    int points = 0;
    GetSportUnitAndPoints(ASport, unit, points, false);
    // For km, speed is converted from miles (1.609344 km each) and altitude from feet (0.3048 m
    // each); the factors are applied only when plotting, so the statistics stay in the file's
    // units.
    const bool km = unit == QLatin1String("km");
    FSpeedFactor = km ? 1.609344 : 1;
    FAltitudeFactor = km ? 0.3048 : 1;
    TotalEnergy = FRide.TotalEnergy;
    FAltitudeAscent = int(Round(FRide.AltitudeAscent));
    const std::vector<double> heart = Column(FRide.Rows, 5);
    FZones = HeartZoneSharesOfSamples(heart, FRanges);
    SetHeartZoneValues();
    SetPowerZoneValues(Column(FRide.Rows, 2));
    // Must precede Plot: FillViewSeries skips a histogram whose average is still 0.
    ComputeStatistics();
    Plot();
}

void THViBikeChart::ComputeStatistics() {
    const T2DArray &rows = FRide.Rows;
    const TiBikeColumnStats heart = iBikeColumnStats(rows, 5, true), speed = iBikeColumnStats(rows, 0, false),
                            power = iBikeColumnStats(rows, 2, false), cadence = iBikeColumnStats(rows, 4, false),
                            altitude = iBikeColumnStats(rows, 6, true),
                            temperature = iBikeColumnStats(rows, 8, false),
                            distance = iBikeColumnStats(rows, 3, false);
    AverageHeartRate = int(Round(heart.Average));
    MinimumHeartRate = int(Round(heart.Minimum));
    MaximumHeartRate = int(Round(heart.Maximum));
    AverageSpeed = OneDecimal(speed.Average);
    MaximumSpeed = OneDecimal(speed.Maximum);
    FSpeedRollingAverage = GetRollingAverageMultiple(0, rows);
    AveragePower = OneDecimal(power.Average);
    MaximumPower = OneDecimal(power.Maximum);
    FAverageCadence = double(Round(cadence.Average));
    FMinimumCadence = double(Round(cadence.Minimum));
    FMaximumCadence = double(Round(cadence.Maximum));
    FAltitudeAverage = int(Round(altitude.Average));
    FAltitudeMaximum = int(Round(altitude.Maximum));
    FAltitudeMinimum = int(Round(altitude.Minimum));
    FTemperatureAverage = int(Round(temperature.Average));
    FTemperatureMaximum = int(Round(temperature.Maximum));
    FTemperatureMinimum = int(Round(temperature.Minimum));
    // The largest value of column 3, not a sum of its values.
    Distance = OneDecimal(distance.Maximum);
}

void THViBikeChart::Plot() {
    hv::UpdatesLock lock(this);
    if (InTimeSeriesView())
        PlotTimeSeries();
    else
        FillViewSeries();
    SetStandardAxisTitles();
    Invalidate();
}

void THViBikeChart::PlotTimeSeries() {
    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().Automatic = true;
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    const TSeriesAxis axes[iBikeColumns] = {FAxisSpeed, saNone, FAxisPower, saNone, FAxisCadence,
                                            FAxisHeart, FAxisAltitude, saNone, saNone};
    // A copy, so smoothing changes only the plotted lines and not FRide.Rows, which statistics,
    // views and later refreshes use.
    T2DArray rows = FRide.Rows;
    if (FSmoothing > 1)
        for (int c : {0, 4, 6, 2, 5})
            SmoothColumn(c, rows);
    const double offset = FShowRealTime ? ExerciseDateTime : 0;
    std::vector<double> xs;
    xs.reserve(rows.size());
    // Takes every FSampleRate-th row, e.g. a rate of 5 over 12 rows plots rows 0, 5 and 10;
    // FSampleRate must be at least 1, or j never advances. Seconds become fractions of a day,
    // shifted to the start time when real time is shown.
    for (size_t j = 0; j < rows.size(); j += size_t(FSampleRate))
        xs.push_back(FRide.Seconds[j] / SecsPerDay + offset);
    for (int c = 0; c < iBikeColumns; ++c) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine,
                                  kColumns[c].Title ? QLatin1String(kColumns[c].Title) : QString());
        s.HorizAxisBoth = true;
        s.LineWidth = int(FLineWidth) + 1;
        if (kColumns[c].Title) {
            s.Color = ColorFromBGR(kColumns[c].Colour);
            PlaceSeries(s, axes[c]);
        } else {
            s.Active = false;
            s.ShowInLegend = false;
        }
        // Only speed (column 0) and altitude (column 6) are converted to the chosen unit.
        const double factor = c == 0 ? FSpeedFactor : c == 6 ? FAltitudeFactor : 1;
        std::vector<double> ys;
        ys.reserve(xs.size());
        // The same stride as for xs, so both arrays have equal length.
        for (size_t j = 0; j < rows.size(); j += size_t(FSampleRate))
            ys.push_back(rows[j][size_t(c)] * factor);
        s.AddArray(xs, ys);
    }
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    BuildAverageLines();
}

void THViBikeChart::FillViewSeries() {
    CreateViewSeries();
    // A range below 1 would give no bins: the substitute stands in, as for a range of 0.
    const auto histogram = [&](double AAverage, int ACol, int ARange, int AMax, int ADefaultRange, int ADefaultMax) {
        // A column that averages 0 holds nothing worth binning, so the view stays empty.
        if (AAverage == 0)
            return;
        FViewRange = ARange < 1 ? ADefaultRange : ARange;
        // E.g. for cadence, a range of 0 and a maximum of 0 give bins of 10 up to 120.
        FillDistribution(Column(FRide.Rows, ACol), FViewRange, AMax < 1 ? ADefaultMax : AMax);
    };
    switch (FHeartZoneView) {
    case hzvDistribution:
        histogram(FAverageCadence, 4, DistributionCadenceRange, DistributionCadenceMax, 10, 120);
        break;
    case hzvSpeed: histogram(AverageSpeed, 0, DistributionSpeedRange, DistributionSpeedMax, 5, 50); break;
    case hzvPower: histogram(AveragePower, 2, DistributionPowerRange, DistributionPowerMax, 50, 500); break;
    case hzvLap: FillLapBars(); break;
    default: break;
    }
}

void THViBikeChart::RefreshChart() {
    if (ChartRefreshLocked || !isVisible())
        return;
    // The ride does not change between loads: the kept rows are plotted again.
    if (!FFileName.isEmpty() && !FRide.Rows.empty())
        Plot();
}

void THViBikeChart::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, QString &AText) {
    if (!ASeries || AValueIndex < 0)
        return;
    if (&AAxis == &TopAxis()) {
        // The distance label at a point is column 3's value at that index, read from its hidden
        // series, and only in the time view.
        if (InTimeSeriesView() && SeriesCount() > 3 && AValueIndex < SeriesAt(3).Count())
            AText = FormatDot(QStringLiteral(" %3.1f "), {SeriesAt(3).Y(AValueIndex)});
    } else if (&AAxis == &BottomAxis() && !InTimeSeriesView() && AValueIndex < ASeries->Count()) {
        // In a distribution view each bin is labelled from its start to its last value, e.g. x =
        // 60 with FViewRange 10 gives "60-69".
        const int64_t v = Round(ASeries->X(AValueIndex));
        AText = Format("%d-%d", {qlonglong(v), qlonglong(v + FViewRange - 1)});
    }
}

std::unique_ptr<THeartDataObject> THViBikeChart::ExtractTelemetry(const QString &AFileName) {
    // The base summary is returned as it is when the ride cannot be read.
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFileName);
    QStringList lines;
    TiBikeRide ride;
    // Accepts a ride of 8 or more lines, unlike LoadFile's 9, and does not check the number of
    // rows or whether sample values were read.
    if (!ReadTextLines(AFileName, lines) || !ReadiBikeLines(lines, ride) || ride.LineCount < 8) {
        ShowUnsupportedFile();
        return summary;
    }
    summary->ExerciseDateTime = ride.Start;
    summary->ExerciseDuration = ride.Duration;
    // The same column statistics as ComputeStatistics (heart 5, speed 0, distance 3), in the
    // file's units.
    const TiBikeColumnStats heart = iBikeColumnStats(ride.Rows, 5, true), speed = iBikeColumnStats(ride.Rows, 0, false),
                            distance = iBikeColumnStats(ride.Rows, 3, false);
    summary->ExerciseHeartAverage = int(Round(heart.Average));
    summary->ExerciseHeartMinimum = int(Round(heart.Minimum));
    summary->ExerciseHeartMaximum = int(Round(heart.Maximum));
    summary->ExerciseAverage = OneDecimal(speed.Average);
    summary->ExerciseMaximum = OneDecimal(speed.Maximum);
    summary->ExerciseDistance = OneDecimal(distance.Maximum);
    summary->ExerciseHeartData = FormatSampleList(Column(ride.Rows, 5));
    // Power, speed, cadence and altitude columns, in that order.
    summary->ExerciseTelemetry = FormatTelemetryText(Column(ride.Rows, 2), Column(ride.Rows, 0),
                                                     Column(ride.Rows, 4), Column(ride.Rows, 6));
    return summary;
}

/*
 * Provides the shared loading, statistics and plotting for trainer exports. LoadFile first asks
 * the subclass's ReadRecording for the six columns. It then computes the statistics and zone
 * shares, and finally Plot builds one series per column. FRecording is kept between loads, so
 * RefreshChart can plot it again without rereading the file. The subclasses decide how speeds are
 * rounded, how the session distance is taken and how many entries are skipped when plotting.
 */
#include "recordings/HVTrainerChart.h"

#include "foundation/HVUtilities_Skins.h"
#include "recordings/HVZoneShares.h"

#include <algorithm>
#include <numeric>

namespace {

struct TColumnStats {
    double Minimum = 0, Mean = 0, Maximum = 0;
};

// An empty column gives all zeros; otherwise the minimum, the maximum and the arithmetic mean. For
// example, {2, 4, 9} gives 2, 5 and 9.
TColumnStats StatsOf(const std::vector<double> &AValues) {
    TColumnStats s;
    if (AValues.empty())
        return s;
    const auto [lo, hi] = std::minmax_element(AValues.begin(), AValues.end());
    s.Minimum = *lo;
    s.Maximum = *hi;
    s.Mean = std::accumulate(AValues.begin(), AValues.end(), 0.0) / double(AValues.size());
    return s;
}

} // namespace

THVTrainerChart::THVTrainerChart(QWidget *AOwner) : THeartChart(AOwner) {
    AllowHeart = AllowSpeed = AllowCadence = AllowPower = AllowZones = AllowTrainingZones = AllowAdjust =
        AllowAverageLines = true;
    // Top-axis labels come from TopAxisLabel, which ignores the axis value and uses the point
    // index instead.
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double, QString &AText) {
        TopAxisLabel(AAxis, ASeries, AIndex, AText);
    };
    TopAxis().LabelsAtPoints = true;
    TopAxis().GridVisible = false;
}

QString THVTrainerChart::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

// The label is series 1's value at that index with one decimal, so 12.34 becomes " 12.3 ". For
// other axes, or an index outside series 1, the text is left as it was.
void THVTrainerChart::TopAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, QString &ALabelText) {
    if (&AAxis != &TopAxis() || !ASeries || AValueIndex < 0 || SeriesCount() < 2 ||
        AValueIndex >= SeriesAt(1).Count())
        return;
    ALabelText = FormatDot(QStringLiteral(" %3.1f "), {SeriesAt(1).Y(AValueIndex)});
}

// Used when a file fails to read: it clears the recording and all series, zeroes every statistic
// and sets the zone values to empty.
void THVTrainerChart::Empty() {
    FRecording.Clear();
    RemoveAllSeries();
    ResetChart();
    SessionDistance = 0;
    MinimumHeartRate = AverageHeartRate = MaximumHeartRate = 0;
    AveragePower = MaximumPower = MinimumPower = 0;
    MaximumSpeed = AverageSpeed = MinimumSpeed = 0;
    MinimumCadence = AverageCadence = MaximumCadence = 0;
    SetHeartZoneValues();
    SetPowerZoneValues({});
}

void THVTrainerChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    LoadAthleteZones(AName, ASport, Date());
    if (!ReadRecording(AFileName, FRecording)) {
        Empty();
        ShowUnsupportedFile();
        return;
    }
    SessionDateTime = FRecording.Start;
    // ReadRecording returns true only when there are entries, so the time column is not empty
    // here. The duration is its largest value.
    ExerciseDuration = *std::max_element(FRecording.Time.begin(), FRecording.Time.end());
    SessionDistance = SessionDistanceOf(FRecording.Distance);
    ComputeStatistics();
    FZones = HeartZoneSharesOfSamples(FRecording.Heart, FRanges);
    SetHeartZoneValues();
    SetPowerZoneValues(FRecording.Power);
    Plot();
    SetStandardAxisTitles();
}

// Heart rate, power and cadence are rounded to whole numbers; speed is rounded by the subclass.
// With whole-number rounding, 27.6 becomes 28.
void THVTrainerChart::ComputeStatistics() {
    const TColumnStats heart = StatsOf(FRecording.Heart), power = StatsOf(FRecording.Power),
                       speed = StatsOf(FRecording.Speed), cadence = StatsOf(FRecording.Cadence);
    MinimumHeartRate = int(Round(heart.Minimum));
    AverageHeartRate = int(Round(heart.Mean));
    MaximumHeartRate = int(Round(heart.Maximum));
    MinimumPower = double(Round(power.Minimum));
    AveragePower = double(Round(power.Mean));
    MaximumPower = double(Round(power.Maximum));
    MinimumSpeed = RoundSpeed(speed.Minimum);
    AverageSpeed = RoundSpeed(speed.Mean);
    MaximumSpeed = RoundSpeed(speed.Maximum);
    MinimumCadence = double(Round(cadence.Minimum));
    AverageCadence = double(Round(cadence.Mean));
    MaximumCadence = double(Round(cadence.Maximum));
}

void THVTrainerChart::Plot() {
    hv::UpdatesLock lock(this);
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    struct TColumn {
        const char *Title;
        TSeriesAxis Axis;
        quint32 Colour;
        const std::vector<double> *Values;
    };
    // The order of the columns fixes the series indices 0 to 5. These match the Get...SeriesIndex
    // overrides (speed 2, power 3, cadence 4, heart 5) and TopAxisLabel's use of series 1 as
    // distance.
    const TColumn columns[6] = {{"Duration", saNone, 0, &FRecording.Time},
                                {"Distance", saNone, 0, &FRecording.Distance},
                                {"Speed", FAxisSpeed, 0xFF0000, &FRecording.Speed},
                                {"Power", FAxisPower, 0x808080, &FRecording.Power},
                                {"Cadence", FAxisCadence, 0x800080, &FRecording.Cadence},
                                {"Heart Rate", FAxisHeart, 0x0000FF, &FRecording.Heart}};
    // The step is at least 1. With a step of 3 and 10 entries, entries 0, 3, 6 and 9 are plotted;
    // the x and y loops use the same indices, so the arrays stay aligned.
    const size_t step = size_t(std::max(1, PlotStep()));
    std::vector<double> xs;
    for (size_t i = 0; i < FRecording.Count(); i += step)
        xs.push_back(FRecording.Time[i]);
    for (const TColumn &c : columns) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine, QLatin1String(c.Title));
        s.HorizAxisBoth = true;
        s.LineWidth = int(FLineWidth) + 1;
        if (c.Colour || c.Axis != saNone)
            s.Color = ColorFromBGR(c.Colour);
        PlaceSeries(s, c.Axis);
        std::vector<double> ys;
        ys.reserve(xs.size());
        for (size_t i = 0; i < FRecording.Count(); i += step)
            ys.push_back((*c.Values)[i]);
        s.AddArray(xs, ys);
    }
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    BuildAverageLines();
    Invalidate();
}

// Nothing is done while refreshing is locked or the chart is hidden. The series are rebuilt only
// when a file is loaded and has entries, but the axis titles are set in every other case.
void THVTrainerChart::RefreshChart() {
    if (ChartRefreshLocked || !isVisible())
        return;
    // The file does not change between loads: the kept entries are plotted again.
    if (!FFileName.isEmpty() && FRecording.Count() > 0)
        Plot();
    SetStandardAxisTitles();
}

/*
 * TChartCardio shows a raw heart-rate file. LoadFile reads the file, rebuilds the series (heart
 * rate always at index 0; in multi-value files altitude, power, speed, cadence and distance at 1
 * to 5), computes zone shares from the raw values, optionally smooths, plots against time and
 * stores rounded session values. RefreshChart reloads the file last loaded. ExtractTelemetry reads
 * a file on its own for a summary without changing the plotted series. The hidden distance series
 * at index 5 supplies the top-axis labels.
 */
#include "recordings/HVCardioChart.h"
#include "recordings/HVPowerTapChart.h"

#include "foundation/HVUtilities_Skins.h"

#include <algorithm>
#include <numeric>

namespace {

struct TSpread {
    double Average = 0, Minimum = 0, Maximum = 0;
};

// All zero for no values; otherwise the mean, the smallest and the largest value.
TSpread SpreadOf(const std::vector<double> &AValues) {
    TSpread s;
    if (AValues.empty())
        return s;
    s.Average = std::accumulate(AValues.begin(), AValues.end(), 0.0) / double(AValues.size());
    const auto [low, high] = std::minmax_element(AValues.begin(), AValues.end());
    s.Minimum = *low;
    s.Maximum = *high;
    return s;
}

} // namespace

TChartCardio::TChartCardio(QWidget *AOwner) : THeartChart(AOwner) {
    AllowHeart = AllowSpeed = AllowSmoothing = AllowZones = AllowTrainingZones = true;
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
    // Creates the heart-rate series as series 0 before the axes are set up.
    HeartSeries();
    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    LeftAxis().Automatic = false;
    // The heart-rate axis is fixed to a maximum of 220 instead of following the data.
    LeftAxis().Maximum = 220;
    TopAxis().Title = QStringLiteral("Distance");
}

hv::Series &TChartCardio::HeartSeries() {
    // Only an empty chart gets a new series; the call always returns series 0.
    if (SeriesCount() == 0) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine, QStringLiteral("Heart Rate"));
        s.Color = ColorFromBGR(0x0000FF);
    }
    return SeriesAt(0);
}

QString TChartCardio::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("h:mm:ss"), AValue); }

void TChartCardio::ClearStatistics() {
    SessionMaxHR = SessionMinHR = SessionAvgHR = 0;
    SessionDistance = 0;
    SessionMaxSpeed = SessionMinSpeed = SessionAvgSpeed = 0;
    SessionMaxPower = SessionMinPower = SessionAvgPower = 0;
    SessionMaxCadence = SessionMinCadence = SessionAvgCadence = 0;
    SessionMaxAltitude = SessionMinAltitude = SessionAvgAltitude = 0;
    SessionDateTime = ExerciseDuration = 0;
    FZones.fill(0);
    FPZones.fill(0);
}

void TChartCardio::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    // Stored after the base call so that RefreshChart can load the same file again.
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    // Cleared before reading, so a failed read leaves every session value at zero.
    ClearStatistics();
    const bool read = ReadCardioFile(AFileName, FData);
    const size_t n = FData.Heart.size();
    // One sample gives no zone shares (n - 1 = 0).
    if (!read || n < 2) {
        FData = TCardioFile();
        // The extra series are removed, but the heart-rate series stays.
        while (SeriesCount() > 1)
            RemoveSeries(SeriesCount() - 1);
        ResetChart();
        ShowUnsupportedFile();
        return;
    }
    SessionDateTime = FData.Start;
    ExerciseDuration = FData.Duration;
    // The athlete's zones for the session's date are loaded before FRanges is used for the zone
    // counts.
    LoadAthleteZones(AName, ASport, DateOf(FData.Start));

    // The lock holds the chart's updates until LoadFile returns.
    hv::UpdatesLock lock(this);
    hv::Series &heart = HeartSeries();
    heart.Clear();
    while (SeriesCount() > 1)
        RemoveSeries(SeriesCount() - 1);
    FCommentSeriesIndex = FCommentIndex = -1;
    heart.LineWidth = int(FLineWidth) + 1;
    LeftAxis().Title = QStringLiteral("Heart Rate");
    RightAxis().Title = QString();
    if (FData.MultiValue) {
        TopAxis().Title = QStringLiteral("Distance");
        RightAxis().Automatic = true;
        // In the large mode the extra series are shown and named in the axis titles; otherwise
        // they are added but inactive.
        if (FLargeMode) {
            LeftAxis().Title = QStringLiteral("Heart Rate  -  Speed  -  Cadence");
            RightAxis().Title = QStringLiteral("Altitude  -  Power");
        }
        // This order fixes the indices used below: Altitude 1, Power 2, Speed 3, Cadence 4,
        // Distance 5.
        const std::tuple<const char *, quint32, hv::VertAxisKind> extra[] = {
            {"Altitude", 0x008000, hv::VertAxisKind::Right}, {"Power", 0x808080, hv::VertAxisKind::Right},
            {"Speed", 0xFF0000, hv::VertAxisKind::Left},     {"Cadence", 0x800080, hv::VertAxisKind::Left},
            {"Distance", 0x000000, hv::VertAxisKind::Left}};
        for (const auto &[title, colour, axis] : extra) {
            hv::Series &s = AddSeries(hv::SeriesType::FastLine, QLatin1String(title));
            s.LineWidth = int(FLineWidth) + 1;
            s.Color = ColorFromBGR(colour);
            s.VertAxis = axis;
            s.Active = FLargeMode;
        }
        // The distance series draws no line and has no legend entry; it is placed on the top axis,
        // whose labels it feeds.
        hv::Series &distance = SeriesAt(5);
        distance.LineStyle = Qt::NoPen;
        distance.ShowInLegend = false;
        distance.HorizAxisTop = true;
        distance.ValueFormat = QStringLiteral("#,##0.###");
    }

    // The shares divide by n - 1 and use the unsmoothed rates: with 11 samples and 5 counted in
    // zone 0, zone 0 gets 5 / 10 * 100 = 50.
    std::array<int, 6> counts = HeartZoneCounts(FData.Heart, FRanges);
    for (size_t z = 0; z < FZones.size(); ++z)
        FZones[z] = double(counts[z]) / double(n - 1) * 100;
    SetHeartZoneValues();
    SetPowerZoneValues(FData.Power);

    std::vector<double> hr = FData.Heart, speed = FData.Speed, power = FData.Power, cadence = FData.Cadence,
                        altitude = FData.Altitude;
    // Smoothing runs only above 1; the rate is always smoothed, the other quantities only in
    // multi-value files.
    if (FSmoothing > 1) {
        SmoothCardioValues(hr);
        if (FData.MultiValue)
            for (std::vector<double> *v : {&speed, &cadence, &altitude, &power})
                SmoothCardioValues(*v);
    }
    heart.Reserve(int(n));
    for (size_t i = 0; i < n; ++i) {
        // x is in days: with a 5-second interval, sample 12 lies at 60 s, 60 / 86400 of a day,
        // which is 1:00 on the time axis.
        const double x = double(i) * FData.Interval / SecsPerDay;
        // Only the heart rate is plotted rounded; the other quantities keep their values.
        heart.AddXY(x, double(Round(hr[i])));
        if (FData.MultiValue) {
            SeriesAt(1).AddXY(x, altitude[i]);
            SeriesAt(2).AddXY(x, power[i]);
            SeriesAt(3).AddXY(x, speed[i]);
            SeriesAt(4).AddXY(x, cadence[i]);
            // Each distance point carries a one-decimal label text.
            SeriesAt(5).AddXY(x, FData.Distance[i], FormatFloat(QStringLiteral("0.0"), FData.Distance[i]));
        }
    }

    SessionDistance = FData.SessionDistance;
    // The session values come from the smoothed values.
    const TSpread h = SpreadOf(hr);
    SessionAvgHR = int(Round(h.Average));
    SessionMaxHR = int(Round(h.Maximum));
    SessionMinHR = int(Round(h.Minimum));
    if (FData.MultiValue) {
        const TSpread p = SpreadOf(power), s = SpreadOf(speed), c = SpreadOf(cadence), a = SpreadOf(altitude);
        SessionAvgPower = double(Round(p.Average));
        SessionMaxPower = double(Round(p.Maximum));
        SessionMinPower = double(Round(p.Minimum));
        SessionAvgSpeed = double(Round(s.Average));
        SessionMaxSpeed = double(Round(s.Maximum));
        SessionMinSpeed = double(Round(s.Minimum));
        SessionAvgCadence = double(Round(c.Average));
        SessionMaxCadence = double(Round(c.Maximum));
        SessionMinCadence = double(Round(c.Minimum));
        SessionAvgAltitude = int(Round(a.Average));
        SessionMaxAltitude = int(Round(a.Maximum));
        SessionMinAltitude = int(Round(a.Minimum));
    }
    Invalidate();
}

void TChartCardio::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double, QString &AText) {
    // The labels are taken from series 5, the distance series.
    DistanceAxisLabel(*this, 5, AAxis, ASeries, AValueIndex, AText);
}

void TChartCardio::SetAxisTitles() {
    if (InTimeSeriesView())
        SetStandardAxisTitles();
}

void TChartCardio::RefreshChart() {
    // Nothing happens while refreshing is locked or the chart is hidden; otherwise the whole file
    // is read again.
    if (ChartRefreshLocked || !isVisible())
        return;
    if (!FFileName.isEmpty())
        LoadFile(FName, FFileName, FSport);
    SetAxisTitles();
}

std::unique_ptr<THeartDataObject> TChartCardio::ExtractTelemetry(const QString &AFilename) {
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFilename);
    TCardioFile data;
    // On a failed read the base summary is discarded and null returned.
    if (!ReadCardioFile(AFilename, data)) {
        ShowUnsupportedFile();
        return nullptr;
    }
    summary->ExerciseDateTime = data.Start;
    summary->ExerciseDuration = data.Duration;
    summary->ExerciseHeartData = FormatSampleList(data.HeartRead);
    const TSpread h = SpreadOf(data.Heart);
    // Truncated from the unsmoothed rates, so it can differ from the chart's values: a mean of
    // 142.7 gives 142 here but 143 in SessionAvgHR.
    summary->ExerciseHeartAverage = int(Trunc(h.Average));
    summary->ExerciseHeartMinimum = int(Trunc(h.Minimum));
    summary->ExerciseHeartMaximum = int(Trunc(h.Maximum));
    // Speed and distance exist only in multi-value files; otherwise the summary keeps what the
    // base call gave.
    if (data.MultiValue) {
        const TSpread s = SpreadOf(data.Speed);
        summary->ExerciseAverage = s.Average;
        summary->ExerciseMaximum = s.Maximum;
        summary->ExerciseDistance = data.SessionDistance;
    }
    return summary;
}

// The series of the views besides the time series: histograms, the GPS track and lap bars.
#include "recordings/HVHeartChart.h"
#include "foundation/HVUtilities_Skins.h"

#include <algorithm>

namespace {

// Colour arithmetic of the marks and pointers: every component raised by OR, or masked by AND.
QColor OrColour(const QColor &AColour, int AMask) {
    // Each component stays within 0..255. OR with 0xA0 lightens, so 0x00 becomes 0xA0 and 0xFF
    // stays 0xFF. AND with 0xA0 darkens, so 0xFF becomes 0xA0.
    return QColor(AColour.red() | AMask, AColour.green() | AMask, AColour.blue() | AMask);
}
QColor AndColour(const QColor &AColour, int AMask) {
    return QColor(AColour.red() & AMask, AColour.green() & AMask, AColour.blue() & AMask);
}

// This is the look shared by the lap bars and the histogram bars, with marks on a lightened copy
// of the fill. Callers set the arrow colour themselves.
void BarLook(hv::Series &ASeries, const QColor &AColour, const QColor &APen, int AArrowLength) {
    ASeries.Color = AColour;
    ASeries.OutlineColor = APen;
    ASeries.LineWidth = 1;
    ASeries.VertAxis = hv::VertAxisKind::Left;
    ASeries.Active = true;
    ASeries.Marks.Visible = true;
    ASeries.Marks.ArrowLength = AArrowLength;
    ASeries.Marks.BackColor = OrColour(AColour, 0xA0);
    ASeries.Marks.FrameColor = APen;
}

} // namespace

// Nothing is done in the time-series view. Otherwise the series are rebuilt for the current view:
// the lap view gets one bar series, the histograms get one, and the GPS view gets path, start and
// finish in that order. The Fill methods rely on that order when they index the series. Any other
// view has its axes reset but gets no series.
void THeartChart::CreateViewSeries() {
    if (InTimeSeriesView())
        return;
    RemoveAllSeries();
    hv::Axis &left = LeftAxis(), &bottom = BottomAxis();
    left.LabelsVisible = true;
    bottom.LabelsVisible = true;
    bottom.PointLabels = true;
    // DateTime and its format are cleared on every call because the lap view turns them on.
    // Without this, a later histogram would keep time-formatted labels.
    left.DateTime = false;
    left.DateTimeFormat.clear();
    bottom.DateTime = false;
    left.Automatic = true;
    bottom.Automatic = true;

    if (FHeartZoneView == hzvLap) {
        hv::Series &laps = AddSeries(hv::SeriesType::Bar, QStringLiteral("Lap"));
        const QColor green = ColorFromBGR(0x00FF00);
        BarLook(laps, green, ColorFromBGR(0x00A000), 0);
        laps.Marks.ArrowColor = green;
        laps.OnGetMarkText = [this](hv::Series &s, int i, QString &t) { GetLapSplitMarkText(s, i, t); };
        bottom.Title = QStringLiteral("Lap");
        left.Title = QStringLiteral("Lap Time");
        left.DateTime = true;
        left.DateTimeFormat = QStringLiteral("h:mm:ss");
        return;
    }

    if (FHeartZoneView == hzvGPS) {
        left.Title.clear();
        bottom.Title.clear();
        left.LabelsVisible = false;
        bottom.LabelsVisible = false;
        hv::Series &path = AddSeries(hv::SeriesType::Point, QStringLiteral("GPS Path"));
        path.Color = ColorFromBGR(0x00FF00);
        path.Pointer = hv::PointerStyle::Rectangle;
        path.PointerSize = 2;
        path.PointerPenColor = AndColour(path.Color, 0xA0);
        // Each end marker is a single-point series whose mark frame and arrow use the pointer's
        // darkened pen colour.
        const auto end = [&](const QString &ATitle, quint32 AColour, hv::PointerStyle AStyle, int AArrowLength) -> hv::Series & {
            hv::Series &s = AddSeries(hv::SeriesType::Point, ATitle);
            s.Color = ColorFromBGR(AColour);
            s.Pointer = AStyle;
            s.PointerSize = 5;
            s.PointerPenColor = AndColour(s.Color, 0xA0);
            s.Marks.Visible = true;
            s.Marks.ArrowLength = AArrowLength;
            s.Marks.BackColor = OrColour(s.Color, 0xA0);
            s.Marks.FrameColor = s.PointerPenColor;
            s.Marks.ArrowColor = s.PointerPenColor;
            return s;
        };
        end(QStringLiteral("Start"), 0x00FFFF, hv::PointerStyle::Triangle, -24).OnGetMarkText =
            [this](hv::Series &s, int i, QString &t) { GetStartMarkText(s, i, t); };
        end(QStringLiteral("Finish"), 0x0000FF, hv::PointerStyle::DownTriangle, 10).OnGetMarkText =
            [this](hv::Series &s, int i, QString &t) { GetFinishMarkText(s, i, t); };
        return;
    }

    const struct {
        THeartZoneView view;
        const char *title, *axis;
        quint32 colour, pen;
    } kinds[3] = {{hzvDistribution, "Cadence Distribution", "Cadence", 0xC800C8, 0x800080},
                  {hzvSpeed, "Speed Distribution", "Speed", 0xFF0000, 0xA00000},
                  {hzvPower, "Power Distribution", "Power", 0x808080, 0x808080}};
    // If the view is not in the table, the axes stay reset and no series is added.
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto &k) { return k.view == FHeartZoneView; });
    if (kind == std::end(kinds))
        return;
    hv::Series &bars = AddSeries(hv::SeriesType::Bar, QLatin1String(kind->title));
    BarLook(bars, ColorFromBGR(kind->colour), ColorFromBGR(kind->pen), 5);
    bars.Marks.ArrowColor = ColorFromBGR(kind->pen);
    bars.ValueFormat = QStringLiteral("0.##########");   // the mark event reads the value back
    bars.OnGetMarkText = [this](hv::Series &s, int i, QString &t) { GetPercentMarkText(s, i, t); };
    bottom.Title = QLatin1String(kind->axis);
    left.Title = QStringLiteral("Percentage");
    // The left axis is fixed to 0..100 because the bars show percentages.
    left.SetMinMax(0, 100);
}

void THeartChart::FillDistribution(std::span<const double> AValues, int ARange, int AMax) {
    // This returns when there is no series to fill, or when the mean of the non-zero values is
    // zero (for example, all samples are 0).
    if (SeriesCount() == 0 || IsZero(NonZeroMean(AValues)))
        return;
    std::vector<double> bins(size_t(DistributionBinCount(AMax, ARange)), 0.0);
    BuildDistribution(AValues, bins, ARange);
    hv::Series &bars = SeriesAt(0);
    // A negative range gives a step of 0, which stacks every bar at x 0. For example, with a range
    // of 10 the bars sit at 0, 10, 20 and are labelled "0", "10", "20".
    const int step = std::max(ARange, 0);
    for (size_t n = 0; n < bins.size(); ++n)
        bars.AddXY(double(n) * step, bins[n], IntToStr(int64_t(n) * step));
}

void THeartChart::FillLapBars() {
    if (SeriesCount() == 0)
        return;
    hv::Series &bars = SeriesAt(0);
    // Each bar sits at its lap ID, and its value is the split duration. The left axis shows that
    // value as h:mm:ss.
    for (const TLapDetails &lap : FLaps)
        bars.AddXY(lap.ID, lap.SplitDuration, IntToStr(lap.ID));
}

void THeartChart::FillGPSTrack(std::span<const double> ALongitudes, std::span<const double> ALatitudes) {
    // When the spans differ in length, the extra values in the longer one are ignored.
    const size_t n = std::min(ALongitudes.size(), ALatitudes.size());
    // The three series added by the GPS view must all exist.
    if (SeriesCount() < 3 || n == 0)
        return;
    hv::Series &path = SeriesAt(0);
    path.Reserve(int(n));
    for (size_t i = 0; i < n; ++i)
        path.AddXY(ALongitudes[i], ALatitudes[i]);
    // The start marker takes the first point and the finish marker takes the last.
    SeriesAt(1).AddXY(ALongitudes[0], ALatitudes[0]);
    SeriesAt(2).AddXY(ALongitudes[n - 1], ALatitudes[n - 1]);
}

void THeartChart::SetStandardAxisTitles() {
    // Axis titles only apply to the time-series view.
    if (!InTimeSeriesView())
        return;
    LeftAxis().Title = QuantityAxisTitle(saLeft);
    RightAxis().Title = QuantityAxisTitle(saRight);
}

QString THeartChart::QuantityAxisTitle(TSeriesAxis ASide) const {
    // The title joins the names of every quantity on ASide, each followed by three spaces. For
    // example, heart rate and speed on the left give "Heart Rate   Speed   ". A side with no
    // quantities gets an empty title.
    const std::pair<const char *, TSeriesAxis> quantities[] = {{"Heart Rate   ", FAxisHeart},
                                                               {"Speed   ", FAxisSpeed},
                                                               {"Cadence   ", FAxisCadence},
                                                               {"Altitude   ", FAxisAltitude},
                                                               {"Power   ", FAxisPower}};
    QString title;
    for (const auto &[name, axis] : quantities)
        if (axis == ASide)
            title += QLatin1String(name);
    return title;
}

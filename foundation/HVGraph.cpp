/*
 * A chart widget that keeps its look, filters, axis choices and 3D view as settings under a
 * registry path. The settings go either in the chart's own entry or in named favourites and
 * built-in defaults. Store writes them when the chart is destroyed, and LoadSettings reads them
 * back, clamping enum values to their ranges before it fires OnSettingsLoaded. Zoom and pan shift
 * the plot rectangle in pixels, and StackIt applies the stack style to every bar series and pads
 * them to shared x values. Pie totals come from walking a dataset with its cursor restored, and
 * pictures are written through the checked save dialog and WriteExportFile.
 */
#include "foundation/HVGraph.h"
#include "platform/registry/Registry.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/MessageService.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

using hv::Series;
using hv::SeriesType;

namespace {

// Red goes in the low byte, green in the next and blue in the third. For example, pure red
// (255,0,0) gives 255 and pure blue gives 16711680. LoadSettings turns the stored number back into
// a colour with ColorFromBGR.
int ColorToBGR(const QColor &AColor) { return AColor.red() | (AColor.green() << 8) | (AColor.blue() << 16); }

} // namespace

// The date filter runs from the start of the current year to the last moment of 31 December. The
// scales start automatic, with a 0 to 100 range kept for when automatic is turned off.
THVGraph::THVGraph(QWidget *AOwner) : hv::Chart(AOwner) {
    ZoomType = ztBoth;
    UseTodayAsEndDate = false;
    DistanceConversion = dcDefault;
    FShowAxisGrid = true;
    ChartColour = true;
    FBackground = true;
    FilterStartDate = StartOfTheYear(Date());
    FilterEndDate = EndOfTheDay(EncodeDate(YearOf(Date()), 12, 31));
    ZeroValues = true;
    FLeftScaleAuto = FRightScaleAuto = true;
    FLeftScaleMin = FRightScaleMin = 0;
    FLeftScaleMax = FRightScaleMax = 100;
    LeftScaleDateTime = RightScaleDateTime = false;
}

// FDestroying is set before Store so that SaveSettings skips the OnSettingsSaved callback while
// the chart is being torn down.
THVGraph::~THVGraph() {
    FDestroying = true;
    try {
        THVGraph::Store();
    } catch (...) {
        // A settings store that fails while the window closes must not end the program.
    }
}

// Writes only when StoreInRegistry is on and the path is not blank. A blank path would otherwise
// give the key "\Chart".
void THVGraph::Store() {
    if (StoreInRegistry() && !RegistryPath().trimmed().isEmpty())
        SaveSettings(ChartKey());
}

QString THVGraph::ChartKey() const { return Format("%s\\%s", {RegistryPath(), QStringLiteral("Chart")}); }

// For example, FavouriteRegPath "Graphs\Favs" and the name "Weekly" give
// "Graphs\Favs\Weekly\Chart". This is the same layout as ChartKey, so SaveSettings and
// LoadSettings serve both.
QString THVGraph::FavouriteKey(const QString &AName) const {
    return Format("%s\\%s\\%s", {FavouriteRegPath, AName, QStringLiteral("Chart")});
}

// Sets the look after loading. A primary screen wider than 1700 pixels switches the background off
// through SetBackground, which acts only on a change.
void THVGraph::Loaded() {
    StyleLeftIndex = 3;
    StyleRightIndex = 3;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().width() > 1700)
        SetBackground(false);
    Scroll.Button = Qt::MiddleButton;
    BackColor = Qt::white;
    Gradient = false;
    LeftAxis().DateTimeFormat = QStringLiteral("hh:mm:ss");
    RightAxis().DateTimeFormat = QStringLiteral("hh:mm:ss");
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis(), &TopAxis(), &BottomAxis()})
        axis->AxisPen.setWidth(1);
    Invalidate();
}

// ---- settings -----------------------------------------------------------------------------------

void THVGraph::SaveSettings(const QString &AKey) {
    // OnSettingsSaved runs only for an ordinary save, not while the chart is destroyed and not
    // while AddDefault writes a built-in favourite. Each value written below is read back by
    // LoadSettings under the same name.
    if (!FDestroying && !FDoingDefault && OnSettingsSaved)
        OnSettingsSaved(*this);
    RegWriteBool(AKey, "ShowLegend", Legend.Visible);
    RegWriteBool(AKey, "ShowTitle", Title.Visible);
    RegWriteBool(AKey, "View3D", Aspect.View3D);
    RegWriteBool(AKey, "AxisVisible", AxisVisible);
    // Title lines are joined with CR LF, and LoadSettings splits them back into lines.
    RegWriteString(AKey, "Title", Title.Text.join(QStringLiteral("\r\n")));
    // Only the left axis's pens are saved. On load, both of their colours are given to all four
    // axes.
    RegWriteInteger(AKey, "TextColor", ColorToBGR(Title.Color));
    RegWriteInteger(AKey, "AxisColor", ColorToBGR(LeftAxis().AxisPen.color()));
    RegWriteInteger(AKey, "GridColor", ColorToBGR(LeftAxis().GridPen.color()));
    RegWriteBool(AKey, "ShowAxisGrid", FShowAxisGrid);
    RegWriteBool(AKey, "ChartColour", ChartColour);
    RegWriteBool(AKey, "ZeroValues", ZeroValues);
    RegWriteBool(AKey, "Use3DSettings", Aspect.Orthogonal);
    RegWriteInteger(AKey, "Elevation", Aspect.Elevation);
    RegWriteInteger(AKey, "Rotation", Aspect.Rotation);
    RegWriteInteger(AKey, "Tilt", Aspect.Tilt);
    RegWriteInteger(AKey, "Perspective", Aspect.Perspective);
    RegWriteInteger(AKey, "StackStyle", int(FStacked));
    RegWriteInteger(AKey, "DistanceConversion", int(DistanceConversion));
    RegWriteInteger(AKey, "ZoomType", int(ZoomType));
    RegWriteBool(AKey, "FilterVisible", FilterVisible);
    RegWriteInteger(AKey, "DateRangeIndex", DateRangeIndex);
    RegWriteString(AKey, "EventValueIndices", EventValue);
    RegWriteString(AKey, "TypeValueIndices", TypeValue);
    RegWriteString(AKey, "SportValueIndices", SportValue);
    RegWriteString(AKey, "AthleteValueIndices", AthleteValue);
    RegWriteInteger(AKey, "LeftAxisIndex", LeftAxisIndex);
    RegWriteInteger(AKey, "RightAxisIndex", RightAxisIndex);
    RegWriteInteger(AKey, "SummariseByIndex", SummariseByIndex);
    RegWriteInteger(AKey, "ArrangeByIndex", ArrangeByIndex);
    RegWriteInteger(AKey, "StyleLeftIndex", StyleLeftIndex);
    RegWriteInteger(AKey, "StyleRightIndex", StyleRightIndex);
    RegWriteBool(AKey, "ShowValues", FShowValues);
    RegWriteFloat(AKey, "FilterStartDate", FilterStartDate);
    RegWriteFloat(AKey, "FilterEndDate", FilterEndDate);
    RegWriteBool(AKey, "LeftAxisAuto", FLeftScaleAuto);
    RegWriteBool(AKey, "RightAxisAuto", FRightScaleAuto);
    RegWriteInteger(AKey, "LeftAxisMin", FLeftScaleMin);
    RegWriteInteger(AKey, "RightAxisMin", FRightScaleMin);
    RegWriteInteger(AKey, "LeftAxisMax", FLeftScaleMax);
    RegWriteInteger(AKey, "RightAxisMax", FRightScaleMax);
    RegWriteBool(AKey, "UseTodayAsEndDate", UseTodayAsEndDate);
}

// Read at the window's first showing: a value of another kind (an edited settings file)
// takes its default, as a missing one does, and the chart's end writes a good one.
void THVGraph::LoadSettings(const QString &AKey, bool ADoSettingsLoaded) {
    Legend.Visible = hv::ReadStateBool(AKey, "ShowLegend", Legend.Visible);
    Title.Visible = hv::ReadStateBool(AKey, "ShowTitle", Title.Visible);
    AxisVisible = hv::ReadStateBool(AKey, "AxisVisible", AxisVisible);
    // For example, a stored "Week\r\nTotals\r\n" becomes "Week\nTotals\n" and splits into "Week",
    // "Totals" and "". The trailing empty line is then removed, leaving two lines.
    QString title = hv::ReadStateString(AKey, "Title", Title.Text.join(QStringLiteral("\r\n")));
    title.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = title.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Title.Text = lines;
    // One text colour drives the title, the legend text and the labels of all four axes.
    const QColor text = ColorFromBGR(quint32(hv::ReadStateInteger(AKey, "TextColor", ColorToBGR(Title.Color))));
    Title.Color = text;
    Legend.TextColor = text;
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis(), &TopAxis(), &BottomAxis()})
        axis->LabelColor = text;
    // Goes through the setter, so the axes' grids are shown or hidden now and not only flagged.
    SetShowAxisGrid(hv::ReadStateBool(AKey, "ShowAxisGrid", true));
    const QColor axisColour = ColorFromBGR(quint32(hv::ReadStateInteger(AKey, "AxisColor", ColorToBGR(LeftAxis().AxisPen.color()))));
    const QColor gridColour = ColorFromBGR(quint32(hv::ReadStateInteger(AKey, "GridColor", ColorToBGR(LeftAxis().GridPen.color()))));
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis(), &TopAxis(), &BottomAxis()}) {
        axis->AxisPen.setColor(axisColour);
        axis->GridPen.setColor(gridColour);
    }
    // The 3D look comes back with the rest, so a favourite shows as it was saved.
    Aspect.View3D = hv::ReadStateBool(AKey, "View3D", Aspect.View3D);
    Aspect.Orthogonal = hv::ReadStateBool(AKey, "Use3DSettings", Aspect.Orthogonal);
    Aspect.Elevation = hv::ReadStateInteger(AKey, "Elevation", Aspect.Elevation);
    Aspect.Rotation = hv::ReadStateInteger(AKey, "Rotation", Aspect.Rotation);
    Aspect.Tilt = hv::ReadStateInteger(AKey, "Tilt", Aspect.Tilt);
    Aspect.Perspective = hv::ReadStateInteger(AKey, "Perspective", Aspect.Perspective);
    ChartColour = hv::ReadStateBool(AKey, "ChartColour", true);
    ZeroValues = hv::ReadStateBool(AKey, "ZeroValues", true);
    // A stored value below ssBehind or above ssPercentage becomes ssSide. DistanceConversion and
    // ZoomType are clamped the same way. A missing ZoomType gives ztHorizontal, unlike the
    // constructor's ztBoth.
    const int stack = hv::ReadStateInteger(AKey, "StackStyle", int(ssSide));
    FStacked = stack >= ssBehind && stack <= ssPercentage ? TStackStyle(stack) : ssSide;
    const int conversion = hv::ReadStateInteger(AKey, "DistanceConversion", 0);
    DistanceConversion = conversion >= dcDefault && conversion <= dcYard ? TDistanceConversion(conversion) : dcDefault;
    const int zoom = hv::ReadStateInteger(AKey, "ZoomType", int(ztHorizontal));
    ZoomType = zoom >= ztBoth && zoom <= ztVertical ? TZoomType(zoom) : ztHorizontal;
    FilterVisible = hv::ReadStateBool(AKey, "FilterVisible", true);
    DateRangeIndex = hv::ReadStateInteger(AKey, "DateRangeIndex", 9);
    EventValue = hv::ReadStateString(AKey, "EventValueIndices", QString());
    TypeValue = hv::ReadStateString(AKey, "TypeValueIndices", QString());
    SportValue = hv::ReadStateString(AKey, "SportValueIndices", QString());
    AthleteValue = hv::ReadStateString(AKey, "AthleteValueIndices", QString());
    LeftAxisIndex = hv::ReadStateInteger(AKey, "LeftAxisIndex", 2);
    RightAxisIndex = hv::ReadStateInteger(AKey, "RightAxisIndex", 3);
    SummariseByIndex = hv::ReadStateInteger(AKey, "SummariseByIndex", 0);
    ArrangeByIndex = hv::ReadStateInteger(AKey, "ArrangeByIndex", 1);
    StyleLeftIndex = hv::ReadStateInteger(AKey, "StyleLeftIndex", 3);
    StyleRightIndex = hv::ReadStateInteger(AKey, "StyleRightIndex", 3);
    FShowValues = hv::ReadStateBool(AKey, "ShowValues", false);
    FilterStartDate = hv::ReadStateFloat(AKey, "FilterStartDate", FilterStartDate);
    FilterEndDate = hv::ReadStateFloat(AKey, "FilterEndDate", FilterEndDate);
    FLeftScaleAuto = hv::ReadStateBool(AKey, "LeftAxisAuto", true);
    FRightScaleAuto = hv::ReadStateBool(AKey, "RightAxisAuto", true);
    FLeftScaleMin = hv::ReadStateInteger(AKey, "LeftAxisMin", 0);
    FRightScaleMin = hv::ReadStateInteger(AKey, "RightAxisMin", 0);
    FLeftScaleMax = hv::ReadStateInteger(AKey, "LeftAxisMax", 100);
    FRightScaleMax = hv::ReadStateInteger(AKey, "RightAxisMax", 100);
    UseTodayAsEndDate = hv::ReadStateBool(AKey, "UseTodayAsEndDate", false);
    // The callback fires only when ADoSettingsLoaded is true and a handler is set. LoadFavourite
    // always asks for it.
    Invalidate();
    if (ADoSettingsLoaded && OnSettingsLoaded)
        OnSettingsLoaded(*this);
}

void THVGraph::LoadChartSettings(bool ADoSettingsLoaded) { LoadSettings(ChartKey(), ADoSettingsLoaded); }

void THVGraph::SaveChartSettings() { SaveSettings(ChartKey()); }

// Does nothing without a favourite path. With ACheck, an existing key asks first, and answering No
// leaves the stored favourite as it was. AddDefault passes false so that it overwrites without
// asking.
void THVGraph::AddFavourite(const QString &AName, bool ACheck) {
    if (FavouriteRegPath.trimmed().isEmpty())
        return;
    const QString key = FavouriteKey(AName);
    if (ACheck && RegKeyExists(key) &&
        MessageDlg(QStringLiteral("Favourite already exists.  Do you want to overwrite?"), mtConfirmation, mbYes | mbNo) == mrNo)
        return;
    SaveSettings(key);
}

// Axes are first put back to automatic. Then the favourite loads with its callback, and StackIt
// reapplies the stack style and marks to the series already present.
void THVGraph::LoadFavourite(const QString &AName) {
    if (FavouriteRegPath.trimmed().isEmpty())
        return;
    RestoreZoom();
    LoadSettings(FavouriteKey(AName), true);
    StackIt();
}

// Writes a built-in favourite by setting the chart's own fields to the given choices and saving
// them under AName, with the name as a one-line title. FDoingDefault keeps OnSettingsSaved quiet.
// Afterwards only the title and FDoingDefault are put back, on success and on an exception alike.
// The other fields keep the default's values.
void THVGraph::AddDefault(const QString &AName, int ALeft, int ARight, int ASummarise, int AArrange, int AStyleLeft,
                          int AStyleRight, bool AColour, bool AValues, bool AZeroValues) {
    FDoingDefault = true;
    const QStringList title = Title.Text;
    try {
        LeftAxisIndex = ALeft;
        RightAxisIndex = ARight;
        SummariseByIndex = ASummarise;
        ArrangeByIndex = AArrange;
        StyleLeftIndex = AStyleLeft;
        StyleRightIndex = AStyleRight;
        FStacked = ssSide;
        FilterVisible = true;
        DateRangeIndex = 0;
        AthleteValue.clear();
        SportValue.clear();
        TypeValue.clear();
        EventValue.clear();
        FShowValues = AValues;
        ChartColour = AColour;
        ZeroValues = AZeroValues;
        Title.Text = QStringList{AName};
        AddFavourite(AName, false);
    } catch (...) {
        Title.Text = title;
        FDoingDefault = false;
        throw;
    }
    Title.Text = title;
    FDoingDefault = false;
}

// Each series' Active flag is stored under its title in a "Series" subkey, so two series sharing a
// title share one value. A missing value keeps the series' current state.
void THVGraph::LoadSeriesSettings() {
    if (!StoreSeries)
        return;
    const QString key = RegistryPath() + QStringLiteral("\\Series");
    for (int i = 0; i < SeriesCount(); ++i) {
        Series &s = SeriesAt(i);
        s.Active = hv::ReadStateBool(key, s.Title, s.Active);
    }
    Invalidate();
}

void THVGraph::SaveSeriesSettings() {
    if (!StoreSeries)
        return;
    const QString key = RegistryPath() + QStringLiteral("\\Series");
    for (int i = 0; i < SeriesCount(); ++i)
        RegWriteBool(key, SeriesAt(i).Title, SeriesAt(i).Active);
}

// ---- zoom ----------------------------------------------------------------------------------------

void THVGraph::RestoreZoom() {
    // Unlike Restore, which calls UndoZoom, this returns every axis to automatic scaling.
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis(), &TopAxis(), &BottomAxis()})
        axis->Automatic = true;
    Invalidate();
}

void THVGraph::Restore() { UndoZoom(); }

// The offsets are added to the plot rectangle's edges in pixels. For example, ZoomIn on ztBoth
// passes 20, 20, -20, -20, which shrinks the rectangle by 20 pixels on each side before ZoomRect
// stretches it to fill the plot.
void THVGraph::ZoomToChartRect(int ALeft, int ATop, int ARight, int ABottom) {
    const QRect r = ChartRect();
    ZoomRect(QRect(QPoint(r.left() + ALeft, r.top() + ATop), QPoint(r.right() + ARight, r.bottom() + ABottom)));
}

void THVGraph::ZoomIn() {
    // ztVertical leaves the horizontal offset at 0 and ztHorizontal leaves the vertical one at 0,
    // so only the chosen direction changes.
    const int h = ZoomType == ztVertical ? 0 : 20, v = ZoomType == ztHorizontal ? 0 : 20;
    ZoomToChartRect(h, v, -h, -v);
}

void THVGraph::ZoomOut() {
    const int h = ZoomType == ztVertical ? 0 : 20, v = ZoomType == ztHorizontal ? 0 : 20;
    ZoomToChartRect(-h, -v, h, v);
}

// Both edges shift by the same 20 pixels, which pans without changing the scale.
void THVGraph::MoveLeft() { ZoomToChartRect(-20, 0, -20, 0); }
void THVGraph::MoveRight() { ZoomToChartRect(20, 0, 20, 0); }
void THVGraph::MoveUp() { ZoomToChartRect(0, -20, 0, -20); }
void THVGraph::MoveDown() { ZoomToChartRect(0, 20, 0, 20); }

// Resets the zoom, lays out and repaints so that ChartRect holds the unzoomed plot, then zooms
// about its bottom-left corner. For example, APercent 200 gives q 0.5, so on a plot 400 pixels
// wide the right edge becomes left + 200 and that half fills the chart. A value of 100, 0 or a
// negative one stays unzoomed.
void THVGraph::Zoom(int APercent) {
    hv::UpdatesLock lock(window());
    Restore();
    Layout();
    if (isVisible())
        repaint();
    if (APercent == 100 || APercent <= 0)
        return;
    const double q = 100.0 / APercent;
    const QRect r = ChartRect();
    const int w = r.right() - r.left(), h = r.bottom() - r.top();
    const int left = r.left(), bottom = r.bottom();
    const int top = ZoomType == ztHorizontal ? r.top() : bottom - int(Round(q * h));
    const int right = ZoomType == ztVertical ? r.right() : left + int(Round(q * w));
    ZoomRect(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// ---- stacking and marks ------------------------------------------------------------------------------

void THVGraph::SetMarkFormatter(Series &ASeries) {
    // Tag 1 shows durations, tag 2 shows percentages of the column total, and any other tag shows
    // a two-decimal value.
    switch (ASeries.Tag) {
    case 1:
        ASeries.OnGetMarkText = [this](Series &s, int i, QString &t) { FormatDurationMark(s, i, t); };
        break;
    case 2:
        ASeries.OnGetMarkText = [this](Series &s, int i, QString &t) { FormatPercentMark(s, i, t); };
        break;
    default:
        ASeries.OnGetMarkText = [this](Series &s, int i, QString &t) { FormatValueMark(s, i, t); };
        break;
    }
    ASeries.Marks.Style = hv::MarkStyle::Value;
}

// Behind maps to no multi-bar, above to stacked, side to side by side, and percentage to 100%
// stacked. Every series, not only bars, gets its mark formatter and mark visibility.
void THVGraph::StackIt() {
    hv::MultiBar mode = hv::MultiBar::Side;
    switch (FStacked) {
    case ssBehind: mode = hv::MultiBar::None; break;
    case ssAbove: mode = hv::MultiBar::Stacked; break;
    case ssSide: mode = hv::MultiBar::Side; break;
    case ssPercentage: mode = hv::MultiBar::Stacked100; break;
    }
    std::vector<Series *> bars;
    for (int i = 0; i < SeriesCount(); ++i) {
        Series &s = SeriesAt(i);
        if (s.Type == SeriesType::Bar) {
            s.BarMode = mode;
            bars.push_back(&s);
        }
        SetMarkFormatter(s);
        s.Marks.Visible = FShowValues;
    }
    // Stacks need every bar series to have a point at every x value.
    for (Series *j : bars) {
        // For example, if bar A has x values 1 and 2 and bar B only has 1, then B gains a 0 at x
        // 2. The work grows with the square of the bar count times the points.
        const std::vector<double> xs = j->XValues();
        for (double x : xs)
            for (Series *k : bars)
                if (k != j && k->IndexOfX(x) < 0)
                    k->InsertXY(x, 0);
    }
    SetAxisGridVisible(FShowAxisGrid);
}

void THVGraph::SetStacked(TStackStyle AValue) {
    if (AValue == FStacked)
        return;
    FStacked = AValue;
    StackIt();
}

// Unlike StackIt, this changes only the marks. Bar modes and padding are left untouched.
void THVGraph::SetShowValues(bool AValue) {
    if (AValue == FShowValues)
        return;
    FShowValues = AValue;
    for (int i = 0; i < SeriesCount(); ++i) {
        Series &s = SeriesAt(i);
        SetMarkFormatter(s);
        s.Marks.Visible = AValue;
    }
    Invalidate();
}

void THVGraph::SetShowAxisGrid(bool AValue) {
    FShowAxisGrid = AValue;
    SetAxisGridVisible(AValue);
}

// Only a change is recorded. Whichever value is set, the chart is put back to a flat white
// background.
void THVGraph::SetBackground(bool AValue) {
    if (AValue == FBackground)
        return;
    FBackground = AValue;
    Gradient = false;
    BackColor = Qt::white;
    Invalidate();
}

void THVGraph::ReDrawBackground() {
    BackColor = Qt::white;
    Gradient = false;
    Invalidate();
}

// Y is a fraction of a day, and the hours are not wrapped at 24. For example, 1.5 gives 129600
// seconds and "36:00:00", and -0.25 gives "-6:00:00". A negative value that rounds to 0 seconds
// shows no minus sign.
void THVGraph::FormatDurationMark(Series &ASeries, int AIndex, QString &AText) {
    // Hours, minutes and seconds all come from the same rounded count of seconds, so a
    // duration shortly before a whole hour keeps its hour.
    const double value = ASeries.Y(AIndex);
    const int64_t seconds = Round(std::fabs(value) * 86400.0);
    AText = Format("%d:%2.2d:%2.2d", {qlonglong(seconds / 3600), qlonglong(seconds / 60 % 60), qlonglong(seconds % 60)});
    if (value < 0 && seconds > 0)
        AText.prepend(QLatin1Char('-'));
}

// Divides by the sum of every series' Y at the same index, skipping series with fewer points. For
// example, values 30 and 10 give 75 and 25 percent. With a zero sum, the text is left as the
// caller gave it.
void THVGraph::FormatPercentMark(Series &ASeries, int AIndex, QString &AText) {
    double sum = 0;
    for (int i = 0; i < SeriesCount(); ++i) {
        const Series &s = SeriesAt(i);
        if (AIndex < s.Count())
            sum += s.Y(AIndex);
    }
    if (sum == 0)
        return;
    AText = FormatFloat(QStringLiteral("0.0%"), ASeries.Y(AIndex) / sum * 100.0);
}

void THVGraph::FormatValueMark(Series &ASeries, int AIndex, QString &AText) {
    AText = Format("%1.2f", {ASeries.Y(AIndex)});
}

// ---- axis ranges --------------------------------------------------------------------------------------

void THVGraph::SetLeftScaleAuto(bool AValue) {
    // Turning automatic off first pushes the stored minimum and maximum onto the axis, so the axis
    // does not keep its last automatic range.
    if (AValue == FLeftScaleAuto)
        return;
    FLeftScaleAuto = AValue;
    if (!AValue)
        UpdateLeftAxisScale();
    LeftAxis().Automatic = AValue;
    Invalidate();
}

void THVGraph::SetRightScaleAuto(bool AValue) {
    if (AValue == FRightScaleAuto)
        return;
    FRightScaleAuto = AValue;
    if (!AValue)
        UpdateRightAxisScale();
    RightAxis().Automatic = AValue;
    Invalidate();
}

void THVGraph::SetLeftScaleMin(int AValue) {
    FLeftScaleMin = AValue;
    LeftAxis().Minimum = AValue;
    Invalidate();
}

void THVGraph::SetRightScaleMin(int AValue) {
    FRightScaleMin = AValue;
    RightAxis().Minimum = AValue;
    Invalidate();
}

// A maximum is taken only above the minimum, so the range never turns empty or upside down.
void THVGraph::SetLeftScaleMax(int AValue) {
    if (AValue == FLeftScaleMax || AValue <= FLeftScaleMin)
        return;
    FLeftScaleMax = AValue;
    UpdateLeftAxisScale();
}

void THVGraph::SetRightScaleMax(int AValue) {
    if (AValue == FRightScaleMax || AValue <= FRightScaleMin)
        return;
    FRightScaleMax = AValue;
    UpdateRightAxisScale();
}

// With LeftScaleDateTime, the stored numbers are hours and the axis is in days. For example, a
// minimum of 6 and a maximum of 18 give 0.25 to 0.75.
void THVGraph::UpdateLeftAxisScale() {
    const double div = LeftScaleDateTime ? 24.0 : 1.0;
    LeftAxis().Minimum = FLeftScaleMin / div;
    LeftAxis().Maximum = FLeftScaleMax / div;
    Invalidate();
}

void THVGraph::UpdateRightAxisScale() {
    const double div = RightScaleDateTime ? 24.0 : 1.0;
    RightAxis().Minimum = FRightScaleMin / div;
    RightAxis().Maximum = FRightScaleMax / div;
    Invalidate();
}

// Pushes both stored ranges, then sets each axis's automatic flag from the stored choice.
void THVGraph::UpdateBothAxisScales() {
    UpdateLeftAxisScale();
    UpdateRightAxisScale();
    LeftAxis().Automatic = FLeftScaleAuto;
    RightAxis().Automatic = FRightScaleAuto;
}

// ---- pictures ------------------------------------------------------------------------------------------

bool THVGraph::Export(const QString &ADefaultExt, const QString &AFilter, int AKind) {
    THVSaveDialog dialog;
    dialog.DefaultExt = ADefaultExt;
    dialog.Filter = AFilter;
    dialog.FileName.clear();
    if (!dialog.Execute())
        return false;
    const QString file = dialog.FileName;
    const bool written = WriteExportFile(file, [this, &file, AKind] {
        bool ok = false;
        QString why;
        switch (AKind) {
        case 0: ok = SaveToBitmapFile(file, &why); break;
        case 1: ok = SaveToSvgFile(file, &why); break;
        default: ok = SaveToJpegFile(file, -1, &why); break;
        }
        if (!ok)
            throw PictureNotWritten(file, why);
    });
    if (!written)
        return false;
    FLastExportFileName = file;
    return true;
}

void THVGraph::ExportToBitmap() { Export(QStringLiteral("bmp"), QStringLiteral("BMP (*.bmp)|*.bmp"), 0); }

void THVGraph::ExportToMetaFile() { Export(QStringLiteral("svg"), QStringLiteral("SVG (*.svg)|*.svg"), 1); }

void THVGraph::ExportToJPEG() { Export(QStringLiteral("jpg"), QStringLiteral("JPEG (*.jpg)|*.jpg"), 2); }

// There is no dialog or box here. A failure throws std::runtime_error naming the file, and the
// caller handles it.
void THVGraph::SaveToJPEG(const QString &AFileName) {
    if (!SaveToJpegFile(AFileName))
        throw std::runtime_error(QStringLiteral("Could not write the picture %1").arg(AFileName).toStdString());
}

// ---- pie ------------------------------------------------------------------------------------------------

std::vector<std::pair<QString, double>> THVGraph::PieSums() {
    // Totals rows per group value in first-seen order. Each row adds 1 when CountNotSum is set;
    // otherwise it adds the value field's amount, its time-of-day part for date or time fields, or
    // 0 without a value field. Controls are disabled during the walk, and the bookmark is restored
    // on both the normal and the exception path.
    std::vector<std::pair<QString, double>> sums;
    if (!DataSet || !DataSet->Active() || !FGroupField)
        return sums;
    // The fields are looked up on our table, so a field of another cursor reads our rows.
    hv::Field *group = DataSet->FieldByName(FGroupField->FieldName());
    hv::Field *value = FValueField ? DataSet->FindField(FValueField->FieldName()) : nullptr;
    const bool isTime = value && (value->DataType() == hv::FieldType::DateTime || value->DataType() == hv::FieldType::Time);
    DataSet->DisableControls();
    const hv::Bookmark position = DataSet->GetBookmark();
    try {
        DataSet->First();
        while (!DataSet->Eof()) {
            const QString name = group->AsString();
            double v = 1;
            if (!CountNotSum)
                v = !value ? 0 : (isTime ? TimeOf(value->AsDateTime()) : value->AsFloat());
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto &e) { return e.first == name; });
            if (it == sums.end())
                sums.emplace_back(name, v);
            else
                it->second += v;
            DataSet->Next();
        }
    } catch (...) {
        if (position >= 0 && DataSet->BookmarkValid(position))
            DataSet->GotoBookmark(position);
        DataSet->EnableControls();
        throw;
    }
    if (position >= 0 && DataSet->BookmarkValid(position))
        DataSet->GotoBookmark(position);
    DataSet->EnableControls();
    return sums;
}

// For example, groups "Run" totalling 2 and "Swim" totalling 1 give "Run=2" and "Swim=1".
QStringList THVGraph::GetPieValues() {
    QStringList lines;
    for (const auto &[name, value] : PieSums())
        lines << name + QLatin1Char('=') + FloatToStr(value);
    return lines;
}

// Draws only on a chart with exactly one series. The fields are kept for later PieSums and
// GetPieValues calls. Time totals are fractions of a day, so multiplying by 24 plots hours, and
// 0.5 becomes 12.
void THVGraph::DrawPie(hv::Field *AGroupField, hv::Field *AValueField) {
    if (SeriesCount() != 1)
        return;
    FGroupField = AGroupField;
    FValueField = AValueField;
    const bool isTime = AValueField && (AValueField->DataType() == hv::FieldType::DateTime ||
                                        AValueField->DataType() == hv::FieldType::Time);
    const auto sums = PieSums();
    Series &s = SeriesAt(0);
    s.Clear();
    for (const auto &[name, value] : sums)
        s.Add(isTime ? value * 24 : value, name);
}

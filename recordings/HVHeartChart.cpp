/*
 * THeartChart is the base of the device charts. It adds each instance to a shared list, wires the
 * chart's click, draw, zoom and scroll hooks, and keeps one display profile for each of the heart
 * and pedal views. The live axis, limit and toggle fields are copied from the shown view's
 * profile. The profile setters always store into the named view's profile, but they change the
 * live fields and the chart only when that view is shown; SwitchView applies the other profile
 * with ChartRefreshLocked set. Quantities map to series through the virtual Get...SeriesIndex
 * methods: heart rate is index 0 by default and every other quantity is -1.
 */
#include "recordings/HVHeartChart.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVConstants.h"
#include "recordings/HVUtilities_Converters.h"

#include <QMouseEvent>
#include <type_traits>

namespace {

// ChartRefreshLocked set for a scope, put back as it was afterwards.
class RefreshLock {
public:
    // The previous value is saved and put back, so nested locks unwind correctly.
    RefreshLock() : FWas(ChartRefreshLocked) { ChartRefreshLocked = true; }
    ~RefreshLock() { ChartRefreshLocked = FWas; }
    RefreshLock(const RefreshLock &) = delete;
    RefreshLock &operator=(const RefreshLock &) = delete;

private:
    bool FWas;
};

// A shown series holds a point: the chart shows a recording.
bool HoldsPoints(const hv::ChartModel &AChart) {
    // Only active series with at least one point count; hidden series holding data do not.
    for (int i = 0; i < AChart.SeriesCount(); ++i)
        if (AChart.SeriesAt(i).Active && AChart.SeriesAt(i).Count() > 0)
            return true;
    return false;
}

std::vector<THeartChart *> &LiveCharts() {
    // A function-local static exists before any chart is constructed, whatever the order of static
    // initialisation.
    static std::vector<THeartChart *> charts;
    return charts;
}

} // namespace

const std::vector<THeartChart *> &THeartChart::Instances() { return LiveCharts(); }

THeartChart::THeartChart(QWidget *AOwner) : hv::Chart(AOwner) {
    // Each chart adds itself here and removes itself in its destructor, so Instances lists only
    // live charts.
    LiveCharts().push_back(this);
    SetZoomType(ztBoth);
    OnClickSeries = [this](hv::Series &ASeries, int AIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                           int AX, int AY) { ClickSeries(ASeries, AIndex, AButton, AShift, AX, AY); };
    OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int AX, int AY) { FClickPoint = QPoint(AX, AY); };
    // Zones belong to a recording: an empty chart shows neither bands nor panels.
    OnBeforeDrawAxes = [this](QPainter &ACanvas) {
        if (HoldsPoints(*this))
            DrawZoneBands(ACanvas);
    };
    OnAfterDraw = [this](QPainter &ACanvas) {
        if (HoldsPoints(*this))
            DrawZoneOverlays(ACanvas);
        DrawCrosshair(ACanvas);
    };
    // The same lambda serves all three hooks: the crosshair is dropped (-1) because its x no
    // longer fits the new view, and the statistics are updated.
    OnZoom = OnUndoZoom = OnScroll = [this] {
        FCrosshairX = -1;
        UpdateStatsInformation();
    };
    FSaveHintPause = HintPause();
    FSaveHintHidePause = HintHidePause();
}

THeartChart::~THeartChart() {
    // The chart is removed before saving, so the list no longer holds a chart that is being
    // destroyed.
    std::erase(LiveCharts(), this);
    try {
        SaveSettings();
    } catch (...) {
        // A settings store that fails while the window closes must not end the program.
    }
    // These hooks capture this, so they are cleared before the chart goes.
    OnZoom = OnUndoZoom = OnScroll = nullptr;
    OnBeforeDrawAxes = OnAfterDraw = nullptr;
}

void THeartChart::Loaded() {
    setToolTip(QString());
    BackColor = Qt::white;
    Gradient = false;
    Scroll.Button = Qt::MiddleButton;
    setCursor(FLargeMode ? Qt::CrossCursor : Qt::PointingHandCursor);
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis(), &TopAxis(), &BottomAxis()})
        axis->AxisPen.setWidth(1);
    // Settings load last, so they override the defaults set above.
    LoadSettings();
}

void THeartChart::mousePressEvent(QMouseEvent *AEvent) {
    hv::Chart::mousePressEvent(AEvent);
    // A left press shows point values only when FSeriesClicked is clear; it is reset after every
    // press, so it applies to one press only.
    if (AEvent->button() == Qt::LeftButton && !FSeriesClicked) {
        const QPoint pos = AEvent->position().toPoint();
        ShowPointValues(pos.x(), pos.y());
    }
    FSeriesClicked = false;
}

// ---- plain settings ---------------------------------------------------------------------------------------

void THeartChart::SetZoomType(TZoomType AValue) {
    FZoomType = AValue;
    // ztBoth, and any value that is neither horizontal nor vertical, zooms both ways.
    hv::ChartModel::Zoom.Direction = AValue == ztHorizontal ? hv::ZoomDirection::Horizontal
                     : AValue == ztVertical ? hv::ZoomDirection::Vertical
                                            : hv::ZoomDirection::Both;
}

void THeartChart::SetMultiMode(bool AValue) {
    FMultiMode = AValue;
    if (AValue) {
        MarginLeft = MarginTop = 5;
    } else {
        // Outside multi mode, a margin is 15 only in the time-series view with its panel both
        // allowed and switched on; otherwise it is 5.
        MarginTop = InTimeSeriesView() && AllowTrainingZones && FShowTrainingZones ? 15 : 5;
        MarginLeft = InTimeSeriesView() && AllowExerciseZones && FShowExerciseZones ? 15 : 5;
    }
    Invalidate();
}

void THeartChart::SetBackground(bool AValue) {
    // An unchanged value skips the redraw.
    if (AValue == FBackground)
        return;
    FBackground = AValue;
    Gradient = false;
    BackColor = Qt::white;
    Invalidate();
}

void THeartChart::SetLineWidth(TLineWidth AValue) {
    FLineWidth = AValue;
    for (int i = 0; i < SeriesCount(); ++i) {
        hv::Series &s = SeriesAt(i);
        if (s.Type == hv::SeriesType::Line || s.Type == hv::SeriesType::FastLine)
            s.LineWidth = int(AValue) + 1;
    }
    Invalidate();
}

void THeartChart::SetZeroFirstLapAltitude(bool AValue) {
    FZeroFirstLapAltitude = AValue;
    // UndoZoom comes before the rebuild, so the changed altitude scale starts unzoomed.
    UndoZoom();
    RefreshChart();
}

void THeartChart::SetAltitudeAutoScale(bool AValue) {
    FAltitudeAutoScale = AValue;
    UndoZoom();
    RefreshChart();
}

// The two altitude bases exclude each other: switching one on switches the other off.
// Switching one off leaves the other alone, so a profile applied value by value keeps both.
void THeartChart::SetAltitudeStartAtZero(bool AValue) {
    FAltitudeStartAtZero = AValue;
    if (AValue)
        FAltitudeLowestPointZero = false;
    UndoZoom();
    RefreshChart();
}

void THeartChart::SetAltitudeLowestPointZero(bool AValue) {
    FAltitudeLowestPointZero = AValue;
    if (AValue)
        FAltitudeStartAtZero = false;
    UndoZoom();
    RefreshChart();
}

void THeartChart::SetAltitudeAsLine(bool AValue) {
    // Outside the time-series view the value is not stored at all. The chart is rebuilt only when
    // an altitude series exists.
    if (!InTimeSeriesView())
        return;
    FAltitudeAsLine = AValue;
    if (QuantitySeries(qAltitude))
        RefreshChart();
}

// ---- profiles: applying and the four kinds of setter -----------------------------------------------------

TSeriesAxis &THeartChart::ProfileAxis(TDisplayProfile &AProfile, TQuantity AQuantity) {
    switch (AQuantity) {
    case qHeart: return AProfile.AxisHeart;
    case qSpeed: return AProfile.AxisSpeed;
    case qCadence: return AProfile.AxisCadence;
    case qTemperature: return AProfile.AxisTemperature;
    case qAltitude: return AProfile.AxisAltitude;
    case qPower: return AProfile.AxisPower;
    case qPedalIndex: return AProfile.AxisPedalIndex;
    case qPedalBalance: break;
    }
    // qPedalBalance falls through to the pedal-balance axis.
    return AProfile.AxisPedalBalance;
}

TSeriesAxis &THeartChart::ActiveAxis(TQuantity AQuantity) {
    switch (AQuantity) {
    case qHeart: return FAxisHeart;
    case qSpeed: return FAxisSpeed;
    case qCadence: return FAxisCadence;
    case qTemperature: return FAxisTemperature;
    case qAltitude: return FAxisAltitude;
    case qPower: return FAxisPower;
    case qPedalIndex: return FAxisPedalIndex;
    case qPedalBalance: break;
    }
    return FAxisPedalBalance;
}

int THeartChart::QuantitySeriesIndex(TQuantity AQuantity) {
    switch (AQuantity) {
    case qHeart: return GetHeartRateSeriesIndex();
    case qSpeed: return GetSpeedSeriesIndex();
    case qCadence: return GetCadenceSeriesIndex();
    case qTemperature: return GetTemperatureSeriesIndex();
    case qAltitude: return GetAltitudeSeriesIndex();
    case qPower: return GetPowerSeriesIndex();
    case qPedalIndex: return GetPedalIndexSeriesIndex();
    case qPedalBalance: break;
    }
    return GetPedalBalanceSeriesIndex();
}

hv::Series *THeartChart::QuantitySeries(TQuantity AQuantity) {
    const int index = QuantitySeriesIndex(AQuantity);
    // An index of -1, or one past the series, gives null.
    return index >= 0 && index < SeriesCount() ? &SeriesAt(index) : nullptr;
}

void THeartChart::PlaceSeries(hv::Series &ASeries, TSeriesAxis AAxis) {
    // saNone hides the series. An active series keeps its current vertical axis unless left or
    // right is asked for.
    ASeries.Active = AAxis != saNone;
    if (AAxis == saLeft)
        ASeries.VertAxis = hv::VertAxisKind::Left;
    else if (AAxis == saRight)
        ASeries.VertAxis = hv::VertAxisKind::Right;
}

void THeartChart::ApplyProfile(const TDisplayProfile &AProfile) {
    FShowAxisGrid = AProfile.ShowAxisGrid;
    SetAxisGridVisible(FShowAxisGrid);
    FAverageLines = AProfile.AverageLines;
    FAxisLeftMin = AProfile.AxisLeftMin;
    FAxisLeftMax = AProfile.AxisLeftMax;
    FAxisRightMin = AProfile.AxisRightMin;
    FAxisRightMax = AProfile.AxisRightMax;
    FAxisAltitude = AProfile.AxisAltitude;
    FAxisSpeed = AProfile.AxisSpeed;
    FAxisPower = AProfile.AxisPower;
    FAxisCadence = AProfile.AxisCadence;
    FAxisHeart = AProfile.AxisHeart;
    FAxisPedalIndex = AProfile.AxisPedalIndex;
    FAxisPedalBalance = AProfile.AxisPedalBalance;
    FAxisTemperature = AProfile.AxisTemperature;
    // The zone bands follow the heart-rate and power axes both ways, as the axis setters do;
    // a hidden quantity leaves them where they were.
    if (FAxisHeart != saNone)
        FHeartOnLeft = FAxisHeart == saLeft;
    if (FAxisPower != saNone)
        FPowerOnLeft = FAxisPower == saLeft;
    // The altitude setters each undo the zoom and rebuild, and LowestPointZero runs after
    // StartAtZero. A profile with both true therefore ends with only LowestPointZero set.
    SetZeroFirstLapAltitude(AProfile.ZeroFirstLapAltitude);
    SetAltitudeStartAtZero(AProfile.AltitudeStartAtZero);
    SetAltitudeLowestPointZero(AProfile.AltitudeLowestPointZero);
    SetAltitudeAutoScale(AProfile.AltitudeAutoScale);
    FAutoscaleLeftAxis = AProfile.AutoscaleLeftAxis;
    FAutoscaleRightAxis = AProfile.AutoscaleRightAxis;
    FShowZones = AProfile.ShowZones;
    Title.Visible = false;
    // The line width goes back to single whatever the profile holds.
    SetLineWidth(lwSingle);
    FShowExerciseZones = AProfile.ShowExerciseZones;
    FShowTrainingZones = AProfile.ShowTrainingZones;
    // Outside the time-series view, AltitudeAsLine keeps its old value.
    SetAltitudeAsLine(AProfile.AltitudeAsLine);
    SetZoomType(AProfile.ZoomType);
    FSmoothing = AProfile.Smoothing;
    FShowRealTime = AProfile.ShowRealTime;
    FShowLaps = AProfile.ShowLaps;
}

void THeartChart::ApplyHeartSettings() { ApplyProfile(FHeart); }

void THeartChart::ApplyPowerSettings() { ApplyProfile(FPower); }

template <class T>
bool THeartChart::StoreInProfile(THeartZoneView AView, T &AStored, T AValue) {
    if (AStored == AValue)
        return false;
    AStored = AValue;
    return FHeartZoneView == AView;
}

void THeartChart::SetProfileAxis(THeartZoneView AView, TQuantity AQuantity, TSeriesAxis AValue) {
    TSeriesAxis &stored = ProfileAxis(Profile(AView), AQuantity);
    hv::Series *series = QuantitySeries(AQuantity);
    // With no series for the quantity the value is stored unconditionally, and the live fields and
    // chart are left alone.
    if (!series) {
        stored = AValue;
        return;
    }
    if (!StoreInProfile(AView, stored, AValue))
        return;
    ActiveAxis(AQuantity) = AValue;
    PlaceSeries(*series, AValue);
    if (AQuantity == qHeart && AValue != saNone)
        FHeartOnLeft = AValue == saLeft;
    if (AQuantity == qPower && AValue != saNone)
        FPowerOnLeft = AValue == saLeft;
    RefreshChart();
}

// Limits are checked against the profile's own limits of that side, so a stored pedal
// profile reads back whole whichever view is on screen.
void THeartChart::SetProfileLimit(THeartZoneView AView, bool ALeft, bool AMax, int AValue) {
    TDisplayProfile &p = Profile(AView);
    int &stored = ALeft ? (AMax ? p.AxisLeftMax : p.AxisLeftMin) : (AMax ? p.AxisRightMax : p.AxisRightMin);
    const int other = ALeft ? (AMax ? p.AxisLeftMin : p.AxisLeftMax) : (AMax ? p.AxisRightMin : p.AxisRightMax);
    // A max below the profile's min, or a min above its max, is refused; equal values pass. With
    // left limits 40 to 200, for example, a left max of 30 is refused.
    if ((AMax && AValue < other) || (!AMax && AValue > other) || !StoreInProfile(AView, stored, AValue))
        return;
    int &active = ALeft ? (AMax ? FAxisLeftMax : FAxisLeftMin) : (AMax ? FAxisRightMax : FAxisRightMin);
    active = AValue;
    RefreshChart();
}

void THeartChart::SetProfileShowAxisGrid(THeartZoneView AView, bool AValue) {
    if (!StoreInProfile(AView, Profile(AView).ShowAxisGrid, AValue))
        return;
    FShowAxisGrid = AValue;
    SetAxisGridVisible(AValue);
}

void THeartChart::SetProfileShowZones(THeartZoneView AView, bool AValue) {
    if (!StoreInProfile(AView, Profile(AView).ShowZones, AValue))
        return;
    FShowZones = AValue;
    Invalidate();
}

void THeartChart::SetProfileShowLaps(THeartZoneView AView, bool AValue) {
    if (!StoreInProfile(AView, Profile(AView).ShowLaps, AValue))
        return;
    FShowLaps = AValue;
    const int lap = GetLapSeriesIndex();
    if (lap >= 0 && lap < SeriesCount())
        SeriesAt(lap).Active = AValue;
    Invalidate();
}

void THeartChart::SetProfileZonePanel(THeartZoneView AView, bool AExercise, bool AValue) {
    // A panel the chart does not allow is not stored in the profile either.
    if (!(AExercise ? AllowExerciseZones : AllowTrainingZones))
        return;
    if (!StoreInProfile(AView, AExercise ? Profile(AView).ShowExerciseZones : Profile(AView).ShowTrainingZones, AValue))
        return;
    if (AExercise) {
        FShowExerciseZones = AValue;
        MarginLeft = AValue ? 15 : 5;
    } else {
        FShowTrainingZones = AValue;
        MarginTop = AValue ? 15 : 5;
    }
    Invalidate();
}

void THeartChart::SetProfileAverageLines(THeartZoneView AView, TAverageLines AValue) {
    if (!StoreInProfile(AView, Profile(AView).AverageLines, AValue))
        return;
    FAverageLines = AValue;
    UpdateAverageLines();
}

template <class T>
void THeartChart::SetProfileRebuild(THeartZoneView AView, T TDisplayProfile::*AMember, T AValue) {
    if (!StoreInProfile(AView, Profile(AView).*AMember, AValue))
        return;
    // Smoothing is the only int member passed here. The bool members are told apart by member
    // pointer, and any other bool lands on ShowRealTime.
    if constexpr (std::is_same_v<T, int>) {
        FSmoothing = AValue;   // the one integer of this kind
    } else {
        if (AMember == &TDisplayProfile::AutoscaleLeftAxis)
            FAutoscaleLeftAxis = AValue;
        else if (AMember == &TDisplayProfile::AutoscaleRightAxis)
            FAutoscaleRightAxis = AValue;
        else
            FShowRealTime = AValue;
        UndoZoom();
    }
    RefreshChart();
}

// The template is defined in this file, so the two types callers use are instantiated explicitly.
template void THeartChart::SetProfileRebuild<bool>(THeartZoneView, bool TDisplayProfile::*, bool);
template void THeartChart::SetProfileRebuild<int>(THeartZoneView, int TDisplayProfile::*, int);

// ---- views --------------------------------------------------------------------------------------------------

void THeartChart::SetZoneMargins() {
    // Unlike SetMultiMode, this does not check AllowExerciseZones or AllowTrainingZones.
    MarginLeft = InTimeSeriesView() && FShowExerciseZones ? 15 : 5;
    MarginTop = InTimeSeriesView() && FShowTrainingZones ? 15 : 5;
}

void THeartChart::SwitchView(THeartZoneView AHeartZoneView) {
    // Switching to the view already shown does nothing.
    if (AHeartZoneView == FHeartZoneView)
        return;
    hv::UpdatesLock lock(this);
    FHeartZoneView = AHeartZoneView;
    {
        // ChartRefreshLocked is set only while the profile is applied. It is put back before the
        // margins and the single RefreshChart below, and views other than heart and pedal apply no
        // profile.
        RefreshLock refreshLock;
        if (AHeartZoneView == hzvHeart)
            ApplyHeartSettings();
        else if (AHeartZoneView == hzvPedal)
            ApplyPowerSettings();
    }
    SetZoneMargins();
    RefreshChart();
    Invalidate();
}

bool THeartChart::HasLeftAxisSeries() {
    for (int i = 0; i < SeriesCount(); ++i) {
        const hv::Series &s = SeriesAt(i);
        // A series on both axes counts as left.
        if (s.Active && (s.VertAxis == hv::VertAxisKind::Left || s.VertAxis == hv::VertAxisKind::Both))
            return true;
    }
    return false;
}

QString THeartChart::FormatTimeLabel(double AValue) {
    // Minutes are truncated and seconds are rounded from the fraction: 12.5 gives "12 mins 30
    // secs", and 12.999 gives "12 mins 60 secs".
    const int64_t minutes = Trunc(AValue);
    return Format("%d mins %d secs", {qlonglong(minutes), qlonglong(Round((AValue - double(minutes)) * 60))});
}

int THeartChart::GetHeartRateSeriesIndex() { return 0; }
int THeartChart::GetSpeedSeriesIndex() { return -1; }
int THeartChart::GetAltitudeSeriesIndex() { return -1; }
int THeartChart::GetCadenceSeriesIndex() { return -1; }
int THeartChart::GetTemperatureSeriesIndex() { return -1; }
int THeartChart::GetPowerSeriesIndex() { return -1; }
int THeartChart::GetLapSeriesIndex() { return -1; }
int THeartChart::GetPedalIndexSeriesIndex() { return -1; }
int THeartChart::GetPedalBalanceSeriesIndex() { return -1; }

// ---- laps, notes, statistics and navigation: the base's share ------------------------------------------------
// The rest of the base's share is in HVHeartChart_Laps.cpp, _Notes.cpp and _Navigation.cpp.

hv::PointerStyle THeartChart::GetLapPointerStyle(hv::Series &, int AValueIndex) {
    // Interval laps draw a triangle; other laps, and indices outside FLaps, draw a diamond.
    const bool interval = AValueIndex >= 0 && size_t(AValueIndex) < FLaps.size() && FLaps[size_t(AValueIndex)].Interval;
    return interval ? hv::PointerStyle::Triangle : hv::PointerStyle::Diamond;
}

void THeartChart::GetLapMarkText(hv::Series &, int AValueIndex, QString &AText) {
    if (AValueIndex >= 0 && size_t(AValueIndex) < FLaps.size())
        AText = Format("%d", {FLaps[size_t(AValueIndex)].ID});
}

void THeartChart::GetPercentMarkText(hv::Series &, int, QString &AText) { AText = PercentMarkText(AText); }

void THeartChart::GetLapSplitMarkText(hv::Series &, int AValueIndex, QString &AText) {
    if (AValueIndex < 0 || size_t(AValueIndex) >= FLaps.size())
        return;
    const TLapDetails &lap = FLaps[size_t(AValueIndex)];
    // The \r puts the split time on a second line of the mark.
    AText = Format("Lap %d\rSplit Time %s", {lap.ID, TimeToStr(lap.SplitDuration)});
}

void THeartChart::GetStartMarkText(hv::Series &, int, QString &AText) { AText = QStringLiteral("Start"); }

void THeartChart::GetFinishMarkText(hv::Series &, int, QString &AText) { AText = QStringLiteral("Finish"); }

void THeartChart::BindLapMarks(hv::Series &ASeries) {
    ASeries.OnGetPointerStyle = [this](hv::Series &s, int i) { return GetLapPointerStyle(s, i); };
    ASeries.OnGetMarkText = [this](hv::Series &s, int i, QString &t) { GetLapMarkText(s, i, t); };
}

void THeartChart::DrawExerciseLimits(QPainter &) {}

void THeartChart::DrawPedalExerciseLimits(QPainter &) {}

void THeartChart::LoadDeviceSettings() {}

void THeartChart::SaveLapDistances(std::span<const double>) {}

void THeartChart::LoadFile(const QString &, const QString &, const QString &) {
    // These flags and pedal values are reset on every load, before the subclass reads its file.
    FFileRefused = FFileNotWritten = false;
    FExercisePedalBalance = 0;
    FExercisePedalIndex = 0;
    FExercisePowerWeightRatio = 0;
}

void THeartChart::LoadFiles(const QStringList &) { FFileRefused = FFileNotWritten = false; }

void THeartChart::ShowUnsupportedFile(bool ARefused, TMsgDlgType AType) {
    // The flag is ORed in, so a refusal stays set until the next LoadFile or LoadFiles.
    FFileRefused = FFileRefused || ARefused;
    MessageDlg(UnsupportedFileMessage, AType, mbOK);
}

void THeartChart::ShowFileNotWritten(const QString &AFileName, const QString &AWritten, const QString &AWhy) {
    // A file that could not be written also counts as refused.
    FFileRefused = FFileNotWritten = true;
    ShowRecordingNotWritten(AFileName, AWritten, AWhy);
}

void THeartChart::ResetChart() {
    for (int i = 0; i < SeriesCount(); ++i)
        SeriesAt(i).Clear();
    // Zone shares are zeroed along with the series, so an empty chart keeps none from the last
    // file.
    FZones.fill(0);
    FPZones.fill(0);
    Title.Text.clear();
    EmptyLapWindow();
    Invalidate();
}

std::unique_ptr<THeartDataObject> THeartChart::ExtractTelemetry(const QString &) {
    auto summary = std::make_unique<THeartDataObject>();
    // The base gives only an empty summary stamped with the current time.
    summary->ExerciseDateTime = Now();
    return summary;
}

std::unique_ptr<THeartDataObject> THeartChart::AgentTelemetry(const QString &) {
    auto summary = std::make_unique<THeartDataObject>();
    summary->ExerciseDateTime = Now();
    return summary;
}

// ---- zones: limits and percentages -----------------------------------------------------------------------------

void THeartChart::LoadAthleteZones(const QString &AName, const QString &ASport, TDateTime ADate) {
    // The ranges are zeroed first, so without a data module both sets stay 0.
    FRanges.fill(0);
    FPRanges.fill(0);
    if (!dmHalvoran)
        return;
    dmHalvoran->GetNearestZones(AName, ASport, ADate, FRanges[0], FRanges[1], FRanges[2], FRanges[3], FRanges[4]);
    dmHalvoran->GetNearestPZones(AName, ASport, ADate, FPRanges[0], FPRanges[1], FPRanges[2], FPRanges[3],
                                 FPRanges[4], FPRanges[5], FPRanges[6]);
}

void THeartChart::SetHeartZoneValues() {
    // Heart zones 1 to 5 come from FZones[1] to [5], and FZones[0] is not copied; power zones 1 to
    // 7 below come from FPZones[0] to [6].
    FHeartZone1 = FZones[1];
    FHeartZone2 = FZones[2];
    FHeartZone3 = FZones[3];
    FHeartZone4 = FZones[4];
    FHeartZone5 = FZones[5];
}

void THeartChart::SetPowerZoneValues(std::span<const double> AValues) {
    FPZones = PowerZonePercentages(AValues, FPRanges);
    FPowerZone1 = FPZones[0];
    FPowerZone2 = FPZones[1];
    FPowerZone3 = FPZones[2];
    FPowerZone4 = FPZones[3];
    FPowerZone5 = FPZones[4];
    FPowerZone6 = FPZones[5];
    FPowerZone7 = FPZones[6];
}

void THeartChart::SetHeartZoneColours(const QColor &AHZ0, const QColor &AHZ1, const QColor &AHZ2, const QColor &AHZ3,
                                      const QColor &AHZ4, const QColor &AHZ5) {
    // There are six heart colours against seven power colours, one more for each than there are
    // zone values.
    HeartZoneColours = {AHZ0, AHZ1, AHZ2, AHZ3, AHZ4, AHZ5};
    RefreshChart();
}

void THeartChart::SetPowerZoneColours(const QColor &APZ0, const QColor &APZ1, const QColor &APZ2, const QColor &APZ3,
                                      const QColor &APZ4, const QColor &APZ5, const QColor &APZ6) {
    PowerZoneColours = {APZ0, APZ1, APZ2, APZ3, APZ4, APZ5, APZ6};
    RefreshChart();
}

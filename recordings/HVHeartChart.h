#pragma once
// THeartChart: the workout chart every device chart derives from (Polar, Garmin, Suunto,
// Timex, PowerTap, iBike, HAC4, SRM, Cardio, Cateye, SLG, Tacx, CompuTrainer, Moxy).
//
// The base reads no file. It owns what is the same for every device: two display profiles
// (heart view, pedal view) kept under the chart's RegistryPath, the switch between the seven
// views, the zone bands behind the curves and the zone panels around them, the series of the
// histogram, GPS and lap views, and the summary record. The widget-free parts (sample
// routines, zone counting, histogram bins, colour tables) are in HVHeartChart_Samples.h, the
// summary record and its text builders in HVHeartDataObject.h.
//
// ---- How a device chart derives from the base ----------------------------------------------
//
// Override RefreshChart (and LoadFile; LoadFiles where the device overlays several files):
//
//   class TChartExample : public THeartChart {
//   public:
//       int GetHeartRateSeriesIndex() override { return 0; }   // where each series stands
//       int GetSpeedSeriesIndex() override { return 1; }
//       void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override {
//           THeartChart::LoadFile(AName, AFileName, ASport);   // 1. first
//           FName = AName; FFileName = AFileName; FSport = ASport;  // 2. remember the file
//           SetMultiMode(false);                               // one file: the panels' margins
//           if (!ReadMyFile(AFileName, FSamples)) {            // a widget-free reader
//               ResetChart();
//               ShowUnsupportedFile();                 // 9. unreadable: empty chart
//               return;
//           }
//           SessionDateTime = FSamples.Start; ExerciseDuration = FSamples.Duration;
//           LoadAthleteZones(AName, ASport, SessionDateTime);  // 3. FRanges and FPRanges
//           FZones = ... HeartZoneCounts(FSamples.Heart, FRanges) as percentages ...;  // 5.
//           SetHeartZoneValues();
//           RefreshChart();                                    // 4. the series of the view
//       }
//       void RefreshChart() override {
//           if (ChartRefreshLocked) return;                    // always first
//           if (HeartZoneView() == hzvHeart || HeartZoneView() == hzvPedal) {
//               RemoveAllSeries();
//               hv::Series &heart = AddSeries(hv::SeriesType::FastLine, "Heart Rate");
//               PlaceSeries(heart, FAxisHeart);                // active axis settings
//               ...
//           } else {
//               CreateViewSeries();                            // histogram, GPS or lap series
//               if (HeartZoneView() == hzvDistribution)
//                   FillDistribution(FSamples.Cadence, DistributionCadenceRange, DistributionCadenceMax);
//               ...
//           }
//           Invalidate();
//       }
//   };
//
// tests/recordings/SampleHeartChart.h is a complete small chart of this kind.
//
// The LoadFile contract, in order: call the inherited LoadFile; remember FFileName, FName and
// FSport and set SessionDateTime and ExerciseDuration; fill FRanges[0..4] and FPRanges[0..6]
// for the athlete, sport and date (LoadAthleteZones); build the series of the current view
// from the active settings (FAxisHeart, FAxisSpeed ... and the Allow switches); fill FZones
// and call SetHeartZoneValues, call SetPowerZoneValues with the power samples when power was
// recorded, set the exercise target zone (BelowZone ... UpperLimit3) when the device has one;
// fill FLaps and FLapTotal and give the lap marks series BindLapMarks; fill the pedalling
// summary when recorded; load the notes once the series exist; call ShowUnsupportedFile and
// leave the chart empty when the file cannot be read. A LoadFiles override calls the
// inherited LoadFiles first.
//
// RefreshChart must return at once while ChartRefreshLocked is set, and must cope with no
// file loaded (LoadSettings and the setters call it before any file is).
//
// Series-index queries (GetHeartRateSeriesIndex ... GetPedalBalanceSeriesIndex) answer the
// position of that quantity's series in the series list, or -1 when the device has none;
// the base tests every index against SeriesCount() before use. Series the base recognises by
// title: "Distance", "Laps", "Notes", "Pedal Balance", "Temperature".

#include "foundation/HVGraph.h"   // TZoomType
#include "foundation/HVPersistent.h"
#include "platform/chart/Chart.h"
#include "platform/ui/MessageService.h"   // TMsgDlgType
#include "recordings/HVHeartChart_Samples.h"
#include "recordings/HVHeartDataObject.h"

#include <QPoint>
#include <QStringList>
#include <array>
#include <memory>
#include <span>
#include <vector>

class QPainter;

// One display profile: what the heart view or the pedal view shows and how. The member
// defaults are those of a profile missing from the settings.
struct TDisplayProfile {
    bool ShowAxisGrid = true;
    TAverageLines AverageLines = alNone;
    int AxisLeftMin = 0, AxisLeftMax = 200, AxisRightMin = 0, AxisRightMax = 1000;
    TSeriesAxis AxisAltitude = saRight, AxisSpeed = saLeft, AxisPower = saRight, AxisCadence = saLeft,
                AxisHeart = saLeft, AxisPedalIndex = saLeft, AxisPedalBalance = saLeft, AxisTemperature = saLeft;
    bool ZeroFirstLapAltitude = false;
    bool AltitudeStartAtZero = false;
    bool AltitudeLowestPointZero = true;
    bool AltitudeAutoScale = false;
    bool AutoscaleLeftAxis = false, AutoscaleRightAxis = false;
    bool ShowZones = false;
    bool TitleVisible = false;   // written, never read back: the title is always hidden
    int LineWidth = 1;           // written, never read back: lines start single
    bool ShowExerciseZones = true, ShowTrainingZones = true;
    bool AltitudeAsLine = false;
    TZoomType ZoomType = ztHorizontal;
    int Smoothing = 1;           // 1 = none
    bool ShowRealTime = false, ShowLaps = false;

    bool operator==(const TDisplayProfile &) const = default;
};

// The profile under AKey (value names "ShowAxisGrid" ... for the heart profile, with "P" in
// front for the pedal one); a missing value gives the member's default, a value of the
// wrong kind too. TitleVisible and LineWidth always come back False and 1.
TDisplayProfile ReadDisplayProfile(const QString &AKey, bool APedal);
void WriteDisplayProfile(const QString &AKey, bool APedal, const TDisplayProfile &AProfile);

class THeartChart : public hv::Chart, public THVPersistent {
    Q_OBJECT
public:
    explicit THeartChart(QWidget *AOwner = nullptr);
    ~THeartChart() override;

    // Every workout chart that exists, oldest first (the main window's options reach them all).
    static const std::vector<THeartChart *> &Instances();

    // The fixed look (white, no gradient, middle button scrolls, cross cursor in LargeMode,
    // one-pixel axes), then LoadSettings. The owner calls it once the chart is set up.
    void Loaded() override;

    // ---- published switches and values (stored only) ------------------------------------------
    TDateTime SessionDateTime = 0;   // start of the recording
    TDateTime ExerciseDuration = 0;
    bool Convert = false;            // distances and speeds of the file shown in miles
    bool IgnoreDuplicates = false;
    bool ImportIgnored = false;
    bool AllowAverageLines = false, AllowZones = false, AllowLaps = false, AllowSmoothing = false,
         AllowRealTime = false, AllowHeart = false, AllowSpeed = false, AllowCadence = false,
         AllowAltitude = false, AllowPower = false, AllowPedalIndex = false, AllowPedalBalance = false,
         AllowAdjust = false, AllowAxisAutoAdjust = false, AllowExerciseZones = false,
         AllowTrainingZones = false, AllowTemperature = false, AllowComments = false,
         AllowLapChanges = false, AllowZoomInfo = false, AllowDistribution = false, AllowGPS = false;
    // The device's exercise target zone: tenths of a percent of the exercise (0..1000) and
    // the heart-rate limits of up to three target zones.
    int BelowZone = 0, InZone = 0, AboveZone = 0;
    int LowerLimit1 = 0, UpperLimit1 = 0, LowerLimit2 = 0, UpperLimit2 = 0, LowerLimit3 = 0, UpperLimit3 = 0;
    // Histogram bin widths and upper ends (LoadDistributionOptions replaces them).
    int DistributionCadenceRange = 10, DistributionCadenceMax = 120;
    int DistributionSpeedRange = 10, DistributionSpeedMax = 100;
    int DistributionPowerRange = 50, DistributionPowerMax = 500;
    QString LastExportFileName;

    bool LargeMode() const { return FLargeMode; }
    void SetLargeMode(bool AValue) { FLargeMode = AValue; }
    bool MultiMode() const { return FMultiMode; }
    void SetMultiMode(bool AValue);
    TZoomType ZoomType() const { return FZoomType; }
    void SetZoomType(TZoomType AValue);
    THeartZoneView HeartZoneView() const { return FHeartZoneView; }

    // ---- read-only state --------------------------------------------------------------------------
    // Whether the last LoadFile or LoadFiles refused its file (after the unsupported-file
    // message): the chart read nothing of it, so it holds no recording to store. A file read
    // in part (a sample or a session value kept) shows the message but is no refusal.
    bool FileRefused() const { return FFileRefused; }
    // Whether that refusal was of a recording the chart writes itself (a sample file) that could
    // not be written, as on a full disk: said with the file and the reason, and no exercise
    // should be made of the file.
    bool FileNotWritten() const { return FFileNotWritten; }
    int LapTotal() const { return FLapTotal; }
    int HeartMaxPoss() const { return FHeartMaxPoss; }
    int HeartResting() const { return FHeartResting; }
    int SessionMinPower() const { return FSessionMinPower; }
    int SessionAvgPower() const { return FSessionAvgPower; }
    int SessionMaxPower() const { return FSessionMaxPower; }
    bool IsCommentSelected() const { return FCommentIndex >= 0; }
    bool AllowCommentAddition() const { return AllowComments && SeriesCount() > 0; }
    bool AllowCommentEditing() const { return AllowCommentAddition() && IsCommentSelected(); }
    bool AllowCommentRemoval() const { return AllowCommentEditing(); }
    // Percent of the samples in heart zones 1..5 and power zones 0..6 (PowerZone1..7).
    double HeartZone1() const { return FHeartZone1; }
    double HeartZone2() const { return FHeartZone2; }
    double HeartZone3() const { return FHeartZone3; }
    double HeartZone4() const { return FHeartZone4; }
    double HeartZone5() const { return FHeartZone5; }
    double PowerZone1() const { return FPowerZone1; }
    double PowerZone2() const { return FPowerZone2; }
    double PowerZone3() const { return FPowerZone3; }
    double PowerZone4() const { return FPowerZone4; }
    double PowerZone5() const { return FPowerZone5; }
    double PowerZone6() const { return FPowerZone6; }
    double PowerZone7() const { return FPowerZone7; }
    const THeartRanges &Ranges() const { return FRanges; }
    const TPowerRanges &PRanges() const { return FPRanges; }
    const std::array<double, 6> &Zones() const { return FZones; }
    const std::array<double, 7> &PZones() const { return FPZones; }
    const std::vector<TLapDetails> &Laps() const { return FLaps; }

    // ---- active display settings (copied from the profile of the view on screen) ---------------
    bool ShowAxisGrid() const { return FShowAxisGrid; }
    TAverageLines AverageLines() const { return FAverageLines; }
    void SetAverageLines(TAverageLines AValue) { FAverageLines = AValue; }
    int AxisLeftMin() const { return FAxisLeftMin; }
    int AxisLeftMax() const { return FAxisLeftMax; }
    int AxisRightMin() const { return FAxisRightMin; }
    int AxisRightMax() const { return FAxisRightMax; }
    TSeriesAxis AxisHeart() const { return FAxisHeart; }
    TSeriesAxis AxisSpeed() const { return FAxisSpeed; }
    TSeriesAxis AxisCadence() const { return FAxisCadence; }
    TSeriesAxis AxisTemperature() const { return FAxisTemperature; }
    TSeriesAxis AxisAltitude() const { return FAxisAltitude; }
    TSeriesAxis AxisPower() const { return FAxisPower; }
    TSeriesAxis AxisPedalIndex() const { return FAxisPedalIndex; }
    TSeriesAxis AxisPedalBalance() const { return FAxisPedalBalance; }
    bool HeartOnLeft() const { return FHeartOnLeft; }
    bool PowerOnLeft() const { return FPowerOnLeft; }
    bool ShowZones() const { return FShowZones; }
    bool ShowExerciseZones() const { return FShowExerciseZones; }
    bool ShowTrainingZones() const { return FShowTrainingZones; }
    bool ShowRealTime() const { return FShowRealTime; }
    bool ShowLaps() const { return FShowLaps; }
    int Smoothing() const { return FSmoothing; }
    bool AutoscaleLeftAxis() const { return FAutoscaleLeftAxis; }
    bool AutoscaleRightAxis() const { return FAutoscaleRightAxis; }
    bool ZeroFirstLapAltitude() const { return FZeroFirstLapAltitude; }
    bool AltitudeStartAtZero() const { return FAltitudeStartAtZero; }
    bool AltitudeLowestPointZero() const { return FAltitudeLowestPointZero; }
    bool AltitudeAutoScale() const { return FAltitudeAutoScale; }
    bool AltitudeAsLine() const { return FAltitudeAsLine; }
    // Each stores, undoes the zoom and rebuilds; StartAtZero and LowestPointZero exclude
    // each other (switching one on switches the other off).
    void SetZeroFirstLapAltitude(bool AValue);
    void SetAltitudeAutoScale(bool AValue);
    void SetAltitudeStartAtZero(bool AValue);
    void SetAltitudeLowestPointZero(bool AValue);
    // Only in the heart and pedal views; rebuilds when the chart has an altitude series.
    void SetAltitudeAsLine(bool AValue);
    bool Background() const { return FBackground; }
    void SetBackground(bool AValue);
    TLineWidth LineWidth() const { return FLineWidth; }
    void SetLineWidth(TLineWidth AValue);   // every line series gets the pen width ordinal + 1

    // ---- the two display profiles ---------------------------------------------------------------
    // A setter stores into its profile when the value differs; when its view (hzvHeart for
    // Heart..., hzvPedal for Power...) is on screen it also takes effect. Axis assignments of a
    // quantity without a series are only stored. A maximum below the profile's own minimum of
    // that side, or a minimum above its maximum, is ignored.
    const TDisplayProfile &HeartProfile() const { return FHeart; }
    const TDisplayProfile &PowerProfile() const { return FPower; }

    bool HeartShowAxisGrid() const { return FHeart.ShowAxisGrid; }
    void SetHeartShowAxisGrid(bool AValue) { SetProfileShowAxisGrid(hzvHeart, AValue); }
    TAverageLines HeartAverageLines() const { return FHeart.AverageLines; }
    void SetHeartAverageLines(TAverageLines AValue) { SetProfileAverageLines(hzvHeart, AValue); }
    int HeartAxisLeftMin() const { return FHeart.AxisLeftMin; }
    void SetHeartAxisLeftMin(int AValue) { SetProfileLimit(hzvHeart, true, false, AValue); }
    int HeartAxisLeftMax() const { return FHeart.AxisLeftMax; }
    void SetHeartAxisLeftMax(int AValue) { SetProfileLimit(hzvHeart, true, true, AValue); }
    int HeartAxisRightMin() const { return FHeart.AxisRightMin; }
    void SetHeartAxisRightMin(int AValue) { SetProfileLimit(hzvHeart, false, false, AValue); }
    int HeartAxisRightMax() const { return FHeart.AxisRightMax; }
    void SetHeartAxisRightMax(int AValue) { SetProfileLimit(hzvHeart, false, true, AValue); }
    TSeriesAxis HeartAxisAltitude() const { return FHeart.AxisAltitude; }
    void SetHeartAxisAltitude(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qAltitude, AValue); }
    TSeriesAxis HeartAxisSpeed() const { return FHeart.AxisSpeed; }
    void SetHeartAxisSpeed(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qSpeed, AValue); }
    TSeriesAxis HeartAxisPower() const { return FHeart.AxisPower; }
    void SetHeartAxisPower(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qPower, AValue); }
    TSeriesAxis HeartAxisCadence() const { return FHeart.AxisCadence; }
    void SetHeartAxisCadence(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qCadence, AValue); }
    TSeriesAxis HeartAxisHeart() const { return FHeart.AxisHeart; }
    void SetHeartAxisHeart(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qHeart, AValue); }
    TSeriesAxis HeartAxisPedalIndex() const { return FHeart.AxisPedalIndex; }
    void SetHeartAxisPedalIndex(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qPedalIndex, AValue); }
    TSeriesAxis HeartAxisPedalBalance() const { return FHeart.AxisPedalBalance; }
    void SetHeartAxisPedalBalance(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qPedalBalance, AValue); }
    TSeriesAxis HeartAxisTemperature() const { return FHeart.AxisTemperature; }
    void SetHeartAxisTemperature(TSeriesAxis AValue) { SetProfileAxis(hzvHeart, qTemperature, AValue); }
    bool HeartZeroFirstLapAltitude() const { return FHeart.ZeroFirstLapAltitude; }
    void SetHeartZeroFirstLapAltitude(bool AValue) { FHeart.ZeroFirstLapAltitude = AValue; }
    bool HeartAltitudeStartAtZero() const { return FHeart.AltitudeStartAtZero; }
    void SetHeartAltitudeStartAtZero(bool AValue) { FHeart.AltitudeStartAtZero = AValue; }
    bool HeartAltitudeLowestPointZero() const { return FHeart.AltitudeLowestPointZero; }
    void SetHeartAltitudeLowestPointZero(bool AValue) { FHeart.AltitudeLowestPointZero = AValue; }
    bool HeartAltitudeAutoScale() const { return FHeart.AltitudeAutoScale; }
    void SetHeartAltitudeAutoScale(bool AValue) { FHeart.AltitudeAutoScale = AValue; }
    bool HeartAutoscaleLeftAxis() const { return FHeart.AutoscaleLeftAxis; }
    void SetHeartAutoscaleLeftAxis(bool AValue) { SetProfileRebuild(hzvHeart, &TDisplayProfile::AutoscaleLeftAxis, AValue); }
    bool HeartAutoscaleRightAxis() const { return FHeart.AutoscaleRightAxis; }
    void SetHeartAutoscaleRightAxis(bool AValue) { SetProfileRebuild(hzvHeart, &TDisplayProfile::AutoscaleRightAxis, AValue); }
    bool HeartShowZones() const { return FHeart.ShowZones; }
    void SetHeartShowZones(bool AValue) { SetProfileShowZones(hzvHeart, AValue); }
    bool HeartTitleVisible() const { return FHeart.TitleVisible; }
    void SetHeartTitleVisible(bool AValue) { FHeart.TitleVisible = AValue; }
    int HeartLineWidth() const { return FHeart.LineWidth; }
    void SetHeartLineWidth(int AValue) { FHeart.LineWidth = AValue; }
    bool HeartShowExerciseZones() const { return FHeart.ShowExerciseZones; }
    void SetHeartShowExerciseZones(bool AValue) { SetProfileZonePanel(hzvHeart, true, AValue); }
    bool HeartShowTrainingZones() const { return FHeart.ShowTrainingZones; }
    void SetHeartShowTrainingZones(bool AValue) { SetProfileZonePanel(hzvHeart, false, AValue); }
    bool HeartAltitudeAsLine() const { return FHeart.AltitudeAsLine; }
    void SetHeartAltitudeAsLine(bool AValue) { FHeart.AltitudeAsLine = AValue; }
    TZoomType HeartZoomType() const { return FHeart.ZoomType; }
    void SetHeartZoomType(TZoomType AValue) { FHeart.ZoomType = AValue; }
    int HeartSmoothing() const { return FHeart.Smoothing; }
    void SetHeartSmoothing(int AValue) { SetProfileRebuild(hzvHeart, &TDisplayProfile::Smoothing, AValue); }
    bool HeartShowRealTime() const { return FHeart.ShowRealTime; }
    void SetHeartShowRealTime(bool AValue) { SetProfileRebuild(hzvHeart, &TDisplayProfile::ShowRealTime, AValue); }
    bool HeartShowLaps() const { return FHeart.ShowLaps; }
    void SetHeartShowLaps(bool AValue) { SetProfileShowLaps(hzvHeart, AValue); }

    bool PowerShowAxisGrid() const { return FPower.ShowAxisGrid; }
    void SetPowerShowAxisGrid(bool AValue) { SetProfileShowAxisGrid(hzvPedal, AValue); }
    TAverageLines PowerAverageLines() const { return FPower.AverageLines; }
    void SetPowerAverageLines(TAverageLines AValue) { SetProfileAverageLines(hzvPedal, AValue); }
    int PowerAxisLeftMin() const { return FPower.AxisLeftMin; }
    void SetPowerAxisLeftMin(int AValue) { SetProfileLimit(hzvPedal, true, false, AValue); }
    int PowerAxisLeftMax() const { return FPower.AxisLeftMax; }
    void SetPowerAxisLeftMax(int AValue) { SetProfileLimit(hzvPedal, true, true, AValue); }
    int PowerAxisRightMin() const { return FPower.AxisRightMin; }
    void SetPowerAxisRightMin(int AValue) { SetProfileLimit(hzvPedal, false, false, AValue); }
    int PowerAxisRightMax() const { return FPower.AxisRightMax; }
    void SetPowerAxisRightMax(int AValue) { SetProfileLimit(hzvPedal, false, true, AValue); }
    TSeriesAxis PowerAxisAltitude() const { return FPower.AxisAltitude; }
    void SetPowerAxisAltitude(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qAltitude, AValue); }
    TSeriesAxis PowerAxisSpeed() const { return FPower.AxisSpeed; }
    void SetPowerAxisSpeed(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qSpeed, AValue); }
    TSeriesAxis PowerAxisPower() const { return FPower.AxisPower; }
    void SetPowerAxisPower(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qPower, AValue); }
    TSeriesAxis PowerAxisCadence() const { return FPower.AxisCadence; }
    void SetPowerAxisCadence(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qCadence, AValue); }
    TSeriesAxis PowerAxisHeart() const { return FPower.AxisHeart; }
    void SetPowerAxisHeart(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qHeart, AValue); }
    TSeriesAxis PowerAxisPedalIndex() const { return FPower.AxisPedalIndex; }
    void SetPowerAxisPedalIndex(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qPedalIndex, AValue); }
    TSeriesAxis PowerAxisPedalBalance() const { return FPower.AxisPedalBalance; }
    void SetPowerAxisPedalBalance(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qPedalBalance, AValue); }
    TSeriesAxis PowerAxisTemperature() const { return FPower.AxisTemperature; }
    void SetPowerAxisTemperature(TSeriesAxis AValue) { SetProfileAxis(hzvPedal, qTemperature, AValue); }
    bool PowerZeroFirstLapAltitude() const { return FPower.ZeroFirstLapAltitude; }
    void SetPowerZeroFirstLapAltitude(bool AValue) { FPower.ZeroFirstLapAltitude = AValue; }
    bool PowerAltitudeStartAtZero() const { return FPower.AltitudeStartAtZero; }
    void SetPowerAltitudeStartAtZero(bool AValue) { FPower.AltitudeStartAtZero = AValue; }
    bool PowerAltitudeLowestPointZero() const { return FPower.AltitudeLowestPointZero; }
    void SetPowerAltitudeLowestPointZero(bool AValue) { FPower.AltitudeLowestPointZero = AValue; }
    bool PowerAltitudeAutoScale() const { return FPower.AltitudeAutoScale; }
    void SetPowerAltitudeAutoScale(bool AValue) { FPower.AltitudeAutoScale = AValue; }
    bool PowerAutoscaleLeftAxis() const { return FPower.AutoscaleLeftAxis; }
    void SetPowerAutoscaleLeftAxis(bool AValue) { SetProfileRebuild(hzvPedal, &TDisplayProfile::AutoscaleLeftAxis, AValue); }
    bool PowerAutoscaleRightAxis() const { return FPower.AutoscaleRightAxis; }
    void SetPowerAutoscaleRightAxis(bool AValue) { SetProfileRebuild(hzvPedal, &TDisplayProfile::AutoscaleRightAxis, AValue); }
    bool PowerShowZones() const { return FPower.ShowZones; }
    void SetPowerShowZones(bool AValue) { SetProfileShowZones(hzvPedal, AValue); }
    bool PowerTitleVisible() const { return FPower.TitleVisible; }
    void SetPowerTitleVisible(bool AValue) { FPower.TitleVisible = AValue; }
    int PowerLineWidth() const { return FPower.LineWidth; }
    void SetPowerLineWidth(int AValue) { FPower.LineWidth = AValue; }
    bool PowerShowExerciseZones() const { return FPower.ShowExerciseZones; }
    void SetPowerShowExerciseZones(bool AValue) { SetProfileZonePanel(hzvPedal, true, AValue); }
    bool PowerShowTrainingZones() const { return FPower.ShowTrainingZones; }
    void SetPowerShowTrainingZones(bool AValue) { SetProfileZonePanel(hzvPedal, false, AValue); }
    bool PowerAltitudeAsLine() const { return FPower.AltitudeAsLine; }
    void SetPowerAltitudeAsLine(bool AValue) { FPower.AltitudeAsLine = AValue; }
    TZoomType PowerZoomType() const { return FPower.ZoomType; }
    void SetPowerZoomType(TZoomType AValue) { FPower.ZoomType = AValue; }
    int PowerSmoothing() const { return FPower.Smoothing; }
    void SetPowerSmoothing(int AValue) { SetProfileRebuild(hzvPedal, &TDisplayProfile::Smoothing, AValue); }
    bool PowerShowRealTime() const { return FPower.ShowRealTime; }
    void SetPowerShowRealTime(bool AValue) { SetProfileRebuild(hzvPedal, &TDisplayProfile::ShowRealTime, AValue); }
    bool PowerShowLaps() const { return FPower.ShowLaps; }
    void SetPowerShowLaps(bool AValue) { SetProfileShowLaps(hzvPedal, AValue); }

    // ---- views and profiles ------------------------------------------------------------------------
    // Copy a profile into the active settings.
    void ApplyHeartSettings();
    void ApplyPowerSettings();
    // Nothing when AHeartZoneView is on screen already; otherwise applies the view's profile
    // (heart and pedal views), sizes the zone margins and rebuilds.
    void SwitchView(THeartZoneView AHeartZoneView);
    // Reads the six histogram options of the options key.
    void LoadDistributionOptions();

    // ---- zones -------------------------------------------------------------------------------------------
    // HeartZone1..5 from FZones[1..5].
    void SetHeartZoneValues();
    // Counts the power samples per zone into FPZones and PowerZone1..7.
    void SetPowerZoneValues(std::span<const double> AValues);
    // Every chart's colours at once (the tables are shared), then this chart rebuilds.
    void SetHeartZoneColours(const QColor &AHZ0, const QColor &AHZ1, const QColor &AHZ2, const QColor &AHZ3,
                             const QColor &AHZ4, const QColor &AHZ5);
    void SetPowerZoneColours(const QColor &APZ0, const QColor &APZ1, const QColor &APZ2, const QColor &APZ3,
                             const QColor &APZ4, const QColor &APZ5, const QColor &APZ6);
    // The panels, drawn after the series (DrawZoneOverlays calls them).
    void DrawExerciseZones(QPainter &ACanvas, int ABelowZone, int AInZone, int AAboveZone, int ALowerLimit,
                           int AUpperLimit);
    void DrawTrainingZones(QPainter &ACanvas);
    void DrawPowerTrainingZones(QPainter &ACanvas);
    void DrawPowerAndPedalCharts(QPainter &ACanvas);

    // ---- laps -----------------------------------------------------------------------------------------
    // The lap window hands the edited distances (one per lap, in the sport's unit) back here.
    void SaveCallback(std::span<const double> ADistances) { SaveLapDistances(ADistances); }

    // ---- statistics of the visible range ---------------------------------------------------------
    // FStats over the bottom axis' visible range (the whole exercise before any zoom).
    void CalculateStats();
    const TStats &Stats() const { return FStats; }

    // ---- notes pinned on the chart -----------------------------------------------------------------
    // Rebuilds the notes series (always the last series) and the notes from the notes file
    // beside the recording. A notes file that does not read leaves the chart without notes
    // and the file as it is.
    void LoadComments();
    void SaveComments();
    // Add asks for a text and pins it at the last mouse press; Edit and Remove act on the
    // selected note (asking first).
    void AddComment();
    void EditComment();
    void RemoveComment();
    const std::vector<TComment> &Comments() const { return FComments; }
    int CommentIndex() const { return FCommentIndex; }
    int CommentSeriesIndex() const { return FCommentSeriesIndex; }
    // The notes file of a recording: its name with the extension ".hvc".
    static QString CommentsFileName(const QString &AFileName);
    // Selects the note at AIndex as a click on it does (-1: none).
    void SelectComment(int AIndex);
    // Where the next note goes (client pixels), as a mouse press sets it.
    void SetClickPoint(const QPoint &APoint) { FClickPoint = APoint; }

    // ---- navigation, point values, average lines and pictures -------------------------------------
    // In 20-pixel steps of the plot area, along the sides ZoomType allows.
    void ZoomIn();
    void ZoomOut();
    // Undoes the zoom; other than 100, shows 100/APercent of the width and height from the
    // left and bottom edges.
    void Zoom(int APercent);
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void Restore() { UndoZoom(); }
    void ReDrawBackground();
    // Adds (alExercise) or removes (alNone) the dotted average line of each series.
    void BuildAverageLines();
    // The chart as a JPEG file (libjpeg's default quality).
    bool SaveToJPEG(const QString &AFileName, QString *AWhy = nullptr);
    // Ask for a file and write the picture; LastExportFileName keeps the path written.
    void ExportToBitmap();
    void ExportToMetaFile();   // an SVG picture, in place of the Windows metafile
    void ExportToJPEG();
    // The hint: the tooltip part, "|", and the one-line status part (empty: no hint).
    QString Hint() const { return FHint; }
    void SetHint(const QString &AHint);
    // The application's hint timing while the mouse is over a chart (ms).
    static int HintPause() { return FAppHintPause; }
    static int HintHidePause() { return FAppHintHidePause; }

    // ---- virtual operations, in the order every device chart knows them ---------------------
    virtual void LoadLapInformation();
    virtual QString GetLapHint(int ALap);                                   // ALap counts from 1
    virtual hv::PointerStyle GetLapPointerStyle(hv::Series &ASeries, int AValueIndex);
    virtual void GetLapMarkText(hv::Series &ASeries, int AValueIndex, QString &AText);
    virtual void GetPercentMarkText(hv::Series &ASeries, int AValueIndex, QString &AText);
    virtual void GetLapSplitMarkText(hv::Series &ASeries, int AValueIndex, QString &AText);
    virtual void GetStartMarkText(hv::Series &ASeries, int AValueIndex, QString &AText);
    virtual void GetFinishMarkText(hv::Series &ASeries, int AValueIndex, QString &AText);
    virtual void DrawZoneOverlays(QPainter &ACanvas);                      // after the series
    virtual bool HasLeftAxisSeries();
    virtual QString FormatTimeLabel(double AValue);                         // AValue in minutes
    virtual int GetHeartRateSeriesIndex();                                  // 0
    virtual int GetSpeedSeriesIndex();                                      // -1 from here on
    virtual int GetAltitudeSeriesIndex();
    virtual int GetCadenceSeriesIndex();
    virtual int GetTemperatureSeriesIndex();
    virtual int GetPowerSeriesIndex();
    virtual int GetLapSeriesIndex();
    virtual int GetPedalIndexSeriesIndex();
    virtual int GetPedalBalanceSeriesIndex();
    // Rebuilds the series from the current file(s) for the current view and profile.
    virtual void RefreshChart() = 0;
    virtual void ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton,
                             Qt::KeyboardModifiers AShift, int AX, int AY);
    virtual void ShowPointValues(int AX, int AY);
    virtual void DrawExerciseLimits(QPainter &ACanvas);
    virtual void DrawPedalExerciseLimits(QPainter &ACanvas);
    virtual void LoadDeviceSettings();                                      // end of LoadSettings
    virtual void SaveLapDistances(std::span<const double> ADistances);
    // The base resets the pedalling summary; see the contract above.
    virtual void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport);
    // Overlays several files; charts without overlays keep the base, which reads nothing.
    virtual void LoadFiles(const QStringList &AFiles);
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void HideLapInformation();
    virtual void HideStatsInformation();
    virtual void ShowLapInformation();
    virtual void ShowStatsInformation();
    virtual void UpdateStatsInformation();
    // Empties every series, the zone percentages and the title.
    virtual void ResetChart();
    // A new summary dated now; device charts fill it from their file. The caller owns it.
    virtual std::unique_ptr<THeartDataObject> ExtractTelemetry(const QString &AFilename);
    virtual std::unique_ptr<THeartDataObject> AgentTelemetry(const QString &AFilename);

protected:
    // A quantity of the time-series views, for the axis setters.
    enum TQuantity { qHeart, qSpeed, qCadence, qTemperature, qAltitude, qPower, qPedalIndex, qPedalBalance };

    void mousePressEvent(QMouseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

    // ---- for the device charts -------------------------------------------------------------------
    // The unsupported-file message: every device chart says through it that it cannot read a
    // file, so that FileRefused never misses a refusal. A read that goes on with the file
    // after the message (a damaged field read as 0), or that ends keeping what it read before
    // the damage, passes ARefused false.
    void ShowUnsupportedFile(bool ARefused = true, TMsgDlgType AType = mtError);
    // The file the chart writes from AFileName, AWritten, could not be written for the system's
    // reason AWhy: said naming both, and AFileName refused (FileNotWritten).
    void ShowFileNotWritten(const QString &AFileName, const QString &AWritten, const QString &AWhy);
    // The series of the histogram, GPS and lap views for the current view (nothing in the
    // heart and pedal views).
    void CreateViewSeries();
    // Histogram bars of AValues into the view's series (X = bin * ARange, Y = percent), when
    // their mean is not zero.
    void FillDistribution(std::span<const double> AValues, int ARange, int AMax);
    // One bar per lap of FLaps (X = its ID, Y = its lap time) into the lap view's series.
    void FillLapBars();
    // The track of the GPS view: X longitude, Y latitude; start and finish marked.
    void FillGPSTrack(std::span<const double> ALongitudes, std::span<const double> ALatitudes);
    // The athlete's heart-rate and power zone limits for the sport valid on ADate.
    void LoadAthleteZones(const QString &AName, const QString &ASport, TDateTime ADate);
    // A series on the left axis and shown, on the right and shown, or hidden.
    static void PlaceSeries(hv::Series &ASeries, TSeriesAxis AAxis);
    // The left and right axis titles in the time-series views: each quantity's title on the
    // side its axis setting names, in the order given.
    void SetQuantityAxisTitles(std::span<const std::pair<const char *, TSeriesAxis>> AQuantities);
    // Reads again what was shown last: the remembered file, else the overlaid files.
    void ReloadShownFiles();
    // The lap marks series' pointer style and mark text come from the chart.
    void BindLapMarks(hv::Series &ASeries);
    // A click on a lap mark (AValueIndex of the lap series) makes the chart's hint that
    // lap's; true when ASeries is the lap series.
    bool ShowLapMarkHint(hv::Series &ASeries, int AValueIndex);
    // The series of a quantity, or null when the device has none.
    hv::Series *QuantitySeries(TQuantity AQuantity);
    int QuantitySeriesIndex(TQuantity AQuantity);
    // The titles of the quantities on one side ("Heart Rate   Speed   " ...), from the active
    // axis settings of heart rate, speed, cadence, altitude and power.
    QString QuantityAxisTitle(TSeriesAxis ASide) const;
    // In the heart and pedal views: both vertical axes titled by heart rate, speed, cadence,
    // altitude and power as the axis settings place them.
    void SetStandardAxisTitles();
    // Average lines follow the AverageLines setting.
    void UpdateAverageLines() { BuildAverageLines(); }
    // Zooms to the plot area with its sides moved by the pixels given (positive: outwards).
    void ZoomPlotArea(int ALeft, int ATop, int ARight, int ABottom);
    // The point-value crosshair (after the series).
    void DrawCrosshair(QPainter &ACanvas);
    int FCrosshairX = -1;   // pixel column of the crosshair; -1 none
    // The zone bands behind the curves (before the axes).
    void DrawZoneBands(QPainter &ACanvas);
    // The profiles are read and written only with a key, the switch and LargeMode.
    bool SettingsStored() const;
    bool InTimeSeriesView() const { return FHeartZoneView == hzvHeart || FHeartZoneView == hzvPedal; }
    // The lap window's table emptied (when the window exists).
    static void EmptyLapWindow();

    // ---- state ------------------------------------------------------------------------------------------
    std::vector<TComment> FComments;
    int FCommentSeriesIndex = -1;
    int FCommentIndex = -1;
    QPoint FClickPoint;
    TStats FStats;
    QString FHint;
    int FSaveHintPause = 500, FSaveHintHidePause = 2500;
    bool FCommentsUnreadable = false;   // the notes file did not read: kept aside before a save
    bool FLargeMode = false;
    bool FShowZones = false;
    TLineWidth FLineWidth = lwSingle;
    bool FBackground = true;
    bool FMultiMode = false;

    // Active display settings.
    bool FShowAxisGrid = true;
    bool FAltitudeAsLine = false;
    TZoomType FZoomType = ztBoth;
    bool FShowExerciseZones = false, FShowTrainingZones = false;
    TAverageLines FAverageLines = alNone;
    TSeriesAxis FAxisTemperature = saLeft, FAxisAltitude = saRight, FAxisSpeed = saLeft, FAxisPower = saRight,
                FAxisPedalBalance = saLeft, FAxisPedalIndex = saLeft, FAxisCadence = saLeft, FAxisHeart = saLeft;
    int FAxisLeftMin = 0, FAxisLeftMax = 200, FAxisRightMax = 1000, FAxisRightMin = 0;
    bool FHeartOnLeft = true, FPowerOnLeft = false;
    int FSmoothing = 1;
    bool FZeroFirstLapAltitude = false, FAltitudeStartAtZero = false, FAltitudeLowestPointZero = false;
    bool FAltitudeAutoScale = true;
    bool FShowRealTime = false;
    bool FAutoscaleLeftAxis = false, FAutoscaleRightAxis = false;
    bool FShowLaps = false;

    double FHeartZone1 = 0, FHeartZone2 = 0, FHeartZone3 = 0, FHeartZone4 = 0, FHeartZone5 = 0;
    double FPowerZone1 = 0, FPowerZone2 = 0, FPowerZone3 = 0, FPowerZone4 = 0, FPowerZone5 = 0, FPowerZone6 = 0,
           FPowerZone7 = 0;
    TDisplayProfile FHeart, FPower;

    THeartZoneView FHeartZoneView = hzvHeart;
    int FLapTotal = 0;
    QString FFileName, FName, FSport;
    QStringList FFiles;              // the files overlaid in multi mode
    bool FSeriesClicked = false;     // a series took the last click
    int FHeartMaxPoss = 0, FHeartResting = 0;

    std::array<double, 6> FZones{};  // percent of samples per heart zone 0..5
    std::array<double, 7> FPZones{}; // percent of samples per power zone 0..6
    THeartRanges FRanges{};          // heart-rate limits, highest first; [5] stays 0
    TPowerRanges FPRanges{};         // power ceiling, then the six limits highest first
    std::vector<TLapDetails> FLaps;

    bool FIsPowerRecorded = false;
    int FExercisePedalBalance = 0, FExercisePedalIndex = 0;   // percent (balance: the left share)
    double FExercisePowerWeightRatio = 0;                      // watts per kilogram
    int FSessionMinPower = 0, FSessionAvgPower = 0, FSessionMaxPower = 0;

private:
    bool FFileRefused = false, FFileNotWritten = false;
    static int FAppHintPause, FAppHintHidePause;
    TDisplayProfile &Profile(THeartZoneView AView) { return AView == hzvPedal ? FPower : FHeart; }
    static TSeriesAxis &ProfileAxis(TDisplayProfile &AProfile, TQuantity AQuantity);
    TSeriesAxis &ActiveAxis(TQuantity AQuantity);
    void ApplyProfile(const TDisplayProfile &AProfile);
    void SetProfileAxis(THeartZoneView AView, TQuantity AQuantity, TSeriesAxis AValue);
    void SetProfileLimit(THeartZoneView AView, bool ALeft, bool AMax, int AValue);
    void SetProfileShowAxisGrid(THeartZoneView AView, bool AValue);
    void SetProfileShowZones(THeartZoneView AView, bool AValue);
    void SetProfileShowLaps(THeartZoneView AView, bool AValue);
    void SetProfileZonePanel(THeartZoneView AView, bool AExercise, bool AValue);
    void SetProfileAverageLines(THeartZoneView AView, TAverageLines AValue);
    // Stores a profile member; true when it changed and its view is on screen.
    template <class T>
    bool StoreInProfile(THeartZoneView AView, T &AStored, T AValue);
    template <class T>
    void SetProfileRebuild(THeartZoneView AView, T TDisplayProfile::*AMember, T AValue);
    // Reads a profile from the settings into a profile through its setters.
    void LoadProfile(THeartZoneView AView, const TDisplayProfile &AStored);
    void SetZoneMargins();
};

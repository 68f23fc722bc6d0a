/*
 * Plots a cycling CSV export with one fast-line series per column against the minutes in column 0,
 * and derives session statistics, heart-rate and power zone shares, energy, and a popup menu that
 * shows or hides columns. LoadFile drives everything. It reads the file into FData and falls back
 * to an empty chart when the read fails, when there are fewer than two rows or when the minutes
 * are not positive. Otherwise it fills the statistics, then rebuilds the series and the popup's
 * column items. RefreshChart reloads the remembered name, file and sport. The top axis labels come
 * from DistanceAxisLabel, which reads series 4.
 */
#include "recordings/HVPowerTapChart.h"

#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>

namespace {

// RoundTo with -1 keeps one decimal, so 23.46 becomes 23.5.
double OneDecimal(double AValue) { return RoundTo(AValue, -1); }

// Colours of the columns: heart rate red, altitude green as the device software shows them;
// the others in the colours every chart gives speed, power and cadence.
QColor ColumnColour(int AColumn) {
    // Column indexes match the header's series indexes: 2 speed, 3 power, 5 cadence, 6 heart rate,
    // 8 altitude. Every other column, such as 0, 1, 4 and 7, gets the default colour, and LoadFile
    // plots those columns inactive.
    switch (AColumn) {
    case 2: return ColorFromBGR(0xFF0000);
    case 3: return ColorFromBGR(0x808080);
    case 5: return ColorFromBGR(0x800080);
    case 6: return ColorFromBGR(0x0000FF);
    case 8: return ColorFromBGR(0x008000);
    default: return ColorFromBGR(0x808000);
    }
}

} // namespace

// The popup gets three fixed commands and then a separator, so it holds exactly four actions
// before any file is loaded. LoadFile relies on that count when it keeps the first four actions
// and replaces the rest with column items.
THVPowerTapChart::THVPowerTapChart(QWidget *AOwner) : THeartChart(AOwner) {
    AllowHeart = AllowSpeed = AllowCadence = AllowPower = AllowZones = AllowTrainingZones = AllowAdjust = true;
    BottomAxis().Title = QStringLiteral("Time (Minutes)");
    TopAxis().Title = QStringLiteral("Distance");
    FPopup = new QMenu(this);
    // These tags are the ones PopupClick handles as zoom in, zoom out and restore.
    const std::pair<const char *, int> items[] = {{"Zoom &In", 1}, {"Zoom &Out", 2}, {"&Restore Chart", 3}};
    for (const auto &[caption, tag] : items) {
        QAction *a = FPopup->addAction(QString::fromLatin1(caption));
        a->setData(tag);
        // The init-capture copies the structured binding by value, because a lambda cannot capture
        // a structured binding directly before C++20.
        connect(a, &QAction::triggered, this, [this, tag = tag](bool AChecked) { PopupClick(tag, AChecked); });
    }
    // Tag 0 matches no PopupClick case, so the separator does nothing if it is ever dispatched.
    FPopup->addSeparator()->setData(0);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { FPopup->popup(mapToGlobal(APos)); });
    // Axis label requests go to ChartGetAxisLabel, which fills only the top-axis distance labels.
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
    // The sample rate has to be known before any LoadFile, because LoadFile steps through the rows
    // by it.
    LoadDeviceSettings();
    ClearStatistics();
}

THVPowerTapChart::~THVPowerTapChart() = default;

// Without a registry path, or when reading the value throws, the rate stays at the default of 1.
void THVPowerTapChart::LoadDeviceSettings() {
    FSampleRate = 1;
    if (!RegistryPath().isEmpty()) {
        try {
            FSampleRate = RegReadInteger(RegistryPath(), QStringLiteral("SampleRate"), 1);
        } catch (const hv::ERegistryException &) {
        }
    }
    // A stored 0 or a negative value becomes 1. A step of 0 would also keep the plotting loop in
    // LoadFile from ever advancing.
    FSampleRate = std::max(FSampleRate, 1);   // every row at least once: no division by 0
}

// Resets every session value and both zone arrays to zero. It is called by the constructor, at the
// start of each LoadFile and by Fail, so a failed load never shows another file's numbers.
void THVPowerTapChart::ClearStatistics() {
    AverageHeartRate = MinimumHeartRate = MaximumHeartRate = 0;
    Distance = AverageSpeed = MaximumSpeed = AveragePower = MaximumPower = 0;
    TotalEnergy = AverageEnergy = 0;
    AverageAltitude = MinimumAltitude = MaximumAltitude = ClimbedAltitude = 0;
    FMinimumCadence = FAverageCadence = FMaximumCadence = 0;
    ExerciseDateTime = 0;
    ExerciseDuration = 0;
    FZones.fill(0);
    FPZones.fill(0);
}

// Callers write "return Fail();", so once this runs the chart has no data, no series and shows the
// unsupported-file message.
void THVPowerTapChart::Fail() {
    ClearStatistics();
    FData = TPowerTapFile();
    RemoveAllSeries();
    ResetChart();
    ShowUnsupportedFile();
}

void THVPowerTapChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    // A batch import loads file after file: nothing of the previous one may stay.
    ClearStatistics();
    // The athlete's zones must be loaded before HeartZoneCounts uses FRanges below.
    LoadAthleteZones(AName, ASport, Date());

    if (!ReadPowerTapFile(AFileName, Convert, FData))
        return Fail();
    const size_t n = FData.Rows.size();
    // The largest value in the Minutes column serves as the session length. It is used both for
    // the failure test and for energy per minute.
    const double minutes = PowerTapColumnStats(FData, QStringLiteral("Minutes")).Maximum;
    // One row gives no zone shares (n - 1 = 0), no minutes give no energy per minute.
    if (n < 2 || !(minutes > 0))
        return Fail();

    // The start comes from the file when it has one; otherwise it is read from the file name.
    ExerciseDateTime = FData.HasStart ? FData.Start : GetSessionDateTimeFromFileName(AFileName);
    SessionDateTime = ExerciseDateTime;

    // Column 6 holds heart rate; every row contributes to the zone counts, whatever the sample
    // rate.
    std::vector<double> heart;
    heart.reserve(n);
    for (const std::vector<double> &row : FData.Rows)
        heart.push_back(row[6]);
    const std::array<int, 6> counts = HeartZoneCounts(heart, FRanges);
    for (size_t z = 0; z < FZones.size(); ++z)
        FZones[z] = double(counts[z]) / double(n - 1) * 100;
    SetHeartZoneValues();
    SetPowerZoneValues(FData.Power);

    // Statistics are looked up by column title, so the unit chosen here must match the header the
    // reader produced for the same Convert setting.
    const QString speedTitle = Convert ? QStringLiteral("MPH") : QStringLiteral("Km/h");
    const QString distanceTitle = Convert ? QStringLiteral("Miles") : QStringLiteral("Km");
    const TPowerTapColumn hr = PowerTapColumnStats(FData, QStringLiteral("Hrate"));
    // Round yields a 64-bit integer; negative results are clamped to 0 before the narrowing to
    // int.
    AverageHeartRate = int(std::max<int64_t>(Round(hr.Average), 0));
    MinimumHeartRate = int(std::max<int64_t>(Round(hr.Minimum), 0));
    MaximumHeartRate = int(std::max<int64_t>(Round(hr.Maximum), 0));
    const TPowerTapColumn speed = PowerTapColumnStats(FData, speedTitle);
    AverageSpeed = OneDecimal(speed.Average);
    MaximumSpeed = OneDecimal(speed.Maximum);
    const TPowerTapColumn power = PowerTapColumnStats(FData, QStringLiteral("Watts"));
    AveragePower = OneDecimal(power.Average);
    MaximumPower = OneDecimal(power.Maximum);
    const TPowerTapColumn cadence = PowerTapColumnStats(FData, QStringLiteral("Cadence"));
    FAverageCadence = double(Round(cadence.Average));
    FMinimumCadence = double(Round(cadence.Minimum));
    FMaximumCadence = double(Round(cadence.Maximum));
    const TPowerTapColumn altitude = PowerTapColumnStats(FData, QStringLiteral("Altitude"));
    AverageAltitude = double(Round(altitude.Average));
    MinimumAltitude = double(Round(altitude.Minimum));
    MaximumAltitude = double(Round(altitude.Maximum));
    // Without an altitude column the climb is 0 rather than a value derived from an all-zero
    // column.
    ClimbedAltitude = FData.AltitudePresent ? GetClimbedAltitude(FData.Altitude, 5) : 0;
    Distance = OneDecimal(PowerTapColumnStats(FData, distanceTitle).Maximum);
    ExerciseDuration = PowerTapDuration(minutes, true);

    // A file with an energy column keeps a running total, so the last row's column 7 is the
    // session total. Otherwise energy is estimated as watts × seconds / 1000. For example, 200 W
    // over 60 minutes gives 200 × 3600 / 1000 = 720 kJ, and AverageEnergy is then 720 / 60 = 12.0
    // kJ a minute.
    if (FData.EnergyColumn)
        TotalEnergy = FData.Rows.back()[7];
    else
        TotalEnergy = double(Round(AveragePower * minutes * 60 / 1000));
    // The minutes are known to be above 0 here, because of the earlier check.
    AverageEnergy = OneDecimal(TotalEnergy / minutes);

    // Repaints are held until the lock goes out of scope at the end of this function, so the
    // series rebuild shows only once.
    hv::UpdatesLock lock(this);
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    BottomAxis().DateTime = false;
    // Only as many columns as there are titles are plotted, capped at PowerTapPositions.
    const int columns = int(std::min<qsizetype>(FData.Titles.size(), PowerTapPositions));
    // The top axis shows the distance at the points of the first shown series.
    int labelled = -1;
    // The first column in the order heart rate, speed, power, cadence, altitude that exists and
    // has an axis carries the distance labels. For example, with heart rate set to saNone and
    // speed on an axis, column 2 is chosen.
    for (int k : {6, 2, 3, 5, 8})
        if (k < columns && labelled < 0) {
            const TSeriesAxis axis = k == 2 ? FAxisSpeed : k == 3 ? FAxisPower : k == 5 ? FAxisCadence
                                     : k == 6                    ? FAxisHeart
                                                                 : FAxisAltitude;
            if (axis != saNone)
                labelled = k;
        }
    // Each column gets a series, so series index equals column index. The fixed Get...SeriesIndex
    // values, popup tag 10 + k and DistanceAxisLabel's series 4 all depend on this.
    for (int k = 0; k < columns; ++k) {
        hv::Series &s = AddSeries(hv::SeriesType::FastLine, FData.Titles[k]);
        s.LineWidth = int(FLineWidth) + 1;
        s.Color = ColumnColour(k);
        switch (k) {
        case 2: PlaceSeries(s, FAxisSpeed); break;
        case 3: PlaceSeries(s, FAxisPower); break;
        case 5: PlaceSeries(s, FAxisCadence); break;
        case 6: PlaceSeries(s, FAxisHeart); break;
        case 8: PlaceSeries(s, FAxisAltitude); break;
        default: s.Active = false; break;
        }
        s.HorizAxisTop = k == labelled;
        // Every FSampleRate-th row is plotted. For example, 10 rows at rate 3 give rows 0, 3, 6
        // and 9, and 10 / 3 + 1 = 4 points are reserved.
        s.Reserve(int(n / size_t(FSampleRate) + 1));
        for (size_t j = 0; j < n; j += size_t(FSampleRate)) {
            const std::vector<double> &row = FData.Rows[j];
            if (k == labelled)
                s.AddXY(row[0], row[size_t(k)], FormatFloat(QStringLiteral("0.0"), row[4]));
            else
                s.AddXY(row[0], row[size_t(k)]);
        }
    }
    // Both vertical axes take the ranges held in the chart settings.
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);

    // The popup keeps its first four items and lists the columns after them.
    const QList<QAction *> actions = FPopup->actions();
    // Items from index 4 on are column items from the previous load. They are removed and deleted,
    // so reloading does not duplicate them.
    for (qsizetype i = 4; i < actions.size(); ++i) {
        FPopup->removeAction(actions[i]);
        delete actions[i];
    }
    for (int k = 0; k < columns; ++k) {
        QAction *a = FPopup->addAction(FData.Titles[k]);
        a->setCheckable(true);
        // The check mark mirrors the Active state set by the switch above; columns without a
        // plotted quantity start unchecked.
        a->setChecked(SeriesAt(k).Active);
        a->setData(10 + k);
        connect(a, &QAction::triggered, this, [this, k](bool AChecked) { PopupClick(10 + k, AChecked); });
    }
    SetAxisTitles();
    Invalidate();
}

// Tags 1 to 3 zoom in by 120, zoom out by 80 or undo the zoom. A tag of 10 or more toggles series
// ATag - 10 when that series exists. Any other tag, such as the separator's 0, does nothing.
void THVPowerTapChart::PopupClick(int ATag, bool AChecked) {
    switch (ATag) {
    case 1: Zoom(120); break;
    case 2: Zoom(80); break;
    case 3: UndoZoom(); break;
    default:
        if (ATag >= 10 && ATag - 10 < SeriesCount()) {
            SeriesAt(ATag - 10).Active = AChecked;
            Invalidate();
        }
        break;
    }
}

// Series 4 is the distance column of this chart's layout.
void THVPowerTapChart::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double,
                                         QString &AText) {
    DistanceAxisLabel(*this, 4, AAxis, ASeries, AValueIndex, AText);
}

// The label is set only for the top axis, for a given series and for a point index inside the
// distance series; otherwise AText is left unchanged. The index belongs to ASeries but is read
// from the distance series. This holds because every series here plots the same sampled rows. A
// distance of 12.34 shows as " 12.3 ".
void DistanceAxisLabel(THeartChart &AChart, int ADistanceSeries, hv::Axis &AAxis, hv::Series *ASeries,
                       int AValueIndex, QString &AText) {
    if (&AAxis != &AChart.TopAxis() || !ASeries || AChart.SeriesCount() <= ADistanceSeries || AValueIndex < 0 ||
        AValueIndex >= AChart.SeriesAt(ADistanceSeries).Count())
        return;
    AText = Format(QStringLiteral(" %3.1f "), {AChart.SeriesAt(ADistanceSeries).Y(AValueIndex)});
}

// Titles are set only in the time-series view; other views keep their own titles.
void THVPowerTapChart::SetAxisTitles() {
    if (InTimeSeriesView())
        SetStandardAxisTitles();
}

// Nothing happens while refresh is locked or the chart is hidden. Otherwise the last file is
// reloaded in full, so changed settings such as units or sample rate take effect.
void THVPowerTapChart::RefreshChart() {
    if (ChartRefreshLocked || !isVisible())
        return;
    if (!FFileName.isEmpty())
        LoadFile(FName, FFileName, FSport);
    SetAxisTitles();
}

// Reads into a local record and leaves the chart's FData and series alone. When the read fails or
// the minutes are not positive, it shows the unsupported-file message and returns the base summary
// unchanged. Heart values here are not clamped at 0 as they are in LoadFile.
std::unique_ptr<THeartDataObject> THVPowerTapChart::ExtractTelemetry(const QString &AFilename) {
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFilename);
    TPowerTapFile data;
    const double minutes =
        ReadPowerTapFile(AFilename, Convert, data) ? PowerTapColumnStats(data, QStringLiteral("Minutes")).Maximum : 0;
    if (!(minutes > 0)) {
        ShowUnsupportedFile();
        return summary;
    }
    const TPowerTapColumn hr = PowerTapColumnStats(data, QStringLiteral("Hrate"));
    summary->ExerciseHeartAverage = int(Round(hr.Average));
    summary->ExerciseHeartMinimum = int(Round(hr.Minimum));
    summary->ExerciseHeartMaximum = int(Round(hr.Maximum));
    const TPowerTapColumn speed =
        PowerTapColumnStats(data, Convert ? QStringLiteral("MPH") : QStringLiteral("Km/h"));
    summary->ExerciseAverage = OneDecimal(speed.Average);
    summary->ExerciseMaximum = OneDecimal(speed.Maximum);
    summary->ExerciseDistance =
        OneDecimal(PowerTapColumnStats(data, Convert ? QStringLiteral("Miles") : QStringLiteral("Km")).Maximum);
    summary->ExerciseDuration = PowerTapDuration(minutes, false);
    // The buckets are, in order, heart rate (6), power (3), speed (2), cadence (5) and altitude
    // (8). The altitude bucket stays empty when the file has no altitude.
    std::vector<double> columns[5];
    for (const std::vector<double> &row : data.Rows) {
        columns[0].push_back(row[6]);
        columns[1].push_back(row[3]);
        columns[2].push_back(row[2]);
        columns[3].push_back(row[5]);
        if (data.AltitudePresent)
            columns[4].push_back(row[8]);
    }
    summary->ExerciseHeartData = FormatSampleList(columns[0]);
    summary->ExerciseTelemetry = FormatTelemetryText(columns[1], columns[2], columns[3], columns[4]);
    return summary;
}

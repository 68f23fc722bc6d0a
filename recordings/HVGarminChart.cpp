/*
 * Reads and draws the heart-data files of this device kind, and reads their summaries. LoadFile
 * reads one file into FData through ReadHeartDataFile. It then computes the share of time per
 * heart zone and either plots the time series or fills the selected view (cadence, speed or power
 * histogram, GPS track or lap bars). LoadFiles instead overlays the heart rates of several files,
 * and clears FFileName so that SaveLapDistances, which rewrites the lap elements of the file
 * LoadFile named, then writes nothing. ExtractTelemetry and AgentTelemetry build summaries
 * straight from file text: the first from this format's own elements, the second from TCX
 * elements.
 */
#include "recordings/HVGarminChart.h"

#include "foundation/HVFileDialogs.h"
#include "platform/ui/WritableFile.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Keys.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/HVUtilities_Units.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QFile>
#include <algorithm>

namespace {

// Registry key under which LoadDeviceSettings reads its GE options.
const QString kOptionsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// The factor for the distance unit of the sport; 1 for metres (or an unknown sport).
double ByUnit(const QString &ASport, double AMiles, double AKilometres, double AYards) {
    QString unit;
    int points = 0;
    // Only the unit is used here; the point count is read and dropped.
    GetSportUnitAndPoints(ASport, unit, points, false);
    // Units are compared exactly, so metres or any other unit text gives 1.
    return unit == QLatin1String("miles") ? AMiles
           : unit == QLatin1String("km")  ? AKilometres
           : unit == QLatin1String("yards") ? AYards
                                            : 1;
}

// A whole number of an element; false when it does not read.
bool ReadInteger(const QString &AText, int &AValue) {
    bool ok = false;
    // QString::toInt sets ok to false on non-numeric text or overflow and then yields 0.
    AValue = AText.toInt(&ok);
    return ok;
}

// Heart rates of every non-empty element (an empty one is an absent value); false when one
// is not a whole number.
bool HeartRates(const QString &AText, const QString &ATag, std::vector<double> &AValues) {
    for (const QString &value : GetTagValues(AText, ATag)) {
        // Skipping empty elements keeps samples without heart rate out of the mean and the
        // minimum.
        if (value.isEmpty())
            continue;
        int rate = 0;
        // One malformed value fails the whole list; the values read before it stay in AValues.
        if (!ReadInteger(value, rate))
            return false;
        AValues.push_back(rate);
    }
    return true;
}

// The heart-rate list and its mean, maximum and minimum, rounded (0 without values).
void SummariseHeart(THeartDataObject &ASummary, const std::vector<double> &ARates) {
    // The list text is set before the empty check, so it is written for an empty list too.
    ASummary.ExerciseHeartData = FormatSampleList(ARates);
    if (ARates.empty())
        return;
    double sum = 0;
    for (double v : ARates)
        sum += v;
    // Example: rates 140, 150 and 161 sum to 451, and 451 / 3 = 150.33 is stored as 150.
    ASummary.ExerciseHeartAverage = int(Round(sum / double(ARates.size())));
    ASummary.ExerciseHeartMaximum = int(*std::max_element(ARates.begin(), ARates.end()));
    ASummary.ExerciseHeartMinimum = int(*std::min_element(ARates.begin(), ARates.end()));
}

// Metres as kilometres to one decimal, halves away from zero (10250 m is 10.3 km).
double Kilometres(double AMetres) { return double(RoundHalfUp(AMetres / 100)) / 10; }

} // namespace

THVGarminChart::THVGarminChart(QWidget *AOwner) : THeartChart(AOwner) {
    // Every feature flag the base chart checks is switched on for this chart.
    AllowComments = AllowZoomInfo = AllowLapChanges = AllowDistribution = AllowGPS = true;
    AllowZones = AllowExerciseZones = AllowTrainingZones = AllowLaps = AllowAverageLines = AllowSmoothing =
        AllowRealTime = AllowAdjust = AllowAltitude = true;
    AllowHeart = AllowSpeed = AllowCadence = AllowPower = true;
    // Routes axis-label requests to ChartGetAxisLabel, so that the lap and histogram views can
    // label their bars.
    OnGetAxisLabel = [this](hv::Axis &AAxis, hv::Series *ASeries, int AIndex, double AValue, QString &AText) {
        ChartGetAxisLabel(AAxis, ASeries, AIndex, AValue, AText);
    };
}

// PlotTimeSeries and the speed histogram multiply speed values by this factor; 3.6 is the factor
// from metres per second to km/h.
double THVGarminChart::SpeedFactor(const QString &ASport) { return ByUnit(ASport, 2.2369362912, 3.6, 3.93700788); }

// Metres per unit: 1609.344 per mile, 1000 per km and 0.9144 per yard; SaveLapDistances multiplies
// lap distances by this value.
double THVGarminChart::DistanceToMetres(const QString &ASport) { return ByUnit(ASport, 1609.344, 1000, 0.9144); }

// AValue is a day fraction, the same scale the bottom axis uses.
QString THVGarminChart::FormatTimeLabel(double AValue) { return FormatDateTime(QStringLiteral("hh:mm:ss"), AValue); }

// ---- one file ----------------------------------------------------------------------------------------------

void THVGarminChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    // The base class loads first; the fields below then replace its state with this single file's.
    THeartChart::LoadFile(AName, AFileName, ASport);
    // Clearing FFiles and calling SetMultiMode(false) leave overlay mode; FFileName is the file
    // that SaveLapDistances later rewrites.
    FFiles.clear();
    FName = AName;
    FSport = ASport;
    FFileName = AFileName;
    SetMultiMode(false);
    THeartDataReadOptions options;
    options.Athlete = AName;
    options.Sport = ASport;
    options.ZeroFirstLapAltitude = FZeroFirstLapAltitude;
    const bool read = ReadHeartDataFile(AFileName, options, FData);
    // These session fields are copied even when the read fails, so they hold whatever
    // ReadHeartDataFile left in FData.
    SessionDateTime = FData.SessionDateTime;
    ExerciseDuration = FData.ExerciseDuration;
    FLaps = FData.Laps;
    FLapTotal = int(FLaps.size());
    FRanges = FData.Ranges;
    FPRanges = FData.PRanges;
    if (!read) {
        // An unreadable file leaves the chart empty, not showing the last one's curves.
        FData.Time.clear();
        RemoveAllSeries();
        ResetChart();
        // An index of -1 means there is no comment series.
        FCommentSeriesIndex = FCommentIndex = -1;
        FComments.clear();
        ShowUnsupportedFile();
        return;
    }
    // Gap samples are dropped before the power zones are computed.
    std::vector<double> power;
    for (double v : FData.Power)
        if (!IsGapSample(v))
            power.push_back(v);
    SetPowerZoneValues(power);
    // These values are reset to 0 so they are not carried over from the previously loaded file.
    FExercisePedalBalance = FExercisePedalIndex = 0;
    FExercisePowerWeightRatio = 0;
    FSessionMinPower = FData.SessionMinPower;
    FSessionAvgPower = FData.SessionAvgPower;
    FSessionMaxPower = FData.SessionMaxPower;

    // Redrawing is held until the lock goes out of scope at the end of LoadFile.
    hv::UpdatesLock lock(this);
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    const double factor = SpeedFactor(ASport);
    // The zone shares are computed whichever view is shown.
    ComputeTimeInZones();
    if (InTimeSeriesView())
        PlotTimeSeries(factor);
    else
        FillViewSeries(factor);
    SetStandardAxisTitles();
    LoadLapInformation();
    if (InTimeSeriesView()) {
        // Statistics and comments are loaded only in the time-series view.
        UpdateStatsInformation();
        LoadComments();
    }
    Invalidate();
}

void THVGarminChart::ComputeTimeInZones() {
    std::array<double, 6> seconds{};
    double total = 0;
    // previous starts at 0, so the first sample's step is its own time, and a first sample at 20 s
    // counts as a pause.
    int64_t previous = 0;
    for (size_t i = 0; i < FData.Time.size(); ++i) {
        // Steps use truncated whole seconds: times 10.9 and then 12.2 give Trunc(12.2 - 10) = 2.
        const int64_t step = Trunc(FData.Time[i] - double(previous));
        previous = Trunc(FData.Time[i]);
        // A step of 15 s or more adds to neither its zone nor the total.
        if (step >= 15)
            continue;   // a pause is no time in a zone
        total += double(step);
        // Each step is charged to the zone of the sample at its end; a sample in no zone (-1)
        // still adds to the total, so the shares can sum below 100.
        const int zone = HeartZoneOf(FData.HeartRate[i], FRanges);
        if (zone >= 0)
            seconds[size_t(zone)] += double(step);
    }
    for (size_t z = 0; z < FZones.size(); ++z)
        FZones[z] = total > 0 ? seconds[z] / total * 100 : 0;
    SetHeartZoneValues();
}

void THVGarminChart::PlotTimeSeries(double ASpeedFactor) {
    BottomAxis().Title = QStringLiteral("Time");
    BottomAxis().LabelsVisible = true;
    BottomAxis().Automatic = true;
    LeftAxis().DateTime = false;
    // The axes start from the stored limits; the altitude axis may be rescaled at the end.
    LeftAxis().SetMinMax(FAxisLeftMin, FAxisLeftMax);
    RightAxis().SetMinMax(FAxisRightMin, FAxisRightMax);
    LeftAxis().LabelsVisible = true;

    // ALeftUnlessRight decides the side for saNone: heart rate goes left unless set to the right,
    // and the other lines go right unless set to the left.
    const auto side = [](TSeriesAxis AAxis, bool ALeftUnlessRight) {
        const bool left = ALeftUnlessRight ? AAxis != saRight : AAxis == saLeft;
        return left ? hv::VertAxisKind::Left : hv::VertAxisKind::Right;
    };
    const auto line = [&](hv::SeriesType AType, const char *ATitle, quint32 AColour, TSeriesAxis AAxis,
                          bool ALeftUnlessRight) -> hv::Series & {
        hv::Series &s = AddSeries(AType, QLatin1String(ATitle));
        s.Color = ColorFromBGR(AColour);
        s.VertAxis = side(AAxis, ALeftUnlessRight);
        // With saNone the series is still added, only inactive, so the five lines and the lap
        // series are always created in this order.
        s.Active = AAxis != saNone;
        // The drawn width is FLineWidth + 1, so a setting of 0 gives width 1.
        s.LineWidth = int(FLineWidth) + 1;
        return s;
    };
    hv::Series &altitude = line(FAltitudeAsLine ? hv::SeriesType::FastLine : hv::SeriesType::Area, "Altitude",
                                0x008000, FAxisAltitude, false);
    if (!FAltitudeAsLine) {
        altitude.OutlineColor = ColorFromBGR(0x008000);
        altitude.UseOrigin = false;
        altitude.Transparency = 50;
    }
    hv::Series &heart = line(hv::SeriesType::FastLine, "Heart Rate", 0x0000FF, FAxisHeart, true);
    hv::Series &cadence = line(hv::SeriesType::FastLine, "Cadence", 0x800080, FAxisCadence, false);
    hv::Series &speed = line(hv::SeriesType::FastLine, "Speed", 0xFF0000, FAxisSpeed, false);
    hv::Series &power = line(hv::SeriesType::FastLine, "Power", 0x808080, FAxisPower, false);
    // The lap points use the left axis and are shown only while FShowLaps is set.
    hv::Series &laps = AddSeries(hv::SeriesType::Point, QStringLiteral("Laps"));
    laps.Color = ColorFromBGR(0x2090FF);
    laps.Pointer = hv::PointerStyle::Diamond;
    laps.PointerSize = 7;
    laps.Marks.Visible = true;
    laps.Marks.Transparent = true;
    laps.Marks.ArrowLength = -7;
    laps.ShowInLegend = false;
    laps.VertAxis = hv::VertAxisKind::Left;
    laps.Active = FShowLaps;
    BindLapMarks(laps);

    // The vectors are copies, so smoothing never changes FData; the cadence and power sums below
    // read the unsmoothed FData.
    std::vector<double> heartRates = FData.HeartRate, altitudes = FData.Altitude, cadences = FData.Cadence,
                        speeds = FData.Speed, powers = FData.Power;
    if (FSmoothing > 1)
        for (std::vector<double> *values : {&heartRates, &altitudes, &cadences, &speeds, &powers})
            SmoothValuesSkippingGaps(*values);

    // The altitude base; with StartAtZero the first altitude present (the first sample may have none).
    double base = 0;
    if (FAltitudeStartAtZero) {
        const auto first = std::find_if(altitudes.begin(), altitudes.end(), [](double v) { return !IsGapSample(v); });
        base = first == altitudes.end() ? 0 : *first;
    } else if (FAltitudeLowestPointZero) {
        base = FData.SessionMinAltitude;
    }
    // With real time, each x is the session's clock time plus the elapsed time, instead of elapsed
    // time from zero.
    const double offset = FShowRealTime ? TimeOf(SessionDateTime) : 0;
    const size_t n = FData.Time.size();
    // One x and y column per series, in the order altitude, heart, cadence, speed, power; gap
    // samples leave a point out, so the columns can differ in length.
    struct TColumn {
        std::vector<double> x, y;
    } columns[5];
    for (TColumn &c : columns) {
        c.x.reserve(n);
        c.y.reserve(n);
    }
    const auto put = [](TColumn &AColumn, double AX, double AValue, double AScale, double ABase) {
        if (IsGapSample(AValue))
            return;
        AColumn.x.push_back(AX);
        // Example: an altitude of 250 with base 200 plots at 50, and a speed of 5 with factor 3.6
        // plots at 18.
        AColumn.y.push_back(AValue * AScale - ABase);
    };
    double cadenceSum = 0, powerSum = 0;
    size_t cadenceCount = 0, powerCount = 0;
    for (size_t i = 0; i < n; ++i) {
        // Time is rounded to whole seconds and then made a day fraction: 90.4 s gives 90 /
        // SecsPerDay.
        const double x = double(Round(FData.Time[i])) / SecsPerDay + offset;
        put(columns[0], x, altitudes[i], 1, base);
        put(columns[1], x, heartRates[i], 1, 0);
        put(columns[2], x, cadences[i], 1, 0);
        put(columns[3], x, speeds[i], ASpeedFactor, 0);
        put(columns[4], x, powers[i], 1, 0);
        if (!IsGapSample(FData.Cadence[i]))
            cadenceSum += FData.Cadence[i], ++cadenceCount;
        if (!IsGapSample(FData.Power[i]))
            powerSum += FData.Power[i], ++powerCount;
    }
    hv::Series *series[5] = {&altitude, &heart, &cadence, &speed, &power};
    for (int k = 0; k < 5; ++k)
        series[k]->AddArray(columns[k].x, columns[k].y);
    // Cadence and power show only when the file has them.
    if (FAxisCadence != saNone)
        cadence.Active = cadenceCount > 0 && !IsZero(cadenceSum);
    if (FAxisPower != saNone)
        power.Active = powerCount > 0 && !IsZero(powerSum);
    // Lap markers are added only when there are samples, one at each lap start, 7 above the left
    // axis minimum.
    if (n > 0)
        for (const TLapDetails &lap : FLaps)
            laps.AddXY(lap.StartTime + offset, FAxisLeftMin + 7);
    if (FAltitudeAutoScale && FAxisAltitude != saNone) {
        hv::Axis &axis = FAxisAltitude == saLeft ? LeftAxis() : RightAxis();
        // The auto-scale range is the session extremes less the base.
        const double low = FData.SessionMinAltitude - base, high = FData.SessionMaxAltitude - base;
        // A flat track, where high equals low, gets a range of 1 so the axis still has height.
        axis.SetMinMax(low, high > low ? high : low + 1);
    }
    // The average lines are built after every series has its points.
    BuildAverageLines();
}

void THVGarminChart::FillViewSeries(double ASpeedFactor) {
    CreateViewSeries();
    const auto histogram = [&](const std::vector<double> &AValues, int ARange, int AMax, int ADefaultRange,
                               int ADefaultMax) {
        // FViewRange is kept because ChartGetAxisLabel labels each bin from its start to start +
        // FViewRange - 1.
        FViewRange = ARange == 0 ? ADefaultRange : ARange;
        // A range or maximum setting of 0 means the default; for cadence that is bins 10 wide up
        // to 120.
        FillDistribution(AValues, FViewRange, AMax == 0 ? ADefaultMax : AMax);
    };
    switch (FHeartZoneView) {
    case hzvDistribution:
        histogram(FData.Cadence, DistributionCadenceRange, DistributionCadenceMax, 10, 120);
        break;
    case hzvSpeed: {
        std::vector<double> speeds = FData.Speed;
        // Speeds are converted to the sport's unit; gap samples are left untouched.
        for (double &v : speeds)
            if (!IsGapSample(v))
                v *= ASpeedFactor;
        histogram(speeds, DistributionSpeedRange, DistributionSpeedMax, 5, 50);
        break;
    }
    case hzvPower: histogram(FData.Power, DistributionPowerRange, DistributionPowerMax, 50, 500); break;
    case hzvGPS: {
        std::vector<double> longitudes, latitudes;
        // Only samples with both coordinates are used; degrees are multiplied by 1e7, so 47.5
        // becomes 475000000.
        for (size_t i = 0; i < FData.Time.size(); ++i)
            if (!IsGapSample(FData.Latitude[i]) && !IsGapSample(FData.Longitude[i])) {
                longitudes.push_back(FData.Longitude[i] * 1e7);
                latitudes.push_back(FData.Latitude[i] * 1e7);
            }
        FillGPSTrack(longitudes, latitudes);
        break;
    }
    case hzvLap: FillLapBars(); break;
    // The other views add nothing after CreateViewSeries.
    default: break;
    }
}

void THVGarminChart::RefreshChart() {
    // The refresh is skipped while refreshes are locked or while the chart is hidden.
    if (ChartRefreshLocked || !isVisible())
        return;
    // Rereads the files on show, so that a change written to a file, as SaveLapDistances makes,
    // appears.
    ReloadShownFiles();
    SetStandardAxisTitles();
}

void THVGarminChart::ClickSeries(hv::Series &ASeries, int AValueIndex, Qt::MouseButton AButton,
                                 Qt::KeyboardModifiers AShift, int AX, int AY) {
    THeartChart::ClickSeries(ASeries, AValueIndex, AButton, AShift, AX, AY);
    const int lap = GetLapSeriesIndex();
    // Hints are shown only for the lap series of the time view; the bounds check covers a lap
    // index past the series list.
    if (InTimeSeriesView() && lap < SeriesCount() && &SeriesAt(lap) == &ASeries) {
        FSeriesClicked = true;
        // Hints are numbered from 1: the first lap point, index 0, shows lap 1's hint.
        SetHint(GetLapHint(AValueIndex + 1));
    }
}

void THVGarminChart::ChartGetAxisLabel(hv::Axis &AAxis, hv::Series *ASeries, int AValueIndex, double,
                                       QString &AText) {
    // With no series, or an index outside it, the label keeps its default text.
    if (!ASeries || AValueIndex < 0 || AValueIndex >= ASeries->Count())
        return;
    if (FHeartZoneView == hzvLap) {
        // In the lap view, the left axis shows the first series' x as a time with tenths, and the
        // bottom axis shows each lap's ID.
        if (&AAxis == &LeftAxis())
            AText = FormatDateTime(QStringLiteral("hh:mm:ss.0"), SeriesAt(0).X(AValueIndex));
        else if (&AAxis == &BottomAxis() && size_t(AValueIndex) < FLaps.size())
            AText = Format("%d", {FLaps[size_t(AValueIndex)].ID});
    } else if ((FHeartZoneView == hzvDistribution || FHeartZoneView == hzvSpeed || FHeartZoneView == hzvPower) &&
               &AAxis == &BottomAxis()) {
        const int64_t v = Round(ASeries->X(AValueIndex));
        // Example: a bin starting at 50 with FViewRange 10 reads "50-59".
        AText = Format("%d-%d", {qlonglong(v), qlonglong(v + FViewRange - 1)});
    }
}

void THVGarminChart::LoadDeviceSettings() {
    // Each value falls back to its default when the registry cannot be read, so one bad entry does
    // not stop the others.
    const auto readBool = [](const char *AName, bool ADefault) {
        try {
            return RegReadBool(kOptionsKey, QLatin1String(AName), ADefault);
        } catch (const hv::ERegistryException &) {
            return ADefault;
        }
    };
    const auto readInt = [](const char *AName, int ADefault) {
        try {
            return RegReadInteger(kOptionsKey, QLatin1String(AName), ADefault);
        } catch (const hv::ERegistryException &) {
            return ADefault;
        }
    };
    GEForceRewrite = readBool("GEForceRewrite", false);
    GELookAtStart = readBool("GELookAtStart", true);
    GELineColor = readInt("GELineColor", 65280);
    GELineWidth = readInt("GELineWidth", 2);
    GELineOpacity = readInt("GELineOpacity", 50);
    GEBearing = readInt("GEBearing", 0);
    GETilt = readInt("GETilt", 45);
    GERange = readInt("GERange", 2000);
    try {
        // GELocation keeps its current value when the entry is missing or unreadable.
        GELocation = RegReadString(kOptionsKey, QStringLiteral("GELocation"), GELocation);
    } catch (const hv::ERegistryException &) {
    }
}

// ---- lap distances -----------------------------------------------------------------------------------------

void THVGarminChart::SaveLapDistances(std::span<const double> ADistances) {
    // The base class stores the distances first; with overlays FFileName is empty and no file is
    // written.
    THeartChart::SaveLapDistances(ADistances);
    if (FFileName.isEmpty())
        return;
    QString text;
    if (!ReadTextFile(FFileName, text)) {
        MessageDlg(CannotReadFileMessage, mtError, mbOK);
        return;
    }
    const double factor = DistanceToMetres(FSport);
    // Lines are split on CRLF; text with no CRLF comes back as one piece and is split on LF
    // instead.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() == 1)
        lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece, which is dropped before writing.
    const bool endsWithBreak = !lines.isEmpty() && lines.last().isEmpty();
    if (endsWithBreak)
        lines.removeLast();
    size_t next = 0;
    for (QString &line : lines) {
        // Lap lines come before the first sample line (one with a time element), so the scan stops
        // there.
        if (line.contains(QLatin1String("time>")))
            break;
        const qsizetype open = line.indexOf(QLatin1String("<lapd>"));
        const qsizetype close = line.indexOf(QLatin1String("</lapd>"));
        // Lines without a well-formed lapd pair stay unchanged; extra distances are ignored, and
        // laps beyond the given distances keep their old values.
        if (open < 0 || close < open || next >= ADistances.size())
            continue;
        // Distances in the sport's unit become whole metres followed by ".00": 2.5 km gives
        // "2500.00".
        const QString metres = Format("%d", {qlonglong(Round(ADistances[next++] * factor))}) + QStringLiteral(".00");
        // Only the text between the tags is replaced; 6 is the length of "<lapd>".
        line.replace(open + 6, close - open - 6, metres);
    }
    // Written beside the recording and renamed over it: a failure leaves the old file whole.
    QString why;
    if (!WriteTextLines(FFileName, lines, &why)) {
        MessageDlg(hv::CannotBeWrittenText(FFileName, why), mtError, mbOK);
        return;
    }
    RefreshChart();
}

// ---- overlays --------------------------------------------------------------------------------------------------

void THVGarminChart::LoadFiles(const QStringList &AFiles) {
    // Overlay mode: FFileName is cleared, so SaveLapDistances writes nothing while several files
    // are shown.
    THeartChart::LoadFiles(AFiles);
    FFileName.clear();
    FFiles = AFiles;
    SetMultiMode(true);
    RemoveAllSeries();
    FCommentSeriesIndex = FCommentIndex = -1;
    FComments.clear();
    BottomAxis().DateTime = true;
    BottomAxis().DateTimeFormat = QStringLiteral("h:mm:ss");
    BottomAxis().Automatic = true;
    int overlay = 0;
    for (const QString &file : AFiles) {
        QStringList lines;
        if (!ReadTextLines(file, lines)) {
            // An unreadable file stops the load, and the overlays already added stay without a
            // redraw.
            ShowUnsupportedFile();
            return;
        }
        // Samples start at the first line that begins with "<time>"; when there is none, the scan
        // starts at index 5.
        qsizetype first = 5;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("<time>"))) {
                first = i;
                break;
            }
        std::vector<double> xs, rates;
        for (qsizetype i = first; i < lines.size(); ++i) {
            if (Trim(lines[i]).isEmpty())
                continue;
            bool ok = false;
            const double seconds = GetLineTagValue(lines[i], QStringLiteral("time")).toDouble(&ok);
            const QString hr = GetLineTagValue(lines[i], QStringLiteral("hr"));
            int rate = 0;
            // A line with an unreadable time, or with a heart rate that is not a whole number,
            // stops the whole load.
            if (!ok || (!hr.isEmpty() && !ReadInteger(hr, rate))) {
                ShowUnsupportedFile();
                return;
            }
            if (hr.isEmpty())
                continue;   // a sample without heart rate
            xs.push_back(double(Round(seconds)) / SecsPerDay);
            rates.push_back(rate);
        }
        if (FSmoothing > 1)
            SmoothValues(rates);
        hv::Series &s = AddSeries(hv::SeriesType::FastLine, QStringLiteral("Heart Rate"));
        // Each file gets the next overlay colour, by its position in AFiles.
        s.Color = GetOverlayColour(overlay++);
        s.VertAxis = hv::VertAxisKind::Left;
        s.LineWidth = int(FLineWidth) + 1;
        s.AddArray(xs, rates);
    }
    Invalidate();
}

// ---- positions and summaries -------------------------------------------------------------------------------

QStringList THVGarminChart::GetLatLng(const QString &AFileName) {
    QStringList positions;
    QStringList lines;
    // File names are taken relative to the heart-files folder.
    if (!ReadTextLines(GetFilesFolder() + AFileName, lines)) {
        MessageDlg(QStringLiteral("There was a problem extracting GPS data.  Please contact Halvoran Support for assistance."),
                   mtError, mbOK);
        return positions;
    }
    // elapsed counts the seconds since the last position kept.
    int elapsed = 0, previous = 0;
    for (const QString &line : lines) {
        const QString time = GetLineTagValue(line, QStringLiteral("time"));
        if (time.isEmpty())
            continue;
        int seconds = 0;
        if (!ReadInteger(time, seconds)) {
            MessageDlg(QStringLiteral("There was a problem extracting GPS data.  Please contact Halvoran Support for "
                                      "assistance."),
                       mtError, mbOK);
            return positions;
        }
        elapsed += seconds - previous;
        previous = seconds;
        const QString lat = GetLineTagValue(line, QStringLiteral("lat"));
        const QString lon = GetLineTagValue(line, QStringLiteral("lon"));
        // The first position is kept, then one each time more than 59 s have passed: with samples
        // every 10 s, the positions at 0, 60, 120 and so on are kept.
        if (!lat.isEmpty() && !lon.isEmpty() && (elapsed > 59 || positions.isEmpty())) {
            positions << lat + QLatin1Char(',') + lon;
            elapsed = 0;
        }
    }
    return positions;
}

QString THVGarminChart::GetTCXSport(const QString &AText) {
    const QStringList activities = GetTagValues(AText, QStringLiteral("Activity"), true);
    if (activities.isEmpty())
        return QString();
    const QStringList sports = GetAttributeValues(activities.first(), QStringLiteral("Sport"));
    const QString sport = sports.isEmpty() ? QString() : sports.first();
    // Uses the Sport attribute of the first Activity element; "Biking" becomes "Cycling", other
    // names pass through, and a file without an activity or attribute gives an empty string.
    return sport == QLatin1String("Biking") ? QStringLiteral("Cycling") : sport;
}

std::unique_ptr<THeartDataObject> THVGarminChart::ExtractTelemetry(const QString &AFileName) {
    // Starts from the base summary and overwrites its date, duration, distance, sport and heart
    // fields.
    std::unique_ptr<THeartDataObject> summary = THeartChart::ExtractTelemetry(AFileName);
    QString text;
    int distance = 0;
    std::vector<double> rates;
    // The distance must be a whole number of metres and every heart rate a whole number; otherwise
    // nullptr is returned.
    if (!ReadTextFile(AFileName, text) || !ReadInteger(GetTagValue(text, QStringLiteral("distance")), distance) ||
        !HeartRates(text, QStringLiteral("hr"), rates)) {
        ShowUnsupportedFile();
        return nullptr;
    }
    summary->ExerciseDateTime = ParseDateTime(GetTagValue(text, QStringLiteral("date")));
    summary->ExerciseDuration = ParseDuration(GetTagValue(text, QStringLiteral("duration")));
    // The distance is stored in kilometres to one decimal.
    summary->ExerciseDistance = Kilometres(distance);
    summary->ExerciseSport = GetTagValue(text, QStringLiteral("sport"));
    SummariseHeart(*summary, rates);
    return summary;
}

std::unique_ptr<THeartDataObject> THVGarminChart::AgentTelemetry(const QString &AFileName) {
    // TCX variant: DistanceMeters may be fractional, heart rates come from Value elements, and the
    // sport comes from the Activity attribute.
    std::unique_ptr<THeartDataObject> summary = THeartChart::AgentTelemetry(AFileName);
    QString text;
    std::vector<double> rates;
    bool ok = ReadTextFile(AFileName, text);
    // ok carries through: a failed read skips the distance parse and leaves ok false.
    const double metres = ok ? GetTagValue(text, QStringLiteral("DistanceMeters")).toDouble(&ok) : 0;
    if (!ok || !HeartRates(text, QStringLiteral("Value"), rates)) {
        ShowUnsupportedFile();
        return nullptr;
    }
    // The start time is taken from the Id element.
    summary->ExerciseDateTime = ParseDateTime(GetTagValue(text, QStringLiteral("Id")));
    summary->ExerciseDuration = ParseDuration(GetTagValue(text, QStringLiteral("TotalTimeSeconds")));
    summary->ExerciseDistance = Kilometres(metres);
    summary->ExerciseSport = GetTCXSport(text);
    SummariseHeart(*summary, rates);
    return summary;
}

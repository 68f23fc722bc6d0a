/*
 * A test device chart that reads its own comma-separated sample file and draws it on the workout
 * chart base. ReadSampleFile fills a TSampleRecording, and WriteSampleRide produces an hour-long
 * file it can read. LoadFile reads the file and derives the zone shares, target-zone tenths and
 * ten-minute laps into the base's fields, then calls RefreshChart. RefreshChart builds either one
 * of the base's view series or five time series plus a lap series. Their order matches the
 * Get*SeriesIndex overrides 0..5.
 */
#include "SampleHeartChart.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

bool ReadSampleFile(const QString &AFileName, TSampleRecording &ARecording) {
    // The recording is reset first, so any failed read leaves it empty or partly filled, never
    // holding data from an earlier file.
    ARecording = TSampleRecording();
    QStringList lines;
    if (!ReadTextLines(AFileName, lines) || lines.isEmpty())
        return false;
    // The head line must have exactly six comma-separated fields and start with SAMPLE. Anything
    // else is treated as a file of another kind.
    const QStringList head = lines[0].split(QLatin1Char(','));
    if (head.size() != 6 || head[0] != QLatin1String("SAMPLE"))
        return false;
    const QDate date = QDate::fromString(head[1], Qt::ISODate);
    const QTime time = QTime::fromString(head[2], QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return false;
    ARecording.Start = QDateTimeToDateTime(QDateTime(date, time));
    bool ok1 = false, ok2 = false, ok3 = false;
    ARecording.PedalIndex = head[3].toInt(&ok1);
    ARecording.PedalBalance = head[4].toInt(&ok2);
    ARecording.PowerToWeight = head[5].toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    // Column c of each row goes to columns[c], in the file's column order from seconds to
    // latitude.
    std::vector<double> *columns[8] = {&ARecording.Seconds, &ARecording.Heart,     &ARecording.Speed,
                                       &ARecording.Cadence, &ARecording.Altitude,  &ARecording.Power,
                                       &ARecording.Longitude, &ARecording.Latitude};
    for (int i = 1; i < lines.size(); ++i) {
        // Blank lines are skipped anywhere, including at the end of the file.
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = lines[i].split(QLatin1Char(','));
        if (fields.size() != 8)
            return false;
        for (int c = 0; c < 8; ++c) {
            bool ok = false;
            const double v = fields[c].toDouble(&ok);
            if (!ok)
                return false;
            columns[c]->push_back(v);
        }
    }
    // A head line with no samples fails. Because every accepted row fills all eight columns, the
    // columns always have the same length, and LoadFile may divide by the heart count.
    return !ARecording.Seconds.empty();
}

bool WriteSampleRide(const QString &AFileName) {
    QStringList lines{QStringLiteral("SAMPLE,2014-01-06,07:30:00,23,48,3.10")};
    // Samples every 5 seconds from 0 to 3600 inclusive: 721 rows.
    for (int s = 0; s <= 3600; s += 5) {
        const double t = s / 60.0;
        const double heart = 105 + 55 * (1 - std::exp(-t / 6)) + 14 * std::sin(t / 5) + 3 * std::sin(s / 37.0);
        const double climb = std::sin(t / 9);
        const double speed = 31 - 9 * climb + 1.5 * std::sin(s / 23.0);
        // Cadence is 0 for the samples from 1505 to 1555 seconds, eleven rows.
        const double cadence = s > 1500 && s < 1560 ? 0 : 88 - 10 * climb + 4 * std::sin(s / 11.0);
        const double altitude = 120 + 70 * (1 - std::cos(t / 9)) + 5 * std::sin(t / 2);
        const double power = 190 + 110 * climb + 25 * std::sin(s / 17.0);
        const double lon = -1.55 + 0.045 * std::sin(t / 9.55);
        const double lat = 53.80 + 0.03 * std::sin(t / 4.77);
        lines << FormatDot("%d,%.0f,%.1f,%.0f,%.1f,%.0f,%.5f,%.5f", {s, heart, speed, cadence, altitude, power, lon, lat});
    }
    return WriteTextLines(AFileName, lines);
}

TSampleHeartChart::TSampleHeartChart(QWidget *AOwner) : THeartChart(AOwner) {
    // Every quantity and view is allowed, so all of them can be tested.
    AllowZones = AllowExerciseZones = AllowTrainingZones = AllowLaps = true;
    AllowHeart = AllowSpeed = AllowCadence = AllowAltitude = AllowPower = true;
    AllowDistribution = AllowGPS = true;
}

void TSampleHeartChart::LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) {
    // The base's LoadFile runs first. The fields set after it stay as this chart sets them.
    THeartChart::LoadFile(AName, AFileName, ASport);
    FName = AName;
    FFileName = AFileName;
    FSport = ASport;
    SetMultiMode(false);
    // For an unreadable file, laps, series and chart are cleared before the unsupported-file
    // message is shown.
    if (!ReadSampleFile(AFileName, FRecording)) {
        FLaps.clear();
        FLapTotal = 0;
        RemoveAllSeries();
        ResetChart();
        ShowUnsupportedFile();
        return;
    }
    const TSampleRecording &r = FRecording;
    SessionDateTime = r.Start;
    // Seconds divided by SecsPerDay gives the duration in days, as TDateTime counts time.
    ExerciseDuration = r.Seconds.back() / SecsPerDay;
    LoadAthleteZones(AName, ASport, SessionDateTime);

    const std::array<int, 6> counts = HeartZoneCounts(r.Heart, FRanges);
    for (size_t k = 0; k < counts.size(); ++k)
        FZones[k] = double(counts[k]) / double(r.Heart.size()) * 100;
    SetHeartZoneValues();
    // Power counts as recorded only when NonZeroMean of the power column is not 0. Only then are
    // power zones set.
    FIsPowerRecorded = NonZeroMean(r.Power) != 0;
    if (FIsPowerRecorded)
        SetPowerZoneValues(r.Power);

    // The device's target zone: tenths of a percent below, in and above 140..160.
    int below = 0, in = 0;
    for (const double h : r.Heart) {
        if (h < 140)
            ++below;
        else if (h <= 160)
            ++in;
    }
    // Below and in are rounded to tenths of a percent. For example, 100 of 721 samples give
    // Round(138.7) = 139. Above is the remainder, so the three always add up to 1000.
    BelowZone = int(Round(1000.0 * below / double(r.Heart.size())));
    InZone = int(Round(1000.0 * in / double(r.Heart.size())));
    AboveZone = 1000 - BelowZone - InZone;
    LowerLimit1 = 140;
    UpperLimit1 = 160;

    FLaps.clear();
    for (size_t i = 0; i < r.Seconds.size(); ++i)
        if (i > 0 && int(r.Seconds[i]) % 600 == 0) {
            TLapDetails lap;
            lap.ID = int(FLaps.size()) + 1;
            lap.SplitTime = r.Seconds[i] / SecsPerDay;
            // Lap durations vary with the ID: ID 1 lasts 600 + 17 = 617 seconds, ID 2 lasts 634
            // and ID 3 lasts 600.
            lap.SplitDuration = 600 / SecsPerDay + (lap.ID % 3) * 17 / SecsPerDay;
            lap.HeartRate = int(r.Heart[i]);
            lap.Interval = lap.ID % 2 == 0;
            FLaps.push_back(lap);
        }
    FLapTotal = int(FLaps.size());

    FExercisePedalIndex = r.PedalIndex;
    FExercisePedalBalance = r.PedalBalance;
    FExercisePowerWeightRatio = r.PowerToWeight;
    RefreshChart();
}

void TSampleHeartChart::RefreshChart() {
    // A locked refresh returns before Refreshes is counted, so the counter shows only real
    // rebuilds.
    if (ChartRefreshLocked)
        return;
    ++Refreshes;
    const TSampleRecording &r = FRecording;
    // Views other than heart and pedal get their own series and return before the time series are
    // built. The pedal view draws the same time series as the heart view.
    if (HeartZoneView() != hzvHeart && HeartZoneView() != hzvPedal) {
        CreateViewSeries();
        switch (HeartZoneView()) {
        case hzvDistribution: FillDistribution(r.Cadence, DistributionCadenceRange, DistributionCadenceMax); break;
        case hzvSpeed: FillDistribution(r.Speed, DistributionSpeedRange, DistributionSpeedMax); break;
        case hzvPower: FillDistribution(r.Power, DistributionPowerRange, DistributionPowerMax); break;
        case hzvLap: FillLapBars(); break;
        case hzvGPS: FillGPSTrack(r.Longitude, r.Latitude); break;
        default: break;
        }
        Invalidate();
        return;
    }
    RemoveAllSeries();
    LeftAxis().DateTime = false;
    LeftAxis().LabelsVisible = BottomAxis().LabelsVisible = true;
    BottomAxis().Title = QStringLiteral("Time (minutes)");
    const struct {
        const char *title;
        const std::vector<double> &values;
        QColor colour;
        TSeriesAxis axis;
        bool allowed;
    } quantities[5] = {{"Heart Rate", r.Heart, QColor(0xD6, 0x27, 0x28), FAxisHeart, AllowHeart},
                       {"Speed", r.Speed, QColor(0x1F, 0x77, 0xB4), FAxisSpeed, AllowSpeed},
                       {"Cadence", r.Cadence, QColor(0x94, 0x67, 0xBD), FAxisCadence, AllowCadence},
                       {"Altitude", r.Altitude, QColor(0x8C, 0x8C, 0x8C), FAxisAltitude, AllowAltitude},
                       {"Power", r.Power, QColor(0xFF, 0x7F, 0x0E), FAxisPower, AllowPower}};
    for (const auto &q : quantities) {
        // Altitude is recognised by its data pointer. It is drawn as a half-transparent area
        // unless FAltitudeAsLine is set.
        const bool area = q.values.data() == r.Altitude.data() && !FAltitudeAsLine;
        hv::Series &s = AddSeries(area ? hv::SeriesType::Area : hv::SeriesType::FastLine, QLatin1String(q.title));
        s.Color = q.colour;
        if (area) {
            s.Transparency = 55;
            s.UseOrigin = false;
        }
        PlaceSeries(s, q.axis);
        // A series stays active only if placement left it active and its quantity is allowed.
        s.Active = s.Active && q.allowed;
        // Smoothing works on a copy, so FRecording keeps the values as read.
        std::vector<double> values = q.values;
        if (FSmoothing > 1)
            SmoothValues(values);
        std::vector<double> minutes(r.Seconds.size());
        for (size_t i = 0; i < minutes.size(); ++i)
            minutes[i] = r.Seconds[i] / 60;
        s.AddArray(minutes, values);
    }
    // Each vertical axis is titled with what is drawn on it.
    QStringList left, right;
    for (int i = 0; i < SeriesCount(); ++i)
        if (SeriesAt(i).Active)
            (SeriesAt(i).VertAxis == hv::VertAxisKind::Left ? left : right) << SeriesAt(i).Title;
    LeftAxis().Title = left.join(QStringLiteral(" / "));
    RightAxis().Title = right.join(QStringLiteral(" / "));
    // The lap series is added sixth, after the five quantities, matching GetLapSeriesIndex. Each
    // point is drawn at the lap's split time in minutes and the heart rate at that moment.
    hv::Series &laps = AddSeries(hv::SeriesType::Point, QStringLiteral("Laps"));
    laps.Color = QColor(0x2C, 0xA0, 0x2C);
    laps.Marks.Visible = true;
    laps.ShowInLegend = false;
    for (const TLapDetails &lap : FLaps)
        laps.AddXY(lap.SplitTime * MinsPerDay, lap.HeartRate);
    BindLapMarks(laps);
    laps.Active = FShowLaps;
    // Each vertical axis either scales itself or takes the stored minimum and maximum for its
    // side.
    for (hv::Axis *axis : {&LeftAxis(), &RightAxis()}) {
        const bool left = axis == &LeftAxis();
        if (left ? FAutoscaleLeftAxis : FAutoscaleRightAxis)
            axis->Automatic = true;
        else
            axis->SetMinMax(left ? FAxisLeftMin : FAxisRightMin, left ? FAxisLeftMax : FAxisRightMax);
    }
    // Line width is applied again because every series was just created.
    SetLineWidth(LineWidth());
    Invalidate();
}

// Zoom and scroll in steps, point values, average lines, pictures, hint timing and the
// statistics of the visible range.
#include "recordings/HVHeartChart.h"
#include "recordings/HeartStats.h"
#include "foundation/HVExportFile.h"
#include "foundation/HVFileDialogs.h"
#include "foundation/HVUtilities_Skins.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

// Both pauses are static, so every chart shares them. They are in milliseconds, and the hide pause
// is passed to QToolTip::showText as its display time.
int THeartChart::FAppHintPause = 500;
int THeartChart::FAppHintHidePause = 2500;

namespace {

constexpr int kStep = 20;          // pixels of a zoom or scroll step
constexpr int kAverageTag = 999;   // the average lines' series

// Gap samples count as zero in the point values and in the statistics.
double ValueOrZero(double AValue) { return IsGapSample(AValue) ? 0 : AValue; }

} // namespace

// ---- zoom and scroll -----------------------------------------------------------------------------------------

void THeartChart::ZoomPlotArea(int ALeft, int ATop, int ARight, int ABottom) {
    // A positive value pushes that edge of the zoom rectangle outside the plot, which zooms out; a
    // negative value pulls it inside, which zooms in. Equal shifts with opposite signs move the
    // view without changing its scale.
    const QRect plot = ChartRect();
    ZoomRect(QRect(QPoint(plot.left() - ALeft, plot.top() - ATop), QPoint(plot.right() + ARight, plot.bottom() + ABottom)));
}

void THeartChart::ZoomIn() {
    // ztVertical leaves the left and right edges alone, and ztHorizontal leaves the top and bottom
    // alone. Any other type moves all four edges by 20 px.
    const int h = FZoomType == ztVertical ? 0 : -kStep, v = FZoomType == ztHorizontal ? 0 : -kStep;
    ZoomPlotArea(h, v, h, v);
}

void THeartChart::ZoomOut() {
    const int h = FZoomType == ztVertical ? 0 : kStep, v = FZoomType == ztHorizontal ? 0 : kStep;
    ZoomPlotArea(h, v, h, v);
}

void THeartChart::Zoom(int APercent) {
    {
        // The lock holds back repaints of the window until the block ends. The statistics are
        // refreshed after that, outside the block.
        hv::UpdatesLock lock(window());
        // Every zoom starts from the unzoomed view. A value of 100 or below 1 simply leaves the
        // view unzoomed.
        UndoZoom();
        if (APercent == 100 || APercent <= 0)
            return;
        // For 200%, f is 0.5. On a plot 400 px wide, the rectangle runs from the left edge to
        // left+200, so the left half fills the plot. Vertically the rectangle is anchored at the
        // bottom.
        const double f = 100.0 / APercent;
        const QRect plot = ChartRect();
        const int right = FZoomType == ztVertical ? plot.right() : plot.left() + int(Round(f * plot.width()));
        const int top = FZoomType == ztHorizontal ? plot.top() : plot.bottom() - int(Round(f * plot.height()));
        ZoomRect(QRect(QPoint(plot.left(), top), QPoint(right, plot.bottom())));
    }
    UpdateStatsInformation();
}

void THeartChart::MoveLeft() {
    // Both horizontal edges shift left by 20 px, which pans toward earlier times. Only horizontal
    // moves refresh the statistics, because the statistics depend only on the bottom axis range.
    ZoomPlotArea(kStep, 0, -kStep, 0);
    UpdateStatsInformation();
}

void THeartChart::MoveRight() {
    ZoomPlotArea(-kStep, 0, kStep, 0);
    UpdateStatsInformation();
}

void THeartChart::MoveUp() { ZoomPlotArea(0, kStep, 0, -kStep); }

void THeartChart::MoveDown() { ZoomPlotArea(0, -kStep, 0, kStep); }

void THeartChart::ReDrawBackground() {
    // The background becomes plain white without the gradient.
    Gradient = false;
    BackColor = Qt::white;
    Invalidate();
}

// ---- point values and the hint -----------------------------------------------------------------------------

void THeartChart::SetHint(const QString &AHint) {
    FHint = AHint;
    // The text before the first '|' becomes the tooltip and the text after it becomes the status
    // tip. A hint with no bar sets only the tooltip.
    const qsizetype bar = AHint.indexOf(QLatin1Char('|'));
    const QString tip = bar < 0 ? AHint : AHint.left(bar);
    setToolTip(tip);
    setStatusTip(bar < 0 ? QString() : AHint.mid(bar + 1));
    // An empty tip hides any tooltip already shown. Otherwise the tip is shown right away at
    // FClickPoint, but only while the chart is visible.
    if (tip.isEmpty())
        QToolTip::hideText();
    else if (isVisible())
        QToolTip::showText(mapToGlobal(FClickPoint), tip, this, QRect(), FAppHintHidePause);
}

void THeartChart::ShowPointValues(int AX, int AY) {
    if (!InTimeSeriesView())
        return;
    // The crosshair and the hint are cleared first, so each early return below leaves neither on
    // screen.
    FCrosshairX = -1;
    Invalidate();
    SetHint(QString());
    hv::Series *heart = QuantitySeries(qHeart);
    // Point values need an active heart series, large mode, and a point inside the plot.
    if (!heart || !heart->Active || !FLargeMode || !ChartRect().contains(AX, AY))
        return;
    FCrosshairX = AX;
    const hv::Axis *horizontal = HorizAxisOf(*heart);
    // The heart series' own horizontal axis is used when it has one; otherwise the bottom axis is
    // used.
    const double t = horizontal ? horizontal->CalcPosPoint(AX) : BottomAxis().CalcPosPoint(AX);
    QString text = QStringLiteral("Time : ") + FormatTimeLabel(t) + QLatin1Char('\n');
    const std::vector<double> &xs = heart->XValues();
    // k is the index of the first sample after t. For xs {0,5,10} and t=7, k is 2, so the values
    // at x=10 are shown. A k of 0 or past the end returns with only the cleared hint.
    const int k = int(std::upper_bound(xs.begin(), xs.end(), t) - xs.begin());
    if (k == 0 || k >= heart->Count())
        return;
    for (int i = 0; i < SeriesCount(); ++i) {
        const hv::Series &s = SeriesAt(i);
        const QString title = s.Title;
        // Inactive series, untitled series, Laps, Temperature and series too short for index k are
        // skipped.
        if (!s.Active || Trim(title).isEmpty() || title == QLatin1String("Laps") ||
            title == QLatin1String("Temperature") || k >= s.Count())
            continue;
        // The title is cut at '(' so that, for example, "Speed (km/h)" is shown as "Speed".
        const qsizetype bracket = title.indexOf(QLatin1Char('('));
        const QString name = bracket < 0 ? title : title.left(bracket).trimmed();
        const int64_t v = Round(ValueOrZero(s.Y(k)));
        // Pedal Balance holds the left share, and the right share is 100 minus it. A value of 48
        // shows as "L48 R52".
        if (title == QLatin1String("Pedal Balance"))
            text += name + QStringLiteral(" : L") + IntToStr(v) + QStringLiteral(" R") + IntToStr(100 - v);
        else
            text += name + QStringLiteral(" : ") + IntToStr(v);
        text += QLatin1Char('\n');
    }
    QString tip = text;
    // The tooltip drops the trailing newline. The status form turns every newline into a space.
    tip.chop(1);
    SetHint(tip + QLatin1Char('|') + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void THeartChart::DrawCrosshair(QPainter &ACanvas) {
    if (FCrosshairX < 0 || !InTimeSeriesView())
        return;
    const QRect plot = LastChartRect();
    ACanvas.save();
    ACanvas.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1, Qt::DotLine));
    // The three dotted lines at x-1, x and x+1 make the crosshair 3 px wide.
    for (int x = FCrosshairX - 1; x <= FCrosshairX + 1; ++x)
        ACanvas.drawLine(x, plot.top(), x, plot.bottom());
    ACanvas.restore();
}

void THeartChart::enterEvent(QEnterEvent *AEvent) {
    hv::Chart::enterEvent(AEvent);
    // The hover background is used only in small mode.
    if (!FLargeMode) {
        BackColor = clThemeChartHover;
        Invalidate();
    }
    // While the pointer is over a chart, hints appear at once and stay for 5000 ms.
    FAppHintPause = 0;
    FAppHintHidePause = 5000;
}

void THeartChart::leaveEvent(QEvent *AEvent) {
    hv::Chart::leaveEvent(AEvent);
    if (!FLargeMode) {
        BackColor = Qt::white;
        Invalidate();
    }
    // The shared pauses are restored from the saved values, and the hint is cleared.
    FAppHintPause = FSaveHintPause;
    FAppHintHidePause = FSaveHintHidePause;
    SetHint(QString());
}

// ---- average lines -------------------------------------------------------------------------------------------

void THeartChart::BuildAverageLines() {
    if (!AllowAverageLines)
        return;
    // In moving mode, average lines are neither built nor removed here.
    if (FAverageLines == alMoving)
        return;
    // Series are removed from the back so that the indexes still to be visited stay valid.
    for (int i = SeriesCount() - 1; i >= 0; --i)
        if (SeriesAt(i).Tag == kAverageTag)
            RemoveSeries(i);
    if (FAverageLines == alExercise) {
        // The count is taken before any lines are added, so the new lines do not get averages of
        // their own.
        const int count = SeriesCount();
        for (int i = 0; i < count; ++i) {
            hv::Series &s = SeriesAt(i);
            hv::Series &line = AddSeries(hv::SeriesType::FastLine);
            line.Tag = kAverageTag;
            line.ShowInLegend = false;
            line.LineWidth = int(FLineWidth) + 1;
            line.LineStyle = Qt::DotLine;
            line.Color = s.Color;
            line.VertAxis = s.VertAxis;
            line.CustomVertAxis = s.CustomVertAxis;
            line.HorizAxisTop = s.HorizAxisTop;
            static const QStringList without{QStringLiteral("Distance"), QStringLiteral("Laps"),
                                             QStringLiteral("Notes"), QStringLiteral("Pedal Balance")};
            // No line is shown for an inactive series or for the listed titles.
            line.Active = s.Active && !without.contains(s.Title);
            // The line runs from the series' first x to its last x at the mean of all its y
            // values. An empty series gets an empty line.
            if (s.Count() > 0) {
                const double mean = s.SumY() / s.Count();
                line.AddXY(s.X(0), mean);
                line.AddXY(s.X(s.Count() - 1), mean);
            }
        }
    }
    // The notes series stays last.
    for (int i = 0; i < SeriesCount(); ++i)
        if (SeriesAt(i).Title == QLatin1String("Notes") && SeriesAt(i).Tag != kAverageTag) {
            // The first Notes series that is not an average line is swapped to the end, and
            // FCommentSeriesIndex is updated, but only when that index is not negative.
            if (FCommentSeriesIndex >= 0 && i != SeriesCount() - 1)
                ExchangeSeries(i, SeriesCount() - 1);
            if (FCommentSeriesIndex >= 0)
                FCommentSeriesIndex = SeriesCount() - 1;
            break;
        }
    Invalidate();
}

// ---- pictures ----------------------------------------------------------------------------------------------

bool THeartChart::SaveToJPEG(const QString &AFileName, QString *AWhy) { return SaveToJpegFile(AFileName, -1, AWhy); }

namespace {

// Asks for a picture file and saves it by ASave (which gives the system's reason when the file
// could not be written); the name written, or empty when cancelled or when the file could not
// be written (which a box has said).
QString ExportPicture(const QString &AExtension, const QString &AFilter,
                      const std::function<bool(const QString &, QString *)> &ASave) {
    THVSaveDialog dialog;
    dialog.DefaultExt = AExtension;
    dialog.Filter = AFilter;
    if (!dialog.Execute())
        return QString();
    const QString file = dialog.FileName;
    // A failed save throws PictureNotWritten with the file name and reason out of the lambda. The
    // result of WriteExportFile decides whether the name is returned.
    const bool written = WriteExportFile(file, [&ASave, &file] {
        QString why;
        if (!ASave(file, &why))
            throw PictureNotWritten(file, why);
    });
    return written ? file : QString();
}

} // namespace

void THeartChart::ExportToBitmap() {
    const QString file = ExportPicture(QStringLiteral("bmp"), QStringLiteral("BMP (*.bmp)|*.bmp"),
                                       [this](const QString &AFile, QString *AWhy) { return SaveToBitmapFile(AFile, AWhy); });
    // LastExportFileName changes only when a file was written.
    if (!file.isEmpty())
        LastExportFileName = file;
}

void THeartChart::ExportToMetaFile() {
    const QString file = ExportPicture(QStringLiteral("svg"), QStringLiteral("SVG (*.svg)|*.svg"),
                                       [this](const QString &AFile, QString *AWhy) { return SaveToSvgFile(AFile, AWhy); });
    if (!file.isEmpty())
        LastExportFileName = file;
}

void THeartChart::ExportToJPEG() {
    const QString file = ExportPicture(QStringLiteral("jpg"), QStringLiteral("JPG (*.jpg)|*.jpg"),
                                       [this](const QString &AFile, QString *AWhy) { return SaveToJPEG(AFile, AWhy); });
    if (!file.isEmpty())
        LastExportFileName = file;
}

// ---- statistics of the visible range --------------------------------------------------------------------------

void THeartChart::CalculateStats() {
    // In multi mode FStats is left as it was.
    if (FMultiMode)
        return;
    // FStats is reset first, so each early return leaves zeros.
    FStats = TStats{};
    if (SeriesCount() == 0 || !InTimeSeriesView())
        return;
    ChartRect();   // the ranges of the present layout
    double from = BottomAxis().Minimum, to = BottomAxis().Maximum;
    // When both limits are zero the axis has no range, so the whole exercise is used.
    if (from == 0 && to == 0)
        to = ExerciseDuration;
    // Values whose x lies in [from, to], inclusive, are collected. A missing series gives an empty
    // list, and its figures stay at zero.
    const auto visible = [&](TQuantity AQuantity) {
        std::vector<double> values;
        if (const hv::Series *s = QuantitySeries(AQuantity))
            for (int i = 0; i < s->Count(); ++i)
                if (s->X(i) >= from && s->X(i) <= to)
                    values.push_back(ValueOrZero(s->Y(i)));
        return values;
    };
    struct TFigures {
        double min = 0, avg = 0, max = 0;
    };
    const auto figures = [](const std::vector<double> &AValues) {
        TFigures f;
        if (AValues.empty())
            return f;
        double sum = 0;
        for (double v : AValues)
            sum += v;
        // All figures are rounded to whole numbers, including speed, altitude and power. Speeds
        // 10.2 and 12.6 give a minimum of 10, a maximum of 13 and an average of 11.
        f.min = double(Round(*std::min_element(AValues.begin(), AValues.end())));
        f.max = double(Round(*std::max_element(AValues.begin(), AValues.end())));
        f.avg = double(Round(sum / double(AValues.size())));
        return f;
    };
    const TFigures heart = figures(visible(qHeart));
    FStats.HeartRateMinimum = int(heart.min), FStats.HeartRateAverage = int(heart.avg),
    FStats.HeartRateMaximum = int(heart.max);
    const TFigures speed = figures(visible(qSpeed));
    FStats.SpeedMinimum = speed.min, FStats.SpeedAverage = speed.avg, FStats.SpeedMaximum = speed.max;
    const TFigures power = figures(visible(qPower));
    FStats.PowerMinimum = power.min, FStats.PowerAverage = power.avg, FStats.PowerMaximum = power.max;
    const std::vector<double> altitudes = visible(qAltitude);
    const TFigures altitude = figures(altitudes);
    FStats.AltitudeMinimum = altitude.min, FStats.AltitudeAverage = altitude.avg, FStats.AltitudeMaximum = altitude.max;
    FStats.AltitudeClimbed = GetClimbedAltitude(altitudes, 5);
    const TFigures cadence = figures(visible(qCadence));
    FStats.CadenceMinimum = int(cadence.min), FStats.CadenceAverage = int(cadence.avg),
    FStats.CadenceMaximum = int(cadence.max);
    if (const hv::Series *s = QuantitySeries(qHeart); s && s->Count() > 0) {
        // Start and end are clipped to the span of the heart series. Samples from 0 to 3600 viewed
        // over 600 to 4000 give a start of 600, an end of 3600 and a duration of 3000.
        FStats.StartTime = std::max(s->X(0), from);
        FStats.EndTime = std::min(s->X(s->Count() - 1), to);
        FStats.Duration = FStats.EndTime - FStats.StartTime;
    }
}

void THeartChart::UpdateStatsInformation() {
    // Labels are filled only for a visible large chart in time series view that has a stats window
    // and zoom info enabled.
    if (!frmHeartStats || !AllowZoomInfo || !FLargeMode || !isVisible() || !InTimeSeriesView())
        return;
    CalculateStats();
    TfrmHeartStats &f = *frmHeartStats;
    f.lblInfo->setText(Format("Start: %s    End: %s    Duration: %s",
                              {FormatDuration(FStats.StartTime), FormatDuration(FStats.EndTime),
                               FormatDuration(FStats.Duration)}));
    const auto whole = [](QLabel *ALabel, int AValue) { ALabel->setText(Format("%d", {AValue})); };
    const auto decimal = [](QLabel *ALabel, double AValue) { ALabel->setText(Format("%2.1f", {AValue})); };
    whole(f.lblHeartMin, FStats.HeartRateMinimum);
    whole(f.lblHeartAvg, FStats.HeartRateAverage);
    whole(f.lblHeartMax, FStats.HeartRateMaximum);
    whole(f.lblCadenceMin, FStats.CadenceMinimum);
    whole(f.lblCadenceAvg, FStats.CadenceAverage);
    whole(f.lblCadenceMax, FStats.CadenceMaximum);
    decimal(f.lblSpeedMin, FStats.SpeedMinimum);
    decimal(f.lblSpeedAvg, FStats.SpeedAverage);
    decimal(f.lblSpeedMax, FStats.SpeedMaximum);
    decimal(f.lblAltitudeMin, FStats.AltitudeMinimum);
    decimal(f.lblAltitudeAvg, FStats.AltitudeAverage);
    decimal(f.lblAltitudeMax, FStats.AltitudeMaximum);
    decimal(f.lblAltitudeClimbed, FStats.AltitudeClimbed);
    decimal(f.lblPowerMin, FStats.PowerMinimum);
    decimal(f.lblPowerAvg, FStats.PowerAverage);
    decimal(f.lblPowerMax, FStats.PowerMaximum);
}

void THeartChart::ShowStatsInformation() {
    // This call makes FStats current even when UpdateStatsInformation returns early. Otherwise
    // that method computes the statistics again.
    CalculateStats();
    UpdateStatsInformation();
    if (frmHeartStats)
        frmHeartStats->ShowStats();
}

void THeartChart::HideStatsInformation() {
    if (frmHeartStats)
        frmHeartStats->close();
}

// The zone bands behind the curves and the panels around the plot: the exercise-zone bar and
// the pedal panel in the left margin, the training-zone bars in the top margin.
#include "recordings/HVHeartChart.h"
#include "foundation/HVUtilities_Skins.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kAboveColour = ColorFromBGR(0x9DADFF);
const QColor kInColour = ColorFromBGR(0x9DF7CE);
const QColor kBelowColour = ColorFromBGR(0x9DFFFF);
const QColor kMiddleColour = ColorFromBGR(0x9DCEFF);
const QColor kPanelBackground = ColorFromBGR(0xDDDDDD);

// Every panel: an 8-point font, a black pen, centred single-line texts.
struct PanelPainter {
    QPainter &c;
    QFontMetrics fm;

    PanelPainter(QPainter &ACanvas, const QFont &AFont) : c(ACanvas), fm(PanelFont(AFont)) {
        c.setFont(PanelFont(AFont));
        c.setPen(Qt::black);
        c.setRenderHint(QPainter::Antialiasing, false);
    }
    static QFont PanelFont(QFont AFont) {
        AFont.setPointSize(8);
        return AFont;
    }
    int Line() const { return fm.height(); }
    bool Fits(const QString &AText, const QRect &ARect) const { return fm.horizontalAdvance(AText) <= ARect.width(); }
    void Text(const QRect &ARect, const QString &AText, int AAlign = Qt::AlignCenter) {
        c.setPen(Qt::black);
        c.drawText(ARect, int(AAlign) | Qt::TextSingleLine, AText);
    }
    void Framed(const QRect &ARect, const QColor &AFill) {
        c.setPen(Qt::black);
        c.setBrush(AFill);
        c.drawRect(ARect);
        c.setBrush(Qt::NoBrush);
    }
    // A caption centred over a panel of the left margin. The panel is narrower than the margin
    // (the axis' labels stand beside it), so a caption wider than the panel takes the free
    // room up to the plot before it is cut with an ellipsis.
    QRect Caption(const QRect &APanel, int APlotLeft, int ATop, const QString &AText) {
        const int room = std::max(APanel.width(), APlotLeft - 4);
        const QString text = fm.elidedText(AText, Qt::ElideRight, room);
        const int width = std::min(fm.horizontalAdvance(text) + 2, room);
        const int left = std::clamp(APanel.center().x() + 1 - width / 2, 2, std::max(2, APlotLeft - 2 - width));
        const QRect r(left, ATop, width, Line());
        Text(r, text);
        return r;
    }
    // A value in the upper half of a block and a time in the lower half, when both fit.
    void TwoLines(const QRect &ABlock, const QString &AUpper, const QString &ALower, int AExtra) {
        if (2 * Line() + AExtra > ABlock.height() || !Fits(AUpper, ABlock) || !Fits(ALower, ABlock))
            return;
        const int middle = ABlock.top() + ABlock.height() / 2;
        Text(QRect(ABlock.left(), ABlock.top(), ABlock.width(), middle - ABlock.top()), AUpper, Qt::AlignHCenter | Qt::AlignBottom);
        Text(QRect(ABlock.left(), middle, ABlock.width(), ABlock.bottom() - middle), ALower, Qt::AlignHCenter | Qt::AlignTop);
    }
};

QString TimeText(TDateTime AValue) { return FormatDateTime(QStringLiteral("h:mm:ss"), AValue); }

} // namespace

void THeartChart::DrawZoneOverlays(QPainter &ACanvas) {
    if (FMultiMode)
        return;
    const bool exercise = FShowExerciseZones && AllowExerciseZones;
    const bool training = FShowTrainingZones && AllowTrainingZones;
    if (FHeartZoneView == hzvHeart) {
        if (exercise)
            DrawExerciseZones(ACanvas, BelowZone, InZone, AboveZone, 0, 0);
        if (training)
            DrawTrainingZones(ACanvas);
    } else if (FHeartZoneView == hzvPedal) {
        if (exercise)
            DrawPowerAndPedalCharts(ACanvas);
        if (training)
            DrawPowerTrainingZones(ACanvas);
    }
}

void THeartChart::DrawExerciseZones(QPainter &ACanvas, int ABelowZone, int AInZone, int AAboveZone, int, int) {
    PanelPainter p(ACanvas, font());
    const QRect plot = LastChartRect();
    QRect bar(QPoint(10, plot.top()), QPoint(int(MarginLeft * Size().width() / 100) - 10, plot.bottom()));
    if (bar.width() <= 2)
        return;
    const int line = p.Line();
    p.Caption(bar, plot.left(), bar.top() - line - 6, QStringLiteral("Heart Exercise Zone"));
    if (Legend.Visible)
        bar.setBottom(bar.bottom() - 3 * line);
    if (bar.height() <= 2)
        return;
    p.Framed(bar, Qt::white);
    const QRect inner = bar.adjusted(1, 1, 0, 0);
    const int aboveHeight = int(Trunc(double(inner.height()) * AAboveZone / 1000));
    const int inHeight = int(Trunc(double(inner.height()) * AInZone / 1000));
    const struct {
        int top, height, share;
        QColor colour;
    } blocks[3] = {{inner.top(), aboveHeight, AAboveZone, kAboveColour},
                   {inner.top() + aboveHeight, inHeight, AInZone, kInColour},
                   {inner.top() + aboveHeight + inHeight, inner.height() - aboveHeight - inHeight, ABelowZone, kBelowColour}};
    // A recording without a target zone (all three shares 0) leaves the bar empty rather than
    // fill it with a "Below Zone" of 0 %.
    const bool target = AInZone + ABelowZone + AAboveZone > 0;
    for (const auto &b : blocks) {
        if (b.height <= 0 || !target)
            continue;
        const QRect block(inner.left(), b.top, inner.width(), b.height);
        ACanvas.fillRect(block, b.colour);
        p.TwoLines(block, FloatToStr(b.share / 10.0) + QLatin1Char('%'), TimeText(b.share * ExerciseDuration / 1000), 0);
    }
    p.Framed(bar, Qt::transparent);
    if (!Legend.Visible)
        return;
    const QString names[3] = {QStringLiteral("Above Zone"), QStringLiteral("In Zone"), QStringLiteral("Below Zone")};
    for (int k = 0; k < 3; ++k) {
        const QRect box(bar.left(), bar.bottom() + 1 + k * line, bar.width(), line);
        p.Framed(box, blocks[k].colour);
        p.Text(box, p.fm.elidedText(names[k], Qt::ElideRight, box.width()));
    }
}

namespace {

// What a training-zone panel draws: its caption, the legend texts, the colours and
// percentages of its zones (zone 0 first) and the texts of an empty panel.
struct TrainingPanel {
    QString caption;
    std::vector<QString> legend;
    std::vector<QColor> colours;
    std::vector<double> percentages;
    bool hasLimits = false;     // the first limit is not 0: legend boxes
    QString message;            // instead of the blocks, when not empty
};

void DrawTrainingPanel(QPainter &ACanvas, const QFont &AFont, const QRect &APlot, int ALeft, int ABottom, bool ALegend,
                       TDateTime ADuration, const TrainingPanel &APanel) {
    PanelPainter p(ACanvas, AFont);
    const int line = p.Line();
    const QRect panel(QPoint(APlot.left(), 10), QPoint(APlot.right(), ABottom));
    if (panel.height() <= line + 5 || panel.width() <= 2)
        return;
    const QRect captionLine(panel.left(), panel.top() + 5, panel.width(), line);
    QRect captionRect = captionLine;
    if (ALegend && APanel.hasLimits) {
        // Every zone has its legend box on the caption line, zone 0 rightmost, 56 pixels
        // wide and 60 apart. Where they do not all fit beside the caption they close up to
        // their widest text; where the panel is narrower than the boxes, they reach left
        // past it (not past ALeft), and only then are their texts cut. So no zone goes
        // missing from the legend.
        const int count = int(APanel.legend.size());
        int widest = 0;
        for (const QString &text : APanel.legend)
            widest = std::max(widest, p.fm.horizontalAdvance(text) + 6);
        const int captionWidth = p.fm.horizontalAdvance(APanel.caption) + 4;
        const int close = std::min(widest, 56) + 4;
        int pitch = 60;
        if (count * pitch > panel.width() - captionWidth)
            pitch = std::max(close, count > 0 ? (panel.width() - captionWidth) / count : pitch);
        const int room = panel.right() + 1 - std::min(panel.left(), ALeft);
        if (count > 0 && count * pitch > room)
            pitch = std::max(3, room / count);
        const int width = std::min(56, pitch - 4);
        // The caption keeps the panel's left where it fits there; else it moves left into
        // the margin as far as it must to show whole.
        const int boxesLeft = panel.right() + 1 - count * pitch + (pitch - width);
        captionRect.setRight(boxesLeft - 5);
        if (captionRect.width() < captionWidth)
            captionRect.setLeft(std::max(std::min(panel.left(), ALeft), captionRect.right() + 1 - captionWidth));
        for (int n = 0; n < count && width > 0; ++n) {
            const QRect box(panel.right() - pitch * n - width + 1, captionLine.top(), width, line);
            if (box.right() > APlot.right())
                continue;
            p.Framed(box, APanel.colours[size_t(n)]);
            p.Text(box, p.fm.elidedText(APanel.legend[size_t(n)], Qt::ElideRight, box.width() - 2));
        }
    }
    if (captionRect.width() > 0)
        p.Text(captionRect, p.fm.elidedText(APanel.caption, Qt::ElideRight, captionRect.width()),
               Qt::AlignLeft | Qt::AlignVCenter);
    const QRect bar(QPoint(panel.left(), captionLine.bottom() + 3), panel.bottomRight());
    if (bar.height() <= 2)
        return;
    p.Framed(bar, Qt::white);
    if (!APanel.message.isEmpty()) {
        // The invitation is read whole: on two lines where the bar is tall enough, else in a
        // smaller face; only then is it cut.
        const QFont face = ACanvas.font();
        const QRect inside = bar.adjusted(3, 1, -3, -1);
        const int wrap = Qt::AlignCenter | Qt::TextWordWrap;
        if (p.fm.horizontalAdvance(APanel.message) > inside.width() &&
            p.fm.boundingRect(inside, wrap, APanel.message).height() <= inside.height()) {
            ACanvas.setPen(Qt::black);
            ACanvas.drawText(inside, wrap, APanel.message);
            return;
        }
        QFont small = face;
        const int room = inside.width();
        for (qreal size = face.pointSizeF(); size > 6.5 && QFontMetrics(small).horizontalAdvance(APanel.message) > room;) {
            size -= 0.5;
            small.setPointSizeF(size);
        }
        ACanvas.setFont(small);
        p.Text(bar, QFontMetrics(small).elidedText(APanel.message, Qt::ElideRight, room));
        ACanvas.setFont(face);
        return;
    }
    const QRect inner = bar.adjusted(1, 1, 0, 0);
    int left = inner.left();
    for (size_t k = APanel.percentages.size(); k-- > 0;) {
        const double percent = APanel.percentages[k];
        const int width = k == 0 ? inner.right() + 1 - left : int(Round(percent * inner.width() / 100));
        const QRect block(left, inner.top(), std::max(0, std::min(width, inner.right() + 1 - left)), inner.height());
        left += block.width();
        if (block.width() <= 0)
            continue;
        ACanvas.fillRect(block, APanel.colours[k]);
        p.TwoLines(block, FormatFloat(QStringLiteral("0.0"), percent) + QLatin1Char('%'),
                   TimeText(percent * ADuration / 100), 4);
    }
    p.Framed(bar, Qt::transparent);
}

} // namespace

// The top margin's panel: from 10 pixels below the top to 10 above the plot, less a line
// for a shown title and two when a series is on the left axis.
static void DrawTopPanel(THeartChart &AChart, QPainter &ACanvas, const TrainingPanel &APanel) {
    const QRect plot = AChart.LastChartRect();
    const int line = QFontMetrics(PanelPainter::PanelFont(AChart.font())).height();
    int bottom = plot.top() - 10;
    if (AChart.Title.Visible && !AChart.Title.Text.join(QString()).trimmed().isEmpty())
        bottom -= line + 5;
    if (AChart.HasLeftAxisSeries())
        bottom -= 2 * line;
    // A legend wider than the panel may reach into the left margin, as far as the margin's
    // panels start, and clear of a button standing on the chart there.
    int left = 10;
    const QRect legendLine(0, 15, plot.left(), line);
    for (const QWidget *child : AChart.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&AChart) && child->geometry().intersects(legendLine))
            left = std::max(left, child->geometry().right() + 5);
    DrawTrainingPanel(ACanvas, AChart.font(), plot, left, bottom, AChart.Legend.Visible, AChart.ExerciseDuration, APanel);
}

// A panel of the zones' range texts, colours and percentages; ALimits and AShares name what
// must not be all zero for the blocks to show.
template <size_t N, class RangeText>
static TrainingPanel ZonePanel(const QString &ACaption, RangeText ARangeText, const std::array<QColor, N> &AColours,
                               const std::array<double, N> &APercentages, bool AHasLimits, std::span<const int> ALimits,
                               std::span<const double> AShares, const QString &AInvitation, const QString &ANoData) {
    TrainingPanel panel;
    panel.caption = ACaption;
    for (size_t k = 0; k < N; ++k) {
        panel.legend.push_back(ARangeText(int(k)));
        panel.colours.push_back(AColours[k]);
        panel.percentages.push_back(APercentages[k]);
    }
    panel.hasLimits = AHasLimits;
    if (std::all_of(ALimits.begin(), ALimits.end(), [](int v) { return v == 0; }))
        panel.message = AInvitation;
    else if (std::all_of(AShares.begin(), AShares.end(), [](double v) { return v == 0; }))
        panel.message = ANoData;
    return panel;
}

void THeartChart::DrawTrainingZones(QPainter &ACanvas) {
    DrawTopPanel(*this, ACanvas,
                 ZonePanel(QStringLiteral("Heart Training Zones"), [&](int k) { return HeartZoneRangeText(k, FRanges); },
                           HeartZoneColours, FZones, FRanges[0] != 0, std::span<const int>(FRanges).subspan(1),
                           std::span<const double>(FZones).subspan(1),
                           QStringLiteral("Click here to add your Heart Training Zones to your Athlete profile"),
                           QStringLiteral("No heart data recorded")));
}

void THeartChart::DrawPowerTrainingZones(QPainter &ACanvas) {
    DrawTopPanel(*this, ACanvas,
                 ZonePanel(QStringLiteral("Power Training Zones"), [&](int k) { return PowerZoneRangeText(k, FPRanges); },
                           PowerZoneColours, FPZones, FPRanges[0] != 0, std::span<const int>(FPRanges),
                           std::span<const double>(FPZones).subspan(1),
                           QStringLiteral("Click here to add your Power Training Zones to your Athlete profile"),
                           QStringLiteral("No power data recorded")));
}

void THeartChart::DrawPowerAndPedalCharts(QPainter &ACanvas) {
    PanelPainter p(ACanvas, font());
    const QRect plot = LastChartRect();
    const int left = 10, right = int(MarginLeft * Size().width() / 100) - 10;
    if (right - left <= 4)
        return;
    const int top = plot.top(), width = right - left + 1, line = p.Line();
    const auto caption = [&](int ATop, const QString &AText) {
        p.Caption(QRect(left, ATop, width, line), plot.left(), ATop - line - 6, AText);
        return QRect(left, ATop - line - 6, width, line);
    };

    // Pedal index: a bar from the left, its colour by the size of the index.
    caption(top, QStringLiteral("Pedal Index"));
    const QRect indexBox(left, top, width, 30);
    p.Framed(indexBox, kPanelBackground);
    const int index = std::clamp(FExercisePedalIndex, 0, 100);
    const QColor indexColour = FExercisePedalIndex < 10   ? kAboveColour
                               : FExercisePedalIndex < 20 ? kMiddleColour
                               : FExercisePedalIndex < 30 ? kBelowColour
                                                          : kInColour;
    ACanvas.fillRect(QRect(left + 1, top + 1, int(Round(double(indexBox.width() - 1) * index / 100)), indexBox.height() - 1),
                     indexColour);
    p.Text(indexBox, Format("%d%%", {FExercisePedalIndex}));

    // Pedal balance: left and right shares meeting at the balance; green where they are even.
    const QRect captionRect = caption(top + 60, QStringLiteral("Pedal Balance"));
    p.Text(captionRect, QStringLiteral("L"), Qt::AlignLeft | Qt::AlignVCenter);
    p.Text(captionRect, QStringLiteral("R"), Qt::AlignRight | Qt::AlignVCenter);
    const QRect balanceBox(left, top + 60, width, 30);
    const int half = balanceBox.width() / 2;
    const QRect leftHalf(balanceBox.left(), balanceBox.top(), half, balanceBox.height());
    const QRect rightHalf(balanceBox.left() + half, balanceBox.top(), balanceBox.width() - half, balanceBox.height());
    QLinearGradient toLeft(leftHalf.topRight(), leftHalf.topLeft());
    toLeft.setColorAt(0, kInColour);
    toLeft.setColorAt(1, kMiddleColour);
    ACanvas.fillRect(leftHalf, toLeft);
    QLinearGradient toRight(rightHalf.topLeft(), rightHalf.topRight());
    toRight.setColorAt(0, kInColour);
    toRight.setColorAt(1, kMiddleColour);
    ACanvas.fillRect(rightHalf, toRight);
    p.Framed(balanceBox, Qt::transparent);
    p.Text(leftHalf, Format("%d%%", {FExercisePedalBalance}));
    p.Text(rightHalf, Format("%d%%", {100 - FExercisePedalBalance}));
    const int marker = balanceBox.left() + int(Round(double(balanceBox.width()) * std::clamp(FExercisePedalBalance, 0, 100) / 100)) - 1;
    p.Framed(QRect(std::clamp(marker, balanceBox.left(), balanceBox.right() - 2), balanceBox.top(), 3, balanceBox.height()),
             Qt::black);

    // Power to weight: a bar rising from the bottom, full from 6 W/kg up.
    caption(top + 120, QStringLiteral("Power to Weight Ratio"));
    const QRect ratioBox(QPoint(left, top + 120), QPoint(right, plot.bottom()));
    if (ratioBox.height() <= 2)
        return;
    p.Framed(ratioBox, kPanelBackground);
    const double ratio = std::clamp(FExercisePowerWeightRatio, 0.0, 6.0);
    const int barHeight = int(Trunc((ratioBox.height() - 1) * ratio / 6));
    const QColor ratioColour = FExercisePowerWeightRatio < 1 ? kMiddleColour
                               : FExercisePowerWeightRatio < 2 ? kBelowColour
                                                               : kInColour;
    ACanvas.fillRect(QRect(left + 1, ratioBox.bottom() + 1 - barHeight, ratioBox.width() - 1, barHeight), ratioColour);
    p.Text(ratioBox, Format("%1.2f", {FExercisePowerWeightRatio}));
}

void THeartChart::DrawZoneBands(QPainter &ACanvas) {
    if (!FShowZones || !AllowZones || !InTimeSeriesView())
        return;
    const QRect plot = LastChartRect();
    ACanvas.setClipRect(plot);
    ACanvas.setPen(Qt::NoPen);
    // Limits off the axis' range end at the plot's edges.
    const auto band = [&](double ATopY, double ABottomY, const QColor &AColour) {
        const double top = std::clamp(std::min(ATopY, ABottomY), double(plot.top()), double(plot.bottom()) + 1);
        const double bottom = std::clamp(std::max(ATopY, ABottomY), double(plot.top()), double(plot.bottom()) + 1);
        const int y0 = int(std::lround(top)), y1 = int(std::lround(bottom));
        ACanvas.fillRect(QRect(plot.left(), y0, plot.width(), y1 - y0 + 1), AColour);
    };
    if (FHeartZoneView == hzvHeart) {
        const hv::Axis &axis = FHeartOnLeft ? LeftAxis() : RightAxis();
        if (FRanges[0] == 0) {
            band(plot.top(), plot.bottom(), HeartZoneColours[5]);
            return;
        }
        const auto y = [&](int AValue) { return axis.CalcPosValue(AValue); };
        band(plot.top(), y(FRanges[0]), HeartZoneColours[0]);
        for (size_t k = 1; k <= 4; ++k)
            band(y(FRanges[k - 1]), y(FRanges[k]), HeartZoneColours[k]);
        band(y(FRanges[4]), plot.bottom(), HeartZoneColours[5]);
    } else {
        const hv::Axis &axis = FPowerOnLeft ? LeftAxis() : RightAxis();
        if (FPRanges[0] == 0) {
            band(plot.top(), plot.bottom(), PowerZoneColours[6]);
            return;
        }
        const auto y = [&](int AValue) { return axis.CalcPosValue(AValue); };
        band(plot.top(), y(FPRanges[1]), PowerZoneColours[0]);
        for (size_t i = 1; i <= 5; ++i)
            band(y(FPRanges[i] + 1), y(FPRanges[i + 1]), PowerZoneColours[i]);
        band(y(FPRanges[6] + 1), plot.bottom(), PowerZoneColours[6]);
    }
}

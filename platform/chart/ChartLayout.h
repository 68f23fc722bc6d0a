#pragma once
// The chart's layout for one size: rectangles, stacked bar extents, legend items and the
// 3D projection. Private to the chart engine.

#include "platform/chart/Chart.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <utility>
#include <vector>

namespace hv {

// Maps a point of the plot (x, y in pixels of the flat layout) at depth z (0 at the front,
// Depth at the back wall) onto the picture.
struct Projector {
    bool on = false;
    bool orthogonal = true;
    double depth = 0;
    double ox = 0, oy = 0;            // orthogonal: offset per pixel of depth
    double cx = 0, cy = 0;            // centre of the flat plot
    double cr = 1, sr = 0, ce = 1, se = 0, ct = 1, st = 0;
    double perspective = 0;           // per pixel of depth
    double scale = 1;
    QPointF shift;

    QPointF Map(double x, double y, double z) const;
    QPointF Map(const QPointF &p, double z) const { return Map(p.x(), p.y(), z); }
    // The affine transform of the plane at depth z (exact for the orthogonal look).
    QTransform Plane(double z) const;
    QRectF Bounds(const QRectF &plot) const;   // the projected box
};

struct ChartLayout {
    std::vector<std::vector<std::pair<double, double>>> extents;  // per series, per bar point
    double spacing = 0;                                            // smallest bar x step

    struct LegendItem {
        QString text;
        QColor color;
        const Series *series = nullptr;
    };
    std::vector<LegendItem> legendItems;
    QRect titleRect, legendRect, chartRect;
    bool pie = false;
    // Horizontal axes labelled with a series' point labels (null: value labels).
    Series *bottomLabels = nullptr, *topLabels = nullptr;
    std::vector<Axis *> shownAxes;
    Projector proj;
    // Series slices in depth (3D): front and back of each series.
    std::vector<std::pair<double, double>> slices;

    void ComputeBars(ChartModel &AModel);
    // What the bars of one series share in a layout: their axes, the half width of a place
    // on the horizontal axis, the series' offset in it and the bar width (pixels).
    struct BarFrame {
        Axis *h = nullptr, *v = nullptr;
        double halfGroup = 0, slotOffset = 0, width = 0;
    };
    BarFrame Frame(ChartModel &AModel, const Series &ASeries) const;
    QRectF BarRect(const BarFrame &AFrame, const Series &ASeries, int ASeriesIndex, int AIndex) const;
    QRectF BarRect(ChartModel &AModel, const Series &ASeries, int ASeriesIndex, int AIndex) const;
    // The drawn points (see ChartModel::VisiblePoints); AIndices gets each point's sample index.
    std::vector<QPointF> Points(ChartModel &AModel, const Series &ASeries, std::vector<int> *AIndices = nullptr,
                                bool *AReduced = nullptr);
    // The upper edge of an area: per pixel column its highest point when reduced.
    std::vector<QPointF> Envelope(ChartModel &AModel, const Series &ASeries);
};

// Text of an axis value label (the callback applied).
QString AxisValueText(ChartModel &AModel, Axis &AAxis, double AValue);
// A vertical axis' title in lines that each fit along ASpan pixels of the axis: its parts
// (the quantities it names, apart by several blanks; else its words) gathered into as few
// lines as hold them, a part longer than the axis cut with an ellipsis. One line when the
// whole title fits.
QStringList AxisTitleLines(const Axis &AAxis, double ASpan);
// Height of a point label of several lines ("\r" or "\n" between them).
QStringList LabelLines(const QString &AText);
// The number of lines LabelLines gives, without making them.
int LabelLineCount(const QString &AText);

} // namespace hv

#pragma once
// hv::ChartModel and hv::Chart: the chart engine under the diary chart and every workout chart.
//
// ChartModel holds everything a chart is (series, axes, title, legend, margins, the 3D look,
// zoom and scroll state) and paints itself onto any QPainter; it needs no window, so its
// behaviour is tested without one. hv::Chart is the widget: a ChartModel that paints on screen
// and turns mouse drags into zoom and scroll.
//
// Pixel positions (ChartRect, CalcPosValue, ZoomRect) refer to the model's Size(), laid out
// by Layout(); the widget keeps Size() equal to its own size.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace hv {

class ChartModel;
class Series;

enum class SeriesType { Line, FastLine, Area, Bar, Point, Pie };
// How the bar series of a chart share a place on the horizontal axis.
enum class MultiBar { None, Side, Stacked, Stacked100 };
enum class PointerStyle { Rectangle, Circle, Triangle, DownTriangle, Diamond, Cross, DiagCross, Star, SmallDot, Nothing };
enum class MarkStyle { Value, Label, Percent, LabelValue, XValue };
enum class VertAxisKind { Left, Right, Both, Custom };
enum class AxisPlacement { Left, Right, Top, Bottom };
enum class ZoomDirection { Horizontal, Vertical, Both };
enum class LegendPosition { Left, Right, Top, Bottom };

class Axis {
public:
    explicit Axis(AxisPlacement placement, bool custom = false);

    AxisPlacement Placement() const { return FPlacement; }
    bool Horizontal() const { return FPlacement == AxisPlacement::Top || FPlacement == AxisPlacement::Bottom; }
    bool IsCustom() const { return FCustom; }

    bool Visible = true;
    // Automatic: the range follows the data of the axis' series at every layout.
    bool Automatic = true;
    double Minimum = 0;  // the range in use (filled in by the layout while automatic)
    double Maximum = 0;
    void SetMinMax(double AMin, double AMax);  // and Automatic off

    bool Inverted = false;
    bool DateTime = false;        // values are TDateTime: time steps and date-time labels
    QString DateTimeFormat;       // FormatDateTime pattern; empty picks one by the step
    QString ValueFormat;          // FormatFloat pattern; empty picks the decimals by the step
    double Increment = 0;         // smallest step between labels (0: automatic)

    QPen AxisPen{QColor(Qt::black), 1};
    bool GridVisible = true;
    QPen GridPen{QColor(0xD0, 0xD0, 0xD0), 1, Qt::DotLine};
    bool LabelsVisible = true;
    // A horizontal axis shows the point labels of its first series that has them in place of
    // values; off, it always shows values.
    bool PointLabels = true;
    // A horizontal axis labels the points of its first series also when they carry no label
    // texts (OnGetAxisLabel then names the series and the point for each label).
    bool LabelsAtPoints = false;
    QFont LabelFont;
    QColor LabelColor = Qt::black;
    QString Title;
    QFont TitleFont;
    QColor TitleColor = Qt::black;

    // Custom vertical axes: drawn outside the left axis (or the right one with OtherSide),
    // over the part of the plot height from StartPosition to EndPosition percent (from the top).
    bool OtherSide = false;
    double StartPosition = 0;
    double EndPosition = 100;

    // Value to pixel and back, as laid out by the last ChartModel::Layout().
    double CalcPosValue(double AValue) const;
    double CalcPosPoint(double APixel) const;
    int IStartPos() const { return FStart; }
    int IEndPos() const { return FEnd; }
    // The values at which labels and grid lines stand (last layout).
    const std::vector<double> &TickValues() const { return FTicks; }
    double Step() const { return FStep; }     // between ticks (last layout)

private:
    friend class ChartModel;
    friend struct ChartPainter;
    friend struct ChartLayout;
    AxisPlacement FPlacement;
    bool FCustom;
    int FStart = 0, FEnd = 1;       // pixel extent: left..right or bottom..top
    int FPosition = 0;              // pixel of the axis line (x for vertical, y for horizontal)
    int FBand = 0;                  // pixels the labels and title take
    double FStep = 0;               // step between ticks
    std::vector<double> FTicks;
    bool FNoData = false;           // automatic, and no series gave it a value (last layout)
};

class Series {
public:
    Series(ChartModel *AOwner, SeriesType AType);

    ChartModel *Owner() const { return FOwner; }
    SeriesType Type = SeriesType::Line;
    QString Title;
    QColor Color = Qt::red;
    bool Active = true;
    bool ShowInLegend = true;
    int Tag = 0;
    VertAxisKind VertAxis = VertAxisKind::Left;
    Axis *CustomVertAxis = nullptr;   // with VertAxisKind::Custom
    bool HorizAxisTop = false;        // on the top axis instead of the bottom one
    // Drawn against the bottom axis and standing on the top one too: the top axis then spans
    // the same values and can label this series' points (Axis::LabelsAtPoints).
    bool HorizAxisBoth = false;
    QString ValueFormat = QStringLiteral("#,##0.###");

    // lines and outlines
    int LineWidth = 1;
    Qt::PenStyle LineStyle = Qt::SolidLine;
    QColor OutlineColor;              // invalid: darker than the fill
    // area
    bool UseOrigin = true;            // area down to Origin; otherwise down to the axis minimum
    double Origin = 0;
    int Transparency = 0;             // 0..100 percent of the fill
    // bars
    MultiBar BarMode = MultiBar::Side;
    int BarWidthPercent = 70;
    // pointers (always drawn on point series; on line series when PointerVisible)
    bool PointerVisible = false;
    PointerStyle Pointer = PointerStyle::Rectangle;
    int PointerSize = 4;              // half the pointer's width in pixels
    QColor PointerPenColor;           // the pointers' outline; invalid: darker than the fill
    std::function<PointerStyle(Series &, int AIndex)> OnGetPointerStyle;

    struct MarksSettings {
        bool Visible = false;
        MarkStyle Style = MarkStyle::Value;
        QColor BackColor = QColor(0xFF, 0xFF, 0xE1);
        QColor FrameColor = QColor(0x80, 0x80, 0x80);
        QColor ArrowColor = QColor(0x80, 0x80, 0x80);
        // Pixels between the point and its mark; a negative length puts the mark below the point.
        int ArrowLength = 10;
        QColor TextColor = Qt::black;
        bool Transparent = false;
        QFont Font;
    } Marks;
    std::function<void(Series &, int AIndex, QString &AText)> OnGetMarkText;

    // ---- values ------------------------------------------------------------------
    int Count() const { return int(FX.size()); }
    bool HasRange() const { return FHasRange; }   // some point has finite values
    double X(int i) const { return FX[size_t(i)]; }
    double Y(int i) const { return FY[size_t(i)]; }
    QString Label(int i) const;
    QColor PointColor(int i) const;   // the series colour unless the point has its own
    const std::vector<double> &XValues() const { return FX; }
    const std::vector<double> &YValues() const { return FY; }

    int Add(double AY, const QString &ALabel = {}, const QColor &AColor = {});   // x = count
    int AddXY(double AX, double AY, const QString &ALabel = {}, const QColor &AColor = {});
    // At its place in x order while the values are in that order (else at the end).
    int InsertXY(double AX, double AY, const QString &ALabel = {}, const QColor &AColor = {});
    void AddArray(const std::vector<double> &AXs, const std::vector<double> &AYs);
    void SetY(int i, double AY);
    void SetLabel(int i, const QString &ALabel);
    void SetPointColor(int i, const QColor &AColor);
    void Delete(int i);
    void Clear();
    void Reserve(int n);
    bool HasLabels() const { return FLabelCount > 0; }

    double MinX() const { return FMinX; }
    double MaxX() const { return FMaxX; }
    double MinY() const { return FMinY; }
    double MaxY() const { return FMaxY; }
    bool XSorted() const { return FSorted; }
    int IndexOfX(double AX) const;             // exact match; -1 when none
    int FirstIndexAtOrAfter(double AX) const;  // Count() when none
    double SumY() const;

    // The mark text of a point: the style's text, then OnGetMarkText.
    QString MarkText(int i) const;
    QString DefaultMarkText(int i) const;

private:
    void Extend(double x, double y);
    void Recompute();
    void Changed();
    ChartModel *FOwner;
    std::vector<double> FX, FY;
    std::vector<QString> FLabels;     // empty until a label is given
    std::vector<QRgb> FColors;        // empty until a colour is given; 0 = the series colour
    int FLabelCount = 0;
    bool FSorted = true;
    bool FHasRange = false;
    double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
};

struct ChartPainter;
struct ChartLayout;

class ChartModel {
public:
    ChartModel();
    virtual ~ChartModel();
    ChartModel(const ChartModel &) = delete;
    ChartModel &operator=(const ChartModel &) = delete;

    // ---- series ------------------------------------------------------------------------
    Series &AddSeries(SeriesType AType, const QString &ATitle = {});
    int SeriesCount() const { return int(FSeries.size()); }
    Series &SeriesAt(int i) const { return *FSeries[size_t(i)]; }
    int IndexOfSeries(const Series *ASeries) const;
    void RemoveSeries(int i);
    void RemoveSeries(Series *ASeries);
    void RemoveAllSeries();
    void ExchangeSeries(int a, int b);
    // The stacking mode in use: that of the first active bar series (None without one).
    MultiBar BarModeInUse() const;

    // ---- axes ----------------------------------------------------------------------------
    Axis &LeftAxis() { return FLeft; }
    Axis &RightAxis() { return FRight; }
    Axis &TopAxis() { return FTop; }
    Axis &BottomAxis() { return FBottom; }
    const Axis &LeftAxis() const { return FLeft; }
    const Axis &RightAxis() const { return FRight; }
    const Axis &TopAxis() const { return FTop; }
    const Axis &BottomAxis() const { return FBottom; }
    Axis &AddCustomAxis();                       // a vertical axis of its own
    int CustomAxisCount() const { return int(FCustomAxes.size()); }
    Axis &CustomAxis(int i) const { return *FCustomAxes[size_t(i)]; }
    void RemoveCustomAxis(Axis *AAxis);          // its series go back to the left axis
    bool AxisVisible = true;                     // all axes
    void SetAxisGridVisible(bool AVisible);      // the grid of the four axes
    Axis *VertAxisOf(const Series &ASeries);
    Axis *HorizAxisOf(const Series &ASeries);

    // ---- look --------------------------------------------------------------------------------
    struct TextBlock {
        bool Visible = true;
        QStringList Text;
        QFont Font;
        QColor Color = Qt::black;
    } Title;
    struct LegendSettings {
        bool Visible = true;
        LegendPosition Position = LegendPosition::Right;
        bool Transparent = false;
        bool Frame = true;
        QFont Font;
        QColor TextColor = Qt::black;
    } Legend;
    QColor BackColor = Qt::white;
    bool Gradient = false;                 // the panel's gradient from GradientStart to GradientEnd
    QColor GradientStart = QColor(0xF0, 0xF0, 0xF0);
    QColor GradientEnd = Qt::white;
    QColor BackWallColor;                  // the plot area's fill; invalid: none
    // Margins around the whole chart in percent of its width (left, right) and height.
    double MarginLeft = 3, MarginTop = 4, MarginRight = 3, MarginBottom = 4;

    // The pseudo-3D look. Orthogonal: the depth runs up and right at OrthoAngle; otherwise the
    // chart is turned by Rotation and Elevation (360 = facing) and Tilt, with Perspective.
    struct AspectSettings {
        bool View3D = false;
        bool Orthogonal = true;
        int OrthoAngle = 45;
        int Chart3DPercent = 15;
        int Rotation = 345;
        int Elevation = 345;
        int Tilt = 0;
        int Perspective = 15;
        bool Walls = true;
        QColor WallColor = QColor(0xF4, 0xF4, 0xF4);
    } Aspect;

    // ---- zoom and scroll ------------------------------------------------------------------------
    struct ZoomSettings {
        bool Allow = true;
        ZoomDirection Direction = ZoomDirection::Both;
        int MinimumPixels = 16;
        QColor PenColor = Qt::black;
        int AnimatedSteps = 0;            // accepted for the setting's sake; zoom is immediate
    } Zoom;
    struct ScrollSettings {
        bool Allow = true;
        ZoomDirection Direction = ZoomDirection::Both;
        Qt::MouseButton Button = Qt::RightButton;
    } Scroll;
    // Zooms every axis to the pixel rectangle of the current layout.
    void ZoomRect(const QRect &ARect);
    // Back to the ranges before the first zoom or scroll.
    void UndoZoom();
    // Shifts the visible ranges by pixels (positive dx shows values further left).
    void ScrollBy(double ADx, double ADy);
    bool Zoomed() const { return FZoomed; }
    std::function<void()> OnZoom, OnUndoZoom, OnScroll;

    // ---- layout, mapping and painting ------------------------------------------------------------
    QSize Size() const { return FSize; }
    void SetSize(const QSize &ASize);
    void Layout();                         // ranges, ticks and rectangles for Size()
    QRect ChartRect();                     // the plot area after Layout()
    QRect LastChartRect() const { return FChartRect; }
    // Draws the whole chart into ARect of the painter (Size() becomes ARect's size).
    void Draw(QPainter &APainter, const QRect &ARect);
    QImage ToImage(const QSize &ASize = {});            // Size() when empty
    // The picture files; AWhy: the system's reason when the file could not be written.
    bool SaveToBitmapFile(const QString &AFileName, QString *AWhy = nullptr);    // BMP
    bool SaveToPngFile(const QString &AFileName);
    bool SaveToJpegFile(const QString &AFileName, int AQuality = -1, QString *AWhy = nullptr); // -1: libjpeg's default
    bool SaveToSvgFile(const QString &AFileName, QString *AWhy = nullptr);       // in place of a metafile
    // Hooks on the chart's painter: before the axes and grid, after the series.
    std::function<void(QPainter &)> OnBeforeDrawAxes, OnAfterDraw;
    // Axis label text: value labels get ASeries null and AValueIndex -1; point labels of the
    // bottom axis name their series and index.
    std::function<void(Axis &, Series *ASeries, int AValueIndex, double AValue, QString &AText)> OnGetAxisLabel;

    // ---- queries the painter and the tests share ---------------------------------------------------
    // The pixel points of a line, area or point series that are drawn: every sample of the
    // visible span, or, when there are more than two per pixel column, the first, lowest,
    // highest and last sample of each column in their order.
    std::vector<QPointF> VisiblePoints(const Series &ASeries);
    // The vertical extent of a bar in axis values after stacking (percent for Stacked100).
    bool BarExtent(const Series &ASeries, int AIndex, double &AFrom, double &ATo);
    // The bar's pixel rectangle (2D layout).
    QRectF BarRect(const Series &ASeries, int AIndex);
    // The point of ASeries under the pixel, or -1.
    int ClickedPoint(const Series &ASeries, const QPoint &APixel);

protected:
    // Something visible changed (the widget repaints).
    virtual void Changed() {}
    // Called before every layout outside Draw: the widget hands over its current size.
    virtual void SyncSize() {}
    friend class Series;

private:
    friend struct ChartPainter;
    friend struct ChartLayout;
    void AxisDataRange(const Axis &AAxis, double &AMin, double &AMax, bool &AHasData);
    void LayoutAxisTicks(Axis &AAxis);
    QString AxisLabel(Axis &AAxis, double AValue);
    void SaveZoomState();
    double BarSpacing() const;
    int BarSlot(const Series &ASeries, int &ACount) const;
    bool HasPie() const;
    Series *PieSeries() const;

    std::vector<std::unique_ptr<Series>> FSeries;
    std::vector<std::unique_ptr<Axis>> FCustomAxes;
    Axis FLeft{AxisPlacement::Left}, FRight{AxisPlacement::Right}, FTop{AxisPlacement::Top}, FBottom{AxisPlacement::Bottom};
    QSize FSize{800, 500};
    QRect FChartRect;
    std::unique_ptr<ChartLayout> FLayout;
    bool FDrawing = false;   // Draw fixed the size
    bool FZoomed = false;
    struct SavedAxis { Axis *axis; bool automatic; double min, max; };
    std::vector<SavedAxis> FSavedAxes;
};

// Keeps a widget (null: none) from painting for a scope, also when the scope is left by an
// exception, as while a chart's series are rebuilt in several steps. Only a lock of the
// widget's own is kept afterwards: one that comes from a locked parent (a window switching
// pages) ends with the parent's.
class UpdatesLock {
public:
    explicit UpdatesLock(QWidget *AWidget)
        : FWidget(AWidget), FWasEnabled(AWidget && !AWidget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        if (FWidget)
            FWidget->setUpdatesEnabled(false);
    }
    ~UpdatesLock() {
        if (FWidget && FWasEnabled)
            FWidget->setUpdatesEnabled(true);
    }
    UpdatesLock(const UpdatesLock &) = delete;
    UpdatesLock &operator=(const UpdatesLock &) = delete;

private:
    QWidget *FWidget;
    bool FWasEnabled;
};

// The chart widget. Left-dragging a rectangle down and to the right zooms into it (along
// Zoom.Direction); dragging up or to the left undoes the zoom. Dragging with Scroll.Button
// scrolls. The wheel does nothing.
class Chart : public QWidget, public ChartModel {
    Q_OBJECT
public:
    explicit Chart(QWidget *AParent = nullptr);
    ~Chart() override;

    // A series point was clicked (before the zoom rectangle starts).
    std::function<void(Series &, int AIndex, Qt::MouseButton, Qt::KeyboardModifiers, int AX, int AY)> OnClickSeries;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int AX, int AY)> OnMouseDown;
    // The rectangle being dragged (empty when none), for painting and tests.
    QRect DragRect() const;
    // Repaint now or soon.
    void Invalidate() { update(); }

    QSize sizeHint() const override { return QSize(640, 400); }

protected:
    void Changed() override { update(); }
    void SyncSize() override { SetSize(size()); }
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    enum class Drag { None, Zoom, Scroll } FDrag = Drag::None;
    QPoint FDragStart, FDragEnd;
};

} // namespace hv

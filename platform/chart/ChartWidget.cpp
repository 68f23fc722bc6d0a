/*
 * Renders a chart model to pictures and drives an interactive chart widget. ToImage paints through
 * Draw onto a white image, either at the size it is given or at the model's synced size. The BMP,
 * PNG and JPEG savers build on ToImage; SVG export instead paints into an in-memory buffer and
 * then writes the buffer whole. The widget keeps FDrag, FDragStart and FDragEnd across press, move
 * and release: a press starts a scroll or zoom drag, a move scrolls or stretches the dashed zoom
 * rectangle, and a release zooms, undoes the zoom or ignores a short drag.
 */
#include "platform/chart/Chart.h"
#include "platform/core/SaveFile.h"
#include "platform/image/Jpeg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QBuffer>
#include <QWheelEvent>

namespace hv {

// ---- pictures -----------------------------------------------------------------------------------

QImage ChartModel::ToImage(const QSize &ASize) {
    // An empty size means the model's own size, so FSize is refreshed before the next line reads
    // it.
    if (ASize.isEmpty())
        SyncSize();
    const QSize size = ASize.isEmpty() ? FSize : ASize;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage does not clear its pixels, so the white fill gives a defined background under
    // whatever Draw paints.
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

namespace {
bool SaveImage(const QImage &image, const QString &fileName, const char *format, QString *AWhy = nullptr) {
    return SaveFileWhole(fileName, [&](QSaveFile &AFile) { return image.save(&AFile, format); }, AWhy);
}
} // namespace

bool ChartModel::SaveToBitmapFile(const QString &AFileName, QString *AWhy) {
    // Converting to RGB888 drops the alpha channel, so the bitmap is written without transparency.
    return SaveImage(ToImage().convertToFormat(QImage::Format_RGB888), AFileName, "BMP", AWhy);
}

bool ChartModel::SaveToPngFile(const QString &AFileName) { return SaveImage(ToImage(), AFileName, "PNG"); }

bool ChartModel::SaveToJpegFile(const QString &AFileName, int AQuality, QString *AWhy) {
    // Any negative quality, such as -1, selects kDefaultJpegQuality; other values are passed on
    // unchanged.
    return SaveJpeg(ToImage(), AFileName, AQuality < 0 ? kDefaultJpegQuality : AQuality, AWhy);
}

bool ChartModel::SaveToSvgFile(const QString &AFileName, QString *AWhy) {
    // Synced first because FSize sets both the SVG canvas and its view box below.
    SyncSize();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(FSize);
    generator.setViewBox(QRect(QPoint(0, 0), FSize));
    generator.setTitle(Title.Text.join(QLatin1Char(' ')));
    {
        // The painter lives in its own scope so it ends, and the SVG is complete in the buffer,
        // before buffer.data() is written.
        QPainter painter(&generator);
        Draw(painter, QRect(QPoint(0, 0), FSize));
    }
    return SaveFileWhole(AFileName, [&buffer](QSaveFile &AFile) { return WriteAll(AFile, buffer.data()); }, AWhy);
}

// ---- the widget ------------------------------------------------------------------------------------

Chart::Chart(QWidget *AParent) : QWidget(AParent) {
    // The widget promises to paint every pixel itself, so Qt does not erase the background first;
    // Draw covers the whole rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    SetSize(size());
}

Chart::~Chart() = default;

// Only a zoom drag has a rectangle; otherwise the empty result makes paintEvent skip the dashed
// outline. normalized() keeps the width and height positive when dragging up or left.
QRect Chart::DragRect() const {
    if (FDrag != Drag::Zoom)
        return {};
    return QRect(FDragStart, FDragEnd).normalized();
}

void Chart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Draw(painter, rect());
    const QRect drag = DragRect();
    if (!drag.isEmpty()) {
        painter.setPen(QPen(Zoom.PenColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(drag);
    }
}

void Chart::resizeEvent(QResizeEvent *) { SetSize(size()); }

void Chart::mousePressEvent(QMouseEvent *AEvent) {
    const QPoint pos = AEvent->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(AEvent->button(), AEvent->modifiers(), pos.x(), pos.y());
    if (OnClickSeries) {
        // Series are tried from last to first and the search stops at the first hit, so the
        // highest-index series under the cursor gets the click.
        for (int i = SeriesCount() - 1; i >= 0; --i) {
            Series &s = SeriesAt(i);
            const int index = ClickedPoint(s, pos);
            if (index >= 0) {
                OnClickSeries(s, index, AEvent->button(), AEvent->modifiers(), pos.x(), pos.y());
                break;
            }
        }
    }
    // Scroll is tested first, so if Scroll.Button is the left button and both drags are allowed,
    // the press starts a scroll.
    if (AEvent->button() == Scroll.Button && Scroll.Allow) {
        FDrag = Drag::Scroll;
        FDragStart = FDragEnd = pos;
    } else if (AEvent->button() == Qt::LeftButton && Zoom.Allow) {
        FDrag = Drag::Zoom;
        FDragStart = FDragEnd = pos;
    }
}

void Chart::mouseMoveEvent(QMouseEvent *AEvent) {
    const QPoint pos = AEvent->position().toPoint();
    if (FDrag == Drag::Scroll) {
        // The delta is taken from the previous move, not from the press, so each step scrolls only
        // by new motion: (10,10) to (15,12) scrolls by (5,2).
        const QPoint delta = pos - FDragEnd;
        FDragEnd = pos;
        if (!delta.isNull())
            ScrollBy(delta.x(), delta.y());
    } else if (FDrag == Drag::Zoom) {
        FDragEnd = pos;
        update();
    }
}

void Chart::mouseReleaseEvent(QMouseEvent *AEvent) {
    const QPoint pos = AEvent->position().toPoint();
    // FDrag is cleared before anything else, so every return below leaves no drag active.
    const Drag drag = FDrag;
    FDrag = Drag::None;
    if (drag != Drag::Zoom) {
        update();
        return;
    }
    FDragEnd = pos;
    const QPoint d = FDragEnd - FDragStart;
    // DragRect is now empty, so this repaint removes the dashed outline.
    update();
    // The drag is ignored only when both sides are short: with MinimumPixels 5, a drag of (3,40)
    // still goes on.
    if (std::abs(d.x()) < Zoom.MinimumPixels && std::abs(d.y()) < Zoom.MinimumPixels)
        return;
    // Up or to the left: back to the whole range.
    if (d.x() < 0 || d.y() < 0) {
        UndoZoom();
        return;
    }
    QRect target = QRect(FDragStart, FDragEnd).normalized();
    const QRect plot = ChartRect();
    // A horizontal zoom keeps the full plot height so only the x range changes; a vertical zoom
    // keeps the full width.
    if (Zoom.Direction == ZoomDirection::Horizontal) {
        target.setTop(plot.top());
        target.setBottom(plot.bottom());
    } else if (Zoom.Direction == ZoomDirection::Vertical) {
        target.setLeft(plot.left());
        target.setRight(plot.right());
    }
    ZoomRect(target);
}

// The wheel event is accepted and otherwise ignored, so it is not passed on to the parent widget.
void Chart::wheelEvent(QWheelEvent *AEvent) { AEvent->accept(); }

} // namespace hv

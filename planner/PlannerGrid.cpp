/*
 * The calendar grid and its title bar as widgets. TPlannerGrid keeps only the row count, the
 * focused cell, the selected rows, the Shift anchor and the pending press; cell heights and texts,
 * the header and cell drawing, keys, double clicks, wheel steps and every drag and drop are handed
 * to the owning TframePlanner through its vwPlanner* and grdPlanner* calls. paintEvent works out
 * the Week column's width before anything is laid out, and ColumnLeft, CellRect and CellAt use
 * that width afterwards. Row selection covers several rows only while focus is in the Week column;
 * elsewhere just the focused cell is selected. TPlannerTitle paints a gradient bar with a centred
 * caption.
 */
#include "planner/PlannerGrid.h"
#include "planner/PlannerMime.h"
#include "planner/Frame_Planner.h"
#include "planner/PlannerData.h"
#include "foundation/HVUtilities_Skins.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

const QColor &TPlannerGrid::GridLineColour() {
    // Built once, on the first call, and returned by reference for every grid line painted.
    static const QColor colour(0x63, 0x92, 0xCE);
    return colour;
}

TPlannerGrid::TPlannerGrid(TframePlanner *AFrame, QWidget *AParent) : QWidget(AParent), FFrame(AFrame) {
    setObjectName(QStringLiteral("grdPlanner"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // The selection starts non-empty, holding row 0.
    FSelected.insert(0);
}

void TPlannerGrid::SetRowCount(int ACount) {
    // At least one row is kept. Selected rows past the new count are dropped, and if none remain
    // the focused row is selected: with 10 rows, {8, 9} selected and the focus on 9, a count of 6
    // moves the focus to 5 and selects {5}.
    FRowCount = std::max(1, ACount);
    if (FFocusedRow >= FRowCount)
        FFocusedRow = FRowCount - 1;
    QSet<int> kept;
    for (int r : std::as_const(FSelected))
        if (r < FRowCount)
            kept.insert(r);
    if (kept.isEmpty())
        kept.insert(FFocusedRow);
    FSelected = kept;
    update();
}

void TPlannerGrid::SetFocusedCell(int ARow, int AColumn, bool ANotify) {
    // Out-of-range positions are clamped onto the grid instead of rejected.
    const int row = std::clamp(ARow, 0, FRowCount - 1);
    const int column = std::clamp(AColumn, 0, ColumnCount - 1);
    const bool changed = row != FFocusedRow || column != FFocusedColumn;
    FFocusedRow = row;
    FFocusedColumn = column;
    // Any focus move collapses the selection to the one row and makes it the anchor for later
    // Shift ranges.
    FSelected = {row};
    FAnchorRow = row;
    update();
    // The frame hears of it only on a real change unless ANotify forces it; mouse presses force
    // it, so clicking the focused cell again still notifies.
    if (changed || ANotify)
        FFrame->vwPlannerFocusedCellChanged();
}

QList<int> TPlannerGrid::SelectedRows() const {
    // QSet has no order; callers get the rows ascending.
    QList<int> rows(FSelected.begin(), FSelected.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TPlannerGrid::SelectRow(int ARow, bool AAdd) {
    if (ARow < 0 || ARow >= FRowCount)
        return;
    // Rows are added only while focus is in the Week column and AAdd is set; otherwise the row
    // replaces the selection. Out-of-range rows were already ignored above.
    if (FFocusedColumn != WeekColumn || !AAdd)
        FSelected.clear();
    FSelected.insert(ARow);
    update();
}

void TPlannerGrid::SelectAll() {
    // The focus moves to the Week column so CellSelected shows every week whole; the focused row
    // stays where it was.
    FFocusedColumn = WeekColumn;
    FSelected.clear();
    for (int r = 0; r < FRowCount; ++r)
        FSelected.insert(r);
    update();
}

bool TPlannerGrid::CellSelected(int ARow, int AColumn) const {
    // Selected weeks show whole; otherwise only the focused cell is selected.
    if (FFocusedColumn == WeekColumn)
        return FSelected.contains(ARow);
    return ARow == FFocusedRow && AColumn == FFocusedColumn;
}

int TPlannerGrid::WeekWidthFor(int AWidth) const {
    const int share = AWidth / ColumnCount;
    const QFontMetrics fm(font());
    int widest = 0;
    for (int r = 0; r < FRowCount; ++r)
        for (const QString &line : PlannerCellLines(FFrame->CellText(r, WeekColumn)))
            widest = std::max(widest, fm.horizontalAdvance(line));
    // The text's margins and the double line at the column's left edge.
    const int need = widest + 12;
    // The days keep at least three quarters of their share.
    const int most = std::max(share, AWidth - (ColumnCount - 1) * (share * 3 / 4));
    return std::clamp(need, share, most);
}

int TPlannerGrid::ColumnLeft(int AColumn) const {
    if (AColumn >= ColumnCount)
        return width();
    // Before the first paint FWeekWidth is 0 and every column gets an equal share.
    const int week = FWeekWidth > 0 ? FWeekWidth : width() / ColumnCount;
    // The columns before WeekColumn split the width left by the Week column in integer steps, so
    // ColumnLeft(WeekColumn) is the width minus the Week column's width; asking past the last
    // column gives the full width.
    return AColumn * (width() - week) / WeekColumn;
}

int TPlannerGrid::RowTop(int ARow) const {
    int y = HeaderHeight;
    // Each row adds its height and one pixel of grid line, so finding a row's top costs one frame
    // call per row above it.
    for (int r = 0; r < ARow; ++r)
        y += FFrame->vwPlannerGetCellHeight(r) + 1;
    return y;
}

QRect TPlannerGrid::CellRect(int ARow, int AColumn) const {
    const int left = ColumnLeft(AColumn);
    // A cell leaves its right pixel for the grid line; the last row, which has no line below it,
    // gains that pixel back in height.
    const int height = FFrame->vwPlannerGetCellHeight(ARow) + (ARow == FRowCount - 1 ? 1 : 0);
    return QRect(left, RowTop(ARow), ColumnLeft(AColumn + 1) - left - 1, height);
}

// Points in the header or outside the width miss; a point below the last row also misses, although
// AColumn has been written by then, so callers use the results only on true.
bool TPlannerGrid::CellAt(const QPoint &APoint, int &ARow, int &AColumn) const {
    if (APoint.y() < HeaderHeight || APoint.x() < 0 || APoint.x() >= width())
        return false;
    AColumn = 0;
    while (AColumn < ColumnCount - 1 && APoint.x() >= ColumnLeft(AColumn + 1))
        ++AColumn;
    int y = HeaderHeight;
    for (int r = 0; r < FRowCount; ++r) {
        y += FFrame->vwPlannerGetCellHeight(r) + 1;
        if (APoint.y() < y) {
            ARow = r;
            return true;
        }
    }
    return false;
}

void TPlannerGrid::paintEvent(QPaintEvent *) {
    // Recomputed on every paint, so hit tests and drops use the width of the last paint.
    FWeekWidth = WeekWidthFor(width());
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    for (int c = 0; c < ColumnCount; ++c)
        FFrame->vwPlannerMondayCustomDrawHeader(p, c, QRect(ColumnLeft(c), 0, ColumnLeft(c + 1) - ColumnLeft(c), HeaderHeight));
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            const QRect cell = CellRect(r, c);
            // Grid lines on the right and below (none below the last row).
            p.fillRect(QRect(cell.right() + 1, cell.top(), 1, cell.height() + 1), GridLineColour());
            if (r < FRowCount - 1)
                p.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + 1, 1), GridLineColour());
            p.save();
            // The clip keeps the frame's drawing inside the cell; restore removes it before the
            // next cell.
            p.setClipRect(cell);
            FFrame->vwPlannerCustomDrawCell(p, r, c, cell, CellSelected(r, c));
            p.restore();
        }
    }
}

void TPlannerGrid::mousePressEvent(QMouseEvent *AEvent) {
    int row = 0, column = 0;
    // Cleared first, so a press outside the cells can never start a drag.
    FPressRow = FPressColumn = -1;
    if (!CellAt(AEvent->position().toPoint(), row, column))
        return;
    setFocus(Qt::MouseFocusReason);
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    // Several weeks are chosen only by clicking a Week cell while the focus is already in the Week
    // column; any other press focuses the cell and resets the selection.
    if (column == WeekColumn && FFocusedColumn == WeekColumn && (mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
        // Several weeks: Ctrl adds or removes a row, Shift takes the rows from the anchor.
        if (mods & Qt::ShiftModifier) {
            FSelected.clear();
            for (int r = std::min(FAnchorRow, row); r <= std::max(FAnchorRow, row); ++r)
                FSelected.insert(r);
        } else if (FSelected.contains(row) && FSelected.size() > 1) {
            FSelected.remove(row);
        } else {
            FSelected.insert(row);
        }
        FFocusedRow = row;
        update();
        FFrame->vwPlannerFocusedCellChanged();
    } else {
        SetFocusedCell(row, column, true);
    }
    // Only a left press is remembered as the possible start of a drag.
    if (AEvent->button() == Qt::LeftButton) {
        FPressPos = AEvent->position().toPoint();
        FPressRow = row;
        FPressColumn = column;
    }
    AEvent->accept();
}

void TPlannerGrid::mouseMoveEvent(QMouseEvent *AEvent) {
    if (!(AEvent->buttons() & Qt::LeftButton) || FPressRow < 0)
        return;
    // The drag starts once the pointer has moved the platform's drag distance, measured as a
    // Manhattan length, from the press.
    if ((AEvent->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    StartDrag(AEvent->modifiers());
}

void TPlannerGrid::mouseReleaseEvent(QMouseEvent *) { FPressRow = FPressColumn = -1; }

void TPlannerGrid::StartDrag(Qt::KeyboardModifiers AModifiers) {
    const int row = FPressRow, column = FPressColumn;
    // Cleared before the drag runs, so later moves in the same press do not start a second one;
    // the frame may refuse by returning no data.
    FPressRow = FPressColumn = -1;
    QMimeData *data = FFrame->vwPlannerStartDrag(row, column, AModifiers);
    if (!data)
        return;
    // The drag carries its text, as "Moving exercises from ...".
    ExecPlannerDrag(this, data, FFrame->DragText());
}

void TPlannerGrid::mouseDoubleClickEvent(QMouseEvent *AEvent) {
    int row = 0, column = 0;
    // Double clicks in the header or below the rows do not reach the frame.
    if (CellAt(AEvent->position().toPoint(), row, column))
        FFrame->vwPlannerDblClick();
    AEvent->accept();
}

void TPlannerGrid::wheelEvent(QWheelEvent *AEvent) {
    // High-resolution wheels send deltas below 120; they add up here, and the remainder carries
    // over: two deltas of 60 make one step on the second.
    FWheelRemainder += AEvent->angleDelta().y();
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    // Turning the wheel down (a negative delta) moves the calendar on.
    if (steps != 0)
        FFrame->grdPlannerMouseWheel(-steps);
    AEvent->accept();
}

// Returning false keeps Tab and Backtab in the grid, so keyPressEvent receives them for cell
// moves.
bool TPlannerGrid::focusNextPrevChild(bool) { return false; }

void TPlannerGrid::keyPressEvent(QKeyEvent *AEvent) {
    const int key = AEvent->key();
    // The frame sees each key first; keys it takes are not also moved on here.
    if (FFrame->vwPlannerKeyDown(key)) {
        AEvent->accept();
        return;
    }
    int row = FFocusedRow, column = FFocusedColumn;
    const bool extend = (AEvent->modifiers() & Qt::ShiftModifier) && column == WeekColumn;
    switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        if (--column < 0) {
            column = ColumnCount - 1;
            // Left from the first column goes to the previous row's last cell; Backtab from row 0
            // wraps to the last row instead.
            row = key == Qt::Key_Backtab && row == 0 ? FRowCount - 1 : row - 1;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        if (++column >= ColumnCount) {
            column = 0;
            // Tab from the last row wraps to row 0; Right from the last cell leaves the grid and
            // is caught below.
            row = key == Qt::Key_Tab && row == FRowCount - 1 ? 0 : row + 1;
        }
        break;
    case Qt::Key_Home: column = 0; break;
    case Qt::Key_End: column = ColumnCount - 1; break;
    default: QWidget::keyPressEvent(AEvent); return;
    }
    // A move off the top or bottom is swallowed and the focus stays put.
    if (row < 0 || row >= FRowCount) {
        AEvent->accept();
        return;
    }
    // Shift with Up or Down in the Week column stretches the selection from the anchor without
    // moving the anchor; every other move goes through SetFocusedCell and resets it.
    if (extend && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const int anchor = FAnchorRow;
        FFocusedRow = row;
        FSelected.clear();
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
            FSelected.insert(r);
        update();
        FFrame->vwPlannerFocusedCellChanged();
    } else {
        SetFocusedCell(row, column);
    }
    AEvent->accept();
}

void TPlannerGrid::dragEnterEvent(QDragEnterEvent *AEvent) {
    // Whether a cell takes it is decided as the pointer moves.
    AEvent->accept();
}

void TPlannerGrid::dragMoveEvent(QDragMoveEvent *AEvent) {
    int row = 0, column = 0;
    // Each cell is asked as the pointer passes; outside the cells the drag is refused.
    if (CellAt(AEvent->position().toPoint(), row, column) &&
        FFrame->vwPlannerDragOver(AEvent->mimeData(), AEvent->source(), row, column))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TPlannerGrid::dropEvent(QDropEvent *AEvent) {
    int row = 0, column = 0;
    // The frame is asked again at the drop, since the pointer may have left an accepting cell.
    if (!CellAt(AEvent->position().toPoint(), row, column) ||
        !FFrame->vwPlannerDragOver(AEvent->mimeData(), AEvent->source(), row, column)) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    // What a drop does may open a window (the exercise editor, the programme dialog), so
    // it runs once the drag has ended, on a copy of the dragged data.
    auto data = std::make_shared<QMimeData>();
    for (const QString &format : AEvent->mimeData()->formats())
        data->setData(format, AEvent->mimeData()->data(format));
    // QPointer turns into null if the source object is destroyed before the deferred call, instead
    // of leaving a dangling pointer.
    const QPointer<QObject> source = AEvent->source();
    // With the grid as context, the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [this, data, source, row, column] {
        FFrame->vwPlannerDragDrop(data.get(), source.data(), row, column);
    });
}

// ---- title ------------------------------------------------------------------------------------

TPlannerTitle::TPlannerTitle(QWidget *AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("pnlCalendarTitle"));
    // The title bar keeps a fixed height of 32 pixels, with a bold 13-pixel caption.
    setFixedHeight(32);
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    FCaption = QStringLiteral("Training Calendar");
}

void TPlannerTitle::SetCaption(const QString &ACaption) {
    FCaption = ACaption;
    update();
}

void TPlannerTitle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DrawTwoBandGradient(p, rect(), clTitlePanelGradient1, clTitlePanelGradient2, clTitlePanelGradient3,
                        clTitlePanelGradient4, true);
    // A one-pixel border along the bottom edge, drawn over the gradient.
    p.fillRect(QRect(0, height() - 1, width(), 1), clThemeBorder);
    p.setPen(clTitlePanelText);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, FCaption);
}

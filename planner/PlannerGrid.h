#pragma once
// The calendar's grid (rows of weeks, columns Monday..Sunday and Week) and its title bar.
// The grid keeps the focused cell and the selected week rows and hands painting, keys,
// the wheel, clicks and drag and drop to the calendar frame.

#include <QList>
#include <QPoint>
#include <QSet>
#include <QWidget>

class TframePlanner;

class TPlannerGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 20;
    static constexpr int ColumnCount = 8;
    static constexpr int WeekColumn = 7;
    static const QColor &GridLineColour();   // #6392CE

    TPlannerGrid(TframePlanner *AFrame, QWidget *AParent);

    int RowCount() const { return FRowCount; }
    void SetRowCount(int ACount);
    int FocusedRow() const { return FFocusedRow; }
    int FocusedColumn() const { return FFocusedColumn; }
    // Focuses a cell (clamped to the grid); only that row stays selected. The frame
    // hears of it when the cell changed or ANotify is set.
    void SetFocusedCell(int ARow, int AColumn, bool ANotify = false);
    // Several week rows can be selected only while the Week column is focused.
    QList<int> SelectedRows() const;
    void SelectRow(int ARow, bool AAdd);
    void SelectAll();
    bool CellSelected(int ARow, int AColumn) const;

    QRect CellRect(int ARow, int AColumn) const;   // without the grid lines
    bool CellAt(const QPoint &APoint, int &ARow, int &AColumn) const;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool focusNextPrevChild(bool ANext) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    int ColumnLeft(int AColumn) const;
    // The Week column's width: its widest line where the days can spare it, else a day's share.
    int WeekWidthFor(int AWidth) const;
    int RowTop(int ARow) const;
    void StartDrag(Qt::KeyboardModifiers AModifiers);

    TframePlanner *FFrame;
    int FRowCount = 6;
    int FFocusedRow = 0, FFocusedColumn = 0;
    QSet<int> FSelected;
    int FAnchorRow = 0;
    QPoint FPressPos;
    int FPressRow = -1, FPressColumn = -1;
    int FWheelRemainder = 0;
    int FWeekWidth = 0;   // as last painted; 0: an eighth of the width
};

// The bar above the grid: the shown span in bold, the week buttons at its sides.
class TPlannerTitle : public QWidget {
    Q_OBJECT
public:
    explicit TPlannerTitle(QWidget *AParent);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QString FCaption;
};

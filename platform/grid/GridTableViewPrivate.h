// The table view's inner parts, shared by the files that build it: the model of group,
// data, footer and detail rows, the tree and its delegate, the band header, the footer bar
// and the drag of a column onto the group box.
#pragma once
#include "platform/grid/GridView.h"

#include "platform/core/HVCompat.h"
#include "platform/grid/GridEditors.h"
#include "platform/grid/TypedCellView.h"
#include "platform/dataset/DataSet.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidgetAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyleOption>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <unordered_map>

namespace hv {

namespace tableview {

enum Kind : quintptr { KNone = 0, KGroup = 1, KData = 2, KGroupFooter = 3, KDetail = 4 };
constexpr int KindShift = 56;
constexpr quintptr PayloadMask = (quintptr(1) << KindShift) - 1;
inline quintptr makeId(Kind k, quintptr payload) { return (quintptr(k) << KindShift) | payload; }
inline Kind kindOf(const QModelIndex &i) { return i.isValid() ? Kind(i.internalId() >> KindShift) : KNone; }
inline int payloadOf(const QModelIndex &i) { return int(i.internalId() & PayloadMask); }

} // namespace tableview
using namespace tableview;

class GridTableViewPrivate;

// ---- model ------------------------------------------------------------------------------------------------

// setData with this role writes a value of the field's kind; Qt::EditRole writes text.
constexpr int kCellValueRole = Qt::UserRole + 1;

class GridModel : public QAbstractItemModel {
public:
    explicit GridModel(GridTableViewPrivate *p) : p(p) {}
    void reset(const std::function<void()> &change) {
        beginResetModel();
        change();
        endResetModel();
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return int(cols.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QModelIndex indexOfGroup(int g) const;
    QModelIndex indexOfPosition(int position) const;

    GridTableViewPrivate *p;
    std::vector<int> cols; // data column of each model column
};

// ---- private ------------------------------------------------------------------------------------------------

class GridTree;
class GridBandHeader;
class GridFooterBar;

class GridTableViewPrivate {
public:
    explicit GridTableViewPrivate(GridTableView *q) : q(q) {}
    GridTableView *q;
    GridModel *model = nullptr;
    GridTree *tree = nullptr;
    GridBandHeader *bands = nullptr;
    GridFooterBar *footer = nullptr;
    QWidget *filterPanel = nullptr;
    QCheckBox *filterActive = nullptr;
    QLabel *filterLabel = nullptr;
    QToolButton *filterMru = nullptr;
    QPushButton *filterCustomize = nullptr;
    QLabel *groupBox = nullptr;
    QToolButton *quickButton = nullptr;
    bool applying = false;

    // The open in-place editor: its cell, its value when it opened, and a changed value
    // written once the tree has let go of it (the write rebuilds the rows).
    QPointer<QWidget> editor;
    int editorRow = -1, editorColumn = -1;
    QVariant editorInitial;
    QVariant pendingValue;
    int pendingRow = -1, pendingColumn = -1;
    bool pendingText = false;
    QMetaObject::Connection untouchedWatch;
    // Data columns the focused row can edit, in the order the header shows them.
    std::vector<int> editableColumns() const;
    // Enter or Tab closed an editor: the next (previous) cell of the row, past its end the
    // next row's first, opens.
    void editNextCell(int dataRow, int column, bool backward);

    // Detail level.
    QPointer<DataSet> detailSource;
    std::unique_ptr<DataSet> detailClone;
    GridViewData detailData;
    QString masterKeyField, detailKeyField;
    bool detailVisible = false;
    // The detail rows by their key's text. Whole-number keys (the usual case) are kept by
    // value, which spares a text per row; their text is the number's, so lookups agree.
    struct DetailIndex {
        bool numeric = false;
        std::unordered_map<qint64, std::vector<int>> byNumber;
        std::unordered_map<QString, std::vector<int>> byText;
        std::vector<int> nullKey;   // a null key's text is empty
        void clear() { numeric = false; byNumber.clear(); byText.clear(); nullKey.clear(); }
        static bool isWhole(const QVariant &v) {
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
                return true;
            default:
                return false;
            }
        }
        const std::vector<int> *find(const QVariant &key) const {
            if (!numeric) {
                auto it = byText.find(key.toString());
                return it == byText.end() ? nullptr : &it->second;
            }
            if (!key.isValid() || key.isNull())
                return &nullKey;
            qint64 n = 0;
            if (isWhole(key)) {
                n = key.toLongLong();
            } else {
                const QString text = key.toString();
                if (text.isEmpty())
                    return &nullKey;
                bool ok = false;
                n = text.toLongLong(&ok);
                if (!ok || QString::number(n) != text)
                    return nullptr;
            }
            auto it = byNumber.find(n);
            return it == byNumber.end() ? nullptr : &it->second;
        }
    };
    // Indexed when first asked for after the detail rows changed (a view that waits to be
    // shown, or whose details are off, never reads them).
    mutable DetailIndex detailRows;
    mutable bool detailRowsStale = false;
    void indexDetailRows() const;
    QMetaObject::Connection detailConn1, detailConn2;

    // The rows as they are: the model and the tree read them while the view waits.
    GridViewData &d() const { return q->m_data; }
    const GridStyle &style() const { return q->Style(); }
    int rowHeight() const;
    int fontHeight() const;
    mutable int cachedFontHeight = -1;
    int previewLines(int position) const;
    bool hasGroupFooter() const {
        if (d().groupFooters == GroupFootersMode::Invisible)
            return false;
        for (int i = 0; i < d().ColumnCount(); ++i)
            if (d().Column(i).groupKind != SummaryKind::None)
                return true;
        return false;
    }
    // The detail rows of each master data row, looked up once until the master's values or
    // the detail rows change (a tree asks for every row whenever it lays out).
    mutable std::vector<const std::vector<int> *> detailOfRow;
    mutable quint64 detailGeneration = 0;
    mutable int detailMasterField = -1;
    void forgetDetailOfRows() const { detailOfRow.clear(); }
    // Whether any master row can have detail rows (none without a single detail row).
    bool anyDetail() const {
        if (!detailVisible || !detailClone)
            return false;
        indexDetailRows();
        return !(detailRows.byNumber.empty() && detailRows.byText.empty() && detailRows.nullKey.empty());
    }
    const std::vector<int> *detailOf(int position) const {
        static const std::vector<int> unknown, none;
        if (!detailVisible || !detailClone || masterKeyField.isEmpty())
            return nullptr;
        indexDetailRows();
        const GridViewData &dd = d();
        DataSet *ds = dd.dataSet();
        if (!ds || position < 0 || position >= dd.RowCount())
            return nullptr;
        const size_t rows = size_t(ds->RecordCount());
        if (detailOfRow.size() != rows || detailGeneration != dd.DataGeneration()) {
            detailOfRow.assign(rows, &unknown);
            detailGeneration = dd.DataGeneration();
            Field *f = ds->FindField(masterKeyField);
            detailMasterField = f ? f->Index() : -1;
            if (detailMasterField >= 0)
                lookUpWholeKeys(ds, &none);
        }
        if (detailMasterField < 0)
            return nullptr;
        const int row = dd.DataRowAt(position);
        if (row < 0 || size_t(row) >= rows)
            return nullptr;
        const std::vector<int> *&slot = detailOfRow[size_t(row)];
        if (slot == &unknown) {
            const std::vector<int> *found = detailRows.find(ds->ValueAt(row, detailMasterField));
            slot = (!found || found->empty()) ? &none : found;
        }
        return slot == &none ? nullptr : slot;
    }
    // Every row's detail rows at once where the master's keys are whole numbers (or there are
    // no detail rows): read as numbers, without a value object per row. Rows it cannot tell
    // stay unknown.
    void lookUpWholeKeys(DataSet *ds, const std::vector<int> *none) const;
    void rebuildDetailRows();
    void applyHeader();
    void updateChrome();
    void headerMenu(int logical, const QPoint &globalPos);
    void filterMenu(int column, QMenu *menu);
    void footerMenu(int column, const QPoint &globalPos);
    int columnAtX(int x) const; // data column under x of the tree's viewport, -1
    int sectionX(int modelColumn) const;
    int sectionWidth(int modelColumn) const;
    void paintDetail(QPainter *pt, const QRect &r, int position);
    std::vector<int> detailEdges(const QRect &r, const std::vector<int> &cols) const;
    void detailFooterMenu(const QRect &area, int position, const QPoint &pos, const QPoint &globalPos);
    QRect detailArea(const QModelIndex &index) const;
    void mruMenu();
    // Moves the current index of a data row to the model column of a data column.
    bool focusColumn(int column);
    // GridTableView::FocusDataRow; without scroll the view stays where it is.
    void focusRow(int dataRow, bool expandParents, bool scroll);
    void placeQuickButton();
    // autoWidth: the columns share the view's width, so that no horizontal scroll bar is
    // needed. Each column first gets what its values need (a text column as far as its own
    // width), then what its caption needs on two lines, then on one line, then the rest of
    // its values; what is left is shared in the proportions of the columns' widths. Where
    // even the values cannot all fit, texts give way before numbers, dates and times.
    void shareWidths();
    // What the widest value of a column shows (a sample of the rows), with the cell's
    // margins; measured once after each refresh.
    int valueWidth(int column) const;
    int footerWidth(int column) const;     // the footer's summary, in its frame; 0 none
    mutable std::vector<int> valueWidths;   // by data column, -1 not measured yet
    // What the column's caption needs: on one line, on two lines broken at a blank, cut
    // after its first letters, or at the least its first two and a full stop.
    enum TCaptionRoom { crOneLine, crTwoLines, crStart, crShort };
    int captionWidth(int column, TCaptionRoom AFit) const;
    // The header takes a second line while a caption needs it.
    bool twoLineHeader = false;
    bool resharing = false;
    void applyHeaderHeight();
    // A header dragged onto the group box groups by its column instead of moving it.
    int headerDragColumn = -1;        // data column of the section pressed, -1
    QPoint headerPressPos;            // in the header's viewport
    bool overGroupBox(const QPoint &globalPos) const;
    void markGroupBox(bool on);
};

// ---- delegate -------------------------------------------------------------------------------------------------

// The room a cell's text keeps from the cell's edges on either side; where a shared width
// leaves less, the text keeps the narrower margin before it is cut.
constexpr int kCellMargin = 4;
constexpr int kTightCellMargin = 2;

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridTableViewPrivate *p, QObject *parent) : QStyledItemDelegate(parent), p(p) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        const int h = p->rowHeight();
        switch (kindOf(index)) {
        case KData:
            return QSize(40, h + p->previewLines(payloadOf(index)) * p->fontHeight());
        case KDetail: {
            const std::vector<int> *rows = p->detailOf(payloadOf(index));
            const int n = rows ? int(rows->size()) : 0;
            return QSize(40, (n + 1 + (p->detailData.footerVisible ? 1 : 0)) * h + 6);
        }
        default:
            return QSize(40, h);
        }
    }
    void paint(QPainter *pt, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const GridStyle &s = p->style();
        const bool selected = option.state & QStyle::State_Selected;
        QColor bg = index.data(Qt::BackgroundRole).value<QColor>();
        QColor fg = index.data(Qt::ForegroundRole).value<QColor>();
        if (!bg.isValid())
            bg = s.background;
        if (!fg.isValid())
            fg = s.text;
        if (selected) {
            bg = s.selection;
            fg = s.selectionText;
        }
        pt->fillRect(option.rect, bg);
        const int h = p->rowHeight();
        if (kindOf(index) == KData && index.column() < int(p->model->cols.size())) {
            const GridColumn &c = p->d().Column(p->model->cols[size_t(index.column())]);
            if (c.OnGetPicture) {
                const QPixmap picture = c.OnGetPicture(c, p->d().DataRowAt(payloadOf(index)));
                if (!picture.isNull()) {
                    const QRect line(option.rect.left(), option.rect.top(), option.rect.width(), h);
                    QRect target(QPoint(0, 0), picture.size().scaled(line.size() - QSize(4, 4), Qt::KeepAspectRatio)
                                                   .boundedTo(picture.size()));
                    target.moveCenter(line.center());
                    pt->drawPixmap(target, picture);
                }
                return;
            }
        }
        QRect textRect(option.rect.left() + kCellMargin, option.rect.top(), option.rect.width() - 2 * kCellMargin, h);
        pt->setPen(fg);
        QFont f = option.font;
        if (kindOf(index) == KGroupFooter)
            f.setItalic(true);
        pt->setFont(f);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        const QFontMetrics fm(f);
        // A column narrowed to share the page keeps its value whole in narrower margins.
        if (fm.elidedText(text, Qt::ElideRight, textRect.width()) != text)
            textRect = QRect(option.rect.left() + kTightCellMargin, option.rect.top(),
                             option.rect.width() - 2 * kTightCellMargin, h);
        pt->drawText(textRect, align, fm.elidedText(text, Qt::ElideRight, textRect.width()));
        const GridLines lines = p->d().gridLines;
        pt->setPen(s.gridLine);
        if (lines == GridLines::Vertical || lines == GridLines::Both)
            pt->drawLine(option.rect.right(), option.rect.top(), option.rect.right(), option.rect.top() + h - 1);
        if (lines == GridLines::Horizontal || lines == GridLines::Both)
            pt->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    bool eventFilter(QObject *editor, QEvent *e) override;
    GridTableViewPrivate *p;
};

// ---- tree ---------------------------------------------------------------------------------------------------

// The column header: a style sheet's padding narrows the label after the style has elided
// it, so a caption wider than its column lost its start ("ing Average"); it is elided here
// to the room the padding and the sort arrow leave.
// A caption broken at the blank that balances its two lines best, each line cut to ARoom.
QString TwoLineCaption(const QFontMetrics &AMetrics, const QString &ACaption, int ARoom);
// A caption cut to ARoom: with an ellipsis, or where that leaves a letter or two, shortened
// with a full stop ("Max."), which keeps more of it; the header's tooltip gives it whole.
QString CutCaption(const QFontMetrics &AMetrics, const QString &ACaption, int ARoom);

class GridHeader : public QHeaderView {
public:
    GridHeader(GridTableViewPrivate *p, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), p(p) {
        // As a tree view's own header.
        setSectionsMovable(true);
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Narrow columns sharing a page keep more of their captions; the skin's colours stay.
        setStyleSheet(QStringLiteral("QHeaderView::section { padding-left: 3px; padding-right: 2px; }"));
    }
    // The room a section of this width leaves its caption.
    int labelRoom(int logicalIndex, int width, bool sorted) const {
        QStyleOptionHeader section;
        initStyleOption(&section);
        section.section = logicalIndex;
        section.sortIndicator = sorted ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
        section.rect = QRect(0, 0, width, height());
        int room = width - 4;
        if (sorted)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, &section, this) + 4;
        // The label's own rectangle, as the style (and the skin's padding) will lay it out.
        return std::min(room, style()->subElementRect(QStyle::SE_HeaderLabel, &section, this).width());
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int room = std::max(0, labelRoom(logicalIndex, sectionSize(logicalIndex),
                                               option->sortIndicator != QStyleOptionHeader::None));
        // A caption wider than its column: on two lines where the header has them, then cut.
        if (p->twoLineHeader && option->fontMetrics.horizontalAdvance(option->text) > room)
            option->text = TwoLineCaption(option->fontMetrics, option->text, room);
        else
            option->text = CutCaption(option->fontMetrics, option->text, room);
    }

private:
    GridTableViewPrivate *p;
};

// Keys typed into a cell start its editor at once, also right after a click on it.
class GridTree : public TypedCellView<QTreeView> {
public:
    GridTree(GridTableViewPrivate *p, QWidget *parent) : TypedCellView<QTreeView>(parent), p(p) {}
    using QTreeView::sizeHintForColumn;

protected:
    // Rows of differing heights scrolled by whole rows: the exact offset is the height of
    // every row above the top one, which the tree measures row by row (every column of every
    // row) on the first paint after each layout, a long wait over a large table. A paint
    // uses it only for the background's origin; a mouse press and the drag after it take
    // the exact offset, so a dragged selection lands on the rows it was started on.
    int verticalOffset() const override {
        if (verticalScrollMode() == ScrollPerItem && !uniformRowHeights() && !buttonHeld)
            return verticalScrollBar()->value() * p->rowHeight();
        return QTreeView::verticalOffset();
    }
public:
    // A data row far below the rows shown lies below the viewport: its place is not measured
    // (the tree adds up the height of every row from the top one to it, asked for each time
    // the focus or the row under the mouse changes). Its view row is at least its position,
    // and the viewport holds no more rows than its height in the lowest rows.
    QRect visualRect(const QModelIndex &index) const override {
        if (verticalScrollMode() == ScrollPerItem && !uniformRowHeights() && kindOf(index) == KData) {
            const int rows = viewport()->height() / std::max(1, p->rowHeight()) + 1;
            if (payloadOf(index) > verticalScrollBar()->value() + rows)
                return QRect(columnViewportPosition(index.column()), viewport()->height(),
                             columnWidth(index.column()), p->rowHeight());
        }
        return QTreeView::visualRect(index);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        buttonHeld = true;
        QTreeView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        QTreeView::mouseReleaseEvent(e);
        buttonHeld = e->buttons() != Qt::NoButton;
    }
    bool buttonHeld = false;
    void drawRow(QPainter *pt, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const GridStyle &s = p->style();
        const Kind k = kindOf(index);
        if (k == KGroup) {
            const GridGroup &g = p->d().Group(payloadOf(index));
            QRect r = option.rect;
            r.setLeft(0);
            r.setRight(viewport()->width());
            pt->fillRect(r, s.groupRowBackground);
            const int indent = indentation() * (g.level + 1);
            QRect branch(r.left() - horizontalScrollBar()->value(), r.top(), indent, r.height());
            drawBranches(pt, branch, index);
            pt->setPen(s.groupRowText);
            QFont f = font();
            f.setBold(true);
            pt->setFont(f);
            QRect tr = r.adjusted(indent + 4 - horizontalScrollBar()->value(), 0, 0, 0);
            pt->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            pt->setPen(s.gridLine);
            pt->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            return;
        }
        if (k == KDetail) {
            p->paintDetail(pt, detailRect(option.rect), payloadOf(index));
            return;
        }
        QTreeView::drawRow(pt, option, index);
        if (k == KData) {
            const int lines = p->previewLines(payloadOf(index));
            if (lines > 0) {
                const int h = p->rowHeight();
                QRect r = option.rect;
                r.setTop(r.top() + h);
                r.setLeft(indentation() * int(p->d().GroupedColumns().size() + (rootIsDecorated() ? 1 : 0)) + 12 -
                          horizontalScrollBar()->value());
                r.setRight(viewport()->width() - 4);
                const bool sel = selectionModel() && selectionModel()->isSelected(index);
                pt->setPen(sel ? s.selectionText : s.previewText);
                pt->setFont(font());
                QStringList textLines = p->d().PreviewText(payloadOf(index)).split('\n');
                while (textLines.size() > lines)
                    textLines.removeLast();
                pt->drawText(r, Qt::AlignLeft | Qt::AlignTop, textLines.join('\n'));
                if (p->d().gridLines == GridLines::Horizontal || p->d().gridLines == GridLines::Both) {
                    pt->setPen(s.gridLine);
                    pt->drawLine(0, option.rect.bottom(), viewport()->width(), option.rect.bottom());
                }
            }
        }
    }
    void drawBranches(QPainter *pt, const QRect &rect, const QModelIndex &index) const override {
        if (!model()->hasChildren(index))
            return;
        const bool open = isExpanded(index);
        const int size = 9;
        QRect box(rect.right() - indentation() + (indentation() - size) / 2, rect.top() + (rect.height() - size) / 2, size, size);
        if (kindOf(index) == KData)
            box.moveTop(rect.top() + (p->rowHeight() - size) / 2);
        pt->setPen(p->style().text);
        pt->setBrush(p->style().background);
        pt->drawRect(box);
        pt->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (!open)
            pt->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent *e) override {
        const QModelIndex i = indexAt(e->pos());
        if (kindOf(i) == KDetail)
            p->detailFooterMenu(detailRect(visualRect(i)), payloadOf(i), e->pos(), e->globalPos());
    }

public:
    // Enter moves to the next cell of the row, after the last one to the next row's first.
    void moveToNextCell() {
        const QModelIndex cur = currentIndex();
        if (kindOf(cur) != KData)
            return;
        const int next = header()->visualIndex(cur.column()) + 1;
        if (next < header()->count()) {
            setCurrentIndex(cur.siblingAtColumn(header()->logicalIndex(next)));
            return;
        }
        const QModelIndex below = indexBelow(cur.siblingAtColumn(0));
        if (kindOf(below) == KData)
            setCurrentIndex(below.siblingAtColumn(header()->logicalIndex(0)));
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (p->d().editing && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            state() != QAbstractItemView::EditingState) {
            moveToNextCell();
            return;
        }
        // Down on the last row adds one.
        if (p->d().editing && p->d().appending && e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier &&
            state() != QAbstractItemView::EditingState) {
            const int focused = p->q->FocusedDataRow();
            const int rows = p->d().RowCount();
            if (rows == 0 || (focused >= 0 && p->d().PositionOfDataRow(focused) == rows - 1)) {
                p->q->AppendRow(true);
                return;
            }
        }
        QTreeView::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent *e) override {
        QTreeView::resizeEvent(e);
        p->shareWidths();
    }
    bool viewportEvent(QEvent *e) override {
        const bool done = QTreeView::viewportEvent(e);
        // The vertical scroll bar coming or going changes the room without resizing the tree.
        if (e->type() == QEvent::Resize && !sharing) {
            sharing = true;
            p->shareWidths();
            sharing = false;
        }
        return done;
    }
    bool sharing = false;
    QRect detailRect(const QRect &rowRect) const {
        QRect r = rowRect;
        r.setLeft(indentation() * int(p->d().GroupedColumns().size() + 1) - horizontalScrollBar()->value());
        r.setRight(viewport()->width() - 1);
        return r;
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override {
        const QModelIndex i = indexAt(e->pos());
        if (kindOf(i) == KData && (i.flags() & Qt::ItemIsEditable)) {
            edit(i);
            return;
        }
        if (kindOf(i) == KData) {
            emit p->q->doubleClicked(p->d().DataRowAt(payloadOf(i)));
            return; // a double click does not expand a master row
        }
        QTreeView::mouseDoubleClickEvent(e);
    }

private:
    GridTableViewPrivate *p;
};

class GridBandHeader : public QWidget {
public:
    GridBandHeader(GridTableViewPrivate *p, QWidget *parent) : QWidget(parent), p(p) { setFixedHeight(p->rowHeight()); }
    int bandAt(int x) const {
        for (const auto &[id, r] : spans())
            if (x >= r.first && x < r.first + r.second)
                return id;
        return -1000;
    }
    std::vector<std::pair<int, std::pair<int, int>>> spans() const {
        std::vector<std::pair<int, std::pair<int, int>>> out;
        const GridViewData &d = p->d();
        for (const GridBand &b : d.bands()) {
            if (!b.visible)
                continue;
            int left = INT_MAX, right = INT_MIN;
            for (size_t mc = 0; mc < p->model->cols.size(); ++mc) {
                if (d.Column(p->model->cols[mc]).bandId != b.id)
                    continue;
                left = std::min(left, p->sectionX(int(mc)));
                right = std::max(right, p->sectionX(int(mc)) + p->sectionWidth(int(mc)));
            }
            if (left < right)
                out.push_back({b.id, {left, right - left}});
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter pt(this);
        const GridStyle &s = p->style();
        pt.fillRect(rect(), s.bandBackground);
        for (const auto &[id, span] : spans()) {
            const GridBand *b = const_cast<GridViewData &>(p->d()).BandById(id);
            QRect r(span.first, 0, span.second, height());
            pt.fillRect(r.adjusted(0, 0, -1, -1), s.headerBackground);
            pt.setPen(s.gridLine);
            pt.drawRect(r.adjusted(0, 0, -1, -1));
            pt.setPen(s.headerText);
            pt.drawText(r, Qt::AlignCenter, pt.fontMetrics().elidedText(b->caption, Qt::ElideRight, r.width() - 4));
        }
    }
    bool event(QEvent *e) override {
        // A band's whole caption, also where its columns leave no room for it.
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const GridBand *b = const_cast<GridViewData &>(p->d()).BandById(bandAt(help->pos().x()));
            if (b)
                QToolTip::showText(help->globalPos(), b->caption, this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        const int id = bandAt(e->pos().x());
        QMenu m;
        if (id != -1000)
            m.addAction(QStringLiteral("Hide This Band"), [this, id] {
                if (GridBand *b = p->d().BandById(id))
                    b->visible = false;
                p->q->Refresh();
            });
        m.addAction(QStringLiteral("Band and Column Chooser..."), [this] { p->q->ShowCustomization(); });
        m.exec(e->globalPos());
    }

private:
    GridTableViewPrivate *p;
};

class GridFooterBar : public QWidget {
public:
    GridFooterBar(GridTableViewPrivate *p, QWidget *parent) : QWidget(parent), p(p) { setFixedHeight(p->rowHeight() + 2); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter pt(this);
        const GridStyle &s = p->style();
        pt.fillRect(rect(), s.footerBackground);
        pt.setPen(s.gridLine);
        pt.drawLine(0, 0, width(), 0);
        const GridViewData &d = p->d();
        for (size_t mc = 0; mc < p->model->cols.size(); ++mc) {
            const int col = p->model->cols[mc];
            const QString text = d.SummaryText(col, true, nullptr);
            if (text.isEmpty())
                continue;
            QRect r(p->sectionX(int(mc)) + 2, 3, p->sectionWidth(int(mc)) - 4, height() - 6);
            pt.setPen(s.gridLine);
            pt.drawRect(r.adjusted(0, 0, -1, -1));
            pt.setPen(s.footerText);
            pt.drawText(r.adjusted(3, 0, -3, 0), int(d.Column(col).alignment | Qt::AlignVCenter),
                        pt.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 6));
        }
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        const int col = p->columnAtX(e->pos().x());
        if (col >= 0)
            p->footerMenu(col, e->globalPos());
    }

private:
    GridTableViewPrivate *p;
};

// ---- dragging a column header onto the group box -------------------------------------------------------------

// Watches the header's viewport: a section dragged over the group box is held in place (the
// header's own move would put it where the pointer's x lies) and, dropped there, groups the
// view by its column.
class GridHeaderDrag : public QObject {
public:
    GridHeaderDrag(GridTableViewPrivate *p, QObject *parent) : QObject(parent), p(p) {}
    bool synthetic = false;     // an event of ours is on its way to the header
    bool suppressClick = false; // the header's release must not sort

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (synthetic)
            return false;
        auto *viewport = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            p->headerDragColumn = -1;
            if (e->button() != Qt::LeftButton || !p->d().groupByBox)
                break;
            const int logical = p->tree->header()->logicalIndexAt(e->position().toPoint());
            if (logical >= 0 && logical < int(p->model->cols.size()) &&
                p->d().Column(p->model->cols[size_t(logical)]).allowGroup) {
                p->headerDragColumn = p->model->cols[size_t(logical)];
                p->headerPressPos = e->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (p->headerDragColumn < 0 || !(e->buttons() & Qt::LeftButton))
                break;
            const bool over = p->overGroupBox(viewport->mapToGlobal(e->position().toPoint()));
            p->markGroupBox(over);
            if (over) {
                holdInPlace(viewport, e);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            const int column = p->headerDragColumn;
            p->headerDragColumn = -1;
            p->markGroupBox(false);
            if (column < 0 || e->button() != Qt::LeftButton ||
                !p->overGroupBox(viewport->mapToGlobal(e->position().toPoint())))
                break;
            // The header ends its drag where it began, then the column joins the grouping.
            holdInPlace(viewport, e);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p->headerPressPos), viewport->mapToGlobal(QPointF(p->headerPressPos)),
                                Qt::LeftButton, Qt::NoButton, e->modifiers());
            synthetic = suppressClick = true;
            QCoreApplication::sendEvent(viewport, &release);
            synthetic = suppressClick = false;
            if (p->d().Column(column).groupIndex < 0) {
                p->d().GroupBy(column);
                p->q->Refresh();
            }
            return true;
        }
        default: break;
        }
        return false;
    }

private:
    // A move to where the press was: the header's drop target becomes the dragged section itself.
    void holdInPlace(QWidget *viewport, QMouseEvent *e) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p->headerPressPos), viewport->mapToGlobal(QPointF(p->headerPressPos)),
                         Qt::NoButton, e->buttons() | Qt::LeftButton, e->modifiers());
        synthetic = true;
        QCoreApplication::sendEvent(viewport, &move);
        synthetic = false;
    }
    GridTableViewPrivate *p;
};

} // namespace hv

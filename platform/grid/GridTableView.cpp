// The table view (banded when it has bands): a tree view over a model of group rows,
// data rows, group footers and detail rows, with a band header above the column
// header, a footer of summaries, a filter panel and a group box.
#include "platform/grid/GridView.h"

#include "platform/core/HVCompat.h"
#include "platform/grid/GridEditors.h"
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
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <unordered_map>

namespace hv {

namespace {

enum Kind : quintptr { KNone = 0, KGroup = 1, KData = 2, KGroupFooter = 3, KDetail = 4 };
constexpr int KindShift = 56;
constexpr quintptr PayloadMask = (quintptr(1) << KindShift) - 1;
inline quintptr makeId(Kind k, quintptr payload) { return (quintptr(k) << KindShift) | payload; }
inline Kind kindOf(const QModelIndex &i) { return i.isValid() ? Kind(i.internalId() >> KindShift) : KNone; }
inline int payloadOf(const QModelIndex &i) { return int(i.internalId() & PayloadMask); }

} // namespace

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
    DetailIndex detailRows;
    QMetaObject::Connection detailConn1, detailConn2;

    GridViewData &d() { return q->Data(); }
    const GridStyle &style() const { return q->Style(); }
    int rowHeight() const;
    int fontHeight() const;
    mutable int cachedFontHeight = -1;
    int previewLines(int position) const;
    bool hasGroupFooter() const {
        if (q->Data().groupFooters == GroupFootersMode::Invisible)
            return false;
        for (int i = 0; i < q->Data().ColumnCount(); ++i)
            if (q->Data().Column(i).groupKind != SummaryKind::None)
                return true;
        return false;
    }
    // The detail rows of each master data row, looked up once until the master's values or
    // the detail rows change (a tree asks for every row whenever it lays out).
    mutable std::vector<const std::vector<int> *> detailOfRow;
    mutable quint64 detailGeneration = 0;
    mutable int detailMasterField = -1;
    void forgetDetailOfRows() { detailOfRow.clear(); }
    const std::vector<int> *detailOf(int position) const {
        static const std::vector<int> unknown, none;
        if (!detailVisible || !detailClone || masterKeyField.isEmpty())
            return nullptr;
        const GridViewData &dd = q->Data();
        DataSet *ds = dd.dataSet();
        if (!ds || position < 0 || position >= dd.RowCount())
            return nullptr;
        const size_t rows = size_t(ds->RecordCount());
        if (detailOfRow.size() != rows || detailGeneration != dd.DataGeneration()) {
            detailOfRow.assign(rows, &unknown);
            detailGeneration = dd.DataGeneration();
            Field *f = ds->FindField(masterKeyField);
            detailMasterField = f ? f->Index() : -1;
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
    void placeQuickButton();
    // autoWidth: the columns share the width in the proportions of their widths; date and
    // time columns keep the width of their values, the others give way first.
    void shareWidths();
    int valueWidth(int column) const; // 0: the column may shrink as far as the header lets it
    // A header dragged onto the group box groups by its column instead of moving it.
    int headerDragColumn = -1;        // data column of the section pressed, -1
    QPoint headerPressPos;            // in the header's viewport
    bool overGroupBox(const QPoint &globalPos) const;
    void markGroupBox(bool on);
};

int GridTableViewPrivate::rowHeight() const { return fontHeight() + 6; }

int GridTableViewPrivate::fontHeight() const {
    if (cachedFontHeight < 0)
        cachedFontHeight = q->fontMetrics().height();
    return cachedFontHeight;
}

int GridTableViewPrivate::previewLines(int position) const {
    if (!q->Data().previewVisible || q->Data().previewColumn.isEmpty())
        return 0;
    const int lines = q->Data().PreviewLineCount(position);
    return lines == 0 ? 0 : std::min(std::max(1, q->Data().previewMaxLines), lines);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column < 0 || column >= int(cols.size()))
        return {};
    const GridViewData &d = p->d();
    if (!parent.isValid()) {
        if (d.GroupCount() > 0) {
            if (row >= int(d.TopGroups().size()))
                return {};
            return createIndex(row, column, makeId(KGroup, quintptr(d.TopGroups()[size_t(row)])));
        }
        if (row >= d.RowCount())
            return {};
        return createIndex(row, column, makeId(KData, quintptr(row)));
    }
    switch (kindOf(parent)) {
    case KGroup: {
        const int gi = payloadOf(parent);
        const GridGroup &g = d.Group(gi);
        const int n = g.children.empty() ? g.rowCount() : int(g.children.size());
        if (row < n)
            return g.children.empty() ? createIndex(row, column, makeId(KData, quintptr(g.first + row)))
                                      : createIndex(row, column, makeId(KGroup, quintptr(g.children[size_t(row)])));
        if (row == n && p->hasGroupFooter())
            return createIndex(row, column, makeId(KGroupFooter, quintptr(gi)));
        return {};
    }
    case KData:
        if (row == 0 && p->detailOf(payloadOf(parent)))
            return createIndex(0, column, makeId(KDetail, quintptr(payloadOf(parent))));
        return {};
    default:
        return {};
    }
}

QModelIndex GridModel::parent(const QModelIndex &child) const {
    const GridViewData &d = p->d();
    switch (kindOf(child)) {
    case KGroup: {
        const int parent = d.Group(payloadOf(child)).parent;
        return parent < 0 ? QModelIndex() : createIndex(d.Group(parent).indexInParent, 0, makeId(KGroup, quintptr(parent)));
    }
    case KData: {
        const int leaf = d.LeafGroupOf(payloadOf(child));
        return leaf < 0 ? QModelIndex() : createIndex(d.Group(leaf).indexInParent, 0, makeId(KGroup, quintptr(leaf)));
    }
    case KGroupFooter: {
        const int gi = payloadOf(child);
        return createIndex(d.Group(gi).indexInParent, 0, makeId(KGroup, quintptr(gi)));
    }
    case KDetail:
        return indexOfPosition(payloadOf(child));
    default:
        return {};
    }
}

int GridModel::rowCount(const QModelIndex &parent) const {
    const GridViewData &d = p->d();
    if (!parent.isValid())
        return d.GroupCount() > 0 ? int(d.TopGroups().size()) : d.RowCount();
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case KGroup: {
        const GridGroup &g = d.Group(payloadOf(parent));
        return (g.children.empty() ? g.rowCount() : int(g.children.size())) + (p->hasGroupFooter() ? 1 : 0);
    }
    case KData:
        return p->detailOf(payloadOf(parent)) ? 1 : 0;
    default:
        return 0;
    }
}

QModelIndex GridModel::indexOfGroup(int g) const {
    if (g < 0 || g >= p->d().GroupCount())
        return {};
    return createIndex(p->d().Group(g).indexInParent, 0, makeId(KGroup, quintptr(g)));
}

QModelIndex GridModel::indexOfPosition(int position) const {
    const GridViewData &d = p->d();
    if (position < 0 || position >= d.RowCount())
        return {};
    const int leaf = d.LeafGroupOf(position);
    const int row = leaf < 0 ? position : position - d.Group(leaf).first;
    return createIndex(row, 0, makeId(KData, quintptr(position)));
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.column() >= int(cols.size()))
        return {};
    const GridViewData &d = p->d();
    const int col = cols[size_t(index.column())];
    const Kind k = kindOf(index);
    switch (role) {
    case Qt::DisplayRole:
        if (k == KData)
            return d.CellText(payloadOf(index), col);
        if (k == KGroup)
            return index.column() == 0 ? d.GroupRowText(d.Group(payloadOf(index))) : QVariant();
        if (k == KGroupFooter)
            return d.SummaryText(col, false, &d.Group(payloadOf(index)));
        return {};
    case Qt::TextAlignmentRole:
        return int(d.Column(col).alignment | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (k == KData) {
            QColor bg = p->style().background, fg = p->style().text;
            if (d.OnGetContentStyle)
                d.OnGetContentStyle(d.DataRowAt(payloadOf(index)), d.Column(col), bg, fg);
            return role == Qt::BackgroundRole ? bg : fg;
        }
        if (k == KGroupFooter)
            return role == Qt::BackgroundRole ? p->style().footerBackground : p->style().footerText;
        return {};
    case Qt::ToolTipRole:
        if (k == KData)
            return d.CellText(payloadOf(index), col);
        return {};
    case Qt::EditRole:
        // The value as formatted, without the texts a column shows in its place.
        if (k == KData)
            return d.CellTextOfDataRow(d.DataRowAt(payloadOf(index)), col, false);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (kindOf(index) != KData)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < int(cols.size()) && p->q->CellEditable(cols[size_t(index.column())]))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if ((role != Qt::EditRole && role != kCellValueRole) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = p->d().DataRowAt(payloadOf(index));
    const int column = cols[size_t(index.column())];
    return role == Qt::EditRole ? p->q->SetCellText(row, column, value.toString()) : p->q->SetCellValue(row, column, value);
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(cols.size()))
        return {};
    const GridColumn &c = p->d().Column(cols[size_t(section)]);
    if (role == Qt::DisplayRole)
        return c.showCaption ? c.caption : QString();
    if (role == Qt::TextAlignmentRole)
        return int(c.alignment | Qt::AlignVCenter);
    return {};
}

// ---- delegate -------------------------------------------------------------------------------------------------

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
        QRect textRect(option.rect.left() + 4, option.rect.top(), option.rect.width() - 8, h);
        pt->setPen(fg);
        QFont f = option.font;
        if (kindOf(index) == KGroupFooter)
            f.setItalic(true);
        pt->setFont(f);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        pt->drawText(textRect, align, QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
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
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
        // As a tree view's own header.
        setSectionsMovable(true);
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        int room = sectionSize(logicalIndex) - 4;
        if (option->sortIndicator != QStyleOptionHeader::None)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + 4;
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(0, room));
    }
};

class GridTree : public QTreeView {
public:
    GridTree(GridTableViewPrivate *p, QWidget *parent) : QTreeView(parent), p(p) {}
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

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    if (kindOf(index) != KData || index.column() >= int(p->model->cols.size()))
        return nullptr;
    const int column = p->model->cols[size_t(index.column())];
    const GridColumn &c = p->d().Column(column);
    DataSet *ds = p->d().dataSet();
    QWidget *editor = CreateCellEditor(c, ds && c.fieldIndex >= 0 ? ds->Fields(c.fieldIndex) : nullptr, parent);
    editor->setObjectName(c.name + QStringLiteral("Editor"));
    p->editor = editor;
    p->editorRow = p->d().DataRowAt(payloadOf(index));
    p->editorColumn = column;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    DataSet *ds = p->d().dataSet();
    const GridColumn &c = p->d().Column(p->editorColumn);
    QVariant value;
    if (ds && c.fieldIndex >= 0 && p->editorRow >= 0 && p->editorRow < ds->RecordCount())
        value = ds->ValueAt(p->editorRow, c.fieldIndex);
    SetCellEditorValue(editor, value, index.data(Qt::EditRole).toString());
    p->editorInitial = CellEditorValue(editor);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const {
    // An editor left as it opened writes nothing (a row added empty stays untouched).
    const QVariant value = CellEditorValue(editor);
    if (p->editorRow < 0 || value == p->editorInitial)
        return;
    p->pendingValue = value;
    p->pendingRow = p->editorRow;
    p->pendingColumn = p->editorColumn;
    p->pendingText = CellEditorWritesText(editor);
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    p->editorRow = p->editorColumn = -1;
    QStyledItemDelegate::destroyEditor(editor, index);
    if (p->pendingRow >= 0) {
        const int row = p->pendingRow;
        p->pendingRow = -1;
        if (p->pendingText)
            p->q->SetCellText(row, p->pendingColumn, p->pendingValue.toString());
        else
            p->q->SetCellValue(row, p->pendingColumn, p->pendingValue);
    }
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(editor);
    if (w && e->type() == QEvent::KeyPress && p->d().editing) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if ((tab || key == Qt::Key_Return || key == Qt::Key_Enter) && !CellEditorListOpen(w)) {
            const int row = p->editorRow, column = p->editorColumn;
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            // Once the written row is shown again.
            QPointer<GridTableView> view(p->q);
            GridTableViewPrivate *d = p;
            QTimer::singleShot(0, p->q, [view, d, row, column, key] {
                if (view)
                    d->editNextCell(row, column, key == Qt::Key_Backtab);
            });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, e);
}

std::vector<int> GridTableViewPrivate::editableColumns() const {
    std::vector<int> out;
    QHeaderView *h = tree->header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && logical < int(model->cols.size()) && q->CellEditable(model->cols[size_t(logical)]))
            out.push_back(model->cols[size_t(logical)]);
    }
    return out;
}

void GridTableViewPrivate::editNextCell(int dataRow, int column, bool backward) {
    const std::vector<int> columns = editableColumns();
    const auto at = std::find(columns.begin(), columns.end(), column);
    if (columns.empty() || at == columns.end())
        return;
    int position = d().PositionOfDataRow(dataRow);
    int next = int(at - columns.begin()) + (backward ? -1 : 1);
    if (next < 0 || next >= int(columns.size())) {
        position += backward ? -1 : 1;
        next = backward ? int(columns.size()) - 1 : 0;
    }
    // Past the last cell the focus stays where it is.
    if (position < 0 || position >= d().RowCount())
        return;
    q->EditCell(d().DataRowAt(position), columns[size_t(next)]);
}

// ---- band header and footer ---------------------------------------------------------------------------------

int GridTableViewPrivate::sectionX(int modelColumn) const {
    return tree->x() + tree->viewport()->x() + tree->header()->sectionViewportPosition(modelColumn);
}
int GridTableViewPrivate::sectionWidth(int modelColumn) const { return tree->header()->sectionSize(modelColumn); }

int GridTableViewPrivate::columnAtX(int x) const {
    const int logical = tree->header()->logicalIndexAt(x - tree->x() - tree->viewport()->x());
    return logical < 0 || logical >= int(model->cols.size()) ? -1 : model->cols[size_t(logical)];
}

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

void GridTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        p->bands->update();
        p->footer->update();
    }
}

// ---- menus --------------------------------------------------------------------------------------------------

void GridTableViewPrivate::footerMenu(int column, const QPoint &globalPos) {
    GridColumn &c = d().Column(column);
    if (q->OnFooterMenu && q->OnFooterMenu(&c, false, globalPos))
        return;
    QMenu m;
    const struct { const char *text; SummaryKind kind; } items[] = {
        {"Sum", SummaryKind::Sum}, {"Min", SummaryKind::Min}, {"Max", SummaryKind::Max},
        {"Count", SummaryKind::Count}, {"Average", SummaryKind::Average}, {"None", SummaryKind::None}};
    for (const auto &it : items) {
        QAction *a = m.addAction(QString::fromLatin1(it.text));
        a->setCheckable(true);
        a->setChecked(c.footerKind == it.kind && it.kind != SummaryKind::None);
        const bool numeric = d().IsNumericColumn(column);
        a->setEnabled(numeric || it.kind == SummaryKind::Count || it.kind == SummaryKind::None ||
                      it.kind == SummaryKind::Min || it.kind == SummaryKind::Max);
        const SummaryKind kind = it.kind;
        QObject::connect(a, &QAction::triggered, q, [this, column, kind] {
            d().Column(column).footerKind = kind;
            q->Refresh();
        });
    }
    m.exec(globalPos);
}

void GridTableViewPrivate::filterMenu(int column, QMenu *menu) {
    GridColumn &c = d().Column(column);
    menu->addAction(QStringLiteral("(All)"), q, [this, column] {
        d().RemoveColumnFilter(column);
        q->Refresh();
        emit q->filterChanged();
    });
    menu->addAction(QStringLiteral("(Custom...)"), q, [this, column] { q->ShowCustomFilter(column); });
    if (d().OnGetFilterValues) {
        const QStringList extra = d().OnGetFilterValues(c);
        for (const QString &e : extra)
            menu->addAction(e, q, [this, column, e] {
                if (d().OnFilterValueChosen && d().OnFilterValueChosen(d().Column(column), e)) {
                    q->Refresh();
                    emit q->filterChanged();
                }
            });
    }
    if (!c.mruFilterValues.isEmpty()) {
        menu->addSection(QStringLiteral("Recent"));
        for (const QString &v : c.mruFilterValues)
            menu->addAction(v, q, [this, column, v] {
                d().SetColumnFilter(column, {v});
                q->Refresh();
                emit q->filterChanged();
            });
    }
    menu->addSeparator();
    const QStringList values = d().DistinctDisplayValues(column, 200);
    for (const QString &v : values) {
        menu->addAction(v.isEmpty() ? QStringLiteral("(Blanks)") : v, q, [this, column, v] {
            d().SetColumnFilter(column, {v});
            q->Refresh();
            emit q->filterChanged();
        });
    }
}

void GridTableViewPrivate::headerMenu(int logical, const QPoint &globalPos) {
    if (logical < 0 || logical >= int(model->cols.size()))
        return;
    const int column = model->cols[size_t(logical)];
    GridColumn &c = d().Column(column);
    QMenu m;
    if (c.allowSort) {
        m.addAction(QStringLiteral("Sort Ascending"), q, [this, column] {
            d().SetSort(column, SortOrder::Ascending);
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addAction(QStringLiteral("Sort Descending"), q, [this, column] {
            d().SetSort(column, SortOrder::Descending);
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addAction(QStringLiteral("Clear Sorting"), q, [this] {
            d().ClearSorting();
            q->Refresh();
            emit q->sortingChanged();
        });
        m.addSeparator();
    }
    if (c.allowGroup) {
        if (c.groupIndex < 0)
            m.addAction(QStringLiteral("Group By This Column"), q, [this, column] {
                d().GroupBy(column);
                q->Refresh();
            });
        else
            m.addAction(QStringLiteral("Remove From Grouping"), q, [this, column] {
                d().Ungroup(column);
                q->Refresh();
            });
    }
    if (d().GroupCount() > 0 || !d().GroupedColumns().empty())
        m.addAction(QStringLiteral("Clear Grouping"), q, [this] {
            d().ClearGrouping();
            q->Refresh();
        });
    QAction *box = m.addAction(QStringLiteral("Group By Box"), q, [this] {
        d().groupByBox = !d().groupByBox;
        updateChrome();
    });
    box->setCheckable(true);
    box->setChecked(d().groupByBox);
    QAction *foot = m.addAction(QStringLiteral("Footer"), q, [this] {
        d().footerVisible = !d().footerVisible;
        q->Refresh();
    });
    foot->setCheckable(true);
    foot->setChecked(d().footerVisible);
    m.addSeparator();
    if (c.allowFilter)
        filterMenu(column, m.addMenu(QStringLiteral("Filter")));
    m.addSeparator();
    if (c.allowHide)
        m.addAction(QStringLiteral("Remove This Column"), q, [this, column] {
            d().Column(column).visible = false;
            q->Refresh();
        });
    m.addAction(QStringLiteral("Field Chooser..."), q, [this] { q->ShowCustomization(); });
    m.addAction(QStringLiteral("Best Fit"), q, [this, column] { q->BestFit(column); });
    m.addAction(QStringLiteral("Best Fit (all columns)"), q, [this] { q->BestFit(-1); });
    m.exec(globalPos);
}

// The list of recently used filters. Delete removes the highlighted entry (when the
// owner's hook agrees); with one entry left the list closes, else it is laid out again.
class MruMenu : public QMenu {
public:
    MruMenu(GridTableViewPrivate *p) : p(p) { fill(); }
    void fill() {
        clear();
        const std::vector<GridFilter> mru = p->d().mruFilters();
        for (size_t i = 0; i < mru.size(); ++i) {
            QAction *a = addAction(p->d().FilterText(mru[i]));
            a->setData(int(i));
            const GridFilter f = mru[i];
            QObject::connect(a, &QAction::triggered, p->q, [this, f] {
                p->d().SetFilter(f, true);
                p->q->Refresh();
                emit p->q->filterChanged();
            });
        }
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() != Qt::Key_Delete || !activeAction()) {
            QMenu::keyPressEvent(e);
            return;
        }
        const int i = activeAction()->data().toInt();
        if (p->q->OnDeleteMRUFilter && !p->q->OnDeleteMRUFilter(i))
            return;
        std::vector<GridFilter> &mru = p->d().mruFilters();
        if (i >= 0 && i < int(mru.size()))
            mru.erase(mru.begin() + i);
        if (mru.size() <= 1)
            close();
        else
            fill();
    }

private:
    GridTableViewPrivate *p;
};

void GridTableViewPrivate::mruMenu() {
    MruMenu m(this);
    m.exec(filterMru->mapToGlobal(QPoint(0, filterMru->height())));
    updateChrome();
}

// ---- detail ------------------------------------------------------------------------------------------------------

void GridTableViewPrivate::rebuildDetailRows() {
    forgetDetailOfRows();
    detailRows.clear();
    if (!detailClone || !detailClone->Active())
        return;
    Field *f = detailClone->FindField(detailKeyField);
    if (!f)
        return;
    const int n = detailClone->RecordCount();
    const FieldType type = f->DataType();
    detailRows.numeric = type == FieldType::Integer || type == FieldType::LargeInt;
    for (int r = 0; r < n; ++r) {
        const QVariant key = detailClone->ValueAt(r, f->Index());
        if (!detailRows.numeric)
            detailRows.byText[key.toString()].push_back(r);
        else if (!key.isValid() || key.isNull())
            detailRows.nullKey.push_back(r);
        else
            detailRows.byNumber[key.toLongLong()].push_back(r);
    }
    detailData.InvalidateData();
}

std::vector<int> GridTableViewPrivate::detailEdges(const QRect &r, const std::vector<int> &cols) const {
    int total = 0;
    for (int c : cols)
        total += detailData.Column(c).width;
    const double scale = detailData.autoWidth && total > 0 ? double(r.width()) / total : 1.0;
    std::vector<int> xs;
    int x = r.left();
    for (int c : cols) {
        xs.push_back(x);
        x += int(detailData.Column(c).width * scale);
    }
    xs.push_back(x);
    return xs;
}

void GridTableViewPrivate::detailFooterMenu(const QRect &area, int position, const QPoint &pos, const QPoint &globalPos) {
    const std::vector<int> *rows = detailOf(position);
    if (!rows || !detailData.footerVisible)
        return;
    const QRect r = area.adjusted(2, 2, -2, -4);
    const int h = rowHeight();
    const int footerTop = r.top() + (int(rows->size()) + 1) * h;
    if (pos.y() < footerTop || pos.y() >= footerTop + h)
        return;
    const std::vector<int> cols = detailData.VisibleColumns();
    const std::vector<int> xs = detailEdges(r, cols);
    for (size_t i = 0; i < cols.size(); ++i) {
        if (pos.x() < xs[i] || pos.x() >= xs[i + 1])
            continue;
        GridColumn &c = detailData.Column(cols[i]);
        if (q->OnFooterMenu && q->OnFooterMenu(&c, true, globalPos))
            return;
        QMenu m;
        for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max, SummaryKind::Count,
                                 SummaryKind::Average, SummaryKind::None}) {
            QString text = SummaryKindName(kind);
            text[0] = text[0].toUpper();
            QAction *a = m.addAction(text);
            a->setCheckable(true);
            a->setChecked(c.footerKind == kind && kind != SummaryKind::None);
            QObject::connect(a, &QAction::triggered, q, [this, &c, kind] {
                c.footerKind = kind;
                tree->viewport()->update();
            });
        }
        m.exec(globalPos);
        return;
    }
}

void GridTableViewPrivate::paintDetail(QPainter *pt, const QRect &area, int position) {
    const std::vector<int> *rows = detailOf(position);
    const GridStyle &s = style();
    QRect r = area.adjusted(2, 2, -2, -4);
    pt->fillRect(area, s.background);
    if (!rows)
        return;
    const std::vector<int> cols = detailData.VisibleColumns();
    if (cols.empty())
        return;
    const int h = rowHeight();
    const std::vector<int> xs = detailEdges(r, cols);
    const int x = xs.back();
    auto rowLine = [&](int y, const std::function<QString(int)> &text, const QColor &bg, const QColor &fg, bool italic) {
        pt->fillRect(QRect(r.left(), y, x - r.left(), h), bg);
        QFont f = pt->font();
        f.setItalic(italic);
        pt->setFont(f);
        for (size_t i = 0; i < cols.size(); ++i) {
            QRect cr(xs[i] + 3, y, xs[i + 1] - xs[i] - 6, h);
            pt->setPen(fg);
            pt->drawText(cr, int(detailData.Column(cols[i]).alignment | Qt::AlignVCenter),
                         pt->fontMetrics().elidedText(text(cols[i]), Qt::ElideRight, cr.width()));
        }
        if (detailData.gridLines == GridLines::Both || detailData.gridLines == GridLines::Horizontal) {
            pt->setPen(s.gridLine);
            pt->drawLine(r.left(), y + h - 1, x, y + h - 1);
        }
    };
    int y = r.top();
    rowLine(y, [&](int c) { return detailData.Column(c).caption; }, s.headerBackground, s.headerText, false);
    y += h;
    for (int dr : *rows) {
        rowLine(y, [&](int c) { return detailData.CellTextOfDataRow(dr, c); }, s.background, s.text, false);
        y += h;
    }
    if (detailData.footerVisible) {
        rowLine(y, [&](int c) {
            const GridColumn &col = detailData.Column(c);
            if (col.footerKind == SummaryKind::None)
                return QString();
            const QVariant v = detailData.SummaryOfRows(c, col.footerKind, rows->data(), int(rows->size()));
            QString t = detailData.FormatSummary(col, col.footerKind, v, col.footerFormat);
            if (detailData.OnGetSummaryText)
                detailData.OnGetSummaryText(col, col.footerKind, v, nullptr, t);
            return t;
        }, s.footerBackground, s.footerText, true);
    }
    // A frame only: the brush may still be the expand box's.
    pt->setPen(s.cardBorder);
    pt->setBrush(Qt::NoBrush);
    pt->drawRect(QRect(r.left(), r.top(), x - r.left(), y + (detailData.footerVisible ? h : 0) - r.top()).adjusted(0, 0, -1, -1));
}

// ---- applying the definition ------------------------------------------------------------------------------------

void GridTableViewPrivate::applyHeader() {
    QHeaderView *h = tree->header();
    applying = true;
    const GridViewData &dd = d();
    for (size_t mc = 0; mc < model->cols.size(); ++mc) {
        const GridColumn &c = dd.Column(model->cols[mc]);
        h->setSectionResizeMode(int(mc), dd.autoWidth ? QHeaderView::Fixed
                                                      : (c.allowResize ? QHeaderView::Interactive : QHeaderView::Fixed));
        if (!dd.autoWidth)
            h->resizeSection(int(mc), c.width);
    }
    h->setStretchLastSection(false);
    h->setVisible(dd.columnHeaders);
    // The sort indicator shows the first sorted column.
    const std::vector<int> sorted = const_cast<GridViewData &>(dd).SortedColumns();
    int indicator = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (!sorted.empty())
        for (size_t mc = 0; mc < model->cols.size(); ++mc)
            if (model->cols[mc] == sorted.front()) {
                indicator = int(mc);
                order = dd.Column(sorted.front()).sortOrder == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
            }
    h->setSortIndicatorShown(indicator >= 0);
    h->setSortIndicator(indicator, order);
    applying = false;
    shareWidths();
}

int GridTableViewPrivate::valueWidth(int column) const {
    const GridViewData &dd = q->Data();
    const GridColumn &c = dd.Column(column);
    if (!dd.IsDateColumn(column) || c.OnGetPicture)
        return 0;
    const QFontMetrics fm = tree->fontMetrics();
    int widest = 0;
    const Field *field = dd.dataSet() && c.fieldIndex >= 0 ? dd.dataSet()->Fields(c.fieldIndex) : nullptr;
    const QString pattern = !c.displayFormat.isEmpty() ? c.displayFormat : (field ? field->DisplayFormat() : QString());
    if (!pattern.isEmpty() && !c.OnGetDisplayText) {
        // Wide digits, the longest English day and month names, an evening hour.
        widest = fm.horizontalAdvance(FormatDateTime(pattern, EncodeDateTime(2000, 9, 27, 22, 58, 58, 0)));
    } else {
        // The texts themselves: durations grow past 24 hours.
        const int rows = std::min(dd.RowCount(), 1000);
        for (int pos = 0; pos < rows; ++pos)
            widest = std::max(widest, fm.horizontalAdvance(dd.CellText(pos, column)));
    }
    // The cell's text margins (see the delegate), and a pixel to spare.
    return widest > 0 ? widest + 10 : 0;
}

void GridTableViewPrivate::shareWidths() {
    const GridViewData &dd = d();
    const int space = tree->viewport()->width();
    const size_t n = model->cols.size();
    int total = 0;
    for (int c : model->cols)
        total += std::max(0, dd.Column(c).width);
    if (!dd.autoWidth || total <= 0 || space <= 0)
        return;
    // The columns keep their own widths; the sections take their shares of the space. A date
    // or time column never gets less than its values need: it keeps that much, and the rest
    // is shared again among the others.
    QHeaderView *h = tree->header();
    std::vector<int> keep(n, 0);
    for (size_t mc = 0; mc < n; ++mc) {
        keep[mc] = valueWidth(model->cols[mc]);
        if (mc == 0 && keep[mc] > 0 && tree->rootIsDecorated())
            keep[mc] += tree->indentation() * int(1 + dd.GroupedColumns().size());
    }
    std::vector<bool> fixed(n, false);
    std::vector<int> share(n, 0);
    for (bool again = true; again;) {
        again = false;
        int freeSpace = space;
        qint64 freeTotal = 0;
        for (size_t mc = 0; mc < n; ++mc) {
            if (fixed[mc])
                freeSpace -= keep[mc];
            else
                freeTotal += std::max(0, dd.Column(model->cols[mc]).width);
        }
        int used = 0;
        size_t lastFree = n;
        for (size_t mc = 0; mc < n; ++mc)
            if (!fixed[mc])
                lastFree = mc;
        for (size_t mc = 0; mc < n; ++mc) {
            if (fixed[mc]) {
                share[mc] = keep[mc];
                continue;
            }
            const int w = std::max(0, dd.Column(model->cols[mc]).width);
            share[mc] = mc == lastFree ? std::max(0, freeSpace - used)
                                       : (freeTotal > 0 ? int(qint64(std::max(0, freeSpace)) * w / freeTotal) : 0);
            used += share[mc];
        }
        for (size_t mc = 0; mc < n; ++mc)
            if (!fixed[mc] && keep[mc] > 0 && share[mc] < keep[mc]) {
                fixed[mc] = true;
                again = true;
            }
    }
    applying = true;
    for (size_t mc = 0; mc < n; ++mc)
        h->resizeSection(int(mc), std::max(share[mc], h->minimumSectionSize()));
    applying = false;
}

void GridTableViewPrivate::updateChrome() {
    GridViewData &dd = d();
    if (dd.headerHeight > 0) {
        tree->header()->setFixedHeight(dd.headerHeight);
        bands->setFixedHeight(dd.headerHeight);
    } else {
        tree->header()->setMinimumHeight(0);
        tree->header()->setMaximumHeight(QWIDGETSIZE_MAX);
        bands->setFixedHeight(rowHeight());
    }
    bands->setVisible(!dd.bands().empty() && dd.bandHeaders);
    bands->update();
    footer->setVisible(dd.footerVisible);
    footer->update();
    const bool hasFilter = !dd.Filter().isEmpty();
    filterPanel->setVisible(hasFilter || !dd.mruFilters().empty());
    filterActive->setEnabled(hasFilter);
    filterActive->blockSignals(true);
    filterActive->setChecked(hasFilter && dd.Filter().active);
    filterActive->blockSignals(false);
    filterLabel->setText(hasFilter ? dd.FilterText() : QString());
    filterMru->setEnabled(!dd.mruFilters().empty());
    groupBox->setVisible(dd.groupByBox);
    const std::vector<int> grouped = dd.GroupedColumns();
    if (grouped.empty()) {
        groupBox->setText(QStringLiteral("Drag a column header here to group by that column"));
    } else {
        QStringList names;
        for (int g : grouped)
            names << dd.Column(g).caption;
        groupBox->setText(QStringLiteral("Grouped by: ") + names.join(QStringLiteral(" > ")));
    }
    placeQuickButton();
}

void GridTableViewPrivate::placeQuickButton() {
    quickButton->setVisible(q->customizeColumnsButtons && d().columnHeaders);
    if (!quickButton->isVisible())
        return;
    // Over the indicator: the left end of the column header.
    q->layout()->activate();
    const QHeaderView *h = tree->header();
    quickButton->setGeometry(tree->x(), tree->y() + h->y(), q->IndicatorWidth(), std::max(h->height(), 8));
    quickButton->raise();
}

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

bool GridTableViewPrivate::overGroupBox(const QPoint &globalPos) const {
    return groupBox->isVisible() && groupBox->rect().contains(groupBox->mapFromGlobal(globalPos));
}

void GridTableViewPrivate::markGroupBox(bool on) {
    groupBox->setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

// ---- GridTableView --------------------------------------------------------------------------------------------

GridTableView::GridTableView(QWidget *parent) : GridView(parent), p(std::make_unique<GridTableViewPrivate>(this)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    p->groupBox = new QLabel(this);
    p->groupBox->setObjectName(QStringLiteral("GroupByBox"));
    p->groupBox->setMargin(6);
    p->groupBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p->groupBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu m;
        for (int g : Data().GroupedColumns())
            m.addAction(QStringLiteral("Remove %1 From Grouping").arg(Data().Column(g).caption), this, [this, g] {
                Data().Ungroup(g);
                Refresh();
            });
        if (!m.isEmpty())
            m.exec(p->groupBox->mapToGlobal(pos));
    });
    lay->addWidget(p->groupBox);

    p->model = new GridModel(p.get());
    p->tree = new GridTree(p.get(), this);
    p->tree->setHeader(new GridHeader(p->tree));
    p->bands = new GridBandHeader(p.get(), this);
    lay->addWidget(p->bands);
    p->tree->setModel(p->model);
    p->tree->setItemDelegate(new GridDelegate(p.get(), p->tree));
    p->tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p->tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Views that edit: typing, F2 or a click on a cell of the focused row opens its editor.
    p->tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                             QAbstractItemView::SelectedClicked);
    p->tree->setAllColumnsShowFocus(true);
    p->tree->setExpandsOnDoubleClick(false);
    p->tree->setUniformRowHeights(true);
    p->tree->setIndentation(16);
    p->tree->header()->setSectionsMovable(true);
    p->tree->header()->setSectionsClickable(true);
    p->tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(p->tree, 1);

    p->footer = new GridFooterBar(p.get(), this);
    lay->addWidget(p->footer);

    p->quickButton = new QToolButton(this);
    p->quickButton->setObjectName(QStringLiteral("btnQuickCustomization"));
    p->quickButton->setText(QStringLiteral("+"));
    p->quickButton->setToolTip(QStringLiteral("Customise Columns"));
    p->quickButton->setAutoRaise(true);
    p->quickButton->setVisible(false);
    connect(p->quickButton, &QToolButton::clicked, this, [this] { ShowQuickCustomization(); });
    p->tree->header()->setTextElideMode(Qt::ElideRight);

    p->filterPanel = new QWidget(this);
    auto *fl = new QHBoxLayout(p->filterPanel);
    fl->setContentsMargins(4, 2, 4, 2);
    auto *clear = new QToolButton(p->filterPanel);
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Clear Filter"));
    p->filterActive = new QCheckBox(p->filterPanel);
    p->filterLabel = new QLabel(p->filterPanel);
    p->filterMru = new QToolButton(p->filterPanel);
    p->filterMru->setText(QStringLiteral("v"));
    p->filterMru->setToolTip(QStringLiteral("Recently used filters"));
    p->filterCustomize = new QPushButton(QStringLiteral("Customize..."), p->filterPanel);
    fl->addWidget(clear);
    fl->addWidget(p->filterActive);
    fl->addWidget(p->filterLabel, 1);
    fl->addWidget(p->filterMru);
    fl->addWidget(p->filterCustomize);
    lay->addWidget(p->filterPanel);

    connect(clear, &QToolButton::clicked, this, [this] {
        Data().ClearFilter();
        Refresh();
        emit filterChanged();
    });
    connect(p->filterActive, &QCheckBox::toggled, this, [this](bool on) {
        GridFilter f = Data().Filter();
        f.active = on;
        Data().SetFilter(f, false);
        Refresh();
        emit filterChanged();
    });
    connect(p->filterMru, &QToolButton::clicked, this, [this] { p->mruMenu(); });
    connect(p->filterCustomize, &QPushButton::clicked, this, [this] { ShowCustomization(); });

    QHeaderView *h = p->tree->header();
    auto *headerDrag = new GridHeaderDrag(p.get(), this);
    h->viewport()->installEventFilter(headerDrag);
    connect(h, &QHeaderView::sectionClicked, this, [this, headerDrag](int logical) {
        if (headerDrag->suppressClick || logical < 0 || logical >= int(p->model->cols.size()))
            return;
        const int col = p->model->cols[size_t(logical)];
        if (!Data().Column(col).allowSort)
            return;
        const SortOrder next = Data().Column(col).sortOrder == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
        Data().SetSort(col, next, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        Refresh();
        emit sortingChanged();
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!p->applying && logical >= 0 && logical < int(p->model->cols.size()))
            Data().Column(p->model->cols[size_t(logical)]).width = size;
        p->bands->update();
        p->footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (p->applying)
            return;
        // Take the new visual order into the column list; a column moved next to columns
        // of another band joins that band.
        QHeaderView *hv = p->tree->header();
        std::vector<QString> order;
        for (int v = 0; v < hv->count(); ++v)
            order.push_back(Data().Column(p->model->cols[size_t(hv->logicalIndex(v))]).name);
        for (size_t i = 0; i < order.size(); ++i) {
            GridColumn *c = Data().ColumnByName(order[i]);
            const GridColumn *left = i > 0 ? Data().ColumnByName(order[i - 1]) : nullptr;
            const GridColumn *right = i + 1 < order.size() ? Data().ColumnByName(order[i + 1]) : nullptr;
            if (left && right && left->bandId == right->bandId)
                c->bandId = left->bandId;
        }
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const int a = Data().ColumnIndex(order[i]);
            const int b = Data().ColumnIndex(order[i + 1]);
            if (b < a)
                Data().MoveColumn(b, a);
        }
        p->applying = true;
        for (int v = 0; v < hv->count(); ++v)
            if (hv->logicalIndex(v) != v)
                hv->moveSection(hv->visualIndex(v), v);
        p->applying = false;
        Refresh();
    });
    connect(h, &QWidget::customContextMenuRequested, this,
            [this, h](const QPoint &pos) { p->headerMenu(h->logicalIndexAt(pos), h->mapToGlobal(pos)); });
    connect(p->tree, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (kindOf(i) == KGroup)
            Data().SetGroupExpanded(payloadOf(i), true);
    });
    connect(p->tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (kindOf(i) == KGroup)
            Data().SetGroupExpanded(payloadOf(i), false);
    });
    connect(p->tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(); });
    connect(p->tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (kindOf(cur) == KData && !m_syncing)
            moveCursorTo(Data().DataRowAt(payloadOf(cur)));
    });
    p->updateChrome();
}

GridTableView::~GridTableView() {
    disconnect(p->detailConn1);
    disconnect(p->detailConn2);
}

QWidget *GridTableView::TreeWidget() const { return p->tree; }
QWidget *GridTableView::FooterWidget() const { return p->footer; }
QWidget *GridTableView::BandHeaderWidget() const { return p->bands; }
QWidget *GridTableView::FilterPanel() const { return p->filterPanel; }
QWidget *GridTableView::FilterCustomizeButton() const { return p->filterCustomize; }
QWidget *GridTableView::FilterMRUButton() const { return p->filterMru; }
QWidget *GridTableView::QuickCustomizationButton() const { return p->quickButton; }
int GridTableView::IndicatorWidth() const { return 16; }
int GridTableView::BandHeaderHeight() const { return p->bands->isVisibleTo(this) ? p->bands->height() : 0; }
int GridTableView::ColumnHeaderHeight() const { return p->tree->header()->isVisibleTo(this) ? p->tree->header()->height() : 0; }

void GridTableView::resizeEvent(QResizeEvent *e) {
    GridView::resizeEvent(e);
    p->placeQuickButton();
}

void GridTableView::SetQuickCustomization(bool on) {
    customizeColumnsButtons = on;
    p->placeQuickButton();
}
int GridTableView::RowHeight() const { return p->rowHeight(); }

void GridTableView::SetStyle(const GridStyle &s) {
    GridView::SetStyle(s);
    QPalette pal = p->tree->palette();
    pal.setColor(QPalette::Base, s.background);
    pal.setColor(QPalette::Text, s.text);
    pal.setColor(QPalette::Highlight, s.selection);
    pal.setColor(QPalette::HighlightedText, s.selectionText);
    p->tree->setPalette(pal);
    p->tree->viewport()->update();
    p->bands->update();
    p->footer->update();
}

void GridTableView::Refresh() {
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    p->cachedFontHeight = -1;
    const int focused = FocusedDataRow();
    const int focusedColumn = p->tree->currentIndex().column() >= 0 && p->tree->currentIndex().column() < int(p->model->cols.size())
        ? p->model->cols[size_t(p->tree->currentIndex().column())] : -1;
    const int scroll = p->tree->verticalScrollBar()->value();
    QSet<int> openDetails;
    for (int pos = 0; p->detailVisible && pos < Data().RowCount(); ++pos) {
        if (!p->detailOf(pos))
            continue;   // only a row with details can be open
        const QModelIndex i = p->model->indexOfPosition(pos);
        if (p->tree->isExpanded(i))
            openDetails.insert(Data().DataRowAt(pos));
    }
    p->model->reset([&] {
        Data().Rebuild();
        p->model->cols = Data().VisibleColumns();
    });
    const bool grouped = Data().GroupCount() > 0;
    p->tree->setRootIsDecorated(grouped || p->detailVisible);
    p->tree->setUniformRowHeights(!(Data().previewVisible || p->detailVisible || p->hasGroupFooter()));
    p->applyHeader();
    for (int g = 0; g < Data().GroupCount(); ++g)
        if (Data().Group(g).expanded)
            p->tree->setExpanded(p->model->indexOfGroup(g), true);
    for (int dr : openDetails) {
        const int pos = Data().PositionOfDataRow(dr);
        if (pos >= 0)
            p->tree->setExpanded(p->model->indexOfPosition(pos), true);
    }
    m_syncing = true;
    if (focused >= 0)
        FocusDataRow(focused, false);
    else if (DataSet *ds = Data().dataSet(); ds && ds->Active() && ds->RecNo() > 0)
        FocusDataRow(ds->RecNo() - 1, false);
    // An edited view keeps the cell it was on.
    if (Data().editing && focusedColumn >= 0)
        p->focusColumn(focusedColumn);
    m_syncing = false;
    p->tree->verticalScrollBar()->setValue(scroll);
    p->updateChrome();
}

void GridTableView::RefreshCaptions() {
    if (Updating()) {
        m_pendingRefresh = true;
        return;
    }
    if (!p->model->cols.empty())
        emit p->model->headerDataChanged(Qt::Horizontal, 0, int(p->model->cols.size()) - 1);
    p->bands->update();
    p->footer->update();
}

std::vector<int> GridTableView::SelectedDataRows() const {
    std::vector<int> out;
    const QModelIndexList rows = p->tree->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        if (kindOf(i) == KData)
            out.push_back(Data().DataRowAt(payloadOf(i)));
    std::sort(out.begin(), out.end());
    return out;
}

int GridTableView::FocusedDataRow() const {
    const QModelIndex cur = p->tree->currentIndex();
    if (kindOf(cur) != KData || payloadOf(cur) >= Data().RowCount())
        return -1;
    return Data().DataRowAt(payloadOf(cur));
}

void GridTableView::SelectAll() { p->tree->selectAll(); }

int GridTableView::SelectedRowCount() const {
    int n = 0;
    for (const QModelIndex &i : p->tree->selectionModel()->selectedRows())
        n += kindOf(i) == KData || kindOf(i) == KGroup;
    return n;
}

void GridTableView::SelectRows(const std::vector<int> &dataRows, const std::vector<int> &groups) {
    QItemSelection selection;
    auto add = [&selection](const QModelIndex &AIndex) {
        if (AIndex.isValid())
            selection.select(AIndex, AIndex);
    };
    for (int row : dataRows)
        if (const int pos = Data().PositionOfDataRow(row); pos >= 0)
            add(p->model->indexOfPosition(pos));
    for (int g : groups)
        if (g >= 0 && g < Data().GroupCount())
            add(p->model->indexOfGroup(g));
    p->tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridTableView::FocusDataRow(int dataRow, bool expandParents) {
    const int pos = Data().PositionOfDataRow(dataRow);
    if (pos < 0)
        return;
    QModelIndex i = p->model->indexOfPosition(pos);
    if (expandParents) {
        for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
            p->tree->setExpanded(up, true);
    } else {
        // A row inside a collapsed group: the outermost collapsed group takes the focus.
        for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
            if (!p->tree->isExpanded(up))
                i = up;
    }
    // A data row keeps the column the focus was in (the cell being typed into).
    const QModelIndex cur = p->tree->currentIndex();
    if (kindOf(i) == KData && kindOf(cur) == KData && cur.column() > 0)
        i = i.siblingAtColumn(cur.column());
    const bool was = m_syncing;
    m_syncing = true;
    // Scrolled there first: the tree measures rows from the top of the view to the row,
    // which is every row above it when the view is still at the top.
    p->tree->scrollTo(i);
    p->tree->setCurrentIndex(i);
    p->tree->scrollTo(i);
    m_syncing = was;
}

void GridTableView::onDataSetScrolled(int viewRow) { FocusDataRow(viewRow); }

bool GridTableViewPrivate::focusColumn(int column) {
    const QModelIndex cur = tree->currentIndex();
    const auto it = std::find(model->cols.begin(), model->cols.end(), column);
    if (kindOf(cur) != KData || it == model->cols.end())
        return false;
    tree->setCurrentIndex(cur.siblingAtColumn(int(it - model->cols.begin())));
    return true;
}

bool GridTableView::EditCell(int dataRow, int column) {
    PostEditor();
    FocusDataRow(dataRow);
    if (FocusedDataRow() != dataRow || !p->focusColumn(column))
        return false;
    p->tree->setFocus();
    if (!(p->tree->currentIndex().flags() & Qt::ItemIsEditable))
        return false;
    p->tree->edit(p->tree->currentIndex());
    if (!Editing())
        return false;
    p->editor->setFocus();
    return true;
}

bool GridTableView::ShowEditor(int column) {
    if (column < 0) {
        const QModelIndex cur = p->tree->currentIndex();
        if (kindOf(cur) == KData && cur.column() < int(p->model->cols.size()) && CellEditable(p->model->cols[size_t(cur.column())]))
            column = p->model->cols[size_t(cur.column())];
        else if (const std::vector<int> editable = p->editableColumns(); !editable.empty())
            column = editable.front();
    }
    return column >= 0 && EditCell(FocusedDataRow(), column);
}

bool GridTableView::Editing() const { return p->editor && p->editorColumn >= 0; }

QWidget *GridTableView::ActiveEditor() const { return Editing() ? p->editor.data() : nullptr; }

int GridTableView::EditingColumn() const { return Editing() ? p->editorColumn : -1; }

void GridTableView::PostEditor() {
    if (!Editing())
        return;
    QWidget *editor = p->editor;
    auto *delegate = p->tree->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTableView::CancelEditor() {
    if (Editing())
        emit p->tree->itemDelegate()->closeEditor(p->editor, QAbstractItemDelegate::RevertModelCache);
}

int GridTableView::AppendRow(bool atEnd) {
    DataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    PostEditor();
    // One untouched row at a time: the previous one goes.
    DropUntouchedRow();
    try {
        // Before the focused row, which is the current one unless the cursor moved alone.
        const int focused = FocusedDataRow();
        if (!atEnd && focused >= 0 && ds->RecNo() != focused + 1)
            ds->SetRecNo(focused + 1);
        if (atEnd || ds->IsEmpty())
            ds->Append();
        else
            ds->Insert();
        ds->Post();
    } catch (const std::exception &e) {
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        if (OnEditError)
            OnEditError(QString::fromUtf8(e.what()));
        return -1;
    }
    const int row = ds->RecNo() - 1;
    m_untouched = ds->GetBookmark();
    // Rows added, removed or reloaded by anyone else: the row is no longer known.
    disconnect(p->untouchedWatch);
    p->untouchedWatch = connect(ds, &DataSet::dataChanged, this, [this] { m_untouched = -1; });
    Refresh();
    FocusDataRow(row);
    if (const std::vector<int> editable = p->editableColumns(); !editable.empty())
        EditCell(row, editable.front());
    return row;
}

bool GridTableView::HasUntouchedRow() const {
    DataSet *ds = dataSet();
    return m_untouched >= 0 && ds && ds->Active() && ds->BookmarkValid(m_untouched);
}

bool GridTableView::DropUntouchedRow() {
    // An open editor of that row writes first: a typed value makes the row a real one.
    PostEditor();
    if (!HasUntouchedRow()) {
        m_untouched = -1;
        return false;
    }
    DataSet *ds = dataSet();
    const Bookmark row = m_untouched;
    m_untouched = -1;
    try {
        ds->GotoBookmark(row);
        ds->Delete();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void GridTableView::SetDetail(DataSet *detail, const QString &masterKeyField, const QString &detailKeyField) {
    disconnect(p->detailConn1);
    disconnect(p->detailConn2);
    p->detailSource = detail;
    p->masterKeyField = masterKeyField;
    p->detailKeyField = detailKeyField;
    p->detailClone.reset();
    if (detail) {
        p->detailClone = std::make_unique<DataSet>();
        p->detailClone->CloneCursor(*detail, true);
        p->detailData.SetDataSet(p->detailClone.get());
        auto changed = [this] {
            p->rebuildDetailRows();
            Refresh();
        };
        // The clone's own signals: they come once its rows include the change.
        p->detailConn1 = connect(p->detailClone.get(), &DataSet::dataChanged, this, changed);
        p->detailConn2 = connect(p->detailClone.get(), &DataSet::recordChanged, this, changed);
    } else {
        p->detailData.SetDataSet(nullptr);
    }
    p->rebuildDetailRows();
    Refresh();
}

GridViewData &GridTableView::DetailData() { return p->detailData; }
bool GridTableView::DetailVisible() const { return p->detailVisible; }

void GridTableView::SetDetailVisible(bool on) {
    if (p->detailVisible == on)
        return;
    p->detailVisible = on;
    p->rebuildDetailRows();
    Refresh();
}

void GridTableView::ExpandAllDetails(bool expand) {
    if (!p->detailVisible)
        return;
    for (int pos = 0; pos < Data().RowCount(); ++pos)
        if (p->detailOf(pos)) {
            const QModelIndex i = p->model->indexOfPosition(pos);
            if (expand)
                for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
                    p->tree->setExpanded(up, true);
            p->tree->setExpanded(i, expand);
        }
}

void GridTableView::ExpandAllGroups(bool expand) {
    Data().SetAllExpanded(expand);
    Refresh();
}

void GridTableView::BestFit(int column) {
    for (size_t mc = 0; mc < p->model->cols.size(); ++mc) {
        const int col = p->model->cols[mc];
        if (column >= 0 && col != column)
            continue;
        const QFontMetrics fm = fontMetrics();
        int w = fm.horizontalAdvance(Data().Column(col).caption) + 24;
        const int n = std::min(Data().RowCount(), 500);
        for (int pos = 0; pos < n; ++pos)
            w = std::max(w, fm.horizontalAdvance(Data().CellText(pos, col)) + 12);
        Data().Column(col).width = w;
    }
    p->applyHeader();
}

void GridTableView::ShowCustomization() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Customize"));
    auto *lay = new QHBoxLayout;
    auto *bandList = new QListWidget(&dlg);
    auto *colList = new QListWidget(&dlg);
    for (const GridBand &b : Data().bands()) {
        auto *it = new QListWidgetItem(b.caption, bandList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, b.id);
    }
    for (int i = 0; i < Data().ColumnCount(); ++i) {
        const GridColumn &c = Data().Column(i);
        if (!c.allowHide)
            continue;
        auto *it = new QListWidgetItem(c.caption.isEmpty() ? c.name : c.caption, colList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, c.name);
    }
    if (bandList->count() > 0)
        lay->addWidget(bandList);
    else
        bandList->hide();
    lay->addWidget(colList);
    auto *outer = new QVBoxLayout(&dlg);
    outer->addLayout(lay);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < bandList->count(); ++i)
        if (GridBand *b = Data().BandById(bandList->item(i)->data(Qt::UserRole).toInt()))
            b->visible = bandList->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < colList->count(); ++i)
        if (GridColumn *c = Data().ColumnByName(colList->item(i)->data(Qt::UserRole).toString()))
            c->visible = colList->item(i)->checkState() == Qt::Checked;
    Refresh();
}

namespace {

// A list of check items no taller than AMaxRows rows; it scrolls beyond them.
QListWidget *CheckList(QWidget *AParent, int AMaxRows) {
    auto *list = new QListWidget(AParent);
    list->setFrameShape(QFrame::NoFrame);
    list->setProperty("maxRows", std::max(1, AMaxRows));
    return list;
}

void FitCheckList(QListWidget *AList) {
    const int rows = std::min(AList->count(), AList->property("maxRows").toInt());
    const int row = AList->count() > 0 ? AList->sizeHintForRow(0) : 0;
    AList->setFixedHeight(std::max(rows, 1) * std::max(row, 1) + 2 * AList->frameWidth());
    AList->setMinimumWidth(AList->sizeHintForColumn(0) + 24);
}

} // namespace

void GridTableView::ShowQuickCustomization() {
    QMenu menu(this);
    auto *panel = new QWidget(&menu);
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(2, 2, 2, 2);
    QListWidget *bands = nullptr;
    if (!Data().bands().empty()) {
        bands = CheckList(panel, Data().quickCustomizationMaxBands);
        bands->setObjectName(QStringLiteral("lstQuickBands"));
        for (const GridBand &b : Data().bands()) {
            auto *it = new QListWidgetItem(b.caption, bands);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
            it->setData(Qt::UserRole, b.id);
        }
        FitCheckList(bands);
        lay->addWidget(bands, 0, Qt::AlignTop);
    }
    QListWidget *columns = CheckList(panel, Data().quickCustomizationMaxColumns);
    columns->setObjectName(QStringLiteral("lstQuickColumns"));
    for (int i = 0; i < Data().ColumnCount(); ++i) {
        const GridColumn &c = Data().Column(i);
        if (!c.allowHide)
            continue;
        auto *it = new QListWidgetItem(c.caption.isEmpty() ? c.name : c.caption, columns);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole, c.name);
    }
    FitCheckList(columns);
    lay->addWidget(columns, 0, Qt::AlignTop);
    if (bands)
        connect(bands, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
            if (GridBand *b = Data().BandById(it->data(Qt::UserRole).toInt()))
                b->visible = it->checkState() == Qt::Checked;
            Refresh();
        });
    connect(columns, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        if (GridColumn *c = Data().ColumnByName(it->data(Qt::UserRole).toString()))
            c->visible = it->checkState() == Qt::Checked;
        Refresh();
    });
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    menu.exec(p->quickButton->mapToGlobal(QPoint(0, p->quickButton->height())));
}

void GridTableView::ShowCustomFilter(int column) {
    if (column < 0 || column >= Data().ColumnCount())
        return;
    const GridColumn &c = Data().Column(column);
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Custom Filter"));
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(QStringLiteral("Show rows where %1").arg(c.caption.isEmpty() ? c.name : c.caption), &dlg));
    auto *row = new QHBoxLayout;
    auto *op = new QComboBox(&dlg);
    op->setObjectName(QStringLiteral("cbxOperator"));
    const struct { const char *text; FilterOp op; } ops[] = {
        {"equals", FilterOp::Equal}, {"does not equal", FilterOp::NotEqual}, {"is less than", FilterOp::Less},
        {"is less than or equal to", FilterOp::LessEqual}, {"is greater than", FilterOp::Greater},
        {"is greater than or equal to", FilterOp::GreaterEqual}, {"is like", FilterOp::Like},
        {"is not like", FilterOp::NotLike}, {"is blank", FilterOp::IsNull}, {"is not blank", FilterOp::IsNotNull}};
    for (const auto &o : ops)
        op->addItem(QString::fromLatin1(o.text), int(o.op));
    auto *value = new QLineEdit(&dlg);
    value->setObjectName(QStringLiteral("edtValue"));
    value->setToolTip(QStringLiteral("Use _ for any one character and % for any characters"));
    row->addWidget(op);
    row->addWidget(value, 1);
    lay->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    FilterCondition cond;
    cond.op = FilterOp(op->currentData().toInt());
    const QString text = value->text();
    if (cond.op == FilterOp::Like || cond.op == FilterOp::NotLike || !Data().IsNumericColumn(column)) {
        cond.value = text;
    } else {
        // Numbers and dates as the user's settings write them; what cannot be read stays text.
        TDateTime dt = 0;
        double number = 0;
        if (Data().IsDateColumn(column) && TryStrToDateTime(text, dt))
            cond.value = dt;
        else if (TryStrToFloat(text, number))
            cond.value = number;
        else
            cond.value = text;
    }
    Data().SetColumnCondition(column, cond);
    Refresh();
    emit filterChanged();
}

} // namespace hv

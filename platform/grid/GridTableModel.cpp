// The table view's model and its cell editing.
#include "platform/grid/GridTableViewPrivate.h"

namespace hv {

// The row height is the font height plus 6 pixels. For example, a 16-pixel font gives 22-pixel
// rows.
int GridTableViewPrivate::rowHeight() const { return fontHeight() + 6; }

int GridTableViewPrivate::fontHeight() const {
    // A negative value means the height has not been measured yet. Refresh sets it back to -1, so
    // a font change is picked up on the next refresh.
    if (cachedFontHeight < 0)
        cachedFontHeight = q->fontMetrics().height();
    return cachedFontHeight;
}

int GridTableViewPrivate::previewLines(int position) const {
    if (!d().previewVisible || d().previewColumn.isEmpty())
        return 0;
    const int lines = d().PreviewLineCount(position);
    // A row with no preview text takes no lines. Otherwise the count is capped at previewMaxLines,
    // held to at least 1. For example, a cap of 3 with 5 lines gives 3, and a cap of 0 with 5
    // lines gives 1.
    return lines == 0 ? 0 : std::min(std::max(1, d().previewMaxLines), lines);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const {
    // Rows the view has not made yet are none (asking for them here would make them).
    if (row < 0 || column < 0 || column >= int(cols.size()) || p->q->RefreshWaiting())
        return {};
    const GridViewData &d = p->d();
    if (!parent.isValid()) {
        // At the top level a grouped view shows its top groups, and an ungrouped one shows its
        // data rows by position.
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
        // A group without child groups is a leaf that holds data rows starting at g.first. Any
        // other group holds only its child groups.
        const int n = g.children.empty() ? g.rowCount() : int(g.children.size());
        if (row < n)
            return g.children.empty() ? createIndex(row, column, makeId(KData, quintptr(g.first + row)))
                                      : createIndex(row, column, makeId(KGroup, quintptr(g.children[size_t(row)])));
        // The row just past the children is the group's footer, and it exists only when group
        // footers are shown.
        if (row == n && p->hasGroupFooter())
            return createIndex(row, column, makeId(KGroupFooter, quintptr(gi)));
        return {};
    }
    case KData:
        // A data row has exactly one child, its detail row, and only when detailOf reports a
        // detail for that position.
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
        // A group whose parent is negative is a top group, so its parent is the root. Otherwise
        // the parent group's indexInParent gives its row.
        return parent < 0 ? QModelIndex() : createIndex(d.Group(parent).indexInParent, 0, makeId(KGroup, quintptr(parent)));
    }
    case KData: {
        const int leaf = d.LeafGroupOf(payloadOf(child));
        // A data row's parent is its leaf group. A leaf of -1 means the view is not grouped, and
        // the parent is the root.
        return leaf < 0 ? QModelIndex() : createIndex(d.Group(leaf).indexInParent, 0, makeId(KGroup, quintptr(leaf)));
    }
    case KGroupFooter: {
        const int gi = payloadOf(child);
        // A group footer's parent is the group named in its payload.
        return createIndex(d.Group(gi).indexInParent, 0, makeId(KGroup, quintptr(gi)));
    }
    case KDetail:
        // A detail row's payload is the position of its data row, and indexOfPosition rebuilds
        // that row's index.
        return indexOfPosition(payloadOf(child));
    default:
        return {};
    }
}

int GridModel::rowCount(const QModelIndex &parent) const {
    // While a refresh is waiting, the model reports no rows, which agrees with index returning
    // nothing then.
    if (p->q->RefreshWaiting())
        return 0;
    const GridViewData &d = p->d();
    if (!parent.isValid())
        return d.GroupCount() > 0 ? int(d.TopGroups().size()) : d.RowCount();
    // Only column 0 has children, as a tree view expects.
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case KGroup: {
        const GridGroup &g = d.Group(payloadOf(parent));
        // A group has its children, plus one row when group footers are shown.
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
    // The row is counted within its leaf group. For example, position 42 in a group starting at 40
    // is row 2. In an ungrouped view the row is the position itself.
    const int row = leaf < 0 ? position : position - d.Group(leaf).first;
    return createIndex(row, 0, makeId(KData, quintptr(position)));
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.column() >= int(cols.size()))
        return {};
    const GridViewData &d = p->d();
    // The model column is mapped to the data's column before anything is read.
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
            // The colours start from the style, and the OnGetContentStyle hook may change both.
            // The hook runs once for each colour role that is asked, and only the colour asked is
            // returned.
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
            return d.ShownTextOfDataRow(d.DataRowAt(payloadOf(index)), col);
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
    // Rows that cannot open say so: the tree then asks them for no children while it lays
    // out every row.
    switch (kindOf(index)) {
    case KGroup: return Qt::ItemIsEnabled;
    case KData: break;
    default: return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A data row can open only when the view has details at all and this row has one. anyDetail is
    // tested first, which spares the per-row detailOf lookup when there are none.
    if (!p->anyDetail() || !p->detailOf(payloadOf(index)))
        f |= Qt::ItemNeverHasChildren;
    // Whether a cell is editable is decided by the view's CellEditable for the data column.
    if (index.column() < int(cols.size()) && p->q->CellEditable(cols[size_t(index.column())]))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // The flags check also rules out invalid indexes and every kind other than data rows, because
    // only those ever get ItemIsEditable.
    if ((role != Qt::EditRole && role != kCellValueRole) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = p->d().DataRowAt(payloadOf(index));
    const int column = cols[size_t(index.column())];
    // EditRole writes the value as text through SetCellText. kCellValueRole passes the raw value
    // on to SetCellValue.
    return role == Qt::EditRole ? p->q->SetCellText(row, column, value.toString()) : p->q->SetCellValue(row, column, value);
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(cols.size()))
        return {};
    const GridColumn &c = p->d().Column(cols[size_t(section)]);
    if (role == Qt::DisplayRole)
        return c.showCaption ? c.caption : QString();
    // The whole caption, also where the header cuts it or shows none.
    if (role == Qt::ToolTipRole)
        return c.caption;
    if (role == Qt::TextAlignmentRole)
        return int(c.alignment | Qt::AlignVCenter);
    return {};
}

// ---- editing -----------------------------------------------------------------------------------------------

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    // Group, footer and detail rows, or a column past the visible ones, get no editor.
    if (kindOf(index) != KData || index.column() >= int(p->model->cols.size()))
        return nullptr;
    const int column = p->model->cols[size_t(index.column())];
    const GridColumn &c = p->d().Column(column);
    DataSet *ds = p->d().dataSet();
    // The cell editor gets the data set's field only when there is a data set and the column is
    // bound to a field (fieldIndex 0 or more). Otherwise it gets null.
    QWidget *editor = CreateCellEditor(c, ds && c.fieldIndex >= 0 ? ds->Fields(c.fieldIndex) : nullptr, parent);
    editor->setObjectName(c.name + QStringLiteral("Editor"));
    // The open editor and its data row and column are recorded on the view. Editing() tests
    // exactly editor and editorColumn.
    p->editor = editor;
    p->editorRow = p->d().DataRowAt(payloadOf(index));
    p->editorColumn = column;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    DataSet *ds = p->d().dataSet();
    const GridColumn &c = p->d().Column(p->editorColumn);
    QVariant value;
    // The raw value is read from the data set with the data row used as the record index, and only
    // when that row lies within RecordCount. Otherwise the value stays empty, and the editor also
    // gets the edit-role text.
    if (ds && c.fieldIndex >= 0 && p->editorRow >= 0 && p->editorRow < ds->RecordCount())
        value = ds->ValueAt(p->editorRow, c.fieldIndex);
    SetCellEditorValue(editor, value, index.data(Qt::EditRole).toString());
    // The initial value is read back from the editor after it has been set. The comparison in
    // setModelData therefore uses the editor's own form of the value, not the model's.
    p->editorInitial = CellEditorValue(editor);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const {
    // An editor left as it opened writes nothing (a row added empty stays untouched).
    const QVariant value = CellEditorValue(editor);
    if (p->editorRow < 0 || value == p->editorInitial)
        return;
    // The value is only stored here. The write happens in destroyEditor, after the editor is gone.
    p->pendingValue = value;
    p->pendingRow = p->editorRow;
    p->pendingColumn = p->editorColumn;
    // This records whether the editor's value should be written as text or as a value, which
    // chooses between SetCellText and SetCellValue.
    p->pendingText = CellEditorWritesText(editor);
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    // The editor row and column are cleared before the write, so Editing() is already false while
    // SetCellText or SetCellValue and any refresh they cause run.
    p->editorRow = p->editorColumn = -1;
    QStyledItemDelegate::destroyEditor(editor, index);
    if (p->pendingRow >= 0) {
        const int row = p->pendingRow;
        // pendingRow is reset before the write, so a nested destroyEditor during the write does
        // not write the same value again.
        p->pendingRow = -1;
        if (p->pendingText)
            p->q->SetCellText(row, p->pendingColumn, p->pendingValue.toString());
        else
            p->q->SetCellValue(row, p->pendingColumn, p->pendingValue);
    }
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(editor);
    // Tab, Backtab, Return and Enter are taken over only while the data is in editing mode, and
    // not while the editor's list is open. An open list keeps those keys for itself.
    if (w && e->type() == QEvent::KeyPress && p->d().editing) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if ((tab || key == Qt::Key_Return || key == Qt::Key_Enter) && !CellEditorListOpen(w)) {
            // The row and column are copied first, because closing the editor runs destroyEditor,
            // which resets them to -1.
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
            // Returning true swallows the key, so the editor never sees it.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, e);
}

std::vector<int> GridTableViewPrivate::editableColumns() const {
    std::vector<int> out;
    QHeaderView *h = tree->header();
    // The columns are walked in the header's visual order, so Tab follows the order the user sees
    // after columns have been moved.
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
    // If the column is not editable, or no column is, the move stops there.
    if (columns.empty() || at == columns.end())
        return;
    int position = d().PositionOfDataRow(dataRow);
    // Past the end of the row the move wraps to the next row's first editable column, or with
    // Backtab to the previous row's last one. For example, with columns [2,5,7] and column 7, Tab
    // goes to the next row at column 2.
    int next = int(at - columns.begin()) + (backward ? -1 : 1);
    if (next < 0 || next >= int(columns.size())) {
        position += backward ? -1 : 1;
        next = backward ? int(columns.size()) - 1 : 0;
    }
    // Past the last cell the focus stays where it is.
    if (position < 0 || position >= d().RowCount())
        return;
    // The position is turned back into a data row, because EditCell works with data rows.
    q->EditCell(d().DataRowAt(position), columns[size_t(next)]);
}

} // namespace hv

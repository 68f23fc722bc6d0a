#include "platform/grid/GridEditors.h"

#include "platform/core/HVCompat.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/MessageService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <climits>

namespace hv {

namespace {

QString KeyOf(const QString &AColumn) { return AColumn.toLower(); }

bool IsEnter(int AKey) { return AKey == Qt::Key_Return || AKey == Qt::Key_Enter; }

QStringList SortedItems(QStringList AItems) {
    std::stable_sort(AItems.begin(), AItems.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return AItems;
}

} // namespace

// The view's own delegate paints; this one only adds the editors.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(GridEditing *AEditing, QAbstractItemDelegate *APainter, QObject *AParent)
        : QStyledItemDelegate(AParent), editing(AEditing), painter(APainter) {}

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override {
        painter->paint(APainter, AOption, AIndex);
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override {
        return painter->sizeHint(AOption, AIndex);
    }

    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &AIndex) const override {
        QTreeView *tree = editing->tree();
        // Only the focused row is edited: its row is the data set's current row.
        if (!tree || AIndex.row() != tree->currentIndex().row() || AIndex.parent() != tree->currentIndex().parent())
            return nullptr;
        const QString column = editing->columnOfModelColumn(AIndex.column());
        const CellEditorProperties *p = editing->ColumnEditor(column);
        const int dataRow = editing->View()->FocusedDataRow();
        if (!p || dataRow < 0)
            return nullptr;
        QWidget *editor = nullptr;
        switch (p->kind) {
        case CellEditorKind::Time: {
            auto *e = new QTimeEdit(AParent);
            e->setDisplayFormat(p->timeFormat);
            editor = e;
            break;
        }
        case CellEditorKind::FloatSpin: {
            auto *e = new QDoubleSpinBox(AParent);
            e->setDecimals(p->decimals);
            e->setSingleStep(p->increment);
            if (p->minValue == 0 && p->maxValue == 0)
                e->setRange(-1e12, 1e12);
            else
                e->setRange(p->minValue, p->maxValue);
            editor = e;
            break;
        }
        case CellEditorKind::Spin: {
            auto *e = new QSpinBox(AParent);
            e->setSingleStep(qMax(1, int(p->increment)));
            if (p->minValue == 0 && p->maxValue == 0)
                e->setRange(INT_MIN, INT_MAX);
            else
                e->setRange(int(p->minValue), int(p->maxValue));
            editor = e;
            break;
        }
        case CellEditorKind::DropDownList: {
            auto *e = new QComboBox(AParent);
            e->setEditable(p->acceptNewText);
            e->setInsertPolicy(QComboBox::NoInsert);
            e->addItems(p->sorted ? SortedItems(p->items) : p->items);
            if (e->lineEdit())
                e->lineEdit()->setMaxLength(maxLength(*p, column));
            editor = e;
            break;
        }
        case CellEditorKind::Text: {
            auto *e = new QLineEdit(AParent);
            e->setMaxLength(maxLength(*p, column));
            editor = e;
            break;
        }
        }
        editor->setAutoFillBackground(true);
        editor->setObjectName(column + QStringLiteral("Editor"));
        editing->m_editingColumn = column;
        editing->m_editingRow = dataRow;
        current = editor;
        return editor;
    }

    void setEditorData(QWidget *AEditor, const QModelIndex &) const override {
        const QVariant v = currentValue();
        if (auto *e = qobject_cast<QTimeEdit *>(AEditor))
            e->setTime(QTime::fromMSecsSinceStartOfDay(int(RoundHalfUp(Frac(v.toDouble()) * MSecsPerDay)) % int(MSecsPerDay)));
        else if (auto *e = qobject_cast<QDoubleSpinBox *>(AEditor))
            e->setValue(v.toDouble());
        else if (auto *e = qobject_cast<QSpinBox *>(AEditor))
            e->setValue(v.toInt());
        else if (auto *e = qobject_cast<QComboBox *>(AEditor)) {
            const int i = e->findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            e->setCurrentIndex(i);
            if (e->isEditable())
                e->setEditText(v.toString());
        } else if (auto *e = qobject_cast<QLineEdit *>(AEditor)) {
            e->setText(v.toString());
        }
        initial = ValueOf(AEditor);
    }

    void setModelData(QWidget *AEditor, QAbstractItemModel *, const QModelIndex &) const override {
        const QString column = editing->m_editingColumn;
        const int dataRow = editing->m_editingRow;
        if (column.isEmpty() || dataRow < 0)
            return;
        // An editor left as it opened writes nothing (an untouched row stays untouched).
        // The value is written once the view has let go of the editor: the row's change
        // rebuilds the view's rows.
        const QVariant v = ValueOf(AEditor);
        if (v != initial) {
            pending = v;
            pendingRow = dataRow;
            pendingColumn = column;
        }
    }

    static QVariant ValueOf(QWidget *AEditor) {
        if (auto *e = qobject_cast<QTimeEdit *>(AEditor))
            return e->time().msecsSinceStartOfDay() / MSecsPerDay;
        if (auto *e = qobject_cast<QDoubleSpinBox *>(AEditor))
            return e->value();
        if (auto *e = qobject_cast<QSpinBox *>(AEditor))
            return e->value();
        if (auto *e = qobject_cast<QComboBox *>(AEditor))
            return e->currentText();
        if (auto *e = qobject_cast<QLineEdit *>(AEditor))
            return e->text();
        return {};
    }

    void destroyEditor(QWidget *AEditor, const QModelIndex &AIndex) const override {
        editing->m_editingColumn.clear();
        editing->m_editingRow = -1;
        QStyledItemDelegate::destroyEditor(AEditor, AIndex);
        if (pendingRow >= 0) {
            const int row = pendingRow;
            pendingRow = -1;
            editing->writeValue(row, pendingColumn, pending);
        }
    }

    // Ends the open editor as its keys do: written (or not) and closed.
    void finish(QWidget *AEditor, bool APost) {
        if (APost)
            emit commitData(AEditor);
        emit closeEditor(AEditor, APost ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }

    mutable QPointer<QWidget> current;
    mutable QVariant initial;   // the editor's value when it opened
    mutable QVariant pending;   // the value to write when the editor has gone
    mutable int pendingRow = -1;
    mutable QString pendingColumn;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override {
        auto *editor = qobject_cast<QWidget *>(AObject);
        if (editor && AEvent->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(AEvent);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab || IsEnter(key->key())) {
                // A drop-down whose list is open takes Enter itself.
                if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->view() && combo->view()->isVisible())
                    return QStyledItemDelegate::eventFilter(AObject, AEvent);
                const int row = editing->m_editingRow;
                const QString column = editing->m_editingColumn;
                finish(editor, true);
                if (tab || editing->goToNextCellOnEnter) {
                    const bool backward = key->key() == Qt::Key_Backtab;
                    QPointer<GridEditing> guard(editing);
                    QTimer::singleShot(0, editing, [guard, row, column, backward] {
                        if (guard)
                            guard->moveToNextCell(row, column, backward);
                    });
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(AObject, AEvent);
    }

private:
    QVariant currentValue() const {
        DataSet *ds = editing->View()->dataSet();
        const GridColumn *c = editing->View()->Data().ColumnByName(editing->m_editingColumn);
        if (!ds || !c || c->fieldIndex < 0 || editing->m_editingRow < 0 || editing->m_editingRow >= ds->RecordCount())
            return {};
        return ds->ValueAt(editing->m_editingRow, c->fieldIndex);
    }
    int maxLength(const CellEditorProperties &AProperties, const QString &AColumn) const {
        if (AProperties.maxLength > 0)
            return AProperties.maxLength;
        DataSet *ds = editing->View()->dataSet();
        const GridColumn *c = editing->View()->Data().ColumnByName(AColumn);
        if (ds && c && c->fieldIndex >= 0) {
            const Field *f = ds->Fields(c->fieldIndex);
            if (f->DataType() == FieldType::String && f->Size() > 0)
                return f->Size();
        }
        return 32767;
    }

    GridEditing *editing;
    QAbstractItemDelegate *painter;
};

// ---- GridEditing ----------------------------------------------------------------------------

GridEditing::GridEditing(GridTableView *AView) : QObject(AView), m_view(AView) {
    QTreeView *t = tree();
    m_delegate = new GridCellDelegate(this, t->itemDelegate(), this);
    t->setItemDelegate(m_delegate);
    t->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    t->installEventFilter(this);
    QPointer<GridEditing> self(this);
    AView->OnCellEditable = [self](const GridColumn &AColumn) { return self && self->HasEditor(AColumn.name); };
}

GridEditing::~GridEditing() = default;

QTreeView *GridEditing::tree() const { return m_view ? qobject_cast<QTreeView *>(m_view->TreeWidget()) : nullptr; }

void GridEditing::SetColumnEditor(const QString &AColumn, const CellEditorProperties &AProperties) {
    m_editors[KeyOf(AColumn)] = AProperties;
}

CellEditorProperties *GridEditing::ColumnEditor(const QString &AColumn) {
    auto it = m_editors.find(KeyOf(AColumn));
    return it == m_editors.end() ? nullptr : &it->second;
}

bool GridEditing::HasEditor(const QString &AColumn) const { return m_editors.count(KeyOf(AColumn)) > 0; }

QString GridEditing::columnOfModelColumn(int AModelColumn) const {
    const std::vector<int> shown = m_view->Data().VisibleColumns();
    if (AModelColumn < 0 || AModelColumn >= int(shown.size()))
        return {};
    return m_view->Data().Column(shown[size_t(AModelColumn)]).name;
}

int GridEditing::modelColumnOf(const QString &AColumn) const {
    const std::vector<int> shown = m_view->Data().VisibleColumns();
    const int column = m_view->Data().ColumnIndex(AColumn);
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == column)
            return int(i);
    return -1;
}

QStringList GridEditing::editableColumns() const {
    QStringList out;
    QTreeView *t = tree();
    const std::vector<int> shown = m_view->Data().VisibleColumns();
    // In the order the header shows them.
    for (int visual = 0; t && visual < int(shown.size()); ++visual) {
        const int logical = t->header()->logicalIndex(visual);
        if (logical < 0 || logical >= int(shown.size()))
            continue;
        const QString name = m_view->Data().Column(shown[size_t(logical)]).name;
        if (HasEditor(name))
            out << name;
    }
    return out;
}

bool GridEditing::Editing() const { return m_delegate->current && !m_editingColumn.isEmpty(); }

QWidget *GridEditing::ActiveEditor() const { return Editing() ? m_delegate->current.data() : nullptr; }

QString GridEditing::EditingColumn() const { return Editing() ? m_editingColumn : QString(); }

bool GridEditing::editCell(int ADataRow, const QString &AColumn) {
    QTreeView *t = tree();
    const int modelColumn = modelColumnOf(AColumn);
    if (!t || ADataRow < 0 || modelColumn < 0 || !HasEditor(AColumn))
        return false;
    if (Editing())
        PostEditor();
    m_view->FocusDataRow(ADataRow);
    if (m_view->FocusedDataRow() != ADataRow)
        return false;
    const QModelIndex cell = t->currentIndex().siblingAtColumn(modelColumn);
    if (!cell.isValid())
        return false;
    t->setCurrentIndex(cell);
    t->setFocus();
    t->edit(cell);
    if (!Editing())
        return false;
    m_delegate->current->setFocus();
    return true;
}

bool GridEditing::ShowEditor(const QString &AColumn) {
    QString column = AColumn;
    if (column.isEmpty()) {
        QTreeView *t = tree();
        column = t ? columnOfModelColumn(t->currentIndex().column()) : QString();
        if (!HasEditor(column)) {
            const QStringList editable = editableColumns();
            column = editable.isEmpty() ? QString() : editable.first();
        }
    }
    return editCell(m_view->FocusedDataRow(), column);
}

void GridEditing::PostEditor() {
    if (Editing())
        m_delegate->finish(m_delegate->current, true);
}

void GridEditing::CancelEditor() {
    if (Editing())
        m_delegate->finish(m_delegate->current, false);
}

bool GridEditing::writeValue(int ADataRow, const QString &AColumn, const QVariant &AValue) {
    DataSet *ds = m_view->dataSet();
    const GridColumn *c = m_view->Data().ColumnByName(AColumn);
    if (!ds || !ds->Active() || !c || c->fieldIndex < 0 || ADataRow < 0 || ADataRow >= ds->RecordCount())
        return false;
    Field *field = ds->Fields(c->fieldIndex);
    const CellEditorProperties *p = ColumnEditor(AColumn);
    const auto callback = p ? p->OnEditValueChanged : nullptr;
    try {
        if (ds->RecNo() != ADataRow + 1)
            ds->SetRecNo(ADataRow + 1);
        if (ds->BookmarkAt(ADataRow) == m_untouched)
            m_untouched = -1;
        ds->Edit();
        field->SetValue(AValue);
        ds->Post();
    } catch (const std::exception &E) {
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return false;
    }
    if (callback)
        callback(AValue);
    emit editValueChanged(AColumn, AValue);
    return true;
}

void GridEditing::moveToNextCell(int ADataRow, const QString &AColumn, bool ABackward) {
    DataSet *ds = m_view->dataSet();
    const QStringList columns = editableColumns();
    if (!ds || columns.isEmpty() || ADataRow < 0)
        return;
    // Across the row, then on to the next (or previous) row in the grid's order.
    const int at = columns.indexOf(AColumn);
    int position = m_view->Data().PositionOfDataRow(ADataRow);
    int next = at + (ABackward ? -1 : 1);
    if (next < 0 || next >= columns.size()) {
        position += ABackward ? -1 : 1;
        next = ABackward ? int(columns.size()) - 1 : 0;
    }
    if (position < 0 || position >= m_view->Data().RowCount()) {
        // The last cell: the row is written and the focus stays.
        return;
    }
    editCell(m_view->Data().DataRowAt(position), columns[next]);
}

int GridEditing::AddRow(bool AAtEnd) {
    DataSet *ds = m_view ? m_view->dataSet() : nullptr;
    if (!ds || !ds->Active())
        return -1;
    PostEditor();
    // One untouched row at a time: the previous one goes.
    DropUntouchedRow();
    try {
        // Before the focused row, which is the current one unless the cursor was moved alone.
        const int focused = m_view->FocusedDataRow();
        if (!AAtEnd && focused >= 0 && ds->RecNo() != focused + 1)
            ds->SetRecNo(focused + 1);
        if (AAtEnd || ds->IsEmpty())
            ds->Append();
        else
            ds->Insert();
        ds->Post();
    } catch (const std::exception &E) {
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return -1;
    }
    const int row = ds->RecNo() - 1;
    m_untouched = ds->GetBookmark();
    // Rows added, removed or reloaded by anyone else: the row is no longer known.
    disconnect(m_untouchedWatch);
    m_untouchedWatch = connect(ds, &DataSet::dataChanged, this, [this] { m_untouched = -1; });
    m_view->Refresh();
    m_view->FocusDataRow(row);
    const QStringList columns = editableColumns();
    if (!columns.isEmpty())
        editCell(row, columns.first());
    return row;
}

bool GridEditing::HasUntouchedRow() const {
    DataSet *ds = m_view ? m_view->dataSet() : nullptr;
    return m_untouched >= 0 && ds && ds->Active() && ds->BookmarkValid(m_untouched);
}

bool GridEditing::DropUntouchedRow() {
    if (!HasUntouchedRow()) {
        m_untouched = -1;
        return false;
    }
    // An open editor of that row writes first: a typed value makes the row a real one.
    PostEditor();
    if (!HasUntouchedRow()) {
        m_untouched = -1;
        return false;
    }
    DataSet *ds = m_view->dataSet();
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

bool GridEditing::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == tree() && AEvent->type() == QEvent::KeyPress && !Editing()) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        const int position = m_view->Data().PositionOfDataRow(m_view->FocusedDataRow());
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && appending &&
            (m_view->Data().RowCount() == 0 || position == m_view->Data().RowCount() - 1)) {
            AddRow(true);
            return true;
        }
        if (IsEnter(key->key()) && key->modifiers() == Qt::NoModifier) {
            ShowEditor();
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace hv

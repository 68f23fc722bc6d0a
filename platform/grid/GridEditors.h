#pragma once
// In-place editing of a table view's cells. Each column may have an editor: text, time,
// floating-point spin, integer spin, or a drop-down list that also takes text it does not
// hold. An editor opens on the focused row (a click on a cell of the focused row, F2 or
// typing) and writes its value into the data set's current row when it closes. Enter and
// Tab move to the next editable cell, Escape drops the change, Down on the last row
// appends a row when appending is allowed.
//
// A row appended here stays in the table at once (so the grid shows it), but while nothing
// has been written to it, it is the "untouched" row: the next append, or the owner before
// it reads the rows, takes it back, as a data set drops an insert nobody changed.

#include "platform/grid/GridView.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

class QTreeView;

namespace hv {

enum class CellEditorKind { Text, Time, FloatSpin, Spin, DropDownList };

struct CellEditorProperties {
    CellEditorKind kind = CellEditorKind::Text;
    double minValue = 0, maxValue = 0;     // both 0: the widest range of the kind
    int decimals = 2;                      // floating-point spin
    double increment = 1;
    QString timeFormat = QStringLiteral("HH:mm:ss"); // time editor (Qt's pattern letters)
    QStringList items;                     // drop-down list
    bool sorted = false;                   // the list is shown sorted (the items keep their order)
    bool acceptNewText = true;             // the drop-down takes text not in its list
    int maxLength = 0;                     // text and drop-down; 0: the field's size
    // After an edited value has been written to the row (only when it changed).
    std::function<void(const QVariant &value)> OnEditValueChanged;
};

class GridCellDelegate;

class GridEditing : public QObject {
    Q_OBJECT
public:
    // Edits the cells of AView; lives as long as the view.
    explicit GridEditing(GridTableView *AView);
    ~GridEditing() override;

    GridTableView *View() const { return m_view; }

    // The editor of a column (by column name); a column without one is not edited.
    void SetColumnEditor(const QString &AColumn, const CellEditorProperties &AProperties);
    CellEditorProperties *ColumnEditor(const QString &AColumn);
    bool HasEditor(const QString &AColumn) const;

    bool goToNextCellOnEnter = true;   // Enter moves on like Tab; else it only closes the editor
    bool appending = true;             // Down on the last row appends a row

    // Opens the editor of AColumn (empty: the focused cell's, else the first editable
    // column) on the focused row. False when there is no row or no editor.
    bool ShowEditor(const QString &AColumn = QString());
    bool Editing() const;
    QWidget *ActiveEditor() const;
    QString EditingColumn() const;     // "" when not editing
    // Writes the open editor's value and closes it; nothing when none is open.
    void PostEditor();
    // Closes the open editor without writing.
    void CancelEditor();

    // Adds an empty row (at the end, or before the current row), focuses it and opens the
    // editor of its first editable cell. Returns its data row, -1 when nothing was added.
    int AddRow(bool AAtEnd = true);
    // Takes back the row AddRow added while nothing has been written to it; true when removed.
    bool DropUntouchedRow();
    bool HasUntouchedRow() const;

Q_SIGNALS:
    // A value was written to a cell (after the column's own OnEditValueChanged).
    void editValueChanged(const QString &column, const QVariant &value);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    friend class GridCellDelegate;
    QTreeView *tree() const;
    // Column name of a model column of the tree; "" when out of range.
    QString columnOfModelColumn(int AModelColumn) const;
    int modelColumnOf(const QString &AColumn) const;  // -1 when not shown
    QStringList editableColumns() const;               // shown columns with an editor, in display order
    bool editCell(int ADataRow, const QString &AColumn);
    // Writes AValue to the field of AColumn in ADataRow; false when it failed.
    bool writeValue(int ADataRow, const QString &AColumn, const QVariant &AValue);
    // The editor closed by Enter or Tab: the next (or previous) editable cell opens.
    void moveToNextCell(int ADataRow, const QString &AColumn, bool ABackward);

    QPointer<GridTableView> m_view;
    GridCellDelegate *m_delegate = nullptr;
    std::map<QString, CellEditorProperties> m_editors;   // by lower-case column name
    QString m_editingColumn;
    int m_editingRow = -1;
    qlonglong m_untouched = -1;                           // bookmark of the untouched row
    QMetaObject::Connection m_untouchedWatch;
};

} // namespace hv

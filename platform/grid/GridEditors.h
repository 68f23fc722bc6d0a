#pragma once
// The in-place editors of a table view's cells, made by the column's editor kind: a time
// editor, spin boxes, a drop-down list (sorted when asked, taking new text when asked) and
// a line for every other kind. The table view's delegate makes, loads and reads them.

#include "platform/grid/GridTypes.h"

class QWidget;

namespace hv {

class Field;

// A new editor for a cell of AColumn over AField (null: no field).
QWidget *CreateCellEditor(const GridColumn &AColumn, const Field *AField, QWidget *AParent);
// Loads the cell: the field's value, or for a line the text the cell shows when edited.
void SetCellEditorValue(QWidget *AEditor, const QVariant &AValue, const QString &AText);
// What the editor holds; a time being typed into it is read first.
QVariant CellEditorValue(QWidget *AEditor);
// A line or a list writes text (through the column's OnSetText); the others values.
bool CellEditorWritesText(const QWidget *AEditor);
// A drop-down whose list is open: Enter picks from the list, it does not leave the cell.
bool CellEditorListOpen(const QWidget *AEditor);

} // namespace hv

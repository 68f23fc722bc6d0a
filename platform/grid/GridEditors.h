#pragma once
// The in-place editors of a table view's cells, made by the column's editor kind: the
// program's date, time and number fields (decimals and whole numbers), a drop-down list
// (sorted when asked, taking new text when asked) and a line for every other kind. The table view's delegate makes, loads
// and reads them.

#include "platform/grid/GridTypes.h"

class QWidget;

namespace hv {

class Field;

// A new editor for a cell of AColumn over AField (null: no field).
QWidget *CreateCellEditor(const GridColumn &AColumn, const Field *AField, QWidget *AParent);
// Loads the cell: the field's value, or for a line the text the cell shows when edited. A date
// cell without a value starts at today.
void SetCellEditorValue(QWidget *AEditor, const QVariant &AValue, const QString &AText);
// What the editor holds; a date, time or number being typed into it is read first. A date
// keeps the time of day of the value it was loaded with.
QVariant CellEditorValue(QWidget *AEditor);
// A line or a list writes text (through the column's OnSetText); the others values.
bool CellEditorWritesText(const QWidget *AEditor);
// A drop-down whose list is open: Enter picks from the list, it does not leave the cell.
bool CellEditorListOpen(const QWidget *AEditor);

// A date, time or number field serving as a cell's editor shows a text it refuses where it was
// typed: whatever ended the typing (Enter, Tab, a click in or outside the grid, a button, a save)
// reads the text first, and on a refusal the editor stays open on the cell with the field's
// mark and tip and the keyboard, the cell keeps its value, and that key or click does
// nothing more. Every view that edits in place with these fields watches its editors so.
void KeepRefusalsInCell(QWidget *AEditor);

} // namespace hv

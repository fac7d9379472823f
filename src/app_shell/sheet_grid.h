#pragma once
// The grid widget that shows and edits the start list of a TF1Book on the main page.

class QLineEdit;
class QWidget;
class TF1Book;

namespace vireth {

QWidget *CreateSheetGrid(TF1Book *book, QWidget *parent);

// True when the grid or one of its parts (the edit bar, the cell editor) has the input focus.
bool SheetGridHasFocus(const QWidget *grid);

// True while the operator edits: a cell editor is open, or the edit bar holds typed text not yet
// entered.
bool SheetGridIsEditing(const QWidget *grid);

// The line edit that the operator is typing in (the cell editor, or the edit bar while it has the
// focus), nullptr when none.
QLineEdit *SheetGridEditor(const QWidget *grid);

} // namespace vireth

#pragma once
// The grid widget that shows and edits the start list of a TF1Book on the main page.

class QWidget;
class TF1Book;

namespace vireth {

QWidget *CreateSheetGrid(TF1Book *book, QWidget *parent);

// True when the grid or one of its parts (the edit bar, the cell editor) has the input focus.
bool SheetGridHasFocus(const QWidget *grid);

} // namespace vireth

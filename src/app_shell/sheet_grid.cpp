#include "app_shell/sheet_grid.h"

#include "spreadsheet/view/f1_book_view.h"

#include <QApplication>

namespace vireth {

QWidget *CreateSheetGrid(TF1Book *book, QWidget *parent) {
    return new TF1BookView(book, parent);
}

bool SheetGridHasFocus(const QWidget *grid) {
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == grid || grid->isAncestorOf(focus));
}

} // namespace vireth

/*
 * Keeps the concrete view class behind plain QWidget pointers: the queries look up the
 * application's focus widget or cast the grid back to its view, so callers need not know
 * TF1BookView.
 */
#include "app_shell/sheet_grid.h"

#include "spreadsheet/view/f1_book_view.h"

#include <QApplication>
#include <QLineEdit>

namespace vireth {

QWidget *CreateSheetGrid(TF1Book *book, QWidget *parent) {
    return new TF1BookView(book, parent);
}

bool SheetGridHasFocus(const QWidget *grid) {
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == grid || grid->isAncestorOf(focus));
}

bool SheetGridIsEditing(const QWidget *grid) {
    const auto *view = qobject_cast<const TF1BookView *>(grid);
    if (!view)
        return false;
    // Focus in the edit bar alone is not editing; its text must also be modified.
    return view->grid()->isEditing() || (view->editBar()->hasFocus() && view->editBar()->isModified());
}

QLineEdit *SheetGridEditor(const QWidget *grid) {
    auto *focus = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!focus || !grid->isAncestorOf(focus))
        return nullptr;
    return focus;
}

} // namespace vireth

#pragma once
// TF1BookView: the grid of the spreadsheet control. An edit bar (cell reference and the entry of the
// current cell) above a table of the first sheet with the file's column widths, row heights, fonts,
// alignment and number formats. It edits as a spreadsheet does: typing starts an edit, Enter commits and
// moves down, Tab moves right, Delete empties the selection, the clipboard keys copy, cut and paste as
// tab-separated text. The selection is mirrored to TF1Book both ways.

#include <QTableView>
#include <QWidget>

class QLabel;
class QLineEdit;
class TF1Book;
class TF1BookModel;

// The table itself; a spreadsheet's keys on top of QTableView's.
class TF1BookGrid : public QTableView {
    Q_OBJECT
public:
    explicit TF1BookGrid(TF1Book *book, QWidget *parent = nullptr);
    bool isEditing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveCurrent(int rowStep, int colStep);
    TF1Book *book_;
};

class TF1BookView : public QWidget {
    Q_OBJECT
public:
    explicit TF1BookView(TF1Book *book, QWidget *parent = nullptr);

    TF1Book *book() const { return book_; }
    TF1BookGrid *grid() const { return grid_; }
    TF1BookModel *model() const { return model_; }
    QLineEdit *editBar() const { return editBar_; }
    QLabel *cellReference() const { return reference_; }

private:
    void applyLayout();
    void tableSelectionChanged();
    void bookSelectionChanged(int row1, int col1, int row2, int col2);
    void updateEditBar();
    void commitEditBar();

    TF1Book *book_;
    TF1BookModel *model_;
    TF1BookGrid *grid_;
    QWidget *editBarRow_;
    QLabel *reference_;
    QLineEdit *editBar_;
    bool syncing_ = false;
};

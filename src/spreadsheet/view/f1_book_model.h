#pragma once
// The first sheet of a TF1Book as a Qt table model: one row per sheet row (all 65,536 of them), one
// column per sheet column, the displayed text of each cell, its entry for editing, and its font and
// alignment from the cell's format. Edits go through TF1Book::SetEntryRC, so that the grid stores
// exactly what typing into the control stores. The model follows the book's signals: one changed cell
// updates one index, anything bigger resets the model.

#include "spreadsheet/f1_book.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPointer>

class TF1BookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The number a cell shows (for numbers and numeric formula results), and whether its format is
    // "General": the grid shortens such numbers to the column width as spreadsheets do.
    static constexpr int NumberRole = Qt::UserRole + 1;
    static constexpr int GeneralFormatRole = Qt::UserRole + 2;
    // True where the sheet stores a cell (a value, or a format alone).
    static constexpr int StoredRole = Qt::UserRole + 3;

    explicit TF1BookModel(TF1Book *book, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    TF1Book *book() const { return book_; }

    // "A" for column 1, "Z", "AA", ... "IV" for column 256.
    static QString columnName(int col);
    // The cell's entry as the editor shows it: a text that would read back as something else when
    // typed ("0", "TRUE", "12.5") gets the apostrophe that keeps it a text.
    QString editText(int row, int col) const;
    // The font of a cell format (cached per format).
    QFont fontOfXf(int xf) const;

private:
    void onCellChanged(int row, int col);
    void onSheetReset();

    QPointer<TF1Book> book_;
    mutable QHash<int, QFont> fonts_;
};

/*
 * Serves the first sheet of the book to a Qt view without copying any cells: each request is
 * answered from the book or its workbook at that moment, and only the fonts built per cell format
 * are kept. Two ways of counting meet here. Qt indexes and the workbook's calls start at 0, while
 * TF1Book's calls and its cellChanged signal start at 1, so each crossing adds or subtracts one.
 * The book is held by a QPointer, which turns null when the book is destroyed; the model then
 * reports an empty table.
 */
#include "spreadsheet/view/f1_book_model.h"

#include "spreadsheet/cell_text.h"
#include "spreadsheet/entry_parse.h"
#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include <QLocale>

using vireth::CellType;

TF1BookModel::TF1BookModel(TF1Book *book, QObject *parent) : QAbstractTableModel(parent), book_(book) {
    connect(book, &TF1Book::cellChanged, this, &TF1BookModel::onCellChanged);
    connect(book, &TF1Book::sheetReset, this, &TF1BookModel::onSheetReset);
}

// A valid parent means a cell is asked for children, and a table's cells have none.
int TF1BookModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !book_ ? 0 : TF1Book::MaxRow;
}

int TF1BookModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() || !book_ ? 0 : TF1Book::MaxCol;
}

QString TF1BookModel::columnName(int col) {
    QString name;
    // Letters come out last first, in a base 26 that has no zero digit, hence the n - 1. For 28,
    // 27 % 26 = 1 gives B and n becomes 27 / 26 = 1, which gives A: "AB". A col of 0 or less gives
    // an empty name.
    for (int n = col; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

QString TF1BookModel::editText(int row, int col) const {
    if (!book_)
        return QString();
    const QString entry = book_->EntryRC(row, col);
    const vireth::Cell *c = book_->workbook().cell(0, row - 1, col - 1);
    if (c && c->type == CellType::Text) {
        const vireth::Entry e = vireth::parseEntry(entry, QLocale(), book_->workbook().date1904);
        // The second test catches an entry that stays a text but would be read back with different
        // characters.
        if (e.kind != vireth::Entry::Kind::Text || e.text != entry)
            return QLatin1Char('\'') + entry;
    }
    return entry;
}

QFont TF1BookModel::fontOfXf(int xf) const {
    auto it = fonts_.constFind(xf);
    if (it != fonts_.constEnd())
        return it.value();
    const vireth::Font &f = book_->workbook().fontOfXf(std::uint16_t(xf));
    QFont font(f.name);
    // Heights are in twentieths of a point: 200 becomes 10 pt.
    font.setPointSizeF(f.height / 20.0);
    font.setBold(f.bold());
    font.setItalic(f.italic());
    font.setStrikeOut(f.options & 0x08);
    font.setUnderline(f.underline != 0);
    fonts_.insert(xf, font);
    return font;
}

QVariant TF1BookModel::data(const QModelIndex &index, int role) const {
    if (!book_ || !index.isValid())
        return QVariant();
    const int row = index.row() + 1, col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return book_->TextRC(row, col);
    case Qt::EditRole:
        return editText(row, col);
    case NumberRole:
    case GeneralFormatRole: {
        const vireth::Workbook &wb = book_->workbook();
        const vireth::CellValue v = wb.value(0, index.row(), index.column());
        // A formula counts as a number by its cached result, so one that yields a text gets no
        // NumberRole value and the grid's delegate paints it as ordinary text.
        const bool number = v.type == CellType::Number || (v.type == CellType::Formula && v.formula &&
                                                           v.formula->cached.type == CellType::Number);
        if (!number)
            return QVariant();
        if (role == NumberRole)
            return vireth::cellNumber(wb, 0, index.row(), index.column());
        return vireth::NumberFormat(vireth::formatCodeOfXf(wb, v.xf, QLocale())).isGeneral();
    }
    case StoredRole:
        return book_->workbook().cell(0, index.row(), index.column()) != nullptr;
    case Qt::FontRole: {
        const vireth::Cell *c = book_->workbook().cell(0, index.row(), index.column());
        // Cells that are not stored take format 15, the same one the view uses for the grid's own
        // font.
        return fontOfXf(c ? c->xf : 15);
    }
    case Qt::TextAlignmentRole: {
        const vireth::Workbook &wb = book_->workbook();
        const vireth::Cell *c = wb.cell(0, index.row(), index.column());
        if (!c)
            return QVariant();
        const vireth::Xf &xf = c->xf < wb.xfs.size() ? wb.xfs[c->xf] : wb.xfs[15];
        Qt::Alignment v = Qt::AlignBottom;
        // The vertical alignment sits in bits 4 to 6: an align of 0x10 gives 1, centred. Codes
        // other than 0 and 1 stay at the bottom.
        switch ((xf.align >> 4) & 0x07) {
        case 0:
            v = Qt::AlignTop;
            break;
        case 1:
            v = Qt::AlignVCenter;
            break;
        default:
            break;
        }
        Qt::Alignment h = Qt::AlignLeft;
        switch (xf.horizontalAlign()) {
        case 0: { // general: numbers right, texts left, booleans and errors centred
            CellType type = c->type;
            if (type == CellType::Formula) {
                const vireth::CellValue value = wb.value(0, index.row(), index.column());
                // A formula aligns by the type of its cached result; without formula data it
                // counts as empty and goes left.
                type = value.formula ? value.formula->cached.type : CellType::Empty;
            }
            h = type == CellType::Number                               ? Qt::AlignRight
                : type == CellType::Boolean || type == CellType::Error ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft;
            break;
        }
        case 2:
        case 6: // centred across the selection
            h = Qt::AlignHCenter;
            break;
        case 3:
            h = Qt::AlignRight;
            break;
        case 5:
            h = Qt::AlignJustify;
            break;
        default:
            break;
        }
        return QVariant::fromValue(h | v);
    }
    default:
        return QVariant();
    }
}

bool TF1BookModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!book_ || !index.isValid() || role != Qt::EditRole)
        return false;
    // TF1Book announces the change itself (cellChanged -> dataChanged).
    book_->SetEntryRC(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

QVariant TF1BookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? QVariant(columnName(section + 1)) : QVariant(section + 1);
}

Qt::ItemFlags TF1BookModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void TF1BookModel::onCellChanged(int row, int col) {
    const QModelIndex i = index(row - 1, col - 1);
    // Without a list of roles, dataChanged tells views that everything about the cell may have
    // changed, so font and alignment are read again along with the text.
    emit dataChanged(i, i);
}

void TF1BookModel::onSheetReset() {
    beginResetModel();
    // The fonts must go before endResetModel, because the view lays itself out again on modelReset
    // and asks for format 15 at once; a kept entry would give it the font from before the reset.
    fonts_.clear();
    endResetModel();
}

#include "spreadsheet/f1_book.h"

#include "spreadsheet/cell_order.h"
#include "spreadsheet/cell_text.h"
#include "spreadsheet/clipboard_text.h"
#include "spreadsheet/entry_parse.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/xls_file.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using vireth::CellType;
using vireth::CellValue;

namespace {

constexpr int Sheet0 = 0;

// A cell copied by EditCopy/EditCut, kept so that a paste inside the control restores values and formats
// exactly rather than what the displayed text says.
struct ClipCell {
    CellType type = CellType::Empty;
    double number = 0;
    QString text;
    std::uint8_t small = 0;
    std::uint16_t xf = 15;
};

} // namespace

struct TF1Book::Impl {
    vireth::Workbook book;
    vireth::CellFormatter formatter;
    bool modified = false;
    quint64 changes = 0;
    bool showEditBar = false;
    QString lastError;
    int selRow1 = 1, selCol1 = 1, selRow2 = 1, selCol2 = 1;
    QString clipText; // what EditCopy put on the clipboard, to recognise it on paste
    std::vector<std::vector<ClipCell>> clipCells;
    // Change notifications held back by ChangeBatch.
    int batches = 0;
    std::vector<std::pair<int, int>> heldCells; // row, col (1-based)
    bool heldReset = false;
    int batchSel[4] = {1, 1, 1, 1}; // the selection when the outermost batch began
};

namespace {

bool validCell(int row, int col) {
    return row >= 1 && row <= TF1Book::MaxRow && col >= 1 && col <= TF1Book::MaxCol;
}

// Clamps a 1-based range to the sheet; false when nothing of it lies on the sheet or it is reversed.
bool clampRange(int &row1, int &col1, int &row2, int &col2) {
    if (row1 > row2 || col1 > col2)
        return false;
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    row2 = std::min(row2, TF1Book::MaxRow);
    col2 = std::min(col2, TF1Book::MaxCol);
    return row1 <= row2 && col1 <= col2;
}

// The format an empty cell shows: its row's when the row has one, else its column's, else the default.
std::uint16_t emptyCellXf(const vireth::Workbook &b, int row, int col) {
    const vireth::Sheet &s = b.sheet(Sheet0);
    if (std::size_t(row) < s.rows.size() && s.rows[std::size_t(row)].hasFormat)
        return s.rows[std::size_t(row)].xf;
    for (const vireth::ColumnInfo &ci : s.columns)
        if (col >= ci.first && col <= ci.last)
            return ci.xf;
    return 15;
}

} // namespace

TF1Book::TF1Book(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}

TF1Book::~TF1Book() = default;

// --- change notifications -----------------------------------------------------------------------------

namespace {
// Beyond this many cells a batch tells the views to reread the sheet: one reset costs about what a few
// dozen single-cell updates cost.
constexpr std::size_t MaxHeldCells = 32;
} // namespace

TF1Book::ChangeBatch::ChangeBatch(TF1Book &book) : m_book(book) {
    Impl &d = *book.d;
    if (d.batches++ == 0) {
        d.heldCells.clear();
        d.heldReset = false;
        d.batchSel[0] = d.selRow1, d.batchSel[1] = d.selCol1, d.batchSel[2] = d.selRow2,
        d.batchSel[3] = d.selCol2;
    }
}

TF1Book::ChangeBatch::~ChangeBatch() {
    if (--m_book.d->batches == 0)
        m_book.endBatch();
}

void TF1Book::notifyCell(int row, int col) {
    if (d->batches == 0) {
        emit cellChanged(row, col);
        return;
    }
    if (d->heldReset)
        return;
    if (d->heldCells.size() >= MaxHeldCells) {
        d->heldReset = true;
        d->heldCells.clear();
        return;
    }
    d->heldCells.emplace_back(row, col);
}

void TF1Book::notifySheet() {
    if (d->batches == 0) {
        emit sheetReset();
        return;
    }
    d->heldReset = true;
    d->heldCells.clear();
}

void TF1Book::notifySelection() {
    if (d->batches == 0)
        emit selectionChanged(d->selRow1, d->selCol1, d->selRow2, d->selCol2);
}

void TF1Book::endBatch() {
    // Taken out first: a view's slot may start a batch of its own.
    const bool reset = std::exchange(d->heldReset, false);
    const std::vector<std::pair<int, int>> cells = std::exchange(d->heldCells, {});
    const int *was = d->batchSel;
    const bool selectionMoved =
        was[0] != d->selRow1 || was[1] != d->selCol1 || was[2] != d->selRow2 || was[3] != d->selCol2;
    if (reset)
        emit sheetReset();
    for (const auto &[row, col] : cells)
        emit cellChanged(row, col);
    if (selectionMoved)
        emit selectionChanged(d->selRow1, d->selCol1, d->selRow2, d->selCol2);
}

vireth::Workbook &TF1Book::workbook() {
    return d->book;
}
const vireth::Workbook &TF1Book::workbook() const {
    return d->book;
}

// --- cells --------------------------------------------------------------------------------------------

double TF1Book::NumberRC(int row, int col) const {
    if (!validCell(row, col))
        return 0;
    return vireth::cellNumber(d->book, Sheet0, row - 1, col - 1);
}

void TF1Book::SetNumberRC(int row, int col, double value) {
    if (!validCell(row, col))
        return;
    // A file cannot hold NaN or infinity as a number; Excel shows such a result as #NUM!.
    if (!std::isfinite(value))
        d->book.setError(Sheet0, row - 1, col - 1, std::uint8_t(vireth::ErrorCode::Num));
    else
        d->book.setNumber(Sheet0, row - 1, col - 1, value);
    notifyCell(row, col);
    SetModified(true);
}

QString TF1Book::TextRC(int row, int col) const {
    if (!validCell(row, col))
        return QString();
    return d->formatter.displayText(d->book, Sheet0, row - 1, col - 1, QLocale());
}

void TF1Book::SetTextRC(int row, int col, const QString &t) {
    if (!validCell(row, col))
        return;
    if (t.isEmpty())
        d->book.clearCell(Sheet0, row - 1, col - 1, true);
    else
        d->book.setText(Sheet0, row - 1, col - 1, t);
    notifyCell(row, col);
    SetModified(true);
}

QString TF1Book::EntryRC(int row, int col) const {
    if (!validCell(row, col))
        return QString();
    // A text is its own entry: no locale is built for it (ranking a list reads a state per row).
    const vireth::Cell *cell = d->book.cell(Sheet0, row - 1, col - 1);
    if (!cell)
        return QString();
    if (cell->type == CellType::Text)
        return d->book.text(*cell);
    return d->formatter.entryText(d->book, Sheet0, row - 1, col - 1, QLocale());
}

void TF1Book::SetEntryRC(int row, int col, const QString &t) {
    if (!validCell(row, col))
        return;
    vireth::storeEntry(d->book, Sheet0, row - 1, col - 1, vireth::parseEntry(t, QLocale(), d->book.date1904));
    notifyCell(row, col);
    SetModified(true);
}

bool TF1Book::Modified() const {
    return d->modified;
}

quint64 TF1Book::ChangeCount() const {
    return d->changes;
}

void TF1Book::SetModified(bool modified) {
    if (modified)
        ++d->changes;
    if (d->modified == modified)
        return;
    d->modified = modified;
    emit modifiedChanged(modified);
}

// --- files --------------------------------------------------------------------------------------------

short TF1Book::ReadEx(const QString &path) {
    vireth::Workbook loaded;
    QString error;
    const short type = vireth::readWorkbookFile(path, loaded, &error);
    if (type == FileTypeFailure) {
        d->lastError = error;
        return FileTypeFailure;
    }
    if (loaded.sheetCount() == 0)
        loaded.reset();
    d->book = std::move(loaded);
    ++d->changes;
    d->formatter.clear();
    d->lastError.clear();
    notifySheet();
    SetModified(false);
    return type;
}

namespace {

// The format Write and Serialize produce for a file-type code; false for one they cannot write.
bool writableFormat(short type, vireth::WorkbookFormat *format, QString *error) {
    if (type != TF1Book::FileTypeExcel97 && type != TF1Book::FileTypeXlsx) {
        *error = QStringLiteral("Only Excel 97-2003 (type 11) and .xlsx (type 20) workbooks can be written");
        return false;
    }
    *format = type == TF1Book::FileTypeXlsx ? vireth::WorkbookFormat::Xlsx : vireth::WorkbookFormat::Xls;
    return true;
}

} // namespace

bool TF1Book::Write(const QString &path, short type) {
    QString error;
    vireth::WorkbookFormat format{};
    if (!writableFormat(type, &format, &error) || !vireth::writeWorkbookFile(path, d->book, format, &error)) {
        d->lastError = error;
        return false;
    }
    d->lastError.clear();
    SetModified(false);
    return true;
}

bool TF1Book::Serialize(const QString &path, short type, QByteArray *file) {
    QString error;
    vireth::WorkbookFormat format{};
    if (!writableFormat(type, &format, &error) ||
        !vireth::buildWorkbookFileBytes(path, d->book, format, file, &error)) {
        d->lastError = error;
        return false;
    }
    d->lastError.clear();
    return true;
}

QString TF1Book::LastError() const {
    return d->lastError;
}

QStringList TF1Book::ReadRepairs() const {
    return d->book.readRepairs;
}

// --- selection, formats, sorting, clearing ----------------------------------------------------------

void TF1Book::SetSelection(int row1, int col1, int row2, int col2) {
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    if (!clampRange(row1, col1, row2, col2))
        return;
    if (row1 == d->selRow1 && col1 == d->selCol1 && row2 == d->selRow2 && col2 == d->selCol2)
        return;
    d->selRow1 = row1, d->selCol1 = col1, d->selRow2 = row2, d->selCol2 = col2;
    notifySelection();
}

void TF1Book::Selection(int &row1, int &col1, int &row2, int &col2) const {
    row1 = d->selRow1, col1 = d->selCol1, row2 = d->selRow2, col2 = d->selCol2;
}

void TF1Book::SetNumberFormat(const QString &format) {
    int r1 = d->selRow1, c1 = d->selCol1, r2 = d->selRow2, c2 = d->selCol2;
    if (!clampRange(r1, c1, r2, c2))
        return;
    vireth::Workbook &b = d->book;
    QHash<std::uint16_t, std::uint16_t> xfFor; // base XF -> the same with the new format
    // A column mostly shares one format: the last answer is tried before the table.
    std::uint16_t lastBase = 0, lastXf = 0;
    bool haveLast = false;
    auto target = [&](std::uint16_t base) {
        if (haveLast && base == lastBase)
            return lastXf;
        auto it = xfFor.constFind(base);
        const std::uint16_t xf = it != xfFor.constEnd() ? it.value() : b.xfWithFormat(base, format);
        if (it == xfFor.constEnd())
            xfFor.insert(base, xf);
        lastBase = base;
        lastXf = xf;
        haveLast = true;
        return xf;
    };
    bool changed = false;
    for (int r = r1 - 1; r < r2; ++r) {
        for (int c = c1 - 1; c < c2; ++c) {
            const vireth::Cell *cell = b.cell(Sheet0, r, c);
            if (cell) {
                const std::uint16_t xf = target(cell->xf);
                if (xf != cell->xf) {
                    b.setXf(Sheet0, r, c, xf);
                    changed = true;
                }
            } else {
                // The empty cell starts from the format it would get when filled (row, column or default).
                b.setBlank(Sheet0, r, c, target(emptyCellXf(b, r, c)));
                changed = true;
            }
        }
    }
    if (changed) {
        notifySheet();
        SetModified(true);
    }
}

QString TF1Book::NumberFormat() const {
    const vireth::Cell *cell = d->book.cell(Sheet0, d->selRow1 - 1, d->selCol1 - 1);
    const std::uint16_t xf = cell ? cell->xf : std::uint16_t(15);
    return vireth::formatCodeOfXf(d->book, xf, QLocale());
}

void TF1Book::Sort3(int row1, int col1, int row2, int col2, short sortByRows, int key1, int key2, int key3) {
    // Only row sorts are offered; a reversed range (as "rows 2 to 1" of an empty list) sorts nothing.
    if (sortByRows != 1 || !clampRange(row1, col1, row2, col2) || row1 == row2)
        return;
    std::vector<vireth::SortColumn> keys;
    for (int k : {key1, key2, key3}) {
        const int col = std::abs(k);
        // A key outside the moved columns would stay put while the rows around it move, tearing
        // records apart; such a key is ignored.
        if (k == 0 || col < col1 || col > col2)
            continue;
        keys.push_back({col - 1, k < 0});
    }
    if (keys.empty())
        return;
    const std::vector<int> order = vireth::sortedRowOrder(d->book, Sheet0, row1 - 1, row2 - 1, keys);
    bool moved = false;
    for (std::size_t i = 0; i < order.size() && !moved; ++i)
        moved = order[i] != row1 - 1 + int(i);
    if (!moved)
        return;
    d->book.permuteRows(Sheet0, row1 - 1, col1 - 1, col2 - 1, order);
    notifySheet();
    SetModified(true);
}

void TF1Book::ReorderRows(int row1, int col1, int row2, int col2, const std::vector<int> &order) {
    if (row1 < 1 || row2 > MaxRow || row1 > row2 || order.size() != std::size_t(row2 - row1 + 1) ||
        !clampRange(row1, col1, row2, col2))
        return;
    std::vector<bool> seen(order.size(), false);
    std::vector<int> rows;
    rows.reserve(order.size());
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int offset = order[i] - row1;
        if (offset < 0 || std::size_t(offset) >= order.size() || seen[std::size_t(offset)])
            return;
        seen[std::size_t(offset)] = true;
        rows.push_back(order[i] - 1);
        moved = moved || offset != int(i);
    }
    if (!moved)
        return;
    d->book.permuteRows(Sheet0, row1 - 1, col1 - 1, col2 - 1, rows);
    notifySheet();
    SetModified(true);
}

void TF1Book::ClearRange(int row1, int col1, int row2, int col2, short clearType) {
    Q_UNUSED(clearType); // every clear type empties the values; formats stay with the cells
    if (!clampRange(row1, col1, row2, col2))
        return;
    bool any = false;
    for (int r = row1 - 1; r < row2 && !any; ++r)
        for (const vireth::Cell &c : d->book.rowCells(Sheet0, r))
            if (c.col >= col1 - 1 && c.col < col2 && c.type != CellType::Empty)
                any = true;
    if (!any)
        return;
    d->book.clearRange(Sheet0, vireth::Range{row1 - 1, col1 - 1, row2 - 1, col2 - 1}, true);
    notifySheet();
    SetModified(true);
}

// --- clipboard ----------------------------------------------------------------------------------------

void TF1Book::ClearClipboard() {
    d->clipText.clear();
    d->clipCells.clear();
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->clear();
}

void TF1Book::EditCopy() {
    QList<QStringList> rows;
    d->clipCells.clear();
    // Rows and columns past the last stored cell hold nothing to copy; leaving them out keeps a copy of
    // whole columns (or of the whole sheet, 16 million cells) as small as the data in it.
    const int lastRow = std::max(d->selRow1, d->book.lastRow(Sheet0) + 1);
    const int lastCol = std::max(d->selCol1, d->book.lastCol(Sheet0) + 1);
    const int row2 = std::min(d->selRow2, lastRow), col2 = std::min(d->selCol2, lastCol);
    for (int r = d->selRow1; r <= row2; ++r) {
        QStringList fields;
        std::vector<ClipCell> cells;
        for (int c = d->selCol1; c <= col2; ++c) {
            fields << TextRC(r, c);
            const CellValue v = d->book.value(Sheet0, r - 1, c - 1);
            ClipCell cc{v.type, v.number, v.text, v.small, v.xf};
            if (v.type == CellType::Formula && v.formula) {
                // Formula tokens address cells absolutely; a pasted copy keeps the value it shows.
                cc.type = v.formula->cached.type;
                cc.number = v.formula->cached.number;
                cc.text = v.formula->cached.text;
                cc.small = v.formula->cached.small;
            }
            cells.push_back(std::move(cc));
        }
        rows << fields;
        d->clipCells.push_back(std::move(cells));
    }
    d->clipText = vireth::encodeTabSeparated(rows);
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(d->clipText);
}

void TF1Book::EditCut() {
    EditCopy();
    int r1 = d->selRow1, c1 = d->selCol1, r2 = d->selRow2, c2 = d->selCol2;
    bool any = false;
    for (int r = r1 - 1; r < r2 && !any; ++r)
        for (const vireth::Cell &c : d->book.rowCells(Sheet0, r))
            if (c.col >= c1 - 1 && c.col < c2)
                any = true;
    if (!any)
        return;
    d->book.clearRange(Sheet0, vireth::Range{r1 - 1, c1 - 1, r2 - 1, c2 - 1}, false);
    notifySheet();
    SetModified(true);
}

void TF1Book::EditPaste() {
    QClipboard *cb = QGuiApplication::clipboard();
    if (!cb)
        return;
    const QString text = cb->text();
    if (text.isEmpty())
        return;
    const int top = d->selRow1, left = d->selCol1;
    bool changed = false;
    if (!d->clipText.isEmpty() && text == d->clipText) {
        for (std::size_t i = 0; i < d->clipCells.size(); ++i) {
            for (std::size_t j = 0; j < d->clipCells[i].size(); ++j) {
                const int r = top + int(i) - 1, c = left + int(j) - 1;
                if (r < 0 || r >= MaxRow || c < 0 || c >= MaxCol) // the control's sheet, not the model's
                    continue;
                const ClipCell &cc = d->clipCells[i][j];
                switch (cc.type) {
                case CellType::Number:
                    d->book.setNumber(Sheet0, r, c, cc.number, cc.xf);
                    break;
                case CellType::Text:
                    d->book.setText(Sheet0, r, c, cc.text, cc.xf);
                    break;
                case CellType::Boolean:
                    d->book.setBoolean(Sheet0, r, c, cc.small != 0, cc.xf);
                    break;
                case CellType::Error:
                    d->book.setError(Sheet0, r, c, cc.small, cc.xf);
                    break;
                default:
                    d->book.clearCell(Sheet0, r, c, false);
                    if (cc.xf != 15)
                        d->book.setBlank(Sheet0, r, c, cc.xf);
                    break;
                }
                changed = true;
            }
        }
    } else {
        const QList<QStringList> rows = vireth::decodeTabSeparated(text);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            for (qsizetype j = 0; j < rows[i].size(); ++j) {
                const int r = top + int(i) - 1, c = left + int(j) - 1;
                if (r < 0 || r >= MaxRow || c < 0 || c >= MaxCol) // the control's sheet, not the model's
                    continue;
                vireth::storeEntry(d->book, Sheet0, r, c,
                                   vireth::parseEntry(rows[i][j], QLocale(), d->book.date1904));
                changed = true;
            }
        }
    }
    if (changed) {
        notifySheet();
        SetModified(true);
    }
}

// --- appearance ---------------------------------------------------------------------------------------

void TF1Book::SetShowEditBar(bool show) {
    if (d->showEditBar == show)
        return;
    d->showEditBar = show;
    emit showEditBarChanged(show);
}

bool TF1Book::ShowEditBar() const {
    return d->showEditBar;
}

void TF1Book::SetDefaultFontName(const QString &name) {
    // The same font again changes nothing; a reset would make the grid lay out 65,536 rows anew.
    if (name.isEmpty() || d->book.fonts.empty() || d->book.fonts.front().name == name)
        return;
    d->book.fonts.front().name = name;
    notifySheet();
}

void TF1Book::SetDefaultFontSize(int size) {
    if (size <= 0 || size > 409 || d->book.fonts.empty()) // 409 pt is the largest size a file can hold
        return;
    if (d->book.fonts.front().height == std::uint16_t(size * 20))
        return;
    d->book.fonts.front().height = std::uint16_t(size * 20);
    notifySheet();
}

void TF1Book::SetDefaultFontCharSet(int charSet) {
    if (charSet < 0 || charSet > 255 || d->book.fonts.empty())
        return;
    d->book.fonts.front().charset = std::uint8_t(charSet);
}

QString TF1Book::DefaultFontName() const {
    return d->book.defaultFont().name;
}
int TF1Book::DefaultFontSize() const {
    return (d->book.defaultFont().height + 10) / 20;
}
int TF1Book::DefaultFontCharSet() const {
    return d->book.defaultFont().charset;
}

void TF1Book::SetSheetName(int sheet, const QString &name) {
    if (sheet < 1 || sheet > d->book.sheetCount())
        return;
    // Files refuse sheet names that are empty, longer than 31 characters or contain : \ / ? * [ ].
    QString clean = name;
    for (QChar &c : clean)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('_');
    clean.truncate(31);
    if (clean.trimmed().isEmpty())
        return;
    d->book.sheet(sheet - 1).name = clean;
}

QString TF1Book::SheetName(int sheet) const {
    if (sheet < 1 || sheet > d->book.sheetCount())
        return QString();
    return d->book.sheet(sheet - 1).name;
}

int TF1Book::LastRow() const {
    return d->book.lastValueRow(Sheet0) + 1;
}

int TF1Book::LastCol() const {
    // The widest row among those holding a value (blank format-only cells do not count).
    int last = -1;
    const int rows = d->book.lastValueRow(Sheet0);
    for (int r = 0; r <= rows; ++r) {
        // Cells are in column order: a row's last value is the first one seen from its end.
        const auto cells = d->book.rowCells(Sheet0, r);
        for (auto it = cells.rbegin(); it != cells.rend() && int(it->col) > last; ++it) {
            if (it->type != CellType::Empty) {
                last = int(it->col);
                break;
            }
        }
    }
    return last + 1;
}

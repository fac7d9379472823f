/*
 * Stores, changes and looks up the cells of a workbook and the tables they point into. Writes go
 * through one helper that finds or inserts the cell in its sorted row and wipes its old value,
 * after which the setter fills in type and content. A cell holds only indexes for its text,
 * formula and format, so the string pool, the sheet's formula table and the XF table must keep
 * their order while cells refer to them. Rows are addressed by position and searched by column,
 * and row moves and range clearing rely on that column order.
 */
#include "spreadsheet/workbook.h"

#include "spreadsheet/xls/formula_tokens.h"
#include "spreadsheet/xlsx/formula_text.h"

#include <algorithm>

namespace vireth {

QString errorText(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        // An unlisted code stays readable as two hex digits: 0x2B gives #ERR2B.
        return QString::asprintf("#ERR%02X", unsigned(code));
    }
}

// --- StringPool ------------------------------------------------------------------------------------

std::uint32_t StringPool::add(const QString &s) {
    // Adding a text twice returns the first id, so equal texts share one entry and cells can be
    // compared by id.
    auto it = index_.constFind(s);
    if (it != index_.constEnd())
        return it.value();
    // The id is the position the text is about to take, so it must be read before push_back.
    const auto id = std::uint32_t(strings_.size());
    strings_.push_back(s);
    index_.insert(s, id);
    return id;
}

std::size_t StringPool::memoryBytes() const {
    std::size_t bytes = strings_.capacity() * sizeof(QString);
    for (const QString &s : strings_)
        bytes += 16 + std::size_t(s.capacity()) * 2 + 2; // QArrayData header + UTF-16 + terminator
    // A QHash node holds the key (sharing the data above) and the value; spans add about 1/8 byte per
    // bucket slot plus the offsets; count a generous 48 bytes per entry.
    bytes += std::size_t(index_.size()) * 48;
    return bytes;
}

// Both containers go together: an index entry left behind would hand out an id that strings_ no
// longer holds. Ids given out earlier lose their meaning here.
void StringPool::clear() {
    strings_.clear();
    index_.clear();
}

// --- Workbook: structure ---------------------------------------------------------------------------

Workbook::Workbook() {
    reset();
}

// Leaves no sheet, no font and no XF. Fill the tables again before calling anything that falls
// back on fonts.front() or xfs[15].
void Workbook::clearAll() {
    sheets_.clear();
    strings_.clear();
    fonts.clear();
    xfs.clear();
    styles.clear();
    formats.clear();
    palette.clear();
    date1904 = false;
    codepage = 1200;
    readRepairs.clear();
}

// The sheet must be added before front() is used, because clearAll() leaves the list empty.
void Workbook::reset() {
    clearAll();
    setDefaultTables();
    addSheet(QStringLiteral("Sheet1"));
    sheets_.front().selected = true;
}

// The push order fixes the indexes: 15 style XFs take 0 to 14, the default cell format lands on
// 15, and five more styles take 16 to 20. Cells, defaultXfFor() and the clearing methods use the
// number 15 directly, so nothing may be inserted before it.
void Workbook::setDefaultTables() {
    // Four fonts fill indexes 0 to 3, where file index and slot are still the same; the skipped
    // index 4 matters from the fifth font on.
    fonts.assign(4, Font{});
    xfs.clear();
    // Style XFs 0-14: "Normal" and the outline-level styles Excel always writes.
    for (int i = 0; i < 15; ++i) {
        Xf x;
        x.typeProt = 0xFFF5; // locked, style, no parent
        x.font = (i == 1 || i == 2) ? 1 : (i == 3 || i == 4) ? 2 : 0;
        x.usedAttr = i == 0 ? 0x00 : 0xF4;
        xfs.push_back(x);
    }
    Xf cellXf; // 15: the default cell format
    cellXf.typeProt = 0x0001;
    xfs.push_back(cellXf);
    // Runs in step with ids below: entry i becomes XF 16 + i and is named by ids[i]. The first,
    // 0x2B, is format 43 in XF 16 and belongs to style id 3, Comma.
    static constexpr std::uint16_t styleFormats[] = {0x2B, 0x29, 0x2C, 0x2A, 0x09};
    for (std::uint16_t f : styleFormats) {
        Xf x;
        x.typeProt = 0xFFF5;
        x.font = 1;
        x.format = f;
        x.usedAttr = 0xF8;
        xfs.push_back(x);
    }
    styles.clear();
    styles.push_back(Style{0, true, 0, 0xFF, {}});
    static constexpr std::uint8_t ids[] = {3, 6, 4, 7, 5};
    for (int i = 0; i < 5; ++i)
        styles.push_back(Style{std::uint16_t(16 + i), true, ids[i], 0xFF, {}});
}

// Growing the list may move the sheets in memory, so a Sheet reference taken earlier must be
// fetched again afterwards.
int Workbook::addSheet(const QString &name) {
    Sheet s;
    s.name = name;
    sheets_.push_back(std::move(s));
    return sheetCount() - 1;
}

// --- cells -----------------------------------------------------------------------------------------

namespace {

auto findInRow(const std::vector<Cell> &cells, int col) {
    return columnPosition(cells, col);
}

auto findInRow(std::vector<Cell> &cells, int col) {
    return columnPosition(cells, col);
}

} // namespace

// The pointer leads into the row's vector and holds only until a cell is inserted into or erased
// from that row, or the rows themselves are moved.
const Cell *Workbook::cell(int sheet, int row, int col) const {
    if (!validSheet(sheet) || !inRange(row, col))
        return nullptr;
    const Sheet &s = sheets_[std::size_t(sheet)];
    if (std::size_t(row) >= s.rows.size())
        return nullptr;
    const auto &cells = s.rows[std::size_t(row)].cells;
    auto it = findInRow(cells, col);
    // The search gives the next cell to the right when the column is absent: with cells in columns
    // 1 and 5, looking for 3 finds 5. Hence the comparison of the column.
    if (it == cells.end() || it->col != col)
        return nullptr;
    return &*it;
}

// A position without a stored cell yields an Empty value with XF 15, even where its row or column
// has a format of its own.
CellValue Workbook::value(int sheet, int row, int col) const {
    CellValue v;
    const Cell *c = cell(sheet, row, col);
    if (!c)
        return v;
    v.type = c->type;
    v.xf = c->xf;
    // number, text and formula share one union, so the type decides which of them may be read.
    switch (c->type) {
    case CellType::Number:
        v.number = c->number;
        break;
    case CellType::Text:
        v.text = strings_.at(c->text);
        break;
    case CellType::Boolean:
    case CellType::Error:
        v.small = c->small;
        break;
    // The type stays Formula while the cached result is copied beside it; whether that result is a
    // number, a text or an error is told by formula->cached.type. The pointer goes stale when
    // setFormula() makes the table grow.
    case CellType::Formula: {
        const Formula &f = sheets_[std::size_t(sheet)].formulas[c->formula];
        v.formula = &f;
        v.number = f.cached.number;
        v.text = f.cached.text;
        v.small = f.cached.small;
        break;
    }
    case CellType::Empty:
        break;
    }
    return v;
}

// A row's format wins over the column's, and 15 is left when neither is set.
std::uint16_t Workbook::defaultXfFor(const Sheet &s, int row, int col) const {
    if (std::size_t(row) < s.rows.size() && s.rows[std::size_t(row)].hasFormat)
        return s.rows[std::size_t(row)].xf;
    for (const ColumnInfo &ci : s.columns)
        if (col >= ci.first && col <= ci.last)
            return ci.xf;
    return 15;
}

// Hands out an Empty cell with its value wiped, so a setter must set the type together with the
// content. Returns nullptr, with nothing changed, for a bad sheet or position. The pointer holds
// until the row changes again.
Cell *Workbook::cellForWrite(int sheet, int row, int col, std::optional<std::uint16_t> xf) {
    if (!validSheet(sheet) || !inRange(row, col))
        return nullptr;
    Sheet &s = sheets_[std::size_t(sheet)];
    // The index is the row number, so writing to row 999 of an empty sheet creates 1000 rows, most
    // of them without cells.
    if (std::size_t(row) >= s.rows.size())
        s.rows.resize(std::size_t(row) + 1);
    auto &cells = s.rows[std::size_t(row)].cells;
    auto it = findInRow(cells, col);
    if (it == cells.end() || it->col != col) {
        Cell c;
        c.col = std::uint16_t(col);
        c.xf = defaultXfFor(s, row, col);
        // Inserting at the found position keeps the row sorted and free of duplicates. The old
        // iterator may be invalid after that, so the returned one is used.
        it = cells.insert(it, c);
    }
    if (xf)
        it->xf = *xf;
    // A formula replaced by a value is gone; its table slot is left for the writer to skip.
    it->type = CellType::Empty;
    it->small = 0;
    // Zeroing the double clears the whole union, including any text id or formula index.
    it->number = 0;
    return &*it;
}

bool Workbook::setNumber(int sheet, int row, int col, double v, std::optional<std::uint16_t> xf) {
    Cell *c = cellForWrite(sheet, row, col, xf);
    if (!c)
        return false;
    c->type = CellType::Number;
    c->number = v;
    return true;
}

// The position is checked before the text is interned, so a refused write leaves no unused text in
// the pool. The same check makes cellForWrite() succeed below.
bool Workbook::setText(int sheet, int row, int col, const QString &t, std::optional<std::uint16_t> xf) {
    if (!validSheet(sheet) || !inRange(row, col))
        return false;
    const std::uint32_t id = strings_.add(t);
    Cell *c = cellForWrite(sheet, row, col, xf);
    c->type = CellType::Text;
    c->text = id;
    return true;
}

bool Workbook::setTextId(int sheet, int row, int col, std::uint32_t id, std::optional<std::uint16_t> xf) {
    // Tested before the cell is touched, because cellForWrite() would already have wiped the old
    // value.
    if (id >= strings_.size())
        return false;
    Cell *c = cellForWrite(sheet, row, col, xf);
    if (!c)
        return false;
    c->type = CellType::Text;
    c->text = id;
    return true;
}

bool Workbook::setBoolean(int sheet, int row, int col, bool v, std::optional<std::uint16_t> xf) {
    Cell *c = cellForWrite(sheet, row, col, xf);
    if (!c)
        return false;
    c->type = CellType::Boolean;
    c->small = v ? 1 : 0;
    return true;
}

bool Workbook::setError(int sheet, int row, int col, std::uint8_t code, std::optional<std::uint16_t> xf) {
    Cell *c = cellForWrite(sheet, row, col, xf);
    if (!c)
        return false;
    c->type = CellType::Error;
    c->small = code;
    return true;
}

// Each call appends to the formula table, even when the cell held a formula before; the old slot
// is not reused. That keeps the indexes in other cells valid.
bool Workbook::setFormula(int sheet, int row, int col, Formula f, std::optional<std::uint16_t> xf) {
    if (!validSheet(sheet) || !inRange(row, col))
        return false;
    Sheet &s = sheets_[std::size_t(sheet)];
    const auto index = std::uint32_t(s.formulas.size());
    s.formulas.push_back(std::move(f));
    Cell *c = cellForWrite(sheet, row, col, xf);
    c->type = CellType::Formula;
    c->formula = index;
    return true;
}

// Drops any value the cell holds; use setXf() to change the format and keep the value.
bool Workbook::setBlank(int sheet, int row, int col, std::uint16_t xf) {
    return cellForWrite(sheet, row, col, xf) != nullptr;
}

bool Workbook::setXf(int sheet, int row, int col, std::uint16_t xf) {
    if (!validSheet(sheet) || !inRange(row, col))
        return false;
    Sheet &s = sheets_[std::size_t(sheet)];
    if (std::size_t(row) < s.rows.size()) {
        auto &cells = s.rows[std::size_t(row)].cells;
        auto it = findInRow(cells, col);
        if (it != cells.end() && it->col == col) {
            it->xf = xf;
            return true;
        }
    }
    // Nothing is stored here yet, so a blank cell is created to carry the format.
    return setBlank(sheet, row, col, xf);
}

void Workbook::clearCell(int sheet, int row, int col, bool keepFormat) {
    if (!validSheet(sheet) || !inRange(row, col))
        return;
    Sheet &s = sheets_[std::size_t(sheet)];
    if (std::size_t(row) >= s.rows.size())
        return;
    auto &cells = s.rows[std::size_t(row)].cells;
    auto it = findInRow(cells, col);
    if (it == cells.end() || it->col != col)
        return;
    // A blank cell in format 15 would say nothing that a missing cell does not, so it is erased
    // even with keepFormat.
    if (keepFormat && it->xf != 15) {
        it->type = CellType::Empty;
        it->small = 0;
        it->number = 0;
    } else {
        cells.erase(it);
    }
}

void Workbook::clearRange(int sheet, const Range &r, bool keepFormat) {
    if (!validSheet(sheet))
        return;
    Sheet &s = sheets_[std::size_t(sheet)];
    // The range is cut to the stored rows, so clearing whole columns costs no more than the sheet
    // holds. With no rows r2 is -1 and the loop does not run.
    const int r1 = std::max(0, r.firstRow), r2 = std::min(int(s.rows.size()) - 1, r.lastRow);
    const int c1 = std::max(0, r.firstCol), c2 = std::min(MaxCols - 1, r.lastCol);
    if (c1 > c2)
        return;
    for (int row = r1; row <= r2; ++row) {
        auto &cells = s.rows[std::size_t(row)].cells;
        auto first = findInRow(cells, c1);
        // The end is the first cell beyond the range: for c2 = 3 that is the first cell in column
        // 4 or later, or the row's end.
        auto last = findInRow(cells, c2 + 1);
        if (!keepFormat) {
            cells.erase(first, last);
            continue;
        }
        for (auto it = first; it != last; ++it) {
            it->type = CellType::Empty;
            it->small = 0;
            it->number = 0;
        }
        // remove_if keeps the order of the formatted blanks it leaves, so the row stays sorted,
        // and cells from last on are not examined.
        cells.erase(std::remove_if(first, last, [](const Cell &c) { return c.xf == 15; }), last);
    }
}

// The span views the row's own storage, so do not write to the sheet while walking through it.
std::span<const Cell> Workbook::rowCells(int sheet, int row) const {
    if (!validSheet(sheet) || row < 0)
        return {};
    const Sheet &s = sheets_[std::size_t(sheet)];
    if (std::size_t(row) >= s.rows.size())
        return {};
    return s.rows[std::size_t(row)].cells;
}

int Workbook::lastRow(int sheet) const {
    if (!validSheet(sheet))
        return -1;
    const Sheet &s = sheets_[std::size_t(sheet)];
    // Clearing empties rows without shortening the list, so the size alone does not tell the last
    // used row.
    for (int r = int(s.rows.size()) - 1; r >= 0; --r)
        if (!s.rows[std::size_t(r)].cells.empty())
            return r;
    return -1;
}

int Workbook::lastValueRow(int sheet) const {
    if (!validSheet(sheet))
        return -1;
    const Sheet &s = sheets_[std::size_t(sheet)];
    for (int r = int(s.rows.size()) - 1; r >= 0; --r)
        for (const Cell &c : s.rows[std::size_t(r)].cells)
            if (c.type != CellType::Empty)
                return r;
    return -1;
}

int Workbook::lastCol(int sheet) const {
    if (!validSheet(sheet))
        return -1;
    int last = -1;
    for (const Row &r : sheets_[std::size_t(sheet)].rows)
        if (!r.cells.empty())
            last = std::max(last, int(r.cells.back().col));
    return last;
}

namespace {

// A formula moved to another row refers to the cells around it as before, as in every spreadsheet: its
// relative rows move with it (a total "D2+E2" moved to row 5 reads "D5+E5"); absolute rows stay.
void moveFormula(Formula &f, int rowOffset) {
    // A formula may carry tokens, text or both; both are moved so that they keep describing the
    // same expression.
    if (!f.tokens.isEmpty())
        xls::moveRelativeRows(f.tokens, rowOffset);
    if (!f.text.isEmpty())
        f.text = xlsx::moveRelativeRows(f.text, rowOffset);
}

} // namespace

// Works in three passes: measure the slices that move, cut them all out, then insert each in its
// new row. For firstRow 5 and order {7, 5, 6}, row 5 receives old row 7, row 6 old row 5 and row 7
// old row 6. An invalid order is refused before anything changes.
void Workbook::permuteRows(int sheet, int firstRow, int firstCol, int lastCol,
                           const std::vector<int> &order) {
    if (!validSheet(sheet) || order.empty() || firstRow < 0 || firstCol > lastCol)
        return;
    const int n = int(order.size());
    if (firstRow + n > MaxRows)
        return;
    // Refuse anything that is not a permutation of the block: it would duplicate or lose cells.
    std::vector<char> seen(std::size_t(n), 0);
    // n values that all lie in the block and never repeat must cover each of its rows once.
    for (int src : order) {
        const int i = src - firstRow;
        if (i < 0 || i >= n || seen[std::size_t(i)])
            return;
        seen[std::size_t(i)] = 1;
    }
    Sheet &s = sheets_[std::size_t(sheet)];
    // The stored rows may end inside the block; the missing ones are created now so that each
    // index below exists.
    if (s.rows.size() < std::size_t(firstRow + n))
        s.rows.resize(std::size_t(firstRow + n));

    // Take the moving part of each row that changes out into one buffer, then put it back in its new
    // place: one allocation for the whole block instead of one per row. Rows that keep their place are
    // not touched (after a finish, most of a sorted list stays where it was).
    const auto stays = [&](int i) { return order[std::size_t(i)] == firstRow + i; };
    // Cells of source row i lie in moving from start[i] up to start[i + 1]. Rows with 4 and 2
    // cells around one that stays give 0, 4, 4, 6; the extra entry closes the last slice.
    std::vector<std::size_t> start(std::size_t(n) + 1, 0);
    std::size_t total = 0;
    for (int i = 0; i < n; ++i) {
        start[std::size_t(i)] = total;
        if (!stays(i)) {
            const auto &cells = s.rows[std::size_t(firstRow + i)].cells;
            total += std::size_t(findInRow(cells, lastCol + 1) - findInRow(cells, firstCol));
        }
    }
    start[std::size_t(n)] = total;
    std::vector<Cell> moving;
    moving.reserve(total);
    // Every slice is cut before one is put back, otherwise a row could hold arriving cells beside
    // those still waiting to leave.
    for (int i = 0; i < n; ++i) {
        if (stays(i))
            continue;
        auto &cells = s.rows[std::size_t(firstRow + i)].cells;
        const auto first = findInRow(cells, firstCol);
        const auto last = findInRow(cells, lastCol + 1);
        moving.insert(moving.end(), first, last);
        cells.erase(first, last);
    }
    for (int i = 0; i < n; ++i) {
        if (stays(i))
            continue;
        auto &cells = s.rows[std::size_t(firstRow + i)].cells;
        // In a permutation the source of a moving row moves as well, so its slice has been filled.
        const std::size_t src = std::size_t(order[std::size_t(i)] - firstRow);
        // The column range is empty now, so the position found for firstCol lies between the cells
        // left of it and those right of it, and the insertion keeps the row sorted.
        const auto placed =
            cells.insert(findInRow(cells, firstCol), moving.begin() + std::ptrdiff_t(start[src]),
                         moving.begin() + std::ptrdiff_t(start[src + 1]));
        // New row minus old row: a formula going from row 7 to row 5 gets -2.
        const int rowOffset = firstRow + i - order[std::size_t(i)];
        // Cells take their formula index along and the table is not reordered; only the formula's
        // references are rewritten. An index outside the table is passed over.
        for (auto c = placed; c != placed + std::ptrdiff_t(start[src + 1] - start[src]); ++c)
            if (c->type == CellType::Formula && c->formula < s.formulas.size())
                moveFormula(s.formulas[c->formula], rowOffset);
    }
}

// --- format tables ---------------------------------------------------------------------------------

QString Workbook::builtInFormat(std::uint16_t index) {
    // Indexes without a case, such as 23 to 36, give an empty string, which the callers take as
    // not built in.
    switch (index) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
        return QStringLiteral("\"$\"#,##0_);\\(\"$\"#,##0\\)");
    case 6:
        return QStringLiteral("\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)");
    case 7:
        return QStringLiteral("\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)");
    case 8:
        return QStringLiteral("\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        return QStringLiteral("m/d/yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 37:
        return QStringLiteral("#,##0_);(#,##0)");
    case 38:
        return QStringLiteral("#,##0_);[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00_);(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00_);[Red](#,##0.00)");
    case 41:
        return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42:
        return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
    case 43:
        return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
    case 44:
        return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

QString Workbook::formatString(std::uint16_t index) const {
    // A definition from the file comes first, so it can replace a built-in format under the same
    // index.
    auto it = formats.constFind(index);
    if (it != formats.constEnd())
        return it.value();
    QString b = builtInFormat(index);
    return b.isEmpty() ? QStringLiteral("General") : b;
}

std::uint16_t Workbook::formatIndex(const QString &format) {
    for (auto it = formats.constBegin(); it != formats.constEnd(); ++it)
        if (it.value() == format)
            return it.key();
    // A built-in index that the file has redefined is skipped, since it no longer stands for the
    // built-in format.
    for (std::uint16_t i = 0; i < 50; ++i)
        if (!formats.contains(i) && builtInFormat(i) == format)
            return i;
    // Catches other spellings, such as GENERAL, that the exact comparisons miss.
    if (format.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return 0;
    // Files define their own formats from 164 on; take the first free index there.
    std::uint16_t next = 164;
    // With 164 and 165 taken, the new format gets 166.
    while (formats.contains(next))
        ++next;
    formats.insert(next, format);
    return next;
}

std::uint16_t Workbook::xfWithFormat(std::uint16_t baseXf, const QString &format) {
    const std::uint16_t fmt = formatIndex(format);
    // Works on a copy, because other cells may share the base XF. An index beyond the table starts
    // from the default cell format.
    Xf wanted = baseXf < xfs.size() ? xfs[baseXf] : xfs[15];
    // For style 16 with typeProt 0xFFF5 the two low bits give 1 and the parent 16 << 4 gives
    // 0x0100, together 0x0101: a locked cell XF under style 16.
    if (wanted.isStyle()) // a cell must use a cell XF whose parent is that style
        wanted.typeProt = std::uint16_t((wanted.typeProt & 0x0003) | (baseXf << 4));
    wanted.format = fmt;
    wanted.usedAttr |= 0x04; // the cell's own number format, not its style's
    // The comparison comes after all changes, so asking again for the same format finds the XF
    // made the first time, or the base itself if it already fits.
    for (std::size_t i = 0; i < xfs.size(); ++i)
        if (xfs[i] == wanted)
            return std::uint16_t(i);
    if (xfs.size() >= 4050) // BIFF8 allows at most 4,050 XFs; fall back to the base
        return baseXf;
    xfs.push_back(wanted);
    return std::uint16_t(xfs.size() - 1);
}

const Font &Workbook::fontOfXf(std::uint16_t xf) const {
    if (xf >= xfs.size() || fonts.empty())
        return fonts.front();
    // Font index 3 is slot 3, but index 5 is slot 4. An XF or slot outside its table falls back to
    // the first font.
    const int slot = fontSlot(xfs[xf].font);
    if (slot < 0 || std::size_t(slot) >= fonts.size())
        return fonts.front();
    return fonts[std::size_t(slot)];
}

// Vectors count by capacity, as spare room is held too. Cell texts are counted once, through the
// pool.
std::size_t Workbook::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + strings_.memoryBytes();
    bytes += sheets_.capacity() * sizeof(Sheet);
    for (const Sheet &s : sheets_) {
        bytes += s.rows.capacity() * sizeof(Row);
        for (const Row &r : s.rows)
            bytes += r.cells.capacity() * sizeof(Cell);
        bytes += s.formulas.capacity() * sizeof(Formula);
        for (const Formula &f : s.formulas)
            bytes += std::size_t(f.tokens.capacity()) + std::size_t(f.cached.text.capacity()) * 2;
        bytes += s.columns.capacity() * sizeof(ColumnInfo) + s.merged.capacity() * sizeof(Range);
    }
    bytes +=
        fonts.capacity() * sizeof(Font) + xfs.capacity() * sizeof(Xf) + styles.capacity() * sizeof(Style);
    return bytes;
}

} // namespace vireth

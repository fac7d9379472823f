#pragma once
// Workbook: the in-memory model of a spreadsheet file. Sheets of sparse cells, the format tables
// (number formats, fonts, cell formats), column widths, row heights, merged ranges and print settings.
//
// Rows and columns count from 0 here (row 0 is the sheet's first row); the control above converts.
// The model is plain data: it knows nothing about files (xls/ reads and writes it) or screens.
//
// Memory: a cell is 16 bytes inside its row's vector, rows are kept sorted by column, texts live once in
// a shared pool, formulas in a per-sheet table. A 65,000 x 24 start list stays well under 40 MB.
//
// Formulas keep their parsed tokens (BIFF8 "rgce" bytes) so that a file can be written back as it was
// read. A formula moved to another row (sorting) has its relative row references moved with it, as a
// spreadsheet moves them, so that a row's "D2+E2" still adds that row's cells. Overwriting or clearing a
// formula cell drops the formula.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vireth {

enum class CellType : std::uint8_t { Empty, Number, Text, Boolean, Error, Formula };

// Excel's error codes as stored in files.
enum class ErrorCode : std::uint8_t {
    Null = 0x00,
    Div0 = 0x07,
    Value = 0x0F,
    Ref = 0x17,
    Name = 0x1D,
    Num = 0x24,
    NA = 0x2A,
};
// "#DIV/0!" etc.; "#ERRHH" for a code Excel does not define.
QString errorText(std::uint8_t code);

// One cell as stored in a row. An Empty cell is kept only when it carries a format (a blank cell).
struct Cell {
    std::uint16_t col = 0;
    std::uint16_t xf = 15; // index into Workbook::xfs; 15 is the default cell format
    CellType type = CellType::Empty;
    std::uint8_t small = 0; // Boolean: 0/1; Error: the ErrorCode
    std::uint16_t reserved = 0;
    union {
        double number;         // Number
        std::uint32_t text;    // Text: id in the workbook's string pool
        std::uint32_t formula; // Formula: index into Sheet::formulas
    };
    Cell() : number(0) {}
};
static_assert(sizeof(Cell) == 16, "cells are packed to 16 bytes");

// Where column col is in a row's cells (sorted by column), or where it would go. The rows of a list are
// mostly filled from the first column on, so the cell of column c is looked for at index c before the
// binary search: sorting and ranking a list reads every row this way.
template <typename Cells> auto columnPosition(Cells &cells, int col) {
    if (col >= 0 && std::size_t(col) < cells.size() && int(cells[std::size_t(col)].col) == col)
        return cells.begin() + col;
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const Cell &c, int value) { return int(c.col) < value; });
}

// The result a formula had when the file was saved (or as set by the caller).
struct CachedValue {
    CellType type = CellType::Number; // Number, Text, Boolean, Error or Empty (empty string result)
    double number = 0;
    QString text;
    std::uint8_t small = 0; // Boolean 0/1 or ErrorCode
};

struct Formula {
    QByteArray tokens; // BIFF8 parsed expression, without its length field; empty for text-only formulas
    CachedValue cached;
    std::uint16_t options = 0; // FORMULA record option flags (recalculate on load etc.)
    // The expression as .xlsx files write it ("SUM(B2:B9)", no leading '='), when it was read from one.
    QString text;
    // The file stored no result (its writer could not calculate): the cell shows nothing until the
    // spreadsheet that opens it next calculates.
    bool noValue = false;
};

// A cell's contents in a convenient, owning form.
struct CellValue {
    CellType type = CellType::Empty;
    double number = 0;
    QString text;
    std::uint8_t small = 0; // Boolean 0/1 or ErrorCode
    std::uint16_t xf = 15;
    const Formula *formula = nullptr; // set for Formula; valid until the sheet changes
};

struct Row {
    std::vector<Cell> cells;     // sorted by column, no duplicates
    std::uint16_t height = 0xFF; // twips; 0xFF = default height (with customHeight false)
    std::uint16_t xf = 15;
    bool customHeight = false;
    bool defaultHeight = false; // the file marks the height as the sheet's default
    bool hidden = false;
    bool hasFormat = false; // the row's xf applies to empty cells of the row
    bool hasInfo = false;   // a ROW record existed or height/format was set
};

struct ColumnInfo {
    std::uint16_t first = 0, last = 0; // inclusive column range
    std::uint16_t width = 2340;        // in 1/256 of the width of the zero character
    std::uint16_t xf = 15;
    std::uint16_t options = 0; // bit 0 hidden, bits 8-10 outline level, bit 12 collapsed
    // The width in characters exactly as an .xlsx file gave it (some writers store any double); it stands
    // as long as it rounds to width, so a width set later wins.
    double exactWidth = 0;
};

struct Range {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0; // inclusive
    bool operator==(const Range &) const = default;
};

struct PrintSettings {
    QString header, footer;
    std::optional<double> leftMargin, rightMargin, topMargin, bottomMargin; // inches
    bool hCenter = false, vCenter = false;
    bool printGridlines = false, printHeadings = false;
    QByteArray setup; // SETUP record body (34 bytes in BIFF8), empty when none was read or set
};

struct Sheet {
    enum class Kind : std::uint8_t { Worksheet, Chart, Macro, VisualBasic, Other };
    QString name;
    Kind kind = Kind::Worksheet;
    std::uint8_t visibility = 0; // 0 visible, 1 hidden, 2 very hidden
    std::vector<Row> rows;       // index = row number; may be shorter than the last row + 1
    std::vector<Formula> formulas;
    std::vector<ColumnInfo> columns;      // sorted, non-overlapping
    std::uint16_t defaultColWidth = 8;    // characters (DEFCOLWIDTH)
    std::uint16_t defaultRowHeight = 255; // twips
    std::vector<Range> merged;
    PrintSettings print;
    bool selected = false; // tab selected in the window
};

struct Font {
    QString name = QStringLiteral("Arial");
    std::uint16_t height = 200;    // twips (1/20 pt)
    std::uint16_t options = 0;     // 0x02 italic, 0x08 strikeout, 0x10 outline, 0x20 shadow
    std::uint16_t colour = 0x7FFF; // palette index; 0x7FFF = automatic
    std::uint16_t weight = 400;    // 400 normal, 700 bold
    std::uint16_t escapement = 0;  // 0 none, 1 superscript, 2 subscript
    std::uint8_t underline = 0;    // 0 none, 1 single, 2 double, 0x21/0x22 accounting
    std::uint8_t family = 0;
    std::uint8_t charset = 0; // Windows character set (0 ANSI, 1 default, 204 Cyrillic, ...)

    bool bold() const { return weight >= 600; }
    bool italic() const { return options & 0x02; }
    // Older readers look at the option bit, newer ones at the weight: keep both in step.
    void setBold(bool on) {
        weight = on ? 700 : 400;
        options = std::uint16_t(on ? options | 0x01 : options & ~0x01);
    }
    void setItalic(bool on) { options = std::uint16_t(on ? options | 0x02 : options & ~0x02); }
    bool operator==(const Font &) const = default;
};

// A cell or style format in the layout of a BIFF8 XF record, so that alignment, borders and fill
// survive a read/write round trip untouched.
struct Xf {
    std::uint16_t font = 0;          // index as written in files: 4 is skipped, so index 5 is fonts[4]
    std::uint16_t format = 0;        // number format index
    std::uint16_t typeProt = 0x0001; // bit 0 locked, bit 1 hidden, bit 2 style XF, bits 4-15 parent XF
    std::uint8_t align = 0x20;       // bits 0-2 horizontal, bit 3 wrap, bits 4-6 vertical (2 = bottom)
    std::uint8_t rotation = 0;
    std::uint8_t indent = 0;            // bits 0-3 indent, bit 4 shrink, bits 6-7 reading order
    std::uint8_t usedAttr = 0;          // bits 2-7: which attribute groups this XF sets (cell XFs) or ignores
    std::uint32_t border1 = 0;          // line styles and left/right colours
    std::uint32_t border2 = 0;          // top/bottom/diagonal colours, diagonal style, fill pattern
    std::uint16_t fillColours = 0x20C0; // pattern foreground (bits 0-6) and background (bits 7-13)

    bool isStyle() const { return typeProt & 0x0004; }
    int horizontalAlign() const { return align & 0x07; }
    bool wrap() const { return align & 0x08; }
    bool operator==(const Xf &) const = default;
};

struct Style {
    std::uint16_t xf = 0; // index of the style XF
    bool builtIn = true;
    std::uint8_t builtInId = 0; // 0 Normal, 3 Comma, 4 Currency, 5 Percent, 6 Comma [0], 7 Currency [0]
    std::uint8_t level = 0xFF;
    QString name; // user-defined styles only
};

// Texts shared by all cells of a workbook. Ids stay valid for the workbook's life; unused texts remain
// until compact() (the writer builds its own table of the texts still in use).
class StringPool {
public:
    std::uint32_t add(const QString &s);
    const QString &at(std::uint32_t id) const { return strings_[id]; }
    std::size_t size() const { return strings_.size(); }
    std::size_t memoryBytes() const;
    void clear();

private:
    std::vector<QString> strings_;
    QHash<QString, std::uint32_t> index_;
};

class Workbook {
public:
    Workbook(); // one empty sheet "Sheet1" with the default font, formats and XFs

    // --- structure -------------------------------------------------------------------------------
    int sheetCount() const { return int(sheets_.size()); }
    Sheet &sheet(int i) { return sheets_[std::size_t(i)]; }
    const Sheet &sheet(int i) const { return sheets_[std::size_t(i)]; }
    std::vector<Sheet> &sheets() { return sheets_; }
    const std::vector<Sheet> &sheets() const { return sheets_; }
    int addSheet(const QString &name); // returns its index
    // Empties everything, keeping no sheet (readers start from here).
    void clearAll();
    // Back to the state of a new workbook (one empty sheet, default tables).
    void reset();

    bool date1904 = false;
    std::uint16_t codepage = 1200; // of the file read; written files are always UTF-16 (1200)
    // What reading a damaged file had to leave out (the file was read anyway); empty for a sound file.
    QStringList readRepairs;

    // --- cells (0-based) ---------------------------------------------------------------------------
    // The sheet size of .xlsx files; .xls files hold at most XlsMaxRows x XlsMaxCols of it.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;
    static constexpr int XlsMaxRows = 65536;
    static constexpr int XlsMaxCols = 256;
    static bool inRange(int row, int col) { return row >= 0 && row < MaxRows && col >= 0 && col < MaxCols; }

    const Cell *cell(int sheet, int row, int col) const; // nullptr when nothing is stored there
    CellValue value(int sheet, int row, int col) const;
    QString text(const Cell &c) const { return strings_.at(c.text); }

    // Setters keep the cell's format (a new cell gets the row's or the column's format, else 15) unless
    // xf is given. Out-of-range positions and invalid sheets are ignored. They return false then.
    bool setNumber(int sheet, int row, int col, double v, std::optional<std::uint16_t> xf = {});
    bool setText(int sheet, int row, int col, const QString &t, std::optional<std::uint16_t> xf = {});
    // The same for a text already in strings(), by its id: readers of a shared string table intern each
    // text once instead of once per cell. An id the pool does not hold is refused.
    bool setTextId(int sheet, int row, int col, std::uint32_t id, std::optional<std::uint16_t> xf = {});
    bool setBoolean(int sheet, int row, int col, bool v, std::optional<std::uint16_t> xf = {});
    bool setError(int sheet, int row, int col, std::uint8_t code, std::optional<std::uint16_t> xf = {});
    bool setFormula(int sheet, int row, int col, Formula f, std::optional<std::uint16_t> xf = {});
    // A format-only cell (value gone, format kept) or a change of format of whatever is there.
    bool setBlank(int sheet, int row, int col, std::uint16_t xf);
    bool setXf(int sheet, int row, int col, std::uint16_t xf);
    // Removes the value. keepFormat leaves a blank cell when the cell's format is not the default one.
    void clearCell(int sheet, int row, int col, bool keepFormat = false);
    void clearRange(int sheet, const Range &r, bool keepFormat = false);

    // Cells of a row, sorted by column; empty span for a row with nothing stored.
    std::span<const Cell> rowCells(int sheet, int row) const;
    // Last row / column holding a stored cell (blank cells included); -1 when the sheet is empty.
    int lastRow(int sheet) const;
    int lastCol(int sheet) const;
    // Same, but only cells with a value (blank cells ignored).
    int lastValueRow(int sheet) const;

    // Rearranges rows firstRow..firstRow+order.size()-1 within columns firstCol..lastCol: the new row
    // firstRow+i receives what row order[i] held (order is a permutation of firstRow.. values). Cells
    // outside the column range stay. A moved formula's relative rows move by as many rows as it does.
    void permuteRows(int sheet, int firstRow, int firstCol, int lastCol, const std::vector<int> &order);

    // --- format tables -----------------------------------------------------------------------------
    std::vector<Font> fonts; // fonts[0] is the default font
    std::vector<Xf> xfs;     // 0-14 style XFs, 15 the default cell XF, 16-20 the built-in styles
    std::vector<Style> styles;
    QHash<std::uint16_t, QString> formats; // number formats defined by the file (index >= 5 usually)
    std::vector<std::uint32_t> palette;    // custom colour palette (0x00BBGGRR), empty = default

    // The format string of a number format index: the file's own, else the built-in one, else "General".
    QString formatString(std::uint16_t index) const;
    static QString builtInFormat(std::uint16_t index); // "" when the index is not built in
    // Index of a format string (built-in or defined), adding a new definition when needed.
    std::uint16_t formatIndex(const QString &format);
    // An XF like baseXf but with the given number format; reuses an existing equal XF.
    std::uint16_t xfWithFormat(std::uint16_t baseXf, const QString &format);
    // The font record an XF refers to (handles the skipped index 4).
    const Font &fontOfXf(std::uint16_t xf) const;
    static int fontSlot(std::uint16_t fontIndex) { return fontIndex >= 4 ? fontIndex - 1 : fontIndex; }

    const Font &defaultFont() const { return fonts.front(); }
    void setDefaultFont(const Font &f) { fonts.front() = f; }

    StringPool &strings() { return strings_; }
    const StringPool &strings() const { return strings_; }

    // Bytes held by the model, counted (for the memory benchmark).
    std::size_t memoryBytes() const;

private:
    Cell *cellForWrite(int sheet, int row, int col, std::optional<std::uint16_t> xf);
    std::uint16_t defaultXfFor(const Sheet &s, int row, int col) const;
    bool validSheet(int sheet) const { return sheet >= 0 && sheet < sheetCount(); }
    void setDefaultTables();

    std::vector<Sheet> sheets_;
    StringPool strings_;
};

} // namespace vireth

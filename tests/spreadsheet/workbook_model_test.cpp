// The workbook model: cell kinds, formats kept across writes, clearing, moving rows, format lookup.

#include "spreadsheet/workbook.h"

#include <gtest/gtest.h>

using namespace vireth;

namespace {

// Every test builds its own Workbook in memory, writes cells by sheet, row and column, all counted
// from zero, and reads them back, so the tests share no state and may run in any order. value()
// gives a cell's content and reads as Empty where nothing is stored, while cell() gives a pointer
// to the stored cell or null, which tells a formatted blank from no cell at all. sumFormula
// supplies the formula cells with a result chosen by the caller; nothing here calculates it.
Formula sumFormula(double cached) {
    Formula f;
    // The length is passed because the tokens contain zero bytes; without it the array would end
    // at the first one, after two bytes.
    f.tokens = QByteArray("\x1E\x01\x00\x1E\x02\x00\x03", 7); // 1+2
    f.cached.type = CellType::Number;
    f.cached.number = cached;
    return f;
}

TEST(WorkbookModel, StoresEveryKindOfCell) {
    Workbook wb;
    ASSERT_TRUE(wb.setNumber(0, 1, 2, 3.5));
    ASSERT_TRUE(wb.setText(0, 1, 3, QStringLiteral("Müller")));
    ASSERT_TRUE(wb.setBoolean(0, 1, 4, true));
    ASSERT_TRUE(wb.setError(0, 1, 5, std::uint8_t(ErrorCode::Div0)));
    ASSERT_TRUE(wb.setFormula(0, 1, 6, sumFormula(3)));

    EXPECT_EQ(wb.value(0, 1, 2).number, 3.5);
    EXPECT_EQ(wb.value(0, 1, 3).text, QStringLiteral("Müller"));
    EXPECT_EQ(wb.value(0, 1, 4).type, CellType::Boolean);
    // small holds the flag of a boolean cell and the code of an error cell alike, so the type
    // decides how to read it.
    EXPECT_EQ(wb.value(0, 1, 4).small, 1);
    EXPECT_EQ(errorText(wb.value(0, 1, 5).small), QStringLiteral("#DIV/0!"));
    const CellValue f = wb.value(0, 1, 6);
    ASSERT_EQ(f.type, CellType::Formula);
    ASSERT_NE(f.formula, nullptr);
    // The number of a formula cell is its cached result, readable without touching the tokens.
    EXPECT_EQ(f.number, 3.0);
    EXPECT_EQ(wb.value(0, 0, 0).type, CellType::Empty);
    // An unknown code still gets a text, built from its hex digits.
    EXPECT_EQ(errorText(0x99), QStringLiteral("#ERR99"));

    // Cells of a row come sorted by column, whatever the order they were set in.
    wb.setNumber(0, 1, 0, 1);
    const auto row = wb.rowCells(0, 1);
    // Columns 2 to 6 and the late column 0 make six; column 1 was never set and has no entry.
    ASSERT_EQ(row.size(), 6u);
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_LT(row[i - 1].col, row[i].col);
    EXPECT_EQ(wb.lastRow(0), 1);
    EXPECT_EQ(wb.lastCol(0), 6);
}

TEST(WorkbookModel, OutOfRangeWritesAreIgnored) {
    Workbook wb;
    struct Case {
        // A new workbook has one sheet, so sheet 1 is already past the end, just as MaxRows and
        // MaxCols are the first invalid indexes.
        int sheet, row, col;
    } cases[] = {{0, -1, 0}, {0, 0, -1}, {0, Workbook::MaxRows, 0}, {0, 0, Workbook::MaxCols},
                 {1, 0, 0},  {-1, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_FALSE(wb.setNumber(c.sheet, c.row, c.col, 1)) << c.sheet << " " << c.row << " " << c.col;
        EXPECT_FALSE(wb.setText(c.sheet, c.row, c.col, QStringLiteral("x")));
        EXPECT_EQ(wb.cell(c.sheet, c.row, c.col), nullptr);
        // clearCell reports nothing, so the call only has to be harmless here.
        wb.clearCell(c.sheet, c.row, c.col);
    }
    EXPECT_EQ(wb.lastRow(0), -1);
    // The last valid cell must still be accepted, which catches a limit that is one too strict.
    EXPECT_TRUE(wb.setNumber(0, Workbook::MaxRows - 1, Workbook::MaxCols - 1, 1));
}

TEST(WorkbookModel, OverwritingKeepsTheFormatAndDropsAFormula) {
    Workbook wb;
    const std::uint16_t twoDecimals = wb.xfWithFormat(15, QStringLiteral("0.00"));
    wb.setFormula(0, 0, 0, sumFormula(3), twoDecimals);
    // No format is passed, so the cell keeps the one it has instead of falling back to 15.
    wb.setNumber(0, 0, 0, 7);
    const CellValue v = wb.value(0, 0, 0);
    EXPECT_EQ(v.type, CellType::Number);
    EXPECT_EQ(v.formula, nullptr);
    EXPECT_EQ(v.xf, twoDecimals);
    wb.setText(0, 0, 0, QStringLiteral("DNF"));
    EXPECT_EQ(wb.value(0, 0, 0).xf, twoDecimals);
}

TEST(WorkbookModel, NewCellsTakeTheirColumnsFormat) {
    Workbook wb;
    const std::uint16_t xf = wb.xfWithFormat(15, QStringLiteral("0.00"));
    // The entry covers columns 3 to 5 inclusive: column 4 takes its format, column 6 lies just
    // outside and gets 15.
    wb.sheet(0).columns.push_back(ColumnInfo{3, 5, 3000, xf, 0});
    wb.setNumber(0, 4, 4, 1.5);
    wb.setNumber(0, 4, 6, 1.5);
    EXPECT_EQ(wb.value(0, 4, 4).xf, xf);
    EXPECT_EQ(wb.value(0, 4, 6).xf, 15);
}

TEST(WorkbookModel, ClearingKeepsFormattedBlanksOnlyWhenAsked) {
    Workbook wb;
    const std::uint16_t xf = wb.xfWithFormat(15, QStringLiteral("0.00"));
    wb.setNumber(0, 2, 0, 1, xf);
    wb.setNumber(0, 2, 1, 2);
    wb.setNumber(0, 2, 2, 3, xf);
    wb.setNumber(0, 2, 3, 4);
    // A Range is first row, first column, last row, last column, so this covers columns 0 and 1
    // and leaves 2 and 3 alone.
    wb.clearRange(0, Range{0, 0, 10, 1}, true);
    ASSERT_NE(wb.cell(0, 2, 0), nullptr); // formatted: stays as a blank
    EXPECT_EQ(wb.cell(0, 2, 0)->type, CellType::Empty);
    EXPECT_EQ(wb.cell(0, 2, 0)->xf, xf);
    EXPECT_EQ(wb.cell(0, 2, 1), nullptr);     // default format: gone
    EXPECT_EQ(wb.value(0, 2, 2).number, 3.0); // outside the range
    // Without the last argument formatted cells are removed too, so column 2 goes although it has
    // a format.
    wb.clearRange(0, Range{2, 2, 2, 3});
    EXPECT_EQ(wb.cell(0, 2, 2), nullptr);
    EXPECT_EQ(wb.cell(0, 2, 3), nullptr);
    EXPECT_EQ(wb.lastRow(0), 2);       // the blank still counts as stored
    EXPECT_EQ(wb.lastValueRow(0), -1); // but holds no value
    wb.clearCell(0, 2, 0);
    EXPECT_EQ(wb.lastRow(0), -1);
}

TEST(WorkbookModel, PermuteRowsMovesOnlyTheGivenColumns) {
    Workbook wb;
    for (int r = 0; r < 3; ++r) {
        wb.setNumber(0, 5 + r, 0, r);                          // moves
        wb.setText(0, 5 + r, 1, QStringLiteral("n%1").arg(r)); // moves
        wb.setNumber(0, 5 + r, 3, 100 + r);                    // outside: stays
    }
    wb.setFormula(0, 7, 0, sumFormula(3));
    wb.setNumber(0, 6, 1, 9); // row 6 col 1 is a number now
    // Entry i of the order names the source row for row 5 + i: row 5 takes row 7, row 6 takes row
    // 5 and row 7 takes row 6.
    wb.permuteRows(0, 5, 0, 2, {7, 5, 6});

    EXPECT_EQ(wb.value(0, 5, 0).type, CellType::Formula); // formula moved with its tokens
    EXPECT_EQ(wb.value(0, 5, 0).formula->tokens, sumFormula(3).tokens);
    EXPECT_EQ(wb.value(0, 5, 1).text, QStringLiteral("n2"));
    EXPECT_EQ(wb.value(0, 6, 0).number, 0.0);
    EXPECT_EQ(wb.value(0, 6, 1).text, QStringLiteral("n0"));
    EXPECT_EQ(wb.value(0, 7, 1).number, 9.0);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(wb.value(0, 5 + r, 3).number, 100.0 + r);
    // Each row now mixes moved cells with a column 3 that stayed, and must still be sorted by
    // column.
    for (int r = 5; r < 8; ++r) {
        const auto row = wb.rowCells(0, r);
        for (std::size_t i = 1; i < row.size(); ++i)
            EXPECT_LT(row[i - 1].col, row[i].col);
    }
}

// Rows of different lengths where only some change place: each row gets exactly the cells of its
// source, the others keep theirs.
TEST(WorkbookModel, PermuteRowsMovesUnevenRowsAndLeavesTheOthers) {
    Workbook wb;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c <= r; ++c)
            wb.setNumber(0, 10 + r, c, r * 10 + c);
    // Rows 10 and 13 trade places, so a row of one cell grows to four and one of four shrinks to
    // one; the other rows name themselves as source.
    const std::vector<int> order = {13, 11, 12, 10, 14, 15}; // row 15 is empty
    wb.permuteRows(0, 10, 0, 9, order);
    for (int r = 0; r < 6; ++r) {
        const int src = order[std::size_t(r)] - 10;
        const auto row = wb.rowCells(0, 10 + r);
        // For r = 0 the source is 3, so four cells are expected, holding 30 to 33; source 5 is the
        // empty row.
        ASSERT_EQ(row.size(), std::size_t(src < 5 ? src + 1 : 0)) << "row " << r;
        for (const Cell &c : row)
            EXPECT_EQ(c.number, src * 10 + c.col) << "row " << r;
    }
}

TEST(WorkbookModel, PermuteRowsRefusesWhatIsNotAPermutation) {
    Workbook wb;
    wb.setNumber(0, 0, 0, 1);
    wb.setNumber(0, 1, 0, 2);
    // In turn: a source used twice, a source after the block, one before it, and a one-row block
    // that names a row outside itself.
    const std::vector<std::vector<int>> bad = {{0, 0}, {0, 2}, {-1, 0}, {1}};
    for (const auto &order : bad) {
        wb.permuteRows(0, 0, 0, 0, order);
        // A refused order must leave both rows untouched, not half moved.
        EXPECT_EQ(wb.value(0, 0, 0).number, 1.0);
        EXPECT_EQ(wb.value(0, 1, 0).number, 2.0);
    }
}

TEST(WorkbookModel, NumberFormatsAreFoundOrAdded) {
    Workbook wb;
    EXPECT_EQ(wb.formatIndex(QStringLiteral("0.00")), 2);
    EXPECT_EQ(wb.formatIndex(QStringLiteral("General")), 0);
    const std::uint16_t custom = wb.formatIndex(QStringLiteral("[h]:mm:ss.00"));
    // Built-in formats have the indexes below 164, so a custom one must not land among them.
    EXPECT_GE(custom, 164);
    EXPECT_EQ(wb.formatIndex(QStringLiteral("[h]:mm:ss.00")), custom);
    EXPECT_EQ(wb.formatString(custom), QStringLiteral("[h]:mm:ss.00"));
    EXPECT_EQ(wb.formatString(999), QStringLiteral("General"));

    // Taken before the first request, so that the check below proves two equal requests add a
    // single entry.
    const std::size_t xfCount = wb.xfs.size();
    const std::uint16_t a = wb.xfWithFormat(15, QStringLiteral("0.00"));
    EXPECT_EQ(wb.xfWithFormat(15, QStringLiteral("0.00")), a);
    EXPECT_EQ(wb.xfs.size(), xfCount + 1);
    EXPECT_EQ(wb.xfs[a].format, 2);
    EXPECT_FALSE(wb.xfs[a].isStyle());

    // A cell format of another font keeps its font when its number format changes.
    Font bold;
    bold.weight = 700;
    wb.fonts.push_back(bold); // written as font index 5: index 4 does not exist in files
    Xf boldXf = wb.xfs[15];
    boldXf.font = 5;
    wb.xfs.push_back(boldXf);
    const auto boldIndex = std::uint16_t(wb.xfs.size() - 1);
    EXPECT_TRUE(wb.fontOfXf(boldIndex).bold());
    // Entry a already has this number format but another font, so a search by number format alone
    // would wrongly return it.
    const std::uint16_t b = wb.xfWithFormat(boldIndex, QStringLiteral("0.00"));
    EXPECT_NE(b, a);
    EXPECT_TRUE(wb.fontOfXf(b).bold());
}

TEST(WorkbookModel, TextsAreSharedInThePool) {
    Workbook wb;
    for (int r = 0; r < 100; ++r)
        wb.setText(0, r, 0, QStringLiteral("SUI"));
    // A hundred equal texts leave one pool entry, so setText has to look for a text before adding
    // it.
    EXPECT_EQ(wb.strings().size(), 1u);
    EXPECT_EQ(wb.cell(0, 0, 0)->text, wb.cell(0, 99, 0)->text);
}

} // namespace

// Formulas move with their rows: a row's "D2+E2" sorted to row 4 reads "D4+E4" (relative rows move,
// absolute ones stay), in .xlsx texts and in .xls tokens alike; and the sorted list, written in either
// format, carries each formula's cached value in its new row for readers that do not calculate.

#include "formula_list.h"
#include "xls_test_support.h"

#include "spreadsheet/f1_book.h"
#include "spreadsheet/xls/formula_tokens.h"
#include "spreadsheet/xlsx/formula_text.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;
using formula_list::ref;

namespace {

// Each case pins down what counts as a reference in a formula's text. Only a row number without $
// moves, so "$D$2+D$2+$D2+D2" by 3 changes just its last two terms. Function names (LOG10),
// exponents (1.5E+3), quoted strings and sheet names, bracketed table columns, and names such as
// XFE2, one column past the last column XFD, keep their digits.
TEST(FormulaText, RelativeRowsMoveWithTheCell) {
    const struct {
        const char *formula;
        // Rows to move down, negative for up. A relative row pushed off the sheet, as D1 by -1 or
        // row 1048576 by 1, becomes #REF! and does not wrap round.
        int offset;
        const char *moved;
    } cases[] = {
        {"D2+E2", 3, "D5+E5"},
        {"C2&\" / \"&B2", 3, "C5&\" / \"&B5"},
        {"d2*2", 1, "d3*2"},
        {"$D$2+D$2+$D2+D2", 3, "$D$2+D$2+$D5+D5"},
        {"SUM(D2:E2)/SUM($D$2:D9)", -1, "SUM(D1:E1)/SUM($D$2:D8)"},
        {"LOG10(D2)+ATAN2(A1,B1)", 2, "LOG10(D4)+ATAN2(A3,B3)"},
        {"'Round 2'!D2+Other!E2+'It''s A1'!F2", 2, "'Round 2'!D4+Other!E4+'It''s A1'!F4"},
        {"\"A1 \"\"B2\"\"\"&A1", 1, "\"A1 \"\"B2\"\"\"&A2"},
        {"Table1[[#This Row],[T1]]+T1", 1, "Table1[[#This Row],[T1]]+T2"},
        {"SUM(2:2)+SUM($3:3)+SUM(A:A)", 1, "SUM(3:3)+SUM($3:4)+SUM(A:A)"},
        {"D2*1.5E+3+2-3E5", 1, "D3*1.5E+3+2-3E5"},
        {"XFE2+ABCD2+Total_2+A1B+R2C3", 1, "XFE2+ABCD2+Total_2+A1B+R2C3"},
        {"D1+$D$1", -1, "#REF!+$D$1"},
        {"XFD1048576", 1, "#REF!"},
        {"D2", 0, "D2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xlsx::moveRelativeRows(QString::fromLatin1(c.formula), c.offset).toStdString(), c.moved)
            << c.formula << " by " << c.offset;
}

// An area token of nine bytes: the type, both rows, then both columns, low byte first. For
// example, area(1, 8, 3, false, true) gives 25 0100 0800 0340 03C0.
QByteArray area(int firstRow, int lastRow, int col, bool firstRelative, bool lastRelative) {
    QByteArray t(1, char(0x25)); // reference class
    for (int row : {firstRow, lastRow})
        t.append(char(row & 0xFF)).append(char(row >> 8));
    // Whether a row is relative is stored as bit 0x8000 of the matching column field, so each
    // corner needs its own flag here. The column's own relative bit, 0x4000, is set in both.
    for (bool relative : {firstRelative, lastRelative}) {
        const int field = col | (relative ? 0xC000 : 0x4000);
        t.append(char(field & 0xFF)).append(char(field >> 8));
    }
    return t;
}
// tFuncVar SUM with one argument.
const QByteArray Sum = QByteArray::fromHex("22010400");

// The tokens must be walked one by one, since a 0x44 byte inside a string constant is not a
// reference. Moving changes bytes in place and keeps the length, even for a reference that leaves
// the sheet.
TEST(FormulaTokens, RelativeRowsMoveWithTheCell) {
    const struct {
        const char *what;
        QByteArray tokens;
        int offset;
        // Off the sheet, only the type byte changes (44 to 4A, 25 to 2B) and the operands keep
        // their old rows. One corner is enough: rows 65530-65535 by 1 lose the whole area, though
        // its first row would still fit.
        QByteArray moved;
    } cases[] = {
        {"own row", ref(1, 3) + ref(1, 4) + formula_list::add(), 3,
         ref(4, 3) + ref(4, 4) + formula_list::add()},
        {"absolute row stays", ref(1, 3, false) + ref(1, 3, true, false), 2,
         ref(1, 3, false) + ref(3, 3, true, false)},
        {"area with an absolute first row", area(1, 8, 3, false, true) + Sum, -1,
         area(1, 7, 3, false, true) + Sum},
        {"string constant that looks like a reference",
         formula_list::text("\x44\x01\x00") + ref(1, 1) + formula_list::concat(), 1,
         formula_list::text("\x44\x01\x00") + ref(2, 1) + formula_list::concat()},
        {"row above the sheet: a deleted reference", ref(0, 3) + ref(0, 3, false), -1,
         QByteArray::fromHex("4a") + ref(0, 3).mid(1) + ref(0, 3, false)},
        {"area leaving the sheet: a deleted area", area(65530, 65535, 0, true, true), 1,
         QByteArray::fromHex("2b") + area(65530, 65535, 0, true, true).mid(1)},
    };
    for (const auto &c : cases) {
        QByteArray tokens = c.tokens;
        const QByteArray shared = tokens; // a copy sharing the bytes keeps the old ones
        EXPECT_TRUE(xls::moveRelativeRows(tokens, c.offset)) << c.what;
        EXPECT_EQ(tokens.toHex().toStdString(), c.moved.toHex().toStdString()) << c.what;
        EXPECT_EQ(shared, c.tokens) << c.what;
    }
    // A formula the reader would not keep (a defined name) is left as it is.
    QByteArray name = QByteArray::fromHex("2301000000") + ref(1, 1);
    const QByteArray before = name;
    // The reference behind the name token could move by itself, from row 1 to 2; the call must
    // give up on the whole formula, not skip the name and move the rest.
    EXPECT_FALSE(xls::moveRelativeRows(name, 1));
    EXPECT_EQ(name, before);
}

// Runs one of the shared Python scripts on the file and returns what it prints. A non-zero exit
// code fails the test but does not stop it, so the output still reaches the caller.
QByteArray dump(const char *tool, const QString &path) {
    QProcess p;
    p.start(xls_test::python(), {QStringLiteral(VIRETH_SHARED_DIR "/tools/") + QLatin1String(tool), path});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << tool << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Row and column are 0-based. The marker keeps a cell without a formula distinct from a formula
// whose text is empty, as in the token columns.
QString formulaText(const TF1Book &book, int row, int col) {
    const CellValue v = book.workbook().value(0, row, col);
    return v.type == CellType::Formula && v.formula ? v.formula->text : QStringLiteral("<no formula>");
}
QByteArray formulaTokens(const TF1Book &book, int row, int col) {
    const CellValue v = book.workbook().value(0, row, col);
    return v.type == CellType::Formula && v.formula ? v.formula->tokens : QByteArray("<no formula>");
}

// Sorting moves rows both ways: bib 3 goes from row 2 to row 4, so its "D2+E2" becomes "D4+E4",
// while bibs 1 and 2 each go up by one.
TEST(TF1BookSort, FormulasMoveWithTheirRowsAndAreWrittenWithTheirValues) {
    TF1Book book;
    formula_list::fill(book);
    formula_list::sortByBib(book);
    // Row r (0-based) now holds bib r; its formulas refer to row r.
    for (int r = 1; r <= formula_list::Rows; ++r) {
        SCOPED_TRACE(r);
        // NumberRC counts from 1, the helpers below from 0. Without the right bib in the row, the
        // formula checks would say nothing, hence the ASSERT.
        ASSERT_EQ(book.NumberRC(r + 1, 1), r);
        EXPECT_EQ(formulaTokens(book, r, 5).toHex(), (ref(r, 3) + ref(r, 4) + formula_list::add()).toHex());
        // The label's tokens open with the five-byte reference to C and close with the reference
        // to B and a concat, six bytes.
        EXPECT_EQ(formulaTokens(book, r, 6).left(5).toHex(), ref(r, 2).toHex());
        EXPECT_EQ(formulaTokens(book, r, 6).right(6).toHex(), (ref(r, 1) + formula_list::concat()).toHex());
        EXPECT_EQ(formulaText(book, r, 7), QStringLiteral("D%1+E%1").arg(r + 1));
        EXPECT_EQ(formulaText(book, r, 8), QStringLiteral("C%1&\" / \"&B%1").arg(r + 1));
    }

    // What readers that do not calculate show: each row's own values, beside its bib.
    QTemporaryDir dir;
    // Both files live only as long as dir, which must outlast the dumps and the reading back
    // below.
    const QString xls = dir.filePath(QStringLiteral("list.xls")),
                  xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(book.Write(xls, TF1Book::FileTypeExcel97)) << book.LastError().toStdString();
    ASSERT_TRUE(book.Write(xlsx, TF1Book::FileTypeXlsx)) << book.LastError().toStdString();
    const QByteArray xlrd = dump("xls_dump.py", xls), openpyxl = dump("xlsx_dump.py", xlsx);
    for (const formula_list::Entry &e : formula_list::Entries) {
        const QByteArray row = QByteArray::number(e.bib + 1) + '\t';
        // Python prints a whole float with ".0": 80 + 8 is expected as "88.0", 70.5 + 4 as "74.5".
        const QByteArray total =
            QByteArray::number(e.time + e.points) + (e.time + e.points == int(e.time + e.points) ? ".0" : "");
        const QByteArray label = QByteArray(e.horse) + " / " + e.rider;
        for (const QByteArray &dumped : {xlrd, openpyxl}) {
            // Columns count from 1 here: 6 is the token total and 8 the text total, so each file
            // must carry the values of both kinds of formula.
            for (int col : {6, 8})
                EXPECT_TRUE(dumped.contains(row + QByteArray::number(col) + "\tnumber\t" + total + '\n'))
                    << "bib " << e.bib << " column " << col << "\n"
                    << dumped.toStdString();
            for (int col : {7, 9})
                EXPECT_TRUE(dumped.contains(row + QByteArray::number(col) + "\ttext\t" + label + '\n'))
                    << "bib " << e.bib << " column " << col << "\n"
                    << dumped.toStdString();
        }
    }

    // Read back, the formulas still refer to their own rows (.xlsx keeps only its texts).
    TF1Book fromXls, fromXlsx;
    // Fresh books, so that nothing left in the sorted one can satisfy the checks.
    ASSERT_EQ(fromXls.ReadEx(xls), TF1Book::FileTypeExcel97);
    ASSERT_EQ(fromXlsx.ReadEx(xlsx), TF1Book::FileTypeXlsx);
    for (int r = 1; r <= formula_list::Rows; ++r) {
        EXPECT_EQ(formulaTokens(fromXls, r, 5).toHex(),
                  (ref(r, 3) + ref(r, 4) + formula_list::add()).toHex());
        EXPECT_EQ(formulaText(fromXlsx, r, 7), QStringLiteral("D%1+E%1").arg(r + 1));
    }
}

} // namespace

// Clipboard of TF1Book: tab-separated text both ways, quoting, pastes parsed as typed, and exact values
// when the control pastes what it copied itself.

#include "spreadsheet/clipboard_text.h"
#include "spreadsheet/f1_book.h"

#include "gui_app.h"
#include "locale_scope.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Checks the tab-separated text format on its own, then copying, cutting and pasting in TF1Book
// through the system clipboard. The codec tests need no application object and run without the
// fixture. The others share one clipboard, so the fixture makes sure a GUI application exists and
// empties the clipboard before each test. Tests put text on the clipboard or let the book do so,
// then compare cells or clipboard text.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, because QGuiApplication::clipboard() needs an application object.
        ensureGuiApp();
        QGuiApplication::clipboard()->clear();
    }
};

TEST(TabSeparated, EncodesAndDecodesQuotedFields) {
    // Each case is checked in both directions, so the text must be exactly what the encoder
    // writes. A field is quoted when it holds a tab or a line break or starts with a quote, and
    // its quotes are then doubled.
    struct {
        QList<QStringList> rows;
        QString text;
    } cases[] = {
        {{{"1", "Fidelio", "Anna"}, {"2", "", "Ben"}}, "1\tFidelio\tAnna\n2\t\tBen\n"},
        {{{"a\tb", "line\nbreak", "\"quoted\""}}, "\"a\tb\"\t\"line\nbreak\"\t\"\"\"quoted\"\"\"\n"},
        {{{"say \"hi\""}}, "say \"hi\"\n"}, // inner quotes need no quoting
        {{{""}}, "\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vireth::encodeTabSeparated(c.rows), c.text);
        EXPECT_EQ(vireth::decodeTabSeparated(c.text), c.rows);
    }
}

TEST(TabSeparated, ReadsWhatOtherProgramsWrite) {
    // Decoding only, since these forms are not what the encoder writes. CR LF and a lone CR both
    // end a row, and the last row needs no line end. Characters after a closing quote join the
    // field, giving a"bc, and an unclosed quote takes the rest of the text, tab included.
    struct {
        QString text;
        QList<QStringList> rows;
    } cases[] = {
        {"1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
        {"x\t", {{"x", ""}}},
        {"\"a\"\"b\"c\td", {{"a\"bc", "d"}}},
        {"\"unterminated\tfield", {{"unterminated\tfield"}}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vireth::decodeTabSeparated(c.text), c.rows) << c.text.toStdString();
}

TEST_F(ClipboardTest, CopyGivesDisplayedTextOfTheSelection) {
    LocaleScope scope(commaLocale());
    TF1Book book;
    book.SetNumberRC(2, 1, 7);
    book.SetTextRC(2, 2, QStringLiteral("Fidelio\tII"));
    book.SetNumberRC(3, 1, 70.126);
    // Only (3, 1) gets the format, so 70.126 is copied as "70,13" while the 7 above stays plain.
    // The empty cell (3, 2) still gives a field, hence the tab before the last line end.
    book.SetSelection(3, 1, 3, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    book.SetSelection(2, 1, 3, 2);
    book.SetModified(false);
    book.EditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7\t\"Fidelio\tII\"\n70,13\t\n"));
    EXPECT_FALSE(book.Modified()); // copying changes nothing
    book.ClearClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ClipboardTest, PasteOfForeignTextParsesEachFieldAsTyped) {
    LocaleScope scope(commaLocale());
    TF1Book book;
    book.SetTextRC(5, 2, QStringLiteral("overwritten"));
    book.SetModified(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("12,5\tOK\r\n\"two\nlines\"\t\r\nTRUE\t'7\r\n"));
    // One selected cell is enough: it is the top left corner, and the three rows of two fields
    // fill rows 4 to 6 and columns 1 and 2.
    book.SetSelection(4, 1, 4, 1);
    book.EditPaste();
    EXPECT_EQ(book.NumberRC(4, 1), 12.5);
    EXPECT_EQ(book.TextRC(4, 2), QStringLiteral("OK"));
    EXPECT_EQ(book.TextRC(5, 1), QStringLiteral("two\nlines"));
    EXPECT_EQ(book.TextRC(5, 2), QString()); // an empty field empties the cell
    EXPECT_EQ(book.TextRC(6, 1), QStringLiteral("TRUE"));
    // The apostrophe makes this 7 a text, which reads 0 as a number.
    EXPECT_EQ(book.NumberRC(6, 2), 0);
    EXPECT_EQ(book.EntryRC(6, 2), QStringLiteral("7"));
    EXPECT_TRUE(book.Modified());
}

TEST_F(ClipboardTest, CutAndPasteInsideTheControlKeepsExactValues) {
    LocaleScope scope(pointLocale());
    TF1Book book;
    book.SetNumberRC(2, 3, 70.126);
    book.SetSelection(2, 3, 2, 3);
    book.SetNumberFormat(QStringLiteral("0.00"));
    // The cut has to take the value and format along before it empties the cell, since the paste
    // below expects both at (8, 5).
    book.EditCut();
    EXPECT_EQ(book.TextRC(2, 3), QString());
    book.SetSelection(8, 5, 8, 5);
    book.EditPaste();
    EXPECT_EQ(book.NumberRC(8, 5), 70.126); // not the 70.13 that the text showed
    EXPECT_EQ(book.TextRC(8, 5), QStringLiteral("70.13"));
    // once another program owns the clipboard, its text is what gets pasted
    QGuiApplication::clipboard()->setText(QStringLiteral("1.5"));
    book.SetSelection(9, 5, 9, 5);
    book.EditPaste();
    EXPECT_EQ(book.NumberRC(9, 5), 1.5);
}

TEST_F(ClipboardTest, PasteNearTheSheetEdgeDropsWhatDoesNotFit) {
    TF1Book book;
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
    // With the last cell of the sheet as the corner, the 1 fits and the 2, 3 and 4 fall outside.
    book.SetSelection(TF1Book::MaxRow, TF1Book::MaxCol, TF1Book::MaxRow, TF1Book::MaxCol);
    book.EditPaste();
    EXPECT_EQ(book.NumberRC(TF1Book::MaxRow, TF1Book::MaxCol), 1);
    EXPECT_EQ(book.LastRow(), TF1Book::MaxRow);
}

TEST_F(ClipboardTest, CopyOfWholeSheetCarriesOnlyTheUsedCells) {
    TF1Book book;
    book.SetNumberRC(2, 3, 5);
    // The selection spans millions of cells, but the copy stops at the last used row and column,
    // here 2 and 3. The empty cells before the 5 are kept as fields so that it holds its place.
    book.SetSelection(1, 1, TF1Book::MaxRow, TF1Book::MaxCol);
    book.EditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\t\t\n\t\t5\n"));
    book.SetSelection(5, 5, 5, 5); // beyond the data: one empty field
    book.EditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\n"));
}

TEST_F(ClipboardTest, PasteOfEmptyClipboardChangesNothing) {
    TF1Book book;
    book.SetNumberRC(1, 1, 3);
    book.SetModified(false);
    // The fixture has emptied the clipboard, so there is nothing to paste, and the selected cell
    // (1, 1) must keep its 3.
    book.EditPaste();
    EXPECT_EQ(book.NumberRC(1, 1), 3);
    EXPECT_FALSE(book.Modified());
}

} // namespace

// Sort3: kinds in spreadsheet order, case-blind texts, empty cells last both ways, stable ties, whole
// rows of the given columns moving with their formats, the start-list sort of the timing desk.

#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include "locale_scope.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Fills column 1 from row 2 with typed entries (an "" leaves the cell empty) and column 2 with the
// original position, so that the order after a sort can be read back from column 2.
void fill(TF1Book &book, const QStringList &entries) {
    for (int i = 0; i < entries.size(); ++i) {
        book.SetEntryRC(i + 2, 1, entries[i]);
        book.SetNumberRC(i + 2, 2, i);
    }
}

QStringList column(const TF1Book &book, int col, int first, int last) {
    QStringList out;
    for (int r = first; r <= last; ++r)
        out << book.TextRC(r, col);
    return out;
}

TEST(TF1BookSort, MixedKindsAscendingAndDescending) {
    LocaleScope scope(pointLocale());
    const QStringList entries = {"3", "b", "TRUE", "", "1", "A", "FALSE", "ok", "10", "OK"};
    struct {
        int key;
        QStringList expected;
    } cases[] = {
        {1, {"1", "3", "10", "A", "b", "ok", "OK", "FALSE", "TRUE", ""}},
        {-1, {"TRUE", "FALSE", "ok", "OK", "b", "A", "10", "3", "1", ""}},
    };
    for (const auto &c : cases) {
        TF1Book book;
        fill(book, entries);
        book.Sort3(2, 1, 11, 2, 1, c.key, 0, 0);
        EXPECT_EQ(column(book, 1, 2, 11), c.expected) << c.key;
    }
}

TEST(TF1BookSort, ErrorsAfterBooleansAndEmptyTextWithEmptyCells) {
    TF1Book book;
    vireth::Workbook &wb = book.workbook();
    wb.setError(0, 1, 0, std::uint8_t(vireth::ErrorCode::Div0));
    wb.setText(0, 2, 0, QString()); // an empty text, as some writers leave behind
    wb.setBoolean(0, 3, 0, true);
    wb.setNumber(0, 4, 0, 5);
    book.Sort3(2, 1, 6, 1, 1, 1, 0, 0);
    EXPECT_EQ(column(book, 1, 2, 6), (QStringList{"5", "TRUE", "#DIV/0!", "", ""}));
    book.Sort3(2, 1, 6, 1, 1, -1, 0, 0);
    EXPECT_EQ(column(book, 1, 2, 4), (QStringList{"#DIV/0!", "TRUE", "5"}));
}

TEST(TF1BookSort, EqualKeysKeepTheirOrder) {
    TF1Book book;
    fill(book, {"b", "a", "B", "A", "a", "b"});
    book.Sort3(2, 1, 7, 2, 1, 1, 0, 0);
    EXPECT_EQ(column(book, 2, 2, 7), (QStringList{"1", "3", "4", "0", "2", "5"}));
    book.Sort3(2, 1, 7, 2, 1, -1, 0, 0);
    // descending keeps ties in their present order as well
    EXPECT_EQ(column(book, 2, 2, 7), (QStringList{"0", "2", "5", "1", "3", "4"}));
}

// ReorderRows: the rows in the order given, only within the columns given; an order that is not a
// rearrangement of exactly those rows is refused whole.
TEST(TF1BookSort, ReorderRowsTakesOnlyARearrangementOfItsRows) {
    const QStringList entries = {"a", "b", "c", "d"};
    TF1Book book;
    fill(book, entries);
    book.SetTextRC(2, 3, QStringLiteral("stays"));
    book.SetModified(false);
    book.ReorderRows(2, 1, 5, 2, {4, 2, 5, 3});
    EXPECT_EQ(column(book, 1, 2, 5), (QStringList{"c", "a", "d", "b"}));
    EXPECT_EQ(book.TextRC(2, 3), "stays");
    EXPECT_TRUE(book.Modified());

    const std::vector<std::vector<int>> refused = {{2, 3, 4}, {2, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 4, 6}, {}};
    for (const std::vector<int> &order : refused) {
        TF1Book other;
        fill(other, entries);
        other.SetModified(false);
        other.ReorderRows(2, 1, 5, 2, order);
        EXPECT_EQ(column(other, 1, 2, 5), entries) << order.size();
        EXPECT_FALSE(other.Modified());
    }
    // The order it already has changes nothing, not even the modified mark.
    book.SetModified(false);
    book.ReorderRows(2, 1, 5, 2, {2, 3, 4, 5});
    EXPECT_FALSE(book.Modified());
}

TEST(TF1BookSort, TextsFollowTheLocaleCollation) {
    LocaleScope scope(commaLocale());
    TF1Book book;
    fill(book, {"Zeller", "Äbi", "apel", "Müller", "Mueller"});
    book.Sort3(2, 1, 6, 2, 1, 1, 0, 0);
    const QStringList sorted = column(book, 1, 2, 6);
    EXPECT_EQ(sorted.first(), QStringLiteral("Äbi"));
    EXPECT_EQ(sorted.last(), QStringLiteral("Zeller"));
}

TEST(TF1BookSort, RowsMoveWithFormatsOnlyWithinColumns) {
    LocaleScope scope(commaLocale());
    TF1Book book;
    for (int r = 2; r <= 4; ++r) {
        book.SetNumberRC(r, 1, 5 - r); // 3, 2, 1
        book.SetTextRC(r, 3, QStringLiteral("rider %1").arg(r));
        book.SetTextRC(r, 4, QStringLiteral("outside %1").arg(r));
    }
    book.SetSelection(2, 1, 2, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    QSignalSpy reset(&book, &TF1Book::sheetReset);
    book.Sort3(2, 1, 4, 3, 1, 1, 0, 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(column(book, 1, 2, 4), (QStringList{"1", "2", "3,00"}));
    EXPECT_EQ(column(book, 3, 2, 4), (QStringList{"rider 4", "rider 3", "rider 2"}));
    EXPECT_EQ(column(book, 4, 2, 4), (QStringList{"outside 2", "outside 3", "outside 4"}));
}

TEST(TF1BookSort, KeysOutsideTheMovedColumnsAreIgnored) {
    TF1Book book;
    fill(book, {"c", "a", "b"});
    book.SetNumberRC(2, 5, 3);
    book.SetNumberRC(3, 5, 1);
    book.SetNumberRC(4, 5, 2);
    book.Sort3(2, 1, 4, 2, 1, 5, 0, 0); // column 5 does not move: sorting by it would tear rows apart
    EXPECT_EQ(column(book, 1, 2, 4), (QStringList{"c", "a", "b"}));
    book.Sort3(2, 1, 4, 2, 1, 5, 1, 0); // the usable key still sorts
    EXPECT_EQ(column(book, 1, 2, 4), (QStringList{"a", "b", "c"}));
    book.Sort3(2, 1, 4, 2, 0, 1, 0, 0);  // only row sorts exist
    book.Sort3(4, 1, 2, 2, 1, -1, 0, 0); // reversed range
    EXPECT_EQ(column(book, 1, 2, 4), (QStringList{"a", "b", "c"}));
}

TEST(TF1BookSort, SecondAndThirdKeysBreakTies) {
    TF1Book book;
    // state, points, time
    const char *rows[][3] = {
        {"OK", "4", "65"}, {"OK", "0", "70,1"}, {"DNF", "", ""}, {"OK", "0", "68,3"}, {"ok", "4", "64"}};
    LocaleScope scope(commaLocale());
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            book.SetEntryRC(i + 2, j + 1, QString::fromUtf8(rows[i][j]));
    book.Sort3(2, 1, 6, 3, 1, -1, 2, 3);
    EXPECT_EQ(column(book, 3, 2, 6), (QStringList{"68,3", "70,1", "64", "65", ""}));
    EXPECT_EQ(column(book, 1, 2, 6).last(), QStringLiteral("DNF"));
}

// The result order of the timing desk: five competitors, all "OK", points 0, 4, 0, 4, 8 and times
// 70.1, 65.0, 68.3, 65.0, 80.2, over 24 columns with a heading row that does not move.
TEST(TF1BookSort, StartListOrderOverTwentyFourColumns) {
    TF1Book book;
    book.SetTextRC(1, 1, QStringLiteral("Bib"));
    const double points[] = {0, 4, 0, 4, 8};
    const double times[] = {70.1, 65.0, 68.3, 65.0, 80.2};
    for (int i = 0; i < 5; ++i) {
        book.SetNumberRC(i + 2, 1, 101 + i);
        book.SetNumberRC(i + 2, 9, points[i]);
        book.SetNumberRC(i + 2, 10, times[i]);
        book.SetTextRC(i + 2, 11, QStringLiteral("OK"));
        book.SetTextRC(i + 2, 24, QStringLiteral("x%1").arg(101 + i));
        book.SetTextRC(i + 2, 25, QStringLiteral("beyond"));
    }
    book.Sort3(2, 1, 6, 24, 1, -11, 9, 10);
    EXPECT_EQ(column(book, 1, 1, 6), (QStringList{"Bib", "103", "101", "102", "104", "105"}));
    EXPECT_EQ(column(book, 24, 2, 6), (QStringList{"x103", "x101", "x102", "x104", "x105"}));
    EXPECT_EQ(book.TextRC(2, 25), QStringLiteral("beyond"));
}

} // namespace

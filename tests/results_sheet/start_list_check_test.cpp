/*
 * Tests how a start list is searched for numbers entered twice and for numbers below the end of
 * the list, and how the findings are worded. The first test types small lists into a fresh
 * workbook, runs the check and compares the full log lines as well as the shorter alert text. The
 * second runs a whole sort and expects the same wording in its log, with the left-out rows
 * unchanged. Both set the process-wide locale first, so that a locale left by another test cannot
 * change the outcome.
 */
#include "results_sheet/start_list_check.h"

#include "results_sheet/sort_and_rank.h"
#include "spreadsheet/f1_book.h"
#include "support_sheet.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vireth;

namespace {

// Index 0 is the heading in row 1, so index i stands in row i + 1: in GroupHeading the 3 at index
// 4 is in row 5.
struct CheckCase {
    const char *name;
    QStringList startNumbers; // column 1 from row 1, as typed ("'17" is the text 17)
    // A number found three times still gives one line with its first two rows: 7 in rows 2, 4 and
    // 7 is reported for 2 and 4.
    QStringList lines;        // the log lines of the check
    // Shows at most three findings, rows below the list first: of five findings, row 11 and start
    // numbers 1 and 2 are shown and "2 more" counted.
    QString alert;
};

// A number typed as text ends the list and is itself reported (rows 3 to 4), whereas a heading in
// row 4 is not (rows 5 to 6).
TEST(StartListCheckTest, DoubledNumbersAndRowsBelowTheListAreFound) {
    QLocale::setDefault(QLocale::c());
    const CheckCase cases[] = {
        {"Sound", {"Bib", "1", "2", "3"}, {}, ""},
        {"GroupHeading",
         {"Bib", "1", "2", "--- Group B ---", "3", "4"},
         {"Rows 5 to 6 are below a row without a start number: not sorted or ranked"},
         "Rows 5 to 6 are below a row without a start number: not sorted or ranked"},
        {"NumberTypedAsText",
         {"Bib", "1", "'2", "3"},
         {"Rows 3 to 4 are below a row without a start number: not sorted or ranked"},
         "Rows 3 to 4 are below a row without a start number: not sorted or ranked"},
        {"OneRowBelowAGap",
         {"Bib", "1", "", "5"},
         {"Row 4 is below a row without a start number: not sorted or ranked"},
         "Row 4 is below a row without a start number: not sorted or ranked"},
        {"NotesBelowTheList", {"Bib", "1", "2", "", "Judge: A. Smith"}, {}, ""},
        {"DoubledNumbers",
         {"Bib", "7", "8", "7", "9", "8", "7"},
         {"Start number 7 is in rows 2 and 4: its finishes are not written",
          "Start number 8 is in rows 3 and 6: its finishes are not written"},
         "Start number 7 is in rows 2 and 4: its finishes are not written\n"
         "Start number 8 is in rows 3 and 6: its finishes are not written"},
        {"ManyFindingsShowTheFirstOnTheStrip",
         {"Bib", "1", "1", "2", "2", "3", "3", "4", "4", "", "9"},
         {"Start number 1 is in rows 2 and 3: its finishes are not written",
          "Start number 2 is in rows 4 and 5: its finishes are not written",
          "Start number 3 is in rows 6 and 7: its finishes are not written",
          "Start number 4 is in rows 8 and 9: its finishes are not written",
          "Row 11 is below a row without a start number: not sorted or ranked"},
         "Row 11 is below a row without a start number: not sorted or ranked\n"
         "Start number 1 is in rows 2 and 3: its finishes are not written\n"
         "Start number 2 is in rows 4 and 5: its finishes are not written\n"
         "... and 2 more (see the log)"},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        TF1Book book;
        for (int i = 0; i < c.startNumbers.size(); ++i)
            book.SetEntryRC(i + 1, 1, c.startNumbers[i]);
        book.SetTextRC(1, 3, QStringLiteral("Rider"));
        const StartListCheck check = CheckStartList(book, 1);
        EXPECT_EQ(StartListCheckLines(check), c.lines);
        EXPECT_EQ(StartListCheckAlert(check), c.alert);
    }
}

// Every sort that leaves rows out says so, right after the count of start numbers; the rows stay as they
// are.
TEST(StartListCheckTest, ASortThatLeavesRowsOutSaysSo) {
    QLocale::setDefault(QLocale::c());
    TF1Book book;
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout, {{1, 4, 60, "OK"}, {2, 0, 70, "OK"}});
    book.SetTextRC(4, 1, QStringLiteral("--- Group B ---"));
    test::PutEntries(book, layout, {{3, 0, 50, "OK"}, {4, 8, 40, "OK"}}, 5);
    QStringList log;

    const SortSummary summary = SortAndRank(book, layout, SortFormats{}, [&](const QString &l) { log << l; });

    EXPECT_EQ(summary.bibs, 2);
    EXPECT_EQ(summary.leftOut.firstRow, 5);
    EXPECT_EQ(summary.leftOut.lastRow, 6);
    // Stops the test here if the log is too short, as the indexing below would run past its end.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[1], "Amount of Bibs:2");
    EXPECT_EQ(log[2], "Rows 5 to 6 are below a row without a start number: not sorted or ranked");
    EXPECT_EQ(test::Numbers(book, 1, 5, 6), (std::vector<double>{3, 4}));
    // Rank 0 shows that no place was given below the heading.
    EXPECT_EQ(test::Numbers(book, kRankColumn, 5, 6), (std::vector<double>{0, 0}));
}

} // namespace

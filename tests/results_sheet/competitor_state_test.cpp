/*
 * Applies state requests to a small sheet with start number 17 in row 4 and checks the state cell,
 * the number of saves and the log. Saving and logging are passed in as callbacks, so nothing is
 * written to disk. The cases vary who sends the request, what the cell held before and whether the
 * competitor can be found at all. The other tests check the two lookups on their own, from caption
 * to number and from number to row.
 */
#include "results_sheet/competitor_state.h"

#include "spreadsheet/f1_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

using namespace vireth;

namespace {

struct StateCase {
    const char *name;
    QString caption; // what the competitor panel shows
    bool dataLoaded;
    QString cellBefore; // state cell of start number 17 (row 4)
    QString state;
    bool saveAutomatic;
    // False stands for a request from the timing port, which writes the cell but does not save.
    bool byOperator;
    // Whether the book already had unsaved changes before the request came.
    bool modifiedBefore;
    // expected
    QString cellAfter;
    bool saved;
};

void PrintTo(const StateCase &c, std::ostream *out) {
    *out << c.name;
}

class ApplyStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(ApplyStateTest, WritesSavesAndLogsAsTheSenderAllows) {
    const StateCase &c = GetParam();
    TF1Book book;
    book.SetTextRC(1, 1, "Bib");
    book.SetTextRC(2, 1, "17a"); // a text that is no whole number is not the start number
    book.SetNumberRC(3, 1, 5);
    book.SetNumberRC(4, 1, 17);
    book.SetNumberRC(5, 1, 17); // only the first row counts
    if (!c.cellBefore.isEmpty())
        book.SetEntryRC(4, 12, c.cellBefore);
    // Comes after the cells are filled, since writing them may itself mark the book as modified
    // and the cases depend on the flag they name.
    book.SetModified(c.modifiedBefore);

    int saves = 0;
    QStringList log;
    StateRequest request;
    request.startNumberCaption = c.caption;
    request.state = c.state;
    request.dataLoaded = c.dataLoaded;
    request.saveAutomatic = c.saveAutomatic;
    request.byOperator = c.byOperator;
    ApplyCompetitorState(
        book, request, StateTexts{}, [&] { ++saves; }, [&](const QString &l) { log << l; });

    EXPECT_EQ(book.EntryRC(4, 12), c.cellAfter);
    // Rows 2 and 5 are the near misses, "17a" and the second 17, and must stay without a state.
    EXPECT_EQ(book.EntryRC(2, 12), "");
    EXPECT_EQ(book.EntryRC(5, 12), "");
    EXPECT_EQ(saves, c.saved ? 1 : 0);
    if (c.saved)
        EXPECT_THAT(log, ::testing::ElementsAre(QStringLiteral("State saved: ") + c.state +
                                                " @Start number:" + c.caption));
    else
        EXPECT_TRUE(log.isEmpty());
}

// A save takes the operator, automatic saving and a modified book, all three. DNF over OK modifies
// the book; OK over OK does not, so that case saves only if the book was modified before. Case
// matters: "ok" is replaced by "OK". Where no competitor is found or no list is loaded, nothing is
// saved even though the book was modified.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyStateTest,
    ::testing::Values(
        StateCase{"OperatorDnfOverOkSaves", "17", true, "OK", "DNF", true, true, false, "DNF", true},
        StateCase{"OperatorWithoutSaveAutomatic", "17", true, "OK", "DNF", false, true, false, "DNF", false},
        StateCase{"TimingPortNeverSaves", "17", true, "OK", "DNF", true, false, false, "DNF", false},
        StateCase{"SameStateUnmodifiedNothingSaved", "17", true, "OK", "OK", true, true, false, "OK", false},
        StateCase{"SameStateButModifiedBeforeSaves", "17", true, "OK", "OK", true, true, true, "OK", true},
        StateCase{"OtherCaseIsOverwritten", "17", true, "ok", "OK", true, true, false, "OK", true},
        StateCase{"EmptyCellGetsState", "17", true, "", "DISQ", true, true, false, "DISQ", true},
        StateCase{"NoCompetitorShown", "???", true, "OK", "DNF", true, true, true, "OK", false},
        StateCase{"StartNumberNotInSheet", "18", true, "OK", "DNF", true, true, true, "OK", false},
        StateCase{"StartNumberOutOfRange", "1000", true, "OK", "DNF", true, true, true, "OK", false},
        StateCase{"NoStartListLoaded", "17", false, "OK", "DNF", true, true, true, "OK", false}),
    [](const auto &info) { return info.param.name; });

// The result is 0 when no row matches, which cannot be mistaken for a row, as rows count from 1.
// The cell 17.5 is not cut down to 17.
TEST(FindCompetitorRowTest, LooksAtTheFirst999RowsOnly) {
    TF1Book book;
    book.SetNumberRC(999, 2, 42);
    book.SetNumberRC(1000, 2, 43);
    book.SetNumberRC(7, 2, 17.5);
    EXPECT_EQ(FindCompetitorRow(book, 2, 42), 999);
    EXPECT_EQ(FindCompetitorRow(book, 2, 43), 0);
    EXPECT_EQ(FindCompetitorRow(book, 2, 17), 0);
    EXPECT_EQ(FindCompetitorRow(book, 1, 42), 0);
}

// The whole caption has to be a number: "12a" gives 0, not 12. A negative number is passed on as
// it was read.
TEST(StartNumberFromCaptionTest, NotANumberIsZero) {
    EXPECT_EQ(StartNumberFromCaption("17"), 17);
    EXPECT_EQ(StartNumberFromCaption("???"), 0);
    EXPECT_EQ(StartNumberFromCaption(""), 0);
    EXPECT_EQ(StartNumberFromCaption("12a"), 0);
    EXPECT_EQ(StartNumberFromCaption("-3"), -3);
}

} // namespace

/*
 * Checks how a start list held in a TF1Book is sorted by points, then time, and given ranks, in
 * one phase and in two. A test writes headings into row 1 and competitors from row 2 down, runs
 * SortAndRank on the book in place, then reads the rows back, so n competitors fill rows 2 to n +
 * 1. The fixture carries the book and the log lines from the run to the checks. Tests that loop
 * over variants build a fresh sheet for each instead, since a sorted book would carry its rows and
 * ranks into the next.
 */
#include "results_sheet/sort_and_rank.h"

#include "spreadsheet/f1_book.h"
#include "support_sheet.h"

#include <QFile>
#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace vireth;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using vireth::test::Entry;

namespace {

class SortAndRankTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process. Setting it to C keeps text formatted
    // through it, such as "68.30", from depending on the machine's settings.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Appends to the log without clearing it, so a test that runs twice and compares the whole log
    // has to clear it in between.
    SortSummary Run(const ColumnLayout &layout) {
        return SortAndRank(book, layout, SortFormats{}, [this](const QString &line) { log << line; });
    }
    std::vector<double> Bibs(const ColumnLayout &layout, int count) const {
        return test::Numbers(book, layout.startNumber, 2, count + 1);
    }
    // A row without a rank reads as 0 here; tests that must tell an empty cell from a number use
    // EntryRC instead.
    std::vector<double> Ranks(int count) const { return test::Numbers(book, kRankColumn, 2, count + 1); }

    TF1Book book;
    QStringList log;
};

// Sets just the second-phase columns and the flag; the first-phase columns stay at the defaults of
// ColumnLayout.
ColumnLayout TwoPhaseLayout() {
    ColumnLayout layout; // "1st Jump off": the second phase in 16/15, the first in 11/10
    layout.time = 16;
    layout.points = 15;
    layout.twoPhase = true;
    return layout;
}

// Bibs 2 and 4 are equal at 4 points and 65.0, so both get rank 3, keep the order they were
// entered in, and the next competitor gets rank 5, not 4.
TEST_F(SortAndRankTest, FiveCompetitorsSortByPointsThenTimeWithTiedRanks) {
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    test::PutEntries(
        book, layout,
        {{1, 0, 70.1, "OK"}, {2, 4, 65.0, "OK"}, {3, 0, 68.3, "OK"}, {4, 4, 65.0, "OK"}, {5, 8, 80.2, "OK"}});
    // Cleared after the setup so that Modified() at the end can be put down to the sort alone.
    book.SetModified(false);

    const SortSummary summary = Run(layout);

    EXPECT_THAT(Bibs(layout, 5), ElementsAre(3, 1, 2, 4, 5));
    EXPECT_THAT(test::Numbers(book, layout.points, 2, 6), ElementsAre(0, 0, 4, 4, 8));
    EXPECT_THAT(test::Numbers(book, layout.time, 2, 6), ElementsAre(68.3, 70.1, 65.0, 65.0, 80.2));
    EXPECT_THAT(Ranks(5), ElementsAre(1, 2, 3, 3, 5));
    // Whole records move: horse and rider stay with their start number.
    EXPECT_EQ(book.TextRC(2, layout.rider), "Rider 3");
    EXPECT_EQ(book.TextRC(6, layout.horse), "Horse 5");
    EXPECT_THAT(log,
                ElementsAre("Sort1 Started", "Amount of Bibs:5", "Time Format set, start sorting",
                            "Amount of Results:5", "Finished sorting",
                            "Adding Ranks:", "Adding Rank one Phase:1", "Adding Rank one Phase:2",
                            "Adding Rank one Phase:3", "Adding Rank one Phase:3", "Adding Rank one Phase:5"));
    EXPECT_EQ(summary.ranked, 5);
    EXPECT_TRUE(book.Modified());
    // Times and points are shown with two decimals from now on.
    EXPECT_EQ(book.TextRC(2, layout.time), "68.30");
    // Bib 2 is now in row 4: the points entered as 4 read "4.00".
    EXPECT_EQ(book.TextRC(4, layout.points), "4.00");
}

// One list and what the sort must make of it. Both order and ranks need one value per entry, since
// they are compared with exactly that many rows. The name becomes part of the test's name, so it
// must be unique and made of characters GoogleTest accepts there.
struct StateCase {
    const char *name;
    std::vector<Entry> entries;
    std::vector<double> order;
    std::vector<double> ranks; // 0: no rank in the row
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of StateCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const StateCase &c, std::ostream *out) {
    *out << c.name;
}

// Takes the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class SortStatesTest : public SortAndRankTest, public ::testing::WithParamInterface<StateCase> {};

// Fills the rank column with 99 before the run, so a rank that is merely left alone shows up as 99
// and cannot pass for a cleared or a new one.
TEST_P(SortStatesTest, OnlyOkResultsRankAndStaleRanksGo) {
    const StateCase &c = GetParam();
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout, c.entries);
    // Ranks of an earlier run, down to one row beyond the cleared range.
    for (int row = 2; row <= 1001; ++row)
        book.SetNumberRC(row, kRankColumn, 99);

    Run(layout);

    const int n = int(c.entries.size());
    EXPECT_THAT(Bibs(layout, n), ElementsAreArray(c.order));
    EXPECT_THAT(Ranks(n), ElementsAreArray(c.ranks));
    // The cells below the list depend on whether ranking met a row it could not rank. With an
    // unranked row, as in {1, 2, 0}, row 1000 is emptied; with {1, 1, 1, 4} all are ranked and row
    // 1000 still holds 99. Row 1001 keeps its 99 in both cases.
    const bool allRanked = std::find(c.ranks.begin(), c.ranks.end(), 0.0) == c.ranks.end();
    EXPECT_EQ(book.EntryRC(1000, kRankColumn), allRanked ? "99" : "");
    EXPECT_EQ(book.EntryRC(1001, kRankColumn), "99");
}

// Several cases give the unranked competitor the better or an equal result, so that points and
// time alone would put it first or leave the order open: in the first one bib 2 has 0/60 but DNF,
// and must land below bib 3 with 4/65. The last case has a time of 0 with 4 points, which still
// counts as a result.
INSTANTIATE_TEST_SUITE_P(
    States, SortStatesTest,
    ::testing::Values(
        StateCase{"DnfAfterOkAndStopsRanking",
                  {{1, 0, 70, "OK"}, {2, 0, 60, "DNF"}, {3, 4, 65, "OK"}},
                  {1, 3, 2},
                  {1, 2, 0}},
        StateCase{"LowerCaseOkRanks", {{1, 0, 70, "ok"}, {2, 0, 60, "OK"}}, {2, 1}, {1, 2}},
        StateCase{"EmptyStateDoesNotRank", {{1, 0, 70, ""}, {2, 0, 60, "OK"}}, {2, 1}, {1, 0}},
        StateCase{"EqualResultOnlyOkRanks", {{1, 4, 65, "DISQ"}, {2, 4, 65, "OK"}}, {2, 1}, {1, 0}},
        StateCase{"EveryOtherStateAfterOk",
                  {{1, 0, 70, "DNS"}, {2, 0, 80, "OK"}, {3, 0, 60, "Disqual."}},
                  {2, 1, 3},
                  {1, 0, 0}},
        StateCase{"SingleResultRanksFirst", {{1}, {2}, {3, 0, 70, "OK"}}, {3, 1, 2}, {1, 0, 0}},
        StateCase{"CompetitorsWithoutResultFollow",
                  {{1}, {2, 4, 70, "OK"}, {3}, {4, 0, 75, "OK"}},
                  {4, 2, 1, 3},
                  {1, 2, 0, 0}},
        StateCase{"ThreeWayTie",
                  {{1, 4, 50, "OK"}, {2, 0, 60, "OK"}, {3, 0, 60, "OK"}, {4, 0, 60, "OK"}},
                  {2, 3, 4, 1},
                  {1, 1, 1, 4}},
        StateCase{"PointsOnlyResultRanks", {{1, 0, 70, "OK"}, {2, 4, 0, "OK"}}, {1, 2}, {1, 2}}),
    [](const auto &info) { return info.param.name; });

// The states of the "State" list as a shipped language file names them (entries 80 to 84): "OK" first.
QStringList ShippedStates(const char *file) {
    // A file that cannot be opened gives an empty list, which the caller's size check turns into a
    // failure naming the file.
    QFile lng(QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(file));
    if (!lng.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(lng.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Entries are counted from 1 and the list from 0, so entry 80 is at index 79. The split relies
    // on CRLF line ends: with bare LF the text would stay one piece and the result would be empty.
    return text.split(QStringLiteral("\r\n")).mid(79, 5);
}

// Whatever the other states are called, and wherever they sort against "OK", the valid results come first
// in points and time order and are ranked; the others follow, unranked.
TEST_F(SortAndRankTest, OkResultsRankFirstWhateverTheOtherStatesAreCalled) {
    struct StateList {
        const char *name;
        QStringList others;
    };
    std::vector<StateList> lists;
    for (const char *file : {"english.lng", "deutsch.lng", "francais.lng", "nederlands.lng"}) {
        const QStringList states = ShippedStates(file);
        ASSERT_EQ(states.size(), 5) << file;
        ASSERT_EQ(states.first(), "OK") << file;
        lists.push_back({file, states.mid(1)});
    }
    // Ignoring case, "el" sorts before "OK" and the other three after it, so a plain sort by the
    // state's text, in either direction, would put one of them above the valid results.
    lists.push_back({"typed by the operator", {"RT", "el", "Zz", "ret."}});

    for (const StateList &list : lists) {
        for (const bool twoPhase : {false, true}) {
            SCOPED_TRACE(std::string(list.name) + (twoPhase ? ", two phases" : ", one phase"));
            TF1Book sheet;
            const ColumnLayout layout = twoPhase ? TwoPhaseLayout() : ColumnLayout{};
            test::PutHeadings(sheet, layout);
            // Every other state has a better result than the valid ones; in two phases all are first-phase
            // results.
            std::vector<Entry> entries;
            // In two phases the points and time go into the first-phase fields and the second
            // phase stays 0/0, so the same seven results give the same expected order in both
            // layouts.
            auto add = [&](int bib, double points, double time, const QString &state) {
                entries.push_back(twoPhase ? Entry(bib, 0, 0, state, points, time)
                                           : Entry(bib, points, time, state));
            };
            add(1, 0, 50, list.others[0]);
            add(2, 4, 60, QStringLiteral("OK"));
            add(3, 0, 51, list.others[1]);
            add(4, 0, 70, QStringLiteral("ok"));
            add(5, 0, 52, list.others[2]);
            add(6, 0, 65, QStringLiteral("OK"));
            add(7, 0, 53, list.others[3]);
            test::PutEntries(sheet, layout, entries);

            SortAndRank(sheet, layout, SortFormats{}, [](const QString &) {});

            const std::vector<double> bibs = test::Numbers(sheet, layout.startNumber, 2, 8);
            // Among the valid results, 0/65 comes before 0/70 and 4/60, hence 6, 4, 2. The order
            // of the other four is left open; the check below only requires that they have no
            // rank.
            EXPECT_THAT(std::vector<double>(bibs.begin(), bibs.begin() + 3), ElementsAre(6, 4, 2));
            EXPECT_THAT(test::Numbers(sheet, kRankColumn, 2, 8), ElementsAre(1, 2, 3, 0, 0, 0, 0));
        }
    }
}

// The rank 4 written before the run must be gone afterwards, even though there is nobody to rank.
TEST_F(SortAndRankTest, NoResultsSortsByBibAndRanksNobody) {
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout, {{3}, {1}, {2}});
    book.SetNumberRC(2, kRankColumn, 4);

    const SortSummary summary = Run(layout);

    EXPECT_TRUE(summary.sortedByBib);
    EXPECT_THAT(Bibs(layout, 3), ElementsAre(1, 2, 3));
    EXPECT_THAT(Ranks(3), ElementsAre(0, 0, 0));
    EXPECT_THAT(log, ElementsAre("Sort1 Started", "Amount of Bibs:3", "Time Format set, start sorting",
                                 "Amount of Results:0", "Too less results: sorted by bib", "Adding Ranks:"));
}

// Covers two ways to have no list: a sheet with nothing in it, and one where row 2 has no start
// number. Counting stops at the first row without one, so bib 5 in row 3 leaves the count at 0.
TEST_F(SortAndRankTest, WithoutAListNothingChanges) {
    // No list open: an empty sheet that a close would otherwise save as changed.
    const ColumnLayout layout;
    ASSERT_FALSE(book.Modified());
    EXPECT_EQ(Run(layout).bibs, 0);
    EXPECT_FALSE(book.Modified());

    // A start number below a gap is not part of a list: it and its rank stay where they are, and the log
    // says so.
    test::PutHeadings(book, layout);
    book.SetNumberRC(3, layout.startNumber, 5);
    book.SetNumberRC(3, kRankColumn, 7);
    book.SetModified(false);
    log.clear();
    EXPECT_EQ(Run(layout).bibs, 0);
    EXPECT_EQ(book.NumberRC(3, kRankColumn), 7);
    EXPECT_EQ(book.NumberRC(3, layout.startNumber), 5);
    EXPECT_FALSE(book.Modified());
    EXPECT_THAT(log, ElementsAre("Sort1 Started", "Amount of Bibs:0",
                                 "Row 3 is below a row without a start number: not sorted or ranked"));
}

// An operator's note where a number belongs ("RET" in the time or points column) is no result: the other
// results are still counted, sorted and ranked, and the row with the note is not ranked.
TEST_F(SortAndRankTest, TextInAResultColumnIsNoResult) {
    // Bib 3 is given 0 points and a time of 50, the best values in the list, before one of them is
    // overwritten. If the text were read as 0, the row could come first; it must end in row 5 with
    // its text intact. In the points case its state is "OK", so the state alone does not earn a
    // rank.
    for (const bool inPoints : {false, true}) {
        SCOPED_TRACE(inPoints ? "points" : "time");
        TF1Book sheet;
        const ColumnLayout layout;
        test::PutHeadings(sheet, layout);
        test::PutEntries(
            sheet, layout,
            {{1, 0, 70, "OK"}, {2, 4, 65, "OK"}, {3, 0, 50, inPoints ? "OK" : ""}, {4, 0, 60, "OK"}});
        sheet.SetTextRC(4, inPoints ? layout.points : layout.time, QStringLiteral("RET"));

        const SortSummary summary = SortAndRank(sheet, layout, SortFormats{}, [](const QString &) {});

        EXPECT_FALSE(summary.sortedByBib);
        EXPECT_THAT(test::Numbers(sheet, layout.startNumber, 2, 5), ElementsAre(4, 1, 2, 3));
        EXPECT_THAT(test::Numbers(sheet, kRankColumn, 2, 5), ElementsAre(1, 2, 3, 0));
        EXPECT_EQ(sheet.EntryRC(5, inPoints ? layout.points : layout.time), "RET");
    }
}

TEST_F(SortAndRankTest, SelectionFollowsItsCompetitor) {
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout, {{1, 4, 70, "OK"}, {2, 0, 65, "OK"}, {3, 0, 60, "OK"}});
    book.SetSelection(2, layout.rider, 2, layout.rider + 1); // competitor 1

    // Must be taken before the sort, while the selected row still holds the competitor. Bib 1 has
    // 4 points and moves from row 2 to row 4; the selection follows it there and keeps its
    // columns.
    const SelectedCompetitor selected = SelectedCompetitorOf(book, layout.startNumber);
    Run(layout);
    Reselect(book, layout.startNumber, selected);

    ASSERT_THAT(Bibs(layout, 3), ElementsAre(3, 2, 1));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    book.Selection(r1, c1, r2, c2);
    EXPECT_EQ(std::vector<int>({r1, c1, r2, c2}), std::vector<int>({4, layout.rider, 4, layout.rider + 1}));

    // A selection on the headings is no competitor: it stays where it was.
    book.SetSelection(1, 2, 1, 3);
    const SelectedCompetitor heading = SelectedCompetitorOf(book, layout.startNumber);
    Run(layout);
    Reselect(book, layout.startNumber, heading);
    book.Selection(r1, c1, r2, c2);
    EXPECT_EQ(std::vector<int>({r1, c1, r2, c2}), std::vector<int>({1, 2, 1, 3}));
}

// Bibs 5, 3 and 1 have a second-phase time and come first, by second-phase points and time:
// 0/39.5, 0/42.3, 4/40.0. The rest follow by their first phase. Bib 1 with 4 points in the second
// phase therefore stays ahead of all who have none.
TEST_F(SortAndRankTest, TwoPhasesSecondPhaseFinishersFirstThenFirstPhaseOrder) {
    const ColumnLayout layout = TwoPhaseLayout();
    test::PutHeadings(book, layout);
    // bib, phase-2 points and time, state, phase-1 points and time
    test::PutEntries(book, layout,
                     {{1, 4, 40.0, "OK", 0, 60.5},
                      {2, 0, 0, "OK", 4, 58.0},
                      {3, 0, 42.3, "OK", 0, 62.1},
                      {4, 0, 0, "OK", 8, 70.0},
                      {5, 0, 39.5, "OK", 0, 59.9},
                      {6, 0, 0, "OK", 4, 61.0},
                      {7, 0, 0, "OK", 12, 75.0}});

    const SortSummary summary = Run(layout);

    EXPECT_THAT(Bibs(layout, 7), ElementsAre(5, 3, 1, 2, 6, 4, 7));
    EXPECT_THAT(Ranks(7), ElementsAre(1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(summary.results, 7);
    // This is a row number, not a count: three second-phase finishers fill rows 2 to 4.
    EXPECT_EQ(summary.secondPhaseEnd, 4);
    // Six lines come before the first rank, so index 6 is the rank of the top row.
    EXPECT_EQ(log.at(6), "Adding Rank Two Phase:1");
    EXPECT_EQ(log.last(), "Adding Rank Two Phase:7");
    EXPECT_EQ(book.TextRC(5, layout.timePhase1), "58.00");
    EXPECT_EQ(book.TextRC(2, layout.time), "39.50");
}

// Bibs 1 and 3 share rank 1 with 0/40.0, and bib 3 is expected on top although it was entered
// later and has the slower first phase. Bib 2 has the same first phase as bib 1 but 4/38.0 in the
// second, so it gets rank 3.
TEST_F(SortAndRankTest, TwoPhasesTiesFollowThePhaseEachCompetitorFinished) {
    const ColumnLayout layout = TwoPhaseLayout();
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout,
                     {{1, 0, 40.0, "OK", 0, 60.0},
                      {2, 4, 38.0, "OK", 0, 60.0},
                      {3, 0, 40.0, "OK", 0, 61.0},
                      {4, 0, 0, "OK", 4, 60.0},
                      {5, 0, 0, "OK", 4, 60.0}});

    Run(layout);

    // Equal second phases tie whatever their first phase was; equal first phases with different second
    // phases do not; a first-phase result never ties with a second-phase one.
    EXPECT_THAT(Bibs(layout, 5), ElementsAre(3, 1, 2, 4, 5));
    EXPECT_THAT(Ranks(5), ElementsAre(1, 1, 3, 4, 4));
}

TEST_F(SortAndRankTest, TwoPhasesWithoutSecondPhaseFinishers) {
    const ColumnLayout layout = TwoPhaseLayout();
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout,
                     {{1, 0, 0, "OK", 4, 60.0}, {2, 0, 0, "DNF", 0, 0}, {3, 0, 0, "OK", 0, 65.0}});

    const SortSummary summary = Run(layout);

    // With nobody in the second phase the end stays on the heading row, 1, and the first-phase
    // results start right below it.
    EXPECT_EQ(summary.secondPhaseEnd, 1);
    EXPECT_THAT(Bibs(layout, 3), ElementsAre(3, 1, 2));
    EXPECT_THAT(Ranks(3), ElementsAre(1, 2, 0));
}

// Times rise with the bib, from 100.01 to 112.00, so the list starts in order except for bib 1150,
// which has to climb from row 1151 to row 2. Bibs 1 to 1149 each move down one row, and those
// after 1150 stay put, which is why bib 1199 is expected in row 1200 with rank 1199.
TEST_F(SortAndRankTest, ListsLongerThanAThousandAreSortedAndRankedWhole) {
    const ColumnLayout layout;
    test::PutHeadings(book, layout);
    std::vector<Entry> entries;
    for (int bib = 1; bib <= 1200; ++bib)
        entries.push_back({bib, 0, 100.0 + bib / 100.0, "OK"});
    entries[1149].time = 50.0; // the best result stands far below row 1001
    entries[1199].state = "DNF";
    test::PutEntries(book, layout, entries);
    // The DNF stays in the last row, 1201, so this old rank can only vanish if clearing reaches
    // beyond the first thousand rows.
    book.SetNumberRC(1201, kRankColumn, 99);

    const SortSummary summary = Run(layout);

    EXPECT_EQ(summary.bibs, 1200);
    EXPECT_EQ(summary.ranked, 1199);
    EXPECT_EQ(book.NumberRC(2, layout.startNumber), 1150);
    EXPECT_EQ(book.NumberRC(2, kRankColumn), 1);
    EXPECT_EQ(book.NumberRC(1200, layout.startNumber), 1199);
    EXPECT_EQ(book.NumberRC(1200, kRankColumn), 1199);
    EXPECT_EQ(book.NumberRC(1201, layout.startNumber), 1200);
    EXPECT_EQ(book.EntryRC(1201, kRankColumn), "");
    EXPECT_EQ(book.TextRC(1201, layout.time), "112.00");
    EXPECT_EQ(log.at(1), "Amount of Bibs:1200");
}

// The note in column 40 lies ten columns to the right of the last one the layout names here. It
// carries the bib of its row, so a sort that moved only a narrower block would leave "note 1" in
// row 2, where bib 2 now stands.
TEST_F(SortAndRankTest, ColumnsBeyondTheUsualRecordMoveWithIt) {
    ColumnLayout layout;
    layout.time = 30;
    layout.points = 29;
    test::PutHeadings(book, layout);
    test::PutEntries(book, layout, {{1, 0, 70, "OK"}, {2, 0, 60, "OK"}, {3, 0, 65, "OK"}});
    for (int row = 2; row <= 4; ++row)
        book.SetTextRC(row, 40, QStringLiteral("note %1").arg(book.NumberRC(row, 1)));

    Run(layout);

    EXPECT_THAT(Bibs(layout, 3), ElementsAre(2, 3, 1));
    EXPECT_THAT(test::Numbers(book, 30, 2, 4), ElementsAre(60, 65, 70));
    EXPECT_EQ(book.TextRC(2, 40), "note 2");
    EXPECT_EQ(book.TextRC(4, 40), "note 1");
}

} // namespace

// The display-board handler over whole series of lines, as the device repeats them during a round: what
// ends up in the competitor's row, what is logged, and which automatic actions run. Every series runs
// once with a comma and once with a point as decimal separator.

#include "timing_event_fake_host.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>
#include <vector>

namespace vireth::test {
namespace {

// Competitor 17 stands in row 3 of every sheet here.
constexpr int kRow = 3;
// One-phase layout: time 11, points 10, state 12. Two-phase: second phase in 16/15, first phase 11/10.
constexpr int kTime = 11, kPoints = 10, kState = 12, kTime2 = 16, kPoints2 = 15;

// One cell in the row of competitor 17, used both to fill the row before the lines and to state
// what it must hold afterwards. When number is set it decides, and entry is not looked at.
struct Cell {
    int col;
    std::optional<double> number; // a number, or
    const char *entry;            // this entry ("" = empty)
};
// Leaves entry null, so code that uses a Cell has to test number first.
Cell num(int col, double v) {
    return {col, v, nullptr};
}
// Compares the cell as text, which tells an empty cell ("") from a cell that holds 0 ("0"); a
// cleared state is expected as "0", one that was never set as "".
Cell entry(int col, const char *e) {
    return {col, std::nullopt, e};
}

// One series of lines with the row before and after it. The cases fill the fields by position, so
// a new field belongs at the end with a default; put in between, it would shift the values of the
// cases below.
struct SequenceCase {
    const char *name;
    bool twoPhase;
    std::vector<Cell> before; // row of competitor 17 before the lines
    std::vector<ZivEvent> lines;
    // Only the cells listed here are compared, so a case can leave out columns it says nothing
    // about.
    std::vector<Cell> after; // cells of that row afterwards
    QStringList log;         // the whole activity log; '#' stands for the decimal separator
    QStringList calls;       // automatic actions
    // With the flag set, a finish equal to the one already in the row still runs the automatic
    // actions; without it, the same lines run none.
    bool modifiedBefore = false;
    // The last four values are read in this order: false, false, true, false means unmodified, no
    // state, sort, no save, and leaves "sort" as the only call. "prepare" is then missing too.
    bool stateAtFinish = true;
    bool autoSort = true;
    bool autoSave = true;
};

// The number of copies matters, because the handler acts on repeated lines: one finish line only
// arms it, the second writes.
std::vector<ZivEvent> repeat(const ZivEvent &e, int n) {
    return std::vector<ZivEvent>(n, e);
}
// Takes the left side by value, so the named events and series stay unchanged while a longer
// series is built from them.
std::vector<ZivEvent> operator+(std::vector<ZivEvent> a, const std::vector<ZivEvent> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Makes a single line usable as an operand of +, where a braced list is not allowed.
std::vector<ZivEvent> one(const ZivEvent &e) {
    return {e};
}

// Expected once when competitor 17 comes onto the board, even if the start line is repeated after
// a blank board. Number 99, which is not in the sheet, gives no such line.
const QString kChanged = QStringLiteral("Start number changed");

// The one-phase cases come first, then those with two phases. A finish needs a place on the board
// in one phase: with place 0 even six finish lines write nothing, but once place 2 arrives, two
// more lines write the result. In two phases the first phase is written without a place. If it is
// clear (0 points) no action runs; with 4 points state, sort and save run at once.
std::vector<SequenceCase> cases() {
    // The head " 4" and the tail "00" together read as 4.00 points. The log shows the clock
    // 00:00:45.120 as 000045#12, hours, minutes and seconds without colons and two decimals, while
    // the cell holds the number 45.12.
    const ZivEvent fin = finishLine("00:00:45.120", " 4", "00");
    // A clock running again means a restart. Three such lines keep the old result, the fourth
    // deletes it, and twelve in a row still delete only once. In two phases the running time of
    // 12.3 clears a second phase already written and leaves the first phase at 45.12.
    const ZivEvent run = runningLine("00:00:12.300");
    // For a first phase of 45.12 the running time decides: 0.5 keeps it, while 45.1, only 0.02
    // away, deletes it. A standing clock of 41 seconds deletes it as well, one of 39 does not.
    // Messages about a standing time end with the row (3), those about a restart with the start
    // number (17). Number 99 logs one message for each different time, so three equal finish lines
    // give one.
    return {
        {"OnePhaseFirstArmsSecondWritesThirdIgnored",
         false,
         {},
         one(startLine(17, 3)) + repeat(fin, 3),
         {num(kTime, 45.12), num(kPoints, 4), entry(kState, "")},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  4#00 @Start number:17"},
         {"prepare", "state", "sort", "save"}},
        {"OnePhaseSingleLineOnlyArms",
         false,
         {},
         one(startLine(17, 3)) + one(fin),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged},
         {}},
        {"OnePhaseNoRankNeverWrites",
         false,
         {},
         one(startLine(17, 0)) + repeat(fin, 6),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged},
         {}},
        {"RankArrivingAfterTheFinishLinesStillWrites",
         false,
         {},
         one(startLine(17, 0)) + repeat(fin, 3) + one(startLine(17, 2)) + repeat(fin, 2),
         {num(kTime, 45.12), num(kPoints, 4)},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  4#00 @Start number:17"},
         {"prepare", "state", "sort", "save"}},
        {"PointsShownAgainAreNotAChange",
         false,
         {},
         one(startLine(17, 3)) + repeat(finishLine("00:00:45.120", " 0", "10"), 6),
         {num(kTime, 45.12), num(kPoints, 0.1)},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  0#10 @Start number:17"},
         {"prepare", "state", "sort", "save"}},
        {"ActionsFollowTheCheckBoxes",
         false,
         {},
         one(startLine(17, 3)) + repeat(fin, 2),
         {num(kTime, 45.12)},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  4#00 @Start number:17"},
         {"sort"},
         false,
         false,
         true,
         false},
        {"SameResultInRowWritesNothingButActionsRunWhenModified",
         false,
         {num(kTime, 45.12), num(kPoints, 4)},
         one(startLine(17, 3)) + repeat(fin, 2),
         {num(kTime, 45.12), num(kPoints, 4)},
         {kChanged},
         {"prepare", "state", "sort", "save"},
         true},
        {"SameResultInUnmodifiedSheetRunsNoActions",
         false,
         {num(kTime, 45.12), num(kPoints, 4)},
         one(startLine(17, 3)) + repeat(fin, 2),
         {num(kTime, 45.12)},
         {kChanged},
         {}},
        {"ChangedPointsAreWrittenAgain",
         false,
         {},
         one(startLine(17, 3)) + repeat(fin, 3) + repeat(finishLine("00:00:45.120", " 8", "00"), 3),
         {num(kTime, 45.12), num(kPoints, 8)},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  4#00 @Start number:17",
          "Time added: 000045#12 @Start number:17", "Points added:  8#00 @Start number:17"},
         {"prepare", "state", "sort", "save", "prepare", "state", "sort", "save"}},
        {"RestartDeletesOnTheFourthRunningLine",
         false,
         {num(kTime, 50.3), num(kPoints, 8)},
         one(startLine(17, 0)) + repeat(run, 4),
         {entry(kTime, ""), entry(kPoints, ""), entry(kState, "")},
         {kChanged, "Deleted Time+Points Nr. 17"},
         {"prepare", "sort", "save"}},
        {"RestartSortsAndSavesOnlyWhenSwitchedOn",
         false,
         {num(kTime, 50.3), num(kPoints, 8)},
         one(startLine(17, 0)) + repeat(run, 4),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged, "Deleted Time+Points Nr. 17"},
         {},
         false,
         true,
         false,
         false},
        {"RestartOfARowWithoutResultNeitherSortsNorSaves",
         false,
         {},
         one(startLine(17, 0)) + repeat(run, 4),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged, "Deleted Time+Points Nr. 17"},
         {}},
        {"RestartKeepsTheResultAfterThreeRunningLines",
         false,
         {num(kTime, 50.3), num(kPoints, 8)},
         one(startLine(17, 0)) + repeat(run, 3),
         {num(kTime, 50.3), num(kPoints, 8)},
         {kChanged},
         {}},
        {"RestartDeletesOncePerSeries",
         false,
         {num(kTime, 50.3), num(kPoints, 8)},
         one(startLine(17, 0)) + repeat(run, 12),
         {entry(kTime, "")},
         {kChanged, "Deleted Time+Points Nr. 17"},
         {"prepare", "sort", "save"}},
        {"RestartClearsAStateFirst",
         false,
         {num(kTime, 50.3), num(kPoints, 8), entry(kState, "OK")},
         one(startLine(17, 0)) + repeat(run, 4),
         {entry(kTime, ""), entry(kPoints, ""), entry(kState, "0")},
         {kChanged, "Deleted State Nr. 17", "Deleted Time+Points Nr. 17"},
         {"prepare", "sort", "save"}},
        {"RestartLeavesAClearedStateAlone",
         false,
         {num(kTime, 50.3), entry(kState, "0")},
         one(startLine(17, 0)) + repeat(run, 4),
         {entry(kTime, ""), entry(kState, "0")},
         {kChanged, "Deleted Time+Points Nr. 17"},
         {"prepare", "sort", "save"}},
        {"StandingTimeDeletesAndLogsTheRow",
         false,
         {num(kTime, 50.3), num(kPoints, 8), entry(kState, "OK")},
         one(startLine(17, 0)) + repeat(standingLine("00:00:05.000"), 6),
         {entry(kTime, ""), entry(kPoints, ""), entry(kState, "0")},
         {kChanged, "Deleted Time+Points because Standing Time received Nr. 3"},
         {"prepare", "sort", "save"}},
        {"StandingTimeWithoutSecondsIsIgnored",
         false,
         {num(kTime, 50.3), entry(kState, "OK")},
         one(startLine(17, 0)) + repeat(standingLine("          5 "), 4),
         {num(kTime, 50.3), entry(kState, "OK")},
         {kChanged},
         {}},
        {"NumberNotInTheListWritesNothingAndSaysSo",
         false,
         {},
         one(startLine(99, 3)) + repeat(fin, 3) + repeat(run, 5) + repeat(standingLine("00:00:05.000"), 3),
         {entry(kTime, ""), entry(kPoints, "")},
         {"Finish not written: start number 99 is not in the list (time 45#12, points 4)",
          "Finish not written: start number 99 is not in the list (time 12#3, points 0)",
          "Finish not written: start number 99 is not in the list (time 5, points 0)"},
         {}},
        {"BlankBoardForgetsTheCompetitor",
         false,
         {num(kTime, 50.3)},
         one(startLine(17, 3)) + one(boardLine("  ", ' ', "            ", "  ")) + one(startLine(17, 3)) +
             repeat(fin, 3) + repeat(run, 5),
         {num(kTime, 50.3), entry(kPoints, "")},
         {kChanged},
         {}},
        {"TwoPhaseFirstPhaseNeedsNoRank",
         true,
         {},
         one(startLine(17, 0)) + repeat(finishLine("00:00:45.120"), 3),
         {num(kTime, 45.12), num(kPoints, 0), entry(kTime2, ""), entry(kPoints2, "")},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  0#00 @Start number:17"},
         {}},
        {"TwoPhaseFaultyFirstPhaseRunsTheActionsAtOnce",
         true,
         {},
         one(startLine(17, 0)) + repeat(fin, 3),
         {num(kTime, 45.12), num(kPoints, 4), entry(kTime2, "")},
         {kChanged, "Time added: 000045#12 @Start number:17", "Points added:  4#00 @Start number:17"},
         {"prepare", "state", "sort", "save"}},
        {"TwoPhaseSecondPhaseGoesToTheMainColumns",
         true,
         {num(kTime, 45.12), entry(kPoints, "0")},
         one(startLine(17, 2)) + repeat(finishLine("00:00:38.500", " 4", "00"), 3),
         {num(kTime, 45.12), entry(kPoints, "0"), num(kTime2, 38.5), num(kPoints2, 4)},
         {kChanged, "Time added: 000038#50 @Start number:17", "Points added:  4#00 @Start number:17"},
         {"prepare", "state", "sort", "save"}},
        {"TwoPhaseRunningSecondPhaseWithRankWritesNothing",
         true,
         {num(kTime, 45.12), entry(kPoints, "0")},
         one(startLine(17, 2)) + repeat(run, 4),
         {entry(kTime2, ""), entry(kPoints2, "")},
         {kChanged},
         {}},
        {"TwoPhaseRestartKeepsAFirstPhaseAlreadyPassed",
         true,
         {num(kTime, 45.12), entry(kPoints, "0")},
         one(startLine(17, 0)) + repeat(runningLine("00:00:00.500"), 4),
         {num(kTime, 45.12), entry(kPoints, "0")},
         {kChanged},
         {}},
        {"TwoPhaseRestartWithinATenthDeletesTheFirstPhase",
         true,
         {num(kTime, 45.12), entry(kPoints, "0")},
         one(startLine(17, 0)) + repeat(runningLine("00:00:45.100"), 4),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged, "Deleted Time+Points 1st Phase, Nr. 17"},
         {"prepare", "sort", "save"}},
        {"TwoPhaseRestartDeletesTheSecondPhase",
         true,
         {num(kTime, 45.12), entry(kPoints, "0"), num(kTime2, 38.5), num(kPoints2, 4)},
         one(startLine(17, 0)) + repeat(run, 4),
         {num(kTime, 45.12), entry(kPoints, "0"), entry(kTime2, ""), entry(kPoints2, "")},
         {kChanged, "Deleted Time+Points 2nd Phase, Nr. 17"},
         {"prepare", "sort", "save"}},
        {"TwoPhaseStandingFortySecondsDeletesTheFirstPhase",
         true,
         {num(kTime, 45.12), num(kPoints, 4)},
         one(startLine(17, 0)) + repeat(standingLine("00:00:41.000"), 2),
         {entry(kTime, ""), entry(kPoints, "")},
         {kChanged, "2-Phase Deleted Time+Points 1st Phase because Standing Time >39 s received Nr. 3"},
         {"prepare", "sort", "save"}},
        {"TwoPhaseStandingUnderFortySecondsKeepsTheFirstPhase",
         true,
         {num(kTime, 45.12), num(kPoints, 4)},
         one(startLine(17, 0)) + repeat(standingLine("00:00:39.000"), 2),
         {num(kTime, 45.12), num(kPoints, 4)},
         {kChanged},
         {}},
    };
}

// Each combination of case and language gets a new fixture, so no armed finish, count of lines or
// sheet content carries over to the next one.
class TimingSequenceTest : public ::testing::TestWithParam<std::tuple<SequenceCase, QLocale::Language>> {
protected:
    void SetUp() override {
        // Set before cells are filled and lines are handled, because the decimal separator in the
        // log comes from the default locale. The members below are already constructed at this
        // point, still under the locale left by the previous test.
        QLocale::setDefault(QLocale(std::get<1>(GetParam())));
        sheet.SetTextRC(1, 1, QStringLiteral("Bib"));
        const int bibs[] = {5, 17, 23};
        // Row 1 holds the heading, so index i goes to row i + 2: 17 at index 1 lands in row 3,
        // which is kRow. Its neighbours in rows 2 and 4 are there to show writes to a wrong row.
        for (int i = 0; i < 3; ++i) {
            sheet.SetNumberRC(i + 2, 1, bibs[i]);
            sheet.SetTextRC(i + 2, 2, QStringLiteral("Horse %1").arg(bibs[i]));
            sheet.SetTextRC(i + 2, 3, QStringLiteral("Rider %1").arg(bibs[i]));
        }
        // Comes after the rows are filled, so the handler is told of the list once it is complete.
        proc.state().startListOpened();
        // In two phases the main time and points columns move to 16 and 15, and columns 11 and 10
        // hold the first phase. The handler sees this through host.settings().
        if (std::get<0>(GetParam()).twoPhase) {
            host.layout.twoPhase = true;
            host.layout.time = kTime2;
            host.layout.points = kPoints2;
        }
    }
    // The default locale belongs to the whole process; without this, German would stay set for
    // tests that run later.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TF1Book sheet;
    FakeTimingHost host;
    TimingEventProcessor proc;
};

// Fills the row, sets flag and switches, plays the lines and then compares cells, log and calls.
// The checks do not stop at the first mismatch, so one run shows everything that differs.
TEST_P(TimingSequenceTest, RowLogAndActions) {
    const SequenceCase &c = std::get<0>(GetParam());
    for (const Cell &cell : c.before) {
        if (cell.number)
            sheet.SetNumberRC(kRow, cell.col, *cell.number);
        else
            sheet.SetEntryRC(kRow, cell.col, QString::fromLatin1(cell.entry));
    }
    // Follows the cell writes above, so that the flag starts at the value of the case whatever
    // those writes did to it.
    sheet.SetModified(c.modifiedBefore);
    host.stateAtFinish = c.stateAtFinish;
    host.autoSort = c.autoSort;
    host.autoSave = c.autoSave;

    // Settings are built anew for every line, as the window does; the handler keeps its own state
    // in proc between the lines.
    for (const ZivEvent &line : c.lines)
        proc.lineReceived(host, sheet, host.settings(), line);

    for (const Cell &cell : c.after) {
        if (cell.number) {
            // Tells a written 0 from an empty cell that merely reads as 0, which matters for a
            // clear first phase, where 0 points must really be entered.
            EXPECT_FALSE(sheet.EntryRC(kRow, cell.col).isEmpty()) << "column " << cell.col;
            // Allows for the last bits of a floating-point value, as 45.12 has no exact binary
            // form.
            EXPECT_DOUBLE_EQ(sheet.NumberRC(kRow, cell.col), *cell.number) << "column " << cell.col;
        } else {
            EXPECT_EQ(sheet.EntryRC(kRow, cell.col), QString::fromLatin1(cell.entry))
                << "column " << cell.col;
        }
    }
    QStringList expectedLog;
    // Takes the default locale from SetUp: a comma for German, a point for English.
    const QString separator = QLocale().decimalPoint();
    // Copies each line, since replace() changes the string in place and the case is const:
    // "000045#12" becomes "000045,12" in the German run.
    for (QString line : c.log)
        expectedLog << line.replace(QLatin1Char('#'), separator);
    // Compares the complete log in order, so an additional or repeated message fails as well.
    EXPECT_EQ(host.activityLog, expectedLog);
    // Checks order and number of the actions: a second write after changed points must run all
    // four again, an ignored third line none.
    EXPECT_EQ(host.calls, c.calls);
    // Other competitors are never touched.
    for (int row : {2, 4})
        for (int col : {kPoints, kTime, kState, kPoints2, kTime2})
            EXPECT_EQ(sheet.EntryRC(row, col), QString()) << "row " << row << " column " << col;
    // Starts as true in the fake host, so this fails if a series ends with the watchdog switched
    // off.
    EXPECT_TRUE(host.watchdogRunning);
}

// Pairs every case with both languages, so a new entry in cases() is run twice without further
// changes.
INSTANTIATE_TEST_SUITE_P(Lines, TimingSequenceTest,
                         ::testing::Combine(::testing::ValuesIn(cases()),
                                            ::testing::Values(QLocale::German, QLocale::English)),
                         [](const auto &info) {
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // so case names must have no spaces or hyphens and must not repeat.
                             // The suffix keeps the two runs of a case apart, as in
                             // OnePhaseSingleLineOnlyArms_Comma and
                             // OnePhaseSingleLineOnlyArms_Point.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == QLocale::German ? "_Comma" : "_Point");
                         });

} // namespace
} // namespace vireth::test

// A short one-phase class played on the simulated timing device: finishes written and ranked, a restart
// that keeps the result after three running lines and deletes it after four, changed points, a start number
// not in the list, a blank board, a silence on the line and a standing time.

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace vireth::e2e {
namespace {

constexpr int kPoints = 10, kTime = 11, kState = 12, kRank = 6;

// The earlier results have different fates in kScenario: 2 keeps its result through a short
// restart, 5 loses it to a longer one, 6 is never called, and 7 loses it to a standing time at the
// very end.
void StartList(TF1Book &book) {
    PlainStartList(book, 8);
    // Results of competitors who went before.
    const struct {
        int bib;
        double points, time;
    } earlier[] = {{2, 8, 50.3}, {5, 0, 61.0}, {6, 4, 66.0}, {7, 4, 70.0}};
    for (const auto &e : earlier) {
        book.SetNumberRC(e.bib + 1, kPoints, e.points);
        book.SetNumberRC(e.bib + 1, kTime, e.time);
        book.SetTextRC(e.bib + 1, kState, QStringLiteral("OK"));
    }
}

// The order of the parts matters to the checks. The pause has to lie between the naming of 4 and
// of 7, and 7 comes last, so that the ranking made after the correction for 3 still counts its
// result.
const char *const kScenario = R"(interval 30
# 1 runs and finishes while the board shows a rank
start 1 rank 0
run 0 3 step 0.5
start 1 rank 2
repeat 5 finish 45.12 4
# 2 is on course again: three running lines keep the result; a finish line ends the series
start 2 rank 0
repeat 3 running 1.0
finish 1.5 0
# 5 starts again: the fourth running line deletes result and state
start 5 rank 0
repeat 6 running 2.0
# 3 finishes, then the jury adds four points to the same time
start 3 rank 0
run 0 2 step 0.5
start 3 rank 3
repeat 3 finish 40.00 0
repeat 3 finish 40.00 4
# a start number that is not in the list
start 99 rank 1
repeat 3 finish 33.00 0
# the board goes blank after 4 is named: nothing is written for 4
start 4 rank 1
blank
repeat 3 finish 39.00 0
# the line falls silent, then 7 stands still
pause 1500
start 7 rank 0
repeat 5 standing 5.0
)";

// Finds a whole line, not a part of one, and gives -1 when there is none. The comparisons with GT
// below therefore also fail on a missing line.
int indexOf(const QStringList &log, const QString &line, int from = 0) {
    return static_cast<int>(log.indexOf(line, from));
}

// The cell holds the plain number 45.12, while the log shows the board's padded form with the
// comma of the German locale. The points line must follow the time line directly, then the sort,
// then the save.
void FinishWrittenWithStateThenSortedThenSaved(const ShowResult &show) {
    const int row = show.rowOf(1);
    ASSERT_GT(row, 0);
    EXPECT_DOUBLE_EQ(show.number(row, kTime), 45.12);
    EXPECT_DOUBLE_EQ(show.number(row, kPoints), 4);
    EXPECT_EQ(show.text(row, kState), "OK");

    const QStringList &log = show.log;
    const int time = indexOf(log, "Time added: 000045,12 @Start number:1");
    const int points = indexOf(log, "Points added:  4,00 @Start number:1");
    ASSERT_GE(time, 0) << qPrintable(log.join('\n'));
    EXPECT_EQ(points, time + 1);
    // The search starts at the points line, so a sort or save logged before this finish cannot
    // satisfy the check.
    const int sort = indexOf(log, "Sort1 Started", points);
    const int saved =
        static_cast<int>(log.indexOf(QRegularExpression("^File saved: .*startlist\\.xls$"), points));
    EXPECT_GT(sort, points);
    EXPECT_GT(saved, sort);
    // Written once although five identical finish lines came.
    EXPECT_EQ(log.count("Time added: 000045,12 @Start number:1"), 1);
}

// 2 shows three running lines and then a single finish line of 1.5, which ends the series and is
// not written either: 50.3 stays. 5 shows six running lines; the fourth deletes, and the fifth and
// sixth log nothing more.
void RestartDeletesOnTheFourthRunningLineOnly(const ShowResult &show) {
    const int two = show.rowOf(2);
    EXPECT_DOUBLE_EQ(show.number(two, kTime), 50.3);
    EXPECT_DOUBLE_EQ(show.number(two, kPoints), 8);
    EXPECT_EQ(show.text(two, kState), "OK");
    EXPECT_FALSE(show.log.contains("Deleted Time+Points Nr. 2"));

    const int five = show.rowOf(5);
    EXPECT_TRUE(show.empty(five, kTime));
    EXPECT_TRUE(show.empty(five, kPoints));
    // A deleted state is the text "0", not an empty cell, unlike the time and the points.
    EXPECT_EQ(show.text(five, kState), "0");
    const int state = indexOf(show.log, "Deleted State Nr. 5");
    ASSERT_GE(state, 0);
    // value() gives an empty string past the end of the log, so a missing second line fails the
    // check instead of stopping the program.
    EXPECT_EQ(show.log.value(state + 1), "Deleted Time+Points Nr. 5");
    EXPECT_EQ(show.log.count("Deleted Time+Points Nr. 5"), 1);
}

void ChangedPointsAreWrittenAndRanked(const ShowResult &show) {
    const int three = show.rowOf(3);
    EXPECT_DOUBLE_EQ(show.number(three, kTime), 40.0);
    EXPECT_DOUBLE_EQ(show.number(three, kPoints), 4);
    const int first = indexOf(show.log, "Points added:  0,00 @Start number:3");
    ASSERT_GE(first, 0);
    EXPECT_GT(indexOf(show.log, "Points added:  4,00 @Start number:3"), first);

    // The last sort ran after 7's result was deleted: OK first, by points then time; 7, who has no result
    // any more, follows unranked.
    const int order[] = {3, 1, 6, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(show.rowOf(order[i]), i + 2) << "start number " << order[i];
        EXPECT_DOUBLE_EQ(show.number(i + 2, kRank), i + 1) << "start number " << order[i];
    }
    EXPECT_EQ(show.rowOf(7), 6);
    EXPECT_TRUE(show.empty(6, kRank));
}

void UnknownNumberAndBlankBoardWriteNothing(const ShowResult &show) {
    EXPECT_TRUE(show.empty(show.rowOf(4), kTime));
    EXPECT_TRUE(show.empty(show.rowOf(4), kPoints));
    for (const QString &line : show.log) {
        EXPECT_FALSE(line.endsWith("@Start number:99")) << qPrintable(line);
        EXPECT_FALSE(line.endsWith("@Start number:4")) << qPrintable(line);
    }
    EXPECT_EQ(show.rowOf(99), 0);
    // The finish of 99 is reported, once; the one of 4 after the blank board is not a finish for the list.
    EXPECT_EQ(show.log.count("Finish not written: start number 99 is not in the list (time 33, points 0)"),
              1);
}

// Only the slice between the last two changes of start number is counted, so a timeout logged
// elsewhere, such as after the scenario has ended, does not disturb the count.
void SilenceIsReportedOnce(const ShowResult &show) {
    // 4 was named before the pause, 7 after it: one timeout between.
    const int before = static_cast<int>(show.log.lastIndexOf("Start number changed"));
    const int earlier = static_cast<int>(show.log.lastIndexOf("Start number changed", before - 1));
    ASSERT_GT(earlier, 0);
    EXPECT_EQ(show.log.mid(earlier, before - earlier).count("Data receive timeout"), 1);
}

void StandingTimeDeletesAndLogsTheRow(const ShowResult &show) {
    const int seven = show.rowOf(7);
    EXPECT_TRUE(show.empty(seven, kTime));
    EXPECT_TRUE(show.empty(seven, kPoints));
    EXPECT_EQ(show.text(seven, kState), "0");
    // The row 7 stood in when the result went (4th of 3, 1, 6, 7, 2); the sort that follows moves it.
    EXPECT_EQ(show.log.count(QStringLiteral("Deleted Time+Points because Standing Time received Nr. 5")), 1);
    const int deleted = indexOf(show.log, "Deleted Time+Points because Standing Time received Nr. 5");
    EXPECT_GT(indexOf(show.log, "Sort1 Started", deleted), deleted);
    // The class ends with that deletion, and it is on disk at once, not only when the program ends.
    const int saved = static_cast<int>(show.log.indexOf(QRegularExpression("^File saved: .*"), deleted));
    const int closing = static_cast<int>(
        show.log.indexOf(QRegularExpression("^Saving changed data before closing.*"), deleted));
    EXPECT_GT(saved, deleted) << qPrintable(show.log.mid(deleted).join(QLatin1Char('\n')));
    if (closing >= 0) {
        EXPECT_LT(saved, closing);
    }
}

// One run of the program for all the checks: each run is a show of several seconds.
TEST(OnePhaseShow, ClassOnTheSimulatedDevice) {
    ShowSetup setup;
    setup.locale = QStringLiteral("de_DE.UTF-8"); // a comma as decimal separator
    setup.startList = StartList;
    setup.scenario = kScenario;
    const ShowResult show = RunShow(setup);
    // Stops the whole test, since every check below reads the log and the list of this run.
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);
    {
        // An ASSERT that fails inside a helper ends only that helper and the next check still
        // runs; the trace tells which one a failure belongs to.
        SCOPED_TRACE("FinishWrittenWithStateThenSortedThenSaved");
        FinishWrittenWithStateThenSortedThenSaved(show);
    }
    {
        SCOPED_TRACE("RestartDeletesOnTheFourthRunningLineOnly");
        RestartDeletesOnTheFourthRunningLineOnly(show);
    }
    {
        SCOPED_TRACE("ChangedPointsAreWrittenAndRanked");
        ChangedPointsAreWrittenAndRanked(show);
    }
    {
        SCOPED_TRACE("UnknownNumberAndBlankBoardWriteNothing");
        UnknownNumberAndBlankBoardWriteNothing(show);
    }
    {
        SCOPED_TRACE("SilenceIsReportedOnce");
        SilenceIsReportedOnce(show);
    }
    {
        SCOPED_TRACE("StandingTimeDeletesAndLogsTheRow");
        StandingTimeDeletesAndLogsTheRow(show);
    }
}

} // namespace
} // namespace vireth::e2e

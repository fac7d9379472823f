// The real program, started with a start list as its argument, ranks a class after a finish from the
// timing device: the five-competitor example, read back from the saved file with xlrd.

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vireth::e2e {
namespace {

constexpr int kRank = 6, kPoints = 10, kTime = 11, kState = 12;

// The ranking example in start numbers 1..5; 6 finishes during the show, behind all of them.
void ExampleBeforeTheLastFinish(TF1Book &book) {
    PlainStartList(book, 6);
    const struct {
        int bib;
        double points, time;
    } example[] = {{1, 0, 70.1}, {2, 4, 65.0}, {3, 0, 68.3}, {4, 4, 65.0}, {5, 8, 80.2}};
    for (const auto &e : example) {
        book.SetNumberRC(e.bib + 1, kPoints, e.points);
        book.SetNumberRC(e.bib + 1, kTime, e.time);
        book.SetTextRC(e.bib + 1, kState, QStringLiteral("OK"));
    }
}

TEST(ResultsRanking, FinishSortsRanksAndSavesTheOpenedList) {
    ShowSetup setup;
    setup.startList = ExampleBeforeTheLastFinish;
    setup.scenario = R"(interval 30
start 6 rank 0
run 0 2 step 0.5
start 6 rank 6
repeat 3 finish 55.00 12
)";
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);

    // Opened from the command line, then sorted and saved after the finish.
    const int opened =
        int(show.log.indexOf(QRegularExpression(QStringLiteral("^File opened: /.*/startlist\\.xls$"))));
    const int sorted = int(show.log.indexOf(QStringLiteral("Sort1 Started")));
    const int saved =
        int(show.log.indexOf(QRegularExpression(QStringLiteral("^File saved: /.*/startlist\\.xls$"))));
    ASSERT_GE(opened, 0) << qPrintable(show.log.join('\n'));
    EXPECT_GT(sorted, opened);
    EXPECT_GT(saved, sorted);

    const int order[] = {3, 1, 2, 4, 5, 6};
    const double ranks[] = {1, 2, 3, 3, 5, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(show.rowOf(order[i]), i + 2) << "start number " << order[i];
        EXPECT_DOUBLE_EQ(show.number(i + 2, kRank), ranks[i]) << "start number " << order[i];
        EXPECT_EQ(show.text(i + 2, kState), "OK");
    }
    EXPECT_DOUBLE_EQ(show.number(7, kTime), 55.0);
    EXPECT_DOUBLE_EQ(show.number(7, kPoints), 12);
}

} // namespace
} // namespace vireth::e2e

// A class whose start list cannot be written (open in another program, a write-protected stick): the board
// keeps sending every 20 ms, every automatic save fails, and the program is ended by SIGTERM. No finish is
// lost: the copy beside the logs holds them all, in seconds, and the list's own file is left as it was.

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

namespace vireth::e2e {
namespace {

constexpr int kPoints = 10, kTime = 11;

const char *const kScenario = R"(interval 20
start 1 rank 0
run 0 2 step 0.5
start 1 rank 1
repeat 3 finish 59.99 4
start 2 rank 0
run 0 2 step 0.5
start 2 rank 2
repeat 3 finish 1:00.00 0
start 3 rank 0
run 0 2 step 0.5
start 3 rank 1
repeat 3 finish 1:05.23 8
start 4 rank 0
run 0 2 step 0.5
start 4 rank 4
repeat 3 finish 1:02:03.45 0
)";

TEST(ShowFailingSave, EveryFinishReachesTheCopyBesideTheLogs) {
    ShowSetup setup;
    setup.locale = QStringLiteral("de_DE.UTF-8");
    setup.startList = [](TF1Book &book) { PlainStartList(book, 6); };
    setup.scenario = kScenario;
    setup.readOnlyList = true;
    setup.processAfterMs = 800;
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure) << qPrintable(show.log.join('\n'));

    const struct {
        int bib;
        double seconds;
        double points;
    } finishes[] = {{1, 59.99, 4}, {2, 60.0, 0}, {3, 65.23, 8}, {4, 3723.45, 0}};
    for (const auto &f : finishes) {
        const int row = show.rowOf(f.bib);
        ASSERT_GT(row, 0) << f.bib;
        EXPECT_DOUBLE_EQ(show.number(row, kTime), f.seconds) << f.bib;
        EXPECT_DOUBLE_EQ(show.number(row, kPoints), f.points) << f.bib;
    }
    for (int bib : {5, 6})
        EXPECT_TRUE(show.empty(show.rowOf(bib), kTime)) << bib;
    // The log keeps the board's form of the time.
    EXPECT_TRUE(show.log.contains(QStringLiteral("Time added: 000105,23 @Start number:3")))
        << qPrintable(show.log.join('\n'));
    EXPECT_TRUE(show.listUnchanged);
    EXPECT_EQ(show.exitCode, 0) << qPrintable(show.programOutput);
    EXPECT_FALSE(show.log.filter(QStringLiteral("Results copied to: ")).isEmpty());
}

} // namespace
} // namespace vireth::e2e

// A show day's two accidents on the real program: the timing device vanishes in the middle of the class
// and comes back three seconds later on the same COM link (the results after its return are written
// without anyone touching the program), and the program is killed outright (the logs are on disk up to
// the last line anyway).

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace vireth::e2e {
namespace {

constexpr int kPoints = 10, kTime = 11;

QByteArray Finish(int bib, const char *time, int points) {
    return QStringLiteral("start %1\nrun 0 1 step 0.5\nstart %1 rank 1\nrepeat 3 finish %2 %3\n")
        .arg(bib)
        .arg(QLatin1String(time))
        .arg(points)
        .toLatin1();
}

TEST(ShowDeviceReturns, ResultsAfterTheReturnAreWrittenWithoutATouch) {
    ShowSetup setup;
    setup.startList = [](TF1Book &book) { PlainStartList(book, 6); };
    setup.scenario = "interval 30\n" + Finish(1, "41.10", 0) + Finish(2, "42.20", 4);
    setup.returns = {{3000, "interval 30\n" + Finish(3, "43.30", 8)}};
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);

    const struct {
        int bib;
        double time, points;
    } expected[] = {{1, 41.10, 0}, {2, 42.20, 4}, {3, 43.30, 8}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.bib);
        const int row = show.rowOf(e.bib);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(show.number(row, kTime), e.time);
        EXPECT_DOUBLE_EQ(show.number(row, kPoints), e.points);
    }

    const QStringList &log = show.log;
    const QStringList lost = log.filter(QRegularExpression(QStringLiteral("^Comport COM7 lost \\(.+\\), ")));
    ASSERT_EQ(lost.size(), 1) << qPrintable(log.join('\n'));
    const auto lostAt = log.indexOf(lost[0]);
    const auto reopenedAt = log.indexOf(QStringLiteral("Comport COM7 reopened"));
    ASSERT_GT(reopenedAt, lostAt);
    EXPECT_EQ(log.count(QStringLiteral("Comport COM7 reopened")), 1);
    EXPECT_LT(log.indexOf(QStringLiteral("Time added: 000042.20 @Start number:2")), lostAt);
    EXPECT_GT(log.indexOf(QStringLiteral("Time added: 000043.30 @Start number:3")), reopenedAt);
}

TEST(ShowDeviceReturns, KilledOutrightTheLogsAreOnDiskToTheLastLine) {
    ShowSetup setup;
    setup.debug = true;
    setup.startList = [](TF1Book &book) { PlainStartList(book, 3); };
    setup.scenario = "interval 30\n" + Finish(1, "41.10", 0) + Finish(3, "43.30", 4);
    setup.killHard = true;
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);
    const QStringList &log = show.log;
    EXPECT_TRUE(log.contains(QStringLiteral("Time added: 000041.10 @Start number:1")))
        << qPrintable(log.join('\n'));
    const auto last = log.indexOf(QStringLiteral("Time added: 000043.30 @Start number:3"));
    ASSERT_GE(last, 0);
    EXPECT_FALSE(log.mid(last).filter(QRegularExpression(QStringLiteral("^File saved: "))).isEmpty())
        << "the save after the last finish is logged";
    // Every line the board sent, each with its carriage return.
    EXPECT_EQ(show.zivLog.filter(QStringLiteral("C    00:00:43.300")).size(), 3);
    for (const QString &line : show.zivLog)
        EXPECT_TRUE(line.endsWith(QLatin1Char('\r'))) << qPrintable(line);
}

} // namespace
} // namespace vireth::e2e

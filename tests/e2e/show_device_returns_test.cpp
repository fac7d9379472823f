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

TEST(ShowDeviceReturns, ResultsAfterTheReturnAreWrittenWithoutATouch) {
    ExpectALinkAwayForThreeSecondsCostsNoResult(ShowSetup{}, QStringLiteral("^Comport COM7 lost \\(.+\\), "),
                                                QStringLiteral("^Comport COM7 reopened$"));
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

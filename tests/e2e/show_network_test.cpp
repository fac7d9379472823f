// The timer over the network on the real program: ziv-sim serves the class as a serial-to-Ethernet
// converter on the loopback. The saved list is the one the same class gives on a pseudo-terminal; a
// converter that goes away for three seconds and comes back costs no result and no click; and the
// journal of a network class rebuilds the same list.

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vireth::e2e {
namespace {

constexpr int kPoints = 10, kTime = 11;

const QByteArray kClass = "interval 30\n" + Finish(3, "43.30", 8) + Finish(1, "41.10", 0) +
                          Finish(4, "1:02.75", 4) + Finish(2, "42.20", 4);

TEST(ShowNetwork, AClassOverTheNetworkSavesTheListItSavesOverAPseudoTerminal) {
    ShowSetup serial;
    serial.startList = [](TF1Book &book) { PlainStartList(book, 5); };
    serial.scenario = kClass;
    ShowSetup network = serial;
    network.network = true;

    const ShowResult overSerial = RunShow(serial);
    ASSERT_TRUE(overSerial.ran) << qPrintable(overSerial.failure);
    const ShowResult overNetwork = RunShow(network);
    ASSERT_TRUE(overNetwork.ran) << qPrintable(overNetwork.failure);

    EXPECT_EQ(overNetwork.dump, overSerial.dump);
    const int row = overNetwork.rowOf(4);
    ASSERT_GT(row, 0);
    EXPECT_DOUBLE_EQ(overNetwork.number(row, kTime), 62.75);
    EXPECT_DOUBLE_EQ(overNetwork.number(row, kPoints), 4);
    EXPECT_EQ(
        overNetwork.log
            .filter(QRegularExpression(QStringLiteral("^Timer connection 127\\.0\\.0\\.1:\\d+ opened$")))
            .size(),
        1)
        << qPrintable(overNetwork.log.join('\n'));
    EXPECT_EQ(overNetwork.zivLog, overSerial.zivLog);
}

TEST(ShowNetwork, AConverterAwayForThreeSecondsCostsNoResultAndNoClick) {
    ShowSetup setup;
    setup.network = true;
    ExpectALinkAwayForThreeSecondsCostsNoResult(
        setup,
        QStringLiteral("^Timer connection 127\\.0\\.0\\.1:\\d+ lost \\(.+\\), reconnecting every second$"),
        QStringLiteral("^Timer connection 127\\.0\\.0\\.1:\\d+ reopened$"));
}

TEST(ShowNetwork, TheJournalOfANetworkClassRebuildsTheSameList) {
    ShowSetup reference;
    reference.network = true;
    reference.startList = [](TF1Book &book) { PlainStartList(book, 5); };
    reference.scenario = kClass;
    reference.saveAutomatic = false;
    reference.processAfterMs = 700;
    const ShowResult saved = RunShow(reference);
    ASSERT_TRUE(saved.ran) << qPrintable(saved.failure);

    // The same class ended by kill -9: nothing saved, the journal holds every byte of the connection.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ShowSetup crashed = reference;
    crashed.root = root.path();
    crashed.killHard = true;
    const ShowResult crash = RunShow(crashed);
    ASSERT_TRUE(crash.ran) << qPrintable(crash.failure);
    ASSERT_NE(crash.dump, saved.dump);
    const QStringList journals =
        QDir(crash.documentsDir).entryList({QStringLiteral("TorvaloVirethJournal-*.txt")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = crash.documentsDir + QLatin1Char('/') + journals[0];
    QFile journalFile(journal);
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(journalFile.readAll())
                    .contains(QRegularExpression(
                        QStringLiteral("\\n# [0-9:.]+ connected to 127\\.0\\.0\\.1:\\d+\\n"))));

    QProcess program;
    program.setProcessEnvironment(ShowEnvironment(root.path(), QStringLiteral("C")));
    program.start(QStringLiteral(VIRETH_PROGRAM),
                  {QStringLiteral("--rebuild"), journal, crash.startListPath});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_EQ(DumpWorkbook(crash.startListPath), saved.dump);
}

} // namespace
} // namespace vireth::e2e

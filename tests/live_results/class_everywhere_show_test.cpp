// One class played on the simulated timing device with everything around the ring on at once: saved and
// sorted after each finish, the PDF beside the list after each save, the live results server and the
// publish folder. At the end the PDF, the server's JSON and the folder's JSON hold the ranking of the
// saved list, row for row. The last to go is the winner, so a PDF made before the sort, or from the
// snapshot before the last finish, shows another order.

#include "../publishing/pdf_result_rows.h"
#include "support_saved_list.h"
#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vireth::e2e {
namespace {

// The board's place at each finish is the place the class ranks the competitor at.
const char *const kScenario = R"(interval 30
start 1 rank 0
run 0 2 step 0.5
start 1 rank 1
repeat 5 finish 45.12 4
pause 800
start 2 rank 0
run 0 2 step 0.5
start 2 rank 1
repeat 5 finish 41.00 0
pause 800
start 3 rank 0
run 0 2 step 0.5
start 3 rank 2
repeat 5 finish 43.50 0
pause 800
start 4 rank 0
run 0 2 step 0.5
start 4 rank 4
repeat 5 finish 39.80 8
pause 800
start 5 rank 0
run 0 2 step 0.5
start 5 rank 3
repeat 5 finish 44.00 0
pause 800
start 6 rank 0
run 0 2 step 0.5
start 6 rank 1
repeat 5 finish 38.25 0
)";

// The body of a page of the program's server; empty when it could not be fetched.
QByteArray Fetch(const QString &url) {
    QProcess get;
    get.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, urllib.request; "
                        "sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1], timeout=10).read())"),
         url});
    if (!get.waitForFinished(30000) || get.exitCode() != 0)
        return {};
    return get.readAllStandardOutput();
}

TEST(ClassEverywhereShow, PdfServerAndFolderHoldTheSavedListsRanking) {
    QTemporaryDir root;
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    const QString publish = root.filePath(QStringLiteral("publish"));
    ASSERT_TRUE(QDir().mkpath(publish));

    ShowSetup setup;
    setup.root = root.path();
    setup.startList = [](TF1Book &book) { PlainStartList(book, 8); };
    setup.scenario = kScenario;
    setup.processAfterMs = 2000;
    setup.settings = {{QStringLiteral("PDF Automatic"), 1},
                      {QStringLiteral("Web Server"), 1},
                      {QStringLiteral("Web Port"), port},
                      {QStringLiteral("Web Local Only"), 1},
                      {QStringLiteral("Publish Folder"), publish}};
    QByteArray served;
    setup.beforeEnd = [&] {
        served = Fetch(QStringLiteral("http://127.0.0.1:%1/api/results.json").arg(port));
    };
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);
    EXPECT_EQ(show.exitCode, 0);

    // The saved list first: sorted and ranked after the last finish, the winner on top.
    const QList<SavedRow> saved = SavedRows(show);
    ASSERT_EQ(saved.size(), 8) << show.dump.constData();
    const int order[] = {6, 2, 3, 5, 1, 4, 7, 8};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(saved[i].number, order[i]) << "row " << i + 2 << "\n" << show.dump.constData();
        EXPECT_EQ(saved[i].rank, i < 6 ? i + 1 : 0) << "row " << i + 2;
    }

    {
        SCOPED_TRACE("the PDF beside the list");
        const QString pdf = root.filePath(QStringLiteral("startlist.pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << qPrintable(show.log.join('\n'));
        EXPECT_TRUE(show.log.contains(QStringLiteral("PDF saved: ") + pdf))
            << qPrintable(show.log.join('\n'));
        const QString text = vireth::test::PdfLayoutText(pdf);
        const QVector<vireth::test::PdfResultRow> rows = vireth::test::PdfResultRows(text);
        ASSERT_EQ(rows.size(), saved.size()) << qPrintable(text);
        for (int i = 0; i < saved.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("row %1").arg(i + 2).toStdString());
            const vireth::test::PdfResultRow &r = rows[i];
            EXPECT_EQ(r.rank, saved[i].rank ? QString::number(saved[i].rank) : QString());
            EXPECT_EQ(r.startNumber, saved[i].number);
            EXPECT_EQ(r.rider, saved[i].rider);
            if (saved[i].time < 0)
                continue;
            // Points, time and state as the list holds them (the texts in the list's number formats).
            ASSERT_EQ(r.rest.size(), 3) << qPrintable(r.rest.join('|'));
            EXPECT_DOUBLE_EQ(r.rest[0].toDouble(), saved[i].points);
            EXPECT_DOUBLE_EQ(r.rest[1].toDouble(), saved[i].time);
            EXPECT_EQ(r.rest[2], saved[i].state);
        }
    }
    {
        SCOPED_TRACE("the server's JSON");
        const QJsonDocument feed = QJsonDocument::fromJson(served);
        ASSERT_TRUE(feed.isArray()) << served.constData();
        FeedMatchesTheList(feed.array(), saved);
    }
    {
        SCOPED_TRACE("the publish folder's JSON");
        FeedMatchesTheList(ReadJson(publish + QStringLiteral("/results.json")).array(), saved);
    }
}

} // namespace
} // namespace vireth::e2e

// A class played on the simulated timing device while headless Chromium follows the live results page and
// the scoreboard overlay from the program's own server: each finish reaches the page within a second, and
// at the end the page, the overlay, the JSON feed and the publish folder hold the ranking the saved list
// holds. A publish folder that cannot be written leaves the class unharmed.

#include "support_saved_list.h"
#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vireth::e2e {
namespace {

// Start numbers 1 to 6 each get a finish, 7 is started and left running, and 8 is never mentioned.
// The tests rest on this: six finished rows out of eight, and number 7 as the competitor on course
// at the end. Changing a start or a finish here means changing those figures too.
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
start 5 rank 1
repeat 5 finish 38.25 0
pause 800
start 6 rank 0
run 0 2 step 0.5
start 6 rank 3
repeat 5 finish 44.00 0
pause 800
start 7 rank 0
run 0 1 step 0.5
)";

TEST(LiveResultsShow, PagesFeedsAndFolderFollowTheClass) {
    QTemporaryDir root;
    const quint16 port = FreePort();
    // FreePort gives 0 when it could not listen. The number goes into both the program's settings
    // and the address handed to the watcher, so the two have to stay the same variable.
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString publish = root.filePath(QStringLiteral("publish"));
    ASSERT_TRUE(QDir().mkpath(publish));
    const QString stop = root.filePath(QStringLiteral("watch.stop"));
    const QString report = root.filePath(QStringLiteral("watch.json"));

    ShowSetup setup;
    setup.root = root.path();
    // Eight competitors, one more than the scenario starts, so the list also holds a row that
    // never gets a time.
    setup.startList = [](TF1Book &book) { PlainStartList(book, 8); };
    setup.scenario = kScenario;
    setup.processAfterMs = 2000;
    setup.settings = {{QStringLiteral("Web Server"), 1},
                      {QStringLiteral("Web Port"), port},
                      {QStringLiteral("Web Local Only"), 1},
                      {QStringLiteral("Class Title"), QStringLiteral("Speed 1.20 m")},
                      {QStringLiteral("Publish Folder"), publish}};
    // Declared outside the hooks because both capture it by reference: one starts it, the other
    // waits for it, and its output is read after the show has ended.
    QProcess watcher;
    // Standard error joins standard output, so a Python traceback ends up in the text that the
    // assertions below print.
    watcher.setProcessChannelMode(QProcess::MergedChannels);
    setup.whilePlaying = [&] {
        QStringList arguments{QStringLiteral(VIRETH_LIVE_WATCH),
                              base,
                              stop,
                              report,
                              QStringLiteral("--top"),
                              QStringLiteral("5")};
        // Screenshots for the documentation, when asked for.
        const QString shots = qEnvironmentVariable("VIRETH_LIVE_SCREENSHOTS");
        if (!shots.isEmpty())
            arguments << QStringLiteral("--screenshots") << shots;
        watcher.start(QStringLiteral("/usr/bin/python3"), arguments);
    };
    // Runs while the program's server is still there to be watched. The temporary QFile creates
    // the empty stop file and closes it at the end of the statement; the wait of up to 60 s then
    // lets the watcher finish its report before the show ends.
    setup.beforeEnd = [&] {
        QFile(stop).open(QIODevice::WriteOnly);
        watcher.waitForFinished(60000);
    };
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);
    const QByteArray watchOutput = watcher.readAll();
    // A missing or malformed report gives an empty object, so the next assertion catches a watcher
    // that failed to start as well as one that broke off.
    const QJsonObject seen = ReadJson(report).object();
    ASSERT_FALSE(seen.isEmpty()) << watchOutput.constData();
    EXPECT_TRUE(seen["errors"].toArray().isEmpty())
        << QJsonDocument(seen["errors"].toArray()).toJson().constData() << watchOutput.constData();

    const QList<SavedRow> saved = SavedRows(show);
    ASSERT_EQ(saved.size(), 8);
    int finished = 0;
    // SavedRows marks a missing time with -1, so the comparison adds 1 for a finisher and 0 for
    // the others.
    for (const SavedRow &r : saved)
        finished += r.time >= 0;
    ASSERT_EQ(finished, 6) << show.dump.constData();

    {
        SCOPED_TRACE("each finish on the live page within a second of the feed");
        int finishesSeen = 0;
        for (const QJsonValue &v : seen["finishes"].toArray()) {
            const QJsonObject f = v.toObject();
            ++finishesSeen;
            ASSERT_FALSE(f["liveLag"].isNull()) << "never shown: start number " << f["startNumber"].toInt();
            EXPECT_LE(f["liveLag"].toDouble(), 1.0) << "start number " << f["startNumber"].toInt();
            // The overlay was asked for five rows, so a finish outside them has no overlay lag to
            // check.
            if (f["inTop"].toBool()) {
                ASSERT_FALSE(f["boardLag"].isNull()) << "not on the overlay: " << f["startNumber"].toInt();
                EXPECT_LE(f["boardLag"].toDouble(), 1.0) << "start number " << f["startNumber"].toInt();
            }
            fprintf(stderr, "finish %d: page %.3f s, overlay %s s after the feed\n", f["startNumber"].toInt(),
                    f["liveLag"].toDouble(),
                    f["boardLag"].isNull() ? "-"
                                           : qPrintable(QString::number(f["boardLag"].toDouble(), 'f', 3)));
        }
        // The loop above passes with nothing in it, so this makes sure that at least as many
        // finishes were watched as the list holds. More are accepted.
        EXPECT_GE(finishesSeen, finished);
    }
    {
        SCOPED_TRACE("the live page holds the saved list's ranking");
        const QJsonArray rows = seen["liveRows"].toArray();
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(rows.size(), saved.size());
        for (int i = 0; i < saved.size(); ++i) {
            const QJsonObject row = rows[i].toObject();
            EXPECT_EQ(row["no"].toInt(), saved[i].number) << "row " << i;
            // The page writes a rank with a full stop, so rank 3 is expected as "3."; rank 0
            // stands for none and must show as an empty text.
            EXPECT_EQ(row["rank"].toString(),
                      saved[i].rank ? QString::number(saved[i].rank) + '.' : QString())
                << "row " << i;
            const QJsonArray cells = row["cells"].toArray();
            // Times are compared as text with two decimals: 41 must read "41.00", and a row
            // without a time must be blank.
            EXPECT_EQ(cells[5].toString(),
                      saved[i].time < 0 ? QString() : QString::number(saved[i].time, 'f', 2));
        }
        EXPECT_EQ(seen["liveCurrent"].toObject()["title"].toString(), "Speed 1.20 m");
        EXPECT_EQ(seen["liveCurrent"].toObject()["number"].toString(), "7") << "the competitor on course";
    }
    {
        SCOPED_TRACE("the overlay shows the top five of the saved list");
        QList<SavedRow> ranked;
        // Rows without a rank carry 0 and would sort ahead of the winner, so they are left out
        // before sorting.
        for (const SavedRow &r : saved)
            if (r.rank > 0)
                ranked << r;
        std::sort(ranked.begin(), ranked.end(),
                  [](const SavedRow &a, const SavedRow &b) { return a.rank < b.rank; });
        const QJsonArray board = seen["boardRows"].toArray();
        // The 5 matches the --top argument given to the watcher. With six ranked rows five are
        // expected; with three it would be three.
        ASSERT_EQ(board.size(), std::min<qsizetype>(5, ranked.size()));
        for (int i = 0; i < board.size(); ++i) {
            EXPECT_EQ(board[i].toArray()[0].toString(), QString::number(ranked[i].rank) + '.');
            EXPECT_EQ(board[i].toArray()[1].toString(), QString::number(ranked[i].number));
        }
        EXPECT_EQ(seen["boardCurrent"].toObject()["background"].toString(), "rgba(0, 0, 0, 0)");
    }
    {
        SCOPED_TRACE("the JSON feed");
        FeedMatchesTheList(seen["feed"].toArray(), saved);
        EXPECT_EQ(seen["classInfo"].toObject()["title"].toString(), "Speed 1.20 m");
        EXPECT_EQ(seen["classInfo"].toObject()["finished"].toInt(), finished);
    }
    {
        SCOPED_TRACE("the publish folder");
        // A missing or unreadable file parses to an empty array, which the size check in
        // FeedMatchesTheList turns into a failure.
        FeedMatchesTheList(ReadJson(publish + QStringLiteral("/results.json")).array(), saved);
        EXPECT_EQ(ReadJson(publish + QStringLiteral("/class.json")).object()["title"].toString(),
                  "Speed 1.20 m");
        QFile page(publish + QStringLiteral("/results.html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains("Speed 1.20 m"));
    }
    // The log must name the port that was set, which shows that the program listened there and not
    // on another one.
    EXPECT_TRUE(show.log.contains(QStringLiteral("Live results at http://127.0.0.1:%1/").arg(port)))
        << qPrintable(show.log.join('\n'));
}

TEST(LiveResultsShow, AFolderThatCannotBeWrittenLeavesTheClassUnharmed) {
    QTemporaryDir root;
    // A file stands where the folder should be: nothing can be written into it, not even by root.
    const QString notAFolder = root.filePath(QStringLiteral("publish"));
    // Opening the temporary QFile creates the empty file; it is closed again when the statement
    // ends.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    ShowSetup setup;
    setup.root = root.path();
    setup.startList = [](TF1Book &book) { PlainStartList(book, 8); };
    setup.scenario = kScenario;
    setup.settings = {{QStringLiteral("Publish Folder"), notAFolder}};
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);
    int finished = 0;
    for (const SavedRow &r : SavedRows(show))
        finished += r.time >= 0;
    EXPECT_EQ(finished, 6) << "every finish is in the saved list";
    // Many changes follow one another in the scenario, so a report for each failed write would
    // push this count above one.
    int reports = 0;
    for (const QString &line : show.log)
        reports += line.startsWith(QStringLiteral("Publish folder cannot be written ("));
    EXPECT_EQ(reports, 1) << "reported once, retried quietly: " << qPrintable(show.log.join('\n'));
    EXPECT_EQ(show.exitCode, 0);
}

} // namespace
} // namespace vireth::e2e

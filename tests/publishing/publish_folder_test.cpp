/*
 * Publishes snapshots through a ResultsFeed into real temporary directories and compares the files
 * on disk with what the JSON functions give for the feed's latest snapshot. Signal spies on
 * Written, Failed and Recovered show when PublishFolder has acted, so a test waits on their counts
 * before it reads a file. The cases cover the limit on how often it writes, a folder that becomes
 * writable only later, and no folder at all.
 */
#include "publishing/publish_folder.h"

#include "publishing/results_json.h"
#include "support_publishing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace vireth::publishing;
using vireth::publishing::test::EnsureApplication;
using vireth::publishing::test::MakeSnapshot;
using vireth::publishing::test::WaitUntil;

namespace {

// A file that cannot be opened reads as "(missing)" rather than as empty bytes, so a comparison
// shows an absent file apart from an empty one.
QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(PublishFolder, WritesTheFourFilesOfTheLatestSnapshotAtMostOnceASecond) {
    EnsureApplication();
    QTemporaryDir dir;
    ResultsFeed feed;
    PublishFolder folder(feed);
    QSignalSpy written(&folder, &PublishFolder::Written);
    // Published before the folder is named: the first write must pick up a snapshot the feed
    // already holds.
    feed.Publish(MakeSnapshot(4, 1));
    folder.SetFolder(dir.path());
    ASSERT_TRUE(WaitUntil([&] { return written.count() == 1; }));

    // A change every 100 ms for 1.5 s: written at most once a second, the last one at the end.
    QElapsedTimer clock;
    clock.start();
    for (quint64 sequence = 2; sequence <= 16; ++sequence) {
        auto s = MakeSnapshot(4, sequence);
        s->competitors[0].time = double(sequence);
        feed.Publish(s);
        // The condition never holds, so this call serves as the 100 ms pause between two changes.
        WaitUntil([] { return false; }, 100);
    }
    ASSERT_TRUE(WaitUntil([&] { return written.last().first().value<quint64>() == 16u; }, 3000));
    // Rounded up to whole seconds: 2100 ms gives 3, so at most 4 writes pass. The extra one is the
    // write that came before the clock started.
    const qint64 seconds = (clock.elapsed() + 999) / 1000;
    EXPECT_GE(written.count(), 2);
    EXPECT_LE(written.count(), 1 + seconds) << "in " << clock.elapsed() << " ms";
    const ResultsSnapshot &last = *feed.Latest();
    EXPECT_EQ(Read(dir.filePath("results.json")), ResultsJson(last));
    EXPECT_EQ(Read(dir.filePath("current.json")), CurrentJson(last));
    EXPECT_EQ(Read(dir.filePath("class.json")), ClassJson(last));
    EXPECT_TRUE(Read(dir.filePath("results.html")).contains("Rider 4"));
    // Nothing but the four files: no temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"class.json", "current.json", "results.html", "results.json"}));
}

TEST(PublishFolder, AFolderThatCannotBeWrittenIsReportedOnceAndTriedAgain) {
    EnsureApplication();
    QTemporaryDir dir;
    // A missing folder, and a file where the folder should be (what root cannot write either).
    const QString missing = dir.filePath("not-yet");
    const QString file = dir.filePath("a-file");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString &target : {missing, file}) {
        SCOPED_TRACE(target.toStdString());
        // Feed, folder and spies are new for each target, so the counts start at zero.
        ResultsFeed feed;
        PublishFolder folder(feed, PublishTiming{50, 100});
        QSignalSpy failed(&folder, &PublishFolder::Failed);
        QSignalSpy recovered(&folder, &PublishFolder::Recovered);
        QSignalSpy written(&folder, &PublishFolder::Written);
        feed.Publish(MakeSnapshot(3, 1));
        folder.SetFolder(target);
        ASSERT_TRUE(WaitUntil([&] { return failed.count() == 1; }));
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        // Newer results keep coming; the retries fail for the same reason without a new report.
        feed.Publish(MakeSnapshot(3, 2));
        // The sleep handles no events on this thread; processEvents then delivers what is pending,
        // so a second report would be counted.
        QThread::msleep(400);
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(written.count(), 0);

        // Clears the plain file out of mkpath's way; for the missing folder there is nothing to
        // remove and the result is ignored.
        QFile::remove(target);
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(WaitUntil([&] { return recovered.count() == 1 && written.count() == 1; }));
        EXPECT_EQ(written.first().first().value<quint64>(), 2u) << "the latest results, not the failed ones";
        EXPECT_EQ(Read(QDir(target).filePath("results.json")), ResultsJson(*feed.Latest()));
    }
}

TEST(PublishFolder, EmptyFolderPublishesNothing) {
    EnsureApplication();
    ResultsFeed feed;
    PublishFolder folder(feed, PublishTiming{10, 10});
    QSignalSpy written(&folder, &PublishFolder::Written);
    QSignalSpy failed(&folder, &PublishFolder::Failed);
    folder.SetFolder(QString());
    feed.Publish(MakeSnapshot(3, 1));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    // Neither count can be negative, so a sum of zero means no write and no failure report.
    EXPECT_EQ(written.count() + failed.count(), 0);
}

} // namespace

#include "publishing/publish_folder.h"

#include "publishing/results_json.h"
#include "support_publishing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace vireth::publishing;
using vireth::publishing::test::EnsureApplication;
using vireth::publishing::test::MakeSnapshot;

namespace {

bool WaitUntil(const std::function<bool()> &done, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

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
    feed.Publish(MakeSnapshot(4, 1));
    folder.SetFolder(dir.path());
    ASSERT_TRUE(WaitUntil([&] { return written.count() == 1; }));

    // A burst of changes within the second after a write: one more write, of the last of them.
    for (quint64 sequence = 2; sequence <= 20; ++sequence) {
        auto s = MakeSnapshot(4, sequence);
        s->competitors[0].time = double(sequence);
        feed.Publish(s);
    }
    ASSERT_TRUE(WaitUntil([&] { return written.count() >= 2; }));
    QThread::msleep(1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(written.count(), 2);
    EXPECT_EQ(written.last().first().value<quint64>(), 20u);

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
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString &target : {missing, file}) {
        SCOPED_TRACE(target.toStdString());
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
        QThread::msleep(400);
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(written.count(), 0);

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
    EXPECT_EQ(written.count() + failed.count(), 0);
}

} // namespace

#include "results_sheet/save_writer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace vireth;
using ::testing::ElementsAre;

namespace {

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "save_writer_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A disk that writes nothing until the test lets it: it records what it was given, in order, and holds
// each write until released (or lets everything through once opened for good).
class GateSink {
public:
    SaveSink sink() {
        return [this](const QString &path, const QByteArray &file, QString *reason) {
            std::unique_lock lock(m_mutex);
            m_entered.push_back(path + QLatin1Char('=') + QString::fromLatin1(file));
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open || m_releases > 0; });
            if (!m_open)
                --m_releases;
            if (file.startsWith("fail")) {
                *reason = QStringLiteral("disk full");
                return false;
            }
            if (file.startsWith("throw"))
                throw std::runtime_error("lost");
            return true;
        };
    }
    // Waits until the disk has been handed n writes (true) or 5 s passed.
    bool waitEntered(qsizetype n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_entered.size() >= n; });
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        ++m_releases;
        m_changed.notify_all();
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    QStringList entered() {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_entered;
    int m_releases = 0;
    bool m_open = false;
};

class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    SaveWriter::Report recorder() {
        return [this](const SaveOutcome &o) {
            reportThreads.push_back(QThread::currentThread());
            reports << QStringLiteral("%1 %2 %3%4")
                           .arg(o.id)
                           .arg(o.path, o.ok ? QStringLiteral("ok") : QStringLiteral("failed: "), o.reason);
            outcomes.push_back(o);
        };
    }

    GateSink gate;
    QStringList reports;
    std::vector<SaveOutcome> outcomes;
    std::vector<QThread *> reportThreads;
};

TEST_F(SaveWriterTest, SavesReachTheDiskInOrderAndAQueuedOlderSaveOfTheSameFileIsReplaced) {
    SaveWriter writer(recorder(), gate.sink());
    writer.Submit("list.xls", "1");
    ASSERT_TRUE(gate.waitEntered(1)); // the first save is being written
    writer.Submit("list.xls", "2");   // waits, then gives way to 4
    writer.Submit("copy.xls", "3");
    writer.Submit("list.xls", "4");
    writer.Submit("list.xls", "5"); // gives way in its turn, before it got to the disk
    EXPECT_TRUE(writer.Busy());
    gate.open();
    writer.WaitUntilIdle();

    // The one being written is never dropped; 2 and 4 never reach the disk nor the report.
    EXPECT_THAT(gate.entered(), ElementsAre("list.xls=1", "copy.xls=3", "list.xls=5"));
    EXPECT_THAT(reports, ElementsAre("1 list.xls ok", "3 copy.xls ok", "5 list.xls ok"));
    EXPECT_FALSE(writer.Busy());
}

TEST_F(SaveWriterTest, EveryOutcomeIsReportedOnTheOwnersThreadWithWhatWasHandedOver) {
    struct Case {
        QByteArray file;
        bool ok;
        QString reason;
    };
    const Case cases[] = {
        {"good", true, {}},
        {"fail", false, QStringLiteral("disk full")},
        {"throw", false, QStringLiteral("unknown failure")},
    };
    SaveWriter writer(recorder(), gate.sink());
    gate.open();
    for (const Case &c : cases)
        writer.Submit(QString::fromLatin1(c.file) + ".xls", c.file, 40, 7);
    writer.WaitUntilIdle();

    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        EXPECT_EQ(outcomes[i].ok, cases[i].ok);
        EXPECT_EQ(outcomes[i].reason, cases[i].reason);
        EXPECT_EQ(outcomes[i].purpose, 7);
        EXPECT_EQ(outcomes[i].changeCount, 40u);
        EXPECT_EQ(outcomes[i].onDisk.isValid(), cases[i].ok);
        EXPECT_EQ(reportThreads[i], QThread::currentThread());
    }
}

TEST_F(SaveWriterTest, OutcomesArriveThroughTheEventLoopWithoutWaiting) {
    SaveWriter writer(recorder(), gate.sink());
    gate.open();
    writer.Submit("list.xls", "1");
    const QDeadlineTimer deadline(5000);
    while (reports.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_THAT(reports, ElementsAre("1 list.xls ok"));
}

TEST_F(SaveWriterTest, WaitingReturnsOnlyOnceTheSaveBeingWrittenAndThoseItsReportHandsOverAreDone) {
    SaveWriter *self = nullptr;
    SaveWriter writer(
        [&](const SaveOutcome &o) {
            recorder()(o);
            // A failed save hands over a copy from its report, as the window does.
            if (!o.ok)
                self->Submit("copy.xls", "copy");
        },
        gate.sink());
    self = &writer;
    writer.Submit("list.xls", "fail");
    ASSERT_TRUE(gate.waitEntered(1));
    std::thread disk([&] { gate.open(); });
    writer.WaitUntilIdle(); // no event loop runs: the reports come from here
    disk.join();

    EXPECT_THAT(reports, ElementsAre("1 list.xls failed: disk full", "2 copy.xls ok"));
    EXPECT_FALSE(writer.Busy());
}

TEST_F(SaveWriterTest, AWriterThatGoesWritesWhatIsQueuedFirst) {
    {
        SaveWriter writer(recorder(), gate.sink());
        writer.Submit("list.xls", "1");
        writer.Submit("copy.xls", "2");
        ASSERT_TRUE(gate.waitEntered(1));
        gate.open();
    }
    EXPECT_THAT(gate.entered(), ElementsAre("list.xls=1", "copy.xls=2"));
}

TEST_F(SaveWriterTest, TheDefaultDiskReplacesTheFileWholeOrRefusesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath("list.xls");
    const QString locked = dir.filePath("locked.xls");
    for (const QString &path : {list, locked}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    {
        SaveWriter writer(recorder());
        writer.Submit(list, "new bytes");
        writer.Submit(locked, "new bytes");
        writer.Submit(dir.filePath("no/such/folder/list.xls"), "new bytes");
        writer.WaitUntilIdle();
    }
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].ok) << outcomes[0].reason.toStdString();
    QFile written(list);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new bytes");
    // Root may write a read-only file; the refusal then shows only as the folder case.
    if (!QFileInfo(locked).isWritable()) {
        EXPECT_FALSE(outcomes[1].ok);
        EXPECT_EQ(outcomes[1].reason, QStringLiteral("the file is read-only, locked or not a file"));
        QFile old(locked);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
    }
    EXPECT_FALSE(outcomes[2].ok);
    EXPECT_FALSE(outcomes[2].reason.isEmpty());
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), ElementsAre("list.xls", "locked.xls"));
}

} // namespace

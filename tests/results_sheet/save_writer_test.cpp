#include "results_sheet/save_writer.h"

#include "results_sheet/data_file.h"
#include "results_sheet/list_file_version.h"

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
#include <functional>
#include <memory>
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
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                ElementsAre("list.xls", "locked.xls"));
}

QByteArray Contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A save begun before its bytes: the temporary file is there from the start, the bytes go in place at
// the commit, and whatever way it ends nothing else is left in the folder.
TEST(StartListReplacement, MakesItsFileAheadAndLeavesNothingBehind) {
    struct Case {
        const char *name;
        bool readOnly;  // the list is marked read-only
        bool commit;    // the bytes come (or the save is given up)
        bool madeAhead; // a temporary file is there before the bytes
        bool ok;
        QByteArray contents; // of the list afterwards
    };
    const Case cases[] = {
        {"committed", false, true, true, true, "new"},
        {"given up", false, false, true, false, "old"},
        {"refused: read-only", true, true, false, false, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString list = dir.filePath("list.xls");
        Put(list, "old");
        if (c.readOnly)
            QFile::setPermissions(list, QFileDevice::ReadOwner);
        QString reason;
        bool ok = false;
        {
            StartListReplacement replacement(list);
            EXPECT_EQ(Entries(dir.path()).size(), c.madeAhead ? 2 : 1)
                << Entries(dir.path()).join(' ').toStdString();
            if (c.commit) {
                ok = replacement.Commit("new", &reason);
                QString again;
                EXPECT_FALSE(replacement.Commit("newer", &again));
                EXPECT_FALSE(again.isEmpty());
            }
        }
        EXPECT_EQ(ok, c.ok) << reason.toStdString();
        if (c.readOnly) {
            EXPECT_EQ(reason, QStringLiteral("the file is read-only, locked or not a file"));
        }
        EXPECT_EQ(Contents(list), c.contents);
        EXPECT_EQ(Entries(dir.path()), QStringList{"list.xls"});
    }
}

// The writer begins a save when told one is coming; whether the bytes come in time, come for another
// file or never, the files end as the saves handed over make them, with nothing else beside them.
TEST_F(SaveWriterTest, ASaveAnnouncedAheadEndsAsTheSavesHandedOver) {
    struct Case {
        const char *name;
        std::function<void(SaveWriter &, const QString &list, const QString &other)> run;
        QByteArray list, other; // contents afterwards ("" = no such file)
    };
    const Case cases[] = {
        {"the bytes follow",
         [](SaveWriter &w, const QString &list, const QString &) {
             w.Prepare(list);
             w.Submit(list, "new");
         },
         "new", ""},
        {"the bytes follow after the wait is over",
         [](SaveWriter &w, const QString &list, const QString &) {
             w.Prepare(list);
             QThread::msleep(3 * SaveWriter::PreparedWaitMs);
             w.Submit(list, "new");
         },
         "new", ""},
        {"another file is saved",
         [](SaveWriter &w, const QString &list, const QString &other) {
             w.Prepare(list);
             w.Submit(other, "other");
         },
         "old", "other"},
        {"no save comes", [](SaveWriter &w, const QString &list, const QString &) { w.Prepare(list); }, "old",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString list = dir.filePath("list.xls");
        const QString other = dir.filePath("other.xls");
        Put(list, "old");
        outcomes.clear();
        {
            SaveWriter writer(recorder());
            c.run(writer, list, other);
            writer.WaitUntilIdle();
            QStringList expected{"list.xls"};
            if (!c.other.isEmpty())
                expected << "other.xls";
            // A save begun for nothing is given up when its wait is over, which the writer waits for.
            EXPECT_EQ(Entries(dir.path()), expected);
        }
        for (const SaveOutcome &o : outcomes) {
            EXPECT_TRUE(o.ok) << o.reason.toStdString();
        }
        EXPECT_EQ(Contents(list), c.list);
        if (!c.other.isEmpty()) {
            EXPECT_EQ(Contents(other), c.other);
        }
    }
}

// The writer's own disk keeps what another program wrote into the list since it was read, whether the save
// was begun ahead or not, and its outcome names the copy for the window's log and alert.
TEST_F(SaveWriterTest, TheDefaultDiskReportsTheVersionItKeptBeforeReplacingTheList) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "begun ahead" : "handed over");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString list = dir.filePath("list.xls");
        Put(list, "as read");
        RememberListFileRead(list);
        Put(list, "typed in another program");
        outcomes.clear();
        {
            SaveWriter writer(recorder());
            if (ahead)
                writer.Prepare(list);
            writer.Submit(list, "ours");
            writer.Submit(list + ".other", "not a list read"); // nothing seen of it, nothing kept
            writer.WaitUntilIdle();
        }
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_TRUE(outcomes[0].ok) << outcomes[0].reason.toStdString();
        const QStringList copies = QDir(dir.path()).entryList({"list-changed-*.xls"});
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(outcomes[0].keptChanged, dir.filePath(copies[0]));
        EXPECT_EQ(Contents(outcomes[0].keptChanged), "typed in another program");
        EXPECT_EQ(Contents(list), "ours");
        EXPECT_TRUE(outcomes[1].keptChanged.isEmpty());
    }
}

} // namespace

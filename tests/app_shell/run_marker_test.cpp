// The marker of a running program: what Begin finds of an earlier run, the marker written in the
// background and everything later waiting for it, and the orderly end.

#include "app_shell/run_marker.h"
#include "shell_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vireth {
namespace {

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

RunRecord ThisRun() {
    return {QDateTime(QDate(2027, 1, 2), QTime(9, 30, 0)),
            QCoreApplication::applicationPid(),
            QStringLiteral("/shows/TorvaloVirethJournal-2027-01-02.txt"),
            {}};
}

TEST(RunMarker, BeginWritesThisRunsMarkerTheListFollowsAndAnOrderlyEndRemovesIt) {
    shell_test::App();
    QTemporaryDir folder;
    RunMarker marker(folder.path());
    EXPECT_FALSE(marker.Begin(ThisRun())) << "nothing was left behind";
    ASSERT_TRUE(marker.Owned());
    const std::optional<RunRecord> written = ParseRunRecord(ReadAll(marker.FilePath()));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->processId, ThisRun().processId);
    EXPECT_EQ(written->journal, ThisRun().journal);
    EXPECT_TRUE(written->startList.isEmpty());

    marker.SetStartList(QStringLiteral("/shows/class 4.xls"));
    EXPECT_EQ(ParseRunRecord(ReadAll(marker.FilePath()))->startList, QStringLiteral("/shows/class 4.xls"));

    marker.End();
    EXPECT_FALSE(QFile::exists(marker.FilePath()));
}

TEST(RunMarker, WhatAnEarlierRunLeftIsReturnedAndReplacedByThisRunsMarker) {
    shell_test::App();
    RunRecord crashed = ThisRun();
    crashed.processId = 0; // no process runs under it
    crashed.startList = QStringLiteral("/shows/class 3.xls");
    const struct {
        const char *what;
        QByteArray left;
        QString expectedList; // of the earlier run returned
    } cases[] = {
        {"a marker of a run that crashed", FormatRunRecord(crashed), crashed.startList},
        {"a file that is no marker still tells of a run that did not end", "garbage", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(WriteAll(QDir(folder.path()).filePath(RunMarkerFileName), c.left));
        RunMarker marker(folder.path());
        const std::optional<RunRecord> previous = marker.Begin(ThisRun());
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->startList, c.expectedList);
        EXPECT_TRUE(marker.Owned());
        EXPECT_EQ(ParseRunRecord(ReadAll(marker.FilePath()))->processId, ThisRun().processId);
    }
}

// A writer that holds the write of the marker Begin puts (no list yet) until the test lets it go, as a
// sync on a slow disk is.
class HeldWriter {
public:
    bool Write(const QString &path, const QByteArray &text) {
        const QString list = ParseRunRecord(text)->startList;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (list.isEmpty())
            m_released.wait(lock, [this] { return m_release; });
        lock.unlock();
        const bool ok = WriteAll(path, text);
        lock.lock();
        m_finished.push_back(list.toStdString());
        return ok;
    }
    void Release() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_released.notify_all();
    }
    std::vector<std::string> Finished() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    std::vector<std::string> m_finished; // the list of each write, in the order they ended
};

TEST(RunMarker, BeginReturnsBeforeTheMarkerIsWrittenAndTheListWaitsForIt) {
    shell_test::App();
    QTemporaryDir folder;
    HeldWriter writer;
    RunMarker marker(folder.path(),
                     [&](const QString &path, const QByteArray &text) { return writer.Write(path, text); });
    // The write is let go a while after the start; a Begin that waited for it would return after that.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writer.Release();
    });
    EXPECT_FALSE(marker.Begin(ThisRun()));
    EXPECT_TRUE(writer.Finished().empty()) << "Begin waited for the marker's write";

    // The list is opened while the marker is still being written: its write comes after, not before.
    marker.SetStartList(QStringLiteral("/shows/class 5.xls"));
    release.join();
    EXPECT_EQ(writer.Finished(), (std::vector<std::string>{"", "/shows/class 5.xls"}));
    EXPECT_EQ(ParseRunRecord(ReadAll(marker.FilePath()))->startList, QStringLiteral("/shows/class 5.xls"));
}

TEST(RunMarker, AMarkerThatCouldNotBeWrittenIsNotThisRunsAndIsLeftAlone) {
    shell_test::App();
    QTemporaryDir folder;
    int writes = 0;
    RunMarker marker(folder.path(), [&](const QString &, const QByteArray &) {
        ++writes;
        return false;
    });
    EXPECT_FALSE(marker.Begin(ThisRun()));
    EXPECT_FALSE(marker.Owned());
    marker.SetStartList(QStringLiteral("/shows/class 6.xls"));
    EXPECT_EQ(writes, 1) << "a marker this run does not keep is not written again";
    // Whatever stands there now is not this run's to remove.
    ASSERT_TRUE(WriteAll(marker.FilePath(), "another program's"));
    marker.End();
    EXPECT_TRUE(QFile::exists(marker.FilePath()));
}

} // namespace
} // namespace vireth

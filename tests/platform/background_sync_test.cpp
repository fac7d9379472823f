#include "platform/background_sync.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using vireth::BackgroundSync;

// A disk that syncs only when the test lets it: what it was asked to sync, and when.
class GatedDisk {
public:
    bool sync(int handle) {
        std::unique_lock lock(m_mutex);
        m_started.push_back(handle);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open > 0; });
        --m_open;
        if (m_failWith) {
            errno = m_failWith;
            return false;
        }
        return true;
    }
    void letOneThrough() {
        const std::lock_guard lock(m_mutex);
        ++m_open;
        m_changed.notify_all();
    }
    // false when fewer syncs than n have started within a generous time.
    bool waitForStarts(size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_started.size() >= n; });
    }
    std::vector<int> started() {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    void failWith(int error) {
        const std::lock_guard lock(m_mutex);
        m_failWith = error;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_started;
    int m_open = 0;
    int m_failWith = 0;
};

TEST(BackgroundSync, RequestReturnsAtOnceAndRequestsDuringASyncCostOneMore) {
    GatedDisk disk;
    std::atomic<int> failures = 0;
    BackgroundSync syncer([&](const QString &) { ++failures; }, [&](int h) { return disk.sync(h); });

    syncer.Request(3); // the disk holds this one: Request must not wait for it
    ASSERT_TRUE(disk.waitForStarts(1));
    syncer.Request(4);
    syncer.Request(5);
    syncer.Request(-1); // no file: nothing to do
    disk.letOneThrough();
    const bool another = disk.waitForStarts(2);
    disk.letOneThrough();
    syncer.Wait();
    EXPECT_TRUE(another) << "requests made during a sync were dropped";
    EXPECT_EQ(disk.started(), (std::vector<int>{3, 5})) << "the newest request, once, after the running sync";
    EXPECT_EQ(failures, 0);
}

TEST(BackgroundSync, FailureIsReportedWithTheSystemsReasonAndDestructionFinishesARequest) {
    GatedDisk disk;
    disk.failWith(EIO);
    QString reason;
    {
        BackgroundSync syncer([&](const QString &r) { reason = r; }, [&](int h) { return disk.sync(h); });
        syncer.Request(7);
        ASSERT_TRUE(disk.waitForStarts(1));
        disk.letOneThrough();
    } // the destructor waits for the sync under way
    EXPECT_EQ(disk.started(), std::vector<int>{7});
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EIO)));
}

TEST(BackgroundSync, SyncsARealFile) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write("result"), 6);
    ASSERT_TRUE(file.flush());
    bool failed = false;
    BackgroundSync syncer([&](const QString &) { failed = true; });
    syncer.Request(file.handle());
    syncer.Wait();
    EXPECT_FALSE(failed);
    // A handle that names no open file fails and says why.
    QString reason;
    BackgroundSync broken([&](const QString &r) { reason = r; });
    broken.Request(1 << 20);
    broken.Wait();
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace

#pragma once
// Syncing a file to the disk on a thread of its own, so that whoever asks goes on at once. Syncing takes
// from a fraction of a millisecond to many on a slow medium; a thread that handles the timing line asks for
// it after every line that writes a result and must not wait for it.
//
// Requests never pile up: one made while a sync runs is served by one more sync once it ends, however
// many were made meanwhile. The file handle given must stay open until Wait() returns (or the object goes).

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vireth {

class BackgroundSync {
public:
    // Syncs a handle; false (errno set) when the data could not be forced to the disk.
    using SyncFunction = std::function<bool(int handle)>;
    // Called on the syncing thread with the reason of a failed sync.
    using FailureFunction = std::function<void(const QString &reason)>;

    // sync is the system's own unless a test gives one.
    explicit BackgroundSync(FailureFunction failed, SyncFunction sync = {});
    // Finishes what was requested, then ends the thread.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    // Asks for the file of handle to be synced; returns without waiting.
    void Request(int handle);
    // Returns once every sync requested so far has ended.
    void Wait();

private:
    void run();

    FailureFunction m_failed;
    SyncFunction m_sync;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    int m_handle = -1;      // requested and not yet started
    bool m_syncing = false; // a sync runs
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vireth

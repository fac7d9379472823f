/*
 * Runs file syncs one at a time on a worker thread. Request puts a handle in a single slot and
 * wakes the worker, which empties the slot, syncs with the mutex released and reports failure
 * through the callback.
 */
#include "platform/background_sync.h"

#include "platform/file_sync.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace vireth {

BackgroundSync::BackgroundSync(FailureFunction failed, SyncFunction sync)
    : m_failed(std::move(failed)), m_sync(sync ? std::move(sync) : SyncFunction(SyncFileHandle)) {
    m_thread = std::thread([this] { run(); });
}

BackgroundSync::~BackgroundSync() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void BackgroundSync::Request(int handle) {
    if (handle < 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_handle = handle;
    }
    m_wake.notify_one();
}

void BackgroundSync::Wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_handle < 0 && !m_syncing; });
}

void BackgroundSync::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A pending handle is served even when stopping, so the destructor's join waits for it.
        m_wake.wait(lock, [this] { return m_stopping || m_handle >= 0; });
        if (m_handle < 0)
            return; // stopping with nothing requested
        // Taking the handle and setting m_syncing under one lock keeps Wait from seeing a false
        // idle state.
        const int handle = std::exchange(m_handle, -1);
        m_syncing = true;
        lock.unlock();

        // Cleared so that an older error is not reported as the reason.
        errno = 0;
        const bool synced = m_sync(handle);
        const int error = errno;
        if (!synced && m_failed)
            m_failed(error ? QString::fromLocal8Bit(std::strerror(error))
                           : QStringLiteral("the data did not reach the disk"));

        lock.lock();
        m_syncing = false;
        if (m_handle < 0)
            m_idle.notify_all();
    }
}

} // namespace vireth

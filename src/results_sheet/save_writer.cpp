#include "results_sheet/save_writer.h"

#include "results_sheet/data_file.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace vireth {

SaveWriter::SaveWriter(Report report, SaveSink sink, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_sink(std::move(sink)) {
    m_usualSink = !m_sink;
    m_thread = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_handedOver = true;
    m_wake.notify_all();
    m_thread.join();
}

quint64 SaveWriter::Submit(const QString &path, QByteArray file, quint64 changeCount, int purpose) {
    quint64 id = 0;
    {
        const std::lock_guard lock(m_mutex);
        id = ++m_lastId;
        // Only what still waits can be replaced; the save being written is no longer in the queue.
        m_queue.erase(
            std::remove_if(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.path == path; }),
            m_queue.end());
        m_queue.push_back(Job{id, path, std::move(file), changeCount, purpose});
    }
    m_handedOver = true;
    m_wake.notify_one();
    return id;
}

void SaveWriter::Prepare(const QString &path) {
    {
        const std::lock_guard lock(m_mutex);
        m_prepare = path;
    }
    m_wake.notify_one();
}

void SaveWriter::awaitHandOver() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(PreparedWaitMs);
    while (!m_handedOver.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void SaveWriter::run() {
    std::unique_lock lock(m_mutex);
    // The save begun ahead; it serves only the next save, and only when that one is of its file.
    std::unique_ptr<StartListReplacement> ahead;
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || !m_prepare.isEmpty(); });
        if (m_queue.empty() && !m_prepare.isEmpty() && !m_stopping) {
            const QString path = std::exchange(m_prepare, QString());
            m_handedOver = false;
            m_preparing = true;
            lock.unlock();
            ahead.reset();
            if (m_usualSink)
                ahead = std::make_unique<StartListReplacement>(path);
            awaitHandOver();
            lock.lock();
            if (m_queue.empty()) {
                // No save came: its temporary file goes.
                lock.unlock();
                ahead.reset();
                lock.lock();
            }
            m_preparing = false;
            if (m_queue.empty())
                m_idle.notify_all();
            continue;
        }
        if (m_queue.empty()) {
            // Stopping with nothing left to write.
            return;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        if (job.path == m_prepare)
            m_prepare.clear(); // handed over before the thread came to begin it: begun or not, it is here
        m_writing = true;
        lock.unlock();

        SaveOutcome outcome;
        outcome.id = job.id;
        outcome.path = job.path;
        outcome.purpose = job.purpose;
        outcome.changeCount = job.changeCount;
        try {
            if (ahead && ahead->target() == job.path)
                outcome.ok = ahead->Commit(job.file, &outcome.reason, &outcome.keptChanged);
            else if (m_usualSink)
                outcome.ok = ReplaceStartListFile(job.path, job.file, &outcome.reason, &outcome.keptChanged);
            else
                outcome.ok = m_sink(job.path, job.file, &outcome.reason);
            ahead.reset();
        } catch (...) {
            ahead.reset();
            outcome.ok = false;
            outcome.reason = QStringLiteral("unknown failure");
        }
        if (outcome.ok)
            outcome.onDisk = QDateTime::currentDateTime();
        job = Job{};

        lock.lock();
        m_writing = false;
        m_outcomes.push_back(std::move(outcome));
        if (m_queue.empty())
            m_idle.notify_all();
        // Queued to the owner's thread; a call that finds the outcomes already reported does nothing.
        QMetaObject::invokeMethod(
            this, [this] { reportArrived(); }, Qt::QueuedConnection);
    }
}

void SaveWriter::reportArrived() {
    // One at a time and outside the lock: a report may hand over another save or wait for the writer.
    for (;;) {
        SaveOutcome outcome;
        {
            const std::lock_guard lock(m_mutex);
            if (m_outcomes.empty())
                return;
            outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
        }
        if (m_report)
            m_report(outcome);
    }
}

void SaveWriter::WaitUntilIdle() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] {
                return m_queue.empty() && !m_writing && !m_preparing && m_prepare.isEmpty();
            });
            if (m_outcomes.empty())
                return;
        }
        reportArrived();
    }
}

bool SaveWriter::Busy() const {
    const std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_writing || !m_outcomes.empty();
}

} // namespace vireth

#include "results_sheet/save_writer.h"

#include "results_sheet/data_file.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace vireth {

SaveWriter::SaveWriter(Report report, SaveSink sink, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_sink(std::move(sink)) {
    if (!m_sink)
        m_sink = [](const QString &path, const QByteArray &file, QString *reason) {
            return ReplaceStartListFile(path, file, reason);
        };
    m_thread = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

quint64 SaveWriter::Submit(const QString &path, QByteArray file, quint64 changeCount, int purpose) {
    quint64 id = 0;
    {
        const std::lock_guard lock(m_mutex);
        id = ++m_lastId;
        // Only what still waits can be replaced; the save being written is no longer in the queue.
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [&](const Job &j) { return j.path == path; }),
                      m_queue.end());
        m_queue.push_back(Job{id, path, std::move(file), changeCount, purpose});
    }
    m_wake.notify_one();
    return id;
}

void SaveWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            // Stopping with nothing left to write.
            return;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();

        SaveOutcome outcome;
        outcome.id = job.id;
        outcome.path = job.path;
        outcome.purpose = job.purpose;
        outcome.changeCount = job.changeCount;
        try {
            outcome.ok = m_sink(job.path, job.file, &outcome.reason);
        } catch (...) {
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
        QMetaObject::invokeMethod(this, [this] { reportArrived(); }, Qt::QueuedConnection);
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
            m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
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

#pragma once
// The disk half of a save, on a thread of its own, so that the timing path never waits for the disk.
// The thread that owns the workbook turns it into the file's bytes (fast) and hands them over with the
// target's name; this thread puts them in place (temporary file, write, sync, rename, sync of the folder:
// ReplaceStartListFile) and the outcome is reported back on the owner's thread, through its event loop or
// at WaitUntilIdle.
//
// - Saves reach the disk in the order they were handed over, and their outcomes are reported in that
//   order.
// - A save handed over while an older one of the same file still waits its turn takes that one's place:
//   the older bytes are never written and never reported. The save being written is never dropped.
// - The thread gets nothing but the bytes (an immutable, shared buffer) and a name: it never sees the
//   workbook.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vireth {

// Puts file in place of path; false and reason when it could not. Called on the writer's thread.
using SaveSink = std::function<bool(const QString &path, const QByteArray &file, QString *reason)>;

struct SaveOutcome {
    quint64 id = 0;
    QString path;
    int purpose = 0;         // as handed over
    quint64 changeCount = 0; // as handed over: the workbook's change count when the bytes were taken
    bool ok = false;
    QString reason;   // why it failed
    QDateTime onDisk; // when it was in place (ok only)
    // Where the version another program had written into the file was kept before it was replaced
    // (list_file_version.h; the usual sink only); empty when the file was as last seen.
    QString keptChanged;
};

class SaveWriter : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const SaveOutcome &)>;

    // report runs on the thread that created the writer, once per save that was written or failed. An
    // empty sink (the usual one) writes through ReplaceStartListFile.
    explicit SaveWriter(Report report, SaveSink sink = {}, QObject *parent = nullptr);
    // Writes what is still queued, then ends the thread; outcomes not yet reported are not reported.
    ~SaveWriter() override;
    SaveWriter(const SaveWriter &) = delete;
    SaveWriter &operator=(const SaveWriter &) = delete;

    // A save of path is about to be handed over (a finish is being written): the thread wakes now and,
    // with the usual sink, checks the file and makes its temporary file while the bytes are being made,
    // then waits for them awake for a short while (PreparedWaitMs): a sleeping thread can take longer to
    // wake than the rest of the handing over. A save of another file, or none, finds nothing left of it.
    void Prepare(const QString &path);
    static constexpr int PreparedWaitMs = 20;

    // Queues file for path and returns the save's id (counting from 1).
    quint64 Submit(const QString &path, QByteArray file, quint64 changeCount = 0, int purpose = 0);
    // Returns once every save handed over (also those handed over by the reports themselves) is written
    // or failed and reported, and a save announced ahead (Prepare) has been written or given up.
    void WaitUntilIdle();
    // A save is queued, being written, or not yet reported.
    bool Busy() const;

private:
    struct Job {
        quint64 id = 0;
        QString path;
        QByteArray file;
        quint64 changeCount = 0;
        int purpose = 0;
    };

    void run();
    void awaitHandOver();
    void reportArrived();

    Report m_report;
    SaveSink m_sink;          // empty for the usual one
    bool m_usualSink = false; // the sink is ReplaceStartListFile: a save can be begun ahead
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // work for the thread, or the end
    std::condition_variable m_idle; // the thread has nothing left to write
    std::deque<Job> m_queue;
    std::deque<SaveOutcome> m_outcomes;
    bool m_writing = false;
    bool m_stopping = false;
    QString m_prepare;                     // a save of this file is about to come
    bool m_preparing = false;              // the thread is beginning one, or waiting for its bytes
    std::atomic<bool> m_handedOver{false}; // a save or the end came since the thread looked
    quint64 m_lastId = 0;
    std::thread m_thread;
};

} // namespace vireth

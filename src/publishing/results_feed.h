#pragma once
// The hand-over point between the timing path and everything that publishes results. The window publishes a
// new snapshot after each handled line that changed something; readers take the latest one whenever they
// like, from any thread, or are told of each one through the signal (queued to the thread they live in).
// Publishing only swaps a pointer: it never waits for a reader.

#include "publishing/results_snapshot.h"

#include <QObject>

#include <mutex>

namespace vireth::publishing {

class ResultsFeed : public QObject {
    Q_OBJECT
public:
    explicit ResultsFeed(QObject *parent = nullptr);

    // Makes snapshot the latest one and tells every listener. A null snapshot is ignored.
    void Publish(SnapshotPtr snapshot);
    // The latest snapshot, or null before the first one. Safe from any thread.
    SnapshotPtr Latest() const;

signals:
    void SnapshotPublished(vireth::publishing::SnapshotPtr snapshot);

private:
    mutable std::mutex FMutex;
    SnapshotPtr FLatest;
};

} // namespace vireth::publishing

Q_DECLARE_METATYPE(vireth::publishing::SnapshotPtr)

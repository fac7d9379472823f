#include "publishing/results_feed.h"

namespace vireth::publishing {

ResultsFeed::ResultsFeed(QObject *parent) : QObject(parent)
{
    // Listeners on other threads receive the snapshot through a queued connection.
    qRegisterMetaType<SnapshotPtr>("vireth::publishing::SnapshotPtr");
}

void ResultsFeed::Publish(SnapshotPtr snapshot)
{
    if (!snapshot)
        return;
    {
        std::lock_guard lock(FMutex);
        FLatest = snapshot;
    }
    emit SnapshotPublished(std::move(snapshot));
}

SnapshotPtr ResultsFeed::Latest() const
{
    std::lock_guard lock(FMutex);
    return FLatest;
}

} // namespace vireth::publishing

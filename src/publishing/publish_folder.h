#pragma once
// The publish folder: after each change of the results, at most once a second, results.html, results.json,
// current.json and class.json are put into a folder that the show's web server or a synced cloud folder
// passes on to any number of spectators. Each file is replaced through a temporary file and a rename, so a
// reader always finds a whole file. The writing happens on a thread of its own: a slow or unreachable
// folder (a network share) never holds up the timing path. A write that fails is tried again.

#include "publishing/results_feed.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vireth::publishing {

struct PublishTiming {
    int minIntervalMs = 1000; // between two writes of the folder
    int retryMs = 5000;       // after a failed write
};

class PublishFolder : public QObject {
    Q_OBJECT
public:
    explicit PublishFolder(const ResultsFeed &feed, PublishTiming timing = {}, QObject *parent = nullptr);
    ~PublishFolder() override;

    // The folder to write into; empty turns publishing off. The latest snapshot is written at once.
    void SetFolder(const QString &folder);

signals:
    // Sent from the writing thread. Failed when a write fails for a reason other than the last one's;
    // Recovered at the first write that succeeds after a failure; Written after every whole write.
    void Failed(const QString &reason);
    void Recovered();
    void Written(quint64 sequence);

private:
    class Worker;
    std::unique_ptr<QThread> FThread;
    Worker *FWorker = nullptr; // lives on FThread, deleted there
};

} // namespace vireth::publishing

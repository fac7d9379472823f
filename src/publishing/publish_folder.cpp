/*
 * Keeps the newest results snapshot in a folder as three JSON files and a page, working on a
 * thread that PublishFolder owns. A snapshot that arrives through the feed's signal, or is picked
 * up when the folder is set, becomes the pending one, and Schedule decides when the single-shot
 * timer calls Write. Success clears the pending snapshot, while failure keeps it and starts the
 * timer again. Once the thread runs, the worker's fields are touched only there, which is why they
 * need no lock.
 */
#include "publishing/publish_folder.h"

#include "platform/file_replace.h"
#include "publishing/results_json.h"
#include "publishing/static_results_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace vireth::publishing {

class PublishFolder::Worker : public QObject {
public:
    Worker(PublishFolder &owner, const ResultsFeed &feed, PublishTiming timing)
        : FOwner(owner), FFeed(feed), FTiming(timing) {}

    // Runs on the worker's thread, because a QTimer can be started and stopped only from the
    // thread it lives in.
    void Init() {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        QObject::connect(FTimer, &QTimer::timeout, this, [this] { Write(); });
        QObject::connect(&FFeed, &ResultsFeed::SnapshotPublished, this,
                         [this](const SnapshotPtr &snapshot) { Take(snapshot); });
    }

    void SetFolder(const QString &folder) {
        FFolder = folder;
        // A retry wait for the old folder must not delay the new one; with FLastWrite invalid,
        // Schedule then arrives at a delay of 0.
        FTimer->stop();
        FFailure.clear();
        FPending = FFeed.Latest();
        FLastWrite.invalidate();
        Schedule();
    }

private:
    void Take(const SnapshotPtr &snapshot) {
        FPending = snapshot;
        Schedule();
    }

    void Schedule() {
        // A running timer is left alone, so a burst of snapshots only replaces FPending and
        // neither pushes the write back nor cuts a retry wait short.
        if (FFolder.isEmpty() || !FPending || FTimer->isActive())
            return;
        const qint64 since = FLastWrite.isValid() ? FLastWrite.elapsed() : FTiming.minIntervalMs;
        // With 1000 ms between writes and the last one begun 300 ms ago, the timer gets 700; after
        // 1500 ms the difference is -500 and becomes 0.
        FTimer->start(static_cast<int>(std::max<qint64>(0, FTiming.minIntervalMs - since)));
    }

    void Write() {
        if (FFolder.isEmpty() || !FPending)
            return;
        const SnapshotPtr snapshot = FPending;
        FLastWrite.start();
        const SnapshotJson json = MakeSnapshotJson(*snapshot);
        const QDir folder(FFolder);
        // The page last: whoever follows the page finds the feeds of the same moment.
        const std::pair<const char *, QByteArray> files[] = {{"results.json", json.results},
                                                             {"current.json", json.current},
                                                             {"class.json", json.classInfo},
                                                             {"results.html", StaticResultsPage(*snapshot)}};
        QString error;
        bool written = folder.exists();
        if (!written)
            error = QCoreApplication::translate("Publishing", "The folder does not exist: %1")
                        .arg(QDir::toNativeSeparators(FFolder));
        for (const auto &[name, bytes] : files) {
            if (!written)
                break;
            written = ReplaceFileContents(folder.filePath(QLatin1String(name)), bytes, &error);
        }
        if (!written) {
            if (error != FFailure) {
                FFailure = error;
                emit FOwner.Failed(error);
            }
            // FPending is still set, so the retry writes all four files again, from the latest
            // snapshot by then.
            FTimer->start(FTiming.retryMs);
            return;
        }
        if (FPending == snapshot)
            FPending.reset();
        if (!FFailure.isEmpty()) {
            FFailure.clear();
            emit FOwner.Recovered();
        }
        emit FOwner.Written(snapshot->sequence);
        Schedule();
    }

    PublishFolder &FOwner;
    const ResultsFeed &FFeed;
    const PublishTiming FTiming;
    QTimer *FTimer = nullptr;
    QString FFolder;
    QString FFailure;
    SnapshotPtr FPending;
    QElapsedTimer FLastWrite;
};

PublishFolder::PublishFolder(const ResultsFeed &feed, PublishTiming timing, QObject *parent)
    : QObject(parent), FThread(std::make_unique<QThread>()) {
    FThread->setObjectName(QStringLiteral("publish folder"));
    FWorker = new Worker(*this, feed, timing);
    FWorker->moveToThread(FThread.get());
    QObject::connect(FThread.get(), &QThread::finished, FWorker, &QObject::deleteLater);
    FThread->start();
    // Blocks until the timer exists and the feed is connected, so SetFolder can rely on both.
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker] { worker->Init(); }, Qt::BlockingQueuedConnection);
}

PublishFolder::~PublishFolder() {
    // A running Write returns before quit takes effect, and the wait keeps this object alive for
    // the signals Write emits through FOwner.
    FThread->quit();
    FThread->wait();
}

void PublishFolder::SetFolder(const QString &folder) {
    QMetaObject::invokeMethod(FWorker, [worker = FWorker, folder] { worker->SetFolder(folder); });
}

} // namespace vireth::publishing

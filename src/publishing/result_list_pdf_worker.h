#pragma once
// Writes the result list's PDF on a thread of its own, so that the save after a finish never waits for
// it. A request made while one is being written replaces any request still waiting: the next PDF is
// always made from the latest snapshot, and the writes never pile up behind a slow disk.
//
//     worker.Request(feed.Latest(), ResultListPdfPath(listPath), RequestedBy::Automatic);
//     connect(&worker, &ResultListPdfWorker::Written, ...);   // in the thread the worker lives in

#include "publishing/results_snapshot.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vireth::publishing {

enum class PdfRequestedBy { Automatic, Operator };

class ResultListPdfWorker : public QObject {
    Q_OBJECT
public:
    explicit ResultListPdfWorker(QObject *parent = nullptr);
    // Finishes the PDF being written (never leaves half a file), drops any waiting request.
    ~ResultListPdfWorker() override;

    // Asks for the PDF of snapshot at pdfPath; returns at once. A null snapshot is ignored.
    void Request(SnapshotPtr snapshot, const QString &pdfPath, PdfRequestedBy by);

    // Blocks until no request waits and none is being written (for the end of the program and tests).
    void WaitUntilIdle();

signals:
    // One PDF is done: error is empty when it is on disk. Delivered in the thread the worker lives in.
    void Written(const QString &pdfPath, const QString &error, vireth::publishing::PdfRequestedBy by);

private:
    struct Job {
        SnapshotPtr snapshot;
        QString path;
        PdfRequestedBy by;
    };
    void Run();

    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::optional<Job> FWaiting;
    bool FWriting = false;
    bool FStopping = false;
    std::thread FThread;
};

} // namespace vireth::publishing

Q_DECLARE_METATYPE(vireth::publishing::PdfRequestedBy)
